// A gauge's mouse rectangle list read as the host reads it, for the panel, the
// live view, the validation battery and the lint alike: walked no further than
// its end or longest_mouse_list entries, and each box tested in 64 bits.
#pragma once

#include "bench/host/declared_box.h"
#include "model/element.h"

#include <cstddef>
#include <optional>
#include <span>

namespace kav::bench {

inline constexpr std::size_t longest_mouse_list = 1024; // entries before the end of list

// A list's entries before its end of list; `ended` is false when no end came
// within longest_mouse_list entries (or there is no list), and the entries are
// then the first longest_mouse_list.
struct MouseWalk {
    std::span<const MouseRect> entries;
    bool ended = false;

    // The entries and, when it came, the end of list.
    std::span<const MouseRect> with_end() const {
        return ended ? std::span(entries.data(), entries.size() + 1) : entries;
    }
};
MouseWalk walk_mouse_list(const MouseRect* list);

inline DeclaredBox box_of(const MouseRect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// A parent whose box is empty stands for the whole gauge.
inline bool covers_whole_gauge(const MouseRect& rect) {
    return rect.entry == MouseEntry::parent && rect.width == 0 && rect.height == 0;
}

// The index of the child a press at `point` acts on: the first child, in list
// order, whose box holds it. None when no child does.
std::optional<std::size_t> child_at(std::span<const MouseRect> entries, Point point);

// A point on a gauge of `size` where a press acts on child `index`: the
// centre of its box when a press there acts on it, else the first point,
// column by column, that lies on the gauge, in its box and outside every
// child before it. None when no such point exists (the box lies off the
// gauge, or earlier children cover what lies on it) or entry `index` is no
// child.
std::optional<Point> click_point(std::span<const MouseRect> entries, std::size_t index, Size size);

} // namespace kav::bench
