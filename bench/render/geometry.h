// Points, sizes and rectangles of the pictures the bench draws.
#pragma once

#include <compare>
#include <cstdint>

namespace kav::bench {

// A pair of factors or offsets along x and y.
struct Vector {
    double x = 0;
    double y = 0;
    auto operator<=>(const Vector&) const = default;
};

// A rectangle in picture pixels.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A rectangle of whole pixels.
struct PixelBox {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    int32_t right() const { return x + width; }
    int32_t bottom() const { return y + height; }
    bool overlaps(const PixelBox& other) const;
    // The pixels of both; of no size when they share none.
    PixelBox intersection(const PixelBox& other) const;
    // The smallest box holding `rect`'s every touched pixel.
    static PixelBox around(const Rect& rect);
};

// The pixels of one row of a picture that are not transparent: first to
// last, inclusive; none when first > last.
struct RowSpan {
    int32_t first;
    int32_t last;
};

// `value`, or the whole number it lies within rounding error of: placements
// computed as scale times size land on whole pixels when they should.
double snapped(double value);

} // namespace kav::bench
