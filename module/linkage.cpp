// The module's exported records and the library entry.
#include "model/gauge_header.h"
#include "module/gauge_table.h"

#include <iterator>

#define KAV_EXPORT [[gnu::visibility("default")]]

namespace kav {
namespace {

void module_init() {}
void module_deinit() {}

// Loaded, unloaded: nothing to do, and nothing that can fail.
[[gnu::constructor, gnu::destructor]] void library_entry() {}

constexpr GaugeHeader* const gauge_table[] = {
    &airspeed_header,
    &altimeter_header,
    &egt_oat_header,
    &amp_volt_header,
    &fuel_header,
    &fuel_flow_header,
    &fuel_press_cht_header,
    &oil_header,
    &rpm_header,
    &vsi_header,
    &g_meter_header,
    &nav2_header,
    &attitude_header,
    &switches_header,
    &audio_header,
    &nav1_header,
    &xpndr_header,
    &uhf_header,
    &comm1_header,
    &gps_header,
    &gps_nav_header,
    &dme_header,
    &compass_annunciator_header,
    &turn_header,
    &obs_header,
    &flap_selector_header,
    &flap_indicator_header,
    &hsi_header,
    nullptr,
};

// The 28 gauges, then the null reference that ends the table.
static_assert(std::size(gauge_table) == 28 + 1);
static_assert(gauge_table[std::size(gauge_table) - 1] == nullptr);

} // namespace
} // namespace kav

extern "C" {

// Filled by the host: entry 0x0F receives its panel services.
KAV_EXPORT kav::ImportEntry ImportTable[] = {
    {.id = kav::panel_services_id, .services = nullptr},
    {.id = 0, .services = nullptr},
};

KAV_EXPORT extern const kav::ModuleLinkage Linkage;
const kav::ModuleLinkage Linkage = {
    .module_id = 0x13,
    .module_init = kav::module_init,
    .module_deinit = kav::module_deinit,
    .flags = 0,
    .priority = 0,
    .version = 0x900,
    .gauges = kav::gauge_table,
};
}
