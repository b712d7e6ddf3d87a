/*
 * Turns a bitmap into a palette and indices in two passes, first numbering each distinct pixel
 * value as it appears, then looking every pixel up.
 */
#include "resources/generator/indexed_bitmap.h"

#include "resources/generator/catalogue.h"

#include <map>
#include <string>

namespace kav::artwork {

IndexedBitmap index_colours(const bench::Bitmap& bitmap) {
    IndexedBitmap indexed;
    std::map<uint32_t, uint8_t> index;
    for (uint32_t pixel : bitmap.pixels) {
        // Tested before the cast below, since a 257th colour would be numbered 256, which wraps to
        // 0 in a uint8_t.
        if (index.size() == indexed.palette.size() && !index.contains(pixel)) {
            throw ArtworkError("bitmap " + std::to_string(bitmap.id) +
                               " holds more than 256 colours");
        }
        index.try_emplace(pixel, static_cast<uint8_t>(index.size()));
    }
    for (auto [colour, entry] : index) {
        indexed.palette[entry] = colour;
    }
    indexed.indices.reserve(bitmap.pixels.size());
    for (uint32_t pixel : bitmap.pixels) {
        indexed.indices.push_back(index.at(pixel));
    }
    return indexed;
}

} // namespace kav::artwork
