// The key events the module can send, one row each: a name, the value it
// carries and its effect on the simulator's tokens, as the bench's simulator
// gives it. The table is a constant, so that the simulator's own table of
// effects is checked against it as it compiles.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace kav::bench {

// One row of a constant table that answers two questions: which event an id stands for, and which
// event a name stands for. The checks after the table prove that ids rise strictly from row to
// row, so the lookup by id can halve the table at each step, while the lookup by name walks it
// from the top. Both hand out pointers into the table itself. The members are plain numbers and
// pointers to literals, which lets the lookups run inside constant expressions as well as at run
// time.
struct EventInfo {
    // The sort key. A new row goes where its id falls, not beside the events it resembles: 0x102BF
    // sits between 0x102BD and 0x102C1. Gaps between ids are fine, but a row out of place or a
    // repeated id stops the build.
    uint32_t id;
    // Must not be null, since the lookup by name reads it as a string. Keep names distinct too:
    // the checks below cover ids alone, and of two rows with one name the lookup would return the
    // one with the lower id.
    const char* name;   // snake case
    // Text for a reader, not a number to send: it ranges from "0" to "1 on, 0 off" and "a BCD
    // frequency". Where it says "not read", the effect does not depend on the value, as the NAV
    // rows show: nav1_coarse_down carries 1 and nav2_coarse_down carries 0, yet both step one MHz
    // down.
    const char* value;  // what the value sent with it carries
    // A row with no effect still belongs in the table, because a null result from a lookup means
    // an unknown event, not one without effect. The figures can be worked through: at 1638.4 a
    // second the full 16384 takes 10 s, so a third of it, 5461.33, takes about 3.33 s at that
    // rate. A 25 kHz step gives 40 positions within a MHz before the wrap, a 50 kHz step 20.
    const char* effect; // on the tokens; "none" for the events the simulator ignores, and why
};

// Frequencies step as real receivers do: NAV 108.00 to 117.95 in 50 kHz
// steps, COMM 118.00 to 136.97 in 25 kHz steps (shown .00, .02, .05, .07);
// coarse steps move whole MHz and wrap at both ends of the band, fine steps
// wrap within the MHz. Courses and bugs step whole degrees, wrapping at 360.
// clang-format off
inline constexpr EventInfo event_rows[] = {
    // id, name, value carried, effect on the tokens
    {0x1003B, "flaps_up",                     "0",                 "flap_handle 0; flap_position follows at 1638.4 a second (10 s full travel)"},
    {0x1003D, "flaps_takeoff",                "0",                 "flap_handle 5461.33 (a third); flap_position follows over time"},
    {0x1003F, "flaps_land",                   "0",                 "flap_handle 10922.67 (two thirds); flap_position follows over time"},
    {0x10043, "flaps_full",                   "0",                 "flap_handle 16384; flap_position follows over time"},
    {0x10064, "comm1_coarse_down",            "1, not read",       "comm1_frequency one MHz down, 118 wrapping to 136"},
    {0x10065, "comm1_coarse_up",              "1, not read",       "comm1_frequency one MHz up, 136 wrapping to 118"},
    {0x10066, "comm1_fine_down",              "1, not read",       "comm1_frequency 25 kHz down, .00 wrapping to .97"},
    {0x10067, "comm1_fine_up",                "1, not read",       "comm1_frequency 25 kHz up, .97 wrapping to .00"},
    {0x10068, "nav1_coarse_down",             "1, not read",       "nav1_standby_frequency one MHz down, 108 wrapping to 117"},
    {0x10069, "nav1_coarse_up",               "1, not read",       "nav1_standby_frequency one MHz up, 117 wrapping to 108"},
    {0x1006C, "nav2_coarse_down",             "0",                 "nav2_standby_frequency one MHz down, 108 wrapping to 117"},
    {0x1006D, "nav2_coarse_up",               "0",                 "nav2_standby_frequency one MHz up, 117 wrapping to 108"},
    {0x10073, "transponder_thousands_up",     "0",                 "transponder_code's thousands digit up, 7 wrapping to 0"},
    {0x10074, "transponder_hundreds_up",      "0",                 "transponder_code's hundreds digit up, 7 wrapping to 0"},
    {0x10075, "transponder_tens_up",          "0",                 "transponder_code's tens digit up, 7 wrapping to 0"},
    {0x10076, "transponder_units_up",         "0",                 "transponder_code's units digit up, 7 wrapping to 0"},
    {0x1007E, "nav1_course_down",             "1, not read",       "nav1_course one degree down, 0 wrapping to 359"},
    {0x1007F, "nav1_course_up",               "1, not read",       "nav1_course one degree up, 359 wrapping to 0"},
    {0x10080, "nav2_course_down",             "0",                 "nav2_course one degree down, 0 wrapping to 359"},
    {0x10081, "nav2_course_up",               "0",                 "nav2_course one degree up, 359 wrapping to 0"},
    {0x100B3, "transponder_panel_open",       "0",                 "none: the transponder sends it when the panel opens, and no gauge relies on its effect"},
    {0x100D6, "instrument_lights_set",        "1 on, 0 off",       "instrument_lights takes the value"},
    {0x100D7, "landing_light_set",            "1 on, 0 off",       "landing_light takes the value"},
    {0x100FB, "dme_follow_nav1",              "0",                 "dme_time follows the NAV 1 station"},
    {0x100FC, "dme_follow_nav2",              "0",                 "dme_time follows the NAV 2 station"},
    {0x10128, "nav1_audio_off",               "0",                 "nav1_audio 0"},
    {0x10129, "nav2_audio_off",               "0",                 "nav2_audio 0"},
    {0x1012A, "dme1_audio_off",               "0",                 "DME channel 1 audio off; dme_audio 1 while either channel is on"},
    {0x1012B, "dme2_audio_off",               "0",                 "DME channel 2 audio off; dme_audio as above"},
    {0x1012C, "adf_audio_off",                "0",                 "adf_audio 0"},
    {0x1012D, "nav1_audio_on",                "0",                 "nav1_audio 1"},
    {0x1012E, "nav2_audio_on",                "0",                 "nav2_audio 1"},
    {0x1012F, "dme1_audio_on",                "0",                 "DME channel 1 audio on; dme_audio 1"},
    {0x10130, "dme2_audio_on",                "0",                 "DME channel 2 audio on; dme_audio 1"},
    {0x10131, "adf_audio_on",                 "0",                 "adf_audio 1"},
    {0x10157, "heading_bug_up",               "0",                 "heading_bug one degree up, 359 wrapping to 0"},
    {0x10158, "heading_bug_down",             "0",                 "heading_bug one degree down, 0 wrapping to 359"},
    {0x1015B, "barometric_setting_up",        "0",                 "barometric_setting to the next whole millibar up, at most 1050"},
    {0x1015C, "barometric_setting_down",      "0",                 "barometric_setting to the next whole millibar down, at least 950"},
    {0x101E7, "magnetos_off",                 "0",                 "the engine stops: engine_rpm, fuel_flow and oil_pressure run down to 0"},
    {0x101E8, "magnetos_right",               "0",                 "the engine runs on one magneto, 75 rpm slower"},
    {0x101E9, "magnetos_left",                "0",                 "the engine runs on one magneto, 75 rpm slower"},
    {0x101EA, "magnetos_both",                "0",                 "the engine runs on both magnetos"},
    {0x101EB, "starter",                      "0",                 "with the key not at OFF and the battery on, a stopped engine starts and runs up to its former settings"},
    {0x10204, "strobe_switch_on",             "0",                 "strobe_switch 1"},
    {0x10205, "strobe_switch_off",            "0",                 "strobe_switch 0"},
    {0x10218, "pitot_heat_on",                "0",                 "pitot_heat 1"},
    {0x10219, "pitot_heat_off",               "0",                 "pitot_heat 0"},
    {0x102BD, "fuel_pump_set",                "1 on, 0 off",       "fuel_pump takes the value"},
    {0x102BF, "strobe_light_toggle",          "0",                 "strobe_light 1 if it was 0, else 0"},
    {0x102C1, "battery_toggle",               "0",                 "the battery master flips; avionics_master 1 only with the battery and the avionics switch on"},
    {0x102C2, "generator_toggle",             "0",                 "the generator flips; no token shows it (the ammeter and voltmeter show fixed readings)"},
    {0x102F5, "avionics_master_set",          "1 on, 0 off",       "the avionics switch takes the value; avionics_master 1 only with the switch and the battery on"},
    {0x10347, "gps_nav_toggle",               "0",                 "none on the tokens: the navigation source flips between NAV and GPS, but the model has no GPS route to follow"},
    {0x1034B, "nav_lights_set",               "1 on, 0 off",       "nav_lights takes the value"},
    {0x10384, "comm2_coarse_down",            "1, not read",       "comm2_standby_frequency one MHz down, 118 wrapping to 136"},
    {0x10385, "comm2_coarse_up",              "1, not read",       "comm2_standby_frequency one MHz up, 136 wrapping to 118"},
    {0x10387, "comm2_fine_down",              "1, not read",       "comm2_standby_frequency 25 kHz down, .00 wrapping to .97"},
    {0x10389, "comm2_fine_up",                "1, not read",       "comm2_standby_frequency 25 kHz up, .97 wrapping to .00"},
    {0x1038C, "comm2_swap",                   "0",                 "comm2_active_frequency and comm2_standby_frequency exchange"},
    {0x1038D, "nav1_fine_down",               "1, not read",       "nav1_standby_frequency 50 kHz down, .00 wrapping to .95"},
    {0x1038E, "nav1_fine_up",                 "1, not read",       "nav1_standby_frequency 50 kHz up, .95 wrapping to .00"},
    {0x10390, "nav1_swap",                    "0",                 "nav1_active_frequency and nav1_standby_frequency exchange"},
    {0x10391, "nav2_fine_down",               "0",                 "nav2_standby_frequency 50 kHz down, .00 wrapping to .95"},
    {0x10392, "nav2_fine_up",                 "0",                 "nav2_standby_frequency 50 kHz up, .95 wrapping to .00"},
    {0x10393, "nav2_set_standby",             "a BCD frequency",   "nav2_standby_frequency takes the value"},
    {0x10394, "nav2_swap",                    "0",                 "nav2_active_frequency and nav2_standby_frequency exchange"},
    {0x10397, "transponder_thousands_down",   "0",                 "transponder_code's thousands digit down, 0 wrapping to 7"},
    {0x10398, "transponder_hundreds_down",    "0",                 "transponder_code's hundreds digit down, 0 wrapping to 7"},
    {0x10399, "transponder_tens_down",        "0",                 "transponder_code's tens digit down, 0 wrapping to 7"},
    {0x1039A, "transponder_units_down",       "0",                 "transponder_code's units digit down, 0 wrapping to 7"},
    {0x1039F, "com1_transmit_select",         "0",                 "none on the tokens: the microphone transmits on COMM 1, which no gauge shows"},
    {0x103A0, "com2_transmit_select",         "0",                 "none on the tokens: the microphone transmits on COMM 2, which no gauge shows"},
    {0x103AE, "marker_audio_set",             "1 on, 0 off",       "marker_audio takes the value"},
    {0x10414, "g_meter_reset",                "0",                 "recorded_maximum_g and recorded_minimum_g take the present acceleration"},
};
// clang-format on
static_assert(std::ranges::is_sorted(event_rows, {}, &EventInfo::id), "rows in id order");
// The sort check lets equal neighbours pass, so a repeated id needs this second check. Looking at
// neighbours is enough because sorting has already brought equal ids together: with 0x1003B
// entered twice, the first check would hold and this one would find the pair. Together they make
// the ids strictly rising, the order the binary search in find_event depends on.
static_assert(std::ranges::adjacent_find(event_rows, {}, &EventInfo::id) == std::end(event_rows),
              "one row per id");

// Every row, in id order.
constexpr std::span<const EventInfo> event_dictionary() {
    // The array turns into a pointer and a length, so nothing is copied and the span stays valid
    // as long as the program runs. The length comes from the array's type, so a new row needs no
    // count changed anywhere.
    return event_rows;
}

// The row of an event id; nullptr for an id the module never sends.
constexpr const EventInfo* find_event(uint32_t id) {
    // Finds the first row whose id is not less than the one asked for, which need not be a match.
    // Asked for 0x10386, it stops at 0x10387, comm2_fine_down; asked for anything above 0x10414,
    // it reaches the end.
    const auto found = std::ranges::lower_bound(event_rows, id, {}, &EventInfo::id);
    // The end has to be ruled out before the row is read, as there is no row there. The id is then
    // compared, so that 0x10386 gives nullptr rather than its neighbour's row. The pointer leads
    // into the constant table, so a caller may keep it and must not free it.
    return found != std::end(event_rows) && found->id == id ? &*found : nullptr;
}

// The row of an event's name; nullptr when no event has it.
constexpr const EventInfo* find_event(std::string_view name) {
    // A walk from the top, because the rows are in id order and their names are not in
    // alphabetical order: flaps_up comes before flaps_takeoff. The comparison is by content and
    // exact, so a capital letter or a stray space finds nothing, and neither does an empty name.
    const auto found = std::ranges::find(event_rows, name, &EventInfo::name);
    // Points into the same table as the lookup by id, so looking up "starter" and looking up
    // 0x101EB give equal pointers. Check for null before using the result.
    return found != std::end(event_rows) ? &*found : nullptr;
}

} // namespace kav::bench
