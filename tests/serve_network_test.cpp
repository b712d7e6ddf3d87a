// The live server on the network, through real HTTP: 127.0.0.2 stands for the
// network's address (every 127/8 address is this machine's, but only
// 127.0.0.1 counts as its own loopback), so that a request "from the LAN"
// needs the pairing cookie while one to 127.0.0.1 does not. The pairing flow,
// the cookie on commands and streams, the wrong codes held off, and the
// checks of a request's Host, Origin and Sec-Fetch-Site still holding.
#include "bench/serve/live_requests.h"
#include "bench/serve/network_names.h"
#include "tests/live_view.h"

#include <gmock/gmock.h>

namespace kav::bench {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

constexpr const char* lan = "127.0.0.2";

ServerSettings network(const std::string& bind, std::vector<std::string> allowed = {}) {
    return {.bind = bind,
            .port = 0,
            .network = true,
            .allowed_names = std::move(allowed),
            .code = "HANGAR42"};
}

// The cookie a pairing sets, as a browser sends it back.
std::string cookie_of(const HttpReply& reply) {
    const std::string set = reply.header("Set-Cookie");
    return set.substr(0, set.find(';'));
}

TEST(ServeNetwork, ALanRequestIsRefusedWithoutTheCookieAndTakenWithIt) {
    LiveView live(default_panel(true), network(lan));
    EXPECT_EQ(live.server.url(),
              "http://127.0.0.2:" + std::to_string(live.server.port()) + "/pair?code=HANGAR42");
    EXPECT_EQ(live.server.pairing_code(), "HANGAR42");
    const HttpClient client(live.server.port(), std::chrono::seconds(10), lan);
    const std::string origin = "http://127.0.0.2:" + std::to_string(live.server.port());

    // Unpaired: the page asks for the code; the API, the stream and commands
    // are refused; what a home screen fetches without cookies is served.
    const HttpReply page = client.get("/?screen=radios&tools=0");
    EXPECT_EQ(page.status, 401);
    EXPECT_THAT(page.body, HasSubstr(R"(<form action="/pair")"));
    EXPECT_THAT(page.body, HasSubstr(R"(value="/?screen=radios&amp;tools=0")"));
    EXPECT_THAT(page.header("WWW-Authenticate"), HasSubstr("Pairing"));
    for (const char* path : {"/api/state", "/api/stream", "/api/layout", "/main.js"}) {
        EXPECT_EQ(client.get(path).status, 401) << path;
    }
    EXPECT_EQ(client
                  .post("/api/mouse", R"({"action": "release"})", "application/json",
                        {{"Origin", origin}})
                  .status,
              401);
    EXPECT_EQ(client.get("/manifest.webmanifest?screen=radios").status, 200);
    EXPECT_EQ(client.get("/icon-192.png").status, 200);

    // A wrong code, then the right one without regard to case.
    const HttpReply wrong = client.get("/pair?code=HANGAR43&to=/");
    EXPECT_EQ(wrong.status, 403);
    EXPECT_THAT(wrong.body, HasSubstr("not the code"));
    EXPECT_EQ(wrong.header("Set-Cookie"), "");
    const HttpReply paired = client.get("/pair?code=hangar42&to=%2F%3Fscreen%3Dradios");
    EXPECT_EQ(paired.status, 200);
    EXPECT_THAT(paired.body, HasSubstr(R"(content="0; url=/?screen=radios")"));
    EXPECT_THAT(paired.header("Set-Cookie"), HasSubstr("HttpOnly"));
    EXPECT_THAT(paired.header("Set-Cookie"), HasSubstr("SameSite=Strict"));
    const std::string cookie = cookie_of(paired);

    // Paired: the page, the state and commands.
    EXPECT_EQ(client.get("/", {{"Cookie", cookie}}).status, 200);
    EXPECT_EQ(client.get("/api/state", {{"Cookie", cookie}}).status, 200);
    EXPECT_EQ(client
                  .post("/api/mouse", R"({"action": "release"})", "application/json",
                        {{"Cookie", cookie}, {"Origin", origin}})
                  .status,
              202);
    std::string forged = cookie;
    forged.back() = forged.back() == '0' ? '1' : '0';
    EXPECT_EQ(client.get("/api/state", {{"Cookie", forged}}).status, 401) << "another value";

    // The checks that came before still hold with the cookie: a page of
    // another site whose name is rebound here, a command from another
    // site's page, a request a browser says another site made.
    EXPECT_EQ(client.get("/api/state", {{"Cookie", cookie}, {"Host", "evil.example:80"}}).status,
              403);
    EXPECT_EQ(client
                  .post("/api/mouse", R"({"action": "release"})", "application/json",
                        {{"Cookie", cookie}, {"Origin", "http://evil.example"}})
                  .status,
              403);
    EXPECT_EQ(
        client.get("/api/state", {{"Cookie", cookie}, {"Sec-Fetch-Site", "cross-site"}}).status,
        403);
}

TEST(ServeNetwork, WrongCodesAreHeldToFiveAMinute) {
    LiveView live(default_panel(true), network(lan));
    const HttpClient client(live.server.port(), std::chrono::seconds(10), lan);
    for (int wrong = 0; wrong < 5; ++wrong) {
        EXPECT_EQ(client.get("/pair?code=WRONG" + std::to_string(wrong)).status, 403);
    }
    const HttpReply held = client.get("/pair?code=HANGAR42");
    EXPECT_EQ(held.status, 429) << "even the right code waits";
    EXPECT_THAT(held.body, HasSubstr("Too many wrong codes"));
    EXPECT_GE(std::stoi(held.header("Retry-After")), 59);
    EXPECT_EQ(held.header("Set-Cookie"), "");
}

// Bound to every address (serve --lan), the server answers to this machine's
// addresses and names and to those allowed (127.0.0.2 among them: no
// interface has it); a request to 127.0.0.1 needs no pairing, one to any
// other address does.
TEST(ServeNetwork, OnEveryAddressThisMachinesLoopbackNeedsNoPairing) {
    LiveView live(default_panel(true), network("0.0.0.0", {"cockpit.example", lan}));
    const std::string port = std::to_string(live.server.port());
    const HttpClient own(live.server.port());
    const HttpClient other(live.server.port(), std::chrono::seconds(10), lan);
    EXPECT_EQ(own.get("/api/state").status, 200);
    EXPECT_EQ(other.get("/api/state").status, 401);
    for (const std::string& name : machine_names()) {
        EXPECT_EQ(own.get("/api/state", {{"Host", name + ":" + port}}).status, 200) << name;
    }
    for (const std::string& address : machine_addresses()) {
        EXPECT_EQ(own.get("/api/state", {{"Host", address + ":" + port}}).status, 200) << address;
    }
    EXPECT_EQ(own.get("/api/state", {{"Host", "Cockpit.Example:" + port}}).status, 200);
    EXPECT_EQ(own.get("/api/state", {{"Host", "cockpit.example.evil:" + port}}).status, 403);
    EXPECT_EQ(own.get("/api/state", {{"Host", "cockpit.example:1"}}).status, 403);
    for (const std::string& url : live.server.urls()) {
        EXPECT_THAT(url, ::testing::EndsWith(":" + port + "/pair?code=HANGAR42"));
        EXPECT_THAT(url, ::testing::Not(HasSubstr("127.0.0.1")));
    }
}

TEST(ServeNetwork, OnTheLoopbackAddressAloneNothingIsAskedOrAnsweredElsewhere) {
    EXPECT_FALSE(serves_network("127.0.0.1"));
    EXPECT_FALSE(serves_network("::1"));
    EXPECT_FALSE(serves_network("LocalHost"));
    EXPECT_TRUE(serves_network("0.0.0.0"));
    EXPECT_TRUE(serves_network("127.0.0.2"));
    EXPECT_TRUE(serves_network("192.168.1.20"));
    LiveView live(default_panel(true));
    const HttpClient client(live.server.port());
    EXPECT_EQ(live.server.url(), "http://127.0.0.1:" + std::to_string(live.server.port()) + "/");
    EXPECT_EQ(live.server.pairing_code(), std::nullopt);
    EXPECT_EQ(client.get("/api/state").status, 200);
    EXPECT_EQ(client.get("/pair?code=X").status, 404) << "no pairing";
    const std::string host = machine_names().front() + ":" + std::to_string(live.server.port());
    EXPECT_EQ(client.get("/api/state", {{"Host", host}}).status, 403) << "not its own names";
}

} // namespace
} // namespace kav::bench
