// COMM 1 head: the COMM 1 frequency in red, and four clicks on the digits that
// each send one COMM 1 tuning event. No rectangle repeats while held.
#include "gauges/radios/radio.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps.
constexpr int32_t comm1_background_bitmap = 4616; // 560 x 596, 24 bits per pixel

// Constants.
constexpr uint32_t comm1_tooltip = 0xAA59; // shared with the UHF radio

// Callbacks.

// The window: the BCD frequency as an integer, blank without power.
constexpr ElementCallback comm1_frequency_text = radio_frequency_text;

// Each sends its tuning step with 1, with or without power.
constexpr MouseCallback comm1_coarse_down = send_on_click<0x10064, 1>;
constexpr MouseCallback comm1_coarse_up = send_on_click<0x10065, 1>;
constexpr MouseCallback comm1_fine_down = send_on_click<0x10066, 1>;
constexpr MouseCallback comm1_fine_up = send_on_click<0x10067, 1>;

// Elements, leaf first: the one window, in red.
constexpr TextFace comm1_face = {"QUARTZ", 0x0000FF, 0x000000};

StringElement comm1_window = string_element(comm1_header, nullptr, {69, 182}, {349, 84}, 6,
                                            {23, unread_token}, comm1_frequency_text, comm1_face);
StaticElement comm1_background =
    background_element(comm1_header, element_list<comm1_window>, comm1_background_bitmap);

// Mouse list.
constexpr MouseRect comm1_controls[] = {
    mouse_callback(124, 300, 150, 50, cursor::down_arrow, click::left_single, comm1_coarse_down),
    mouse_callback(124, 230, 150, 50, cursor::up_arrow, click::left_single, comm1_coarse_up),
    mouse_callback(300, 300, 100, 50, cursor::down_arrow, click::left_single, comm1_fine_down),
    mouse_callback(300, 230, 100, 50, cursor::up_arrow, click::left_single, comm1_fine_up),
};
auto comm1_mouse = controls_mouse(comm1_tooltip, comm1_controls);

} // namespace

GaugeHeader comm1_header =
    gauge_header<comm1_header>("KAVComm1", element_list<comm1_background>, comm1_mouse.data());

} // namespace kav
