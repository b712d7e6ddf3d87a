#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <set>

namespace kav::artwork {
namespace {
void placeholder(GaugeArt& art) {
    std::set<int32_t> done;
    for (const Element* element : art.chain()) {
        for (int32_t id : bench::element_bitmap_ids(*element)) {
            if (!done.insert(id).second)
                continue;
            cairo_t* cr = art.draw(id);
            bench::Size size = art.size(id);
            set_colour(cr, 0x808080);
            cairo_rectangle(cr, 1, 1, size.width - 2, size.height - 2);
            cairo_stroke(cr);
            text(cr, std::to_string(id), {size.width / 2.0, size.height / 2.0}, {.size = 12});
        }
    }
}
} // namespace
#define STUB(name)                                                                                 \
    void name(GaugeArt& art) {                                                                     \
        placeholder(art);                                                                          \
    }
STUB(paint_airspeed)
STUB(paint_vsi) STUB(paint_rpm) STUB(paint_altimeter) STUB(paint_engine_dial) STUB(paint_g_meter)
    STUB(paint_turn) STUB(paint_attitude) STUB(paint_nav2) STUB(paint_nav1) STUB(paint_transponder)
        STUB(paint_audio) STUB(paint_uhf) STUB(paint_gps) STUB(paint_gps_nav) STUB(paint_dme)
            STUB(paint_compass_annunciator) STUB(paint_course_indicator) STUB(paint_hsi)
                STUB(paint_switches) STUB(paint_flap_selector) STUB(paint_flap_indicator)
} // namespace kav::artwork
