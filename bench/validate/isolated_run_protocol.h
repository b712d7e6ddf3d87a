// How a child process hands its work's end to the parent, the same on every
// platform: "R" and the work's result, or "T" and the message of what it
// threw.
#pragma once

#include "bench/validate/isolated_run.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kav::bench {

// Diagnostics beyond this are dropped: a sanitizer report fits, a module
// printing without end does not fill the caller's memory.
inline constexpr std::size_t diagnostics_limit = 64 * 1024;
// A result longer than this is cut: results are lines of figures.
inline constexpr std::size_t result_limit = 1024 * 1024;

// Runs `work` and says how it ended, as the parent reads it.
std::string child_message(const std::function<std::string()>& work);

// Fills `result`'s end and text from what the child handed over; false when
// it handed over nothing of the kind.
bool read_child_message(const std::string& message, IsolatedResult& result);

// What the Windows exception numbered `code` is, or nullptr for one not named.
const char* exception_name(uint32_t code);

} // namespace kav::bench
