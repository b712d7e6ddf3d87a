/*
 * Appends PNG bytes to vectors the caller owns: big-endian numbers, complete chunks and rows of
 * pixels. Nothing here tracks what the vector already holds, so the caller keeps the order of
 * signature and chunks. Scanlines come out uncompressed and must be deflated before they go into a
 * chunk.
 */
#include "bench/encode/png_chunks.h"

#include <zlib.h>

#include <cstddef>

namespace kav::bench {

void append_u32(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

void append_u16(std::vector<unsigned char>& bytes, uint16_t value) {
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    bytes.push_back(static_cast<unsigned char>(value));
}

void append_chunk(std::vector<unsigned char>& file, const char* type,
                  const std::vector<unsigned char>& data) {
    append_u32(file, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so it starts after the length just
    // written.
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    append_u32(file, static_cast<uint32_t>(
                         crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

std::vector<unsigned char> rgb_header(int32_t width, int32_t height) {
    std::vector<unsigned char> header;
    append_u32(header, static_cast<uint32_t>(width));
    append_u32(header, static_cast<uint32_t>(height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits a channel, RGB, deflate, rows, no interlace
    return header;
}

void append_scanlines(std::vector<unsigned char>& raw, cairo_surface_t* surface,
                      const PixelBox& box) {
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // One filter byte and three bytes a pixel: 100 pixels make 301 bytes.
    const std::size_t row_bytes = 1 + 3 * static_cast<std::size_t>(box.width);
    std::size_t at = raw.size();
    raw.resize(at + static_cast<std::size_t>(box.height) * row_bytes);
    unsigned char* out = raw.data() + at;
    for (int32_t y = box.y; y < box.bottom(); ++y) {
        *out++ = 0; // no filter
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int32_t x = box.x; x < box.right(); ++x, out += 3) {
            // A pixel is read as one 32-bit number with red in bits 16 to 23, so the shifts hold
            // on either byte order.
            out[0] = static_cast<unsigned char>(row[x] >> 16);
            out[1] = static_cast<unsigned char>(row[x] >> 8);
            out[2] = static_cast<unsigned char>(row[x]);
        }
    }
}

} // namespace kav::bench
