#include "bench/host/elf_loader_checks.h"
#include "bench/host/error.h"
#include "bench/host/mapped_file.h"
#include "bench/host/platform.h"

#include <dlfcn.h>

#include <string>

namespace kav::bench {
namespace {

// The dynamic loader trusts a library's file: it maps its segments straight
// from it (faulting on the first page past a truncated file's end) and reads
// its dynamic section, symbols, strings and relocations where they say they
// are. So a file is checked before it is handed over (elf_loader_checks.h).
void check_library_file(const std::filesystem::path& path) {
    const std::string where = "cannot load module " + path.string();
    const MappedFile file(path, where);
    check_loadable(ElfFile(file.bytes(), where));
}

} // namespace

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path) {
    check_library_file(path);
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

std::filesystem::path program_path() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

} // namespace kav::bench
