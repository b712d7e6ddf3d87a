// The faces of the live panel painted afresh at the size a screen shows them,
// as PNG files for the page: a gauge drawn larger than its bitmaps on a
// high-density screen is then as sharp as kavbench render draws it at that
// scale. Each gauge is painted once per scale asked for, every bitmap of it
// at once, and the paintings asked for last are kept.
#pragma once

#include "bench/host/module_library.h"
#include "bench/render/painted_bitmaps.h"
#include "bench/serve/layout_description.h"

#include <compare>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace kav::bench {

// A scale to paint at, across and down, in steps of 1 / paint_scale_steps of
// a bitmap's size: fine enough that a face painted at the step nearest the
// scale it is shown at has its marks where the renderer paints them, within
// a twentieth of a pixel on the widest bitmap.
inline constexpr int32_t paint_scale_steps = 10000;
struct PaintScale {
    int32_t x = paint_scale_steps;
    int32_t y = paint_scale_steps;
    auto operator<=>(const PaintScale&) const = default;
};

// The scales a face is painted at, and the largest painting made.
inline constexpr int32_t least_paint_scale = paint_scale_steps;    // its own size
inline constexpr int32_t most_paint_scale = 8 * paint_scale_steps; // as render --scale goes
inline constexpr int32_t most_painted_side = 4096;                 // pixels across or down

// "S" or "SX,SY": decimal numbers of at most four decimals, from
// least_paint_scale to most_paint_scale; nothing for any other text.
std::optional<PaintScale> paint_scale(std::string_view text);

// Why a face is not served.
enum class FaceRefusal {
    not_on_panel, // no bitmap of that id on the panel
    too_large,    // painted at that scale it would pass most_painted_side
};

struct Face {
    std::shared_ptr<const std::string> png;
    bool painted = false; // false: as the module carries it (its painter does not reproduce it)
};

class PaintedFaces {
  public:
    // The bytes of PNG kept by default: the default panel's faces at twice
    // its size take 1.3 MB, so the faces of many sizes a window is resized
    // through.
    static constexpr std::size_t default_kept_bytes = 32u << 20;

    // The faces of `library`'s gauges whose bitmaps `carried` holds as PNG
    // files. Both are kept for as long as this is. At most `kept_bytes` of
    // PNG are kept: the paintings asked for longest ago go first, though the
    // one asked for last is always kept.
    PaintedFaces(std::shared_ptr<const ModuleLibrary> library,
                 std::shared_ptr<const PanelBitmaps> carried,
                 std::size_t kept_bytes = default_kept_bytes);

    // Bitmap `id` painted `scale` times its size (rounded to whole pixels),
    // or as the module carries it where its painter cannot reproduce it (an
    // artist's override): drawn scaled, as kavbench render draws it. Safe to
    // call from several threads; a gauge asked for at once by several is
    // painted once.
    std::variant<Face, FaceRefusal> face(int32_t id, PaintScale scale);
    // The same when it takes no painting (a refusal, a bitmap served as
    // carried, a painting kept), at once; else nothing.
    std::optional<std::variant<Face, FaceRefusal>> face_at_hand(int32_t id, PaintScale scale);

    // The pixels painting the gauge of bitmap `id` at `scale` makes: every
    // bitmap of it the panel shows, at that scale. 0 when `id` takes no
    // painting.
    std::size_t painting_pixels(int32_t id, PaintScale scale) const;

    // Paintings made, and those kept now (for tests and measurements).
    std::size_t paintings_made() const;
    std::size_t paintings_kept() const;

  private:
    using Key = std::pair<const GaugeHeader*, PaintScale>;
    using Pngs = std::map<int32_t, std::shared_ptr<const std::string>>;
    struct Painting {
        std::shared_ptr<const Pngs> pngs; // null while being painted
        std::size_t bytes = 0;
        std::list<Key>::iterator use; // its place in uses_
    };

    // A face that takes no painting, or the gauge whose painting holds it.
    std::variant<Face, FaceRefusal, const GaugeHeader*> look_up(int32_t id, PaintScale scale) const;
    // The face `id` when `paintings` gives its gauge's painting (or it needs
    // none), else nothing.
    template <typename Paintings>
    std::optional<std::variant<Face, FaceRefusal>> answer(int32_t id, PaintScale scale,
                                                          Paintings paintings);
    Face as_carried(int32_t id) const;
    std::shared_ptr<const Pngs> painting(const GaugeHeader& gauge, PaintScale scale);
    Pngs paint(const GaugeHeader& gauge, PaintScale scale);
    // Forgets the paintings used longest ago while more than kept_bytes are
    // kept. With the lock held.
    void forget_old();

    std::shared_ptr<const ModuleLibrary> library_;
    std::shared_ptr<const PanelBitmaps> carried_;
    PaintedBitmaps painted_;
    std::size_t kept_bytes_;

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::map<Key, Painting> paintings_;
    std::list<Key> uses_; // the keys of paintings_, the latest asked for first
    std::size_t kept_ = 0;
    std::size_t made_ = 0;
};

} // namespace kav::bench
