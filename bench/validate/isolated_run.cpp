/*
 * Turns the end of a piece of work into one tagged string and back again, and puts an
 * IsolatedResult into words. The child's side calls child_message, the string crosses a pipe, and
 * the parent's side gives it to read_child_message, which sets the end and the text. The first
 * character alone is the tag, so the text after it may hold anything, even nothing.
 */
#include "bench/validate/isolated_run.h"

#include "bench/validate/isolated_run_protocol.h"

#include <cstdio>
#include <exception>

namespace kav::bench {

std::string child_message(const std::function<std::string()>& work) {
    // Appended, not added: GCC 12 warns of an overlap that is none in "R" + text.
    std::string message;
    try {
        const std::string result = work();
        message.append("R").append(result);
    } catch (const std::exception& error) {
        message.append("T").append(error.what());
    } catch (...) {
        // The leading T is the tag again: the parent reads "an exception of unknown type".
        message = "Tan exception of unknown type";
    }
    return message;
}

bool read_child_message(const std::string& message, IsolatedResult& result) {
    // A child that died before it wrote leaves an empty message; result is then untouched.
    if (message.empty() || (message[0] != 'R' && message[0] != 'T')) {
        return false;
    }
    result.end = message[0] == 'R' ? IsolatedResult::End::returned : IsolatedResult::End::threw;
    result.text = message.substr(1);
    return true;
}

std::string IsolatedResult::describe() const {
    switch (end) {
    case End::returned:
        return "returned";
    case End::threw:
        return text;
    case End::exited:
        return "the child process exited with status " + std::to_string(code) +
               " before the check ended";
    case End::signalled:
        return "the child process was killed by signal " + std::to_string(code) + " (" + text + ")";
    case End::crashed: {
        char number[16];
        // 0x, eight digits and the final zero take 11 of the 16 characters: 3221225477 becomes
        // 0xC0000005.
        std::snprintf(number, sizeof number, "0x%08X", code);
        const char* name = exception_name(code);
        return std::string("the child process ended with exception ") + number +
               (name != nullptr ? std::string(" (") + name + ")" : std::string());
    }
    case End::timed_out:
        return "the child process ran past its time limit and was killed";
    }
    return "unknown end";
}

const char* exception_name(uint32_t code) {
    switch (code) {
    case 0xC0000005:
        return "an access violation";
    case 0xC000001D:
        return "an illegal instruction";
    case 0xC0000094:
        return "an integer division by zero";
    case 0xC00000FD:
        return "a stack overflow";
    case 0xC0000409:
        return "a stack buffer overrun or a fast fail";
    }
    return nullptr;
}

} // namespace kav::bench
