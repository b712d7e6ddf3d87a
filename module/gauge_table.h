// The gauge headers, one per gauge unit, in the gauge table's order.
#pragma once

#include "model/gauge_header.h"

namespace kav {

extern GaugeHeader airspeed_header;            // KAVAirspeed
extern GaugeHeader altimeter_header;           // KAVAltimeter
extern GaugeHeader egt_oat_header;             // KAVEGTOAT
extern GaugeHeader amp_volt_header;            // KAVAmpVolt
extern GaugeHeader fuel_header;                // KAVFuel
extern GaugeHeader fuel_flow_header;           // KAVFuelFlow
extern GaugeHeader fuel_press_cht_header;      // KAVFuelPressCHT
extern GaugeHeader oil_header;                 // KAVOil
extern GaugeHeader rpm_header;                 // KAVRPM
extern GaugeHeader vsi_header;                 // KAVVSI
extern GaugeHeader g_meter_header;             // KAVG
extern GaugeHeader nav2_header;                // KAVRadioNav2
extern GaugeHeader attitude_header;            // KAVAttitude
extern GaugeHeader switches_header;            // KAVSwitches
extern GaugeHeader audio_header;               // KAVRadioAudio
extern GaugeHeader nav1_header;                // KAVRadioNav1
extern GaugeHeader xpndr_header;               // KAVRadioXpndr
extern GaugeHeader uhf_header;                 // KAVUHF
extern GaugeHeader comm1_header;               // KAVComm1
extern GaugeHeader gps_header;                 // KAVGPS
extern GaugeHeader gps_nav_header;             // KAVGPSNAV
extern GaugeHeader dme_header;                 // KAVDME
extern GaugeHeader compass_annunciator_header; // KAVCOMPANNUNC
extern GaugeHeader turn_header;                // KAVTurn
extern GaugeHeader obs_header;                 // KAVOBS
extern GaugeHeader flap_selector_header;       // KAVFLAPSELECTOR
extern GaugeHeader flap_indicator_header;      // KAVFLAPINDICATOR
extern GaugeHeader hsi_header;                 // HSI

} // namespace kav
