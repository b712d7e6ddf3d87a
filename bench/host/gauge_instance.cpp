#include "bench/host/gauge_instance.h"

#include "bench/host/error.h"
#include "bench/host/needle_mapping.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace kav::bench {

struct GaugeInstance::Node {
    ElementRecord record;
    std::vector<Element*> children; // the copy's child list, null-terminated
    std::array<char, text_buffer_size> text{};
    ElementResult result;
    std::optional<double> position; // the needle at the last update: its sweep along a
                                    // calibrated dial, else its rotation
    const Element* source = nullptr;

    Element& element() {
        return std::visit([](auto& kind) -> Element& { return kind.element; }, record);
    }
};

namespace {

template <class Kind> const Kind& source_as(const Element& element) {
    return *reinterpret_cast<const Kind*>(&element);
}

ElementRecord copy_record(const Element& source, const char* gauge) {
    switch (source.kind) {
    case ElementKind::static_image:
        return source_as<StaticElement>(source);
    case ElementKind::needle:
        return source_as<NeedleElement>(source);
    case ElementKind::string:
        return source_as<StringElement>(source);
    case ElementKind::slider:
        return source_as<SliderElement>(source);
    case ElementKind::icon:
        return source_as<IconElement>(source);
    case ElementKind::moving:
        return source_as<MovingElement>(source);
    case ElementKind::sprite:
        return source_as<SpriteElement>(source);
    }
    throw BenchError(std::string("gauge ") + gauge + ": element of unknown kind " +
                     std::to_string(static_cast<uint32_t>(source.kind)));
}

// A variable's value as an axis takes it when the axis has no callback.
double variable_value(const ModuleVar& variable) {
    if (variable.token == 0) {
        return 0;
    }
    return TokenStore::is_integer_token(variable.token)
               ? static_cast<double>(variable.current.integer)
               : variable.current.number;
}

double axis_value(ElementCallback callback, const ModuleVar& variable, Element& element) {
    return callback != nullptr ? callback(&element) : variable_value(variable);
}

// Where a value lies on a moving element's range: 0 at the minimum, 1 at the
// maximum; the middle when the range is empty.
double travel(double value, double minimum, double maximum) {
    if (!(maximum > minimum) || std::isnan(value)) {
        return 0.5;
    }
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

} // namespace

GaugeInstance::GaugeInstance(GaugeHeader& header, const BitmapSource& bitmaps)
    : header_(header), bitmaps_(bitmaps), size_(check_gauge_bitmaps(header, bitmaps)) {
    copy_tree(header.elements[0]);
}

const char* element_kind_name(ElementKind kind) {
    switch (kind) {
    case ElementKind::static_image:
        return "static";
    case ElementKind::needle:
        return "needle";
    case ElementKind::string:
        return "string";
    case ElementKind::slider:
        return "slider";
    case ElementKind::icon:
        return "icon";
    case ElementKind::moving:
        return "moving";
    case ElementKind::sprite:
        return "sprite";
    }
    return "unknown";
}

GaugeInstance::~GaugeInstance() = default;

const Element* GaugeInstance::source_root() const {
    return header_.elements[0];
}

void GaugeInstance::copy_tree(Element* source) {
    Node& node = *nodes_.emplace_back(std::make_unique<Node>());
    node.record = copy_record(*source, header_.name);
    node.source = source;
    node.result.kind = source->kind;
    node.result.chain_index = nodes_.size() - 1;
    Element& element = node.element();
    element.host_data = &node;
    if (auto* string = std::get_if<StringElement>(&node.record)) {
        string->text = node.text.data();
        string->text_capacity = text_buffer_size;
    }
    if (source->children == nullptr) {
        return;
    }
    for (Element* const* child = source->children; *child != nullptr; ++child) {
        std::size_t child_index = nodes_.size();
        copy_tree(*child);
        node.children.push_back(&nodes_[child_index]->element());
    }
    node.children.push_back(nullptr);
    element.children = node.children.data();
}

void GaugeInstance::apply(ListOperation operation, uint32_t argument, const TokenStore& tokens) {
    if (operations_.size() == operation_log_length) {
        operations_.pop_front();
    }
    operations_.push_back({.operation = operation, .argument = argument});
    ++operation_count_;
    switch (operation) {
    case ListOperation::initialise:
        for (auto& node : nodes_) {
            ElementResult fresh;
            fresh.kind = node->result.kind;
            fresh.chain_index = node->result.chain_index;
            node->result = fresh;
            node->position.reset();
        }
        break;
    case ListOperation::update:
        if (!killed_) {
            update(tokens);
        }
        break;
    case ListOperation::kill:
        killed_ = true;
        break;
    case ListOperation::query:
    case ListOperation::install:
    case ListOperation::generate:
    case ListOperation::draw:
        break;
    }
}

void GaugeInstance::update(const TokenStore& tokens) {
    for (auto& node : nodes_) {
        Element& element = node->element();
        ElementResult& result = node->result;
        std::visit(
            [&](auto& kind) {
                using Kind = std::decay_t<decltype(kind)>;
                if constexpr (std::is_same_v<Kind, NeedleElement>) {
                    tokens.fill(kind.variable);
                    double value = axis_value(kind.callback, kind.variable, element);
                    result.axes = {value, 0, 0};
                    if (kind.calibration != nullptr && kind.row_count > 0) {
                        std::span rows(kind.calibration, kind.row_count);
                        double sweep = limit_along(node->position,
                                                   calibrated_sweep(rows, element.position, value),
                                                   kind.max_turn_per_update);
                        node->position = sweep;
                        // Calibrated needle bitmaps are drawn pointing right.
                        result.rotation = fold_degrees(
                            direction_to(element.position, {rows[0].x, rows[0].y}) + sweep - 90.0);
                    } else {
                        result.rotation =
                            limit_turn(node->position, value, kind.max_turn_per_update);
                        node->position = result.rotation;
                    }
                } else if constexpr (std::is_same_v<Kind, StringElement>) {
                    for (ModuleVar& variable : kind.variables) {
                        tokens.fill(variable);
                    }
                    if (kind.callback != nullptr) {
                        kind.callback(&element);
                    }
                    result.text.assign(node->text.data(),
                                       strnlen(node->text.data(), text_buffer_size));
                } else if constexpr (std::is_same_v<Kind, SliderElement>) {
                    tokens.fill(kind.x_variable);
                    tokens.fill(kind.y_variable);
                    double x = axis_value(kind.x_callback, kind.x_variable, element);
                    double y = axis_value(kind.y_callback, kind.y_variable, element);
                    result.axes = {x, y, 0};
                    result.offset = {x * kind.x_scale, y * kind.y_scale};
                } else if constexpr (std::is_same_v<Kind, IconElement>) {
                    tokens.fill(kind.variable);
                    double value = axis_value(kind.callback, kind.variable, element);
                    result.axes = {value, 0, 0};
                    int32_t last =
                        kind.icon_count > 0 ? static_cast<int32_t>(kind.icon_count) - 1 : 0;
                    result.image_index = std::clamp(truncate_to_int32(value), 0, last);
                } else if constexpr (std::is_same_v<Kind, MovingElement>) {
                    tokens.fill(kind.x_variable);
                    tokens.fill(kind.y_variable);
                    double x = axis_value(kind.x_callback, kind.x_variable, element);
                    double y = axis_value(kind.y_callback, kind.y_variable, element);
                    result.axes = {x, y, 0};
                    result.travel = {travel(x, kind.min_x, kind.max_x),
                                     travel(y, kind.min_y, kind.max_y)};
                } else if constexpr (std::is_same_v<Kind, SpriteElement>) {
                    tokens.fill(kind.x_variable);
                    tokens.fill(kind.y_variable);
                    tokens.fill(kind.angle_variable);
                    double x = axis_value(kind.x_callback, kind.x_variable, element);
                    double y = axis_value(kind.y_callback, kind.y_variable, element);
                    double angle = axis_value(kind.angle_callback, kind.angle_variable, element);
                    result.axes = {x, y, angle};
                    result.offset = {x * kind.x_scale, y * kind.y_scale};
                    result.angle = angle * kind.angle_scale;
                }
            },
            node->record);
    }
}

std::vector<ElementResult> GaugeInstance::results() const {
    std::vector<ElementResult> results;
    results.reserve(nodes_.size());
    for (const auto& node : nodes_) {
        results.push_back(node->result);
    }
    return results;
}

Element& GaugeInstance::element(std::size_t chain_index) {
    return nodes_.at(chain_index)->element();
}

const ElementRecord& GaugeInstance::record(std::size_t chain_index) const {
    return nodes_.at(chain_index)->record;
}

} // namespace kav::bench
