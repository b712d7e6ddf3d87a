// The release's two archives, made by CPack as ./dev release makes them,
// each unpacked into an empty folder and run from there: kavbench lists and
// draws with nothing of the build tree, each kavhost.exe lists its own
// KAV.gau under Wine, and the checksums match.
#include "command_support.h"
#include "wine_support.h"

#include "bench/host/module_library.h"

#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sstream>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

// The gauge table's names as `list` prints them, one a line.
std::string listed_names() {
    std::string names;
    for (const std::string& name : ModuleLibrary(KAV_MODULE_PATH).gauge_names()) {
        names += name + "\n";
    }
    return names;
}

// Every file below `folder`, by its path relative to it.
std::set<std::string> files_below(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.insert(entry.path().lexically_relative(folder).string());
        }
    }
    return files;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The archive unpacked into `into` with the tool a user would reach for; the
// one folder it holds.
std::filesystem::path unpack(const std::string& command, const std::string& archive,
                             const std::filesystem::path& into) {
    const std::filesystem::path file = std::filesystem::path(KAV_RELEASE_DIR) / archive;
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    const CommandResult result =
        run_command("cd " + quoted(into) + " && " + command + " " + quoted(file) + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<std::filesystem::path> top;
    for (const auto& entry : std::filesystem::directory_iterator(into)) {
        top.push_back(entry.path());
    }
    EXPECT_EQ(top.size(), 1u) << "one folder at the top of " << archive;
    return top.empty() ? into : top.front();
}

TEST(Release, TheLinuxArchiveListsAndDrawsFromWhereverItIsUnpacked) {
    TemporaryDirectory scratch;
    const std::string name = std::string("kav-gauges-") + KAV_VERSION + "-linux-x86_64";
    const std::filesystem::path top = unpack("tar -xzf", name + ".tar.gz", scratch.path());
    EXPECT_EQ(top.filename(), name);
    const std::set<std::string> files = files_below(top);
    for (const char* file :
         {"bin/kavbench", "bin/kavhost", "lib/kav/KAV.gau", "share/doc/kav/README.md",
          "share/doc/kav/docs/install.md", "share/kav/flightgear/Protocol/kavbench.xml",
          "share/kav/flightgear/fly-flightgear"}) {
        EXPECT_TRUE(files.contains(file)) << file;
    }

    // Run from another folder, so that only the unpacked prefix can give it KAV.gau.
    const std::string kavbench =
        "cd " + quoted(scratch.path()) + " && " + quoted(top / "bin" / "kavbench") + " ";
    EXPECT_EQ(run_command(kavbench + "--version").output,
              std::string("kavbench ") + KAV_VERSION + "\n");
    const CommandResult listed = run_command(kavbench + "list");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.output, listed_names());
    const CommandResult drawn = run_command(kavbench + "render -o panel.png 2>&1");
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_EQ(contents(scratch.path() / "panel.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
    const CommandResult hosted = run_command("cd " + quoted(scratch.path()) + " && " +
                                             quoted(top / "bin" / "kavhost") + " list");
    EXPECT_EQ(hosted.output, listed_names());
}

TEST(Release, TheWindowsArchiveHoldsEachBuildInItsFolderWithTheNotesAndChecksums) {
    TemporaryDirectory scratch;
    const std::string name = std::string("kav-gauges-") + KAV_VERSION + "-windows";
    const std::filesystem::path top =
        unpack(std::string(KAV_CMAKE_COMMAND) + " -E tar xf", name + ".zip", scratch.path());
    EXPECT_EQ(top.filename(), name);
    EXPECT_EQ(files_below(top),
              (std::set<std::string>{"32-bit-host/KAV.gau", "32-bit-host/kavhost.exe",
                                     "64-bit-host/KAV.gau", "64-bit-host/kavhost.exe",
                                     "INSTALL.txt", "SHA256SUMS"}));
    EXPECT_EQ(contents(top / "INSTALL.txt"), contents(KAV_INSTALL_NOTES));

    const CommandResult checked = run_command("cd " + quoted(top) + " && sha256sum -c SHA256SUMS");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_EQ(checked.output, "32-bit-host/KAV.gau: OK\n32-bit-host/kavhost.exe: OK\n"
                              "64-bit-host/KAV.gau: OK\n64-bit-host/kavhost.exe: OK\n"
                              "INSTALL.txt: OK\n");

    // Each kavhost.exe finds the KAV.gau beside it, of its own width.
    for (const auto& [build, folder] : {std::pair{windows_builds[0], "32-bit-host"},
                                        std::pair{windows_builds[1], "64-bit-host"}}) {
        EXPECT_EQ(run_under_wine(build, top / folder / "kavhost.exe", "list"), listed_names())
            << folder;
        EXPECT_THAT(run_under_wine(build, top / folder / "kavhost.exe", "validate --check exports"),
                    HasSubstr("PASS exports: a DLL for " + std::string(build.folder).substr(8)))
            << folder;
    }
}

} // namespace
} // namespace kav::bench
