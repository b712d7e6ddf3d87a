// The shape shared by the dials that turn one needle through a calibration
// table over a 471 x 470 face: the face, the needle over it and a mouse list
// with the gauge's tooltip and no control.
#pragma once

#include "module/gauge_unit.h"

#include <span>

namespace kav {

// One dial of the family, as its row in a members table.
struct SingleNeedleMember {
    const char* name;
    int32_t face_bitmap;                     // 471 x 470
    int32_t needle_bitmap;                   // drawn pointing right from its pivot
    Point pivot;                             // on the face
    Point needle_pivot;                      // in the needle bitmap
    uint32_t token;                          // the value the needle shows
    ElementCallback callback;                // the needle's value on the table
    std::span<CalibrationPoint> calibration; // rows clockwise around the pivot
    int32_t max_turn_per_update;             // degrees; 0 is no limit
    uint32_t tooltip_id;
};

using SingleNeedleDial = OneElementGauge<NeedleElement, 5>;

template <SingleNeedleDial& dial, GaugeHeader& gauge>
constexpr SingleNeedleDial single_needle_dial(const SingleNeedleMember& member) {
    return one_element_gauge<dial, gauge>(
        needle_element(gauge, nullptr, member.needle_bitmap, member.pivot, member.needle_pivot,
                       member.token, member.max_turn_per_update, member.callback,
                       image_flags::filtered, member.calibration),
        member.face_bitmap, no_control_mouse(member.tooltip_id));
}

} // namespace kav
