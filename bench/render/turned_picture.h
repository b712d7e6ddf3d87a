// Drawing a picture turned, scaled or shifted onto a picture of the panel in
// one pass: sampled bilinearly, shown only where a window lets it, composited
// over what is there. Cairo's general path for such a picture makes three
// passes over every pixel of its bounding box; this one visits only the
// pixels the picture can reach, and skips without reading them those where
// the picture is empty or its window closed, which is most of a needle's box.
#pragma once

#include "bench/render/geometry.h"
#include "bench/render/scaled_pictures.h"

#include <cairo.h>

#include <cstdint>

namespace kav::bench {

// A window placed on the target: an A8 picture, its top-left corner at whole
// pixels x, y.
struct PlacedWindow {
    ScaledPicture picture;
    int32_t x;
    int32_t y;
};

// Draws `picture` (ARGB32, with its row spans) over `target` (RGB24) where
// `to_picture` takes the target's pixel coordinates to the picture's, within
// `clip` (target pixels; edges that cut a pixel cover it in part), through
// `window` when there is one. Beyond its edges the picture is transparent.
void draw_turned(cairo_surface_t* target, const Rect& clip, const ScaledPicture& picture,
                 const cairo_matrix_t& to_picture, const PlacedWindow* window);

} // namespace kav::bench
