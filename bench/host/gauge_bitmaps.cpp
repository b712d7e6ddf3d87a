/*
 * Flattens a gauge's element tree, works out which bitmap ids each element names, and checks those
 * bitmaps against the size of the gauge's background. check_gauge_bitmaps takes the gauge's size
 * from the first element's bitmap, then passes each element through visit_element to Placement,
 * whose overload for the kind picks the checks. Checker carries them out and keeps the text naming
 * the element at hand, so at() has to run before an element's checks. The first fault throws
 * BenchError and ends the run.
 */
#include "bench/host/gauge_bitmaps.h"

#include "bench/host/error.h"
#include "model/element_kinds.h"

#include <optional>
#include <string>

namespace kav::bench {
namespace {

std::string size_text(int32_t width, int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string point_text(Point point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

// The right and bottom edges are exclusive: on a background 100 wide, x = 99 is inside and x = 100
// is not.
bool inside(Point point, Size size) {
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

// Keeps references to the header and the bitmap source, so both must outlive it.
class Checker {
  public:
    Checker(const GaugeHeader& header, const BitmapSource& bitmaps)
        : header_(header), bitmaps_(bitmaps) {}

    // Sets the prefix of every later fault message; without a new call, a fault would be blamed on
    // the element before.
    void at(std::size_t index, const Element& element) {
        where_ = std::string("gauge ") + header_.name + ": element " + std::to_string(index) +
                 " (" + element_kind_name(element.kind) + ")";
    }

    // Returns the shape only once it has passed the checks, so callers can use its width and
    // height directly. `role` only adds words to the message, such as "picture" or "window" where
    // one element names two bitmaps.
    BitmapShape bitmap(int32_t id, const char* role = nullptr) const {
        std::string named = " names bitmap " + std::to_string(id) +
                            (role != nullptr ? std::string(" as its ") + role : std::string());
        const std::optional<BitmapShape> bitmap = bitmaps_.shape(id);
        if (!bitmap) {
            fail(named + ", which the module does not carry");
        }
        if (bitmap->bits_per_pixel != 8 && bitmap->bits_per_pixel != 24) {
            fail(named + " of " + std::to_string(bitmap->bits_per_pixel) +
                 " bits per pixel; a bitmap has 8 or 24");
        }
        // The signs are tested before the product, as a negative side converted to std::size_t
        // would become a huge number. A bitmap of 4 x 3 must report 12 pixels.
        if (bitmap->width <= 0 || bitmap->height <= 0 ||
            bitmap->pixel_count != std::size_t(bitmap->width) * std::size_t(bitmap->height)) {
            fail(named + ", whose pixels do not fill its size " +
                 size_text(bitmap->width, bitmap->height));
        }
        return *bitmap;
    }

    // The bitmap, placed with its top-left corner at `position`, lies within
    // the gauge.
    void within(const BitmapShape& bitmap, Point position, Size gauge) const {
        // Edges may touch: on a gauge 100 wide, a bitmap 30 wide fits at x = 70 (70 + 30 = 100)
        // and fails at x = 71.
        if (position.x < 0 || position.y < 0 || position.x + bitmap.width > gauge.width ||
            position.y + bitmap.height > gauge.height) {
            fail(": bitmap " + std::to_string(bitmap.id) + " of " +
                 size_text(bitmap.width, bitmap.height) + " at " + point_text(position) +
                 " runs past the background's " + size_text(gauge.width, gauge.height));
        }
    }

    void on_background(Point point, const char* what, Size gauge) const {
        if (!inside(point, gauge)) {
            fail(std::string(": its ") + what + " " + point_text(point) +
                 " lies off the background's " + size_text(gauge.width, gauge.height));
        }
    }

    [[noreturn]] void fail(const std::string& fault) const { throw BenchError(where_ + fault); }

  private:
    const GaugeHeader& header_;
    const BitmapSource& bitmaps_;
    std::string where_;
};

// Where each kind shows its bitmaps, checked against the background.
struct Placement {
    const Checker& check;
    Size gauge;

    void operator()(const StaticElement& record) const {
        check.within(check.bitmap(record.element.bitmap_id), record.element.position, gauge);
    }
    void operator()(const NeedleElement& record) const {
        check.bitmap(record.element.bitmap_id);
        check.on_background(record.element.position, "pivot", gauge);
    }
    void operator()(const StringElement&) const {}
    void operator()(const SliderElement& record) const { check.bitmap(record.element.bitmap_id); }
    void operator()(const IconElement& record) const {
        for (int32_t id : element_bitmap_ids(record.element)) {
            check.within(check.bitmap(id), record.element.position, gauge);
        }
    }
    void operator()(const MovingElement& record) const { picture_in_window(record.element); }
    void operator()(const SpriteElement& record) const {
        picture_in_window(record.element);
        check.on_background(record.element.offset, "turning point", gauge);
    }

    void picture_in_window(const Element& element) const {
        check.bitmap(element.bitmap_id, "picture");
        check.within(check.bitmap(element.bitmap_id + 1, "window"), element.position, gauge);
    }
};

} // namespace

std::vector<int32_t> element_bitmap_ids(const Element& element) {
    // A kind without an info record counts as naming no bitmaps, so the result is empty and no
    // null pointer is read.
    const ElementKindInfo* kind = element_kind_info(element.kind);
    switch (kind != nullptr ? kind->bitmaps : BitmapNaming::none) {
    case BitmapNaming::none:
        return {};
    case BitmapNaming::own:
        return {element.bitmap_id};
    case BitmapNaming::run: {
        // The cast holds only while the element sits inside its IconElement record; a plain
        // Element copied out of it would not do. With bitmap_id 40 and icon_count 3 the ids are
        // 40, 41 and 42.
        const auto& icon = reinterpret_cast<const IconElement&>(element);
        std::vector<int32_t> ids;
        for (uint32_t image = 0; image < icon.icon_count; ++image) {
            ids.push_back(element.bitmap_id + static_cast<int32_t>(image));
        }
        return ids;
    }
    case BitmapNaming::picture_and_window:
        return {element.bitmap_id, element.bitmap_id + 1};
    }
    return {};
}

// Lists a parent before its children, and a child's whole subtree before the next sibling. The
// root and child arrays both end at a null pointer. The list points into the module's own records,
// so it is valid only while they are.
std::vector<const Element*> element_chain(const GaugeHeader& header) {
    std::vector<const Element*> chain;
    if (header.elements == nullptr) {
        return chain;
    }
    // The lambda takes itself as a parameter because it cannot name itself in its own body.
    auto visit = [&chain](const Element* element, auto& self) -> void {
        chain.push_back(element);
        if (element->children != nullptr) {
            for (Element* const* child = element->children; *child != nullptr; ++child) {
                self(*child, self);
            }
        }
    };
    for (Element* const* root = header.elements; *root != nullptr; ++root) {
        visit(*root, visit);
    }
    return chain;
}

Size check_gauge_bitmaps(const GaugeHeader& header, const BitmapSource& bitmaps) {
    const std::vector<const Element*> chain = element_chain(header);
    if (chain.empty()) {
        throw BenchError(std::string("gauge ") + header.name + " declares no root element");
    }
    Checker check(header, bitmaps);
    // Named before the first check, so that a fault in the background already says where it is.
    check.at(0, *chain[0]);
    if (chain[0]->kind != ElementKind::static_image) {
        check.fail(": the root element must be the static background");
    }
    const BitmapShape background = check.bitmap(chain[0]->bitmap_id, "background");
    const Size gauge{background.width, background.height};
    // Starts again at 0, so the background passes through Placement too: being exactly as large as
    // the gauge, it fits only at position 0,0.
    for (std::size_t index = 0; index < chain.size(); ++index) {
        const Element& element = *chain[index];
        check.at(index, element);
        // Tested before visit_element, which has no record type to hand over for an unknown kind.
        if (element_kind_info(element.kind) == nullptr) {
            check.fail(": its kind " + std::to_string(static_cast<uint32_t>(element.kind)) +
                       " is none of the seven");
        }
        visit_element(element, Placement{check, gauge});
    }
    return gauge;
}

} // namespace kav::bench
