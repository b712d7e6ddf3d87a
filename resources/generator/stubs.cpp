/*
 * Gives nine gauges one shared drawing: each painter passes its art to a single helper, which
 * walks the gauge's element chain and draws a grey frame with the id in the middle on each bitmap
 * named there.
 */
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <set>

namespace kav::artwork {
namespace {
void placeholder(GaugeArt& art) {
    std::set<int32_t> done;
    for (const Element* element : art.chain()) {
        for (int32_t id : bench::element_bitmap_ids(*element)) {
            // Elements can name the same bitmap, so an id is drawn on its first appearance and
            // skipped afterwards.
            if (!done.insert(id).second)
                continue;
            cairo_t* cr = art.draw(id);
            bench::Size size = art.size(id);
            set_colour(cr, 0x808080);
            // A stroke straddles its path; the one-pixel inset leaves room for its outer half.
            cairo_rectangle(cr, 1, 1, size.width - 2, size.height - 2);
            cairo_stroke(cr);
            text(cr, std::to_string(id), {size.width / 2.0, size.height / 2.0}, {.size = 12});
        }
    }
}
} // namespace
void paint_gps(GaugeArt& art) {
    placeholder(art);
}
void paint_gps_nav(GaugeArt& art) {
    placeholder(art);
}
void paint_dme(GaugeArt& art) {
    placeholder(art);
}
void paint_compass_annunciator(GaugeArt& art) {
    placeholder(art);
}
void paint_course_indicator(GaugeArt& art) {
    placeholder(art);
}
void paint_hsi(GaugeArt& art) {
    placeholder(art);
}
void paint_switches(GaugeArt& art) {
    placeholder(art);
}
void paint_flap_selector(GaugeArt& art) {
    placeholder(art);
}
void paint_flap_indicator(GaugeArt& art) {
    placeholder(art);
}
} // namespace kav::artwork
