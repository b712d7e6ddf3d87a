/*
 * Encodes a run of pictures of one size as an animation that loops, in the format the target's
 * extension names. Frames come one at a time through add(), which holds them encoded in memory;
 * finish() then assembles, writes and commits the file, and fails when there was no frame. The PNG
 * writer lays out its chunks itself and stores, after the first frame, just the box that changed,
 * for which it keeps the last picture. The WebP writer passes whole frames to libwebp's animation
 * encoder with their start times.
 */
#include "bench/render/animation.h"

#include "bench/host/error.h"
#include "bench/host/panel.h"
#include "bench/render/output_files.h"
#include "bench/render/png_chunks.h"

#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// Cairo's RGB24 pixels, 0x00RRGGBB words, lie in memory as B, G, R, X bytes.
static_assert(std::endian::native == std::endian::little);

std::string lowercase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may be.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An animated PNG: the frames' chunks kept until the count the animation
// control chunk gives is known.
class ApngWriter : public AnimationWriter {
  public:
    // The frame control chunk has 16 bits for the delay, so updates_per_frame must fit them.
    ApngWriter(const std::filesystem::path& target, int updates_per_frame)
        : file_(target), delay_(static_cast<uint16_t>(updates_per_frame)) {}

    void add(const Image& frame) override {
        cairo_surface_t* surface = frame.surface();
        // Cairo may hold back drawing; the flush completes it before the pixels are read straight
        // from memory.
        cairo_surface_flush(surface);
        if (frames_ == 0) {
            width_ = frame.width();
            height_ = frame.height();
            // The zeros only give the buffer its size: the first frame's box is the whole picture,
            // so keep() overwrites them before anything is compared.
            shown_.assign(static_cast<std::size_t>(width_) * height_, 0);
        } else if (frame.width() != width_ || frame.height() != height_) {
            throw BenchError(file_.target().string() + ": frame " + std::to_string(frames_ + 1) +
                             " is not the size of the first");
        }
        // The box must be found before keep() runs, since keep() overwrites the picture that
        // changed() compares with.
        const PixelBox box = frames_ == 0 ? PixelBox{0, 0, width_, height_} : changed(surface);
        keep(surface, box);
        std::vector<unsigned char> control;
        // Control and data chunks share one run of numbers, without gaps. The first frame takes 0
        // alone, as IDAT carries none; the second takes 1 and 2, the third 3 and 4.
        append_u32(control, sequence_++);
        append_u32(control, static_cast<uint32_t>(box.width));
        append_u32(control, static_cast<uint32_t>(box.height));
        append_u32(control, static_cast<uint32_t>(box.x));
        append_u32(control, static_cast<uint32_t>(box.y));
        // The delay is a fraction of a second, so nothing is rounded: 3 updates at 18 a second are
        // stored as 3/18.
        append_u16(control, delay_);
        append_u16(control, Panel::updates_per_second);
        // These two settings let a frame carry its changed box alone: whatever lies outside stays
        // on screen from the frames before.
        control.push_back(0); // dispose: leave the frame as it is
        control.push_back(0); // blend: the frame's pixels replace those under them
        append_chunk(body_, "fcTL", control);
        std::vector<unsigned char> data;
        if (frames_ != 0) {
            append_u32(data, sequence_++);
        }
        // Appends to `data`, so that the sequence number of an fdAT chunk stays in front of the
        // compressed pixels.
        deflate_into(data, surface, box);
        // The first frame is an ordinary IDAT, which a PNG reader that knows no animation shows as
        // a still picture.
        append_chunk(body_, frames_ == 0 ? "IDAT" : "fdAT", data);
        ++frames_;
    }

    void finish() override {
        if (frames_ == 0) {
            throw BenchError(file_.target().string() + ": the animation has no frames");
        }
        std::vector<unsigned char> bytes(png_signature.begin(), png_signature.end());
        append_chunk(bytes, "IHDR", rgb_header(width_, height_));
        std::vector<unsigned char> control;
        append_u32(control, static_cast<uint32_t>(frames_));
        append_u32(control, 0); // played over and over
        // The acTL chunk has to come before the first IDAT, hence ahead of the whole body.
        append_chunk(bytes, "acTL", control);
        bytes.insert(bytes.end(), body_.begin(), body_.end());
        append_chunk(bytes, "IEND", {});
        file_.write(bytes.data(), bytes.size());
        file_.commit();
    }

    std::size_t frames() const override { return frames_; }

  private:
    // The smallest box holding every pixel that differs from the frame
    // before; a single pixel when none does, as every frame needs one.
    PixelBox changed(cairo_surface_t* surface) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Starting values outside the picture let the first difference set every edge; `right`
        // still at -1 afterwards means that no pixel differed.
        int32_t left = width_, right = -1, top = height_, bottom = -1;
        for (int32_t y = 0; y < height_; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            const uint32_t* before = shown_.data() + std::size_t(y) * width_;
            int32_t first = 0;
            // The top byte of an RGB24 word is unused and may hold anything, so only the low 24
            // bits count.
            while (first < width_ && ((row[first] ^ before[first]) & 0xFFFFFF) == 0) {
                ++first;
            }
            if (first == width_) {
                continue;
            }
            int32_t last = width_ - 1;
            // Needs no bound: pixel `first` differs, so the search stops there at the latest.
            while (((row[last] ^ before[last]) & 0xFFFFFF) == 0) {
                --last;
            }
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) {
            return {0, 0, 1, 1};
        }
        // Both edges are inclusive, hence the + 1: differences from column 10 to 14 in rows 3 to 5
        // give {10, 3, 5, 3}.
        return {left, top, right - left + 1, bottom - top + 1};
    }

    // Copying the box is enough, as outside it the colours already match. Rows of the surface are
    // a stride apart, those of shown_ exactly width_ pixels.
    void keep(cairo_surface_t* surface, const PixelBox& box) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = box.y; y < box.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            std::copy(row + box.x, row + box.right(),
                      shown_.data() + std::size_t(y) * width_ + box.x);
        }
    }

    void deflate_into(std::vector<unsigned char>& data, cairo_surface_t* surface,
                      const PixelBox& box) const {
        std::vector<unsigned char> raw;
        append_scanlines(raw, surface, box);
        // `size` goes in as the room available, here zlib's worst case, and comes back as the
        // bytes used, to which the buffer is then cut.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        const std::size_t start = data.size();
        data.resize(start + size);
        if (compress2(data.data() + start, &size, raw.data(), static_cast<uLong>(raw.size()),
                      Z_DEFAULT_COMPRESSION) != Z_OK) {
            throw BenchError(file_.target().string() + ": cannot deflate frame " +
                             std::to_string(frames_ + 1));
        }
        data.resize(start + size);
    }

    OutputFile file_;
    uint16_t delay_; // in host updates, 1/18 s each
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> shown_; // the picture as the frames so far leave it
    std::vector<unsigned char> body_;
    uint32_t sequence_ = 0;
    std::size_t frames_ = 0;
};

// An animated WebP, lossless, each frame encoded as it comes.
class WebpWriter : public AnimationWriter {
  public:
    WebpWriter(const std::filesystem::path& target, int updates_per_frame)
        : file_(target), period_ms_(1000.0 * updates_per_frame / Panel::updates_per_second) {
        // Level 0 is the fastest lossless preset, at the price of larger files.
        if (!WebPConfigInit(&config_) || !WebPConfigLosslessPreset(&config_, 0)) {
            throw BenchError(file_.target().string() + ": this libwebp cannot encode lossless");
        }
    }
    ~WebpWriter() override {
        if (encoder_ != nullptr) {
            WebPAnimEncoderDelete(encoder_);
        }
    }
    // The encoder is owned through a raw pointer, which a copy would delete a second time.
    WebpWriter(const WebpWriter&) = delete;
    WebpWriter& operator=(const WebpWriter&) = delete;

    void add(const Image& frame) override {
        // The encoder needs the canvas size, which is known only once the first frame arrives.
        if (encoder_ == nullptr) {
            WebPAnimEncoderOptions options;
            if (!WebPAnimEncoderOptionsInit(&options)) {
                fail("this libwebp's animation encoder does not match its headers");
            }
            options.anim_params.loop_count = 0; // played over and over
            encoder_ = WebPAnimEncoderNew(frame.width(), frame.height(), &options);
            if (encoder_ == nullptr) {
                fail("cannot encode an animation of " + std::to_string(frame.width()) + " x " +
                     std::to_string(frame.height()) + " pixels (WebP's largest is 16383 x 16383)");
            }
        }
        cairo_surface_t* surface = frame.surface();
        cairo_surface_flush(surface);
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            fail("cannot start a frame");
        }
        // Set before the import, so that the pixels are kept as ARGB; a conversion to YUV would
        // lose colour.
        picture.use_argb = 1;
        picture.width = frame.width();
        picture.height = frame.height();
        const bool imported = WebPPictureImportBGRX(&picture, cairo_image_surface_get_data(surface),
                                                    cairo_image_surface_get_stride(surface)) != 0;
        const bool added =
            imported && WebPAnimEncoderAdd(encoder_, &picture, timestamp(frames_), &config_) != 0;
        // Freed before the result is looked at, because fail() throws and would leave the
        // picture's memory behind.
        WebPPictureFree(&picture);
        if (!added) {
            fail("cannot encode frame " + std::to_string(frames_ + 1) + ": " +
                 WebPAnimEncoderGetError(encoder_));
        }
        ++frames_;
    }

    void finish() override {
        // Past this check encoder_ is not null, as a frame is counted only after add() has made
        // it.
        if (frames_ == 0) {
            fail("the animation has no frames");
        }
        WebPData data;
        WebPDataInit(&data);
        // An empty frame marks the end: its timestamp is when the last real frame stops, which
        // gives that one a full period too.
        if (!WebPAnimEncoderAdd(encoder_, nullptr, timestamp(frames_), nullptr) ||
            !WebPAnimEncoderAssemble(encoder_, &data)) {
            fail(std::string("cannot assemble the animation: ") +
                 WebPAnimEncoderGetError(encoder_));
        }
        // The assembled bytes belong to libwebp's allocator and must be released whether the write
        // succeeds or throws.
        try {
            file_.write(data.bytes, data.size);
            file_.commit();
        } catch (...) {
            WebPDataClear(&data);
            throw;
        }
        WebPDataClear(&data);
    }

    std::size_t frames() const override { return frames_; }

  private:
    [[noreturn]] void fail(const std::string& fault) const {
        throw BenchError(file_.target().string() + ": " + fault);
    }
    // When frame `index` starts, in whole milliseconds from the first, so
    // that rounding never adds up.
    int timestamp(std::size_t index) const {
        // With 3 updates a frame the period is 166.67 ms and frames start at 0, 167, 333 and 500;
        // adding up a rounded 167 would put the fourth at 501.
        return static_cast<int>(std::lround(double(index) * period_ms_));
    }

    OutputFile file_;
    double period_ms_;
    WebPConfig config_{};
    WebPAnimEncoder* encoder_ = nullptr;
    std::size_t frames_ = 0;
};

} // namespace

std::unique_ptr<AnimationWriter> animation_writer(const std::filesystem::path& target,
                                                  int updates_per_frame) {
    // The case of the extension does not matter, so "run.PNG" works; ".apng" or no extension at
    // all ends in the error below.
    const std::string extension = lowercase(target.extension().string());
    if (extension == ".webp") {
        return std::make_unique<WebpWriter>(target, updates_per_frame);
    }
    if (extension == ".png") {
        return std::make_unique<ApngWriter>(target, updates_per_frame);
    }
    throw BenchError(target.string() +
                     ": an animation is an animated WebP (.webp) or an animated PNG (.png)");
}

} // namespace kav::bench
