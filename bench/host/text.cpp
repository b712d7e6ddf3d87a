/*
 * Writes numbers, counts, tokens and digests as the bench's texts, through streams, std::to_chars
 * and snprintf; the free functions keep no state, and only token_key looks beyond its argument, in
 * the token dictionary.
 */
#include "bench/host/text.h"

#include "bench/host/token_dictionary.h"

#include <charconv>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace kav::bench {

std::string hex(uint64_t value, int digits) {
    std::ostringstream text;
    // The width holds for the next item written only, so the zeros go between prefix and digits:
    // hex(0x2A, 4) is 0x002A.
    text << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::string number_text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string decimal_text(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string grouped(uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t index = 0; index < digits.size(); ++index) {
        // 1234567 has seven digits: commas go in before index 1 (six left) and index 4 (three
        // left).
        if (index > 0 && (digits.size() - index) % 3 == 0) {
            text += ',';
        }
        text += digits[index];
    }
    return text;
}

std::string counted(uint64_t count, std::string_view noun, std::string_view nouns) {
    std::string text = grouped(count) + " ";
    if (count == 1) {
        return text.append(noun);
    }
    return nouns.empty() ? text.append(noun) + "s" : text.append(nouns);
}

std::string exact_number_text(double value) {
    char text[32];
    // to_chars writes no closing null, so the string is built up to its end pointer.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string token_key(uint32_t token) {
    const TokenInfo* info = find_token(token);
    return info != nullptr ? info->name : std::to_string(token);
}

std::string Fnv1a::text() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
}

} // namespace kav::bench
