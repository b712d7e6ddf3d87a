#include "bench/host/error.h"
#include "bench/host/platform.h"

#include <dlfcn.h>

#include <string>

namespace kav::bench {

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path) {
    // A path without a slash would make dlopen search the library path.
    const std::filesystem::path load_path = path.has_parent_path() ? path : "./" / path;
    handle_ = dlopen(load_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* message = dlerror();
        throw BenchError("cannot load module " + path.string() + ": " +
                         (message != nullptr ? message : "unknown loader error"));
    }
}

LoadedLibrary::~LoadedLibrary() {
    dlclose(handle_);
}

void* LoadedLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

std::filesystem::path program_directory() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace kav::bench
