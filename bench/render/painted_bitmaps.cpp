/*
 * Paints a module's bitmaps afresh at any scale with the generator's painters, but hands out only
 * those whose painting at scale 1 matches the carried bitmap pixel for pixel. A request goes from
 * the bitmap's id to the gauge that paints it, then to that gauge's set of reproduced ids, and
 * last to its bitmaps at the scale asked for. Both the sets and the bitmaps are kept through
 * MadeOnce, so each is made on first use. A null result means there is no such painting.
 */
#include "bench/render/painted_bitmaps.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/render/fonts.h"
#include "resources/generator/artwork.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// The catalogue of what `carried` holds, each id under the first gauge that
// names it, as the generator's painters look bitmaps up.
std::vector<artwork::CatalogueEntry> carried_entries(const ModuleLinkage& linkage,
                                                     const ModuleBitmaps& carried) {
    // The gauge table ends with a null pointer. An id the module carries no shape for is left out,
    // and so has no painter later.
    std::vector<artwork::CatalogueEntry> entries;
    for (GaugeHeader* const* gauge = linkage.gauge_table; *gauge != nullptr; ++gauge) {
        for (const Element* element : element_chain(**gauge)) {
            for (int32_t id : element_bitmap_ids(*element)) {
                const std::optional<BitmapShape> shape = carried.shape(id);
                if (shape &&
                    std::ranges::find(entries, id, &artwork::CatalogueEntry::id) == entries.end()) {
                    entries.push_back({.id = id,
                                       .width = shape->width,
                                       .height = shape->height,
                                       .bits_per_pixel = shape->bits_per_pixel,
                                       .gauge = (*gauge)->name,
                                       .role = std::string(carried.role(id))});
                }
            }
        }
    }
    return entries;
}

// Whether the rows of `carried` are exactly the pixels of `painted`.
bool same_pixels(const Bitmap& painted, BitmapRows& carried) {
    // Rows are taken from `carried` in order, so it must be at its first row and as wide and high
    // as `painted`. At width 4, row 2 is pixels 8 to 11.
    const auto width = static_cast<std::size_t>(painted.width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(painted.height); ++row) {
        if (!std::equal(painted.pixels.begin() + row * width,
                        painted.pixels.begin() + (row + 1) * width, carried.next())) {
            return false;
        }
    }
    return true;
}

} // namespace

PaintedBitmaps::PaintedBitmaps(const ModuleLinkage& linkage, const ModuleBitmaps& carried)
    : linkage_(linkage), carried_(carried),
      catalogue_("the module's bitmaps", carried_entries(linkage, carried)) {
    for (const artwork::CatalogueEntry& entry : catalogue_.entries()) {
        for (GaugeHeader* const* gauge = linkage.gauge_table; *gauge != nullptr; ++gauge) {
            if (entry.gauge == (*gauge)->name) {
                // Keeps the header's address, not a copy, so the module's gauges must outlive this
                // object.
                painter_of_.emplace(entry.id, *gauge);
                break;
            }
        }
    }
}

// The reproduced set is checked first, so an id that fails costs no painting at the asked scale. A
// whole gauge is painted at once: its other bitmaps at the same scale are then mere lookups.
const Bitmap* PaintedBitmaps::painted(int32_t id, Vector scale) {
    const GaugeHeader* gauge = painter_of(id);
    if (gauge == nullptr ||
        !reproduced_.get(gauge, [&] { return reproduced(*gauge); }).contains(id)) {
        return nullptr;
    }
    const Painted& bitmaps = painted_.get({gauge, scale}, [&] { return paint(*gauge, scale); });
    auto bitmap = bitmaps.find(id);
    return bitmap != bitmaps.end() ? &bitmap->second : nullptr;
}

const GaugeHeader* PaintedBitmaps::painter_of(int32_t id) const {
    auto painter = painter_of_.find(id);
    return painter != painter_of_.end() ? painter->second : nullptr;
}

// Unlike painted, this doesn't keep the bitmaps: they are painted on each call and belong to the
// caller. The set of reproduced ids is shared with painted.
PaintedBitmaps::Painted PaintedBitmaps::paint_reproduced(const GaugeHeader& gauge, Vector scale) {
    const std::set<int32_t>& same = reproduced_.get(&gauge, [&] { return reproduced(gauge); });
    Painted bitmaps = paint(gauge, scale);
    std::erase_if(bitmaps, [&](const auto& painted) { return !same.contains(painted.first); });
    return bitmaps;
}

PaintedBitmaps::Painted PaintedBitmaps::paint(const GaugeHeader& gauge, Vector scale) const {
    paint_with_system_fonts();
    artwork::Artwork artwork(catalogue_, {.x = scale.x, .y = scale.y});
    try {
        artwork::GaugeArt art(gauge, linkage_, artwork);
        artwork::paint(art);
    } catch (const artwork::ArtworkError&) {
        // A gauge the painters can't draw gives no bitmaps, so reproduced finds none and painted
        // returns null for its ids.
        return {};
    }
    artwork.finish();
    return artwork.bitmaps();
}

std::set<int32_t> PaintedBitmaps::reproduced(const GaugeHeader& gauge) const {
    std::set<int32_t> same;
    for (const auto& [id, bitmap] : paint(gauge, {1, 1})) {
        const std::optional<BitmapShape> shape = carried_.shape(id);
        // Sizes are compared before pixels, as same_pixels reads whole rows of the painted width.
        // Each bitmap is judged by itself: one that differs leaves the gauge's others in the set.
        if (shape && shape->width == bitmap.width && shape->height == bitmap.height &&
            same_pixels(bitmap, *carried_.rows(id))) {
            same.insert(id);
        }
    }
    return same;
}

} // namespace kav::bench
