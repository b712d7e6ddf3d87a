// Running a piece of work in a child process of its own, under a time limit,
// so that a crash, a hang or a sanitizer's report inside it becomes a result
// for the caller instead of the caller's end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kav::bench {

struct IsolatedResult {
    enum class End {
        returned,  // the work returned: `text` is its result
        threw,     // the work threw: `text` is the exception's message
        exited,    // the child exited before the work ended: `code` is its status
        signalled, // the child was killed by signal `code`
        crashed,   // an exception the child did not handle ended it (Windows): `code` is its number
        timed_out, // the child ran past the time limit and was killed
    };
    End end = End::returned;
    std::string text; // the result, the message of what was thrown, or the signal's name
    uint32_t code = 0;
    std::string diagnostics; // what the child wrote on standard error (its start, if long)
    double seconds = 0;

    bool completed() const { return end == End::returned; }
    // One line saying how the child ended when the work did not return.
    std::string describe() const;
};

// What a child process is to do. POSIX forks the caller, and the child runs
// `work`. Windows starts programs afresh: the child is the running program
// started with `arguments`, which must call run_isolated_child with the same
// work.
struct IsolatedWork {
    std::function<std::string()> work;
    std::vector<std::string> arguments;
};

// Starts a child for `work` and waits for it at most `limit`. The child's
// standard error is collected; on POSIX its standard output is the caller's.
// The caller must be single-threaded. Throws BenchError when no child can be
// started.
IsolatedResult run_isolated(const IsolatedWork& work, std::chrono::milliseconds limit);

// The child's side on Windows, in the program started with the work's
// arguments: runs `work`, hands its result to the parent through standard
// output and ends the process; an exception the work does not handle ends
// it at once with the exception's number, never with a dialog or a debugger.
[[noreturn]] void run_isolated_child(const std::function<std::string()>& work);

} // namespace kav::bench
