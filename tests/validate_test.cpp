// kavbench validate: the real KAV.gau passes the battery; modules broken in one
// way each fail the check made to find that fault, and a crash or a hang in one
// check is that check's failure, not the end of the run.
#include "command_support.h"

#include "bench/validate/token_sweep.h"

#include <gmock/gmock.h>

#include <regex>

namespace kav::bench {
namespace {

using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// The sound module comes through here too, as libfixture_broken_sound.so, so the prefix alone does
// not mean that a library has a fault.
std::string fixture(const std::string& fault) {
    return std::string(KAV_FIXTURE_DIR) + "/libfixture_broken_" + fault + ".so";
}

// The line a check printed, or "" when it printed none.
std::string check_line(const std::string& output, const std::string& check) {
    std::smatch line;
    // Group 1 ties the match to the start of a line and group 2 is the line without the newline
    // before it. The check's name goes in unescaped, so it must hold no regex metacharacters; the
    // colon after it keeps a name from matching a longer one that begins the same way.
    std::regex pattern("(^|\\n)((PASS|FAIL) " + check + ": [^\\n]*)");
    return std::regex_search(output, line, pattern) ? line[2].str() : "";
}

std::size_t count_lines(const std::string& output, const std::string& start) {
    std::size_t count = 0;
    for (std::size_t at = output.find(start); at != std::string::npos;
         at = output.find(start, at + 1)) {
        // A match counts only at the start of a line, so "PASS " quoted inside a finding adds
        // nothing. Testing for position 0 first keeps output[at - 1] from reading before the
        // string.
        count += at == 0 || output[at - 1] == '\n' ? 1 : 0;
    }
    return count;
}

TEST(Validate, TheModulePassesEveryCheck) {
    CommandResult result = kavbench("validate --level 1");
    EXPECT_EQ(result.status, 0) << result.output;
    // Counting the printed lines as well as reading the summary shows that the two agree. The 17
    // is written out in several tests, so adding or removing a check means changing each of them.
    EXPECT_EQ(count_lines(result.output, "PASS "), 17u) << result.output;
    EXPECT_THAT(result.output, HasSubstr("17 of 17 checks passed"));
    EXPECT_THAT(check_line(result.output, "records"), HasSubstr("28 gauges"));
    EXPECT_THAT(check_line(result.output, "hostile"), HasSubstr("74 tokens read"));
    EXPECT_THAT(check_line(result.output, "nominal"), HasSubstr("the same in 2 processes"));
}

// The control for the table of broken modules: a fixture with no fault planted must get through
// the whole battery.
TEST(Validate, TheSoundFixturePassesEveryCheck) {
    CommandResult result = kavbench("validate --level 1 --module " + fixture("sound"));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("17 of 17 checks passed"));
}

// One row is one test. A fault may have several rows when more than one check must notice it, as
// cyclic_chain does for elements and nominal, but a pair of fault and check may appear only once,
// because the pair becomes the test's name.
struct BrokenModule {
    const char* fault;   // the fixture: libfixture_broken_FAULT.so
    const char* check;   // the check that must fail
    // Backslashes are doubled for C++, so \\( in the source matches a literal parenthesis. The
    // expression may match any part of the line.
    const char* finding; // a regular expression its line must match
    const char* options = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenModule; without it a failing row would be shown as raw bytes.
void PrintTo(const BrokenModule& broken, std::ostream* out) {
    *out << broken.fault << " failing " << broken.check;
}

// clang-format off
const BrokenModule broken_modules[] = {
    {"missing_export",        "exports",     "does not export ImportTable"},
    {"extra_export",          "exports",     "exports kav_dump_state \\(code\\)"},
    {"extra_library",         "exports",     "needs libanl\\.so\\.1"},
    {"bad_name",              "records",     "gauge 1 \\(\"Broken\\\\x09gauge\"\\): its name is not printable ASCII"},
    {"no_routine",            "records",     "gauge 1 \\(\"Broken\"\\): its header has no draw routine"},
    {"foreign_element",       "elements",    "element 1 \\(needle\\): names the header of gauge 2 \\(Spare\\)"},
    {"cyclic_chain",          "elements",    "comes back to an element it has passed \\(element 2\\)"},
    {"cyclic_chain",          "nominal",     "not run: gauge 1 \\(Broken\\): its element chain comes back"},
    {"anticlockwise_table",   "calibration", "element 1 \\(needle\\): its rows run anticlockwise"},
    {"unsorted_table",        "calibration", "row 2: the values do not rise throughout"},
    {"rectangle_off_gauge",   "rectangles",  "rectangle 4 \\(child\\): its box 480,100 40 x 40 has no part on the gauge"},
    {"covered_rectangle",     "rectangles",  "rectangle 4 \\(child\\): .* is covered whole by the children before it"},
    {"read_only_mouse_list",  "sections",    "gauge 1 \\(Broken\\): its mouse rectangle list \\(392 bytes at 0x[0-9A-F]+\\) lies in \\.data\\.rel\\.ro, which the host cannot write"},
    {"read_only_table",       "sections",    "gauge 1 \\(Broken\\), element 1 \\(needle\\): its calibration table of 3 rows \\(72 bytes at 0x[0-9A-F]+\\) lies in \\.rodata, which the host cannot write"},
    {"missing_bitmap",        "bitmaps",     "names bitmap 4432, which the module does not carry"},
    {"icon_past_run",         "nominal",     "element 3 \\(icon\\): its callback gave image 2, outside its run of 2"},
    {"icon_past_run",         "mouse",       "outside its run of 2"},
    {"nondeterministic",      "nominal",     "run 2 gave [0-9A-F]+ where run 1 gave [0-9A-F]+"},
    {"crash_on_nan",          "hostile",     "the child process (was killed by signal|exited with status)"},
    {"hang_on_infinity",      "hostile",     "ran past its time limit", "--time-limit 5"},
    {"text_overrun",          "texts",       "element 2 \\(string\\): its text ran past its buffer of 1 bytes"},
    {"text_unterminated",     "texts",       "without a terminating zero"},
    {"text_not_utf8",         "texts",       "its text holds the byte 0xFF, which is not printable"},
    {"instance_limit",        "instances",   "the child process (was killed by signal|exited with status)"},
    {"leaking_descriptor",    "reload",      "open descriptors grew from [0-9]+ to [0-9]+ over 13 loads"},
    {"leaking_memory",        "reload",      "memory in use grew by [0-9,]+ bytes over 13 loads"},
    {"read_only_table",       "host_fields", "the child process (was killed by signal|exited with status)"},
    {"reads_host_field",      "host_fields", "instance 0 \\(Broken\\) shows other results after update 1 when the host writes its working fields"},
    {"state_outlives_unload", "reload",      "14 of 14 later loads showed other results than the first.*stays mapped after it is unloaded"},
    {"pressure_overrun",      "ranges",      "element 2 \\(string\\): its text ran past its buffer of 256 bytes, after barometric_setting at 104[0-9]"},
    {"slow_update",           "timing",      "gauge 1 \\(Broken\\): an update takes [5-9][.0-9]* ms \\(the median of 20\\), past the 1 ms"},
    {"event_in_install",      "events",      "gauge Broken: its install routine sent event 0x11111"},
};
// clang-format on

class BrokenModuleTest : public ::testing::TestWithParam<BrokenModule> {};

TEST_P(BrokenModuleTest, FailsTheCheckMadeForIt) {
    const BrokenModule& broken = GetParam();
    // Naming the one check keeps a module that fails several, such as read_only_table with
    // sections and host_fields, down to a single failure, which the "1 check failed" summary below
    // relies on.
    CommandResult result = kavbench(std::string("validate --level 1 --check ") + broken.check +
                                    " " + broken.options + " --module " + fixture(broken.fault));
    EXPECT_EQ(result.status, 2) << result.output;
    // The finding is looked for in this check's own line, so the same words elsewhere in the
    // output cannot satisfy it. If the check printed no line, this is empty and the match fails.
    const std::string line = check_line(result.output, broken.check);
    EXPECT_THAT(line, AllOf(HasSubstr(std::string("FAIL ") + broken.check + ": "),
                            ContainsRegex(broken.finding)))
        << result.output;
    EXPECT_THAT(result.output, HasSubstr("validate: 1 check failed"));
}

INSTANTIATE_TEST_SUITE_P(Validate, BrokenModuleTest, ::testing::ValuesIn(broken_modules),
                         [](const ::testing::TestParamInfo<BrokenModule>& info) {
                             // The fault alone would repeat, and GoogleTest needs unique names
                             // made of letters, digits and underscores: the two icon_past_run rows
                             // become icon_past_run_nominal and icon_past_run_mouse.
                             return std::string(info.param.fault) + "_" + info.param.check;
                         });

TEST(Validate, ACrashFailsItsChecksAndTheOthersStillRun) {
    CommandResult result = kavbench("validate --level 1 --module " + fixture("crash_on_nan"));
    EXPECT_EQ(result.status, 2);
    // No --check is given here, so the whole battery runs. Passes and failures together must make
    // 17: a crash that ended the run early would leave lines missing.
    EXPECT_EQ(count_lines(result.output, "PASS ") + count_lines(result.output, "FAIL "), 17u)
        << result.output;
    EXPECT_THAT(check_line(result.output, "hostile"), HasSubstr("FAIL "));
    for (const char* check : {"exports", "records", "nominal", "mouse", "reload"}) {
        EXPECT_THAT(check_line(result.output, check), HasSubstr("PASS ")) << check;
    }
}

// Each token's sweep runs through the range the dictionary gives it, in the
// token's natural unit, and every row's range is one a sweep knows.
TEST(TokenSweep, RunsThroughEachRangeInItsNaturalUnit) {
    // Steps are the gaps between values, so 4 steps over a continuous range give 5 values. The
    // name must be in the dictionary, since the result of find_token is dereferenced unchecked.
    const auto values = [](const char* name, int steps) {
        std::vector<TokenValue> found;
        for (const SweptValue& swept : range_sweep(*find_token(name), steps)) {
            found.push_back(swept.value);
        }
        return found;
    };
    EXPECT_EQ(values("barometric_setting", 4),
              (std::vector<TokenValue>{950.0, 975.0, 1000.0, 1025.0, 1050.0}));
    // Frequencies are packed as decimal digits without the leading 1: 108.00 is 0x0800 and 117.95
    // is 0x1795. The range is 9.95 MHz wide, so 199 steps make each one 0.05 MHz.
    EXPECT_EQ(values("nav1_active_frequency", 1), (std::vector<TokenValue>{0x0800u, 0x1795u}));
    EXPECT_EQ(values("nav1_active_frequency", 199).at(1), TokenValue{0x0805u})
        << "108.05 MHz, a step of 0.05";
    // Each hex digit holds one octal digit of the code. A quarter of 4095 is 1023.75, rounded to
    // 1024, which is 2000 in octal and so 0x2000; three quarters is 3071.25, rounded to 3071, or
    // 5777.
    EXPECT_EQ(values("transponder_code", 4),
              (std::vector<TokenValue>{0x0000u, 0x2000u, 0x4000u, 0x5777u, 0x7777u}))
        << "codes 0, 1024, 2048, 3071 and 4095 of the 4096";
    // The steps fall at 0, 0.5, 1, 1.5 and 2; halves round up and repeated values are kept.
    EXPECT_EQ(values("nav1_to_from", 4), (std::vector<TokenValue>{0u, 1u, 1u, 2u, 2u}));
    // A switch gives its two positions however many steps are asked for. They are doubles, and a
    // TokenValue holding 0.0 does not equal one holding 0u.
    EXPECT_EQ(values("avionics_master", 100), (std::vector<TokenValue>{0.0, 1.0}));
    const std::vector<TokenValue> latitudes = values("latitude", 2);
    ASSERT_EQ(latitudes.size(), 3u);
    EXPECT_EQ(latitudes[1], TokenValue{0.0}) << "the equator";
    // The ends must mirror each other; the limit itself is not fixed here.
    EXPECT_EQ(latitudes[0], (TokenValue{-std::get<double>(latitudes[2])}));
    const std::vector<TokenValue> dme = values("dme1_distance", 100);
    EXPECT_EQ(dme.front(), TokenValue{-1.0}) << "no reading";
    EXPECT_EQ(dme.at(1), TokenValue{0.0});
    EXPECT_EQ(dme.back(), TokenValue{1e6});
    const std::vector<TokenValue> any = values("string_spare_variable", 100);
    // Leaving out -1 and 0, the distance sweep has size - 2 positive values. This count is those
    // values in both signs plus one zero: 12 distances would make 21.
    EXPECT_EQ(any.size(), 1 + 2 * (dme.size() - 2));
    EXPECT_EQ(any.back(), TokenValue{-1e6});
    for (const TokenInfo& info : token_dictionary()) {
        SCOPED_TRACE(info.name);
        EXPECT_GE(range_sweep(info, 10).size(), 2u);
    }
}

TEST(Validate, ChecksAndLevelsAreCheckedBeforeAnyRuns) {
    CommandResult unknown = kavbench("validate --check everything");
    EXPECT_EQ(unknown.status, 2);
    // Status 2 also means a failed check, so the message and the absence of PASS are what show
    // that the name was refused before a check ran.
    EXPECT_THAT(unknown.output,
                AllOf(HasSubstr("no check is named \"everything\""), Not(HasSubstr("PASS"))));
    CommandResult level = kavbench("validate --level 11");
    EXPECT_EQ(level.status, 2);
    EXPECT_THAT(level.output, HasSubstr("--level"));
}

} // namespace
} // namespace kav::bench
