/*
 * Runs the examples of a markdown document as shell commands and gathers, as lines of text, what
 * did not go as the document shows. The text is cut into fenced blocks, which one DocumentRun
 * takes in document order, inside a temporary folder that holds a copy of the docs. The blocks
 * share state: the files written so far, the last command with its output, the port replacements
 * and at most one running server, so their order matters. A command runs as a ShellCommand in its
 * own process group, and what it prints is compared with the lines shown through output_matches,
 * where `...` is a wildcard.
 */
#include "markdown_examples.h"

#include "command_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace kav::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A newline at the very end adds no empty line, so "a\nb\n" and "a\nb" both give two lines, and an
// empty text gives none.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The '\r' is stripped too, so a line that ended in CRLF compares equal to one that ended in LF.
std::string without_trailing_spaces(std::string line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : without_trailing_spaces(text.substr(first));
}

// Whether `line` is what `shown` shows, `...` standing for any characters.
bool line_matches(const std::string& shown, const std::string& line) {
    // The text after the first `...` is matched by a recursive call, so a line may hold several.
    // "took ... ms" against "took 12 ms" leaves " ms" to match, which succeeds at position 7.
    const std::size_t wildcard = shown.find("...");
    if (wildcard == std::string::npos) {
        return shown == line;
    }
    const std::string before = shown.substr(0, wildcard);
    const std::string after = shown.substr(wildcard + 3);
    if (!line.starts_with(before)) {
        return false;
    }
    // The end of the line is a position to try as well: "done..." matches "done", with `...`
    // standing for nothing.
    for (std::size_t at = before.size(); at <= line.size(); ++at) {
        if (line_matches(after, line.substr(at))) {
            return true;
        }
    }
    return false;
}

std::string replaced(std::string text,
                     const std::vector<std::pair<std::string, std::string>>& all) {
    // The pairs are applied in order, each to the result of the ones before it.
    for (const auto& [from, to] : all) {
        // The search goes on behind the text just put in, so a `to` that contains its `from` is
        // not replaced again. `from` must not be empty, as an empty one is found everywhere and
        // the loop would not end.
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A port no one listens on now, as the system picks one.
int free_port() {
    // The address keeps port 0, which asks the system to choose a port at bind; getsockname then
    // tells which one it was.
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_fd < 0 || bind(socket_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error(std::string("no free port: ") + std::strerror(errno));
    }
    // The socket has to give the port up here, or the server started next could not bind it.
    close(socket_fd);
    return ntohs(address.sin_port);
}

// A shell command in a process group of its own, as a terminal runs one, its
// standard output and error read together.
class ShellCommand {
  public:
    ShellCommand(const std::string& command, const std::filesystem::path& folder,
                 const std::filesystem::path& programs) {
        // The child writes into ends[1], and the parent reads from ends[0].
        int ends[2];
        if (pipe(ends) != 0) {
            throw std::runtime_error(std::string("no pipe: ") + std::strerror(errno));
        }
        output_fd_ = ends[0];
        std::vector<std::string> environment;
        // The inherited PATH and LSAN_OPTIONS are left out because they are added anew below; two
        // entries of one name would leave it to the reader which of them counts.
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view text(*variable);
            if (!text.starts_with("PATH=") && !text.starts_with("LSAN_OPTIONS=")) {
                environment.emplace_back(text);
            }
        }
        const char* path = std::getenv("PATH");
        // The programs' folder comes first, so a command finds the programs there before any
        // installed ones of the same name.
        environment.push_back("PATH=" + programs.string() + ":" + (path ? path : "/usr/bin:/bin"));
        // The leak checker's list of the leaks it was told to ignore stays its own.
        environment.emplace_back("LSAN_OPTIONS=print_suppressions=0");
        // These pointers lead into the strings of `environment`, which must therefore not grow or
        // go away before posix_spawn has returned.
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        // posix_spawn takes argv as pointers to non-const char, so the words are kept in strings
        // of their own.
        std::string shell = "/bin/sh";
        std::string flag = "-c";
        std::string text = command;
        char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};

        // The actions run in the child in the order they are added: the write end has to be
        // duplicated onto output and error before it is closed.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        // With the duplicates in place this descriptor is surplus, and one left open in a child
        // would keep the pipe from reaching its end.
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        // A command that reads its input sees the end of it at once instead of waiting for someone
        // to type.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The folder changes in the child alone; the test process keeps its own working directory.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 means a new group numbered like the child itself. Every kill(-child_, ...) here
        // relies on that to reach the shell and what it started; without it the child would stay
        // in the test's own group.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // posix_spawn returns its error number, which is why strerror below is given `failed` and
        // not errno.
        const int failed =
            posix_spawn(&child_, shell.c_str(), &actions, &attributes, argv, envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        // As long as the parent held a write end too, reading would never come to the end of the
        // output.
        close(ends[1]);
        if (failed != 0) {
            // The destructor does not run for an object whose constructor throws, so the read end
            // is closed here.
            close(output_fd_);
            throw std::runtime_error("cannot start /bin/sh: " + std::string(std::strerror(failed)));
        }
    }

    ~ShellCommand() {
        // finish sets child_ to -1 once the exit is collected. A child still there, as when an
        // exception cut the run short, is killed with its group and collected so that no zombie
        // stays.
        if (child_ > 0) {
            kill(-child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        close(output_fd_);
    }
    ShellCommand(const ShellCommand&) = delete;
    ShellCommand& operator=(const ShellCommand&) = delete;

    // Reads what it writes until `enough` says so of all it wrote, it closes
    // its output, or the deadline; returns whether `enough` said so.
    template <class Enough> bool read_until(const Enough& enough, Clock::time_point deadline) {
        // `enough` is asked about the whole output so far, and before the first read: if it
        // already holds for an empty output, nothing is read.
        while (!enough(output_)) {
            if (!read_some(deadline)) {
                return enough(output_);
            }
        }
        return true;
    }

    // Reads to the end and waits for it to exit, until the deadline (past
    // it, it is killed); then whatever it left running in its group is
    // killed, before its own exit is collected so that the group's number
    // stays its own. How it ended: "" for exit status 0, else in words.
    std::string finish(Clock::time_point deadline) {
        // The output is drained before the wait, since a command that filled the pipe would block
        // in its write and never exit. The end comes when the last holder of the write end is
        // gone, so a background process that keeps the output open makes this last until the
        // deadline, even though the shell itself exited in time.
        while (read_some(deadline)) {
        }
        bool in_time = true;
        // WNOHANG makes this a poll, and si_pid stays 0 while the child runs, hence the zeroed
        // `ended` for each round. WNOWAIT leaves the exit uncollected, so the process number
        // cannot be given to another process before the kill below.
        for (siginfo_t ended{};
             waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
             ended.si_pid == 0;
             ended = {}) {
            if (Clock::now() > deadline) {
                in_time = false;
                break;
            }
            usleep(10'000);
        }
        // For a command that is late this ends the command itself; for one that has exited it
        // reaches what is left in the group and does not change the exit status.
        kill(-child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
        // From here on there is no group to signal, so interrupt must not be called after finish.
        child_ = -1;
        if (!in_time) {
            return "it did not end in time and was killed";
        }
        if (WIFEXITED(status)) {
            // Set for a normal exit alone: after a signal or a kill at the deadline it stays -1,
            // which tells run_command that the command did not fail by its own exit status.
            exit_status_ = WEXITSTATUS(status);
            return exit_status_ == 0 ? "" : "it exited with status " + std::to_string(exit_status_);
        }
        return "it was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    }

    // Ctrl-C, to the whole group, as a terminal sends it.
    void interrupt() const { kill(-child_, SIGINT); }

    const std::string& output() const { return output_; }
    int exit_status() const { return exit_status_; }

  private:
    // False at the end of its output or at the deadline.
    bool read_some(Clock::time_point deadline) {
        // The cast drops fractions, so less than a millisecond left counts as the deadline passed.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd ready{.fd = output_fd_, .events = POLLIN, .revents = 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[4096];
        // poll also reports a pipe whose writers are gone; read then returns 0, the end of the
        // output.
        const ssize_t count = read(output_fd_, chunk, sizeof chunk);
        if (count <= 0) {
            return false;
        }
        output_.append(chunk, static_cast<std::size_t>(count));
        return true;
    }

    pid_t child_ = -1;
    int output_fd_ = -1;
    std::string output_;
    int exit_status_ = -1;
};

// A command as a block gives it: its text, and its line in the document.
struct Command {
    int line;
    std::string text;
    std::vector<std::string> shown{}; // its output, as a console block shows it
    std::vector<int> shown_lines{};   // the document's line of each
};

// The commands of a sh block, each line (a trailing backslash continuing it)
// that is not blank or a comment.
std::vector<Command> script_commands(const FencedBlock& block) {
    // `kavbench render \` followed by `  -o a.png` becomes the one command `kavbench render -o
    // a.png`, which keeps the line number of its first line.
    std::vector<Command> commands;
    bool continued = false;
    for (std::size_t index = 0; index < block.lines.size(); ++index) {
        std::string line = trimmed(block.lines[index]);
        const bool continues = line.ends_with("\\");
        if (continues) {
            line = without_trailing_spaces(line.substr(0, line.size() - 1));
        }
        // A continuing line is joined whatever it holds, so the tests for a blank line or a
        // comment apply to the first line of a command.
        if (continued) {
            commands.back().text += " " + line;
        } else if (!line.empty() && !line.starts_with("#")) {
            // block.line is the line of the opening fence, so the content at index 0 stands one
            // line below it.
            commands.push_back({block.line + 1 + static_cast<int>(index), line});
        }
        // Before the first command there is nothing to join to, and back() of an empty vector
        // would be undefined.
        continued = continues && !commands.empty();
    }
    return commands;
}

// The `$ COMMAND` lines of a console block, each with the output under it.
std::vector<Command> session_commands(const FencedBlock& block) {
    std::vector<Command> commands;
    bool continued = false;
    for (std::size_t index = 0; index < block.lines.size(); ++index) {
        const std::string& line = block.lines[index];
        const int line_number = block.line + 1 + static_cast<int>(index);
        // `continued` comes first, so the line after a backslash belongs to the command even if it
        // looks like output or starts with `$ `.
        if (continued || line.starts_with("$ ")) {
            std::string text = without_trailing_spaces(continued ? trimmed(line) : line.substr(2));
            const bool continues = text.ends_with("\\");
            if (continues) {
                text = without_trailing_spaces(text.substr(0, text.size() - 1));
            }
            if (continued) {
                commands.back().text += " " + text;
            } else {
                commands.push_back({line_number, text});
            }
            continued = continues;
        } else if (!commands.empty()) {
            // Lines above the first `$ ` belong to no command and are dropped. shown and
            // shown_lines grow together, since output_fault uses one index for both.
            commands.back().shown.push_back(line);
            commands.back().shown_lines.push_back(line_number);
        }
    }
    return commands;
}

// The lines of output shown and the output a command printed, for a fault.
std::string output_fault(const Command& command, const std::string& output,
                         const std::string& what) {
    // Matching again tells how many shown lines could be matched. With three shown and just the
    // first two printed, `first` is 2 and the fault names the third; if all were matched, the
    // output must go on past them.
    std::size_t first = 0;
    output_matches(command.shown, output, &first);
    std::ostringstream fault;
    fault << what << ": `" << command.text << "` printed ";
    if (first < command.shown.size()) {
        fault << "nothing the output shown has from its line " << command.shown_lines[first]
              << " on (\"" << command.shown[first] << "\")";
    } else {
        fault << "more than the output shown";
    }
    const std::vector<std::string> lines = split_lines(output);
    fault << "; it printed " << lines.size() << (lines.size() == 1 ? " line:" : " lines:");
    constexpr std::size_t shown_at_most = 40;
    for (std::size_t index = 0; index < std::min(lines.size(), shown_at_most); ++index) {
        fault << "\n    " << lines[index];
    }
    if (lines.size() > shown_at_most) {
        fault << "\n    ...";
    }
    return fault.str();
}

// The words a block's info string may hold after its language, besides
// file=NAME and skip.
constexpr std::string_view known_words[] = {"scenario", "layout", "output", "server", "fails"};

// One document's run: its folder, the server it left running, the output of
// the example before, and the faults found.
class DocumentRun {
  public:
    // The settings are kept by reference and must outlive the run. The docs are copied, so a
    // command that writes into them leaves the originals as they were.
    DocumentRun(std::string name, const ExampleSettings& settings)
        : name_(std::move(name)), settings_(settings) {
        std::filesystem::copy(settings.docs, folder_.path() / "docs",
                              std::filesystem::copy_options::recursive);
    }

    // Needed when an exception leaves the run before faults() is called; the server is stopped
    // while the folder it runs in still exists.
    ~DocumentRun() { stop_server(); }

    void run(const FencedBlock& block) {
        // The words are looked at from left to right before anything is written or run: an unknown
        // word ahead of `skip` is a fault, one behind it is not.
        for (const std::string& word : block.words) {
            if (word == "skip") {
                return; // the words after it say why
            }
            if (std::ranges::find(known_words, word) == std::end(known_words) &&
                !word.starts_with("file=")) {
                fault(block.line, "an unknown word \"" + word + "\" after the language");
                return;
            }
        }
        // The file is written before the kind of block is decided, so a block with file=NAME can
        // be saved and also run, and later examples can use the file by its name.
        const std::string file = block.file_name();
        if (!file.empty()) {
            std::ofstream written(folder_.path() / file, std::ios::binary);
            for (const std::string& line : block.lines) {
                written << line << '\n';
            }
        }
        if (block.has("output")) {
            check_output(block);
        } else if (block.has("scenario") || block.has("layout")) {
            run_file(block, file);
        } else if (block.language == "sh") {
            // Each command gets a new shell: a `cd` or a variable does not carry over to the next
            // line, while files in the folder do. A command that fails does not stop those after
            // it.
            for (const Command& command : script_commands(block)) {
                run_command(command, block.has("fails"));
            }
        } else if (block.language == "console" && block.has("server")) {
            start_server(block);
        } else if (block.language == "console") {
            for (const Command& command : session_commands(block)) {
                run_command(command, block.has("fails"));
            }
        } else if (block.language != "text" && file.empty()) {
            // A `text` block is there to be read and a block with file=NAME has already been
            // saved, so neither needs anything further; the rest must say what they are, or a
            // mistyped example would go unchecked unnoticed.
            fault(block.line, "a block of " +
                                  (block.language.empty() ? std::string("no language")
                                                          : "language " + block.language) +
                                  " that says neither what it is nor that it is only shown "
                                  "(text, sh, console, scenario, layout, output, file=NAME, "
                                  "skip: tests/markdown_examples.h)");
        }
    }

    // The server is stopped first because its exit can add a fault, so this is to be called after
    // the last block.
    std::vector<std::string> faults() {
        stop_server();
        return faults_;
    }

  private:
    void fault(int line, const std::string& what) {
        faults_.push_back(name_ + ":" + std::to_string(line) + ": " + what);
    }

    // A scenario run, or a layout drawn, from its file.
    void run_file(const FencedBlock& block, std::string file) {
        const bool scenario = block.has("scenario");
        if (file.empty()) {
            file = "example-" + std::to_string(block.line) + (scenario ? ".json" : ".panel");
            std::ofstream written(folder_.path() / file, std::ios::binary);
            for (const std::string& line : block.lines) {
                written << line << '\n';
            }
        }
        const std::string command =
            scenario ? "kavbench run " + file
                     : "kavbench render --panel " + file + " -o " + file + ".png";
        // The Command carries no shown lines, so the exit status is checked here and the output is
        // left to an output block that may follow.
        run_command({block.line, command}, false);
    }

    // Runs a command; a console block's is held to the output shown.
    void run_command(const Command& given, bool fails) {
        Command command = given;
        // Command and expected output get the same port replacements, so an example that names the
        // server's documented port reaches the port really used and still matches.
        command.text = replaced(command.text, ports_);
        for (std::string& line : command.shown) {
            line = replaced(line, ports_);
        }
        ShellCommand shell(command.text, folder_.path(), settings_.programs);
        const std::string ended = shell.finish(Clock::now() + settings_.command_limit);
        // Kept before the checks, so an output block that follows is compared with this command
        // even if it is found at fault.
        last_output_ = shell.output();
        last_command_ = command.text;
        // Where failure is expected the exit status must be above 0. Both 0 and -1, the latter for
        // a command killed or ended by a signal, are faults.
        if (fails ? shell.exit_status() <= 0 : !ended.empty()) {
            fault(command.line,
                  "`" + command.text + "`: " +
                      (fails && ended.empty() ? "it exited with 0 where it should fail" : ended) +
                      "; it printed:\n" + shell.output());
            return;
        }
        // A command with no output shown may print anything.
        if (!command.shown.empty() && !output_matches(command.shown, shell.output())) {
            fault(command.line, output_fault(command, shell.output(), "the output shown differs"));
        }
    }

    void check_output(const FencedBlock& block) {
        // What is compared is the last command run, so after a block of several commands it is the
        // last one's output. Starting a server does not change it, and several output blocks may
        // check the same command.
        if (last_command_.empty()) {
            fault(block.line, "an output with no example before it");
            return;
        }
        Command command{block.line, last_command_};
        for (std::size_t index = 0; index < block.lines.size(); ++index) {
            command.shown.push_back(replaced(block.lines[index], ports_));
            command.shown_lines.push_back(block.line + 1 + static_cast<int>(index));
        }
        if (!output_matches(command.shown, last_output_)) {
            fault(block.line, output_fault(command, last_output_, "the output shown differs"));
        }
    }

    void start_server(const FencedBlock& block) {
        std::vector<Command> commands = session_commands(block);
        if (commands.size() != 1 || server_) {
            fault(block.line, "a server block runs one command, with no other server running");
            return;
        }
        Command& command = commands.front();
        const std::string option = "--port ";
        if (const std::size_t at = command.text.find(option); at != std::string::npos) {
            // If the port is the last word, find gives npos and the length comes out larger than
            // what is left, so substr takes the rest of the text.
            const std::string port =
                command.text.substr(at + option.size(), command.text.find(' ', at + option.size()) -
                                                            at - option.size());
            const std::string picked = std::to_string(free_port());
            // With 41234 picked, "--port 8080" becomes "--port 41234" and ":8080" becomes
            // ":41234". The option and the colon keep a bare 8080 elsewhere from being changed.
            // The pairs stay for the rest of the document, whose later commands talk to this
            // server.
            ports_.emplace_back(option + port, option + picked);
            ports_.emplace_back(":" + port, ":" + picked);
        }
        command.text = replaced(command.text, ports_);
        for (std::string& line : command.shown) {
            line = replaced(line, ports_);
        }
        server_line_ = block.line;
        server_command_ = command.text;
        // exec puts the server in the shell's place, so the exit status collected at the stop is
        // the server's own and not that of a shell around it.
        server_ = std::make_unique<ShellCommand>("exec " + command.text, folder_.path(),
                                                 settings_.programs);
        // The shown lines must match everything printed so far, not just a part of it, so a server
        // that prints more needs a `...` line. With no lines shown, it counts as started at once.
        const bool shown = server_->read_until(
            [&](const std::string& output) { return output_matches(command.shown, output); },
            Clock::now() + settings_.command_limit);
        if (!shown) {
            fault(block.line,
                  output_fault(command, server_->output(), "the server's output shown never came"));
            // Stopped at once, so the examples that follow do not run beside it and another server
            // block may start its own.
            stop_server();
        }
    }

    // Ctrl-C to the server left running; it must exit with 0.
    void stop_server() {
        if (!server_) {
            return;
        }
        // The interrupt has to come before finish, which waits for the exit and then gives up the
        // process group.
        server_->interrupt();
        const std::string ended = server_->finish(Clock::now() + std::chrono::seconds(30));
        if (!ended.empty()) {
            fault(server_line_, "`" + server_command_ + "`, stopped with Ctrl-C: " + ended +
                                    "; it printed:\n" + server_->output());
        }
        // With the pointer empty, a second call, as from the destructor after faults(), does
        // nothing.
        server_.reset();
    }

    std::string name_;
    const ExampleSettings& settings_;
    TemporaryDirectory folder_;
    std::vector<std::string> faults_;
    // "--port 8080" and ":8080" to the port picked
    std::vector<std::pair<std::string, std::string>> ports_;
    std::string last_command_;
    std::string last_output_;
    std::unique_ptr<ShellCommand> server_;
    int server_line_ = 0;
    std::string server_command_;
};

} // namespace

bool FencedBlock::has(const std::string& word) const {
    return std::ranges::find(words, word) != words.end();
}

// The first file= word counts; "" stands for none, which the callers take as a block without a
// name.
std::string FencedBlock::file_name() const {
    for (const std::string& word : words) {
        if (word.starts_with("file=")) {
            return word.substr(5);
        }
    }
    return "";
}

std::vector<FencedBlock> fenced_blocks(const std::string& markdown) {
    std::vector<FencedBlock> blocks;
    const std::vector<std::string> lines = split_lines(markdown);
    std::optional<FencedBlock> open;
    std::string fence;
    std::size_t indent = 0;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        const std::size_t first = line.find_first_not_of(' ');
        const std::string text = first == std::string::npos ? "" : line.substr(first);
        // Up to three spaces may stand before a fence; with four, markdown takes the line as
        // indented code.
        const bool fence_line = first != std::string::npos && first < 4 &&
                                (text.starts_with("```") || text.starts_with("~~~"));
        if (open) {
            // The closing fence must be at least as long as the opening one, of the same character
            // and with nothing but blanks behind it. Inside a block opened by four backticks, a
            // line of three is therefore content, as is "```sh" inside one opened by three.
            if (fence_line && text.starts_with(fence) &&
                trimmed(text).find_first_not_of(fence[0]) == std::string::npos) {
                blocks.push_back(*open);
                open.reset();
                continue;
            }
            // At most the indent of the opening fence is taken off: with an indent of 2, four
            // leading spaces become two, and a line with one space loses just that one.
            std::size_t taken = 0;
            while (taken < indent && taken < line.size() && line[taken] == ' ') {
                ++taken;
            }
            open->lines.push_back(line.substr(taken));
            continue;
        }
        if (!fence_line) {
            continue;
        }
        // npos when the line is nothing but the fence; substr then takes all of it, and there are
        // no words to read.
        const std::size_t length = text.find_first_not_of(text[0]);
        fence = text.substr(0, length);
        indent = first;
        open = FencedBlock{.line = static_cast<int>(index) + 1};
        std::istringstream words(length == std::string::npos ? "" : text.substr(length));
        // The first word is the language, which stays empty for a bare fence; the words after it
        // go to `words`.
        words >> open->language;
        for (std::string word; words >> word;) {
            open->words.push_back(word);
        }
    }
    return blocks;
}

bool output_matches(const std::vector<std::string>& shown, const std::string& output,
                    std::size_t* first_unmatched) {
    std::vector<std::string> expected;
    for (const std::string& line : shown) {
        // Blanks at the end of a line, and below also empty lines at the end, are dropped on both
        // sides, since they cannot be seen in the document.
        expected.push_back(without_trailing_spaces(line));
    }
    std::vector<std::string> actual;
    for (const std::string& line : split_lines(output)) {
        actual.push_back(without_trailing_spaces(line));
    }
    while (!expected.empty() && expected.back().empty()) {
        expected.pop_back();
    }
    while (!actual.empty() && actual.back().empty()) {
        actual.pop_back();
    }
    // reached[e][a]: the first e shown lines can match the first a printed.
    std::vector<std::vector<bool>> reached(expected.size() + 1,
                                           std::vector<bool>(actual.size() + 1, false));
    reached[0][0] = true;
    std::size_t furthest = 0;
    // A state marks states of row e + 1 alone, so row e is complete when the loop comes to it.
    // Shown "a", "...", "c" against printed "a", "b", "c": [1][1] is reached, then [2][1] to
    // [2][3], and from [2][2] the "c" leads to [3][3], a match.
    for (std::size_t e = 0; e <= expected.size(); ++e) {
        for (std::size_t a = 0; a <= actual.size(); ++a) {
            if (!reached[e][a]) {
                continue;
            }
            // The largest number of shown lines matched from the start, which is also the index of
            // the first one that could not be.
            furthest = std::max(furthest, e);
            if (e == expected.size()) {
                continue;
            }
            // A line of `...` alone stands for any number of lines, none included, so every later
            // position is reached; inside a longer line it stays within that line.
            if (trimmed(expected[e]) == "...") {
                for (std::size_t rest = a; rest <= actual.size(); ++rest) {
                    reached[e + 1][rest] = true;
                }
            } else if (a < actual.size() && line_matches(expected[e], actual[a])) {
                reached[e + 1][a + 1] = true;
            }
        }
    }
    if (first_unmatched != nullptr) {
        *first_unmatched = furthest;
    }
    // Both sides must be used up: printed lines left over are a mismatch just like shown lines
    // that never came.
    return reached[expected.size()][actual.size()];
}

std::vector<std::string> run_examples(const std::string& markdown, const std::string& name,
                                      const ExampleSettings& settings) {
    DocumentRun run(name, settings);
    // The blocks go on after a fault, so one run reports all it finds; a fault early on can bring
    // others with it in examples that build on it.
    for (const FencedBlock& block : fenced_blocks(markdown)) {
        run.run(block);
    }
    return run.faults();
}

} // namespace kav::bench
