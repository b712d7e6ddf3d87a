// The gauge headers, one per gauge unit, in the gauge table's order: listed
// once here, and both declared and placed in the module's table
// (linkage.cpp) from this list.
#pragma once

#include "model/gauge_header.h"

#include <cstddef>

namespace kav {

// Calls `entry(header)` for every header, in table order; the comments name
// the gauge each declares.
// clang-format off
#define KAV_GAUGE_HEADERS(entry)                                                                   \
    entry(airspeed_header)            /* KAVAirspeed */                                            \
    entry(altimeter_header)           /* KAVAltimeter */                                           \
    entry(egt_oat_header)             /* KAVEGTOAT */                                              \
    entry(amp_volt_header)            /* KAVAmpVolt */                                             \
    entry(fuel_header)                /* KAVFuel */                                                \
    entry(fuel_flow_header)           /* KAVFuelFlow */                                            \
    entry(fuel_press_cht_header)      /* KAVFuelPressCHT */                                        \
    entry(oil_header)                 /* KAVOil */                                                 \
    entry(rpm_header)                 /* KAVRPM */                                                 \
    entry(vsi_header)                 /* KAVVSI */                                                 \
    entry(g_meter_header)             /* KAVG */                                                   \
    entry(nav2_header)                /* KAVRadioNav2 */                                           \
    entry(attitude_header)            /* KAVAttitude */                                            \
    entry(switches_header)            /* KAVSwitches */                                            \
    entry(audio_header)               /* KAVRadioAudio */                                          \
    entry(nav1_header)                /* KAVRadioNav1 */                                           \
    entry(xpndr_header)               /* KAVRadioXpndr */                                          \
    entry(uhf_header)                 /* KAVUHF */                                                 \
    entry(comm1_header)               /* KAVComm1 */                                               \
    entry(gps_header)                 /* KAVGPS */                                                 \
    entry(gps_nav_header)             /* KAVGPSNAV */                                              \
    entry(dme_header)                 /* KAVDME */                                                 \
    entry(compass_annunciator_header) /* KAVCOMPANNUNC */                                          \
    entry(turn_header)                /* KAVTurn */                                                \
    entry(obs_header)                 /* KAVOBS */                                                 \
    entry(flap_selector_header)       /* KAVFLAPSELECTOR */                                        \
    entry(flap_indicator_header)      /* KAVFLAPINDICATOR */                                       \
    entry(hsi_header)                 /* HSI */
// clang-format on

#define KAV_DECLARE_GAUGE_HEADER(header) extern GaugeHeader header;
KAV_GAUGE_HEADERS(KAV_DECLARE_GAUGE_HEADER)
#undef KAV_DECLARE_GAUGE_HEADER

#define KAV_COUNT_GAUGE_HEADER(header) +1
inline constexpr std::size_t gauge_count = 0 KAV_GAUGE_HEADERS(KAV_COUNT_GAUGE_HEADER);
#undef KAV_COUNT_GAUGE_HEADER
static_assert(gauge_count == 28, "the module's 28 gauges");

} // namespace kav
