/*
 * Packs every bitmap of an artwork into one binary file: a header, a table of fixed-size entries,
 * then a data area with each bitmap's role text followed by its compressed pixels. The table and
 * data are built in memory in a single pass, and the file is opened only once every bitmap has
 * been compressed. A bitmap that cannot be compressed, or a file that cannot be written, ends in
 * an ArtworkError.
 */
#include "resources/generator/section.h"

#include "bench/host/resource_format.h"
#include "resources/generator/indexed_bitmap.h"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace kav::artwork {
namespace {

// Red goes first and the top byte is dropped, so 0x00FF8000 becomes FF 80 00.
void append_rgb(std::vector<char>& bytes, uint32_t colour) {
    bytes.push_back(static_cast<char>(colour >> 16 & 0xFF));
    bytes.push_back(static_cast<char>(colour >> 8 & 0xFF));
    bytes.push_back(static_cast<char>(colour & 0xFF));
}

std::vector<char> pixel_data(const bench::Bitmap& bitmap) {
    std::vector<char> bytes;
    if (bitmap.bits_per_pixel == 24) {
        bytes.reserve(bitmap.pixels.size() * 3);
        for (uint32_t pixel : bitmap.pixels) {
            append_rgb(bytes, pixel);
        }
        return bytes;
    }
    // Any depth other than 24 is stored as the palette, three bytes a colour, with the indices
    // directly behind it and no length written between them.
    const IndexedBitmap indexed = index_colours(bitmap);
    for (uint32_t colour : indexed.palette) {
        append_rgb(bytes, colour);
    }
    bytes.insert(bytes.end(), indexed.indices.begin(), indexed.indices.end());
    return bytes;
}

// The pixel data as one zlib stream, packed as tightly as zlib can: the
// section is written once per build and read on every load.
std::vector<char> deflated(const std::vector<char>& bytes, int32_t id) {
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 then
    // overwrites size with the length really used, which the resize below relies on.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<char> packed(size);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw ArtworkError("bitmap " + std::to_string(id) + " cannot be deflated");
    }
    packed.resize(size);
    return packed;
}

} // namespace

void write_section(const std::filesystem::path& file, const Artwork& artwork) {
    const auto& bitmaps = artwork.bitmaps();
    std::vector<bench::ResourceEntry> entries;
    std::vector<char> data;
    // Offsets count from the start of the file. With 100 bytes already in data and a role of 7,
    // the role lies at start + 100 and its pixels at start + 107.
    const std::size_t start =
        sizeof(bench::ResourceHeader) + bitmaps.size() * sizeof(bench::ResourceEntry);
    for (const auto& [id, bitmap] : bitmaps) {
        const std::string& role = artwork.catalogue().find(id)->role;
        bench::ResourceEntry entry{.id = id,
                                   .width = uint32_t(bitmap.width),
                                   .height = uint32_t(bitmap.height),
                                   .bits_per_pixel = bitmap.bits_per_pixel,
                                   .role_offset = uint32_t(start + data.size()),
                                   .role_size = uint32_t(role.size()),
                                   .pixels_offset = 0,
                                   .pixels_size = 0};
        data.insert(data.end(), role.begin(), role.end());
        std::vector<char> pixels = deflated(pixel_data(bitmap), id);
        entry.pixels_offset = uint32_t(start + data.size());
        entry.pixels_size = uint32_t(pixels.size());
        data.insert(data.end(), pixels.begin(), pixels.end());
        entries.push_back(entry);
    }
    bench::ResourceHeader header{};
    std::memcpy(header.magic, bench::resource_magic.data(), sizeof header.magic);
    header.count = uint32_t(entries.size());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(entries.data()),
              std::streamsize(entries.size() * sizeof(bench::ResourceEntry)));
    out.write(data.data(), std::streamsize(data.size()));
    // A failed open or write leaves the stream failed, so this one check after flushing covers
    // them all.
    if (!out.flush()) {
        throw ArtworkError(file.string() + ": cannot be written");
    }
}

} // namespace kav::artwork
