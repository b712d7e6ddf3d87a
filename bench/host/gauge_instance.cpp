/*
 * Keeps a working copy of a gauge's element tree and turns each update into one result per
 * element. The constructor copies the module's records depth first into nodes, and the order of
 * those nodes serves as chain index and draw order. An update visits the nodes in that order,
 * fills their variables from the token store, runs their callbacks on the copied records and
 * stores what the host would show. The callback marker is shared by the whole instance and is set
 * only while a callback runs. Results last until the next update or initialise, and a kill stops
 * later updates for good.
 */
#include "bench/host/gauge_instance.h"

#include "bench/host/error.h"
#include "bench/host/mouse_list.h"
#include "bench/host/needle_mapping.h"
#include "model/element_kinds.h"
#include "model/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace kav::bench {

// Nodes live on the heap behind unique_ptr, so the record's address, which callbacks and the
// parent's child list hold, stays valid while the node list grows.
struct GaugeInstance::Node {
    ElementRecord record;
    std::vector<Element*> children; // the copy's child list, null-terminated
    std::vector<char> text;         // a string's buffer, then its guard bytes
    ElementResult result;
    std::optional<double> position; // the needle at the last update: its sweep along a
                                    // calibrated dial, else its rotation
    std::optional<DialSweep> dial;  // a calibrated needle's table, as last mapped through
    Element* source = nullptr;

    Element& element() { return element_of(record); }
};

namespace {

// Bytes after every text buffer that a callback writing within its buffer
// never touches, in a pattern no text is made of.
constexpr std::size_t text_guard_size = 32;
constexpr char text_guard_byte(std::size_t index) {
    // The index stays below 32, so the top bit of 0xA5 survives and no guard byte is zero: index 0
    // gives 0xA5, index 1 gives 0xA4, index 31 gives 0xBA. A stray terminator therefore always
    // shows.
    return static_cast<char>(0xA5 ^ index);
}

// A variable's value as an axis takes it when the axis has no callback.
double variable_value(const ModuleVar& variable) {
    // Token 0 means the axis has no variable, so its stored value is not read.
    if (variable.token == 0) {
        return 0;
    }
    // The token's type decides which member of the value holds the number; reading the other would
    // reinterpret its bits.
    return TokenStore::is_integer_token(variable.token)
               ? static_cast<double>(variable.current.integer)
               : variable.current.number;
}

// Marks an element callback as running for the length of the call.
class RunningCallback {
  public:
    RunningCallback(std::optional<ElementCallbackSite>& running, ElementCallbackSite site)
        : running_(running) {
        running_ = site;
    }
    // Clearing in the destructor also covers a callback that throws, so no stale site is left
    // behind.
    ~RunningCallback() { running_.reset(); }
    RunningCallback(const RunningCallback&) = delete;
    RunningCallback& operator=(const RunningCallback&) = delete;

  private:
    std::optional<ElementCallbackSite>& running_;
};

// Fills every axis's variable, then takes each axis's value: its callback's
// result, or its variable's value when it has none.
template <class Record>
std::array<double, 3> axis_values(Record& record, const TokenStore& tokens, std::size_t element,
                                  std::optional<ElementCallbackSite>& running) {
    constexpr auto& axes = ElementRecordTraits<Record>::axes;
    // All variables are filled before the first callback runs, because a callback gets the whole
    // element and may read another axis's variable.
    for (const auto& axis : axes) {
        tokens.fill(record.*axis.variable);
    }
    std::array<double, 3> values{};
    for (std::size_t index = 0; index < axes.size(); ++index) {
        ElementCallback callback = record.*axes[index].callback;
        if (callback == nullptr) {
            values[index] = variable_value(record.*axes[index].variable);
            continue;
        }
        RunningCallback marked(running, {.element = element, .axis = index});
        values[index] = callback(&record.element);
    }
    return values;
}

// Where a value lies on a moving element's range: 0 at the minimum, 1 at the
// maximum; the middle when the range is empty.
double travel(double value, double minimum, double maximum) {
    // Written as a negated comparison so that a NaN limit, like equal or reversed limits, also
    // takes the middle. Otherwise a value of 5 on a range of -10 to 10 gives 15 / 20 = 0.75, and
    // 12 is held at 1.
    if (!(maximum > minimum) || std::isnan(value)) {
        return 0.5;
    }
    return std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
}

} // namespace

// One update of one element, per kind: what the host does with the axes'
// values.
struct GaugeInstance::Update {
    const TokenStore& tokens;
    Node& node;
    std::optional<ElementCallbackSite>& running;

    template <class Record> std::array<double, 3> values(Record& record) const {
        return axis_values(record, tokens, node.result.chain_index, running);
    }

    void operator()(StaticElement&) const {}

    // The remembered position is a sweep along the dial for a calibrated needle and a rotation for
    // a plain one, so each branch limits the turn in its own terms.
    void operator()(NeedleElement& needle) const {
        const double value = values(needle)[0];
        node.result.axes = {value, 0, 0};
        const Point pivot = needle.element.position;
        if (needle.calibration != nullptr && needle.row_count > 0) {
            std::span rows(needle.calibration, needle.row_count);
            // The table is worked out again only when the module has changed it.
            if (!node.dial || !node.dial->made_from(rows, pivot)) {
                node.dial.emplace(rows, pivot);
            }
            const double sweep =
                limit_along(node.position, node.dial->sweep(value), needle.max_turn_per_update);
            node.position = sweep;
            // Calibrated needle bitmaps are drawn pointing right.
            node.result.rotation = fold_degrees(node.dial->first_direction() + sweep - 90.0);
        } else {
            node.result.rotation = limit_turn(node.position, value, needle.max_turn_per_update);
            node.position = node.result.rotation;
        }
    }

    void operator()(StringElement& string) const {
        for (ModuleVar& variable : string.variables) {
            tokens.fill(variable);
        }
        if (string.callback != nullptr) {
            RunningCallback marked(running, {.element = node.result.chain_index, .axis = {}});
            string.callback(&string.element);
        }
        // The length is bounded by the capacity, not the whole vector, so text left without a
        // terminator ends before the guard bytes. With no callback the result is whatever the
        // buffer already holds, which is empty at first.
        node.result.text.assign(node.text.data(),
                                strnlen(node.text.data(), node.text.size() - text_guard_size));
    }

    void operator()(SliderElement& slider) const {
        const auto [x, y, unused] = values(slider);
        node.result.axes = {x, y, 0};
        node.result.offset = {x * slider.x_scale, y * slider.y_scale};
    }

    void operator()(IconElement& icon) const {
        const double value = values(icon)[0];
        node.result.axes = {value, 0, 0};
        // An icon count of zero gives a last index of 0, which keeps the clamp's bounds in order.
        // With four icons, a value of 7.9 shows image 3 and -2 shows image 0.
        const int32_t last = icon.icon_count > 0 ? static_cast<int32_t>(icon.icon_count) - 1 : 0;
        node.result.image_index = std::clamp(truncate_to_int32(value), 0, last);
    }

    void operator()(MovingElement& moving) const {
        const auto [x, y, unused] = values(moving);
        node.result.axes = {x, y, 0};
        node.result.travel = {travel(x, moving.min_x, moving.max_x),
                              travel(y, moving.min_y, moving.max_y)};
    }

    void operator()(SpriteElement& sprite) const {
        node.result.axes = values(sprite);
        node.result.offset = {node.result.axes[0] * sprite.x_scale,
                              node.result.axes[1] * sprite.y_scale};
        node.result.angle = node.result.axes[2] * sprite.angle_scale;
    }
};

// The capacity is raised to at least 1 so that a terminator always fits. The bitmap check runs in
// the initialiser list, before any element is copied.
GaugeInstance::GaugeInstance(GaugeHeader& header, const BitmapSource& bitmaps,
                             std::size_t text_capacity)
    : header_(header), bitmaps_(bitmaps), text_capacity_(std::max<std::size_t>(text_capacity, 1)),
      size_(check_gauge_bitmaps(header, bitmaps)) {
    copy_tree(header.elements[0]);
}

// Defined here because destroying the nodes needs the complete Node type, which the header only
// declares.
GaugeInstance::~GaugeInstance() = default;

const Element* GaugeInstance::source_root() const {
    return header_.elements[0];
}

void GaugeInstance::copy_tree(Element* source) {
    // The kind is checked before a node is added, since it decides which record type the source is
    // read as.
    if (element_kind_info(source->kind) == nullptr) {
        throw BenchError(std::string("gauge ") + header_.name + ": element of unknown kind " +
                         std::to_string(static_cast<uint32_t>(source->kind)));
    }
    Node& node = *nodes_.emplace_back(std::make_unique<Node>());
    node.record =
        visit_element(*source, [](const auto& record) -> ElementRecord { return record; });
    node.source = source;
    node.result.kind = source->kind;
    node.result.chain_index = nodes_.size() - 1;
    Element& element = node.element();
    element.host_data = &node;
    if (auto* string = std::get_if<StringElement>(&node.record)) {
        // The buffer and guard are one block: a capacity of 256 makes 288 bytes, with the guard at
        // 256 to 287. The callback is told only of the 256.
        node.text.assign(text_capacity_ + text_guard_size, '\0');
        for (std::size_t index = 0; index < text_guard_size; ++index) {
            node.text[text_capacity_ + index] = text_guard_byte(index);
        }
        string->text = node.text.data();
        string->text_capacity = static_cast<uint32_t>(text_capacity_);
    }
    if (source->children == nullptr) {
        return;
    }
    for (Element* const* child = source->children; *child != nullptr; ++child) {
        // The child takes the next free slot, but its own descendants follow it, so the index must
        // be noted before the recursion. For a root with children A and B, where A has one child,
        // A is 1, its child 2 and B 3.
        std::size_t child_index = nodes_.size();
        copy_tree(*child);
        node.children.push_back(&nodes_[child_index]->element());
    }
    node.children.push_back(nullptr);
    // Taken after the last push_back, as growth could move the list. Until here the copied record
    // still points at the module's own children.
    element.children = node.children.data();
}

void GaugeInstance::apply(ListOperation operation, uint32_t argument, const TokenStore& tokens) {
    if (operations_.size() == operation_log_length) {
        operations_.pop_front();
    }
    operations_.push_back({.operation = operation, .argument = argument});
    switch (operation) {
    case ListOperation::initialise:
        // Clears results and needle positions but keeps kind and chain index, which are set only
        // when the tree is copied. Text buffers and mapped dials stay as they are.
        for (auto& node : nodes_) {
            ElementResult fresh;
            fresh.kind = node->result.kind;
            fresh.chain_index = node->result.chain_index;
            node->result = fresh;
            node->position.reset();
        }
        break;
    case ListOperation::update:
        // A killed gauge still logs its operations, but its results no longer change through
        // updates.
        if (!killed_) {
            for (auto& node : nodes_) {
                std::visit(Update{.tokens = tokens, .node = *node, .running = running_},
                           node->record);
            }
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

void GaugeInstance::write_host_fields(HostFieldWriter& writer) {
    writer.write(header_);
    for (const auto& node : nodes_) {
        writer.write(*node->source, RecordOwner::module);
        writer.write(node->element(), RecordOwner::bench_copy);
        if (const auto* needle = std::get_if<NeedleElement>(&node->record)) {
            // The copied record holds the module's table pointer, so these writes reach the
            // module's own rows.
            for (CalibrationPoint& row : std::span(needle->calibration, needle->row_count)) {
                writer.write(row);
            }
        }
    }
    // The header's own list, which it names as writable.
    for (const MouseRect& rect : walk_mouse_list(header_.mouse_rects).with_end()) {
        writer.write(const_cast<MouseRect&>(rect));
    }
}

bool GaugeInstance::text_overrun(std::size_t chain_index) const {
    const std::vector<char>& text = nodes_.at(chain_index)->text;
    // Only strings have a buffer, so other kinds end here, before the guard is indexed. A
    // terminator written one byte too far, at index 256 of a 256-byte buffer, replaces 0xA5 and is
    // reported.
    if (text.empty()) {
        return false;
    }
    for (std::size_t index = 0; index < text_guard_size; ++index) {
        if (text[text_capacity_ + index] != text_guard_byte(index)) {
            return true;
        }
    }
    return false;
}

} // namespace kav::bench
