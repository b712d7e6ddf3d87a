// GPS face and NAV/GPS push-button. The face's MODE key steps through four
// page pictures; the push-button toggles its lit legend between NAV and GPS and
// tells the simulator. Both are dark with the avionics off.
#include "gauges/nav/gps_annunciator.h"
#include "module/gauge_table.h"
#include "module/shared_state.h"

namespace kav {
namespace {

// Bitmaps, 24 bits per pixel.
constexpr int32_t gps_face_bitmap = 4618;       // 400 x 400: unit face, MODE at the top right
constexpr int32_t gps_screen_bitmap = 4619;     // 4619-4623, 400 x 400: four pages, blank
constexpr int32_t gps_nav_face_bitmap = 4624;   // 96 x 92: unlit push-button
constexpr int32_t gps_nav_legend_bitmap = 4625; // 4625-4627, 96 x 92: dark, NAV lit, GPS lit

// Constants.
constexpr double gps_page_count = 4.0;
constexpr double gps_blank_screen = 4.0;
constexpr double gps_nav_source = 1.0;
constexpr double gps_gps_source = 2.0;
// Key events.
constexpr uint32_t gps_nav_toggle_event = 0x10347;

// State.
double gps_page = 0.0;                  // 0.0 to 3.0
double gps_nav_select = gps_nav_source; // NAV or GPS

// Callbacks.

// Screen image 0 to 4: the page, or 4 (blank) with the avionics off.
double KAV_CALLBACK gps_screen_icon(Element*) {
    return avionics_powered() ? gps_page : gps_blank_screen;
}

// Legend image 0 to 2: 1 NAV, 2 GPS, or 0 (dark) with the avionics off.
double KAV_CALLBACK gps_nav_select_icon(Element*) {
    return avionics_powered() ? gps_nav_select : 0.0;
}

// Steps to the next page whether or not the avionics are on.
void gps_next_page() {
    gps_page += 1.0;
    if (gps_page == gps_page_count) {
        gps_page = 0.0;
    }
}

// Toggles NAV and GPS and sends the toggle; nothing with the avionics off.
void gps_toggle_source() {
    if (!avionics_powered()) {
        return;
    }
    gps_nav_select = gps_nav_select == gps_nav_source ? gps_gps_source : gps_nav_source;
    send_event(gps_nav_toggle_event, 0);
}

constexpr MouseCallback gps_mode_click = on_click<gps_next_page>;
constexpr MouseCallback gps_nav_select_click = on_click<gps_toggle_source>;

// Elements and mouse lists: a row of the members table per gauge.

// clang-format off
constexpr GpsAnnunciatorMember gps = {
    .name = "KAVGPS", .face_bitmap = gps_face_bitmap, .picture_bitmap = gps_screen_bitmap,
    .picture_count = 5, .picture = gps_screen_icon, .tooltip_height = 18,
    .click_box = {319, 0, 80, 80}, .click = gps_mode_click, .tooltip_id = 0xA71C};
constexpr GpsAnnunciatorMember gps_nav = {
    .name = "KAVGPSNAV", .face_bitmap = gps_nav_face_bitmap, .picture_bitmap = gps_nav_legend_bitmap,
    .picture_count = 3, .picture = gps_nav_select_icon, .tooltip_height = 12,
    .click_box = {0, 0, 96, 92}, .click = gps_nav_select_click, .tooltip_id = 0xA71C};
// clang-format on

GpsAnnunciator gps_records = gps_annunciator<gps_records, gps_header>(gps);
GpsAnnunciator gps_nav_records = gps_annunciator<gps_nav_records, gps_nav_header>(gps_nav);

} // namespace

GaugeHeader gps_header =
    gauge_header<gps_header>(gps.name, element_list<gps_records.face>, gps_records.mouse.data());
GaugeHeader gps_nav_header = gauge_header<gps_nav_header>(
    gps_nav.name, element_list<gps_nav_records.face>, gps_nav_records.mouse.data());

} // namespace kav
