// DME readout: distance, ground speed and time to the station above an
// OFF / N1 / HLD / N2 selector. N1 and N2 show the simulator's own readings; HLD
// keeps the frequency tuned when it was selected and computes distance, speed
// and time itself from a built-in station table.
#include "module/frequency.h"
#include "module/gauge_table.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

#include <cmath>

namespace kav {
namespace {

// Bitmaps, 400 x 161 each.
constexpr int32_t dme_background_bitmap = 4628; // 24 bits: face, selector labels
constexpr int32_t dme_selector_bitmap = 4629;   // 4629-4632, selector at OFF, N1, HLD, N2;
                                                // 24 bits but 4631 (HLD) 8 bits

// Tables.
struct DmeStation {
    double frequency; // MHz
    double latitude;  // degrees
    double longitude; // degrees, positive west
};

// The stations HLD can hold, in the order they are appended.
constexpr DmeStation dme_station_rows[] = {
    {109.0, 54.0505, 1.249},          {111.1, 53.0895, 0.18483333334},
    {112.1, 53.74383334, 2.1033334},  {112.3, 52.726333333, 0.67210556},
    {112.6, 54.29716667, 1.5368333},  {112.8, 53.27616667, 0.955},
    {113.55, 53.357, 2.26216667},     {113.7, 54.2055, 1.38216667},
    {113.9, 53.698333, 0.1035},       {115.7, 53.053833, 1.67},
    {116.8, 52.8336, 2.767833},       {117.1, 53.15516666, 0.5311666},
    {117.4, 53.0306666, 0.483166667}, {117.6, 52.6125, 0.4765},
};

constexpr uint32_t dme_station_capacity = 200;
constexpr int32_t dme_no_station = -99;

// Room for the rows HLD can look up, as three parallel columns.
struct DmeStationTable {
    double frequency[dme_station_capacity]; // MHz
    double latitude[dme_station_capacity];  // degrees
    double longitude[dme_station_capacity]; // degrees, positive west
};

constexpr int32_t dme_stations_service_id = 5;

// Key events.
constexpr uint32_t dme_n1_event = 0x100FB;
constexpr uint32_t dme_n2_event = 0x100FC; // also sent on HLD

// Constants.
constexpr double dme_pi = 3.14159; // as the readout has always computed it
constexpr double dme_earth_radius_nm = 3440.0;
constexpr double dme_latitude_units = 40007000.0;         // token 71 units per 360 degrees
constexpr double dme_longitude_units = 281474976710656.0; // token 72 units per turn, 2^48
constexpr uint32_t dme_speed_interval = 17;               // calls between two estimates
// The held speed is the distance change per estimate (one a second at 18
// updates a second) times these, in this order; the time divides by the speed
// times another factor.
constexpr double dme_seconds_per_hour = 3600.0;
constexpr double dme_speed_first_factor = 0.868975596269;
constexpr double dme_speed_second_factor = 1.1517857;
constexpr double dme_time_speed_factor = 1.152;

// State.
double dme_hold_frequency = 50.0; // MHz; matches no station
DmeStationTable dme_stations = {};
uint32_t dme_station_count = 0;
double dme_hold_distance = 0.0;     // nautical miles
double dme_hold_speed = 0.0;        // knots
double dme_previous_distance = 0.0; // nautical miles, at the last speed estimate
uint32_t dme_speed_counter = 0;

// Simulator values, read only right after a lookup.
ModuleVar dme_receiver1_frequency = {.token = 24};
ModuleVar dme_receiver2_frequency = {.token = 27};
ModuleVar dme_aircraft_latitude = {.token = 71};
ModuleVar dme_aircraft_longitude = {.token = 72};

// Callbacks.

// 1.0 when the row was stored; 0.0 once the table is full, which leaves the
// table as it was rather than writing past its end.
double dme_add_station(double frequency, double latitude, double longitude) {
    if (dme_station_count >= dme_station_capacity) {
        return 0.0;
    }
    dme_stations.frequency[dme_station_count] = frequency;
    dme_stations.latitude[dme_station_count] = latitude;
    dme_stations.longitude[dme_station_count] = longitude;
    ++dme_station_count;
    return 1.0;
}

// The first row whose frequency is exactly `frequency`, or -99.
int32_t dme_find_station(double frequency) {
    for (uint32_t row = 0; row < dme_station_count; ++row) {
        if (dme_stations.frequency[row] == frequency) {
            return static_cast<int32_t>(row);
        }
    }
    return dme_no_station;
}

// Appends the station table on every service id 5; ignores the others.
void KAV_CALLBACK dme_gauge_callback(GaugeHeader*, int32_t service_id, uint32_t) {
    if (service_id != dme_stations_service_id) {
        return;
    }
    for (const DmeStation& station : dme_station_rows) {
        dme_add_station(station.frequency, station.latitude, station.longitude);
    }
}

// MHz from a receiver's binary-coded decimal frequency. Summed in this order
// so that every table frequency comes out as the table's own double.
double dme_frequency_mhz(uint32_t bcd) {
    return (100 + 10 * bcd_digit(bcd, 3) + bcd_digit(bcd, 2)) + bcd_digit(bcd, 1) / 10.0 +
           bcd_digit(bcd, 0) / 100.0;
}

// The displays are dark with the avionics off and with the selector at OFF.
bool dme_displays_dark() {
    return !avionics_powered() || dme_mode == dme_modes::off;
}

double square(double value) {
    return value * value;
}

// Great-circle distance in nautical miles from the aircraft to station `row`.
double dme_station_distance(int32_t row) {
    double station_latitude = dme_stations.latitude[row];
    double station_longitude = dme_stations.longitude[row];
    lookup_variable(dme_aircraft_latitude);
    double aircraft_latitude = number(dme_aircraft_latitude) / dme_latitude_units * 360.0;
    lookup_variable(dme_aircraft_longitude);
    double aircraft_longitude = number(dme_aircraft_longitude) / dme_longitude_units * -360.0;
    double latitude_change = station_latitude - aircraft_latitude;
    double longitude_change = station_longitude - aircraft_longitude;
    double p = square(std::sin(latitude_change * dme_pi / 360));
    double q =
        std::cos(aircraft_latitude * dme_pi / 180) * std::cos(station_latitude * dme_pi / 180);
    double r = square(std::sin(longitude_change * dme_pi / 360));
    double h = q * r + p;
    // h is 1 - cos of the central angle over 2; rounding can take it just outside
    // [0, 1] (near a station's antipode), where a square root below is undefined.
    if (h < 0.0) {
        h = 0.0;
    }
    if (h > 1.0) {
        h = 1.0;
    }
    double central_angle = 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
    return dme_earth_radius_nm * central_angle;
}

// 0.0; writes the distance: N1/N2 "NN.T" from the receiver's reading (tenths
// truncated, "----" without a reading), HLD "%04.1f" to the held station ("---"
// without one).
double KAV_CALLBACK dme_distance_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (dme_displays_dark()) {
        clear_text(string);
        return 0.0;
    }
    if (dme_mode == dme_modes::hold) {
        int32_t row = dme_find_station(dme_hold_frequency);
        if (row == dme_no_station) {
            write_text(string, "---");
            return 0.0;
        }
        double distance = dme_station_distance(row);
        // A position the simulator cannot give (not finite) is no reading.
        if (!std::isfinite(distance)) {
            write_text(string, "---");
            return 0.0;
        }
        dme_hold_distance = distance;
        write_text(string, "%04.1f", dme_hold_distance);
        return 0.0;
    }
    double distance = number(string.variables[dme_mode == dme_modes::n2 ? 1 : 0]);
    if (distance < 0) {
        write_text(string, "----");
        return 0.0;
    }
    int32_t miles = truncate_to_int32(distance);
    int32_t tenths = truncate_to_int32(distance * 10 - miles * 10.0);
    write_text(string, miles < 10 ? "0%d.%d" : "%d.%d", miles, tenths);
    return 0.0;
}

// 0.0; writes the ground speed in whole knots, at least three digits: N1/N2
// from the receiver's reading ("---" without one), HLD from the held
// distance's change, estimated on every 18th call.
double KAV_CALLBACK dme_speed_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (dme_displays_dark()) {
        clear_text(string);
        return 0.0;
    }
    if (dme_mode == dme_modes::hold) {
        if (dme_speed_counter < dme_speed_interval) {
            ++dme_speed_counter;
        } else {
            dme_hold_speed = std::fabs(dme_hold_distance - dme_previous_distance) *
                             dme_seconds_per_hour * dme_speed_first_factor *
                             dme_speed_second_factor;
            dme_previous_distance = dme_hold_distance;
            dme_speed_counter = 0;
        }
        write_text(string, "%03d", truncate_to_int32(dme_hold_speed));
        return 0.0;
    }
    double speed = number(string.variables[dme_mode == dme_modes::n2 ? 1 : 0]);
    if (speed < 0) {
        write_text(string, "---");
        return 0.0;
    }
    int32_t knots = truncate_to_int32(speed);
    write_text(string, knots < 10 ? "00%d" : knots < 100 ? "0%d" : "%d", knots);
    return 0.0;
}

// 0.0; writes the time to the station in whole minutes, two digits at least:
// N1/N2 the simulator's reading up to 99 ("--" without one), HLD from the held
// distance and speed ("--" while the speed gives no finite time).
double KAV_CALLBACK dme_time_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    if (dme_displays_dark()) {
        clear_text(string);
        return 0.0;
    }
    if (dme_mode == dme_modes::hold) {
        double minutes = dme_hold_distance / (dme_hold_speed * dme_time_speed_factor / 60.0);
        if (!std::isfinite(minutes)) {
            write_text(string, "--");
            return 0.0;
        }
        write_text(string, "%02.0f", minutes);
        return 0.0;
    }
    double time = number(string.variables[0]);
    if (time < 0) {
        write_text(string, "--");
        return 0.0;
    }
    int32_t minutes = truncate_to_int32(time);
    if (minutes > 99) {
        minutes = 99;
    }
    write_text(string, minutes < 10 ? "0%d" : "%d", minutes);
    return 0.0;
}

// Selector image 0 to 3: the mode, or 0 (knob at OFF) with the avionics off.
double KAV_CALLBACK dme_mode_icon(Element*) {
    return avionics_powered() ? dme_mode : 0.0;
}

// The selector to OFF, without an event.
void select_off() {
    dme_mode = dme_modes::off;
}

// The selector to N1 or N2, and its event.
template <uint32_t mode, uint32_t event_id> void select_receiver() {
    dme_mode = mode;
    send_event(event_id, 0);
}

// The selector to HLD and the N2 event, holding the frequency of receiver 1
// when leaving N1, of receiver 2 otherwise.
void select_hold() {
    ModuleVar& receiver =
        dme_mode == dme_modes::n1 ? dme_receiver1_frequency : dme_receiver2_frequency;
    lookup_variable(receiver);
    dme_hold_frequency = dme_frequency_mhz(integer(receiver));
    dme_mode = dme_modes::hold;
    send_event(dme_n2_event, 0);
}

constexpr MouseCallback dme_click_off = on_click<select_off>;
constexpr MouseCallback dme_click_n1 = on_click<select_receiver<dme_modes::n1, dme_n1_event>>;
constexpr MouseCallback dme_click_n2 = on_click<select_receiver<dme_modes::n2, dme_n2_event>>;
constexpr MouseCallback dme_click_hold = on_click<select_hold>;

// Elements, leaf first: the readouts, each with its N1 and N2 tokens
// (the time has only N1's), over the selector.
constexpr int32_t dme_text_height = 50;

StringElement dme_distance = string_element(dme_header, nullptr, {25, 30}, {80, dme_text_height}, 4,
                                            {31, 35}, dme_distance_text);
StringElement dme_speed = string_element(dme_header, element_list<dme_distance>, {160, 30},
                                         {60, dme_text_height}, 3, {32, 36}, dme_speed_text);
StringElement dme_time =
    string_element(dme_header, element_list<dme_speed>, {270, 30}, {40, dme_text_height}, 2,
                   {374, unread_token}, dme_time_text);
IconElement dme_selector = icon_element(dme_header, element_list<dme_time>, dme_selector_bitmap,
                                        {0, 0}, 0, 4, dme_mode_icon, image_flags::text_window);
StaticElement dme_background =
    background_element(dme_header, element_list<dme_selector>, dme_background_bitmap);

// Mouse list: one rectangle per selector position.
constexpr uint32_t dme_tooltip = 0xAB5B;
constexpr MouseRect dme_controls[] = {
    mouse_callback(136, 128, 45, 18, cursor::hand, click::left_single, dme_click_off),
    mouse_callback(136, 105, 45, 18, cursor::hand, click::left_single, dme_click_n1),
    mouse_callback(220, 105, 45, 18, cursor::hand, click::left_single, dme_click_n2),
    mouse_callback(185, 90, 45, 18, cursor::hand, click::left_single, dme_click_hold),
};
auto dme_mouse = controls_mouse(dme_tooltip, dme_controls);

} // namespace

GaugeHeader dme_header = gauge_header<dme_header>("KAVDME", element_list<dme_background>,
                                                  dme_mouse.data(), dme_gauge_callback);

} // namespace kav
