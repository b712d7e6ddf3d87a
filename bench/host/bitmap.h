// Bitmaps as the bench draws them, found by resource id.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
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

// A bitmap's pixels as a source stores them, for readers that convert them
// once, straight into a format of their own: rows from the top, no padding;
// at 24 bits a pixel its red, green and blue bytes, at 8 an index into the
// palette's 256 entries of red, green and blue.
struct StoredPixels {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits_per_pixel = 0;
    std::span<const uint8_t> palette; // at 8 bits a pixel, else empty
    std::span<const uint8_t> pixels;  // width x height pixels
};

// The 0x00RRGGBB colour of the red, green and blue bytes at `at`.
inline uint32_t stored_rgb(const uint8_t* at) {
    return uint32_t{at[0]} << 16 | uint32_t{at[1]} << 8 | uint32_t{at[2]};
}

// The same read as one word, whose fourth byte is ignored and must lie within
// the pixels: a load, a shift and a byte swap.
inline uint32_t stored_rgb_word(const uint8_t* at) {
    uint32_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    if constexpr (std::endian::native == std::endian::little) {
        return __builtin_bswap32(bytes << 8);
    } else {
        return bytes >> 8;
    }
}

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
    // The bitmap's pixels as the source stores them, valid while the source
    // is; none when it has no bitmap with that id or keeps its bitmaps only as
    // find() gives them (the default). Throws BenchError when the source
    // cannot read them.
    virtual std::optional<StoredPixels> stored(int32_t id) const;
    // The bitmap's rows, for reading it once from the top without keeping it:
    // converted from stored() as they are read where the source stores its
    // pixels, else find()'s; nullptr when there is no bitmap with that id.
    // Throws as stored() does.
    std::unique_ptr<BitmapRows> rows(int32_t id) const;
};

// The rows of a bitmap's own pixels, which must fill its size and outlive the
// reader.
std::unique_ptr<BitmapRows> rows_of(const Bitmap& bitmap);
// The rows of stored pixels, which outlive the reader.
std::unique_ptr<BitmapRows> rows_of(const StoredPixels& stored);

} // namespace kav::bench
