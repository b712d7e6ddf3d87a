// The radios through the real KAV.gau: the Nav2 head's display modes, controls
// and timer, the Nav1 and Comm1 heads, and the self-contained UHF radio.
#include "bench_fixture.h"

#include "bench/host/gauge_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// Element chain indices of the Nav2 head, background 0 (gauge_parts.h).
namespace nav2_element {
// Parts are looked up by name while compiling, so the tests follow the table in gauge_parts.h and
// hold no chain positions of their own.
constexpr std::size_t active = gauge_part("KAVRadioNav2", "active window").element;
constexpr std::size_t standby = gauge_part("KAVRadioNav2", "standby window").element;
constexpr std::size_t comm_active = gauge_part("KAVRadioNav2", "comm active window").element;
constexpr std::size_t comm_standby = gauge_part("KAVRadioNav2", "comm standby window").element;
constexpr std::size_t scale = gauge_part("KAVRadioNav2", "scale window").element;
constexpr std::size_t needle = gauge_part("KAVRadioNav2", "needle window").element;
constexpr std::size_t obs = gauge_part("KAVRadioNav2", "obs").element;
constexpr std::size_t course = gauge_part("KAVRadioNav2", "course window").element;
constexpr std::size_t knob = gauge_part("KAVRadioNav2", "knob").element;
constexpr std::size_t bearing = gauge_part("KAVRadioNav2", "bearing window").element;
constexpr std::size_t to = gauge_part("KAVRadioNav2", "to").element;
constexpr std::size_t from = gauge_part("KAVRadioNav2", "from").element;
constexpr std::size_t timer = gauge_part("KAVRadioNav2", "timer window").element;
constexpr std::size_t timer_kind = gauge_part("KAVRadioNav2", "timer kind").element;
constexpr std::size_t expiry = gauge_part("KAVRadioNav2", "expiry").element;
} // namespace nav2_element

// Points inside the Nav2 head's rectangles.
namespace nav2_at {
// Points are in the gauge's own pixels. One that fell outside its rectangle would act on a
// neighbouring control or on none, so a change to the mouse rectangles may need new points here.
constexpr Point swap{705, 222};
constexpr Point timer_kind{910, 134};
constexpr Point comm_coarse_down{287, 256};
constexpr Point comm_coarse_up{287, 198};
constexpr Point comm_fine_down{380, 260};
constexpr Point comm_fine_up{380, 219};
constexpr Point comm_swap{215, 222};
constexpr Point mode{709, 291};
constexpr Point fine_down{894, 257};
constexpr Point fine_up{894, 218};
constexpr Point coarse_down{800, 260};
constexpr Point coarse_up{800, 206};
constexpr Point pull{872, 298};
} // namespace nav2_at

namespace nav1_at {
constexpr Point coarse_down{774, 148};
constexpr Point coarse_up{774, 83};
constexpr Point fine_down{873, 160};
constexpr Point fine_up{872, 100};
constexpr Point swap{322, 166};
} // namespace nav1_at

// The UHF head, with both of its fine-step areas.
namespace uhf_at {
// The knob_ and fine_ points are two areas for the same step. Tests use them in turn to show that
// both act alike.
constexpr Point knob_down{332, 447};
constexpr Point knob_up{407, 447};
constexpr Point coarse_down{199, 325};
constexpr Point coarse_up{199, 255};
constexpr Point fine_down{350, 325};
constexpr Point fine_up{375, 255};
constexpr Point mode{485, 272};
constexpr Point chan{186, 512};
} // namespace uhf_at

namespace uhf_element {
constexpr std::size_t channel = gauge_part("KAVUHF", "channel window").element;
constexpr std::size_t frequency = gauge_part("KAVUHF", "frequency window").element;
constexpr std::size_t guard = gauge_part("KAVUHF", "guard window").element;
constexpr std::size_t main = gauge_part("KAVUHF", "main window").element;
constexpr std::size_t upper = gauge_part("KAVUHF", "upper window").element;
} // namespace uhf_element

namespace comm1_at {
constexpr Point coarse_down{199, 325};
constexpr Point coarse_up{199, 255};
constexpr Point fine_down{350, 325};
constexpr Point fine_up{350, 255};
} // namespace comm1_at

// Shared ground of the radio tests: power switching, presses, and readers of the last results. The
// readers do not update the panel, so a test must call update() after a change before it looks.
class RadiosTest : public BenchTest {
  protected:
    // Puts the switch strip on the panel with the avionics master off and runs
    // one update, so that avionics_power is 0 from then on.
    void switch_avionics_off() {
        // The strip added next carries this token over to avionics_power, so the token is set
        // before the update. A call adds a strip, so one call a test is enough, and
        // switch_avionics_on() relies on that strip being there.
        panel.tokens().set(avionics_master_token, 0.0);
        panel.add_gauge("KAVSwitches");
        panel.update();
    }

    // The avionics master back on; avionics_power follows on the next update.
    void switch_avionics_on() { panel.tokens().set(avionics_master_token, 1.0); }

    std::string text(std::size_t gauge, std::size_t element) {
        return results(gauge).at(element).text;
    }
    int32_t image(std::size_t gauge, std::size_t element) {
        return results(gauge).at(element).image_index;
    }

    // The texts of the gauge's strings and the images of its icons, in chain order.
    std::vector<std::string> texts(std::size_t gauge) {
        std::vector<std::string> found;
        // Other kinds are passed over, so an index into the returned list is not a chain index.
        // Tests that want one named element use text() or image() instead.
        for (const ElementResult& result : results(gauge)) {
            if (result.kind == ElementKind::string) {
                found.push_back(result.text);
            }
        }
        return found;
    }
    std::vector<int32_t> images(std::size_t gauge) {
        std::vector<int32_t> found;
        for (const ElementResult& result : results(gauge)) {
            if (result.kind == ElementKind::icon) {
                found.push_back(result.image_index);
            }
        }
        return found;
    }

    // A press held for `times` actions in all (the press and times - 1 repeats).
    void press_times(std::size_t gauge, Point point, int times) {
        // The press itself is the first action, so `times` must be at least 1. With 8 there is one
        // press and hold(7).
        panel.press(gauge, point);
        panel.hold(times - 1);
        panel.release();
    }

    // Every click of the one-event table on a gauge of its own.
    void expect_one_event_clicks();
};

// ---------------------------------------------------------------------------
// Text windows

// Every window of the four heads: the seven-segment face on black over its
// token and the unread one, in each head's colour.
TEST_F(RadiosTest, WindowsAreQuartzOnBlackOverTheirTokenAndTheUnreadOne) {
    struct Head {
        const char* name;
        uint32_t text_colour;
    };
    const Head heads[] = {{"KAVRadioNav2", 0x0080FF},
                          {"KAVRadioNav1", 0x0080FF},
                          {"KAVUHF", 0x0080FF},
                          {"KAVComm1", 0x0000FF}};
    // The heads are added one after another to the same panel, so each is checked with the earlier
    // ones still there.
    for (const Head& head : heads) {
        SCOPED_TRACE(head.name);
        const std::size_t gauge = panel.add_gauge(head.name);
        for (std::size_t index = 0; index < results(gauge).size(); ++index) {
            // get_if gives null for a record of another kind, such as an icon, which has no text
            // to check.
            const auto* string = std::get_if<StringElement>(&panel.gauge(gauge).record(index));
            if (string == nullptr) {
                continue;
            }
            SCOPED_TRACE("element " + std::to_string(index));
            // The second and third variables are the same for all windows of the four heads. The
            // first, which differs from window to window, is left to the tests of the displayed
            // texts.
            EXPECT_EQ(string->variables[1].token, 335u);
            EXPECT_EQ(string->variables[2].token, 0u);
            EXPECT_EQ(string->foreground, head.text_colour);
            EXPECT_EQ(string->background, 0u);
            EXPECT_STREQ(string->font_face, "QUARTZ");
        }
    }
}

// ---------------------------------------------------------------------------
// Clicks that send one event: Nav1, Comm1 and the Nav2 head's COMM half

struct OneEventClick {
    // `repeats` says whether holding the button sends the event again. The cursor is checked as
    // well, which also shows that the point lies on the intended kind of rectangle.
    const char* gauge;
    Point point;
    int32_t cursor;
    SentEvent event;
    bool repeats;
};

// Tuning areas of Nav1 and of the Nav2 head's COMM half repeat while held. Those of Comm1 do not,
// nor do the swap keys. Tuning events carry the value 1 and swaps 0.
const std::vector<OneEventClick> one_event_clicks = {
    {"KAVRadioNav1", nav1_at::coarse_down, cursor::down_arrow, {0x10068, 1}, true},
    {"KAVRadioNav1", nav1_at::coarse_up, cursor::up_arrow, {0x10069, 1}, true},
    {"KAVRadioNav1", nav1_at::fine_down, cursor::down_arrow, {0x1038D, 1}, true},
    {"KAVRadioNav1", nav1_at::fine_up, cursor::up_arrow, {0x1038E, 1}, true},
    {"KAVRadioNav1", nav1_at::swap, cursor::hand, {0x10390, 0}, false},
    {"KAVComm1", comm1_at::coarse_down, cursor::down_arrow, {0x10064, 1}, false},
    {"KAVComm1", comm1_at::coarse_up, cursor::up_arrow, {0x10065, 1}, false},
    {"KAVComm1", comm1_at::fine_down, cursor::down_arrow, {0x10066, 1}, false},
    {"KAVComm1", comm1_at::fine_up, cursor::up_arrow, {0x10067, 1}, false},
    {"KAVRadioNav2", nav2_at::comm_coarse_down, cursor::down_arrow, {0x10384, 1}, true},
    {"KAVRadioNav2", nav2_at::comm_coarse_up, cursor::up_arrow, {0x10385, 1}, true},
    {"KAVRadioNav2", nav2_at::comm_fine_down, cursor::down_arrow, {0x10387, 1}, true},
    {"KAVRadioNav2", nav2_at::comm_fine_up, cursor::up_arrow, {0x10389, 1}, true},
    {"KAVRadioNav2", nav2_at::comm_swap, cursor::hand, {0x1038C, 0}, false},
};

// A press sends the event once; three repeat ticks send it three more times
// on a repeating rectangle and never on the others.
void RadiosTest::expect_one_event_clicks() {
    for (const OneEventClick& click : one_event_clicks) {
        SCOPED_TRACE(std::string(click.gauge) + " event " + std::to_string(click.event.id));
        // A new gauge for each row, so that nothing left by an earlier click can change the
        // outcome.
        const std::size_t gauge = panel.add_gauge(click.gauge);
        EXPECT_EQ(panel.mouse_at(gauge, click.point).cursor, click.cursor);
        // The event list belongs to the panel and still holds the events of the row before.
        panel.clear_events();
        panel.press(gauge, click.point);
        EXPECT_EQ(panel.events(), Events{click.event});
        panel.hold(3);
        panel.release();
        // Events(n, event) in parentheses makes n copies. For a repeating area that is the press
        // and three ticks, four in all; for the others just the press.
        EXPECT_EQ(panel.events(), Events(click.repeats ? 4 : 1, click.event));
    }
}

TEST_F(RadiosTest, TuningClicksSendOneEventEachAndRepeatWhereDeclared) {
    expect_one_event_clicks();
}

TEST_F(RadiosTest, TuningClicksSendTheirEventsWithoutPower) {
    // The strip comes first, so the heads that the table adds afterwards start on a panel already
    // without power.
    switch_avionics_off();
    expect_one_event_clicks();
}

// ---------------------------------------------------------------------------
// Frequency windows of Nav1 and Comm1

struct FrequencyCase {
    // Four BCD digits with the leading 1 and the point left out: 0x1130 is shown as 1, 11, point,
    // 30, which is "111.30".
    uint32_t bcd;
    const char* text;
};

const std::vector<FrequencyCase> frequency_cases = {
    {0x0800, "108.00"}, {0x1130, "111.30"}, {0x1999, "119.99"},
    {0x0000, "100.00"}, {0x3650, "136.50"}, {0xF1130, "111.30"}, // only the four low nibbles
};

TEST_F(RadiosTest, Nav1AndComm1ShowTheirBcdFrequencies) {
    const std::size_t nav1 = panel.add_gauge("KAVRadioNav1");
    const std::size_t comm1 = panel.add_gauge("KAVComm1");
    for (const FrequencyCase& frequency : frequency_cases) {
        SCOPED_TRACE(frequency.text);
        panel.tokens().set_integer(24, frequency.bcd);
        // The second window keeps a fixed frequency while the first goes through the cases, so
        // that windows reading the wrong token would show up.
        panel.tokens().set_integer(872, 0x1130);
        panel.tokens().set_integer(23, frequency.bcd);
        panel.update();
        EXPECT_EQ(texts(nav1), (std::vector<std::string>{frequency.text, "111.30"}));
        EXPECT_EQ(texts(comm1), std::vector<std::string>{frequency.text});
    }
}

TEST_F(RadiosTest, Nav1AndComm1WindowsAreBlankWithoutPowerAndReturnWithIt) {
    const std::size_t nav1 = panel.add_gauge("KAVRadioNav1");
    const std::size_t comm1 = panel.add_gauge("KAVComm1");
    panel.tokens().set_integer(24, 0x0800);
    panel.tokens().set_integer(872, 0x1130);
    panel.tokens().set_integer(23, 0x2255);
    switch_avionics_off();
    // The power token has just gone to 0. One more update lets both heads draw with it, whichever
    // of them or the strip is updated first.
    panel.update();
    EXPECT_EQ(texts(nav1), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(texts(comm1), std::vector<std::string>{""});
    switch_avionics_on();
    // Two updates: in the first the strip raises avionics_power again, and after the second the
    // heads have drawn with it.
    panel.update(2);
    EXPECT_EQ(texts(nav1), (std::vector<std::string>{"108.00", "111.30"}));
    EXPECT_EQ(texts(comm1), std::vector<std::string>{"122.55"});
}

// ---------------------------------------------------------------------------
// Nav2 head

// One step of a timer scenario in mode 4: the time set, the control acted on
// (pressed `times` times in all), then one update.
struct TimerStep {
    // Without a control a step just lets time pass, and `times` is not used.
    const char* what;
    double time;
    std::optional<Point> control;
    int times;
    const char* text;
    int32_t kind_image; // 0 blank, 1 ET, 2 CT, 3 boxed CT
    int32_t cross;
};

class Nav2Test : public RadiosTest {
  protected:
    // The panel is a member of the base class and so exists before this initialiser runs. The head
    // is on the panel before the test body starts.
    std::size_t nav2 = panel.add_gauge("KAVRadioNav2");

    // MODE clicked `clicks` times, from mode 0 at the start; events forgotten.
    void step_mode(int clicks) {
        // The modes run 0 to 4 and then back to 0, so five clicks make a full round. Events are
        // cleared because leaving mode 0 and coming back to it both send one.
        for (int i = 0; i < clicks; ++i) {
            panel.click(nav2, nav2_at::mode);
        }
        panel.clear_events();
    }

    void set_tokens(double signal, double flag, double deviation, double course, double bearing,
                    double bearing_offset) {
        // The tokens of the deviation scale, needle, course and bearing windows, set together so
        // that a case does not depend on values left by the one before.
        panel.tokens().set(58, signal);
        panel.tokens().set(53, flag);
        panel.tokens().set(50, deviation);
        panel.tokens().set(54, course);
        panel.tokens().set(59, bearing);
        panel.tokens().set(81, bearing_offset);
    }

    // Two updates: the needle tests the signal as read on the update before.
    void show() { panel.update(2); }

    // Each step in mode 4, then no event sent by any of them.
    void run_timer_steps(const std::vector<TimerStep>& steps);
};

// The nine strings, then the six icons.
struct Nav2ModeCase {
    int mode;
    std::vector<std::string> texts;
    std::vector<int32_t> images;
};

TEST_F(Nav2Test, EachModeShowsItsWindowsAndAnnunciators) {
    // One distinct frequency a window, so that two windows exchanged would be noticed: 0x1130 must
    // appear as "111.30", 0x0800 as "108.00", 0x1850 as "118.50" and 0x1225 as "112.25".
    panel.tokens().set_integer(27, 0x1130);
    panel.tokens().set_integer(873, 0x0800);
    panel.tokens().set_integer(870, 0x1850);
    panel.tokens().set_integer(871, 0x1225);
    // Bearing 350 and offset 20 make 370, shown as 010 in mode 2. Mode 3 shows the opposite
    // direction, 190.
    set_tokens(300, 0, 0, 45, 350, 20);
    // The clock has not been started here, so it counts from 0 and 61 s read "01:01".
    panel.tokens().set(557, 61);
    const std::string needle_centre = "     |      ";
    // clang-format off
    const std::vector<Nav2ModeCase> cases = {
        {0, {"111.30", "108.00", "118.50", "112.25", "", "", "", " ", ""}, {1, 1, 1, 1, 0, 0}},
        {1, {"111.30", "", "118.50", "112.25", "-----^-----", needle_centre, "045", " ", ""},
            {1, 1, 1, 1, 0, 0}},
        {2, {"111.30", "", "118.50", "112.25", "", "", "", "010", ""}, {1, 1, 0, 1, 0, 0}},
        {3, {"111.30", "", "118.50", "112.25", "", "", "", "190", ""}, {1, 1, 1, 0, 0, 0}},
        {4, {"111.30", "", "118.50", "112.25", "", "", "", " ", "01:01"}, {1, 1, 1, 1, 1, 0}},
        {0, {"111.30", "108.00", "118.50", "112.25", "", "", "", " ", ""}, {1, 1, 1, 1, 0, 0}},
    };
    // clang-format on
    for (const Nav2ModeCase& mode : cases) {
        SCOPED_TRACE(mode.mode);
        show();
        EXPECT_EQ(texts(nav2), mode.texts);
        // The images do not agree on what is dark. For OBS, knob, TO and FROM, 0 is lit and 1
        // dark; for timer kind and expiry, 0 is blank.
        EXPECT_EQ(images(nav2), mode.images);
        // This click moves the head to the next case. mode.mode is only a label, so the rows must
        // stay in the order of the modes. The last row is mode 0 again and checks the way round.
        step_mode(1);
    }
}

TEST_F(Nav2Test, WithoutPowerEveryWindowIsBlankAndEveryIconDarkInEveryMode) {
    set_tokens(300, 0, 0, 45, 350, 20);
    panel.tokens().set_integer(27, 0x1130);
    // With the knob pulled, the knob icon and, in mode 1, OBS would be lit if there were power.
    // That makes the dark images below mean something.
    panel.click(nav2, nav2_at::pull);
    panel.click(nav2, nav2_at::timer_kind); // countdown being set: boxed CT otherwise
    switch_avionics_off();
    for (int mode = 0; mode < 5; ++mode) {
        SCOPED_TRACE(mode);
        show();
        EXPECT_EQ(texts(nav2), std::vector<std::string>(9, ""));
        EXPECT_EQ(images(nav2), (std::vector<int32_t>{1, 1, 1, 1, 0, 0}));
        // Five clicks bring the head back to mode 0 when the loop ends, which the single step
        // after power returns counts on.
        step_mode(1);
    }
    switch_avionics_on();
    step_mode(1); // mode 1, the knob still pulled
    show();
    EXPECT_EQ(text(nav2, nav2_element::course), "045");
    EXPECT_EQ(image(nav2, nav2_element::obs), 0);
    EXPECT_EQ(image(nav2, nav2_element::knob), 0);
}

// The signal's limit lies between 255 and 256. Scale and needle test it separately and treat a
// fraction differently, so for 255.5 the needle is drawn beside a scale that says FLAG.
struct DeviationCase {
    double signal;
    double flag;
    const char* scale;
    std::optional<int> needle; // the index of "|", or no needle text
};

TEST_F(Nav2Test, DeviationScaleFollowsSignalAndStationFlag) {
    const std::vector<DeviationCase> cases = {
        {300, 0, "-----^-----", 5},
        {256, 0, "-----^-----", 5},
        {300, 1, "-----><-----", 5},
        {300, -1, "-----><-----", 5},
        {300, 0.5, "-----><-----", 5}, // the scale tests the flag itself, not truncated
        {255, 0, " FLAG -----", std::nullopt},
        {0, 1, " FLAG -----", std::nullopt},
        {255.5, 0, " FLAG -----", 5}, // truncated for the scale, not for the needle
    };
    // Scale and needle are shown in mode 1 and blank in the other modes.
    step_mode(1);
    for (const DeviationCase& deviation : cases) {
        SCOPED_TRACE(std::to_string(deviation.signal) + " flag " + std::to_string(deviation.flag));
        set_tokens(deviation.signal, deviation.flag, 0, 45, 350, 20);
        show();
        EXPECT_EQ(text(nav2, nav2_element::scale), deviation.scale);
        const std::string needle = text(nav2, nav2_element::needle);
        if (deviation.needle) {
            // The length is part of the check: a needle text is 12 characters with a single
            // position marked. An empty text stands for no needle and is a different case from a
            // needle at either end.
            ASSERT_EQ(needle.size(), 12u);
            EXPECT_EQ(needle.find('|'), static_cast<std::size_t>(*deviation.needle));
        } else {
            EXPECT_EQ(needle, "");
        }
    }
}

TEST_F(Nav2Test, NeedleMovesOverElevenPositionsAndStopsAtTheEnds) {
    // The indices agree with (deviation + 127) * 11 / 254, truncated and held to 0 to 10: 100
    // gives 9.83, so 9; 104 gives 10.004, so 10. Values far outside the range stop at the ends,
    // and NaN goes to 0.
    const std::vector<std::pair<double, int>> cases = {
        {-1e12, 0}, {-200, 0}, {-127, 0}, {-110, 0}, {-100, 1}, {-50, 3},   {0, 5},
        {50, 7},    {100, 9},  {104, 10}, {127, 10}, {200, 10}, {1e12, 10}, {NAN, 0},
    };
    step_mode(1);
    for (const auto& [deviation, index] : cases) {
        SCOPED_TRACE(deviation);
        set_tokens(300, 0, deviation, 45, 350, 20);
        show();
        // Twelve blanks with the mark at one of the first eleven places; the twelfth stays blank.
        std::string expected(12, ' ');
        expected[index] = '|';
        EXPECT_EQ(text(nav2, nav2_element::needle), expected);
    }
}

TEST_F(Nav2Test, NeedleWaitsOneUpdateForTheSignalToBeRead) {
    step_mode(1);
    set_tokens(300, 0, 0, 45, 350, 20);
    // At this update the needle still tests the signal of before, which was 0, so it stays blank
    // although 300 has been set.
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::needle), "");
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::needle), "     |      ");
    panel.tokens().set(58, 100);
    // The delay works the other way too: the scale already sees 100 and says FLAG, while the
    // needle is still drawn on the strength of the earlier 300. It goes out one update later.
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::scale), " FLAG -----");
    EXPECT_EQ(text(nav2, nav2_element::needle), "     |      ");
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::needle), "");
}

// Course and flag are both truncated: 359.7 reads "359", and a flag of 0.5 counts as 0, so the
// digits stay. The scale, by contrast, takes 0.5 as set.
struct CourseCase {
    double course;
    double flag;
    const char* text;
};

TEST_F(Nav2Test, CourseShowsThreeDigitsOrLoc) {
    const std::vector<CourseCase> cases = {
        {7, 0, "007"},   {45, 0, "045"},   {270, 0, "270"},  {0, 0, "000"},
        {9.9, 0, "009"}, {99.9, 0, "099"}, {100, 0, "100"},  {359.7, 0, "359"},
        {45, 1, "LOC"},  {45, -1, "LOC"},  {45, 0.5, "045"}, // the course truncates the flag
        {90, 0, "090"},
    };
    // The course window shows its text in mode 1 alone, so the head stays there for all cases.
    step_mode(1);
    for (const CourseCase& course : cases) {
        SCOPED_TRACE(std::to_string(course.course) + " flag " + std::to_string(course.flag));
        // A weak signal does not blank the course.
        set_tokens(100, course.flag, 0, course.course, 0, 0);
        show();
        EXPECT_EQ(text(nav2, nav2_element::course), course.text);
    }
}

struct BearingCase {
    int mode;
    double bearing;
    double offset;
    double signal;
    const char* text;
};

TEST_F(Nav2Test, BearingAndRadialAddTheOffsetAndReduceOnlySumsAbove360) {
    // A sum of exactly 360 stays "360", while 361 becomes "001" and 0 stays "000". Bearing and
    // offset are truncated before they are added: 359.9 and 0.9 give 359 + 0, not 360. Mode 3 adds
    // 180 more, so 181 reads "001".
    const std::vector<BearingCase> cases = {
        {2, 350, 20, 300, "010"},    {2, 340, 20, 300, "360"}, {2, 341, 20, 300, "001"},
        {2, 0, 0, 300, "000"},       {2, 5, 2, 300, "007"},    {2, 40, 5, 300, "045"},
        {2, 359.9, 0.9, 300, "359"}, {2, 350, 20, 255, "---"}, {2, 350, 20, 255.5, "010"},
        {3, 350, 20, 300, "190"},    {3, 180, 0, 300, "360"},  {3, 181, 0, 300, "001"},
        {3, 0, 0, 300, "180"},       {3, 100, 90, 300, "010"}, {3, 350, 20, 100, "---"},
        {0, 350, 20, 300, " "},      {1, 350, 20, 300, " "},   {4, 350, 20, 300, " "},
    };
    int mode = 0;
    for (const BearingCase& bearing : cases) {
        SCOPED_TRACE(std::to_string(bearing.mode) + ": " + std::to_string(bearing.bearing) + " + " +
                     std::to_string(bearing.offset));
        // Modes can only be stepped forward, so the distance is taken modulo 5. From mode 3 to
        // mode 0 it is (0 - 3 + 5) % 5 = 2 clicks.
        step_mode((bearing.mode - mode + 5) % 5);
        mode = bearing.mode;
        set_tokens(bearing.signal, 0, 0, 0, bearing.bearing, bearing.offset);
        show();
        EXPECT_EQ(text(nav2, nav2_element::bearing), bearing.text);
    }
}

TEST_F(Nav2Test, ModeClicksKeepTheStandbyAndHoldTheSimulatorsStandbyToTheActive) {
    panel.tokens().set_integer(873, 0x1300);
    panel.tokens().set_integer(27, 0x1050);
    panel.click(nav2, nav2_at::mode);
    // On leaving mode 0 the head remembers the standby, 0x1300, and sends the active frequency,
    // 0x1050, as the new standby. From then on the simulator's two frequencies are equal.
    EXPECT_EQ(panel.events(), (Events{{0x10393, 0x1050}}));
    panel.clear_events();
    for (int mode = 2; mode <= 4; ++mode) {
        panel.click(nav2, nav2_at::mode);
    }
    EXPECT_EQ(panel.events(), Events{});
    panel.tokens().set_integer(873, 0x1050); // as the simulator would have it
    panel.click(nav2, nav2_at::mode);
    // Back in mode 0 the remembered 0x1300 is sent, not the 0x1050 that the standby token holds by
    // now.
    EXPECT_EQ(panel.events(), (Events{{0x10393, 0x1300}}));
    show();
    EXPECT_EQ(image(nav2, nav2_element::timer_kind), 0);
    // The window follows the token, and sending an event does not change that here. The test last
    // wrote 0x1050 to it, hence "110.50" and not the frequency just sent.
    EXPECT_EQ(text(nav2, nav2_element::standby), "110.50");
}

TEST_F(Nav2Test, SwapExchangesInModeZeroAndMakesTheKeptFrequencyActiveInModesOneToThree) {
    switch_avionics_off(); // the swap acts without power
    panel.click(nav2, nav2_at::swap);
    EXPECT_EQ(panel.events(), (Events{{0x10394, 0}}));
    switch_avionics_on();

    panel.tokens().set_integer(873, 0x1300);
    panel.tokens().set_integer(27, 0x1050);
    // The first of the two clicks stores 0x1300 as the kept frequency. Its event is forgotten by
    // step_mode, so the list below holds just what the swap sends.
    step_mode(2);
    panel.click(nav2, nav2_at::swap);
    // The kept frequency goes to the standby, the swap makes it active, and then it is sent to the
    // standby once more, so that both are equal again. The former active 0x1050 becomes the kept
    // one.
    EXPECT_EQ(panel.events(), (Events{{0x10393, 0x1300}, {0x10394, 0}, {0x10393, 0x1300}}));
    panel.clear_events();
    // The token is brought to what the simulator would show after that swap. The head takes the
    // frequency to keep from here, so a second swap exchanges the two again.
    panel.tokens().set_integer(27, 0x1300);
    panel.click(nav2, nav2_at::swap);
    EXPECT_EQ(panel.events(), (Events{{0x10393, 0x1050}, {0x10394, 0}, {0x10393, 0x1050}}));
    panel.clear_events();
    for (int i = 0; i < 3; ++i) { // to mode 0: the kept frequency returns
        panel.click(nav2, nav2_at::mode);
    }
    // Of the three clicks, to modes 3, 4 and 0, the last alone sends something: the frequency kept
    // since the second swap.
    EXPECT_EQ(panel.events(), (Events{{0x10393, 0x1300}}));
    // In mode 0 the key is a plain swap again, with no frequency sent.
    EXPECT_EQ(events_of_click(panel, nav2, nav2_at::swap), (Events{{0x10394, 0}}));
}

// `pulled` is the knob's position wanted for the case, not a click to make. `events` is the whole
// list that one click on the knob sends.
struct KnobCase {
    int mode;
    bool pulled;
    Point knob;
    Events events;
};

TEST_F(Nav2Test, NavKnobsTuneTheStandbyTuneDirectlyOrStepTheCourse) {
    const Events none;
    // In modes 1 to 3 standby and active are held equal, so one step is sent as step, swap, step:
    // the standby moves, becomes active, and the old active then moves as well. Both end one step
    // on and equal. Pulled, the inner knob steps the course in mode 1, and the other pulled cases
    // send nothing.
    const std::vector<KnobCase> cases = {
        {0, false, nav2_at::coarse_up, {{0x1006D, 0}}},
        {0, false, nav2_at::coarse_down, {{0x1006C, 0}}},
        {0, false, nav2_at::fine_up, {{0x10392, 0}}},
        {0, false, nav2_at::fine_down, {{0x10391, 0}}},
        {2, false, nav2_at::coarse_up, {{0x1006D, 0}, {0x10394, 0}, {0x1006D, 0}}},
        {1, false, nav2_at::coarse_down, {{0x1006C, 0}, {0x10394, 0}, {0x1006C, 0}}},
        {3, false, nav2_at::fine_up, {{0x10392, 0}, {0x10394, 0}, {0x10392, 0}}},
        {1, false, nav2_at::fine_down, {{0x10391, 0}, {0x10394, 0}, {0x10391, 0}}},
        {1, true, nav2_at::fine_up, {{0x10081, 0}}},
        {1, true, nav2_at::fine_down, {{0x10080, 0}}},
        {1, true, nav2_at::coarse_up, none},
        {1, true, nav2_at::coarse_down, none},
        {0, true, nav2_at::coarse_up, none},
        {0, true, nav2_at::fine_down, none},
        {2, true, nav2_at::fine_up, none},
        {3, true, nav2_at::coarse_down, none},
        {4, false, nav2_at::coarse_up, none},
        {4, true, nav2_at::fine_down, none},
    };
    int mode = 0;
    bool pulled = false;
    for (const KnobCase& knob : cases) {
        SCOPED_TRACE("mode " + std::to_string(knob.mode) + (knob.pulled ? " pulled" : "") + " at " +
                     std::to_string(knob.knob.x) + "," + std::to_string(knob.knob.y));
        step_mode((knob.mode - mode + 5) % 5);
        mode = knob.mode;
        // PULL flips the position, so it is clicked just when the case wants the other one. A
        // click for each pulled case would push the knob back in at the second.
        if (knob.pulled != pulled) {
            panel.click(nav2, nav2_at::pull);
            pulled = knob.pulled;
        }
        EXPECT_EQ(events_of_click(panel, nav2, knob.knob), knob.events);
    }
}

TEST_F(Nav2Test, NavKnobsSendNothingWithoutPower) {
    const Point knobs[] = {nav2_at::coarse_up, nav2_at::coarse_down, nav2_at::fine_up,
                           nav2_at::fine_down};
    switch_avionics_off();
    // Two knob positions, five modes and four knob areas make 40 presses, each held for two
    // repeats, and none may send an event.
    for (int pulled = 0; pulled < 2; ++pulled) {
        for (int mode = 0; mode < 5; ++mode) {
            for (const Point& knob : knobs) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " pulled " + std::to_string(pulled) +
                             " at " + std::to_string(knob.y));
                panel.press(nav2, knob);
                panel.hold(2);
                panel.release();
                EXPECT_EQ(panel.events(), Events{});
            }
            // Also drops any event of the MODE click, which would otherwise count against the next
            // knob. After five steps the head is in mode 0 again for the second round.
            step_mode(1);
        }
        panel.click(nav2, nav2_at::pull);
    }
}

TEST_F(Nav2Test, KnobsRepeatWhileHeld) {
    panel.press(nav2, nav2_at::coarse_up);
    panel.hold(2);
    panel.release();
    EXPECT_EQ(panel.events(), Events(3, SentEvent{0x1006D, 0}));
    // The first entry names std::pair so that the list has a type. The bare braces after it are
    // then read as the same pair.
    for (const auto& [point, cursor_id] : {std::pair{nav2_at::coarse_up, cursor::up_arrow},
                                           {nav2_at::coarse_down, cursor::down_arrow},
                                           {nav2_at::fine_up, cursor::up_arrow},
                                           {nav2_at::fine_down, cursor::down_arrow},
                                           {nav2_at::swap, cursor::hand},
                                           {nav2_at::mode, cursor::hand},
                                           {nav2_at::pull, cursor::hand},
                                           {nav2_at::timer_kind, cursor::hand}}) {
        EXPECT_EQ(panel.mouse_at(nav2, point).cursor, cursor_id);
    }
}

TEST_F(Nav2Test, PullFlipsOnEveryActionAndRepeatsWhileHeld) {
    step_mode(1);
    // Number of actions in one hold, then the image expected after it. An odd number changes the
    // position and an even one leaves it: from 0, one action gives 1, three more give 0, and two
    // or four stay at 0.
    const std::vector<std::pair<int, int32_t>> presses = {{1, 0}, {1, 1}, {3, 0}, {2, 0}, {4, 0}};
    for (const auto& [times, knob_image] : presses) {
        SCOPED_TRACE(times);
        press_times(nav2, nav2_at::pull, times);
        show();
        EXPECT_EQ(image(nav2, nav2_element::knob), knob_image);
        EXPECT_EQ(image(nav2, nav2_element::obs), knob_image);
    }
    step_mode(1); // OBS only in mode 1; the pulled knob in every mode
    show();
    EXPECT_EQ(image(nav2, nav2_element::obs), 1);
    EXPECT_EQ(image(nav2, nav2_element::knob), 0);
    EXPECT_EQ(panel.events(), Events{});
}

TEST_F(Nav2Test, OnlyServiceIdThreeStartsTheTimerClock) {
    panel.tokens().set(557, 500);
    // None of these may set the start time. With one of them doing so at 500, the timer below
    // would read "00:30" instead of "08:50".
    for (int32_t service_id : {0, 1, 2, 4, 5, 6, -3, 1000}) {
        panel.service(service_id);
    }
    step_mode(4);
    panel.tokens().set(557, 530);
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::timer), "08:50"); // from time 0
    panel.tokens().set(557, 530.9);
    // The start is taken as whole seconds: 530.9 counts as 530, and at 545 the timer shows 15.
    // With the fraction kept it would be 14.1 and show "00:14".
    panel.service(3);
    panel.tokens().set(557, 545);
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::timer), "00:15");
    EXPECT_EQ(panel.events(), Events{});
}

struct ElapsedCase {
    double time;
    const char* text;
};

TEST_F(Nav2Test, ElapsedTimeInMinutesAndSecondsFromTheOpeningOfThePanel) {
    // The time is set before the panel opens because opening it starts the clock. The cases count
    // from 1000.
    panel.tokens().set(557, 1000);
    panel.open();
    step_mode(4);
    // A time before the start reads "00:00". Minutes go on past 59 and past two digits. A huge
    // time stops at 2,147,483,647 s, the largest 32-bit integer, which is 35,791,394 minutes and 7
    // seconds.
    const std::vector<ElapsedCase> cases = {
        {1000, "00:00"},  {1009, "00:09"},  {1010, "00:10"},  {1059.9, "00:59"},
        {1061, "01:01"},  {1600, "10:00"},  {1609, "10:09"},  {1659, "10:59"},
        {4599, "59:59"},  {7000, "100:00"}, {7059, "100:59"}, {61000, "1000:00"},
        {999.5, "00:00"}, {0, "00:00"},     {-1e12, "00:00"}, {1e12, "35791394:07"},
    };
    for (const ElapsedCase& elapsed : cases) {
        SCOPED_TRACE(elapsed.time);
        panel.tokens().set(557, elapsed.time);
        panel.update();
        EXPECT_EQ(text(nav2, nav2_element::timer), elapsed.text);
        EXPECT_EQ(image(nav2, nav2_element::timer_kind), 1);
        EXPECT_EQ(image(nav2, nav2_element::expiry), 0);
    }
}

void Nav2Test::run_timer_steps(const std::vector<TimerStep>& steps) {
    for (const TimerStep& step : steps) {
        SCOPED_TRACE(step.what);
        // The time goes first, since a control such as swap takes its start from it. The update
        // comes after the control, so the step is checked on what is shown as its result.
        panel.tokens().set(557, step.time);
        if (step.control) {
            press_times(nav2, *step.control, step.times);
        }
        panel.update();
        EXPECT_EQ(text(nav2, nav2_element::timer), step.text);
        EXPECT_EQ(image(nav2, nav2_element::timer_kind), step.kind_image);
        EXPECT_EQ(image(nav2, nav2_element::expiry), step.cross);
    }
    // Covers all the steps together: the knobs and the swap key act on the timer in mode 4 and
    // must not tune the radio as well.
    EXPECT_EQ(panel.events(), Events{});
}

TEST_F(Nav2Test, TimerGoesThroughElapsedCountdownSettingAndCountdownRunning) {
    panel.tokens().set(557, 1000);
    panel.open();
    step_mode(4);
    const std::optional<Point> none;
    // The preset is 8 * 60 + 2 * 10 = 500 s, "08:20"; pulled, the inner knob steps by 1 s. Started
    // at 2000 it reaches zero at 2500 and then counts up, with the cross from one second over
    // until fifteen. Elapsed time shares that start: 2600 - 2000 is 600 s, "10:00".
    const std::vector<TimerStep> steps = {
        {"elapsed", 1059, none, 0, "00:59", 1, 0},
        {"to countdown setting", 1060, nav2_at::timer_kind, 1, "00:00", 3, 0},
        {"outer ring up 8", 1061, nav2_at::coarse_up, 8, "08:00", 3, 0},
        {"inner knob up 2", 1062, nav2_at::fine_up, 2, "08:20", 3, 0},
        {"pull", 1063, nav2_at::pull, 1, "08:20", 3, 0},
        {"pulled inner up", 1064, nav2_at::fine_up, 1, "08:21", 3, 0},
        {"pulled inner down", 1065, nav2_at::fine_down, 1, "08:20", 3, 0},
        {"pulled outer down", 1066, nav2_at::coarse_down, 1, "07:20", 3, 0},
        {"pulled outer up", 1067, nav2_at::coarse_up, 1, "08:20", 3, 0},
        {"push", 1068, nav2_at::pull, 1, "08:20", 3, 0},
        {"the setting waits", 1500, none, 0, "08:20", 3, 0},
        {"swap starts", 2000, nav2_at::swap, 1, "08:20", 2, 0},
        {"running", 2497, none, 0, "00:03", 2, 0},
        {"knobs do nothing while running", 2497, nav2_at::coarse_up, 3, "00:03", 2, 0},
        {"zero", 2500, none, 0, "00:00", 2, 0},
        {"half a second over", 2500.5, none, 0, "00:00", 2, 0},
        {"one second over", 2501, none, 0, "00:01", 2, 1},
        {"five seconds over", 2505, none, 0, "00:05", 2, 1},
        {"just under fifteen over", 2514.9, none, 0, "00:14", 2, 1},
        {"fifteen over", 2515, none, 0, "00:15", 2, 0},
        {"counting up", 2530, none, 0, "00:30", 2, 0},
        {"swap stops and clears", 2531, nav2_at::swap, 1, "00:00", 3, 0},
        {"to elapsed, start kept", 2600, nav2_at::timer_kind, 1, "10:00", 1, 0},
        {"swap restarts", 2600, nav2_at::swap, 1, "00:00", 1, 0},
        {"a hundred minutes", 8600, none, 0, "100:00", 1, 0},
        {"timer kind repeats nothing", 8601, nav2_at::timer_kind, 3, "00:00", 3, 0},
    };
    run_timer_steps(steps);
}

TEST_F(Nav2Test, CountdownPresetSaturatesAtZeroAndFiftyNineFiftyNine) {
    step_mode(4);
    const std::optional<Point> none;
    // The preset is held between 0 and 3599 s. Sixty minutes up would be 3600 and stops at
    // "59:59"; 3598 + 10 stops there too. Downwards, 30 s less a minute and 5 s less 10 both give
    // 0. The time stays 0, as setting does not depend on it.
    const std::vector<TimerStep> steps = {
        {"setting from 0", 0, nav2_at::timer_kind, 1, "00:00", 3, 0},
        {"down at 0", 0, nav2_at::fine_down, 1, "00:00", 3, 0},
        {"outer down at 0", 0, nav2_at::coarse_down, 1, "00:00", 3, 0},
        {"outer up 60", 0, nav2_at::coarse_up, 60, "59:59", 3, 0},
        {"outer up at the top", 0, nav2_at::coarse_up, 1, "59:59", 3, 0},
        {"inner up at the top", 0, nav2_at::fine_up, 1, "59:59", 3, 0},
        {"inner down", 0, nav2_at::fine_down, 1, "59:49", 3, 0},
        {"inner up to the top", 0, nav2_at::fine_up, 1, "59:59", 3, 0},
        {"pull", 0, nav2_at::pull, 1, "59:59", 3, 0},
        {"pulled up at the top", 0, nav2_at::fine_up, 1, "59:59", 3, 0},
        {"pulled down 11", 0, nav2_at::fine_down, 11, "59:48", 3, 0},
        {"push", 0, nav2_at::pull, 1, "59:48", 3, 0},
        {"3588 + 10", 0, nav2_at::fine_up, 1, "59:58", 3, 0},
        {"3598 + 10", 0, nav2_at::fine_up, 1, "59:59", 3, 0},
        {"outer down 59", 0, nav2_at::coarse_down, 59, "00:59", 3, 0},
        {"inner down 2", 0, nav2_at::fine_down, 2, "00:39", 3, 0},
        {"pull", 0, nav2_at::pull, 1, "00:39", 3, 0},
        {"pulled down 9", 0, nav2_at::fine_down, 9, "00:30", 3, 0},
        {"outer down at 30", 0, nav2_at::coarse_down, 1, "00:00", 3, 0},
        {"pulled up 5", 0, nav2_at::fine_up, 5, "00:05", 3, 0},
        {"push", 0, nav2_at::pull, 1, "00:05", 3, 0},
        {"inner down at 5", 0, nav2_at::fine_down, 1, "00:00", 3, 0},
    };
    run_timer_steps(steps);
}

TEST_F(Nav2Test, PresetKnobsActWithoutPowerWhileTheDisplayIsBlank) {
    step_mode(4);
    panel.click(nav2, nav2_at::timer_kind);
    switch_avionics_off();
    // Three minutes are added while nothing is shown. The proof that they were taken comes when
    // power is back and "03:00" appears.
    press_times(nav2, nav2_at::coarse_up, 3);
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::timer), "");
    EXPECT_EQ(image(nav2, nav2_element::timer_kind), 0);
    switch_avionics_on();
    // One update for the power to return and one for the window to draw with it.
    panel.update(2);
    EXPECT_EQ(text(nav2, nav2_element::timer), "03:00");
    EXPECT_EQ(image(nav2, nav2_element::timer_kind), 3);
    EXPECT_EQ(panel.events(), Events{});
}

TEST_F(Nav2Test, TimerKindClickActsInEveryModeAndTheCountdownRunsInAnyMode) {
    panel.tokens().set(557, 1000);
    panel.open();
    panel.click(nav2, nav2_at::timer_kind); // mode 0: countdown setting, preset 0
    step_mode(4);
    press_times(nav2, nav2_at::coarse_up, 3);
    panel.click(nav2, nav2_at::swap); // runs from 1000 for 180 s
    // Mode 4 steps on to mode 0, where the timer windows are blank. The countdown started just
    // before must keep running there.
    step_mode(1);                     // mode 0
    panel.tokens().set(557, 1100);
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::timer), "");
    EXPECT_EQ(image(nav2, nav2_element::timer_kind), 0);
    EXPECT_EQ(image(nav2, nav2_element::expiry), 0);
    step_mode(4);
    // The second update since the time was set to 1100, so the time has moved on a little. The end
    // is at 1180, which leaves 79.94 s, truncated to 79.
    panel.update();
    EXPECT_EQ(text(nav2, nav2_element::timer), "01:19"); // 1100 plus an update's 1/18 s
    EXPECT_EQ(image(nav2, nav2_element::timer_kind), 2);
}

// ---------------------------------------------------------------------------
// UHF radio

class UhfTest : public RadiosTest {
  protected:
    // The radio starts on channel 1 in preset mode, and each test works from there.
    std::size_t uhf = panel.add_gauge("KAVUHF");

    // Updates before reading, so a test can click and look at once. The texts come in chain order:
    // channel, frequency, guard, main and upper.
    std::vector<std::string> shown() {
        panel.update();
        return texts(uhf);
    }
    // For the manual tuning tests, where just this window changes from step to step.
    std::string frequency() {
        panel.update();
        return text(uhf, uhf_element::frequency);
    }
};

TEST_F(UhfTest, StartsOnChannelOneWithGuardLit) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch1", "240.425", "GD", "MN", ""}));
}

TEST_F(UhfTest, EveryChannelShowsItsPresetAndChannelZeroIsGuard) {
    const std::vector<std::string> presets = {
        "240.425", "268.625", "275.675", "277.300", "280.775", "284.325", "233.975",
        "338.275", "378.525", "233.625", "250.850", "259.525", "308.625", "282.725",
        "277.500", "300.800", "281.225", "379.075", "231.725", "243.600",
    };
    // Channels count from 1 and the list from 0. The click at the end of a round leads to the next
    // channel, so the loop ends after channel 20 on channel 0, which the check after it expects to
    // be guard.
    for (std::size_t channel = 1; channel <= presets.size(); ++channel) {
        SCOPED_TRACE(channel);
        const std::vector<std::string> texts = shown();
        EXPECT_EQ(texts[0], "Ch" + std::to_string(channel));
        EXPECT_EQ(texts[1], presets[channel - 1]);
        // Even channels step by one area and odd ones by the other, so both are tried all the way
        // round.
        panel.click(uhf, channel % 2 == 0 ? uhf_at::knob_up : uhf_at::fine_up);
    }
    EXPECT_EQ(shown(), (std::vector<std::string>{"GD", "243.000", "GD", "MN", ""}));
    // With presets the outer ring steps by one channel, just like the inner knob. The steps here
    // cross channel 0 both ways: 0 to 1, back to 0, then down to 20 and 19.
    panel.click(uhf, uhf_at::coarse_up);
    EXPECT_EQ(shown()[0], "Ch1");
    panel.click(uhf, uhf_at::fine_down);
    EXPECT_EQ(shown()[0], "GD");
    panel.click(uhf, uhf_at::knob_down);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch20", "243.600", "GD", "MN", ""}));
    panel.click(uhf, uhf_at::coarse_down);
    EXPECT_EQ(shown()[0], "Ch19");
    EXPECT_EQ(panel.events(), Events{});
}

// The frequency expected after the control has acted `times` times in one hold, starting from
// where the step before left it.
struct UhfStep {
    Point control;
    int times;
    const char* frequency;
};

TEST_F(UhfTest, ManualTuningWrapsOnTheMegahertzValue) {
    panel.click(uhf, uhf_at::fine_down); // channel 0: 243.000
    // Manual tuning starts from the frequency worked out at the last update. Without this one it
    // would not start from the 243.000 of channel 0.
    panel.update();
    panel.click(uhf, uhf_at::chan);
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "243.000", "GD", "MN", ""}));
    // Outer steps are 1 MHz and inner ones 0.025. An inner step down from any of the 225 values
    // tried goes to 399.975, from 225.975 and 225.500 alike. Upwards 400.000 is still reached, and
    // the next step gives 225.000. An outer step across the end keeps the fraction: 225.100 down
    // is 399.100.
    const std::vector<UhfStep> steps = {
        {uhf_at::coarse_down, 17, "226.000"}, {uhf_at::fine_down, 1, "225.975"},
        {uhf_at::knob_down, 1, "399.975"},    {uhf_at::fine_up, 1, "400.000"},
        {uhf_at::knob_up, 1, "225.000"},      {uhf_at::fine_up, 1, "225.025"},
        {uhf_at::fine_up, 3, "225.100"},      {uhf_at::coarse_down, 1, "399.100"},
        {uhf_at::coarse_up, 1, "225.100"},    {uhf_at::coarse_up, 1, "226.100"},
        {uhf_at::coarse_down, 1, "225.100"},  {uhf_at::fine_up, 16, "225.500"},
        {uhf_at::fine_down, 1, "399.975"},    {uhf_at::fine_down, 38, "399.025"},
        {uhf_at::fine_down, 1, "399.000"},    {uhf_at::fine_down, 1, "398.975"},
        {uhf_at::fine_up, 41, "400.000"},     {uhf_at::coarse_down, 1, "399.000"},
        {uhf_at::fine_up, 40, "400.000"},     {uhf_at::coarse_up, 1, "225.000"},
        {uhf_at::knob_up, 4, "225.100"},      {uhf_at::knob_down, 1, "399.975"},
    };
    for (const UhfStep& step : steps) {
        SCOPED_TRACE(step.frequency);
        press_times(uhf, step.control, step.times);
        EXPECT_EQ(frequency(), step.frequency);
        EXPECT_EQ(text(uhf, uhf_element::channel), "");
    }
    // Leaving manual mode drops the tuned frequency: channel 0 and its own preset are back.
    panel.click(uhf, uhf_at::chan);
    EXPECT_EQ(shown(), (std::vector<std::string>{"GD", "243.000", "GD", "MN", ""}));
}

TEST_F(UhfTest, ManualModeStartsFromTheChannelAndPresetModeReturnsToIt) {
    // Four actions from channel 1 lead to channel 5, whose preset is then the start of manual
    // tuning.
    press_times(uhf, uhf_at::fine_up, 4);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch5", "280.775", "GD", "MN", ""}));
    panel.click(uhf, uhf_at::chan);
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "280.775", "GD", "MN", ""}));
    panel.click(uhf, uhf_at::coarse_up);
    panel.click(uhf, uhf_at::fine_up);
    // 280.775 plus one outer step of 1 MHz and one inner step of 0.025.
    EXPECT_EQ(frequency(), "281.800");
    panel.click(uhf, uhf_at::chan);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch5", "280.775", "GD", "MN", ""}));
    // Had the head stayed in manual mode, this click would tune by 0.025 and leave the channel
    // window blank.
    panel.click(uhf, uhf_at::fine_up); // the knobs step the channel again
    EXPECT_EQ(shown()[0], "Ch6");
}

TEST_F(UhfTest, ModePutsTheGuardAnnunciatorOutAndBack) {
    panel.press(uhf, uhf_at::mode);
    // With repeats there would be four flips and the guard lit again. A dark guard shows that the
    // press alone acted.
    panel.hold(3); // no repeat
    panel.release();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch1", "240.425", "", "MN", ""}));
    panel.click(uhf, uhf_at::mode);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch1", "240.425", "GD", "MN", ""}));
    EXPECT_EQ(panel.events(), Events{});
}

TEST_F(UhfTest, WithoutPowerWindowsAreBlankModeAndChanAreIgnoredAndKnobsStillAct) {
    switch_avionics_off();
    EXPECT_EQ(shown(), std::vector<std::string>(5, ""));
    panel.click(uhf, uhf_at::mode);
    panel.click(uhf, uhf_at::chan);
    // These clicks also test CHAN. Had it been obeyed without power, they would tune by 0.025; as
    // it was ignored, they step the channel from 1 to 4.
    for (int i = 0; i < 3; ++i) {
        panel.click(uhf, uhf_at::fine_up);
    }
    EXPECT_EQ(shown(), std::vector<std::string>(5, ""));
    switch_avionics_on();
    // shown() updates once more. The first update brings the power back, the second draws with it.
    panel.update();
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ch4", "277.300", "GD", "MN", ""}));
}

TEST_F(UhfTest, ManualModeBeforeAnyUpdateShowsTheInitialFrequency) {
    // No update has run, so there is no frequency of channel 1 to take over yet. Manual mode then
    // shows the value the radio starts with, not the preset 240.425.
    panel.click(uhf, uhf_at::chan);
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "231.725", "GD", "MN", ""}));
}

TEST_F(UhfTest, ManualKnobsActWithoutPower) {
    // Makes the frequency of channel 1, 240.425, the start of manual tuning.
    panel.update();
    panel.click(uhf, uhf_at::chan);
    // Power goes off after CHAN, which would be ignored without it.
    switch_avionics_off();
    press_times(uhf, uhf_at::coarse_up, 2);
    panel.click(uhf, uhf_at::fine_up);
    EXPECT_EQ(frequency(), "");
    switch_avionics_on();
    panel.update();
    // Two outer steps and one inner step were taken in the dark: 240.425 + 2 + 0.025 is 242.450.
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "242.450", "GD", "MN", ""}));
}

TEST_F(UhfTest, CursorsOfTheControls) {
    const std::vector<std::pair<Point, int32_t>> controls = {
        {uhf_at::knob_down, cursor::down_arrow},
        {uhf_at::knob_up, cursor::up_arrow},
        {uhf_at::coarse_down, cursor::down_arrow},
        {uhf_at::coarse_up, cursor::up_arrow},
        {uhf_at::fine_down, cursor::down_arrow},
        {uhf_at::fine_up, cursor::up_arrow},
        {uhf_at::mode, cursor::hand},
        {uhf_at::chan, cursor::hand},
    };
    // Stepping areas show an arrow in the direction of the step, and the two keys a hand. Nothing
    // is clicked, so the radio's state plays no part.
    for (const auto& [point, cursor_id] : controls) {
        SCOPED_TRACE(std::to_string(point.x) + "," + std::to_string(point.y));
        EXPECT_EQ(panel.mouse_at(uhf, point).cursor, cursor_id);
    }
}

} // namespace
} // namespace kav::bench
