// Scaling a bitmap by area averaging: each pixel of the result is the mean
// of the bitmap's area it covers, pixels the bitmap covers only in part by
// that part. Separable, in fixed point, reading the keyed rows once from the
// top, so that a bitmap goes straight from its stored pixels into the picture
// drawn from it: many times faster than Cairo's good filter, which evaluates
// its whole two-dimensional kernel at every pixel.
#pragma once

#include "bench/render/geometry.h"
#include "bench/render/keyed_rows.h"

#include <cairo.h>

#include <vector>

namespace kav::bench {

// Where the bitmap lands on the result: bitmap pixel x covers result pixels
// offset + x * scale to offset + (x + 1) * scale, and the same down.
struct AreaMapping {
    double scale_x;
    double scale_y;
    double offset_x;
    double offset_y;
};

// Averages the bitmap of `width` x `height` whose rows `source` gives (each
// once, in order, keyed with `alpha` in the result's channels) into
// `result`, which it overwrites: premultiplied ARGB32 (or RGB24, when every
// pixel is covered) from rows of 4 bytes a pixel, or A8 for the alpha alone
// from rows of 1. Where the bitmap does not reach, the result is transparent;
// where it grows, each bitmap pixel covers a block of result pixels, blended
// at its edges. Returns the span of each result row that is not transparent
// (for an opaque bitmap, whatever is cheapest: it is drawn whole).
std::vector<RowSpan> area_scale(KeyedRows& source, int32_t width, int32_t height, BitmapAlpha alpha,
                                cairo_surface_t* result, const AreaMapping& mapping);

} // namespace kav::bench
