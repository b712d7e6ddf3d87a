// Three-pointer altimeter with the barometric setting window and its knob. The
// pointers turn once per 1000 ft, 10,000 ft and 100,000 ft; the knob's two
// halves carry the setting's step events, which the host sends itself.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel. The pointers are 76 x 360, drawn pointing up
// from a pivot at their centre.
constexpr int32_t altimeter_face_bitmap = 4106;          // 471 x 470
constexpr int32_t altimeter_ten_thousands_bitmap = 4108; // short, thin
constexpr int32_t altimeter_thousands_bitmap = 4112;     // diamond
constexpr int32_t altimeter_hundreds_bitmap = 4117;      // long

constexpr uint32_t altimeter_tooltip = 0xAB07;

constexpr Point pointer_pivot = {235, 235};       // on the face
constexpr Point pointer_bitmap_pivot = {38, 180}; // in each pointer bitmap

// Degrees clockwise from the top, 0.36 per foot. Above 1000 ft the pointer
// steps by whole feet and starts again at the top every 1000 ft; at or below
// 1000 ft it turns continuously, anticlockwise below zero.
double KAV_CALLBACK altimeter_hundreds_value(Element* element) {
    const double altitude = number(element_as<NeedleElement>(element).variable);
    if (altitude > 1000) {
        return (truncate_to_int32(altitude) % 1000) * 0.36;
    }
    return altitude * 0.36;
}

// Degrees clockwise from the top, one turn per 10,000 ft; grows past 360.
double KAV_CALLBACK altimeter_thousands_value(Element* element) {
    return number(element_as<NeedleElement>(element).variable) * 0.036;
}

// Degrees clockwise from the top, one turn per 100,000 ft; grows past 360.
double KAV_CALLBACK altimeter_ten_thousands_value(Element* element) {
    return number(element_as<NeedleElement>(element).variable) * 0.0036;
}

// Whole millibars of the setting, truncated toward zero; also written as "%d".
double KAV_CALLBACK baro_setting_text(Element* element) {
    StringElement& window = element_as<StringElement>(element);
    const int32_t millibars = truncate_to_int32(number(window.variables[0]));
    write_text(window, "%d", millibars);
    return millibars;
}

// A pointer over the face, turned by its callback's degrees from the top.
constexpr NeedleElement altimeter_pointer(int32_t bitmap, ElementCallback callback,
                                          Element* const* children) {
    return {.element = {.kind = ElementKind::needle,
                        .bitmap_id = bitmap,
                        .position = pointer_pivot,
                        .offset = pointer_bitmap_pivot,
                        .gauge = &altimeter_header,
                        .children = children,
                        .image_flags = image_flags::transparent},
            .variable = {.token = 74}, // altitude, feet
            .max_turn_per_update = 0,
            .callback = callback};
}

// Drawn last, over the other two pointers.
NeedleElement altimeter_hundreds =
    altimeter_pointer(altimeter_hundreds_bitmap, altimeter_hundreds_value, nullptr);
Element* altimeter_thousands_children[] = {&altimeter_hundreds.element, nullptr};

NeedleElement altimeter_thousands = altimeter_pointer(
    altimeter_thousands_bitmap, altimeter_thousands_value, altimeter_thousands_children);
Element* altimeter_ten_thousands_children[] = {&altimeter_thousands.element, nullptr};

NeedleElement altimeter_ten_thousands =
    altimeter_pointer(altimeter_ten_thousands_bitmap, altimeter_ten_thousands_value,
                      altimeter_ten_thousands_children);
Element* baro_window_children[] = {&altimeter_ten_thousands.element, nullptr};

StringElement baro_window = {
    .element = {.kind = ElementKind::string,
                .bitmap_id = -1,
                .position = {282, 210},
                .gauge = &altimeter_header,
                .children = baro_window_children,
                .image_flags = image_flags::transparent},
    // The setting in millibars; the host reads 40 and 54 with it, unused.
    .variables = {{.token = 75}, {.token = 40}, {.token = 54}},
    .box_width = 100,
    .box_height = 50,
    .foreground = 0xFFFFFF,
    .background = 0x323232,
    .highlight = string_highlight_colour,
    .font_face = "Arial",
    .font_weight = string_font_weight,
    .charset = string_charset,
    .layout_flags = string_layout_flags,
    .char_count = 4,
    .callback = baro_setting_text,
};
Element* altimeter_face_children[] = {&baro_window.element, nullptr};

StaticElement altimeter_face =
    background_element(altimeter_face_bitmap, altimeter_header, altimeter_face_children);
Element* altimeter_elements[] = {&altimeter_face.element, nullptr};

// The knob's two halves step the setting down and up, repeating while held.
constexpr MouseRect altimeter_mouse[] = {
    mouse_parent(altimeter_tooltip),
    mouse_parent(altimeter_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
    mouse_event(10, 390, 35, 75, cursor::down_arrow, click::left_repeat, 0x1015C),
    mouse_event(50, 390, 35, 75, cursor::up_arrow, click::left_repeat, 0x1015B),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader altimeter_header =
    gauge_header<altimeter_header>("KAVAltimeter", altimeter_elements, altimeter_mouse);

} // namespace kav
