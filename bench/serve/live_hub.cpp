/*
 * Carries work between the panel thread and the server's threads under one mutex. Commands gather
 * in a queue until the panel thread takes the whole batch, and numbered messages, snapshots and
 * the panel's pictures come back through shared pointers. A viewer starts from a snapshot, whose
 * number says where messages_after goes on, and returns to one when messages it needs have been
 * dropped. Closing ends both kinds of wait.
 */
#include "bench/serve/live_hub.h"

namespace kav::bench {

std::string stream_message(const std::string& event, const std::string& data) {
    return "event: " + event + "\ndata: " + data + "\n\n";
}

void LiveHub::post(LiveCommand command) {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
}

std::optional<StreamMessage> LiveHub::snapshot(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The last snapshot stays in snapshot_, so the wait counts writes: with 4 written so far it
    // ends at the fifth, never with the old text.
    const uint64_t written_before = snapshots_written_;
    ++snapshot_requests_;
    if (!changed_.wait_for(lock, timeout,
                           [&] { return closed_ || snapshots_written_ != written_before; }) ||
        closed_) {
        return std::nullopt;
    }
    return snapshot_;
}

std::optional<std::vector<StreamMessage>>
LiveHub::messages_after(uint64_t after, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return closed_ || last_sequence_ > after; });
    if (closed_) {
        return std::vector<StreamMessage>{};
    }
    // After 300 messages the kept ones are 45 to 300. A viewer at 44 misses nothing (45 is not
    // above 45), but one at 43 has lost 44.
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

bool LiveHub::add_viewer(std::size_t most) {
    std::lock_guard lock(mutex_);
    // Test and count share one lock, so two viewers cannot both take the last place.
    if (viewers_ >= most) {
        return false;
    }
    ++viewers_;
    return true;
}

void LiveHub::remove_viewer() {
    std::lock_guard lock(mutex_);
    --viewers_;
}

std::size_t LiveHub::viewers() const {
    std::lock_guard lock(mutex_);
    return viewers_;
}

std::vector<LiveCommand> LiveHub::take_commands() {
    std::lock_guard lock(mutex_);
    return std::exchange(commands_, {});
}

uint64_t LiveHub::publish(const std::string& event, const std::string& data) {
    auto text = std::make_shared<const std::string>(stream_message(event, data));
    uint64_t sequence = 0;
    {
        std::lock_guard lock(mutex_);
        sequence = ++last_sequence_;
        messages_.push_back({.sequence = sequence, .text = std::move(text)});
        if (messages_.size() > kept_messages) {
            messages_.pop_front();
        }
    }
    // Snapshot and message waiters share this variable; waking just one could pick a thread whose
    // condition is still false.
    changed_.notify_all();
    return sequence;
}

bool LiveHub::snapshot_wanted() const {
    std::lock_guard lock(mutex_);
    return snapshot_requests_ > 0;
}

void LiveHub::publish_snapshot(const std::string& text) {
    auto message = std::make_shared<const std::string>(text);
    {
        std::lock_guard lock(mutex_);
        // The viewer goes on from this number, so a message published after the text was composed
        // but before this call would be lost to it.
        snapshot_ = StreamMessage{.sequence = last_sequence_, .text = std::move(message)};
        ++snapshots_written_;
        snapshot_requests_ = 0;
    }
    changed_.notify_all();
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
        std::swap(faces_, before);
        layout_ = std::move(layout);
    }
}

void LiveHub::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool LiveHub::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

} // namespace kav::bench
