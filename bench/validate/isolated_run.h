// Running a piece of work in a child process of its own, under a time limit,
// so that a crash, a hang or a sanitizer's report inside it becomes a result
// for the caller instead of the caller's end.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kav::bench {

struct IsolatedResult {
    enum class End {
        returned,  // the work returned: `text` is its result
        threw,     // the work threw: `text` is the exception's message
        exited,    // the child exited before the work ended: `code` is its status
        signalled, // the child was killed by signal `code`
        timed_out, // the child ran past the time limit and was killed
    };
    End end = End::returned;
    std::string text;
    int code = 0;
    std::string diagnostics; // what the child wrote on standard error (its start, if long)
    double seconds = 0;

    bool completed() const { return end == End::returned; }
    // One line saying how the child ended when the work did not return.
    std::string describe() const;
};

// Forks, runs `work` in the child and waits for it at most `limit`. The
// child's standard error is collected; its standard output is the caller's.
// The caller must be single-threaded. Throws BenchError when no child can be
// started.
IsolatedResult run_isolated(const std::function<std::string()>& work,
                            std::chrono::milliseconds limit);

} // namespace kav::bench
