/*
 * Paints the module's bitmaps with cairo, by catalogue id, and keeps them as pixel arrays. A
 * gauge's painter works through GaugeArt, which checks its requests against the gauge's
 * declarations and passes the drawing on to a shared Artwork. Artwork opens one canvas per id and
 * hands out its cairo context; finish then turns the open canvases into bitmaps, and only after
 * that does find return what was drawn. Requests that don't match the catalogue or the
 * declarations throw ArtworkError.
 */
#include "resources/generator/artwork.h"

#include "bench/host/gauge_parts.h"
#include "bench/host/mouse_list.h"
#include "resources/generator/palette.h"

#include <algorithm>
#include <cmath>

namespace kav::artwork {

Canvas::Canvas(int32_t width, int32_t height)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      context_(cairo_create(surface_)) {
    cairo_set_source_rgb(context_, 0, 0, 0);
    cairo_paint(context_);
}

Canvas::~Canvas() {
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

std::vector<uint32_t> Canvas::pixels() const {
    // Cairo may still hold back drawing, so it is flushed before the memory is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint32_t> pixels(std::size_t(width_) * std::size_t(height_));
    for (int32_t y = 0; y < height_; ++y) {
        // The stride counts bytes, so the row is located on the byte pointer before the cast to
        // 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
        for (int32_t x = 0; x < width_; ++x) {
            // The top byte of an RGB24 pixel is unused; masking it leaves 0x00RRGGBB.
            pixels[std::size_t(y) * width_ + x] = row[x] & 0xFFFFFF;
        }
    }
    return pixels;
}

cairo_t* Artwork::draw(int32_t id, const std::string& painter) {
    const CatalogueEntry* entry = catalogue_.find(id);
    if (entry == nullptr) {
        throw ArtworkError("the " + painter + " artwork draws bitmap " + std::to_string(id) +
                           ", which " + catalogue_.file().string() + " does not list");
    }
    // The slot stays taken until finish clears the canvases, so a second draw of an id throws
    // instead of painting over the first.
    auto [canvas, fresh] = canvases_.try_emplace(id);
    if (!fresh) {
        throw ArtworkError("the " + painter + " artwork draws bitmap " + std::to_string(id) +
                           " a second time");
    }
    // Rounds to whole pixels but never below 1: size 3 at scale 0.1 gives 0, raised to 1.
    auto painted = [](int32_t size, double scale) {
        return std::max<int32_t>(1, static_cast<int32_t>(std::lround(size * scale)));
    };
    canvas->second =
        std::make_unique<Canvas>(painted(entry->width, scale_.x), painted(entry->height, scale_.y));
    cairo_t* cr = canvas->second->context();
    // Painters draw in catalogue pixels at any scale. The factor comes from the rounded size, so
    // the drawing fills the canvas exactly: width 33 at scale 1.5 becomes 50 pixels, a factor of
    // 50/33.
    cairo_scale(cr, double(canvas->second->width()) / entry->width,
                double(canvas->second->height()) / entry->height);
    return cr;
}

void Artwork::finish() {
    for (const auto& [id, canvas] : canvases_) {
        // The lookup needs no null check: draw refuses an id the catalogue lacks before it adds a
        // canvas.
        const CatalogueEntry& entry = *catalogue_.find(id);
        std::vector<uint32_t> pixels = canvas->pixels();
        if (entry.bits_per_pixel == 8 && scale_.native()) {
            pixels = reduce_to_palette(pixels);
        }
        bitmaps_[id] = bench::Bitmap{.id = id,
                                     .width = canvas->width(),
                                     .height = canvas->height(),
                                     .bits_per_pixel = entry.bits_per_pixel,
                                     .pixels = std::move(pixels)};
    }
    // Destroys the canvases, so contexts obtained from draw must not be used afterwards.
    canvases_.clear();
}

// Takes effect at once, without a canvas; a later finish overwrites it if that id was also drawn.
void Artwork::replace(bench::Bitmap bitmap) {
    int32_t id = bitmap.id;
    bitmaps_[id] = std::move(bitmap);
}

const bench::Bitmap* Artwork::find(int32_t id) const {
    auto bitmap = bitmaps_.find(id);
    return bitmap != bitmaps_.end() ? &bitmap->second : nullptr;
}

GaugeArt::GaugeArt(const GaugeHeader& header, const ModuleLinkage& linkage, Artwork& artwork)
    : header_(header), linkage_(linkage), artwork_(artwork), chain_(bench::element_chain(header)) {
    if (chain_.empty()) {
        throw ArtworkError(std::string("gauge ") + header.name + " declares no elements");
    }
}

// Keeps list order and drops the parents and end markers, so an index into the result counts child
// rectangles only.
std::vector<MouseRect> GaugeArt::controls() const {
    std::vector<MouseRect> controls;
    for (const MouseRect& rect : bench::walk_mouse_list(header_.mouse_rects).entries) {
        if (rect.entry == MouseEntry::child) {
            controls.push_back(rect);
        }
    }
    return controls;
}

GaugeArt GaugeArt::related(std::string_view gauge_name) const {
    for (GaugeHeader* const* gauge = linkage_.gauge_table; *gauge != nullptr; ++gauge) {
        if (gauge_name == (*gauge)->name) {
            return GaugeArt(**gauge, linkage_, artwork_);
        }
    }
    throw ArtworkError(std::string("gauge ") + name() + " shares its picture with gauge " +
                       std::string(gauge_name) + ", which the module lacks");
}

cairo_t* GaugeArt::draw(int32_t id) {
    cairo_t* cr = artwork_.draw(id, name());
    // The root element carries the gauge's background; its context already has the catalogue scale
    // when record_face gets it.
    if (id == root().bitmap_id) {
        record_face(cr, artwork_.face_layout(name()));
    }
    return cr;
}

// The catalogue's size, not the scaled canvas's, so it matches the coordinates painters draw in.
bench::Size GaugeArt::size(int32_t id) const {
    const CatalogueEntry* entry = artwork_.catalogue().find(id);
    if (entry == nullptr) {
        throw ArtworkError(std::string("gauge ") + name() + " names bitmap " + std::to_string(id) +
                           ", which " + artwork_.catalogue().file().string() + " does not list");
    }
    return {entry->width, entry->height};
}

std::size_t GaugeArt::part_element(std::string_view name) const {
    const bench::GaugePart* part = bench::find_gauge_part(this->name(), name);
    if (part == nullptr) {
        throw ArtworkError(std::string("gauge ") + this->name() + " has no part named " +
                           std::string(name) + " in the table of parts");
    }
    return part->element;
}

// The index is tested first, so a chain that is too short throws rather than being read past its
// end.
void GaugeArt::require(std::size_t index, ElementKind kind) const {
    if (index >= chain_.size() || chain_[index]->kind != kind) {
        throw ArtworkError(std::string("gauge ") + name() + ": element " + std::to_string(index) +
                           " is not of the kind its artwork draws on (the declarations changed)");
    }
}

} // namespace kav::artwork
