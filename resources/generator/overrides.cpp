/*
 * Turns PNG files named after catalogue ids into bitmaps that stand in for drawn ones.
 * read_overrides picks the matching files and sorts them, then passes each to load, which checks
 * the raw header against the catalogue entry before cairo decodes the pixels. The order matters:
 * cairo converts what it reads to 32-bit pixels, so the file's own depth and colour type can only
 * be judged from the header. A fault in a matching file throws and ends the whole read, while a
 * colour reduction only adds a warning.
 */
#include "resources/generator/overrides.h"

#include "resources/generator/palette.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <fstream>

namespace kav::artwork {
namespace {

// What a PNG file's header says.
struct PngHeader {
    uint32_t width;
    uint32_t height;
    // Bits per channel, or per palette index when the PNG is indexed.
    int bit_depth;
    int colour_type; // 0 grey, 2 RGB, 3 indexed, 4 grey and alpha, 6 RGB and alpha
};

// PNG stores integers with the high byte first: 00 00 01 2C gives 256 + 44 = 300. Each byte is
// widened before its shift, since a plain byte would be promoted to signed int and 0x80 << 24 does
// not fit there.
uint32_t big_endian(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

PngHeader read_header(const std::filesystem::path& file) {
    constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Covers the signature (8 bytes), the IHDR chunk's length and name (4 each) and its 13 bytes
    // of data. Width therefore starts at 16, height at 20, and depth and colour type are bytes 24
    // and 25.
    std::array<unsigned char, 29> bytes{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    // A file that cannot be opened or is too short also ends here, because gcount then falls below
    // 29.
    if (in.gcount() != std::streamsize(bytes.size()) ||
        !std::equal(signature.begin(), signature.end(), bytes.begin()) ||
        std::string_view(reinterpret_cast<const char*>(&bytes[12]), 4) != "IHDR") {
        throw ArtworkError(file.string() + ": not a PNG file");
    }
    return {big_endian(&bytes[16]), big_endian(&bytes[20]), bytes[24], bytes[25]};
}

// Returns the rest of a sentence that load puts after the file name, or an empty string when the
// format is acceptable.
std::string depth_fault(const PngHeader& png, uint32_t bits_per_pixel) {
    if (png.colour_type == 4 || png.colour_type == 6) {
        return "has an alpha channel; bitmaps have none";
    }
    if (bits_per_pixel == 24) {
        if (png.colour_type != 2 || png.bit_depth != 8) {
            return "is not an RGB PNG of 8 bits per channel, as a 24-bit bitmap must be";
        }
    } else if (png.colour_type == 2 ? png.bit_depth != 8 : png.bit_depth > 8) {
        // RGB must have exactly 8 bits here, while grey and indexed files may have fewer, such as
        // 1 or 4.
        return "has more than 8 bits per channel";
    }
    return {};
}

bench::Bitmap load(const std::filesystem::path& file, const CatalogueEntry& entry,
                   std::vector<std::string>& warnings) {
    const std::string name = file.string() + ": ";
    PngHeader png = read_header(file);
    // The copy loops below run to the entry's size, so this check also keeps them within the
    // decoded surface.
    if (png.width != uint32_t(entry.width) || png.height != uint32_t(entry.height)) {
        throw ArtworkError(name + "is " + std::to_string(png.width) + " x " +
                           std::to_string(png.height) + "; bitmap " + std::to_string(entry.id) +
                           " (" + entry.role + ") is " + std::to_string(entry.width) + " x " +
                           std::to_string(entry.height));
    }
    if (std::string fault = depth_fault(png, entry.bits_per_pixel); !fault.empty()) {
        throw ArtworkError(name + fault + " (bitmap " + std::to_string(entry.id) + " has " +
                           std::to_string(entry.bits_per_pixel) + " bits per pixel)");
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string message = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        throw ArtworkError(name + "cannot be read: " + message);
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    bench::Bitmap bitmap{.id = entry.id,
                         .width = entry.width,
                         .height = entry.height,
                         .bits_per_pixel = entry.bits_per_pixel,
                         .pixels = {}};
    // Pixels are copied out before the surface is destroyed, as the data belongs to it. Rows are
    // found by stride, which may exceed width * 4, and the mask drops the top byte, which this
    // format leaves unused.
    if (format == CAIRO_FORMAT_RGB24) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        bitmap.pixels.reserve(std::size_t(entry.width) * std::size_t(entry.height));
        for (int32_t y = 0; y < entry.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
            for (int32_t x = 0; x < entry.width; ++x) {
                bitmap.pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
    }
    cairo_surface_destroy(surface);
    // An indexed, grey or RGB file with a tRNS chunk passes depth_fault, but cairo decodes it to a
    // format with alpha, so it is caught here. The surface is already released when this throws.
    if (format != CAIRO_FORMAT_RGB24) {
        throw ArtworkError(name + "has transparent pixels; bitmaps have none");
    }
    // Grey and indexed files of up to 8 bits cannot exceed 256 colours, so only RGB ones are
    // counted.
    if (entry.bits_per_pixel == 8 && png.colour_type == 2) {
        if (const std::size_t colours = colour_count(bitmap.pixels, bitmap.pixels.size());
            colours > 256) {
            bitmap.pixels = reduce_to_palette(bitmap.pixels);
            warnings.push_back(name + "holds " + std::to_string(colours) +
                               " colours; reduced to 256 (pure black kept), as bitmap " +
                               std::to_string(entry.id) + " has 8 bits per pixel");
        }
    }
    return bitmap;
}

} // namespace

Overrides read_overrides(const std::filesystem::path& folder, const Catalogue& catalogue) {
    Overrides overrides;
    if (!std::filesystem::is_directory(folder)) {
        return overrides;
    }
    std::vector<std::pair<std::filesystem::path, const CatalogueEntry*>> files;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::string extension = item.path().extension().string();
        // The unsigned char parameter matters: tolower is undefined for negative values other than
        // EOF.
        std::ranges::transform(extension, extension.begin(),
                               [](unsigned char c) { return std::tolower(c); });
        const std::string stem = item.path().stem().string();
        int32_t id = 0;
        // Parsing stops at the first non-digit, so "12a" leaves end short of the stem's end. "012"
        // parses fully as 12 but fails the comparison with "12". A number too large for int32_t
        // sets error.
        auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), id);
        // The id exactly as the catalogue writes it: no sign, no leading zero.
        const bool named = extension == ".png" && error == std::errc() &&
                           end == stem.data() + stem.size() && std::to_string(id) == stem;
        if (const CatalogueEntry* entry = named ? catalogue.find(id) : nullptr) {
            files.emplace_back(item.path(), entry);
        }
    }
    // Directory iteration has no specified order. Sorting by path fixes the order of bitmaps and
    // warnings, and which faulty file is reported first.
    std::ranges::sort(files);
    for (const auto& [file, entry] : files) {
        overrides.bitmaps.push_back(load(file, *entry, overrides.warnings));
    }
    return overrides;
}

} // namespace kav::artwork
