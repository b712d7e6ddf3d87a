// The Windows builds of KAV.gau agree with the Linux one: the same scenario,
// covering every gauge and every rectangle, runs through kavbench on Linux and
// through kavhost.exe with the 32- and the 64-bit KAV.gau under Wine, and the
// dumps match: texts, image indices and events exactly, numbers to within
// 1e-9 relative (the platforms' maths libraries may differ in the last bit).
#include "command_support.h"

#include "bench/host/cruise_state.h"
#include "bench/host/module_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kav::bench {
namespace {

using nlohmann::json;

// A setting as a scenario gives it: positions in degrees, every other token
// as its number.
json setting_value(const TokenSetting& setting) {
    if (const auto* integer = std::get_if<uint32_t>(&setting.value)) {
        return *integer;
    }
    const TokenInfo* info = find_token(setting.token);
    if (info != nullptr && is_text_form(info->form)) {
        TokenStore tokens;
        tokens.set(setting.token, std::get<double>(setting.value));
        return natural_token_value(*info, tokens);
    }
    return std::get<double>(setting.value);
}

// Every gauge in the cruise state; then every child rectangle of every gauge
// pressed at its centre (held when it repeats) with updates between; then every
// cruise token driven to extremes. The transponder stays out of ON and ALT: its
// reply lamp waits a random time there, and the C runtimes' generators differ.
json agreement_scenario(const ModuleLibrary& library) {
    json steps = json::array();
    const std::vector<std::string> names = library.gauge_names();
    const auto transponder = static_cast<std::size_t>(
        std::find(names.begin(), names.end(), "KAVRadioXpndr") - names.begin());
    const Point standby{67, 88}, on{115, 73}, altitude{164, 88};
    steps.push_back({{"click", {{"gauge", transponder}, {"x", standby.x}, {"y", standby.y}}}});
    json cruise = json::object();
    for (const TokenSetting& setting : cruise_state()) {
        cruise[std::to_string(setting.token)] = setting_value(setting);
    }
    steps.push_back({{"set", cruise}});
    steps.push_back({{"update", 18}});
    steps.push_back({{"dump", "cruise"}});
    for (std::size_t gauge = 0; gauge < names.size(); ++gauge) {
        int child = 0;
        for (const MouseRect* rect = library.gauges()[gauge]->mouse_rects;
             rect->entry != MouseEntry::end_of_list; ++rect) {
            if (rect->entry != MouseEntry::child) {
                continue;
            }
            const Point centre{rect->x + rect->width / 2, rect->y + rect->height / 2};
            ++child;
            auto at = [&](Point point) { return centre.x == point.x && centre.y == point.y; };
            if (gauge == transponder && (at(on) || at(altitude))) {
                continue;
            }
            steps.push_back({{"press", {{"gauge", gauge}, {"x", centre.x}, {"y", centre.y}}}});
            if ((rect->click_flags & click::repeat) != 0) {
                steps.push_back({{"hold", 3}});
            }
            steps.push_back({{"release", json::object()}});
            steps.push_back({{"update", 2}});
            steps.push_back({{"dump", names[gauge] + " rectangle " + std::to_string(child)}});
        }
    }
    for (double extreme : {0.0, -1.0, 1e9, -1e9, 1e300}) {
        json values = json::object();
        for (const TokenSetting& setting : cruise_state()) {
            values[std::to_string(setting.token)] =
                std::holds_alternative<uint32_t>(setting.value)
                    ? json(extreme < 0 ? 0x99999999u
                                       : static_cast<uint32_t>(std::fmin(extreme, 4e9)))
                    : json(extreme);
        }
        steps.push_back({{"set", values}});
        steps.push_back({{"update", 5}});
        steps.push_back({{"dump", "every token at " + json(extreme).dump()}});
    }
    return {{"gauges", names}, {"steps", steps}};
}

// Compares two dumps: numbers to within 1e-9 relative, everything else exactly.
void expect_agree(const json& linux, const json& windows, const std::string& place) {
    if (linux.is_number() && windows.is_number() && !linux.is_number_integer()) {
        const double a = linux.get<double>();
        const double b = windows.get<double>();
        EXPECT_LE(std::fabs(a - b), 1e-9 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b))))
            << place << ": " << a << " against " << b;
        return;
    }
    ASSERT_EQ(linux.type(), windows.type()) << place;
    if (linux.is_object()) {
        ASSERT_EQ(linux.size(), windows.size()) << place;
        for (const auto& [key, value] : linux.items()) {
            ASSERT_TRUE(windows.contains(key)) << place << "." << key;
            expect_agree(value, windows.at(key), place + "." + key);
        }
    } else if (linux.is_array()) {
        ASSERT_EQ(linux.size(), windows.size()) << place;
        for (std::size_t index = 0; index < linux.size(); ++index) {
            expect_agree(linux[index], windows[index], place + "[" + std::to_string(index) + "]");
        }
    } else {
        EXPECT_EQ(linux, windows) << place;
    }
}

// A path as a Windows program under Wine names it.
std::string wine_path(const std::filesystem::path& path) {
    std::string text = "Z:" + std::filesystem::absolute(path).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

struct WindowsBuild {
    const char* folder;       // in the build tree
    const char* prefix;       // the Wine prefix's folder under wine/
    const char* architecture; // WINEARCH
};

void PrintTo(const WindowsBuild& build, std::ostream* out) {
    *out << build.folder;
}

// What `program` of one Windows build, run under Wine with a prefix of its own
// in the build tree, writes to standard output with `arguments`, line ends as
// on Linux.
std::string run_under_wine(const WindowsBuild& build, const std::string& program,
                           const std::string& arguments) {
    const std::filesystem::path build_dir = KAV_BUILD_DIR;
    const std::string command =
        "WINEDEBUG=-all WINEPREFIX='" + (build_dir / "wine" / build.prefix).string() +
        "' WINEARCH=" + build.architecture + " wine '" +
        (build_dir / build.folder / program).string() + "' " + arguments + " 2>/dev/null";
    CommandResult result = run_command(command);
    EXPECT_EQ(result.status, 0) << command;
    result.output.erase(std::remove(result.output.begin(), result.output.end(), '\r'),
                        result.output.end());
    return result.output;
}

std::string module_argument(const WindowsBuild& build) {
    return "'" + wine_path(std::filesystem::path(KAV_BUILD_DIR) / build.folder / "KAV.gau") + "'";
}

class WindowsHost : public ::testing::TestWithParam<WindowsBuild> {};

TEST_P(WindowsHost, DumpsAgreeWithTheLinuxBuild) {
    TemporaryDirectory scratch;
    const std::filesystem::path scenario = scratch.path() / "agreement.json";
    {
        ModuleLibrary library{KAV_MODULE_PATH};
        std::ofstream(scenario) << agreement_scenario(library).dump();
    }
    const CommandResult linux =
        run_command(std::string(KAV_BENCH_PATH) + " run '" + scenario.string() + "'");
    ASSERT_EQ(linux.status, 0);
    const json expected = json::parse(linux.output);
    ASSERT_GT(expected.at("dumps").size(), 100u);
    const std::string windows = run_under_wine(GetParam(), "kavhost.exe",
                                               "--module " + module_argument(GetParam()) +
                                                   " run '" + wine_path(scenario) + "'");
    expect_agree(expected, json::parse(windows), "dumps");
}

// The 184 bitmaps, read from the DLL's bitmap resources, hold exactly the
// pixels the Linux library's section holds.
TEST_P(WindowsHost, BitmapResourcesHoldTheSamePixels) {
    const CommandResult linux = run_command(std::string(KAV_DIGEST_PATH) + " " + KAV_MODULE_PATH);
    ASSERT_EQ(linux.status, 0);
    EXPECT_EQ(std::count(linux.output.begin(), linux.output.end(), '\n'), 184);
    EXPECT_EQ(run_under_wine(GetParam(), "kav_bitmap_digest.exe", module_argument(GetParam())),
              linux.output);
}

// Exactly the two records, undecorated, and nothing imported beyond the
// operating system's core library and the C runtime.
TEST_P(WindowsHost, ExportsExactlyTheTwoRecordsAndImportsOnlyTheSystem) {
    const std::string objdump = std::string(GetParam().folder) == "windows-x86"
                                    ? "i686-w64-mingw32-objdump"
                                    : "x86_64-w64-mingw32-objdump";
    const std::filesystem::path module =
        std::filesystem::path(KAV_BUILD_DIR) / GetParam().folder / "KAV.gau";
    const std::string table = run_command(objdump + " -p '" + module.string() + "'").output;
    const std::size_t names = table.find("[Ordinal/Name Pointer] Table");
    ASSERT_NE(names, std::string::npos);
    EXPECT_EQ(table.substr(names, table.find("\n\n", names) - names),
              "[Ordinal/Name Pointer] Table\n\t[   0] ImportTable\n\t[   1] Linkage");
    std::vector<std::string> imports;
    for (std::size_t at = table.find("DLL Name: "); at != std::string::npos;
         at = table.find("DLL Name: ", at + 1)) {
        imports.push_back(table.substr(at + 10, table.find('\n', at) - at - 10));
    }
    EXPECT_EQ(imports, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsHost,
                         ::testing::Values(WindowsBuild{"windows-x86", "win32", "win32"},
                                           WindowsBuild{"windows-x64", "win64", "win64"}),
                         [](const auto& info) { return std::string(info.param.folder).substr(8); });

} // namespace
} // namespace kav::bench
