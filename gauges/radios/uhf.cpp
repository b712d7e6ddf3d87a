// UHF control head: a channelised radio of its own that reads no simulator
// value and sends no event. Preset mode shows a channel and the frequency stored
// for it; manual mode tunes by hand in 25 kHz steps over 225.000 to 399.975 MHz.
#include "gauges/radios/radio.h"
#include "module/gauge_table.h"
#include "module/shared_state.h"

#include <iterator>

namespace kav {
namespace {

// Bitmaps.
constexpr int32_t uhf_background_bitmap = 4608; // 560 x 596, 24 bits per pixel

// Constants.
constexpr uint32_t uhf_tooltip = 0xAA59; // shared with the COMM 1 head

// A frequency as the radio keeps it: whole MHz and thousandths of a MHz.
struct UhfFrequency {
    uint32_t mhz;
    uint32_t khz;
};

// The frequencies of channels 1 to 20.
constexpr UhfFrequency uhf_presets[] = {
    {240, 425}, {268, 625}, {275, 675}, {277, 300}, {280, 775}, {284, 325}, {233, 975},
    {338, 275}, {378, 525}, {233, 625}, {250, 850}, {259, 525}, {308, 625}, {282, 725},
    {277, 500}, {300, 800}, {281, 225}, {379, 75},  {231, 725}, {243, 600},
};
constexpr uint32_t uhf_last_channel = std::size(uhf_presets);

// Channel 0 (guard), and any channel without a preset.
constexpr UhfFrequency uhf_guard_frequency = {243, 0};

// Manual tuning. The fine steps wrap on the MHz value alone, so 400.000 is
// reached from 399.975 before the wrap to 225.000.
constexpr uint32_t uhf_lowest_mhz = 225;
constexpr uint32_t uhf_highest_mhz = 399;
constexpr uint32_t uhf_khz_step = 25;
constexpr uint32_t uhf_khz_per_mhz = 1000;

// State, shared by every instance.
uint32_t uhf_channel = 1;   // 0 to 20
uint32_t uhf_mhz = 231;     // the frequency shown, whole MHz
uint32_t uhf_khz = 725;     // and thousandths, a multiple of 25
uint32_t uhf_guard_off = 0; // 1 once MODE has put the GD annunciator out
uint32_t uhf_manual = 0;    // 0 preset, 1 manual

// Callbacks.

// "Ch<n>", "GD" for channel 0, blank in manual mode or without power; returns 0.
double KAV_CALLBACK uhf_channel_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (!avionics_powered() || uhf_manual != 0) {
        clear_text(string);
    } else if (uhf_channel == 0) {
        write_text(string, "%s", "GD");
    } else {
        write_text(string, "Ch%d", static_cast<int>(uhf_channel));
    }
    return 0;
}

// The frequency in MHz with three decimals, taken from the channel in preset
// mode; blank without power; returns 0.
double KAV_CALLBACK uhf_frequency_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (!avionics_powered()) {
        clear_text(string);
        return 0;
    }
    if (uhf_manual == 0) {
        const UhfFrequency preset = uhf_channel >= 1 && uhf_channel <= uhf_last_channel
                                        ? uhf_presets[uhf_channel - 1]
                                        : uhf_guard_frequency;
        uhf_mhz = preset.mhz;
        uhf_khz = preset.khz;
    }
    const int mhz = static_cast<int>(uhf_mhz);
    const int khz = static_cast<int>(uhf_khz);
    if (uhf_khz > 99) {
        write_text(string, "%d.%d", mhz, khz);
    } else if (uhf_khz > 9) {
        write_text(string, "%d.0%d", mhz, khz);
    } else {
        write_text(string, "%d.00%d", mhz, khz);
    }
    return 0;
}

// "GD" unless MODE has put it out, blank without power; returns 0.
double KAV_CALLBACK uhf_guard_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (avionics_powered() && uhf_guard_off == 0) {
        write_text(string, "%s", "GD");
    } else {
        clear_text(string);
    }
    return 0;
}

// "MN", blank without power; returns 0.
double KAV_CALLBACK uhf_main_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (avionics_powered()) {
        write_text(string, "%s", "MN");
    } else {
        clear_text(string);
    }
    return 0;
}

// Always blank; returns 0.
double KAV_CALLBACK uhf_upper_text(Element* element) {
    clear_text(element_as<StringElement>(element));
    return 0;
}

void uhf_next_channel() {
    uhf_channel = uhf_channel >= uhf_last_channel ? 0 : uhf_channel + 1;
}

void uhf_previous_channel() {
    uhf_channel = uhf_channel == 0 ? uhf_last_channel : uhf_channel - 1;
}

// The knobs act without power too: the displays stay blank while they move.

// Next channel, or 25 kHz up.
void uhf_step_fine_up() {
    if (uhf_manual == 0) {
        uhf_next_channel();
    } else if (uhf_mhz > uhf_highest_mhz) {
        uhf_mhz = uhf_lowest_mhz;
        uhf_khz = 0;
    } else {
        uhf_khz += uhf_khz_step;
        if (uhf_khz >= uhf_khz_per_mhz) {
            uhf_khz = 0;
            ++uhf_mhz;
        }
    }
}

// Previous channel, or 25 kHz down.
void uhf_step_fine_down() {
    if (uhf_manual == 0) {
        uhf_previous_channel();
    } else if (uhf_mhz <= uhf_lowest_mhz) {
        uhf_mhz = uhf_highest_mhz;
        uhf_khz = uhf_khz_per_mhz - uhf_khz_step;
    } else if (uhf_khz == 0) {
        uhf_khz = uhf_khz_per_mhz - uhf_khz_step;
        --uhf_mhz;
    } else {
        uhf_khz -= uhf_khz_step;
    }
}

// Next channel, or 1 MHz up keeping the thousandths.
void uhf_step_coarse_up() {
    if (uhf_manual == 0) {
        uhf_next_channel();
    } else {
        uhf_mhz = uhf_mhz < uhf_highest_mhz ? uhf_mhz + 1 : uhf_lowest_mhz;
    }
}

// Previous channel, or 1 MHz down keeping the thousandths.
void uhf_step_coarse_down() {
    if (uhf_manual == 0) {
        uhf_previous_channel();
    } else {
        uhf_mhz = uhf_mhz > uhf_lowest_mhz ? uhf_mhz - 1 : uhf_highest_mhz;
    }
}

// Toggles the GD annunciator, with power only.
void uhf_toggle_guard() {
    if (avionics_powered()) {
        uhf_guard_off = uhf_guard_off == 0 ? 1 : 0;
    }
}

// Switches between preset and manual mode, with power only.
void uhf_toggle_manual() {
    if (avionics_powered()) {
        uhf_manual = uhf_manual == 0 ? 1 : 0;
    }
}

constexpr MouseCallback uhf_fine_up = on_click<uhf_step_fine_up>;
constexpr MouseCallback uhf_fine_down = on_click<uhf_step_fine_down>;
constexpr MouseCallback uhf_coarse_up = on_click<uhf_step_coarse_up>;
constexpr MouseCallback uhf_coarse_down = on_click<uhf_step_coarse_down>;
constexpr MouseCallback uhf_click_mode = on_click<uhf_toggle_guard>;
constexpr MouseCallback uhf_click_chan = on_click<uhf_toggle_manual>;

// Elements, leaf first. Every window declares token 23 but the frequency's,
// which declares 617; none reads them. The frequency shows seven characters
// in a window laid out for six.
constexpr TextBox uhf_annunciator_box = {160, 45};

StringElement uhf_upper_window = string_element(uhf_header, nullptr, {330, 75}, uhf_annunciator_box,
                                                4, {23, unread_token}, uhf_upper_text);
StringElement uhf_main_window =
    string_element(uhf_header, element_list<uhf_upper_window>, {330, 120}, uhf_annunciator_box, 4,
                   {23, unread_token}, uhf_main_text);
StringElement uhf_guard_window =
    string_element(uhf_header, element_list<uhf_main_window>, {330, 165}, uhf_annunciator_box, 4,
                   {23, unread_token}, uhf_guard_text);
StringElement uhf_frequency_window =
    string_element(uhf_header, element_list<uhf_guard_window>, {69, 200}, {349, 84}, 6,
                   {617, unread_token}, uhf_frequency_text);
StringElement uhf_channel_window =
    string_element(uhf_header, element_list<uhf_frequency_window>, {69, 82}, {233, 84}, 4,
                   {23, unread_token}, uhf_channel_text);
StaticElement uhf_background =
    background_element(uhf_header, element_list<uhf_channel_window>, uhf_background_bitmap);

// Mouse list.
constexpr MouseRect uhf_controls[] = {
    mouse_callback(300, 365, 65, 165, cursor::down_arrow, click::left_repeat, uhf_fine_down),
    mouse_callback(375, 365, 65, 165, cursor::up_arrow, click::left_repeat, uhf_fine_up),
    mouse_callback(124, 300, 150, 50, cursor::down_arrow, click::left_repeat, uhf_coarse_down),
    mouse_callback(124, 230, 150, 50, cursor::up_arrow, click::left_repeat, uhf_coarse_up),
    mouse_callback(300, 300, 100, 50, cursor::down_arrow, click::left_repeat, uhf_fine_down),
    mouse_callback(300, 230, 150, 50, cursor::up_arrow, click::left_repeat, uhf_fine_up),
    mouse_callback(465, 235, 40, 75, cursor::hand, click::left_single, uhf_click_mode),
    mouse_callback(149, 471, 75, 82, cursor::hand, click::left_single, uhf_click_chan),
};
auto uhf_mouse = controls_mouse(uhf_tooltip, uhf_controls);

} // namespace

GaugeHeader uhf_header =
    gauge_header<uhf_header>("KAVUHF", element_list<uhf_background>, uhf_mouse.data());

} // namespace kav
