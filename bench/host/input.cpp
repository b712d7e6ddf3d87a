#include "bench/host/input.h"

#include "bench/host/error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace kav::bench {
namespace {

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

// Builds the parsed value as nlohmann's parser hands it over, event by
// event, with the checks the bench makes of every JSON input: each event costs
// the same however much came before it, so a parse is linear in the text.
class CheckedJsonBuilder {
  public:
    using json = nlohmann::json;

    explicit CheckedJsonBuilder(const InputLimits& limits) : limits_(limits) {}

    json take() { return std::move(root_); }

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(json::number_integer_t value) { return add(value); }
    bool number_unsigned(json::number_unsigned_t value) { return add(value); }
    bool number_float(json::number_float_t value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(std::move(value)); }
    bool binary(json::binary_t& value) { return add(std::move(value)); }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& key) {
        Frame& object = open_.back();
        object.key = std::move(key);
        if (object.value->contains(object.key)) {
            throw JsonFault{0, path(), "the key appears twice in one object"};
        }
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) {
        if (error.id == number_overflow) {
            // The position is the number's end; its message quotes it.
            throw JsonFault{position >= token.size() ? position - token.size() + 1 : 0, path(),
                            std::string("a number beyond the range of numbers: ") + error.what()};
        }
        throw JsonFault{position, "", "invalid JSON: " + with_short_token(error.what())};
    }

  private:
    // nlohmann's id of the fault of a number past the range of doubles.
    static constexpr int number_overflow = 406;

    // An array or object being filled, and in an object the key whose value
    // comes next.
    struct Frame {
        json* value;
        std::string key;
    };

    // Where `value` goes: the whole, the end of the array being filled, or
    // the object's member under the key just read.
    json* place(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& parent = open_.back();
        if (parent.value->is_array()) {
            parent.value->push_back(std::move(value));
            return &parent.value->back();
        }
        json& member = (*parent.value)[parent.key];
        member = std::move(value);
        return &member;
    }

    bool add(json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(json&& container) {
        if (open_.size() == limits_.max_depth) {
            throw JsonFault{0, path(),
                            "nested deeper than " + std::to_string(limits_.max_depth) + " levels"};
        }
        open_.push_back(Frame{place(std::move(container)), {}});
        return true;
    }

    bool close() {
        open_.pop_back();
        return true;
    }

    // The path of the value being read, not yet placed ("steps[3].set"):
    // each open object at its key, each open array at the element open in it,
    // the innermost at the element after its last.
    std::string path() const {
        std::string path;
        for (std::size_t depth = 0; depth < open_.size(); ++depth) {
            const Frame& frame = open_[depth];
            if (frame.value->is_array()) {
                const bool innermost = depth + 1 == open_.size();
                path += "[" + std::to_string(frame.value->size() - (innermost ? 0 : 1)) + "]";
            } else if (!frame.key.empty()) {
                path += (path.empty() ? "" : ".") + key_place(frame.key);
            }
        }
        return path;
    }

    InputLimits limits_;
    json root_;
    std::vector<Frame> open_;
};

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
    // The parser stops at a zero byte and takes what follows for the end.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        throw JsonFault{zero + 1, "", "invalid JSON: a zero byte"};
    }
    CheckedJsonBuilder builder(limits);
    nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    return builder.take();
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
