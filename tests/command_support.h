// Running programs from tests, and scratch folders that clean up after them.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <utility>

namespace kav::bench {

struct CommandResult {
    int status;         // the exit status; -1 when the command did not run
    std::string output; // what it wrote to standard output
};

// Runs a shell command and collects its standard output (redirect standard
// error in the command to see it too).
inline CommandResult run_command(const std::string& command) {
    CommandResult result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        result.output += buffer.data();
    }
    result.status = WEXITSTATUS(pclose(pipe));
    return result;
}

// A path as one word of a shell command.
inline std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// kavbench with `arguments`: its standard output and error together. In the
// sanitizer build the leak checker keeps its list of the suppressed leaks
// (fontconfig's, once fonts are loaded) to itself, so that the output is
// kavbench's alone.
inline CommandResult kavbench(const std::string& arguments) {
    return run_command("LSAN_OPTIONS=print_suppressions=0 " + std::string(KAV_BENCH_PATH) + " " +
                       arguments + " 2>&1");
}

// How many times a kavbench command's loader initialises `module` as it runs
// with `arguments` (glibc's loader tells each when LD_DEBUG asks), and the
// command's exit status.
inline std::pair<int, std::size_t> module_loads(const std::string& arguments,
                                                const std::string& module = KAV_MODULE_PATH) {
    const CommandResult result =
        run_command("LD_DEBUG=files " + std::string(KAV_BENCH_PATH) + " " + arguments + " 2>&1");
    const std::string initialised = "calling init: " + module + "\n";
    std::size_t loads = 0;
    for (std::size_t at = result.output.find(initialised); at != std::string::npos;
         at = result.output.find(initialised, at + 1)) {
        ++loads;
    }
    return {result.status, loads};
}

// A fresh folder of its own under the system's temporary folder, removed with
// everything in it afterwards; tests running at once never share one.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "cannot make a scratch folder", pattern,
                std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace kav::bench
