// The Windows builds of KAV.gau agree with the Linux one: the same scenario,
// covering every gauge and every rectangle, runs through kavbench on Linux and
// through kavhost.exe with the 32- and the 64-bit KAV.gau under Wine, and the
// dumps match: texts, image indices and events exactly, numbers to within
// 1e-9 relative (the platforms' maths libraries may differ in the last bit).
#include "command_support.h"
#include "wine_support.h"

#include "bench/host/cruise_state.h"
#include "bench/host/module_library.h"
#include "bench/validate/pe_image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace kav::bench {
namespace {

using nlohmann::json;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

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

// What `program` of one Windows build of the build tree writes to standard
// output under Wine with `arguments`.
std::string run_built_under_wine(const WindowsBuild& build, const std::string& program,
                                 const std::string& arguments, int status = 0) {
    return run_under_wine(build, std::filesystem::path(KAV_BUILD_DIR) / build.folder / program,
                          arguments, status);
}

std::filesystem::path windows_module(const WindowsBuild& build) {
    return std::filesystem::path(KAV_BUILD_DIR) / build.folder / "KAV.gau";
}

std::string objdump_of(const WindowsBuild& build) {
    return std::string(build.folder) == "windows-x86" ? "i686-w64-mingw32-objdump"
                                                      : "x86_64-w64-mingw32-objdump";
}

std::string module_argument(const WindowsBuild& build) {
    return "'" + wine_path(windows_module(build)) + "'";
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
    const std::string windows = run_built_under_wine(GetParam(), "kavhost.exe",
                                                     "--module " + module_argument(GetParam()) +
                                                         " run '" + wine_path(scenario) + "'");
    expect_agree(expected, json::parse(windows), "dumps");
}

// What describe learns by clicking each control, on one load of the module
// whose state is put back as loaded before each click, is what the Linux
// build learns: the Windows library's writable sections are put back as
// the Linux library's segments are.
TEST_P(WindowsHost, TheCatalogueAgreesWithTheLinuxBuild) {
    for (const char* gauge : {"KAVSwitches", "KAVRadioNav2"}) {
        SCOPED_TRACE(gauge);
        const CommandResult linux =
            run_command(std::string(KAV_BENCH_PATH) + " describe " + gauge + " --json");
        ASSERT_EQ(linux.status, 0);
        const std::string windows = run_built_under_wine(GetParam(), "kavhost.exe",
                                                         "--module " + module_argument(GetParam()) +
                                                             " describe " + gauge + " --json");
        expect_agree(json::parse(linux.output), json::parse(windows), gauge);
    }
}

// The 184 bitmaps, read from the DLL's bitmap resources, hold exactly the
// pixels the Linux library's section holds.
TEST_P(WindowsHost, BitmapResourcesHoldTheSamePixels) {
    const CommandResult linux = run_command(std::string(KAV_DIGEST_PATH) + " " + KAV_MODULE_PATH);
    ASSERT_EQ(linux.status, 0);
    EXPECT_EQ(std::count(linux.output.begin(), linux.output.end(), '\n'), 184);
    EXPECT_EQ(
        run_built_under_wine(GetParam(), "kav_bitmap_digest.exe", module_argument(GetParam())),
        linux.output);
}

// Exactly the two records, undecorated, and nothing imported beyond the
// operating system's core library and the C runtime.
TEST_P(WindowsHost, ExportsExactlyTheTwoRecordsAndImportsOnlyTheSystem) {
    const std::string table =
        run_command(objdump_of(GetParam()) + " -p '" + windows_module(GetParam()).string() + "'")
            .output;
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

// The battery's PE reader reads what binutils reads: the exports and their
// addresses, the libraries imported, every section's place and whether it is
// writable, and the resources (184 bitmaps by number and the version).
TEST_P(WindowsHost, ThePeReaderReadsWhatObjdumpReads) {
    const std::filesystem::path module = windows_module(GetParam());
    const PeImage image = read_pe_image(module);
    const std::string headers =
        run_command(objdump_of(GetParam()) + " -p -h '" + module.string() + "'").output;

    const std::size_t base_at = headers.find("ImageBase");
    ASSERT_NE(base_at, std::string::npos);
    const uint64_t base = std::stoull(
        headers.substr(headers.find_first_of("0123456789abcdef", base_at + 9)), nullptr, 16);
    std::istringstream lines(headers.substr(headers.find("Sections:")));
    std::vector<std::string> objdump_sections, reader_sections;
    for (std::string line, flags; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string index, name, size, address;
        if (!(fields >> index >> name >> size >> address) ||
            index.find_first_not_of("0123456789") != std::string::npos ||
            !std::getline(lines, flags) || flags.find("ALLOC") == std::string::npos) {
            continue;
        }
        const bool writable = flags.find("READONLY") == std::string::npos;
        objdump_sections.push_back(name + " at " +
                                   std::to_string(std::stoull(address, nullptr, 16) - base) +
                                   (writable ? " writable" : ""));
    }
    for (const ImageSection& section : image.map.sections) {
        if (section.name.starts_with(".debug")) {
            continue; // not loaded, and not ALLOC to objdump
        }
        reader_sections.push_back(
            section.name + " at " + std::to_string(section.range.start) +
            (image.map.writable_at(section.range.start, 1) ? " writable" : ""));
    }
    EXPECT_EQ(reader_sections, objdump_sections);

    std::vector<std::string> exports;
    for (const PeExport& exported : image.exports) {
        exports.push_back(exported.name);
    }
    EXPECT_EQ(exports, (std::vector<std::string>{"ImportTable", "Linkage"}));
    std::vector<std::string> libraries;
    for (const PeImport& import : image.imports) {
        libraries.push_back(import.library);
        EXPECT_GT(import.functions, 0u) << import.library;
    }
    EXPECT_EQ(libraries, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
    EXPECT_EQ(image.machine,
              std::string(GetParam().folder) == "windows-x86" ? pe_machine::x86 : pe_machine::x64);
    EXPECT_TRUE(image.dll);
    EXPECT_FALSE(image.executable_data);

    std::size_t bitmaps = 0, versions = 0;
    for (const PeResource& resource : image.resources) {
        bitmaps += resource.type == pe_resource_type::bitmap && resource.id ? 1 : 0;
        versions += resource.type == pe_resource_type::version ? 1 : 0;
    }
    EXPECT_EQ(bitmaps, 184u);
    EXPECT_EQ(versions, 1u);
    EXPECT_EQ(image.resources.size(), 185u) << "a resource beside the bitmaps and the version";
}

// Each DLL says which build it is: the project's version, the product's name
// and the file's own name, in the resource a file's properties show.
TEST_P(WindowsHost, CarriesTheProjectsVersion) {
    const PeImage image = read_pe_image(windows_module(GetParam()));
    ASSERT_TRUE(image.version.has_value());
    const PeVersion& version = *image.version;
    std::string numbers;
    for (uint16_t part : version.file_version) {
        numbers += (numbers.empty() ? "" : ".") + std::to_string(part);
    }
    EXPECT_EQ(numbers, std::string(KAV_VERSION) + ".0");
    EXPECT_EQ(version.product_version, version.file_version);
    EXPECT_EQ(version.strings.at("FileVersion"), KAV_VERSION);
    EXPECT_EQ(version.strings.at("ProductVersion"), KAV_VERSION);
    EXPECT_EQ(version.strings.at("ProductName"), "KAV gauges");
    EXPECT_EQ(version.strings.at("OriginalFilename"), "KAV.gau");
}

// kavhost says the same version.
TEST_P(WindowsHost, KavhostShowsTheProjectsVersion) {
    EXPECT_EQ(run_built_under_wine(GetParam(), "kavhost.exe", "--version"),
              std::string("kavhost ") + KAV_VERSION + "\n");
}

// The battery as kavhost.exe runs it under Wine, each check in a process
// Windows starts, the file's structure read as PE.
TEST_P(WindowsHost, PassesTheBatteryUnderWine) {
    const std::string output =
        run_built_under_wine(GetParam(), "kavhost.exe",
                             "--module " + module_argument(GetParam()) + " validate --level 1");
    EXPECT_THAT(output, HasSubstr("17 of 17 checks passed"));
    EXPECT_THAT(output,
                HasSubstr("PASS exports: a DLL for " + std::string(GetParam().folder).substr(8) +
                          " exporting ImportTable and Linkage, imports KERNEL32.dll, msvcrt.dll"));
    EXPECT_THAT(output, HasSubstr("PASS sections: 28 headers, 143 elements, 16 calibration tables, "
                                  "1 failure list and 28 mouse lists, every one writable"));
    EXPECT_THAT(output, HasSubstr("184 bitmap resources in the file, version " KAV_VERSION));
}

struct BrokenFixture {
    const char* fault;   // the fixture: fixtures/fixture_broken_FAULT.dll
    const char* check;   // the check that must fail
    const char* finding; // a regular expression its line must match
    const char* options = "";
};

// clang-format off
const BrokenFixture broken_fixtures[] = {
    {"read_only_table",  "sections",    "element 1 \\(needle\\): its calibration table of 3 rows \\([0-9]+ bytes at 0x[0-9A-F]+\\) lies in \\.rdata, which the host cannot write"},
    {"read_only_table",  "host_fields", "the child process ended with exception 0xC0000005 \\(an access violation\\)"},
    {"crash_on_nan",     "hostile",     "the child process ended with exception 0xC0000005 \\(an access violation\\)"},
    {"hang_on_infinity", "hostile",     "the child process ran past its time limit and was killed", "--time-limit 5"},
};
// clang-format on

// Fixtures broken in one way each fail the check made for them, a crash or a
// hang in a child that Windows started being that check's failure alone.
TEST_P(WindowsHost, TheBatteryFailsBrokenFixturesUnderWine) {
    for (const BrokenFixture& broken : broken_fixtures) {
        const std::filesystem::path fixture =
            std::filesystem::path(KAV_BUILD_DIR) / GetParam().folder / "fixtures" /
            (std::string("fixture_broken_") + broken.fault + ".dll");
        const std::string output = run_built_under_wine(GetParam(), "kavhost.exe",
                                                        "--module '" + wine_path(fixture) +
                                                            "' validate --check exports --check " +
                                                            broken.check + " " + broken.options,
                                                        2);
        EXPECT_THAT(output, HasSubstr("PASS exports")) << broken.fault;
        EXPECT_THAT(output, ContainsRegex(std::string("FAIL ") + broken.check + ": [^\n]*" +
                                          broken.finding))
            << broken.fault << "\n"
            << output;
    }
}

// kavbench given a Windows DLL runs the battery of the kavhost.exe beside it
// under Wine, and says so; with no kavhost.exe beside it, it says in one line
// what to run.
TEST_P(WindowsHost, KavbenchHandsAWindowsDllToKavhostUnderWine) {
    const std::string environment =
        "WINEPREFIX='" +
        (std::filesystem::path(KAV_BUILD_DIR) / "wine" / GetParam().prefix).string() +
        "' WINEARCH=" + GetParam().architecture + " ";
    const CommandResult handed =
        run_command(environment + KAV_BENCH_PATH + " --module '" +
                    windows_module(GetParam()).string() + "' validate --check exports 2>&1");
    EXPECT_EQ(handed.status, 0) << handed.output;
    EXPECT_THAT(
        handed.output,
        HasSubstr("is a Windows DLL: running the battery of the kavhost.exe beside it under Wine"));
    EXPECT_THAT(handed.output, HasSubstr("PASS exports: a DLL for"));

    TemporaryDirectory scratch;
    std::filesystem::copy_file(windows_module(GetParam()), scratch.path() / "KAV.gau");
    const CommandResult alone =
        run_command(std::string(KAV_BENCH_PATH) + " --module '" +
                    (scratch.path() / "KAV.gau").string() + "' validate 2>&1");
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(std::count(alone.output.begin(), alone.output.end(), '\n'), 1) << alone.output;
    EXPECT_THAT(
        alone.output,
        HasSubstr(
            "is a Windows DLL, which kavbench cannot load: run kavhost.exe validate under Wine "
            "(wine kavhost.exe --module KAV.gau validate); no kavhost.exe lies beside it"));
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsHost, ::testing::ValuesIn(windows_builds),
                         [](const auto& info) { return std::string(info.param.folder).substr(8); });

} // namespace
} // namespace kav::bench
