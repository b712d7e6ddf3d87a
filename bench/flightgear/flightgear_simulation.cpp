/*
 * Runs the bench against a live FlightGear, whose state arrives as UDP lines and which takes
 * property commands over TCP, while the bench's own simulator handles the events that have no
 * command row. A step waits for its beat, takes the newest line, shows it in the tokens, turns
 * events into commands, steps the bench and sends the delayed commands now due. A value set by a
 * command is held over the feed until FlightGear reports it or time runs out. Holds and delays
 * count in now_, the sum of the steps; pacing and the check for arriving lines use the real clock.
 */
#include "bench/flightgear/flightgear_simulation.h"

#include "bench/host/error.h"
#include "bench/host/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

namespace kav::bench {
namespace {

using namespace flightgear;
using Clock = std::chrono::steady_clock;

// Behind by more than this many updates, a paced run starts its beat again
// rather than racing to catch up.
constexpr int most_updates_behind = 4;

uint16_t port_number(std::string_view key, std::string_view text, bool any_allowed) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The range is checked before narrowing to 16 bits, where 70000 would turn into 4464.
    if (text.empty() || error != std::errc() || stop != end || value > 65535 ||
        (value == 0 && !any_allowed)) {
        throw BenchError("flightgear: " + std::string(key) + "=" + excerpt(text) +
                         " is not a port number, 1 to 65535" + (any_allowed ? " (or 0: any)" : ""));
    }
    return static_cast<uint16_t>(value);
}

bool same(const TokenValue& shown, const TokenValue& read) {
    // Unsigned values, such as frequencies in BCD, must match exactly. This also keeps
    // std::get<double> below from throwing on the other form.
    if (std::holds_alternative<uint32_t>(shown) || std::holds_alternative<uint32_t>(read)) {
        return shown == read;
    }
    const double wanted = std::get<double>(shown);
    // The tolerance is relative, but at least 1e-6: a wanted 8192 accepts a difference of about
    // 0.008.
    return std::abs(std::get<double>(read) - wanted) <= 1e-6 * std::max(1.0, std::abs(wanted));
}

} // namespace

FlightGearOptions parse_flightgear_options(std::string_view text) {
    FlightGearOptions options;
    // Empty text leaves the defaults. A trailing comma makes an empty item, which is refused; a
    // repeated key takes its last value.
    for (std::size_t start = 0; !text.empty() && start <= text.size();) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        const std::size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        if (equals == std::string_view::npos || value.empty()) {
            throw BenchError("flightgear: " + excerpt(item) +
                             " is not KEY=VALUE (port, props, host or bind)");
        }
        if (key == "port") {
            // Port 0 is allowed only here, where lines are received; props is a port to connect to
            // and must be a real one.
            options.port = port_number(key, value, true);
        } else if (key == "props") {
            options.props = port_number(key, value, false);
        } else if (key == "host") {
            options.host = value;
        } else if (key == "bind") {
            options.bind = value;
        } else {
            throw BenchError("flightgear: unknown option " + excerpt(key) +
                             " (port, props, host or bind)");
        }
    }
    return options;
}

FlightGearSimulation::FlightGearSimulation(const FlightGearOptions& options)
    : options_(options), lines_(options.bind, options.port), link_(options.host, options.props) {
    const std::vector<uint32_t> fed = fed_tokens();
    // The fed tokens are given to the bench beneath but not added to given_, because show_feed
    // leaves out whatever given_ holds and would then show no readings.
    bench_.give(fed);
}

void FlightGearSimulation::fly(const FlyOrder&) {
    throw BenchError("a fly step steers the bench's own simulator; FlightGear flies the "
                     "aircraft itself (its autopilot follows the panel's heading bug)");
}

// Asks in the same order as step, which sends an event to the bench only when it has no command
// row.
bool FlightGearSimulation::knows(uint32_t event_id) const {
    return find_command(event_id) != nullptr || bench_.knows(event_id);
}

bool FlightGearSimulation::recomputes(uint32_t token) const {
    // A token given by the caller is not recomputed, even if the feed carries it.
    if (given_.contains(token)) {
        return false;
    }
    const std::vector<uint32_t> fed = fed_tokens();
    return std::ranges::find(fed, token) != fed.end() || bench_.recomputes(token);
}

void FlightGearSimulation::give(std::span<const uint32_t> tokens) {
    // From now on show_feed leaves these tokens alone.
    given_.insert(tokens.begin(), tokens.end());
    bench_.give(tokens);
}

void FlightGearSimulation::module_loaded(TokenStore& tokens) {
    // Lights, fuel pump and pitot heat off, the key at BOTH, the DME on NAV 1,
    // the microphone on COMM 1.
    static constexpr SentEvent first_positions[] = {
        {0x100D6, 0}, {0x1034B, 0}, {0x100D7, 0}, {0x102BD, 0},
        {0x10219, 0}, {0x101EA, 0}, {0x100FB, 0}, {0x1039F, 0},
    };
    for (const SentEvent& event : first_positions) {
        // The row is used without a check, so an event added to the list above must have one.
        command(event, *find_command(event.id), tokens);
    }
    // Reset after the commands, which may have changed it. The lines sent next bring FlightGear
    // into step with these defaults: alternator on, NAV 1 not slaved to the GPS.
    memory_ = {};
    link_.send({"set /controls/switches/master-bat true", "set /controls/switches/master-alt true",
                "set /instrumentation/nav[0]/slaved-to-gps false"});
    bench_.module_loaded(tokens);
}

void FlightGearSimulation::step(std::span<const SentEvent> events, double seconds,
                                TokenStore& tokens) {
    // Waiting comes before reading, so the line taken is the newest at the start of the update.
    pace(seconds);
    take_newest_line();
    now_ += seconds;
    // FlightGear's readings first, so that the bench's simulator beneath
    // works from them on this update.
    show_feed(tokens);
    std::vector<SentEvent> for_bench;
    for (const SentEvent& event : events) {
        if (const CommandRow* row = find_command(event.id)) {
            command(event, *row, tokens);
        } else {
            for_bench.push_back(event);
        }
    }
    bench_.step(for_bench, seconds, tokens);
    // A command delayed in this step is due after now_, so it waits for a later one.
    send_due();
}

void FlightGearSimulation::pace(double seconds) {
    if (!options_.paced || seconds <= 0) {
        return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto now = Clock::now();
    // The first update starts the beat at once. With updates of 50 ms, one more than 200 ms late
    // starts it again; a smaller delay is made up, as sleeping until a past time returns
    // immediately.
    if (!next_update_ || now - *next_update_ > most_updates_behind * period) {
        next_update_ = now;
    }
    // The next beat is counted from this one, not from the time of waking, so small delays do not
    // add up.
    std::this_thread::sleep_until(*next_update_);
    *next_update_ += period;
}

void FlightGearSimulation::take_newest_line() {
    // newest() may itself meet oversized datagrams, so the count is compared before and after the
    // call.
    const uint64_t too_long = lines_.too_long();
    std::optional<std::string> text = lines_.newest(max_line_bytes);
    if (lines_.too_long() != too_long) {
        lines_refused_ += lines_.too_long() - too_long;
        last_refusal_ = "a datagram of more than " + std::to_string(max_line_bytes) + " bytes";
    }
    if (!text) {
        // With no new line the last good one stays, and the panel goes on showing it.
        return;
    }
    try {
        // A bad line throws before the assignment, so latest_ keeps the last good one and the run
        // goes on.
        latest_ = parse_feed_line(*text);
        ++lines_taken_;
        last_line_at_ = Clock::now();
    } catch (const BenchError& error) {
        ++lines_refused_;
        last_refusal_ = error.what();
    }
}

void FlightGearSimulation::command(const SentEvent& event, const CommandRow& row,
                                   TokenStore& tokens) {
    const CommandInput input{.tokens = tokens,
                             .value = event.value,
                             .line = latest_ ? &*latest_ : nullptr,
                             .memory = memory_};
    std::vector<std::string> lines;
    for (const Assignment& assignment : row.command(input)) {
        std::string line = "set " + assignment.property + " " + assignment.value;
        if (assignment.delay > 0) {
            // Delayed lines wait in timed_; the others go out together after the loop, in order.
            timed_.push_back({.line = std::move(line), .at = now_ + assignment.delay});
        } else {
            lines.push_back(std::move(line));
        }
        if (assignment.shown) {
            const TokenSetting& shown = *assignment.shown;
            // The tokens change at once, so a later event in the same step works from the new
            // value.
            set_tokens(tokens, std::span(&shown, 1));
            // A token has at most one hold, the newest: an older one would compete with it in
            // show_feed.
            std::erase_if(held_,
                          [&](const Held& held) { return held.setting.token == shown.token; });
            held_.push_back({.setting = shown, .until = now_ + hold_seconds});
        }
    }
    link_.send(std::move(lines));
}

void FlightGearSimulation::show_feed(TokenStore& tokens) {
    std::vector<TokenSetting> settings;
    if (latest_) {
        for (TokenSetting& setting : feed_settings(*latest_)) {
            if (!given_.contains(setting.token)) {
                settings.push_back(setting);
            }
        }
    }
    // A setting FlightGear shows, or has not shown in time, is let go: its
    // reading stands.
    std::erase_if(held_, [&](const Held& held) {
        // A held token that the feed does not set is not found here, so its hold ends only by
        // time.
        auto read = std::ranges::find(settings, held.setting.token, &TokenSetting::token);
        return now_ >= held.until ||
               (read != settings.end() && same(held.setting.value, read->value));
    });
    for (const Held& held : held_) {
        // The reading is replaced, not joined, so each token is set once.
        std::erase_if(settings, [&](const TokenSetting& setting) {
            return setting.token == held.setting.token;
        });
        settings.push_back(held.setting);
    }
    set_tokens(tokens, settings);
}

void FlightGearSimulation::send_due() {
    std::vector<std::string> due;
    // The test moves the line out as it marks the entry for removal. Lines leave in the order they
    // were queued, not by due time.
    std::erase_if(timed_, [&](Timed& timed) {
        if (timed.at > now_) {
            return false;
        }
        due.push_back(std::move(timed.line));
        return true;
    });
    if (!due.empty()) {
        link_.send(std::move(due));
    }
}

nlohmann::json FlightGearSimulation::status() const {
    // Only lines that parsed count, so a stream of refused ones reads as not arriving.
    const bool arriving = last_line_at_ && Clock::now() - *last_line_at_ <
                                               std::chrono::duration<double>(quiet_seconds);
    // Taken once, so that connected and fault describe the same moment.
    const LinkStatus link = link_.status();
    return {
        {"simulation", name()},
        {"lines",
         {{"address", "udp " + lines_.address()},
          {"arriving", arriving},
          {"refusal",
           last_refusal_.empty() ? nlohmann::json(nullptr) : nlohmann::json(last_refusal_)}}},
        {"commands",
         {{"address", "tcp " + link_.address()},
          {"connected", link.connected},
          {"fault", link.fault.empty() ? nlohmann::json(nullptr) : nlohmann::json(link.fault)}}}};
}

} // namespace kav::bench
