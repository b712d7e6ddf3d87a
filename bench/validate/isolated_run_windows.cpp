// Child processes as Windows makes them: the running program started afresh
// with the work's arguments, its standard output (the work's end) and
// standard error read through pipes.
#include "bench/validate/isolated_run.h"

#include "bench/host/error.h"
#include "bench/host/platform.h"
#include "bench/validate/isolated_run_protocol.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdio>

namespace kav::bench {
namespace {

// A handle, closed when it goes.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE* out() {
        reset();
        return &handle_;
    }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        handle_ = nullptr;
    }

  private:
    HANDLE handle_ = nullptr;
};

// A pipe whose write end the child inherits.
struct ChildPipe {
    Handle read;
    Handle write;

    ChildPipe() {
        SECURITY_ATTRIBUTES inherited{.nLength = sizeof(SECURITY_ATTRIBUTES),
                                      .lpSecurityDescriptor = nullptr,
                                      .bInheritHandle = TRUE};
        if (!CreatePipe(read.out(), write.out(), &inherited, 0) ||
            !SetHandleInformation(read.get(), HANDLE_FLAG_INHERIT, 0)) {
            throw BenchError("cannot make a pipe to a child process: error " +
                             std::to_string(GetLastError()));
        }
    }
};

// `text` in the system's code page (as the program's arguments came) as UTF-16.
std::wstring wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), converted.data(),
                        length);
    return converted;
}

// One argument quoted so that the C runtime's parser gives it back unchanged:
// backslashes are literal except before a quote, where they and the quote are
// escaped.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(character == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += character;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// Appends what waits in the pipe to `into`, at most `limit` bytes in all (the
// rest is read and dropped, so that the child never blocks); false at its end.
bool drain(HANDLE pipe, std::string& into, std::size_t limit) {
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
            return false; // broken: the child and everything it started are gone
        }
        if (waiting == 0) {
            return true;
        }
        std::array<char, 4096> buffer;
        DWORD count = 0;
        if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
            return false;
        }
        const std::size_t room = limit > into.size() ? limit - into.size() : 0;
        into.append(buffer.data(), std::min<std::size_t>(room, count));
    }
}

LONG WINAPI end_with_exception(EXCEPTION_POINTERS* exception) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

IsolatedResult run_isolated(const IsolatedWork& work, std::chrono::milliseconds limit) {
    ChildPipe result_pipe;
    ChildPipe error_pipe;
    std::wstring command_line = quoted(program_path().wstring());
    for (const std::string& argument : work.arguments) {
        command_line += L" " + quoted(wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = result_pipe.write.get();
    startup.hStdError = error_pipe.write.get();
    PROCESS_INFORMATION process{};
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        throw BenchError("cannot start a child process: error " + std::to_string(GetLastError()));
    }
    Handle child(process.hProcess);
    Handle thread(process.hThread);
    result_pipe.write.reset();
    error_pipe.write.reset();

    IsolatedResult result;
    std::string message;
    const auto deadline = start + limit;
    bool timed_out = false;
    bool result_open = true;
    bool errors_open = true;
    for (;;) {
        result_open = result_open && drain(result_pipe.read.get(), message, result_limit);
        errors_open =
            errors_open && drain(error_pipe.read.get(), result.diagnostics, diagnostics_limit);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            TerminateProcess(child.get(), 1);
            break;
        }
        // Polled: an anonymous pipe cannot be waited on with the process.
        const DWORD wait = static_cast<DWORD>(std::min<long long>(left.count(), 10));
        if (WaitForSingleObject(child.get(), wait) == WAIT_OBJECT_0) {
            drain(result_pipe.read.get(), message, result_limit);
            drain(error_pipe.read.get(), result.diagnostics, diagnostics_limit);
            break;
        }
    }
    WaitForSingleObject(child.get(), INFINITE);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DWORD status = 0;
    GetExitCodeProcess(child.get(), &status);

    if (timed_out) {
        result.end = IsolatedResult::End::timed_out;
    } else if (status != 0 || !read_child_message(message, result)) {
        result.end =
            status >= 0xC0000000 ? IsolatedResult::End::crashed : IsolatedResult::End::exited;
        result.code = status;
    }
    return result;
}

void run_isolated_child(const std::function<std::string()>& work) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(end_with_exception);
    // The message goes out byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string message = child_message(work);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(nullptr);
    ExitProcess(0);
}

} // namespace kav::bench
