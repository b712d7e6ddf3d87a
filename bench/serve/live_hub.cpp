/*
 * Passes commands from the server's threads to the panel thread, and messages, snapshots and the
 * loaded panel back, all under one mutex. Commands gather in a queue that take_commands empties;
 * publish numbers each message and keeps the latest, which messages_after reads from. A snapshot
 * carries the number of the last message it covers, so a viewer can go on from there. Callbacks
 * run with the lock held and must not call the hub again, as the mutex is not recursive.
 */
#include "bench/serve/live_hub.h"

#include "bench/serve/pairing.h"

#include <algorithm>
#include <variant>

namespace kav::bench {

std::string stream_message(const std::string& event, const std::string& data) {
    return "event: " + event + "\ndata: " + data + "\n\n";
}

// The reload check comes before the limit, so a second reload is coalesced even when the queue is
// full. With 256 commands waiting, any other is refused.
Posted LiveHub::post(LiveCommand command) {
    std::lock_guard lock(mutex_);
    // A reload loads the files as they are when it runs: one waiting already
    // does what a second would.
    if (std::holds_alternative<ReloadCommand>(command) &&
        std::ranges::any_of(commands_, [](const LiveCommand& waiting) {
            return std::holds_alternative<ReloadCommand>(waiting);
        })) {
        return Posted::coalesced;
    }
    if (commands_.size() >= most_commands) {
        return Posted::full;
    }
    commands_.push_back(std::move(command));
    return Posted::queued;
}

void LiveHub::request_snapshot(SnapshotDelivery deliver) {
    std::lock_guard lock(mutex_);
    // close() sets the flag and empties the requests under this same lock, so a request is either
    // failed there or refused here, never left waiting.
    if (closed_) {
        deliver(std::nullopt);
        return;
    }
    snapshot_requests_.push_back(std::move(deliver));
}

std::optional<std::vector<StreamMessage>> LiveHub::messages_after(uint64_t after) const {
    std::lock_guard lock(mutex_);
    // Numbers have no gaps, so the viewer has missed something only if the oldest kept is beyond
    // after + 1. With 300 published, 45 to 300 are kept: after 44 gets them all, after 43 gets
    // nothing.
    if (!messages_.empty() && messages_.front().sequence > after + 1) {
        return std::nullopt;
    }
    std::vector<StreamMessage> newer;
    for (const StreamMessage& message : messages_) {
        if (message.sequence > after) {
            newer.push_back(message);
        }
    }
    return newer;
}

void LiveHub::listen(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::shared_ptr<const PanelBitmaps> LiveHub::bitmaps() const {
    std::lock_guard lock(mutex_);
    return bitmaps_;
}

std::shared_ptr<PaintedFaces> LiveHub::faces() const {
    std::lock_guard lock(mutex_);
    return faces_;
}

std::shared_ptr<const std::string> LiveHub::layout() const {
    std::lock_guard lock(mutex_);
    return layout_;
}

std::optional<LiveHub::Viewer> LiveHub::add_viewer(std::size_t most) {
    std::string key = random_hex(16);
    std::lock_guard lock(mutex_);
    if (viewers_.size() >= most) {
        return std::nullopt;
    }
    // Numbers start at 1, leaving 0 for clients with no stream, and are not used again.
    viewers_.push_back({.id = ++last_viewer_, .key = std::move(key)});
    return viewers_.back();
}

void LiveHub::remove_viewer(ViewerId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(viewers_, [id](const Viewer& viewer) { return viewer.id == id; });
    // Queued behind any press the viewer posted earlier, so the release cannot overtake the press
    // it ends.
    commands_.push_back(ViewerGoneCommand{id});
}

std::optional<ViewerId> LiveHub::viewer_with(std::string_view key) const {
    std::lock_guard lock(mutex_);
    std::optional<ViewerId> found;
    for (const Viewer& viewer : viewers_) {
        // The loop goes on after a match, so the number of comparisons does not tell which viewer
        // holds the key.
        if (same_secret(viewer.key, key)) {
            found = viewer.id;
        }
    }
    return found;
}

std::size_t LiveHub::viewers() const {
    std::lock_guard lock(mutex_);
    return viewers_.size();
}

std::vector<LiveCommand> LiveHub::take_commands() {
    std::lock_guard lock(mutex_);
    return std::exchange(commands_, {});
}

uint64_t LiveHub::publish(const std::string& event, const std::string& data) {
    auto text = std::make_shared<const std::string>(stream_message(event, data));
    std::lock_guard lock(mutex_);
    // Numbering and storing under one lock keeps the queue in rising order, which messages_after
    // relies on.
    const uint64_t sequence = ++last_sequence_;
    messages_.push_back({.sequence = sequence, .text = std::move(text)});
    if (messages_.size() > kept_messages) {
        messages_.pop_front();
    }
    if (listener_) {
        listener_();
    }
    return sequence;
}

bool LiveHub::snapshot_wanted() const {
    std::lock_guard lock(mutex_);
    return !snapshot_requests_.empty();
}

void LiveHub::publish_snapshot(const std::string& text) {
    auto shared = std::make_shared<const std::string>(text);
    std::lock_guard lock(mutex_);
    for (SnapshotDelivery& deliver : std::exchange(snapshot_requests_, {})) {
        // The text must have been written since the last publish, or its number would claim
        // messages it lacks.
        deliver(StreamMessage{.sequence = last_sequence_, .text = shared});
    }
}

void LiveHub::publish_panel(std::shared_ptr<const PanelBitmaps> bitmaps,
                            std::shared_ptr<PaintedFaces> faces,
                            std::shared_ptr<const std::string> layout) {
    // The panel before is let go of outside the lock: its faces may hold the
    // last reference to its library.
    std::shared_ptr<PaintedFaces> before = std::move(faces);
    {
        std::lock_guard lock(mutex_);
        bitmaps_ = std::move(bitmaps);
        // After the swap `before` holds the old faces, and being declared outside the block it
        // outlives the lock.
        std::swap(faces_, before);
        layout_ = std::move(layout);
    }
}

void LiveHub::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    listener_ = nullptr;
    for (SnapshotDelivery& deliver : std::exchange(snapshot_requests_, {})) {
        deliver(std::nullopt);
    }
}

} // namespace kav::bench
