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

Surface new_surface(cairo_format_t format, int32_t width, int32_t height, int32_t id) {
    Surface surface(cairo_image_surface_create(format, width, height), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw BenchError("bitmap " + std::to_string(id) + " cannot be drawn at " +
                         std::to_string(width) + " x " + std::to_string(height) + " pixels");
    }
    return surface;
}

// A surface straight over the bitmap's pixels, which already have Cairo's
// RGB24 layout: the opaque picture at its own size, with no copy.
Surface over_pixels(const Bitmap& bitmap) {
    // Cairo only reads a source surface; the pixels outlive the cache.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels.data()));
    Surface surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, bitmap.width,
                                                        bitmap.height, bitmap.width * 4),
                    cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        throw BenchError("bitmap " + std::to_string(bitmap.id) + " cannot be drawn");
    }
    return surface;
}

bool whole(double value) {
    return value == std::floor(value);
}

// The span of each row of `surface` (ARGB32 or A8) that is not transparent.
std::vector<RowSpan> row_spans(cairo_surface_t* surface) {
    const int32_t width = cairo_image_surface_get_width(surface);
    const int32_t height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const bool alpha_only = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8;
    std::vector<RowSpan> rows;
    rows.reserve(static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        auto shows = [&](int32_t x) {
            return alpha_only ? row[x] != 0 : reinterpret_cast<const uint32_t*>(row)[x] != 0;
        };
        RowSpan span{.first = 0, .last = -1};
        while (span.first < width && !shows(span.first)) {
            ++span.first;
        }
        for (int32_t x = width - 1; x >= span.first && span.last < 0; --x) {
            if (shows(x)) {
                span.last = x;
            }
        }
        rows.push_back(span);
    }
    return rows;
}

// Draws `bitmap` into `scaled` as `use` draws it, `scale` times its size
// (more than 1 along some axis), its top-left corner at `corner`, with
// Cairo's good filter: bilinear, as where a picture grows there is no area
// to average.
void enlarge(const Bitmap& bitmap, PictureUse use, cairo_surface_t* scaled, Vector scale,
             Vector corner) {
    Surface source = over_pixels(bitmap);
    if (use != PictureUse::opaque) {
        // The bitmap at its own size with its alpha, as the area scaler
        // reads it.
        Surface keyed =
            new_surface(use == PictureUse::keyed ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8,
                        bitmap.width, bitmap.height, bitmap.id);
        area_scale(*rows_of(bitmap), bitmap.width, bitmap.height, BitmapAlpha::black_transparent,
                   keyed.get(), {.scale_x = 1, .scale_y = 1, .offset_x = 0, .offset_y = 0});
        source = std::move(keyed);
    }
    cairo_t* cr = cairo_create(scaled);
    cairo_translate(cr, corner.x, corner.y);
    cairo_scale(cr, scale.x, scale.y);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (use == PictureUse::opaque) {
        // Padded, so that the edge pixels keep the bitmap's colour instead of
        // fading into what lies beyond it.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, 0, 0, bitmap.width, bitmap.height);
        cairo_fill(cr);
    } else {
        cairo_paint(cr);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw BenchError("bitmap " + std::to_string(bitmap.id) +
                         " cannot be drawn: " + cairo_status_to_string(status));
    }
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
                    .margin = made.margin,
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
    const int32_t margin = opaque ? 0 : 1;
    const double right = snapped(key.phase.x + shape->width * key.scale.x);
    const double bottom = snapped(key.phase.y + shape->height * key.scale.y);
    const auto width = static_cast<int32_t>(std::ceil(right)) + 2 * margin;
    const auto height = static_cast<int32_t>(std::ceil(bottom)) + 2 * margin;
    // An opaque picture that fills whole pixels needs no alpha, so that
    // drawing it is a plain copy.
    const bool fills_pixels = key.phase == Vector{0, 0} && whole(right) && whole(bottom);
    const cairo_format_t format = key.use == PictureUse::window ? CAIRO_FORMAT_A8
                                  : opaque && fills_pixels      ? CAIRO_FORMAT_RGB24
                                                                : CAIRO_FORMAT_ARGB32;
    const Vector corner{margin + key.phase.x, margin + key.phase.y};
    if (key.scale.x > 1 || key.scale.y > 1) {
        const Bitmap* bitmap = bitmaps_.find(key.id);
        Surface scaled = new_surface(format, width, height, key.id);
        enlarge(*bitmap, key.use, scaled.get(), key.scale, corner);
        cairo_surface_flush(scaled.get());
        std::vector<RowSpan> rows = row_spans(scaled.get());
        return {.surface = scaled.release(), .margin = margin, .rows = std::move(rows)};
    }
    // Straight from the bitmap's rows as the source makes them; the area
    // scaler writes every pixel.
    Surface scaled(create_unpainted_surface(format, width, height), cairo_surface_destroy);
    std::vector<RowSpan> rows =
        area_scale(*bitmaps_.rows(key.id), shape->width, shape->height,
                   opaque ? BitmapAlpha::opaque : BitmapAlpha::black_transparent, scaled.get(),
                   {.scale_x = key.scale.x,
                    .scale_y = key.scale.y,
                    .offset_x = corner.x,
                    .offset_y = corner.y});
    return {.surface = scaled.release(), .margin = margin, .rows = std::move(rows)};
}

} // namespace kav::bench
