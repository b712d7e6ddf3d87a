/*
 * Lets a browser in by a code entered once and a cookie from then on. try_code judges the code,
 * set_cookie gives the header that hands over the secret, and carries_cookie recognises that
 * secret in later requests. Code and secret are fixed when a Pairing is built, so cookies from an
 * earlier one no longer match. The free functions make the pages around this and check the path to
 * return to.
 */
#include "bench/serve/pairing.h"

#include "bench/host/error.h"
#include "bench/serve/web_app.h"
#include "bench/serve/web_assets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace kav::bench {
namespace {

// getrandom may fill only part of the buffer or be interrupted by a signal, so it is called until
// all bytes are drawn. Any other error throws, so a partly filled buffer is not used.
void fill_random(unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw BenchError(std::string("cannot draw random bytes: ") + std::strerror(errno));
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
}

std::string upper(std::string_view text) {
    std::string raised(text);
    std::ranges::transform(raised, raised.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return raised;
}

// The drawn code is not put through upper, while every code tried is, so code_letters must hold no
// lower-case letters.
std::string random_code() {
    // A byte is taken only below the largest multiple of the letters' count,
    // so that every letter is as likely.
    constexpr std::size_t letters = Pairing::code_letters.size();
    constexpr unsigned fair = 256 - 256 % letters;
    std::string code;
    // With 30 letters, say, bytes from 240 up would be dropped, so one draw of 16 may not be
    // enough and the loop draws again.
    while (code.size() < Pairing::code_length) {
        std::array<unsigned char, 16> bytes{};
        fill_random(bytes.data(), bytes.size());
        for (unsigned char byte : bytes) {
            if (byte < fair && code.size() < Pairing::code_length) {
                code += Pairing::code_letters[byte % letters];
            }
        }
    }
    return code;
}

// Text as HTML, markup's characters escaped.
std::string html_text(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Text without the marker comes back unchanged.
std::string replaced_once(std::string text, std::string_view marker, const std::string& with) {
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? text : text.replace(at, marker.size(), with);
}

} // namespace

// Keeps only a path on this server. Browsers read "//name" and "/\name" as another host, so these
// become "/", as do an empty text, one over 2048 characters and one with spaces, control
// characters or bytes outside ASCII.
std::string return_path(std::string_view to) {
    constexpr std::size_t longest = 2048;
    const bool printable = std::ranges::all_of(to, [](char c) { return c > ' ' && c < 0x7F; });
    if (to.empty() || to.size() > longest || !printable || to[0] != '/' ||
        (to.size() > 1 && (to[1] == '/' || to[1] == '\\'))) {
        return "/";
    }
    return std::string(to);
}

std::string pairing_page(std::string_view message, std::string_view to) {
    const std::optional<WebAsset> page = find_web_asset("/pair.html");
    if (!page) {
        throw BenchError("kavbench carries no pairing page");
    }
    // The message goes in first and the second marker is sought afterwards. Escaping has turned
    // each "<" of the message into "&lt;", so the message cannot contain that marker.
    return replaced_once(
        replaced_once(std::string(page->bytes), "<!--message-->", html_text(message)), "<!--to-->",
        html_text(return_path(to)));
}

std::string paired_page(std::string_view to) {
    const std::string target = html_text(return_path(to));
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta http-equiv=\"refresh\" content=\"0; url=" +
           target +
           "\"><title>KAV live panel: paired</title></head>"
           "<body><p>Paired: <a href=\"" +
           target + "\">open the panel</a>.</p></body></html>\n";
}

// These must load before there is a cookie: the pairing page itself, and the manifest and icons,
// which browsers may fetch without cookies. The match is exact, so "/pair" with a query attached
// would need pairing.
bool needs_pairing(std::string_view path) {
    return path != "/pair" && path != manifest_path && !app_icon_size(path);
}

// Gathers the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how much of a guess was right. Only a difference in length returns early.
bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char differ = 0;
    for (std::size_t at = 0; at < a.size(); ++at) {
        differ |= static_cast<unsigned char>(a[at] ^ b[at]);
    }
    return differ == 0;
}

bool is_pairing_code(std::string_view code) {
    return code.size() >= 6 && code.size() <= 64 &&
           std::ranges::all_of(code, [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string random_hex(std::size_t bytes) {
    std::string random(bytes, '\0');
    fill_random(reinterpret_cast<unsigned char*>(random.data()), random.size());
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : random) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

Pairing::Pairing(std::optional<std::string> code)
    : code_(code ? upper(*code) : random_code()), secret_(random_hex(32)) {
    // Checks a drawn code as well, so code_length must stay within the same 6 to 64. A given but
    // empty code throws; it does not cause one to be drawn.
    if (!is_pairing_code(code_)) {
        throw BenchError("--code: a pairing code is 6 to 64 letters and digits");
    }
}

// Wrong codes are counted over a sliding window. wrong_ is in order of time, so `now` must not go
// backwards between calls. While the window is full even the right code is refused, but refused
// attempts are not recorded and so do not lengthen the wait.
Pairing::Attempt Pairing::try_code(std::string_view code, Clock::time_point now) {
    while (!wrong_.empty() && now - wrong_.front() >= wrong_code_window) {
        wrong_.pop_front();
    }
    if (wrong_.size() >= most_wrong_codes) {
        // The wait lasts until the oldest wrong code leaves the window, rounded up: 12.3 seconds
        // left are told as 13, so a retry then is not too early.
        const auto wait = wrong_.front() + wrong_code_window - now;
        return {.outcome = Outcome::refused,
                .retry_after = std::chrono::ceil<std::chrono::seconds>(wait)};
    }
    if (same_secret(upper(code), code_)) {
        return {.outcome = Outcome::paired};
    }
    wrong_.push_back(now);
    return {.outcome = Outcome::wrong};
}

bool Pairing::carries_cookie(std::string_view cookies) const {
    bool carried = false;
    while (!cookies.empty()) {
        const std::size_t end = std::min(cookies.find(';'), cookies.size());
        std::string_view pair = cookies.substr(0, end);
        // The last pair has no semicolon after it, so the step past one is capped at what is left;
        // removing more than that is undefined.
        cookies.remove_prefix(std::min(end + 1, cookies.size()));
        while (pair.starts_with(' ')) {
            pair.remove_prefix(1);
        }
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == cookie_name) {
            // A header may carry the name more than once; one match is enough, and a later wrong
            // value does not undo it.
            carried = same_secret(pair.substr(equals + 1), secret_) || carried;
        }
    }
    return carried;
}

std::string Pairing::set_cookie() const {
    // Kept a year (a phone forgets a cookie of the session when its home-screen
    // app closes); the secret is drawn anew at every start in any case.
    return std::string(cookie_name) + "=" + secret_ +
           "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict";
}

} // namespace kav::bench
