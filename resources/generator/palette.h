// Reducing a picture to the 256 colours an 8-bit bitmap holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kav::artwork {

// The number of distinct colours, counting no further than `limit` + 1.
std::size_t colour_count(std::span<const uint32_t> pixels, std::size_t limit);

// The pixels (0x00RRGGBB) with at most 256 distinct colours: unchanged when
// they already have no more, otherwise reduced by median cut. Pure black stays
// exactly black and no other colour becomes pure black, so what is transparent
// over other images stays so and nothing else turns transparent.
std::vector<uint32_t> reduce_to_palette(std::span<const uint32_t> pixels);

} // namespace kav::artwork
