// What a panel is asked to do from outside the module, between its updates:
// the mouse on a gauge, a service id, a key event sent from outside (a
// hardware switch, a script). A session is replayed by doing the same again
// before the same updates; each is written as a short text in a recording.
#pragma once

#include "bench/host/event_log.h"
#include "model/element.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kav::bench {

class Panel;

struct PanelAction {
    enum class Kind { press, hold, release, service, event };
    // Who presses, holds and releases: each pointer holds a press of its own
    // (Panel::press); 0 is a scenario's.
    using Pointer = uint64_t;
    Kind kind;
    std::size_t gauge = 0; // press: the instance
    Point point{};         // press: in the gauge's background pixels
    int64_t count = 0;     // hold: the ticks; service: the id
    SentEvent event{};     // event
    Pointer pointer = 0;   // press, hold, release
    bool operator==(const PanelAction& other) const {
        return kind == other.kind && gauge == other.gauge && point.x == other.point.x &&
               point.y == other.point.y && count == other.count && event == other.event &&
               pointer == other.pointer;
    }
};

// "press 3 872 111", "hold 1", "release", "service 3", "event 0x1038E 1";
// a press, hold or release by another pointer than 0 names it after the rest,
// "press 3 872 111 pointer 2", "hold 1 pointer 2", "release pointer 2".
std::string action_text(const PanelAction& action);
// The action a text names. Throws BenchError with the fault alone.
PanelAction parse_action(std::string_view text);

// Does the action on the panel, as the panel's own methods do it.
void perform(Panel& panel, const PanelAction& action);

} // namespace kav::bench
