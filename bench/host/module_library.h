// A loaded KAV.gau: the library handle and the two records it exports.
#pragma once

#include "bench/host/module_bitmaps.h"
#include "model/gauge_header.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

class ModuleLibrary {
  public:
    // Loads the library, finds Linkage, ImportTable and its 0x0F entry, and
    // reads the directory of the bitmaps the file carries. Throws BenchError
    // naming the path and the fault on failure.
    explicit ModuleLibrary(const std::filesystem::path& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const ModuleLinkage& linkage() const { return *linkage_; }

    // The import table entry that receives the host's services.
    ImportEntry& services_entry() const { return *services_entry_; }

    // The bitmaps of the library file (none for a file without a resource
    // section): the resource handle every install routine is given stands for
    // them. Shared by every panel and gauge instance over this library.
    const ModuleBitmaps& bitmaps() const { return *bitmaps_; }

    // The gauge table's names, in table order.
    std::vector<std::string> gauge_names() const;

    // The header named exactly `name`. Throws BenchError listing the valid
    // names when there is none.
    GaugeHeader& find_gauge(std::string_view name) const;

  private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
    const ModuleLinkage* linkage_ = nullptr;
    ImportEntry* services_entry_ = nullptr;
    std::unique_ptr<ModuleBitmaps> bitmaps_;
};

} // namespace kav::bench
