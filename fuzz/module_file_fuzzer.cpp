// A library file as the host reads it before and beside the platform's
// loader: the ELF reader's file and program headers, the loader checks on the
// dynamic section and what it leads to, the section headers, and the bitmap
// directory of the resource section. A corrupt file must be refused with a
// BenchError; any other exception, a crash or a sanitizer's report is a
// finding.
//
// The seeds are small libraries built to reach every table the checks walk:
//   cc -shared -fPIC -O1 -Wl,-z,max-page-size=16 -Wl,-z,noseparate-code ...
//   tiny.so           -nostdlib -Wl,--hash-style=both (two exported records)
//   tiny-bitmaps.so   the same with bitmaps.section added as .kav_bitmaps
//   tiny-versioned.so -nostdlib with a version script (version definitions)
//   libc-imports.so   -Wl,--hash-style=gnu, importing from the C library
//                     (needed versions, PLT and relative relocations)
//   sysv-relr.so      -Wl,--hash-style=sysv -Wl,-z,pack-relative-relocs
// each stripped; bitmaps.section is a bitmap directory of one 2 x 2 bitmap.
#include "bench/host/elf_loader_checks.h"
#include "bench/host/error.h"
#include "bench/host/module_bitmaps.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    try {
        const kav::bench::ElfFile file(bytes, "fuzzed.gau");
        kav::bench::check_loadable(file);
    } catch (const kav::bench::BenchError&) {
    }
    try {
        kav::bench::read_bitmap_directory(bytes, "fuzzed.gau");
    } catch (const kav::bench::BenchError&) {
    }
    return 0;
}
