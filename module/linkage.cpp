// The module's exported records and the library entry.
#include "model/module_exports.h"
#include "model/record_layout.h"
#include "module/gauge_table.h"

namespace kav {
namespace {

void KAV_CALLBACK module_init() {}
void KAV_CALLBACK module_deinit() {}

} // namespace
} // namespace kav

// Loaded, unloaded, a thread attached or detached: nothing to do, and nothing
// that can fail.
#if defined(_WIN32)
extern "C" int KAV_CALLBACK DllMain(void*, uint32_t, void*) {
    return 1;
}
#else
[[gnu::constructor, gnu::destructor]] static void library_entry() {}
#endif

extern "C" {

// Filled by the host: entry 0x0F receives its panel services.
kav::ImportEntry ImportTable[] = {
    {.id = kav::panel_services_id, .services = nullptr},
    {.id = 0, .services = nullptr},
};

const kav::ModuleLinkage Linkage = {
    .module_id = kav::module_id,
    .module_init = kav::module_init,
    .module_deinit = kav::module_deinit,
    .flags = 0,
    .priority = 0,
    .version = kav::module_version,
    .gauge_table =
        {
            &kav::airspeed_header,
            &kav::altimeter_header,
            &kav::egt_oat_header,
            &kav::amp_volt_header,
            &kav::fuel_header,
            &kav::fuel_flow_header,
            &kav::fuel_press_cht_header,
            &kav::oil_header,
            &kav::rpm_header,
            &kav::vsi_header,
            &kav::g_meter_header,
            &kav::nav2_header,
            &kav::attitude_header,
            &kav::switches_header,
            &kav::audio_header,
            &kav::nav1_header,
            &kav::xpndr_header,
            &kav::uhf_header,
            &kav::comm1_header,
            &kav::gps_header,
            &kav::gps_nav_header,
            &kav::dme_header,
            &kav::compass_annunciator_header,
            &kav::turn_header,
            &kav::obs_header,
            &kav::flap_selector_header,
            &kav::flap_indicator_header,
            &kav::hsi_header,
            nullptr,
        },
};
}
