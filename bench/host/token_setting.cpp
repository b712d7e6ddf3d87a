/*
 * Turns a number, a hex text or a TOKEN=VALUE text into a TokenSetting, or throws BenchError. Text
 * passes down a chain: parse_token_setting splits it, the text overload of token_setting returns
 * hex at once and hands a decimal to the number overload, which checks it against the token's
 * kind. The two overloads report the bare fault, and parse_token_setting wraps it with the whole
 * argument. No state is kept between calls.
 */
#include "bench/host/token_setting.h"

#include "bench/host/error.h"
#include "bench/host/token_store.h"

#include <charconv>
#include <cmath>
#include <string>

namespace kav::bench {
namespace {

std::string quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 at -O3 takes "\"" + std::string for an
    // overlapping copy (-Wrestrict), which -Werror makes fatal.
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

} // namespace

TokenSetting token_setting(uint32_t token, double number) {
    if (!std::isfinite(number)) {
        throw BenchError("token " + std::to_string(token) +
                         " cannot take a value beyond the "
                         "range of numbers");
    }
    if (!TokenStore::is_integer_token(token)) {
        return {.token = token, .value = number};
    }
    // A double holds both limits exactly, so nothing rounds at the edges: 4294967295 passes,
    // 4294967296 and 0.5 throw.
    constexpr double lowest = -2147483648.0;
    constexpr double highest = 4294967295.0;
    if (std::trunc(number) != number || number < lowest || number > highest) {
        throw BenchError("token " + std::to_string(token) +
                         " holds a 32-bit integer: a whole number from -2147483648 to "
                         "4294967295, or hex as \"0x...\"; " +
                         std::to_string(number) + " is not one");
    }
    // Converting a negative double straight to uint32_t is undefined, hence the step through
    // int64_t; the second cast wraps modulo 2^32, so -1 becomes 4294967295.
    const auto whole = static_cast<int64_t>(number);
    return {.token = token, .value = static_cast<uint32_t>(whole)};
}

TokenSetting token_setting(uint32_t token, std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.starts_with("0x") || text.starts_with("0X")) {
        uint32_t integer = 0;
        // In base 16 from_chars takes no "0x" prefix, so it starts two characters in. It may also
        // stop early, as at the G of "0x12G", which only the end check notices.
        auto [end, error] = std::from_chars(first + 2, last, integer, 16);
        if (first + 2 == last || error != std::errc() || end != last) {
            throw BenchError(quoted(text) + " is not a 32-bit hex number");
        }
        return {.token = token, .value = integer};
    }
    double number = 0;
    auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last) {
        throw BenchError(quoted(text) + " is not a number (hex as 0x...)");
    }
    // from_chars also reads "inf" and "nan" as doubles; the finite check in the number overload
    // turns them away.
    return token_setting(token, number);
}

TokenSetting parse_token_setting(std::string_view text) {
    // Declared to return a TokenSetting although it only throws, so that each failing branch can
    // be a return statement.
    auto fail = [&](const std::string& fault) -> TokenSetting {
        throw BenchError("--set " + std::string(text) + ": " + fault +
                         " (expected TOKEN=VALUE: 61=120.5, or 24=0x1130)");
    };
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return fail("no \"=\"");
    }
    std::string_view token_text = text.substr(0, equals);
    uint32_t token = 0;
    auto [token_end, token_error] =
        std::from_chars(token_text.data(), token_text.data() + token_text.size(), token);
    // The number must fill the whole text before the "=": "61 =5" fails on the space and "-1=5" on
    // the sign.
    if (token_text.empty() || token_error != std::errc() ||
        token_end != token_text.data() + token_text.size()) {
        return fail("the token " + quoted(token_text) + " is not a number");
    }
    try {
        return token_setting(token, text.substr(equals + 1));
    } catch (const BenchError& error) {
        return fail(error.what());
    }
}

} // namespace kav::bench
