// A bitmap's rows as the pictures drawn from it take them, each made in one
// pass straight from the pixels as the source stores them: every colour as a
// light shows it (a palette's 256 colours lit once), keyed as the picture's
// use wants, in premultiplied ARGB32 or as alpha alone.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/render/lighting.h"

#include <cstdint>
#include <memory>

namespace kav::bench {

// How the bitmap's colours are keyed: all opaque, or pure black transparent
// and every other colour opaque.
enum class BitmapAlpha { opaque, black_transparent };

// What a row is made into.
struct Keying {
    BitmapAlpha alpha = BitmapAlpha::opaque;
    Light light;
    int channels = 4; // 4: premultiplied ARGB32 pixels, as uint32_t; 1: their alpha bytes
};

class KeyedRows {
  public:
    virtual ~KeyedRows() = default;
    // The next row from the top: the bitmap's width of pixels of `channels`
    // bytes each, written into `out`. Throws BenchError when the source
    // cannot give it.
    virtual void next(unsigned char* out) = 0;
};

// Bitmap `id` of `source` keyed as `keying` says: straight from its stored
// pixels where the source has them, else from its rows; nullptr when there is
// no such bitmap. Throws BenchError as the source does.
std::unique_ptr<KeyedRows> keyed_rows(const BitmapSource& source, int32_t id, const Keying& keying);
// The same of a bitmap's own pixels, which fill its size and outlive the
// reader.
std::unique_ptr<KeyedRows> keyed_rows(const Bitmap& bitmap, const Keying& keying);

} // namespace kav::bench
