#include "bench/encode/animation.h"

#include "bench/encode/output_files.h"
#include "bench/encode/png_chunks.h"
#include "bench/host/error.h"
#include "bench/host/panel.h"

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
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The picture the frames so far leave on the screen, and what the next one
// changes of it.
class ShownPicture {
  public:
    // Takes `frame` as the next one: the frame's size must be the first's.
    // Returns the smallest box of pixels the frame changes (the whole frame
    // for the first), grown to the even pixel where `even` (WebP places
    // frames only there); a single pixel when it changes none, as every frame
    // needs one.
    PixelBox take(const Image& frame, bool even, const std::filesystem::path& file) {
        cairo_surface_t* surface = frame.surface();
        cairo_surface_flush(surface);
        if (shown_.empty()) {
            width_ = frame.width();
            height_ = frame.height();
            shown_.assign(static_cast<std::size_t>(width_) * height_, 0);
            keep(surface, {0, 0, width_, height_});
            return {0, 0, width_, height_};
        }
        if (frame.width() != width_ || frame.height() != height_) {
            throw BenchError(file.string() + ": a frame of " + std::to_string(frame.width()) +
                             " x " + std::to_string(frame.height()) + " in an animation of " +
                             std::to_string(width_) + " x " + std::to_string(height_));
        }
        PixelBox box = changed(surface);
        if (even && !box.empty()) {
            box.width += box.x % 2;
            box.height += box.y % 2;
            box.x -= box.x % 2;
            box.y -= box.y % 2;
        }
        if (box.empty()) {
            box = {0, 0, 1, 1};
        }
        changed_.assign(static_cast<std::size_t>(box.width) * box.height, false);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = box.y; y < box.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            for (int32_t x = box.x; x < box.right(); ++x) {
                changed_[std::size_t(y - box.y) * box.width + (x - box.x)] =
                    ((row[x] ^ shown_[std::size_t(y) * width_ + x]) & 0xFFFFFF) != 0;
            }
        }
        keep(surface, box);
        return box;
    }

    // Whether the last frame taken changes the pixel at x, y of its box.
    bool changes(const PixelBox& box, int32_t x, int32_t y) const {
        return changed_.empty() || changed_[std::size_t(y - box.y) * box.width + (x - box.x)];
    }
    // The pixel at x, y as the frames leave it, 0x00RRGGBB.
    uint32_t pixel(int32_t x, int32_t y) const {
        return shown_[std::size_t(y) * width_ + x] & 0xFFFFFF;
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

  private:
    PixelBox changed(cairo_surface_t* surface) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        int32_t left = width_, right = -1, top = height_, bottom = -1;
        for (int32_t y = 0; y < height_; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            const uint32_t* before = shown_.data() + std::size_t(y) * width_;
            int32_t first = 0;
            while (first < width_ && ((row[first] ^ before[first]) & 0xFFFFFF) == 0) {
                ++first;
            }
            if (first == width_) {
                continue;
            }
            int32_t last = width_ - 1;
            while (((row[last] ^ before[last]) & 0xFFFFFF) == 0) {
                --last;
            }
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) {
            return {};
        }
        return {left, top, right - left + 1, bottom - top + 1};
    }

    void keep(cairo_surface_t* surface, const PixelBox& box) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int32_t y = box.y; y < box.bottom(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            std::copy(row + box.x, row + box.right(),
                      shown_.data() + std::size_t(y) * width_ + box.x);
        }
    }

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> shown_;
    std::vector<bool> changed_; // of the last frame's box; empty for the first
};

// An animated PNG (8-bit RGBA): the first frame its opaque default image,
// each later one the box of pixels it changes, the others in it transparent
// and blended over what is shown. The frames' chunks are kept until the
// count the animation control chunk gives is known.
class ApngWriter : public AnimationWriter {
  public:
    ApngWriter(const std::filesystem::path& target, int updates_per_frame)
        : file_(target), delay_(static_cast<uint16_t>(updates_per_frame)) {}

    void add(const Image& frame) override {
        const PixelBox box = shown_.take(frame, false, file_.target());
        const bool first = frames_ == 0;
        std::vector<unsigned char> control;
        append_u32(control, sequence_++);
        append_u32(control, static_cast<uint32_t>(box.width));
        append_u32(control, static_cast<uint32_t>(box.height));
        append_u32(control, static_cast<uint32_t>(box.x));
        append_u32(control, static_cast<uint32_t>(box.y));
        append_u16(control, delay_);
        append_u16(control, Panel::updates_per_second);
        control.push_back(0);             // dispose: leave the frame as it is
        control.push_back(first ? 0 : 1); // blend: the first replaces, the others go over
        append_chunk(body_, "fcTL", control);
        std::vector<unsigned char> data;
        if (!first) {
            append_u32(data, sequence_++);
        }
        deflate_into(data, box);
        append_chunk(body_, first ? "IDAT" : "fdAT", data);
        ++frames_;
    }

    void finish() override {
        if (frames_ == 0) {
            throw BenchError(file_.target().string() + ": the animation has no frames");
        }
        std::vector<unsigned char> bytes(png_signature.begin(), png_signature.end());
        std::vector<unsigned char> header;
        append_u32(header, static_cast<uint32_t>(shown_.width()));
        append_u32(header, static_cast<uint32_t>(shown_.height()));
        header.insert(header.end(),
                      {8, 6, 0, 0, 0}); // 8 bits a channel, RGBA, deflate, rows, no interlace
        append_chunk(bytes, "IHDR", header);
        std::vector<unsigned char> control;
        append_u32(control, static_cast<uint32_t>(frames_));
        append_u32(control, 0); // played over and over
        append_chunk(bytes, "acTL", control);
        bytes.insert(bytes.end(), body_.begin(), body_.end());
        append_chunk(bytes, "IEND", {});
        file_.write(bytes.data(), bytes.size());
        file_.commit();
    }

    std::size_t frames() const override { return frames_; }

  private:
    // The box's rows, each its filter byte (none) and RGBA pixels, deflated.
    void deflate_into(std::vector<unsigned char>& data, const PixelBox& box) const {
        std::vector<unsigned char> raw;
        raw.reserve(static_cast<std::size_t>(box.height) * (1 + 4 * std::size_t(box.width)));
        for (int32_t y = box.y; y < box.bottom(); ++y) {
            raw.push_back(0);
            for (int32_t x = box.x; x < box.right(); ++x) {
                const bool changes = shown_.changes(box, x, y);
                const uint32_t rgb = changes ? shown_.pixel(x, y) : 0;
                raw.insert(raw.end(),
                           {static_cast<unsigned char>(rgb >> 16),
                            static_cast<unsigned char>(rgb >> 8), static_cast<unsigned char>(rgb),
                            static_cast<unsigned char>(changes ? 0xFF : 0)});
            }
        }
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
    ShownPicture shown_;
    std::vector<unsigned char> body_;
    uint32_t sequence_ = 0;
    std::size_t frames_ = 0;
};

constexpr int lossless_effort = 1; // of libwebp's 0 (fastest) to 9 (smallest)

// An animated WebP: each frame the box of pixels it changes (from an even
// pixel), encoded lossless with the others in it transparent and blended
// over what is shown.
class WebpWriter : public AnimationWriter {
  public:
    WebpWriter(const std::filesystem::path& target, int updates_per_frame)
        : file_(target), period_ms_(1000.0 * updates_per_frame / Panel::updates_per_second),
          mux_(WebPMuxNew()) {
        // Lossless at the effort that takes a sixth of the fastest's bytes
        // in about the same time: the pictures are mostly flat.
        if (mux_ == nullptr || !WebPConfigInit(&config_) ||
            !WebPConfigLosslessPreset(&config_, lossless_effort)) {
            fail("this libwebp cannot encode lossless animations");
        }
    }
    ~WebpWriter() override { WebPMuxDelete(mux_); }
    WebpWriter(const WebpWriter&) = delete;
    WebpWriter& operator=(const WebpWriter&) = delete;

    void add(const Image& frame) override {
        const PixelBox box = shown_.take(frame, true, file_.target());
        const bool first = frames_ == 0;
        if (first && (box.width > WEBP_MAX_DIMENSION || box.height > WEBP_MAX_DIMENSION)) {
            fail("cannot hold " + std::to_string(box.width) + " x " + std::to_string(box.height) +
                 " pixels (WebP's largest is 16383 x 16383)");
        }
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            fail("this libwebp's encoder does not match its headers");
        }
        picture.use_argb = 1;
        picture.width = box.width;
        picture.height = box.height;
        if (!WebPPictureAlloc(&picture)) {
            fail("no memory for frame " + std::to_string(frames_ + 1));
        }
        for (int32_t y = 0; y < box.height; ++y) {
            uint32_t* row = picture.argb + std::ptrdiff_t(y) * picture.argb_stride;
            for (int32_t x = 0; x < box.width; ++x) {
                row[x] = shown_.changes(box, box.x + x, box.y + y)
                             ? 0xFF000000 | shown_.pixel(box.x + x, box.y + y)
                             : 0;
            }
        }
        WebPMemoryWriter encoded;
        WebPMemoryWriterInit(&encoded);
        picture.writer = WebPMemoryWrite;
        picture.custom_ptr = &encoded;
        const bool done = WebPEncode(&config_, &picture) != 0;
        WebPPictureFree(&picture);
        const WebPMuxFrameInfo info{
            .bitstream = {.bytes = encoded.mem, .size = encoded.size},
            .x_offset = box.x,
            .y_offset = box.y,
            .duration = timestamp(frames_ + 1) - timestamp(frames_),
            .id = WEBP_CHUNK_ANMF,
            .dispose_method = WEBP_MUX_DISPOSE_NONE,
            .blend_method = first ? WEBP_MUX_NO_BLEND : WEBP_MUX_BLEND,
            .pad = {0},
        };
        const bool pushed = done && WebPMuxPushFrame(mux_, &info, 1) == WEBP_MUX_OK;
        WebPMemoryWriterClear(&encoded);
        if (!pushed) {
            fail("cannot encode frame " + std::to_string(frames_ + 1));
        }
        ++frames_;
    }

    void finish() override {
        if (frames_ == 0) {
            fail("the animation has no frames");
        }
        const WebPMuxAnimParams params{.bgcolor = 0xFF000000, .loop_count = 0};
        WebPData data;
        WebPDataInit(&data);
        if (WebPMuxSetCanvasSize(mux_, shown_.width(), shown_.height()) != WEBP_MUX_OK ||
            WebPMuxSetAnimationParams(mux_, &params) != WEBP_MUX_OK ||
            WebPMuxAssemble(mux_, &data) != WEBP_MUX_OK) {
            fail("cannot assemble the animation");
        }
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
        return static_cast<int>(std::lround(double(index) * period_ms_));
    }

    OutputFile file_;
    double period_ms_;
    WebPConfig config_{};
    WebPMux* mux_;
    ShownPicture shown_;
    std::size_t frames_ = 0;
};

} // namespace

std::unique_ptr<AnimationWriter> animation_writer(const std::filesystem::path& target,
                                                  int updates_per_frame) {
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
