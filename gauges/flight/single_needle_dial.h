// The shape shared by the dials that turn one needle through a calibration
// table over a 471 x 470 face: the face, the needle over it and a mouse list
// with the gauge's tooltip and no control.
#pragma once

#include "module/gauge_unit.h"

namespace kav {

// One dial of the family, as its row in a members table.
struct SingleNeedleMember {
    const char* name;
    int32_t face_bitmap;                 // 471 x 470
    int32_t needle_bitmap;               // drawn pointing right from its pivot
    Point pivot;                         // on the face
    Point needle_pivot;                  // in the needle bitmap
    uint32_t token;                      // the value the needle shows
    ElementCallback callback;            // the needle's value on the table
    const CalibrationPoint* calibration; // rows clockwise around the pivot
    uint32_t row_count;
    int32_t max_turn_per_update; // degrees; 0 is no limit
    uint32_t tooltip_id;
};

// The records of one member, leaf first.
struct SingleNeedleDial {
    NeedleElement needle;
    Element* face_children[2];
    StaticElement face;
    Element* elements[2];
    std::array<MouseRect, 5> mouse;
};

template <SingleNeedleDial& dial, GaugeHeader& gauge>
constexpr SingleNeedleDial single_needle_dial(const SingleNeedleMember& member) {
    return {
        .needle = {.element = {.kind = ElementKind::needle,
                               .bitmap_id = member.needle_bitmap,
                               .position = member.pivot,
                               .offset = member.needle_pivot,
                               .gauge = &gauge,
                               .image_flags = image_flags::filtered},
                   .variable = {.token = member.token},
                   .calibration = member.calibration,
                   .row_count = member.row_count,
                   .max_turn_per_update = member.max_turn_per_update,
                   .callback = member.callback},
        .face_children = {&dial.needle.element, nullptr},
        .face = background_element(member.face_bitmap, gauge, dial.face_children),
        .elements = {&dial.face.element, nullptr},
        .mouse = no_control_mouse(member.tooltip_id),
    };
}

} // namespace kav
