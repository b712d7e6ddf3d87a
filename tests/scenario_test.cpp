// Scenarios and the command line: steps run in order, dumps record results and
// events, and faulty files are rejected with the file, the place and the fault.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/scenario.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/wait.h>

namespace kav::bench {
namespace {

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;

TEST_F(BenchTest, ScenarioRunsStepsInOrderAndDumpsResults) {
    Scenario scenario = parse_scenario(R"({
        "gauges": ["KAVAirspeed", "KAVAirspeed", "KAVRPM"],
        "steps": [
            {"set": {"61": 110, "700": 1500}},
            {"update": 1},
            {"dump": "first"},
            {"set": {"557": 10, "24": "0x1130"}},
            {"update": 2},
            {"dump": "second"}
        ]})",
                                       "inline");
    json output = run_scenario(scenario, panel);
    ASSERT_EQ(output["dumps"].size(), 2u);
    const json& first = output["dumps"][0];
    EXPECT_EQ(first["label"], "first");
    EXPECT_NEAR(first["time"].get<double>(), 1.0 / 18, 1e-12);
    ASSERT_EQ(first["gauges"].size(), 3u);
    EXPECT_EQ(first["gauges"][1]["name"], "KAVAirspeed");
    const json& needle = first["gauges"][2]["elements"][1];
    EXPECT_EQ(needle["kind"], "needle");
    EXPECT_DOUBLE_EQ(needle["value"].get<double>(), 1500);
    EXPECT_NEAR(needle["rotation"].get<double>(), -90, 0.6);
    EXPECT_EQ(first["gauges"][0]["elements"][0]["kind"], "static");
    EXPECT_NEAR(output["dumps"][1]["time"].get<double>(), 10 + 2.0 / 18, 1e-9);
    EXPECT_EQ(panel.tokens().value(24).integer, 0x1130u);
}

TEST(ScenarioErrors, NameTheFileThePlaceAndTheFault) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"{\"gauges\": [\"KAVAirspeed\"],\n \"steps\": [{\"update\": 1},]}",
         {"f.json: line 2, column", "invalid JSON"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"update": 1}, {"jump": 2}]})",
         {"f.json: steps[1]", "unknown step \"jump\""}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"sixty": 1}}]})",
         {"steps[0].set", "token \"sixty\" is not a number"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"24": "0x11G0"}}]})",
         {"steps[0].set.24", "\"0x11G0\""}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"24": 111.3}}]})",
         {"steps[0].set.24", "32-bit integer", "111.3"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"38": 4294967296}}]})",
         {"steps[0].set.38", "32-bit integer"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"61": 1e400}}]})",
         {"f.json: line 1, column 54", "1e400", "range of numbers"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"update": -1}]})",
         {"steps[0].update", "out of range"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"click": {"gauge": 1, "x": 1, "y": 1}}]})",
         {"steps[0].click.gauge", "out of range"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"press": {"gauge": 0, "x": 1}}]})",
         {"steps[0].press", "missing \"y\""}},
        {R"({"gauges": "KAVAirspeed"})", {"gauges", "list of gauge names"}},
        {R"({"gauges": ["KAVAirspeed"], "stepz": []})", {"stepz", "unknown key"}},
    };
    for (const auto& [text, fragments] : cases) {
        SCOPED_TRACE(text);
        try {
            parse_scenario(text, "f.json");
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            for (const char* fragment : fragments) {
                EXPECT_THAT(error.what(), HasSubstr(fragment));
            }
        }
    }
}

// Integer tokens take every 32-bit pattern, from unsigned numbers, negative
// numbers (two's complement) and hex; other tokens take finite numbers.
TEST(TokenSettings, IntegerTokensTakeTheirWholeRange) {
    const std::pair<const char*, uint32_t> integers[] = {
        {"24=0x1130", 0x1130u}, {"24=2415923504", 0x90001130u},  {"38=4294967295", 0xFFFFFFFFu},
        {"38=-1", 0xFFFFFFFFu}, {"43=-2147483648", 0x80000000u}, {"774=1", 1u},
    };
    for (const auto& [text, expected] : integers) {
        SCOPED_TRACE(text);
        EXPECT_EQ(std::get<uint32_t>(parse_token_setting(text).value), expected);
    }
    EXPECT_EQ(std::get<double>(parse_token_setting("61=120.5").value), 120.5);
    EXPECT_EQ(std::get<double>(parse_token_setting("61=-2415923504").value), -2415923504.0);
    for (const char* bad : {"61", "=3", "x=3", "61=", "61=fast", "24=0x", "24=0x1G", "61=1e999",
                            "24=4294967296", "24=-2147483649", "24=111.3", "38=0x100000000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_token_setting(bad), BenchError);
    }
}

TEST_F(BenchTest, ScenarioIntegerTokensHoldEveryBitPattern) {
    run_scenario(parse_scenario(R"({"gauges": ["KAVRadioNav1"],
        "steps": [{"set": {"24": 2415923504, "38": -1, "872": "0x1170"}}]})",
                                "inline"),
                 panel);
    EXPECT_EQ(panel.tokens().integer(24), 0x90001130u);
    EXPECT_EQ(panel.tokens().integer(38), 0xFFFFFFFFu);
    EXPECT_EQ(panel.tokens().integer(872), 0x1170u);
}

TEST(ScenarioErrors, FaultsFoundWhileRunningNameTheStep) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {R"({"gauges": ["KAVAirspeed", "kavrpm"]})", {"f.json: gauges[1]", "unknown gauge"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"update": 1}, {"click": {"gauge": 0, "x": 471, "y": 3}}]})",
         {"f.json: steps[1]", "outside gauge 0"}},
    };
    for (const auto& [text, fragments] : cases) {
        SCOPED_TRACE(text);
        FreshPanel fresh;
        try {
            run_scenario(parse_scenario(text, "f.json"), fresh.panel);
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            for (const char* fragment : fragments) {
                EXPECT_THAT(error.what(), HasSubstr(fragment));
            }
        }
    }
}

// What kavbench writes to standard output alone.
std::string standard_output(const std::string& arguments) {
    return run_command(std::string(KAV_BENCH_PATH) + " " + arguments + " 2>/dev/null").output;
}

std::filesystem::path write_file(const TemporaryDirectory& scratch, const std::string& name,
                                 const std::string& text) {
    auto path = scratch.path() / name;
    std::ofstream(path) << text;
    return path;
}

TEST(CommandLine, ListsTheGaugeTableBesideTheBench) {
    CommandResult list = kavbench("list");
    EXPECT_EQ(list.status, 0);
    EXPECT_THAT(list.output, HasSubstr("KAVAirspeed\n"));
    EXPECT_EQ(list.output.find("KAVAirspeed"), 0u);
}

TEST(CommandLine, RunsAScenarioToJson) {
    TemporaryDirectory scratch;
    auto path = write_file(scratch, "good.json", R"({"gauges": ["KAVRPM"], "steps": [
        {"set": {"700": 3000}}, {"update": 1}, {"dump": "top"}]})");
    CommandResult run = kavbench("run " + path.string());
    ASSERT_EQ(run.status, 0) << run.output;
    json output = json::parse(standard_output("run " + path.string()));
    EXPECT_EQ(output["dumps"][0]["label"], "top");
    EXPECT_EQ(output["dumps"][0]["gauges"][0]["elements"][1]["value"], 3000.0);
}

TEST(CommandLine, FaultsExitTwoWithNoOutput) {
    TemporaryDirectory scratch;
    auto bad = write_file(
        scratch, "bad.json",
        R"({"gauges": ["KAVRPM"], "steps": [{"update": 1}, {"dump": "x"}, {"jump": 1}]})");
    const std::pair<std::string, std::string> cases[] = {
        {"run " + bad.string(), bad.string() + ": steps[2]: unknown step"},
        {"run /nonexistent.json", "/nonexistent.json: cannot read"},
        {"--module /nonexistent/KAV.gau list", "cannot load module /nonexistent/KAV.gau"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        CommandResult result = kavbench(arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.output, HasSubstr(message));
        EXPECT_EQ(standard_output(arguments), "");
    }
}

} // namespace
} // namespace kav::bench
