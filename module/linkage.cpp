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
#define KAV_GAUGE_TABLE_ENTRY(header) &kav::header,
    .gauge_table = {KAV_GAUGE_HEADERS(KAV_GAUGE_TABLE_ENTRY) nullptr},
#undef KAV_GAUGE_TABLE_ENTRY
};
}
