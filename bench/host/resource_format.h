// The bitmap resources that travel inside KAV.gau: one section of the library
// file, never loaded into memory by the dynamic loader, written by the artwork
// generator and read by the host through the file's section headers.
//
// Layout, all numbers 32-bit little-endian:
//   header     magic "KAVBMP02", bitmap count, 0
//   directory  one ResourceEntry per bitmap, in rising id order
//   then the role texts (UTF-8, no terminator) and the pixel data, at the
//   offsets the entries give from the start of the section.
// Pixels, rows from the top, no padding: 24 bits per pixel is three bytes
// R, G, B per pixel; 8 bits per pixel is a palette of 256 entries of R, G, B,
// then one palette index per pixel. Each bitmap's pixels are stored deflated,
// as one zlib stream of pixels_size bytes that inflates to exactly
// pixel_data_size bytes: the section is a twelfth of its plain size, and
// inflating costs less than reading the plain pixels from disk would.
#pragma once

#include <cstdint>
#include <string_view>

namespace kav::bench {

inline constexpr std::string_view resource_section_name = ".kav_bitmaps";
inline constexpr std::string_view resource_magic = "KAVBMP02";
inline constexpr uint32_t palette_entries = 256;

struct ResourceHeader {
    char magic[8];
    uint32_t count;
    uint32_t reserved;
};

struct ResourceEntry {
    int32_t id;
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel; // 8 or 24
    uint32_t role_offset;
    uint32_t role_size;
    uint32_t pixels_offset;
    uint32_t pixels_size; // deflated
};

static_assert(sizeof(ResourceHeader) == 16);
static_assert(sizeof(ResourceEntry) == 32);

// Bytes of pixel data an entry of this size and depth inflates to.
constexpr uint64_t pixel_data_size(uint32_t width, uint32_t height, uint32_t bits_per_pixel) {
    uint64_t pixels = uint64_t{width} * height;
    return bits_per_pixel == 24 ? pixels * 3 : palette_entries * 3 + pixels;
}

} // namespace kav::bench
