// The shape shared by the GPS face and the NAV/GPS push-button: a face, one
// icon over the whole of it that shows the gauge's picture, and a mouse list
// with the gauge's tooltip and one clickable rectangle.
#pragma once

#include "module/gauge_unit.h"

namespace kav {

// A rectangle in background pixels.
struct GpsClickBox {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// One gauge of the family, as its row in a members table.
struct GpsAnnunciatorMember {
    const char* name;
    int32_t face_bitmap;     // the icon's images are the same size
    int32_t picture_bitmap;  // first of the icon's run
    uint32_t picture_count;  // images in the run
    ElementCallback picture; // the icon's index
    int32_t tooltip_height;  // of the small tooltip box at the top-left, 38 wide
    GpsClickBox click_box;
    MouseCallback click; // run by a left single click on it
    uint32_t tooltip_id;
};

using GpsAnnunciator = OneElementGauge<IconElement, 6>;

template <GpsAnnunciator& gauge_records, GaugeHeader& gauge>
constexpr GpsAnnunciator gps_annunciator(const GpsAnnunciatorMember& member) {
    const GpsClickBox& box = member.click_box;
    return one_element_gauge<gauge_records, gauge>(
        icon_element(gauge, nullptr, member.picture_bitmap, {0, 0}, 0, member.picture_count,
                     member.picture, image_flags::filtered),
        member.face_bitmap,
        controls_mouse(member.tooltip_id,
                       {mouse_callback(box.x, box.y, box.width, box.height, cursor::hand,
                                       click::left_single, member.click)},
                       {38, member.tooltip_height}));
}

} // namespace kav
