// An artist's replacements for drawn bitmaps: resources/overrides/ID.png.
#pragma once

#include "bench/host/bitmap.h"
#include "resources/generator/catalogue.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kav::artwork {

struct Overrides {
    std::vector<bench::Bitmap> bitmaps;
    std::vector<std::string> warnings; // "FILE: WARNING", one line each
};

// Every ID.png of the folder, the extension in any case (none when the folder
// does not exist), each checked against the catalogue entry of its id: the
// same width and height; for a 24-bit bitmap an RGB PNG of 8 bits per channel;
// for an 8-bit bitmap an indexed or grey PNG of at most 8 bits, or an RGB one
// (as `kavbench bitmaps` writes them), reduced with a warning to 256 colours as
// drawn bitmaps are (reduce_to_palette) when it holds more; never an alpha
// channel or a transparent palette entry. Files that are not PNG files, and
// PNG files named after no listed id (which the build names as it configures:
// resources/override_names.cmake), are left alone. Throws ArtworkError naming
// the file and the fault.
Overrides read_overrides(const std::filesystem::path& folder, const Catalogue& catalogue);

} // namespace kav::artwork
