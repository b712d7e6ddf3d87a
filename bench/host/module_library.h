// A loaded KAV.gau: the library, the two records it exports, and its bitmaps.
#pragma once

#include "bench/host/platform.h"
#include "model/gauge_header.h"

#if defined(_WIN32)
#include "bench/host/resource_bitmaps.h"
#else
#include "bench/host/module_bitmaps.h"
#endif

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// Where the bitmaps of a loaded library come from: the resource section of the
// library file on Linux, its bitmap resources on Windows.
#if defined(_WIN32)
using LibraryBitmaps = ResourceBitmaps;
#else
using LibraryBitmaps = ModuleBitmaps;
#endif

class ModuleLibrary {
  public:
    // Loads the library and checks what a host relies on before it calls the
    // module: Linkage with module id 0x13 and version 0x900, a gauge table of
    // headers as gauge_table_fault checks them (names, versions, routines),
    // ImportTable with its 0x0F entry, and both module routines. Then reads
    // the directory of its bitmaps. Throws BenchError naming the path and the
    // fault.
    explicit ModuleLibrary(const std::filesystem::path& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const ModuleLinkage& linkage() const { return *linkage_; }

    // The gauge table, in table order, without its null end.
    std::span<GaugeHeader* const> gauges() const { return gauges_; }

    // The import table entry that receives the host's services.
    ImportEntry& services_entry() const { return *services_entry_; }

    // The bitmaps the library carries (none for a file without them), shared
    // by every panel and gauge instance over this library.
    const LibraryBitmaps& bitmaps() const { return *bitmaps_; }

    // What the host passes to every install routine of this library's gauges:
    // the module handle on 32-bit Windows, where a 32-bit value holds it; a
    // number standing for the library's bitmaps elsewhere.
    uint32_t resource_handle() const { return resource_handle_; }

    // The gauge table's names, in table order.
    std::vector<std::string> gauge_names() const;

    // The header named exactly `name`. Throws BenchError listing the valid
    // names when there is none.
    GaugeHeader& find_gauge(std::string_view name) const;

    // Puts the library's writable memory back as it stood once loaded: the
    // module's variables as it declares them, as a fresh load of it would
    // have them, without loading it again. Throws BenchError while a panel
    // drives the library.
    void restore_loaded_state();

  private:
    std::filesystem::path path_;
    LoadedLibrary library_;
    const ModuleLinkage* linkage_ = nullptr;
    std::span<GaugeHeader* const> gauges_;
    ImportEntry* services_entry_ = nullptr;
    uint32_t resource_handle_ = 0;
    std::unique_ptr<LibraryBitmaps> bitmaps_;
    std::vector<std::span<std::byte>> writable_;
    std::vector<std::byte> loaded_state_; // the writable memory's bytes once loaded, in order
};

} // namespace kav::bench
