// Nav2 radio head: a COMM half that shows two frequencies and sends tuning
// events, and a NAV half with five display modes stepped by its MODE button
// (standby frequency, course deviation, bearing TO, radial FROM, timer). Away
// from mode 0 the gauge holds the NAV 2 standby frequency equal to the active
// one and keeps the former standby itself, so the knobs tune the active
// frequency directly. The timer is the gauge's own and reads only the
// simulator's running time.
#include "gauges/radios/radio.h"
#include "module/frequency.h"
#include "module/gauge_table.h"
#include "module/shared_state.h"

#include <cmath>

namespace kav {
namespace {

// Bitmaps. Each icon's run is its images in index order.
constexpr int32_t nav2_background_bitmap = 4393; // 957 x 318, 8 bits per pixel
constexpr int32_t nav2_obs_bitmap = 4446;        // 18 x 74: OBS (24 bits), blank (8 bits)
constexpr int32_t nav2_knob_bitmap = 4448;       // 102 x 107, 8 bits: knob pulled out, blank
constexpr int32_t nav2_to_bitmap = 4450;         // 50 x 50: TO (24 bits), blank (8 bits)
constexpr int32_t nav2_from_bitmap = 4452;       // 50 x 50: FR (24 bits), blank (8 bits)
constexpr int32_t nav2_timer_kind_bitmap = 4454; // 50 x 50: blank (8 bits); ET, CT, boxed CT (24)
constexpr int32_t nav2_expiry_bitmap = 4458;     // 33 x 33: blank (8 bits), orange cross (24 bits)

// Constants.
constexpr uint32_t nav2_tooltip = 0xA702;

// Display modes of the NAV half, in MODE order.
namespace nav2_modes {
constexpr uint32_t frequency = 0;
constexpr uint32_t course_deviation = 1;
constexpr uint32_t bearing_to = 2;
constexpr uint32_t radial_from = 3;
constexpr uint32_t timer = 4;
constexpr uint32_t count = 5;
} // namespace nav2_modes

// Timer kinds.
constexpr uint32_t nav2_elapsed = 1;
constexpr uint32_t nav2_countdown = 2;

// Key events: those the NAV logic composes; the knobs' own steps are in their table.
constexpr uint32_t nav2_set_standby_event = 0x10393; // value: BCD frequency
constexpr uint32_t nav2_exchange_event = 0x10394;    // value 0

// A signal strength above this is usable.
constexpr double nav2_usable_signal = 255.0;

// Deviation: one needle position per this many units of token 50 (-127 to 127),
// over the 11 positions of the scale.
constexpr double nav2_deviation_per_position = 23.0909;
constexpr int32_t nav2_last_needle_position = 10;
constexpr char nav2_localizer_scale[] = "-----><-----"; // 12 characters
constexpr char nav2_vor_scale[] = "-----^-----";
constexpr char nav2_flag_scale[] = " FLAG -----";
constexpr int nav2_needle_text_length = 12;

// The countdown preset, seconds.
constexpr uint32_t nav2_preset_limit = 3599; // 59:59

// The expiry cross shows while the countdown's remainder r is -15 < r < 0.
constexpr int32_t nav2_expiry_overrun = -15;

// What one NAV knob area does: its tuning step, its course step while the knob
// is pulled in mode 1, and its change of the countdown preset in mode 4.
struct Nav2Knob {
    uint32_t tuning_event;      // steps the NAV 2 standby frequency, value 0
    uint32_t course_event;      // value 0; 0 for none (the outer ring)
    int32_t preset_step;        // seconds
    int32_t pulled_preset_step; // seconds, with the knob pulled
};

constexpr Nav2Knob nav2_coarse_up_knob = {
    .tuning_event = 0x1006D, .course_event = 0, .preset_step = 60, .pulled_preset_step = 60};
constexpr Nav2Knob nav2_coarse_down_knob = {
    .tuning_event = 0x1006C, .course_event = 0, .preset_step = -60, .pulled_preset_step = -60};
constexpr Nav2Knob nav2_fine_up_knob = {
    .tuning_event = 0x10392, .course_event = 0x10081, .preset_step = 10, .pulled_preset_step = 1};
constexpr Nav2Knob nav2_fine_down_knob = {
    .tuning_event = 0x10391, .course_event = 0x10080, .preset_step = -10, .pulled_preset_step = -1};

// State, shared by every instance of the gauge.
uint32_t nav2_mode = nav2_modes::frequency;
uint32_t nav2_knob_pulled = 0;        // 1 while the NAV knob's centre is pulled
uint32_t nav2_saved_standby = 0x0800; // BCD: the standby frequency kept away from mode 0
uint32_t nav2_timer_kind = nav2_elapsed;
uint32_t nav2_timer_preset = 500; // seconds
uint32_t nav2_timer_setting = 0;  // 1 while a countdown preset is entered
uint32_t nav2_timer_start = 0;    // whole seconds of simulator time

// Simulator values the callbacks look up.
ModuleVar nav2_active_frequency = {.token = 27};   // BCD
ModuleVar nav2_standby_frequency = {.token = 873}; // BCD
ModuleVar nav2_signal = {.token = 58};
ModuleVar nav2_deviation = {.token = 50};
ModuleVar nav2_station_flag = {.token = 53};   // nonzero on a localizer
ModuleVar nav2_bearing_offset = {.token = 81}; // degrees, added to the bearing
ModuleVar nav2_time = {.token = 557};          // seconds

// Callbacks.

// A value truncated toward zero, taken as unsigned.
uint32_t nav2_truncated(double value) {
    return static_cast<uint32_t>(truncate_to_int32(value));
}

// A heading in three digits.
void nav2_write_degrees(StringElement& string, uint32_t degrees) {
    const int value = static_cast<int>(degrees);
    if (degrees < 10) {
        write_text(string, "00%d", value);
    } else if (degrees < 100) {
        write_text(string, "0%d", value);
    } else {
        write_text(string, "%d", value);
    }
}

// Seconds as minutes and seconds, each at least two digits.
void nav2_write_minutes(StringElement& string, uint32_t seconds) {
    const uint32_t minutes = seconds / 60;
    const uint32_t rest = seconds % 60;
    const int m = static_cast<int>(minutes);
    const int s = static_cast<int>(rest);
    if (minutes < 10 && rest < 10) {
        write_text(string, "0%d:0%d", m, s);
    } else if (minutes < 10) {
        write_text(string, "0%d:%d", m, s);
    } else if (rest < 10) {
        write_text(string, "%d:0%d", m, s);
    } else {
        write_text(string, "%d:%d", m, s);
    }
}

// Seconds left of a running countdown at the latest simulator time; negative
// once it has run out.
int32_t nav2_countdown_remainder() {
    return truncate_to_int32(static_cast<double>(nav2_timer_start) +
                             static_cast<double>(nav2_timer_preset) - number(nav2_time));
}

// The NAV 2 active frequency: the BCD integer of token 27.
constexpr ElementCallback nav2_active_frequency_text = radio_frequency_text;

// The NAV 2 standby frequency, BCD integer of token 873; shown in mode 0 only.
double KAV_CALLBACK nav2_standby_frequency_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    const uint32_t bcd = integer(string.variables[0]);
    if (avionics_powered() && nav2_mode == nav2_modes::frequency) {
        write_bcd_frequency(string, bcd);
    } else {
        clear_text(string);
    }
    return bcd;
}

// Either COMM window: the BCD integer of its token.
constexpr ElementCallback nav2_comm_frequency_text = radio_frequency_text;

// The truncated signal strength in mode 1 with power, else 0.
double KAV_CALLBACK nav2_cdi_scale_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (!avionics_powered() || nav2_mode != nav2_modes::course_deviation) {
        clear_text(string);
        return 0;
    }
    const uint32_t signal = nav2_truncated(number(string.variables[0]));
    // Compared as the truncated, unsigned value.
    if (signal <= 255) {
        write_text(string, "%s", nav2_flag_scale);
    } else {
        lookup_variable(nav2_station_flag);
        write_text(string, "%s",
                   number(nav2_station_flag) == 0.0 ? nav2_vor_scale : nav2_localizer_scale);
    }
    return signal;
}

// The needle's position count less one (0 to 10 for deviations of -127 to
// 127), or 0 with no usable signal or no power.
double KAV_CALLBACK nav2_cdi_needle_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    // The signal as last read: by the bearing readout or by this callback.
    if (!avionics_powered() || !(number(nav2_signal) > nav2_usable_signal)) {
        clear_text(string);
        return 0;
    }
    lookup_variable(nav2_deviation);
    const double positions = (number(nav2_deviation) + 127.0) / nav2_deviation_per_position;
    const int32_t count = positions <= 0 ? 0 : truncate_to_int32(std::ceil(positions));
    int32_t index = count - 1;
    if (index < 0) {
        index = 0;
    } else if (index > nav2_last_needle_position) {
        index = nav2_last_needle_position;
    }
    char needle[nav2_needle_text_length + 1];
    for (int i = 0; i < nav2_needle_text_length; ++i) {
        needle[i] = i == index ? '|' : ' ';
    }
    needle[nav2_needle_text_length] = '\0';
    lookup_variable(nav2_signal);
    if (nav2_mode == nav2_modes::course_deviation) {
        write_text(string, "%s", needle);
    } else {
        clear_text(string);
    }
    return count == 0 ? 0 : count - 1;
}

// The truncated selected course, degrees.
double KAV_CALLBACK nav2_course_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    const uint32_t course = nav2_truncated(number(string.variables[0]));
    if (!avionics_powered() || nav2_mode != nav2_modes::course_deviation) {
        clear_text(string);
        return course;
    }
    lookup_variable(nav2_station_flag);
    if (truncate_to_int32(number(nav2_station_flag)) != 0) {
        write_text(string, "%s", "LOC");
    } else {
        nav2_write_degrees(string, course);
    }
    return course;
}

// The bearing to the station (mode 2) or the radial from it (mode 3) with the
// offset of token 81 added, degrees; the truncated token 59 when no sum is formed.
double KAV_CALLBACK nav2_bearing_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    lookup_variable(nav2_bearing_offset);
    const uint32_t offset = nav2_truncated(number(nav2_bearing_offset));
    uint32_t bearing = nav2_truncated(number(string.variables[0]));
    if (!avionics_powered()) {
        clear_text(string);
        return bearing;
    }
    lookup_variable(nav2_signal);
    const bool usable = number(nav2_signal) > nav2_usable_signal;
    if (nav2_mode != nav2_modes::bearing_to && nav2_mode != nav2_modes::radial_from) {
        write_text(string, "%s", " ");
        return bearing;
    }
    if (!usable) {
        write_text(string, "%s", "---");
        return bearing;
    }
    if (nav2_mode == nav2_modes::radial_from) {
        bearing = bearing > 180 ? bearing - 180 : bearing + 180;
    }
    // Only sums above 360 are reduced: 360 itself is shown as 360.
    bearing += offset;
    if (bearing > 360) {
        bearing -= 360;
    }
    nav2_write_degrees(string, bearing);
    return bearing;
}

// `nav2_timer_kind` (1 elapsed, 2 countdown).
double KAV_CALLBACK nav2_timer_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (!avionics_powered() || nav2_mode != nav2_modes::timer ||
        (nav2_timer_kind != nav2_elapsed && nav2_timer_kind != nav2_countdown)) {
        clear_text(string);
        return nav2_timer_kind;
    }
    uint32_t seconds = 0;
    if (nav2_timer_kind == nav2_elapsed) {
        lookup_variable(nav2_time);
        // A clock set back before the start shows 00:00 until it passes it again.
        const int32_t elapsed =
            truncate_to_int32(number(nav2_time) - static_cast<double>(nav2_timer_start));
        seconds = elapsed < 0 ? 0 : static_cast<uint32_t>(elapsed);
    } else if (nav2_timer_setting == 1) {
        seconds = nav2_timer_preset;
    } else {
        lookup_variable(nav2_time);
        // The remainder, then the overrun counting up; taken in unsigned so
        // that the most negative remainder has a magnitude too.
        const int32_t remainder = nav2_countdown_remainder();
        seconds = remainder < 0 ? 0u - static_cast<uint32_t>(remainder)
                                : static_cast<uint32_t>(remainder);
    }
    nav2_write_minutes(string, seconds);
    return nav2_timer_kind;
}

// 0 (OBS shown) with power in mode 1 with the knob pulled, else 1 (blank).
double KAV_CALLBACK nav2_obs_icon(Element*) {
    const bool shown =
        avionics_powered() && nav2_mode == nav2_modes::course_deviation && nav2_knob_pulled == 1;
    return shown ? 0 : 1;
}

// 0 (pulled knob shown) with power while the knob is pulled, else 1 (blank).
double KAV_CALLBACK nav2_knob_icon(Element*) {
    return avionics_powered() && nav2_knob_pulled == 1 ? 0 : 1;
}

// 0 (TO shown) with power in mode 2, else 1 (blank).
double KAV_CALLBACK nav2_to_icon(Element*) {
    return avionics_powered() && nav2_mode == nav2_modes::bearing_to ? 0 : 1;
}

// 0 (FR shown) with power in mode 3, else 1 (blank).
double KAV_CALLBACK nav2_from_icon(Element*) {
    return avionics_powered() && nav2_mode == nav2_modes::radial_from ? 0 : 1;
}

// 0 blank, 1 ET, 2 CT, 3 boxed CT while a countdown is being set; blank away
// from mode 4 or without power.
double KAV_CALLBACK nav2_timer_kind_icon(Element*) {
    if (!avionics_powered() || nav2_mode != nav2_modes::timer) {
        return 0;
    }
    if (nav2_timer_setting == 1 && nav2_timer_kind == nav2_countdown) {
        return 3;
    }
    return nav2_timer_kind;
}

// 1 (cross) for the first seconds after a running countdown has run out, else
// 0 (blank). Uses the time the timer text has just read.
double KAV_CALLBACK nav2_expiry_icon(Element*) {
    if (!avionics_powered() || nav2_mode != nav2_modes::timer || nav2_timer_setting != 0 ||
        nav2_timer_kind != nav2_countdown) {
        return 0;
    }
    const int32_t remainder = nav2_countdown_remainder();
    return remainder > nav2_expiry_overrun && remainder < 0 ? 1 : 0;
}

// On service id 3 (the panel has opened) the timer clock starts at the
// simulator's time; other ids are ignored.
void KAV_CALLBACK nav2_gauge_callback(GaugeHeader*, int32_t service_id, uint32_t) {
    if (service_id == 3) {
        lookup_variable(nav2_time);
        nav2_timer_start = nav2_truncated(number(nav2_time));
    }
}

// Steps the standby to the next frequency, exchanges it into the active and
// steps the former active, now standby, to the same frequency.
void nav2_tune_directly(uint32_t step_event) {
    send_event(step_event, 0);
    send_event(nav2_exchange_event, 0);
    send_event(step_event, 0);
}

// The preset moved by `step` seconds, held to 0 to 59:59.
uint32_t nav2_stepped_preset(int32_t step) {
    if (step < 0) {
        const uint32_t decrease = 0u - static_cast<uint32_t>(step);
        return nav2_timer_preset < decrease ? 0 : nav2_timer_preset - decrease;
    }
    const uint32_t increase = static_cast<uint32_t>(step);
    return nav2_timer_preset >= nav2_preset_limit - increase ? nav2_preset_limit
                                                             : nav2_timer_preset + increase;
}

// One NAV knob area.
template <const Nav2Knob& knob> void nav2_turn_knob() {
    const bool pulled = nav2_knob_pulled == 1;
    if (nav2_mode == nav2_modes::timer) {
        // The preset changes with or without power.
        if (nav2_timer_setting == 1) {
            nav2_timer_preset =
                nav2_stepped_preset(pulled ? knob.pulled_preset_step : knob.preset_step);
        }
        return;
    }
    if (!avionics_powered()) {
        return;
    }
    if (pulled) {
        if (nav2_mode == nav2_modes::course_deviation && knob.course_event != 0) {
            send_event(knob.course_event, 0);
        }
    } else if (nav2_mode == nav2_modes::frequency) {
        send_event(knob.tuning_event, 0);
    } else {
        nav2_tune_directly(knob.tuning_event);
    }
}

constexpr MouseCallback nav2_coarse_up = on_click<nav2_turn_knob<nav2_coarse_up_knob>>;
constexpr MouseCallback nav2_coarse_down = on_click<nav2_turn_knob<nav2_coarse_down_knob>>;
constexpr MouseCallback nav2_fine_up = on_click<nav2_turn_knob<nav2_fine_up_knob>>;
constexpr MouseCallback nav2_fine_down = on_click<nav2_turn_knob<nav2_fine_down_knob>>;

// Steps the display mode, keeping the standby frequency while away from mode 0
// and holding the simulator's standby equal to the active.
void nav2_step_mode() {
    if (nav2_mode == nav2_modes::frequency) {
        lookup_variable(nav2_standby_frequency);
        nav2_saved_standby = integer(nav2_standby_frequency);
        lookup_variable(nav2_active_frequency);
        send_event(nav2_set_standby_event, integer(nav2_active_frequency));
    }
    ++nav2_mode;
    if (nav2_mode >= nav2_modes::count) {
        nav2_mode = nav2_modes::frequency;
        send_event(nav2_set_standby_event, nav2_saved_standby);
    }
}

// Exchanges the frequencies (mode 0), makes the kept frequency active and keeps
// the former active (modes 1 to 3), or restarts, starts or stops the timer
// (mode 4).
void nav2_swap() {
    if (nav2_mode == nav2_modes::frequency) {
        send_event(nav2_exchange_event, 0);
    } else if (nav2_mode != nav2_modes::timer) {
        lookup_variable(nav2_active_frequency);
        const uint32_t active = integer(nav2_active_frequency);
        send_event(nav2_set_standby_event, nav2_saved_standby);
        send_event(nav2_exchange_event, 0);
        send_event(nav2_set_standby_event, nav2_saved_standby);
        nav2_saved_standby = active;
    } else if (nav2_timer_kind == nav2_elapsed) {
        lookup_variable(nav2_time);
        nav2_timer_start = nav2_truncated(number(nav2_time));
    } else if (nav2_timer_kind == nav2_countdown) {
        if (nav2_timer_setting == 0) {
            nav2_timer_setting = 1;
            nav2_timer_preset = 0;
        } else if (nav2_timer_setting == 1) {
            lookup_variable(nav2_time);
            nav2_timer_start = nav2_truncated(number(nav2_time));
            nav2_timer_setting = 0;
        }
    }
}

// Pulls or pushes the NAV knob's centre.
void nav2_pull_knob() {
    ++nav2_knob_pulled;
    if (nav2_knob_pulled >= 2) {
        nav2_knob_pulled = 0;
    }
}

// Switches between elapsed time and a countdown, which starts being set from
// 0.
void nav2_switch_timer_kind() {
    ++nav2_timer_kind;
    if (nav2_timer_kind == nav2_countdown) {
        nav2_timer_preset = 0;
        nav2_timer_setting = 1;
    }
    if (nav2_timer_kind > nav2_countdown) {
        nav2_timer_kind = nav2_elapsed;
    }
}

constexpr MouseCallback nav2_click_mode = on_click<nav2_step_mode>;
constexpr MouseCallback nav2_click_swap = on_click<nav2_swap>;
constexpr MouseCallback nav2_click_pull = on_click<nav2_pull_knob>;
constexpr MouseCallback nav2_click_timer_kind = on_click<nav2_switch_timer_kind>;

// COMM tuning steps carry 1, the exchange 0.
constexpr MouseCallback nav2_comm_coarse_down = send_on_click<0x10384, 1>;
constexpr MouseCallback nav2_comm_coarse_up = send_on_click<0x10385, 1>;
constexpr MouseCallback nav2_comm_fine_down = send_on_click<0x10387, 1>;
constexpr MouseCallback nav2_comm_fine_up = send_on_click<0x10389, 1>;
constexpr MouseCallback nav2_comm_swap = send_on_click<0x1038C, 0>;

// Elements, leaf first: the element chain, last drawn first. The standby window and the course,
// bearing and timer readouts share one place; at most one of them has text
// other than the bearing's single space. From 100 minutes on the timer shows
// six characters and more in a window laid out for five; the needle twelve in
// a window laid out for eleven, drawn over the scale. Token 871 is declared on
// the needle but not read.
constexpr Point nav2_readout = {736, 40};
constexpr TextBox nav2_readout_box = {160, 55};
constexpr TextBox nav2_deviation_box = {440, 60};
constexpr TextBox nav2_frequency_box = {220, 60};

IconElement nav2_expiry =
    icon_element(nav2_header, nullptr, nav2_expiry_bitmap, {900, 49}, 0, 2, nav2_expiry_icon);
IconElement nav2_timer_kind_annunciator =
    icon_element(nav2_header, element_list<nav2_expiry>, nav2_timer_kind_bitmap, {893, 106}, 0, 4,
                 nav2_timer_kind_icon);
StringElement nav2_timer_window =
    string_element(nav2_header, element_list<nav2_timer_kind_annunciator>, nav2_readout,
                   nav2_readout_box, 5, {59, unread_token}, nav2_timer_text);
IconElement nav2_from = icon_element(nav2_header, element_list<nav2_timer_window>, nav2_from_bitmap,
                                     {880, 91}, 0, 2, nav2_from_icon);
IconElement nav2_to = icon_element(nav2_header, element_list<nav2_from>, nav2_to_bitmap, {880, 44},
                                   0, 2, nav2_to_icon);
StringElement nav2_bearing_window =
    string_element(nav2_header, element_list<nav2_to>, nav2_readout, nav2_readout_box, 3,
                   {59, unread_token}, nav2_bearing_text);
IconElement nav2_knob = icon_element(nav2_header, element_list<nav2_bearing_window>,
                                     nav2_knob_bitmap, {835, 188}, 0, 2, nav2_knob_icon);
StringElement nav2_course_window =
    string_element(nav2_header, element_list<nav2_knob>, nav2_readout, nav2_readout_box, 3,
                   {54, unread_token}, nav2_course_text);
IconElement nav2_obs = icon_element(nav2_header, element_list<nav2_course_window>, nav2_obs_bitmap,
                                    {707, 46}, 0, 2, nav2_obs_icon);
StringElement nav2_needle_window =
    string_element(nav2_header, element_list<nav2_obs>, {482, 101}, nav2_deviation_box, 11,
                   {871, unread_token}, nav2_cdi_needle_text);
StringElement nav2_scale_window =
    string_element(nav2_header, element_list<nav2_needle_window>, {482, 101}, nav2_deviation_box,
                   11, {58, unread_token}, nav2_cdi_scale_text);
StringElement nav2_comm_standby_window =
    string_element(nav2_header, element_list<nav2_scale_window>, {260, 40}, nav2_frequency_box, 6,
                   {871, unread_token}, nav2_comm_frequency_text);
StringElement nav2_comm_active_window =
    string_element(nav2_header, element_list<nav2_comm_standby_window>, {30, 40},
                   nav2_frequency_box, 6, {870, unread_token}, nav2_comm_frequency_text);
StringElement nav2_standby_window =
    string_element(nav2_header, element_list<nav2_comm_active_window>, {720, 40},
                   nav2_frequency_box, 6, {873, unread_token}, nav2_standby_frequency_text);
StringElement nav2_active_window =
    string_element(nav2_header, element_list<nav2_standby_window>, {490, 40}, nav2_frequency_box, 6,
                   {27, unread_token}, nav2_active_frequency_text);
StaticElement nav2_background =
    background_element(nav2_header, element_list<nav2_active_window>, nav2_background_bitmap);

// Mouse list.
constexpr MouseRect nav2_controls[] = {
    mouse_callback(670, 198, 70, 48, cursor::hand, click::left_single, nav2_click_swap),
    mouse_callback(883, 112, 55, 44, cursor::hand, click::left_single, nav2_click_timer_kind),
    mouse_callback(254, 232, 67, 48, cursor::down_arrow, click::left_repeat, nav2_comm_coarse_down),
    mouse_callback(254, 174, 67, 48, cursor::up_arrow, click::left_repeat, nav2_comm_coarse_up),
    mouse_callback(342, 243, 76, 34, cursor::down_arrow, click::left_repeat, nav2_comm_fine_down),
    mouse_callback(342, 202, 76, 34, cursor::up_arrow, click::left_repeat, nav2_comm_fine_up),
    mouse_callback(180, 198, 70, 48, cursor::hand, click::left_single, nav2_comm_swap),
    mouse_callback(684, 266, 50, 50, cursor::hand, click::left_single, nav2_click_mode),
    mouse_callback(856, 240, 76, 34, cursor::down_arrow, click::left_repeat, nav2_fine_down),
    mouse_callback(856, 201, 76, 34, cursor::up_arrow, click::left_repeat, nav2_fine_up),
    mouse_callback(767, 236, 67, 48, cursor::down_arrow, click::left_repeat, nav2_coarse_down),
    mouse_callback(767, 182, 67, 48, cursor::up_arrow, click::left_repeat, nav2_coarse_up),
    mouse_callback(831, 281, 83, 34, cursor::hand, click::left_repeat, nav2_click_pull),
};
auto nav2_mouse = controls_mouse(nav2_tooltip, nav2_controls);

} // namespace

GaugeHeader nav2_header = gauge_header<nav2_header>("KAVRadioNav2", element_list<nav2_background>,
                                                    nav2_mouse.data(), nav2_gauge_callback);

} // namespace kav
