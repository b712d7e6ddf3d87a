// The live view as the tests serve it: the hub, the panel thread and the
// server over the real KAV.gau, and a viewer of its stream, all through real
// HTTP on 127.0.0.1.
#pragma once

#include "bench/host/error.h"
#include "bench/serve/live_server.h"
#include "bench/serve/live_session.h"
#include "bench/sim/simulator.h"
#include "tests/http/http_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kav::bench {

using namespace std::chrono_literals;

inline constexpr auto patience =
    20s; // the longest a test waits for the panel (sanitizer builds are slow)

// The hub, the panel thread and the server, stopped in the reverse order.
struct LiveView {
    LiveHub hub;
    ServerSettings server_facts_;
    LiveSession session;
    LiveServer server;

    // The server told what the settings' simulation recomputes and knows.
    explicit LiveView(LiveSettings settings, ServerSettings server_settings = {})
        : server_facts_(server_facts(std::move(server_settings), settings.simulation.get())),
          session(hub, std::move(settings)), server(hub, server_facts_) {}

    HttpClient client() const { return HttpClient(server.port()); }

    // The whole panel as a viewer connecting now is sent it.
    nlohmann::json state() const {
        const HttpReply reply = client().get("/api/state");
        if (reply.status != 200) {
            throw BenchError("no state");
        }
        return nlohmann::json::parse(reply.body);
    }

    int post(const std::string& path, const nlohmann::json& body) const {
        return client().post(path, body.dump()).status;
    }

    // The state, once `wanted` holds of it.
    nlohmann::json state_when(const std::function<bool(const nlohmann::json&)>& wanted) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        nlohmann::json now = state();
        while (!wanted(now)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the panel never came to the state wanted; last:\n"
                              << now["status"].dump(2);
                return now;
            }
            std::this_thread::sleep_for(20ms);
            now = state();
        }
        return now;
    }

    // Runs `count` updates of the paused loop and waits for them.
    nlohmann::json step(int count) const {
        const uint64_t before = state()["n"].get<uint64_t>();
        EXPECT_EQ(post("/api/loop", {{"action", "step"}, {"count", count}}), 202);
        return state_when(
            [&](const nlohmann::json& now) { return now["n"].get<uint64_t>() >= before + count; });
    }

    // A click at the middle of the pixel `x`, `y` of the gauge `name` (its
    // first entry on the layout).
    void click(const nlohmann::json& layout, const std::string& name, int x, int y) const {
        for (const nlohmann::json& gauge : layout["gauges"]) {
            if (gauge["name"] == name) {
                const nlohmann::json point = panel_point(gauge, x, y);
                EXPECT_EQ(post("/api/mouse", point), 202);
                EXPECT_EQ(post("/api/mouse", {{"action", "release"}}), 202);
                return;
            }
        }
        ADD_FAILURE() << "no gauge " << name;
    }

    static nlohmann::json panel_point(const nlohmann::json& gauge, int x, int y) {
        const double scale_x =
            gauge["width"].get<double>() / gauge["native"]["width"].get<double>();
        const double scale_y =
            gauge["height"].get<double>() / gauge["native"]["height"].get<double>();
        return {{"action", "press"},
                {"x", gauge["x"].get<double>() + (x + 0.5) * scale_x},
                {"y", gauge["y"].get<double>() + (y + 0.5) * scale_y}};
    }
};

// A viewer's stream read on a thread of its own: every message, by event
// name and data, until the reader is destroyed.
class StreamReader {
  public:
    explicit StreamReader(const LiveView& live)
        : stream_(std::make_shared<EventStreamClient>(
              io_, live.server.port(), [this](const std::string& event, const std::string& data) {
                  std::lock_guard lock(mutex_);
                  messages_.emplace_back(event, nlohmann::json::parse(data));
                  arrived_.notify_all();
              })) {
        stream_->start();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~StreamReader() {
        boost::asio::post(io_, [this] { stream_->close(); });
        thread_.join();
    }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // The messages read, once `count` have come (or the patience is spent).
    std::vector<std::pair<std::string, nlohmann::json>> at_least(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, patience, [&] { return messages_.size() >= count; });
        return messages_;
    }

    // The ticks after the message `after` until one that ran update
    // `update`, with it.
    std::vector<nlohmann::json> ticks_until(std::size_t after, uint64_t update) {
        std::unique_lock lock(mutex_);
        std::vector<nlohmann::json> ticks;
        arrived_.wait_for(lock, patience, [&] {
            ticks.clear();
            for (std::size_t index = after; index < messages_.size(); ++index) {
                if (messages_[index].first == "tick") {
                    ticks.push_back(messages_[index].second);
                    if (ticks.back().value("n", uint64_t{0}) >= update) {
                        return true;
                    }
                }
            }
            return false;
        });
        return ticks;
    }

    std::size_t size() {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

    // The key the server named this viewer by, its first message.
    std::string viewer_key() {
        const auto messages = at_least(1);
        if (messages.empty() || messages.front().first != "viewer") {
            throw BenchError("the stream began with no viewer's key");
        }
        return messages.front().second["key"].get<std::string>();
    }

  private:
    boost::asio::io_context io_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::pair<std::string, nlohmann::json>> messages_;
    std::shared_ptr<EventStreamClient> stream_;
    std::thread thread_;
};

inline LiveSettings default_panel(bool paused) {
    return {.module = KAV_MODULE_PATH,
            .program = KAV_BENCH_PATH,
            .panel = std::nullopt,
            .scenario = std::nullopt,
            .simulation = std::make_unique<Simulator>(),
            .paused = paused};
}

} // namespace kav::bench
