// The viewers' streams of Server-Sent Events, without a thread each: every
// stream is a socket written on the server's one thread whenever the hub
// publishes a message. A viewer gets a snapshot of the whole panel, then
// every message after it, several at once when it was still writing; one
// that falls further behind than the hub keeps gets a fresh snapshot, one
// that takes nothing written for too long is let go, and one that closes its
// end is found out at once (so that the panel releases what it held).
#pragma once

#include "bench/serve/http_connection.h"
#include "bench/serve/live_hub.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <optional>

namespace kav::bench {

class EventStream;

class EventStreams {
  public:
    // Listens to the hub's messages from now on. `hub` and `connections`
    // outlive this.
    EventStreams(net::any_io_executor executor, LiveHub& hub, ConnectionSet& connections,
                 StreamSettings settings);
    ~EventStreams();
    EventStreams(const EventStreams&) = delete;
    EventStreams& operator=(const EventStreams&) = delete;

    // Serves a stream over the responder's connection, whose request asked
    // for one; false (the connection left to answer) when most_viewers
    // watch already.
    bool open(const Responder& responder);
    // Ends every stream and stops listening. On the server's thread.
    void close_all();

  private:
    void published();
    void send_all();
    void beat();

    net::any_io_executor executor_;
    LiveHub& hub_;
    ConnectionSet& connections_;
    StreamSettings settings_;
    std::list<std::weak_ptr<EventStream>> streams_;
    std::optional<net::steady_timer> heartbeat_;
    std::atomic<bool> sending_ = false; // a send to every stream is posted already
};

} // namespace kav::bench
