// kavbench serve in a child process of its own, for the tests and
// benchmarks that run it as a user does: started, its address read from the
// one line it prints, stopped by a signal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

class ServedProcess {
  public:
    // Runs `program` (kavbench) with `arguments`, the system's temporary
    // folder `temporary` when one is given, and waits for its first line.
    // Throws std::runtime_error when it prints no address.
    ServedProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& temporary = {});
    // Killed, if it is still running.
    ~ServedProcess();
    ServedProcess(const ServedProcess&) = delete;
    ServedProcess& operator=(const ServedProcess&) = delete;

    const std::string& address() const { return address_; } // its first line
    int port() const { return port_; }

    struct Stop {
        bool exited = false; // within the time given, else it was killed
        int status = -1;     // its exit status, when it exited
        double seconds = 0;  // from the signal to its exit
    };
    // Sends `signal` and waits up to `timeout` for it to exit.
    Stop stop(int signal, std::chrono::milliseconds timeout);

    // Seconds of processor time it has used so far.
    double processor_seconds() const;

  private:
    pid_t child_ = -1;
    std::string address_;
    int port_ = 0;
};

} // namespace kav::bench
