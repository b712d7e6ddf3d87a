// A command that writes files ends by SIGINT or SIGTERM without leaving its
// temporary files and staging folders behind.
#pragma once

#include <atomic>
#include <csignal>
#include <thread>

namespace kav::bench {

// While it lives, SIGINT and SIGTERM (those not ignored) are held back from
// this thread and every thread started after it and taken by a thread of its
// own, which removes the unfinished outputs (remove_unfinished_outputs) and
// then ends the process by the same signal, as it would have ended without.
// Made before any other thread starts.
class OutputsRemovedOnSignal {
  public:
    OutputsRemovedOnSignal();
    ~OutputsRemovedOnSignal();
    OutputsRemovedOnSignal(const OutputsRemovedOnSignal&) = delete;
    OutputsRemovedOnSignal& operator=(const OutputsRemovedOnSignal&) = delete;

  private:
    void watch();

    sigset_t acted_on_{}; // the signals not ignored
    sigset_t waited_{};   // those and SIGTERM, which wakes the watcher at the end
    sigset_t previous_{};
    std::atomic<bool> stopping_ = false;
    std::thread watcher_;
};

} // namespace kav::bench
