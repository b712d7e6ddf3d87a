#include "bench/render/turned_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kav::bench {
namespace {

constexpr int fraction_bits = 16;
constexpr int64_t one = int64_t{1} << fraction_bits;

// A pixel's four channels (B, G, R, A in memory order), or two pixels', as
// 16-bit lanes with room to multiply by weights up to 256.
using Channels = uint16_t __attribute__((vector_size(8)));
using ChannelPairs = uint16_t __attribute__((vector_size(16)));
using PixelBytes = uint8_t __attribute__((vector_size(4)));
using PairBytes = uint8_t __attribute__((vector_size(8)));

Channels channels(uint32_t pixel) {
    PixelBytes bytes;
    std::memcpy(&bytes, &pixel, sizeof bytes);
    return __builtin_convertvector(bytes, Channels);
}

uint32_t pixel(Channels channels) {
    const PixelBytes bytes = __builtin_convertvector(channels, PixelBytes);
    uint32_t pixel;
    std::memcpy(&pixel, &bytes, sizeof pixel);
    return pixel;
}

ChannelPairs pair(uint32_t left, uint32_t right) {
    const uint64_t both = uint64_t{right} << 32 | left;
    PairBytes bytes;
    std::memcpy(&bytes, &both, sizeof bytes);
    return __builtin_convertvector(bytes, ChannelPairs);
}

// Every channel times factor / 255, rounded; factor 0 to 255.
Channels times(Channels value, uint16_t factor) {
    const Channels product = value * factor + 128;
    return (product + (product >> 8)) >> 8;
}

// The picture's colour at tap position (tap_x + weight_x / 256, tap_y +
// weight_y / 256), from the four taps around it.
Channels bilinear(ChannelPairs upper, ChannelPairs lower, uint16_t weight_x, uint16_t weight_y) {
    const ChannelPairs column =
        (upper * static_cast<uint16_t>(256 - weight_y) + lower * weight_y + 128) >> 8;
    const uint16_t keep = 256 - weight_x;
    const ChannelPairs across =
        column * ChannelPairs{keep, keep, keep, keep, weight_x, weight_x, weight_x, weight_x};
    const Channels left = __builtin_shufflevector(across, across, 0, 1, 2, 3);
    const Channels right = __builtin_shufflevector(across, across, 4, 5, 6, 7);
    return (left + right + 128) >> 8;
}

// The share of pixel `pixel` (spanning pixel to pixel + 1) inside low..high,
// 0 to 255.
uint16_t coverage(int32_t pixel, double low, double high) {
    const double inside = std::min(pixel + 1.0, high) - std::max<double>(pixel, low);
    return static_cast<uint16_t>(std::lround(std::clamp(inside, 0.0, 1.0) * 255));
}

// Cuts first..last (inclusive) to the x where `start` + x * `step` lies
// strictly between `low` and `high`, widened by a pixel.
void narrow(double start, double step, double low, double high, int32_t& first, int32_t& last) {
    if (step == 0) {
        if (!(start > low && start < high)) {
            last = first - 1;
        }
        return;
    }
    double from = (low - start) / step;
    double to = (high - start) / step;
    if (from > to) {
        std::swap(from, to);
    }
    if (!(from < last + 1.0) || !(to > first - 1.0)) {
        last = first - 1;
        return;
    }
    // Cut to the range before converting: a step of almost nothing (a turn
    // of nearly a right angle) puts the ends far beyond any integer.
    first = static_cast<int32_t>(std::floor(std::max(from, first + 1.0))) - 1;
    last = static_cast<int32_t>(std::ceil(std::min(to, last - 1.0))) + 1;
}

// The rows of a picture: its pixels and the span of each row that shows.
class PictureRows {
  public:
    explicit PictureRows(const ScaledPicture& picture)
        : pixels_(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(picture.surface))),
          stride_(cairo_image_surface_get_stride(picture.surface) / 4),
          width_(cairo_image_surface_get_width(picture.surface)),
          height_(cairo_image_surface_get_height(picture.surface)) {
        // For each tap row y from -1, the span of rows y and y + 1 together.
        const std::vector<RowSpan>& rows = *picture.rows;
        auto row = [&](int32_t y) {
            return y >= 0 && y < height_ ? rows[static_cast<std::size_t>(y)] : RowSpan{0, -1};
        };
        for (int32_t y = -1; y < height_; ++y) {
            const RowSpan upper = row(y);
            const RowSpan lower = row(y + 1);
            pairs_.push_back(
                {std::min(upper.first, lower.first), std::max(upper.last, lower.last)});
        }
    }

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Whether any of the four taps from (x, y) to (x + 1, y + 1) shows.
    bool shows(int32_t x, int32_t y) const {
        if (y < -1 || y >= height_) {
            return false;
        }
        const RowSpan& span = pairs_[static_cast<std::size_t>(y + 1)];
        return x + 1 >= span.first && x <= span.last;
    }

    // The taps from (x, y) to (x + 1, y + 1), those beyond the edges
    // transparent.
    void taps(int32_t x, int32_t y, ChannelPairs& upper, ChannelPairs& lower) const {
        if (x >= 0 && y >= 0 && x + 1 < width_ && y + 1 < height_) {
            const uint32_t* at = pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + x;
            upper = pair(at[0], at[1]);
            lower = pair(at[stride_], at[stride_ + 1]);
            return;
        }
        upper = pair(at(x, y), at(x + 1, y));
        lower = pair(at(x, y + 1), at(x + 1, y + 1));
    }

  private:
    uint32_t at(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return 0;
        }
        return pixels_[static_cast<std::ptrdiff_t>(y) * stride_ + x];
    }

    const uint32_t* pixels_;
    std::ptrdiff_t stride_;
    int32_t width_;
    int32_t height_;
    std::vector<RowSpan> pairs_;
};

} // namespace

void draw_turned(cairo_surface_t* target, const Rect& clip, const ScaledPicture& picture,
                 const cairo_matrix_t& to_picture, const PlacedWindow* window) {
    cairo_surface_flush(target);
    unsigned char* target_data = cairo_image_surface_get_data(target);
    const int target_stride = cairo_image_surface_get_stride(target);
    const PictureRows source(picture);

    const double clip_right = clip.x + clip.width;
    const double clip_bottom = clip.y + clip.height;
    int32_t top = std::max(0, static_cast<int32_t>(std::floor(clip.y)));
    int32_t bottom = std::min(cairo_image_surface_get_height(target),
                              static_cast<int32_t>(std::ceil(clip_bottom)));
    int32_t left = std::max(0, static_cast<int32_t>(std::floor(clip.x)));
    int32_t right = std::min(cairo_image_surface_get_width(target),
                             static_cast<int32_t>(std::ceil(clip_right)));
    const unsigned char* window_data = nullptr;
    int window_stride = 0;
    if (window != nullptr) {
        cairo_surface_t* mask = window->picture.surface;
        window_data = cairo_image_surface_get_data(mask);
        window_stride = cairo_image_surface_get_stride(mask);
        top = std::max(top, window->y);
        bottom = std::min(bottom, window->y + cairo_image_surface_get_height(mask));
    }
    if (top >= bottom || left >= right) {
        return;
    }
    // The columns the clip's edges cut, drawn in part.
    const auto cut_left =
        clip.x != std::floor(clip.x) ? static_cast<int32_t>(std::floor(clip.x)) : -1;
    const auto cut_right =
        clip_right != std::ceil(clip_right) ? static_cast<int32_t>(std::ceil(clip_right)) - 1 : -1;
    // Sample positions in tap space: tap i of a row is centred on i + 0.5.
    const double step_u = to_picture.xx;
    const double step_v = to_picture.yx;
    const int64_t du = std::llround(step_u * one);
    const int64_t dv = std::llround(step_v * one);
    for (int32_t y = top; y < bottom; ++y) {
        const double centre_y = y + 0.5;
        const double row_u = to_picture.xy * centre_y + to_picture.x0 + 0.5 * step_u - 0.5;
        const double row_v = to_picture.yy * centre_y + to_picture.y0 + 0.5 * step_v - 0.5;
        int32_t first = left;
        int32_t last = right - 1;
        const unsigned char* window_row = nullptr;
        if (window != nullptr) {
            const RowSpan& open = (*window->picture.rows)[static_cast<std::size_t>(y - window->y)];
            first = std::max(first, window->x + open.first);
            last = std::min(last, window->x + open.last);
            window_row = window_data + static_cast<std::ptrdiff_t>(y - window->y) * window_stride;
        }
        narrow(row_u, step_u, -1, source.width(), first, last);
        narrow(row_v, step_v, -1, source.height(), first, last);
        if (first > last) {
            continue;
        }
        const uint16_t row_cover = coverage(y, clip.y, clip_bottom);
        const bool cut = cut_left >= 0 || cut_right >= 0 || row_cover != 255;
        auto* out = reinterpret_cast<uint32_t*>(target_data +
                                                static_cast<std::ptrdiff_t>(y) * target_stride);
        int64_t u = std::llround((row_u + first * step_u) * one);
        int64_t v = std::llround((row_v + first * step_v) * one);
        for (int32_t x = first; x <= last; ++x, u += du, v += dv) {
            uint16_t open = window_row != nullptr ? window_row[x - window->x] : 255;
            const auto tap_x = static_cast<int32_t>(u >> fraction_bits);
            const auto tap_y = static_cast<int32_t>(v >> fraction_bits);
            if (open == 0 || !source.shows(tap_x, tap_y)) {
                continue;
            }
            ChannelPairs upper;
            ChannelPairs lower;
            source.taps(tap_x, tap_y, upper, lower);
            Channels sample = bilinear(upper, lower, (u >> (fraction_bits - 8)) & 0xFF,
                                       (v >> (fraction_bits - 8)) & 0xFF);
            if (cut && (x == cut_left || x == cut_right || row_cover != 255)) {
                open = open * coverage(x, clip.x, clip_right) / 255 * row_cover / 255;
            }
            if (open != 255) {
                sample = times(sample, open);
            }
            const uint16_t alpha = sample[3];
            if (alpha != 255) {
                sample += times(channels(out[x]), 255 - alpha);
            }
            out[x] = pixel(sample) | 0xFF000000u;
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
}

} // namespace kav::bench
