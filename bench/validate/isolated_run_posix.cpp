// Child processes as POSIX makes them: a fork of the caller that runs the
// work and writes its end into a pipe of its own; and a program spawned.
#include "bench/validate/isolated_run.h"
#include "bench/validate/spawned_program.h"

#include "bench/host/error.h"
#include "bench/validate/isolated_run_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

namespace kav::bench {
namespace {

// A pipe's two ends, closed when it goes.
class Pipe {
  public:
    Pipe() {
        if (pipe(ends_.data()) != 0) {
            throw BenchError(std::string("cannot make a pipe to a child process: ") +
                             std::strerror(errno));
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read_end() const { return ends_[0]; }
    int write_end() const { return ends_[1]; }
    void close_read() { close_end(0); }
    void close_write() { close_end(1); }
    // The read end, for the caller to close.
    int release_read() { return std::exchange(ends_[0], -1); }

  private:
    // The -1 marks an end as closed, so the destructor may follow an explicit close. Closing the
    // old number twice could hit a descriptor opened since.
    void close_end(int which) {
        if (ends_[which] >= 0) {
            close(ends_[which]);
            ends_[which] = -1;
        }
    }
    std::array<int, 2> ends_{-1, -1};
};

// A write may take only part of the bytes, so each round drops what was taken and offers the rest.
// An interruption by a signal is tried again; any other failure gives up without a report.
void write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The child's side: runs the work and writes its end, then leaves without
// running the parent's exit handlers.
[[noreturn]] void run_child(const std::function<std::string()>& work, int result_descriptor) {
    const std::string message = child_message(work);
    // _exit does not flush the C streams, so what the work printed would be lost without this.
    std::fflush(nullptr);
    write_all(result_descriptor, message);
    _exit(0);
}

// Appends what is waiting on `descriptor` to `into`, at most `limit` bytes in
// all; false at its end.
bool drain(int descriptor, std::string& into, std::size_t limit) {
    std::array<char, 4096> buffer;
    ssize_t count = read(descriptor, buffer.data(), buffer.size());
    if (count < 0) {
        // Neither an interruption nor an empty pipe is the end: the caller asks again later.
        return errno == EINTR || errno == EAGAIN;
    }
    if (count == 0) {
        return false;
    }
    // Bytes beyond the limit are still read, then dropped, so that a full pipe does not block the
    // child. With a limit of 65536 and 65000 bytes held, a read of 4096 adds 536.
    std::size_t room = limit > into.size() ? limit - into.size() : 0;
    into.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
    return true;
}

} // namespace

// After the fork the child stays in run_child and never returns here. The parent polls both pipes
// until each has ended or the time is up, reaps the child, and decides the end from the timeout,
// the exit status and the message, in that order.
IsolatedResult run_isolated(const IsolatedWork& work, std::chrono::milliseconds limit) {
    Pipe result_pipe;
    Pipe error_pipe;
    // What is buffered is written once, by this process, not again by the child.
    std::cout.flush();
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        throw BenchError(std::string("cannot start a child process: ") + std::strerror(errno));
    }
    if (child == 0) {
        result_pipe.close_read();
        error_pipe.close_read();
        dup2(error_pipe.write_end(), STDERR_FILENO);
        error_pipe.close_write();
        run_child(work.work, result_pipe.write_end());
    }
    // The parent must give up its copies of the write ends: a pipe reports its end only when no
    // process holds one, and the loop below would otherwise run to the limit.
    result_pipe.close_write();
    error_pipe.close_write();

    IsolatedResult result;
    std::string message;
    std::array<pollfd, 2> ends{pollfd{result_pipe.read_end(), POLLIN, 0},
                               pollfd{error_pipe.read_end(), POLLIN, 0}};
    const auto deadline = start + limit;
    bool timed_out = false;
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast cuts fractions off, so 0.6 ms left counts as 0 and as timed out. A negative
        // number must not reach poll, which would take it as no limit.
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        if (poll(ends.data(), ends.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        // A pipe closed with nothing in it may show POLLHUP without POLLIN; the read then gives 0
        // and drain reports the end.
        for (std::size_t index = 0; index < ends.size(); ++index) {
            if (ends[index].fd >= 0 && (ends[index].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                !drain(ends[index].fd, index == 0 ? message : result.diagnostics,
                       index == 0 ? result_limit : diagnostics_limit)) {
                // poll skips a negative descriptor. The pipe itself stays open until its Pipe
                // object goes.
                ends[index].fd = -1;
            }
        }
    }
    // An end still open means the loop was left early, by the timeout or a failed poll. Without
    // the kill, waitpid could wait for a child that never ends.
    if (ends[0].fd >= 0 || ends[1].fd >= 0) {
        kill(child, SIGKILL);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Tested first, because the kill above would otherwise be told as a death by signal. The
    // message is read only after an exit with status 0; work that itself calls exit(0) leaves no
    // message and becomes exited with code 0.
    if (timed_out) {
        result.end = IsolatedResult::End::timed_out;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
               !read_child_message(message, result)) {
        if (WIFSIGNALED(status)) {
            result.end = IsolatedResult::End::signalled;
            result.code = static_cast<uint32_t>(WTERMSIG(status));
            result.text = strsignal(WTERMSIG(status));
        } else {
            result.end = IsolatedResult::End::exited;
            result.code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 0;
        }
    }
    return result;
}

void run_isolated_child(const std::function<std::string()>&) {
    throw BenchError("a child process of this platform is a fork that runs its work itself");
}

SpawnedProgram::SpawnedProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments,
                               std::chrono::milliseconds limit)
    : start_(std::chrono::steady_clock::now()), limit_(limit) {
    Pipe errors;
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // These pointers reach into words, which must not change until the program is spawned.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in the order they are added: the write end has to be copied to standard
    // error before the descriptors above that are closed.
    posix_spawn_file_actions_adddup2(&actions, errors.write_end(), STDERR_FILENO);
    // None of the caller's sockets and files: a connection the caller
    // closes must not stay open in the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const int failure = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error's number instead of setting errno.
    if (failure != 0) {
        throw BenchError("cannot start " + program.string() + ": " + std::strerror(failure));
    }
    errors.close_write();
    // Taken out of the Pipe, whose destructor would close it; from here on this object's
    // destructor does that.
    errors_ = errors.release_read();
    // read_errors reads until nothing is left, which on a blocking pipe would hang while the
    // program runs silently.
    fcntl(errors_, F_SETFL, O_NONBLOCK);
}

// A child_ above 0 has not been reaped yet. After ended() has reaped it the number is -1, since
// the system may give the old one to another process.
SpawnedProgram::~SpawnedProgram() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    close(errors_);
}

void SpawnedProgram::read_errors() {
    std::array<char, 4096> buffer;
    ssize_t count = 0;
    while ((count = read(errors_, buffer.data(), buffer.size())) > 0) {
        const std::size_t room =
            diagnostics_limit - std::min(diagnostics_limit, diagnostics_.size());
        diagnostics_.append(buffer.data(), std::min(room, static_cast<std::size_t>(count)));
    }
}

// Meant to be called again and again: nullopt while the program runs, its result once, then
// nullopt for good. The time limit is applied only here, so a program past it runs on until the
// next call.
std::optional<IsolatedResult> SpawnedProgram::ended() {
    if (child_ <= 0) {
        return std::nullopt;
    }
    // Read on every call, so that a program writing much does not block on a full pipe.
    read_errors();
    int status = 0;
    IsolatedResult result;
    const pid_t reaped = waitpid(child_, &status, WNOHANG);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (reaped == 0) {
        if (std::chrono::steady_clock::now() - start_ < limit_) {
            return std::nullopt;
        }
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.end = IsolatedResult::End::timed_out;
    } else if (WIFSIGNALED(status)) {
        result.end = IsolatedResult::End::signalled;
        result.code = static_cast<uint32_t>(WTERMSIG(status));
        result.text = strsignal(WTERMSIG(status));
    } else {
        result.code = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status)) : 0;
        // A returned end says no more than status 0: standard output went to /dev/null, so text
        // stays empty.
        result.end = result.code == 0 ? IsolatedResult::End::returned : IsolatedResult::End::exited;
    }
    child_ = -1;
    // Its end of the pipe is closed now: the rest of what it wrote is there.
    read_errors();
    result.diagnostics = diagnostics_;
    return result;
}

} // namespace kav::bench
