// Recording accelerometer: the main needle shows the present normal
// acceleration, two recorder needles the extremes the simulator has recorded,
// all through one table. The reset knob's event is sent by the host itself.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

#include <iterator>

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel; the needles are 360 x 76, drawn pointing right.
constexpr int32_t g_face_bitmap = 4240;            // 471 x 470, printed -4 to 10 g
constexpr int32_t g_main_needle_bitmap = 4245;     // white
constexpr int32_t g_first_recorder_bitmap = 4246;  // dark with a white tip
constexpr int32_t g_second_recorder_bitmap = 4247; // as 4246

constexpr uint32_t g_tooltip = 0xAA00;

// G, shared by the three needles: 22.6 degrees of turn per g throughout. The
// face prints marks beyond both ends, down to -4 and up to 10.
constexpr CalibrationPoint g_calibration[] = {
    {.x = 168, .y = 399, .value = -2},
    {.x = 72, .y = 303, .value = 0},
    {.x = 58, .y = 235, .value = 1},
    {.x = 237, .y = 55, .value = 5},
};

// G, 624 standing for 1 g, held to -5 to 10.
double KAV_CALLBACK g_needle_value(Element* element) {
    double g = number(element_as<NeedleElement>(element).variable) / 624;
    if (g > 10) {
        g = 10;
    }
    if (g < -5) {
        g = -5;
    }
    return g;
}

// A needle over the face, showing `token` through the shared table.
constexpr NeedleElement g_needle(int32_t bitmap, uint32_t token, Element* const* children) {
    return {.element = {.kind = ElementKind::needle,
                        .bitmap_id = bitmap,
                        .position = {235, 235},
                        .offset = {179, 37},
                        .gauge = &g_meter_header,
                        .children = children,
                        .image_flags = image_flags::transparent},
            .variable = {.token = token},
            .calibration = g_calibration,
            .row_count = std::size(g_calibration),
            .max_turn_per_update = 6,
            .callback = g_needle_value};
}

// The present acceleration, drawn last over the recorder needles.
NeedleElement g_main_needle = g_needle(g_main_needle_bitmap, 351, nullptr);
Element* g_second_recorder_children[] = {&g_main_needle.element, nullptr};

// The second recorded extreme.
NeedleElement g_second_recorder_needle =
    g_needle(g_second_recorder_bitmap, 606, g_second_recorder_children);
Element* g_first_recorder_children[] = {&g_second_recorder_needle.element, nullptr};

// The first recorded extreme.
NeedleElement g_first_recorder_needle =
    g_needle(g_first_recorder_bitmap, 605, g_first_recorder_children);
Element* g_face_children[] = {&g_first_recorder_needle.element, nullptr};

StaticElement g_face = background_element(g_face_bitmap, g_meter_header, g_face_children);
Element* g_elements[] = {&g_face.element, nullptr};

// The reset knob at the lower left of the face clears the recorded extremes
// (event 0x10414) on a single click.
constexpr MouseRect g_mouse[] = {
    mouse_parent(g_tooltip),
    mouse_parent(g_tooltip, 0, 0, 38, 18),
    mouse_end_parent(),
    mouse_event(20, 394, 62, 62, cursor::hand, click::left_single, 0x10414),
    mouse_end_parent(),
    mouse_end_list(),
};

} // namespace

GaugeHeader g_meter_header = gauge_header<g_meter_header>("KAVG", g_elements, g_mouse);

} // namespace kav
