// Where a touch presses. A fingertip covers far more than a pixel, and a
// rectangle drawn smaller than one is hard to hit: a touch that lands on no
// rectangle presses the nearest rectangle smaller than a fingertip whose area,
// grown to a fingertip's size round its centre, holds the touch. The growth
// takes only points that no rectangle holds, so it never reaches into another
// rectangle; where two grown areas meet, the nearer rectangle has the point.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "model/element.h"

#include <span>

namespace kav::bench {

// Half a fingertip across and down, in the gauge's pixels: a fingertip's
// width on the screen through the gauge's scale there.
struct Fingertip {
    double half_width = 0;
    double half_height = 0;
};

// The point a touch at `point` of a gauge of `size` presses, for the host's
// hit test to find what lies there: `point` itself when a child rectangle
// holds it or no small one lies within a fingertip; else the point of the
// nearest small child's box (on the gauge) nearest to the touch. Distances
// are measured from the touched pixel's centre in fingertips, alike across and
// down; of two at one distance, the first in list order.
Point touched_point(std::span<const MouseRect> entries, Point point, Size size,
                    Fingertip fingertip);

} // namespace kav::bench
