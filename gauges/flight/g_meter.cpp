// Recording accelerometer: the main needle shows the present normal
// acceleration, two recorder needles the extremes the simulator has recorded,
// all through one table. The reset knob's event is sent by the host itself.
#include "module/gauge_table.h"
#include "module/gauge_unit.h"

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel; the needles are 360 x 76, drawn pointing right.
constexpr int32_t g_face_bitmap = 4240;            // 471 x 470, printed -4 to 10 g
constexpr int32_t g_main_needle_bitmap = 4245;     // white
constexpr int32_t g_first_recorder_bitmap = 4246;  // dark with a white tip
constexpr int32_t g_second_recorder_bitmap = 4247; // as 4246

// Constants.
constexpr uint32_t g_tooltip = 0xAA00;

// Tables.

// G, shared by the three needles: 22.6 degrees of turn per g throughout. The
// face prints marks beyond both ends, down to -4 and up to 10.
CalibrationPoint g_calibration[] = {
    {.x = 168, .y = 399, .value = -2},
    {.x = 72, .y = 303, .value = 0},
    {.x = 58, .y = 235, .value = 1},
    {.x = 237, .y = 55, .value = 5},
};

// Callbacks.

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

// Elements, leaf first: three needles over the face, each showing its token
// through the shared table, the present acceleration drawn last over the
// recorded extremes.
constexpr Point g_pivot = {235, 235};       // on the face
constexpr Point g_needle_pivot = {179, 37}; // in each needle bitmap

NeedleElement g_main_needle =
    needle_element(g_meter_header, nullptr, g_main_needle_bitmap, g_pivot, g_needle_pivot, 351, 6,
                   g_needle_value, image_flags::transparent, g_calibration);
NeedleElement g_second_recorder_needle =
    needle_element(g_meter_header, element_list<g_main_needle>, g_second_recorder_bitmap, g_pivot,
                   g_needle_pivot, 606, 6, g_needle_value, image_flags::transparent, g_calibration);
NeedleElement g_first_recorder_needle = needle_element(
    g_meter_header, element_list<g_second_recorder_needle>, g_first_recorder_bitmap, g_pivot,
    g_needle_pivot, 605, 6, g_needle_value, image_flags::transparent, g_calibration);
StaticElement g_face =
    background_element(g_meter_header, element_list<g_first_recorder_needle>, g_face_bitmap);

// The reset knob at the lower left of the face clears the recorded extremes
// (event 0x10414) on a single click.
constexpr MouseRect g_controls[] = {
    mouse_event(20, 394, 62, 62, cursor::hand, click::left_single, 0x10414),
};
auto g_mouse = controls_mouse(g_tooltip, g_controls);

} // namespace

GaugeHeader g_meter_header =
    gauge_header<g_meter_header>("KAVG", element_list<g_face>, g_mouse.data());

} // namespace kav
