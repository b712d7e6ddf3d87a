/*
 * Starts a program with fork and exec, its standard output on a pipe, and reads the pipe up to the
 * first line break to learn the address and port it serves on. The child's process id is the state
 * the methods share: stop() sends the signal, collects the exit and sets the id to -1, so that the
 * destructor kills only a child not yet collected. The processor time comes from the child's entry
 * in /proc, so it is read while the child is there.
 */
#include "tests/http/served_process.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kav::bench {

ServedProcess::ServedProcess(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& temporary) {
    std::vector<std::string> words{"kavbench"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // These pointers go into the strings of `words`, which must not change or go away before the
    // exec.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The environment made before the fork: the child only execs.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        // An inherited TMPDIR is left out when a folder is given, since with two entries a lookup
        // could find the old one.
        if (temporary.empty() || !std::string_view(*variable).starts_with("TMPDIR=")) {
            environment.emplace_back(*variable);
        }
    }
    if (!temporary.empty()) {
        environment.push_back("TMPDIR=" + temporary.string());
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("no pipe for kavbench serve");
    }
    child_ = fork();
    if (child_ == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        close(output[1]);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when the exec failed. _exit() skips the exit handlers and buffers copied
        // from the parent, and the closing pipe ends the parent's read.
        _exit(127);
    }
    // While the parent held this end open, a child that died silently would leave the read below
    // waiting for ever.
    close(output[1]);
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n') {
        address_ += c;
    }
    close(output[0]);
    const std::size_t colon = address_.rfind(':');
    if (child_ < 0 || !address_.starts_with("http://") || colon == std::string::npos) {
        throw std::runtime_error("kavbench serve printed no address: \"" + address_ + "\"");
    }
    port_ = std::atoi(address_.c_str() + colon + 1);
}

ServedProcess::~ServedProcess() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

ServedProcess::Stop ServedProcess::stop(int signal, std::chrono::milliseconds timeout) {
    Stop stop;
    const auto asked = std::chrono::steady_clock::now();
    kill(child_, signal);
    int status = 0;
    // 0 means still running. Looking every 5 ms makes `seconds` late by about that much at most,
    // besides scheduling.
    while (waitpid(child_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - asked > timeout) {
            kill(child_, SIGKILL);
            waitpid(child_, &status, 0);
            child_ = -1;
            // `stop` still holds its defaults, so a child killed for being late shows exited false
            // and 0 seconds.
            return stop;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The id has been collected and the system may give it to another process, which the
    // destructor must not kill.
    child_ = -1;
    stop.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    stop.exited = WIFEXITED(status);
    // A child ended by a signal has no exit status: exited stays false and status -1, though
    // `seconds` is set.
    stop.status = stop.exited ? WEXITSTATUS(status) : -1;
    return stop;
}

double ServedProcess::processor_seconds() const {
    std::ifstream file("/proc/" + std::to_string(child_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    // The program's name, in parentheses, may itself hold spaces or parentheses, so counting
    // starts after the last ')' and its space, at field 3.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14 || index == 15) { // utime, stime
            ticks += std::stod(field);
        }
    }
    // The fields count clock ticks: at 100 a second, 150 and 50 ticks make 2 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace kav::bench
