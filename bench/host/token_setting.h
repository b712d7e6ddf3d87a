// A token and the value to set it to, as a scenario or the command line gives
// them, checked against what the token holds.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace kav::bench {

struct TokenSetting {
    uint32_t token;
    std::variant<double, uint32_t> value; // a number, or the 32-bit integer an integer token holds
};

// `number` for `token`. An integer token takes a whole number from -2^31 to
// 2^32 - 1 (a negative one as its two's complement: -1 is 0xFFFFFFFF); any
// other token a finite number. Throws BenchError saying what is wrong with the
// value; the caller names the place.
TokenSetting token_setting(uint32_t token, double number);

// `text` for `token`: a 32-bit integer in hex ("0x1130"), or a decimal number
// read as token_setting(token, number) reads it.
TokenSetting token_setting(uint32_t token, std::string_view text);

// "TOKEN=VALUE" as --set gives it (61=120.5, 24=0x1130). Throws BenchError
// naming the text.
TokenSetting parse_token_setting(std::string_view text);

} // namespace kav::bench
