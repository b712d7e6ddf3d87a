// What a shared library file says about its links to the world, read from the
// file itself without loading it (through the host's ELF reader, elf_file.h):
// the symbols it exports and imports, the libraries it needs, how its segments
// may be used, and what the host's loader checks find in it.
#pragma once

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
};

struct ElfImage {
    bool shared_library = false; // an x86-64 ELF shared object
    std::vector<ElfSymbol> dynamic_symbols;
    std::vector<std::string> needed; // libraries, in the order the file lists them
    bool text_relocations = false;   // the loader must write into code to relocate it
    bool executable_stack = false;
    bool writable_code = false; // a loadable segment both writable and executable
    std::string
        loader_fault; // why the host refuses to load it (check_loadable); empty if it does not
};

// Reads the ELF file at `path`. Throws BenchError naming the file and the
// fault for a file that cannot be read or is not a well-formed 64-bit
// little-endian ELF file.
ElfImage read_elf_image(const std::filesystem::path& path);

} // namespace kav::bench
