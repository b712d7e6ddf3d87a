/*
 * Holds a constant table with one row a token, and turns token values from text and JSON into what
 * the token store holds, and back. On the way in, token_value_from_json passes strings on to
 * token_value_from_text, which tries hexadecimal first and then lets the row's form choose the
 * parser. On the way out, natural_token_value reads the store by the same form and writes the text
 * those parsers read. Faulty values end in fail, which throws, while lookups that find nothing
 * return null or an empty optional. The table never changes, so the functions can be called in any
 * order.
 */
#include "bench/host/token_dictionary.h"

#include "bench/host/error.h"
#include "bench/host/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <optional>
#include <sstream>

namespace kav::bench {
namespace {

using enum TokenForm;

// clang-format off
constexpr TokenInfo dictionary[] = {
    // token, name, form, unit, range, meaning, gauges
    {10,  "instrument_lights",         number,        "on when above 0",                                  "0 or 1",                        "the instrument lights",                                                        "KAVSwitches"},
    {11,  "strobe_switch",             number,        "1 in the WHITE position",                          "0 or 1",                        "the strobe switch's white position",                                           "KAVSwitches"},
    {14,  "landing_light",             number,        "on when above 0",                                  "0 or 1",                        "the landing light",                                                            "KAVSwitches"},
    {15,  "compass_switch_variable",   number,        "none",                                             "any",                           "declared on the compass annunciator's switch images; no callback reads it",    "KAVCOMPANNUNC"},
    {23,  "comm1_frequency",           bcd_frequency, "BCD MHz",                                          "118.00 to 136.97",              "COMM 1 frequency (declared on the UHF head's strings too)",                    "KAVComm1 KAVUHF"},
    {24,  "nav1_active_frequency",     bcd_frequency, "BCD MHz",                                          "108.00 to 117.95",              "NAV 1 active frequency",                                                       "KAVRadioNav1 KAVDME"},
    {27,  "nav2_active_frequency",     bcd_frequency, "BCD MHz",                                          "108.00 to 117.95",              "NAV 2 active frequency",                                                       "KAVRadioNav2 KAVDME"},
    {31,  "dme1_distance",             number,        "nautical miles, slant",                            "-1 (no reading), 0 and up",     "distance to the NAV 1 station",                                                "KAVDME"},
    {32,  "dme1_speed",                number,        "knots",                                            "-1 (no reading), 0 and up",     "rate at which the distance to the NAV 1 station changes",                      "KAVDME"},
    {35,  "dme2_distance",             number,        "nautical miles, slant",                            "-1 (no reading), 0 and up",     "distance to the NAV 2 station",                                                "KAVDME"},
    {36,  "dme2_speed",                number,        "knots",                                            "-1 (no reading), 0 and up",     "rate at which the distance to the NAV 2 station changes",                      "KAVDME"},
    {38,  "transponder_code",          squawk,        "four BCD digits",                                  "0000 to 7777",                  "transponder code",                                                             "KAVRadioXpndr"},
    {40,  "nav1_course_deviation",     number,        "12.7 a degree, positive with the course to the left", "-127 to 127",                "NAV 1 deviation from its course, 10 degrees full scale (the HSI's bar mirrors it)", "HSI KAVAltimeter"},
    {41,  "nav1_glideslope_deviation", number,        "0.67083 pixels a unit on the HSI",                 "-127 to 127",                   "NAV 1 glideslope deviation",                                                   "HSI"},
    {43,  "nav1_to_from",              integer,       "0 none, 1 TO, 2 FROM",                             "0 to 2",                        "NAV 1 TO/FROM indication",                                                     "HSI"},
    {44,  "nav1_glideslope_received",  number,        "non-zero when received",                           "0 or 1",                        "NAV 1 receives a glideslope",                                                  "HSI"},
    {45,  "nav1_course",               number,        "degrees",                                          "0 to 359",                      "NAV 1 selected course (the HSI's course knob)",                                "HSI"},
    {49,  "nav1_signal",               number,        "strength, usable from 256",                        "0 to 1000",                     "NAV 1 signal strength",                                                        "HSI"},
    {50,  "nav2_course_deviation",     number,        "12.7 a degree, positive with the course to the right", "-127 to 127",               "NAV 2 deviation from its course, 10 degrees full scale",                       "KAVRadioNav2 KAVOBS"},
    {52,  "nav2_to_from",              integer,       "0 none, 1 TO, 2 FROM",                             "0 to 2",                        "NAV 2 TO/FROM indication",                                                     "KAVOBS"},
    {53,  "nav2_localizer",            number,        "non-zero on a localizer",                          "0 or 1",                        "NAV 2 is tuned to a localizer",                                                "KAVRadioNav2 KAVOBS"},
    {54,  "nav2_course",               number,        "degrees",                                          "0 to 359",                      "NAV 2 selected course (the course indicator's knob)",                          "KAVRadioNav2 KAVOBS KAVAltimeter"},
    {58,  "nav2_signal",               number,        "strength, usable from 256",                        "0 to 1000",                     "NAV 2 signal strength",                                                        "KAVRadioNav2 KAVOBS"},
    {59,  "nav2_relative_bearing",     number,        "degrees clockwise from the heading",               "0 to 360",                      "bearing to the NAV 2 station less the heading",                                "KAVRadioNav2"},
    {61,  "airspeed",                  number,        "knots",                                            "0 to 200",                      "indicated airspeed",                                                           "KAVAirspeed"},
    {69,  "turn_ball",                 number,        "-127 left end to 127 right end",                   "-127 to 127",                   "the inclinometer ball's place in its tube",                                    "KAVTurn"},
    {70,  "turn_rate",                 number,        "225 a degree per second, positive to the right",   "-1350 to 1350",                 "rate of turn (675 is a standard-rate turn)",                                   "KAVTurn"},
    {71,  "latitude",                  latitude,      "degrees, \"53.05N\" (held as metres north of the equator, 40007000 a circle)", "90S to 90N", "the aircraft's latitude; a number given is degrees north", "KAVDME"},
    {72,  "longitude",                 longitude,     "degrees, \"0.62W\" (held as 2^48 a circle, east positive)", "180W to 180E", "the aircraft's longitude (the module's degrees are west positive); a number given is degrees east", "KAVDME"},
    {74,  "altitude",                  number,        "feet",                                             "-1000 to 100000",               "what the altimeter shows at the barometric setting; set by hand, the aircraft climbs or descends to show it", "KAVAltimeter"},
    {75,  "barometric_setting",        number,        "millibars",                                        "950 to 1050",                   "the altimeter's barometric setting",                                           "KAVAltimeter"},
    {78,  "pitch",                     number,        "degrees, nose up positive",                        "-90 to 90",                     "the aircraft's pitch",                                                         "KAVAttitude"},
    {80,  "bank",                      number,        "degrees, left positive",                           "-180 to 180",                   "the aircraft's bank",                                                          "KAVAttitude"},
    {81,  "heading",                   number,        "degrees",                                          "0 to 360",                      "the aircraft's compass heading",                                               "HSI KAVRadioNav2 KAVOBS"},
    {291, "fuel_left",                 number,        "8388608 full",                                     "0 to 8388608",                  "left tank contents",                                                           "KAVFuel"},
    {297, "fuel_right",                number,        "8388608 full",                                     "0 to 8388608",                  "right tank contents",                                                          "KAVFuel"},
    {328, "flap_handle",               number,        "16384 fully down",                                 "0 to 16384",                    "the flap lever's position",                                                    "KAVFLAPSELECTOR"},
    {329, "flap_position",             number,        "16384 fully down",                                 "0 to 16384",                    "the flaps' position",                                                          "KAVFLAPINDICATOR"},
    {335, "string_spare_variable",     number,        "none",                                             "any",                           "declared beside most strings; no callback reads it",                          "KAVRadioNav2 KAVRadioNav1 KAVRadioXpndr KAVUHF KAVComm1 KAVDME"},
    {341, "outside_air_temperature",   number,        "degrees Celsius",                                  "-40 to 60",                     "outside air temperature",                                                      "KAVEGTOAT"},
    {351, "acceleration",              number,        "624 a g",                                          "-3120 to 6240",                 "normal acceleration",                                                          "KAVG"},
    {354, "marker_beacon",             number,        "0 none, 1 outer, 2 middle, 3 inner",               "0 to 3",                        "the marker beacon being received",                                             "KAVRadioAudio"},
    {367, "fuel_pump",                 number,        "on when above 0",                                  "0 or 1",                        "the electric fuel pump",                                                       "KAVSwitches"},
    {368, "strobe_light",              number,        "on when above 0",                                  "0 or 1",                        "the strobe light",                                                             "KAVSwitches"},
    {374, "dme_time",                  number,        "minutes",                                          "-1 (no reading), 0 and up",     "time to the station of the receiver the DME follows",                          "KAVDME"},
    {391, "manifold_pressure",         number,        "inches of mercury times 45",                       "450 to 1575",                   "manifold pressure",                                                            "KAVFuelFlow"},
    {415, "cylinder_head_temperature", number,        "degrees Rankine",                                  "492 to 1032",                   "cylinder head temperature",                                                    "KAVFuelPressCHT"},
    {416, "oil_temperature",           number,        "degrees Rankine",                                  "492 to 726",                    "oil temperature",                                                              "KAVOil"},
    {418, "oil_pressure",              number,        "pounds per square foot",                           "0 to 17280",                    "oil pressure",                                                                 "KAVOil"},
    {421, "fuel_flow",                 number,        "litres per hour",                                  "0 to 70",                       "fuel flow",                                                                    "KAVFuelFlow"},
    {425, "fuel_pressure",             number,        "pounds per square foot",                           "0 to 8640",                     "fuel pressure",                                                                "KAVFuelPressCHT"},
    {556, "vertical_speed",            number,        "feet per second",                                  "-33 to 33",                     "rate of climb",                                                                "KAVVSI"},
    {557, "simulation_time",           number,        "seconds",                                          "0 and up",                      "simulator running time",                                                       "KAVRadioNav2 KAVRadioXpndr"},
    {567, "exhaust_gas_temperature",   number,        "degrees Fahrenheit",                               "1200 to 1700",                  "exhaust gas temperature",                                                      "KAVEGTOAT"},
    {605, "recorded_maximum_g",        number,        "624 a g",                                          "-3120 to 6240",                 "the highest acceleration recorded since the last reset",                      "KAVG"},
    {606, "recorded_minimum_g",        number,        "624 a g",                                          "-3120 to 6240",                 "the lowest acceleration recorded since the last reset",                       "KAVG"},
    {617, "uhf_frequency_variable",    number,        "none",                                             "any",                           "declared on the UHF head's frequency window; no callback reads it",           "KAVUHF"},
    {619, "nav_lights",                number,        "on when above 0",                                  "0 or 1",                        "the navigation lights",                                                        "KAVSwitches"},
    {700, "engine_rpm",                number,        "revolutions per minute",                           "0 to 3000",                     "engine speed",                                                                 "KAVRPM"},
    {740, "avionics_master",           number,        "on at exactly 1.0",                                "0 or 1",                        "the avionics bus is powered",                                                  "KAVSwitches"},
    {759, "bus_voltage",               number,        "volts",                                            "0 to 28",                       "the bus's voltage (declared on the voltmeter needle, which shows 28 volts whatever it holds)", "KAVAmpVolt"},
    {760, "battery_current",           number,        "amperes, positive charging",                       "-40 to 40",                     "the battery's current (declared on the ammeter needle, which shows 5 amperes whatever it holds)", "KAVAmpVolt"},
    {774, "pitot_heat",                integer,       "on when above 0",                                  "0 or 1",                        "pitot heat",                                                                   "KAVSwitches"},
    {855, "heading_bug",               number,        "degrees",                                          "0 to 359",                      "the HSI's heading bug",                                                        "HSI"},
    {870, "comm2_active_frequency",    bcd_frequency, "BCD MHz",                                          "118.00 to 136.97",              "COMM 2 active frequency",                                                      "KAVRadioNav2"},
    {871, "comm2_standby_frequency",   bcd_frequency, "BCD MHz",                                          "118.00 to 136.97",              "COMM 2 standby frequency",                                                     "KAVRadioNav2"},
    {872, "nav1_standby_frequency",    bcd_frequency, "BCD MHz",                                          "108.00 to 117.95",              "NAV 1 standby frequency",                                                      "KAVRadioNav1"},
    {873, "nav2_standby_frequency",    bcd_frequency, "BCD MHz",                                          "108.00 to 117.95",              "NAV 2 standby frequency",                                                      "KAVRadioNav2"},
    {877, "nav1_audio",                number,        "0 off, otherwise on",                              "0 or 1",                        "NAV 1 audio",                                                                  "KAVRadioAudio"},
    {878, "nav2_audio",                number,        "0 off, otherwise on",                              "0 or 1",                        "NAV 2 audio",                                                                  "KAVRadioAudio"},
    {879, "dme_audio",                 number,        "0 off, otherwise on",                              "0 or 1",                        "DME audio, either channel",                                                    "KAVRadioAudio"},
    {880, "adf_audio",                 number,        "0 off, otherwise on",                              "0 or 1",                        "ADF audio",                                                                    "KAVRadioAudio"},
    {881, "marker_audio",              number,        "0 off, otherwise on",                              "0 or 1",                        "marker beacon sound",                                                          "KAVRadioAudio"},
    {882, "nav2_glideslope_deviation", number,        "pixels on the course indicator",                   "-127 to 127",                   "NAV 2 glideslope deviation",                                                   "KAVOBS"},

    // The simulator's own: read by no gauge, they drive the simulator.
    {4096, "throttle",                 number,        "0 closed to 1 full",                               "0 to 1",                        "the simulator's throttle",                                                      ""},
    {4097, "mixture",                  number,        "0 idle cut-off to 1 full rich",                    "0 to 1",                        "the simulator's mixture: best power at 0.8, below 0.1 the engine starves",      ""},
    {4098, "ignition_key",             number,        "0 OFF, 1 R, 2 L, 3 BOTH",                          "0 to 3",                        "the simulator's magnetos, as the key turns them (the switch panel's key shows its own position)", ""},
    {4099, "true_altitude",            number,        "feet above sea level",                            "-1000 to 100000",               "the aircraft's altitude in the standard atmosphere, its pressure altitude (token 74 is what the altimeter shows)", ""},
};
// clang-format on

[[noreturn]] void fail(const std::string& fault) {
    // Declared noreturn, so a function that returns a value may end in a call to it, and the code
    // after a check may count on the check having passed.
    throw BenchError(fault);
}

// Reads a 32-bit pattern written after 0x or 0X. A text without that prefix is no fault here: the
// empty optional tells token_value_from_text to go on to the token's form. With the prefix, the
// text must be good hexadecimal to its end, since none of the forms could read it either.
std::optional<uint32_t> hex_text(std::string_view text) {
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const char* last = text.data() + text.size();
    // from_chars takes no 0x itself, so reading starts two characters in. It stops quietly at the
    // first character that is not a hex digit, which is why the end is compared: 0x11G0 stops at
    // the G and fails. 0x123456789 needs more than 32 bits and fails by its error code, while
    // 0x1130 gives 4400.
    auto [end, error] = std::from_chars(text.data() + 2, last, value, 16);
    if (text.size() == 2 || error != std::errc() || end != last) {
        fail(excerpt(text) + " is not a 32-bit hex number");
    }
    return value;
}

// Reads a whole text as a finite double, or returns nothing and leaves the message to the caller,
// which knows what was expected. from_chars ignores the locale, so the decimal point is a full
// stop everywhere; it skips no leading space and takes no leading plus, so +5 is refused.
std::optional<double> number_text(std::string_view text) {
    double value = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars also accepts the words inf and nan, to their end and without an error, so
    // finiteness needs a test of its own. The end test refuses trailing characters, as in 12kt,
    // and the error code a value too large for a double, as in 1e999.
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Compares with the characters themselves, so the answer does not hang on the locale, and a char
// with a negative value is simply no digit.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// "111.30", "111.3" or "111": the hundreds digit 1, then up to two decimals.
uint32_t frequency_from_text(std::string_view text) {
    // The declared uint32_t result lets the checks below write return fault(), though control
    // never comes back from it, as fail throws.
    auto fault = [&]() -> uint32_t {
        fail(excerpt(text) + " is not a frequency in MHz from 100.00 to 199.99 " +
             "(\"111.30\"), nor hex (\"0x1130\")");
    };
    // The size is tested first, so the three characters are there to be read. The leading 1 is
    // demanded and then dropped: the packed value holds only the four digits after it, and
    // frequency_text puts the 1 back.
    if (text.size() < 3 || text[0] != '1' || !is_digit(text[1]) || !is_digit(text[2])) {
        return fault();
    }
    // Decimals left out count as zeros: 111 gives 0x1100, and 111.3 and 111.30 both give 0x1130.
    uint32_t decimals[2] = {0, 0};
    if (text.size() > 3) {
        // Sizes 5 and 6 get through, one or two decimals after the point. A bare point, as in
        // 111., is refused, and a third decimal, as in 118.275, is refused rather than rounded.
        // The upper bound also keeps the index into decimals below 2.
        if (text[3] != '.' || text.size() > 6 || text.size() == 4) {
            return fault();
        }
        for (std::size_t index = 4; index < text.size(); ++index) {
            if (!is_digit(text[index])) {
                return fault();
            }
            decimals[index - 4] = static_cast<uint32_t>(text[index] - '0');
        }
    }
    // Each digit takes four bits, the tens of MHz highest: 118.25 becomes 0x1825, from 1, 8, 2 and
    // 5. The digits have been checked to be 0 to 9, so none spills into its neighbour.
    return static_cast<uint32_t>(text[1] - '0') << 12 | static_cast<uint32_t>(text[2] - '0') << 8 |
           decimals[0] << 4 | decimals[1];
}

namespace {

// "7000": four digits 0 to 7.
uint32_t squawk_text(std::string_view text) {
    // The length is fixed, so leading zeros must be written: 0020 is a code and 20 is not. The
    // digit test refuses 8 and 9 along with everything that is no digit.
    if (text.size() != 4 ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '7'; })) {
        fail(excerpt(text) + " is not a transponder code of four digits 0 to 7 " +
             "(\"7000\"), nor hex (\"0x7000\")");
    }
    uint32_t code = 0;
    // Shifts the digits in from the right, four bits each although none is above 7: 7000 grows as
    // 0x7, 0x70, 0x700, 0x7000. This is the layout that nibble_text takes apart again.
    for (char digit : text) {
        code = code << 4 | static_cast<uint32_t>(digit - '0');
    }
    return code;
}

// An integer token takes every 32-bit pattern: a whole number from -2^31 (as
// its two's complement: -1 is 0xFFFFFFFF) to 2^32 - 1.
uint32_t whole_number(double value) {
    // Seventeen significant digits tell any two doubles apart, so the message shows the very value
    // that failed; the stream's default of six would show 4294967296 as 4.29497e+09.
    std::ostringstream text;
    text << std::setprecision(17) << value;
    // A NaN fails here too, since it equals nothing, itself included. An infinity passes, its
    // truncation being itself, and is caught by the range check, so what gets past both is a
    // finite whole number.
    if (std::trunc(value) != value) {
        fail(text.str() + " has a fraction; the token holds a 32-bit integer");
    }
    if (value < -2147483648.0 || value > 4294967295.0) {
        fail(text.str() + " is out of the range of a 32-bit integer, -2147483648 to 4294967295");
    }
    // Goes through int64_t because converting a negative double straight to an unsigned type is
    // undefined. The range just checked fits in int64_t, and the second step wraps modulo 2^32: -1
    // becomes 4294967295, and 4294967295 stays itself.
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// Degrees, signed or followed by the hemisphere's letter ("53.05N", "0.62W",
// "-0.62"), as the position token holds them.
double position_text(std::string_view text, TokenForm form) {
    // The letters depend on the form, so a latitude ending in E or W keeps that letter among its
    // digits and fails as a number. A form that is not latitude is read as longitude, so only the
    // two position forms may be passed.
    const char positive = form == TokenForm::latitude ? 'N' : 'E';
    const char negative = form == TokenForm::latitude ? 'S' : 'W';
    double sign = 1.0;
    std::string_view digits = text;
    // The letter comes off before the number is read, and only its sign is kept: 0.62W gives -1
    // and 0.62, so -0.62. A number with no letter keeps its own sign, north and east being
    // positive. The test for an empty text must come first, as back() needs a character.
    if (!text.empty() && (text.back() == positive || text.back() == negative)) {
        sign = text.back() == negative ? -1.0 : 1.0;
        digits.remove_suffix(1);
    }
    std::optional<double> degrees = number_text(digits);
    // The sizes differ only when a letter was taken off, so this refuses a minus sign together
    // with a letter, as in -0.62W, where the two would cancel out. A letter by itself leaves no
    // digits and fails as well.
    if (!degrees || (digits.size() != text.size() && *degrees < 0)) {
        fail(excerpt(text) + " is not " +
             (form == TokenForm::latitude ? "a latitude in degrees (\"53.05N\", \"-12.5\")"
                                          : "a longitude in degrees (\"0.62W\", \"12.5\")"));
    }
    return sign * *degrees;
}

// Degrees become a position token's value here for both the text and the JSON path. The two forms
// are held in different units, metres for latitude and parts of a circle for longitude, as their
// dictionary rows say, so degrees must not be stored as they are.
double position_token(TokenForm form, double degrees) {
    return form == TokenForm::latitude ? latitude_to_token(degrees) : longitude_to_token(degrees);
}

// Undoes the packing of frequency_from_text and squawk_text: the low 16 bits are split into four
// digits, highest first, and the bits above them are left out. The format must take exactly four
// unsigned values, as those are what is passed.
std::string nibble_text(uint32_t value, const char* format) {
    // Four bits can hold up to 15, which prints as two characters, so with the formats used here
    // the longest text is ten characters and a null, within the sixteen.
    char text[16];
    std::snprintf(text, sizeof text, format, (value >> 12) & 15, (value >> 8) & 15,
                  (value >> 4) & 15, value & 15);
    return text;
}

} // namespace

// Turns the held value back into degrees and writes it as position_text reads it. Six decimals are
// kept, so a value read back can differ from the stored one beyond them.
std::string position_degrees_text(TokenForm form, double value) {
    const bool latitude = form == TokenForm::latitude;
    const double degrees = latitude ? latitude_from_token(value) : longitude_from_token(value);
    char text[64];
    // The letter carries the sign, so the number is printed without it: -0.62 degrees of longitude
    // is 0.620000W. A minus beside the letter would be refused by position_text. Zero counts as N
    // or E.
    std::snprintf(text, sizeof text, "%.6f%c", std::abs(degrees),
                  latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E'));
    return text;
}

// Both decimals are written every time, so 0x1130 gives 111.30 and 0x1100 gives 111.00, and
// frequency_from_text reads either back to the same bits.
std::string frequency_text(uint32_t bcd) {
    return nibble_text(bcd, "1%u%u.%u%u");
}

// A view of the table itself, not a copy. The table is a constant with static lifetime, so the
// span and the rows reached through it stay valid for the whole run.
std::span<const TokenInfo> token_dictionary() {
    return dictionary;
}

// Looks through the rows one after another, so it does not depend on the table's order. Null means
// that the token has no row, which a caller must allow for; token_key, for one, then writes the
// number. The pointer leads into the table and is not to be freed.
const TokenInfo* find_token(uint32_t token) {
    auto found = std::ranges::find(dictionary, token, &TokenInfo::token);
    return found != std::end(dictionary) ? &*found : nullptr;
}

// Matches the whole name, with upper and lower case told apart. The projection gives each row's
// name as a string_view, so characters are compared. The first match wins, so a name used twice
// would hide the later row.
const TokenInfo* find_token(std::string_view name) {
    auto found = std::ranges::find(
        dictionary, name, [](const TokenInfo& info) { return std::string_view(info.name); });
    return found != std::end(dictionary) ? &*found : nullptr;
}

// Takes a key as token_key writes it, a name or a number. The number is tried first and needs no
// row in the dictionary: 23 and comm1_frequency both give 23, and 5000 gives 5000.
std::optional<uint32_t> token_from_key(std::string_view key) {
    uint32_t token = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), token);
    // Accepts only a key that is decimal digits to its end. Another key, or one too large for 32
    // bits such as 4294967296, goes on to the name search instead of failing here. Hexadecimal is
    // not read: 0x17 stops at the x and matches no name.
    if (!key.empty() && error == std::errc() && end == key.data() + key.size()) {
        return token;
    }
    if (const TokenInfo* info = find_token(key)) {
        return info->token;
    }
    return std::nullopt;
}

// Tells which forms are held as 32-bit integers rather than doubles; frequencies and transponder
// codes are among them because their digits are packed in bits. natural_token_value chooses how to
// read the store by the same division, so a new form needs its place in both.
bool is_integer_form(TokenForm form) {
    return form == TokenForm::integer || form == TokenForm::bcd_frequency ||
           form == TokenForm::squawk;
}

// Tells which forms are written as text rather than as a bare number. This overlaps
// is_integer_form: frequencies and transponder codes are in both, while latitude and longitude are
// text forms held as doubles.
bool is_text_form(TokenForm form) {
    return form != TokenForm::number && form != TokenForm::integer;
}

// Names how the value is held, not how it looks: a frequency is an integer here although it is
// written as 111.30.
const char* token_type_name(TokenForm form) {
    return is_integer_form(form) ? "integer" : "double";
}

// Splits the row's list at white space and keeps its order: HSI KAVAltimeter gives two names. A
// row that lists no gauge gives an empty vector.
std::vector<std::string> token_gauges(const TokenInfo& info) {
    std::vector<std::string> gauges;
    std::istringstream words(info.gauges);
    for (std::string gauge; words >> gauge;) {
        gauges.push_back(gauge);
    }
    return gauges;
}

// info may be null, for a token with no row, and a number is then kept as a double. Otherwise the
// form decides whether a uint32_t or a double is handed back, so the order of the tests below
// matters.
TokenValue token_value_from_json(const TokenInfo* info, const nlohmann::json& value) {
    if (value.is_number()) {
        // Integer forms are dealt with first. For a frequency or a transponder code the number is
        // the packed pattern, not the reading: 4400 is 0x1130, that is 111.30 MHz, while 111.3 is
        // refused for its fraction. No test for infinity is needed before this, as whole_number
        // refuses it.
        if (info != nullptr && is_integer_form(info->form)) {
            return whole_number(value.get<double>());
        }
        if (!std::isfinite(value.get<double>())) {
            fail("a number beyond the range of numbers");
        }
        // With the integer forms gone, the text forms left are latitude and longitude, so the
        // number is signed degrees, north and east positive. A new text form held as a double
        // would also land here and be converted as a longitude.
        if (info != nullptr && is_text_form(info->form)) {
            return position_token(info->form, value.get<double>());
        }
        return value.get<double>();
    }
    // A string follows the same rules as a plain text, so a frequency can be given in MHz only
    // this way, as the string 111.30 and not as a JSON number.
    if (value.is_string()) {
        return token_value_from_text(info, value.get<std::string>());
    }
    // Booleans, null, arrays and objects end here, so true is not taken for 1.
    fail("expected a number or a text, got " + value.dump());
}

TokenValue token_value_from_text(const TokenInfo* info, std::string_view text) {
    // Hexadecimal comes before the form and stands for the token's raw bits, which is the other
    // way of writing that the frequency and transponder messages offer. It gives a uint32_t even
    // where the form is held as a double, and the form's own checks do not apply to it.
    if (std::optional<uint32_t> hex = hex_text(text)) {
        return *hex;
    }
    // A token with no row is read as a plain number, the same choice token_value_from_json makes.
    const TokenForm form = info != nullptr ? info->form : TokenForm::number;
    // The text forms return straight from their own parsers; integer and number leave the switch
    // to share the decimal reading below. With no default, a compiler set to warn of unhandled
    // enumerators points here when a form is added.
    switch (form) {
    case TokenForm::bcd_frequency:
        return frequency_from_text(text);
    case TokenForm::squawk:
        return squawk_text(text);
    case TokenForm::latitude:
    case TokenForm::longitude:
        return position_token(form, position_text(text, form));
    case TokenForm::integer:
    case TokenForm::number:
        break;
    }
    std::optional<double> number = number_text(text);
    if (!number) {
        fail(excerpt(text) + " is not a number");
    }
    // The text has been read as a double, so 1e3 is a good integer, 1000, while 2.5 is refused and
    // -1 gives 0xFFFFFFFF, just as for JSON numbers.
    if (form == TokenForm::integer) {
        return whole_number(*number);
    }
    return *number;
}

// Gives back what token_value_from_json takes, so a value can make the round trip: a frequency
// held as 0x1130 comes out as the string 111.30 and goes in again as 0x1130. The store is read as
// an integer or as a double to match the form, never by trying both.
nlohmann::json natural_token_value(const TokenInfo& info, const TokenStore& tokens) {
    switch (info.form) {
    case TokenForm::bcd_frequency:
        return frequency_text(tokens.integer(info.token));
    case TokenForm::squawk:
        // Leading zeros are printed, so 0x0020 is written 0020, which squawk_text, insisting on
        // four digits, can read.
        return nibble_text(tokens.integer(info.token), "%u%u%u%u");
    case TokenForm::integer:
        // Comes out unsigned: a token given -1 reads 4294967295, which whole_number turns into the
        // same bits again.
        return tokens.integer(info.token);
    case TokenForm::latitude:
    case TokenForm::longitude:
        return position_degrees_text(info.form, tokens.number(info.token));
    case TokenForm::number:
        break;
    }
    // A plain number stays a JSON number with its double unrounded, unlike the positions above,
    // which are cut to six decimals.
    return tokens.number(info.token);
}

} // namespace kav::bench
