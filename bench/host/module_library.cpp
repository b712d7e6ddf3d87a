#include "bench/host/module_library.h"

#include "bench/host/error.h"

#include <dlfcn.h>

namespace kav::bench {
namespace {

std::string loader_message() {
    const char* message = dlerror();
    return message != nullptr ? message : "unknown loader error";
}

} // namespace

ModuleLibrary::ModuleLibrary(const std::filesystem::path& path) : path_(path) {
    // A path without a slash would make dlopen search the library path.
    const std::filesystem::path load_path = path.has_parent_path() ? path : "./" / path;
    handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw BenchError("cannot load module " + path.string() + ": " + loader_message());
    }
    auto find = [&](const char* symbol) {
        dlerror();
        void* address = dlsym(handle_, symbol);
        if (address == nullptr) {
            std::string message =
                "module " + path.string() + " has no " + symbol + ": " + loader_message();
            dlclose(handle_);
            throw BenchError(message);
        }
        return address;
    };
    linkage_ = static_cast<const ModuleLinkage*>(find("Linkage"));
    auto* imports = static_cast<ImportEntry*>(find("ImportTable"));
    for (ImportEntry* entry = imports; entry->id != 0; ++entry) {
        if (entry->id == panel_services_id) {
            services_entry_ = entry;
            break;
        }
    }
    if (services_entry_ == nullptr) {
        dlclose(handle_);
        throw BenchError("module " + path.string() +
                         ": ImportTable has no entry 0x0F for the panel services");
    }
    try {
        bitmaps_ = std::make_unique<ModuleBitmaps>(path);
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

ModuleLibrary::~ModuleLibrary() {
    dlclose(handle_);
}

std::vector<std::string> ModuleLibrary::gauge_names() const {
    std::vector<std::string> names;
    for (GaugeHeader* const* gauge = linkage_->gauges; *gauge != nullptr; ++gauge) {
        names.emplace_back((*gauge)->name);
    }
    return names;
}

GaugeHeader& ModuleLibrary::find_gauge(std::string_view name) const {
    for (GaugeHeader* const* gauge = linkage_->gauges; *gauge != nullptr; ++gauge) {
        if (name == (*gauge)->name) {
            return **gauge;
        }
    }
    std::string valid;
    for (const std::string& known : gauge_names()) {
        valid += (valid.empty() ? "" : ", ") + known;
    }
    throw BenchError("unknown gauge \"" + std::string(name) + "\"; the module has: " + valid);
}

} // namespace kav::bench
