#include "bench/render/turned_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
using QuadBytes = uint8_t __attribute__((vector_size(16)));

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

ChannelPairs pair(uint64_t both) {
    PairBytes bytes;
    std::memcpy(&bytes, &both, sizeof bytes);
    return __builtin_convertvector(bytes, ChannelPairs);
}

// Every channel times factor / 255, rounded; factor 0 to 255.
template <class Lanes> Lanes times(Lanes value, Lanes factor) {
    const Lanes product = value * factor + 128;
    return (product + (product >> 8)) >> 8;
}

Channels times(Channels value, uint16_t factor) {
    return times(value, Channels{} + factor);
}

// The picture's colour at tap position (tap_x + weight_x / 256, tap_y +
// weight_y / 256), from the four taps around it: down the columns first, then
// across, each rounded.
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

// The rows of a keyed picture: its pixels, read up to one pixel beyond each
// edge (its border), and for each tap row the span that rows y and y + 1
// show together.
class PictureRows {
  public:
    explicit PictureRows(const ScaledPicture& picture)
        : pixels_(cairo_image_surface_get_data(picture.surface)),
          stride_(cairo_image_surface_get_stride(picture.surface)),
          width_(cairo_image_surface_get_width(picture.surface)),
          height_(cairo_image_surface_get_height(picture.surface)), pairs_(*picture.row_pairs) {}

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // Whether any of the four taps from (x, y) to (x + 1, y + 1) shows; those
    // that do lie within the border.
    bool shows(int32_t x, int32_t y) const {
        if (y < -1 || y >= height_) {
            return false;
        }
        const RowSpan& span = pairs_[static_cast<std::size_t>(y + 1)];
        return x + 1 >= span.first && x <= span.last;
    }

    // The taps (x, y) and (x + 1, y) as one word, and those a row down; for a
    // tap position that shows.
    void taps(int32_t x, int32_t y, uint64_t& upper, uint64_t& lower) const {
        const unsigned char* at =
            pixels_ + static_cast<std::ptrdiff_t>(y) * stride_ + static_cast<std::ptrdiff_t>(x) * 4;
        std::memcpy(&upper, at, sizeof upper);
        std::memcpy(&lower, at + stride_, sizeof lower);
    }

  private:
    const unsigned char* pixels_;
    std::ptrdiff_t stride_;
    int32_t width_;
    int32_t height_;
    const std::vector<RowSpan>& pairs_;
};

// One pixel at a time, for every case: `open` the window's (0 to 255), or
// the pixel's share inside the clip times it.
void sample_one(const PictureRows& source, int64_t u, int64_t v, uint16_t open, uint32_t& out) {
    const auto tap_x = static_cast<int32_t>(u >> fraction_bits);
    const auto tap_y = static_cast<int32_t>(v >> fraction_bits);
    if (open == 0 || !source.shows(tap_x, tap_y)) {
        return;
    }
    uint64_t upper;
    uint64_t lower;
    source.taps(tap_x, tap_y, upper, lower);
    Channels sample = bilinear(pair(upper), pair(lower), (u >> (fraction_bits - 8)) & 0xFF,
                               (v >> (fraction_bits - 8)) & 0xFF);
    if (open != 255) {
        sample = times(sample, open);
    }
    const uint16_t alpha = sample[3];
    if (alpha != 255) {
        sample += times(channels(out), 255 - alpha);
    }
    out = pixel(sample) | 0xFF000000u;
}

// Two pixels' pairs of taps (8 bytes each, a row's left tap then its right),
// as their left taps and their right taps.
[[gnu::always_inline]] inline void split_taps(uint64_t first, uint64_t second, ChannelPairs& left,
                                              ChannelPairs& right) {
    // Joined in registers: a load of 16 bytes from two stores of 8 would wait
    // for both to reach the cache.
    using Words = uint64_t __attribute__((vector_size(16)));
    const auto both = reinterpret_cast<QuadBytes>(Words{first, second});
    const PairBytes lefts = __builtin_shufflevector(both, both, 0, 1, 2, 3, 8, 9, 10, 11);
    const PairBytes rights = __builtin_shufflevector(both, both, 4, 5, 6, 7, 12, 13, 14, 15);
    left = __builtin_convertvector(lefts, ChannelPairs);
    right = __builtin_convertvector(rights, ChannelPairs);
}

// Two pixels of a step, from their taps and weights (0 to 255 in every lane
// of each pixel) and, when `windowed`, their window's openness, over
// `under`: exactly what sample_one gives each, and `under` itself where the
// taps are all transparent or the window is closed.
[[gnu::always_inline]] inline ChannelPairs blend_two(const uint64_t* upper, const uint64_t* lower,
                                                     ChannelPairs weight_x, ChannelPairs weight_y,
                                                     ChannelPairs open, uint64_t under,
                                                     bool windowed) {
    ChannelPairs upper_left;
    ChannelPairs upper_right;
    ChannelPairs lower_left;
    ChannelPairs lower_right;
    split_taps(upper[0], upper[1], upper_left, upper_right);
    split_taps(lower[0], lower[1], lower_left, lower_right);
    const ChannelPairs keep_y = 256 - weight_y;
    const ChannelPairs left = (upper_left * keep_y + lower_left * weight_y + 128) >> 8;
    const ChannelPairs right = (upper_right * keep_y + lower_right * weight_y + 128) >> 8;
    ChannelPairs sample = (left * (256 - weight_x) + right * weight_x + 128) >> 8;
    if (windowed) {
        sample = times(sample, open);
    }
    const ChannelPairs alpha = __builtin_shufflevector(sample, sample, 3, 3, 3, 3, 7, 7, 7, 7);
    return sample + times(pair(under), 255 - alpha);
}

// The low 16 bits of positions `u` + k x `step` for pixels k = `first` and
// `first` + 1, each in its pixel's four lanes: their top 8 bits are the
// pixels' weights, and they step on in 16 bits as the positions do.
ChannelPairs low_bits(int64_t u, int64_t step, int first) {
    const auto at = [&](int pixel) { return static_cast<uint16_t>(u + pixel * step); };
    const uint16_t left = at(first);
    const uint16_t right = at(first + 1);
    return ChannelPairs{left, left, left, left, right, right, right, right};
}

// The pixels first..last of one row, of a picture turned through no edge the
// clip cuts, through the window row `window_row` (placed at `window_x`) when
// `Windowed`: four a step, each sampled as sample_one samples it.
template <bool Windowed>
void sample_row(const PictureRows& source, int64_t u, int64_t v, int64_t du, int64_t dv,
                const unsigned char* window_row, int32_t window_x, int32_t first, int32_t last,
                Sampling sampling, uint32_t* out) {
    const int32_t width = source.width();
    const int32_t height = source.height();
    int32_t x = first;
    const int32_t stepped_last = sampling == Sampling::several_a_step ? last : first - 1;
    ChannelPairs u_low[2] = {low_bits(u, du, 0), low_bits(u, du, 2)};
    ChannelPairs v_low[2] = {low_bits(v, dv, 0), low_bits(v, dv, 2)};
    const auto u_step = static_cast<uint16_t>(4 * du);
    const auto v_step = static_cast<uint16_t>(4 * dv);
    for (; x + 3 <= stepped_last; x += 4, u += 4 * du, v += 4 * dv) {
        const ChannelPairs weights_x[2] = {u_low[0] >> 8, u_low[1] >> 8};
        const ChannelPairs weights_y[2] = {v_low[0] >> 8, v_low[1] >> 8};
        for (int half = 0; half < 2; ++half) {
            u_low[half] += u_step;
            v_low[half] += v_step;
        }
        uint32_t open_word = 0xFFFFFFFFu;
        if constexpr (Windowed) {
            std::memcpy(&open_word, window_row + (x - window_x), sizeof open_word);
            if (open_word == 0) {
                continue;
            }
        }
        // Taps beyond the border are transparent; those within it are
        // read whatever they hold: a pixel whose taps are all transparent
        // comes out as what is there.
        uint64_t upper[4] = {};
        uint64_t lower[4] = {};
        uint64_t any = 0;
        int32_t tap_x[4];
        int32_t tap_y[4];
        for (int lane = 0; lane < 4; ++lane) {
            tap_x[lane] = static_cast<int32_t>((u + lane * du) >> fraction_bits);
            tap_y[lane] = static_cast<int32_t>((v + lane * dv) >> fraction_bits);
        }
        auto inside = [&](int lane) {
            return tap_x[lane] >= -1 && tap_x[lane] < width && tap_y[lane] >= -1 &&
                   tap_y[lane] < height;
        };
        // The taps move in a line: when the step's ends lie within the
        // border, so do the lanes between them.
        const bool all_inside = inside(0) && inside(3);
        for (int lane = 0; lane < 4; ++lane) {
            if (all_inside || inside(lane)) {
                source.taps(tap_x[lane], tap_y[lane], upper[lane], lower[lane]);
                any |= upper[lane] | lower[lane];
            }
        }
        if (any == 0) {
            continue;
        }
        ChannelPairs opens[2] = {ChannelPairs{} + 255, ChannelPairs{} + 255};
        if constexpr (Windowed) {
            PixelBytes open;
            std::memcpy(&open, &open_word, sizeof open);
            opens[0] = __builtin_convertvector(
                __builtin_shufflevector(open, open, 0, 0, 0, 0, 1, 1, 1, 1), ChannelPairs);
            opens[1] = __builtin_convertvector(
                __builtin_shufflevector(open, open, 2, 2, 2, 2, 3, 3, 3, 3), ChannelPairs);
        }
        uint64_t under[2];
        std::memcpy(under, out + x, sizeof under);
        const ChannelPairs low =
            blend_two(upper, lower, weights_x[0], weights_y[0], opens[0], under[0], Windowed);
        const ChannelPairs high = blend_two(upper + 2, lower + 2, weights_x[1], weights_y[1],
                                            opens[1], under[1], Windowed);
        const QuadBytes bytes =
            __builtin_convertvector(__builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                            10, 11, 12, 13, 14, 15),
                                    QuadBytes);
        uint32_t drawn[4];
        std::memcpy(drawn, &bytes, sizeof drawn);
        for (int lane = 0; lane < 4; ++lane) {
            out[x + lane] = drawn[lane] | 0xFF000000u;
        }
    }
    for (; x <= last; ++x, u += du, v += dv) {
        sample_one(source, u, v, Windowed ? window_row[x - window_x] : 255, out[x]);
    }
}

} // namespace

void draw_turned(cairo_surface_t* target, const Rect& clip, const ScaledPicture& picture,
                 const cairo_matrix_t& to_picture, const PlacedWindow* window, Sampling sampling) {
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
    const PixelBox& shown = picture.shown;
    if (top >= bottom || left >= right || shown.empty()) {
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
        auto* out = reinterpret_cast<uint32_t*>(target_data +
                                                static_cast<std::ptrdiff_t>(y) * target_stride);
        // Positions stepped on from the picture's edge, wherever the row is
        // then cut to what the picture shows, so that they are the same.
        int64_t u = std::llround((row_u + first * step_u) * one);
        int64_t v = std::llround((row_v + first * step_v) * one);
        const int32_t edge = first;
        narrow(row_u, step_u, shown.x - 1, shown.right(), first, last);
        narrow(row_v, step_v, shown.y - 1, shown.bottom(), first, last);
        if (first > last) {
            continue;
        }
        u += (first - edge) * du;
        v += (first - edge) * dv;
        const uint16_t row_cover = coverage(y, clip.y, clip_bottom);
        auto open_at = [&](int32_t x) -> uint16_t {
            return window_row != nullptr ? window_row[x - window->x] : 255;
        };
        // A pixel the clip cuts shows its share of the picture.
        auto cut = [&](int32_t x) {
            const int64_t along = x - first;
            const uint16_t open = open_at(x);
            sample_one(source, u + along * du, v + along * dv,
                       open * coverage(x, clip.x, clip_right) / 255 * row_cover / 255, out[x]);
        };
        // The edge columns lie at first and last when they are in the row.
        const int32_t from = cut_left == first ? first + 1 : first;
        const int32_t to = cut_right == last ? last - 1 : last;
        if (row_cover != 255 || from > to) {
            for (int32_t x = first; x <= last; ++x) {
                cut(x);
            }
            continue;
        }
        if (from != first) {
            cut(first);
        }
        const int64_t along = from - first;
        if (window != nullptr) {
            sample_row<true>(source, u + along * du, v + along * dv, du, dv, window_row, window->x,
                             from, to, sampling, out);
        } else {
            sample_row<false>(source, u + along * du, v + along * dv, du, dv, nullptr, 0, from, to,
                              sampling, out);
        }
        if (to != last) {
            cut(last);
        }
    }
    cairo_surface_mark_dirty_rectangle(target, left, top, right - left, bottom - top);
}

} // namespace kav::bench
