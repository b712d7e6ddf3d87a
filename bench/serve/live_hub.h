// Where the panel thread and the web server's threads meet. The module is
// only ever called from the panel thread (the host's services are bound to the
// thread that calls into the module); the server's threads post commands here
// and read what the panel thread published: the stream's messages, a snapshot
// of the whole panel when a viewer asks for one, and the bitmaps of the
// panel now loaded, with its faces painted afresh at the sizes asked for.
// Nothing here waits: the server hears of each message and of each snapshot
// through callbacks, so that one thread serves any number of viewers.
#pragma once

#include "bench/serve/layout_description.h"
#include "bench/serve/live_commands.h"
#include "bench/serve/painted_faces.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// One message of the stream, numbered from 1 in the order published.
struct StreamMessage {
    uint64_t sequence;
    std::shared_ptr<const std::string> text; // "event: NAME\ndata: JSON\n\n"
};

// What became of a command posted.
enum class Posted {
    queued,
    coalesced, // a reload while one is already queued: that one does for both
    full,      // most_commands are waiting: refused
};

class LiveHub {
  public:
    // The messages kept for viewers that are behind; one further behind is
    // sent a new snapshot instead.
    static constexpr std::size_t kept_messages = 256;
    // The commands waiting for the panel thread at most: the panel takes
    // them all at each tick, 18 times a second, so only a flood fills them.
    static constexpr std::size_t most_commands = 256;

    // A snapshot delivered: the whole panel, or nothing once closed.
    using SnapshotDelivery = std::function<void(std::optional<StreamMessage>)>;

    // Server threads.
    Posted post(LiveCommand command);
    // Asks for a snapshot of the whole panel, which the panel thread writes
    // at its next tick: `deliver` is then called with its text (a complete
    // stream message) and the number of the last message it takes in; with
    // nothing at once when closed. It is called with the hub's lock held, so
    // it must only hand the snapshot on (post it to the thread that wants it).
    void request_snapshot(SnapshotDelivery deliver);
    // The messages after `after`, at once: none when nothing newer has been
    // published; nothing when `after` is older than the kept messages (the
    // viewer needs a snapshot).
    std::optional<std::vector<StreamMessage>> messages_after(uint64_t after) const;
    // `listener` is called after each message is published, with the hub's
    // lock held (so that it is never called once close() has returned): it
    // must only hand the news on. Replaces any listener before.
    void listen(std::function<void()> listener);
    std::shared_ptr<const PanelBitmaps> bitmaps() const;
    std::shared_ptr<PaintedFaces> faces() const;
    std::shared_ptr<const std::string> layout() const;

    // Viewers of the stream, counted by the server: each a number of its own
    // and a random key, which its page gives with its commands.
    struct Viewer {
        ViewerId id;
        std::string key;
    };
    // A viewer counted in, unless `most` watch already.
    std::optional<Viewer> add_viewer(std::size_t most);
    // Counts the viewer out and tells the panel thread (ViewerGoneCommand),
    // however many commands are waiting.
    void remove_viewer(ViewerId id);
    // The viewer whose key it is, while its stream is open.
    std::optional<ViewerId> viewer_with(std::string_view key) const;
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

    // Fails every snapshot asked for and not yet delivered, forgets the
    // listener and refuses later snapshots at once.
    void close();

  private:
    mutable std::mutex mutex_;
    std::vector<LiveCommand> commands_;
    std::deque<StreamMessage> messages_;
    uint64_t last_sequence_ = 0;
    std::vector<SnapshotDelivery> snapshot_requests_; // asked for since the last one was written
    std::function<void()> listener_;
    std::shared_ptr<const PanelBitmaps> bitmaps_;
    std::shared_ptr<PaintedFaces> faces_;
    std::shared_ptr<const std::string> layout_;
    std::vector<Viewer> viewers_;
    ViewerId last_viewer_ = 0;
    bool closed_ = false;
};

// "event: NAME\ndata: DATA\n\n"; DATA must hold no line break.
std::string stream_message(const std::string& event, const std::string& data);

} // namespace kav::bench
