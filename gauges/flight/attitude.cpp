// Attitude indicator: a sky-and-ground card that moves with pitch and turns
// with bank, a bank-scale ring that turns with bank alone, and a wings symbol
// that the knob at the bottom of the bezel raises and lowers.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps. Each sprite and the moving symbol is a picture with its window at
// id + 1.
constexpr int32_t attitude_bezel_bitmap = 4250; // 283 x 283, 24 bits: reference marks and knob
// Sky and ground with pitch marks at 10 and 20, 256 x 256, 24 bits; window
// 245 x 206, 24 bits.
constexpr int32_t attitude_card_bitmap = 4256;
// Bank scale ring, 256 x 256, 24 bits; window 245 x 206, 8 bits.
constexpr int32_t attitude_ring_bitmap = 4261;
// Wings symbol, 283 x 512, 24 bits; window: the front bezel marked PULL TO
// CAGE, 283 x 283, 24 bits.
constexpr int32_t attitude_symbol_bitmap = 4263;

constexpr uint32_t attitude_tooltip = 0xAB0D;

// Shared by the four elements: failure key 8, action 0.
constexpr FailureRecord attitude_failures[] = {{.key = 8, .action = 0}, {.key = 0, .action = 0}};

// The wings symbol's offset, shared by every instance for the life of the
// library: -50 to 90 in steps of 5.
double attitude_symbol_offset = 0;

// Pitch in degrees, held to -43 to 43; the card moves 2 pixels per degree.
double KAV_CALLBACK attitude_pitch_value(Element* element) {
    const double pitch = number(element_as<SpriteElement>(element).y_variable);
    if (pitch > 43) {
        return 43;
    }
    if (pitch < -43) {
        return -43;
    }
    return pitch;
}

// The symbol offset, -50 to 90, on the symbol's -200 to 200 range.
double KAV_CALLBACK attitude_symbol_value(Element*) {
    return attitude_symbol_offset;
}

// Lowers the symbol one step, no further than -50; returns 1 (handled).
int32_t KAV_CALLBACK attitude_symbol_down(Point, uint32_t) {
    attitude_symbol_offset -= 5;
    if (attitude_symbol_offset < -50) {
        attitude_symbol_offset = -50;
    }
    return 1;
}

// Raises the symbol one step, no further than 90; returns 1 (handled).
int32_t KAV_CALLBACK attitude_symbol_up(Point, uint32_t) {
    attitude_symbol_offset += 5;
    if (attitude_symbol_offset > 90) {
        attitude_symbol_offset = 90;
    }
    return 1;
}

MovingElement attitude_symbol = {
    .element = {.kind = ElementKind::moving,
                .bitmap_id = attitude_symbol_bitmap,
                .gauge = &attitude_header,
                .failures = attitude_failures,
                .image_flags = image_flags::transparent},
    .min_x = 0,
    .max_x = 0,
    .min_y = -200,
    .max_y = 200,
    .y_callback = attitude_symbol_value,
};
Element* attitude_ring_children[] = {&attitude_symbol.element, nullptr};

// Turns by the negated bank (token 80) with no callback.
SpriteElement attitude_ring = {
    .element = {.kind = ElementKind::sprite,
                .bitmap_id = attitude_ring_bitmap,
                .position = {16, 16},
                .offset = {139, 139},
                .gauge = &attitude_header,
                .children = attitude_ring_children,
                .failures = attitude_failures,
                .image_flags = image_flags::clipped},
    .x_scale = 0,
    .y_scale = 0,
    .angle_variable = {.token = 80},
    .angle_scale = -1.0,
    .texture_scale_x = 1.05f,
    .texture_scale_y = 1.05f,
};
Element* attitude_card_children[] = {&attitude_ring.element, nullptr};

// Moves with pitch (token 78) and turns by the negated bank (token 80).
SpriteElement attitude_card = {
    .element = {.kind = ElementKind::sprite,
                .bitmap_id = attitude_card_bitmap,
                .position = {16, 16},
                .offset = {139, 139},
                .gauge = &attitude_header,
                .children = attitude_card_children,
                .failures = attitude_failures,
                .image_flags = image_flags::clipped},
    .x_scale = 0,
    .y_variable = {.token = 78},
    .y_scale = 2.0,
    .angle_variable = {.token = 80},
    .angle_scale = -1.0,
    .texture_scale_x = 1.0f,
    .texture_scale_y = 1.0f,
    .y_callback = attitude_pitch_value,
};
Element* attitude_bezel_children[] = {&attitude_card.element, nullptr};

StaticElement attitude_bezel = background_element(attitude_bezel_bitmap, attitude_header,
                                                  attitude_bezel_children, attitude_failures);
Element* attitude_elements[] = {&attitude_bezel.element, nullptr};

// No second parent on this gauge. The knob's halves repeat while held.
constexpr MouseRect attitude_mouse[] = {
    mouse_parent(attitude_tooltip),
    mouse_callback(117, 222, 26, 62, cursor::down_arrow, click::left_repeat, attitude_symbol_down),
    mouse_callback(143, 222, 26, 62, cursor::up_arrow, click::left_repeat, attitude_symbol_up),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader attitude_header =
    gauge_header<attitude_header>("KAVAttitude", attitude_elements, attitude_mouse);

} // namespace kav
