// The live view's server through real HTTP on 127.0.0.1, over the real
// KAV.gau (and the probe module's two builds for reloads): what it refuses,
// the stream, clicks and holds reaching the gauges, the loop's controls,
// tokens, reloads and stopping on a signal; faces painted at a scale, and
// the lamps at night.
#include "command_support.h"
#include "live_view.h"

#include "bench/host/error.h"
#include "bench/pictures/bitmap_export.h"
#include "bench/render/scaled_pictures.h"
#include "bench/serve/live_server.h"
#include "bench/serve/live_session.h"
#include "bench/serve/painted_faces.h"
#include "bench/sim/simulator.h"
#include "tests/http/http_client.h"
#include "tests/http/served_process.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kav::bench {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A gauge's entry is its position in the layout, and the same number indexes state["views"],
// appears as "g" in the event log and leads the pairs in "held", so tests look it up once and use
// it for all of these. The first gauge of that name wins. An unknown name throws, so a renamed
// gauge ends the test here with its name instead of letting a wrong index pass on.
std::size_t entry_of(const json& layout, const std::string& name) {
    for (std::size_t entry = 0; entry < layout["gauges"].size(); ++entry) {
        if (layout["gauges"][entry]["name"] == name) {
            return entry;
        }
    }
    throw BenchError("no gauge " + name);
}

// The texts of the entry's string elements, in chain order.
std::vector<std::string> texts(const json& state, std::size_t entry) {
    // Elements without an "s" are skipped, so a position in the result counts string elements only
    // and is not the element's index in the view. For NAV 1 the result is the two frequencies,
    // active first, whatever pictures stand between them in the chain.
    std::vector<std::string> found;
    for (const json& view : state["views"][entry]) {
        if (view.contains("s")) {
            found.push_back(view["s"]);
        }
    }
    return found;
}

// The logged events named `name` (or with id `id` when unnamed).
std::vector<json> events_named(const json& state, const std::string& name) {
    std::vector<json> found;
    for (const json& event : state["events"]) {
        // The defaults let a row that lacks either key go by without throwing: a missing name
        // becomes null, which equals no string, and a missing id becomes empty text. A caller may
        // therefore pass a name such as "nav1_swap" or an id such as "0x11111", which is how the
        // probe's unnamed events are found.
        if (event.value("name", json(nullptr)) == name || event.value("id", "") == name) {
            found.push_back(event);
        }
    }
    return found;
}

// The width and height a PNG file's header gives.
std::pair<uint32_t, uint32_t> png_size(const std::string& png) {
    // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell PNG, then the header chunk's
    // length and type, 4 bytes each, so the width lies at 16 and the height at 20. The height's
    // last byte is number 23, hence the least size of 24; a shorter reply, such as an error's
    // text, throws instead of being read past its end.
    if (png.size() < 24 || png.substr(1, 3) != "PNG") {
        throw BenchError("not a PNG file");
    }
    // Each byte goes through uint8_t first because char may be signed. A width of 471 is stored as
    // 00 00 01 D7; taken as a signed char, D7 would widen to FFFFFFD7 and swamp the other bytes,
    // where the cast gives 0x100 + 0xD7 = 471.
    auto big_endian = [&](std::size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    return {big_endian(16), big_endian(20)};
}

// The first bitmap of the element chain of the layout's gauge `name`, and
// the bitmap of its element `index`.
int32_t bitmap_of(const json& layout, const std::string& name, std::size_t index = 0) {
    // Subscripts on a const json are not checked, so the element at `index` must exist and carry
    // at least one bitmap; only the gauge's name is checked, by entry_of.
    return layout["gauges"][entry_of(layout, name)]["elements"][index]["bitmaps"][0];
}

// GoogleTest builds the fixture anew for each test, so each has a server, a port and a panel of
// its own, and no token, event or held press carries over. The loop starts paused: a test that
// needs updates either calls live.step, which makes an exact number of them, or posts "play" and
// waits for what it expects.
class ServeTest : public ::testing::Test {
  protected:
    LiveView live{default_panel(true)};
};

TEST_F(ServeTest, AnswersOnlyToItsOwnNamesWithThePort) {
    const std::string port = std::to_string(live.server.port());
    const std::string other_port = std::to_string(live.server.port() + 1);
    struct Case {
        std::string host;
        int status;
    };
    const Case cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"[::1]:" + port, 200},
        {"evil.example:" + port, 403},
        {"127.0.0.1:" + other_port, 403},
        {"127.0.0.1", 403},
        {"127.0.0.1.evil.example:" + port, 403},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(live.client().get("/", {{"Host", each.host}}).status, each.status) << each.host;
    }
    // The same body and type without the foreign Host are accepted with 202 in the tests below, so
    // the 403 here can come from the Host alone: commands are held to the same check as pages.
    const HttpReply command =
        live.client().post("/api/loop", R"({"action": "play"})", "application/json",
                           {{"Host", "evil.example:" + port}});
    EXPECT_EQ(command.status, 403);
}

// The rows vary one thing at a time around a "step" that is accepted, so that each refusal has one
// cause. The status tells the causes apart: 415 for the type, 403 for the origin, 413 for the size
// and 400 for what the JSON says.
TEST_F(ServeTest, TakesCommandsOnlyAsSmallJsonFromItsOwnPage) {
    const std::string own = "http://127.0.0.1:" + std::to_string(live.server.port());
    const HttpClient client = live.client();
    struct Case {
        std::string what;
        HttpHeaders headers;
        std::string body;
        std::string type;
        int status;
    };
    // The padded body also holds an unknown key, which alone would give 400, so its 413 shows the
    // size is judged before the content. A repeated key needs a check of its own, since
    // nlohmann::json by default accepts the text and keeps a single value. The large count is 2^64
    // - 1: it fits an unsigned 64-bit number, but turned into a signed one it would become -1.
    const Case cases[] = {
        {"a form's body", {}, "action=play", "text/plain", 415},
        {"another site's page",
         {{"Origin", "http://evil.example"}},
         R"({"action": "step"})",
         "application/json",
         403},
        {"its own page", {{"Origin", own}}, R"({"action": "step"})", "application/json", 202},
        {"no page at all", {}, R"({"action": "step"})", "application/json", 202},
        {"a body past the limit",
         {},
         R"({"action": "step", "pad": ")" + std::string(20000, 'x') + "\"}",
         "application/json",
         413},
        {"not JSON", {}, "{action", "application/json", 400},
        {"an unknown action", {}, R"({"action": "rewind"})", "application/json", 400},
        {"an action that is not text", {}, R"({"action": 5})", "application/json", 400},
        {"a key twice", {}, R"({"action": "step", "action": "play"})", "application/json", 400},
        {"an unknown key", {}, R"({"action": "step", "speed": 2})", "application/json", 400},
        {"a count past the integers",
         {},
         R"({"action": "step", "count": 18446744073709551615})",
         "application/json",
         400},
    };
    for (const Case& each : cases) {
        // The reply's body is printed with a mismatch because the status alone does not say which
        // of several reasons for a 400 was met.
        const HttpReply reply = client.post("/api/loop", each.body, each.type, each.headers);
        EXPECT_EQ(reply.status, each.status) << each.what << ": " << reply.body;
    }
}

// Bitmaps are addressed by the digest the layout carries and by id, and both must match: the right
// digest with an id the panel does not have is as much a 404 as a digest that is not this run's.
// The test therefore asks for the layout first and builds its paths from it.
TEST_F(ServeTest, ServesThePageItsFontsAndBitmapsAndNothingElse) {
    const HttpClient client = live.client();
    struct Case {
        std::string path;
        int status;
        std::string type;
    };
    const json layout = live.state()["layout"];
    const std::string bitmap = "/bitmaps/" + layout["bitmaps"].get<std::string>() + "/4096.png";
    const Case cases[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/main.js", 200, "text/javascript; charset=utf-8"},
        {"/style.css", 200, "text/css; charset=utf-8"},
        {"/fonts/dseg7-classic.ttf", 200, "font/ttf"},
        {"/api/layout", 200, "application/json"},
        {"/api/dictionary", 200, "application/json"},
        {bitmap, 200, "image/png"},
        {"/bitmaps/0000000000000000/4096.png", 404, ""},
        {"/bitmaps/" + layout["bitmaps"].get<std::string>() + "/1.png", 404, ""},
        {"/nothing", 404, ""},
        {"/api/nothing", 404, ""},
        {"/../etc/passwd", 404, ""},
    };
    for (const Case& each : cases) {
        const HttpReply reply = client.get(each.path);
        EXPECT_EQ(reply.status, each.status) << each.path;
        // A refusal's type is not looked at, which is why the 404 rows leave theirs empty.
        if (each.status == 200) {
            EXPECT_EQ(reply.header("Content-Type"), each.type) << each.path;
        }
    }
    EXPECT_EQ(live.post("/api/nothing", json::object()), 404);
    EXPECT_NE(client.get("/").header("Content-Security-Policy"), "");

    // The seven-segment face is the Debian package's file; a bitmap is a PNG
    // of the bitmap's size (the background of the airspeed indicator).
    std::ifstream font("/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf", std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read. The test
    // needs the font package installed: a missing file would leave font_bytes empty and the
    // comparison with the served font would fail.
    const std::string font_bytes((std::istreambuf_iterator<char>(font)), {});
    EXPECT_EQ(client.get("/fonts/dseg7-classic.ttf").body, font_bytes);
    EXPECT_EQ(png_size(client.get(bitmap).body), std::pair(471u, 470u));
}

// The loop is set playing before the stream is opened, since a paused panel makes no updates for
// it to carry. Nine messages are the viewer's key, the snapshot and seven ticks.
TEST_F(ServeTest, StreamsASnapshotThenEveryUpdate) {
    ASSERT_EQ(live.post("/api/loop", {{"action", "play"}}), 202);
    StreamReader stream(live);
    const std::vector<std::pair<std::string, json>> messages = stream.at_least(9);
    ASSERT_GE(messages.size(), 9u);
    EXPECT_EQ(messages[0].first, "viewer") << "the viewer's key first";
    EXPECT_EQ(messages[1].first, "snapshot");
    const json& snapshot = messages[1].second;
    EXPECT_EQ(snapshot["layout"]["gauges"].size(), 28u);
    EXPECT_EQ(snapshot["views"].size(), 28u);
    uint64_t update = snapshot["n"];
    for (std::size_t index = 2; index < messages.size(); ++index) {
        EXPECT_EQ(messages[index].first, "tick");
        const json& tick = messages[index].second;
        // A tick may come without "n", when something is sent that no update made, so only
        // numbered ticks are held to the sequence. On a gap the expected number moves on to the
        // one received, so one lost update gives one failure and not one for every tick after it.
        if (tick.contains("n")) {
            EXPECT_EQ(tick["n"].get<uint64_t>(), update + 1) << "every update, in order";
            update = tick["n"];
        }
    }
    // Of the seven ticks in nine messages at most two may be unnumbered: with the snapshot at
    // update 20, for example, the last numbered tick must be 25 or later.
    EXPECT_GE(update, snapshot["n"].get<uint64_t>() + 5);
}

// The test follows one click through its stages. While paused, the press is hit-tested and its
// event is logged without any update, which is why state_when can wait for it; the frequency on
// the gauge and the token change only with the step that follows. One fine step is 0.05, so the
// standby goes from 115.70 to 115.75 and the active 112.80 stays.
TEST_F(ServeTest, AClickReachesTheGaugeUnderItAndTheSimulator) {
    const json before = live.state();
    const json& layout = before["layout"];
    const std::size_t nav1 = entry_of(layout, "KAVRadioNav1");
    ASSERT_EQ(texts(before, nav1), (std::vector<std::string>{"112.80", "115.70"}));
    live.click(layout, "KAVRadioNav1", 872, 111); // the fine knob's upper half
    json after =
        live.state_when([](const json& now) { return !events_named(now, "nav1_fine_up").empty(); });
    const std::vector<json> sent = events_named(after, "nav1_fine_up");
    ASSERT_EQ(sent.size(), 1u) << "one press, no repeat before the next update";
    EXPECT_EQ(sent[0]["g"], nav1);
    EXPECT_EQ(sent[0]["known"], true);
    after = live.step(1);
    EXPECT_EQ(texts(after, nav1), (std::vector<std::string>{"112.80", "115.75"}));
    EXPECT_EQ(after["tokens"]["nav1_standby_frequency"], "115.75");
    const json learned = after["learned"];
    // A learned row starts with the gauge's entry and has at index 2 the events its rectangle was
    // seen to send. Nothing is known of a rectangle before it is pressed, so after a single click
    // there is exactly one row.
    ASSERT_EQ(learned.size(), 1u) << "what the callback rectangle sent is kept for the hover";
    EXPECT_EQ(learned[0][0], nav1);
    EXPECT_EQ(learned[0][2][0]["name"], "nav1_fine_up");
}

// A press acts once; held, a repeating rectangle repeats after the delay and
// then at the rate, in the viewer's seconds, whether the loop runs or not. A
// delay of 0.375 s at 4 a second puts the repeats at 0.375, 0.625, 0.875 and
// 1.125 s: a second's hold makes three of them, however the loop's ticks fall
// and a busy machine delays either command by a tenth.
TEST(ServeRepeats, AHeldRectangleRepeatsAfterTheDelayThenAtTheRateUntilReleased) {
    LiveSettings settings = default_panel(true);
    settings.repeat = {.delay = 0.375, .rate = 4};
    LiveView live(std::move(settings));
    const json layout = live.state()["layout"];
    const json altimeter = layout["gauges"][entry_of(layout, "KAVAltimeter")];
    // Each call asks the server for its state afresh, so the count is of the moment of the call.
    const auto count = [&](const char* name) { return events_named(live.state(), name).size(); };
    // A click: pressed and released at once, it acts once.
    ASSERT_EQ(live.post("/api/mouse", LiveView::panel_point(altimeter, 27, 427)), 202);
    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    live.state_when(
        [](const json& now) { return !events_named(now, "barometric_setting_down").empty(); });
    // Were the press still held after its release, a second would be long enough for three
    // repeats, the first of them 0.375 s after the press.
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(count("barometric_setting_down"), 1u) << "a click steps once";

    ASSERT_EQ(live.post("/api/mouse", LiveView::panel_point(altimeter, 67, 427)), 202);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    // The wait is twice the 0.25 s between repeats, so a repeat that ran on after the release
    // would be counted and make the total 5 or more.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(count("barometric_setting_up"), 4u) << "the press and 3 repeats";

    // A rectangle that does not repeat acts once however long it is held.
    const json flaps = layout["gauges"][entry_of(layout, "KAVFLAPSELECTOR")];
    // The whole log's length is compared here, not the count of one name, so that any event the
    // flap selector sends counts against it. If the rectangle repeated, 0.7 s would add events at
    // 0.375 and 0.625 s, making three where one is expected.
    const std::size_t logged = live.state()["events"].size();
    ASSERT_EQ(live.post("/api/mouse", LiveView::panel_point(flaps, 50, 316)), 202);
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    const json after =
        live.state_when([&](const json& now) { return now["events"].size() > logged; });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(live.state()["events"].size(), logged + 1);
    EXPECT_EQ(after["events"].size(), logged + 1);
}

// The NAV 1 head's swap button is drawn 40.5 x 27.8 panel pixels on the
// default panel: a touch 4.6 pixels below it presses it with a fingertip of
// 44 (its area grown to 44 pixels high round its centre); the mouse there
// presses nothing, and a fingertip reaches no further than that.
TEST_F(ServeTest, ATouchBesideASmallButtonPressesIt) {
    const json layout = live.state()["layout"];
    const json nav1 = layout["gauges"][entry_of(layout, "KAVRadioNav1")];
    // The helper returns how many swaps this one touch made, not the total, so the checks below do
    // not depend on each other's order. Without a `reach` the command carries no such key at all,
    // which is how a mouse press is sent.
    const auto touch = [&](int y, std::optional<double> reach) {
        const std::size_t before = events_named(live.state(), "nav1_swap").size();
        json press = LiveView::panel_point(nav1, 322, y);
        if (reach) {
            press["reach"] = *reach;
        }
        EXPECT_EQ(live.post("/api/mouse", press), 202);
        EXPECT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
        // Both commands are taken at the next tick, before the step's update.
        live.step(1);
        return events_named(live.state(), "nav1_swap").size() - before;
    };
    EXPECT_EQ(touch(198, std::nullopt), 0u) << "the mouse below the button";
    // The reach is half the fingertip, 22 panel pixels. The button is 27.8 high, so its edge lies
    // 13.9 from its centre and the touch 13.9 + 4.6 = 18.5 from it, inside the 22. The next touch,
    // 8 gauge pixels lower, falls outside.
    EXPECT_EQ(touch(198, 22), 1u) << "a fingertip below it";
    EXPECT_EQ(touch(206, 22), 0u) << "past half a fingertip from its centre";
    EXPECT_EQ(touch(160, std::nullopt), 1u) << "the mouse on it";
    // A reach must be a number within bounds: -1 lies below them, 1025 above, and "22" is text
    // although it reads as a number. All three are refused with 400 at the request and never
    // become a press.
    for (const json& reach : {json(-1), json(1025), json("22")}) {
        json press = LiveView::panel_point(nav1, 322, 198);
        press["reach"] = reach;
        EXPECT_EQ(live.post("/api/mouse", press), 400) << reach;
    }
}

// Each stream is a viewer holding a press of its own: two hold two knobs at
// once, both repeating, the earlier press first; a viewer whose stream ends
// releases its own and no other's.
TEST_F(ServeTest, TwoViewersHoldTwoKnobsAtOnceAndOneGoingReleasesOnlyItsOwn) {
    const json layout = live.state()["layout"];
    const std::size_t altimeter = entry_of(layout, "KAVAltimeter");
    const std::size_t nav1 = entry_of(layout, "KAVRadioNav1");
    StreamReader first(live);
    // The second reader is held by a pointer so that the test can end its stream halfway, while
    // the first lives until the test returns.
    auto second = std::make_unique<StreamReader>(live);
    const std::string first_key = first.viewer_key();
    const std::string second_key = second->viewer_key();
    EXPECT_NE(first_key, second_key);
    EXPECT_EQ(first_key.size(), 32u) << "16 random bytes";
    const auto press = [&](std::size_t entry, int x, int y, const std::string& key) {
        // The key travels in the command and not in the connection: /api/mouse is a request apart
        // from the stream, so the key is the only thing tying a press to the viewer that made it.
        json command = LiveView::panel_point(layout["gauges"][entry], x, y);
        command["viewer"] = key;
        return live.post("/api/mouse", command);
    };
    ASSERT_EQ(press(altimeter, 67, 427, first_key), 202);
    ASSERT_EQ(press(nav1, 872, 111, second_key), 202);
    const json both = live.state_when([](const json& now) { return now["held"].size() == 2; });
    // The pairs begin with a number, so nlohmann::json builds an array of arrays from the braces;
    // pairs beginning with text would have become an object. Comparing arrays also checks the
    // order, the altimeter's press before the radio's.
    EXPECT_EQ(both["held"], json({{altimeter, 4}, {nav1, 6}})) << "in the order pressed";
    live.state_when([](const json& now) {
        return events_named(now, "barometric_setting_up").size() >= 3 &&
               events_named(now, "nav1_fine_up").size() >= 3;
    });

    // Closing the stream is the only thing done here; no release is posted for the second viewer.
    // The server has to notice the end itself and let go of that viewer's knob, or it would turn
    // for ever after a page is closed.
    second.reset();
    const json one = live.state_when([](const json& now) { return now["held"].size() == 1; });
    EXPECT_EQ(one["held"], json({{altimeter, 4}})) << "the first viewer's press holds";
    // The counts are taken only once "held" is down to one, so repeats made before the server saw
    // the stream end are already in them. After that, 400 ms must add nothing to the radio's count
    // and at least one to the altimeter's.
    const std::size_t fine = events_named(live.state(), "nav1_fine_up").size();
    const std::size_t setting = events_named(live.state(), "barometric_setting_up").size();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(events_named(live.state(), "nav1_fine_up").size(), fine) << "released";
    EXPECT_GT(events_named(live.state(), "barometric_setting_up").size(), setting) << "repeating";
    EXPECT_EQ(press(nav1, 872, 111, second_key), 409) << "a key whose stream has ended";

    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}, {"viewer", first_key}}), 202);
    live.state_when([](const json& now) { return now["held"].empty(); });
    // These keys are malformed, being a number, empty and 65 characters long, and get 400. The
    // ended viewer's key above was well formed but named no open stream, and got 409: a page can
    // tell a mistake of its own from a stream it has to open again.
    for (const json& key : {json(5), json(""), json(std::string(65, 'a'))}) {
        EXPECT_EQ(live.post("/api/mouse", {{"action", "release"}, {"viewer", key}}), 400) << key;
    }
}

// The update number "n" is the measure throughout: it must stand still while paused, rise by
// exactly the count stepped, and rise freely when playing.
TEST_F(ServeTest, PausesStepsAndPlaysTheLoop) {
    const uint64_t paused = live.state()["n"];
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(live.state()["n"].get<uint64_t>(), paused) << "started paused";
    const json stepped = live.step(3);
    // The pause after the step gives the loop time to run on if it were going to; three updates,
    // and not four, must be what it made.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(live.state()["n"].get<uint64_t>(), paused + 3);
    EXPECT_FALSE(stepped["status"]["running"].get<bool>());
    ASSERT_EQ(live.post("/api/loop", {{"action", "play"}}), 202);
    // The steps left the number at paused + 3, so passing paused + 9 takes at least seven updates
    // that only a running loop can have made.
    const json playing = live.state_when([&](const json& now) { return now["n"] > paused + 9; });
    EXPECT_TRUE(playing["status"]["running"].get<bool>());
    ASSERT_EQ(live.post("/api/loop", {{"action", "step"}, {"count", 0}}), 400);
}

// A 202 means that a value was understood and queued; the panel's loop applies it later. So
// replies are checked row by row, and the values themselves are waited for at the end.
TEST_F(ServeTest, SetsTokensInTheirNaturalFormsAndRefusesOthers) {
    const HttpClient client = live.client();
    struct Case {
        json body;
        int status;
        std::string warning; // part of it
    };
    // Transponder digits run from 0 to 7, so 1200 is a code and 1280 is not. The number 4294967357
    // is 2^32 + 61: cut to 32 bits it would become 61, the airspeed, and be taken. A warning goes
    // with a 202, since a token the simulator recomputes, or one no gauge reads, can still be set.
    const Case cases[] = {
        {{{"token", "nav1_standby_frequency"}, {"value", "111.30"}}, 202, ""},
        {{{"token", "transponder_code"}, {"value", "1200"}}, 202, ""},
        {{{"token", 61}, {"value", 95.5}}, 202, ""},
        {{{"token", "dme1_distance"}, {"value", 3}}, 202, "recomputes"},
        {{{"token", "9999"}, {"value", 1}}, 202, "read by no gauge"},
        {{{"token", "transponder_code"}, {"value", "1280"}}, 400, ""},
        {{{"token", "no_such_token"}, {"value", 1}}, 400, ""},
        {{{"token", "airspeed"}}, 400, ""},
        {{{"token", 4294967357}, {"value", 1}}, 400, ""}, // not token 61
        {{{"token", "airspeed"}, {"value", 1}, {"unit", "knots"}}, 400, ""},
    };
    for (const Case& each : cases) {
        const HttpReply reply = client.post("/api/tokens", each.body.dump());
        EXPECT_EQ(reply.status, each.status) << each.body.dump() << ": " << reply.body;
        if (each.status == 202) {
            // The empty text is found in any string, so rows with an empty warning ask for nothing
            // beyond the status.
            EXPECT_NE(json::parse(reply.body).value("warning", "").find(each.warning),
                      std::string::npos)
                << each.body.dump();
        }
    }
    const json state = live.state_when([](const json& now) {
        return now["tokens"]["nav1_standby_frequency"] == "111.30" &&
               now["tokens"]["airspeed"] == 95.5;
    });
    EXPECT_EQ(state["tokens"]["transponder_code"], "1200");
    // A token without a name is listed in the state under its number as text.
    EXPECT_EQ(state["tokens"]["9999"], 1);
}

// Scales are read strictly: plain decimals, one for both directions or two with a comma between.
// The size of the PNG that comes back proves the scale was applied, not merely accepted.
TEST_F(ServeTest, PaintsAFaceAtTheScaleAskedForAndRefusesAbsurdScales) {
    const HttpClient client = live.client();
    const json layout = live.state()["layout"];
    const std::string folder = "/bitmaps/" + layout["bitmaps"].get<std::string>() + "/";
    const std::string face = folder + "4096.png"; // the airspeed indicator's, 471 x 470
    const std::string strip =                     // the switch strip's, 1060 x 144
        folder + std::to_string(bitmap_of(layout, "KAVSwitches")) + ".png";
    struct Case {
        std::string path;
        int status;
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // Sizes are rounded to the nearest pixel in each direction: 471 x 1.5 = 706.5 gives 707, and
    // at 1.5882 the sides 748.04 and 746.45 give 748 and 746. Four decimals are taken and five
    // refused. The strip's 3.87 lies between the least and the greatest scale, so it is refused
    // for the size of the result, 1060 x 3.87 being 4102. With a scale in range, an unknown bitmap
    // is still a 404.
    const Case cases[] = {
        {face, 200, 471, 470},
        {face + "?scale=2", 200, 942, 940},
        {face + "?scale=2.00,2.00", 200, 942, 940},
        {face + "?scale=1.5,2", 200, 707, 940},
        {face + "?scale=1.5882", 200, 748, 746},
        {face + "?scale=1", 200, 471, 470},
        {strip + "?scale=3.87", 400}, // 4102 pixels across
        {face + "?scale=0.99", 400},
        {face + "?scale=8.01", 400},
        {face + "?scale=2.00001", 400},
        {face + "?scale=100", 400},
        {face + "?scale=-2", 400},
        {face + "?scale=1e1", 400},
        {face + "?scale=2,", 400},
        {face + "?scale=,2", 400},
        {face + "?scale=2,2,2", 400},
        {face + "?scale=", 400},
        {face + "?scale=abc", 400},
        {folder + "1.png?scale=2", 404},
        {"/bitmaps/0000000000000000/4096.png?scale=2", 404},
    };
    for (const Case& each : cases) {
        const HttpReply reply = client.get(each.path);
        EXPECT_EQ(reply.status, each.status) << each.path << ": " << reply.body;
        if (each.status == 200) {
            EXPECT_EQ(png_size(reply.body), std::pair(each.width, each.height)) << each.path;
            EXPECT_EQ(reply.header("Content-Type"), "image/png");
        }
    }
    // X-Painted tells a face drawn anew at the scale from a bitmap sent as the module carries it;
    // without a scale in the request the header is absent.
    EXPECT_EQ(client.get(face + "?scale=2").header("X-Painted"), "yes");
    EXPECT_EQ(client.get(face).header("X-Painted"), "") << "as carried";
}

// A page that is resized asks for all of a gauge's bitmaps together. The painter draws the gauge
// once and takes every bitmap from that painting, so requests arriving while it is being made must
// wait for it and not begin another.
TEST_F(ServeTest, PaintsEachGaugeOnceAScaleForEveryBitmapOfItAndKeepsIt) {
    const json layout = live.state()["layout"];
    const std::string folder = "/bitmaps/" + layout["bitmaps"].get<std::string>() + "/";
    std::vector<int32_t> ids;
    for (const json& element : layout["gauges"][entry_of(layout, "KAVAirspeed")]["elements"]) {
        for (const json& id : element["bitmaps"]) {
            ids.push_back(id);
        }
    }
    ASSERT_GE(ids.size(), 2u);
    auto fetch_all = [&](const std::string& scale) {
        // Every bitmap of the gauge at once, as a page asks for them.
        std::vector<std::string> pngs(ids.size());
        std::vector<std::thread> fetching;
        for (std::size_t index = 0; index < ids.size(); ++index) {
            fetching.emplace_back([&, index] {
                const HttpReply reply =
                    live.client().get(folder + std::to_string(ids[index]) + ".png?scale=" + scale);
                pngs[index] = reply.status == 200 ? reply.body : "";
            });
        }
        for (std::thread& thread : fetching) {
            thread.join();
        }
        return pngs;
    };
    const std::shared_ptr<PaintedFaces> faces = live.hub.faces();
    // The counts are compared with this starting value, so paintings made before the first fetch
    // do not matter, only the ones the test causes.
    const std::size_t made = faces->paintings_made();
    const std::vector<std::string> first = fetch_all("2.5");
    EXPECT_EQ(faces->paintings_made(), made + 1) << "one painting for all the gauge's bitmaps";
    for (const std::string& png : first) {
        EXPECT_FALSE(png.empty());
    }
    // At 2.5 the face is 1177.5 by 1175 pixels, rounded to 1178 by 1175.
    EXPECT_EQ(png_size(first[0]), std::pair(1178u, 1175u));
    // "2.5" and "2.50,2.50" are the same scale in both directions. Paintings are kept by the
    // scale's value and not by its spelling, so the second round is answered with the same bytes
    // and the count stays.
    EXPECT_EQ(fetch_all("2.50,2.50"), first) << "kept, whatever the scale's spelling";
    EXPECT_EQ(faces->paintings_made(), made + 1);
    fetch_all("1.25");
    EXPECT_EQ(faces->paintings_made(), made + 2);
}

// The store is driven directly here, without a server, because the limit on the bytes kept is
// given to its constructor. With room for 1 byte, any painting is past the limit, yet the newest
// is kept: dropping it too would mean painting again for each bitmap of the same gauge.
TEST(PaintedFaces, ForgetThePaintingsAskedForLongestAgoBeyondTheBytesKept) {
    auto library = std::make_shared<const ModuleLibrary>(KAV_MODULE_PATH);
    auto carried = std::make_shared<PanelBitmaps>();
    for (int32_t id : {4096, 4101}) { // the airspeed indicator's face and needle
        carried->png.emplace(id, encode_bitmap_png(*library->bitmaps().find(id)));
    }
    PaintedFaces faces(library, carried, 1);
    // std::get throws if the store answers with a refusal, so a face that could not be given ends
    // the test at once.
    auto painted = [&](int32_t id, PaintScale scale) {
        return std::get<Face>(faces.face(id, scale));
    };
    // A scale is held in whole ten-thousandths, 20000 for 2 and 15000 for 1.5. Being whole
    // numbers, equal scales compare equal exactly, which keys made of fractions would not promise.
    const PaintScale twice{20000, 20000};
    const PaintScale half_again{15000, 15000};
    painted(4096, twice);
    painted(4101, twice);
    EXPECT_EQ(faces.paintings_made(), 1u);
    painted(4096, half_again);
    EXPECT_EQ(faces.paintings_made(), 2u);
    EXPECT_EQ(faces.paintings_kept(), 1u) << "only the latest, past the bytes kept";
    // The painting at 2 was dropped when the one at 1.5 came in, so asking again costs a third
    // painting. The roomy store below gets the same three requests and needs only two, since it
    // still has the first.
    painted(4096, twice);
    EXPECT_EQ(faces.paintings_made(), 3u) << "painted again once forgotten";

    PaintedFaces roomy(library, carried);
    for (PaintScale scale : {twice, half_again, twice}) {
        ASSERT_TRUE(std::get<Face>(roomy.face(4096, scale)).painted);
    }
    EXPECT_EQ(roomy.paintings_made(), 2u);
    EXPECT_EQ(roomy.paintings_kept(), 2u);
    // Bitmap 4250 is not among the two carried, and the store refuses it by that alone, before any
    // painting.
    EXPECT_EQ(std::get<FaceRefusal>(roomy.face(4250, twice)), FaceRefusal::not_on_panel);
}

TEST(ServeFaces, AnOverrideIsServedAsCarriedWhileTheRestOfItsGaugeIsPainted) {
    // A module whose airspeed face is an artist's: its bitmaps section made
    // by the generator with the override, put into a copy of KAV.gau.
    TemporaryDirectory folder;
    ModuleLibrary original{KAV_MODULE_PATH};
    Bitmap face = *original.bitmaps().find(4096);
    // The top 40 rows of the face, 471 x 40 = 18840 pixels, take the colour found in row 20 at the
    // middle column. That makes the picture differ from what the generator draws, so the override
    // cannot be mistaken for a painted face. The pixel copied lies inside the filled rows, which
    // does no harm as it is only overwritten with itself.
    std::fill_n(face.pixels.begin(), face.width * 40,
                face.pixels[20 * face.width + face.width / 2]);
    const std::filesystem::path overrides = folder.path() / "overrides";
    std::filesystem::create_directory(overrides);
    // The file's name is the id of the bitmap it replaces.
    write_bitmap_png(face, overrides / "4096.png");
    const std::filesystem::path section = folder.path() / "section";
    // Leak reports are turned off for the generator: in a build with AddressSanitizer they would
    // make it exit with an error though its output is good. Its error output is joined to its
    // output so that a failure below shows the reason.
    CommandResult generated =
        run_command("ASAN_OPTIONS=detect_leaks=0 " + quoted(KAV_ARTWORK_PATH) + " " +
                    quoted(KAV_MODULE_PATH) + " " + quoted(KAV_CATALOGUE_PATH) + " " +
                    quoted(overrides) + " " + quoted(section) + " 2>&1");
    ASSERT_EQ(generated.status, 0) << generated.output;
    const std::filesystem::path module = folder.path() / "KAV.gau";
    // objcopy puts the new contents into the bitmaps section and writes the result to another
    // file, so the module the other tests load is left as it was.
    CommandResult rebuilt =
        run_command(std::string(KAV_OBJCOPY) + " --update-section .kav_bitmaps=" + quoted(section) +
                    " " + quoted(KAV_MODULE_PATH) + " " + quoted(module) + " 2>&1");
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.output;
    const std::filesystem::path layout = folder.path() / "airspeed.panel";
    // The stream is a temporary and closes at the end of the statement, so the layout is wholly on
    // disk before the view below opens it.
    std::ofstream(layout) << "panel 471 470 #000000\ngauge KAVAirspeed 0 0\n";

    LiveView live({.module = module,
                   .program = KAV_BENCH_PATH,
                   .panel = layout,
                   .scenario = std::nullopt,
                   .simulation = std::make_unique<Simulator>(),
                   .paused = true});
    const HttpClient client = live.client();
    const std::string folder_path =
        "/bitmaps/" + live.state()["layout"]["bitmaps"].get<std::string>() + "/";
    const HttpReply carried = client.get(folder_path + "4096.png");
    // Painting would put the generated drawing in the artist's place, so even at a scale the
    // carried bytes come back, marked "no". The needle has no override and is painted: 720 by 152
    // at twice its size of 360 by 76.
    const HttpReply asked = client.get(folder_path + "4096.png?scale=2");
    EXPECT_EQ(asked.status, 200);
    EXPECT_EQ(asked.header("X-Painted"), "no");
    EXPECT_EQ(asked.body, carried.body) << "the override as carried, for the page to scale";
    const HttpReply needle = client.get(folder_path + "4101.png?scale=2");
    EXPECT_EQ(needle.header("X-Painted"), "yes");
    EXPECT_EQ(png_size(needle.body), std::pair(720u, 152u));
}

// The page does the lighting itself from three things: the night model in the layout, the lamp
// each gauge's pictures and texts hang on, and the lamps' levels. The levels come in a tick as
// "lt" only when they change, and the test follows that from lights off, through a dimmer turned,
// to its release.
TEST(ServeLights, TheLampsGoToThePageWithTheNightsModelAndInTheStreamWhenADimmerTurns) {
    LiveSettings settings = default_panel(true);
    settings.night = true;
    LiveView live(std::move(settings));
    const json before = live.state();
    const json& layout = before["layout"];
    EXPECT_EQ(layout["lighting"]["start"], "night");
    const json& model = layout["lighting"]["model"];
    EXPECT_EQ(model["ambient"], night_model.ambient);
    EXPECT_EQ(model["lamp"], json(night_model.lamp));
    EXPECT_EQ(model["marking_from"], night_model.marking_from);
    EXPECT_EQ(model["marking_to"], night_model.marking_to);
    EXPECT_EQ(layout["painting"]["beyond"], painted_beyond);
    struct Lit {
        std::string gauge;
        json lamps;
    };
    // A null lamp means that dimmer light does not fall on the text: the radio's digits and the
    // strip's text are lit by neither lamp, while their pictures follow the panel's.
    const Lit lit[] = {
        {"KAVAirspeed", {{"pictures", "instruments"}, {"text", "instruments"}}},
        {"HSI", {{"pictures", "instruments"}, {"text", "instruments"}}},
        {"KAVRadioNav1", {{"pictures", "panel"}, {"text", nullptr}}},
        {"KAVSwitches", {{"pictures", "panel"}, {"text", nullptr}}},
    };
    for (const Lit& each : lit) {
        EXPECT_EQ(layout["gauges"][entry_of(layout, each.gauge)]["lamps"], each.lamps)
            << each.gauge;
    }
    EXPECT_EQ(before["lights"], json({{"instruments", 0}, {"panel", 0}})) << "lights off in cruise";

    StreamReader stream(live);
    stream.at_least(1);
    uint64_t update = before["n"];
    // The instrument lights on: both dimmers stand at a fifth as the module
    // starts.
    std::size_t read = stream.size();
    ASSERT_EQ(live.post("/api/tokens", {{"token", 10}, {"value", 1}}), 202);
    live.step(1);
    std::vector<json> ticks = stream.ticks_until(read, ++update);
    auto lamps = [](const std::vector<json>& ticks) {
        std::vector<json> sent;
        for (const json& tick : ticks) {
            if (tick.contains("lt")) {
                sent.push_back(tick["lt"]);
            }
        }
        return sent;
    };
    EXPECT_EQ(lamps(ticks), std::vector<json>{json({{"instruments", 0.2}, {"panel", 0.2}})});

    // DIMMER INSTR turned up while held: the instruments' lamps rise with each
    // step of the knob, the panel's stay.
    const json strip = layout["gauges"][entry_of(layout, "KAVSwitches")];
    read = stream.size();
    ASSERT_EQ(live.post("/api/mouse", LiveView::panel_point(strip, 152, 100)), 202);
    // The sleeps are in real time because a held knob repeats by the viewer's clock, while the
    // loop is paused and shows the turns only at each step. Four rounds hold the knob for at least
    // 0.8 s. With the step after the release that makes five updates, hence the 5 added below.
    for (int steps = 0; steps < 4; ++steps) {
        std::this_thread::sleep_for(200ms);
        live.step(1);
    }
    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    // The repeats made since the last step show at the next update.
    live.step(1);
    update += 5;
    double level = 0.2;
    const std::vector<json> raised = lamps(stream.ticks_until(read, update));
    // Levels must rise strictly from 0.2, since a tick carries them only when they differ from the
    // last sent; an equal level here would mean lamps sent for nothing. How far each rises is left
    // open, as it depends on how many repeats fall between two steps.
    for (const json& lights : raised) {
        EXPECT_GT(lights["instruments"].get<double>(), level) << lights.dump();
        EXPECT_EQ(lights["panel"], 0.2);
        level = lights["instruments"];
    }
    EXPECT_GE(raised.size(), 2u) << "the press, then the repeats of 0.4 s and after";
    EXPECT_EQ(live.state()["lights"]["instruments"], level);

    // Released, the lamps hold, and no tick carries them again.
    read = stream.size();
    live.step(2);
    update += 2;
    ticks = stream.ticks_until(read, update);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(lamps(ticks), std::vector<json>{});
}

// A dimmer is the switch strip's module state: turned up, it stays where it
// stands when the layout changes and reloads alone.
TEST(ServeLights, TheDimmersStayWhereTheyStandWhenTheLayoutReloads) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "strip.panel";
    std::ofstream(file) << "panel 1100 400 #2B2F33\ngauge KAVSwitches 0 0\n";
    LiveSettings settings = default_panel(true);
    settings.panel = file;
    LiveView live(std::move(settings));
    ASSERT_EQ(live.post("/api/tokens", {{"token", 10}, {"value", 1}}), 202);
    live.step(1);
    const json strip = live.state()["layout"]["gauges"][0];
    ASSERT_EQ(live.post("/api/mouse", LiveView::panel_point(strip, 152, 100)), 202); // DIMMER INSTR
    live.step(4);
    ASSERT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    const json turned = live.step(1)["lights"];
    EXPECT_GT(turned["instruments"].get<double>(), 0.2) << "above the fifth it starts at";

    {
        // Renaming within one folder replaces the file in one move, so the watcher sees either the
        // old layout or the whole new one and never a half-written line.
        const std::filesystem::path written = file.string() + ".new";
        std::ofstream(written) << "panel 1100 400 #2B2F33\ngauge KAVSwitches 20 200\n";
        std::filesystem::rename(written, file);
    }
    // The generation is 1 after the first load and goes up with each reload taken, so waiting for
    // 2 is waiting for this one.
    const json moved =
        live.state_when([](const json& now) { return now["layout"]["generation"] == 2; });
    EXPECT_EQ(moved["layout"]["gauges"][0]["y"], 200);
    EXPECT_EQ(moved["status"]["reload"]["message"],
              "reloaded strip.panel, the layout alone (" +
                  std::filesystem::path(KAV_MODULE_PATH).filename().string() +
                  " and its state kept)");
    // One more update is made before comparing, so that the levels are those the reloaded panel
    // works out and not the ones last sent before it.
    EXPECT_EQ(live.step(1)["lights"], turned);
}

// --speed 10: ten updates a tick, each 1/18 s of the panel's clock, so the
// clock runs about ten times as fast as the wall's.
TEST(ServeSpeed, TheClockAndTheFlightRunNTimesFaster) {
    LiveSettings settings = default_panel(false);
    settings.speed = 10;
    LiveView live(std::move(settings));
    // The first second of the panel's clock is let pass before timing starts, so that the cost of
    // starting up is not measured.
    const json first = live.state_when([](const json& now) { return now["n"] > 18; });
    const auto wall_start = std::chrono::steady_clock::now();
    // At 18 updates a second, 180 more are 10 s of the panel's clock, which take about 1 s of real
    // time at tenfold speed. The check below asks only for a ratio over 5, leaving half of the
    // pace for a slow machine.
    const json later = live.state_when(
        [&](const json& now) { return now["n"].get<double>() > first["n"].get<double>() + 180; });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double clock = later["t"].get<double>() - first["t"].get<double>();
    EXPECT_NEAR(later["t"].get<double>(), later["n"].get<double>() / 18.0, 1.0 / 18);
    EXPECT_GT(clock / wall, 5.0) << "at ten times the pace, less a slow machine's share";
}

// The first view must stay alive through the check, since it is what holds the port. The second
// server fails in its constructor, so a user who starts serve twice is told at once and not left
// with a server no one can reach.
TEST(ServeServer, RefusesAPortAlreadyServed) {
    LiveView first(default_panel(true));
    LiveHub hub;
    EXPECT_THROW(LiveServer(hub, {.port = first.server.port()}), BenchError);
}

// A folder holding a copy of the probe module and a layout of it, served.
class ServeReloadTest : public ::testing::Test {
  protected:
    // Members are initialised in the order they are declared, and the two paths are made from
    // `folder`, so it has to stand first. Being first it is also destroyed last.
    TemporaryDirectory folder;
    std::filesystem::path module = folder.path() / "probe.gau";
    std::filesystem::path layout = folder.path() / "probe.panel";

    // Replaces a file the way a build does: written beside it, then renamed
    // over it.
    static void replace(const std::filesystem::path& file, const std::string& bytes) {
        const std::filesystem::path written = file.string() + ".new";
        // The temporary stream closes at the end of this statement, so all the bytes are written
        // before the rename makes them visible.
        std::ofstream(written, std::ios::binary) << bytes;
        std::filesystem::rename(written, file);
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The lines the session had for the terminal.
    std::mutex told_mutex;
    std::vector<std::string> told;
    std::size_t told_count() {
        std::lock_guard lock(told_mutex);
        return told.size();
    }

    // Both files are put in place before the view is made, as it loads them while starting. The
    // report callback keeps `this`, so the view must not outlive the fixture; the tests hold it in
    // a local variable, which goes first.
    std::unique_ptr<LiveView> serve() {
        replace(module, read(KAV_HOST_PROBE_PATH));
        replace(layout, "panel 471 470 #000000\ngauge Probe 0 0\n");
        return std::make_unique<LiveView>(LiveSettings{.module = module,
                                                       .program = KAV_BENCH_PATH,
                                                       .panel = layout,
                                                       .scenario = std::nullopt,
                                                       .simulation = std::make_unique<Simulator>(),
                                                       .paused = true,
                                                       .report = [this](const std::string& line) {
                                                           std::lock_guard lock(told_mutex);
                                                           told.push_back(line);
                                                       }});
    }

    // The value of the last logged event `id`, after a click at a point of
    // the probe (drawn at its native size, so panel and gauge pixels agree).
    static json click(const LiveView& live, int x, int y, const std::string& id) {
        // The log's length is taken before the press and waited on afterwards, so the event read
        // is one this click made and not an older one with the same id. The helper suits only
        // points whose rectangle sends a single event per press, since just the last one is
        // checked.
        const std::size_t logged = live.state()["events"].size();
        EXPECT_EQ(live.post("/api/mouse", {{"action", "press"}, {"x", x}, {"y", y}}), 202);
        EXPECT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
        const json now =
            live.state_when([&](const json& state) { return state["events"].size() > logged; });
        const json& last = now["events"].back();
        EXPECT_EQ(last["id"], id);
        return last["v"];
    }

    // It counts the loads that took effect: a refused reload leaves it alone, so a test can wait
    // for a number to know that its own change has arrived.
    static uint64_t generation(const json& state) { return state["layout"]["generation"]; }
};

// The two probe builds answer the click at (100, 350) with different ids, 0x22222 and 0x33333,
// which shows whose code is running. The click at (100, 150) sends a count kept in the module's
// memory, which shows whether that memory is new: 1, 2, and 1 again after the rebuilt module is
// loaded. Tokens belong to the panel's host, so token 9002 keeps its 42.
TEST_F(ServeReloadTest, ARebuiltModuleReplacesTheRunningOneAndKeepsTheTokens) {
    std::unique_ptr<LiveView> live = serve();
    EXPECT_EQ(click(*live, 100, 350, "0x22222"), 0);
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 1);
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 2) << "the module counts the presses";
    ASSERT_EQ(live->post("/api/tokens", {{"token", 9002}, {"value", 42}}), 202);
    // The token is waited for before the module is replaced, so that the check after the reload is
    // of a value that had really been set.
    live->state_when([](const json& now) { return now["tokens"].contains("9002"); });

    replace(module, read(KAV_HOST_PROBE_REBUILT_PATH));
    const json reloaded = live->state_when([](const json& now) { return generation(now) == 2; });
    EXPECT_TRUE(reloaded["status"]["reload"]["ok"].get<bool>());
    EXPECT_EQ(reloaded["tokens"]["9002"], 42.0) << "the tokens outlive the module";
    EXPECT_EQ(click(*live, 100, 350, "0x33333"), 0) << "the rebuilt code runs";
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 1)
        << "in a fresh load, with its state at its start";
}

// A changed layout alone reloads the layout alone: the module's state (the
// probe's count of presses) goes on where it was, and the status says so.
TEST_F(ServeReloadTest, AChangedLayoutReloadsTheLayoutAloneAndKeepsTheModulesState) {
    std::unique_ptr<LiveView> live = serve();
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 1);
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 2);

    replace(layout, "panel 942 470 #000000\ngauge Probe 471 0\n");
    const json moved = live->state_when([](const json& now) { return generation(now) == 2; });
    EXPECT_EQ(moved["status"]["reload"],
              json({{"ok", true},
                    {"message", "reloaded probe.panel, the layout alone (probe.gau and its "
                                "state kept)"}}));
    EXPECT_EQ(moved["layout"]["gauges"][0]["x"], 471);
    // The probe now starts at x = 471, so its point 100 is at 571 on the panel. The count goes on
    // to 3, where a fresh load would have said 1.
    EXPECT_EQ(click(*live, 571, 150, "0x11111"), 3) << "the module's state is kept";
    {
        std::lock_guard lock(told_mutex);
        EXPECT_EQ(told.back(), moved["status"]["reload"]["message"]);
    }

    // A layout the parser refuses leaves the panel as it was.
    replace(layout, "panel 942 470 #000000\ngauge Probe 700 0\n");
    const json refused =
        live->state_when([](const json& now) { return !now["status"]["reload"]["ok"]; });
    EXPECT_EQ(generation(refused), 2u);
    EXPECT_EQ(click(*live, 571, 150, "0x11111"), 4);
    replace(layout, "panel 942 470 #000000\ngauge Probe 0 0\n");
    live->state_when([](const json& now) { return generation(now) == 3; });

    // A rebuilt module reloads both, the module's state at its start.
    replace(module, read(KAV_HOST_PROBE_REBUILT_PATH));
    const json both = live->state_when([](const json& now) { return generation(now) == 4; });
    EXPECT_EQ(both["status"]["reload"]["message"], "reloaded probe.gau and probe.panel");
    EXPECT_EQ(click(*live, 100, 150, "0x11111"), 1);
}

// Each bad file in turn is reported in the status while the panel before it runs on, and a good
// file afterwards is taken without a restart. The server loads a copy of the module, so the
// message must be turned back to the path the user knows.
TEST_F(ServeReloadTest, ABrokenModuleIsReportedAndTheLastGoodOneKeepsRunning) {
    std::unique_ptr<LiveView> live = serve();
    replace(module, "not a library at all");
    const json broken =
        live->state_when([](const json& now) { return !now["status"]["reload"]["ok"]; });
    const std::string message = broken["status"]["reload"]["message"];
    EXPECT_NE(message.find(module.string()), std::string::npos) << message;
    EXPECT_EQ(message.find("kavbench-serve"), std::string::npos) << "names the file, not its copy";
    EXPECT_EQ(generation(broken), 1u);
    live->step(2);
    EXPECT_EQ(click(*live, 100, 350, "0x22222"), 0) << "the old module still answers";

    // A layout naming a gauge the module lacks is no better.
    replace(module, read(KAV_HOST_PROBE_REBUILT_PATH));
    live->state_when([](const json& now) { return generation(now) == 2; });
    replace(layout, "panel 471 470 #000000\ngauge KAVAirspeed 0 0\n");
    const json bad_layout =
        live->state_when([](const json& now) { return !now["status"]["reload"]["ok"]; });
    EXPECT_NE(
        bad_layout["status"]["reload"]["message"].get<std::string>().find(layout.string() + ":2"),
        std::string::npos);
    // Its message quotes the name escaped, so that a byte that is not UTF-8
    // never reaches the page's JSON raw.
    replace(layout, "panel 471 470 #000000\ngauge Pro\xFF"
                    "be 0 0\n");
    // The reload before this one failed too, so "ok" is already false and only the message's text
    // can show that the new layout has been tried. In the layout's literal the break after \xFF is
    // needed, because a hex escape takes every hex digit that follows and both b and e are such
    // digits. Here the raw string holds the escape as plain characters.
    live->state_when([](const json& now) {
        return now["status"]["reload"]["message"].get<std::string>().find(
                   R"(unknown gauge "Pro\xFFbe")") != std::string::npos;
    });
    // Two probes of 471 side by side fill the 942 exactly, so this layout is taken and clears the
    // error.
    replace(layout, "panel 942 470 #000000\ngauge Probe 0 0\ngauge Probe 471 0\n");
    const json two = live->state_when([](const json& now) { return generation(now) == 3; });
    EXPECT_EQ(two["layout"]["gauges"].size(), 2u);
    EXPECT_TRUE(two["status"]["reload"]["ok"].get<bool>());
}

// A copy of the ELF library `bytes` whose program header for the dynamic
// section points far past the file's end: the system's loader reads it there
// and faults.
std::string with_dynamic_section_outside(std::string bytes) {
    // The headers are copied out and back with memcpy because a string's bytes carry no promise of
    // the alignment the ELF structures need. `bytes` is the function's own copy and must hold a
    // whole 64-bit ELF file; the offsets in its headers are used without a check.
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (std::size_t index = 0; index < header.e_phnum; ++index) {
        // Entry `index` starts at the table's offset plus that many entry sizes, both as the file
        // states them: with a table at 64 and entries of 56 bytes, entry 2 is at 176.
        const std::size_t at = header.e_phoff + index * header.e_phentsize;
        Elf64_Phdr program;
        std::memcpy(&program, bytes.data() + at, sizeof program);
        if (program.p_type == PT_DYNAMIC) {
            program.p_offset = program.p_vaddr = 0x7fffffff0000;
            std::memcpy(bytes.data() + at, &program, sizeof program);
        }
    }
    return bytes;
}

// A module that would kill the process loading it, dropped onto the watched
// path, is tried in a child process first and refused: the server runs on
// with the module before, and says why on the page and the terminal.
TEST_F(ServeReloadTest, AModuleThatCrashesWhenLoadedIsRefusedAndTheServerRunsOn) {
    std::unique_ptr<LiveView> live = serve();
    struct Case {
        std::string what;
        std::string bytes;
        std::string why; // part of the reason given
    };
    // What a loader does with the first file differs, so its reason is left open and only the
    // start of the message is checked. The second loads well and dies in its first update, which
    // shows that the trial runs the module and does not merely open it.
    const Case cases[] = {
        {"a dynamic section outside the file",
         with_dynamic_section_outside(read(KAV_HOST_PROBE_PATH)), ""},
        {"a crash in its first update", read(KAV_HOST_PROBE_CRASHING_PATH),
         "tried in a child process, it "},
    };
    for (const Case& each : cases) {
        const std::size_t lines = told_count();
        replace(module, each.bytes);
        // The status cannot be waited on here: after the first case "ok" is already false, and the
        // second would seem done before it began. A new line for the terminal marks each attempt,
        // so the loop waits for that, with a deadline so that a lost report fails the checks below
        // instead of hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (told_count() == lines && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        const json refused = live->state();
        const json& reload = refused["status"]["reload"];
        EXPECT_FALSE(reload["ok"].get<bool>()) << each.what;
        const std::string message = reload["message"];
        EXPECT_NE(message.find("cannot load module " + module.string() + ": " + each.why),
                  std::string::npos)
            << each.what << ": " << message;
        EXPECT_EQ(generation(refused), 1u) << each.what;
        EXPECT_EQ(click(*live, 100, 350, "0x22222"), 0) << each.what << ": the old module answers";
        // The lock is taken last in the round, after the click, and let go at the end of it, so
        // the callback is not kept waiting while the server is still being asked for things.
        std::lock_guard lock(told_mutex);
        ASSERT_EQ(told.size(), lines + 1) << each.what;
        EXPECT_EQ(told.back(), "not reloaded: " + message + "; the panel loaded before runs on");
    }
    replace(module, read(KAV_HOST_PROBE_REBUILT_PATH));
    live->state_when([](const json& now) { return generation(now) == 2; });
    EXPECT_EQ(click(*live, 100, 350, "0x33333"), 0) << "a sound build after them is taken";
}

// A module's text is its own bytes: one that is not UTF-8 reaches the page as
// U+FFFD, and the panel runs on.
// The module's switches start afresh in a reload, and so do the simulator's:
// after BAT off, the key at OFF and the DME at N2, a reload shows BAT on with
// the radios lit, START runs the engine, and the DME follows NAV 1 again.
TEST_F(ServeTest, AReloadBringsTheSimulatorsSwitchesBackWithTheModules) {
    const json layout = live.state()["layout"];
    const std::size_t switches = entry_of(layout, "KAVSwitches");
    // This is the position of the battery switch's lever in the strip's element chain; its view's
    // "i" is the picture shown, 0 for off and 1 for on.
    constexpr std::size_t battery_lever = 12;
    live.click(layout, "KAVSwitches", 1038, 70); // BAT
    live.step(2);
    live.click(layout, "KAVSwitches", 677, 72); // key OFF
    live.step(2);
    live.click(layout, "KAVDME", 242, 114); // N2
    // Ninety updates are five seconds of the panel's clock, time for the engine to run down to 0
    // after the key is turned off.
    json before = live.step(18 * 5);
    EXPECT_EQ(before["views"][switches][battery_lever]["i"], 0);
    EXPECT_EQ(before["tokens"]["avionics_master"], 0.0);
    EXPECT_EQ(before["tokens"]["engine_rpm"], 0.0);

    EXPECT_EQ(live.post("/api/reload", json::object()), 202);
    live.state_when([](const json& now) { return now["layout"]["generation"] == 2; });
    // After the reload the module's levers and the simulator's switches must agree. If the
    // simulator kept its own, the lever would show on while the bus was dead, and the next click
    // would set the two apart for good.
    const json after = live.step(2);
    EXPECT_EQ(after["views"][switches][battery_lever]["i"], 1);
    EXPECT_EQ(after["tokens"]["avionics_master"], 1.0) << "BAT shows on: the bus is on";
    EXPECT_EQ(after["tokens"]["nav1_signal"].get<double>() > 255, true);
    EXPECT_EQ(after["tokens"]["engine_rpm"], 0.0) << "the key at BOTH does not start it";
    // The layout passed is the reloaded one, so the click is placed by what is on the panel now.
    live.click(after["layout"], "KAVSwitches", 811, 82); // START
    const json running = live.step(18 * 5);
    EXPECT_GT(running["tokens"]["engine_rpm"].get<double>(), 2000.0);
    // The DME at N1 shows NAV 1's time to its station.
    const double nav1_minutes = running["tokens"]["dme1_distance"].get<double>() /
                                running["tokens"]["dme1_speed"].get<double>() * 60;
    EXPECT_NEAR(running["tokens"]["dme_time"].get<double>(), nav1_minutes, 0.05);
}

TEST(ServeModule, ATextThatIsNotUtf8ReachesThePageWithAReplacementCharacter) {
    TemporaryDirectory folder;
    const std::filesystem::path layout = folder.path() / "broken.panel";
    std::ofstream(layout) << "panel 471 470 #000000\ngauge Broken 0 0\n";
    LiveView live(
        LiveSettings{.module = std::string(KAV_FIXTURE_DIR) + "/libfixture_broken_text_not_utf8.so",
                     .program = KAV_BENCH_PATH,
                     .panel = layout,
                     .scenario = std::nullopt,
                     .simulation = std::make_unique<Simulator>(),
                     .paused = true});
    // JSON text is UTF-8, and nlohmann::json refuses other bytes in parsing and dumping alike, so
    // one raw byte from a gauge would cost the page the whole state. The text is checked as first
    // loaded and again after two updates, since each update reads it from the module anew.
    EXPECT_EQ(texts(live.state(), 0), std::vector<std::string>{"118.9\uFFFD"});
    live.step(2);
    EXPECT_EQ(texts(live.state(), 0), std::vector<std::string>{"118.9\uFFFD"});
}

// The live view picks the rectangle under a press as the host does: one whose
// far edges lie past 32 bits takes the presses inside it.
TEST(ServeModule, ARectangleReachingPastThirtyTwoBitsTakesThePressesInsideIt) {
    TemporaryDirectory folder;
    const std::filesystem::path layout = folder.path() / "wide.panel";
    std::ofstream(layout) << "panel 471 470 #000000\ngauge Broken 0 0\n";
    LiveView live(LiveSettings{.module = std::string(KAV_FIXTURE_DIR) +
                                         "/libfixture_broken_wide_rectangle.so",
                               .program = KAV_BENCH_PATH,
                               .panel = layout,
                               .scenario = std::nullopt,
                               .simulation = std::make_unique<Simulator>(),
                               .paused = true});
    // The far edge is the near one plus the width; past 2^31 - 1 a signed 32-bit sum would wrap to
    // a negative number and the point would seem to lie beyond it. The halves show that a press
    // may fall between whole pixels, as it does on a panel drawn to scale.
    EXPECT_EQ(live.post("/api/mouse", {{"action", "press"}, {"x", 300.5}, {"y", 450.5}}), 202);
    EXPECT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    const json pressed =
        live.state_when([](const json& state) { return !events_named(state, "0x11111").empty(); });
    EXPECT_EQ(events_named(pressed, "0x11111").front()["v"], 1);
}

TEST(ServeScenario, PlaysAScenarioAtThePanelsPace) {
    TemporaryDirectory folder;
    const std::filesystem::path file = folder.path() / "tune.json";
    std::ofstream(file) << R"({"gauges": ["KAVRadioNav1"], "steps": [
        {"click": {"gauge": 0, "x": 872, "y": 111}},
        {"update": 18},
        {"dump": "tuned"},
        {"set": {"nav1_standby_frequency": "110.50"}}
    ]})";
    LiveView live({.module = KAV_MODULE_PATH,
                   .program = KAV_BENCH_PATH,
                   .panel = std::nullopt,
                   .scenario = load_scenario(file),
                   .simulation = std::make_unique<Simulator>(),
                   .paused = false});
    // The scenario may have begun a little before this clock is read, so 900 ms are asked for and
    // not the whole second that 18 updates take.
    const auto started = std::chrono::steady_clock::now();
    const json done =
        live.state_when([](const json& now) { return now["status"]["scenario"]["finished"]; });
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms) << "18 updates take a second";
    const std::vector<json> clicked = events_named(done, "nav1_fine_up");
    ASSERT_EQ(clicked.size(), 1u);
    // An event the scenario's click caused is marked "scenario" in place of the gauge's entry, so
    // the log tells it from a viewer's press.
    EXPECT_EQ(clicked[0]["g"], "scenario");
    EXPECT_TRUE(std::ranges::any_of(done["events"], [](const json& row) {
        return row.value("note", "") == R"(dump "tuned")";
    }));
    // The click had moved the standby to 115.75; the "set" comes after it in the script, and its
    // value is the one that stands.
    EXPECT_EQ(done["tokens"]["nav1_standby_frequency"], "110.50");
}

// The loop is paused and stepped by hand, so each update's effect can be checked exactly. In all
// there are 21: nine for the ramp, nine waiting for the clock to reach 1 s, and three for the rows
// of the recording. No simulator is given, so the tokens hold only what the script sets.
TEST(ServeScenario, RampsTimedStepsAndRecordingsTakeTheLoopsUpdates) {
    TemporaryDirectory folder;
    // The recording has a token's name in its first line and then one row for each update. It lies
    // beside the scenario, which names it without a folder.
    std::ofstream(folder.path() / "flight.csv") << "airspeed\n100\n110\n120\n";
    const std::filesystem::path file = folder.path() / "timeline.json";
    std::ofstream(file) << R"({"gauges": ["KAVAirspeed"], "simulator": "passive", "steps": [
        {"ramp": {"token": "airspeed", "from": 0, "to": 90, "updates": 9}},
        {"at": 1.0, "set": {"altitude": 1234}},
        {"play": "flight.csv"}
    ]})";
    LiveView live({.module = KAV_MODULE_PATH,
                   .program = KAV_BENCH_PATH,
                   .panel = std::nullopt,
                   .scenario = load_scenario(file),
                   .simulation = nullptr,
                   .paused = true});
    auto tokens = [](const json& now) {
        return std::pair{now["tokens"]["airspeed"].get<double>(),
                         now["tokens"]["altitude"].get<double>()};
    };
    // From 0 to 90 in nine updates is 10 an update. The ramp's first update already shows 10 and
    // not 0, so the ninth lands on 90.
    EXPECT_EQ(tokens(live.step(1)).first, 10) << "the ramp's first update";
    EXPECT_EQ(tokens(live.step(8)).first, 90) << "the ramp's last update";
    const json waiting = live.step(9);
    EXPECT_NE(tokens(waiting).second, 1234) << "the clock reads 0.5 to 1.0 s: the step waits";
    EXPECT_EQ(tokens(waiting).first, 90);
    // The ramp's 9 updates and the 9 waited make 18, which is 1.0 s. The "set" takes no update of
    // its own, so the altitude and the recording's first row arrive in the same one.
    EXPECT_EQ(tokens(live.step(1)), std::pair(100.0, 1234.0)) << "at 1 s, then the first row";
    const json done = live.step(2);
    EXPECT_EQ(tokens(done).first, 120);
    EXPECT_TRUE(done["status"]["scenario"]["finished"].get<bool>());
}

// The interface for anything else: many tokens in one update, events by
// name or id through the same simulation, a UDP input, and a session
// recorded so that it replays headless to the same dumps.
TEST_F(ServeTest, ABatchOfTokensLandsInOneUpdate) {
    ASSERT_EQ(live.post("/api/loop", {{"action", "play"}}), 202);
    StreamReader stream(live);
    // The position is noted before the batch is sent, so the tick that carries it cannot be
    // missed; the reading below begins there.
    const std::size_t before = stream.at_least(1).size();
    const json batch = {{"tokens",
                         {{"airspeed", 123.25},
                          {"barometric_setting", 1020},
                          {"nav1_standby_frequency", "111.30"},
                          {"heading_bug", 42}}}};
    const HttpReply reply = live.client().post("/api/tokens", batch.dump());
    EXPECT_EQ(reply.status, 202);
    EXPECT_EQ(json::parse(reply.body), json::object());
    // The number is read after the reply, when the batch is already queued, so 18 updates more, a
    // second's worth, are ample for it to show. The test ends at the first tick with the airspeed,
    // and reaching the line after the loop means that none had it.
    const uint64_t now = live.state()["n"].get<uint64_t>();
    // The first tick that shows one of them shows them all.
    for (const json& tick : stream.ticks_until(before, now + 18)) {
        if (tick.contains("tk") && tick["tk"].contains("airspeed")) {
            EXPECT_EQ(tick["tk"]["airspeed"], 123.25);
            EXPECT_EQ(tick["tk"]["barometric_setting"], 1020.0);
            EXPECT_EQ(tick["tk"]["nav1_standby_frequency"], "111.30");
            EXPECT_EQ(tick["tk"]["heading_bug"], 42.0);
            return;
        }
    }
    ADD_FAILURE() << "no tick showed the tokens";
}

// A batch is checked as a whole before anything is queued. The row with a good airspeed and a bad
// transponder code shows it: the airspeed of 100 must not be set although it stands first. A batch
// marked as a feed may set what the simulator would otherwise work out itself.
TEST_F(ServeTest, TokenBatchesAreRefusedWhole) {
    struct Case {
        json body;
        int status;
        std::string says; // part of the warning or the refusal
    };
    const Case cases[] = {
        {{{"tokens", {{"dme1_distance", 3}, {"9999", 1}}}},
         202,
         "dme1_distance is the simulator's"},
        {{{"tokens", {{"dme1_distance", 3}}}, {"feed", true}}, 202, ""},
        {{{"tokens", {{"airspeed", 100}, {"transponder_code", "1280"}}}},
         400,
         "the token transponder_code: \"1280\" is not a transponder code"},
        {{{"tokens", {{"no_such_token", 1}}}}, 400, "is not a number nor a token's name"},
        {{{"tokens", json::object()}}, 400, "expected {\"tokens\""},
        {{{"tokens", {{"airspeed", 1}}}, {"token", "altitude"}}, 400, "expected {\"tokens\""},
        {{{"tokens", {{"airspeed", 1}}}, {"feed", "yes"}}, 400, "feed is true or false"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.body.dump());
        const HttpReply reply = live.client().post("/api/tokens", each.body.dump());
        EXPECT_EQ(reply.status, each.status) << reply.body;
        // An accepted batch answers with JSON whose warning is optional, a refused one with the
        // reason as plain text, so the two are read differently before the same search.
        EXPECT_THAT(each.status == 202 ? json::parse(reply.body).value("warning", std::string())
                                       : reply.body,
                    ::testing::HasSubstr(each.says));
    }
    const json state = live.step(1);
    EXPECT_NE(state["tokens"]["airspeed"], 100) << "a refused batch sets nothing";
}

TEST_F(ServeTest, EventsByNameOrIdReachTheSimulation) {
    const json before = live.step(1);
    ASSERT_EQ(before["tokens"]["nav1_standby_frequency"], "115.70");
    EXPECT_EQ(live.post("/api/events", {{"event", "nav1_fine_up"}, {"value", 1}}), 202);
    EXPECT_EQ(
        live.post("/api/events", {{"events", {{{"event", "0x1038E"}}, {{"event", "nav1_swap"}}}}}),
        202);
    // The frequency is written in the digits of a hex number without its leading 1: 0x1355 reads
    // as 1355 and means 113.55.
    EXPECT_EQ(live.post("/api/events", {{"event", "nav2_set_standby"}, {"value", "0x1355"}}), 202);
    const json after = live.step(1);
    EXPECT_EQ(after["tokens"]["nav1_active_frequency"], "115.80");
    EXPECT_EQ(after["tokens"]["nav1_standby_frequency"], "112.80");
    EXPECT_EQ(after["tokens"]["nav2_standby_frequency"], "113.55");
    // In the event log as sent from outside, named, and known to the simulator.
    const std::vector<json> sent = events_named(after, "nav1_swap");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front()["g"], "api");
    EXPECT_EQ(sent.front()["known"], true);
    // The last row hides its unknown key inside an event of a list, so the entries of a list are
    // checked as strictly as a single event.
    const std::pair<json, const char*> refused[] = {
        {{{"event", "nav1_fine_sideways"}}, "is no event's name nor an id"},
        {{{"event", "nav1_fine_up"}, {"value", 1.5}}, "is not a whole number of 32 bits"},
        {{{"event", "nav1_fine_up"}, {"speed", 1}}, "unknown key"},
        {{{"events", json::array()}}, "1 to 256 of them"},
        {{{"events", {{{"event", "nav1_swap"}, {"x", 1}}}}}, "unknown key"},
    };
    for (const auto& [body, says] : refused) {
        const HttpReply reply = live.client().post("/api/events", body.dump());
        EXPECT_EQ(reply.status, 400) << body.dump();
        EXPECT_THAT(reply.body, ::testing::HasSubstr(says));
    }
}

// The lines come with and without a newline, a name or an id alone sending an event and name=value
// either sending one or setting a token, as the name decides. The two bad lines must not stop the
// good ones. The port is asked of the session, since the settings here name none.
TEST(ServeInput, LinesOnUdpSetTokensAndSendEvents) {
    LiveView live({.module = KAV_MODULE_PATH,
                   .program = KAV_BENCH_PATH,
                   .panel = std::nullopt,
                   .scenario = std::nullopt,
                   .simulation = std::make_unique<Simulator>(),
                   .paused = true,
                   .input = LiveSettings::Input{}});
    const uint16_t port = live.session.input_port();
    ASSERT_NE(port, 0);
    boost::asio::io_context context;
    boost::asio::ip::udp::socket socket(context, boost::asio::ip::udp::v4());
    const boost::asio::ip::udp::endpoint to(boost::asio::ip::make_address("127.0.0.1"), port);
    for (const char* line : {"nav1_fine_up\n", "0x10390", "pitch=7.5", "nav2_set_standby=0x1355",
                             "transponder_code=1280", "no_such_thing"}) {
        // A datagram carries no closing zero byte, only the text. The string is a temporary, which
        // is enough because send_to returns after the system has taken the bytes.
        socket.send_to(boost::asio::buffer(std::string(line)), to);
    }
    // UDP gives no answer to wait for, so a short sleep lets the lines arrive before the steps
    // that apply them.
    std::this_thread::sleep_for(50ms);
    const json state = live.step(2);
    // The fine step made the standby 115.75 and the swap, sent by its id, then made it active, so
    // the two datagrams were applied in the order sent.
    EXPECT_EQ(state["tokens"]["nav1_active_frequency"], "115.75");
    EXPECT_EQ(state["tokens"]["nav2_standby_frequency"], "113.55");
    // A token on the input is a feed's: the simulator leaves the pitch be.
    EXPECT_EQ(state["tokens"]["pitch"], 7.5);
    EXPECT_EQ(events_named(state, "nav1_swap").front()["g"], "api");
    const json input = state["status"]["input"];
    // Both refused lines are counted, but only the latest reason is kept, here for the last line
    // sent.
    EXPECT_EQ(input["refused"], 2);
    EXPECT_THAT(input["refusal"].get<std::string>(), ::testing::HasSubstr("\"no_such_thing\""));
}

// A scripted session recorded by the live view replays headless, passive,
// to the dumps a run of the same script gives: module state (the
// transponder's mode knob, the DME's selector) follows the recorded actions,
// and a timed hold's repeats are recorded as the hold ticks they come to.
TEST(ServeRecord, ARecordedSessionReplaysToTheSameDumps) {
    TemporaryDirectory folder;
    const std::filesystem::path script = folder.path() / "script.json";
    std::ofstream(script) << R"({"panel": "default", "steps": [
        {"click": {"panel": [1570, 618]}},
        {"update": 9},
        {"press": {"panel": [1163, 289]}},
        {"hold": {"seconds": 1}},
        {"update": 20},
        {"release": {}},
        {"set": {"throttle": 0.8}},
        {"fly": {"heading": 300, "altitude": 4700, "seconds": 3}},
        {"click": {"panel": [1706, 762]}},
        {"click": {"panel": [1928, 435]}},
        {"update": 18},
        {"dump": {"label": "end", "tokens": true}}
    ]})";
    const Scenario scenario = load_scenario(script);
    // The numbers follow the script's steps: 9, then 18 for the hold of one second, 20, 54 for
    // three seconds of flight, and 18, in all 119. A change to the script needs the same change
    // here, which updates_left being 0 confirms.
    const int updates = 9 + 18 + 20 + 54 + 18;
    {
        // The block ends the live view before the recording is read, so its files are complete and
        // closed by then.
        LiveView recording({.module = KAV_MODULE_PATH,
                            .program = KAV_BENCH_PATH,
                            .panel = std::nullopt,
                            .scenario = scenario,
                            .simulation = std::make_unique<Simulator>(),
                            .paused = true,
                            .record = folder.path() / "session.csv"});
        const json done = recording.step(updates);
        EXPECT_EQ(done["status"]["scenario"]["updates_left"], 0);
        EXPECT_EQ(done["status"]["recording"], (folder.path() / "session.csv").string());
    }
    // Each run on a load of its own: module state lives as long as its load.
    const json played = [&] {
        ModuleLibrary library(KAV_MODULE_PATH);
        Simulator simulator;
        Panel panel(library, &simulator);
        const std::optional<PanelLayout> layout = scenario_layout(scenario, gauge_sizes(library));
        return run_scenario(scenario, panel, &simulator, {.state = StartState::cruise},
                            layout ? &*layout : nullptr)["dumps"]
            .back();
    }();
    const Scenario replay = load_scenario(folder.path() / "session.json");
    EXPECT_FALSE(replay.simulated);
    const json replayed = [&] {
        ModuleLibrary library(KAV_MODULE_PATH);
        Panel panel(library);
        const std::optional<PanelLayout> layout = scenario_layout(replay, gauge_sizes(library));
        return run_scenario(replay, panel, nullptr, {.state = StartState::cruise},
                            layout ? &*layout : nullptr)["dumps"]
            .back();
    }();
    // The two runs may reach the same time by different sums, so a tiny difference is allowed for;
    // gauges and events must match exactly.
    EXPECT_NEAR(replayed["time"].get<double>(), played["time"].get<double>(), 1e-9);
    EXPECT_EQ(replayed["gauges"], played["gauges"]);
    EXPECT_EQ(replayed["events"], played["events"]);
    for (const TokenInfo& info : token_dictionary()) {
        // A token the run never set reads 0, as the recording has it.
        if (played["tokens"].contains(info.name)) {
            EXPECT_EQ(replayed["tokens"][info.name], played["tokens"][info.name]) << info.name;
        }
    }
    // The events as the page logged them, beside the recording.
    std::ifstream events(folder.path() / "session.events.csv");
    std::string header;
    std::getline(events, header);
    EXPECT_EQ(header, "n,time,from,id,name,value,known");
}

// Two viewers holding two knobs at once are recorded pointer by pointer,
// their repeats as the hold ticks of the update they came before: the replay
// sends the events the live panel sent, in the same order. Taken as one
// pointer's, the second press would let go of the first knob and its repeats
// turn the second.
TEST(ServeRecord, TwoViewersHoldingKnobsAtOnceReplayAsTheyWereMade) {
    TemporaryDirectory folder;
    std::vector<std::string> sent;
    {
        LiveView live({.module = KAV_MODULE_PATH,
                       .program = KAV_BENCH_PATH,
                       .panel = std::nullopt,
                       .scenario = std::nullopt,
                       .simulation = nullptr,
                       .paused = true,
                       .record = folder.path() / "session.csv"});
        const json layout = live.state()["layout"];
        StreamReader first(live);
        StreamReader second(live);
        // The viewer's key is added to each command, so that the recording can keep the two
        // pointers apart.
        const auto mouse = [&](json command, const std::string& key) {
            command["viewer"] = key;
            EXPECT_EQ(live.post("/api/mouse", command), 202);
        };
        const json altimeter = layout["gauges"][entry_of(layout, "KAVAltimeter")];
        const json nav1 = layout["gauges"][entry_of(layout, "KAVRadioNav1")];
        mouse(LiveView::panel_point(altimeter, 67, 427), first.viewer_key());
        // The step puts an update between the two presses, so the recording has them at different
        // updates and their order is fixed.
        live.step(1);
        mouse(LiveView::panel_point(nav1, 872, 111), second.viewer_key());
        // The loop is paused, but holds repeat in real time, so the knobs send events of their own
        // while this waits. How many come varies from run to run, which is why the replay is
        // compared with what was sent and not with a fixed list.
        live.state_when([](const json& now) {
            return events_named(now, "barometric_setting_up").size() >= 3 &&
                   events_named(now, "nav1_fine_up").size() >= 3;
        });
        live.step(1);
        mouse({{"action", "release"}}, first.viewer_key());
        live.step(1);
        mouse({{"action", "release"}}, second.viewer_key());
        const json done = live.step(1);
        // The log is copied while the view is alive; the block's end then closes the recording
        // before it is replayed.
        for (const json& event : done["events"]) {
            sent.push_back(event["name"]);
        }
    }
    const Scenario replay = load_scenario(folder.path() / "session.json");
    ModuleLibrary library(KAV_MODULE_PATH);
    Panel panel(library);
    const std::optional<PanelLayout> replay_layout = scenario_layout(replay, gauge_sizes(library));
    const json replayed = run_scenario(replay, panel, nullptr, {.state = StartState::cruise},
                                       replay_layout ? &*replay_layout : nullptr)["dumps"]
                              .back();
    std::vector<std::string> made;
    for (const json& event : replayed["events"]) {
        made.push_back(event["name"]);
    }
    // Names in order are compared, so a repeat replayed to the wrong knob, or on the wrong side of
    // the other's, shows as a difference.
    EXPECT_EQ(made, sent);
}

// kavbench serve as a user runs it: the address on one line, then serving
// until SIGINT or SIGTERM, which stop it cleanly.
TEST(ServeCommand, PrintsItsAddressAndStopsCleanlyOnASignal) {
    for (int signal : {SIGINT, SIGTERM}) {
        TemporaryDirectory scratch;
        ServedProcess served(KAV_BENCH_PATH, {"serve", "--paused"}, scratch.path());
        EXPECT_TRUE(served.address().starts_with("http://127.0.0.1:")) << served.address();
        // The empty folder at the end proves something only because this shows it was not empty
        // while the server ran.
        EXPECT_FALSE(std::filesystem::is_empty(scratch.path())) << "the module's copy is there";
        EXPECT_EQ(HttpClient(served.port()).get("/").status, 200);
        const ServedProcess::Stop stop = served.stop(signal, patience);
        // A process that a signal kills has no exit status, so both parts are asked for: the
        // server must catch the signal, clean up and return 0 itself.
        EXPECT_TRUE(stop.exited && stop.status == 0) << "signal " << signal;
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the module's copy is gone";
    }
}

// Whatever it has queued and open (commands to the cap, reloads among them,
// viewers, slow connections, a painting), a signal stops it at once.
TEST(ServeCommand, StopsOnASignalWhateverIsQueuedAndOpen) {
    TemporaryDirectory scratch;
    ServedProcess served(KAV_BENCH_PATH, {"serve"}, scratch.path());
    const HttpClient client(served.port());
    const StreamCrowd viewers(served.port(), 50);
    ASSERT_TRUE(viewers.each_has(1, patience));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int connection = 0; connection < 50; ++connection) {
        slow.push_back(std::make_unique<RawConnection>(served.port()));
        // The request line without the blank line that ends the headers leaves the server waiting
        // for more on each of these connections.
        slow.back()->send("GET / HTTP/1.1\r\n");
    }
    // The digest differs from run to run, so it has to be asked for before a bitmap can be named.
    const std::string digest = json::parse(client.get("/api/layout").body)["bitmaps"];
    RawConnection painting(served.port());
    painting.send("GET /bitmaps/" + digest + "/8704.png?scale=7.9 HTTP/1.1\r\nHost: 127.0.0.1:" +
                  std::to_string(served.port()) + "\r\n\r\n");
    // Every third command is a reload, 100 of the 300, and the rest ask for 1080 updates, a minute
    // of the panel's clock each. Worked through before stopping, they would far outlast
    // `patience`. The replies are not checked, because past the queue's cap a 503 is as good an
    // answer as a 202.
    for (int command = 0; command < 300; ++command) {
        client.post(command % 3 == 0 ? "/api/reload" : "/api/loop",
                    command % 3 == 0 ? "{}" : R"({"action": "step", "count": 1080})");
    }
    const ServedProcess::Stop stop = served.stop(SIGINT, patience);
    EXPECT_TRUE(stop.exited && stop.status == 0);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "the module's copies are gone";
}

// A module that cannot be loaded at the start leaves nothing to go on serving, unlike one that
// fails in a reload, so the command ends with status 2 and a single line for the terminal.
TEST(ServeCommand, AModuleThatDoesNotLoadIsOneLineAndStatus2) {
    const CommandResult result = kavbench("--module /no/such/KAV.gau serve");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output,
              "kavbench: cannot load module /no/such/KAV.gau: No such file or directory\n");

    // One that crashes is tried in a child process first, which it kills.
    TemporaryDirectory folder;
    const std::filesystem::path layout = folder.path() / "probe.panel";
    std::ofstream(layout) << "panel 471 470 #000000\ngauge Probe 0 0\n";
    const CommandResult crashing = kavbench("--module " + quoted(KAV_HOST_PROBE_CRASHING_PATH) +
                                            " serve --panel " + quoted(layout));
    EXPECT_EQ(crashing.status, 2);
    EXPECT_TRUE(crashing.output.starts_with("kavbench: cannot load module " +
                                            std::string(KAV_HOST_PROBE_CRASHING_PATH) +
                                            ": tried in a child process, it "))
        << crashing.output;
    // Counting the line ends makes sure that nothing else, such as output of the child that
    // crashed, reaches the terminal beside the message.
    EXPECT_EQ(std::ranges::count(crashing.output, '\n'), 1) << crashing.output;
}

} // namespace
} // namespace kav::bench
