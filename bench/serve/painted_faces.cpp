/*
 * Answers a request for one bitmap's PNG at a scale. look_up sorts the id into a refusal, the
 * carried file or a gauge to paint, and answer turns that into a face, taking the gauge's painting
 * from a function its caller passes: face paints or waits, while face_at_hand only looks at what
 * is kept. The kept paintings, their order of use and the counters share one mutex, which is
 * released while a gauge is being painted.
 */
#include "bench/serve/painted_faces.h"

#include "bench/encode/png_file.h"
#include "bench/render/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kav::bench {
namespace {

// One or two whole digits and up to four decimals, in paint_scale_steps.
std::optional<int32_t> scale_steps(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; });
    };
    // Digits are required on both sides of a point, so "2" passes while "2." and ".5" are refused.
    // Two whole digits and four decimals also bound the value at 999999 steps.
    if (whole.empty() || whole.size() > 2 || !digits(whole) ||
        (point != std::string_view::npos && (fraction.empty() || fraction.size() > 4)) ||
        !digits(fraction)) {
        return std::nullopt;
    }
    // "1.25" becomes 1, then 10000 steps; the decimals add 2 * 1000 and 5 * 100, giving 12500. A
    // fourth decimal counts single steps, so nothing is rounded.
    int32_t value = 0;
    for (char c : whole) {
        value = value * 10 + (c - '0');
    }
    value *= paint_scale_steps;
    int32_t place = paint_scale_steps / 10;
    for (char c : fraction) {
        value += (c - '0') * place;
        place /= 10;
    }
    return value;
}

// The painting as a PNG file by the bench's own fast writer: a face painted
// at twice its size is four times the pixels, which Cairo's writer (every row
// filter tried, zlib's default level) takes several times as long over.
std::string png_of(const Bitmap& bitmap) {
    Image image = Image::unpainted(bitmap.width, bitmap.height);
    cairo_surface_t* surface = image.surface();
    // Cairo wants a flush before its pixels are written directly and a mark_dirty after. Rows are
    // copied one at a time because the surface's stride may be wider than the bitmap's row.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    const auto width = static_cast<std::size_t>(bitmap.width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(bitmap.height); ++row) {
        std::memcpy(data + row * stride, bitmap.pixels.data() + row * width,
                    width * sizeof(uint32_t));
    }
    cairo_surface_mark_dirty(surface);
    const std::vector<unsigned char> png = encode_png(image);
    return {png.begin(), png.end()};
}

// Rounds halves away from zero: 101 pixels at 15000 steps are 151.5, so 152.
int32_t painted_length(int32_t length, int32_t scale) {
    return static_cast<int32_t>(std::lround(length * (double(scale) / paint_scale_steps)));
}

} // namespace

std::optional<PaintScale> paint_scale(std::string_view text) {
    const std::size_t comma = text.find(',');
    const std::optional<int32_t> x = scale_steps(text.substr(0, comma));
    // One number serves both directions. A comma with nothing after it leaves an empty second
    // number, which is refused.
    const std::optional<int32_t> y =
        comma == std::string_view::npos ? x : scale_steps(text.substr(comma + 1));
    const auto in_range = [](std::optional<int32_t> scale) {
        return scale && *scale >= least_paint_scale && *scale <= most_paint_scale;
    };
    if (!in_range(x) || !in_range(y)) {
        return std::nullopt;
    }
    return PaintScale{.x = *x, .y = *y};
}

// painted_ is built from library_, not from the moved-out parameter, so library_ must stay
// declared before it.
PaintedFaces::PaintedFaces(std::shared_ptr<const ModuleLibrary> library,
                           std::shared_ptr<const PanelBitmaps> carried, std::size_t kept_bytes)
    : library_(std::move(library)), carried_(std::move(carried)),
      painted_(library_->linkage(), library_->bitmaps()), kept_bytes_(kept_bytes) {}

std::variant<Face, FaceRefusal, const GaugeHeader*> PaintedFaces::look_up(int32_t id,
                                                                          PaintScale scale) const {
    const std::optional<BitmapShape> shape = library_->bitmaps().shape(id);
    if (!carried_->png.contains(id) || !shape) {
        return FaceRefusal::not_on_panel;
    }
    // Tested before the painter is looked for, so a bitmap served as carried is refused by the
    // same limit. At 8 times its size a side of 512 just passes with 4096, and one of 513 does
    // not.
    if (painted_length(shape->width, scale.x) > most_painted_side ||
        painted_length(shape->height, scale.y) > most_painted_side) {
        return FaceRefusal::too_large;
    }
    if (const GaugeHeader* gauge = painted_.painter_of(id)) {
        return gauge;
    }
    return as_carried(id);
}

// The carried file itself, kept alive by the set that holds it.
Face PaintedFaces::as_carried(int32_t id) const {
    // The pointer shares ownership of the whole set but points at one string in it, so no bytes
    // are copied. look_up has already found the id there, so at() does not throw.
    return {.png = std::shared_ptr<const std::string>(carried_, &carried_->png.at(id)),
            .painted = false};
}

template <typename Paintings>
std::optional<std::variant<Face, FaceRefusal>> PaintedFaces::answer(int32_t id, PaintScale scale,
                                                                    Paintings paintings) {
    const auto found = look_up(id, scale);
    if (const auto* gauge = std::get_if<const GaugeHeader*>(&found)) {
        const std::shared_ptr<const Pngs> pngs = paintings(**gauge);
        if (!pngs) {
            return std::nullopt;
        }
        // A gauge's painting may lack this id, when the painter did not reproduce that bitmap; the
        // carried file then stands in, marked as not painted.
        auto png = pngs->find(id);
        return png != pngs->end() ? Face{.png = png->second, .painted = true} : as_carried(id);
    }
    if (const auto* face = std::get_if<Face>(&found)) {
        return *face;
    }
    return std::get<FaceRefusal>(found);
}

std::variant<Face, FaceRefusal> PaintedFaces::face(int32_t id, PaintScale scale) {
    // The optional has a value here, since painting returns a map or throws, and never gives null.
    return *answer(id, scale, [&](const GaugeHeader& gauge) { return painting(gauge, scale); });
}

std::optional<std::variant<Face, FaceRefusal>> PaintedFaces::face_at_hand(int32_t id,
                                                                          PaintScale scale) {
    return answer(id, scale, [&](const GaugeHeader& gauge) -> std::shared_ptr<const Pngs> {
        std::lock_guard lock(mutex_);
        // An entry without pngs is still being painted by another thread; it counts as not at
        // hand, so this call does not wait for it.
        auto kept = paintings_.find({&gauge, scale});
        if (kept == paintings_.end() || !kept->second.pngs) {
            return nullptr;
        }
        // splice moves the list node without invalidating iterators, so the entry's `use` still
        // points at its place.
        uses_.splice(uses_.begin(), uses_, kept->second.use);
        return kept->second.pngs;
    });
}

std::size_t PaintedFaces::painting_pixels(int32_t id, PaintScale scale) const {
    const GaugeHeader* gauge = painted_.painter_of(id);
    std::size_t pixels = 0;
    // Counts the whole gauge, since one painting makes all its bitmaps: two of 100 by 50 at twice
    // their size come to 2 * 200 * 100 = 40000 pixels.
    for (const auto& [each, png] : carried_->png) {
        const std::optional<BitmapShape> shape = library_->bitmaps().shape(each);
        if (gauge != nullptr && shape && painted_.painter_of(each) == gauge) {
            pixels += static_cast<std::size_t>(painted_length(shape->width, scale.x)) *
                      static_cast<std::size_t>(painted_length(shape->height, scale.y));
        }
    }
    return pixels;
}

std::size_t PaintedFaces::paintings_made() const {
    std::lock_guard lock(mutex_);
    return made_;
}

std::size_t PaintedFaces::paintings_kept() const {
    std::lock_guard lock(mutex_);
    return paintings_.size();
}

std::shared_ptr<const PaintedFaces::Pngs> PaintedFaces::painting(const GaugeHeader& gauge,
                                                                 PaintScale scale) {
    const Key key{&gauge, scale};
    std::unique_lock lock(mutex_);
    while (true) {
        // The thread whose try_emplace inserts the key paints it; the others find the entry with
        // null pngs and wait below.
        auto [found, first] = paintings_.try_emplace(key);
        if (first) {
            uses_.push_front(key);
            found->second.use = uses_.begin();
            // Others can use the cache meanwhile. `found` stays valid, as map iterators survive
            // other insertions and erasures, and forget_old passes over entries still without
            // pngs.
            lock.unlock();
            std::shared_ptr<const Pngs> pngs;
            try {
                pngs = std::make_shared<const Pngs>(paint(gauge, scale));
            } catch (...) {
                // The unfinished entry has to go before the waiters wake, or they would wait on it
                // for good. The first to wake inserts the key again and tries the painting itself.
                lock.lock();
                uses_.erase(found->second.use);
                paintings_.erase(found);
                finished_.notify_all();
                throw;
            }
            std::size_t bytes = 0;
            for (const auto& [id, png] : *pngs) {
                bytes += png->size();
            }
            lock.lock();
            found->second.pngs = pngs;
            found->second.bytes = bytes;
            kept_ += bytes;
            ++made_;
            // Runs once the new bytes are counted. If other keys were asked for during the
            // painting, this one may itself be forgotten here; the local pointer still keeps it
            // for the caller.
            forget_old();
            finished_.notify_all();
            return pngs;
        }
        if (found->second.pngs) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.pngs;
        }
        // After waking, the key is looked up afresh, because its entry may have been finished,
        // erased after a failure or already forgotten.
        finished_.wait(lock);
    }
}

PaintedFaces::Pngs PaintedFaces::paint(const GaugeHeader& gauge, PaintScale scale) {
    Pngs pngs;
    for (const auto& [id, bitmap] :
         painted_.paint_reproduced(gauge, {.x = double(scale.x) / paint_scale_steps,
                                          .y = double(scale.y) / paint_scale_steps})) {
        pngs.emplace(id, std::make_shared<const std::string>(png_of(bitmap)));
    }
    return pngs;
}

void PaintedFaces::forget_old() {
    // Walks from the longest unused key towards the front. With 100 bytes allowed and paintings of
    // 40, 50 and 30 in order of use, the 30 goes and 90 remain.
    auto use = uses_.end();
    while (kept_ > kept_bytes_ && use != uses_.begin()) {
        --use;
        // The front key is never dropped, so a single painting larger than the limit is still
        // kept.
        if (use == uses_.begin()) {
            break;
        }
        auto painting = paintings_.find(*use);
        // A painting in progress has no bytes in kept_ yet, and its thread still holds an iterator
        // to the entry.
        if (!painting->second.pngs) {
            continue;
        }
        kept_ -= painting->second.bytes;
        paintings_.erase(painting);
        use = uses_.erase(use);
    }
}

} // namespace kav::bench
