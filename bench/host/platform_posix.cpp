#include "bench/host/error.h"
#include "bench/host/platform.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// The dynamic loader maps a library's segments straight from the file and
// faults (SIGBUS) on the first page past a truncated file's end, so a file is
// checked before it is handed over: an x86-64 ELF shared library whose program
// headers and loadable segments all lie within the file.
void check_loadable(const std::filesystem::path& path) {
    auto fail = [&](const std::string& fault) -> void {
        throw BenchError("cannot load module " + path.string() + ": " + fault);
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        fail(std::filesystem::exists(path, error) ? "not a regular file"
                                                  : "No such file or directory");
    }
    const uint64_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) {
        fail("cannot be read");
    }
    Elf64_Ehdr header{};
    if (size < sizeof header || !file.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        fail("not an ELF file");
    }
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_machine != EM_X86_64 || header.e_type != ET_DYN) {
        fail("not an x86-64 shared library");
    }
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > size ||
        uint64_t{header.e_phnum} * sizeof(Elf64_Phdr) > size - header.e_phoff) {
        fail("its program headers lie outside the file");
    }
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    file.seekg(static_cast<std::streamoff>(header.e_phoff));
    if (!file.read(reinterpret_cast<char*>(segments.data()),
                   static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)))) {
        fail("its program headers cannot be read");
    }
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type == PT_LOAD &&
            (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)) {
            fail("truncated: a loadable segment runs past the end of the file (" +
                 std::to_string(size) + " bytes)");
        }
    }
}

} // namespace

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path) {
    check_loadable(path);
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
