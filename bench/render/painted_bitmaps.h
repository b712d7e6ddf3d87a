// A module's bitmaps painted afresh by the artwork's painters at the scale they
// are shown at, laid out from the loaded module's own declarations as the
// generator lays them out, so that a face drawn larger than its bitmap is as
// sharp as at its own size.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/module_bitmaps.h"
#include "bench/render/geometry.h"
#include "bench/render/made_once.h"
#include "model/gauge_header.h"
#include "resources/generator/catalogue.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace kav::bench {

class PaintedBitmaps {
  public:
    // The gauges of `linkage`, whose bitmaps the module carries in
    // `carried`; both outlive this.
    PaintedBitmaps(const ModuleLinkage& linkage, const ModuleBitmaps& carried);

    // Bitmap `id` painted `scale` times its size (rounded to whole pixels),
    // with every colour it is drawn in; nullptr unless painting it at its own
    // size gives exactly the bitmap the module carries, so that an artist's
    // override, or a module whose pictures come from elsewhere, is drawn
    // from what it carries. Paints each gauge once per scale, with every
    // bitmap it names. Safe to call from several threads.
    const Bitmap* painted(int32_t id, Vector scale);

    using Painted = std::map<int32_t, Bitmap>;

    // The gauge whose painter draws bitmap `id`; nullptr for none.
    const GaugeHeader* painter_of(int32_t id) const;
    // The bitmaps of `gauge` that painted() gives, painted `scale` times
    // their size afresh and not kept, for a caller that keeps paintings of
    // its own. Safe to call from several threads.
    Painted paint_reproduced(const GaugeHeader& gauge, Vector scale);

  private:
    // Every bitmap of `gauge` its painter draws at `scale`; none when the
    // painter cannot lay out its declarations.
    Painted paint(const GaugeHeader& gauge, Vector scale) const;
    // The ids of `gauge` whose painting at their own size is what the module
    // carries.
    std::set<int32_t> reproduced(const GaugeHeader& gauge) const;

    const ModuleLinkage& linkage_;
    const ModuleBitmaps& carried_;
    artwork::Catalogue catalogue_;
    std::map<int32_t, const GaugeHeader*> painter_of_;
    MadeOnce<const GaugeHeader*, std::set<int32_t>> reproduced_;
    MadeOnce<std::pair<const GaugeHeader*, Vector>, Painted> painted_;
};

} // namespace kav::bench
