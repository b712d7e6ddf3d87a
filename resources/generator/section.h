// Writing the bitmaps as the resource section that travels inside KAV.gau.
#pragma once

#include "resources/generator/artwork.h"

#include <filesystem>

namespace kav::artwork {

// Writes every bitmap with its catalogue role in the layout of
// bench/host/resource_format.h, its pixels deflated. An 8-bit bitmap must already hold at most 256
// colours. Throws ArtworkError when the file cannot be written.
void write_section(const std::filesystem::path& file, const Artwork& artwork);

} // namespace kav::artwork
