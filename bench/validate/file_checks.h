// The parts of the battery that read the library's file, in the format of the
// platform the bench runs on: ELF on Linux (file_checks_elf.cpp), PE on
// Windows (file_checks_pe.cpp).
#pragma once

#include "bench/validate/check.h"
#include "bench/validate/image_map.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kav::bench {

// Where the loader lays the file's sections out, and where Linkage lies among
// them, in the file's numbering of addresses; none when the file exports no
// Linkage.
struct LoadedLayout {
    ImageMap map;
    uint64_t linkage_address = 0;
};
std::optional<LoadedLayout> read_loaded_layout(const std::filesystem::path& module);

// The bitmaps as the file carries them, against those the loader lists
// (`listed`): PE's bitmap resources, each by number and within the file; the
// bitmaps of an ELF file are a section the loader never maps, which the
// bench reads from the file itself, so there is nothing to compare.
void check_bitmap_file(const std::filesystem::path& module, const std::vector<int32_t>& listed,
                       CheckReport& report);

} // namespace kav::bench
