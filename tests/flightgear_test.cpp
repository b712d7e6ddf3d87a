// FlightGear as the panel's simulation, without FlightGear: every row of the
// feed table's conversion against values worked out by hand, the shipped
// protocol file against the table, lines refused, the command table's
// settings, and the real KAV.gau driven through the UDP path and commanding
// a property interface that records what it is told.
#include "bench_fixture.h"
#include "command_support.h"
#include "flightgear_fakes.h"

#include "bench/flightgear/command_table.h"
#include "bench/flightgear/feed_table.h"
#include "bench/flightgear/flightgear_simulation.h"
#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/scenario.h"
#include "bench/sim/simulator.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kav::bench {
namespace {

using namespace flightgear;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// One conversion of a row: the values of its properties, in its order, and
// the token's value worked out by hand.
struct ConversionCase {
    uint32_t token;
    std::vector<double> values;
    TokenValue expected;
};

// clang-format off
const ConversionCase conversions[] = {
    {557, {123.25}, 123.25},                          // seconds
    {61,  {98.5}, 98.5},                              // knots
    {74,  {3012.5}, 3012.5},                          // feet
    {75,  {1013.25}, 1013.25},                        // hPa are millibars
    {556, {450}, 7.5},                                // 450 ft/min is 7.5 ft/s
    {78,  {2.5}, 2.5},
    {80,  {15}, -15.0},                               // FlightGear's 15 right is the token's -15
    {81,  {-10}, 350.0},
    {81,  {370}, 10.0},
    {70,  {1}, 675.0},                                // a standard-rate turn right
    {70,  {-0.5}, -337.5},
    {69,  {1}, -78.23473118279568},                   // ball left: -127 x 5.729 / 9.3
    {69,  {-3}, 127.0},                               // past the tube's right end
    {351, {1.25}, 780.0},                             // 1.25 g x 624
    {71,  {53.28}, 5921036.0},                        // 53.28 / 360 x 40007000
    {72,  {-0.9}, -703687441776.64},                  // -0.9 / 360 x 2^48
    {700, {2350}, 2350.0},
    {391, {23.5}, 1057.5},                            // inches of mercury x 45
    {421, {8}, 30.283294272},                         // 8 US gallons an hour in litres
    {567, {1350}, 1350.0},                            // degrees Fahrenheit
    {416, {180}, 639.67},                             // 180 F is 639.67 Rankine
    {418, {60}, 8640.0},                              // 60 psi is 8640 pounds a square foot
    {415, {350}, 809.67},
    {341, {5.5}, 5.5},
    {291, {0.5}, 4194304.0},                          // half of 8388608
    {297, {0.25}, 2097152.0},
    {24,  {112.8}, 0x1280u},
    {872, {108.05}, 0x0805u},
    {27,  {113.55}, 0x1355u},
    {873, {117.95}, 0x1795u},
    {23,  {118.025}, 0x1802u},                        // a 25 kHz channel shows .02
    {870, {121.5}, 0x2150u},
    {871, {136.975}, 0x3697u},
    {38,  {7000}, 0x7000u},
    {38,  {1200}, 0x1200u},
    {45,  {110}, 110.0},
    {54,  {270}, 270.0},
    {40,  {4}, -50.8},                                // 4 degrees, course to the right
    {40,  {12}, -127.0},
    {50,  {4}, 50.8},
    {43,  {1, 0}, 1u},                                // TO
    {43,  {0, 1}, 2u},                                // FROM
    {43,  {0, 0}, 0u},
    {52,  {0, 1}, 2u},
    {49,  {1, 0.9}, 900.0},
    {49,  {1, 0.1}, 256.0},                           // in range: at least usable
    {49,  {0, 0.9}, 0.0},
    {58,  {1, 0.5}, 500.0},
    {41,  {0.5}, -63.5},                              // fly up: the pointers above the centre
    {44,  {1}, 1.0},
    {882, {-0.25}, 31.75},
    {53,  {1}, 1.0},
    {59,  {274.86, 110, 1}, 164.86},                  // the station 164.86 right of the nose
    {59,  {30, 350, 1}, 40.0},
    {59,  {30, 350, 0}, 0.0},
    {31,  {1, 11.35, 112.8, 112.8, 1, 99999}, 11.35}, // the DME follows NAV 1
    {31,  {1, 11.35, 113.55, 112.8, 1, 18520}, 10.0}, // it does not: 18520 m is 10 NM
    {31,  {1, 11.35, 113.55, 112.8, 0, 18520}, -1.0},
    {31,  {0, 11.35, 112.8, 112.8, 1, 18520}, -1.0},
    {32,  {1, 105, 112.8, 112.8}, 105.0},
    {32,  {1, 105, 113.55, 112.8}, -1.0},
    {35,  {1, 7.5, 113.55, 113.55, 1, 99999}, 7.5},
    {36,  {1, 98, 112.8, 113.55}, -1.0},
    {374, {1, 6.5}, 6.5},
    {374, {0, 6.5}, -1.0},
    {855, {365}, 5.0},
    {740, {1, 1}, 1.0},
    {740, {1, 0}, 0.0},
    {10,  {0.6}, 0.6},
    {11,  {1}, 1.0},
    {368, {0, 1}, 1.0},                               // the red beacon alone
    {368, {0, 0}, 0.0},
    {14,  {1}, 1.0},
    {619, {0}, 0.0},
    {774, {1}, 1u},
    {367, {1}, 1.0},
    {328, {1.0 / 3}, 5461.333333333333},              // 10 degrees of 30
    {329, {0.5}, 8192.0},
    {877, {-1}, 1.0},                                 // the audio panel's speaker
    {877, {0}, 0.0},
    {878, {1}, 1.0},
    {879, {1}, 1.0},
    {880, {0}, 0.0},
    {881, {-1}, 1.0},
    {354, {1, 0, 0}, 1.0},                            // outer
    {354, {0, 1, 0}, 2.0},                            // middle
    {354, {0, 0, 1}, 3.0},                            // inner
    {354, {0, 0, 0}, 0.0},
};
// clang-format on

const FeedRow& row_of(uint32_t token) {
    auto found = std::ranges::find(feed_rows(), token, &FeedRow::token);
    if (found == feed_rows().end()) {
        throw BenchError("no row sets token " + std::to_string(token));
    }
    return *found;
}

TEST(FlightGearFeed, EachRowConvertsAsWorkedOutByHand) {
    for (const ConversionCase& conversion : conversions) {
        SCOPED_TRACE("token " + std::to_string(conversion.token));
        const TokenValue value = row_of(conversion.token).convert(conversion.values);
        ASSERT_EQ(value.index(), conversion.expected.index());
        if (const auto* number = std::get_if<double>(&conversion.expected)) {
            EXPECT_NEAR(std::get<double>(value), *number, 1e-9 * std::max(1.0, std::abs(*number)));
        } else {
            EXPECT_EQ(std::get<uint32_t>(value), std::get<uint32_t>(conversion.expected));
        }
    }
}

TEST(FlightGearFeed, EveryRowHasACaseAndItsPropertiesCount) {
    for (const FeedRow& row : feed_rows()) {
        SCOPED_TRACE("token " + std::to_string(row.token));
        auto found = std::ranges::find(conversions, row.token, &ConversionCase::token);
        ASSERT_NE(found, std::end(conversions));
        const auto properties = static_cast<std::size_t>(
            std::ranges::find(row.properties, nullptr) - row.properties.begin());
        EXPECT_EQ(found->values.size(), properties);
        EXPECT_NE(find_token(row.token), nullptr) << "a token no gauge reads";
        EXPECT_EQ(std::ranges::count(feed_rows(), row.token, &FeedRow::token), 1);
    }
}

// The protocol FlightGear is given sends what the table reads, in its order,
// each with a type FlightGear's generic protocol knows.
TEST(FlightGearFeed, TheShippedProtocolFileListsTheTablesProperties) {
    std::ifstream file(KAV_FLIGHTGEAR_PROTOCOL);
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    ASSERT_FALSE(xml.empty());
    // Two hyphens would end an XML comment early: FlightGear refuses the file.
    const std::size_t comment_end = xml.find("-->");
    EXPECT_EQ(xml.substr(xml.find("<!--") + 4, comment_end - xml.find("<!--") - 4).find("--"),
              std::string::npos);
    EXPECT_THAT(xml, HasSubstr("<format>" + std::string(line_mark) + "</format>"));
    std::vector<std::string> nodes;
    const std::regex chunk(
        R"(<node>([^<]+)</node>\s*<type>(double|bool|int)</type>\s*<format>%(\.\d+f|d)</format>)");
    for (auto match = std::sregex_iterator(xml.begin(), xml.end(), chunk);
         match != std::sregex_iterator(); ++match) {
        nodes.push_back((*match)[1]);
    }
    EXPECT_THAT(nodes, ElementsAreArray(feed_properties().begin(), feed_properties().end()));
}

std::string line_of(const std::vector<double>& values) {
    std::string line(line_mark);
    for (double value : values) {
        line += "," + std::to_string(value);
    }
    return line + "\n";
}

TEST(FlightGearFeed, LinesOfAnythingButTheProtocolAreRefused) {
    std::vector<double> values(feed_properties().size(), 0.0);
    EXPECT_EQ(parse_feed_line(line_of(values)).values.size(), values.size());
    struct Fault {
        std::string line;
        std::string says;
    };
    std::vector<double> fewer(values.begin(), values.end() - 1);
    std::vector<double> more = values;
    more.push_back(1);
    const Fault faults[] = {
        {"kavbench2,1,2\n", "does not start with \"kavbench1\""},
        {line_of(fewer), "a line of " + std::to_string(fewer.size()) + " values"},
        {line_of(more), "more than the " + std::to_string(values.size())},
        {"kavbench1,12.5,fast\n",
         "field 3 (" + feed_properties()[1] + ") is not a number: \"fast\""},
        {"kavbench1,nan\n", "is not a number"},
        {"kavbench1," + std::string(5000, '1'), "a line of 5010 bytes; at most 4096"},
    };
    for (const Fault& fault : faults) {
        try {
            parse_feed_line(fault.line);
            ADD_FAILURE() << "taken: " << fault.line.substr(0, 60);
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(fault.says));
        }
    }
}

// What a command sets, given the tokens the panel shows.
std::vector<Assignment> assignments_of(uint32_t event, const TokenStore& tokens, uint32_t value = 0,
                                       CommandMemory memory = {}) {
    const CommandRow* row = find_command(event);
    if (row == nullptr) {
        throw BenchError("no command for " + std::to_string(event));
    }
    return row->command({.tokens = tokens, .value = value, .line = nullptr, .memory = memory});
}

std::vector<std::string> set_lines(const std::vector<Assignment>& assignments) {
    std::vector<std::string> lines;
    for (const Assignment& assignment : assignments) {
        lines.push_back(assignment.property + " " + assignment.value);
    }
    return lines;
}

TEST(FlightGearCommands, KnobsSetWhatARealSetWouldShow) {
    TokenStore tokens;
    tokens.set_integer(872, 0x1095); // NAV 1 standby 110.95
    tokens.set_integer(24, 0x1280);  // NAV 1 active 112.80
    tokens.set_integer(871, 0x3697); // COMM 2 standby 136.97, the top of the band
    tokens.set_integer(38, 0x7077);  // transponder 7077
    tokens.set(45, 359.6);           // NAV 1 course, shown 359
    tokens.set(75, 1013.25);         // barometric setting, shown 1013
    struct Case {
        uint32_t event;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0x1038E, {"/instrumentation/nav[0]/frequencies/standby-mhz 110.000"}}, // .95 wraps to .00
        {0x10069, {"/instrumentation/nav[0]/frequencies/standby-mhz 111.950"}},
        {0x10390,
         {"/instrumentation/nav[0]/frequencies/selected-mhz 110.950",
          "/instrumentation/nav[0]/frequencies/standby-mhz 112.800"}},
        {0x10385, {"/instrumentation/comm[1]/frequencies/standby-mhz 118.975"}},
        {0x10389, {"/instrumentation/comm[1]/frequencies/standby-mhz 136.000"}},
        {0x10073, {"/instrumentation/transponder/inputs/digit[3] 0"}},
        {0x10076, {"/instrumentation/transponder/inputs/digit[0] 0"}},
        {0x10397, {"/instrumentation/transponder/inputs/digit[3] 6"}},
        {0x1007F, {"/instrumentation/nav[0]/radials/selected-deg 0"}},
        {0x1015B, {"/instrumentation/altimeter/setting-hpa 1014"}},
        {0x1003D, {"/controls/flight/flaps 0.3333333333333333"}},
        {0x100FC,
         {"/instrumentation/dme/frequencies/source "
          "/instrumentation/nav[1]/frequencies/selected-mhz"}},
        {0x101E8, {"/controls/switches/magnetos 1"}},
        {0x101EB, {"/controls/switches/starter true", "/controls/switches/starter false"}},
        {0x10218, {"/controls/anti-ice/pitot-heat true"}},
        {0x1012D, {"/instrumentation/kma20/nav1 1"}},
        {0x1039F, {"/instrumentation/kma20/knob -1"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(find_event(each.event)->name);
        EXPECT_THAT(set_lines(assignments_of(each.event, tokens)), ElementsAreArray(each.lines));
    }
}

TEST(FlightGearCommands, TheTokenASettingComesBackInIsShownAtOnce) {
    TokenStore tokens;
    tokens.set_integer(872, 0x1095);
    const std::vector<Assignment> tuned = assignments_of(0x1038D, tokens); // nav1_fine_down
    ASSERT_TRUE(tuned.front().shown);
    EXPECT_EQ(tuned.front().shown->token, 872u);
    EXPECT_EQ(std::get<uint32_t>(tuned.front().shown->value), 0x1090u);
    // The starter lets go three seconds later.
    const std::vector<Assignment> started = assignments_of(0x101EB, tokens);
    EXPECT_EQ(started.at(0).delay, 0);
    EXPECT_EQ(started.at(1).delay, 3);
    // One DME audio switch stands for both channels: off only with both off.
    CommandMemory memory;
    const CommandRow& on_1 = *find_command(0x1012F);
    const CommandRow& on_2 = *find_command(0x10130);
    const CommandRow& off_1 = *find_command(0x1012A);
    const CommandInput input{.tokens = tokens, .value = 0, .line = nullptr, .memory = memory};
    EXPECT_EQ(on_1.command(input).front().value, "1");
    EXPECT_EQ(on_2.command(input).front().value, "1");
    EXPECT_EQ(off_1.command(input).front().value, "1");
    EXPECT_EQ(find_command(0x1012B)->command(input).front().value, "0");
}

// Every event the module sends reaches FlightGear, or the bench's simulator
// beneath knows it.
TEST(FlightGearCommands, EveryEventOfTheDictionaryIsTaken) {
    const std::vector<uint32_t> bench = Simulator::known_events();
    std::vector<std::string> to_the_bench;
    for (const EventInfo& info : event_dictionary()) {
        if (find_command(info.id) == nullptr) {
            EXPECT_NE(std::ranges::find(bench, info.id), bench.end()) << info.name;
            to_the_bench.push_back(info.name);
        }
    }
    EXPECT_THAT(to_the_bench, ElementsAre("transponder_panel_open", "g_meter_reset"));
    for (const CommandRow& row : command_rows()) {
        EXPECT_NE(find_event(row.event), nullptr) << std::hex << row.event;
    }
}

// The real KAV.gau over FlightGear's simulation, fed through real datagrams
// on 127.0.0.1 and commanding a property interface that records what it is
// told.
class FlightGearPanel : public ::testing::Test {
  protected:
    PropertyServer properties;
    FlightGearSimulation simulation{{.port = 0, .props = properties.port()}};
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library, &simulation};
    LineSender sender{simulation.port()};

    void open(std::initializer_list<const char*> gauges) {
        for (const char* gauge : gauges) {
            panel.add_gauge(gauge);
        }
        set_start(panel.tokens(), {.state = StartState::cruise});
        panel.open();
    }

    nlohmann::json dump(std::vector<std::string> names) {
        DumpStep step{.label = "now", .all_tokens = false, .tokens = {}};
        for (const std::string& name : names) {
            step.tokens.push_back(find_token(name)->token);
        }
        return dump_panel(panel, step, 0, &simulation);
    }

    // The texts a gauge's string elements show, in a dump.
    static std::vector<std::string> texts(const nlohmann::json& dump, std::size_t gauge) {
        std::vector<std::string> shown;
        for (const auto& element : dump["gauges"][gauge]["elements"]) {
            if (element.contains("text")) {
                shown.push_back(element["text"]);
            }
        }
        return shown;
    }
};

// What the recording's line at each chosen time says, converted by hand:
// knots, feet and degrees as they are, FlightGear's roll right negated into
// the bank, feet per minute over 60, and the DME's nautical miles while it
// follows NAV 1.
struct Reading {
    int update; // the panel update, 1/18 s apart from the recording's first line at 38 s
    double time;
    double airspeed, altitude, heading, bank, rpm, vertical_speed, dme_distance;
    const char* nav1_frequency;
    const char* dme_text;
};

// clang-format off
const Reading readings[] = {
    // in the turn and the climb
    {126, 45.0, 108.3882, 3071.8888, 129.4416, -21.0944, 2516.4288, 381.8215 / 60, 10.7994, "112.80", "10.7"},
    // NAV 1 retuned to Manchester: the DME follows it
    {252, 52.0, 107.7415, 3126.6409, 147.4353, -12.7182, 2513.7215, 483.2384 / 60, 37.0208, "113.55", "37.0"},
    // the magnetos off: the propeller windmills
    {360, 58.0, 99.9393, 3166.3914, 159.4623, -9.7528, 1606.5685, 251.5307 / 60, 37.1126, "113.55", "37.1"},
    // started again
    {576, 70.0, 96.0168, 3219.4244, 166.6805, -2.9799, 2456.6178, 516.1752 / 60, 37.2160, "113.55", "37.2"},
};
// clang-format on

TEST_F(FlightGearPanel, TheRecordedFlightShowsFlightGearsReadingsAtItsOwnTimes) {
    open({"KAVAirspeed", "KAVDME", "KAVRadioNav1", "KAVRPM"});
    const std::vector<std::string> lines = recorded_lines(KAV_TEST_DATA "/flightgear/flight.txt");
    ASSERT_GT(lines.size(), 600u);
    std::vector<double> times;
    for (const std::string& line : lines) {
        times.push_back(parse_feed_line(line).time());
    }
    const double start = times.front();
    std::size_t sent = 0;
    int update = 0;
    for (const Reading& reading : readings) {
        SCOPED_TRACE("at " + std::to_string(reading.time) + " s");
        // Before each update, the lines whose time has come: FlightGear sends
        // them 50 or 100 ms apart, against the panel's 1/18 s.
        for (; update < reading.update; ++update) {
            const double now = start + (update + 1) * Panel::update_period;
            const std::size_t before = sent;
            while (sent < lines.size() && times[sent] <= now + 1e-9) {
                sender.send(lines[sent++]);
            }
            if (sent != before) {
                std::this_thread::sleep_for(1ms); // loopback hands them over
            }
            panel.update();
        }
        const nlohmann::json shown = dump({"airspeed", "altitude", "heading", "bank", "engine_rpm",
                                           "vertical_speed", "dme1_distance"});
        // The clock is FlightGear's: the line's time, and the update after it.
        EXPECT_NEAR(shown["time"].get<double>(), reading.time + Panel::update_period, 1e-6);
        const nlohmann::json& tokens = shown["tokens"];
        EXPECT_NEAR(tokens["airspeed"].get<double>(), reading.airspeed, 1e-9);
        EXPECT_NEAR(tokens["altitude"].get<double>(), reading.altitude, 1e-9);
        EXPECT_NEAR(tokens["heading"].get<double>(), reading.heading, 1e-9);
        EXPECT_NEAR(tokens["bank"].get<double>(), reading.bank, 1e-9);
        EXPECT_NEAR(tokens["engine_rpm"].get<double>(), reading.rpm, 1e-9);
        EXPECT_NEAR(tokens["vertical_speed"].get<double>(), reading.vertical_speed, 1e-9);
        EXPECT_NEAR(tokens["dme1_distance"].get<double>(), reading.dme_distance, 1e-9);
        // And the gauges show them.
        EXPECT_NEAR(shown["gauges"][0]["elements"][1]["value"].get<double>(), reading.airspeed,
                    1e-9);
        EXPECT_NEAR(shown["gauges"][3]["elements"][1]["value"].get<double>(), reading.rpm, 1e-9);
        EXPECT_THAT(texts(shown, 1), ::testing::Contains(reading.dme_text));
        EXPECT_THAT(texts(shown, 2), ::testing::Contains(reading.nav1_frequency));
    }
    EXPECT_EQ(simulation.lines_refused(), 0u);
    EXPECT_GT(simulation.lines_taken(), 500u);
    EXPECT_EQ(simulation.status()["lines"]["arriving"], true);
}

// A line of the recording with one property changed.
std::string with(std::string line, const std::string& property, const std::string& value) {
    const std::span<const std::string> properties = feed_properties();
    const auto field =
        static_cast<std::size_t>(std::ranges::find(properties, property) - properties.begin()) + 1;
    std::vector<std::string> fields;
    std::stringstream cells(line.substr(0, line.find('\n')));
    for (std::string cell; std::getline(cells, cell, ',');) {
        fields.push_back(cell);
    }
    fields.at(field) = value;
    std::string joined;
    for (const std::string& cell : fields) {
        joined += (joined.empty() ? "" : ",") + cell;
    }
    return joined + "\n";
}

constexpr const char* nav1_standby = "/instrumentation/nav[0]/frequencies/standby-mhz";
constexpr Point nav1_fine_up{872, 111};

// A click on Nav1's fine knob: FlightGear is told the new standby frequency,
// the panel shows it at once and holds it until FlightGear's line does, or
// for two seconds; then FlightGear's reading stands.
TEST_F(FlightGearPanel, AClickTunesFlightGearAndThePanelShowsItAtOnce) {
    open({"KAVRadioNav1"});
    const std::string line = with(recorded_lines(KAV_TEST_DATA "/flightgear/flight.txt").front(),
                                  nav1_standby, "110.5000");
    sender.send(line);
    std::this_thread::sleep_for(1ms);
    panel.update();
    EXPECT_EQ(panel.tokens().integer(872), 0x1050u);
    panel.click(0, nav1_fine_up);
    panel.click(0, nav1_fine_up); // a second click before FlightGear answers the first
    panel.update();
    EXPECT_EQ(panel.tokens().integer(872), 0x1060u);
    const std::vector<std::string> told = properties.lines_when(
        [](const std::vector<std::string>& lines) { return lines.size() >= 3; });
    EXPECT_THAT(told, ElementsAre("data", std::string("set ") + nav1_standby + " 110.550",
                                  std::string("set ") + nav1_standby + " 110.600"));
    // FlightGear's lines still carry the old frequency: the panel holds its own.
    for (int update = 0; update < 18; ++update) {
        sender.send(line);
        std::this_thread::sleep_for(1ms);
        panel.update();
    }
    EXPECT_EQ(panel.tokens().integer(872), 0x1060u);
    EXPECT_THAT(panel.gauge(0).results().at(2).text, "110.60");
    // Past the two seconds, FlightGear's reading is taken, whatever it says.
    for (int update = 0; update < 20; ++update) {
        sender.send(line);
        std::this_thread::sleep_for(1ms);
        panel.update();
    }
    EXPECT_EQ(panel.tokens().integer(872), 0x1050u);
    // Once FlightGear shows a setting, the hold ends with it.
    panel.click(0, nav1_fine_up);
    panel.update();
    sender.send(with(line, nav1_standby, "110.5500"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    sender.send(with(line, nav1_standby, "110.7000"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    EXPECT_EQ(panel.tokens().integer(872), 0x1070u);
}

TEST_F(FlightGearPanel, EventsWithNoCounterpartGoToTheBenchsSimulatorBeneath) {
    open({"KAVG"});
    const std::string line = recorded_lines(KAV_TEST_DATA "/flightgear/flight.txt").front();
    sender.send(with(line, "/accelerations/pilot-g", "1.5000"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    // The G meter's recorders follow FlightGear's acceleration in the bench's
    // model (the cruise state's recorded 1.8 g and -0.3 g stand until passed).
    EXPECT_DOUBLE_EQ(panel.tokens().number(351), 1.5 * 624);
    sender.send(with(line, "/accelerations/pilot-g", "2.0000"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    EXPECT_DOUBLE_EQ(panel.tokens().number(605), 2 * 624);
    sender.send(with(line, "/accelerations/pilot-g", "1.0000"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    EXPECT_DOUBLE_EQ(panel.tokens().number(605), 2 * 624);
    // The reset knob: the recorders take the present acceleration, and
    // FlightGear is told nothing.
    panel.clear_events();
    panel.click(0, {50, 425});
    ASSERT_EQ(panel.events(), (Events{{0x10414, 0}}));
    sender.send(with(line, "/accelerations/pilot-g", "1.0000"));
    std::this_thread::sleep_for(1ms);
    panel.update();
    EXPECT_DOUBLE_EQ(panel.tokens().number(605), 624);
    EXPECT_EQ(simulation.unhandled().count(), 0u);
    EXPECT_THAT(properties.lines(), ::testing::Each(::testing::Not(HasSubstr("set "))));
}

// FlightGear restarting: the link connects again, and what was said while it
// was away reaches it.
TEST(FlightGearLink, ReconnectsAndDeliversWhatWaited) {
    uint16_t port = 0;
    std::optional<PropertyServer> properties(std::in_place);
    port = properties->port();
    FlightGearSimulation simulation({.port = 0, .props = port});
    TokenStore tokens;
    tokens.set_integer(872, 0x1050);
    simulation.step(std::array{SentEvent{0x1038E, 1}}, Panel::update_period, tokens);
    properties->lines_when([](const auto& lines) { return lines.size() >= 2; });
    properties.reset();
    for (int tries = 0; tries < 200 && simulation.status()["commands"]["connected"] == true;
         ++tries) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(simulation.status()["commands"]["connected"], false);
    simulation.step(std::array{SentEvent{0x1038E, 1}}, Panel::update_period, tokens);
    properties.emplace(port);
    EXPECT_THAT(properties->lines_when([](const auto& lines) { return lines.size() >= 2; }),
                ElementsAre("data", std::string("set ") + nav1_standby + " 110.600"));
    EXPECT_EQ(simulation.status()["commands"]["connected"], true);
}

TEST(FlightGearLink, RefusedLinesAreSaidOnThePage) {
    PropertyServer properties;
    FlightGearSimulation simulation({.port = 0, .props = properties.port()});
    LineSender sender(simulation.port());
    TokenStore tokens;
    sender.send("some other protocol,1,2\n");
    std::this_thread::sleep_for(1ms);
    simulation.step({}, Panel::update_period, tokens);
    EXPECT_EQ(simulation.lines_refused(), 1u);
    EXPECT_THAT(simulation.status()["lines"]["refusal"].get<std::string>(),
                HasSubstr("does not start with \"kavbench1\""));
    EXPECT_EQ(simulation.status()["lines"]["arriving"], false);
    EXPECT_FALSE(tokens.values().contains(61)) << "a refused line sets nothing";
}

TEST(FlightGearOptions, KeysAndTheirFaults) {
    const FlightGearOptions options =
        parse_flightgear_options("port=5600,props=5601,host=fg.local,bind=0.0.0.0");
    EXPECT_EQ(options.port, 5600);
    EXPECT_EQ(options.props, 5601);
    EXPECT_EQ(options.host, "fg.local");
    EXPECT_EQ(options.bind, "0.0.0.0");
    EXPECT_EQ(parse_flightgear_options("").port, 5500);
    const std::pair<const char*, const char*> faults[] = {
        {"port=70000", "port=\"70000\" is not a port number"},
        {"props=0", "props=\"0\" is not a port number, 1 to 65535"},
        {"speed=2", "unknown option \"speed\""},
        {"port", "\"port\" is not KEY=VALUE"},
    };
    for (const auto& [text, says] : faults) {
        try {
            parse_flightgear_options(text);
            ADD_FAILURE() << text;
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(says));
        }
    }
    try {
        FlightGearSimulation bad({.bind = "here", .port = 0});
        ADD_FAILURE();
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), HasSubstr("\"here\" is not an IP address"));
    }
}

// kavbench as a user runs it with FlightGear behind the panel.
TEST(FlightGearCommand, EventsListsEverySimulationsHandling) {
    const CommandResult result = kavbench("events --json");
    ASSERT_EQ(result.status, 0) << result.output;
    const nlohmann::json events = nlohmann::json::parse(result.output);
    ASSERT_EQ(events.size(), event_dictionary().size());
    std::map<std::string, nlohmann::json> by_name;
    for (const auto& event : events) {
        by_name[event["name"]] = event;
    }
    EXPECT_EQ(by_name["nav1_fine_up"]["id"], "0x1038E");
    EXPECT_EQ(by_name["nav1_fine_up"]["simulations"], nlohmann::json({"bench", "flightgear"}));
    EXPECT_THAT(by_name["nav1_fine_up"]["flightgear"]["sets"].get<std::string>(),
                HasSubstr("/instrumentation/nav[0]/frequencies/standby-mhz"));
    EXPECT_EQ(by_name["g_meter_reset"]["flightgear"]["sets"], nullptr);
    EXPECT_THAT(by_name["g_meter_reset"]["flightgear"]["note"].get<std::string>(),
                HasSubstr("no counterpart"));
    const CommandResult text = kavbench("events");
    EXPECT_THAT(text.output, HasSubstr("0x1038E  nav1_fine_up"));
    EXPECT_THAT(text.output,
                HasSubstr("flightgear: sets /instrumentation/nav[0]/frequencies/standby-mhz"));
}

TEST(FlightGearCommand, RunKeepsToRealTimeAndShowsFlightGearsLines) {
    PropertyServer properties;
    TemporaryDirectory scratch;
    // A port free now, for kavbench to take.
    uint16_t port = 0;
    {
        FlightGearSimulation probe({.port = 0, .props = properties.port()});
        port = probe.port();
    }
    std::ofstream(scratch.path() / "s.json")
        << R"({"gauges": ["KAVAirspeed", "KAVRadioNav1"], "steps": [
        {"update": 36},
        {"dump": {"label": "flying", "tokens": ["airspeed", "simulation_time"]}},
        {"click": {"gauge": 1, "x": 872, "y": 111}},
        {"update": 18},
        {"dump": {"label": "tuned", "tokens": ["nav1_standby_frequency"]}}]})";
    const std::vector<std::string> lines = recorded_lines(KAV_TEST_DATA "/flightgear/flight.txt");
    std::atomic<bool> sending = true;
    std::thread sender([&] {
        LineSender to(port);
        for (std::size_t line = 0; sending && line < lines.size(); ++line) {
            to.send(lines[line]);
            std::this_thread::sleep_for(50ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const CommandResult result = kavbench("run " + quoted(scratch.path() / "s.json") +
                                          " --sim flightgear:port=" + std::to_string(port) +
                                          ",props=" + std::to_string(properties.port()));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sending = false;
    sender.join();
    ASSERT_EQ(result.status, 0) << result.output;
    const nlohmann::json dumps = nlohmann::json::parse(result.output)["dumps"];
    // 54 updates at the panel's pace: three seconds.
    EXPECT_GT(seconds, 2.9);
    // The clock is the line's: the airspeed is that line's.
    const double shown = dumps[0]["tokens"]["simulation_time"].get<double>() - Panel::update_period;
    const std::size_t airspeed = static_cast<std::size_t>(
        std::ranges::find(feed_properties(),
                          "/instrumentation/airspeed-indicator/indicated-speed-kt") -
        feed_properties().begin());
    auto line = std::ranges::find_if(lines, [&](const std::string& text) {
        return std::abs(parse_feed_line(text).time() - shown) < 1e-6;
    });
    ASSERT_NE(line, lines.end()) << "no line of time " << shown;
    EXPECT_EQ(dumps[0]["tokens"]["airspeed"].get<double>(),
              parse_feed_line(*line).values[airspeed]);
    EXPECT_EQ(dumps[1]["tokens"]["nav1_standby_frequency"], "108.55");
    EXPECT_THAT(properties.lines(),
                ::testing::Contains(std::string("set ") + nav1_standby + " 108.550"));
}

TEST(FlightGearCommand, AFlyStepAndAnUnknownSimulationAreRefused) {
    TemporaryDirectory scratch;
    std::ofstream(scratch.path() / "fly.json")
        << R"({"gauges": ["KAVAirspeed"], "steps": [{"fly": {"heading": 90, "seconds": 1}}]})";
    const CommandResult fly =
        kavbench("run " + quoted(scratch.path() / "fly.json") + " --sim flightgear:port=0");
    EXPECT_EQ(fly.status, 2);
    EXPECT_THAT(fly.output, HasSubstr("FlightGear flies the aircraft itself"));
    const CommandResult unknown =
        kavbench("run " + quoted(scratch.path() / "fly.json") + " --sim xplane");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.output, HasSubstr("--sim: \"xplane\" is no simulation kavbench runs"));
    const CommandResult bad =
        kavbench("run " + quoted(scratch.path() / "fly.json") + " --sim flightgear:port=x");
    EXPECT_THAT(bad.output, HasSubstr("flightgear: port=\"x\" is not a port number"));
}

} // namespace
} // namespace kav::bench
