#include "bench/host/error.h"
#include "bench/host/platform.h"

#include <dlfcn.h>
#include <elf.h>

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

std::filesystem::path program_path() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

} // namespace kav::bench
