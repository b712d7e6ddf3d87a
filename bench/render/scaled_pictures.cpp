/*
 * Scales bitmaps for a given use, scale, phase and light, and keeps each result for later
 * requests. A request is turned into a key, and a picture not yet kept is made by streaming the
 * source's rows through the area scaler into a new surface. Surfaces take their memory from an
 * arena shared by the pictures of one light, so pictures and arenas are forgotten by the same
 * test, pictures first.
 */
#include "bench/render/scaled_pictures.h"

#include "bench/host/error.h"
#include "bench/render/area_scale.h"
#include "bench/render/image.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace kav::bench {
namespace {

// An exact test, so the value must already be snapped: the slightest remainder makes it false.
bool whole(double value) {
    return value == std::floor(value);
}

// The box of every pixel the rows show; of no size when they show none.
PixelBox shown_box(const std::vector<RowSpan>& rows) {
    // The extremes start reversed so that the first row with pixels sets both. Spans 3 to 7 in row
    // 2 and 1 to 5 in row 4 give a box at 1, 2 of 7 x 3.
    int32_t left = INT32_MAX;
    int32_t right = INT32_MIN;
    int32_t top = -1;
    int32_t bottom = -1;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        if (rows[y].first <= rows[y].last) {
            left = std::min(left, rows[y].first);
            right = std::max(right, rows[y].last);
            top = top < 0 ? static_cast<int32_t>(y) : top;
            bottom = static_cast<int32_t>(y);
        }
    }
    return top < 0 ? PixelBox{} : PixelBox{left, top, right - left + 1, bottom - top + 1};
}

// For each row y from -1, the span of rows y and y + 1 of `rows` together.
std::vector<RowSpan> row_pairs(const std::vector<RowSpan>& rows) {
    const auto height = static_cast<int32_t>(rows.size());
    auto row = [&](int32_t y) {
        // Rows above and below the picture count as empty, a span whose last is before its first.
        return y >= 0 && y < height ? rows[static_cast<std::size_t>(y)] : RowSpan{0, -1};
    };
    std::vector<RowSpan> pairs;
    pairs.reserve(rows.size() + 1);
    // Gives one entry more than there are rows: entry k joins rows k - 1 and k. An outside row's
    // span starts at 0, so joined with 3 to 7 it gives 0 to 7, which still covers each shown
    // pixel.
    for (int32_t y = -1; y < height; ++y) {
        const RowSpan upper = row(y);
        const RowSpan lower = row(y + 1);
        pairs.push_back({std::min(upper.first, lower.first), std::max(upper.last, lower.last)});
    }
    return pairs;
}

} // namespace

ScaledPicture ScaledPictures::get(int32_t id, PictureUse use, Vector scale, Vector phase,
                                  const Light& light) {
    // Windows are masks, whatever the light.
    const Key key{.id = id,
                  .use = use,
                  .scale = scale,
                  .phase = phase,
                  .light = use == PictureUse::window ? Light{} : light};
    const Made& made = pictures_.get(key, [&] { return make(key); });
    // These pointers lead into the kept entry, so they must not be used once its light has been
    // forgotten. The row spans are null for opaque pictures, and the pairs are null for all but
    // keyed ones.
    return {.surface = made.surface.get(),
            .rows = use == PictureUse::opaque ? nullptr : &made.rows,
            .row_pairs = use == PictureUse::keyed ? &made.row_pairs : nullptr,
            .shown = made.shown};
}

void ScaledPictures::forget_lights_except(const std::set<Light>& kept) {
    // Lamps kept keep the pictures they light however those take the light.
    auto forgotten = [&](const Light& light) {
        // The response is overwritten before the lookup, so the lights in `kept` must carry the
        // marked response to be found. Daylight pictures stay whatever the set holds.
        Light lamps = light;
        lamps.response = LightResponse::marked;
        return light.night && !kept.contains(lamps);
    };
    // Pictures go before the arenas their surfaces were created from; the other order would leave
    // surfaces on released memory.
    pictures_.forget_if([&](const Key& key) { return forgotten(key.light); });
    std::lock_guard lock(memory_mutex_);
    std::erase_if(memory_, [&](const auto& lit) { return forgotten(lit.first); });
}

BlockArena& ScaledPictures::memory(const Light& light) {
    // The lock covers only the map. The arena is held by pointer, so the returned reference
    // outlives later insertions, until its light is forgotten.
    std::lock_guard lock(memory_mutex_);
    std::unique_ptr<BlockArena>& arena = memory_[light];
    if (!arena) {
        arena = std::make_unique<BlockArena>();
    }
    return *arena;
}

ScaledPictures::Made ScaledPictures::make(const Key& key) {
    const std::optional<BitmapShape> shape = bitmaps_.shape(key.id);
    if (!shape) {
        throw BenchError("no bitmap " + std::to_string(key.id));
    }
    // Signs are checked before the casts, which would turn a negative side into a huge one.
    // Multiplying as size_t keeps a product such as 70000 x 70000 from overflowing int32_t.
    if (shape->width <= 0 || shape->height <= 0 ||
        shape->pixel_count !=
            static_cast<std::size_t>(shape->width) * static_cast<std::size_t>(shape->height)) {
        throw BenchError("bitmap " + std::to_string(key.id) + " holds " +
                         std::to_string(shape->pixel_count) + " pixels for " +
                         std::to_string(shape->width) + " x " + std::to_string(shape->height));
    }
    const bool opaque = key.use == PictureUse::opaque;
    // The phase moves the far edge: 100 wide at 1.5 with phase 0.25 ends at 150.25 and takes 151
    // columns, the last covered only in part.
    const double right = snapped(key.phase.x + shape->width * key.scale.x);
    const double bottom = snapped(key.phase.y + shape->height * key.scale.y);
    const auto width = static_cast<int32_t>(std::ceil(right));
    const auto height = static_cast<int32_t>(std::ceil(bottom));
    // An opaque picture that fills whole pixels needs no alpha, so that
    // drawing it is a plain copy.
    const bool fills_pixels = key.phase == Vector{0, 0} && whole(right) && whole(bottom);
    const cairo_format_t format = key.use == PictureUse::window ? CAIRO_FORMAT_A8
                                  : opaque && fills_pixels      ? CAIRO_FORMAT_RGB24
                                                                : CAIRO_FORMAT_ARGB32;
    // Much enlarged, from the bitmap painted at about the size it is shown;
    // else from the bitmap itself.
    const Bitmap* fresh =
        painted_ != nullptr && (key.scale.x > painted_beyond || key.scale.y > painted_beyond)
            ? painted_->painted(key.id, key.scale)
            : nullptr;
    // painted() may give nullptr, and the module's own bitmap then serves at any scale.
    const int32_t source_width = fresh != nullptr ? fresh->width : shape->width;
    const int32_t source_height = fresh != nullptr ? fresh->height : shape->height;
    const Keying keying{.alpha = opaque ? BitmapAlpha::opaque : BitmapAlpha::black_transparent,
                        .light = key.light,
                        .channels = format == CAIRO_FORMAT_A8 ? 1 : 4};
    std::unique_ptr<KeyedRows> rows =
        fresh != nullptr ? keyed_rows(*fresh, keying) : keyed_rows(bitmaps_, key.id, keying);
    if (!rows) {
        throw BenchError("no bitmap " + std::to_string(key.id));
    }
    // Straight from the pixels as the source stores them; the area scaler
    // writes every pixel.
    BlockArena& arena = memory(key.light);
    Made made{.surface = {key.use == PictureUse::keyed
                              ? create_bordered_surface(format, width, height, &arena)
                              : create_unpainted_surface(format, width, height, &arena),
                          cairo_surface_destroy},
              .rows = {},
              .row_pairs = {},
              .shown = {}};
    // The scales are corrected for a fresh bitmap's rounded size: 33 wide at 2.3 should show 75.9
    // pixels, so a bitmap painted 76 wide is scaled by 75.9 / 76. From the module's bitmap the
    // correction is 1.
    made.rows = area_scale(*rows, source_width, source_height, keying.alpha, made.surface.get(),
                           {.scale_x = key.scale.x * shape->width / source_width,
                            .scale_y = key.scale.y * shape->height / source_height,
                            .offset_x = key.phase.x,
                            .offset_y = key.phase.y});
    if (key.use == PictureUse::keyed) {
        made.row_pairs = row_pairs(made.rows);
        made.shown = shown_box(made.rows);
    }
    return made;
}

} // namespace kav::bench
