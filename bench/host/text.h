// The bench's small texts, each written one way: numbers in hexadecimal and
// in decimal, tokens as the bench names them, and the FNV-1a digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kav::bench {

// "0x1A2B": upper-case hexadecimal after "0x", zero-padded to at least
// `digits` digits.
std::string hex(uint64_t value, int digits = 0);

// As a stream writes a double by default: six significant digits, no
// trailing zeros ("0.1", "1250", "1e+06").
std::string number_text(double value);

// `value` with exactly `decimals` digits after the point ("1.07", "3.0").
std::string decimal_text(double value, int decimals);

// "1,234,567": a whole number in groups of three digits.
std::string grouped(uint64_t number);

// "1 needle", "2,000 needles"; `nouns` when the plural is not the noun and an s.
std::string counted(uint64_t count, std::string_view noun, std::string_view nouns = {});

// The shortest text that reads back as exactly the same double.
std::string exact_number_text(double value);

// A token by its name, or by its number when no gauge reads it.
std::string token_key(uint32_t token);

// The 64-bit FNV-1a digest of the bytes added.
class Fnv1a {
  public:
    void add(const void* bytes, std::size_t size) {
        const auto* byte = static_cast<const unsigned char*>(bytes);
        for (std::size_t index = 0; index < size; ++index) {
            hash_ = (hash_ ^ byte[index]) * 0x100000001B3; // FNV-1a's prime
        }
    }
    // A value's bytes as they lie in memory.
    template <class Value> void add_value(const Value& value) {
        static_assert(std::is_trivially_copyable_v<Value>);
        add(&value, sizeof value);
    }

    uint64_t value() const { return hash_; }
    // 16 lower-case hexadecimal digits.
    std::string text() const;

  private:
    uint64_t hash_ = 0xCBF29CE484222325; // FNV-1a's offset basis
};

} // namespace kav::bench
