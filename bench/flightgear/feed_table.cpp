/*
 * Turns a line of numbers from FlightGear into panel tokens by way of one static table, where a
 * row names up to six properties and the conversion that makes its token. A layout built from that
 * table at first use lists each distinct property once, in order of first appearance, and that
 * list is the field order of a line. Parsing accepts a line only when its mark, its count of
 * values and each number fit the layout, so the conversions can index their inputs without checks.
 * Adding, removing or reordering rows can change the line's format, and Protocol/kavbench.xml must
 * then change with it.
 */
#include "bench/flightgear/feed_table.h"

#include "bench/host/error.h"
#include "bench/host/input.h"
#include "bench/sim/token_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kav::bench::flightgear {
namespace {

using Values = std::span<const double>;

constexpr double feet_per_minute = 60;   // feet per minute in a foot per second
constexpr double standard_rate = 675;    // turn_rate at one standard-rate turn
constexpr double g_unit = 624;           // acceleration in one g
// 29.92 inches gives 29.92 x 45 = 1346.4.
constexpr double inches_of_mercury = 45; // manifold_pressure in one inch of mercury
constexpr double litres_per_gallon = 3.785411784;
constexpr double square_inches = 144;         // pounds per square foot in a pound per square inch
// Fahrenheit and Rankine degrees are the same size, so an offset is enough: 100 Fahrenheit is
// 559.67.
constexpr double rankine_offset = 459.67;     // degrees Rankine at 0 degrees Fahrenheit
// The feed gives a tank's level as a fraction, so half full is 0.5 x 8388608 = 4194304, whatever
// the tank holds in gallons.
constexpr double tank_full = 8388608;         // fuel_left and fuel_right full
constexpr double flaps_down = 16384;          // flap_handle and flap_position fully down
constexpr double deviation_per_degree = 12.7; // course deviation tokens: 127 at 10 degrees
// The turn ball uses this scale too: a reading of 0.8 is 0.8 / 1.6233 of the way to the tube's
// end, and its token is -62.6.
constexpr double deviation_end = 127;         // the deviation tokens' full scale
constexpr double metres_per_nm = 1852;
constexpr double usable_signal = 256; // the least signal the gauges take as received
constexpr double full_signal = 1000;
// The c172p's ball moves 5.729 degrees along its tube a unit of FlightGear's
// reading, and its tube ends 9.3 degrees out: the token's 127.
constexpr double ball_end = 9.3 / 5.729;
// A negative number cannot be mistaken for a distance, speed or time, whereas 0 could be a true
// reading at the station.
constexpr double no_reading = -1; // what the DME tokens read with nothing received

// A line carries switches and flags as plain numbers, so any value but 0 counts as on, and a
// selector with several positions is on in each position but 0.
bool on(double flag) {
    return flag != 0;
}

// The result is the double form of TokenValue, as v holds doubles.
TokenValue as_is(Values v) {
    return v[0];
}

// A BCD frequency from MHz: the tens, units, tenths and hundredths digits (a
// COMM channel's 118.025 shows its hundredths truncated, 118.02, as real sets
// show it), within 100.00 to 199.99.
TokenValue bcd_frequency(Values v) {
    // The clamp comes before the cast, so the result is within 10000 to 19999. The 1e-6 lifts a
    // product that floating point leaves just under a whole number, such as 11329.9999999, to the
    // 11330 it stands for. It is too small to round 11802.5 up, so 118.025 still truncates to
    // 11802.
    const auto hundredths =
        static_cast<uint32_t>(std::floor(std::clamp(v[0], 100.0, 199.99) * 100 + 1e-6));
    // The hundreds of MHz are dropped, being 1 throughout the clamped range: 11802 gives the
    // digits 1, 8, 0 and 2, hence 0x1802. The result is the unsigned form of TokenValue.
    return (hundredths / 1000 % 10) << 12 | (hundredths / 100 % 10) << 8 |
           (hundredths / 10 % 10) << 4 | hundredths % 10;
}

// The transponder's code, 1200, as its four digits in nibbles, 0x1200.
TokenValue squawk(Values v) {
    // Rounding and clamping before the cast keep it defined, since a negative double has no
    // unsigned value, and leave at most four digits. Leading zeros come out as zero nibbles: 45
    // becomes 0x0045.
    const auto code = static_cast<uint32_t>(std::clamp(std::round(v[0]), 0.0, 9999.0));
    return (code / 1000 % 10) << 12 | (code / 100 % 10) << 8 | (code / 10 % 10) << 4 | code % 10;
}

// Gives the double form of TokenValue, unlike to_from and the pitot heat row, which give the
// unsigned one. The form is part of the value: a TokenValue holding 1.0 does not equal one holding
// 1u, so changing it here also changes how a held setting compares with the feed.
TokenValue flag(Values v) {
    return on(v[0]) ? 1.0 : 0.0;
}

TokenValue degrees_0_to_360(Values v) {
    // fmod keeps the sign of its input, so a negative remainder needs a full turn added: -10
    // becomes 350, while 725 becomes 5 and 360 becomes 0. The relative bearing relies on this: a
    // bearing of 20 less a heading of 350 is -330, which wraps to 30.
    const double wrapped = std::fmod(v[0], 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// Takes a value already scaled and signed by its row, because the rows differ in both. A needle 3
// degrees right is -38.1 for NAV 1 and 38.1 for NAV 2, and 12 degrees, 152.4, is held at 127.
TokenValue deviation(double value) {
    return std::clamp(value, -deviation_end, deviation_end);
}

// Whether FlightGear's one DME follows the receiver on `receiver_mhz`: its
// frequency is the receiver's.
bool follows(double dme_mhz, double receiver_mhz) {
    // The tolerance allows for rounding in the two readings yet keeps channels 0.05 MHz apart
    // distinct. Only frequencies are compared, so with both receivers on the same one the DME
    // follows both.
    return std::abs(dme_mhz - receiver_mhz) < 0.005;
}

// The DME distance of a receiver: FlightGear's DME's reading when it follows
// the receiver, else the receiver's own distance to its station.
TokenValue dme_distance(Values v) {
    // The row must list its six properties in this order: DME in range, DME distance, DME
    // frequency, receiver frequency, receiver's DME in range, receiver's distance in metres.
    if (follows(v[2], v[3])) {
        // A DME that follows this receiver but is out of range reads -1; the receiver's own
        // distance is not tried.
        return on(v[0]) ? v[1] : no_reading;
    }
    // 18520 metres is 10 nautical miles.
    return on(v[4]) ? v[5] / metres_per_nm : no_reading;
}

// The first four places are those of dme_distance, with the ground speed in v[1]. A receiver the
// DME does not follow has no speed to fall back on, so it reads -1.
TokenValue dme_speed(Values v) {
    return follows(v[2], v[3]) && on(v[0]) ? v[1] : no_reading;
}

// TO wins if both flags are set. The result is unsigned, so it equals only another unsigned value.
TokenValue to_from(Values v) {
    return on(v[0]) ? 1u : on(v[1]) ? 2u : 0u;
}

TokenValue signal(Values v) {
    // A weak station in range must not look like none at all: quality 0.1 would be 100 and is
    // raised to 256, while 0.6 stays 600. There is no upper limit here.
    return on(v[0]) ? std::max(usable_signal, full_signal * v[1]) : 0.0;
}

// These are macros because the compiler joins only adjacent string literals: NAV "[0]/to-flag"
// becomes one constant path. They are undefined again after the table.
#define NAV "/instrumentation/nav"
#define ENGINE "/engines/active-engine/"
#define DME "/instrumentation/dme/"
#define KMA "/instrumentation/kma20/"

// clang-format off
constexpr FeedRow rows[] = {
    // token, properties, conversion
    {token::simulation_time,           {"/sim/time/elapsed-sec"}, "seconds, as sent", as_is},
    {token::airspeed,                  {"/instrumentation/airspeed-indicator/indicated-speed-kt"}, "knots, as sent", as_is},
    {token::altitude,                  {"/instrumentation/altimeter/indicated-altitude-ft"}, "feet, as sent", as_is},
    {token::barometric_setting,        {"/instrumentation/altimeter/setting-hpa"}, "hectopascals are millibars", as_is},
    {token::vertical_speed,            {"/instrumentation/vertical-speed-indicator/indicated-speed-fpm"}, "feet per minute / 60",
     [](Values v) -> TokenValue { return v[0] / feet_per_minute; }},
    {token::pitch,                     {"/instrumentation/attitude-indicator/indicated-pitch-deg"}, "degrees, nose up positive, as sent", as_is},
    {token::bank,                      {"/instrumentation/attitude-indicator/indicated-roll-deg"}, "degrees, right positive, negated",
     [](Values v) -> TokenValue { return -v[0]; }},
    {token::heading,                   {"/orientation/heading-magnetic-deg"}, "degrees, 0 to 360", degrees_0_to_360},
    {token::turn_rate,                 {"/instrumentation/turn-indicator/indicated-turn-rate"}, "standard-rate turns x 675",
     [](Values v) -> TokenValue { return v[0] * standard_rate; }},
    {token::turn_ball,                 {"/instrumentation/slip-skid-ball/indicated-slip-skid"}, "ball left positive, x -127 / 1.6233 (the c172p's tube end), within -127 to 127",
     [](Values v) -> TokenValue { return std::clamp(-v[0] / ball_end * deviation_end, -deviation_end, deviation_end); }},
    {token::acceleration,              {"/accelerations/pilot-g"}, "g x 624",
     [](Values v) -> TokenValue { return v[0] * g_unit; }},
    {token::latitude,                  {"/position/latitude-deg"}, "degrees north to metres, 40007000 a circle",
     [](Values v) -> TokenValue { return latitude_to_token(v[0]); }},
    {token::longitude,                 {"/position/longitude-deg"}, "degrees east to 2^48 a circle",
     [](Values v) -> TokenValue { return longitude_to_token(v[0]); }},
    {token::engine_rpm,                {ENGINE "rpm"}, "revolutions per minute, as sent", as_is},
    {token::manifold_pressure,         {ENGINE "mp-osi"}, "inches of mercury x 45",
     [](Values v) -> TokenValue { return v[0] * inches_of_mercury; }},
    {token::fuel_flow,                 {ENGINE "fuel-flow-gph"}, "US gallons to litres an hour, x 3.785411784",
     [](Values v) -> TokenValue { return v[0] * litres_per_gallon; }},
    {token::exhaust_gas_temperature,   {ENGINE "egt-degf"}, "degrees Fahrenheit, as sent", as_is},
    {token::oil_temperature,           {ENGINE "oil-temperature-degf"}, "degrees Fahrenheit + 459.67: Rankine",
     [](Values v) -> TokenValue { return v[0] + rankine_offset; }},
    {token::oil_pressure,              {ENGINE "oil-pressure-psi"}, "pounds per square inch x 144: per square foot",
     [](Values v) -> TokenValue { return v[0] * square_inches; }},
    {token::cylinder_head_temperature, {"/engines/engine[0]/cht-degf"}, "degrees Fahrenheit + 459.67: Rankine",
     [](Values v) -> TokenValue { return v[0] + rankine_offset; }},
    {token::outside_air_temperature,   {"/environment/temperature-degc"}, "degrees Celsius, as sent", as_is},
    {token::fuel_left,                 {"/consumables/fuel/tank[0]/level-norm"}, "full 1 to full 8388608",
     [](Values v) -> TokenValue { return v[0] * tank_full; }},
    {token::fuel_right,                {"/consumables/fuel/tank[1]/level-norm"}, "full 1 to full 8388608",
     [](Values v) -> TokenValue { return v[0] * tank_full; }},
    {token::nav1_active_frequency,     {NAV "[0]/frequencies/selected-mhz"}, "MHz to BCD", bcd_frequency},
    {token::nav1_standby_frequency,    {NAV "[0]/frequencies/standby-mhz"}, "MHz to BCD", bcd_frequency},
    {token::nav2_active_frequency,     {NAV "[1]/frequencies/selected-mhz"}, "MHz to BCD", bcd_frequency},
    {token::nav2_standby_frequency,    {NAV "[1]/frequencies/standby-mhz"}, "MHz to BCD", bcd_frequency},
    {token::comm1_frequency,           {"/instrumentation/comm[0]/frequencies/selected-mhz"}, "MHz to BCD, 25 kHz channels truncated (118.025 is 118.02)", bcd_frequency},
    {token::comm2_active_frequency,    {"/instrumentation/comm[1]/frequencies/selected-mhz"}, "MHz to BCD, as COMM 1", bcd_frequency},
    {token::comm2_standby_frequency,   {"/instrumentation/comm[1]/frequencies/standby-mhz"}, "MHz to BCD, as COMM 1", bcd_frequency},
    {token::transponder_code,          {"/instrumentation/transponder/id-code"}, "the code's four digits in nibbles (1200 is 0x1200)", squawk},
    {token::nav1_course,               {NAV "[0]/radials/selected-deg"}, "degrees, as sent", as_is},
    {token::nav2_course,               {NAV "[1]/radials/selected-deg"}, "degrees, as sent", as_is},
    {token::nav1_course_deviation,     {NAV "[0]/heading-needle-deflection"}, "degrees, course to the right positive, x -12.7 (course to the left positive), within -127 to 127",
     [](Values v) { return deviation(-v[0] * deviation_per_degree); }},
    {token::nav2_course_deviation,     {NAV "[1]/heading-needle-deflection"}, "degrees, course to the right positive, x 12.7, within -127 to 127",
     [](Values v) { return deviation(v[0] * deviation_per_degree); }},
    {token::nav1_to_from,              {NAV "[0]/to-flag", NAV "[0]/from-flag"}, "1 TO, 2 FROM, else 0", to_from},
    {token::nav2_to_from,              {NAV "[1]/to-flag", NAV "[1]/from-flag"}, "1 TO, 2 FROM, else 0", to_from},
    {token::nav1_signal,               {NAV "[0]/in-range", NAV "[0]/signal-quality-norm"}, "in range: quality x 1000, at least 256; else 0", signal},
    {token::nav2_signal,               {NAV "[1]/in-range", NAV "[1]/signal-quality-norm"}, "in range: quality x 1000, at least 256; else 0", signal},
    {token::nav1_glideslope_deviation, {NAV "[0]/gs-needle-deflection-norm"}, "fly up positive, -1 to 1, x -127 (pointers up negative)",
     [](Values v) { return deviation(-v[0] * deviation_end); }},
    {token::nav1_glideslope_received,  {NAV "[0]/gs-in-range"}, "1 in range, else 0", flag},
    {token::nav2_glideslope_deviation, {NAV "[1]/gs-needle-deflection-norm"}, "fly up positive, -1 to 1, x -127 (bar up negative)",
     [](Values v) { return deviation(-v[0] * deviation_end); }},
    {token::nav2_localizer,            {NAV "[1]/nav-loc"}, "1 on a localizer, else 0", flag},
    {token::nav2_relative_bearing,     {NAV "[1]/radials/reciprocal-radial-deg", "/orientation/heading-magnetic-deg", NAV "[1]/in-range"}, "in range: the bearing to the station less the heading, 0 to 360; else 0",
     [](Values v) { return on(v[2]) ? degrees_0_to_360(std::array{v[0] - v[1]}) : TokenValue(0.0); }},
    {token::dme1_distance,             {DME "in-range", DME "indicated-distance-nm", DME "frequencies/selected-mhz", NAV "[0]/frequencies/selected-mhz", NAV "[0]/dme-in-range", NAV "[0]/nav-distance"},
     "nautical miles: the DME's reading while it follows NAV 1, else NAV 1's distance in metres / 1852; -1 out of range", dme_distance},
    {token::dme1_speed,                {DME "in-range", DME "indicated-ground-speed-kt", DME "frequencies/selected-mhz", NAV "[0]/frequencies/selected-mhz"},
     "knots: the DME's reading while it follows NAV 1, else -1", dme_speed},
    {token::dme2_distance,             {DME "in-range", DME "indicated-distance-nm", DME "frequencies/selected-mhz", NAV "[1]/frequencies/selected-mhz", NAV "[1]/dme-in-range", NAV "[1]/nav-distance"},
     "as dme1_distance, for NAV 2", dme_distance},
    {token::dme2_speed,                {DME "in-range", DME "indicated-ground-speed-kt", DME "frequencies/selected-mhz", NAV "[1]/frequencies/selected-mhz"},
     "as dme1_speed, for NAV 2", dme_speed},
    {token::dme_time,                  {DME "in-range", DME "indicated-time-min"}, "minutes in range, else -1",
     [](Values v) -> TokenValue { return on(v[0]) ? v[1] : no_reading; }},
    {token::heading_bug,               {"/autopilot/settings/heading-bug-deg"}, "degrees, 0 to 360", degrees_0_to_360},
    {token::avionics_master,           {"/controls/switches/master-avionics", "/controls/switches/master-bat"}, "1 with both switches on, else 0",
     [](Values v) -> TokenValue { return on(v[0]) && on(v[1]) ? 1.0 : 0.0; }},
    {token::instrument_lights,         {"/controls/lighting/instruments-norm"}, "the dimmer, 0 to 1, as sent", as_is},
    {token::strobe_switch,             {"/controls/lighting/strobe"}, "1 with the white strobes on, else 0", flag},
    {token::strobe_light,              {"/controls/lighting/strobe", "/controls/lighting/beacon"}, "1 with the strobes or the red beacon on, else 0",
     [](Values v) -> TokenValue { return on(v[0]) || on(v[1]) ? 1.0 : 0.0; }},
    {token::landing_light,             {"/controls/lighting/landing-lights"}, "1 on, else 0", flag},
    {token::nav_lights,                {"/controls/lighting/nav-lights"}, "1 on, else 0", flag},
    {token::pitot_heat,                {"/controls/anti-ice/pitot-heat"}, "1 on, else 0",
     [](Values v) -> TokenValue { return on(v[0]) ? 1u : 0u; }},
    {token::fuel_pump,                 {"/controls/engines/engine[0]/fuel-pump"}, "1 on, else 0", flag},
    {token::flap_handle,               {"/controls/flight/flaps"}, "down 1 to down 16384",
     [](Values v) -> TokenValue { return v[0] * flaps_down; }},
    {token::flap_position,             {"/surface-positions/flap-pos-norm"}, "down 1 to down 16384",
     [](Values v) -> TokenValue { return v[0] * flaps_down; }},
    {token::nav1_audio,                {KMA "nav1"}, "the audio panel's switch: 1 when not off (0), else 0", flag},
    {token::nav2_audio,                {KMA "nav2"}, "as nav1_audio", flag},
    {token::dme_audio,                 {KMA "dme"}, "as nav1_audio", flag},
    {token::adf_audio,                 {KMA "adf"}, "as nav1_audio", flag},
    {token::marker_audio,              {KMA "mkr"}, "as nav1_audio", flag},
    {token::marker_beacon,             {"/instrumentation/marker-beacon/outer", "/instrumentation/marker-beacon/middle", "/instrumentation/marker-beacon/inner"},
     "3 over the inner marker, 2 the middle, 1 the outer, else 0",
     [](Values v) -> TokenValue { return on(v[2]) ? 3.0 : on(v[1]) ? 2.0 : on(v[0]) ? 1.0 : 0.0; }},
};
// clang-format on

#undef NAV
#undef ENGINE
#undef DME
#undef KMA

// Counts up to the first null, so a row must name its properties without gaps; a name after a null
// would be ignored. Entries a row leaves out are null by initialization. A row that fills all six
// has no null, and the search then ends at the array's end and gives 6.
std::size_t property_count(const FeedRow& row) {
    return static_cast<std::size_t>(std::ranges::find(row.properties, nullptr) -
                                    row.properties.begin());
}

// Each row's properties by their place in a line.
struct LineLayout {
    // Its size is the number of values a line must carry, the mark not counted.
    std::vector<std::string> properties;
    // Row n's entry holds, for each of its properties in order, the index of that property's value
    // in a line.
    std::vector<std::vector<std::size_t>> places; // by row

    // Walks the table once and gives a property its place when it is first met. The magnetic
    // heading, used by both the heading and the NAV 2 relative bearing, is therefore sent once and
    // read by both rows.
    LineLayout() {
        for (const FeedRow& row : rows) {
            // One entry is added for each row, so an index into rows is also an index into places.
            // The reference stays valid while it is used, as places grows again only at the next
            // row.
            std::vector<std::size_t>& row_places = places.emplace_back();
            for (std::size_t index = 0; index < property_count(row); ++index) {
                // The stored strings are compared by content, so the same path written in two rows
                // matches even if the literals have different addresses.
                auto found = std::ranges::find(properties, row.properties[index]);
                if (found == properties.end()) {
                    properties.emplace_back(row.properties[index]);
                    // Adding to the vector may move its storage and invalidate the old iterator,
                    // so the new element is found afresh from the end.
                    found = properties.end() - 1;
                }
                row_places.push_back(static_cast<std::size_t>(found - properties.begin()));
            }
        }
    }
};

const LineLayout& layout() {
    // Built on the first call and kept until the program ends, so the references and spans handed
    // out stay valid. C++ makes this first construction safe when threads meet here.
    static const LineLayout made;
    return made;
}

} // namespace

// The table is static, so the span never dangles. Its simulation time row comes first, which puts
// that property at place 0, where FeedLine::time() reads it.
std::span<const FeedRow> feed_rows() {
    return rows;
}

// A view into the layout, which does not change once built.
std::span<const std::string> feed_properties() {
    return layout().properties;
}

// Builds a new vector at each call, so a caller that asks often may want to keep the result.
std::vector<uint32_t> fed_tokens() {
    std::vector<uint32_t> tokens;
    for (const FeedRow& row : rows) {
        tokens.push_back(row.token);
    }
    return tokens;
}

// Returns only complete lines: exactly one finite value for each property. Anything else throws,
// and no partly filled line gets out.
FeedLine parse_feed_line(std::string_view text) {
    // A carriage return left in place would stick to the last field, and its number would be
    // refused.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    // Measured without the line break, so exactly 4096 bytes of content still pass.
    if (text.size() > max_line_bytes) {
        throw BenchError("a line of " + std::to_string(text.size()) + " bytes; at most " +
                         std::to_string(max_line_bytes));
    }
    const std::size_t expected = feed_properties().size();
    FeedLine line;
    line.values.reserve(expected);
    bool marked = false;
    // The <= lets an empty last field be seen: after a trailing comma start equals the size, and
    // the pass finds an empty field and refuses it. Empty text likewise gets one pass and fails on
    // the mark. After the last field start is one past the size, which ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        // With no further comma find gives npos, which min turns into the end of the text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view field = text.substr(start, comma - start);
        start = comma + 1;
        if (!marked) {
            if (field != line_mark) {
                throw BenchError(
                    "the line does not start with \"" + std::string(line_mark) +
                    "\" (is FlightGear sending the kavbench protocol?): " + excerpt(text));
            }
            marked = true;
            continue;
        }
        // Checked before the number is parsed, so that the lookup of the property's name in the
        // message below stays within the list.
        if (line.values.size() == expected) {
            throw BenchError("a line of more than the " + std::to_string(expected) +
                             " values the kavbench protocol sends (is FlightGear's "
                             "Protocol/kavbench.xml the one this kavbench ships?)");
        }
        double value = 0;
        const char* end = field.data() + field.size();
        auto [stop, error] = std::from_chars(field.data(), end, value);
        // The whole field must be a number: stop short of end refuses 12abc. from_chars also
        // accepts nan and inf, which must not reach the conversions, as some cast to integers.
        if (field.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
            // The mark is field 1 and values count from 0, so the first value is reported as field
            // 2.
            throw BenchError("field " + std::to_string(line.values.size() + 2) + " (" +
                             feed_properties()[line.values.size()] +
                             ") is not a number: " + excerpt(field));
        }
        line.values.push_back(value);
    }
    // Catches a line that ends early; one with too many values has already thrown in the loop.
    if (line.values.size() != expected) {
        throw BenchError("a line of " + std::to_string(line.values.size()) + " values; the " +
                         "kavbench protocol sends " + std::to_string(expected) +
                         " (is FlightGear's Protocol/kavbench.xml the one this kavbench ships?)");
    }
    return line;
}

TokenValue feed_value(const FeedRow& row, const FeedLine& line) {
    // The index comes from the row's address, so the row must be an element of the table, as
    // feed_rows() gives them, and not a copy.
    const auto index = static_cast<std::size_t>(&row - rows);
    std::array<double, std::tuple_size_v<decltype(row.properties)>> values{};
    // The at() calls here and below throw if the row or the line does not fit the layout, as with
    // a FeedLine filled by hand with too few values.
    const std::vector<std::size_t>& places = layout().places.at(index);
    for (std::size_t at = 0; at < places.size(); ++at) {
        values[at] = line.values.at(places[at]);
    }
    // The conversion gets only as many values as its row names, in the row's order, so it must not
    // index beyond them.
    return row.convert(std::span(values).first(places.size()));
}

// Gives the same tokens in the same order as fed_tokens().
std::vector<TokenSetting> feed_settings(const FeedLine& line) {
    std::vector<TokenSetting> settings;
    for (const FeedRow& row : rows) {
        settings.push_back({.token = row.token, .value = feed_value(row, line)});
    }
    return settings;
}

} // namespace kav::bench::flightgear
