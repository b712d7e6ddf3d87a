// Running the Windows builds' programs under Wine from tests, each build with
// a Wine prefix of its own in the build tree (tests/wine_prefixes.sh makes
// them).
#pragma once

#include "command_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

namespace kav::bench {

// A path as a Windows program under Wine names it.
inline std::string wine_path(const std::filesystem::path& path) {
    std::string text = "Z:" + std::filesystem::absolute(path).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

struct WindowsBuild {
    const char* folder;       // in the build tree
    const char* prefix;       // the Wine prefix's folder under wine/
    const char* architecture; // WINEARCH
};

inline void PrintTo(const WindowsBuild& build, std::ostream* out) {
    *out << build.folder;
}

inline constexpr WindowsBuild windows_builds[] = {{"windows-x86", "win32", "win32"},
                                                  {"windows-x64", "win64", "win64"}};

// What `program`, run under Wine in the prefix of `build`'s width, writes to
// standard output with `arguments`, line ends as on Linux; its exit status
// must be `status`.
inline std::string run_under_wine(const WindowsBuild& build, const std::filesystem::path& program,
                                  const std::string& arguments, int status = 0) {
    const std::filesystem::path build_dir = KAV_BUILD_DIR;
    const std::string command = "WINEDEBUG=-all WINEPREFIX='" +
                                (build_dir / "wine" / build.prefix).string() +
                                "' WINEARCH=" + build.architecture + " wine '" + program.string() +
                                "' " + arguments + " 2>/dev/null";
    CommandResult result = run_command(command);
    EXPECT_EQ(result.status, status) << command;
    result.output.erase(std::remove(result.output.begin(), result.output.end(), '\r'),
                        result.output.end());
    return result.output;
}

} // namespace kav::bench
