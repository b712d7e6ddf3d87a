// The bitmaps as the generator draws them, and what a gauge's painter is given:
// the gauge's own declarations and a canvas for each of its bitmaps.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/gauge_bitmaps.h"
#include "model/gauge_header.h"
#include "resources/generator/catalogue.h"
#include "resources/generator/paint.h"

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kav::artwork {

// A Cairo RGB24 surface of one bitmap's size, cleared to pure black, and its
// drawing context.
class Canvas {
  public:
    Canvas(int32_t width, int32_t height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return context_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The pixels drawn so far, 0x00RRGGBB, rows from the top.
    std::vector<uint32_t> pixels() const;

  private:
    int32_t width_;
    int32_t height_;
    cairo_surface_t* surface_;
    cairo_t* context_;
};

// How many times its catalogue size each bitmap is painted, across and down.
struct PaintScale {
    double x = 1;
    double y = 1;
    bool native() const { return x == 1 && y == 1; }
};

// Every bitmap drawn, by id, each at the depth its catalogue entry gives and
// `scale` times its size, to whole pixels: at its own size for the module,
// larger for a host that shows it larger and wants it sharp.
class Artwork : public bench::BitmapSource {
  public:
    explicit Artwork(const Catalogue& catalogue, PaintScale scale = {})
        : catalogue_(catalogue), scale_(scale) {}

    // A fresh canvas for bitmap `id`, drawn on in the bitmap's own pixels
    // whatever the scale. Throws ArtworkError when the catalogue does not
    // list the id or it was drawn already.
    cairo_t* draw(int32_t id, const std::string& painter);

    // Turns the canvases into bitmaps. At their own size 8-bit ones are
    // reduced to their palette, as the module carries them; at another scale
    // they are only drawn, so they keep every colour.
    void finish();
    // Puts a bitmap (an artist's override) in place of the drawn one.
    void replace(bench::Bitmap bitmap);

    const Catalogue& catalogue() const { return catalogue_; }
    const bench::Bitmap* find(int32_t id) const override;
    // What the painter of gauge `gauge` laid on its face (empty before).
    FaceLayout& face_layout(const std::string& gauge) { return layouts_[gauge]; }
    const std::map<std::string, FaceLayout>& face_layouts() const { return layouts_; }
    const std::map<int32_t, bench::Bitmap>& bitmaps() const { return bitmaps_; }

  private:
    const Catalogue& catalogue_;
    PaintScale scale_;
    std::map<int32_t, std::unique_ptr<Canvas>> canvases_;
    std::map<int32_t, bench::Bitmap> bitmaps_;
    std::map<std::string, FaceLayout> layouts_;
};

// A gauge as its painter sees it.
class GaugeArt {
  public:
    // `linkage` is the module's, for the gauges that share a picture.
    GaugeArt(const GaugeHeader& header, const ModuleLinkage& linkage, Artwork& artwork);

    const GaugeHeader& header() const { return header_; }
    const char* name() const { return header_.name; }
    const std::vector<const Element*>& chain() const { return chain_; }

    // Element `index` of the chain as its kind; throws ArtworkError when the
    // element is of another kind.
    template <class Kind> const Kind& element(std::size_t index) const {
        require(index, kind_of<Kind>());
        return *reinterpret_cast<const Kind*>(chain_[index]);
    }
    const Element& root() const { return *chain_.front(); }

    // This gauge's part named `name` (bench/host/gauge_parts.h) as its kind;
    // throws ArtworkError when the table has no such part or it is of another
    // kind.
    template <class Kind> const Kind& part(std::string_view name) const {
        return element<Kind>(part_element(name));
    }

    // The child rectangles of the mouse list, in list order.
    std::vector<MouseRect> controls() const;

    // Another gauge of the module, for reading its declarations; throws
    // ArtworkError when the module has no gauge of that name.
    GaugeArt related(std::string_view gauge_name) const;

    // A canvas for bitmap `id`, at its catalogue size; on the face (the
    // background), what the primitives draw is recorded (record_face).
    cairo_t* draw(int32_t id);
    bench::Size size(int32_t id) const;
    // What this gauge's painter laid on its face so far.
    const FaceLayout& face_layout() const { return artwork_.face_layout(name()); }

  private:
    template <class Kind> static constexpr ElementKind kind_of();
    void require(std::size_t index, ElementKind kind) const;
    std::size_t part_element(std::string_view name) const;

    const GaugeHeader& header_;
    const ModuleLinkage& linkage_;
    Artwork& artwork_;
    std::vector<const Element*> chain_;
};

template <class Kind> constexpr ElementKind GaugeArt::kind_of() {
    if constexpr (std::is_same_v<Kind, StaticElement>) {
        return ElementKind::static_image;
    } else if constexpr (std::is_same_v<Kind, NeedleElement>) {
        return ElementKind::needle;
    } else if constexpr (std::is_same_v<Kind, StringElement>) {
        return ElementKind::string;
    } else if constexpr (std::is_same_v<Kind, SliderElement>) {
        return ElementKind::slider;
    } else if constexpr (std::is_same_v<Kind, IconElement>) {
        return ElementKind::icon;
    } else if constexpr (std::is_same_v<Kind, MovingElement>) {
        return ElementKind::moving;
    } else {
        static_assert(std::is_same_v<Kind, SpriteElement>);
        return ElementKind::sprite;
    }
}

} // namespace kav::artwork
