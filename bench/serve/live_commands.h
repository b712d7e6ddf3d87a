// What the page asks of the panel: the commands the server's threads post to
// the panel thread.
#pragma once

#include "bench/host/event_log.h"
#include "bench/host/layout_editing.h"
#include "bench/host/token_dictionary.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kav::bench {

// Which viewer a command comes from: each stream is a viewer of its own,
// numbered from 1 by the hub; 0 is a client with no stream (a script), a
// viewer of its own that no stream's end releases.
using ViewerId = uint64_t;

// The mouse pressed at a point of the panel, in panel pixels: it acts on the
// gauge drawn topmost there. A touch gives half a fingertip's width in panel
// pixels, for the fingertip rule (fingertip.h); the mouse gives none. Presses
// and releases carry when they came, so that a held rectangle repeats for as
// long as it was held, whenever the panel thread takes them.
struct PressCommand {
    double x;
    double y;
    double reach = 0;
    ViewerId viewer = 0;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};
struct ReleaseCommand {
    ViewerId viewer = 0;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};
// A viewer's stream has ended: what it held is released.
struct ViewerGoneCommand {
    ViewerId viewer;
};
// Tokens set before one update; a feed's are its own from then on: the
// simulation no longer recomputes them.
struct SetTokensCommand {
    std::vector<TokenSetting> settings;
    bool feed = false;
};
// Key events sent as if a gauge had sent them.
struct SendEventsCommand {
    std::vector<SentEvent> events;
};
enum class LoopAction { play, pause, step };
struct LoopCommand {
    LoopAction action;
    int count = 1; // updates, for step
};
struct ReloadCommand {};
// The editor's layout, checked as the layout file it would make (the
// parser's refusal, the layout checks' findings) or saved as that file.
struct EditCommand {
    EditedLayout layout{};
    std::string base{}; // the digest of the file's text its lines refer to
    std::optional<double> screen_dpi = std::nullopt;
    bool save = false;
    // Given, on the panel thread, the reply's status and its JSON body.
    std::function<void(int, std::string)> answer{};
};
using LiveCommand = std::variant<PressCommand, ReleaseCommand, ViewerGoneCommand, SetTokensCommand,
                                 SendEventsCommand, LoopCommand, ReloadCommand, EditCommand>;

} // namespace kav::bench
