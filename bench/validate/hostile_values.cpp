/*
 * Holds two fixed lists of awkward values, one of doubles and one of 32-bit words, and writes a
 * chosen entry into a token store. The kind of token picks the list, by the same test in
 * hostile_count and set_hostile, so indexes from 0 to hostile_count(token) - 1 try each entry
 * once. The order never changes, so an index means the same value in every run.
 */
#include "bench/validate/hostile_values.h"

#include "bench/host/text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace kav::bench {
namespace {

using limits = std::numeric_limits<double>;

// clang-format off
constexpr std::array numbers = {
    limits::quiet_NaN(),   -limits::quiet_NaN(),  limits::signaling_NaN(),
    limits::infinity(),    -limits::infinity(),
    0.0,                   -0.0,
    limits::max(),         -limits::max(),        limits::lowest() / 2,
    limits::min(),         -limits::min(),
    limits::denorm_min(),  -limits::denorm_min(), limits::min() - limits::denorm_min(),
    2147483647.0,          2147483648.0,          -2147483648.0,        -2147483649.0,
    4294967295.0,          4294967296.0,          2147483647.5,         -2147483648.5,
    9223372036854775807.0, -9223372036854775808.0, 18446744073709551616.0,
    1e300,                 -1e300,                1e-300,
    0.5,                   -0.5,                  1.0,                  -1.0,
    359.999999,            360.0,                 -360.0,               720.5,
};

// The 32-bit edges, then BCD frequencies: 0xA and 0xF in each of the eight
// nibbles, and whole words of them.
constexpr std::array<uint32_t, 11> integer_edges = {
    0x0,        0x1,        0x2,        0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
    0x7FFF,     0x8000,     0xFFFF,     0x10000,    0x99999999,
};
constexpr std::array<uint32_t, 6> integer_words = {
    0xAAAAAAAA, 0x0000AAAA, 0x0000FFFF, 0x00001FFF, 0x0000F0F0, 0x00009A9F,
};
// clang-format on

std::vector<uint32_t> make_integers() {
    std::vector<uint32_t> values(integer_edges.begin(), integer_edges.end());
    for (uint32_t nibble = 0; nibble < 8; ++nibble) {
        for (uint32_t digit : {0xAu, 0xFu}) {
            // Replaces one nibble of 0x1130 and keeps the rest as valid decimal digits: nibble 2
            // with 0xA gives 0x1A30, nibble 7 with 0xF gives 0xF0001130.
            values.push_back((0x1130u & ~(0xFu << (4 * nibble))) | (digit << (4 * nibble)));
        }
    }
    values.insert(values.end(), integer_words.begin(), integer_words.end());
    return values;
}

} // namespace

std::span<const double> hostile_numbers() {
    return numbers;
}

std::span<const uint32_t> hostile_integers() {
    // Built on the first call and kept until the program ends, because the returned span only
    // points into it.
    static const std::vector<uint32_t> integers = make_integers();
    return integers;
}

std::string describe_number(double value) {
    // NaN and zero are handled first because their signs do not show in comparisons: -0.0 == 0
    // holds, and NaN equals nothing.
    if (std::isnan(value)) {
        return std::signbit(value) ? "-NaN" : "NaN";
    }
    if (value == 0) {
        return std::signbit(value) ? "-0" : "0";
    }
    char text[32];
    // 17 significant digits identify a double exactly, and the longest result, such as
    // -2.2250738585072014e-308, has 24 characters and fits.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::size_t hostile_count(uint32_t token) {
    return TokenStore::is_integer_token(token) ? hostile_integers().size()
                                               : hostile_numbers().size();
}

std::string set_hostile(TokenStore& tokens, uint32_t token, std::size_t index) {
    const std::string named = std::to_string(token) + " = ";
    if (TokenStore::is_integer_token(token)) {
        // The remainder lets a caller pass any random index: the integer list has 11 + 16 + 6 = 33
        // entries, so index 35 picks entry 2.
        const uint32_t value = hostile_integers()[index % hostile_integers().size()];
        tokens.set_integer(token, value);
        return named + hex(value);
    }
    const double value = hostile_numbers()[index % hostile_numbers().size()];
    tokens.set(token, value);
    return named + describe_number(value);
}

} // namespace kav::bench
