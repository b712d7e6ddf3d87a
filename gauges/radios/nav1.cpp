// NAV 1 receiver head: the active and standby frequencies, and the knob and
// swap clicks that each send one NAV 1 tuning event.
#include "gauges/radios/radio.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps.
constexpr int32_t nav1_background_bitmap = 4394; // 957 x 212, 24 bits per pixel

// Constants.
constexpr uint32_t nav1_tooltip = 0xA700;

// Callbacks.

// Both windows: the BCD frequency as an integer, blank without power.
constexpr ElementCallback nav1_frequency_text = radio_frequency_text;

// Tuning steps carry 1, the exchange 0; none looks at power.
constexpr MouseCallback nav1_coarse_down = send_on_click<0x10068, 1>;
constexpr MouseCallback nav1_coarse_up = send_on_click<0x10069, 1>;
constexpr MouseCallback nav1_fine_down = send_on_click<0x1038D, 1>;
constexpr MouseCallback nav1_fine_up = send_on_click<0x1038E, 1>;
constexpr MouseCallback nav1_swap = send_on_click<0x10390, 0>;

// Elements, leaf first.
constexpr TextBox nav1_window_box = {280, 80};

StringElement nav1_standby_window = string_element(nav1_header, nullptr, {360, 28}, nav1_window_box,
                                                   6, {872, unread_token}, nav1_frequency_text);
StringElement nav1_active_window =
    string_element(nav1_header, element_list<nav1_standby_window>, {30, 28}, nav1_window_box, 6,
                   {24, unread_token}, nav1_frequency_text);
StaticElement nav1_background =
    background_element(nav1_header, element_list<nav1_active_window>, nav1_background_bitmap);

// Mouse list.
constexpr MouseRect nav1_controls[] = {
    mouse_callback(741, 124, 67, 48, cursor::down_arrow, click::left_repeat, nav1_coarse_down),
    mouse_callback(741, 59, 67, 48, cursor::up_arrow, click::left_repeat, nav1_coarse_up),
    mouse_callback(840, 131, 67, 48, cursor::down_arrow, click::left_repeat, nav1_fine_down),
    mouse_callback(839, 87, 67, 48, cursor::up_arrow, click::left_repeat, nav1_fine_up),
    mouse_callback(287, 142, 70, 48, cursor::hand, click::left_single, nav1_swap),
};
auto nav1_mouse = controls_mouse(nav1_tooltip, nav1_controls);

} // namespace

GaugeHeader nav1_header =
    gauge_header<nav1_header>("KAVRadioNav1", element_list<nav1_background>, nav1_mouse.data());

} // namespace kav
