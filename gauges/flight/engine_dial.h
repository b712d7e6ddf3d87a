// The shape shared by the engine dials that turn two needles through their
// calibration tables over a 471 x 470 face: the face, two needles drawn one
// over the other and a mouse list with the gauge's tooltip and no control.
#pragma once

#include "module/gauge_unit.h"

#include <span>

namespace kav {

// Where a needle turns: its pivot on the face and in its own bitmap.
struct NeedlePlacement {
    Point pivot;
    Point needle_pivot;
};

// One needle of an engine dial. Every needle is drawn pointing right from its
// pivot and turns at most 6 degrees per update.
struct EngineNeedle {
    int32_t bitmap;
    NeedlePlacement placement;
    uint32_t token;                          // the value the needle converts
    ElementCallback callback;                // the value on the needle's table
    std::span<CalibrationPoint> calibration; // rows clockwise around the pivot
};

// One dial of the family, as its row in a members table.
struct EngineDialMember {
    const char* name;
    int32_t face_bitmap; // 471 x 470
    EngineNeedle first;  // the right-hand scale's needle
    EngineNeedle second; // the left-hand scale's needle, drawn over the first
    uint32_t tooltip_id;
};

// The records of one member, leaf first.
struct EngineDial {
    NeedleElement second;
    NeedleElement first;
    StaticElement face;
    std::array<MouseRect, 5> mouse;
};

constexpr NeedleElement engine_needle(const EngineNeedle& needle, GaugeHeader& gauge,
                                      Element* const* children) {
    return needle_element(gauge, children, needle.bitmap, needle.placement.pivot,
                          needle.placement.needle_pivot, needle.token, 6, needle.callback,
                          image_flags::filtered, needle.calibration);
}

template <EngineDial& dial, GaugeHeader& gauge>
constexpr EngineDial engine_dial(const EngineDialMember& member) {
    return {
        .second = engine_needle(member.second, gauge, nullptr),
        .first = engine_needle(member.first, gauge, element_list<dial.second>),
        .face = background_element(gauge, element_list<dial.first>, member.face_bitmap),
        .mouse = no_control_mouse(member.tooltip_id),
    };
}

} // namespace kav
