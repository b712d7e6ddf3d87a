// Held rectangles that repeat, as the host repeats them: a press acts once;
// held, it acts again after the delay and then at the rate, counted in the
// panel's updates; each pointer holds a press of its own.
#include "bench/host/error.h"
#include "bench/host/repeat_timing.h"
#include "bench/host/scenario.h"
#include "bench_fixture.h"
#include "command_support.h"

#include <gmock/gmock.h>

#include <fstream>

namespace kav::bench {
namespace {

using ::testing::ElementsAre;

// The altimeter's setting knob: its two halves repeat, each sending its own
// event.
constexpr Point setting_down{27, 427};
constexpr Point setting_up{67, 427};
constexpr uint32_t setting_down_event = 0x1015C;
constexpr uint32_t setting_up_event = 0x1015B;

std::size_t count_of(const Events& events, uint32_t id) {
    return static_cast<std::size_t>(
        std::ranges::count(events, id, [](const SentEvent& event) { return event.id; }));
}

// Worked by hand from the delay and the rate: repeats at 0.4, 0.525, 0.65,
// 0.775, 0.9, 1.025 s for the default; at exactly a due time, it is due.
TEST(RepeatTiming, ActsAfterTheDelayThenAtTheRate) {
    struct Case {
        RepeatTiming timing;
        double held;
        uint64_t due;
    };
    const Case cases[] = {
        {{}, 0.0, 0},        {{}, 0.1, 0},
        {{}, 0.399, 0},      {{}, 0.4, 1},
        {{}, 0.524, 1},      {{}, 0.525, 2},
        {{}, 1.0, 5},        {{}, 1.025, 6},
        {{}, 10.0, 77},      {{0.5, 4}, 1.0, 3},
        {{0.5, 4}, 0.75, 2}, {{0.05, 18}, 1.0, 18},
        {{5, 1}, 4.99, 0},   {{5, 1}, 7.0, 3},
        {{}, -1.0, 0},       {{}, 1e300, 1'000'000'000'000'001},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(row.timing.due_after(row.held), row.due)
            << row.timing.delay << " s, " << row.timing.rate << " a second, held " << row.held;
    }
    // Whole updates: the delay of 0.4 s falls in the eighth (7.2 updates).
    EXPECT_EQ(RepeatTiming{}.due_after(7 * Panel::update_period), 0u);
    EXPECT_EQ(RepeatTiming{}.due_after(8 * Panel::update_period), 1u);
    // A delay of exactly nine updates is due at the ninth.
    EXPECT_EQ((RepeatTiming{0.5, 8}).due_after(9 * Panel::update_period), 1u);
}

TEST_F(BenchTest, APressHeldThroughUpdatesRepeatsAtTheHostsTiming) {
    const std::size_t altimeter = panel.add_gauge("KAVAltimeter");
    panel.open();
    panel.clear_events();
    ASSERT_EQ(panel.press(altimeter, setting_up), std::optional<std::size_t>(4));
    EXPECT_EQ(count_of(panel.events(), setting_up_event), 1u) << "the press acts at once";
    std::vector<std::size_t> seen;
    for (int update = 1; update <= 18; ++update) {
        panel.repeat_due();
        panel.update();
        seen.push_back(count_of(panel.events(), setting_up_event));
    }
    // The repeats fall in updates 8 (0.444 s), 10, 12, 14 and 17 (0.944 s).
    EXPECT_THAT(seen, ElementsAre(1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6));
    // Ticks of hold() are repeats beyond the timing's, which goes on as it was.
    panel.hold(3);
    EXPECT_EQ(count_of(panel.events(), setting_up_event), 9u);
    panel.repeat_due();
    EXPECT_EQ(count_of(panel.events(), setting_up_event), 10u) << "the 19th: 1.025 s is due";
    panel.update();
    panel.repeat_due();
    EXPECT_EQ(count_of(panel.events(), setting_up_event), 10u) << "the 20th: none due";
    panel.release();
    panel.repeat_due();
    panel.hold(5);
    EXPECT_EQ(count_of(panel.events(), setting_up_event), 10u) << "released: nothing repeats";
}

TEST_F(BenchTest, EachPointerHoldsItsOwnPressAndReleasesOnlyItsOwn) {
    const std::size_t altimeter = panel.add_gauge("KAVAltimeter");
    const std::size_t nav1 = panel.add_gauge("KAVRadioNav1");
    panel.open();
    panel.clear_events();
    panel.press(altimeter, setting_down, 7);
    panel.press(nav1, {872, 111}, 3);
    ASSERT_EQ(panel.presses().size(), 2u);
    EXPECT_EQ(panel.presses()[0].pointer, 7u) << "in the order they were made";
    EXPECT_EQ(panel.presses()[1].rect, 6u);
    panel.hold(2, 7);
    panel.hold(1, 3);
    Events events = panel.events();
    EXPECT_EQ(count_of(events, setting_down_event), 3u);
    EXPECT_EQ(count_of(events, 0x1038E), 2u) << "nav1_fine_up";

    // A second press of one pointer releases its first, and only that.
    panel.press(altimeter, setting_up, 7);
    ASSERT_EQ(panel.presses().size(), 2u);
    EXPECT_EQ(panel.presses()[0].pointer, 3u);
    EXPECT_EQ(panel.presses()[1].rect, 4u);
    panel.release(3);
    panel.hold(1, 3);
    panel.hold(1, 7);
    events = panel.events();
    EXPECT_EQ(count_of(events, 0x1038E), 2u) << "released";
    EXPECT_EQ(count_of(events, setting_up_event), 2u);
    // A press on no rectangle holds nothing.
    EXPECT_EQ(panel.press(altimeter, {200, 200}, 7), std::nullopt);
    EXPECT_TRUE(panel.presses().empty());
}

// kavbench run holds for seconds at the timing its options give; a hold of
// ticks is as exact as it ever was.
TEST(CommandLine, RunHoldsForSecondsAtTheRepeatTimingItIsGiven) {
    TemporaryDirectory folder;
    const std::filesystem::path scenario = folder.path() / "hold.json";
    std::ofstream(scenario) << R"({"gauges": ["KAVAltimeter"], "steps": [
        {"press": {"gauge": 0, "x": 67, "y": 427}}, {"hold": {"seconds": 1}}, {"release": {}},
        {"dump": "a second"},
        {"press": {"gauge": 0, "x": 27, "y": 427}}, {"hold": 3}, {"release": {}},
        {"dump": "three ticks"}]})";
    struct Case {
        std::string options;
        std::size_t in_a_second; // the press and the repeats due in 1 s
    };
    for (const Case& row : {Case{"", 6}, Case{"--repeat-delay 0.5 --repeat-rate 4", 4},
                            Case{"--repeat-delay 2", 1}}) {
        const CommandResult run = run_command(std::string(KAV_BENCH_PATH) + " run " + row.options +
                                              " " + quoted(scenario) + " 2>/dev/null");
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json dumps = nlohmann::json::parse(run.output)["dumps"];
        EXPECT_EQ(dumps[0]["time"], 1.0) << "a second of updates";
        EXPECT_EQ(dumps[0]["events"].size(), row.in_a_second) << row.options;
        EXPECT_EQ(dumps[1]["events"].size(), 4u) << row.options;
        EXPECT_EQ(dumps[1]["time"], 1.0) << "no update between ticks";
    }
    const CommandResult refused = kavbench("run --repeat-rate 50 " + quoted(scenario));
    EXPECT_EQ(refused.status, 2);
    EXPECT_THAT(refused.output, ::testing::HasSubstr("--repeat-rate"));
}

TEST(ScenarioErrors, ATimedHoldTakesSecondsAlone) {
    for (const char* hold : {R"({"seconds": 0})", R"({"seconds": -1})", R"({"seconds": 1e9})",
                             R"({"ticks": 3})", R"({"seconds": 1, "x": 2})", R"("1")"}) {
        const std::string text =
            std::string(R"({"gauges": ["KAVAltimeter"], "steps": [{"hold": )") + hold + "}]}";
        EXPECT_THROW(parse_scenario(text, "hold.json"), BenchError) << hold;
    }
    const Scenario held = parse_scenario(
        R"({"gauges": ["KAVAltimeter"], "steps": [{"hold": {"seconds": 0.5}}]})", "hold.json");
    ASSERT_TRUE(std::holds_alternative<TimedHoldStep>(held.steps[0].step));
    EXPECT_EQ(std::get<TimedHoldStep>(held.steps[0].step).seconds, 0.5);
    EXPECT_EQ(updates_in(0.5), 9);
}

} // namespace
} // namespace kav::bench
