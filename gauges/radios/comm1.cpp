// COMM 1 head: the COMM 1 frequency in red, and four clicks on the digits that
// each send one COMM 1 tuning event. No rectangle repeats while held.
#include "gauges/radios/radio.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps.
constexpr int32_t comm1_background_bitmap = 4616; // 560 x 596, 24 bits per pixel

constexpr uint32_t comm1_tooltip = 0xAA59; // shared with the UHF radio

// The window: the BCD frequency as an integer, blank without power.
constexpr ElementCallback comm1_frequency_text = radio_frequency_text;

// Each sends its tuning step with 1, with or without power; returns 1.
constexpr MouseCallback comm1_coarse_down = send_on_click<0x10064, 1>;
constexpr MouseCallback comm1_coarse_up = send_on_click<0x10065, 1>;
constexpr MouseCallback comm1_fine_down = send_on_click<0x10066, 1>;
constexpr MouseCallback comm1_fine_up = send_on_click<0x10067, 1>;

StringElement comm1_window = radio_string(comm1_header, nullptr,
                                          {.position = {69, 182},
                                           .box_width = 349,
                                           .box_height = 84,
                                           .char_count = 6,
                                           .token = 23,
                                           .callback = comm1_frequency_text,
                                           .colour = radio_red});
Element* const comm1_background_children[] = {&comm1_window.element, nullptr};
StaticElement comm1_background =
    background_element(comm1_background_bitmap, comm1_header, comm1_background_children);
Element* const comm1_elements[] = {&comm1_background.element, nullptr};

const MouseRect comm1_mouse[] = {
    mouse_parent(comm1_tooltip),
    mouse_parent(comm1_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
    mouse_callback(124, 300, 150, 50, cursor::down_arrow, click::left_single, comm1_coarse_down),
    mouse_callback(124, 230, 150, 50, cursor::up_arrow, click::left_single, comm1_coarse_up),
    mouse_callback(300, 300, 100, 50, cursor::down_arrow, click::left_single, comm1_fine_down),
    mouse_callback(300, 230, 100, 50, cursor::up_arrow, click::left_single, comm1_fine_up),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader comm1_header = gauge_header<comm1_header>("KAVComm1", comm1_elements, comm1_mouse);

} // namespace kav
