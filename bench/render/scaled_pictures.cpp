#include "bench/render/scaled_pictures.h"

#include "bench/host/error.h"
#include "bench/render/area_scale.h"
#include "bench/render/image.h"

#include <cmath>
#include <memory>
#include <string>

namespace kav::bench {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

bool whole(double value) {
    return value == std::floor(value);
}

} // namespace

ScaledPictures::~ScaledPictures() {
    for (auto& [key, picture] : pictures_) {
        cairo_surface_destroy(picture.surface);
    }
}

ScaledPicture ScaledPictures::get(int32_t id, PictureUse use, Vector scale, Vector phase) {
    const Key key{.id = id, .use = use, .scale = scale, .phase = phase};
    std::unique_lock lock(mutex_);
    while (true) {
        auto [found, first] = pictures_.try_emplace(key);
        if (first) {
            // Made outside the lock, so that workers make different pictures
            // at once; others asking for this one wait for it.
            lock.unlock();
            Made made;
            try {
                made = make(key);
            } catch (...) {
                lock.lock();
                pictures_.erase(found);
                finished_.notify_all();
                throw;
            }
            lock.lock();
            found->second = std::move(made);
            finished_.notify_all();
        }
        if (found->second.surface != nullptr) {
            const Made& made = found->second;
            return {.surface = made.surface,
                    .rows = use == PictureUse::opaque ? nullptr : &made.rows};
        }
        finished_.wait(lock);
    }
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
    // Straight from the bitmap's rows as the source makes them; the area
    // scaler writes every pixel.
    Surface scaled(create_unpainted_surface(format, width, height), cairo_surface_destroy);
    std::vector<RowSpan> rows =
        area_scale(*bitmaps_.rows(key.id), shape->width, shape->height,
                   opaque ? BitmapAlpha::opaque : BitmapAlpha::black_transparent, scaled.get(),
                   {.scale_x = key.scale.x,
                    .scale_y = key.scale.y,
                    .offset_x = key.phase.x,
                    .offset_y = key.phase.y});
    return {.surface = scaled.release(), .rows = std::move(rows)};
}

} // namespace kav::bench
