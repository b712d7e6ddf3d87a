/*
 * Feeds the hub's messages to each viewer over a chunked HTTP response that stays open. The hub's
 * listener posts a send to the server's executor, which walks the streams; each writes what lies
 * past its own sequence number, one write at a time, and the end of a write looks for more. While
 * a snapshot is awaited the sequence number is empty, which holds back messages and beats alike. A
 * stream is owned by its own pending handlers, the list holding only weak pointers, so closing its
 * socket is what lets it end.
 */
#include "bench/serve/event_streams.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <string_view>
#include <vector>

namespace kav::bench {

using boost::system::error_code;
using Clock = std::chrono::steady_clock;

// One viewer's stream: the response's header, the viewer's key (its page
// names itself by it in its commands), a snapshot of the whole panel, then
// every message after it.
class EventStream : public std::enable_shared_from_this<EventStream>, public Closable {
  public:
    // The viewer is counted already; it is given up when this goes, and what
    // it held released.
    EventStream(tcp::socket socket, LiveHub& hub, LiveHub::Viewer viewer,
                ConnectionSet& connections, const StreamSettings& settings)
        : socket_(std::move(socket)), deadline_(socket_.get_executor()), hub_(hub),
          viewer_(viewer.id), settings_(settings), membership_(connections, *this),
          greeting_(std::make_shared<const std::string>(
              stream_message("viewer", R"({"key":")" + viewer.key + "\"}"))) {}
    // Runs once the last pending handler has let go of the stream, not inside close().
    ~EventStream() { hub_.remove_viewer(viewer_); }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    void start() {
        watch();
        header_.emplace(http::status::ok, 11);
        header_->set(http::field::content_type, "text/event-stream");
        header_->set(http::field::cache_control, "no-store");
        header_->set("X-Accel-Buffering", "no");
        set_reply_policy(*header_);
        header_->chunked(true);
        serializer_.emplace(*header_);
        // The header counts as a write: a snapshot that arrives before it is out waits in
        // pending_snapshot_ until written() sends it.
        writing_ = true;
        arm();
        http::async_write_header(
            socket_, *serializer_,
            [self = shared_from_this()](error_code error, std::size_t) { self->written(error); });
        request_snapshot();
    }

    // Writes what was published since the last message written, unless a
    // write or a snapshot is awaited.
    void send() {
        // An empty sent_ means a snapshot is awaited; messages sent now would have no panel to
        // apply to.
        if (closed_ || writing_ || !sent_) {
            return;
        }
        // No list at all means the hub can no longer give every message after sent_, so the stream
        // starts over from a snapshot; an empty list means the viewer is up to date.
        const std::optional<std::vector<StreamMessage>> messages = hub_.messages_after(*sent_);
        if (!messages) {
            request_snapshot();
            return;
        }
        if (messages->empty()) {
            return;
        }
        // Moved on before the write ends, which is sound because a failed write closes the stream.
        // With sent_ at 7 and messages 8, 9 and 10 waiting, all three go in one chunk and sent_
        // becomes 10.
        sent_ = messages->back().sequence;
        std::vector<std::shared_ptr<const std::string>> texts;
        for (const StreamMessage& message : *messages) {
            texts.push_back(message.text);
        }
        write(std::move(texts));
    }

    // A comment when nothing has been written for a while, so that a viewer
    // that went without closing is found out while the panel is paused.
    void beat(Clock::time_point now) {
        static const auto alive = std::make_shared<const std::string>(": alive\n\n");
        if (!closed_ && !writing_ && sent_ && now - last_written_ >= settings_.quiet) {
            write({alive});
        }
    }

    // May run more than once, as when the deadline closes the stream and the cancelled write then
    // reports its error. The pending read and write end with an error, and their handlers drop
    // their hold on the stream.
    void close() override {
        closed_ = true;
        error_code ignored;
        deadline_.disarm();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

  private:
    // Emptying sent_ stops send() until the snapshot is in. The callback holds the stream weakly,
    // so a viewer that has gone is not kept for a snapshot, and it posts to the socket's executor,
    // so the stream's state is touched there whichever thread the hub calls back on.
    void request_snapshot() {
        sent_.reset();
        hub_.request_snapshot([weak = weak_from_this(), executor = socket_.get_executor()](
                                  std::optional<StreamMessage> snapshot) {
            net::post(executor, [weak, snapshot = std::move(snapshot)] {
                if (const std::shared_ptr<EventStream> self = weak.lock()) {
                    self->snapshot_arrived(snapshot);
                }
            });
        });
    }

    void snapshot_arrived(const std::optional<StreamMessage>& snapshot) {
        // Without a snapshot there is nothing to build later changes on, so the stream ends.
        if (!snapshot) {
            close();
            return;
        }
        // Messages numbered after the snapshot are the next to go. A write still under way is not
        // interrupted: the text stays in pending_snapshot_.
        sent_ = snapshot->sequence;
        pending_snapshot_ = snapshot->text;
        if (!writing_) {
            write_snapshot();
        }
    }

    // The first snapshot goes after the viewer's key.
    void write_snapshot() {
        std::vector<std::shared_ptr<const std::string>> texts;
        // The exchange leaves greeting_ null, so a later snapshot, sent to a viewer that fell
        // behind, goes without the key.
        if (greeting_) {
            texts.push_back(std::exchange(greeting_, nullptr));
        }
        texts.push_back(std::exchange(pending_snapshot_, nullptr));
        write(std::move(texts));
    }

    // Sends the texts as one HTTP chunk. No other write may be under way, since in_flight_ and
    // chunk_ serve one at a time, and the texts must not be empty, since a chunk of size zero ends
    // a chunked body.
    void write(std::vector<std::shared_ptr<const std::string>> texts) {
        in_flight_ = std::move(texts);
        std::vector<net::const_buffer> buffers;
        // The buffers only point at the texts; in_flight_ keeps the strings alive until written().
        for (const std::shared_ptr<const std::string>& text : in_flight_) {
            buffers.emplace_back(text->data(), text->size());
        }
        chunk_.emplace(std::move(buffers));
        writing_ = true;
        arm();
        net::async_write(
            socket_, *chunk_,
            [self = shared_from_this()](error_code error, std::size_t) { self->written(error); });
    }

    // Ends the header's write as well as every chunk's, and is where the next write starts.
    void written(error_code error) {
        deadline_.disarm();
        writing_ = false;
        last_written_ = Clock::now();
        in_flight_.clear();
        chunk_.reset();
        if (error) {
            close();
            return;
        }
        // The snapshot goes before send(): sent_ already holds its sequence, so send() would put
        // later messages ahead of the panel they change.
        if (pending_snapshot_) {
            write_snapshot();
            return;
        }
        send();
    }

    // A viewer sends nothing after its request: the read ends when it
    // closes its end, or when the stream is closed.
    void watch() {
        // The pending read holds the stream for as long as the socket is open, even when nothing
        // is being written.
        socket_.async_read_some(net::buffer(discarded_),
                                [self = shared_from_this()](error_code error, std::size_t) {
                                    if (error) {
                                        self->close();
                                        return;
                                    }
                                    self->watch();
                                });
    }

    void arm() {
        // Held weakly, so that the timer does not prolong the stream. Closing ends the read too,
        // where cancelling the write alone would leave the viewer connected.
        deadline_.arm(settings_.write_time, [weak = weak_from_this()] {
            if (const std::shared_ptr<EventStream> self = weak.lock()) {
                self->close();
            }
        });
    }

    using Chunk = http::chunk_body<std::vector<net::const_buffer>>;

    tcp::socket socket_;
    Deadline deadline_;
    LiveHub& hub_;
    ViewerId viewer_;
    const StreamSettings& settings_;
    ConnectionSet::Membership membership_;
    std::shared_ptr<const std::string> greeting_; // the viewer's key, until written
    std::optional<http::response<http::empty_body>> header_;
    std::optional<http::response_serializer<http::empty_body>> serializer_;
    std::optional<uint64_t> sent_; // the last message written or being written
    std::shared_ptr<const std::string> pending_snapshot_; // arrived while writing
    std::vector<std::shared_ptr<const std::string>> in_flight_;
    std::optional<Chunk> chunk_;
    bool writing_ = false;
    bool closed_ = false;
    Clock::time_point last_written_ = Clock::now();
    std::array<char, 256> discarded_{};
};

EventStreams::EventStreams(net::any_io_executor executor, LiveHub& hub, ConnectionSet& connections,
                           StreamSettings settings)
    : executor_(std::move(executor)), hub_(hub), connections_(connections), settings_(settings),
      heartbeat_(std::in_place, executor_) {
    // The listener and the timer hold a bare pointer to this, which is why the destructor stops
    // the listening.
    hub_.listen([this] { published(); });
    beat();
}

EventStreams::~EventStreams() {
    hub_.listen(nullptr);
}

bool EventStreams::open(const Responder& responder) {
    // close_all() empties heartbeat_, so its absence also marks the server as stopping.
    if (!heartbeat_) {
        return false;
    }
    // The viewer is counted before the socket is taken, so a refusal leaves the connection able to
    // reply.
    std::optional<LiveHub::Viewer> viewer = hub_.add_viewer(settings_.most_viewers);
    if (!viewer) {
        return false;
    }
    auto stream = std::make_shared<EventStream>(responder.take_socket(), hub_, std::move(*viewer),
                                                connections_, settings_);
    // Only a weak pointer is kept; start() must follow while the local pointer still holds the
    // stream, because its first handlers take over the ownership.
    streams_.push_back(stream);
    stream->start();
    return true;
}

// Listening stops first, so no new send is posted while the streams are closed. Each stream is
// destroyed later, when its cancelled handlers have run.
void EventStreams::close_all() {
    hub_.listen(nullptr);
    heartbeat_.reset();
    for (const std::weak_ptr<EventStream>& each : streams_) {
        if (const std::shared_ptr<EventStream> stream = each.lock()) {
            stream->close();
        }
    }
    streams_.clear();
}

// On the panel thread, with the hub's lock held: one send to every stream is
// posted for however many messages are published before it runs.
void EventStreams::published() {
    // Three messages published in a row post one send: the first finds sending_ false, the other
    // two find it true, and messages_after() returns all three.
    if (!sending_.exchange(true)) {
        net::post(executor_, [this] {
            // Cleared before the sending, so that a message published while send_all() runs posts
            // another send and is not left waiting.
            sending_ = false;
            send_all();
        });
    }
}

void EventStreams::send_all() {
    for (auto each = streams_.begin(); each != streams_.end();) {
        if (const std::shared_ptr<EventStream> stream = each->lock()) {
            stream->send();
            ++each;
        } else {
            // A stream that has ended is dropped from the list here, at the next message after its
            // end.
            each = streams_.erase(each);
        }
    }
}

void EventStreams::beat() {
    // A wait that had already ended when close_all() reset the timer still calls this, and must
    // find nothing to do.
    if (!heartbeat_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    for (const std::weak_ptr<EventStream>& each : streams_) {
        if (const std::shared_ptr<EventStream> stream = each.lock()) {
            stream->beat(now);
        }
    }
    // Looking twice per quiet period bounds the delay. With quiet at 10 s the looks are 5 s apart:
    // a stream last written 1 s after a look is found idle for 4 s, 9 s, then 14 s, and gets its
    // comment at the third.
    heartbeat_->expires_after(settings_.quiet / 2);
    heartbeat_->async_wait([this](error_code error) {
        if (!error) {
            beat();
        }
    });
}

} // namespace kav::bench
