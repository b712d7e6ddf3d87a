// Turn indicator with an inclinometer: a needle that leans with the rate of
// turn and a ball that slides along the inclinometer tube.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, all 24 bits per pixel.
constexpr int32_t turn_face_bitmap = 4656; // 471 x 470, with the inclinometer tube
// The ball, 47 x 55; its window, the tube's two reference wires, is 4658,
// 248 x 68.
constexpr int32_t turn_ball_bitmap = 4657;
constexpr int32_t turn_needle_bitmap = 4659; // 42 x 162, drawn pointing up

// Constants.
constexpr uint32_t turn_tooltip = 0xAB84;

// Callbacks.

// Degrees of lean from the top, positive to the right: the rate of turn over
// 45, held to -30 to 30.
double KAV_CALLBACK turn_needle_value(Element* element) {
    const double lean = number(element_as<NeedleElement>(element).variable) / 45;
    if (lean > 30) {
        return 30;
    }
    if (lean < -30) {
        return -30;
    }
    return lean;
}

// The ball position, unchanged, on the ball's -127 to 127 range.
double KAV_CALLBACK turn_ball_value(Element* element) {
    return number(element_as<MovingElement>(element).x_variable);
}

// Always 1, on the ball's vertical range of 0 to 0.
double KAV_CALLBACK turn_ball_vertical_value(Element*) {
    return 1;
}

// Elements, leaf first. Token 70 is the rate of turn, with no table, so the
// needle's value is its turn; token 69 is the ball position.
NeedleElement turn_needle =
    needle_element(turn_header, nullptr, turn_needle_bitmap, {233, 230}, {20, 144}, 70, 6,
                   turn_needle_value, image_flags::filtered);
MovingElement turn_ball = moving_element(
    turn_header, element_list<turn_needle>, turn_ball_bitmap, {106, 277},
    {69, -127, 127, turn_ball_value}, {0, 0, 0, turn_ball_vertical_value}, image_flags::filtered);
StaticElement turn_face =
    background_element(turn_header, element_list<turn_ball>, turn_face_bitmap);

// Mouse list: no controls, the tooltip alone.
std::array<MouseRect, 5> turn_mouse = no_control_mouse(turn_tooltip);

} // namespace

GaugeHeader turn_header =
    gauge_header<turn_header>("KAVTurn", element_list<turn_face>, turn_mouse.data());

} // namespace kav
