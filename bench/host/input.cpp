#include "bench/host/input.h"

#include "bench/host/error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <vector>

namespace kav::bench {
namespace {

// One array or object being parsed, for the path of a value at fault.
struct Frame {
    bool array;
    std::size_t index = 0; // arrays: elements seen so far
    std::string key;       // objects: the key being read
    std::set<std::string> keys;
};

std::string path_of(const std::vector<Frame>& frames) {
    std::string path;
    for (const Frame& frame : frames) {
        if (frame.array) {
            if (frame.index > 0) {
                path += "[" + std::to_string(frame.index - 1) + "]";
            }
        } else if (!frame.key.empty()) {
            path += (path.empty() ? "" : ".") + key_place(frame.key);
        }
    }
    return path;
}

} // namespace

std::string excerpt(std::string_view text) {
    std::string shown = "\"";
    std::size_t characters = 0;
    for (unsigned char byte : text) {
        if (characters == echo_length) {
            return shown + "\"...";
        }
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else if (byte == '"' || byte == '\\') {
            shown += '\\';
            shown += static_cast<char>(byte);
        } else {
            shown += static_cast<char>(byte);
        }
        // Count characters, not the continuation bytes of UTF-8.
        characters += (byte & 0xC0) != 0x80;
    }
    return shown + "\"";
}

std::string key_place(std::string_view key) {
    const bool plain = !key.empty() && key.size() <= echo_length &&
                       std::all_of(key.begin(), key.end(), [](unsigned char c) {
                           return std::isalnum(c) != 0 || c == '_';
                       });
    return plain ? std::string(key) : excerpt(key);
}

std::string json_excerpt(const nlohmann::json& value) {
    if (value.is_string()) {
        return excerpt(std::string_view(value.get_ref<const std::string&>()));
    }
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.size() > echo_length ? text.substr(0, echo_length) + "..." : text;
}

std::string read_input_file(const std::filesystem::path& file, std::size_t max_bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw BenchError(file.string() + ": cannot read the file: " + std::strerror(errno));
    }
    std::string text;
    std::vector<char> chunk(64 * 1024);
    while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_bytes) {
            throw BenchError(file.string() + ": larger than the " + std::to_string(max_bytes) +
                             " bytes an input may hold");
        }
    }
    if (in.bad()) {
        throw BenchError(file.string() + ": cannot read the file: " + std::strerror(errno));
    }
    return text;
}

nlohmann::json parse_json(std::string_view text, const InputLimits& limits) {
    using nlohmann::json;
    std::vector<Frame> frames;
    auto enter = [&](bool array) {
        if (!frames.empty() && frames.back().array) {
            ++frames.back().index;
        }
        if (frames.size() == limits.max_depth) {
            throw JsonFault{0, path_of(frames),
                            "nested deeper than " + std::to_string(limits.max_depth) + " levels"};
        }
        frames.push_back(Frame{.array = array, .index = 0, .key = {}, .keys = {}});
    };
    auto check = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            enter(false);
            break;
        case json::parse_event_t::array_start:
            enter(true);
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            frames.pop_back();
            break;
        case json::parse_event_t::key: {
            Frame& object = frames.back();
            object.key = parsed.get<std::string>();
            if (!object.keys.insert(object.key).second) {
                throw JsonFault{0, path_of(frames), "the key appears twice in one object"};
            }
            break;
        }
        case json::parse_event_t::value:
            if (!frames.empty() && frames.back().array) {
                ++frames.back().index;
            }
            break;
        }
        return true;
    };
    // The parser stops at a zero byte and takes what follows for the end.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        throw JsonFault{zero + 1, "", "invalid JSON: a zero byte"};
    }
    try {
        return json::parse(text.begin(), text.end(), check);
    } catch (const json::parse_error& error) {
        throw JsonFault{error.byte, "", std::string("invalid JSON: ") + error.what()};
    } catch (const json::out_of_range& error) {
        // A number beyond the range of doubles; the message quotes it.
        const std::string message = error.what();
        const std::size_t open = message.find('\'');
        const std::size_t close = message.rfind('\'');
        const std::size_t at = open < close ? text.find(message.substr(open + 1, close - open - 1))
                                            : std::string::npos;
        throw JsonFault{at == std::string::npos ? 0 : at + 1, path_of(frames),
                        "a number beyond the range of numbers: " + message};
    }
}

std::string line_and_column(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t index = 0; index + 1 < byte && index < text.size(); ++index) {
        if (text[index] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace kav::bench
