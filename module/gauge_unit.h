// What every gauge unit is declared with: the host's services as the import
// table holds them, the header routines, text output, element rows, shared
// callbacks and mouse list rows.
#pragma once

#include "model/element.h"
#include "model/gauge_header.h"
#include "model/host_services.h"
#include "model/module_exports.h"
#include "model/numeric.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>

namespace kav {

// The services the host stored in the import table before calling the module.
inline const HostServices* host() {
    return ImportTable[0].services;
}

inline void send_event(uint32_t event_id, uint32_t value) {
    host()->send_event(event_id, value);
}

// Fills `variable` from the simulator; the caller reads it at once.
inline void lookup_variable(ModuleVar& variable) {
    host()->lookup_variable(&variable);
}

// The kind record that begins with `element`.
template <class Kind> Kind& element_as(Element* element) {
    return *reinterpret_cast<Kind*>(element);
}

// A needle's, slider's, ... variable as the host filled it.
inline double number(const ModuleVar& variable) {
    return variable.current.number;
}
inline uint32_t integer(const ModuleVar& variable) {
    return variable.current.integer;
}

// Writes a string element's whole text, bounded by the buffer the host gave.
[[gnu::format(printf, 2, 3)]] inline void write_text(StringElement& string, const char* format,
                                                     ...) {
    if (string.text == nullptr || string.text_capacity == 0) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(string.text, string.text_capacity, format, arguments);
    va_end(arguments);
}

// Blanks a string element's window.
inline void clear_text(StringElement& string) {
    if (string.text != nullptr && string.text_capacity > 0) {
        string.text[0] = '\0';
    }
}

// A gauge's header routines: each hands the gauge's root element to the
// element-list operation of the same name, install and generate with their
// argument.
template <GaugeHeader& gauge, ElementListOperation HostServices::*operation>
void KAV_CALLBACK header_routine() {
    (host()->*operation)(gauge.elements[0]);
}
template <GaugeHeader& gauge, ElementListOperationWithArgument HostServices::*operation>
void KAV_CALLBACK header_routine_with_argument(uint32_t argument) {
    (host()->*operation)(gauge.elements[0], argument);
}

// A gauge header with the values every gauge of this module declares.
template <GaugeHeader& gauge>
constexpr GaugeHeader gauge_header(const char* name, Element* const* elements,
                                   MouseRect* mouse_rects, GaugeCallback callback = nullptr) {
    return {
        .version = gauge_header_version,
        .name = name,
        .elements = elements,
        .query = header_routine<gauge, &HostServices::element_list_query>,
        .install = header_routine_with_argument<gauge, &HostServices::element_list_install>,
        .initialise = header_routine<gauge, &HostServices::element_list_initialise>,
        .update = header_routine<gauge, &HostServices::element_list_update>,
        .generate = header_routine_with_argument<gauge, &HostServices::element_list_generate>,
        .draw = header_routine<gauge, &HostServices::element_list_draw>,
        .kill = header_routine<gauge, &HostServices::element_list_kill>,
        .reserved = 0,
        .default_width_mm = default_gauge_width_mm,
        .default_height_mm = default_gauge_height_mm,
        .mouse_rects = mouse_rects,
        .callback = callback,
        .user_data = 0,
    };
}

// The null-terminated list holding one element record: a header's root list,
// and each element's children, which hold the one element drawn after it. So a
// gauge's elements are declared leaf first, each naming the list of the one
// declared before it.
template <auto& record> inline Element* const element_list[] = {&record.element, nullptr};

// Element makers, one per kind, so that each element of a gauge is one row:
// the gauge, the children list (element_list of the element drawn next, or
// nullptr), then the fields that vary between this module's elements of the
// kind. Tokens name the element's variables, 0 none. Where a row names no
// image flags, a needle, slider or icon takes image_flags::transparent and a
// string image_flags::text_window.

// The part every kind's record begins with.
constexpr Element common_part(ElementKind kind, GaugeHeader& gauge, Element* const* children,
                              int32_t bitmap, Point position, uint32_t flags, Point offset = {},
                              FailureRecord* failures = nullptr) {
    return {.kind = kind,
            .bitmap_id = bitmap,
            .position = position,
            .offset = offset,
            .gauge = &gauge,
            .children = children,
            .failures = failures,
            .image_flags = flags};
}

// A static element at 0,0 drawn opaque: every gauge's background, and the
// HSI's second picture.
constexpr StaticElement background_element(GaugeHeader& gauge, Element* const* children,
                                           int32_t bitmap, FailureRecord* failures = nullptr) {
    return {.element = common_part(ElementKind::static_image, gauge, children, bitmap, {0, 0},
                                   image_flags::background, {0, 0}, failures)};
}

// A needle turning its bitmap's `needle_pivot` about `pivot` on the background,
// by at most `max_turn_per_update` degrees (0 no limit). Without calibration
// rows the value is the turn in degrees.
constexpr NeedleElement needle_element(GaugeHeader& gauge, Element* const* children, int32_t bitmap,
                                       Point pivot, Point needle_pivot, uint32_t token,
                                       int32_t max_turn_per_update, ElementCallback callback,
                                       uint32_t flags = image_flags::transparent,
                                       std::span<CalibrationPoint> calibration = {}) {
    return {.element = common_part(ElementKind::needle, gauge, children, bitmap, pivot, flags,
                                   needle_pivot),
            .variable = {.token = token},
            .calibration = calibration.data(),
            .row_count = static_cast<uint32_t>(calibration.size()),
            .max_turn_per_update = max_turn_per_update,
            .callback = callback};
}

// Declared as the second variable of most text windows; no callback reads it.
inline constexpr uint32_t unread_token = 335;

// A string's box in pixels.
struct TextBox {
    int32_t width;
    int32_t height;
};

// A string's variables.
struct TextTokens {
    uint32_t first;
    uint32_t second = 0;
    uint32_t third = 0;
};

// A string's face: its font and its colours (0x00BBGGRR).
struct TextFace {
    char font[font_face_capacity];
    uint32_t foreground;
    uint32_t background;
};

// The module's display windows: the seven-segment face in orange on black.
inline constexpr TextFace orange_display = {"QUARTZ", 0x0080FF, 0x000000};

// A text box at `position`, laid out for `char_count` characters (some texts
// are longer).
constexpr StringElement string_element(GaugeHeader& gauge, Element* const* children, Point position,
                                       TextBox box, uint32_t char_count, TextTokens tokens,
                                       ElementCallback callback,
                                       const TextFace& face = orange_display,
                                       uint32_t flags = image_flags::text_window) {
    StringElement string = {
        .element = common_part(ElementKind::string, gauge, children, -1, position, flags),
        .variables = {{.token = tokens.first}, {.token = tokens.second}, {.token = tokens.third}},
        .box_width = box.width,
        .box_height = box.height,
        .foreground = face.foreground,
        .background = face.background,
        .highlight = string_highlight_colour,
        .font_weight = string_font_weight,
        .charset = string_charset,
        .layout_flags = string_layout_flags,
        .char_count = char_count,
        .callback = callback};
    std::copy(std::begin(face.font), std::end(face.font), string.font_face);
    return string;
}

// One axis of a slider or sprite: its variable, the factor its value is
// multiplied by (pixels or degrees per unit) and its callback, if any.
struct ScaledAxis {
    uint32_t token;
    double scale;
    ElementCallback callback = nullptr;
};

// A bitmap offset from `position` by each axis's value times its scale.
constexpr SliderElement slider_element(GaugeHeader& gauge, Element* const* children, int32_t bitmap,
                                       Point position, ScaledAxis x, ScaledAxis y,
                                       uint32_t flags = image_flags::transparent) {
    return {.element = common_part(ElementKind::slider, gauge, children, bitmap, position, flags),
            .x_variable = {.token = x.token},
            .x_scale = x.scale,
            .y_variable = {.token = y.token},
            .y_scale = y.scale,
            .x_callback = x.callback,
            .y_callback = y.callback};
}

// Bitmap ids `bitmap` to `bitmap` + icon_count - 1, the index from `callback`.
constexpr IconElement icon_element(GaugeHeader& gauge, Element* const* children, int32_t bitmap,
                                   Point position, uint32_t token, uint32_t icon_count,
                                   ElementCallback callback,
                                   uint32_t flags = image_flags::transparent) {
    return {.element = common_part(ElementKind::icon, gauge, children, bitmap, position, flags),
            .variable = {.token = token},
            .icon_count = icon_count,
            .callback = callback};
}

// One axis of a moving element: its variable, the range it travels over and
// its callback, if any.
struct RangedAxis {
    uint32_t token;
    double minimum;
    double maximum;
    ElementCallback callback = nullptr;
};

// The picture `bitmap` travelling inside its window, bitmap + 1 at `position`.
constexpr MovingElement moving_element(GaugeHeader& gauge, Element* const* children, int32_t bitmap,
                                       Point position, RangedAxis x, RangedAxis y, uint32_t flags,
                                       FailureRecord* failures = nullptr) {
    return {.element = common_part(ElementKind::moving, gauge, children, bitmap, position, flags,
                                   {0, 0}, failures),
            .x_variable = {.token = x.token},
            .min_x = x.minimum,
            .max_x = x.maximum,
            .y_variable = {.token = y.token},
            .min_y = y.minimum,
            .max_y = y.maximum,
            .x_callback = x.callback,
            .y_callback = y.callback};
}

// The picture `bitmap` inside its window, bitmap + 1 at `position`, shifted
// and turned about `turning_point` on the background and scaled by
// `texture_scale` on both axes.
constexpr SpriteElement sprite_element(GaugeHeader& gauge, Element* const* children, int32_t bitmap,
                                       Point position, Point turning_point, ScaledAxis x,
                                       ScaledAxis y, ScaledAxis angle, float texture_scale,
                                       uint32_t flags, FailureRecord* failures = nullptr) {
    return {.element = common_part(ElementKind::sprite, gauge, children, bitmap, position, flags,
                                   turning_point, failures),
            .x_variable = {.token = x.token},
            .x_scale = x.scale,
            .y_variable = {.token = y.token},
            .y_scale = y.scale,
            .angle_variable = {.token = angle.token},
            .angle_scale = angle.scale,
            .texture_scale_x = texture_scale,
            .texture_scale_y = texture_scale,
            .x_callback = x.callback,
            .y_callback = y.callback,
            .angle_callback = angle.callback};
}

// The records of a gauge whose face carries one element, for the families of
// gauges declared as tables of members.
template <class Kind, std::size_t mouse_rows> struct OneElementGauge {
    Kind element;
    StaticElement face;
    std::array<MouseRect, mouse_rows> mouse;
};

template <auto& records, GaugeHeader& gauge, class Kind, std::size_t mouse_rows>
constexpr OneElementGauge<Kind, mouse_rows>
one_element_gauge(const Kind& element, int32_t face_bitmap,
                  const std::array<MouseRect, mouse_rows>& mouse) {
    return {.element = element,
            .face = background_element(gauge, element_list<records.element>, face_bitmap),
            .mouse = mouse};
}

// Element callbacks shared by the units: a needle, icon or axis that shows a
// module state value as it stands.
template <auto& state> double KAV_CALLBACK state_value(Element*) {
    return state;
}

// A needle that shows its variable's value unchanged.
inline double KAV_CALLBACK needle_variable_value(Element* element) {
    return number(element_as<NeedleElement>(element).variable);
}

// Mouse callbacks. Every one of this module runs its action and returns 1
// (handled); the units declare theirs as instances of these.
template <void (*action)()> int32_t KAV_CALLBACK on_click(Point, uint32_t) {
    action();
    return 1;
}

template <uint32_t event_id, uint32_t value> void send_key_event() {
    send_event(event_id, value);
}

// Sends `event_id` with `value` and nothing more.
template <uint32_t event_id, uint32_t value>
inline constexpr MouseCallback send_on_click = on_click<send_key_event<event_id, value>>;

// Mouse list rows. A parent's box of 0,0,0,0 is the whole gauge.
constexpr MouseRect mouse_parent(uint32_t tooltip_id, int32_t x = 0, int32_t y = 0,
                                 int32_t width = 0, int32_t height = 0) {
    return {.entry = MouseEntry::parent,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .cursor = cursor::none,
            .tooltip_id = tooltip_id};
}

constexpr MouseRect mouse_end_parent() {
    return {.entry = MouseEntry::end_parent, .cursor = cursor::none};
}

constexpr MouseRect mouse_end_list() {
    return {.entry = MouseEntry::end_of_list, .cursor = cursor::none};
}

// A child rectangle: the host sends its key event itself, or runs its callback.
constexpr MouseRect mouse_child(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t cursor_id, uint32_t click_flags, uint32_t event_id,
                                MouseCallback callback) {
    return {.entry = MouseEntry::child,
            .x = x,
            .y = y,
            .width = width,
            .height = height,
            .cursor = cursor_id,
            .click_flags = click_flags,
            .event_id = event_id,
            .callback = callback};
}

constexpr MouseRect mouse_event(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t cursor_id, uint32_t click_flags, uint32_t event_id) {
    return mouse_child(x, y, width, height, cursor_id, click_flags, event_id, nullptr);
}

constexpr MouseRect mouse_callback(int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t cursor_id, uint32_t click_flags,
                                   MouseCallback callback) {
    return mouse_child(x, y, width, height, cursor_id, click_flags, 0, callback);
}

// The box at a gauge's top-left that shows its tooltip like the rest of it.
struct TooltipBox {
    int32_t width;
    int32_t height;
};

inline constexpr TooltipBox corner_box = {38, 18}; // most gauges'

// A gauge's whole list: its tooltip over the gauge and over the corner box,
// then its controls, the children of the gauge's parent. `controls` is only
// an ingredient, copied at compile time; the list returned is what the header
// points at and the host writes each rectangle's working field in, so keep it
// in a writable static.
template <std::size_t count>
constexpr std::array<MouseRect, count + 5> gauge_mouse(uint32_t tooltip_id, TooltipBox corner,
                                                       std::span<const MouseRect, count> controls) {
    std::array<MouseRect, count + 5> list{};
    list[0] = mouse_parent(tooltip_id);
    list[1] = mouse_parent(tooltip_id, 0, 0, corner.width, corner.height);
    list[2] = mouse_end_parent();
    std::copy(controls.begin(), controls.end(), list.begin() + 3);
    list[count + 3] = mouse_end_parent();
    list[count + 4] = mouse_end_list();
    return list;
}

template <std::size_t count>
constexpr std::array<MouseRect, count + 5> controls_mouse(uint32_t tooltip_id,
                                                          const MouseRect (&controls)[count],
                                                          TooltipBox corner = corner_box) {
    return gauge_mouse<count>(tooltip_id, corner, controls);
}

constexpr std::array<MouseRect, 5> no_control_mouse(uint32_t tooltip_id,
                                                    TooltipBox corner = corner_box) {
    return gauge_mouse<0>(tooltip_id, corner, {});
}

} // namespace kav
