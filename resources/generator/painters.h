// The painter of each gauge: draws every bitmap the gauge names, laid out from
// the gauge's own declarations.
#pragma once

#include "resources/generator/artwork.h"

#include <string_view>

namespace kav::artwork {

using Painter = void (*)(GaugeArt& art);

// The painter of the gauge named `name`; nullptr for a gauge without artwork.
Painter painter_for(std::string_view name);

// Draws every bitmap of the gauge with its painter. Throws ArtworkError for a
// gauge without artwork, or whose declarations its painter cannot lay out.
void paint(GaugeArt& art);

void paint_airspeed(GaugeArt& art);
void paint_vsi(GaugeArt& art);
void paint_rpm(GaugeArt& art);
void paint_altimeter(GaugeArt& art);
void paint_engine_dial(GaugeArt& art);
void paint_g_meter(GaugeArt& art);
void paint_turn(GaugeArt& art);
void paint_attitude(GaugeArt& art);
void paint_nav2(GaugeArt& art);
void paint_nav1(GaugeArt& art);
void paint_transponder(GaugeArt& art);
void paint_audio(GaugeArt& art);
void paint_uhf(GaugeArt& art);
void paint_comm1(GaugeArt& art);
void paint_gps(GaugeArt& art);
void paint_gps_nav(GaugeArt& art);
void paint_dme(GaugeArt& art);
void paint_compass_annunciator(GaugeArt& art);
void paint_course_indicator(GaugeArt& art);
void paint_hsi(GaugeArt& art);
void paint_switches(GaugeArt& art);
void paint_flap_selector(GaugeArt& art);
void paint_flap_indicator(GaugeArt& art);

} // namespace kav::artwork
