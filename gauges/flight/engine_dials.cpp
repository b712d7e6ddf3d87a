// The six engine and system dials: two needles each, every needle converting
// its simulator value (on the amp/volt dial, a fixed reading) into the dial's
// printed unit and turning through its own calibration table.
#include "gauges/flight/engine_dial.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

// Bitmaps, all 8 bits per pixel: faces 471 x 470; needles 205 x 27, the fuel
// flow dial's 400 x 84.
constexpr int32_t egt_oat_face_bitmap = 4122;
constexpr int32_t egt_needle_bitmap = 4128;
constexpr int32_t oat_needle_bitmap = 4133;
constexpr int32_t amp_volt_face_bitmap = 4138;
constexpr int32_t amp_needle_bitmap = 4144;
constexpr int32_t volt_needle_bitmap = 4149;
constexpr int32_t fuel_face_bitmap = 4154;
constexpr int32_t fuel_left_needle_bitmap = 4160;
constexpr int32_t fuel_right_needle_bitmap = 4165;
constexpr int32_t fuel_flow_face_bitmap = 4170;
constexpr int32_t fuel_flow_needle_bitmap = 4176;         // marked with an F
constexpr int32_t manifold_pressure_needle_bitmap = 4181; // 400 x 84
constexpr int32_t fuel_press_cht_face_bitmap = 4186;
constexpr int32_t fuel_pressure_needle_bitmap = 4192;
constexpr int32_t cht_needle_bitmap = 4197;
constexpr int32_t oil_face_bitmap = 4202;
constexpr int32_t oil_pressure_needle_bitmap = 4208;
constexpr int32_t oil_temperature_needle_bitmap = 4213;

// Constants.

// The 205 x 27 needles pivot on either side of the face, the fuel flow dial's
// two 400 x 84 needles at its centre.
constexpr NeedlePlacement right_needle = {.pivot = {373, 239}, .needle_pivot = {59, 13}};
constexpr NeedlePlacement left_needle = {.pivot = {91, 239}, .needle_pivot = {59, 13}};
constexpr NeedlePlacement centre_needle = {.pivot = {237, 232}, .needle_pivot = {199, 41}};

// Tables.

// Right-hand tables run up their scale from its bottom, left-hand tables down
// theirs from its top; every table runs clockwise about its pivot.

// Degrees Celsius.
CalibrationPoint oat_calibration[] = {
    {.x = 268, .y = 330, .value = -40}, {.x = 246, .y = 296, .value = -20},
    {.x = 235, .y = 259, .value = 0},   {.x = 237, .y = 220, .value = 20},
    {.x = 246, .y = 180, .value = 40},  {.x = 267, .y = 146, .value = 60},
};

// Degrees Fahrenheit; the last row is a stop below the printed 1200.
CalibrationPoint egt_calibration[] = {
    {.x = 200, .y = 148, .value = 1700},
    {.x = 198, .y = 330, .value = 1200},
    {.x = 184, .y = 347, .value = 0},
};

// Volts.
CalibrationPoint volt_calibration[] = {
    {.x = 271, .y = 326, .value = 0},  {.x = 242, .y = 275, .value = 20},
    {.x = 242, .y = 199, .value = 30}, {.x = 251, .y = 181, .value = 35},
    {.x = 269, .y = 146, .value = 40},
};

// Amperes.
CalibrationPoint amp_calibration[] = {
    {.x = 205, .y = 144, .value = 40},
    {.x = 235, .y = 238, .value = 0},
    {.x = 210, .y = 318, .value = -40},
};

// Litres; 60 and 75 lie close together where the face prints 60+.
CalibrationPoint fuel_right_calibration[] = {
    {.x = 266, .y = 326, .value = 0},  {.x = 238, .y = 266, .value = 20},
    {.x = 239, .y = 208, .value = 40}, {.x = 267, .y = 144, .value = 60},
    {.x = 269, .y = 138, .value = 75},
};

CalibrationPoint fuel_left_calibration[] = {
    {.x = 196, .y = 141, .value = 75}, {.x = 201, .y = 145, .value = 60},
    {.x = 231, .y = 209, .value = 40}, {.x = 232, .y = 266, .value = 20},
    {.x = 202, .y = 328, .value = 0},
};

// The printed 10 to 35; the first row is a stop before the 10 mark.
CalibrationPoint manifold_pressure_calibration[] = {
    {.x = 75, .y = 202, .value = 0},
    {.x = 93, .y = 174, .value = 10},
    {.x = 381, .y = 169, .value = 35},
};

// Litres per hour; the first row is a stop before the 20 mark.
CalibrationPoint fuel_flow_calibration[] = {
    {.x = 415, .y = 240, .value = 0},  {.x = 411, .y = 283, .value = 20},
    {.x = 393, .y = 327, .value = 30}, {.x = 344, .y = 375, .value = 40},
    {.x = 259, .y = 411, .value = 50}, {.x = 155, .y = 391, .value = 60},
    {.x = 66, .y = 292, .value = 70},
};

// Degrees Celsius.
CalibrationPoint cht_calibration[] = {
    {.x = 270, .y = 327, .value = 0},   {.x = 256, .y = 303, .value = 50},
    {.x = 244, .y = 277, .value = 100}, {.x = 240, .y = 240, .value = 150},
    {.x = 244, .y = 202, .value = 200}, {.x = 255, .y = 156, .value = 250},
    {.x = 272, .y = 152, .value = 300},
};

// Pounds per square inch.
CalibrationPoint fuel_pressure_calibration[] = {
    {.x = 200, .y = 151, .value = 60},
    {.x = 226, .y = 191, .value = 40},
    {.x = 234, .y = 260, .value = 20},
    {.x = 206, .y = 322, .value = 0},
};

// Pounds per square inch.
CalibrationPoint oil_pressure_calibration[] = {
    {.x = 270, .y = 327, .value = 0},   {.x = 240, .y = 272, .value = 30},
    {.x = 243, .y = 208, .value = 60},  {.x = 255, .y = 175, .value = 90},
    {.x = 273, .y = 151, .value = 120},
};

// Degrees Celsius; the last row is a stop below the printed 40.
CalibrationPoint oil_temperature_calibration[] = {
    {.x = 203, .y = 151, .value = 130}, {.x = 226, .y = 204, .value = 100},
    {.x = 234, .y = 261, .value = 80},  {.x = 223, .y = 297, .value = 60},
    {.x = 206, .y = 322, .value = 40},  {.x = 188, .y = 346, .value = 0},
};

// Callbacks.

// Tank contents, 8388608 meaning full, in litres of a 75-litre tank.
double tank_litres(double contents) {
    return 75 * contents / 8388608;
}

// Degrees Rankine to Celsius, 492 being the freezing point.
double rankine_to_celsius(double rankine) {
    return (rankine - 492) * 5 / 9;
}

// Pounds per square foot to pounds per square inch.
double psf_to_psi(double psf) {
    return psf / 144;
}

// No callback limits a value at the low end; the two upper limits send their
// needles one unit past the last row.

// Outside air, degrees Celsius, unchanged (scale -40 to 60).
double KAV_CALLBACK oat_needle_value(Element* element) {
    return needle_variable_value(element);
}

// Exhaust gas, degrees Fahrenheit, unchanged (scale 1200 to 1700).
double KAV_CALLBACK egt_needle_value(Element* element) {
    return needle_variable_value(element);
}

// A fixed 28 volts (scale 0 to 40), whatever the simulator reports.
double KAV_CALLBACK volt_needle_value(Element*) {
    return 28;
}

// A fixed 5 amperes (scale -40 to 40), whatever the simulator reports.
double KAV_CALLBACK amp_needle_value(Element*) {
    return 5;
}

// Right tank, litres (scale 0 to 75).
double KAV_CALLBACK fuel_right_needle_value(Element* element) {
    return tank_litres(needle_variable_value(element));
}

// Left tank, litres (scale 0 to 75).
double KAV_CALLBACK fuel_left_needle_value(Element* element) {
    return tank_litres(needle_variable_value(element));
}

// Manifold pressure over 45 on the printed 10 to 35; above 35, 36.
double KAV_CALLBACK manifold_pressure_needle_value(Element* element) {
    const double pressure = needle_variable_value(element) / 45;
    return pressure > 35 ? 36 : pressure;
}

// Fuel flow, litres per hour, unconverted (scale 0 to 70); above 70, 71.
double KAV_CALLBACK fuel_flow_needle_value(Element* element) {
    const double flow = needle_variable_value(element);
    return flow > 70 ? 71 : flow;
}

// Cylinder head, degrees Celsius (scale 0 to 300).
double KAV_CALLBACK cht_needle_value(Element* element) {
    return rankine_to_celsius(needle_variable_value(element));
}

// Fuel pressure, pounds per square inch (scale 0 to 60).
double KAV_CALLBACK fuel_pressure_needle_value(Element* element) {
    return psf_to_psi(needle_variable_value(element));
}

// Oil pressure, pounds per square inch (scale 0 to 120).
double KAV_CALLBACK oil_pressure_needle_value(Element* element) {
    return psf_to_psi(needle_variable_value(element));
}

// Oil, degrees Celsius (scale 0 to 130).
double KAV_CALLBACK oil_temperature_needle_value(Element* element) {
    return rankine_to_celsius(needle_variable_value(element));
}

// Elements and mouse lists: a row of the members table per gauge.
constexpr EngineDialMember egt_oat = {.name = "KAVEGTOAT",
                                      .face_bitmap = egt_oat_face_bitmap,
                                      .first = {.bitmap = oat_needle_bitmap,
                                                .placement = right_needle,
                                                .token = 341,
                                                .callback = oat_needle_value,
                                                .calibration = oat_calibration},
                                      .second = {.bitmap = egt_needle_bitmap,
                                                 .placement = left_needle,
                                                 .token = 567,
                                                 .callback = egt_needle_value,
                                                 .calibration = egt_calibration},
                                      .tooltip_id = 0xAA28};
// Tokens 759 and 760 are declared but not read: the needles show fixed values.
constexpr EngineDialMember amp_volt = {.name = "KAVAmpVolt",
                                       .face_bitmap = amp_volt_face_bitmap,
                                       .first = {.bitmap = volt_needle_bitmap,
                                                 .placement = right_needle,
                                                 .token = 759,
                                                 .callback = volt_needle_value,
                                                 .calibration = volt_calibration},
                                       .second = {.bitmap = amp_needle_bitmap,
                                                  .placement = left_needle,
                                                  .token = 760,
                                                  .callback = amp_needle_value,
                                                  .calibration = amp_calibration},
                                       .tooltip_id = 0xAA4B};
constexpr EngineDialMember fuel = {.name = "KAVFuel",
                                   .face_bitmap = fuel_face_bitmap,
                                   .first = {.bitmap = fuel_right_needle_bitmap,
                                             .placement = right_needle,
                                             .token = 297,
                                             .callback = fuel_right_needle_value,
                                             .calibration = fuel_right_calibration},
                                   .second = {.bitmap = fuel_left_needle_bitmap,
                                              .placement = left_needle,
                                              .token = 291,
                                              .callback = fuel_left_needle_value,
                                              .calibration = fuel_left_calibration},
                                   .tooltip_id = 0xAB26};
constexpr EngineDialMember fuel_flow = {.name = "KAVFuelFlow",
                                        .face_bitmap = fuel_flow_face_bitmap,
                                        .first = {.bitmap = manifold_pressure_needle_bitmap,
                                                  .placement = centre_needle,
                                                  .token = 391,
                                                  .callback = manifold_pressure_needle_value,
                                                  .calibration = manifold_pressure_calibration},
                                        .second = {.bitmap = fuel_flow_needle_bitmap,
                                                   .placement = centre_needle,
                                                   .token = 421,
                                                   .callback = fuel_flow_needle_value,
                                                   .calibration = fuel_flow_calibration},
                                        .tooltip_id = 0xAB46};
constexpr EngineDialMember fuel_press_cht = {.name = "KAVFuelPressCHT",
                                             .face_bitmap = fuel_press_cht_face_bitmap,
                                             .first = {.bitmap = cht_needle_bitmap,
                                                       .placement = right_needle,
                                                       .token = 415,
                                                       .callback = cht_needle_value,
                                                       .calibration = cht_calibration},
                                             .second = {.bitmap = fuel_pressure_needle_bitmap,
                                                        .placement = left_needle,
                                                        .token = 425,
                                                        .callback = fuel_pressure_needle_value,
                                                        .calibration = fuel_pressure_calibration},
                                             .tooltip_id = 0xAB15};
constexpr EngineDialMember oil = {.name = "KAVOil",
                                  .face_bitmap = oil_face_bitmap,
                                  .first = {.bitmap = oil_pressure_needle_bitmap,
                                            .placement = right_needle,
                                            .token = 418,
                                            .callback = oil_pressure_needle_value,
                                            .calibration = oil_pressure_calibration},
                                  .second = {.bitmap = oil_temperature_needle_bitmap,
                                             .placement = left_needle,
                                             .token = 416,
                                             .callback = oil_temperature_needle_value,
                                             .calibration = oil_temperature_calibration},
                                  .tooltip_id = 0xAB4E};

EngineDial egt_oat_dial = engine_dial<egt_oat_dial, egt_oat_header>(egt_oat);
EngineDial amp_volt_dial = engine_dial<amp_volt_dial, amp_volt_header>(amp_volt);
EngineDial fuel_dial = engine_dial<fuel_dial, fuel_header>(fuel);
EngineDial fuel_flow_dial = engine_dial<fuel_flow_dial, fuel_flow_header>(fuel_flow);
EngineDial fuel_press_cht_dial =
    engine_dial<fuel_press_cht_dial, fuel_press_cht_header>(fuel_press_cht);
EngineDial oil_dial = engine_dial<oil_dial, oil_header>(oil);

} // namespace

GaugeHeader egt_oat_header = gauge_header<egt_oat_header>(
    egt_oat.name, element_list<egt_oat_dial.face>, egt_oat_dial.mouse.data());
GaugeHeader amp_volt_header = gauge_header<amp_volt_header>(
    amp_volt.name, element_list<amp_volt_dial.face>, amp_volt_dial.mouse.data());
GaugeHeader fuel_header =
    gauge_header<fuel_header>(fuel.name, element_list<fuel_dial.face>, fuel_dial.mouse.data());
GaugeHeader fuel_flow_header = gauge_header<fuel_flow_header>(
    fuel_flow.name, element_list<fuel_flow_dial.face>, fuel_flow_dial.mouse.data());
GaugeHeader fuel_press_cht_header = gauge_header<fuel_press_cht_header>(
    fuel_press_cht.name, element_list<fuel_press_cht_dial.face>, fuel_press_cht_dial.mouse.data());
GaugeHeader oil_header =
    gauge_header<oil_header>(oil.name, element_list<oil_dial.face>, oil_dial.mouse.data());

} // namespace kav
