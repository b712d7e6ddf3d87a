// An 8-bit bitmap as its palette and one palette index per pixel, the form
// both the resource section and the Windows bitmap resources store.
#pragma once

#include "bench/host/bitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kav::artwork {

struct IndexedBitmap {
    std::array<uint32_t, 256> palette{}; // 0x00RRGGBB, unused entries black
    std::vector<uint8_t> indices;        // rows from the top
};

// The bitmap's colours, in the order they first appear, as its palette.
// Throws ArtworkError when it holds more than 256 colours.
IndexedBitmap index_colours(const bench::Bitmap& bitmap);

} // namespace kav::artwork
