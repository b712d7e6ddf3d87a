// Drawing a picture turned, scaled or shifted onto a picture of the panel in
// one pass: sampled bilinearly, shown only where a window lets it, composited
// over what is there. Cairo's general path for such a picture makes three
// passes over every pixel of its bounding box; this one visits only the
// pixels whose samples can reach what the picture shows, skips those where
// its window is closed or its taps transparent, and samples several pixels a
// step.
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

// How the sampler goes along a row: several pixels a step, in the vector
// registers of targets that have them (SSE2, NEON), or one at a time, the
// portable way, elsewhere; chosen when the bench is built. Both draw exactly
// the same pixels.
enum class Sampling { several_a_step, one_at_a_time };
#if defined(__SSE2__) || defined(__ARM_NEON)
inline constexpr Sampling target_sampling = Sampling::several_a_step;
#else
inline constexpr Sampling target_sampling = Sampling::one_at_a_time;
#endif

// Draws `picture` (a keyed picture: ARGB32, its row spans, row pairs and
// border) over `target` (RGB24) where `to_picture` takes the target's pixel
// coordinates to the picture's, within `clip` (target pixels; edges that cut
// a pixel cover it in part), through `window` when there is one. Beyond its
// edges the picture is transparent.
void draw_turned(cairo_surface_t* target, const Rect& clip, const ScaledPicture& picture,
                 const cairo_matrix_t& to_picture, const PlacedWindow* window,
                 Sampling sampling = target_sampling);

} // namespace kav::bench
