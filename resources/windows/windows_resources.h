// The bitmaps as Windows bitmap resources: one device-independent bitmap file
// per id and the resource script that names them, for the Windows builds of
// KAV.gau to compile with windres.
#pragma once

#include "bench/host/module_bitmaps.h"

#include <filesystem>

namespace kav::artwork {

// Writes DIRECTORY/ID.bmp for every bitmap (8 bits with its palette, or 24
// bits; rows bottom-up, as bitmap resources are stored) and
// DIRECTORY/bitmaps.rc with one line `ID BITMAP "ID.bmp"` each, followed by a
// digest of the file so that the script changes with its pictures. A file whose
// content is already the same is left untouched, so that the Windows builds
// only recompile resources that changed. Throws ArtworkError naming a file that
// cannot be written.
void write_windows_resources(const std::filesystem::path& directory,
                             const bench::ModuleBitmaps& bitmaps);

} // namespace kav::artwork
