// The bitmaps a gauge's declarations name, and the checks a host makes on them
// when it creates the gauge.
#pragma once

#include "bench/host/bitmap.h"
#include "model/gauge_header.h"

#include <cstdint>
#include <vector>

namespace kav::bench {

struct Size {
    int32_t width;
    int32_t height;
};

// The bitmap ids one element names, in order: a static's, needle's or
// slider's own; an icon's run of icon count ids; a moving element's or
// sprite's picture, then its window (id + 1). None for a string.
std::vector<int32_t> element_bitmap_ids(const Element& element);

// The elements of a gauge's chain, background first, as the module declares
// them.
std::vector<const Element*> element_chain(const GaugeHeader& header);

// Checks every bitmap the gauge's elements name against what the declarations
// imply, and returns the gauge's size, that of its background bitmap. Every
// named id must be carried with 8 or 24 bits per pixel and a full set of
// pixels; every bitmap shown in a fixed place (statics, each image of an
// icon's run, the window of a moving or sprite element, which is the
// element's area) must lie within the background; a needle's pivot and a
// sprite's turning point must lie on the background. Needles may pivot outside
// their own bitmap (the HSI's heading bug) and sliders may overhang the edge
// they move along (the flap pointer), as their declarations have it. Throws
// BenchError naming the gauge, the element, the bitmap and the fault. Reads
// only the bitmaps' shapes, so a gauge's pixels are read when it is drawn.
Size check_gauge_bitmaps(const GaugeHeader& header, const BitmapSource& bitmaps);

} // namespace kav::bench
