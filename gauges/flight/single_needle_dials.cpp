// Airspeed indicator, vertical speed indicator and tachometer: one needle each,
// turned through the dial's calibration table.
#include "gauges/flight/single_needle_dial.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps: faces 471 x 470, needles 360 x 76, all 8 bits per pixel.
constexpr int32_t airspeed_face_bitmap = 4096;
constexpr int32_t airspeed_needle_bitmap = 4101;
constexpr int32_t rpm_face_bitmap = 4218;
constexpr int32_t rpm_needle_bitmap = 4224;
constexpr int32_t vsi_face_bitmap = 4229;
constexpr int32_t vsi_needle_bitmap = 4234;

// Tables.

// Knots. The first row is a stop below the printed 40, the last a stop just
// past the printed 200; the scale has no rows between 60 and 100.
CalibrationPoint airspeed_calibration[] = {
    {.x = 237, .y = 415, .value = 0},   {.x = 146, .y = 394, .value = 40},
    {.x = 98, .y = 357, .value = 50},   {.x = 66, .y = 300, .value = 60},
    {.x = 188, .y = 64, .value = 100},  {.x = 263, .y = 57, .value = 110},
    {.x = 317, .y = 75, .value = 120},  {.x = 362, .y = 109, .value = 130},
    {.x = 393, .y = 147, .value = 140}, {.x = 411, .y = 192, .value = 150},
    {.x = 416, .y = 217, .value = 160}, {.x = 406, .y = 306, .value = 180},
    {.x = 393, .y = 330, .value = 185}, {.x = 384, .y = 343, .value = 190},
    {.x = 359, .y = 370, .value = 200}, {.x = 340, .y = 380, .value = 500},
};

// Hundreds of feet per minute: down on the lower half, up on the upper half.
CalibrationPoint vsi_calibration[] = {
    {.x = 407, .y = 296, .value = -20}, {.x = 207, .y = 413, .value = -10},
    {.x = 102, .y = 349, .value = -5},  {.x = 60, .y = 235, .value = 0},
    {.x = 101, .y = 118, .value = 5},   {.x = 208, .y = 58, .value = 10},
    {.x = 407, .y = 172, .value = 20},
};

// Rpm: 240.9 degrees clockwise through the top of the dial.
CalibrationPoint rpm_calibration[] = {
    {.x = 84, .y = 325, .value = 0},
    {.x = 392, .y = 322, .value = 3000},
};

// Callbacks. The airspeed (knots) and the tachometer (rpm) show their tokens
// unchanged, through needle_variable_value.

// Feet per second to hundreds of feet per minute, held to the scale's -20 to 20.
double KAV_CALLBACK vsi_needle_value(Element* element) {
    double hundreds_fpm = number(element_as<NeedleElement>(element).variable) * 0.6;
    if (hundreds_fpm > 20) {
        hundreds_fpm = 20;
    }
    if (hundreds_fpm < -20) {
        hundreds_fpm = -20;
    }
    return hundreds_fpm;
}

// Elements and mouse lists: a row of the members table per gauge.

// clang-format off
constexpr SingleNeedleMember airspeed = {
    .name = "KAVAirspeed", .face_bitmap = airspeed_face_bitmap, .needle_bitmap = airspeed_needle_bitmap,
    .pivot = {235, 231}, .needle_pivot = {179, 37}, .token = 61, .callback = needle_variable_value,
    .calibration = airspeed_calibration, .max_turn_per_update = 6, .tooltip_id = 0xAB02};
constexpr SingleNeedleMember vsi = {
    .name = "KAVVSI", .face_bitmap = vsi_face_bitmap, .needle_bitmap = vsi_needle_bitmap,
    .pivot = {235, 235}, .needle_pivot = {179, 37}, .token = 556, .callback = vsi_needle_value,
    .calibration = vsi_calibration, .max_turn_per_update = 6, .tooltip_id = 0xAB76};
constexpr SingleNeedleMember rpm = {
    .name = "KAVRPM", .face_bitmap = rpm_face_bitmap, .needle_bitmap = rpm_needle_bitmap,
    .pivot = {237, 233}, .needle_pivot = {180, 38}, .token = 700, .callback = needle_variable_value,
    .calibration = rpm_calibration, .max_turn_per_update = 0, .tooltip_id = 0xAB58};
// clang-format on

SingleNeedleDial airspeed_dial = single_needle_dial<airspeed_dial, airspeed_header>(airspeed);
SingleNeedleDial vsi_dial = single_needle_dial<vsi_dial, vsi_header>(vsi);
SingleNeedleDial rpm_dial = single_needle_dial<rpm_dial, rpm_header>(rpm);

} // namespace

GaugeHeader airspeed_header = gauge_header<airspeed_header>(
    airspeed.name, element_list<airspeed_dial.face>, airspeed_dial.mouse.data());
GaugeHeader vsi_header =
    gauge_header<vsi_header>(vsi.name, element_list<vsi_dial.face>, vsi_dial.mouse.data());
GaugeHeader rpm_header =
    gauge_header<rpm_header>(rpm.name, element_list<rpm_dial.face>, rpm_dial.mouse.data());

} // namespace kav
