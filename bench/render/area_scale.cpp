#include "bench/render/area_scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace kav::bench {
namespace {

// Weights of 8 bits, so that weighted sums of 8-bit channels fit 16-bit
// lanes (255 times 256 at most): down the rows first, rounded to 8 bits, then
// across.
constexpr int weight_bits = 8;
constexpr uint16_t half = 1 << (weight_bits - 1);

// For each result pixel along one axis: a bitmap pixel at or before the first
// it covers, and the weights of `per_pixel` bitmap pixels from there, which
// sum to the share of the pixel the bitmap covers (exactly 1 << weight_bits
// where it covers it all, so that flat colours stay exact); the others are 0.
struct Taps {
    int32_t per_pixel = 1;
    std::vector<int32_t> first;
    std::vector<uint16_t> weights; // per_pixel for each result pixel
};

Taps taps(int32_t source_size, int32_t result_size, double scale, double offset) {
    constexpr int32_t whole_weight = 1 << weight_bits;
    Taps taps;
    taps.per_pixel = std::min(source_size, static_cast<int32_t>(std::ceil(1 / scale)) + 1);
    taps.first.resize(static_cast<std::size_t>(result_size));
    taps.weights.assign(static_cast<std::size_t>(result_size) * taps.per_pixel, 0);
    for (int32_t pixel = 0; pixel < result_size; ++pixel) {
        const double low = std::max(0.0, (pixel - offset) / scale);
        const double high = std::min<double>(source_size, (pixel + 1 - offset) / scale);
        // Far enough left that every tap lies on the bitmap.
        const auto first =
            std::clamp(static_cast<int32_t>(std::floor(low)), 0, source_size - taps.per_pixel);
        uint16_t* weights = taps.weights.data() + static_cast<std::size_t>(pixel) * taps.per_pixel;
        double share = 0;
        int32_t sum = 0;
        uint16_t* largest = nullptr;
        for (int32_t source = static_cast<int32_t>(std::floor(low)); source < high; ++source) {
            const double overlap =
                (std::min<double>(high, source + 1) - std::max<double>(low, source)) * scale;
            uint16_t& weight = weights[source - first];
            weight = static_cast<uint16_t>(overlap * whole_weight + 0.5);
            share += overlap;
            sum += weight;
            if (largest == nullptr || weight > *largest) {
                largest = &weight;
            }
        }
        if (largest != nullptr) {
            // Rounding error onto the largest tap, so that the sum is exact.
            const auto whole = static_cast<int32_t>(share * whole_weight + 0.5);
            *largest = static_cast<uint16_t>(*largest + whole - sum);
        }
        taps.first[static_cast<std::size_t>(pixel)] = first;
    }
    return taps;
}

// Two pixels' channels (B, G, R, A in memory order), or one pixel's and its
// weight's, as 16-bit lanes.
using Lanes = uint16_t __attribute__((vector_size(16)));
using PairBytes = uint8_t __attribute__((vector_size(8)));

// The weights of taps 2i and 2i + 1 of each result pixel, each repeated over
// a pixel's four lanes.
std::vector<Lanes> paired_weights(const Taps& taps) {
    const std::size_t pairs = (static_cast<std::size_t>(taps.per_pixel) + 1) / 2;
    std::vector<Lanes> paired(taps.first.size() * pairs);
    for (std::size_t pixel = 0; pixel < taps.first.size(); ++pixel) {
        const uint16_t* weights = taps.weights.data() + pixel * taps.per_pixel;
        for (std::size_t pair = 0; pair < pairs; ++pair) {
            const uint16_t left = weights[2 * pair];
            const uint16_t right =
                2 * pair + 1 < static_cast<std::size_t>(taps.per_pixel) ? weights[2 * pair + 1] : 0;
            paired[pixel * pairs + pair] =
                Lanes{left, left, left, left, right, right, right, right};
        }
    }
    return paired;
}

// Sixteen bytes of a row, or eight 16-bit sums of them: one SSE2 or NEON
// register of lanes each.
using Bytes = uint8_t __attribute__((vector_size(16)));
using Sums = uint16_t __attribute__((vector_size(16)));

// The low and the high eight of `bytes` as 16-bit lanes: each byte paired
// with a zero byte (one unpack instruction each where bytes are little-endian).
void widen(Bytes bytes, Sums& low, Sums& high) {
    if constexpr (std::endian::native == std::endian::little) {
        const Bytes zero{};
        low = reinterpret_cast<Sums>(__builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3,
                                                             19, 4, 20, 5, 21, 6, 22, 7, 23));
        high = reinterpret_cast<Sums>(__builtin_shufflevector(bytes, zero, 8, 24, 9, 25, 10, 26, 11,
                                                              27, 12, 28, 13, 29, 14, 30, 15, 31));
    } else {
        low = __builtin_convertvector(__builtin_shufflevector(bytes, bytes, 0, 1, 2, 3, 4, 5, 6, 7),
                                      Sums);
        high = __builtin_convertvector(
            __builtin_shufflevector(bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15), Sums);
    }
}

// A row of averaged-down values: each of the `bytes` values of the
// `tap_count` rows (`Taps` of them; 0: tap_count) weighted by its row's
// factor (`factors`, each in every lane), summed and rounded to 8 bits (in 16
// bits, which the sum never leaves: the factors add up to 256 at most); all 0
// for no rows. Sixteen values a step, their sums kept in registers across the
// rows.
template <int Taps>
void sum_down(const unsigned char* const* rows, const Sums* factors, int tap_count,
              std::size_t bytes, uint16_t* down) {
    const int taps = Taps > 0 ? Taps : tap_count;
    std::size_t at = 0;
    for (; at + sizeof(Bytes) <= bytes; at += sizeof(Bytes)) {
        Sums low = Sums{} + half;
        Sums high = low;
        for (int tap = 0; tap < taps; ++tap) {
            Bytes values;
            std::memcpy(&values, rows[tap] + at, sizeof values);
            Sums low_values;
            Sums high_values;
            widen(values, low_values, high_values);
            low += low_values * factors[tap];
            high += high_values * factors[tap];
        }
        const Sums rounded[2] = {taps > 0 ? low >> weight_bits : Sums{},
                                 taps > 0 ? high >> weight_bits : Sums{}};
        std::memcpy(down + at, rounded, sizeof rounded);
    }
    for (; at < bytes; ++at) {
        uint16_t sum = half;
        for (int tap = 0; tap < taps; ++tap) {
            sum = static_cast<uint16_t>(sum + rows[tap][at] * factors[tap][0]);
        }
        down[at] = taps > 0 ? sum >> weight_bits : 0;
    }
}

// The same, its loop over the rows unrolled for the counts most pictures
// need.
void sum_down(const unsigned char* const* rows, const Sums* factors, int taps, std::size_t bytes,
              uint16_t* down) {
    switch (taps) {
    case 1:
        return sum_down<1>(rows, factors, taps, bytes, down);
    case 2:
        return sum_down<2>(rows, factors, taps, bytes, down);
    case 3:
        return sum_down<3>(rows, factors, taps, bytes, down);
    case 4:
        return sum_down<4>(rows, factors, taps, bytes, down);
    default:
        return sum_down<0>(rows, factors, taps, bytes, down);
    }
}

// One result row across, from a row of averaged-down pixels (16 bits a
// channel, padded past its end by a pixel): `Pairs` pairs of taps a pixel
// (0: `pairs` of them); `Spans`: finding the span of the row that shows. Two
// pixels a step, folded and packed together.
template <int Pairs, bool Spans>
void average_across(const uint16_t* down, const std::vector<int32_t>& first, const Lanes* weights,
                    int pairs, int32_t width, unsigned char* out, RowSpan& shown) {
    const int count = Pairs > 0 ? Pairs : pairs;
    // Pixel x's taps weighed, its left taps' sums in lanes 0 to 3 and its
    // right taps' in 4 to 7.
    auto weighed = [&](int32_t x) {
        const uint16_t* pixel = down + static_cast<std::ptrdiff_t>(first[x]) * 4;
        const Lanes* weight = weights + static_cast<std::ptrdiff_t>(x) * count;
        Lanes sum = {};
        for (int pair = 0; pair < count; ++pair, pixel += 8) {
            Lanes two;
            std::memcpy(&two, pixel, sizeof two);
            sum += two * weight[pair];
        }
        return sum;
    };
    auto note = [&](int32_t x, const unsigned char* pixel) {
        if constexpr (Spans) {
            uint32_t value;
            std::memcpy(&value, pixel, sizeof value);
            if (value != 0) {
                shown.first = std::min(shown.first, x);
                shown.last = x;
            }
        }
    };
    shown = {.first = width, .last = -1};
    int32_t x = 0;
    for (; x + 1 < width; x += 2) {
        const Lanes left = weighed(x);
        const Lanes right = weighed(x + 1);
        const Lanes both = __builtin_shufflevector(left, right, 0, 1, 2, 3, 8, 9, 10, 11) +
                           __builtin_shufflevector(left, right, 4, 5, 6, 7, 12, 13, 14, 15) + half;
        const PairBytes bytes = __builtin_convertvector(both >> weight_bits, PairBytes);
        unsigned char* pixels = out + static_cast<std::ptrdiff_t>(x) * 4;
        std::memcpy(pixels, &bytes, sizeof bytes);
        note(x, pixels);
        note(x + 1, pixels + 4);
    }
    if (x < width) {
        Lanes sum = weighed(x);
        sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3) + half;
        const PairBytes bytes = __builtin_convertvector(sum >> weight_bits, PairBytes);
        unsigned char* pixel = out + static_cast<std::ptrdiff_t>(x) * 4;
        std::memcpy(pixel, &bytes, 4);
        note(x, pixel);
    }
}

// The same for alpha alone.
void average_alpha_across(const uint16_t* down, const Taps& columns, int32_t width,
                          unsigned char* out, RowSpan& shown) {
    shown = {.first = width, .last = -1};
    const uint16_t* weight = columns.weights.data();
    for (int32_t x = 0; x < width; ++x, weight += columns.per_pixel) {
        const uint16_t* pixel = down + columns.first[x];
        uint32_t sum = half;
        for (int32_t tap = 0; tap < columns.per_pixel; ++tap) {
            sum += pixel[tap] * weight[tap];
        }
        out[x] = static_cast<unsigned char>(sum >> weight_bits);
        if (out[x] != 0) {
            shown.first = std::min(shown.first, x);
            shown.last = x;
        }
    }
}

template <int Channels, bool Spans>
void average(KeyedRows& source, int32_t source_width, const Taps& columns, const Taps& rows,
             cairo_surface_t* result, std::vector<RowSpan>& shown) {
    const int32_t width = cairo_image_surface_get_width(result);
    const int32_t height = cairo_image_surface_get_height(result);
    unsigned char* data = cairo_image_surface_get_data(result);
    const int stride = cairo_image_surface_get_stride(result);
    const std::size_t row_bytes = static_cast<std::size_t>(source_width) * Channels;
    // The rows read so far, keyed, the last rows.per_pixel of them kept: each
    // result row's taps lie at or after the previous one's.
    const auto kept = static_cast<std::size_t>(rows.per_pixel);
    std::vector<unsigned char> keyed(kept * row_bytes);
    int32_t read = 0;
    auto keyed_row = [&](int32_t wanted) {
        for (; read <= wanted; ++read) {
            source.next(keyed.data() + static_cast<std::size_t>(read) % kept * row_bytes);
        }
        return keyed.data() + static_cast<std::size_t>(wanted) % kept * row_bytes;
    };
    // Padded by a pixel for the second tap of a last, odd pair.
    std::vector<uint16_t> down(row_bytes + 4, 0);
    const std::vector<Lanes> weights =
        Channels == 4 ? paired_weights(columns) : std::vector<Lanes>{};
    const int pairs = (columns.per_pixel + 1) / 2;
    shown.resize(static_cast<std::size_t>(height));
    std::vector<const unsigned char*> tap_rows(kept);
    std::vector<Sums> factors(kept);
    const uint16_t* row_weight = rows.weights.data();
    for (int32_t y = 0; y < height; ++y, row_weight += rows.per_pixel) {
        // The rows that weigh.
        int taps = 0;
        for (int32_t tap = 0; tap < rows.per_pixel; ++tap) {
            if (row_weight[tap] != 0) {
                tap_rows[taps] = keyed_row(rows.first[y] + tap);
                factors[taps] = Sums{} + row_weight[tap];
                ++taps;
            }
        }
        sum_down(tap_rows.data(), factors.data(), taps, row_bytes, down.data());
        unsigned char* out = data + static_cast<std::ptrdiff_t>(y) * stride;
        if constexpr (Channels == 1) {
            average_alpha_across(down.data(), columns, width, out, shown[y]);
        } else {
            switch (pairs) {
            case 1:
                average_across<1, Spans>(down.data(), columns.first, weights.data(), pairs, width,
                                         out, shown[y]);
                break;
            case 2:
                average_across<2, Spans>(down.data(), columns.first, weights.data(), pairs, width,
                                         out, shown[y]);
                break;
            case 3:
                average_across<3, Spans>(down.data(), columns.first, weights.data(), pairs, width,
                                         out, shown[y]);
                break;
            default:
                average_across<0, Spans>(down.data(), columns.first, weights.data(), pairs, width,
                                         out, shown[y]);
                break;
            }
        }
    }
}

// The span of the `width` pixels of `Channels` bytes at `row` that are not 0.
template <int Channels> RowSpan span_shown(const unsigned char* row, int32_t width) {
    auto empty = [row](int32_t x) {
        const unsigned char* pixel = row + static_cast<std::ptrdiff_t>(x) * Channels;
        return std::all_of(pixel, pixel + Channels, [](unsigned char value) { return value == 0; });
    };
    int32_t first = 0;
    while (first < width && empty(first)) {
        ++first;
    }
    int32_t last = width - 1;
    while (last >= first && empty(last)) {
        --last;
    }
    return first <= last ? RowSpan{first, last} : RowSpan{width, -1};
}

// `source`'s rows straight into `result`, the same size; the span of each row
// that shows, when `spans`.
template <int Channels>
std::vector<RowSpan> copy_rows(KeyedRows& source, cairo_surface_t* result, bool spans) {
    const int32_t width = cairo_image_surface_get_width(result);
    const int32_t height = cairo_image_surface_get_height(result);
    unsigned char* data = cairo_image_surface_get_data(result);
    const int stride = cairo_image_surface_get_stride(result);
    std::vector<RowSpan> shown;
    shown.reserve(spans ? static_cast<std::size_t>(height) : 0);
    for (int32_t y = 0; y < height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        source.next(row);
        if (spans) {
            shown.push_back(span_shown<Channels>(row, width));
        }
    }
    return shown;
}

} // namespace

std::vector<RowSpan> area_scale(KeyedRows& source, int32_t width, int32_t height, BitmapAlpha alpha,
                                cairo_surface_t* result, const AreaMapping& mapping) {
    cairo_surface_flush(result);
    if (mapping.scale_x == 1 && mapping.scale_y == 1 && mapping.offset_x == 0 &&
        mapping.offset_y == 0 && cairo_image_surface_get_width(result) == width &&
        cairo_image_surface_get_height(result) == height) {
        // Each result pixel is one bitmap pixel whole: the keyed rows as they
        // come.
        std::vector<RowSpan> shown =
            cairo_image_surface_get_format(result) == CAIRO_FORMAT_A8
                ? copy_rows<1>(source, result, true)
                : copy_rows<4>(source, result, alpha == BitmapAlpha::black_transparent);
        cairo_surface_mark_dirty(result);
        return shown;
    }
    const Taps columns =
        taps(width, cairo_image_surface_get_width(result), mapping.scale_x, mapping.offset_x);
    const Taps rows =
        taps(height, cairo_image_surface_get_height(result), mapping.scale_y, mapping.offset_y);
    std::vector<RowSpan> shown;
    // Opaque pictures are drawn whole, without looking for what they leave
    // empty.
    if (cairo_image_surface_get_format(result) == CAIRO_FORMAT_A8) {
        average<1, true>(source, width, columns, rows, result, shown);
    } else if (alpha == BitmapAlpha::opaque) {
        average<4, false>(source, width, columns, rows, result, shown);
    } else {
        average<4, true>(source, width, columns, rows, result, shown);
    }
    cairo_surface_mark_dirty(result);
    return shown;
}

} // namespace kav::bench
