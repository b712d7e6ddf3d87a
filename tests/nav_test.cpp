// Navigation displays: HSI, DME, course indicator, GPS annunciators and the
// compass annunciator, driven through the real module.
#include "bench_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// ---------------------------------------------------------------------------
// HSI

namespace hsi {
// Positions of the gauge's elements in its list of results; 0 is the background.
constexpr std::size_t card = 1, course_pointer = 2, heading_bug = 3, heading_knob = 4,
                      course_knob = 5, glideslope = 6, nav_flag = 7, hdg_flag = 8, to_arrow = 9,
                      from_arrow = 10, deviation_bar = 11;
// Token ids that the tests set to drive the gauge.
constexpr uint32_t heading = 81, course = 45, bug = 855, deviation = 40, glideslope_deviation = 41,
                   nav_signal = 49, glideslope_signal = 44, to_from = 43;
} // namespace hsi

// One row sets the three input angles and gives the raw axis value expected for each part. Values
// beyond 360 are kept as they come and are not reduced to one turn.
struct HsiAngleCase {
    double heading;
    double course;
    double bug;
    double card;
    double course_pointer; // also the deviation bar's angle value
    double to_from;
    double heading_bug;
    double heading_knob;
    double course_knob;
};

// The expected pointer is 360 plus a relative course, which is the whole-degree part of truncated
// course + 359 - heading. Heading 10.2 and course 45.9 give 45 + 359 - 10.2 = 393.8, cut to 393,
// so the pointer is 753 and the arrows -393. The bug keeps its fraction: 45.7 + 359 - 10.2 =
// 394.5, cut to 394, gives 754. The knobs show the truncated settings themselves.
TEST_F(BenchTest, HsiTurnsEveryPartFromHeadingCourseAndBug) {
    const HsiAngleCase cases[] = {
        // heading, course, bug; card, course pointer, TO/FROM, bug, heading knob, course knob
        {0, 0, 0, 0, 719, -359, 719, 0, 0},
        {90, 0, 90, -90, 629, -269, 719, 90, 0},
        // Passing north: the relative course jumps from 0 to 358.
        {359.5, 0, 0, -359.5, 360, 0, 360, 0, 0},
        {0.5, 0, 0, -0.5, 718, -358, 718, 0, 0},
        // The course is truncated before the sum; the bug is not.
        {10.2, 45.9, 45.7, -10.2, 753, -393, 754, 45, 45},
        {0, 359.9, 359.9, 0, 1078, -718, 1078, 359, 359},
        // The only case that takes the relative course below 0.
        {360, 0.5, 0.5, -360, 359, 1, 360, 0, 0},
    };
    // One gauge serves all rows, so each row sets all three tokens and nothing is left over from
    // the row before.
    std::size_t gauge = panel.add_gauge("HSI");
    for (const HsiAngleCase& c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + " course " +
                     std::to_string(c.course) + " bug " + std::to_string(c.bug));
        panel.tokens().set(hsi::heading, c.heading);
        panel.tokens().set(hsi::course, c.course);
        panel.tokens().set(hsi::bug, c.bug);
        panel.update();
        auto r = results(gauge);
        EXPECT_DOUBLE_EQ(r[hsi::card].axes[0], c.card);
        EXPECT_DOUBLE_EQ(r[hsi::course_pointer].axes[0], c.course_pointer);
        EXPECT_DOUBLE_EQ(r[hsi::heading_bug].axes[0], c.heading_bug);
        EXPECT_DOUBLE_EQ(r[hsi::heading_knob].axes[0], c.heading_knob);
        EXPECT_DOUBLE_EQ(r[hsi::course_knob].axes[0], c.course_knob);
        // The arrows take the negated turn at scale 1.0, the bar the turn at -1.0:
        // both end up turned against the pointer's clockwise turn.
        for (std::size_t arrow : {hsi::to_arrow, hsi::from_arrow}) {
            EXPECT_DOUBLE_EQ(r[arrow].axes[2], c.to_from);
            EXPECT_DOUBLE_EQ(r[arrow].angle, c.to_from);
        }
        EXPECT_DOUBLE_EQ(r[hsi::deviation_bar].axes[2], c.course_pointer);
        EXPECT_DOUBLE_EQ(r[hsi::deviation_bar].angle, -c.course_pointer);
    }
}

TEST_F(BenchTest, HsiCoursePointerTurnsTwoDegreesWhenTheHeadingPassesNorth) {
    std::size_t gauge = panel.add_gauge("HSI");
    panel.tokens().set(hsi::heading, 359.5);
    panel.update();
    EXPECT_NEAR(results(gauge)[hsi::course_pointer].rotation, 0, 1e-9);
    panel.tokens().set(hsi::heading, 0.5);
    panel.update();
    EXPECT_NEAR(results(gauge)[hsi::course_pointer].rotation, -2, 1e-9);
}

TEST_F(BenchTest, HsiDeviationBarMovesAgainstTheCourseDeviation) {
    std::size_t gauge = panel.add_gauge("HSI");
    // The axis is the deviation times 0.393701: 127 gives 50.000027 and 10 gives 3.93701.
    const double cases[][2] = {{127, 50.000027}, {-127, -50.000027}, {0, 0}, {10, 3.93701}};
    for (const auto& [deviation, x] : cases) {
        SCOPED_TRACE("deviation " + std::to_string(deviation));
        panel.tokens().set(hsi::deviation, deviation);
        panel.update();
        ElementResult bar = results(gauge)[hsi::deviation_bar];
        EXPECT_NEAR(bar.axes[0], x, 1e-9);
        // The axis keeps the sign of the deviation, while the drawn offset has the opposite one.
        EXPECT_NEAR(bar.offset.x, -x, 1e-9);
        EXPECT_EQ(bar.offset.y, 0);
    }
}

// The two signals decide whether the pointers follow the deviation; y is the expected vertical
// offset.
struct GlideslopeCase {
    double nav_signal;
    double glideslope_signal;
    double deviation;
    double y;
};

TEST_F(BenchTest, HsiGlideslopePointersParkWithoutBothSignals) {
    // In view, y is the deviation times 0.67083: 50 gives 33.5415 and -20 gives -13.4166. The
    // parked value 80.4996 is what a deviation of 120 would give. A nav signal of 255.9 parks the
    // pointers and 256 does not; a glideslope signal of -1 counts as present, and so does NaN in
    // either signal.
    const GlideslopeCase cases[] = {
        {255.9, 1, 50, 80.4996}, {0, 1, 50, 80.4996},      {256, 0, 50, 80.4996},
        {256, 1, 50, 33.5415},   {300, -1, -20, -13.4166}, {1000, 0.5, 120, 80.4996},
        {nan, 1, 50, 33.5415},   {256, nan, 50, 33.5415},
    };
    std::size_t gauge = panel.add_gauge("HSI");
    for (const GlideslopeCase& c : cases) {
        SCOPED_TRACE("nav " + std::to_string(c.nav_signal) + " gs " +
                     std::to_string(c.glideslope_signal) + " deviation " +
                     std::to_string(c.deviation));
        panel.tokens().set(hsi::nav_signal, c.nav_signal);
        panel.tokens().set(hsi::glideslope_signal, c.glideslope_signal);
        panel.tokens().set(hsi::glideslope_deviation, c.deviation);
        panel.update();
        ElementResult pointers = results(gauge)[hsi::glideslope];
        EXPECT_NEAR(pointers.axes[1], c.y, 1e-9);
        EXPECT_NEAR(pointers.offset.y, c.y, 1e-9);
        // The horizontal axis holds a constant 25.0, yet the drawn offset stays at 0.
        EXPECT_EQ(pointers.axes[0], 25.0);
        EXPECT_EQ(pointers.offset.x, 0.0);
    }
}

TEST_F(BenchTest, HsiFlagsAndArrowsFollowTheirTokens) {
    std::size_t gauge = panel.add_gauge("HSI");
    // NAV flag on the truncated signal; the HDG flag never shows.
    const double signals[][2] = {{0, 1}, {0.7, 1}, {-0.9, 1}, {1.0, 0}, {-1.0, 0}, {256, 0}};
    // The signal counts by its whole part: 0.7 and -0.9 both become 0 and show the flag, while
    // -1.0 is not zero and hides it.
    for (const auto& [signal, flag] : signals) {
        SCOPED_TRACE("nav signal " + std::to_string(signal));
        panel.tokens().set(hsi::nav_signal, signal);
        panel.update();
        EXPECT_EQ(results(gauge)[hsi::nav_flag].image_index, flag);
        EXPECT_EQ(results(gauge)[hsi::hdg_flag].image_index, 0);
    }
    // TO and FROM on the integer state: 0.0 in view, 127.0 out of it.
    const uint32_t states[][3] = {{0, 127, 127}, {1, 0, 127}, {2, 127, 0}, {3, 127, 127}};
    // State 1 brings the TO arrow into view and state 2 the FROM arrow; 0 and 3 leave both out.
    // The token is set through set_integer because the gauge reads it as an integer and not as a
    // floating-point value.
    for (const auto& [state, to_y, from_y] : states) {
        SCOPED_TRACE("to/from " + std::to_string(state));
        panel.tokens().set_integer(hsi::to_from, state);
        panel.update();
        auto r = results(gauge);
        EXPECT_EQ(r[hsi::to_arrow].axes[1], to_y);
        EXPECT_EQ(r[hsi::to_arrow].offset.y, to_y);
        EXPECT_EQ(r[hsi::from_arrow].axes[1], from_y);
        EXPECT_EQ(r[hsi::from_arrow].offset.y, from_y);
    }
}

// One click and the events it must send; an empty list means that the point lies on no control.
// The course indicator's knob test uses it too.
struct KnobCase {
    Point point;
    Events events;
};

TEST_F(BenchTest, HsiKnobHalvesSendTheirEventsWhileHeld) {
    // The heading halves leave a gap between them, so x = 355 sends nothing, while the course
    // halves overlap, so x = 44 lies in both and sends one event, not two. The last row lies above
    // the heading knob's rectangle.
    const KnobCase cases[] = {
        {{330, 300}, {{0x10158, 0}}},
        {{360, 300}, {{0x10157, 0}}},
        {{355, 300}, {}}, // the gap between the heading halves
        {{20, 300}, {{0x1007E, 1}}},
        {{60, 300}, {{0x1007F, 1}}},
        {{44, 300}, {{0x1007E, 1}}}, // both course halves: the first in the list
        {{330, 280}, {}},
    };
    std::size_t gauge = panel.add_gauge("HSI");
    for (const KnobCase& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(events_of_click(panel, gauge, c.point), c.events);
    }
    panel.clear_events();
    panel.press(gauge, {330, 300});
    panel.hold(3);
    panel.release();
    // The press sends one event and each of the three held repeats another, which makes four.
    EXPECT_EQ(panel.events(), Events(4, {0x10158, 0}));
    EXPECT_EQ(panel.mouse_at(gauge, {330, 300}), (MouseInfo{cursor::down_arrow, 0xAB36}));
    EXPECT_EQ(panel.mouse_at(gauge, {360, 300}), (MouseInfo{cursor::up_arrow, 0xAB36}));
    EXPECT_EQ(panel.mouse_at(gauge, {200, 200}), (MouseInfo{cursor::none, 0xAB36}));
}

// ---------------------------------------------------------------------------
// DME

namespace dme {
// Positions of the elements in the gauge's results, after the background at 0.
constexpr std::size_t selector = 1, time = 2, speed = 3, distance = 4;
// Points inside the four selector positions, used as click targets.
constexpr Point off{150, 135}, n1{150, 110}, n2{240, 115}, hold{200, 95};
// Each receiver has its own distance and speed token, while the time to the station is a single
// token. The receiver tokens hold the tuned frequencies that HLD captures.
constexpr uint32_t n1_distance = 31, n1_speed = 32, n2_distance = 35, n2_speed = 36,
                   time_to_station = 374, receiver1 = 24, receiver2 = 27, latitude = 71,
                   longitude = 72;
} // namespace dme

// Station row 6, 113.55 MHz.
constexpr double station_latitude = 53.357;
// This sign runs against the longitude token, which grows eastward; place_aircraft does the
// conversion.
constexpr double station_longitude = 2.26216667; // positive west
// Nautical miles per degree of latitude with the readout's pi.
constexpr double miles_per_degree = 3440.0 * 3.14159 / 180;

// Puts the aircraft at a latitude and a longitude (positive west).
void place_aircraft(Panel& panel, double latitude, double longitude) {
    // A full circle corresponds to 40007000, so a latitude of 90 degrees is stored as 10001750.
    panel.tokens().set(dme::latitude, latitude / 360.0 * 40007000.0);
    // A full turn is 2 to the 48th. Dividing by -360 also turns the sign, so 90 degrees west
    // becomes minus 2 to the 46th.
    panel.tokens().set(dme::longitude, longitude / -360.0 * 281474976710656.0);
}

struct DmeTexts {
    std::string distance;
    std::string speed;
    std::string time;
    // Lets a test compare all three displays in one EXPECT_EQ, so a failure shows the complete
    // readout.
    bool operator==(const DmeTexts&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and prints the three texts in
// quotes, which makes an empty display visible.
void PrintTo(const DmeTexts& texts, std::ostream* out) {
    *out << '"' << texts.distance << "\" \"" << texts.speed << "\" \"" << texts.time << '"';
}

// Takes the texts from the results of the last update, so a click or a token change shows only
// after the panel has been updated again.
DmeTexts dme_texts(Panel& panel, std::size_t gauge) {
    auto r = panel.gauge(gauge).results();
    return {r[dme::distance].text, r[dme::speed].text, r[dme::time].text};
}

// Sets one token at one selector position and gives the text expected in one element.
struct ReadoutCase {
    Point selector;
    uint32_t token;
    double value;
    std::size_t element;
    const char* text;
};

// The sign is tested before any digits are cut: -0.01 gives dashes, though truncation alone would
// make it 00.0. Distances are padded to two digits before the point and speeds to three, and
// larger values simply grow. The time is capped instead, so 150 shows 99.
TEST_F(BenchTest, DmeShowsTheReceiversReadingsInN1AndN2) {
    const ReadoutCase cases[] = {
        // Distance: the tenths digit truncated, dashes without a reading.
        {dme::n1, dme::n1_distance, 0.0, dme::distance, "00.0"},
        {dme::n1, dme::n1_distance, 9.99, dme::distance, "09.9"},
        {dme::n1, dme::n1_distance, 5.06, dme::distance, "05.0"},
        {dme::n1, dme::n1_distance, 12.39, dme::distance, "12.3"},
        {dme::n1, dme::n1_distance, 100.0, dme::distance, "100.0"},
        {dme::n1, dme::n1_distance, 123.4, dme::distance, "123.4"},
        {dme::n1, dme::n1_distance, -1.0, dme::distance, "----"},
        {dme::n1, dme::n1_distance, -0.01, dme::distance, "----"},
        {dme::n2, dme::n2_distance, 35.8, dme::distance, "35.8"},
        {dme::n2, dme::n2_distance, -5, dme::distance, "----"},
        // Speed: whole knots, three digits at least.
        {dme::n1, dme::n1_speed, 7.9, dme::speed, "007"},
        {dme::n1, dme::n1_speed, 45, dme::speed, "045"},
        {dme::n1, dme::n1_speed, 99.99, dme::speed, "099"},
        {dme::n1, dme::n1_speed, 250, dme::speed, "250"},
        {dme::n1, dme::n1_speed, 12345, dme::speed, "12345"},
        {dme::n1, dme::n1_speed, -1, dme::speed, "---"},
        {dme::n2, dme::n2_speed, 120.5, dme::speed, "120"},
        {dme::n2, dme::n2_speed, -0.5, dme::speed, "---"},
        // Time: one token for both positions, whole minutes up to 99.
        {dme::n1, dme::time_to_station, 5, dme::time, "05"},
        {dme::n1, dme::time_to_station, 0, dme::time, "00"},
        {dme::n1, dme::time_to_station, 10, dme::time, "10"},
        {dme::n1, dme::time_to_station, 99.9, dme::time, "99"},
        {dme::n1, dme::time_to_station, 150, dme::time, "99"},
        {dme::n1, dme::time_to_station, -0.5, dme::time, "--"},
        {dme::n2, dme::time_to_station, 150, dme::time, "99"},
        {dme::n2, dme::time_to_station, 7.5, dme::time, "07"},
    };
    std::size_t gauge = panel.add_gauge("KAVDME");
    for (const ReadoutCase& c : cases) {
        // The two positions differ in x, 150 against 240, so x alone is enough to name them.
        SCOPED_TRACE(std::string(c.selector.x == dme::n1.x ? "N1" : "N2") + " token " +
                     std::to_string(c.token) + " at " + std::to_string(c.value));
        // Every other reading holds a decoy, so a wrong token shows.
        for (uint32_t token : {dme::n1_distance, dme::n1_speed, dme::n2_distance, dme::n2_speed,
                               dme::time_to_station}) {
            panel.tokens().set(token, 88.8);
        }
        // Comes after the decoys, because the token under test is one of those just overwritten.
        panel.tokens().set(c.token, c.value);
        panel.click(gauge, c.selector);
        panel.update();
        EXPECT_EQ(results(gauge)[c.element].text, c.text);
    }
}

// One step of a sequence: the click, the selector image after it and the events sent by that
// click.
struct SelectorCase {
    Point point;
    int32_t image;
    Events events;
};

// The rows build on each other, starting from the initial N1. The images number OFF 0, N1 1, HLD 2
// and N2 3. HLD is entered from N1 here and sends the same event as N2, and OFF sends none.
TEST_F(BenchTest, DmeSelectorSetsItsModeAndEvents) {
    const SelectorCase cases[] = {
        {dme::off, 0, {}},
        {dme::n2, 3, {{0x100FC, 0}}},
        {dme::n1, 1, {{0x100FB, 0}}},
        {dme::hold, 2, {{0x100FC, 0}}},
        {dme::off, 0, {}},
    };
    std::size_t gauge = panel.add_gauge("KAVDME");
    // Gives N1 a real reading, so the blank displays at the end come from the OFF position and not
    // from an absent value.
    panel.tokens().set(dme::n1_distance, 12.3);
    for (const SelectorCase& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        click_and_update(panel, gauge, c.point);
        EXPECT_EQ(panel.events(), c.events);
        EXPECT_EQ(results(gauge)[dme::selector].image_index, c.image);
    }
    // OFF blanks every display.
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"", "", ""}));
    EXPECT_EQ(panel.mouse_at(gauge, dme::hold), (MouseInfo{cursor::hand, 0xAB5B}));
}

TEST_F(BenchTest, DmeIsDarkWithTheAvionicsOffButItsSelectorStillMoves) {
    panel.add_gauge("KAVSwitches"); // first, so the flag is set before the DME updates
    std::size_t gauge = panel.add_gauge("KAVDME");
    panel.open();
    panel.tokens().set(dme::n1_distance, 12.3);
    panel.tokens().set(dme::n1_speed, 120);
    panel.tokens().set(dme::time_to_station, 6);
    panel.tokens().set(avionics_master_token, 0.0);
    panel.update();
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"", "", ""}));
    EXPECT_EQ(results(gauge)[dme::selector].image_index, 0);

    // The click still sends its event while the gauge is dark, but the image stays at 0 because a
    // dark gauge does not show where its selector stands.
    EXPECT_EQ(events_of_click(panel, gauge, dme::n2), (Events{{0x100FC, 0}}));
    panel.update();
    EXPECT_EQ(results(gauge)[dme::selector].image_index, 0);
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"", "", ""}));

    // This click is also made in the dark. When the avionics come back, N1 is shown at the next
    // update without another click, which proves that the position was kept.
    panel.click(gauge, dme::n1);
    panel.tokens().set(avionics_master_token, 1.0);
    panel.update();
    EXPECT_EQ(results(gauge)[dme::selector].image_index, 1);
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"12.3", "120", "06"}));
}

// An aircraft position and the distance text expected from it, measured to station row 6.
struct HoldDistanceCase {
    const char* what;
    double latitude;
    double longitude;
    const char* text;
};

// One degree of latitude is 60.039 miles, so two make 120.08 and show as 120.1: the tenths are
// rounded here, while N1 and N2 truncate them. A degree of longitude shrinks with the cosine of
// the latitude, about 0.597 here, to 35.8 miles. Half the globe is 3440 times 3.14159, or
// 10807.07.
TEST_F(BenchTest, DmeHoldMeasuresTheGreatCircleToTheHeldStation) {
    const HoldDistanceCase cases[] = {
        {"at the station", station_latitude, station_longitude, "00.0"},
        {"1 degree south", station_latitude - 1, station_longitude, "60.0"},
        {"1 degree north", station_latitude + 1, station_longitude, "60.0"},
        {"1 degree west", station_latitude, station_longitude + 1, "35.8"},
        {"1 degree east", station_latitude, station_longitude - 1, "35.8"},
        {"0.1 degree south", station_latitude - 0.1, station_longitude, "06.0"},
        {"2 degrees south", station_latitude - 2, station_longitude, "120.1"},
        // More digits than the box is laid out for, all written.
        {"the antipode", -station_latitude, station_longitude - 180, "10807.1"},
    };
    std::size_t gauge = panel.add_gauge("KAVDME");
    // Leaves the station table filled. Without this call the lookup finds no station until service
    // 5 is sent, as the station table test shows.
    panel.open();
    // The frequency is held as four decimal digits without the leading 1, so 0x1355 means 113.55.
    panel.tokens().set_integer(dme::receiver1, 0x1355);
    // The other receiver holds a different station, so capturing the wrong one would change the
    // distances.
    panel.tokens().set_integer(dme::receiver2, 0x0900);
    panel.click(gauge, dme::hold); // from N1: receiver 1
    for (const HoldDistanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        place_aircraft(panel, c.latitude, c.longitude);
        panel.update();
        EXPECT_EQ(results(gauge)[dme::distance].text, c.text);
    }
}

TEST_F(BenchTest, DmeHoldDistanceIsAFigureOrDashesForAnyPosition) {
    std::size_t gauge = panel.add_gauge("KAVDME");
    panel.open();
    panel.tokens().set_integer(dme::receiver1, 0x0900); // 109.0, row 0
    panel.click(gauge, dme::hold);
    // Here the haversine term rounds to just above 1: half the earth's girth.
    place_aircraft(panel, -54.050500908, -178.75115203962415);
    // The arcsine of a value above 1 is not a number, so the expected figure requires the term to
    // be limited to 1.
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "10807.1");
    // A position that is not a number is no reading.
    panel.tokens().set(dme::latitude, nan);
    // The latitude alone is set to NaN. In HLD the absent distance is written as three dashes,
    // where N1 and N2 write four.
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "---");
}

// A click sequence and the frequencies of both receivers. The text tells which frequency was
// captured, because only the station at row 6 lies at distance 0.
struct CaptureCase {
    const char* what;
    std::vector<Point> clicks;
    uint32_t receiver1;
    uint32_t receiver2;
    const char* text; // with the aircraft at station row 6
};

// Each row needs the selector at its initial N1, so each has a load of its own;
// only one load may be alive at a time, hence no BenchTest fixture.
TEST(DmeHold, CapturesTheFrequencyOfTheSelectedReceiver) {
    // HLD takes receiver 1 when the selector stands at N1 and receiver 2 from N2, OFF or HLD
    // itself. In the "again" row the first click captures 109.0 from receiver 1 and the second
    // replaces it with 113.55 from receiver 2, hence 00.0 and not 55.0.
    const CaptureCase cases[] = {
        {"from N1", {dme::hold}, 0x1355, 0x0900, "00.0"},
        {"from N2", {dme::n2, dme::hold}, 0x0900, 0x1355, "00.0"},
        {"from OFF", {dme::off, dme::hold}, 0x0900, 0x1355, "00.0"},
        {"again in HLD", {dme::hold, dme::hold}, 0x0900, 0x1355, "00.0"},
        {"another station", {dme::hold}, 0x0900, 0x1355, "55.0"},
        {"not in the table", {dme::hold}, 0x1050, 0x1355, "---"},
        {"a nibble above 9", {dme::hold}, 0x13F5, 0x1355, "---"},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading the module afresh for each row puts the selector back to N1. The panel refers to
        // the library, so it is declared after it and destroyed before it.
        ModuleLibrary library{KAV_MODULE_PATH};
        Panel one{library};
        std::size_t gauge = one.add_gauge("KAVDME");
        one.open();
        one.tokens().set_integer(dme::receiver1, c.receiver1);
        one.tokens().set_integer(dme::receiver2, c.receiver2);
        place_aircraft(one, station_latitude, station_longitude);
        for (Point click : c.clicks) {
            one.click(gauge, click);
        }
        one.update();
        EXPECT_EQ(one.gauge(gauge).results()[dme::distance].text, c.text);
    }
}

// Leaves out open(), so that the test itself decides when the station table is filled.
TEST_F(BenchTest, DmeStationTableIsFilledOnServiceFiveAndNeverOverruns) {
    std::size_t gauge = panel.add_gauge("KAVDME");
    panel.tokens().set_integer(dme::receiver1, 0x0900); // 109.0, row 0
    place_aircraft(panel, 54.0505, 1.249);
    // HLD is selected while the table is still empty. The distance appears later without a second
    // click, so the captured frequency is looked up again after the table has been filled.
    panel.click(gauge, dme::hold);
    panel.service(3);
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "---");

    panel.service(5);
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "00.0");

    // Far more rows than the table holds: the first rows keep their values.
    for (int i = 0; i < 20; ++i) {
        // Each call would add its rows again if filling did not stop at the table's end; the
        // checks that follow look at the first row and at a later one.
        panel.service(5);
    }
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "00.0");
    panel.tokens().set_integer(dme::receiver2, 0x1760); // row 13, 117.6
    place_aircraft(panel, 52.6125, 0.4765);
    // The selector already stands at HLD, so this click captures receiver 2.
    panel.click(gauge, dme::hold);
    panel.update();
    EXPECT_EQ(results(gauge)[dme::distance].text, "00.0");
}

// Counts updates through the whole test: estimates fall on updates 18, 36 and 54, and between them
// the last speed stays on display. The calls to update(n) below are chosen to stop just before or
// just after those points, so an added update shifts every later check.
TEST_F(BenchTest, DmeHoldEstimatesSpeedEveryEighteenthUpdate) {
    std::size_t gauge = panel.add_gauge("KAVDME");
    panel.open();
    panel.tokens().set_integer(dme::receiver1, 0x1355);
    // Places the aircraft 9.95 miles south of the station by turning miles back into degrees of
    // latitude.
    place_aircraft(panel, station_latitude - 9.95 / miles_per_degree, station_longitude);
    panel.click(gauge, dme::hold);

    // No estimate yet: the speed is 0 and the time has no finite value.
    for (int update = 1; update <= 17; ++update) {
        SCOPED_TRACE("update " + std::to_string(update));
        panel.update();
        EXPECT_EQ(results(gauge)[dme::speed].text, "000");
        EXPECT_EQ(results(gauge)[dme::time].text, "--");
    }

    // The first estimate compares with the previous distance 0.0.
    panel.update();
    // The whole 9.95 miles count as travelled in one period, which gives the huge figure. The
    // later 0.05 miles give 180.157, and 9.95 is 199 times as much.
    EXPECT_EQ(results(gauge)[dme::speed].text, "35851");

    // 0.05 nm in the next estimate period: 180.157 kt, 2.89 minutes.
    place_aircraft(panel, station_latitude - 10.0 / miles_per_degree, station_longitude);
    // Runs updates 19 to 35. The distance already follows the new position, but the speed is still
    // the first estimate.
    panel.update(17);
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"10.0", "35851", "00"}));
    panel.update();
    EXPECT_EQ(results(gauge)[dme::speed].text, "180");
    // The three texts are compared at update 37, one after the estimate.
    panel.update();
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"10.0", "180", "03"}));

    // A frequency not in the table: the held distance stays, so the speed
    // falls to 0 at the next estimate and the time has no value.
    panel.tokens().set_integer(dme::receiver2, 0x1050);
    panel.click(gauge, dme::hold);
    // Runs up to update 53, just before the third estimate. The distance text turns to dashes at
    // once, while the speed and the time keep their old values.
    panel.update(16);
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"---", "180", "03"}));
    // Passes update 54, where the held distance equals the previous one, so the difference and the
    // speed are 0.
    panel.update(2);
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"---", "000", "--"}));

    // Leaving and re-entering HLD continues from the values held.
    panel.click(gauge, dme::n1);
    panel.update(30);
    panel.tokens().set_integer(dme::receiver1, 0x1355);
    // The selector comes from N1, so the frequency is taken from receiver 1 again. The aircraft
    // has not moved, and the distance reads 10.0 after one update.
    panel.click(gauge, dme::hold);
    panel.update();
    EXPECT_EQ(dme_texts(panel, gauge), (DmeTexts{"10.0", "000", "--"}));
}

TEST_F(BenchTest, DmeTextsLongerThanTheBufferStopAtItsEnd) {
    std::size_t gauge = panel.add_gauge("KAVDME");
    // The host's copy of the distance string, as its callback sees it.
    auto& distance = reinterpret_cast<StringElement&>(panel.gauge(gauge).element(dme::distance));
    // Room for three characters and the terminating null, while the text 123.4 needs six bytes.
    constexpr uint32_t capacity = 4;
    // Fills the entire buffer, beyond the capacity set below, so that each byte the gauge writes
    // can be told from one it leaves alone.
    std::memset(distance.text, '#', GaugeInstance::text_buffer_size);
    distance.text_capacity = capacity;
    panel.tokens().set(dme::n1_distance, 123.4);
    panel.update();
    // Both strings are built with an explicit length of 4, so the null is part of the comparison
    // and a text without its terminator fails.
    EXPECT_EQ(std::string(distance.text, capacity), std::string("123\0", capacity));
    for (std::size_t i = capacity; i < GaugeInstance::text_buffer_size; ++i) {
        ASSERT_EQ(distance.text[i], '#') << "byte " << i;
    }
}

// ---------------------------------------------------------------------------
// Course indicator

namespace obs {
// Positions of the elements in the course indicator's results, after the background at 0.
constexpr std::size_t nav_flag = 1, gs_flag = 2, from_arrow = 3, to_arrow = 4, glideslope_bar = 5,
                      deviation_bar = 6, card = 7, index = 8, knob = 9;
// These ids differ from those in the hsi namespace, apart from the heading, so the two sets must
// not be mixed up.
constexpr uint32_t course = 54, deviation = 50, glideslope_deviation = 882, to_from = 52,
                   glideslope_signal = 53, nav_signal = 58, heading = 81;
} // namespace obs

// Two signals and the image expected for each flag, where 1 shows the flag and 0 hides it.
struct ObsFlagCase {
    double nav_signal;
    double glideslope_signal;
    int32_t nav_flag;
    int32_t gs_flag;
};

// A flag is hidden only when its comparison succeeds, so NaN shows both flags, whereas on the HSI
// a NaN signal leaves the glideslope pointers in view. The sign counts too: -256 shows the NAV
// flag, and -1 and -0.0 show the glideslope flag while 0.001 hides it.
TEST_F(BenchTest, CourseIndicatorFlagsShowUnlessTheSignalsCompareAbove) {
    const ObsFlagCase cases[] = {
        {255.99, 0.0, 1, 1}, {256.0, 0.001, 0, 0}, {1000, -1, 0, 1},
        {nan, nan, 1, 1},    {-256, 5, 1, 0},      {256.01, -0.0, 0, 1},
    };
    std::size_t gauge = panel.add_gauge("KAVOBS");
    for (const ObsFlagCase& c : cases) {
        SCOPED_TRACE("nav " + std::to_string(c.nav_signal) + " gs " +
                     std::to_string(c.glideslope_signal));
        panel.tokens().set(obs::nav_signal, c.nav_signal);
        panel.tokens().set(obs::glideslope_signal, c.glideslope_signal);
        panel.update();
        EXPECT_EQ(results(gauge)[obs::nav_flag].image_index, c.nav_flag);
        EXPECT_EQ(results(gauge)[obs::gs_flag].image_index, c.gs_flag);
    }
    const uint32_t states[][3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}};
    // Arrows are switched by image here and not moved out of view as on the HSI: state 1 shows TO,
    // state 2 FROM, and 0 and 3 neither.
    for (const auto& [state, to, from] : states) {
        SCOPED_TRACE("to/from " + std::to_string(state));
        panel.tokens().set_integer(obs::to_from, state);
        panel.update();
        EXPECT_EQ(results(gauge)[obs::to_arrow].image_index, static_cast<int32_t>(to));
        EXPECT_EQ(results(gauge)[obs::from_arrow].image_index, static_cast<int32_t>(from));
    }
}

TEST_F(BenchTest, CourseIndicatorCardKnobAndBarsFollowTheCourseAndDeviations) {
    // The card stands at 360 minus the course and the knob at three times the course: 45.5 gives
    // 314.5 and 136.5, and 359 gives 1 and 1077. Neither value is reduced to one turn.
    const double courses[][3] = {{90, 270, 270}, {0, 360, 0}, {45.5, 314.5, 136.5}, {359, 1, 1077}};
    std::size_t gauge = panel.add_gauge("KAVOBS");
    // A heading that must have no effect: the index stays at 0 through all the courses.
    panel.tokens().set(obs::heading, 123);
    for (const auto& [course, card, knob] : courses) {
        SCOPED_TRACE("course " + std::to_string(course));
        panel.tokens().set(obs::course, course);
        panel.update();
        auto r = results(gauge);
        EXPECT_DOUBLE_EQ(r[obs::card].axes[0], card);
        EXPECT_DOUBLE_EQ(r[obs::knob].axes[0], knob);
        EXPECT_EQ(r[obs::index].axes[0], 0.0);
        EXPECT_EQ(r[obs::index].rotation, 0.0);
    }
    // The bars take their deviations as pixel offsets unchanged, with neither the scale nor the
    // turned sign of the HSI's bar. Each moves along one axis only.
    panel.tokens().set(obs::deviation, -12.5);
    panel.tokens().set(obs::glideslope_deviation, 40);
    panel.update();
    auto r = results(gauge);
    EXPECT_EQ(r[obs::deviation_bar].offset.x, -12.5);
    EXPECT_EQ(r[obs::deviation_bar].offset.y, 0.0);
    EXPECT_EQ(r[obs::glideslope_bar].offset.x, 0.0);
    EXPECT_EQ(r[obs::glideslope_bar].offset.y, 40.0);
}

TEST_F(BenchTest, CourseIndicatorKnobHalvesCarryTheirOwnEvents) {
    // The halves meet without a gap between x = 49 and x = 50, and the right one includes 50. The
    // last row lies to the right of the knob.
    const KnobCase cases[] = {
        {{70, 400}, {{0x10081, 0}}},
        {{50, 400}, {{0x10081, 0}}},
        {{49, 400}, {{0x10080, 0}}},
        {{10, 466}, {{0x10080, 0}}},
        {{100, 400}, {}},
    };
    std::size_t gauge = panel.add_gauge("KAVOBS");
    for (const KnobCase& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(events_of_click(panel, gauge, c.point), c.events);
    }
    panel.clear_events();
    panel.press(gauge, {20, 400});
    panel.hold(2);
    panel.release();
    // One event from the press and two from the held repeats.
    EXPECT_EQ(panel.events(), Events(3, {0x10080, 0}));
    EXPECT_EQ(panel.mouse_at(gauge, {70, 400}), (MouseInfo{cursor::up_arrow, 0xAB75}));
    EXPECT_EQ(panel.mouse_at(gauge, {20, 400}), (MouseInfo{cursor::down_arrow, 0xAB75}));
}

// ---------------------------------------------------------------------------
// GPS annunciators

constexpr Point gps_mode_key{350, 40};
constexpr Point gps_nav_button{48, 46};
constexpr SentEvent gps_nav_toggle{0x10347, 0};

// The page is the image index and runs 1, 2, 3 and back to 0. The key works inside the gauge: no
// event is sent, and a click beside it leaves the page as it is.
TEST_F(BenchTest, GpsModeKeyStepsThroughFourPages) {
    std::size_t gauge = panel.add_gauge("KAVGPS");
    panel.update();
    EXPECT_EQ(results(gauge)[1].image_index, 0);
    for (int32_t page : {1, 2, 3, 0, 1}) {
        SCOPED_TRACE("page " + std::to_string(page));
        panel.click(gauge, gps_mode_key);
        panel.update();
        EXPECT_EQ(results(gauge)[1].image_index, page);
    }
    EXPECT_TRUE(panel.events().empty());
    panel.click(gauge, {300, 40}); // left of the key
    panel.update();
    EXPECT_EQ(results(gauge)[1].image_index, 1);
    EXPECT_EQ(panel.mouse_at(gauge, gps_mode_key), (MouseInfo{cursor::hand, 0xA71C}));
}

// The legend alternates between images 1 and 2, starting at 1; image 0 is kept for the dark state.
// Each click must send exactly one toggle event.
TEST_F(BenchTest, GpsNavButtonTogglesTheLegendWithOneEventEach) {
    std::size_t gauge = panel.add_gauge("KAVGPSNAV");
    panel.update();
    EXPECT_EQ(results(gauge)[1].image_index, 1);
    for (int32_t legend : {2, 1, 2}) {
        SCOPED_TRACE("legend " + std::to_string(legend));
        click_and_update(panel, gauge, gps_nav_button);
        EXPECT_EQ(results(gauge)[1].image_index, legend);
        EXPECT_EQ(panel.events(), Events{gps_nav_toggle});
    }
}

TEST_F(BenchTest, GpsAnnunciatorsAreDarkWithTheAvionicsOff) {
    // Added first so that it updates first: the annunciators then see the avionics state of the
    // same update and not that of the one before.
    panel.add_gauge("KAVSwitches");
    std::size_t gps = panel.add_gauge("KAVGPS");
    std::size_t nav = panel.add_gauge("KAVGPSNAV");
    panel.tokens().set(avionics_master_token, 0.0);
    panel.update();
    // The dark image is the one after the four pages on the GPS gauge, but image 0 on the NAV/GPS
    // gauge.
    EXPECT_EQ(results(gps)[1].image_index, 4);
    EXPECT_EQ(results(nav)[1].image_index, 0);

    // MODE still steps; NAV/GPS does nothing and sends nothing.
    panel.clear_events();
    panel.click(gps, gps_mode_key);
    panel.click(nav, gps_nav_button);
    EXPECT_TRUE(panel.events().empty());
    panel.update();
    EXPECT_EQ(results(gps)[1].image_index, 4);
    EXPECT_EQ(results(nav)[1].image_index, 0);

    panel.tokens().set(avionics_master_token, 1.0);
    panel.update();
    // Page 1 shows that the click made in the dark was counted, while the NAV/GPS legend is still
    // the initial one because its click was ignored.
    EXPECT_EQ(results(gps)[1].image_index, 1);
    EXPECT_EQ(results(nav)[1].image_index, 1);
}

// ---------------------------------------------------------------------------
// Compass annunciator

namespace compass {
// Positions of the three moving elements in the gauge's results.
constexpr std::size_t mode_switch = 1, slew_switch = 2, meter = 3;
constexpr Point to_free{100, 10}, to_slv{100, 80}, slew_cw{130, 10}, slew_ccw{130, 80},
    slew_centre{130, 45};
// Image indices shared by both switches, so they can be compared directly with image_index.
constexpr int32_t lever_up = 0, lever_centre = 1, lever_down = 2;
} // namespace compass

// What an update leaves on display: the image of each switch and the vertical offset of the meter.
struct CompassState {
    int32_t mode_switch;
    int32_t slew_switch;
    double meter;
    bool operator==(const CompassState&) const = default;
};

// Lets GoogleTest print the values by name when two states differ.
void PrintTo(const CompassState& state, std::ostream* out) {
    *out << "mode " << state.mode_switch << ", slew " << state.slew_switch << ", meter "
         << state.meter;
}

CompassState compass_state(Panel& panel, std::size_t gauge) {
    auto r = panel.gauge(gauge).results();
    return {r[compass::mode_switch].image_index, r[compass::slew_switch].image_index,
            r[compass::meter].offset.y};
}

// One update, after the clicks listed.
struct CompassStep {
    // The clicks are all made before the one update, so several of them add up to a single visible
    // step.
    std::vector<Point> clicks;
    int32_t slew_switch;
    double meter;
};

// The lever shows on which side of a trailing reference the meter stands, down when it is above
// and up when it is below. The meter starts at 20. The reference catches up at update 3 and next
// at update 21, so in between the lever stays down even though the meter rests at 22.
TEST_F(BenchTest, CompassSlewLeverFollowsTheMeterWithAHold) {
    using namespace compass;
    std::vector<CompassStep> steps = {
        {{}, lever_centre, 20},
        // A single click: deflected for one update, then the reference has caught up.
        {{slew_ccw}, lever_down, 21},
        {{}, lever_centre, 21},
        // A second click during the hold keeps the lever down until the hold
        // runs down to 1 (17 updates), when the reference catches up again.
        {{slew_ccw}, lever_down, 22},
    };
    // With the update that followed the click, these 16 make the 17 updates of the hold.
    for (int i = 0; i < 16; ++i) {
        steps.push_back({{}, lever_down, 22});
    }
    steps.push_back({{}, lever_centre, 22});
    // Moving up during the fresh hold shows the lever up.
    steps.push_back({{slew_cw, slew_cw}, lever_up, 20});
    steps.push_back({{}, lever_up, 20});

    std::size_t gauge = panel.add_gauge("KAVCOMPANNUNC");
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        for (Point point : steps[i].clicks) {
            panel.click(gauge, point);
        }
        panel.update();
        // The mode switch is compared too and must stay down, since none of the slew clicks may
        // move it.
        EXPECT_EQ(compass_state(panel, gauge),
                  (CompassState{lever_down, steps[i].slew_switch, steps[i].meter}));
    }
}

// Runs the meter from 20 up to its stop at 41, then from there down to the stop at 0. The second
// run starts where the first ended, so the order of the two matters.
TEST_F(BenchTest, CompassSlewHeldRunsTheMeterToItsEndStops) {
    using namespace compass;
    std::size_t gauge = panel.add_gauge("KAVCOMPANNUNC");
    struct Run {
        Point point;
        int32_t lever;
        double end;
    };
    for (const Run& run : {Run{slew_ccw, lever_down, 41}, Run{slew_cw, lever_up, 0}}) {
        SCOPED_TRACE(run.end == 0 ? "CW" : "CCW");
        panel.press(gauge, run.point);
        double previous = compass_state(panel, gauge).meter;
        // The longest way is the 41 steps from one stop to the other, so 60 repeats reach the stop
        // with some to spare.
        for (int i = 0; i < 60; ++i) {
            panel.update();
            CompassState state = compass_state(panel, gauge);
            // The lever is checked only on updates that moved the meter, because at the stop it
            // centres again while the button is still held.
            if (state.meter != previous) {
                EXPECT_EQ(state.slew_switch, run.lever) << "update " << i;
            }
            previous = state.meter;
            panel.hold(1);
        }
        panel.release();
        EXPECT_EQ(compass_state(panel, gauge).meter, run.end);
        // At the stop the lever centres once the reference catches up.
        panel.update(19);
        EXPECT_EQ(compass_state(panel, gauge), (CompassState{lever_down, lever_centre, run.end}));
        // One more click against the stop must change neither the meter nor, after the updates,
        // the lever.
        panel.click(gauge, run.point);
        panel.update(20);
        EXPECT_EQ(compass_state(panel, gauge), (CompassState{lever_down, lever_centre, run.end}));
    }
}

TEST_F(BenchTest, CompassModeSwitchAndCentreRectangle) {
    using namespace compass;
    std::size_t gauge = panel.add_gauge("KAVCOMPANNUNC");
    // The rows run in order on one gauge. The centre rectangle is clicked in both modes and must
    // change nothing, and going to the other mode and back moves the mode switch alone.
    const std::pair<Point, CompassState> clicks[] = {
        {slew_centre, {lever_down, lever_centre, 20}},
        {to_free, {lever_up, lever_centre, 20}},
        {slew_centre, {lever_up, lever_centre, 20}},
        {to_slv, {lever_down, lever_centre, 20}},
    };
    for (const auto& [point, state] : clicks) {
        SCOPED_TRACE("point " + std::to_string(point.x) + "," + std::to_string(point.y));
        panel.click(gauge, point);
        panel.update();
        EXPECT_EQ(compass_state(panel, gauge), state);
    }
    EXPECT_TRUE(panel.events().empty());
    // The slew rectangle shows the hand, while a point outside the controls has no cursor but
    // keeps the gauge's tooltip.
    EXPECT_EQ(panel.mouse_at(gauge, slew_ccw), (MouseInfo{cursor::hand, 0xAB0C}));
    EXPECT_EQ(panel.mouse_at(gauge, {10, 10}), (MouseInfo{cursor::none, 0xAB0C}));
}

} // namespace
} // namespace kav::bench
