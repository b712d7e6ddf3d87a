/*
 * Turns a PanelAction into a short text and back, and carries it out on a Panel. parse_action
 * splits the text at spaces, takes off a closing pointer, checks the number of words and then
 * reads each number within the range set for its field. action_text writes the forms that
 * parse_action reads, so a change to a form belongs in both. perform passes an action's fields to
 * the Panel method for its kind.
 */
#include "bench/host/panel_action.h"

#include "bench/host/error.h"
#include "bench/host/input.h"
#include "bench/host/panel.h"
#include "bench/host/text.h"

#include <charconv>
#include <limits>
#include <vector>

namespace kav::bench {
namespace {

// The words are views into `text`, whose characters must outlive them. A run of spaces separates
// like a single one; a tab does not separate and stays part of its word.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        // find gives npos after the last word, which min turns into the end of the text: in "hold
        // 1" the second word starts at 5 and ends at 6.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// A whole number within `least` to `most`, decimal or "0x" hexadecimal.
int64_t whole(std::string_view text, int64_t least, int64_t most) {
    const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
    const std::string_view digits = hexadecimal ? text.substr(2) : text;
    int64_t value = 0;
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hexadecimal ? 16 : 10);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and only the
    // comparison of `end` refuses it. A number too large for int64_t sets `error`.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        value < least || value > most) {
        throw BenchError(excerpt(text) + " is not a whole number from " + std::to_string(least) +
                         " to " + std::to_string(most));
    }
    return value;
}

// " pointer N" after a press, hold or release by another pointer than 0.
std::string pointer_text(const PanelAction& action) {
    // Pointer 0 is left unwritten because parse_action gives 0 to a text that names no pointer.
    return action.pointer != 0 ? " pointer " + std::to_string(action.pointer) : std::string();
}

} // namespace

std::string action_text(const PanelAction& action) {
    switch (action.kind) {
    case PanelAction::Kind::press:
        return "press " + std::to_string(action.gauge) + " " + std::to_string(action.point.x) +
               " " + std::to_string(action.point.y) + pointer_text(action);
    case PanelAction::Kind::hold:
        return "hold " + std::to_string(action.count) + pointer_text(action);
    case PanelAction::Kind::release:
        return "release" + pointer_text(action);
    case PanelAction::Kind::service:
        return "service " + std::to_string(action.count);
    case PanelAction::Kind::event:
        return "event " + hex(action.event.id) + " " + std::to_string(action.event.value);
    }
    return {};
}

PanelAction parse_action(std::string_view text) {
    constexpr int64_t int32_most = std::numeric_limits<int32_t>::max();
    constexpr int64_t int32_least = std::numeric_limits<int32_t>::min();
    constexpr int64_t uint32_most = std::numeric_limits<uint32_t>::max();
    std::vector<std::string_view> parts = words(text);
    const std::string_view kind = parts.empty() ? std::string_view() : parts.front();
    // Counts the words left once the pointer is taken off, and has to run before parts[1] and
    // later words are read, since indexing a vector checks no bounds.
    auto expect = [&](std::size_t count, const char* form) {
        if (parts.size() != count) {
            throw BenchError(excerpt(text) + " is not \"" + form + "\"");
        }
    };
    // A press, hold or release's "pointer N" at its end, taken off it.
    PanelAction::Pointer pointer = 0;
    const bool pressing = kind == "press" || kind == "hold" || kind == "release";
    // Three words is the shortest text with a pointer, "release pointer 2". "service 3 pointer 2"
    // keeps its four words and then fails the count for a service.
    if (pressing && parts.size() >= 3 && parts[parts.size() - 2] == "pointer") {
        // Starts at 1, so "pointer 0" is refused: that action is written without a pointer.
        pointer = static_cast<PanelAction::Pointer>(whole(parts.back(), 1, int32_most));
        parts.resize(parts.size() - 2);
    }
    if (kind == "press") {
        expect(4, "press GAUGE X Y [pointer N]");
        // Only the number's range is checked, as there is no panel here to compare the gauge with.
        return {.kind = PanelAction::Kind::press,
                .gauge = static_cast<std::size_t>(whole(parts[1], 0, int32_most)),
                .point = {static_cast<int32_t>(whole(parts[2], int32_least, int32_most)),
                          static_cast<int32_t>(whole(parts[3], int32_least, int32_most))},
                .pointer = pointer};
    }
    if (kind == "hold") {
        expect(2, "hold TICKS [pointer N]");
        return {.kind = PanelAction::Kind::hold,
                .count = whole(parts[1], 0, int32_most),
                .pointer = pointer};
    }
    if (kind == "release") {
        expect(1, "release [pointer N]");
        return {.kind = PanelAction::Kind::release, .pointer = pointer};
    }
    if (kind == "service") {
        expect(2, "service ID");
        return {.kind = PanelAction::Kind::service,
                .count = whole(parts[1], int32_least, int32_most)};
    }
    if (kind == "event") {
        expect(3, "event ID VALUE");
        // Both are unsigned 32-bit values: "-1" is refused, while 0xFFFFFFFF or 4294967295 is
        // read.
        return {.kind = PanelAction::Kind::event,
                .event = {.id = static_cast<uint32_t>(whole(parts[1], 0, uint32_most)),
                          .value = static_cast<uint32_t>(whole(parts[2], 0, uint32_most))}};
    }
    throw BenchError(excerpt(text) +
                     " is no action (press GAUGE X Y, hold TICKS, release, each with pointer N "
                     "after it or not, service ID or event ID VALUE)");
}

void perform(Panel& panel, const PanelAction& action) {
    // There is no default case, so a kind added to the enum does nothing here until it gets a case
    // of its own.
    switch (action.kind) {
    case PanelAction::Kind::press:
        panel.press(action.gauge, action.point, action.pointer);
        return;
    case PanelAction::Kind::hold:
        // The count is stored as int64_t; parse_action keeps it from 0 to the int32_t maximum, so
        // its actions lose nothing in this cast.
        panel.hold(static_cast<int>(action.count), action.pointer);
        return;
    case PanelAction::Kind::release:
        panel.release(action.pointer);
        return;
    case PanelAction::Kind::service:
        panel.service(static_cast<int32_t>(action.count));
        return;
    case PanelAction::Kind::event:
        panel.send_event(action.event);
        return;
    }
}

} // namespace kav::bench
