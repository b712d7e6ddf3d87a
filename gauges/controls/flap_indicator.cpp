// The flap position indicator: a pointer bar that the host slides down the
// scale from the simulator's flap position by the slider's own scale, with no
// callback and no control.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel.
constexpr int32_t flap_indicator_background_bitmap = 8550; // 99 x 352, scale and pointer track
constexpr int32_t flap_pointer_bitmap = 8549;              // 57 x 13

// Pixels per unit of token 329: 16384 (FULL) puts the bar 262.144 pixels below UP.
constexpr double pointer_scale = 0.016;

SliderElement pointer_element = {
    .element = {.kind = ElementKind::slider,
                .bitmap_id = flap_pointer_bitmap,
                .position = {44, 30},
                .gauge = &flap_indicator_header,
                .image_flags = image_flags::transparent},
    .x_scale = 0.0,
    .y_variable = {.token = 329},
    .y_scale = pointer_scale,
};
Element* const background_children[] = {&pointer_element.element, nullptr};

StaticElement background = background_element(flap_indicator_background_bitmap,
                                              flap_indicator_header, background_children);
Element* const flap_indicator_elements[] = {&background.element, nullptr};

constexpr uint32_t flap_indicator_tooltip = 0xAB24;

constexpr MouseRect flap_indicator_mouse[] = {
    mouse_parent(flap_indicator_tooltip),
    mouse_parent(flap_indicator_tooltip, 0, 0, 44, 94),
    mouse_end_parent(),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader flap_indicator_header = gauge_header<flap_indicator_header>(
    "KAVFLAPINDICATOR", flap_indicator_elements, flap_indicator_mouse);

} // namespace kav
