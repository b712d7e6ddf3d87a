// Bitmaps as the bench draws them, found by resource id.
#pragma once

#include <cstdint>
#include <vector>

namespace kav::bench {

// One bitmap, converted once from the module's resource to the drawing format:
// 0x00RRGGBB pixels, row-major from the top, the layout of Cairo's RGB24.
struct Bitmap {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits_per_pixel = 0; // as the module stores it: 8 or 24
    std::vector<uint32_t> pixels;
};

// Where a host finds bitmaps by id.
class BitmapSource {
  public:
    virtual ~BitmapSource() = default;
    // nullptr when there is no bitmap with that id.
    virtual const Bitmap* find(int32_t id) const = 0;
};

} // namespace kav::bench
