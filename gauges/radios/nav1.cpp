// NAV 1 receiver head: the active and standby frequencies, and the knob and
// swap clicks that each send one NAV 1 tuning event.
#include "gauges/radios/radio.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps.
constexpr int32_t nav1_background_bitmap = 4394; // 957 x 212, 24 bits per pixel

constexpr uint32_t nav1_tooltip = 0xA700;

// Both windows: the BCD frequency as an integer, blank without power.
constexpr ElementCallback nav1_frequency_text = radio_frequency_text;

// Tuning steps carry 1, the exchange 0; none looks at power. Each returns 1.
constexpr MouseCallback nav1_coarse_down = send_on_click<0x10068, 1>;
constexpr MouseCallback nav1_coarse_up = send_on_click<0x10069, 1>;
constexpr MouseCallback nav1_fine_down = send_on_click<0x1038D, 1>;
constexpr MouseCallback nav1_fine_up = send_on_click<0x1038E, 1>;
constexpr MouseCallback nav1_swap = send_on_click<0x10390, 0>;

StringElement nav1_standby_window = radio_string(nav1_header, nullptr,
                                                 {.position = {360, 28},
                                                  .box_width = 280,
                                                  .box_height = 80,
                                                  .char_count = 6,
                                                  .token = 872,
                                                  .callback = nav1_frequency_text});
Element* const nav1_active_children[] = {&nav1_standby_window.element, nullptr};
StringElement nav1_active_window = radio_string(nav1_header, nav1_active_children,
                                                {.position = {30, 28},
                                                 .box_width = 280,
                                                 .box_height = 80,
                                                 .char_count = 6,
                                                 .token = 24,
                                                 .callback = nav1_frequency_text});
Element* const nav1_background_children[] = {&nav1_active_window.element, nullptr};
StaticElement nav1_background =
    background_element(nav1_background_bitmap, nav1_header, nav1_background_children);
Element* const nav1_elements[] = {&nav1_background.element, nullptr};

const MouseRect nav1_mouse[] = {
    mouse_parent(nav1_tooltip),
    mouse_parent(nav1_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
    mouse_callback(741, 124, 67, 48, cursor::down_arrow, click::left_repeat, nav1_coarse_down),
    mouse_callback(741, 59, 67, 48, cursor::up_arrow, click::left_repeat, nav1_coarse_up),
    mouse_callback(840, 131, 67, 48, cursor::down_arrow, click::left_repeat, nav1_fine_down),
    mouse_callback(839, 87, 67, 48, cursor::up_arrow, click::left_repeat, nav1_fine_up),
    mouse_callback(287, 142, 70, 48, cursor::hand, click::left_single, nav1_swap),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader nav1_header = gauge_header<nav1_header>("KAVRadioNav1", nav1_elements, nav1_mouse);

} // namespace kav
