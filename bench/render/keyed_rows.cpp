#include "bench/render/keyed_rows.h"

#include <array>
#include <cstring>
#include <vector>

namespace kav::bench {
namespace {

uint32_t keyed_argb(uint32_t rgb, BitmapAlpha alpha) {
    return alpha == BitmapAlpha::opaque || rgb != 0 ? rgb | 0xFF000000u : 0;
}

unsigned char keyed_alpha(uint32_t rgb, BitmapAlpha alpha) {
    return alpha == BitmapAlpha::opaque || rgb != 0 ? 0xFF : 0;
}

// Pixel `x` of a row of `Channels` bytes a pixel.
template <int Channels> void put(unsigned char* row, int32_t x, uint32_t rgb, BitmapAlpha alpha) {
    if constexpr (Channels == 1) {
        row[x] = keyed_alpha(rgb, alpha);
    } else {
        const uint32_t pixel = keyed_argb(rgb, alpha);
        std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &pixel, sizeof pixel);
    }
}

// The last colour lit and what it became: flat areas, most of a picture, are
// lit once a run.
class LitColours {
  public:
    explicit LitColours(const Light& light) : light_(light) {}
    uint32_t operator()(uint32_t rgb) {
        if (rgb != last_) {
            last_ = rgb;
            shown_ = light_.shown(rgb);
        }
        return shown_;
    }

  private:
    Light light_;
    uint32_t last_ = 0;
    uint32_t shown_ = 0; // black stays black
};

// Keys a row of `width` colours, `colour(x)` each, into `out`.
template <int Channels, class Colour>
void key_row(int32_t width, BitmapAlpha alpha, Colour colour, unsigned char* out) {
    if (alpha == BitmapAlpha::opaque) {
        for (int32_t x = 0; x < width; ++x) {
            put<Channels>(out, x, colour(x), BitmapAlpha::opaque);
        }
    } else {
        for (int32_t x = 0; x < width; ++x) {
            put<Channels>(out, x, colour(x), BitmapAlpha::black_transparent);
        }
    }
}

// Palette bitmaps: each of the 256 colours lit and keyed once, then one
// look-up a pixel.
class PaletteRows : public KeyedRows {
  public:
    PaletteRows(const StoredPixels& stored, const Keying& keying)
        : next_(stored.pixels.data()), width_(stored.width), channels_(keying.channels) {
        for (std::size_t index = 0; index < argb_.size(); ++index) {
            const uint32_t rgb = keying.light.shown(stored_rgb(stored.palette.data() + index * 3));
            argb_[index] = keyed_argb(rgb, keying.alpha);
            alpha_[index] = keyed_alpha(rgb, keying.alpha);
        }
    }

    void next(unsigned char* out) override {
        // Locals, so that writing the row (bytes, which may alias anything)
        // does not make the loop read them again for every pixel.
        const uint8_t* indices = next_;
        const int32_t width = width_;
        if (channels_ == 1) {
            const std::array<unsigned char, 256> alpha = alpha_;
            for (int32_t x = 0; x < width; ++x) {
                out[x] = alpha[indices[x]];
            }
        } else {
            const uint32_t* argb = argb_.data();
            for (int32_t x = 0; x < width; ++x) {
                std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 4, &argb[indices[x]], 4);
            }
        }
        next_ += width;
    }

  private:
    const uint8_t* next_;
    int32_t width_;
    int channels_;
    std::array<uint32_t, 256> argb_{};
    std::array<unsigned char, 256> alpha_{};
};

// Bitmaps of 24 bits a pixel, read three bytes a pixel.
template <int Channels> class RgbRows : public KeyedRows {
  public:
    RgbRows(const StoredPixels& stored, const Keying& keying)
        : next_(stored.pixels.data()), width_(stored.width), keying_(keying), lit_(keying.light) {}

    void next(unsigned char* out) override {
        const uint8_t* row = next_;
        const int32_t width = width_;
        const int32_t last = width - 1;
        // The last pixel on its own: its word's fourth byte may lie past the
        // pixels.
        auto colour = [&](int32_t x) {
            return x < last ? stored_rgb_word(row + x * 3) : stored_rgb(row + x * 3);
        };
        if (keying_.light.night) {
            key_row<Channels>(
                width_, keying_.alpha, [&](int32_t x) { return lit_(colour(x)); }, out);
        } else {
            key_row<Channels>(width_, keying_.alpha, colour, out);
        }
        next_ += static_cast<std::ptrdiff_t>(width_) * 3;
    }

  private:
    const uint8_t* next_;
    int32_t width_;
    Keying keying_;
    LitColours lit_;
};

// Any other source's 0x00RRGGBB rows.
template <int Channels> class PixelRows : public KeyedRows {
  public:
    PixelRows(std::unique_ptr<BitmapRows> rows, int32_t width, const Keying& keying)
        : rows_(std::move(rows)), width_(width), keying_(keying), lit_(keying.light) {}

    void next(unsigned char* out) override {
        const uint32_t* row = rows_->next();
        if (keying_.light.night) {
            key_row<Channels>(
                width_, keying_.alpha, [&](int32_t x) { return lit_(row[x]); }, out);
        } else {
            key_row<Channels>(
                width_, keying_.alpha, [&](int32_t x) { return row[x]; }, out);
        }
    }

  private:
    std::unique_ptr<BitmapRows> rows_;
    int32_t width_;
    Keying keying_;
    LitColours lit_;
};

template <template <int> class Rows, class... Arguments>
std::unique_ptr<KeyedRows> in_channels(const Keying& keying, Arguments&&... arguments) {
    if (keying.channels == 1) {
        return std::make_unique<Rows<1>>(std::forward<Arguments>(arguments)...);
    }
    return std::make_unique<Rows<4>>(std::forward<Arguments>(arguments)...);
}

} // namespace

std::unique_ptr<KeyedRows> keyed_rows(const BitmapSource& source, int32_t id,
                                      const Keying& keying) {
    if (const std::optional<StoredPixels> stored = source.stored(id)) {
        if (stored->bits_per_pixel == 8) {
            return std::make_unique<PaletteRows>(*stored, keying);
        }
        return in_channels<RgbRows>(keying, *stored, keying);
    }
    const std::optional<BitmapShape> shape = source.shape(id);
    std::unique_ptr<BitmapRows> rows = source.rows(id);
    if (!shape || !rows) {
        return nullptr;
    }
    return in_channels<PixelRows>(keying, std::move(rows), shape->width, keying);
}

std::unique_ptr<KeyedRows> keyed_rows(const Bitmap& bitmap, const Keying& keying) {
    return in_channels<PixelRows>(keying, rows_of(bitmap), bitmap.width, keying);
}

} // namespace kav::bench
