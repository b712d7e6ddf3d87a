// A program run in a child process of its own, watched without waiting: the
// caller looks in on it now and then. It is started with posix_spawn, so a
// process of many threads may start one; it gets no descriptor of the
// caller's but its standard error, which is collected, and its standard
// output is thrown away. POSIX only.
#pragma once

#include "bench/validate/isolated_run.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

class SpawnedProgram {
  public:
    // Throws BenchError when it cannot be started.
    SpawnedProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   std::chrono::milliseconds limit);
    // Killed, if it is still running.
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
