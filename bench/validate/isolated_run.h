// Running a piece of work in a child process of its own, under a time limit,
// so that a crash, a hang or a sanitizer's report inside it becomes a result
// for the caller instead of the caller's end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A program run in a child process of its own, watched without waiting: the
// caller looks in on it now and then. It is started with posix_spawn, so a
// process of many threads may start one; it gets no descriptor of the
// caller's but its standard error, which is collected, and its standard
// output is thrown away. Still running when this goes, it is killed.
class SpawnedProgram {
  public:
    // Throws BenchError when it cannot be started.
    SpawnedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds limit);
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    // How it ended: `returned` for exit status 0, else `exited` with its
    // status, `signalled`, or `timed_out` once it has run past the limit
    // (it is killed then). Nothing while it runs.
    std::optional<IsolatedResult> ended();

  private:
    void read_errors();

    pid_t child_ = -1;
    int errors_ = -1; // the read end of its standard error
    std::string diagnostics_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds limit_;
};

} // namespace kav::bench
