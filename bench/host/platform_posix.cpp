#include "bench/host/elf_loader_checks.h"
#include "bench/host/error.h"
#include "bench/host/mapped_file.h"
#include "bench/host/platform.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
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

namespace {

// The library whose segments are wanted, and the writable parts of them.
struct WritableSearch {
    const link_map* library;
    std::vector<std::span<std::byte>> memory;
    bool found = false;
};

// Each writable loadable segment, less the part the loader makes read-only
// once it has relocated it (RELRO, whole pages from its start).
int collect_writable(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<WritableSearch*>(data);
    if (info->dlpi_addr != search.library->l_addr ||
        std::strcmp(info->dlpi_name, search.library->l_name) != 0) {
        return 0;
    }
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t relro_start = 0;
    uintptr_t relro_end = 0;
    for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[index];
        if (segment.p_type == PT_GNU_RELRO) {
            relro_start = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
            relro_end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz) & ~(page - 1);
        }
    }
    auto add = [&](uintptr_t start, uintptr_t end) {
        if (end > start) {
            search.memory.emplace_back(reinterpret_cast<std::byte*>(start), end - start);
        }
    };
    for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[index];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) {
            continue;
        }
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const uintptr_t end = start + segment.p_memsz;
        add(start, std::min(end, std::max(start, relro_start)));
        add(std::max(start, relro_end), end);
    }
    search.found = true;
    return 1;
}

} // namespace

std::vector<std::span<std::byte>> LoadedLibrary::writable_memory() const {
    link_map* library = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &library) != 0 || library == nullptr) {
        throw BenchError(std::string("cannot find the library's memory: ") + dlerror());
    }
    WritableSearch search{.library = library, .memory = {}};
    dl_iterate_phdr(collect_writable, &search);
    if (!search.found) {
        throw BenchError("cannot find the library's segments among those loaded");
    }
    return search.memory;
}

std::filesystem::path program_path() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

} // namespace kav::bench
