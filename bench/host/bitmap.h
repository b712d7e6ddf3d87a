// Bitmaps as the bench draws them, found by resource id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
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

// What a host knows of a bitmap before it reads its pixels.
struct BitmapShape {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits_per_pixel = 0;
    std::size_t pixel_count = 0; // the pixels the source holds for it
};

// A bitmap's rows, read one after another from the top.
class BitmapRows {
  public:
    virtual ~BitmapRows() = default;
    // The next row: the bitmap's width of 0x00RRGGBB pixels, valid until the
    // next call. Throws BenchError when the source cannot give it.
    virtual const uint32_t* next() = 0;
};

// Where a host finds bitmaps by id.
class BitmapSource {
  public:
    virtual ~BitmapSource() = default;
    // nullptr when there is no bitmap with that id.
    virtual const Bitmap* find(int32_t id) const = 0;
    // The bitmap's size and depth, none when there is no bitmap with that id.
    // Sources that know them without reading the pixels say so here; the
    // default asks find().
    virtual std::optional<BitmapShape> shape(int32_t id) const;
    // The bitmap's rows, for reading it once from the top without keeping it
    // (sources that can make them as they go say so here; the default reads
    // find()'s pixels); nullptr when there is no bitmap with that id.
    virtual std::unique_ptr<BitmapRows> rows(int32_t id) const;
};

// The rows of a bitmap's own pixels, which must fill its size and outlive the
// reader.
inline std::unique_ptr<BitmapRows> rows_of(const Bitmap& bitmap) {
    class Kept : public BitmapRows {
      public:
        explicit Kept(const Bitmap& bitmap) : next_(bitmap.pixels.data()), width_(bitmap.width) {}
        const uint32_t* next() override { return std::exchange(next_, next_ + width_); }

      private:
        const uint32_t* next_;
        int32_t width_;
    };
    return std::make_unique<Kept>(bitmap);
}

inline std::unique_ptr<BitmapRows> BitmapSource::rows(int32_t id) const {
    const Bitmap* bitmap = find(id);
    return bitmap != nullptr ? rows_of(*bitmap) : nullptr;
}

inline std::optional<BitmapShape> BitmapSource::shape(int32_t id) const {
    const Bitmap* bitmap = find(id);
    if (bitmap == nullptr) {
        return std::nullopt;
    }
    return BitmapShape{.id = bitmap->id,
                       .width = bitmap->width,
                       .height = bitmap->height,
                       .bits_per_pixel = bitmap->bits_per_pixel,
                       .pixel_count = bitmap->pixels.size()};
}

} // namespace kav::bench
