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

// Constants.
constexpr uint32_t attitude_tooltip = 0xAB0D;

// Shared by the four elements: failure key 8, action 0.
FailureRecord attitude_failures[] = {{.key = 8, .action = 0}, {.key = 0, .action = 0}};

// State.

// The wings symbol's offset, shared by every instance for the life of the
// library: -50 to 90 in steps of 5.
double attitude_symbol_offset = 0;

// Callbacks.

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
constexpr ElementCallback attitude_symbol_value = state_value<attitude_symbol_offset>;

// Lowers the symbol one step, no further than -50.
void lower_symbol() {
    attitude_symbol_offset -= 5;
    if (attitude_symbol_offset < -50) {
        attitude_symbol_offset = -50;
    }
}

// Raises the symbol one step, no further than 90.
void raise_symbol() {
    attitude_symbol_offset += 5;
    if (attitude_symbol_offset > 90) {
        attitude_symbol_offset = 90;
    }
}

constexpr MouseCallback attitude_symbol_down = on_click<lower_symbol>;
constexpr MouseCallback attitude_symbol_up = on_click<raise_symbol>;

// Elements, leaf first. The card moves with pitch (token 78) and, like the
// ring, turns by the negated bank (token 80); the ring has no callback.
constexpr Point attitude_glass = {16, 16};           // the sprites' windows
constexpr Point attitude_turning_point = {139, 139}; // on the background

MovingElement attitude_symbol = moving_element(
    attitude_header, nullptr, attitude_symbol_bitmap, {0, 0}, {0, 0, 0},
    {0, -200, 200, attitude_symbol_value}, image_flags::transparent, attitude_failures);
SpriteElement attitude_ring =
    sprite_element(attitude_header, element_list<attitude_symbol>, attitude_ring_bitmap,
                   attitude_glass, attitude_turning_point, {0, 0}, {0, 0}, {80, -1.0}, 1.05f,
                   image_flags::clipped, attitude_failures);
SpriteElement attitude_card =
    sprite_element(attitude_header, element_list<attitude_ring>, attitude_card_bitmap,
                   attitude_glass, attitude_turning_point, {0, 0}, {78, 2.0, attitude_pitch_value},
                   {80, -1.0}, 1.0f, image_flags::clipped, attitude_failures);
StaticElement attitude_bezel = background_element(attitude_header, element_list<attitude_card>,
                                                  attitude_bezel_bitmap, attitude_failures);

// Mouse list: no second parent on this gauge. The knob's halves repeat while held.
MouseRect attitude_mouse[] = {
    mouse_parent(attitude_tooltip),
    mouse_callback(117, 222, 26, 62, cursor::down_arrow, click::left_repeat, attitude_symbol_down),
    mouse_callback(143, 222, 26, 62, cursor::up_arrow, click::left_repeat, attitude_symbol_up),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader attitude_header =
    gauge_header<attitude_header>("KAVAttitude", element_list<attitude_bezel>, attitude_mouse);

} // namespace kav
