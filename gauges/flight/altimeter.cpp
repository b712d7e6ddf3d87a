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

// Constants.
constexpr uint32_t altimeter_tooltip = 0xAB07;

constexpr Point pointer_pivot = {235, 235};       // on the face
constexpr Point pointer_bitmap_pivot = {38, 180}; // in each pointer bitmap
constexpr uint32_t altitude_token = 74;           // feet, the pointers' variable

// Callbacks.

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

// Elements, leaf first: the pointers over the face, turned by their
// callbacks' degrees from the top, the hundreds pointer drawn last.
NeedleElement altimeter_hundreds =
    needle_element(altimeter_header, nullptr, altimeter_hundreds_bitmap, pointer_pivot,
                   pointer_bitmap_pivot, altitude_token, 0, altimeter_hundreds_value);
NeedleElement altimeter_thousands = needle_element(
    altimeter_header, element_list<altimeter_hundreds>, altimeter_thousands_bitmap, pointer_pivot,
    pointer_bitmap_pivot, altitude_token, 0, altimeter_thousands_value);
NeedleElement altimeter_ten_thousands = needle_element(
    altimeter_header, element_list<altimeter_thousands>, altimeter_ten_thousands_bitmap,
    pointer_pivot, pointer_bitmap_pivot, altitude_token, 0, altimeter_ten_thousands_value);
// The setting in millibars; the host reads 40 and 54 with it, unused.
constexpr TextFace baro_face = {"Arial", 0xFFFFFF, 0x323232};
StringElement baro_window =
    string_element(altimeter_header, element_list<altimeter_ten_thousands>, {282, 210}, {100, 50},
                   4, {75, 40, 54}, baro_setting_text, baro_face, image_flags::transparent);
StaticElement altimeter_face =
    background_element(altimeter_header, element_list<baro_window>, altimeter_face_bitmap);

// Mouse list: the knob's two halves step the setting down and up, repeating while held.
constexpr MouseRect altimeter_controls[] = {
    mouse_event(10, 390, 35, 75, cursor::down_arrow, click::left_repeat, 0x1015C),
    mouse_event(50, 390, 35, 75, cursor::up_arrow, click::left_repeat, 0x1015B),
};
auto altimeter_mouse = controls_mouse(altimeter_tooltip, altimeter_controls);

} // namespace

GaugeHeader altimeter_header = gauge_header<altimeter_header>(
    "KAVAltimeter", element_list<altimeter_face>, altimeter_mouse.data());

} // namespace kav
