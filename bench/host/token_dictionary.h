// The simulator tokens the module's gauges read, and the simulator's own
// that drive it, one row each: a name, the
// unit and coding the gauges read it in, its range and meaning, and the gauges
// that declare or look it up. Values are written and read in the token's
// natural form: a BCD frequency as "111.30", the transponder code as "7000".
#pragma once

#include "bench/host/token_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kav::bench {

// How a token's value is coded.
enum class TokenForm {
    number,        // a double
    integer,       // a 32-bit integer
    bcd_frequency, // a 32-bit integer whose four low nibbles are the tens, units, tenths and
                   // hundredths digits of a frequency in MHz, the hundreds digit 1 implied
    squawk,        // a 32-bit integer whose four low nibbles are the transponder code's digits
    latitude,      // a double in the module's unit, given and shown in degrees ("53.05N")
    longitude,     // a double in the module's unit, given and shown in degrees ("0.62W")
};

// Whether the token holds a 32-bit integer; whether its natural form is a
// text (a frequency, a code, a position).
bool is_integer_form(TokenForm form);
bool is_text_form(TokenForm form);

struct TokenInfo {
    uint32_t token;
    const char* name; // snake case
    TokenForm form;
    const char* unit;    // as the gauges read it
    const char* range;   // the values the gauges expect
    const char* meaning; // one line
    const char* gauges;  // the gauges that declare or look it up, separated by spaces; none for
                         // the simulator's own tokens
};

// Every row, in token order.
std::span<const TokenInfo> token_dictionary();

// The row of a token, or of a token's name; nullptr when no gauge reads it.
const TokenInfo* find_token(uint32_t token);
const TokenInfo* find_token(std::string_view name);

// "double" or "integer".
const char* token_type_name(TokenForm form);
std::vector<std::string> token_gauges(const TokenInfo& info);

// A value as a scenario or the command line gives it.
using TokenValue = std::variant<double, uint32_t>;

struct TokenSetting {
    uint32_t token;
    TokenValue value; // a number, or an integer given as text ("0x1130")
};

// A token named by its number ("61") or its name ("airspeed"), or nothing.
std::optional<uint32_t> token_from_key(std::string_view key);

// A JSON value for a token: a number (an integer token's must be whole; a
// position's is degrees, north and east positive), or a text in the token's
// natural form or in hex ("0x1130"). `info` is null for a
// token no gauge reads, whose text may be a number or hex. Throws BenchError
// with the fault alone; the caller names the place.
TokenValue token_value_from_json(const TokenInfo* info, const nlohmann::json& value);
// The same from text, as --set gives it: a number or the natural form.
TokenValue token_value_from_text(const TokenInfo* info, std::string_view text);

// A token's current value in its natural form: BCD frequencies and transponder
// codes as text, other tokens as numbers.
nlohmann::json natural_token_value(const TokenInfo& info, const TokenStore& tokens);

// A BCD frequency as its radio shows it ("112.80"), and from such a text
// ("112.80", "112.8", "112"); the latter throws BenchError with the fault.
std::string frequency_text(uint32_t bcd);
// A position token's value in degrees with its hemisphere ("53.050000N").
std::string position_degrees_text(TokenForm form, double value);
uint32_t frequency_from_text(std::string_view text);

// The position tokens' codings, from degrees north and east: latitude in
// metres north of the equator, 40007000 a full circle; longitude with 2^48 a
// full circle.
inline constexpr double latitude_circle = 40007000.0;
inline constexpr double longitude_circle = 281474976710656.0;

constexpr double latitude_to_token(double degrees) {
    return degrees / 360.0 * latitude_circle;
}
constexpr double latitude_from_token(double value) {
    return value / latitude_circle * 360.0;
}
constexpr double longitude_to_token(double degrees_east) {
    return degrees_east / 360.0 * longitude_circle;
}
constexpr double longitude_from_token(double value) {
    return value / longitude_circle * 360.0;
}

} // namespace kav::bench
