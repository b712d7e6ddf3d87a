// The controls the artwork paints on a face at places of its own rather than
// where the gauge's mouse rectangles lie: knobs and keys a real set carries
// that the gauges give no rectangle. The painters draw each one from its row
// here, so the bench can tell a panel builder where a face shows a control
// and whether a click there reaches anything. Plain data, without Cairo, for
// the host core as well as the painters.
#pragma once

#include <string_view>

namespace kav::artwork {

enum class ControlShape {
    knob,  // the circle inside the box
    key,   // a push button filling the box
    arrow, // a stepping arrow filling the box, pointing up
};

// "knob", "key" or "arrow".
constexpr std::string_view shape_name(ControlShape shape) {
    switch (shape) {
    case ControlShape::knob:
        return "knob";
    case ControlShape::key:
        return "key";
    case ControlShape::arrow:
        return "arrow";
    }
    return "control";
}

struct PaintedControl {
    std::string_view gauge; // the gauge's name in the table
    std::string_view name;  // what the face calls it
    ControlShape shape;
    // The control's box in the gauge's background pixels.
    double x;
    double y;
    double width;
    double height;

    constexpr double centre_x() const { return x + width / 2; }
    constexpr double centre_y() const { return y + height / 2; }
    constexpr double radius() const { return width / 2; }
};

// clang-format off
inline constexpr PaintedControl painted_controls[] = {
    // gauge         name        shape                   x      y  width height
    {"KAVRadioNav2", "COMM VOL", ControlShape::knob,    60,   210,   60,   60},
    {"KAVRadioNav2", "NAV VOL",  ControlShape::knob,   530,   210,   60,   60},
    {"KAVRadioNav1", "VOL",      ControlShape::knob,   668.5, 124,   52,   52},
    {"KAVUHF",       "VOL",      ControlShape::knob,    52,   362,   76,   76},
    {"KAVComm1",     "VOL",      ControlShape::knob,    52,   362,   76,   76},
    // The heads' up rectangles lie over the frequency's digits: their arrows
    // stand on the display's glass just under the digits, in the rectangles.
    {"KAVUHF",       "MHz UP",   ControlShape::arrow,  190,   272.5, 18,   10},
    {"KAVUHF",       "kHz UP",   ControlShape::arrow,  341,   272.5, 18,   10},
    {"KAVComm1",     "MHz UP",   ControlShape::arrow,  190,   272.5, 18,   10},
    {"KAVComm1",     "kHz UP",   ControlShape::arrow,  341,   272.5, 18,   10},
    {"KAVGPS",       "PWR",      ControlShape::knob,    36,   336,   48,   48},
    {"KAVGPS",       "NRST",     ControlShape::key,    325,    86,   68,   50},
    {"KAVGPS",       "D\u2192",  ControlShape::key,    325,   148,   68,   50},
    {"KAVGPS",       "MENU",     ControlShape::key,    325,   210,   68,   50},
    {"KAVGPS",       "ENT",      ControlShape::key,    325,   272,   68,   50},
};
// clang-format on

// The row of gauge `gauge` that the face calls `name`; nullptr when there is
// none.
constexpr const PaintedControl* find_painted_control(std::string_view gauge,
                                                     std::string_view name) {
    for (const PaintedControl& control : painted_controls) {
        if (control.gauge == gauge && control.name == name) {
            return &control;
        }
    }
    return nullptr;
}

} // namespace kav::artwork
