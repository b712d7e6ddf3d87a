// Bitmaps converted once to Cairo surfaces at exactly the scale each is drawn
// at, by area averaging, so that a frame copies them, or turns and shifts
// them at about scale 1, instead of filtering the full-size bitmap every
// time.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/render/geometry.h"

#include <cairo.h>

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace kav::bench {

// How a picture is drawn: the gauge's background opaque; every later image
// with pure black transparent; a window as a mask, opaque wherever it is not
// pure black.
enum class PictureUse { opaque, keyed, window };

// A bitmap scaled into a surface: its top-left corner lies the phase it was
// made for into the surface's first pixel. Keyed pictures and windows come
// with the span of each row that is not transparent, so that drawing them
// skips the rest without reading it.
struct ScaledPicture {
    cairo_surface_t* surface = nullptr;
    const std::vector<RowSpan>* rows = nullptr;
};

class ScaledPictures {
  public:
    // Converts the bitmaps of `bitmaps`, which outlives the cache.
    explicit ScaledPictures(const BitmapSource& bitmaps) : bitmaps_(bitmaps) {}
    ~ScaledPictures();
    ScaledPictures(const ScaledPictures&) = delete;
    ScaledPictures& operator=(const ScaledPictures&) = delete;

    // Bitmap `id` as `use` draws it, `scale` times its size, its top-left
    // corner `phase` (each 0 up to 1) of a pixel into the surface: made on
    // first use from the source's rows (area_scale), then kept. Safe to call
    // from several threads, which make different pictures at once. Throws
    // BenchError naming the bitmap when it is missing or its pixels do not
    // fill its size.
    ScaledPicture get(int32_t id, PictureUse use, Vector scale, Vector phase);

  private:
    struct Key {
        int32_t id;
        PictureUse use;
        Vector scale;
        Vector phase;
        auto operator<=>(const Key&) const = default;
    };

    struct Made {
        cairo_surface_t* surface = nullptr; // none while it is being made
        std::vector<RowSpan> rows;
    };

    Made make(const Key& key);

    const BitmapSource& bitmaps_;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::map<Key, Made> pictures_;
};

} // namespace kav::bench
