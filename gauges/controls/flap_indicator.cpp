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

// Constants.

// Pixels per unit of token 329: 16384 (FULL) puts the bar 262.144 pixels below UP.
constexpr double pointer_scale = 0.016;

// Elements, leaf first: the pointer moves down only, with no callback.
SliderElement pointer = slider_element(flap_indicator_header, nullptr, flap_pointer_bitmap,
                                       {44, 30}, {0, 0.0}, {329, pointer_scale});
StaticElement background = background_element(flap_indicator_header, element_list<pointer>,
                                              flap_indicator_background_bitmap);

// Mouse list: no controls, the tooltip alone.
constexpr uint32_t flap_indicator_tooltip = 0xAB24;

auto flap_indicator_mouse = no_control_mouse(flap_indicator_tooltip, {44, 94});

} // namespace

GaugeHeader flap_indicator_header = gauge_header<flap_indicator_header>(
    "KAVFLAPINDICATOR", element_list<background>, flap_indicator_mouse.data());

} // namespace kav
