#include "bench/render/area_scale.h"

#include <algorithm>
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

// A bitmap row as `Channels` bytes a pixel: premultiplied ARGB, or its alpha.
template <int Channels>
void key_row(const uint32_t* row, int32_t width, BitmapAlpha alpha, unsigned char* out) {
    if constexpr (Channels == 1) {
        if (alpha == BitmapAlpha::opaque) {
            std::fill(out, out + width, 0xFF);
            return;
        }
        for (int32_t x = 0; x < width; ++x) {
            out[x] = (row[x] & 0x00FFFFFF) != 0 ? 0xFF : 0;
        }
    } else {
        auto* pixels = reinterpret_cast<uint32_t*>(out);
        if (alpha == BitmapAlpha::opaque) {
            for (int32_t x = 0; x < width; ++x) {
                pixels[x] = row[x] | 0xFF000000u;
            }
            return;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = row[x] & 0x00FFFFFF;
            pixels[x] = rgb != 0 ? rgb | 0xFF000000u : 0;
        }
    }
}

// One result row across, from a row of averaged-down pixels (16 bits a
// channel, padded past its end by a pixel): `Pairs` pairs of taps a pixel
// (0: `pairs` of them); `Spans`: finding the span of the row that shows.
template <int Pairs, bool Spans>
void average_across(const uint16_t* down, const std::vector<int32_t>& first, const Lanes* weights,
                    int pairs, int32_t width, unsigned char* out, RowSpan& shown) {
    const int count = Pairs > 0 ? Pairs : pairs;
    shown = {.first = width, .last = -1};
    for (int32_t x = 0; x < width; ++x, out += 4) {
        const uint16_t* pixel = down + static_cast<std::ptrdiff_t>(first[x]) * 4;
        Lanes sum = {};
        for (int pair = 0; pair < count; ++pair, pixel += 8) {
            Lanes two;
            std::memcpy(&two, pixel, sizeof two);
            sum += two * *weights++;
        }
        sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3) + half;
        const PairBytes bytes = __builtin_convertvector(sum >> weight_bits, PairBytes);
        std::memcpy(out, &bytes, 4);
        if constexpr (Spans) {
            uint32_t value;
            std::memcpy(&value, &bytes, sizeof value);
            if (value != 0) {
                shown.first = std::min(shown.first, x);
                shown.last = x;
            }
        }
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
void average(BitmapRows& source, int32_t source_width, BitmapAlpha alpha, const Taps& columns,
             const Taps& rows, cairo_surface_t* result, std::vector<RowSpan>& shown) {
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
            key_row<Channels>(source.next(), source_width, alpha,
                              keyed.data() + static_cast<std::size_t>(read) % kept * row_bytes);
        }
        return keyed.data() + static_cast<std::size_t>(wanted) % kept * row_bytes;
    };
    std::vector<uint16_t> sums(row_bytes);
    // Padded by a pixel for the second tap of a last, odd pair.
    std::vector<uint16_t> down(row_bytes + 4, 0);
    const std::vector<Lanes> weights =
        Channels == 4 ? paired_weights(columns) : std::vector<Lanes>{};
    const int pairs = (columns.per_pixel + 1) / 2;
    shown.resize(static_cast<std::size_t>(height));
    const uint16_t* row_weight = rows.weights.data();
    for (int32_t y = 0; y < height; ++y, row_weight += rows.per_pixel) {
        // The taps that weigh, the first and last folded into the sums'
        // start and end.
        int32_t first_tap = 0;
        int32_t last_tap = rows.per_pixel - 1;
        while (first_tap <= last_tap && row_weight[first_tap] == 0) {
            ++first_tap;
        }
        while (last_tap >= first_tap && row_weight[last_tap] == 0) {
            --last_tap;
        }
        if (first_tap > last_tap) {
            std::fill(down.begin(), down.end(), uint16_t{0});
        }
        for (int32_t tap = first_tap; tap <= last_tap; ++tap) {
            const uint16_t factor = row_weight[tap];
            const unsigned char* row = keyed_row(rows.first[y] + tap);
            if (tap == first_tap && tap == last_tap) {
                for (std::size_t value = 0; value < row_bytes; ++value) {
                    down[value] = static_cast<uint16_t>(half + row[value] * factor) >> weight_bits;
                }
            } else if (tap == first_tap) {
                for (std::size_t value = 0; value < row_bytes; ++value) {
                    sums[value] = static_cast<uint16_t>(half + row[value] * factor);
                }
            } else if (tap == last_tap) {
                for (std::size_t value = 0; value < row_bytes; ++value) {
                    // In 16 bits, which the sum never leaves.
                    down[value] =
                        static_cast<uint16_t>(sums[value] + row[value] * factor) >> weight_bits;
                }
            } else {
                for (std::size_t value = 0; value < row_bytes; ++value) {
                    sums[value] = static_cast<uint16_t>(sums[value] + row[value] * factor);
                }
            }
        }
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

} // namespace

std::vector<RowSpan> area_scale(BitmapRows& source, int32_t width, int32_t height,
                                BitmapAlpha alpha, cairo_surface_t* result,
                                const AreaMapping& mapping) {
    cairo_surface_flush(result);
    const Taps columns =
        taps(width, cairo_image_surface_get_width(result), mapping.scale_x, mapping.offset_x);
    const Taps rows =
        taps(height, cairo_image_surface_get_height(result), mapping.scale_y, mapping.offset_y);
    std::vector<RowSpan> shown;
    // Opaque pictures are drawn whole, without looking for what they leave
    // empty.
    if (cairo_image_surface_get_format(result) == CAIRO_FORMAT_A8) {
        average<1, true>(source, width, alpha, columns, rows, result, shown);
    } else if (alpha == BitmapAlpha::opaque) {
        average<4, false>(source, width, alpha, columns, rows, result, shown);
    } else {
        average<4, true>(source, width, alpha, columns, rows, result, shown);
    }
    cairo_surface_mark_dirty(result);
    return shown;
}

} // namespace kav::bench
