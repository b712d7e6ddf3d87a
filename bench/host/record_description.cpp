/*
 * Turns element and mouse records into JSON. element_fields writes the common fields, then
 * visit_element hands the record to ElementFields, whose overload for the kind adds its own fields
 * to the same object and gathers the tokens of its variables on the way. describe_element keeps
 * the JSON of that walk and element_tokens keeps the tokens, so the two agree in order. Mouse
 * lists go entry by entry through describe_mouse_rect. The JSON type keeps insertion order, so
 * moving an assignment moves the field in the output.
 */
#include "bench/host/record_description.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/mouse_list.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "model/element_kinds.h"

#include <cstring>
#include <span>
#include <string>

namespace kav::bench {
namespace {

using Json = nlohmann::ordered_json;

// The kind's own fields of one element.
class ElementFields {
  public:
    // Writes into the caller's object, which must outlive this visitor.
    explicit ElementFields(Json& out) : out_(out) {}

    void operator()(const StaticElement&) {}
    void operator()(const NeedleElement& needle) {
        axes(needle);
        out_["max_turn_per_update"] = needle.max_turn_per_update;
        // Without a table the key is left out; a table of no rows gives an empty list.
        if (needle.calibration == nullptr) {
            return;
        }
        Json rows = Json::array();
        for (uint32_t row = 0; row < needle.row_count; ++row) {
            const CalibrationPoint& point = needle.calibration[row];
            rows.push_back(
                {{"point", pair_description(point.x, point.y)},
                 {"value", point.value},
                 {"direction", direction_to(needle.element.position, {point.x, point.y})}});
        }
        out_["calibration"] = rows;
    }
    void operator()(const StringElement& string) {
        out_["box"] = pair_description(string.box_width, string.box_height);
        // A name that fills the whole array has no terminator, so the length stops at the array's
        // size.
        out_["font"] =
            std::string(string.font_face, strnlen(string.font_face, sizeof string.font_face));
        out_["weight"] = string.font_weight;
        out_["characters"] = string.char_count;
        out_["foreground"] = hex(string.foreground, 6);
        out_["background"] = hex(string.background, 6);
        Json variables = Json::array();
        for (const ModuleVar& variable : string.variables) {
            // Token 0 marks an unused slot: slots of 61, 0 and 0 give one entry.
            if (variable.token != 0) {
                variables.push_back(token_description(variable.token));
                tokens_.push_back(variable.token);
            }
        }
        out_["variables"] = variables;
        out_["text_callback"] = string.callback != nullptr;
    }
    void operator()(const SliderElement& slider) {
        axes(slider);
        out_["scales"] = {slider.x_scale, slider.y_scale};
    }
    void operator()(const IconElement& icon) {
        axes(icon);
        out_["images"] = icon.icon_count;
    }
    void operator()(const MovingElement& moving) {
        axes(moving);
        // A braced list becomes a JSON object only when its items are pairs led by a string; these
        // are led by numbers, so the result is a list of two lists.
        out_["ranges"] = {{moving.min_x, moving.max_x}, {moving.min_y, moving.max_y}};
    }
    void operator()(const SpriteElement& sprite) {
        axes(sprite);
        out_["scales"] = {sprite.x_scale, sprite.y_scale, sprite.angle_scale};
        out_["texture_scale"] = {sprite.texture_scale_x, sprite.texture_scale_y};
    }

    const std::vector<uint32_t>& tokens() const { return tokens_; }

  private:
    // Each axis: the token its variable names, and whether a callback gives
    // its value instead.
    template <class Record> void axes(const Record& record) {
        Json list = Json::array();
        // The traits give each axis as a name and two member pointers, so one loop serves the
        // records of different kinds.
        for (const auto& axis : ElementRecordTraits<Record>::axes) {
            const ModuleVar& variable = record.*axis.variable;
            Json entry = {{"axis", axis.name}};
            // An axis without a token keeps its entry and only lacks the "token" key, unlike a
            // string's unused variables, which are skipped.
            if (variable.token != 0) {
                entry["token"] = token_description(variable.token);
                tokens_.push_back(variable.token);
            }
            entry["callback"] = record.*axis.callback != nullptr;
            list.push_back(entry);
        }
        out_["axes"] = list;
    }

    Json& out_;
    std::vector<uint32_t> tokens_;
};

// The description and the tokens together, as the fields are walked once.
Json element_fields(const Element& element, std::size_t index, std::vector<uint32_t>* tokens) {
    Json out = {{"index", index}, {"kind", element_kind_name(element.kind)}};
    Json bitmaps = Json::array();
    for (int32_t id : element_bitmap_ids(element)) {
        bitmaps.push_back(id);
    }
    out["bitmaps"] = bitmaps;
    out["position"] = pair_description(element.position.x, element.position.y);
    // The same offset field goes out under a name that fits the kind; other kinds do not show it.
    if (element.kind == ElementKind::needle) {
        out["pivot_in_bitmap"] = pair_description(element.offset.x, element.offset.y);
    } else if (element.kind == ElementKind::sprite) {
        out["turning_point"] = pair_description(element.offset.x, element.offset.y);
    }
    out["image_flags"] = hex(element.image_flags);
    if (element.failures != nullptr) {
        Json failures = Json::array();
        // The list has no count and ends at key 0. One that starts with key 0 gives an empty list,
        // while a null pointer leaves the field out.
        for (const FailureRecord* failure = element.failures; failure->key != 0; ++failure) {
            failures.push_back({{"key", failure->key}, {"action", failure->action}});
        }
        out["failures"] = failures;
    }
    ElementFields fields(out);
    // The visit has to treat the element as its kind's full record, so a kind outside the table is
    // not visited and yields no tokens.
    if (element_kind_info(element.kind) != nullptr) {
        visit_element(element, fields);
    }
    if (tokens != nullptr) {
        *tokens = fields.tokens();
    }
    return out;
}

} // namespace

Json pair_description(int32_t first, int32_t second) {
    return Json::array({first, second});
}

Json token_description(uint32_t token) {
    Json entry = {{"token", token}};
    if (const TokenInfo* info = find_token(token)) {
        entry["name"] = info->name;
        entry["unit"] = info->unit;
    }
    return entry;
}

Json describe_element(const Element& element, std::size_t index) {
    return element_fields(element, index, nullptr);
}

// Builds the whole description and drops it, which keeps the tokens in step with it; the index 0
// goes only into the dropped part.
std::vector<uint32_t> element_tokens(const Element& element) {
    std::vector<uint32_t> tokens;
    element_fields(element, 0, &tokens);
    return tokens;
}

const char* mouse_entry_name(MouseEntry entry) {
    switch (entry) {
    case MouseEntry::end_of_list:
        return "end of list";
    case MouseEntry::parent:
        return "parent";
    case MouseEntry::child:
        return "child";
    case MouseEntry::end_parent:
        return "end of parent";
    }
    // Reached when a module's data holds a number outside the enumeration. With no default in the
    // switch, a compiler can still warn of a new enumerator left out.
    return "unknown";
}

const char* cursor_name(int32_t cursor) {
    switch (cursor) {
    case cursor::none:
        return "none";
    case cursor::up_arrow:
        return "up arrow";
    case cursor::down_arrow:
        return "down arrow";
    case cursor::hand:
        return "hand";
    default:
        return "unknown";
    }
}

Json describe_mouse_rect(const MouseRect& rect, std::size_t index) {
    Json out = {{"index", index}, {"entry", mouse_entry_name(rect.entry)}};
    if (rect.entry == MouseEntry::parent || rect.entry == MouseEntry::child) {
        out["box"] = {rect.x, rect.y, rect.width, rect.height};
        out["cursor"] = cursor_name(rect.cursor);
        if (rect.tooltip_id != 0) {
            out["tooltip"] = hex(rect.tooltip_id);
        }
    }
    if (rect.entry == MouseEntry::child) {
        out["repeat"] = (rect.click_flags & click::repeat) != 0;
        // The event comes first: a child with both an event and a callback shows the event alone,
        // and one with neither shows neither key.
        if (rect.event_id != 0) {
            out["event"] =
                Json(sent_event_json({.id = rect.event_id, .value = Panel::rectangle_event_value}));
        } else if (rect.callback != nullptr) {
            out["callback"] = true;
        }
    }
    return out;
}

Json describe_mouse_list(const MouseRect* list) {
    Json rects = Json::array();
    // Parents, children and end markers are all counted, so an index is a position in the list as
    // walked, not a count of children.
    const std::span<const MouseRect> entries = walk_mouse_list(list).with_end();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        rects.push_back(describe_mouse_rect(entries[index], index));
    }
    return rects;
}

} // namespace kav::bench
