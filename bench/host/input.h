// What the bench reads from outside (scenarios, layouts, requests), read within
// limits, and echoed in messages safely.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kav::bench {

struct InputLimits {
    std::size_t max_bytes = 16 * 1024 * 1024; // a file or a request body
    std::size_t max_depth = 64;               // nesting of JSON arrays and objects
};

// Characters of outside text a message shows.
inline constexpr std::size_t echo_length = 60;

// Text as a message may show it: quoted, control bytes (C1 controls too),
// quotes and bytes that are not well-formed UTF-8 escaped, cut to echo_length
// characters with "..." after. The result is always well-formed UTF-8.
std::string excerpt(std::string_view text);
// A JSON value as a message may show it: its JSON text, cut likewise.
std::string json_excerpt(const nlohmann::json& value);
// An object's key as the place of a fault shows it: as it is when it is a
// short plain name (letters, digits, "_"), else as an excerpt.
std::string key_place(std::string_view key);

// Calls `each(line)` for every line of `text` in order, without its '\n'; a
// text ending in '\n' ends with an empty line.
template <typename EachLine> void for_each_line(std::string_view text, EachLine&& each) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// The whole file, of at most `max_bytes` (a device or a pipe is read no
// further). Throws BenchError "FILE: fault" with the system's reason.
std::string read_input_file(const std::filesystem::path& file, std::size_t max_bytes);

// A JSON fault: where in the text, and what.
struct JsonFault {
    std::size_t byte;  // 0 when no byte is known
    std::string place; // the path of the value at fault ("steps[3].set"), or empty
    std::string fault;
};

// Parses JSON as the bench takes it: nested at most `max_depth` deep, no key
// twice in one object, nothing after the value, numbers within the range of
// doubles. Throws the JsonFault on a fault.
nlohmann::json parse_json(std::string_view text, const InputLimits& limits);

// "line L, column C" of a byte of the text (1-based).
std::string line_and_column(std::string_view text, std::size_t byte);

} // namespace kav::bench
