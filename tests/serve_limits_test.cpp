// The live server under hostile load, through real sockets over the real
// KAV.gau: requests past its limits refused before they are read, slow and
// idle connections cut at their deadlines, a crowd of viewers and slow
// connections leaving a normal client served, commands, viewers,
// connections and paintings capped, and the panel refused to another site's
// pages.
#include "live_view.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kav::bench {
namespace {

using nlohmann::json;

std::string host_line(int port) {
    return "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
}

// The status of the server's reply to `request`, sent a piece at a time
// until it is all sent or the server has answered (a server that refuses a
// request early need not read the rest); -1 without a reply.
int reply_to(int port, const std::string& request) {
    constexpr std::size_t piece = 16 * 1024;
    RawConnection connection(port);
    std::string received;
    for (std::size_t at = 0; at < request.size() && received.empty(); at += piece) {
        if (!connection.send(std::string_view(request).substr(at, piece))) {
            break;
        }
        received = connection.receive(0ms);
    }
    if (received.empty()) {
        received = connection.receive(patience);
    }
    return reply_status(received).value_or(-1);
}

class ServeLimitsTest : public ::testing::Test {
  protected:
    LiveView live{default_panel(true)};

    int port() const { return live.server.port(); }
    std::string post(const std::string& path) const {
        return "POST " + path + " HTTP/1.1\r\n" + host_line(port()) +
               "Content-Type: application/json\r\n";
    }
};

TEST_F(ServeLimitsTest, RefusesRequestsPastItsLimitsBeforeReadingTheRest) {
    const std::string host = host_line(port());
    const std::string loop = post("/api/loop");
    std::string fields;
    for (int field = 0; field < 64; ++field) {
        fields += "X-Field-" + std::to_string(field) + ": 1\r\n";
    }
    std::string endless_fields;
    while (endless_fields.size() < 200 * 1024) {
        endless_fields += "X-Again: " + std::string(100, 'x') + "\r\n";
    }
    std::string byte_chunks;
    for (int chunk = 0; chunk < 17 * 1024; ++chunk) {
        byte_chunks += "1\r\n \r\n";
    }
    struct Case {
        std::string what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"a request line of 9000 bytes",
         "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"a request line that does not end", "GET /" + std::string(100 * 1024, 'a'), 414},
        {"a header of 20000 bytes",
         "GET / HTTP/1.1\r\n" + host + "X-Big: " + std::string(20000, 'x') + "\r\n\r\n", 431},
        {"headers that do not end", "GET / HTTP/1.1\r\n" + host + endless_fields, 431},
        {"65 header fields", "GET / HTTP/1.1\r\n" + host + fields + "\r\n", 431},
        {"a body of 64 MiB by its length, none of it sent",
         loop + "Content-Length: 67108864\r\n\r\n", 413},
        {"a chunk of 64 MiB, none of it sent",
         loop + "Transfer-Encoding: chunked\r\n\r\n4000000\r\n", 413},
        {"17 KiB of body in chunks of a byte",
         loop + "Transfer-Encoding: chunked\r\n\r\n" + byte_chunks + "0\r\n\r\n", 413},
        {"a chunk size that is no number", loop + "Transfer-Encoding: chunked\r\n\r\nzz\r\n\r\n",
         400},
        {"two Host headers", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
        {"two Host headers naming one other site",
         "GET /api/state HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n", 400},
        {"no Host header", "GET / HTTP/1.1\r\n\r\n", 400},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400},
        {"a method the server does not take", "DELETE / HTTP/1.1\r\n" + host + "\r\n", 405},
        {"a command in chunks, within the limits",
         loop +
             "Transfer-Encoding: chunked\r\n\r\n8\r\n{\"action\r\n9\r\n\": \"play\"\r\n1\r\n}\r\n" +
             "0\r\n\r\n",
         202},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(reply_to(port(), each.request), each.status) << each.what;
    }

    // A client that waits to be told to send its body is told, then answered.
    RawConnection waiting(port());
    waiting.send(loop + "Expect: 100-continue\r\nContent-Length: 18\r\n\r\n");
    EXPECT_EQ(reply_status(waiting.receive(patience)), 100);
    waiting.send(R"({"action": "play"})");
    EXPECT_EQ(reply_status(waiting.receive(patience)), 202);
    EXPECT_EQ(live.client().get("/").status, 200) << "and serves on";
}

TEST_F(ServeLimitsTest, RefusesThePanelToAnotherSitesPagesButNotThePage) {
    const json layout = live.state()["layout"];
    const std::string bitmap = "/bitmaps/" + layout["bitmaps"].get<std::string>() + "/4096.png";
    struct Case {
        std::string path;
        std::string site; // Sec-Fetch-Site, or none
        int status;
    };
    const Case cases[] = {
        {"/api/state", "cross-site", 403},
        {"/api/state", "same-site", 403}, // another port of this machine
        {"/api/state", "same-origin", 200},
        {"/api/state", "none", 200}, // typed into the address bar
        {"/api/state", "", 200},     // no browser
        {"/api/layout", "cross-site", 403},
        {"/api/dictionary", "cross-site", 403},
        {"/api/stream", "cross-site", 403},
        {bitmap, "cross-site", 403},
        {bitmap + "?scale=2", "cross-site", 403},
        {bitmap + "?scale=2", "same-origin", 200},
        {"/", "cross-site", 200}, // a link to the page from another site
        {"/main.js", "cross-site", 200},
    };
    for (const Case& each : cases) {
        const HttpHeaders headers =
            each.site.empty() ? HttpHeaders{} : HttpHeaders{{"Sec-Fetch-Site", each.site}};
        EXPECT_EQ(live.client().get(each.path, headers).status, each.status)
            << each.path << " from " << each.site;
    }
    EXPECT_EQ(live.client()
                  .post("/api/loop", R"({"action": "play"})", "application/json",
                        {{"Sec-Fetch-Site", "same-site"}})
                  .status,
              403);
}

// Two runs of the same module name its bitmaps apart, so that no page can
// know where a run's bitmaps are without being sent the name.
TEST_F(ServeLimitsTest, SaltsTheBitmapsDigestForEachRun) {
    LiveView other(default_panel(true));
    const std::string digest = live.state()["layout"]["bitmaps"];
    const std::string other_digest = other.state()["layout"]["bitmaps"];
    EXPECT_EQ(digest.size(), 16u);
    EXPECT_NE(digest, other_digest);
    EXPECT_EQ(other.client().get("/bitmaps/" + digest + "/4096.png").status, 404);
    EXPECT_EQ(other.client().get("/bitmaps/" + other_digest + "/4096.png").status, 200);
}

TEST(ServeDeadlines, CutsSlowAndIdleConnectionsAtTheirDeadlines) {
    ServerSettings settings;
    settings.limits.idle = 300ms;
    settings.limits.header_time = 300ms;
    settings.limits.body_time = 300ms;
    LiveView live(default_panel(true), settings);
    const int port = live.server.port();

    RawConnection idle(port);
    EXPECT_TRUE(idle.closed_within(patience)) << "a connection that never asks";

    RawConnection half(port);
    half.send("GET / HTTP/1.1\r\n");
    EXPECT_EQ(reply_status(half.receive(patience)), 408) << "headers that stop";

    // A byte every 50 ms keeps no deadline from passing: it holds from the
    // first byte.
    RawConnection trickle(port);
    const std::string request = "GET / HTTP/1.1\r\n" + host_line(port) + "\r\n";
    std::string received;
    for (std::size_t at = 0; at < request.size() && received.empty(); ++at) {
        trickle.send(request.substr(at, 1));
        received = trickle.receive(50ms);
    }
    EXPECT_EQ(reply_status(received), 408) << "headers sent a byte at a time";

    RawConnection short_body(port);
    short_body.send("POST /api/loop HTTP/1.1\r\n" + host_line(port) +
                    "Content-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"act");
    EXPECT_EQ(reply_status(short_body.receive(patience)), 408) << "a body that stops";

    RawConnection kept(port);
    kept.send("GET /api/dictionary HTTP/1.1\r\n" + host_line(port) + "\r\n");
    EXPECT_EQ(reply_status(kept.receive(patience)), 200);
    EXPECT_TRUE(kept.closed_within(patience)) << "kept alive, then idle";
}

// Connections that have sent half a request and wait there.
std::vector<std::unique_ptr<RawConnection>> slow_connections(int port, int count) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int connection = 0; connection < count; ++connection) {
        slow.push_back(std::make_unique<RawConnection>(port));
        slow.back()->send("GET /api/sta");
    }
    return slow;
}

TEST(ServeCrowd, TwoHundredViewersAndFiftySlowConnectionsLeaveANormalClientServed) {
    LiveView live(default_panel(false));
    const int port = live.server.port();
    const auto slow = slow_connections(port, 50);
    const StreamCrowd crowd(port, 200);
    ASSERT_TRUE(crowd.each_has(1, patience));

    EXPECT_EQ(live.client().get("/").status, 200);
    const json state = live.state();
    EXPECT_EQ(state["status"]["viewers"], 200);
    EXPECT_EQ(live.post("/api/mouse", LiveView::panel_point(state["layout"]["gauges"][0], 10, 10)),
              202);
    EXPECT_EQ(live.post("/api/mouse", {{"action", "release"}}), 202);
    const int ticks = crowd.least_ticks();
    EXPECT_TRUE(crowd.each_has(ticks + 18, patience))
        << "every viewer goes on receiving every update";
}

TEST(ServeCaps, ViewersAndConnectionsPastTheirCapsAreAnswered503) {
    ServerSettings settings;
    settings.streams.most_viewers = 2;
    settings.most_connections = 8;
    LiveView live(default_panel(true), settings);
    const int port = live.server.port();
    {
        const StreamCrowd two(port, 2);
        ASSERT_TRUE(two.each_has(0, patience));
        const HttpReply third = live.client().get("/api/stream");
        EXPECT_EQ(third.status, 503);
        EXPECT_EQ(third.header("Retry-After"), "1");
    }
    const StreamCrowd again(port, 2);
    EXPECT_TRUE(again.each_has(0, patience)) << "room again once two have gone";

    // Two streams and six idle connections: the ninth connection is refused.
    const auto idle = slow_connections(port, 6);
    RawConnection ninth(port);
    EXPECT_EQ(reply_status(ninth.receive(patience)), 503);
    EXPECT_TRUE(ninth.closed_within(patience));
}

TEST(ServeCaps, PaintingsPastTheCapAreAnswered503) {
    ServerSettings settings;
    settings.painters = 1;
    settings.most_paintings = 2;
    LiveView live(default_panel(true), settings);
    const int port = live.server.port();
    const std::string folder = "/bitmaps/" + live.state()["layout"]["bitmaps"].get<std::string>();
    // The HSI's face nearly eight times its size: each painting takes a
    // good part of a second, and all four are asked for at once.
    std::vector<std::unique_ptr<RawConnection>> asking;
    for (const char* scale : {"7.9", "7.8", "7.7", "7.6"}) {
        asking.push_back(std::make_unique<RawConnection>(port));
        asking.back()->send("GET " + folder + "/8704.png?scale=" + scale + " HTTP/1.1\r\n" +
                            host_line(port) + "\r\n");
    }
    std::vector<int> statuses;
    for (const std::unique_ptr<RawConnection>& connection : asking) {
        statuses.push_back(reply_status(connection->receive(patience)).value_or(-1));
    }
    std::ranges::sort(statuses);
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 503, 503}));
}

// No panel thread takes the commands: they stay queued.
TEST(ServeCommands, ACommandPastTheQueuesCapIsAnswered503AndReloadsCoalesce) {
    LiveHub hub;
    LiveServer server(hub, {});
    const HttpClient client(server.port());
    for (int reload = 0; reload < 3; ++reload) {
        EXPECT_EQ(client.post("/api/reload", "{}").status, 202);
    }
    for (std::size_t step = 1; step < LiveHub::most_commands; ++step) {
        ASSERT_EQ(client.post("/api/loop", R"({"action": "step"})").status, 202);
    }
    const HttpReply full = client.post("/api/loop", R"({"action": "step"})");
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.header("Retry-After"), "1");
    EXPECT_EQ(client.post("/api/reload", "{}").status, 202) << "one is waiting already";
    const std::vector<LiveCommand> queued = hub.take_commands();
    EXPECT_EQ(queued.size(), LiveHub::most_commands);
    EXPECT_EQ(std::ranges::count_if(queued,
                                    [](const LiveCommand& command) {
                                        return std::holds_alternative<ReloadCommand>(command);
                                    }),
              1);
    EXPECT_EQ(client.post("/api/loop", R"({"action": "step"})").status, 202) << "room again";
    EXPECT_EQ(client.get("/api/layout").status, 503) << "no panel is loaded";
    EXPECT_EQ(client.get("/bitmaps/0123456789abcdef/4096.png").status, 503);
}

} // namespace
} // namespace kav::bench
