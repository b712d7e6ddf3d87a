// What a shared library file says about its links to the world, read from the
// file itself without loading it (through the host's ELF reader, elf_file.h):
// the symbols it exports and imports, the libraries it needs, how its segments
// may be used, where its sections lie, and what the host's loader checks find
// in it.
#pragma once

#include "bench/validate/image_map.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

struct ElfSymbol {
    std::string name;
    bool defined = false;  // exported by this file; otherwise imported
    bool function = false; // code; otherwise data (or untyped)
    bool weak = false;
    bool writable = false; // defined in a section the program may write
    uint64_t size = 0;
    uint64_t address = 0; // the file's virtual address of a defined symbol
};

struct ElfImage {
    bool shared_library = false; // an x86-64 ELF shared object
    std::vector<ElfSymbol> dynamic_symbols;
    std::vector<std::string> needed; // libraries, in the order the file lists them
    bool text_relocations = false;   // the loader must write into code to relocate it
    bool executable_stack = false;
    bool writable_code = false; // a loadable segment both writable and executable
    // The allocated sections; writable: the writable segments but the parts
    // the loader makes read-only once it has relocated them (RELRO).
    ImageMap map;
    // Why the host's loader checks refuse it (elf_loader_checks.h); empty
    // when they do not.
    std::string loader_fault;
};

// Reads the ELF file at `path`. Throws BenchError naming the file and the
// fault for a file that cannot be read or is not a well-formed 64-bit
// little-endian ELF file.
ElfImage read_elf_image(const std::filesystem::path& path);

} // namespace kav::bench
