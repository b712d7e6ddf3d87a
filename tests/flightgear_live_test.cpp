// The live panel on a real FlightGear, flown by fly-flightgear as ./dev
// flightgear flies it: FlightGear's flight reaches the page, and a click on
// Nav1's fine knob retunes FlightGear's NAV 1. It takes FlightGear installed,
// half a minute and 2 GB of memory: ./dev test flightgear runs it (with
// KAV_FLIGHTGEAR=1); elsewhere it is skipped. The figures it measures are
// printed and recorded in the test's properties.
#include "command_support.h"

#include "bench/flightgear/flightgear_simulation.h"
#include "bench/host/error.h"
#include "bench/serve/live_server.h"
#include "bench/serve/live_session.h"
#include "tests/http/http_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Runs FlightGear in a child process, feeds its flight into a live session and watches the result
// over HTTP, as a browser would. The child writes a ready file and a capture of its lines into a
// temporary folder, and the test polls these, the server's state and FlightGear's own property
// interface. Flight data is checked first, then a mouse press and release are posted and followed
// to the panel, to FlightGear's property and back into its lines. The order in which the objects
// are declared matters, since they are torn down in reverse.
extern char** environ;

namespace kav::bench {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A port the system finds free, of each kind.
uint16_t free_port(bool tcp) {
    // Binding to port 0 lets the system choose. The probing socket closes on return, which leaves
    // the number free for the program that is to use it.
    boost::asio::io_context context;
    if (tcp) {
        boost::asio::ip::tcp::acceptor acceptor(context, {boost::asio::ip::tcp::v4(), 0});
        return acceptor.local_endpoint().port();
    }
    boost::asio::ip::udp::socket socket(context, {boost::asio::ip::udp::v4(), 0});
    return socket.local_endpoint().port();
}

// fly-flightgear in a process of its own, stopped (and FlightGear with it)
// when it goes.
class FlyingFlightGear {
  public:
    FlyingFlightGear(uint16_t udp, uint16_t props, const std::filesystem::path& folder)
        : ready_(folder / "ready"), capture_(folder / "lines.txt") {
        // Optional: without this variable the --home option is left out altogether.
        const char* home = std::getenv("KAV_FLIGHTGEAR_HOME");
        std::vector<std::string> words = {KAV_FLY_FLIGHTGEAR,
                                          "--udp",
                                          std::to_string(udp),
                                          "--props",
                                          std::to_string(props),
                                          "--ready",
                                          ready_.string(),
                                          "--capture",
                                          capture_.string(),
                                          "--log",
                                          (folder / "fgfs.log").string()};
        if (home != nullptr) {
            words.insert(words.end(), {"--home", home});
        }
        // These pointers lead into the strings of words, so words must be complete before they are
        // taken and must outlive the spawn call. Adding a word later could move the strings and
        // leave the pointers dangling.
        std::vector<char*> arguments;
        for (std::string& word : words) {
            arguments.push_back(word.data());
        }
        // The argument list has to end with a null pointer, which is how the new program finds its
        // end.
        arguments.push_back(nullptr);
        if (posix_spawn(&pid_, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
            // A throwing constructor means the destructor does not run, so no signal is sent with
            // pid_ still 0, which would address the test's whole process group.
            throw BenchError("cannot start fly-flightgear");
        }
    }
    // Asks the child to stop and then waits, without a time limit, until it has ended. Its files
    // are therefore no longer in use by it when the folder goes.
    ~FlyingFlightGear() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    FlyingFlightGear(const FlyingFlightGear&) = delete;
    FlyingFlightGear& operator=(const FlyingFlightGear&) = delete;

    bool ready() const { return std::filesystem::exists(ready_); }
    // With WNOHANG the call returns 0 while the child is still running. Once it has ended the call
    // gives its pid, and -1 after that; both read as not running.
    bool running() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

    // Whether the last whole line FlightGear sent gives `property` `value`.
    bool last_line_carries(std::string_view property, const std::string& value) const {
        std::ifstream file(capture_, std::ios::binary | std::ios::ate);
        const std::streamoff size = file.tellg();
        // Only the end of the growing capture is read. Twice the longest line leaves room for one
        // still being written and the whole one before it.
        const std::streamoff tail = std::min<std::streamoff>(size, 2 * flightgear::max_line_bytes);
        std::string text(static_cast<std::size_t>(tail), '\0');
        file.seekg(size - tail);
        file.read(text.data(), tail);
        // Text after the last newline is an unfinished line and is ignored. In "a\nb\nc" end is 3
        // and begin is 1, so the line taken is "b\n". With fewer than two newlines in the text
        // there is no answer yet and the result is false.
        const std::size_t end = text.rfind('\n');
        const std::size_t begin = text.rfind('\n', end == 0 ? 0 : end - 1);
        if (end == std::string::npos || begin == std::string::npos) {
            return false;
        }
        const flightgear::FeedLine line =
            flightgear::parse_feed_line(text.substr(begin + 1, end - begin));
        const std::span<const std::string> properties = flightgear::feed_properties();
        // A property's place in the feed list is also its place among the line's values. For an
        // unknown name the index is the length of the list.
        const auto index =
            static_cast<std::size_t>(std::ranges::find(properties, property) - properties.begin());
        // Numbers are compared instead of text, since the line and the property interface may
        // write the same frequency with different digits.
        return std::abs(line.values.at(index) - std::stod(value)) < 1e-6;
    }

  private:
    std::filesystem::path ready_;
    std::filesystem::path capture_;
    pid_t pid_ = 0;
};

// FlightGear's property interface, asked directly.
std::string flightgear_property(uint16_t port, const std::string& path) {
    // Each question opens its own connection. The data command comes first so that the reply is
    // the bare value, without a prompt around it.
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    const std::string ask = "data\r\nget " + path + "\r\n";
    boost::asio::write(socket, boost::asio::buffer(ask));
    boost::asio::streambuf reply;
    boost::asio::read_until(socket, reply, "\n");
    std::string value{std::istreambuf_iterator<char>(&reply), {}};
    // The buffer can hold more than the first line, so the value is cut at the first line ending.
    return value.substr(0, value.find_first_of("\r\n"));
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits up to `patience` for `done`, looking every 10 ms; the time it took,
// or a negative number when it never came.
template <class Done> double time_until(Done done, std::chrono::seconds patience) {
    // The condition is tested before the clock, so one that already holds returns almost at once.
    // The limit is looked at only between tests, so a slow condition can run past it.
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > patience) {
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
    return seconds_since(start);
}

TEST(FlightGearLive, TheLivePanelFliesFlightGearsFlightAndItsClicksRetuneFlightGear) {
    if (std::getenv("KAV_FLIGHTGEAR") == nullptr) {
        GTEST_SKIP() << "flies FlightGear: run by ./dev test flightgear (KAV_FLIGHTGEAR=1)";
    }
    // Declared before the child process, and so removed only after the child has been stopped.
    TemporaryDirectory folder;
    const uint16_t udp = free_port(false);
    const uint16_t props = free_port(true);
    const auto launched = Clock::now();
    FlyingFlightGear flightgear(udp, props, folder.path());

    // The session and the server both work on this hub, so it is declared before them and outlives
    // them.
    LiveHub hub;
    auto simulation =
        std::make_unique<FlightGearSimulation>(FlightGearOptions{.port = udp, .props = props});
    // The facts are taken from the simulation here because the next statement moves it into the
    // session and leaves this pointer empty.
    const ServerSettings facts = server_facts({}, simulation.get());
    LiveSession session(hub, {.module = KAV_MODULE_PATH,
                              .program = KAV_BENCH_PATH,
                              .panel = std::nullopt,
                              .scenario = std::nullopt,
                              .simulation = std::move(simulation)});
    LiveServer server(hub, facts);
    const HttpClient client(server.port());
    // Each call fetches a new snapshot, so two calls may show different moments. Any status but
    // 200 throws and ends the test.
    auto state = [&] {
        const HttpReply reply = client.get("/api/state");
        if (reply.status != 200) {
            throw BenchError("no state");
        }
        return json::parse(reply.body);
    };

    // The wait also ends when the child does, so a failed start is reported at once and not after
    // five minutes.
    const double start_up = time_until([&] { return flightgear.ready() || !flightgear.running(); },
                                       std::chrono::seconds(300));
    ASSERT_TRUE(flightgear.ready()) << "FlightGear did not fly; see its log";
    const double first_line = time_until(
        [&] { return state()["status"]["simulation"]["lines"]["arriving"] == true; }, 30s);
    ASSERT_GE(first_line, 0) << "no line from FlightGear";
    // Counted from before the child was started, so it includes the start-up wait.
    const double to_lines = seconds_since(launched);

    // FlightGear's flight on the panel: 3000 ft, about 100 knots, NAV 1 on Gamston.
    const json flying = state()["tokens"];
    EXPECT_NEAR(flying["altitude"].get<double>(), 3000, 300);
    EXPECT_NEAR(flying["airspeed"].get<double>(), 100, 30);
    EXPECT_EQ(flying["nav1_active_frequency"], "112.80");
    EXPECT_GT(flying["dme1_distance"].get<double>(), 5);
    EXPECT_EQ(state()["status"]["simulation"]["commands"]["connected"], true);

    // Nav1's fine knob, upper half, at its place on the default panel.
    const json layout = state()["layout"];
    // Stays null when no gauge of that name is found, which the assertion after the loop turns
    // into a clear failure.
    json nav1;
    for (const json& gauge : layout["gauges"]) {
        if (gauge["name"] == "KAVRadioNav1") {
            nav1 = gauge;
        }
    }
    ASSERT_FALSE(nav1.is_null());
    // The knob's place is given in the gauge's native size and has to be scaled to the size it has
    // in the layout. At half size 872.5 becomes 436.25, added to the gauge's own x.
    const double scale_x = nav1["width"].get<double>() / nav1["native"]["width"].get<double>();
    const double scale_y = nav1["height"].get<double>() / nav1["native"]["height"].get<double>();
    const json press = {{"action", "press"},
                        {"x", nav1["x"].get<double>() + 872.5 * scale_x},
                        {"y", nav1["y"].get<double>() + 111.5 * scale_y}};
    constexpr const char* standby = "/instrumentation/nav[0]/frequencies/standby-mhz";
    // Both old values are read before the click, since the loop below recognises its effect only
    // by a difference from them.
    const std::string before = flightgear_property(props, standby);
    const std::string shown_before = state()["tokens"]["nav1_standby_frequency"];
    const auto clicked = Clock::now();
    // 202 only says that the action was accepted, so its effect has to be polled for.
    ASSERT_EQ(client.post("/api/mouse", press.dump()).status, 202);
    ASSERT_EQ(client.post("/api/mouse", R"({"action": "release"})").status, 202);
    // When the panel shows the click, when FlightGear's property has it, and
    // when FlightGear's own line carries it back.
    double to_panel = -1, to_property = -1, to_line = -1;
    // Each time is noted once, at the first sight of the change. The loop ends when all three are
    // known or after ten seconds, and those still missing stay at -1.
    while ((to_panel < 0 || to_property < 0 || to_line < 0) && seconds_since(clicked) < 10) {
        if (to_panel < 0 && state()["tokens"]["nav1_standby_frequency"] != shown_before) {
            to_panel = seconds_since(clicked);
        }
        if (to_property < 0 && flightgear_property(props, standby) != before) {
            to_property = seconds_since(clicked);
        }
        // Before the click takes effect the line already agrees with the property, as both hold
        // the old frequency. The last condition keeps that match from counting until the property
        // has changed.
        if (to_line < 0 &&
            flightgear.last_line_carries(standby, flightgear_property(props, standby)) &&
            to_property >= 0) {
            to_line = seconds_since(clicked);
        }
        std::this_thread::sleep_for(5ms);
    }
    const std::string after = flightgear_property(props, standby);
    EXPECT_GE(to_panel, 0) << "the panel never showed the click";
    EXPECT_GE(to_property, 0) << "FlightGear's standby frequency stayed " << before;
    EXPECT_GE(to_line, 0) << "FlightGear's lines never carried the new frequency";
    // One 50 kHz channel up, wrapping within the MHz as a real set's knob does.
    const double from = std::stod(before);
    // The small addition keeps a value such as 112.9999999 from being taken for 112 MHz. For the
    // wrap itself, 112.95 + 0.05 reaches 113, so the expected frequency is 112.00.
    const double whole = std::floor(from + 1e-6);
    double expected = from + 0.05;
    if (expected >= whole + 1 - 1e-6) {
        expected -= 1;
    }
    EXPECT_NEAR(std::stod(after), expected, 1e-6);

    // The failed expectations above do not stop the test, so the times are printed even then, and
    // -1 stands for a change that was not seen.
    std::cout << "FlightGear: flying " << start_up << " s after its start, its lines on the panel "
              << to_lines << " s after it; a click on Nav1's fine knob: on the panel after "
              << to_panel << " s, in FlightGear's property after " << to_property
              << " s, back in FlightGear's line after " << to_line << " s\n";
    ::testing::Test::RecordProperty("start_up_seconds", std::to_string(start_up));
    ::testing::Test::RecordProperty("first_lines_seconds", std::to_string(to_lines));
    ::testing::Test::RecordProperty("click_to_panel_seconds", std::to_string(to_panel));
    ::testing::Test::RecordProperty("click_to_property_seconds", std::to_string(to_property));
    ::testing::Test::RecordProperty("click_to_line_seconds", std::to_string(to_line));
}

} // namespace
} // namespace kav::bench
