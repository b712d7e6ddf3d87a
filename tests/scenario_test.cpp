// Scenarios and the command line: steps run in order, dumps record results and
// events, and faulty files are rejected with the file, the place and the fault.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/flight_recording.h"
#include "bench/host/mouse_list.h"
#include "bench/host/panel_layout.h"
#include "bench/host/scenario.h"
#include "bench/host/scenario_keys.h"
#include "bench/host/token_dictionary.h"
#include "bench/sim/simulator.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sys/wait.h>

namespace kav::bench {
namespace {

using nlohmann::json;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A gauge is addressed by its place in the scenario's list and not by its name, so KAVAirspeed can
// be listed twice and each copy has its own entry in the dump. The panel's clock moves only with
// the update steps and with a set of the clock's own token, which is why both dump times can be
// worked out beforehand.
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
    // One update moves the clock by 1/18 s. The tolerance allows only for floating-point rounding,
    // so one update too many or too few fails here.
    EXPECT_NEAR(first["time"].get<double>(), 1.0 / 18, 1e-12);
    ASSERT_EQ(first["gauges"].size(), 3u);
    EXPECT_EQ(first["gauges"][1]["name"], "KAVAirspeed");
    // Index 2 is the KAVRPM, the third gauge listed. Its element 0 is the static background, as
    // for the airspeed indicator below, and element 1 is the needle that follows token 700.
    const json& needle = first["gauges"][2]["elements"][1];
    EXPECT_EQ(needle["kind"], "needle");
    EXPECT_DOUBLE_EQ(needle["value"].get<double>(), 1500);
    EXPECT_NEAR(needle["rotation"].get<double>(), -90, 0.6);
    EXPECT_EQ(first["gauges"][0]["elements"][0]["kind"], "static");
    // Token 557 is the clock itself: setting it to 10 moves the time there from 1/18 s, and the
    // two updates that follow add 2/18 s. Had the set only been stored, the second dump would read
    // 3/18 s.
    EXPECT_NEAR(output["dumps"][1]["time"].get<double>(), 10 + 2.0 / 18, 1e-9);
    // The value was written as the text "0x1130", since JSON has no hex numbers. It must arrive as
    // the integer pattern and not as a string or a double.
    EXPECT_EQ(panel.tokens().value(24).integer, 0x1130u);
}

// Each dump is handed over as its step runs, so that a long run need hold
// none of them; with no one to take them they are not made.
TEST_F(BenchTest, DumpsAreHandedOverAsTheirStepsRun) {
    const Scenario scenario = parse_scenario(R"({"gauges": ["KAVRPM"], "steps": [
        {"update": 18}, {"dump": "first"}, {"update": 36}, {"dump": "second"}]})",
                                             "inline");
    // Filled by the callback below with each label and the panel's time at the call. 18 updates
    // give 1.0 s and 36 more give 3.0 s.
    std::vector<std::pair<std::string, double>> taken;
    run_scenario(scenario, panel, [&](const json& dump) {
        // Equal times show that the panel has not moved on between the making of the dump and the
        // call. If dumps were gathered and handed over at the end, the first would carry 1.0 s
        // while the panel read 3.0 s.
        EXPECT_DOUBLE_EQ(dump["time"].get<double>(), panel.time()) << "made after its step";
        taken.emplace_back(dump["label"], panel.time());
    });
    EXPECT_EQ(taken,
              (std::vector<std::pair<std::string, double>>{{"first", 1.0}, {"second", 3.0}}));
    // The run above has already added the gauges to this panel, so only the steps are run again,
    // this time with an empty callback. The dump steps must cope with having nothing to call.
    EXPECT_NO_THROW(run_steps(scenario, panel, {}));
}

// A run's updates and dumps are counted from its steps without running them,
// the clock followed through the waits and the times the steps set; a real
// run's steps update and dump as many times.
TEST_F(BenchTest, StepsAreCountedWithoutRunningThem) {
    const Scenario scenario = parse_scenario(R"({"gauges": ["KAVRadioNav2"], "steps": [
        {"update": 3},
        {"at": 1, "dump": "a second in"},
        {"set": {"simulation_time": 10}},
        {"at": 10.5, "update": 1},
        {"ramp": {"token": "airspeed", "to": 90, "updates": 4}},
        {"click": {"gauge": 0, "x": 10, "y": 10}},
        {"dump": "end"}]})",
                                             "inline");
    // 3, then 15 to 1 s from 1/6 s; 9 to 10.5 s from 10 s, then 1; then 4.
    const StepCount expected{.updates = 3 + 15 + 9 + 1 + 4, .dumps = 2};
    // Traced: 3 updates reach 3/18 s, the wait for 1 s needs 15 more, the set moves the clock to
    // 10 so that 10.5 s is 9 updates away, then come the step's own 1 and the ramp's 4, which
    // makes 32. The click adds nothing to either count. A count that ignored the set step would
    // find far more updates before 10.5 s.
    const StepCount counted = count_steps(scenario, {});
    EXPECT_EQ(counted.updates, expected.updates);
    EXPECT_EQ(counted.dumps, expected.dumps);

    // Told of each update and each dump step as the real run makes them, including the updates
    // made by waits and ramps. Its totals are therefore an independent check on the counting
    // above, which runs nothing.
    class Counter : public StepObserver {
      public:
        void updated() override { ++updates; }
        void dumped(const DumpStep&) override { ++dumps; }
        std::size_t updates = 0;
        std::size_t dumps = 0;
    } ran;
    // run_steps does less than run_scenario: the gauges have to be added and the panel opened
    // first, in this order, before the steps can run against them.
    add_scenario_gauges(scenario, panel);
    panel.open();
    // The empty third argument means that no one takes the dumps, yet the observer is still told
    // of both dump steps. The two null pointers leave out the simulator and the layout, which
    // these steps do not need.
    run_steps(scenario, panel, {}, nullptr, nullptr, &ran);
    EXPECT_EQ(ran.updates, expected.updates);
    EXPECT_EQ(ran.dumps, expected.dumps);

    // 36 updates put the clock at 2 s, so a wait for 1 s can't be met. The count must raise the
    // same kind of fault as a run would, instead of taking the negative distance as a number of
    // updates.
    const Scenario late = parse_scenario(
        R"({"gauges": ["KAVRPM"], "steps": [{"update": 36}, {"at": 1, "dump": "x"}]})",
        "late.json");
    EXPECT_THROW(count_steps(late, {}), BenchError) << "the clock already past the wait";
}

// Every key the scenario reference lists is one the parser reads: a scenario
// using it parses, and each listed key has such a use here.
TEST(ScenarioKeys, EveryKeyListedIsRead) {
    // Holds the recording that the "play" use names. A recording is read while the scenario is
    // parsed, so the file has to be there before the loop below and the folder is passed to
    // parse_scenario for the relative name.
    const TemporaryDirectory folder;
    std::ofstream(folder.path() / "climb.csv") << "airspeed\n100\n";
    // Wraps one step, or several separated by commas, in a minimal scenario with one gauge, so
    // that the uses below show only the keys they are there for.
    auto steps = [](const std::string& step) {
        return R"({"gauges": ["KAVAirspeed"], "steps": [)" + step + "]}";
    };
    // Keyed by the noun that scenario_objects() gives each object. Some nouns need two texts
    // because their keys exclude one another: a fly step takes "to" or a heading but not both, and
    // a point is given on a gauge or on the panel. A new object or key in the tables needs a use
    // here, or the loops below fail.
    const std::map<std::string, std::vector<std::string>> uses = {
        {"a scenario", {R"({"gauges": ["KAVAirspeed"], "panel": "default", "simulator": "passive",
              "steps": []})"}},
        {"a step",
         {steps(R"({"set": {"airspeed": 100}}, {"update": 1}, {"press": {"gauge": 0, "x": 1,
                  "y": 1}}, {"hold": 1}, {"release": {}}, {"click": {"gauge": 0, "x": 1, "y": 1}},
                  {"service": 3}, {"preset": "cruise"}, {"fly": {"seconds": 1}},
                  {"ramp": {"token": "airspeed", "to": 120, "updates": 2}}, {"play": "climb.csv"},
                  {"at": 30, "dump": "half a minute"})")}},
        {"a point",
         {steps(R"({"click": {"gauge": 0, "x": 10, "y": 20}})"),
          R"({"panel": "default", "steps": [{"click": {"panel": [100, 100]}}]})"}},
        {"a fly step",
         {steps(R"({"fly": {"heading": 90, "speed": 110, "altitude": 4500, "climb": 700,
                  "slip": 0, "seconds": 60}})"),
          steps(R"({"fly": {"to": "112.80", "seconds": 60}})")}},
        {"a ramp",
         {steps(R"({"ramp": {"token": "airspeed", "from": 90, "to": 140, "updates": 90}})")}},
        {"a dump", {steps(R"({"dump": {"label": "all", "tokens": true}})")}},
    };
    // Works from the reference's tables towards the uses, so something listed but not used is what
    // gets caught. The uses must in turn parse, which ties the tables to the parser.
    for (const ScenarioObject* object : scenario_objects()) {
        const auto found = uses.find(std::string(object->noun));
        ASSERT_NE(found, uses.end()) << object->noun << " has no use here";
        std::set<std::string> used;
        for (const std::string& text : found->second) {
            EXPECT_NO_THROW(parse_scenario(text, "keys.json", {}, folder.path())) << text;
            for (const ScenarioKey& key : object->keys) {
                // The key is looked for with its quotes around it, so "to" is not found inside
                // "token", nor "gauge" inside "gauges". Keys gather in one set over all of the
                // noun's texts, since no single text need hold them all.
                if (text.find("\"" + std::string(key.key) + "\"") != std::string::npos) {
                    used.insert(std::string(key.key));
                }
            }
        }
        for (const ScenarioKey& key : object->keys) {
            EXPECT_TRUE(used.contains(std::string(key.key)))
                << object->noun << "'s key \"" << key.key << "\" is used by no scenario here";
        }
    }
}

// Each text holds one fault, and every fragment beside it must appear in the message. Faults of
// syntax are placed by line and column, and faults of content by a path such as steps[1] or
// steps[0].set.24, whose indexes count from 0.
TEST(ScenarioErrors, NameTheFileThePlaceAndTheFault) {
    // The numbers sit just past a limit: 4294967296 is one more than 32 bits hold, gauge 1 is one
    // past a list of one, and 1e400 exceeds the largest double, about 1.8e308. Column 54 is where
    // the first digit of 1e400 stands, counted from 1. The repeated keys matter because a JSON
    // object would otherwise keep one of the two values and drop the other without a word.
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
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"press": {"gauge": 0, "x": 1, "y": 1, "z": 2}}]})",
         {"steps[0].press.z", "unknown key"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"release": 5}]})",
         {"steps[0].release", "expected {}, got 5"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"61": 1, "61": 2}}]})",
         {"f.json: steps[0].set.61", "appears twice"}},
        {R"({"gauges": ["KAVAirspeed"], "gauges": ["KAVRPM"]})", {"f.json: gauges", "twice"}},
        {R"({"gauges": ["KAVAirspeed"], "stepz": []})", {"stepz", "unknown key"}},
    };
    for (const auto& [text, fragments] : cases) {
        SCOPED_TRACE(text);
        try {
            parse_scenario(text, "f.json");
            // Reached only when the parser raised nothing. Without this line a faulty text that
            // was accepted would pass the test, because all the other checks stand in the catch
            // block.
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
    // Expected patterns for the ends of the range: 2415923504 is 0x90001130, which has the top bit
    // set and so does not fit a signed 32-bit integer, -1 is all ones, and -2147483648 is the top
    // bit alone.
    const std::pair<const char*, uint32_t> integers[] = {
        {"24=0x1130", 0x1130u},          {"43=2415923504", 0x90001130u},
        {"774=4294967295", 0xFFFFFFFFu}, {"43=-1", 0xFFFFFFFFu},
        {"43=-2147483648", 0x80000000u}, {"774=1", 1u},
        {"38=0xFFFFFFFF", 0xFFFFFFFFu},
    };
    for (const auto& [text, expected] : integers) {
        SCOPED_TRACE(text);
        // std::get throws if the setting holds a double, so this checks the stored type as well as
        // the value.
        EXPECT_EQ(std::get<uint32_t>(parse_token_setting(text).value), expected);
    }
    EXPECT_EQ(std::get<double>(parse_token_setting("61=120.5").value), 120.5);
    // This value lies below the lowest signed 32-bit integer, -2147483648. Token 61 holds a
    // double, so the limit on integer tokens must not be applied to it.
    EXPECT_EQ(std::get<double>(parse_token_setting("61=-2415923504").value), -2415923504.0);
    // The first few lack a part or name no token, and "0x" has no digits after its prefix. The
    // last ones lie one step outside the integer range: 4294967296 and 0x100000000 are both 2^32,
    // and -2147483649 is one below the lowest signed value. 1e999 overflows a double, and only
    // finite numbers are taken.
    for (const char* bad : {"61", "=3", "x=3", "61=", "61=fast", "24=0x", "24=0x1G", "61=1e999",
                            "43=4294967296", "43=-2147483649", "43=1.5", "38=0x100000000"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_token_setting(bad), BenchError);
    }
}

// The same range as above, but through JSON, where the value arrives as a number or a string and
// not as the text after an equals sign. Token 24 is given unsigned, token 38 negative and token
// 872 in hex, and all three are read back from the panel after the run.
TEST_F(BenchTest, ScenarioIntegerTokensHoldEveryBitPattern) {
    run_scenario(parse_scenario(R"({"gauges": ["KAVRadioNav1"],
        "steps": [{"set": {"24": 2415923504, "38": -1, "872": "0x1170"}}]})",
                                "inline"),
                 panel);
    EXPECT_EQ(panel.tokens().integer(24), 0x90001130u);
    EXPECT_EQ(panel.tokens().integer(38), 0xFFFFFFFFu);
    EXPECT_EQ(panel.tokens().integer(872), 0x1170u);
}

// Hostile files: deep nesting, huge and unprintable names, files without end.
TEST(ScenarioErrors, InputsAreReadWithinLimitsAndEchoedSafely) {
    // Returns the fault's message, or "accepted" when there is none, so a text that is wrongly
    // taken fails the matchers below with a readable result.
    auto fault = [](const std::string& text) {
        try {
            parse_scenario(text, "f.json");
        } catch (const BenchError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    // Opening and closing brackets balance, so the text is well-formed JSON and its depth is the
    // only fault. A parser that recursed once per level could run out of stack at 100,000 levels,
    // so the limit of 64 has to act while the text is being read.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_THAT(fault(R"({"gauges": ["KAVAirspeed"], "steps": )" + deep + "}"),
                AllOf(HasSubstr("f.json: steps"), HasSubstr("nested deeper than 64 levels")));

    const std::string huge(10'000'000, 'x');
    const std::string echoed =
        fault(R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {")" + huge + R"(": 1}}]})");
    EXPECT_THAT(echoed, HasSubstr("is not a number nor a token's name"));
    // The name at fault is ten million characters long, so a message under 400 bytes shows that it
    // was shortened before being quoted.
    EXPECT_LT(echoed.size(), 400u);
    // The parser's message quotes what it read of the token at fault: only
    // its start and its end, where the fault is, in whole characters.
    std::string accents;
    // Forty two-byte UTF-8 characters, 80 bytes in all, lie across the place where the message
    // cuts the quoted text. A cut that counted bytes alone could split one of them.
    for (int count = 0; count < 40; ++count) {
        accents += "\xC3\xA9";
    }
    // The string is raw, so the parser sees a backslash and a q, which is not an escape JSON
    // knows. The fault therefore comes at the very end of a token of more than ten million bytes,
    // and the message has to show that end as well as the start.
    const std::string unparsed = fault(R"({"gauges": [")" + huge + accents + R"(x\q"]})");
    EXPECT_THAT(unparsed, AllOf(HasSubstr("f.json: line 1, column"), HasSubstr("invalid JSON"),
                                HasSubstr("last read: '\"xxxx"), HasSubstr("x...\xC3\xA9"),
                                HasSubstr("\xC3\xA9x\\q'")));
    EXPECT_LT(unparsed.size(), 400u);
    // nlohmann::json throws when it writes out a string that is not valid UTF-8, which makes
    // dump() a check that no character was cut in half.
    EXPECT_NO_THROW(nlohmann::json(unparsed).dump()) << "not UTF-8 throughout";
    const std::string control =
        fault(R"({"gauges": ["KAVAirspeed"], "steps": [{"jump\u001b[2J": 1}]})");
    EXPECT_THAT(control, HasSubstr("\"jump\\x1B[2J\""));
    EXPECT_EQ(control.find('\x1B'), std::string::npos);

    using namespace std::string_literals;
    // The s suffix makes a std::string with its full length. As a plain literal the text would end
    // at the zero byte, and the valid scenario before it would be accepted. The 27 characters
    // before the zero put it in column 28.
    EXPECT_THAT(fault("{\"gauges\": [\"KAVAirspeed\"]}\0{\"steps\": 3}"s),
                HasSubstr("f.json: line 1, column 28: invalid JSON: a zero byte"));
    EXPECT_THAT(
        [] {
            // /dev/zero has no end, so the limit must hold while reading and can't rest on a file
            // size asked for beforehand. 1 << 20 is the 1048576 that the message names.
            try {
                load_scenario("/dev/zero", InputLimits{.max_bytes = 1 << 20});
            } catch (const BenchError& error) {
                return std::string(error.what());
            }
            return std::string("accepted");
        }(),
        HasSubstr("/dev/zero: larger than the 1048576 bytes an input may hold"));
}

// The parser's faults carry a place in the file, and those that depend on the gauges themselves
// must do so too. Gauge names are matched with their case, so "kavrpm" is unknown. The airspeed
// indicator is 471 pixels wide with columns 0 to 470, which makes x = 471 the first column outside
// it.
TEST(ScenarioErrors, FaultsFoundWhileRunningNameTheStep) {
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {R"({"gauges": ["KAVAirspeed", "kavrpm"]})", {"f.json: gauges[1]", "unknown gauge"}},
        {R"({"gauges": ["KAVAirspeed"], "steps": [{"update": 1}, {"click": {"gauge": 0, "x": 471, "y": 3}}]})",
         {"f.json: steps[1]", "outside gauge 0"}},
    };
    for (const auto& [text, fragments] : cases) {
        SCOPED_TRACE(text);
        // A new panel for each case, so that gauges added before one case's fault are not still
        // there to shift the indexes in the next.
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

// A token named by its dictionary name takes the value a pilot would read, and the parser makes
// the stored code from it. A token given by number takes the raw value: 4400 is 0x1130, the code
// that "111.30" gives by name, so token 24 is set twice here to the same value.
TEST(ScenarioTokens, TakeNamesAndNaturalValuesAsWellAsNumbers) {
    Scenario scenario = parse_scenario(R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {
        "nav1_active_frequency": "111.30", "nav2_standby_frequency": "108.5",
        "comm1_frequency": "118", "transponder_code": "7000", "altitude": 4500,
        "24": 4400, "872": "0x1130", "pitot_heat": 1, "airspeed": "120.5", "nav1_to_from": "2"}}]})",
                                       "f.json");
    ASSERT_EQ(scenario.steps.size(), 1u);
    const auto& settings = std::get<SetStep>(scenario.steps[0].step).settings;
    TokenStore tokens;
    // Applies the parsed settings to a bare store, with no panel or module involved, so only the
    // conversion is under test.
    set_tokens(tokens, settings);
    // The frequency codes keep four decimal digits, one to each hex digit, and drop the leading 1:
    // "108.5" becomes 08.50 and so 0x0850, and "118" becomes 0x1800. The transponder's four digits
    // are kept as they are.
    const std::pair<uint32_t, uint32_t> integers[] = {
        {24, 0x1130}, {873, 0x0850}, {23, 0x1800}, {38, 0x7000}, {872, 0x1130}, {774, 1}, {43, 2}};
    for (const auto& [token, value] : integers) {
        EXPECT_EQ(tokens.integer(token), value) << token;
    }
    EXPECT_EQ(tokens.number(74), 4500.0);
    EXPECT_EQ(tokens.number(61), 120.5);
    EXPECT_TRUE(scenario.warnings.empty());
    // The way back: the code is turned into the text a dump shows, with the leading 1 and both
    // decimals restored. A code comes back as text and a plain number such as the altitude as a
    // number.
    EXPECT_EQ(natural_token_value(*find_token(24), tokens), "111.30");
    EXPECT_EQ(natural_token_value(*find_token(38), tokens), "7000");
    EXPECT_EQ(natural_token_value(*find_token(74), tokens), 4500.0);
}

TEST(ScenarioTokens, ValuesThatDoNotFitTheirTokenAreFaultsAndUnreadTokensWarnings) {
    // A frequency in quotes is read as MHz, but without quotes it is a raw integer pattern, so
    // 111.30 fails for its fraction and not for being out of the band. 7080 fails because
    // transponder digits run from 0 to 7. A ramp over a frequency is refused, since even steps
    // through a code with one decimal digit per hex digit would pass through patterns that stand
    // for no frequency.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {R"({"set": {"transponder_code": "112.80"}})",
         {"f.json: steps[0].set.transponder_code: \"112.80\" is not a transponder code"}},
        {R"({"set": {"transponder_code": "7080"}})", {"steps[0].set.transponder_code"}},
        {R"({"set": {"nav1_active_frequency": 111.30}})",
         {"steps[0].set.nav1_active_frequency", "has a fraction"}},
        {R"({"set": {"nav1_active_frequency": "211.30"}})",
         {"steps[0].set.nav1_active_frequency", "not a frequency in MHz"}},
        {R"({"set": {"nav1_active_frequency": "111.305"}})", {"not a frequency"}},
        {R"({"set": {"pitot_heat": 0.5}})", {"steps[0].set.pitot_heat", "has a fraction"}},
        {R"({"set": {"altitude": "high"}})", {"steps[0].set.altitude", "\"high\" is not a number"}},
        {R"({"set": {"altitude": [1]}})", {"steps[0].set.altitude", "expected a number or a text"}},
        {R"({"set": {"altitud": 4500}})",
         {"steps[0].set", "token \"altitud\" is not a number nor a token's name"}},
        {R"({"fly": {"heading": 90}})", {"steps[0].fly", "missing \"seconds\""}},
        {R"({"fly": {"heading": 90, "seconds": 10, "bank": 30}})",
         {"steps[0].fly.bank", "unknown key"}},
        {R"({"fly": {"heading": "east", "seconds": 10}})", {"steps[0].fly.heading", "a number"}},
        {R"({"fly": {"climb": -500, "seconds": 10}})", {"steps[0].fly.climb", "above 0"}},
        {R"({"preset": "approach"})", {"steps[0].preset", "unknown preset"}},
        {R"({"dump": {"label": "x", "tokens": ["nowhere"]}})",
         {"steps[0].dump.tokens[0]", "\"nowhere\""}},
        {R"({"dump": {"label": "x", "names": true}})", {"steps[0].dump.names", "unknown key"}},
        {R"({"ramp": {"token": "airspeed", "to": 140}})", {"steps[0].ramp", "missing \"updates\""}},
        {R"({"ramp": {"token": "airspeed", "to": 140, "updates": 0}})",
         {"steps[0].ramp.updates", "out of range 1 to"}},
        {R"({"ramp": {"token": "airspeed", "to": "fast", "updates": 9}})",
         {"steps[0].ramp.to", "expected a number in the token's unit"}},
        {R"({"ramp": {"token": "pitot_heat", "to": 0.5, "updates": 9}})",
         {"steps[0].ramp.to", "has a fraction"}},
        {R"({"ramp": {"token": "nav1_active_frequency", "to": 110, "updates": 9}})",
         {"steps[0].ramp.token", "nav1_active_frequency is a code"}},
        {R"({"ramp": {"token": "airspeed", "to": 140, "updates": 9, "by": 1}})",
         {"steps[0].ramp.by", "unknown key"}},
        {R"({"play": 3})", {"steps[0].play", "expected the name of a CSV file"}},
        {R"({"play": "/nonexistent.csv"})", {"steps[0].play", "/nonexistent.csv: cannot read"}},
        {R"({"at": 2})", {"steps[0]", "exactly one key (and \"at\""}},
        {R"({"at": 2, "update": 1, "dump": "x"})", {"steps[0]", "exactly one key"}},
        {R"({"at": -1, "update": 1})", {"steps[0].at", "from 0 to 86400"}},
        {R"({"at": "noon", "update": 1})", {"steps[0].at", "expected a number"}},
        {R"({"click": {"panel": [10, 10]}})",
         {"steps[0].click.panel", "needs the scenario's \"panel\""}},
    };
    for (const auto& [step, fragments] : cases) {
        SCOPED_TRACE(step);
        try {
            // Each step is put alone into a scenario of one gauge, so the place in every message
            // starts at steps[0].
            parse_scenario(std::string(R"({"gauges": ["KAVAirspeed"], "steps": [)") + step + "]}",
                           "f.json");
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            for (const char* fragment : fragments) {
                EXPECT_THAT(error.what(), HasSubstr(fragment));
            }
        }
    }
    EXPECT_THROW(parse_scenario(R"({"gauges": ["KAVAirspeed"], "simulator": "sometimes"})", "f"),
                 BenchError);
    // A token that no gauge reads is only warned of, and the scenario still parses. Token 61 is
    // read by the airspeed indicator and adds nothing, so the list must hold exactly the one
    // warning.
    Scenario unread = parse_scenario(
        R"({"gauges": ["KAVAirspeed"], "steps": [{"set": {"999": 1, "61": 100}}]})", "f.json");
    EXPECT_EQ(unread.warnings,
              std::vector<std::string>{"f.json: steps[0].set.999: token 999 is read by no gauge "
                                       "(kavbench tokens lists those they read)"});
}

// One scenario is run twice, first with a simulator and then without. With one, the click's event
// is acted on, so the standby frequency goes up a step to 115.75. Without one, the run gets as far
// as the fly step, index 3, and stops there.
TEST(ScenarioSimulator, DumpsNameEventsAndTokensAndFlyNeedsTheSimulator) {
    const char* text = R"({"gauges": ["KAVRadioNav1"], "steps": [
        {"preset": "cruise"},
        {"update": 1},
        {"click": {"gauge": 0, "x": 872, "y": 111}},
        {"fly": {"heading": 300, "seconds": 1}},
        {"dump": {"label": "tuned", "tokens": ["nav1_standby_frequency", "38", "heading"]}},
        {"dump": {"label": "everything", "tokens": true}}]})";
    Scenario scenario = parse_scenario(text, "f.json");
    {
        // The panel is given the library and the simulator, so it is declared after both: C++
        // destroys locals in reverse order, and the panel goes first. The simulator is passed
        // again to run_scenario, because the fly step is carried out by it and not by the panel.
        ModuleLibrary library(KAV_MODULE_PATH);
        Simulator simulator;
        Panel panel(library, &simulator);
        json dumps = run_scenario(scenario, panel, &simulator)["dumps"];
        const json& tuned = dumps[0];
        EXPECT_EQ(tuned["events"],
                  json::parse(R"([{"id": "0x1038E", "name": "nav1_fine_up", "value": 1}])"));
        // Present and empty: the simulator acted on the click's event. An event it did not know
        // would be named here.
        EXPECT_EQ(tuned["unhandled"], json::array());
        // The list in the dump step mixes names with the number "38", but the output is keyed by
        // dictionary name either way, so token 38 shows up as transponder_code.
        EXPECT_EQ(tuned["tokens"]["nav1_standby_frequency"], "115.75");
        EXPECT_EQ(tuned["tokens"]["transponder_code"], "7000");
        EXPECT_GT(tuned["tokens"]["heading"].get<double>(), 275.0); // turning toward 300
        EXPECT_EQ(tuned["gauges"][0]["elements"][2]["text"], "115.75");
        // "tokens": true asks for the whole set, which includes tokens that this scenario neither
        // sets nor names.
        const json& everything = dumps[1]["tokens"];
        EXPECT_EQ(everything["comm2_active_frequency"], "124.75");
        EXPECT_TRUE(everything.contains("dme1_distance"));
        // Each dump reports the events since the one before. The click's event went out with
        // "tuned", so repeating it here would make it look like a second click.
        EXPECT_EQ(dumps[1]["events"], json::array()); // none since the dump before
    }
    FreshPanel passive;
    try {
        run_scenario(scenario, passive.panel);
        ADD_FAILURE() << "flew without a simulator";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("f.json: steps[3]: a fly step needs the simulator"));
    }
}

// ---------------------------------------------------------------------------
// Timelines

TEST_F(BenchTest, RampsReachTheirTargetsInTheirUpdates) {
    // The first ramp gives no "from" and starts at the token's present value, 60. The second gives
    // its own start. An integer token can't take the fractions between its ends, so it is moved in
    // whole numbers.
    json dumps = run_scenario(parse_scenario(R"({"gauges": ["KAVAirspeed"], "steps": [
        {"set": {"airspeed": 60}},
        {"ramp": {"token": "airspeed", "to": 140, "updates": 90}},
        {"dump": {"label": "fast", "tokens": ["airspeed"]}},
        {"ramp": {"token": "43", "from": 0, "to": 2, "updates": 3}},
        {"dump": {"label": "from", "tokens": ["nav1_to_from"]}}]})",
                                             "f.json"),
                              panel)["dumps"];
    // 90 updates at 18 to the second take 5 s, so a ramp makes its own updates and needs no update
    // step after it.
    EXPECT_DOUBLE_EQ(dumps[0]["time"].get<double>(), 5.0); // 90 updates
    // Compared exactly: the last update has to land on the target itself. Adding 80/90 ninety
    // times could miss 140 by a rounding error.
    EXPECT_EQ(dumps[0]["tokens"]["airspeed"], 140.0);
    EXPECT_EQ(dumps[0]["gauges"][0]["elements"][1]["value"], 140.0);
    // An integer token steps through whole numbers to its target.
    EXPECT_NEAR(dumps[1]["time"].get<double>(), 5.0 + 3.0 / 18, 1e-12);
    EXPECT_EQ(dumps[1]["tokens"]["nav1_to_from"], 2);
}

TEST(Timelines, TimedStepsWaitForTheClockWhichNeverRunsBack) {
    {
        // "at" makes whatever updates are needed to bring the clock to its time: 36 for 2 s and 9
        // more for 2.5 s. The third step finds the clock already at 2.5 s and must add none, so
        // two steps may share a time.
        FreshPanel fresh;
        json dumps = run_scenario(parse_scenario(R"({"gauges": ["KAVAirspeed"], "steps": [
            {"at": 2, "dump": "two"}, {"at": 2.5, "dump": "later"},
            {"at": 2.5, "dump": "again"}]})",
                                                 "f.json"),
                                  fresh.panel)["dumps"];
        EXPECT_DOUBLE_EQ(dumps[0]["time"].get<double>(), 2.0);
        EXPECT_DOUBLE_EQ(dumps[1]["time"].get<double>(), 2.5);
        EXPECT_DOUBLE_EQ(dumps[2]["time"].get<double>(), 2.5);
    }
    // The first step waits for 3 s and then updates once, which leaves the clock at 3 + 1/18 s, or
    // 3.056 s. The second step's 3 s has now passed, and since the clock can't go back, this is a
    // fault and not a dump made late.
    FreshPanel fresh;
    try {
        run_scenario(parse_scenario(R"({"gauges": ["KAVAirspeed"], "steps": [
            {"at": 3, "update": 1}, {"at": 3, "dump": "late"}]})",
                                    "f.json"),
                     fresh.panel);
        ADD_FAILURE() << "ran back";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(),
                    HasSubstr("f.json: steps[1]: at 3.000 s, but the clock already reads 3.056 s"));
    }
}

// Gives the value of a token among some settings as a double, whichever type it is held in. Every
// 32-bit integer is exact as a double, so codes can be compared without loss. A token that is not
// there fails the test and gives 0, so the caller's own comparison may fail as well.
double setting_number(const std::vector<TokenSetting>& settings, uint32_t token) {
    for (const TokenSetting& setting : settings) {
        if (setting.token == token) {
            return std::holds_alternative<double>(setting.value)
                       ? std::get<double>(setting.value)
                       : static_cast<double>(std::get<uint32_t>(setting.value));
        }
    }
    ADD_FAILURE() << "token " << token << " not set";
    return 0;
}

TEST(FlightRecordings, PlayRowByRowOrAtTheirTimesInterpolated) {
    // The comment line, the blank line and the carriage return are all passed over, which leaves
    // two rows. The header names one token by name and one by number, and a code's cell can be a
    // frequency or its hex pattern.
    FlightRecording rows =
        parse_flight_recording("# a climb\nairspeed, 24\n100,112.80\n\n110,0x1130\r\n", "f.csv");
    EXPECT_EQ(rows.tokens, (std::vector<uint32_t>{61, 24}));
    // With no "time" column each row lasts one update, so the number of rows is the number of
    // updates.
    ASSERT_EQ(playback_updates(rows), 2u);
    EXPECT_EQ(setting_number(playback_settings(rows, 0), 61), 100.0);
    EXPECT_EQ(setting_number(playback_settings(rows, 1), 61), 110.0);
    EXPECT_EQ(setting_number(playback_settings(rows, 1), 24), 0x1130);

    // The time column may stand anywhere in the header. It sets the pace and is not itself a
    // token, so the settings hold only tokens 61 and 24.
    FlightRecording timed =
        parse_flight_recording("airspeed,time,24\n100,10,112.80\n118,11,113.00\n", "f.csv");
    ASSERT_EQ(playback_updates(timed), 19u); // 10 s to 11 s, both ends shown
    // Airspeed gains 18 knots over 18 updates, which is one per update: update 9 gives 100 + 18 *
    // 9/18 = 109. The frequency is a code, and a value between two codes would mean nothing, so it
    // stays at 0x1280 up to update 17 and changes when the second row's time is reached at update
    // 18.
    struct Case {
        std::size_t update;
        double airspeed;
        uint32_t nav1; // held, a code
    };
    for (const Case& c : {Case{0, 100, 0x1280}, Case{9, 109, 0x1280}, Case{17, 117, 0x1280},
                          Case{18, 118, 0x1300}}) {
        SCOPED_TRACE(c.update);
        const std::vector<TokenSetting> settings = playback_settings(timed, c.update);
        EXPECT_NEAR(setting_number(settings, 61), c.airspeed, 1e-9);
        EXPECT_EQ(setting_number(settings, 24), c.nav1);
    }
}

TEST(FlightRecordings, FaultsNameTheFileAndTheLine) {
    // Builds a header one column too wide. The loop runs up to and including 10000 +
    // max_recording_columns, and with the first name that makes the maximum plus one. The numbers
    // all differ, so the fault can't be that of a repeated column.
    std::string wide = "10000";
    for (int token = 10001; token <= 10000 + int(max_recording_columns); ++token) {
        wide += "," + std::to_string(token);
    }
    // Lines are counted from 1 with the header among them, so the second data row is f.csv:3. A
    // fault in a cell also names its column by number and header. Empty cells take the value above
    // them, which is why only the first row may not have one, and times must rise from row to row.
    const std::pair<std::string, const char*> cases[] = {
        {"# nothing\n", "f.csv: no header line naming tokens"},
        {"airspeed\n", "f.csv: no rows after the header"},
        {"airspeeed\n1\n", "f.csv:1: column 1: \"airspeeed\" is not a number nor a token's name"},
        {"airspeed,61\n1,2\n", "f.csv:1: column 2: token 61 has a column already"},
        {"time,airspeed,time\n", "f.csv:1: column 3: a second \"time\" column"},
        {"time\n1\n", "f.csv:1: the header names no token"},
        {"airspeed,\n", "f.csv:1: column 2 has no name"},
        {"airspeed,altitude\n1,2\n1\n", "f.csv:3: 1 cells; the header names 2 columns"},
        {"airspeed\nfast\n", "f.csv:2: column 1 (airspeed): \"fast\" is not a number"},
        {"nav1_active_frequency\n112.805\n",
         "f.csv:2: column 1 (nav1_active_frequency): \"112.805\" is not a frequency"},
        {"time,airspeed\nnow,1\n", "f.csv:2: time \"now\" is not a number of seconds"},
        {"airspeed\n1\x1b[2J\n", "f.csv:2: column 1 (airspeed): \"1\\x1B[2J\" is not a number"},
        {"time,airspeed\n0,1\n0,2\n", "f.csv:3: time 0 does not come after the row before's 0"},
        {"time,airspeed\n0,1\n90000,2\n", "f.csv:3: time 90000 lies more than 86400 seconds"},
        {wide + "\n", "f.csv:1: 1025 columns; a recording has at most 1024"},
        // as spreadsheets write them, and a session's actions
        {"airspeed,altitude\n,4500\n",
         "f.csv:2: column 1 (airspeed) is empty in the first row: there is no value before it"},
        {"\"airspeed\n1\n", "f.csv:1: column 1: a quote that is not closed"},
        {"\"air\"speed\n1\n", "f.csv:1: column 1: text after the closing quote"},
        {"airspeed\n\"1,5\"\n", "f.csv:2: column 1 (airspeed): \"1,5\" is not a number"},
        {"\"air\"\"speed\"\n1\n", "f.csv:1: column 1: \"air\\\"speed\" is not a number nor"},
        {"time,actions,airspeed\n0,,1\n", "f.csv:1: an \"actions\" column is played a row an"},
        {"actions,airspeed\nclick 1 2 3,1\n",
         "f.csv:2: column 1 (actions): \"click 1 2 3\" is no action"},
        {"actions,airspeed\npress 1 2,1\n", "\"press 1 2\" is not \"press GAUGE X Y [pointer N]\""},
        {"actions,airspeed\nhold -1,1\n", "\"-1\" is not a whole number from 0"},
        {"actions,airspeed\nrelease pointer 0,1\n", "\"0\" is not a whole number from 1"},
        {"actions,airspeed\nhold 1 pointer,1\n", "\"hold 1 pointer\" is not \"hold TICKS"},
        {"actions,airspeed\nservice 3 pointer 2,1\n", "is not \"service ID\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            parse_flight_recording(text, "f.csv");
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(message));
        }
    }
    // A column that no gauge reads is warned of and still played, as in a scenario's set step.
    EXPECT_EQ(parse_flight_recording("999,airspeed\n1,2\n", "f.csv").warnings,
              std::vector<std::string>{"f.csv:1: column 1: token 999 is read by no gauge"});
    TemporaryDirectory scratch;
    std::ofstream(scratch.path() / "long.csv") << "airspeed\n100\n110\n";
    // The inner catch checks the text and throws the error on, so that EXPECT_THROW can check that
    // there was one at all. The file holds 17 bytes against a limit of 10.
    EXPECT_THROW(
        {
            try {
                load_flight_recording(scratch.path() / "long.csv", 10);
            } catch (const BenchError& error) {
                EXPECT_THAT(error.what(), HasSubstr("larger than the 10 bytes"));
                throw;
            }
        },
        BenchError);
}

TEST(FlightRecordings, AScenarioPlaysOneBesideIt) {
    TemporaryDirectory scratch;
    std::ofstream(scratch.path() / "flight.csv") << "airspeed,altitude\n100,4500\n110,4600\n"
                                                    "120,4700\n";
    // The recording is named without a folder and is found beside the scenario file, wherever the
    // test itself is run from.
    std::ofstream(scratch.path() / "s.json") << R"({"gauges": ["KAVAirspeed"], "steps": [
        {"play": "flight.csv"}, {"dump": {"label": "end", "tokens": ["altitude"]}}]})";
    FreshPanel fresh;
    json dump = run_scenario(load_scenario(scratch.path() / "s.json"), fresh.panel)["dumps"][0];
    EXPECT_NEAR(dump["time"].get<double>(), 3.0 / 18, 1e-12); // a row per update
    // Three rows take three updates, and after them the last row's values are still in place for
    // the dump: 120 on the needle and 4700 for the altitude.
    EXPECT_EQ(dump["gauges"][0]["elements"][1]["value"], 120.0);
    EXPECT_EQ(dump["tokens"]["altitude"], 4700.0);
}

// As a spreadsheet saves them: a byte-order mark, quoted headers and cells
// (a comma inside one), and empty cells holding the row before's value.
TEST(FlightRecordings, ReadAsSpreadsheetsWriteThem) {
    // The byte-order mark must be taken off before the first header is read, or "time" would not
    // be recognised and the rows would be played one per update. Spaces around a cell are dropped,
    // whether or not it is quoted.
    const FlightRecording saved = parse_flight_recording(
        "\xEF\xBB\xBF\"time\",\"airspeed\", \"nav1_active_frequency\" ,altitude\n"
        "0,100,\"112.80\",4500\n"
        "1,,,4510\n"
        "2, 120 ,\"113.00\",\n",
        "f.csv");
    EXPECT_EQ(saved.tokens, (std::vector<uint32_t>{61, 24, 74}));
    ASSERT_EQ(saved.rows.size(), 3u);
    // Row 1 leaves the airspeed and the frequency empty and so repeats 100 and 0x1280 from row 0.
    // Row 2 leaves the altitude empty and takes 4510 from row 1, not 4500 from the first row.
    EXPECT_EQ(saved.rows[1], (std::vector<TokenValue>{100.0, 0x1280u, 4510.0}));
    EXPECT_EQ(saved.rows[2], (std::vector<TokenValue>{120.0, 0x1300u, 4510.0}));
}

// A recorded session's actions: done on the panel before their row's update.
TEST(FlightRecordings, AnActionsColumnIsDoneBeforeItsRowsUpdate) {
    // Actions in one cell are separated by semicolons, with or without spaces around them, and are
    // kept in the order written. Each row has its own list, and an empty cell gives an empty list:
    // unlike a token's value, an action is not carried down from the row above.
    const FlightRecording recorded =
        parse_flight_recording("actions,airspeed\n"
                               "press 1 872 111;release,100\n"
                               ",101\n"
                               "service 3; event 0x10390 0 ; hold 2,102\n"
                               "press 1 872 111 pointer 2;hold 3 pointer 2;release pointer 2,103\n",
                               "s.csv");
    ASSERT_EQ(recorded.actions.size(), 4u);
    using Kind = PanelAction::Kind;
    // Fields left out of an expected action take their defaults, so this also checks that an
    // action without "pointer" gets the default one.
    EXPECT_EQ(recorded.actions[0],
              (std::vector<PanelAction>{{.kind = Kind::press, .gauge = 1, .point = {872, 111}},
                                        {.kind = Kind::release}}));
    EXPECT_TRUE(recorded.actions[1].empty());
    EXPECT_EQ(recorded.actions[2],
              (std::vector<PanelAction>{{.kind = Kind::service, .count = 3},
                                        {.kind = Kind::event, .event = {0x10390, 0}},
                                        {.kind = Kind::hold, .count = 2}}));
    EXPECT_EQ(recorded.actions[3],
              (std::vector<PanelAction>{
                  {.kind = Kind::press, .gauge = 1, .point = {872, 111}, .pointer = 2},
                  {.kind = Kind::hold, .count = 3, .pointer = 2},
                  {.kind = Kind::release, .pointer = 2}}));
    // Written as text and parsed again, an action must come back equal, or a session that was
    // recorded could not be played as it happened. Row 1 is left out because it has no actions.
    for (const std::size_t row : {0, 2, 3}) {
        for (const PanelAction& action : recorded.actions[row]) {
            EXPECT_EQ(parse_action(action_text(action)), action);
        }
    }
    // Played, the press tunes NAV 1 as a click would.
    TemporaryDirectory scratch;
    // Gauge 0 this time, since the scenario below has the radio as its only gauge. The press and
    // the release stand in the first row, and the second only adds an update.
    std::ofstream(scratch.path() / "s.csv")
        << "actions,airspeed\npress 0 872 111;release,100\n,100\n";
    std::ofstream(scratch.path() / "s.json") << R"({"gauges": ["KAVRadioNav1"], "steps": [
        {"play": "s.csv"}, {"dump": "end"}]})";
    FreshPanel fresh;
    const json dump =
        run_scenario(load_scenario(scratch.path() / "s.json"), fresh.panel)["dumps"][0];
    // Exactly one event: the press sends it, and neither the release nor the second row may send
    // another.
    ASSERT_EQ(dump["events"].size(), 1u);
    EXPECT_EQ(dump["events"][0]["name"], "nav1_fine_up");
}

// A recording's tokens are its own from its play step on: the simulator
// reads them as recorded and leaves them so, while the radios still work.
TEST(FlightRecordings, TheirTokensAreTheirsForTheRun) {
    // Both rows hold the same attitude, so any other pitch or bank in the final dump must have
    // come from the simulator writing over it.
    TemporaryDirectory scratch;
    std::ofstream(scratch.path() / "flight.csv") << "pitch,bank\n7.5,-20\n7.5,-20\n";
    std::ofstream(scratch.path() / "s.json")
        << R"({"gauges": ["KAVAttitude", "KAVRadioNav1"], "steps": [
        {"play": "flight.csv"},
        {"click": {"gauge": 1, "x": 872, "y": 111}},
        {"update": 36},
        {"dump": {"label": "end", "tokens": ["pitch", "bank", "turn_rate", "nav1_standby_frequency"]}}]})";
    ModuleLibrary library(KAV_MODULE_PATH);
    Simulator simulator;
    Panel panel(library, &simulator);
    // The 36 updates in the scenario run for 2 s after the recording has ended. That gives the
    // simulator time to move the pitch and bank if it still took them for its own.
    json dump = run_scenario(load_scenario(scratch.path() / "s.json"), panel, &simulator,
                             {.state = StartState::cruise})["dumps"][0];
    EXPECT_EQ(dump["tokens"]["pitch"], 7.5);
    EXPECT_EQ(dump["tokens"]["bank"], -20.0);
    // The simulator turns the aircraft at the rate the recorded bank gives,
    // and tuned NAV 1's standby from the cruise state's 115.70.
    EXPECT_GT(dump["tokens"]["turn_rate"].get<double>(), 675.0 / 2);
    EXPECT_EQ(dump["tokens"]["nav1_standby_frequency"], "115.75");
    // A new simulator recomputes token 78, as the next line shows, and this one no longer does
    // after the run. What a recording claims therefore belongs to the one simulator it was played
    // with and does not carry over to others.
    EXPECT_EQ(simulator.recomputes(78), false);
    EXPECT_EQ(Simulator().recomputes(78), true);
}

// A file named by many play steps, however spelt, is read once and shared: a
// small scenario naming a large file many times costs what the file does.
TEST(FlightRecordings, StepsPlayingOneFileShareItsRecording) {
    // The folder "sub" has to exist for the path sub/../flight.csv to lead anywhere. The column
    // 999 is there for its warning, which shows how many times the file was read.
    TemporaryDirectory scratch;
    std::filesystem::create_directory(scratch.path() / "sub");
    std::ofstream(scratch.path() / "flight.csv") << "airspeed,999\n100,1\n110,2\n";
    std::ofstream(scratch.path() / "other.csv") << "airspeed\n100\n";
    std::ofstream(scratch.path() / "s.json") << R"({"gauges": ["KAVAirspeed"], "steps": [
        {"play": "flight.csv"}, {"play": "./flight.csv"}, {"play": "sub/../flight.csv"},
        {"play": "other.csv"}]})";
    const Scenario scenario = load_scenario(scratch.path() / "s.json");
    // Gives the address of the recording a play step holds. Comparing addresses shows that the
    // steps share one object, where comparing contents would also pass for equal copies.
    auto recording = [&](std::size_t step) {
        return std::get<PlayStep>(scenario.steps.at(step).step).recording.get();
    };
    EXPECT_EQ(recording(1), recording(0));
    EXPECT_EQ(recording(2), recording(0));
    EXPECT_NE(recording(3), recording(0));
    // Three steps play the file but it is warned of once, so its warnings come from the single
    // reading and not from each step that names it.
    EXPECT_EQ(std::ranges::count_if(scenario.warnings,
                                    [](const std::string& warning) {
                                        return warning.find("token 999") != std::string::npos;
                                    }),
              1);
}

// ---------------------------------------------------------------------------
// Clicks on the panel

TEST_F(BenchTest, PanelPixelsMapThroughTheLayoutsScaleToTheTopmostGauge) {
    // An airspeed indicator at its native size, one twice as large over its
    // right part, and one half as large below.
    const PanelLayout layout = parse_panel_layout(
        "panel 1400 940 #000000\ngauge KAVAirspeed 0 0\ngauge KAVAirspeed 400 0 942 940\n"
        "gauge KAVAirspeed 0 600 236 235\n",
        "t.panel", gauge_sizes(library));
    // Adds each gauge of the layout to the panel and notes which panel gauge each entry became.
    // The panel was empty, so here the two indexes agree. They need not where a panel already has
    // gauges.
    const PlacedLayout placed = place_layout(panel, layout, {});
    ASSERT_EQ(placed.instances, (std::vector<std::size_t>{0, 1, 2}));
    struct Case {
        Point pixel;
        std::size_t entry;
        Point point;
    };
    // A pixel is mapped by its centre and then rounded down. In the half-size gauge, pixel 10
    // across gives 10.5 * 471 / 236 = 20.95, so 20, and 10 down gives 10.5 * 470 / 235 = 21.
    // Mapping the corner instead would give 19 and 20. The cases at 1341,939 and 235,834 check
    // that a gauge's last pixel still falls inside its own 471 by 470.
    const Case cases[] = {
        {{10, 20}, 0, {10, 20}},   {{399, 5}, 0, {399, 5}},
        {{450, 100}, 1, {25, 50}}, // over both: the later line draws over the earlier
        {{401, 1}, 1, {0, 0}},     {{1341, 939}, 1, {470, 469}},
        {{10, 610}, 2, {20, 21}},  {{235, 834}, 2, {470, 469}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel.x) + "," + std::to_string(c.pixel.y));
        std::optional<PanelHit> hit = gauge_at(placed, panel, c.pixel);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->entry, c.entry);
        EXPECT_EQ(hit->instance, c.entry);
        EXPECT_EQ(hit->point.x, c.point.x);
        EXPECT_EQ(hit->point.y, c.point.y);
    }
    // The second gauge starts at 400 and is 942 wide, so 1341 is its last column and 1342 the
    // first outside. The point 300,500 lies below the first gauge, above the third and left of the
    // second.
    EXPECT_FALSE(gauge_at(placed, panel, {1342, 0}).has_value());
    EXPECT_FALSE(gauge_at(placed, panel, {300, 500}).has_value());
}

// The points of tests/data/hit_edges.json, either side of every edge of the
// course indicator's knob halves, at its native size and scaled: the host
// presses the rectangle the table names (the live page's hit test is held
// to the same table, tests/browser).
TEST_F(BenchTest, PressesTheRectangleTheEdgeTableNamesEitherSideOfEveryEdge) {
    const nlohmann::json table =
        nlohmann::json::parse(std::ifstream(std::string(KAV_TEST_DATA) + "/hit_edges.json"));
    const PanelLayout layout = load_panel_layout(
        std::string(KAV_TEST_DATA) + "/" + table["panel"].get<std::string>(), gauge_sizes(library));
    const PlacedLayout placed = place_layout(panel, layout, {});
    // Each row gives the pixel's x and y, then the layout entry expected there, then the rectangle
    // expected within it. A null in the last two means that none is hit.
    for (const nlohmann::json& row : table["points"]) {
        SCOPED_TRACE(row.dump());
        const Point pixel{row[0].get<int32_t>(), row[1].get<int32_t>()};
        const std::optional<PanelHit> hit = gauge_at(placed, panel, pixel);
        ASSERT_EQ(hit.has_value(), !row[2].is_null());
        if (!hit) {
            // A point off every gauge has no rectangle to look up, and the hit must not be read
            // when there is none.
            continue;
        }
        EXPECT_EQ(hit->entry, row[2].get<std::size_t>());
        // The rectangles come from the gauge's own header in the loaded module, so the table is
        // held against what the module really contains and not against a copy.
        const std::optional<std::size_t> rect = child_at(
            walk_mouse_list(panel.gauge(hit->instance).header().mouse_rects).entries, hit->point);
        EXPECT_EQ(rect.has_value(), !row[3].is_null());
        // Both sides must hold a value before either is read. Where only one does, the line above
        // has already failed the test.
        if (rect && !row[3].is_null()) {
            EXPECT_EQ(*rect, row[3].get<std::size_t>());
        }
    }
}

TEST(PanelClicks, ReachTheGaugeUnderAScaledLayoutOrNameThePoint) {
    TemporaryDirectory scratch;
    // NAV 1 drawn at 60 % of its size: its fine tuning knob's upper half lies
    // about 872,111 of its own pixels.
    std::ofstream(scratch.path() / "stack.panel")
        << "panel 700 300 #202020\ngauge KAVRadioNav1 10 20 574 127\n";
    // Works out the panel pixel for the middle of the gauge's pixel 872,111, with the gauge 957 by
    // 212 at full size. Across, 872.5 * 574 / 957 is 523.3, so 523 plus the offset of 10 gives
    // 533. Down, 111.5 * 127 / 212 is 66.8, so 66 plus 20 gives 86.
    const int x = 10 + int((872 + 0.5) * 574 / 957);
    const int y = 20 + int((111 + 0.5) * 127 / 212);
    std::ofstream(scratch.path() / "s.json")
        << R"({"panel": "stack.panel", "simulator": "passive", "steps": [
        {"click": {"panel": [)"
        << x << ", " << y << R"(]}}, {"dump": "tuned"}, {"click": {"panel": [5, 5]}}]})";
    FreshPanel fresh;
    const Scenario scenario = load_scenario(scratch.path() / "s.json");
    // Only a scenario with a "panel" has a layout, so the result is optional. The caller reads it
    // here and passes a pointer to it, and it must live until the run has ended.
    const std::optional<PanelLayout> layout = scenario_layout(scenario, gauge_sizes(fresh.library));
    ASSERT_TRUE(layout.has_value());
    try {
        run_scenario(scenario, fresh.panel, nullptr, {}, &*layout);
        ADD_FAILURE() << "clicked where no gauge lies";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(),
                    HasSubstr("s.json: steps[2]: no gauge lies at panel point 5,5 of " +
                              (scratch.path() / "stack.panel").string() + " (700 x 300)"));
    }
    // The first click took effect before the third step failed, and its event is still on the
    // panel after the exception. The dump in between reported it without clearing the panel's own
    // list.
    EXPECT_EQ(fresh.panel.events(), (Events{{0x1038E, 1}})); // nav1_fine_up

    // On the default panel through kavbench: the scenario's NAV 1 is the one
    // the layout draws, beside the other 27.
    const LayoutGauge nav1 = [&] {
        // The loop reads a member of a temporary layout, which lives until the loop ends, and the
        // lambda returns its entry by value, so nothing refers to the layout afterwards. If no
        // gauge had the name, an empty entry would come back.
        for (const LayoutGauge& entry : default_panel_layout(gauge_sizes(fresh.library)).gauges) {
            if (entry.name == "KAVRadioNav1") {
                return entry;
            }
        }
        return LayoutGauge{};
    }();
    std::ofstream(scratch.path() / "default.json")
        << R"({"panel": "default", "gauges": ["KAVRadioNav1"], "steps": [
        {"click": {"panel": [)"
        << nav1.x + int((872 + 0.5) * nav1.width / 957) << ", "
        << nav1.y + int((111 + 0.5) * nav1.height / 212) << R"(]}}, {"dump": "tuned"}]})";
    json dump = json::parse(run_command(std::string(KAV_BENCH_PATH) + " run " +
                                        (scratch.path() / "default.json").string() + " 2>/dev/null")
                                .output)["dumps"][0];
    // The scenario names one gauge and the layout draws 28. The named one is matched to its place
    // in the layout instead of being added a second time, and it keeps index 0, so gauge numbers
    // in the scenario still mean what its own list says.
    EXPECT_EQ(dump["gauges"].size(), 28u);
    EXPECT_EQ(dump["gauges"][0]["name"], "KAVRadioNav1");
    // The last event is looked at and not the first, because other gauges may have sent events of
    // their own when the panel opened.
    EXPECT_EQ(dump["events"].back()["name"], "nav1_fine_up"); // after the panel opened
}

// ---------------------------------------------------------------------------
// Command line

// What kavbench writes to standard output alone.
std::string standard_output(const std::string& arguments) {
    // Warnings go to standard error and are dropped here, since a single line of them in front of
    // the output would keep it from parsing as JSON.
    return run_command(std::string(KAV_BENCH_PATH) + " " + arguments + " 2>/dev/null").output;
}

// Writes a file into the test's folder and returns its path. The stream is a temporary that closes
// at the end of its statement, so the text is complete on disk before any command is started on
// it.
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
    // Found at position 0, so the list starts with a gauge's name and no heading comes before it.
    EXPECT_EQ(list.output.find("KAVAirspeed"), 0u);
}

TEST(CommandLine, ListsTheNavigationWorldInDegrees) {
    CommandResult text = kavbench("stations");
    ASSERT_EQ(text.status, 0);
    // The DME table's 112.80, as the module gives it: 53.27616667 N, 0.955 W.
    EXPECT_THAT(text.output, HasSubstr("112.80     GAM    VOR/DME        53.276167N  0.955000W"));
    const json list = json::parse(standard_output("stations --json"));
    // Kinds are told apart by the "kind" field, but markers by their frequency: all marker beacons
    // transmit on 75 MHz.
    int vors = 0, ils = 0, markers = 0;
    for (const json& row : list) {
        vors += row["kind"] == "VOR/DME" ? 1 : 0;
        ils += row["kind"] == "ILS" ? 1 : 0;
        markers += row["frequency"] == "75.00" ? 1 : 0;
    }
    EXPECT_EQ(vors, 14);
    EXPECT_EQ(ils, 2);
    EXPECT_EQ(markers, 6);
    EXPECT_EQ(list[0]["latitude"], 54.0505);
    // In the JSON form south and west are negative numbers, so this is 1.249 W. The text form
    // above writes the hemisphere as a letter.
    EXPECT_EQ(list[0]["longitude"], -1.249);
}

TEST(CommandLine, FliesToAStationAndTakesPositionsInDegrees) {
    TemporaryDirectory scratch;
    // 10 NM south of 112.80 (GAM, 53.276167 N 0.955 W) at 110 knots: overhead
    // in about five and a half minutes.
    auto path = write_file(scratch, "to.json", R"({"gauges": ["KAVDME"], "steps": [
        {"set": {"latitude": "53.109N", "longitude": "0.955W", "heading": 90}},
        {"fly": {"to": "112.80", "seconds": 300}},
        {"dump": {"label": "near", "tokens": ["latitude", "longitude", "dme1_distance"]}}]})");
    // The start lies 0.167 degrees of latitude south of the station, which is 10 NM. At 110 knots
    // 300 s cover 9.2 NM, and turning north from a heading of 90 costs a little more, so the
    // distance left falls under the 1.5 allowed. Without steering towards the station the aircraft
    // would go on east and end further away.
    const json near = json::parse(standard_output("run " + path.string()))["dumps"][0]["tokens"];
    EXPECT_EQ(near["latitude"].get<std::string>().back(), 'N');
    EXPECT_EQ(near["longitude"].get<std::string>().back(), 'W');
    EXPECT_LT(near["dme1_distance"].get<double>(), 1.5);
    CommandResult set = kavbench("readout --set latitude=53.05S --set longitude=0.62E");
    EXPECT_EQ(set.status, 0);
    // East is no hemisphere for a latitude, so the value is refused even though its number alone
    // would be in range.
    CommandResult bad = kavbench("readout --set latitude=53.05E");
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.output, HasSubstr("is not a latitude in degrees"));
    // A station to fly to and a heading to hold contradict each other, so the step is refused
    // instead of one of them being ignored.
    auto both = write_file(scratch, "both.json", R"({"gauges": ["KAVDME"], "steps": [
        {"fly": {"to": "GAM", "heading": 90, "seconds": 10}}]})");
    EXPECT_THAT(kavbench("run " + both.string()).output, HasSubstr("give one"));
    auto nowhere = write_file(scratch, "nowhere.json", R"({"gauges": ["KAVDME"], "steps": [
        {"fly": {"to": "XYZ", "seconds": 10}}]})");
    CommandResult unknown = kavbench("run " + nowhere.string());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.output, HasSubstr("steps[0]: \"XYZ\" is no station"));
}

TEST(CommandLine, RunsAScenarioToJson) {
    TemporaryDirectory scratch;
    auto path = write_file(scratch, "good.json", R"({"gauges": ["KAVRPM"], "simulator": "passive",
        "steps": [{"set": {"700": 3000}}, {"update": 1}, {"dump": "top"}]})");
    // Run once for the status and any message, and a second time below for its standard output
    // alone, which is the part that has to be JSON.
    CommandResult run = kavbench("run " + path.string());
    ASSERT_EQ(run.status, 0) << run.output;
    json output = json::parse(standard_output("run " + path.string()));
    EXPECT_EQ(output["dumps"][0]["label"], "top");
    EXPECT_EQ(output["dumps"][0]["gauges"][0]["elements"][1]["value"], 3000.0);
}

TEST(CommandLine, FaultsExitTwoWithNoOutput) {
    TemporaryDirectory scratch;
    // The fault is in the third step, found by the parser before the first step runs.
    auto bad = write_file(
        scratch, "bad.json",
        R"({"gauges": ["KAVRPM"], "steps": [{"update": 1}, {"dump": "x"}, {"jump": 1}]})");
    // A fault found while running, after a dump: the dumps made are not shown.
    auto late = write_file(
        scratch, "late.json",
        R"({"gauges": ["KAVRPM"], "steps": [{"update": 18}, {"dump": "x"}, {"at": 0.5, "update": 1}]})");
    // In late.json 18 updates bring the clock to 1 s, so the wait for 0.5 s fails at steps[2]
    // after the dump "x" has been made. Output is therefore held back until the run has succeeded:
    // a reader of standard output gets a complete document or nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"run " + bad.string(), bad.string() + ": steps[2]: unknown step"},
        {"run " + late.string(), late.string() + ": steps[2]: "},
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

// A run's work is bounded: its updates and hold ticks, and the bytes of its
// dumps. A step that would pass the budget stops the run before it does
// anything, in one line naming the step and the option that raises it, with
// nothing shown; a run within it runs to its end.
TEST(CommandLine, ARunStopsAtItsBudgetOfUpdatesAndDumpBytes) {
    TemporaryDirectory scratch;
    // The clock is at 30/18 s when the hold begins. Hold ticks count against the budget but do not
    // move the clock, so reaching 5 s, or 90 updates, still takes 60 more: 30 + 10 + 60 = 100.
    const auto path = write_file(scratch, "long.json", R"({"gauges": ["KAVRPM"], "steps": [
        {"update": 30}, {"dump": "first"}, {"press": {"gauge": 0, "x": 10, "y": 10}},
        {"hold": 10}, {"release": {}}, {"at": 5, "dump": "second"}]})");
    // 30 updates, 10 hold ticks, then updates until 5 s: 100 in all.
    struct Case {
        std::string options;
        std::string fault; // empty: the run ends soundly
    };
    // 100 is exactly enough and 99 stops the last step. With 39 the hold is refused, since 30 + 10
    // is 40, and with 29 the first step is. A budget of 0 is refused as a value for the option
    // before any step is looked at. The fault names the step that would go over, which has not
    // been run in part.
    const Case cases[] = {
        {"--max-updates 100", ""},
        {"--max-updates 99",
         "steps[5]: this step would take the run past 99 updates and hold ticks, the most it "
         "makes (--max-updates raises it)"},
        {"--max-updates 39", "steps[3]: this step would take the run past 39 updates"},
        {"--max-updates 29", "steps[0]: this step would take the run past 29 updates"},
        {"--max-dump-bytes 1",
         "steps[1]: this dump would take the run's dumps past 1 bytes, the most it writes "
         "(--max-dump-bytes raises it)"},
        {"--max-updates 0", "--max-updates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string arguments = "--passive run " + c.options + " " + path.string();
        const CommandResult result = kavbench(arguments);
        if (c.fault.empty()) {
            EXPECT_EQ(result.status, 0) << result.output;
            EXPECT_EQ(json::parse(standard_output(arguments))["dumps"].size(), 2u);
            continue;
        }
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.output, HasSubstr(c.fault));
        // One newline means that the fault is the whole of what was printed, with no usage text or
        // second message after it.
        EXPECT_EQ(std::ranges::count(result.output, '\n'), 1) << result.output;
        EXPECT_EQ(standard_output(arguments), "");
    }

    // The first dump's bytes as the run writes them: within a budget of
    // exactly that many, the second dump is the one past it.
    const json dumps = json::parse(standard_output("--passive run " + path.string()))["dumps"];
    // Rebuilt with an indent of 2, as the command writes it, because the budget counts the bytes
    // of the written text and not of the values.
    const std::string first = dumps[0].dump(2);
    // "\n" and the dump, each of its lines indented by 4 more.
    const std::size_t lines = 1 + static_cast<std::size_t>(std::ranges::count(first, '\n'));
    // A budget of exactly this many bytes must let the first dump through and refuse the second at
    // steps[5]. One byte miscounted on the short side would move the fault to steps[1].
    const std::size_t written = 1 + first.size() + 4 * lines;
    EXPECT_THAT(
        kavbench("--passive run --max-dump-bytes " + std::to_string(written) + " " + path.string())
            .output,
        HasSubstr("steps[5]: this dump would take the run's dumps past"));

    // A drawing's run has the same budget of updates, and draws nothing past it.
    const std::filesystem::path picture = scratch.path() / "long.png";
    // The same scenario and limit as above, drawn instead of dumped. The picture file must not
    // exist afterwards, so it can't be opened for writing before the run has succeeded.
    const CommandResult drawn = kavbench("--passive render --scenario " + path.string() +
                                         " --max-updates 39 -o " + picture.string());
    EXPECT_EQ(drawn.status, 2);
    EXPECT_THAT(drawn.output, HasSubstr("steps[3]: this step would take the run past 39 updates"));
    EXPECT_FALSE(std::filesystem::exists(picture));
}

// The budget a run has when none is given: ten million updates and hold
// ticks (here hold ticks with nothing pressed, which take no time), and the
// step that would pass it refused before it runs.
TEST_F(BenchTest, TheDefaultBudgetIsTenMillionUpdatesAndHoldTicks) {
    // 1,073,741,824 is 2^30, one gibibyte of dumps.
    EXPECT_EQ(RunBudget{}.dump_bytes, 1'073'741'824u);
    std::string steps;
    // Ten holds of a million ticks use up the budget to the last tick, so they must all be
    // allowed, and the single update after them is the first thing over it.
    for (int step = 0; step < 10; ++step) {
        steps += R"({"hold": 1000000}, )";
    }
    const Scenario endless = parse_scenario(
        R"({"gauges": ["KAVRPM"], "steps": [)" + steps + R"({"update": 1}]})", "endless.json");
    try {
        run_scenario(endless, panel);
        ADD_FAILURE() << "ran to its end";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("endless.json: steps[10]: this step would take the "
                                            "run past 10,000,000 updates"));
    }
    // Still at zero after ten million ticks, which shows that holds leave the clock alone and that
    // the refused update did not run before it was counted.
    EXPECT_EQ(panel.time(), 0.0) << "the update past the budget was not made";
}

// Output that cannot be written (here to a full device) is a fault, not a
// success: one line on standard error and status 2.
TEST(CommandLine, AFailedWriteToStandardOutputIsOneLineAndStatusTwo) {
    // Writing to this device fails with "no space left", which is a simple way to make standard
    // output fail. A platform without it has nothing to test against, so the test is skipped
    // there.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TemporaryDirectory scratch;
    const auto path =
        write_file(scratch, "dump.json", R"({"gauges": ["KAVRPM"], "steps": [{"dump": "x"}]})");
    for (const std::string& arguments :
         std::vector<std::string>{"list", "run " + path.string(), "tokens", "--help"}) {
        SCOPED_TRACE(arguments);
        // The order of the redirections matters: standard error is first joined to the output that
        // is captured, and only then is standard output sent to the full device. The other way
        // round both would go to the device and the message would be lost. The sanitizer option
        // keeps the leak checker's list of suppressions out of standard error, which is compared
        // as a whole below.
        const CommandResult result =
            run_command("LSAN_OPTIONS=print_suppressions=0 " + std::string(KAV_BENCH_PATH) + " " +
                        arguments + " 2>&1 >/dev/full");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.output,
                  "kavbench: cannot write to standard output: No space left on device\n");
    }
}

TEST(CommandLine, ReactsToClicksUnlessTheScenarioOrTheFlagIsPassive) {
    TemporaryDirectory scratch;
    // The rest of a scenario from its steps on, closing brace included, so that the two files
    // differ only in the "simulator" key.
    const std::string steps = R"("steps": [
        {"set": {"nav1_active_frequency": "112.80", "nav1_standby_frequency": "115.70"}},
        {"update": 1}, {"click": {"gauge": 0, "x": 872, "y": 111}}, {"update": 1},
        {"dump": "after"}]})";
    auto active = write_file(scratch, "active.json", R"({"gauges": ["KAVRadioNav1"], )" + steps);
    auto passive = write_file(scratch, "passive.json",
                              R"({"gauges": ["KAVRadioNav1"], "simulator": "passive", )" + steps);
    // Element 2 of the radio is its standby display. Reading the text from the gauge, and not the
    // token, shows that the change got as far as the drawing.
    auto standby = [&](const std::string& arguments) {
        json output = json::parse(standard_output(arguments));
        return output["dumps"][0]["gauges"][0]["elements"][2]["text"].get<std::string>();
    };
    EXPECT_EQ(standby("run " + active.string()), "115.75");
    EXPECT_EQ(standby("run " + passive.string()), "115.70");
    // The flag wins over a scenario that would have had a simulator: the click still sends its
    // event, but nothing tunes the radio.
    EXPECT_EQ(standby("--passive run " + active.string()), "115.70");
    json dump = json::parse(standard_output("run " + active.string()))["dumps"][0];
    EXPECT_EQ(dump["events"][0]["name"], "nav1_fine_up");
    // The key tells which events the simulator did not act on, so it is present when there is a
    // simulator and left out altogether when there is none, where an empty list would mislead.
    EXPECT_TRUE(dump.contains("unhandled"));
    EXPECT_FALSE(
        json::parse(standard_output("run " + passive.string()))["dumps"][0].contains("unhandled"));
}

TEST(CommandLine, RunStartsFromTheStateAndSettingsGiven) {
    TemporaryDirectory scratch;
    auto path = write_file(scratch, "airspeed.json", R"({"gauges": ["KAVAirspeed"],
        "simulator": "passive", "steps": [{"update": 1}, {"dump": "x"}]})");
    // Runs the one scenario under different options and reads the needle. The scenario sets
    // nothing itself and is passive, so the value comes only from the start state and the --set
    // options.
    auto airspeed = [&](const std::string& options) {
        json output = json::parse(standard_output("run " + options + " " + path.string()));
        return output["dumps"][0]["gauges"][0]["elements"][1]["value"].get<double>();
    };
    EXPECT_EQ(airspeed(""), 110.0); // the cruise state
    EXPECT_EQ(airspeed("--state cruise"), 110.0);
    EXPECT_EQ(airspeed("--state zero"), 0.0);
    // Settings are applied on top of the chosen state. In the other order the zero state would
    // wipe out the 140.
    EXPECT_EQ(airspeed("--state zero --set airspeed=140"), 140.0);
    CommandResult unknown = kavbench("run --state sunny " + path.string());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.output, HasSubstr("--state"));
}

TEST(CommandLine, WarnsOfTokensNoGaugeReads) {
    TemporaryDirectory scratch;
    auto path = write_file(scratch, "unread.json", R"({"gauges": ["KAVRPM"], "steps": [
        {"set": {"999": 1}}, {"update": 1}, {"dump": "x"}]})");
    // kavbench() returns the warnings together with the output, so it is used for the checks on
    // messages, and standard_output() for the check that the JSON is left undisturbed.
    CommandResult run = kavbench("run " + path.string());
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr("kavbench: warning: " + path.string() +
                                      ": steps[0].set.999: token 999 is read by no gauge"));
    EXPECT_NO_THROW(json::parse(standard_output("run " + path.string())));
    // Three settings, two of them warned of for different reasons: token 998 is read by no gauge,
    // and token 31 is worked out afresh by the simulator, so a value set there would not last. The
    // altitude has neither trouble and must stay out of the warnings.
    CommandResult readout = kavbench("readout --set 998=2 --set altitude=4600 --set 31=5");
    EXPECT_EQ(readout.status, 0);
    EXPECT_THAT(readout.output, HasSubstr("warning: --set 998=2: token 998 is read by no gauge"));
    EXPECT_THAT(readout.output,
                HasSubstr("warning: --set 31=5: dme1_distance is the simulator's: it recomputes"));
    EXPECT_THAT(readout.output, Not(HasSubstr("--set altitude=4600:")));
    // Without a simulator nothing recomputes token 31, the value set stays, and the warning would
    // be wrong.
    EXPECT_THAT(kavbench("--passive readout --set 31=5").output,
                Not(HasSubstr("dme1_distance is the simulator's")));
    EXPECT_THAT(kavbench("readout --set transponder_code=8000").output,
                HasSubstr("--set transponder_code=8000: \"8000\" is not a transponder code"));
    // A ramp towards a token the simulator recomputes would be overwritten as it goes, so it is
    // warned of in the same way as a setting.
    auto ramp = write_file(scratch, "ramp.json", R"({"gauges": ["KAVDME"], "steps": [
        {"ramp": {"token": "dme1_distance", "to": 20, "updates": 2}}]})");
    EXPECT_THAT(kavbench("run " + ramp.string()).output,
                HasSubstr(ramp.string() + ": steps[0].ramp: dme1_distance is the simulator's"));
}

TEST(CommandLine, ListsTheTokensWithTheirNamesAndUnits) {
    json rows = json::parse(standard_output("tokens --json"));
    // One row for each dictionary entry, compared with the dictionary itself so that a token added
    // there needs no change here.
    ASSERT_EQ(rows.size(), token_dictionary().size());
    const json& first = rows[0];
    for (const char* key : {"token", "name", "unit", "type", "range", "meaning", "gauges"}) {
        EXPECT_TRUE(first.contains(key)) << key;
    }
    // A token may be asked for by name or by number, and the rows come in the order asked: the
    // altitude, token 74, stands before token 24.
    json altitude = json::parse(standard_output("tokens --json altitude 24"));
    ASSERT_EQ(altitude.size(), 2u);
    EXPECT_EQ(altitude[0]["token"], 74);
    EXPECT_EQ(altitude[0]["unit"], "feet");
    EXPECT_EQ(altitude[1]["name"], "nav1_active_frequency");
    EXPECT_EQ(altitude[1]["type"], "integer");
    EXPECT_EQ(altitude[1]["gauges"], json::parse(R"(["KAVRadioNav1", "KAVDME"])"));
    CommandResult text = kavbench("tokens");
    EXPECT_EQ(text.status, 0);
    EXPECT_THAT(text.output, HasSubstr("nav1_active_frequency"));
    EXPECT_THAT(text.output, HasSubstr("unit: BCD MHz; range: 108.00 to 117.95"));
    // An unknown name is a fault with status 2, not an empty list with status 0, so a script
    // notices a misspelt name.
    EXPECT_EQ(kavbench("tokens nowhere").status, 2);
}

} // namespace
} // namespace kav::bench
