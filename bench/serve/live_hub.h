// Where the panel thread and the web server's threads meet. The module is
// only ever called from the panel thread (the host's services are bound to the
// thread that calls into the module); the server's threads post commands here
// and read what the panel thread published: the stream's messages, a snapshot
// of the whole panel when a viewer asks for one, and the bitmaps of the
// panel now loaded, with its faces painted afresh at the sizes asked for.
#pragma once

#include "bench/serve/layout_description.h"
#include "bench/serve/live_commands.h"
#include "bench/serve/painted_faces.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

// One message of the stream, numbered from 1 in the order published.
struct StreamMessage {
    uint64_t sequence;
    std::shared_ptr<const std::string> text; // "event: NAME\ndata: JSON\n\n"
};

class LiveHub {
  public:
    // The messages kept for viewers that are behind; one further behind is
    // sent a new snapshot instead.
    static constexpr std::size_t kept_messages = 256;

    // Server threads.
    void post(LiveCommand command);
    // A snapshot of the whole panel, as the panel thread writes one at its
    // next tick after the request: its text (a complete stream message) and
    // the number of the last message it takes in. Nothing once closed.
    std::optional<StreamMessage> snapshot(std::chrono::milliseconds timeout);
    // The messages after `after`, waiting up to `timeout` for one. Empty on
    // timeout or once closed; nullopt when `after` is older than the kept
    // messages (the viewer needs a snapshot).
    std::optional<std::vector<StreamMessage>> messages_after(uint64_t after,
                                                             std::chrono::milliseconds timeout);
    std::shared_ptr<const PanelBitmaps> bitmaps() const;
    std::shared_ptr<PaintedFaces> faces() const;
    std::shared_ptr<const std::string> layout() const;

    // Viewers of the stream, counted by the server.
    bool add_viewer(std::size_t most);
    void remove_viewer();
    std::size_t viewers() const;

    // The panel thread.
    std::vector<LiveCommand> take_commands();
    uint64_t publish(const std::string& event, const std::string& data);
    bool snapshot_wanted() const;
    // `text` is the whole panel as of the last message published.
    void publish_snapshot(const std::string& text);
    void publish_panel(std::shared_ptr<const PanelBitmaps> bitmaps,
                       std::shared_ptr<PaintedFaces> faces,
                       std::shared_ptr<const std::string> layout);

    // Wakes every waiting viewer and makes every later wait return at once.
    void close();
    bool closed() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<LiveCommand> commands_;
    std::deque<StreamMessage> messages_;
    uint64_t last_sequence_ = 0;
    std::optional<StreamMessage> snapshot_;
    uint64_t snapshots_written_ = 0;
    uint64_t snapshot_requests_ = 0; // asked for since the last snapshot was written
    std::shared_ptr<const PanelBitmaps> bitmaps_;
    std::shared_ptr<PaintedFaces> faces_;
    std::shared_ptr<const std::string> layout_;
    std::size_t viewers_ = 0;
    bool closed_ = false;
};

// "event: NAME\ndata: DATA\n\n"; DATA must hold no line break.
std::string stream_message(const std::string& event, const std::string& data);

} // namespace kav::bench
