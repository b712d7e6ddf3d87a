// The transponder head through the real KAV.gau: the code's digit windows,
// the mode knob, IDENT and the reply lamp's timing.
#include "bench_fixture.h"
#include "controls.h"

#include <cstdlib>
#include <string>

namespace kav::bench {
namespace {

struct Transponder {
    Panel& panel;
    std::size_t gauge;

    // One update at simulation time `now`.
    void update_at(double now) {
        panel.tokens().set(tokens::simulation_time, now);
        panel.update();
    }
    void click_at(double now, Point point) {
        panel.tokens().set(tokens::simulation_time, now);
        panel.click(gauge, point);
    }
    int32_t lamp() { return panel.gauge(gauge).results()[xpdr::reply_lamp].image_index; }
    int32_t knob() { return panel.gauge(gauge).results()[xpdr::mode_knob].image_index; }
    std::string digits() {
        auto results = panel.gauge(gauge).results();
        std::string shown;
        for (std::size_t digit = 0; digit < 4; ++digit) {
            shown += results[xpdr::first_digit + digit].text + (digit < 3 ? " " : "");
        }
        return shown;
    }
    // The lamp at every update from `from` up to, not including, `to`, in steps
    // of a quarter second (exact in binary, so the bounds are exact).
    std::string lamp_from(double from, double to) {
        std::string shown;
        for (double now = from; now < to; now += 0.25) {
            update_at(now);
            shown += lamp() == 1 ? '#' : '.';
        }
        return shown;
    }
};

// A generator seed whose first value gives a wait of `wait` seconds.
unsigned seed_for_first_wait(int wait) {
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % 5 + 1 == wait) {
            return seed;
        }
    }
}

TEST_F(BenchTest, TransponderDigitsShowTheCodesNibblesWhateverTheMode) {
    struct Code {
        uint32_t code;
        const char* digits;
    };
    const Code codes[] = {
        {0x7000, "7 0 0 0"},
        {0x1234, "1 2 3 4"},
        {0x0000, "0 0 0 0"},
        {0x9999, "9 9 9 9"},
        {0xFFFF7700, "7 7 0 0"},
        // Not binary-coded decimal: each nibble in decimal, the whole text written.
        {0xABCD, "10 11 12 13"},
    };
    // The switch strip first, so that avionics_power follows token 740 before
    // the transponder updates.
    panel.add_gauge("KAVSwitches");
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    for (const Code& code : codes) {
        SCOPED_TRACE(code.digits);
        panel.tokens().set_integer(xpdr::code_token, code.code);
        // Avionics off (token 740 reads 0) and the knob at OFF.
        panel.click(xpdr.gauge, xpdr::off);
        panel.update();
        EXPECT_EQ(xpdr.digits(), code.digits);
        panel.tokens().set(avionics_master_token, 1.0);
        panel.click(xpdr.gauge, xpdr::altitude);
        panel.update();
        EXPECT_EQ(xpdr.digits(), code.digits);
        panel.tokens().set(avionics_master_token, 0.0);
    }
}

TEST_F(BenchTest, TransponderDigitWindowsAreOneTahomaCharacterInWhiteOnBlack) {
    std::size_t gauge = panel.add_gauge("KAVRadioXpndr");
    for (std::size_t digit = 0; digit < 4; ++digit) {
        SCOPED_TRACE(digit);
        const auto& record =
            std::get<StringElement>(panel.gauge(gauge).record(xpdr::first_digit + digit));
        EXPECT_EQ(record.variables[0].token, xpdr::code_token);
        EXPECT_EQ(record.variables[1].token, 335u);
        EXPECT_EQ(record.variables[2].token, 0u);
        EXPECT_EQ(record.box_width, 45);
        EXPECT_EQ(record.box_height, 50);
        EXPECT_EQ(record.foreground, 0xFFFFFFu);
        EXPECT_EQ(record.background, 0u);
        EXPECT_EQ(record.highlight, 0x5C5C5Cu);
        EXPECT_STREQ(record.font_face, "TAHOMA");
        EXPECT_EQ(record.font_weight, 400u);
        EXPECT_EQ(record.charset, 1u);
        EXPECT_EQ(record.layout_flags, 0x25u);
    }
}

TEST_F(BenchTest, TransponderDigitStaysWithinABufferOfOneCharacter) {
    std::size_t gauge = panel.add_gauge("KAVRadioXpndr");
    panel.tokens().set_integer(xpdr::code_token, 0xC000);
    auto& thousands =
        reinterpret_cast<StringElement&>(panel.gauge(gauge).element(xpdr::first_digit));
    // A host buffer of one character and its terminating zero, guarded after.
    thousands.text_capacity = 2;
    thousands.text[2] = '#';
    panel.update();
    EXPECT_STREQ(thousands.text, "1");
    EXPECT_EQ(thousands.text[2], '#');
}

TEST_F(BenchTest, TransponderDigitAreasMakeTheHostSendTheDigitEvents) {
    struct Area {
        Point point;
        uint32_t event;
        int32_t cursor;
    };
    const Area areas[] = {
        {{357, 137}, 0x10397, cursor::down_arrow}, {{395, 137}, 0x10073, cursor::up_arrow},
        {{519, 137}, 0x10398, cursor::down_arrow}, {{557, 137}, 0x10074, cursor::up_arrow},
        {{679, 137}, 0x10399, cursor::down_arrow}, {{717, 137}, 0x10075, cursor::up_arrow},
        {{837, 137}, 0x1039A, cursor::down_arrow}, {{875, 137}, 0x10076, cursor::up_arrow},
    };
    std::size_t gauge = panel.add_gauge("KAVRadioXpndr");
    panel.tokens().set_integer(xpdr::code_token, 0x1200);
    for (const Area& area : areas) {
        SCOPED_TRACE(area.event);
        click_and_update(panel, gauge, area.point);
        EXPECT_EQ(panel.events(), (Events{{area.event, Panel::rectangle_event_value}}));
        EXPECT_EQ(panel.mouse_at(gauge, area.point), (MouseInfo{area.cursor, 0xA70A}));
    }
    // The simulator changes the code; the gauge does not.
    Transponder xpdr{panel, gauge};
    EXPECT_EQ(xpdr.digits(), "1 2 0 0");
}

TEST_F(BenchTest, TransponderSendsItsEventOnServiceIdThreeOnly) {
    panel.add_gauge("KAVRadioXpndr");
    panel.open();
    EXPECT_EQ(panel.events(), (Events{{0x100B3, 0}}));
    panel.clear_events();
    for (int32_t id : {0, 1, 2, 4, 5, 6, -3}) {
        panel.service(id);
    }
    EXPECT_TRUE(panel.events().empty());
    panel.service(3);
    panel.service(3);
    EXPECT_EQ(panel.events(), (Events{{0x100B3, 0}, {0x100B3, 0}}));
}

TEST_F(BenchTest, TransponderKnobShowsTheModeClicked) {
    struct Click {
        Point point;
        int32_t knob;
    };
    const Click clicks[] = {
        {xpdr::off, 0},  {xpdr::standby, 1}, {xpdr::on, 2},      {xpdr::altitude, 3},
        {xpdr::test, 4}, {xpdr::on, 2},      {xpdr::standby, 1}, {xpdr::off, 0},
    };
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.update_at(0);
    EXPECT_EQ(xpdr.knob(), 2);
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.knob);
        xpdr.click_at(1, click.point);
        xpdr.update_at(1);
        EXPECT_EQ(xpdr.knob(), click.knob);
    }
    EXPECT_TRUE(panel.events().empty());
}

TEST_F(BenchTest, TransponderTestLightsTheLampAndReturnsToAltAfterNineteenSeconds) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(10.0, xpdr::test);
    xpdr.update_at(10.0);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(28.99);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    // The lamp is drawn before the knob, so it shows the test's last lit
    // update while the knob times out to ALT; it is dark from the next one.
    xpdr.update_at(29.0);
    EXPECT_EQ(xpdr.knob(), 3);
    xpdr.update_at(29.05);
    EXPECT_EQ(xpdr.knob(), 3);
    EXPECT_EQ(xpdr.lamp(), 0);
}

TEST_F(BenchTest, TransponderTestRestartsOnEveryClick) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(10.0, xpdr::test);
    xpdr.click_at(20.0, xpdr::test);
    xpdr.update_at(38.9);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(39.0);
    EXPECT_EQ(xpdr.knob(), 3);
}

TEST_F(BenchTest, TransponderFlashCycleWaitsThenLightsForASecond) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    std::srand(seed_for_first_wait(3));
    // The first update starts a cycle at 100.0 with a wait of 3 seconds.
    xpdr.update_at(100.0);
    EXPECT_EQ(xpdr.lamp(), 0);
    xpdr.update_at(102.99);
    EXPECT_EQ(xpdr.lamp(), 0);
    xpdr.update_at(103.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(104.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    // The first update past 104.0 ends the cycle, still lit; the next starts a
    // new one, lit until its own wait darkens it.
    xpdr.update_at(104.01);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(104.02);
    EXPECT_EQ(xpdr.lamp(), 1);
    xpdr.update_at(104.03);
    EXPECT_EQ(xpdr.lamp(), 0);
}

TEST(FreshLoads, TransponderFlashWaitsComeFromTheRuntimeGenerator) {
    struct Mode {
        const char* name;
        Point click;
    };
    const Mode modes[] = {{"ON", xpdr::on}, {"ALT", xpdr::altitude}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        xpdr.click_at(0, mode.click);
        constexpr unsigned seed = 7;
        std::srand(seed);
        std::string expected;
        for (int cycle = 0; cycle < 12; ++cycle) {
            int wait = std::rand() % 5 + 1;
            // Quarter-second updates: the cycle's first update keeps the lamp
            // as it was, then dark until start + wait, lit until the first
            // update past start + wait + 1.
            expected += (cycle == 0 ? "." : "#") + std::string(4 * wait - 1, '.') + "######";
        }
        std::srand(seed);
        EXPECT_EQ(xpdr.lamp_from(0, 0.25 * expected.size()), expected);
    }
}

TEST_F(BenchTest, TransponderLampNeverFlashesInStandbyOrOff) {
    struct Mode {
        const char* name;
        Point click;
    };
    const Mode modes[] = {{"SBY", xpdr::standby}, {"OFF", xpdr::off}};
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    double now = 0;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        xpdr.click_at(now, mode.click);
        EXPECT_EQ(xpdr.lamp_from(now, now + 30), std::string(120, '.'));
        now += 30;
    }
}

TEST(FreshLoads, TransponderIdentLightsTheLampForNineteenSeconds) {
    struct Case {
        const char* name;
        Point mode;
        bool starts;
    };
    const Case cases[] = {
        {"ON", xpdr::on, true},
        {"ALT", xpdr::altitude, true},
        {"SBY", xpdr::standby, true},
        {"OFF", xpdr::off, false},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        // The lamp is dark at load and no cycle has run yet.
        xpdr.click_at(50.0, scenario.mode);
        xpdr.click_at(50.0, xpdr::ident);
        std::string lamp = xpdr.lamp_from(50.0, 69.0);
        EXPECT_EQ(lamp, std::string(76, scenario.starts ? '#' : '.'));
        xpdr.update_at(69.0);
        EXPECT_EQ(xpdr.lamp(), 0);
    }
}

TEST_F(BenchTest, TransponderLampIsDarkAndIdentIgnoredWithTheAvionicsOff) {
    // The switch strip first: token 740 reads 0, so the avionics are off
    // before the transponder updates.
    panel.add_gauge("KAVSwitches");
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.update_at(5.0);
    // The knob still moves and a test still lights the lamp's state...
    xpdr.click_at(10.0, xpdr::test);
    xpdr.update_at(10.0);
    EXPECT_EQ(xpdr.knob(), 4);
    EXPECT_EQ(xpdr.lamp(), 0);
    // ...which shows once the avionics are on, until the test times out.
    panel.tokens().set(avionics_master_token, 1.0);
    xpdr.update_at(20.0);
    EXPECT_EQ(xpdr.lamp(), 1);
    panel.tokens().set(avionics_master_token, 0.0);
    xpdr.update_at(29.0);
    EXPECT_EQ(xpdr.knob(), 3);
    // IDENT with the avionics off starts nothing: with them on again the lamp
    // begins a flash cycle, dark for at least a second.
    xpdr.click_at(40.0, xpdr::ident);
    xpdr.update_at(40.0);
    panel.tokens().set(avionics_master_token, 1.0);
    EXPECT_EQ(xpdr.lamp_from(41.0, 42.0), "....");
}

TEST_F(BenchTest, TransponderFlashingResumesAfterAnIdent) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(50.0, xpdr::ident);
    xpdr.lamp_from(50.0, 69.0);
    // Dark at 69.0, then a new cycle: lit again within its wait of at most 5 s.
    std::string after = xpdr.lamp_from(69.0, 76.5);
    EXPECT_EQ(after.substr(0, 5), ".....");
    EXPECT_NE(after.find('#'), std::string::npos);
}

TEST_F(BenchTest, TransponderIdentWhileLitDarkensWithoutStartingOrRestarting) {
    Transponder xpdr{panel, panel.add_gauge("KAVRadioXpndr")};
    xpdr.click_at(50.0, xpdr::ident);
    xpdr.update_at(50.0);
    // A second press during the ident darkens the lamp until the next update,
    // which relights it; the ident still ends 19 s after the first press.
    xpdr.click_at(60.0, xpdr::ident);
    EXPECT_EQ(xpdr.lamp_from(60.0, 69.0), std::string(36, '#'));
    xpdr.update_at(69.0);
    EXPECT_EQ(xpdr.lamp(), 0);
}

TEST(FreshLoads, TransponderModeClicksDuringAnIdent) {
    struct Case {
        const char* name;
        Point click;
        std::string lamp; // updates 60.0 to 68.75, then at 69.0
    };
    const std::string first_ident_ends = std::string(36, '#') + ".";
    const std::string new_ident_runs = std::string(37, '#');
    const Case cases[] = {
        // IDENT is ignored in OFF: the first ident relights the lamp that OFF
        // darkened and ends 19 s after it began.
        {"OFF", xpdr::off, first_ident_ends},
        // A new mode darkens the lamp, so IDENT starts a new ident.
        {"SBY", xpdr::standby, new_ident_runs},
        {"ALT", xpdr::altitude, new_ident_runs},
        // The mode it is in changes nothing: IDENT finds the lamp lit and only
        // darkens it until the next update.
        {"ON again", xpdr::on, first_ident_ends},
    };
    for (const Case& scenario : cases) {
        SCOPED_TRACE(scenario.name);
        FreshPanel fresh;
        Transponder xpdr{fresh.panel, fresh.panel.add_gauge("KAVRadioXpndr")};
        xpdr.click_at(50.0, xpdr::ident);
        xpdr.update_at(50.0);
        xpdr.click_at(60.0, scenario.click);
        xpdr.click_at(60.0, xpdr::ident);
        EXPECT_EQ(xpdr.lamp_from(60.0, 69.25), scenario.lamp);
    }
}

} // namespace
} // namespace kav::bench
