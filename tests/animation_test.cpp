// Frames and animations of scenarios through kavbench on the real KAV.gau:
// a PNG per dump showing the panel as it stood there, one per N updates, and
// animated WebP and PNG files decoded back frame by frame (libwebp's
// animation decoder; the APNG's chunks read here) against those frames.
#include "command_support.h"

#include "bench/render/image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <webp/demux.h>
#include <zlib.h>

#include <csignal>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

// An airspeed needle moving for nine updates, then standing for nine: the
// last frames change nothing.
constexpr const char* ramp_scenario = R"({
  "gauges": ["KAVAirspeed"],
  "simulator": "passive",
  "steps": [
    {"dump": "start"},
    {"ramp": {"token": "airspeed", "to": 150, "updates": 9}},
    {"dump": "Ramped up!"},
    {"update": 9},
    {"dump": "held"}
  ]
})";
// Nine updates of the ramp and nine of the hold; the dumps add none. The frame counts and times
// below are worked out from this 18.
constexpr int scenario_updates = 18;

// The stream is a temporary, closed at the end of its statement, so the text is on disk before the
// path is returned and can go straight into a command.
std::filesystem::path write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

// A file that cannot be opened gives an empty vector, which the decoders then report as a failure.
std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Names alone, without descending into subfolders. The set makes comparisons independent of the
// order in which the directory lists them. A missing folder throws.
std::set<std::string> files_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Pixels as 0x00RRGGBB, row by row.
std::vector<uint32_t> pixels_of(const Image& image) {
    // The result carries no width or height, so tests that care about the size check it
    // separately.
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            pixels.push_back(image.pixel(x, y));
        }
    }
    return pixels;
}

// Each byte is widened before its shift: an unsigned char would promote to int, where a high first
// byte shifted by 24 does not fit. The bytes 00 00 01 D7 give 256 + 215 = 471.
uint32_t big_endian(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The payload alone, without the length, type and checksum that surround it in the file.
struct Chunk {
    std::string type;
    std::vector<unsigned char> data;
};

// The file's chunks, each one's CRC checked.
std::vector<Chunk> png_chunks(const std::vector<unsigned char>& file) {
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The helpers use EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(file.size() > 8 && std::memcmp(file.data(), signature, 8) == 0);
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    // Twelve bytes frame a chunk: length, type and checksum, four each. A chunk with no payload is
    // therefore still 12 bytes long.
    while (at + 12 <= file.size()) {
        const uint32_t length = big_endian(&file[at]);
        // Must come before the checksum is read, since that lies `length` bytes further on and a
        // wrong length would lead outside the buffer.
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "a chunk runs past the file's end";
            break;
        }
        const unsigned char* type = &file[at + 4];
        // The checksum covers the type and the payload but not the length, hence 4 + length bytes
        // from the type onwards.
        EXPECT_EQ(big_endian(type + 4 + length), crc32(0, type, 4 + length))
            << std::string(type, type + 4);
        chunks.push_back(
            {std::string(type, type + 4), std::vector<unsigned char>(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    // Catches stray bytes at the end that are too few to form another chunk.
    EXPECT_EQ(at, file.size());
    return chunks;
}

// The caller must know the exact size. A longer stream makes uncompress fail for want of room, and
// a shorter one shows in `length`, which uncompress sets to what it wrote.
std::vector<unsigned char> inflated(const std::vector<unsigned char>& deflated, std::size_t size) {
    std::vector<unsigned char> raw(size);
    uLongf length = size;
    EXPECT_EQ(uncompress(raw.data(), &length, deflated.data(), deflated.size()), Z_OK);
    EXPECT_EQ(length, size);
    return raw;
}

// Scanlines of `width` pixels of `channels` bytes, undone of their filters.
std::vector<unsigned char> unfiltered(const std::vector<unsigned char>& raw, uint32_t width,
                                      uint32_t height, uint32_t channels) {
    const std::size_t row = std::size_t(width) * channels;
    std::vector<unsigned char> pixels(row * height);
    for (uint32_t y = 0; y < height; ++y) {
        // A stored row is one filter byte followed by its pixels. With 2 pixels of 4 bytes, stored
        // rows start at 0, 9 and 18 while the output rows start at 0, 8 and 16.
        const unsigned char filter = raw[y * (row + 1)];
        const unsigned char* in = &raw[y * (row + 1) + 1];
        unsigned char* out = &pixels[y * row];
        for (std::size_t x = 0; x < row; ++x) {
            // The neighbours are read from the output, already undone, so bytes must be handled
            // left to right and top to bottom. `left` is the same channel of the pixel before;
            // neighbours outside the picture count as 0.
            const int left = x >= channels ? out[x - channels] : 0;
            const int up = y > 0 ? out[x - row] : 0;
            const int corner = x >= channels && y > 0 ? out[x - row - channels] : 0;
            const int estimate = left + up - corner;
            const int to_left = std::abs(estimate - left), to_up = std::abs(estimate - up),
                      to_corner = std::abs(estimate - corner);
            // The neighbour nearest to the estimate wins, ties going to left, then up. With left
            // 10, up 20 and corner 12 the estimate is 18, the distances are 8, 2 and 6, and up is
            // chosen.
            const int paeth = to_left <= to_up && to_left <= to_corner ? left
                              : to_up <= to_corner                     ? up
                                                                       : corner;
            // Indexed by the filter byte: none, left, up, average, Paeth. An unknown filter fails
            // the test, and the min keeps the index inside the array as the loop goes on.
            const int predicted[] = {0, left, up, (left + up) / 2, paeth};
            EXPECT_LE(filter, 4);
            // The sum wraps at 256, as the filters require: 200 + 100 is stored as 44.
            out[x] = static_cast<unsigned char>(in[x] + predicted[std::min<int>(filter, 4)]);
        }
    }
    return pixels;
}

// The declared count is kept apart from the decoded frames so that a test can hold one against the
// other. A delay is a fraction of a second, numerator first.
struct Apng {
    uint32_t width = 0, height = 0;
    uint32_t frames_declared = 0, plays = 0;
    std::vector<std::pair<uint16_t, uint16_t>> delays;
    std::vector<std::vector<uint32_t>> frames; // each as shown, 0x00RRGGBB
};

// Decodes an 8-bit RGBA APNG, frame by frame, checking its sequence numbers.
Apng decode_apng(const std::vector<unsigned char>& file) {
    Apng apng;
    // Kept from frame to frame, because a frame may redraw just a rectangle and rely on what
    // earlier ones left around it.
    std::vector<unsigned char> canvas; // RGBA
    // One numbering runs through fcTL and fdAT chunks together: a first fcTL has 0, the next fcTL
    // 1 and its fdAT 2. IDAT carries no number.
    uint32_t sequence = 0;
    struct Control {
        uint32_t width, height, x, y;
        uint8_t blend;
    } control{};
    // Compressed bytes of the frame being gathered. They may be spread over several chunks and can
    // be inflated only once joined.
    std::vector<unsigned char> data;
    // Draws the gathered frame where `control` places it, records the whole canvas and empties
    // `data`. It must run before `control` is overwritten by the next frame's.
    auto show = [&] {
        const std::vector<unsigned char> pixels =
            unfiltered(inflated(data, std::size_t(control.height) * (1 + 4 * control.width)),
                       control.width, control.height, 4);
        for (uint32_t y = 0; y < control.height; ++y) {
            for (uint32_t x = 0; x < control.width; ++x) {
                const unsigned char* in = &pixels[(std::size_t(y) * control.width + x) * 4];
                unsigned char* out =
                    &canvas[((std::size_t(control.y) + y) * apng.width + control.x + x) * 4];
                // With alpha limited to 0 and 255, drawing over the canvas is either a copy or
                // nothing, and no colours have to be mixed.
                EXPECT_TRUE(in[3] == 0 || in[3] == 255) << "partly transparent";
                // Blend 0 replaces the canvas pixel even by a transparent one. Otherwise a
                // transparent pixel means unchanged, and the canvas keeps its colour.
                if (control.blend == 0 || in[3] == 255) {
                    std::memcpy(out, in, 4);
                }
            }
        }
        std::vector<uint32_t>& shown = apng.frames.emplace_back();
        for (std::size_t pixel = 0; pixel < canvas.size(); pixel += 4) {
            shown.push_back(uint32_t(canvas[pixel]) << 16 | uint32_t(canvas[pixel + 1]) << 8 |
                            canvas[pixel + 2]);
        }
        data.clear();
    };
    for (const Chunk& chunk : png_chunks(file)) {
        const unsigned char* bytes = chunk.data.data();
        if (chunk.type == "IHDR") {
            apng.width = big_endian(bytes);
            apng.height = big_endian(bytes + 4);
            EXPECT_EQ(bytes[8], 8);
            EXPECT_EQ(bytes[9], 6) << "RGBA";
            // The canvas starts out transparent black and has to exist before any frame is drawn;
            // IHDR comes first in a PNG.
            canvas.assign(std::size_t(apng.width) * apng.height * 4, 0);
        } else if (chunk.type == "acTL") {
            apng.frames_declared = big_endian(bytes);
            apng.plays = big_endian(bytes + 4);
        } else if (chunk.type == "fcTL") {
            // A new fcTL ends the frame before it. At the first one nothing has been gathered yet,
            // so nothing is shown.
            if (!data.empty()) {
                show();
            }
            EXPECT_EQ(big_endian(bytes), sequence++);
            control = {big_endian(bytes + 4), big_endian(bytes + 8), big_endian(bytes + 12),
                       big_endian(bytes + 16), bytes[25]};
            EXPECT_LE(control.x + control.width, apng.width);
            EXPECT_LE(control.y + control.height, apng.height);
            // Disposal 0 leaves the canvas as drawn, the one behaviour that show() reproduces.
            EXPECT_EQ(bytes[24], 0) << "disposal";
            apng.delays.emplace_back(uint16_t(bytes[20] << 8 | bytes[21]),
                                     uint16_t(bytes[22] << 8 | bytes[23]));
        } else if (chunk.type == "IDAT") {
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
        } else if (chunk.type == "fdAT") {
            EXPECT_EQ(big_endian(bytes), sequence++);
            // The first four bytes are the sequence number; the rest continues the compressed
            // stream just as an IDAT would.
            data.insert(data.end(), chunk.data.begin() + 4, chunk.data.end());
        }
    }
    // No fcTL follows the last frame, so it is shown here.
    if (!data.empty()) {
        show();
    }
    return apng;
}

// A file that libwebp refuses comes back with these defaults. A `loops` of 1 then differs from the
// 0 that stands for endless play.
struct Webp {
    uint32_t width = 0, height = 0, loops = 1;
    std::vector<int> timestamps;               // each frame's end, in milliseconds
    std::vector<std::vector<uint32_t>> frames; // each as shown, 0x00RRGGBB
};

Webp decode_webp(const std::vector<unsigned char>& file) {
    Webp webp;
    // This refers to the caller's bytes without copying them, so `file` has to outlive the
    // decoder.
    const WebPData data{.bytes = file.data(), .size = file.size()};
    WebPAnimDecoderOptions options;
    EXPECT_TRUE(WebPAnimDecoderOptionsInit(&options));
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) {
        ADD_FAILURE() << "libwebp does not take the file";
        return webp;
    }
    WebPAnimInfo info;
    EXPECT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
    webp.width = info.canvas_width;
    webp.height = info.canvas_height;
    webp.loops = info.loop_count;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        // The decoder owns this buffer and reuses it for the next frame, so the pixels are copied
        // out at once. It holds the full canvas, not just the changed part.
        uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
            ADD_FAILURE() << "a frame does not decode";
            break;
        }
        webp.timestamps.push_back(timestamp);
        std::vector<uint32_t>& shown = webp.frames.emplace_back();
        for (std::size_t pixel = 0; pixel < std::size_t(webp.width) * webp.height; ++pixel) {
            EXPECT_EQ(rgba[pixel * 4 + 3], 255);
            shown.push_back(uint32_t(rgba[pixel * 4]) << 16 | uint32_t(rgba[pixel * 4 + 1]) << 8 |
                            rgba[pixel * 4 + 2]);
        }
    }
    // Also fails when the loop above stopped early at a frame that did not decode.
    EXPECT_EQ(webp.frames.size(), info.frame_count);
    WebPAnimDecoderDelete(decoder);
    return webp;
}

class AnimationTest : public ::testing::Test {
  protected:
    // Leaves the output options to the caller; with none, the command is the "nothing to write"
    // fault tested below.
    std::string render(const std::string& arguments) const {
        return "render --gauge KAVAirspeed --scenario " + scenario_.string() + " " + arguments;
    }

    // Must stay declared before scenario_, whose initialiser already writes into this folder.
    TemporaryDirectory scratch_;
    std::filesystem::path scenario_ = write_file(scratch_.path() / "ramp.json", ramp_scenario);
};

TEST_F(AnimationTest, FramesAreWrittenOnePerDumpAsThePanelStoodThere) {
    const std::filesystem::path frames = scratch_.path() / "frames";
    const CommandResult result = kavbench(render("--frames " + frames.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("wrote 3 frames into " + frames.string()));
    EXPECT_EQ(files_in(frames),
              (std::set<std::string>{"001-start.png", "002-ramped-up.png", "003-held.png"}));
    // Each is the picture of the scenario's steps up to its dump, drawn
    // with no updates after them.
    struct Cut {
        const char* frame;
        std::size_t steps;
    };
    const nlohmann::json whole = nlohmann::json::parse(ramp_scenario);
    // The counts are the positions of the dumps among the five steps, so each cut ends with the
    // dump that names its frame.
    for (const Cut& cut :
         {Cut{"001-start.png", 1}, Cut{"002-ramped-up.png", 3}, Cut{"003-held.png", 5}}) {
        SCOPED_TRACE(cut.frame);
        nlohmann::json part = whole;
        part["steps"] = nlohmann::json(whole["steps"].begin(), whole["steps"].begin() + cut.steps);
        const std::filesystem::path steps = write_file(scratch_.path() / "part.json", part.dump());
        const std::filesystem::path drawn = scratch_.path() / "part.png";
        ASSERT_EQ(kavbench("render --gauge KAVAirspeed --scenario " + steps.string() +
                           " --updates 0 -o " + drawn.string())
                      .status,
                  0);
        EXPECT_EQ(pixels_of(Image::read_png(frames / cut.frame)),
                  pixels_of(Image::read_png(drawn)));
    }
    // Without this, a needle that never moved would pass all the comparisons above.
    EXPECT_NE(pixels_of(Image::read_png(frames / "001-start.png")),
              pixels_of(Image::read_png(frames / "002-ramped-up.png")));
}

TEST_F(AnimationTest, EveryNUpdatesGivesAFrameAfterEachNth) {
    struct Case {
        int every;
        std::set<std::string> frames;
    };
    // The remainder gives no frame: 18 updates by 4 stop at 16. With 19 there are no frames, yet
    // the run succeeds and the folder exists, or files_in would throw.
    for (const Case& c : {
             Case{4,
                  {"update-000004.png", "update-000008.png", "update-000012.png",
                   "update-000016.png"}},
             Case{7, {"update-000007.png", "update-000014.png"}},
             Case{18, {"update-000018.png"}},
             Case{19, {}},
         }) {
        SCOPED_TRACE(c.every);
        const std::filesystem::path frames = scratch_.path() / ("every-" + std::to_string(c.every));
        const CommandResult result =
            kavbench(render("--every " + std::to_string(c.every) + " --frames " + frames.string()));
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(files_in(frames), c.frames);
    }
    const std::filesystem::path all = scratch_.path() / "all";
    ASSERT_EQ(kavbench(render("--every 1 --frames " + all.string())).status, 0);
    EXPECT_EQ(files_in(all).size(), std::size_t(scenario_updates));
    // Frames carry the overlays too: the airspeed indicator's tooltip
    // rectangle (0,0 38 x 18) outlined, the legend under the picture.
    const std::filesystem::path overlaid = scratch_.path() / "overlaid";
    ASSERT_EQ(
        kavbench(render("--every 18 --overlay hotspots --frames " + overlaid.string())).status, 0);
    const Image frame = Image::read_png(overlaid / "update-000018.png");
    // The bare panel is 470 pixels high, so anything more is the legend.
    EXPECT_GT(frame.height(), 470);
    // Points on the left edge and, in the last of the 18 rows, on the bottom edge.
    EXPECT_EQ(frame.pixel(0, 9), 0xFF00FFu);
    EXPECT_EQ(frame.pixel(18, 17), 0xFF00FFu);
}

TEST_F(AnimationTest, AnimatedPngAndWebpHoldEveryFrameAtTheHostsRate) {
    const std::filesystem::path frames = scratch_.path() / "frames";
    const std::filesystem::path apng = scratch_.path() / "ramp.png";
    // The capitals check that the format is picked by extension whatever its case.
    const std::filesystem::path webp = scratch_.path() / "ramp.WEBP";
    // Must match the --every 3 spelled out in the two commands below.
    constexpr int every = 3;
    CommandResult result =
        kavbench(render("--every 3 --frames " + frames.string() + " --animate " + apng.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    // 18 updates by 3 are 6 frames, and 18 updates a second by 3 are 6 frames a second.
    EXPECT_THAT(result.output, HasSubstr("wrote " + apng.string() + ": 6 frames, 6 a second"));
    result = kavbench(render("--every 3 --animate " + webp.string()));
    ASSERT_EQ(result.status, 0) << result.output;

    std::vector<std::vector<uint32_t>> expected;
    for (int update = every; update <= scenario_updates; update += every) {
        char name[32];
        std::snprintf(name, sizeof name, "update-%06d.png", update);
        expected.push_back(pixels_of(Image::read_png(frames / name)));
    }
    ASSERT_EQ(expected.size(), 6u);
    // Updates 15 and 18 both fall after the needle stopped at 9. Equal neighbours show that an
    // unchanged frame is still kept as a frame of its own in both formats.
    ASSERT_EQ(expected[4], expected[5]) << "the last frames should change nothing";

    const Apng png = decode_apng(read_bytes(apng));
    EXPECT_EQ(png.width, 471u);
    EXPECT_EQ(png.height, 470u);
    EXPECT_EQ(png.frames_declared, 6u);
    EXPECT_EQ(png.plays, 0u);
    // The fraction is compared as written, 3/18 of a second; 1/6 would be the same time but fail.
    EXPECT_EQ(png.delays, (std::vector<std::pair<uint16_t, uint16_t>>(6, {every, 18})));
    EXPECT_EQ(png.frames, expected);
    // Read as a plain PNG, the file is its first frame.
    EXPECT_EQ(pixels_of(Image::read_png(apng)), expected.front());

    const Webp animated = decode_webp(read_bytes(webp));
    EXPECT_EQ(animated.width, 471u);
    EXPECT_EQ(animated.height, 470u);
    EXPECT_EQ(animated.loops, 0u);
    // Frame n ends at n * 3/18 s, rounded from the running total. Adding up a rounded 167 six
    // times would end at 1002 instead of 1000.
    EXPECT_EQ(animated.timestamps, (std::vector<int>{167, 333, 500, 667, 833, 1000}));
    EXPECT_EQ(animated.frames, expected);

    // Without --every, a frame after every update, 18 a second.
    const std::filesystem::path each = scratch_.path() / "each.webp";
    result = kavbench(render("--animate " + each.string()));
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("18 frames, 18 a second"));
    const Webp every_update = decode_webp(read_bytes(each));
    ASSERT_EQ(every_update.timestamps.size(), std::size_t(scenario_updates));
    for (int frame = 1; frame <= scenario_updates; ++frame) {
        // The first frames end at 55.6 and 111.1 ms, rounded to 56 and 111.
        EXPECT_EQ(every_update.timestamps[frame - 1], std::lround(frame * 1000.0 / 18));
    }
    // Index 2 is the frame after update 3, the same moment as the first frame of --every 3.
    EXPECT_EQ(every_update.frames[every - 1], expected[0]);
}

// --speed 10: a 281-second flight drawn a frame every 10 updates, each shown
// for an update's 1/18 s, lasts 281 / 10 = 28.1 seconds.
TEST_F(AnimationTest, SpeedCompressesAFlightsTimeInTheAnimation) {
    const std::filesystem::path flight = scratch_.path() / "flight.json";
    std::ofstream(flight) << R"({"gauges": ["KAVFLAPINDICATOR"], "steps": [
        {"fly": {"heading": 90, "seconds": 281}}]})";
    const std::filesystem::path webp = scratch_.path() / "flight.webp";
    CommandResult result =
        kavbench("render --gauge KAVFLAPINDICATOR --scenario " + flight.string() + " --animate " +
                 webp.string() + " --speed 10");
    ASSERT_EQ(result.status, 0) << result.output;
    // 281 seconds are 5058 updates; by 10 that makes 505 whole frames. At 18 a second they last
    // 28.06 s, within the tolerance below.
    EXPECT_THAT(result.output, HasSubstr("505 frames, 18 a second, 10 times the flight's pace"));
    const Webp animated = decode_webp(read_bytes(webp));
    ASSERT_EQ(animated.timestamps.size(), 505u);
    EXPECT_NEAR(animated.timestamps.back() / 1000.0, 28.1, 0.1);
    EXPECT_THAT(kavbench("render --speed 10 -o " + (scratch_.path() / "x.png").string()).output,
                HasSubstr("--speed: compresses the time of --animate"));
}

TEST_F(AnimationTest, ShowsProgressOnATerminal) {
    if (run_command("command -v script >/dev/null").status != 0) {
        GTEST_SKIP() << "no script(1) to give kavbench a terminal";
    }
    const std::filesystem::path webp = scratch_.path() / "shown.webp";
    // script runs the command on a terminal of its own: -e passes on its exit status, -q drops
    // script's own messages, and /dev/null takes the recording.
    const CommandResult result =
        run_command("script -qec '" + std::string(KAV_BENCH_PATH) + " " +
                    render("--every 2 --animate " + webp.string()) + "' /dev/null");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("frame 1 of 9"));
    // The carriage return in front shows the line being rewritten in place. The terminal turns the
    // closing newline into \r\n, which marks the end of the progress line.
    EXPECT_THAT(result.output, HasSubstr("\rframe 9 of 9\r\n"));
    // Not on a terminal, nothing.
    EXPECT_THAT(kavbench(render("--every 2 --animate " + webp.string())).output,
                ::testing::Not(HasSubstr("frame 1 of")));
}

TEST_F(AnimationTest, FaultsAreOneLineAndLeaveNothingBehind) {
    // An ordinary file where a case below asks for a folder of frames.
    const std::filesystem::path file = write_file(scratch_.path() / "a-file", "x");
    const std::string out = (scratch_.path() / "out").string();
    struct Case {
        std::string arguments;
        std::string fault;
    };
    for (const Case& c : {
             Case{render("--animate " + out + ".gif"), "an animation is an animated WebP"},
             Case{render("--every 19 --animate " + out + ".webp"), "the animation has no frames"},
             Case{render("--every 19 --animate " + out + ".png"), "the animation has no frames"},
             Case{render("--animate " + out + "/missing/a.webp"), "missing"},
             Case{render("--frames " + file.string()), file.string()},
             Case{render("--every 3 -o " + out + ".png"), "--every"},
             Case{render(""), "nothing to write"},
             Case{"render --gauge KAVAirspeed --frames " + out, "--frames: needs --scenario"},
             Case{"render --gauge KAVAirspeed --animate " + out + ".webp",
                  "--animate: needs --scenario"},
         }) {
        SCOPED_TRACE(c.arguments);
        const CommandResult result = kavbench(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.output, HasSubstr(c.fault));
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
        // Just the two files the test itself wrote. The cases share the folder, so a leftover from
        // one also fails those after it.
        EXPECT_EQ(files_in(scratch_.path()), (std::set<std::string>{"a-file", "ramp.json"}));
    }
}

// Ended by SIGINT or SIGTERM while it draws, kavbench removes its staging
// folder and its temporary files and ends by the same signal: the folder
// holds what it held before and the animation's file is not there.
TEST_F(AnimationTest, ASignalMidRunLeavesNoStagingFolderOrTemporaryFile) {
    // Far more updates than can be drawn before the signal arrives, so the run is caught in the
    // middle.
    const std::filesystem::path long_run = write_file(
        scratch_.path() / "long.json",
        R"({"gauges": ["KAVAirspeed"], "simulator": "passive", "steps": [{"update": 100000}]})");
    const std::filesystem::path out = scratch_.path() / "out";
    // Made beforehand because files_in polls it from the start and would throw on a missing
    // folder.
    std::filesystem::create_directory(out);
    struct Case {
        int signal;
        std::string target; // --frames or --animate, into `out`
    };
    for (const Case& c : {Case{SIGTERM, "--frames " + out.string()},
                          Case{SIGINT, "--animate " + (out / "long.webp").string()}}) {
        SCOPED_TRACE(c.target);
        // exec puts kavbench in the shell's place, so the forked process id is its own: the signal
        // reaches it directly and waitpid reports how it ended, not how a shell did.
        const std::string command = "exec " + std::string(KAV_BENCH_PATH) +
                                    " render --gauge KAVAirspeed --scenario " + long_run.string() +
                                    " --every 1 " + c.target + " >/dev/null 2>&1";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a shell in the foreground would start it, whatever this
            // process inherited.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            // A blocked signal stays blocked across exec, so the mask is emptied as well as the
            // handlers reset.
            sigset_t none{};
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit skips the exit handlers and buffered output
            // copied from the test process, and 127 fails the signal check below.
            _exit(127);
        }
        // Until its scratch is made and it has written into it a while.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The deadline keeps a run that never creates anything from hanging the test.
        while (files_in(out).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // EXPECT rather than ASSERT, so that the child is still signalled and waited for when this
        // fails.
        EXPECT_FALSE(files_in(out).empty()) << "it made no scratch to be removed";
        kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Requires death by the signal itself; a handler that cleaned up and then called exit
        // would not pass.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(files_in(out), std::set<std::string>{});
    }
}

} // namespace
} // namespace kav::bench
