// What the page asks of the panel: the commands the server's threads post to
// the panel thread.
#pragma once

#include "bench/host/token_dictionary.h"

#include <variant>
#include <vector>

namespace kav::bench {

// The mouse pressed at a point of the panel, in panel pixels: it acts on the
// gauge drawn topmost there.
struct PressCommand {
    double x;
    double y;
};
struct ReleaseCommand {};
struct SetTokensCommand {
    std::vector<TokenSetting> settings;
};
enum class LoopAction { play, pause, step };
struct LoopCommand {
    LoopAction action;
    int count = 1; // updates, for step
};
struct ReloadCommand {};
using LiveCommand =
    std::variant<PressCommand, ReleaseCommand, SetTokensCommand, LoopCommand, ReloadCommand>;

} // namespace kav::bench
