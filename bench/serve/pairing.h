// Pairing a browser on the network with the live server. The server prints a
// code (and an address holding it, as text and as a QR code); a browser that
// shows the code once is given a cookie, and the server then takes requests
// off the machine only with that cookie. The code is new at every start unless
// one is given; the cookie's secret is new at every start, so that a device
// pairs again after a restart. Wrong codes are few and far between: a guesser
// is held to a handful a minute. Used by the server's one thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kav::bench {

// Whether `code` may be fixed by `serve --code`: 6 to 64 letters and digits,
// compared without regard to case.
bool is_pairing_code(std::string_view code);

// `bytes` random bytes from the operating system, as lower-case hex.
std::string random_hex(std::size_t bytes);

// Whether two secrets are the same, taking as long whatever they hold (but
// for their lengths, which are no secret).
bool same_secret(std::string_view a, std::string_view b);

// Where a pairing sends the browser on to: `to` when it is a path of this
// server ("/" and more, but not "//" or "/\\", which a browser takes for
// another site), of printable ASCII and at most 2048 bytes; else "/".
std::string return_path(std::string_view to);

// The page that asks for the code: saying `message` (plain text), its form
// sending the browser on to `to` (a return_path) once paired.
std::string pairing_page(std::string_view message, std::string_view to);

// The page a pairing answers with, beside its cookie: it goes on to `to` (a
// return_path) at once. Not a redirect, after which a browser would hold the
// cookie back from the page when the pairing's own address was opened from
// another site or app (a camera's).
std::string paired_page(std::string_view to);

// Whether a request for `path` needs the pairing cookie: all but the pairing
// itself and what a home screen fetches without cookies (the app's manifest
// and icons).
bool needs_pairing(std::string_view path);

class Pairing {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t code_length = 8; // of a code drawn at random
    // The letters of a code drawn at random: no 0, 1, I, L or O, which read
    // alike on a screen.
    static constexpr std::string_view code_letters = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
    // At most this many wrong codes in any such window, from anyone: then
    // every code, right or wrong, is refused until the oldest leaves it.
    static constexpr std::size_t most_wrong_codes = 5;
    static constexpr std::chrono::seconds wrong_code_window{60};
    static constexpr std::string_view cookie_name = "kav_pairing";

    // With `code`, that code (checked by is_pairing_code); else one drawn at
    // random.
    explicit Pairing(std::optional<std::string> code = std::nullopt);

    const std::string& code() const { return code_; }

    enum class Outcome { paired, wrong, refused };
    struct Attempt {
        Outcome outcome;
        std::chrono::seconds retry_after{0}; // refused: until a code is taken again
    };
    // A code shown at `now`: paired (the reply then sets the cookie), wrong,
    // or refused while too many wrong ones are recent.
    Attempt try_code(std::string_view code, Clock::time_point now);

    // Whether a request's Cookie headers (their values joined by "; ") carry
    // this server's pairing cookie.
    bool carries_cookie(std::string_view cookies) const;
    // The Set-Cookie header's value that pairs a browser: sent back to this
    // server alone, never to a script, never on a request another site
    // makes.
    std::string set_cookie() const;

  private:
    std::string code_;   // upper case
    std::string secret_; // the cookie's value
    std::deque<Clock::time_point> wrong_;
};

} // namespace kav::bench
