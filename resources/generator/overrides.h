// An artist's replacements for drawn bitmaps: resources/overrides/ID.png.
#pragma once

#include "bench/host/bitmap.h"
#include "resources/generator/catalogue.h"

#include <filesystem>
#include <vector>

namespace kav::artwork {

// Every ID.png of the folder (none when the folder does not exist), each
// checked against the catalogue entry of its id: the same width and height;
// for a 24-bit bitmap an RGB PNG of 8 bits per channel; for an 8-bit bitmap an
// indexed or grey PNG of at most 8 bits, or an RGB one holding at most 256
// colours (as `kavbench bitmaps` writes them); never an alpha channel or a
// transparent palette entry. Files that are not PNG files are left alone.
// Throws ArtworkError naming the file and the fault.
std::vector<bench::Bitmap> read_overrides(const std::filesystem::path& folder,
                                          const Catalogue& catalogue);

} // namespace kav::artwork
