// How the bench lays a string element's text in its box, the one rule its
// renderer, the live view's page (sent these constants) and the artwork that
// frames the displays follow: the text's size is fixed by its box, its
// digits filling digit_height_in_box of the box's height, or less when the
// declared count of character cells would not fit text_width_in_box of its
// width; the cells are centred across the box, and the digits' ink down it.
#pragma once

namespace kav::bench {

inline constexpr double digit_height_in_box = 0.7;
inline constexpr double text_width_in_box = 0.9;

// Where a text `advance` wide starts across a box from `box_x`, `box_width`
// wide, holding cells `cells_width` wide in all: centred when it fits the
// cells; otherwise from the first cell, so that a text longer than its
// element's declared count keeps each character in its cell, as a display
// would, and two texts drawn in one box (the Nav2 head's deviation needle
// over its scale) share their cells. What runs past the box is clipped.
constexpr double text_left(double box_x, double box_width, double cells_width, double advance) {
    const double cells_left = box_x + (box_width - cells_width) / 2;
    return advance > cells_width * 1.001 ? cells_left : box_x + (box_width - advance) / 2;
}

// On a seven-segment face, the characters drawn as other shapes, so that each
// shows what the display shows: a blank digit as wide as a lit one (DSEG's
// "!" is that blank; its space is narrower), and the Nav2 deviation scale's
// marks as the fourteen-segment strokes that read as them: the centre mark ^
// the upper middle stroke, the localizer's > and < the pairs of diagonals
// meeting at their cells' middles (the fourteen-segment face's own ^ < > are
// odd part-letters).
struct SegmentShape {
    char character;
    char shape;
};
inline constexpr SegmentShape segment_shapes[] = {{' ', '!'}, {'^', '\''}, {'>', ')'}, {'<', '('}};

// The rows the digits' ink fills in a box `box_height` tall from `box_y`.
struct DigitRows {
    double top;
    double bottom;
};
constexpr DigitRows digit_rows(double box_y, double box_height) {
    const double margin = box_height * (1 - digit_height_in_box) / 2;
    return {box_y + margin, box_y + box_height - margin};
}

} // namespace kav::bench
