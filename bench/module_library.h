// A loaded KAV.gau: the library handle and the two records it exports.
#pragma once

#include "model/gauge_header.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

class ModuleLibrary {
  public:
    // Loads the library and finds Linkage, ImportTable and its 0x0F entry.
    // Throws BenchError naming the path and the loader's message on failure.
    explicit ModuleLibrary(const std::filesystem::path& path);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const ModuleLinkage& linkage() const { return *linkage_; }

    // The import table entry that receives the host's services.
    ImportEntry& services_entry() const { return *services_entry_; }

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
};

} // namespace kav::bench
