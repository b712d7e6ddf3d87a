#include "bench/render/scaled_pictures.h"

#include "bench/host/error.h"
#include "bench/render/area_scale.h"
#include "bench/render/image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kav::bench {
namespace {

bool whole(double value) {
    return value == std::floor(value);
}

// A bitmap's rows as a light shows them.
class LitRows : public BitmapRows {
  public:
    LitRows(std::unique_ptr<BitmapRows> rows, int32_t width, const Light& light)
        : rows_(std::move(rows)), lit_(static_cast<std::size_t>(width)), light_(light) {}

    const uint32_t* next() override {
        const uint32_t* row = rows_->next();
        std::copy(row, row + lit_.size(), lit_.begin());
        light_.show(lit_);
        return lit_.data();
    }

  private:
    std::unique_ptr<BitmapRows> rows_;
    std::vector<uint32_t> lit_;
    Light light_;
};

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
    return {.surface = made.surface.get(),
            .rows = use == PictureUse::opaque ? nullptr : &made.rows};
}

void ScaledPictures::forget_lights_except(const std::set<Light>& kept) {
    // Lamps kept keep the pictures they light however those take the light.
    pictures_.forget_if([&](const Key& key) {
        Light lamps = key.light;
        lamps.response = LightResponse::marked;
        return key.light.night && !kept.contains(lamps);
    });
}

ScaledPictures::Made ScaledPictures::make(const Key& key) {
    const std::optional<BitmapShape> shape = bitmaps_.shape(key.id);
    if (!shape) {
        throw BenchError("no bitmap " + std::to_string(key.id));
    }
    if (shape->width <= 0 || shape->height <= 0 ||
        shape->pixel_count !=
            static_cast<std::size_t>(shape->width) * static_cast<std::size_t>(shape->height)) {
        throw BenchError("bitmap " + std::to_string(key.id) + " holds " +
                         std::to_string(shape->pixel_count) + " pixels for " +
                         std::to_string(shape->width) + " x " + std::to_string(shape->height));
    }
    const bool opaque = key.use == PictureUse::opaque;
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
    const int32_t source_width = fresh != nullptr ? fresh->width : shape->width;
    const int32_t source_height = fresh != nullptr ? fresh->height : shape->height;
    std::unique_ptr<BitmapRows> rows = fresh != nullptr ? rows_of(*fresh) : bitmaps_.rows(key.id);
    if (key.light.night) {
        rows = std::make_unique<LitRows>(std::move(rows), source_width, key.light);
    }
    // Straight from the rows as the source makes them; the area scaler
    // writes every pixel.
    Made made{.surface = {create_unpainted_surface(format, width, height), cairo_surface_destroy},
              .rows = {}};
    made.rows = area_scale(*rows, source_width, source_height,
                           opaque ? BitmapAlpha::opaque : BitmapAlpha::black_transparent,
                           made.surface.get(),
                           {.scale_x = key.scale.x * shape->width / source_width,
                            .scale_y = key.scale.y * shape->height / source_height,
                            .offset_x = key.phase.x,
                            .offset_y = key.phase.y});
    return made;
}

} // namespace kav::bench
