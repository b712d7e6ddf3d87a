/*
 * Chooses a paint function by gauge name and runs it on that gauge's art. paint() turns the null
 * result of painter_for() into an ArtworkError, so an unknown name fails before anything is drawn.
 * Several names share one painter, which receives only the GaugeArt to tell them apart.
 */
#include "resources/generator/painters.h"

#include <array>
#include <string>
#include <utility>

namespace kav::artwork {

Painter painter_for(std::string_view name) {
    // The count must follow the rows: too many do not compile, while too few leave rows with an
    // empty name and a null painter.
    static constexpr std::array<std::pair<std::string_view, Painter>, 28> painters = {{
        {"KAVAirspeed", paint_airspeed},
        {"KAVAltimeter", paint_altimeter},
        {"KAVEGTOAT", paint_engine_dial},
        {"KAVAmpVolt", paint_engine_dial},
        {"KAVFuel", paint_engine_dial},
        {"KAVFuelFlow", paint_engine_dial},
        {"KAVFuelPressCHT", paint_engine_dial},
        {"KAVOil", paint_engine_dial},
        {"KAVRPM", paint_rpm},
        {"KAVVSI", paint_vsi},
        {"KAVG", paint_g_meter},
        {"KAVRadioNav2", paint_nav2},
        {"KAVAttitude", paint_attitude},
        {"KAVSwitches", paint_switches},
        {"KAVRadioAudio", paint_audio},
        {"KAVRadioNav1", paint_nav1},
        {"KAVRadioXpndr", paint_transponder},
        {"KAVUHF", paint_uhf},
        {"KAVComm1", paint_comm1},
        {"KAVGPS", paint_gps},
        {"KAVGPSNAV", paint_gps_nav},
        {"KAVDME", paint_dme},
        {"KAVCOMPANNUNC", paint_compass_annunciator},
        {"KAVTurn", paint_turn},
        {"KAVOBS", paint_course_indicator},
        {"KAVFLAPSELECTOR", paint_flap_selector},
        {"KAVFLAPINDICATOR", paint_flap_indicator},
        {"HSI", paint_hsi},
    }};
    for (auto [gauge, painter] : painters) {
        // The whole name must match, including case.
        if (gauge == name) {
            return painter;
        }
    }
    return nullptr;
}

void paint(GaugeArt& art) {
    Painter painter = painter_for(art.name());
    if (painter == nullptr) {
        throw ArtworkError(std::string("gauge ") + art.name() + " has no artwork");
    }
    painter(art);
}

} // namespace kav::artwork
