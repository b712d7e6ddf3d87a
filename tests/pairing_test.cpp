// Pairing a browser on the network: the code, the wrong codes held off, the
// cookie, and the code's QR code as the terminal shows it (read back by
// zbarimg, from Debian's zbar-tools).
#include "bench/host/error.h"
#include "bench/serve/network_names.h"
#include "bench/serve/pairing.h"
#include "bench/serve/terminal_qr.h"
#include "command_support.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace kav::bench {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The cookie's value as a browser would send it back.
std::string cookie_of(const Pairing& pairing) {
    const std::string set = pairing.set_cookie();
    // A Set-Cookie value is NAME=VALUE followed by attributes after semicolons. A browser returns
    // the part before the first semicolon.
    return set.substr(0, set.find(';'));
}

TEST(Pairing, CodesAreDrawnAtRandomFromLettersThatReadApartUnlessOneIsGiven) {
    const Pairing first;
    const Pairing second;
    EXPECT_EQ(first.code().size(), 8u);
    // Two random codes could be equal by chance, but with 31 letters in 8 places that is about one
    // chance in 850 billion.
    EXPECT_NE(first.code(), second.code());
    EXPECT_EQ(first.code().find_first_not_of("23456789ABCDEFGHJKMNPQRSTUVWXYZ"), std::string::npos)
        << first.code();
    EXPECT_NE(cookie_of(first), cookie_of(second)) << "a secret of each start's own";
    EXPECT_EQ(Pairing("cockpit7").code(), "COCKPIT7");
    // Five characters are too few, while the six of "123456" below are enough. The others are long
    // enough but hold a space, a byte outside ASCII or a hyphen, and the last is too long.
    for (const char* bad : {"", "abc12", "with space", "caf\xC3\xA9s", "a-b-c-d-e",
                            "0123456789012345678901234567890123456789012345678901234567890123X"}) {
        EXPECT_FALSE(is_pairing_code(bad)) << bad;
        EXPECT_THROW(Pairing{std::string(bad)}, BenchError) << bad;
    }
    EXPECT_TRUE(is_pairing_code("123456"));
}

TEST(Pairing, WrongCodesAreHeldToFiveAMinuteWhenEvenTheRightOneWaits) {
    Pairing pairing("HANGAR42");
    // The time is passed in with each attempt, so the test moves through a minute without waiting.
    const Pairing::Clock::time_point start{};
    EXPECT_EQ(pairing.try_code("hangar42", start).outcome, Pairing::Outcome::paired)
        << "without regard to case";
    // Wrong codes at 0, 1, 2, 3 and 4 s use up the allowance. The right code tried before them
    // took nothing from it.
    for (int wrong = 0; wrong < 5; ++wrong) {
        EXPECT_EQ(pairing.try_code("HANGAR43", start + wrong * 1s).outcome,
                  Pairing::Outcome::wrong);
    }
    const Pairing::Attempt refused = pairing.try_code("HANGAR42", start + 10s);
    EXPECT_EQ(refused.outcome, Pairing::Outcome::refused);
    EXPECT_EQ(refused.retry_after, 50s) << "until the first wrong one is a minute old";
    // Had this attempt counted, the wrong codes at 1, 2, 3, 4 and 59 s would still make five at 60
    // s, and the right code tried next would be refused.
    EXPECT_EQ(pairing.try_code("HANGAR43", start + 59s).outcome, Pairing::Outcome::refused)
        << "a refused code counts for nothing";
    // The limit is exact: at 60 s the wrong code of 0 s no longer counts, which leaves four.
    EXPECT_EQ(pairing.try_code("HANGAR42", start + 60s).outcome, Pairing::Outcome::paired);
    EXPECT_EQ(pairing.try_code("HANGAR4", start + 60s).outcome, Pairing::Outcome::wrong);
    EXPECT_EQ(pairing.try_code("HANGAR42", start + 60500ms).outcome, Pairing::Outcome::refused)
        << "five again within the minute (1, 2, 3, 4 and 60 s)";
    EXPECT_EQ(pairing.try_code("HANGAR42", start + 61s).outcome, Pairing::Outcome::paired);
}

TEST(Pairing, TheCookieIsHttpOnlyStrictAndKnownAmongOthers) {
    const Pairing pairing;
    const std::string set = pairing.set_cookie();
    EXPECT_THAT(set, ::testing::StartsWith("kav_pairing="));
    EXPECT_THAT(set, HasSubstr("; Path=/"));
    EXPECT_THAT(set, HasSubstr("; HttpOnly"));
    EXPECT_THAT(set, HasSubstr("; SameSite=Strict"));
    const std::string cookie = cookie_of(pairing);
    // The 32 bytes are written as 64 characters, two to a byte.
    EXPECT_EQ(cookie.size(), std::string("kav_pairing=").size() + 64) << "32 random bytes";
    EXPECT_TRUE(pairing.carries_cookie(cookie));
    EXPECT_TRUE(pairing.carries_cookie("theme=dark; " + cookie + "; lang=en"));
    // A browser may send two cookies of one name. The search must go on past a value that does not
    // match.
    EXPECT_TRUE(pairing.carries_cookie("kav_pairing=stale; " + cookie));
    EXPECT_FALSE(pairing.carries_cookie(""));
    EXPECT_FALSE(pairing.carries_cookie("kav_pairing="));
    // The match has to be of the whole name and value: one character more, one fewer, or a longer
    // name ending in the right one all fail.
    EXPECT_FALSE(pairing.carries_cookie(cookie + "0"));
    EXPECT_FALSE(pairing.carries_cookie(cookie.substr(0, cookie.size() - 1)));
    EXPECT_FALSE(pairing.carries_cookie("x" + cookie));
    EXPECT_FALSE(pairing.carries_cookie(cookie_of(Pairing())));
}

TEST(Pairing, SendsTheBrowserOnOnlyToAPathOfThisServer) {
    struct Case {
        const char* to;
        const char* path;
    };
    const Case cases[] = {
        {"/?screen=radios&tools=0", "/?screen=radios&tools=0"},
        {"/", "/"},
        {"", "/"},
        {"//evil.example/", "/"},
        {"/\\evil.example/", "/"},
        {"https://evil.example/", "/"},
        {"evil", "/"},
        {"/a b", "/"},
        {"/a\tb", "/"},
        {"/caf\xC3\xA9", "/"},
    };
    for (const Case& row : cases) {
        // Whatever is not a plain path becomes "/". A browser takes "//host" as another host and
        // reads a backslash there as a slash, so both forms would leave this server.
        EXPECT_EQ(return_path(row.to), row.path) << row.to;
    }
    // The limit of 2048 characters includes the leading slash.
    EXPECT_EQ(return_path("/" + std::string(2047, 'a')).size(), 2048u);
    EXPECT_EQ(return_path("/" + std::string(2048, 'a')), "/");
}

TEST(Pairing, ThePageSaysItsMessageAndKeepsWhereToGoEscaped) {
    const std::string page = pairing_page("that code <is> wrong", "/?screen=radios&tools=0\"");
    EXPECT_THAT(page, HasSubstr("that code &lt;is&gt; wrong"));
    EXPECT_THAT(page, HasSubstr(R"(name="to" value="/?screen=radios&amp;tools=0&quot;")"));
    EXPECT_THAT(page, HasSubstr(R"(<form action="/pair" method="get">)"));
    EXPECT_THAT(page, ::testing::Not(HasSubstr("<script")));
}

// The terminal's lines drawn as a picture, each character two modules high,
// and read by zbarimg.
std::string read_back(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    // Each terminal line yields two rows here, since one character carries an upper and a lower
    // module.
    std::vector<std::vector<bool>> rows; // light modules
    for (std::string line : lines) {
        // Colour sequences run from the escape character to the next 'm'. They are cut out first,
        // as their characters would otherwise be counted as modules.
        for (std::size_t escape = line.find('\x1B'); escape != std::string::npos;
             escape = line.find('\x1B')) {
            line.erase(escape, line.find('m', escape) - escape + 1);
        }
        std::vector<bool> top;
        std::vector<bool> bottom;
        // `at` counts bytes. The three block characters take three bytes each in UTF-8 and a space
        // takes one, hence the uneven step.
        for (std::size_t at = 0; at < line.size();) {
            const bool full = line.compare(at, 3, "\u2588") == 0;
            const bool upper = line.compare(at, 3, "\u2580") == 0;
            const bool lower = line.compare(at, 3, "\u2584") == 0;
            top.push_back(full || upper);
            bottom.push_back(full || lower);
            at += full || upper || lower ? 3 : 1;
        }
        rows.push_back(top);
        rows.push_back(bottom);
    }
    constexpr int magnify = 6;
    const std::size_t width = rows.front().size() * magnify;
    std::ofstream picture(file, std::ios::binary);
    // The header of a binary PGM, followed by one byte a pixel, 255 being white. The format has no
    // row marks, so a row of another width would shift all that follow; the check in the loop
    // catches that.
    picture << "P5\n" << width << " " << rows.size() * magnify << "\n255\n";
    for (const std::vector<bool>& row : rows) {
        EXPECT_EQ(row.size() * magnify, width);
        for (int copy = 0; copy < magnify; ++copy) {
            for (bool light : row) {
                picture << std::string(magnify, light ? '\xFF' : '\x00');
            }
        }
    }
    // Closed before the command runs, so that zbarimg finds the whole picture on disk and not a
    // part still in the buffer.
    picture.close();
    return run_command("zbarimg --quiet --raw " + quoted(file) + " 2>/dev/null").output;
}

TEST(TerminalQr, AddressesReadBackFromTheTerminalsLines) {
    if (run_command("command -v zbarimg").status != 0) {
        GTEST_SKIP() << "no zbarimg (Debian's zbar-tools)";
    }
    TemporaryDirectory folder;
    const std::string address = "http://192.168.1.20:41155/pair?code=K7QW2M9X";
    // Once with and once without colour sequences: both forms must show the same code.
    for (bool colour : {false, true}) {
        const std::vector<std::string> lines = qr_lines(address, colour);
        EXPECT_EQ(read_back(lines, folder.path() / "code.pgm"), address + "\n") << colour;
    }
    // A quiet zone of four modules round the code's 29 (version 3): 37 rows
    // on 19 lines.
    EXPECT_EQ(qr_lines(address, false).size(), 19u);
}

// The machine's own addresses and names, against what the system says of
// them.
TEST(NetworkNames, AreTheInterfacesAddressesLoopbackLastAndTheHostsNames) {
    const std::vector<std::string> addresses = machine_addresses();
    ASSERT_FALSE(addresses.empty());
    EXPECT_THAT(addresses, ::testing::Contains("127.0.0.1"));
    const auto loopback = std::ranges::find(addresses, "127.0.0.1");
    // Starts at the first loopback address and goes to the end, so an outside address listed after
    // it fails.
    for (auto after = loopback; after != addresses.end(); ++after) {
        EXPECT_TRUE(*after == "127.0.0.1" || *after == "[::1]") << *after << " after loopback";
    }
    for (const std::string& address : addresses) {
        EXPECT_EQ(address.find("fe80:"), std::string::npos) << "no link-local address";
    }
    std::string host = run_command("hostname").output;
    host = host.substr(0, host.find('\n'));
    // The lambda takes unsigned char because tolower is undefined for negative values of char.
    std::ranges::transform(host, host.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::vector<std::string> names = machine_names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), host);
    // The .local name is built from the first label: a host "bench.lan" gives "bench.local".
    // Without a dot, find returns npos and the whole name is kept.
    EXPECT_THAT(names, ::testing::Contains(host.substr(0, host.find('.')) + ".local"));
}

} // namespace
} // namespace kav::bench
