/*
 * Measures how far one picture is from another, and makes the reference to measure against.
 * area_average works out once which source columns and rows each target pixel covers, then reduces
 * in two passes, across and then down, keeping doubles between them so that rounding happens a
 * single time at the end. difference gathers squared errors and a sample count rather than a
 * ratio, so that several regions can be added before psnr turns the total into decibels.
 */
#include "bench/render/picture_quality.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kav::bench {
namespace {

// For each of `to` cells spanning `from` source cells: the source cells it
// covers and their weights, which sum to 1.
struct Coverage {
    int32_t first = 0;
    // weights[k] belongs to source cell first + k.
    std::vector<double> weights;
};

// Reducing 3 cells to 2 gives a span of 1.5: cell 0 runs from 0 to 1.5 and weighs sources 0 and 1
// by 2/3 and 1/3, cell 1 runs from 1.5 to 3 and weighs sources 1 and 2 by 1/3 and 2/3. When
// enlarging, a cell may lie within one source cell, which then weighs 1.
std::vector<Coverage> coverage(int32_t from, int32_t to) {
    std::vector<Coverage> cells(static_cast<std::size_t>(to));
    const double span = static_cast<double>(from) / to;
    for (int32_t cell = 0; cell < to; ++cell) {
        const double start = cell * span;
        const double end = start + span;
        Coverage& covered = cells[static_cast<std::size_t>(cell)];
        covered.first = static_cast<int32_t>(std::floor(start));
        // The second condition matters when rounding puts the last cell's end a hair beyond
        // `from`.
        for (int32_t source = covered.first; source < end && source < from; ++source) {
            const double overlap =
                std::min<double>(end, source + 1) - std::max<double>(start, source);
            covered.weights.push_back(overlap / span);
        }
    }
    return cells;
}

double channel(uint32_t pixel, int shift) {
    return static_cast<double>((pixel >> shift) & 0xFF);
}

} // namespace

Image area_average(const Image& source, int32_t width, int32_t height) {
    const std::vector<Coverage> columns = coverage(source.width(), width);
    const std::vector<Coverage> rows = coverage(source.height(), height);
    // Across first, into three planes of doubles, then down.
    const std::size_t plane = static_cast<std::size_t>(width) * source.height();
    // Red, green and blue planes one after another, each as wide as the result but still as tall
    // as the source.
    std::vector<double> across(3 * plane, 0.0);
    for (int32_t y = 0; y < source.height(); ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const Coverage& cell = columns[static_cast<std::size_t>(x)];
            for (std::size_t k = 0; k < cell.weights.size(); ++k) {
                const uint32_t pixel = source.pixel(cell.first + static_cast<int32_t>(k), y);
                for (int c = 0; c < 3; ++c) {
                    across[c * plane + static_cast<std::size_t>(y) * width + x] +=
                        cell.weights[k] * channel(pixel, 16 - 8 * c);
                }
            }
        }
    }
    Image reduced(width, height);
    // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, so
    // that it sees what was written.
    cairo_surface_flush(reduced.surface());
    unsigned char* data = cairo_image_surface_get_data(reduced.surface());
    const int stride = cairo_image_surface_get_stride(reduced.surface());
    for (int32_t y = 0; y < height; ++y) {
        const Coverage& cell = rows[static_cast<std::size_t>(y)];
        // The stride counts bytes, so the row is found before the cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel = 0;
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (std::size_t k = 0; k < cell.weights.size(); ++k) {
                    sum += cell.weights[k] *
                           across[c * plane +
                                  static_cast<std::size_t>(cell.first + static_cast<int32_t>(k)) *
                                      width +
                                  x];
                }
                // The weights sum to 1 only within floating-point error; the clamp keeps a value
                // from spilling into the neighbouring channel's bits.
                const auto value = static_cast<uint32_t>(std::clamp(std::lround(sum), 0L, 255L));
                pixel |= value << (16 - 8 * c);
            }
            row[x] = pixel;
        }
    }
    cairo_surface_mark_dirty(reduced.surface());
    return reduced;
}

PictureDifference& PictureDifference::operator+=(const PictureDifference& other) {
    squared_error += other.squared_error;
    samples += other.samples;
    return *this;
}

double PictureDifference::psnr() const {
    // Keeps the division below away from zero; a difference with no samples counts as identical
    // too. An error of 1 in each sample gives about 48.1 dB.
    if (squared_error == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / squared_error);
}

PictureDifference difference(const Image& image, int32_t x, int32_t y, const Image& reference) {
    PictureDifference result;
    for (int32_t row = 0; row < reference.height(); ++row) {
        for (int32_t column = 0; column < reference.width(); ++column) {
            const uint32_t a = image.pixel(x + column, y + row);
            const uint32_t b = reference.pixel(column, row);
            for (int shift : {0, 8, 16}) {
                const double error = channel(a, shift) - channel(b, shift);
                result.squared_error += error * error;
            }
            result.samples += 3;
        }
    }
    return result;
}

} // namespace kav::bench
