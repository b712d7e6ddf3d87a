/*
 * Turns a command event into the FlightGear properties to set. A table row pairs the event with a
 * description and a function that reads the input (tokens, the command's value, the latest line,
 * the memory) and returns assignments: a property, its value as text and, for many, the token
 * setting that goes with it. Stepping commands start from the token's present value. Some rows
 * also write the memory, which stays writable through the const input, so calling a row's function
 * twice is not the same as calling it once.
 */
#include "bench/flightgear/command_table.h"

#include "bench/host/text.h"
#include "bench/sim/token_numbers.h"
#include "bench/sim/tuning.h"

#include <algorithm>
#include <cstdio>

namespace kav::bench::flightgear {
namespace {

using Out = std::vector<Assignment>;
using In = const CommandInput&;

constexpr double starter_seconds = 3; // the key held at START, cranking
// Scales the flap fraction to the token's range; the property itself takes the plain fraction.
constexpr double flaps_down = 16384;  // flap_handle fully down

// Three decimals keep a 25 kHz step exact: 118.025 would be rounded with two.
std::string mhz_text(uint32_t frequency) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", frequency_mhz(frequency));
    return text;
}

const char* bool_text(bool on) {
    return on ? "true" : "false";
}

// The value of one of the line's properties, or `otherwise` before the first line.
bool line_flag(In in, std::string_view property, bool otherwise) {
    // The master switches are asked for with `true` here, so before the first line they count as
    // on, and a first battery flip turns the battery off.
    if (in.line == nullptr) {
        return otherwise;
    }
    // The line's values stand in the order of the feed's properties, so a property's place in that
    // list is also its place in the line. Changing the order of one without the other would read
    // the wrong switch.
    const std::span<const std::string> properties = feed_properties();
    const auto index =
        static_cast<std::size_t>(std::ranges::find(properties, property) - properties.begin());
    // A property missing from the list gives an index equal to the list's size; at() then throws,
    // where [] would read past the end of a line with just that many values.
    return in.line->values.at(index) != 0;
}

// One number goes out in two forms: as megahertz text for the property and unconverted for the
// token. `value` must therefore be in the token's own encoding, as it is when it comes from a
// token or a step function.
Out frequency(uint32_t token, const char* property, uint32_t value) {
    return {{.property = property, .value = mhz_text(value), .shown = TokenSetting{token, value}}};
}

// Reads and sets the same token, so each press goes on from the frequency the token holds now.
// `direction` is +1 for up and -1 for down.
Out megahertz(In in, uint32_t token, const char* property, const Band& band, int direction) {
    return frequency(token, property, step_megahertz(band, in.tokens.integer(token), direction));
}

// Works as megahertz() does, but by one channel. The band decides the spacing: the rows use it for
// 25 kHz steps with comm_band and 50 kHz steps with nav_band.
Out channel(In in, uint32_t token, const char* property, const Band& band, int direction) {
    return frequency(token, property, step_channel(band, in.tokens.integer(token), direction));
}

// Exchanges two frequencies without a temporary, because both old values come from the tokens and
// not from the assignments being built. With 110.500 active and 113.900 standby, the first
// assignment sets the active property to 113.900 and the second sets the standby one to 110.500.
Out swap(In in, uint32_t active, const char* active_property, uint32_t standby,
         const char* standby_property) {
    Out out = frequency(active, active_property, in.tokens.integer(standby));
    out.push_back(frequency(standby, standby_property, in.tokens.integer(active)).front());
    return out;
}

// Steps from the token's present value, which may have a fraction, and gives the same stepped
// number to the property and the token.
Out degrees(In in, uint32_t token, const char* property, int direction) {
    const double stepped = step_whole_degrees(in.tokens.number(token), direction);
    return {{.property = property,
             .value = exact_number_text(stepped),
             .shown = TokenSetting{token, stepped}}};
}

// The step is in millibars and the property in hectopascals; the two units are equal, so the
// number needs no conversion.
Out setting(In in, int direction) {
    const double stepped = step_millibars(in.tokens.number(token::barometric_setting), direction);
    return {{.property = "/instrumentation/altimeter/setting-hpa",
             .value = exact_number_text(stepped),
             .shown = TokenSetting{token::barometric_setting, stepped}}};
}

// FlightGear numbers the transponder's digit knobs from the units, as the
// bench numbers the code's digits.
Out code_digit(In in, int digit, int direction) {
    // The whole code is stepped, but only the one digit is sent to FlightGear. This relies on the
    // step leaving the other three digits as they were; otherwise the knobs and the token's code
    // would differ.
    const uint32_t code =
        step_code_digit(in.tokens.integer(token::transponder_code), digit, direction);
    // The code holds four bits a digit, with digit 0 lowest. For code 0x1234 and digit 2, the
    // shift by 8 leaves 0x12 and the mask leaves 2. The shift binds tighter than the mask, so no
    // inner parentheses are needed.
    return {{.property = "/instrumentation/transponder/inputs/digit[" + std::to_string(digit) + "]",
             .value = std::to_string(code >> (4 * digit) & 0xF),
             .shown = TokenSetting{token::transponder_code, code}}};
}

// Without a token the assignment carries no token setting. The generator and GPS rows use it that
// way, and avionics_bus() does so to fill in a setting that does not simply follow the switch.
Out switched(const char* property, bool on, std::optional<uint32_t> token = std::nullopt) {
    Assignment assignment{.property = property, .value = bool_text(on)};
    if (token) {
        assignment.shown = TokenSetting{*token, on ? 1.0 : 0.0};
    }
    return {assignment};
}

// The audio panel's switches: 1 (headset) on, 0 off.
Out audio(const char* source, bool on, uint32_t token) {
    // This panel's values are the digits 1 and 0, not the words that bool_text() gives the other
    // switches.
    return {{.property = std::string("/instrumentation/kma20/") + source,
             .value = on ? "1" : "0",
             .shown = TokenSetting{token, on ? 1.0 : 0.0}}};
}

// Both DME channels share one switch on the panel, so the memory keeps each channel's wish and the
// switch is on while either is. With both on, turning channel 0 off still sends 1; turning channel
// 1 off after that sends 0.
Out dme_audio(In in, int channel, bool on) {
    // Has to be stored before the two are combined, or the switch would follow the previous
    // command.
    in.memory.dme_audio[channel] = on;
    return audio("dme", in.memory.dme_audio[0] || in.memory.dme_audio[1], token::dme_audio);
}

// `down` is a fraction from 0 to 1. At 1/3 the property gets the fraction and the token gets 16384
// / 3, about 5461.33.
Out flaps(double down) {
    return {{.property = "/controls/flight/flaps",
             .value = exact_number_text(down),
             .shown = TokenSetting{token::flap_handle, down * flaps_down}}};
}

// Carries no token setting: the key's position goes to FlightGear alone.
Out magnetos(int position) {
    return {{.property = "/controls/switches/magnetos", .value = std::to_string(position)}};
}

// The value is itself a property's path, not a frequency: "nav[0]" gives
// /instrumentation/nav[0]/frequencies/selected-mhz, the place where the DME is to find its
// frequency.
Out follow_dme(const char* receiver) {
    return {{.property = "/instrumentation/dme/frequencies/source",
             .value = std::string("/instrumentation/") + receiver + "/frequencies/selected-mhz"}};
}

// Sends the one switch that was moved, but the token stands for the bus, which has power only with
// both switches on. Callers pass `avionics` and `battery` as they will be after the command.
// Turning the battery off with avionics on sends false to the battery's property and sets the
// token to 0, though the avionics switch has not moved.
Out avionics_bus(bool avionics, bool battery, const char* property, bool on) {
    Out out = switched(property, on);
    out.front().shown = TokenSetting{token::avionics_master, avionics && battery ? 1.0 : 0.0};
    return out;
}

// These are macros because the table joins them to neighbouring string literals, which a constant
// could not do. FlightGear counts from 0, so NAV0 is the bench's NAV 1 and COMM1 its COMM 2. They
// are undefined again right after the table.
#define NAV0 "/instrumentation/nav[0]/"
#define NAV1 "/instrumentation/nav[1]/"
#define COMM0 "/instrumentation/comm[0]/"
#define COMM1 "/instrumentation/comm[1]/"
#define BATTERY "/controls/switches/master-bat"
// The rows that flip a switch find its present state in different places: the beacon in its token,
// the battery in the latest line, the generator and the GPS in the memory. The last two count only
// the commands given here, so a change made in FlightGear itself does not reach them.
#define AVIONICS "/controls/switches/master-avionics"

// clang-format off
constexpr CommandRow rows[] = {
    // event, what it sets, how
    {0x1003B, "/controls/flight/flaps 0",                                [](In) { return flaps(0); }},
    {0x1003D, "/controls/flight/flaps 1/3 (10 degrees)",                 [](In) { return flaps(1.0 / 3); }},
    {0x1003F, "/controls/flight/flaps 2/3 (20 degrees)",                 [](In) { return flaps(2.0 / 3); }},
    {0x10043, "/controls/flight/flaps 1 (30 degrees)",                   [](In) { return flaps(1); }},
    {0x10064, COMM0 "frequencies/selected-mhz one MHz down",             [](In in) { return megahertz(in, token::comm1_frequency, COMM0 "frequencies/selected-mhz", comm_band, -1); }},
    {0x10065, COMM0 "frequencies/selected-mhz one MHz up",               [](In in) { return megahertz(in, token::comm1_frequency, COMM0 "frequencies/selected-mhz", comm_band, +1); }},
    {0x10066, COMM0 "frequencies/selected-mhz 25 kHz down",              [](In in) { return channel(in, token::comm1_frequency, COMM0 "frequencies/selected-mhz", comm_band, -1); }},
    {0x10067, COMM0 "frequencies/selected-mhz 25 kHz up",                [](In in) { return channel(in, token::comm1_frequency, COMM0 "frequencies/selected-mhz", comm_band, +1); }},
    {0x10068, NAV0 "frequencies/standby-mhz one MHz down",               [](In in) { return megahertz(in, token::nav1_standby_frequency, NAV0 "frequencies/standby-mhz", nav_band, -1); }},
    {0x10069, NAV0 "frequencies/standby-mhz one MHz up",                 [](In in) { return megahertz(in, token::nav1_standby_frequency, NAV0 "frequencies/standby-mhz", nav_band, +1); }},
    {0x1006C, NAV1 "frequencies/standby-mhz one MHz down",               [](In in) { return megahertz(in, token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz", nav_band, -1); }},
    {0x1006D, NAV1 "frequencies/standby-mhz one MHz up",                 [](In in) { return megahertz(in, token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz", nav_band, +1); }},
    {0x10073, "/instrumentation/transponder/inputs/digit[3] up",         [](In in) { return code_digit(in, 3, +1); }},
    {0x10074, "/instrumentation/transponder/inputs/digit[2] up",         [](In in) { return code_digit(in, 2, +1); }},
    {0x10075, "/instrumentation/transponder/inputs/digit[1] up",         [](In in) { return code_digit(in, 1, +1); }},
    {0x10076, "/instrumentation/transponder/inputs/digit[0] up",         [](In in) { return code_digit(in, 0, +1); }},
    {0x1007E, NAV0 "radials/selected-deg one degree down",               [](In in) { return degrees(in, token::nav1_course, NAV0 "radials/selected-deg", -1); }},
    {0x1007F, NAV0 "radials/selected-deg one degree up",                 [](In in) { return degrees(in, token::nav1_course, NAV0 "radials/selected-deg", +1); }},
    {0x10080, NAV1 "radials/selected-deg one degree down",               [](In in) { return degrees(in, token::nav2_course, NAV1 "radials/selected-deg", -1); }},
    {0x10081, NAV1 "radials/selected-deg one degree up",                 [](In in) { return degrees(in, token::nav2_course, NAV1 "radials/selected-deg", +1); }},
    {0x100D6, "/controls/lighting/instruments-norm to the value",        [](In in) -> Out { return {{.property = "/controls/lighting/instruments-norm", .value = exact_number_text(in.value), .shown = TokenSetting{token::instrument_lights, static_cast<double>(in.value)}}}; }},
    {0x100D7, "/controls/lighting/landing-lights on or off",             [](In in) { return switched("/controls/lighting/landing-lights", in.value != 0, token::landing_light); }},
    {0x100FB, "/instrumentation/dme/frequencies/source to NAV 1's",      [](In) { return follow_dme("nav[0]"); }},
    {0x100FC, "/instrumentation/dme/frequencies/source to NAV 2's",      [](In) { return follow_dme("nav[1]"); }},
    {0x10128, "/instrumentation/kma20/nav1 0",                           [](In) { return audio("nav1", false, token::nav1_audio); }},
    {0x10129, "/instrumentation/kma20/nav2 0",                           [](In) { return audio("nav2", false, token::nav2_audio); }},
    {0x1012A, "/instrumentation/kma20/dme 0 unless DME 2's audio is on", [](In in) { return dme_audio(in, 0, false); }},
    {0x1012B, "/instrumentation/kma20/dme 0 unless DME 1's audio is on", [](In in) { return dme_audio(in, 1, false); }},
    {0x1012C, "/instrumentation/kma20/adf 0",                            [](In) { return audio("adf", false, token::adf_audio); }},
    {0x1012D, "/instrumentation/kma20/nav1 1",                           [](In) { return audio("nav1", true, token::nav1_audio); }},
    {0x1012E, "/instrumentation/kma20/nav2 1",                           [](In) { return audio("nav2", true, token::nav2_audio); }},
    {0x1012F, "/instrumentation/kma20/dme 1",                            [](In in) { return dme_audio(in, 0, true); }},
    {0x10130, "/instrumentation/kma20/dme 1",                            [](In in) { return dme_audio(in, 1, true); }},
    {0x10131, "/instrumentation/kma20/adf 1",                            [](In) { return audio("adf", true, token::adf_audio); }},
    {0x10157, "/autopilot/settings/heading-bug-deg one degree up",       [](In in) { return degrees(in, token::heading_bug, "/autopilot/settings/heading-bug-deg", +1); }},
    {0x10158, "/autopilot/settings/heading-bug-deg one degree down",     [](In in) { return degrees(in, token::heading_bug, "/autopilot/settings/heading-bug-deg", -1); }},
    {0x1015B, "/instrumentation/altimeter/setting-hpa one whole up",     [](In in) { return setting(in, +1); }},
    {0x1015C, "/instrumentation/altimeter/setting-hpa one whole down",   [](In in) { return setting(in, -1); }},
    {0x101E7, "/controls/switches/magnetos 0",                           [](In) { return magnetos(0); }},
    {0x101E8, "/controls/switches/magnetos 1",                           [](In) { return magnetos(1); }},
    {0x101E9, "/controls/switches/magnetos 2",                           [](In) { return magnetos(2); }},
    {0x101EA, "/controls/switches/magnetos 3",                           [](In) { return magnetos(3); }},
    {0x101EB, "/controls/switches/starter true, and false 3 s later",    [](In) -> Out { return {{.property = "/controls/switches/starter", .value = "true"},
                                                                                                 {.property = "/controls/switches/starter", .value = "false", .delay = starter_seconds}}; }},
    {0x10204, "/controls/lighting/strobe true",                          [](In) { return switched("/controls/lighting/strobe", true, token::strobe_switch); }},
    {0x10205, "/controls/lighting/strobe false",                         [](In) { return switched("/controls/lighting/strobe", false, token::strobe_switch); }},
    {0x10218, "/controls/anti-ice/pitot-heat true",                      [](In) -> Out { return {{.property = "/controls/anti-ice/pitot-heat", .value = "true", .shown = TokenSetting{token::pitot_heat, 1u}}}; }},
    {0x10219, "/controls/anti-ice/pitot-heat false",                     [](In) -> Out { return {{.property = "/controls/anti-ice/pitot-heat", .value = "false", .shown = TokenSetting{token::pitot_heat, 0u}}}; }},
    {0x102BD, "/controls/engines/engine[0]/fuel-pump on or off",         [](In in) { return switched("/controls/engines/engine[0]/fuel-pump", in.value != 0, token::fuel_pump); }},
    {0x102BF, "/controls/lighting/beacon (the red light) flips",         [](In in) { return switched("/controls/lighting/beacon", !(in.tokens.number(token::strobe_light) > 0), token::strobe_light); }},
    {0x102C1, BATTERY " flips",                                          [](In in) { const bool battery = !line_flag(in, BATTERY, true); return avionics_bus(line_flag(in, AVIONICS, true), battery, BATTERY, battery); }},
    {0x102C2, "/controls/switches/master-alt flips",                     [](In in) { in.memory.generator = !in.memory.generator; return switched("/controls/switches/master-alt", in.memory.generator); }},
    {0x102F5, AVIONICS " on or off",                                     [](In in) { return avionics_bus(in.value != 0, line_flag(in, BATTERY, true), AVIONICS, in.value != 0); }},
    {0x10347, NAV0 "slaved-to-gps flips",                                [](In in) { in.memory.gps_navigation = !in.memory.gps_navigation; return switched(NAV0 "slaved-to-gps", in.memory.gps_navigation); }},
    {0x1034B, "/controls/lighting/nav-lights on or off",                 [](In in) { return switched("/controls/lighting/nav-lights", in.value != 0, token::nav_lights); }},
    {0x10384, COMM1 "frequencies/standby-mhz one MHz down",              [](In in) { return megahertz(in, token::comm2_standby_frequency, COMM1 "frequencies/standby-mhz", comm_band, -1); }},
    {0x10385, COMM1 "frequencies/standby-mhz one MHz up",                [](In in) { return megahertz(in, token::comm2_standby_frequency, COMM1 "frequencies/standby-mhz", comm_band, +1); }},
    {0x10387, COMM1 "frequencies/standby-mhz 25 kHz down",               [](In in) { return channel(in, token::comm2_standby_frequency, COMM1 "frequencies/standby-mhz", comm_band, -1); }},
    {0x10389, COMM1 "frequencies/standby-mhz 25 kHz up",                 [](In in) { return channel(in, token::comm2_standby_frequency, COMM1 "frequencies/standby-mhz", comm_band, +1); }},
    {0x1038C, COMM1 "frequencies: selected-mhz and standby-mhz exchange", [](In in) { return swap(in, token::comm2_active_frequency, COMM1 "frequencies/selected-mhz", token::comm2_standby_frequency, COMM1 "frequencies/standby-mhz"); }},
    {0x1038D, NAV0 "frequencies/standby-mhz 50 kHz down",                [](In in) { return channel(in, token::nav1_standby_frequency, NAV0 "frequencies/standby-mhz", nav_band, -1); }},
    {0x1038E, NAV0 "frequencies/standby-mhz 50 kHz up",                  [](In in) { return channel(in, token::nav1_standby_frequency, NAV0 "frequencies/standby-mhz", nav_band, +1); }},
    {0x10390, NAV0 "frequencies: selected-mhz and standby-mhz exchange",  [](In in) { return swap(in, token::nav1_active_frequency, NAV0 "frequencies/selected-mhz", token::nav1_standby_frequency, NAV0 "frequencies/standby-mhz"); }},
    {0x10391, NAV1 "frequencies/standby-mhz 50 kHz down",                [](In in) { return channel(in, token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz", nav_band, -1); }},
    {0x10392, NAV1 "frequencies/standby-mhz 50 kHz up",                  [](In in) { return channel(in, token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz", nav_band, +1); }},
    {0x10393, NAV1 "frequencies/standby-mhz to the value",               [](In in) { return frequency(token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz", in.value); }},
    {0x10394, NAV1 "frequencies: selected-mhz and standby-mhz exchange",  [](In in) { return swap(in, token::nav2_active_frequency, NAV1 "frequencies/selected-mhz", token::nav2_standby_frequency, NAV1 "frequencies/standby-mhz"); }},
    {0x10397, "/instrumentation/transponder/inputs/digit[3] down",       [](In in) { return code_digit(in, 3, -1); }},
    {0x10398, "/instrumentation/transponder/inputs/digit[2] down",       [](In in) { return code_digit(in, 2, -1); }},
    {0x10399, "/instrumentation/transponder/inputs/digit[1] down",       [](In in) { return code_digit(in, 1, -1); }},
    {0x1039A, "/instrumentation/transponder/inputs/digit[0] down",       [](In in) { return code_digit(in, 0, -1); }},
    {0x1039F, "/instrumentation/kma20/knob -1 (the microphone on COMM 1)", [](In) -> Out { return {{.property = "/instrumentation/kma20/knob", .value = "-1"}}; }},
    {0x103A0, "/instrumentation/kma20/knob 0 (the microphone on COMM 2)", [](In) -> Out { return {{.property = "/instrumentation/kma20/knob", .value = "0"}}; }},
    {0x103AE, "/instrumentation/kma20/mkr 1 or 0",                       [](In in) { return audio("mkr", in.value != 0, token::marker_audio); }},
};
// clang-format on

#undef NAV0
#undef NAV1
#undef COMM0
#undef COMM1
#undef BATTERY
#undef AVIONICS

} // namespace

// The table is a constant with static storage, so the span stays valid for the whole run.
std::span<const CommandRow> command_rows() {
    return rows;
}

// Searches from the start by event number, so the rows need no particular order, and of two rows
// with the same event the first would win. The result points into the table, so the caller must
// not free it; an event without a row gives nullptr, which has to be checked before use.
const CommandRow* find_command(uint32_t event) {
    auto found = std::ranges::find(rows, event, &CommandRow::event);
    return found != std::end(rows) ? &*found : nullptr;
}

} // namespace kav::bench::flightgear
