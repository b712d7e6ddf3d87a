// The live view's editor through real HTTP on 127.0.0.1 over the real KAV.gau
// (HSI 400 x 374, KAVGPSNAV 96 x 92): a layout checked as the file it would
// make, saved to the file serve was given and reloaded, refused with the
// parser's message, refused when the file changed meanwhile; serving the
// network (127.0.0.2 standing for its address), taken only from a paired
// device; and serve's refusals of an editor it cannot run.
#include "command_support.h"
#include "live_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace kav::bench {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Binary mode leaves line ends untranslated, so tests compare the file's exact bytes. A file that
// cannot be opened reads as an empty string.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own panel file in a temporary folder and a live view serving it. Tests post
// layouts through the view and read the file back to see what was written.
class ServeEdit : public ::testing::Test {
  protected:
    explicit ServeEdit(ServerSettings served = {.edit = true}) : live(start(std::move(served))) {}

    // The editor's request: the panel as the file has it, `gauges` on it.
    json request(const json& gauges, const std::string& base) const {
        // The panel's values repeat those of the original file, so only the gauges differ. The
        // base is the digest of the file the gauges' line numbers refer to, and a save is refused
        // once the file no longer matches it.
        return {{"panel", {{"width", 1000}, {"height", 600}, {"background", "#2B2F33"}}},
                {"gauges", gauges},
                {"base", base}};
    }

    HttpReply post(const std::string& path, const json& body) const {
        return live->client().post(path, body.dump());
    }

    std::unique_ptr<LiveView> start(ServerSettings served) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the view opens the file.
        std::ofstream(file) << original;
        LiveSettings settings = default_panel(true);
        settings.panel = file;
        settings.edit = true;
        return std::make_unique<LiveView>(std::move(settings), std::move(served));
    }

    const std::string original = "# my panel\npanel 1000 600 #2B2F33\n\ngauge HSI 10 10\n";
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "my.panel";
    // Must stay the last member: start() uses the text and the path, which are initialised in
    // order of declaration, and the view is destroyed before the folder it reads from.
    std::unique_ptr<LiveView> live;
};

TEST_F(ServeEdit, ChecksALayoutAsTheFileItWouldMakeAndSavesItThere) {
    const json loaded = live->state()["layout"];
    EXPECT_EQ(loaded["edit"]["file"], file.string());
    EXPECT_FALSE(loaded["edit"]["new"].get<bool>());
    EXPECT_EQ(loaded["gauges"][0]["line"], 4);
    EXPECT_EQ(loaded["edit"]["catalogue"].size(), 28u);
    const std::string base = loaded["edit"]["digest"];

    // The HSI moved, the annunciator added over it: the lint's finding.
    const json gauges = {
        {{"name", "HSI"}, {"x", 500}, {"y", 10}, {"width", 400}, {"height", 374}, {"line", 4}},
        {{"name", "KAVGPSNAV"}, {"x", 420}, {"y", 10}, {"width", 96}, {"height", 92}}};
    const HttpReply checked = post("/api/edit/check", request(gauges, base));
    ASSERT_EQ(checked.status, 200) << checked.body;
    const json check = json::parse(checked.body);
    const std::string text =
        "# my panel\npanel 1000 600 #2B2F33\n\ngauge HSI 500 10\ngauge KAVGPSNAV 420 10\n";
    EXPECT_EQ(check["text"], text);
    // One line number for each gauge of the request, in its order.
    EXPECT_EQ(check["lines"], json({4, 5}));
    // An overlap is a finding and no refusal, so the save below goes through with it.
    EXPECT_TRUE(check["refusal"].is_null());
    // The annunciator spans x 420 to 516 and the HSI starts at 500, which leaves 16 x 92 in
    // common. The entry is the gauge's index in the request, from 0.
    EXPECT_EQ(check["findings"],
              json::parse(R"([{"line": 5, "entry": 1, "gauge": "KAVGPSNAV", "fault": "overlap",
                  "text": "KAVGPSNAV overlaps HSI (line 4) in 500,10 16 x 92, drawn over it"}])"));
    EXPECT_EQ(read(file), original) << "a check writes nothing";

    const HttpReply saved = post("/api/edit/save", request(gauges, base));
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(json::parse(saved.body)["saved"], file.string());
    EXPECT_EQ(read(file), text);
    // Waits for the second generation of the layout, the one loaded from the saved file, before
    // looking at its gauges.
    const json reloaded =
        live->state_when([](const json& now) { return now["layout"]["generation"] == 2; });
    EXPECT_EQ(reloaded["layout"]["gauges"].size(), 2u);
    EXPECT_EQ(reloaded["layout"]["gauges"][0]["x"], 500);
    // The save's answer already holds the new file's digest, the base that a next save needs.
    EXPECT_EQ(reloaded["layout"]["edit"]["digest"], json::parse(saved.body)["digest"]);
    EXPECT_THAT(reloaded["status"]["reload"]["message"].get<std::string>(),
                HasSubstr("reloaded my.panel, the layout alone"));
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"my.panel"}) << "no scratch file left";

    // Lines of the text before the save are no longer the file's.
    const HttpReply stale = post("/api/edit/save", request(gauges, base));
    // This is the request that was just saved, but its base is the digest of the text before that
    // save.
    EXPECT_EQ(stale.status, 409);
    EXPECT_THAT(stale.body, HasSubstr("has changed since the editor read it"));
    EXPECT_EQ(read(file), text);
}

TEST_F(ServeEdit, RefusesToSaveWhatTheParserRefusesWithItsMessage) {
    const std::string base = live->state()["layout"]["edit"]["digest"];
    // The messages leave out the path, which changes with the temporary folder. In the first case
    // 900 + 400 = 1300 passes the panel's 1000; the second takes the only gauge away; the third
    // names a gauge that is not in the library.
    const struct {
        json gauges;
        const char* message;
    } cases[] = {
        {json::array({{{"name", "HSI"},
                       {"x", 900},
                       {"y", 10},
                       {"width", 400},
                       {"height", 374},
                       {"line", 4}}}),
         ":4: gauge HSI at 900,10, 400 x 374, reaches past the panel's 1000 x 600"},
        {json::array(), ":4: the panel places no gauge"},
        {json::array({{{"name", "KAVNothing"}, {"x", 0}, {"y", 0}, {"width", 9}, {"height", 9}}}),
         "unknown gauge \"KAVNothing\""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.message);
        const HttpReply refused = post("/api/edit/save", request(each.gauges, base));
        EXPECT_NE(refused.status, 200);
        const json answer = json::parse(refused.body);
        // The parser's message may come under either key, so "message" is the fallback for
        // "refusal". With neither, the empty string fails the match.
        EXPECT_THAT(answer.value("refusal", answer.value("message", "")), HasSubstr(each.message));
        EXPECT_EQ(read(file), original);
    }
    // The loop accepts any status but 200. Here the off-panel case is pinned down: status 422, the
    // whole message with the file's path, and a finding beside it.
    const HttpReply off = post("/api/edit/save", request(cases[0].gauges, base));
    EXPECT_EQ(off.status, 422);
    EXPECT_EQ(json::parse(off.body)["refusal"],
              file.string() + ":4: gauge HSI at 900,10, 400 x 374, reaches past the panel's 1000 "
                              "x 600");
    EXPECT_EQ(json::parse(off.body)["findings"][0]["fault"], "off_panel");

    // Requests that are no layout.
    for (const std::string& body :
         {std::string(R"({"panel": {"width": 0, "height": 600, "background": "#2B2F33"},
             "gauges": [], "base": ")" +
                      base + "\"}"),
          std::string(R"({"panel": {"width": 10, "height": 600, "background": "red"},
             "gauges": [], "base": ")" +
                      base + "\"}"),
          request({{{"name", "HSI\ngauge"}, {"x", 0}, {"y", 0}, {"width", 9}, {"height", 9}}}, base)
              .dump(),
          request(json::array(), "not a digest").dump()}) {
        // These get 400 and not 422: a width of 0, a colour given as a word, a name with a line
        // break, which written as it stands would start another line in the file, and a base that
        // is no digest.
        EXPECT_EQ(live->client().post("/api/edit/save", body).status, 400) << body;
    }
    EXPECT_EQ(read(file), original);
}

// Also a loopback address, so the test needs no real network, yet the server does not take it for
// this machine's own browser as it does 127.0.0.1.
constexpr const char* lan = "127.0.0.2";

// Serving every address, as serve --lan does, 127.0.0.2 among the names it
// answers to; the pairing code HANGAR42.
class ServeEditOnTheNetwork : public ServeEdit {
  protected:
    // Port 0 lets the system pick a free port, so the real one has to be asked of the running
    // server.
    ServeEditOnTheNetwork()
        : ServeEdit({.bind = "0.0.0.0",
                     .port = 0,
                     .network = true,
                     .allowed_names = {lan},
                     .code = "HANGAR42",
                     .edit = true}) {}

    // Initialised after the base class has started the view, so the port is known by then.
    HttpClient device{live->server.port(), std::chrono::seconds(10), lan};
    std::string origin = std::string("http://") + lan + ":" + std::to_string(live->server.port());
};

// The editor's checks and saves are commands like any other: this machine's
// own browser needs no pairing, a device that has not paired is refused them
// and the file stays as it was, a paired one saves.
TEST_F(ServeEditOnTheNetwork, OffThisMachineOnlyAPairedDeviceChecksOrSaves) {
    const std::string base = live->state()["layout"]["edit"]["digest"];
    const json gauges = {
        {{"name", "HSI"}, {"x", 500}, {"y", 10}, {"width", 400}, {"height", 374}, {"line", 4}}};
    const std::string body = request(gauges, base).dump();
    EXPECT_EQ(post("/api/edit/check", request(gauges, base)).status, 200) << "on 127.0.0.1";

    for (const char* path : {"/api/edit/check", "/api/edit/save"}) {
        // The same Origin goes with the paired requests below, so what the refused ones lack is
        // the pairing cookie.
        const HttpReply refused = device.post(path, body, "application/json", {{"Origin", origin}});
        EXPECT_EQ(refused.status, 401) << path;
        EXPECT_THAT(refused.body, HasSubstr("pair this device first")) << path;
    }
    EXPECT_EQ(read(file), original);

    const std::string set = device.get("/pair?code=HANGAR42").header("Set-Cookie");
    ASSERT_THAT(set, HasSubstr("kav_pairing="));
    // A Cookie header takes only the name and value, so the attributes from the first semicolon on
    // are cut off.
    const HttpHeaders paired = {{"Cookie", set.substr(0, set.find(';'))}, {"Origin", origin}};
    EXPECT_EQ(device.post("/api/edit/check", body, "application/json", paired).status, 200);
    // The base read at the start still holds, because the refused save and the checks left the
    // file alone.
    const HttpReply saved = device.post("/api/edit/save", body, "application/json", paired);
    EXPECT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(read(file), "# my panel\npanel 1000 600 #2B2F33\n\ngauge HSI 500 10\n");
}

TEST(ServeEditCommand, TakesNoEditWithoutItAndEditsOnlyAPanelFile) {
    // Started without the fixture, whose settings turn editing on. With editing off the save path
    // answers 404, as if it did not exist.
    LiveView live(default_panel(true));
    EXPECT_EQ(live.client().post("/api/edit/save", "{}").status, 404);
    // The command has to end with status 2 and a message, since without a panel file there is
    // nothing to save to.
    const CommandResult no_file = kavbench("serve --edit");
    EXPECT_EQ(no_file.status, 2);
    EXPECT_THAT(no_file.output, HasSubstr("--edit needs --panel FILE"));
}

} // namespace
} // namespace kav::bench
