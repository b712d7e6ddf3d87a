// Bitmaps converted once to Cairo surfaces at exactly the scale each is drawn
// at, by area averaging, so that a frame copies them, or turns and shifts
// them at about scale 1, instead of filtering the full-size bitmap every
// time. A bitmap shown much larger than its size is painted afresh at that
// size where its painters can (PaintedBitmaps), and averaged from that.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/block_arena.h"
#include "bench/render/geometry.h"
#include "bench/render/lighting.h"
#include "bench/render/made_once.h"
#include "bench/render/painted_bitmaps.h"

#include <cairo.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace kav::bench {

// Bitmaps enlarged by more than this, across or down, are painted afresh at
// the size they are shown. Enlarged less, a bitmap's own pixels hold nearly
// all the detail its picture can show (at a tenth more, nine tenths), and a
// painting of the gauge costs far more than averaging them.
inline constexpr double painted_beyond = 1.1;

// How a picture is drawn: the gauge's background opaque; every later image
// with pure black transparent; a window as a mask, opaque wherever it is not
// pure black.
enum class PictureUse { opaque, keyed, window };

// A bitmap scaled into a surface: its top-left corner lies the phase it was
// made for into the surface's first pixel. Keyed pictures and windows come
// with the span of each row that is not transparent, so that drawing them
// skips the rest without reading it. A keyed picture also comes with, for
// each row y from -1, the span of rows y and y + 1 together (what a bilinear
// sample between them can reach) and the box of every pixel that is not
// transparent, and its pixels have a transparent border of one pixel in
// memory (create_bordered_surface).
struct ScaledPicture {
    cairo_surface_t* surface = nullptr;
    const std::vector<RowSpan>* rows = nullptr;
    const std::vector<RowSpan>* row_pairs = nullptr;
    PixelBox shown;
};

class ScaledPictures {
  public:
    // Converts the bitmaps of `bitmaps`, painting those shown more than
    // painted_beyond times their size afresh with `painted` when given; both
    // outlive the cache.
    explicit ScaledPictures(const BitmapSource& bitmaps, PaintedBitmaps* painted = nullptr)
        : bitmaps_(bitmaps), painted_(painted) {}

    // Bitmap `id` as `use` draws it, `scale` times its size, its top-left
    // corner `phase` (each 0 up to 1) of a pixel into the surface, each pixel
    // as `light` shows it (a window is never lit): made on first use from
    // the rows of the source's bitmap, or of the bitmap painted afresh where
    // `scale` enlarges it beyond painted_beyond (area_scale), then kept. Safe to call from several
    // threads, which make different pictures at once. Throws BenchError
    // naming the bitmap when it is missing or its pixels do not fill its
    // size.
    ScaledPicture get(int32_t id, PictureUse use, Vector scale, Vector phase, const Light& light);

    // Forgets the pictures made in a light at night other than those of
    // `kept`, so that a dimmer turned step by step does not keep a set of
    // pictures for every step. Only while no picture is being asked for or
    // drawn.
    void forget_lights_except(const std::set<Light>& kept);

  private:
    struct Key {
        int32_t id;
        PictureUse use;
        Vector scale;
        Vector phase;
        Light light;
        auto operator<=>(const Key&) const = default;
    };

    struct Made {
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface;
        std::vector<RowSpan> rows;
        std::vector<RowSpan> row_pairs;
        PixelBox shown;
    };

    Made make(const Key& key);
    // The memory of the pictures made in `light`, kept as long as they are.
    BlockArena& memory(const Light& light);

    const BitmapSource& bitmaps_;
    PaintedBitmaps* painted_;
    std::mutex memory_mutex_;
    std::map<Light, std::unique_ptr<BlockArena>> memory_;
    MadeOnce<Key, Made> pictures_; // in memory_, so destroyed before it
};

} // namespace kav::bench
