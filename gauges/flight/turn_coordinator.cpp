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

constexpr uint32_t turn_tooltip = 0xAB84;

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

// Token 70 is the rate of turn; no table, so the value is the needle's turn.
NeedleElement turn_needle = {.element = {.kind = ElementKind::needle,
                                         .bitmap_id = turn_needle_bitmap,
                                         .position = {233, 230},
                                         .offset = {20, 144},
                                         .gauge = &turn_header,
                                         .image_flags = image_flags::filtered},
                             .variable = {.token = 70},
                             .max_turn_per_update = 6,
                             .callback = turn_needle_value};
Element* turn_ball_children[] = {&turn_needle.element, nullptr};

// Token 69 is the ball position.
MovingElement turn_ball = {.element = {.kind = ElementKind::moving,
                                       .bitmap_id = turn_ball_bitmap,
                                       .position = {106, 277},
                                       .gauge = &turn_header,
                                       .children = turn_ball_children,
                                       .image_flags = image_flags::filtered},
                           .x_variable = {.token = 69},
                           .min_x = -127,
                           .max_x = 127,
                           .min_y = 0,
                           .max_y = 0,
                           .x_callback = turn_ball_value,
                           .y_callback = turn_ball_vertical_value};
Element* turn_face_children[] = {&turn_ball.element, nullptr};

StaticElement turn_face = background_element(turn_face_bitmap, turn_header, turn_face_children);
Element* turn_elements[] = {&turn_face.element, nullptr};

constexpr std::array<MouseRect, 5> turn_mouse = no_control_mouse(turn_tooltip);

} // namespace

GaugeHeader turn_header = gauge_header<turn_header>("KAVTurn", turn_elements, turn_mouse.data());

} // namespace kav
