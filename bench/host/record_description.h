// One description of each record a module declares, in one set of field
// names: what describe prints and lists, what the live view's layout sends
// its page, and the names the validator's messages give fields.
#pragma once

#include "model/element.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kav::bench {

// A point or a size as a record's description gives it: [x, y] or [width,
// height].
nlohmann::ordered_json pair_description(int32_t first, int32_t second);

// A token a record names: {"token", and for a token of the dictionary "name"
// and "unit"}.
nlohmann::ordered_json token_description(uint32_t token);

// The element at `index` of its chain: "index", "kind", "bitmaps" (every id
// it names, in order: a moving element's or sprite's picture, then its
// window), "position" [x, y], "pivot_in_bitmap" (needles) or "turning_point"
// (sprites) [x, y], "image_flags", "failures" [{"key", "action"}] when it has
// a list, then its kind's own fields: "axes" [{"axis", "token" when its
// variable names one, "callback"}] for every kind with values;
// "max_turn_per_update" and "calibration" [{"point", "value", "direction"}]
// for needles; "box" [width, height], "font", "weight", "characters",
// "foreground" and "background" (0x00BBGGRR), "variables" and
// "text_callback" for strings; "scales" for sliders and sprites, with the
// sprite's "texture_scale"; "images" for icons; "ranges" [[x], [y]] for
// moving elements. An element of no known kind has the common fields alone.
nlohmann::ordered_json describe_element(const Element& element, std::size_t index);

// The tokens the element's variables name, in its description's order.
std::vector<uint32_t> element_tokens(const Element& element);

// "end of list", "parent", "child", "end of parent" or "unknown".
const char* mouse_entry_name(MouseEntry entry);
// "none", "up arrow", "down arrow", "hand" or "unknown".
const char* cursor_name(int32_t cursor);

// The mouse list's entry at `index`: "index", "entry"; for a parent or a
// child its "box" [x, y, width, height], "cursor" and "tooltip" (when not
// 0); for a child whether it "repeat"s, and the "event" it sends (its id,
// name and value) or "callback": true.
nlohmann::ordered_json describe_mouse_rect(const MouseRect& rect, std::size_t index);
// Every entry of the list, its end included.
nlohmann::ordered_json describe_mouse_list(const MouseRect* list);

} // namespace kav::bench
