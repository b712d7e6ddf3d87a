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

// The bytes of the UTF-8 character at the start of `text`: 1 for an ASCII
// byte, and for a byte that begins no well-formed character (which is then
// shown escaped).
std::size_t utf8_sequence_length(std::string_view text) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    // Each lead byte's length and the range its first continuation byte must
    // lie in (narrower after E0, ED, F0 and F4: no overlong forms, surrogates or
    // code points past U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 1;
    }
    for (std::size_t at = 2; at < length; ++at) {
        if (byte(at) < 0x80 || byte(at) > 0xBF) {
            return 1;
        }
    }
    return length;
}

// Appends at most `most` characters of `text` to `shown` as a message may show
// them: control bytes (C1 controls too) and bytes that are not well-formed
// UTF-8 as \xNN, and with `quotes` '"' and '\' after a backslash. Returns
// whether the whole text fitted.
bool append_shown(std::string& shown, std::string_view text, std::size_t most, bool quotes) {
    auto escape = [&shown](unsigned char byte) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    };
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        if (characters == most) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (std::size_t length = utf8_sequence_length(text.substr(at)); length > 1) {
            if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
                escape(byte);
                escape(static_cast<unsigned char>(text[at + 1]));
            } else {
                shown += text.substr(at, length);
            }
            at += length;
            continue;
        }
        if (byte < 0x20 || byte >= 0x7F) {
            escape(byte);
        } else if (quotes && (byte == '"' || byte == '\\')) {
            shown += '\\';
            shown += static_cast<char>(byte);
        } else {
            shown += static_cast<char>(byte);
        }
        ++at;
    }
    return true;
}

// The parser's message quotes all it read of the token at fault ("last read:
// '...'"), raw and maybe as long as the input: it is shown escaped, and of a
// long one only the start and the end, where the fault is.
std::string with_short_token(const std::string& message) {
    constexpr std::string_view marker = "last read: '";
    const std::size_t marked = message.find(marker);
    if (marked == std::string::npos) {
        return message;
    }
    const std::string_view quoted = std::string_view(message).substr(marked + marker.size());
    std::string shown = message.substr(0, marked + marker.size());
    if (quoted.size() <= 2 * echo_length) {
        append_shown(shown, quoted, quoted.size(), false);
        return shown;
    }
    auto continuation = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; };
    std::size_t head = echo_length;
    while (head > 0 && continuation(quoted[head])) {
        --head;
    }
    std::size_t tail = quoted.size() - echo_length;
    while (tail < quoted.size() && continuation(quoted[tail])) {
        ++tail;
    }
    append_shown(shown, quoted.substr(0, head), head, false);
    shown += "...";
    append_shown(shown, quoted.substr(tail), quoted.size(), false);
    return shown;
}

} // namespace

std::string excerpt(std::string_view text) {
    std::string shown = "\"";
    const bool whole = append_shown(shown, text, echo_length, true);
    return shown + (whole ? "\"" : "\"...");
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
        throw JsonFault{error.byte, "", "invalid JSON: " + with_short_token(error.what())};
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
