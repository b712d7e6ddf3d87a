/*
 * Turns a library path into a checked view of the module's exported records. The constructor
 * resolves both symbols, bounds and checks the gauge and import tables, opens the bitmaps, and
 * last copies the library's writable memory aside. The lookups afterwards read the gauge table in
 * place, so the headers they hand out are the module's own and not copies. restore_loaded_state()
 * writes the saved bytes back, but only while the services entry is null.
 */
#include "bench/host/module_library.h"

#include "bench/host/error.h"
#include "bench/host/gauge_table_checks.h"
#include "bench/host/text.h"
#include "model/module_exports.h"
#include "model/record_layout.h"

#include <optional>

namespace kav::bench {
namespace {

// The gauge table runs until its null reference; a table longer than this is
// taken for one without an end.
constexpr std::size_t longest_gauge_table = 4096;
// Likewise the import table, which needs one entry.
constexpr std::size_t longest_import_table = 256;

// A number for the library's bitmaps where the module handle does not fit the
// 32-bit resource handle; any value but 0 would do.
constexpr uint32_t bitmaps_handle = 0x4B415601;

// The module's variables lie among memory the address sanitizer guards (the
// red zones between an instrumented module's globals): its bytes are copied
// one by one, never through an intercepted copy.
[[gnu::no_sanitize_address]] void copy_unguarded(std::byte* to, const std::byte* from,
                                                 std::size_t size) {
    // The volatile accesses keep the compiler from recognising the loop as a copy and turning it
    // into a memcpy call, which the sanitizer would intercept although this function is exempt.
    volatile std::byte* target = to;
    const volatile std::byte* source = from;
    for (std::size_t index = 0; index < size; ++index) {
        target[index] = source[index];
    }
}

} // namespace

// Each check makes the next one's reads valid: both symbols are non-null before Linkage is read,
// and its id and version match before its gauge table is followed. A throw leaves no object, and
// the members already built, the loaded library among them, are destroyed.
ModuleLibrary::ModuleLibrary(const std::filesystem::path& path) : path_(path), library_(path) {
    auto fail = [&](const std::string& fault) -> void {
        throw BenchError("module " + path.string() + ": " + fault);
    };
    linkage_ = static_cast<const ModuleLinkage*>(library_.symbol(linkage_symbol));
    auto* imports = static_cast<ImportEntry*>(library_.symbol(import_table_symbol));
    if (linkage_ == nullptr || imports == nullptr) {
        fail(std::string("has no ") + (linkage_ == nullptr ? linkage_symbol : import_table_symbol));
    }
    if (linkage_->module_id != module_id) {
        fail("Linkage's module id is " + hex(linkage_->module_id) + ", not " + hex(module_id));
    }
    if (linkage_->version != module_version) {
        fail("Linkage's module version is " + hex(linkage_->version) + ", not " +
             hex(module_version));
    }
    // The limit is tested right after the increment, so index 4096 is never read: a null at index
    // 4095 ends a table of 4095 gauges, while 4096 non-null entries throw.
    std::size_t count = 0;
    while (linkage_->gauge_table[count] != nullptr) {
        if (++count == longest_gauge_table) {
            fail("Linkage's gauge table has no null end within " +
                 std::to_string(longest_gauge_table) + " entries");
        }
    }
    gauges_ = std::span(linkage_->gauge_table, count);
    if (std::optional<std::string> fault = gauge_table_fault(gauges_)) {
        fail(*fault);
    }
    // An id of 0 ends the table, and the search stops at the first panel services entry without
    // looking at those behind it. Index 255 is the last one read; if it holds neither, the
    // constructor throws.
    for (std::size_t index = 0; imports[index].id != 0; ++index) {
        if (imports[index].id == panel_services_id) {
            services_entry_ = &imports[index];
            break;
        }
        if (index + 1 == longest_import_table) {
            fail("ImportTable has no end within " + std::to_string(longest_import_table) +
                 " entries");
        }
    }
    if (services_entry_ == nullptr) {
        fail("ImportTable has no entry 0x0F for the panel services");
    }
    // Every panel calls both.
    if (linkage_->module_init == nullptr || linkage_->module_deinit == nullptr) {
        fail(std::string("Linkage has no module ") +
             (linkage_->module_init == nullptr ? "initialisation" : "de-initialisation") +
             " routine");
    }
#if defined(_WIN32)
    resource_handle_ =
        sizeof(void*) == sizeof(uint32_t)
            ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(library_.native_handle()))
            : bitmaps_handle;
    bitmaps_ = std::make_unique<LibraryBitmaps>(library_.native_handle(), path);
#else
    resource_handle_ = bitmaps_handle;
    bitmaps_ = std::make_unique<LibraryBitmaps>(path);
#endif
    // The copy is taken before a caller can reach the module through this object, so it holds the
    // variables as loading left them.
    writable_ = library_.writable_memory();
    for (std::span<std::byte> memory : writable_) {
        // Growing first and then writing at the old end appends each region: after regions of 16
        // and 8 bytes the second lies at offset 16. data() is asked for after the resize, which
        // may move the buffer.
        loaded_state_.resize(loaded_state_.size() + memory.size());
        copy_unguarded(loaded_state_.data() + loaded_state_.size() - memory.size(), memory.data(),
                       memory.size());
    }
}

void ModuleLibrary::restore_loaded_state() {
    if (services_entry_->services != nullptr) {
        throw BenchError("module " + path_.string() +
                         " is driven by a panel: its state cannot be put back");
    }
    // loaded_state_ holds the regions end to end with no sizes of its own, so writable_ must still
    // have the order and sizes it was saved with.
    const std::byte* saved = loaded_state_.data();
    for (std::span<std::byte> memory : writable_) {
        copy_unguarded(memory.data(), saved, memory.size());
        saved += memory.size();
    }
}

ModuleLibrary::~ModuleLibrary() = default;

std::vector<std::string> ModuleLibrary::gauge_names() const {
    std::vector<std::string> names;
    for (const GaugeHeader* gauge : gauges_) {
        names.emplace_back(gauge->name);
    }
    return names;
}

GaugeHeader& ModuleLibrary::find_gauge(std::string_view name) const {
    for (GaugeHeader* gauge : gauges_) {
        if (name == gauge->name) {
            return *gauge;
        }
    }
    std::string valid;
    for (const std::string& known : gauge_names()) {
        valid += (valid.empty() ? "" : ", ") + known;
    }
    throw BenchError("unknown gauge \"" + std::string(name) + "\"; the module has: " + valid);
}

} // namespace kav::bench
