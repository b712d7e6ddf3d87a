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

// The records of one member, leaf first.
struct GpsAnnunciator {
    IconElement picture;
    Element* face_children[2];
    StaticElement face;
    Element* elements[2];
    MouseRect mouse[6];
};

template <GpsAnnunciator& gauge_records, GaugeHeader& gauge>
constexpr GpsAnnunciator gps_annunciator(const GpsAnnunciatorMember& member) {
    const GpsClickBox& box = member.click_box;
    return {
        .picture = {.element = {.kind = ElementKind::icon,
                                .bitmap_id = member.picture_bitmap,
                                .gauge = &gauge,
                                .image_flags = image_flags::filtered},
                    .icon_count = member.picture_count,
                    .callback = member.picture},
        .face_children = {&gauge_records.picture.element, nullptr},
        .face = background_element(member.face_bitmap, gauge, gauge_records.face_children),
        .elements = {&gauge_records.face.element, nullptr},
        .mouse =
            {
                mouse_parent(member.tooltip_id),
                mouse_parent(member.tooltip_id, 0, 0, 38, member.tooltip_height),
                mouse_end_parent(),
                mouse_callback(box.x, box.y, box.width, box.height, cursor::hand,
                               click::left_single, member.click),
                mouse_end_parent(),
                mouse_end_list(),
            },
    };
}

} // namespace kav
