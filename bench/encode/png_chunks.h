// The parts of the PNG files the bench writes: the signature, chunks with
// their checksums, and an image's pixels as the rows PNG stores (8-bit RGB).
#pragma once

#include "bench/render/geometry.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kav::bench {

inline constexpr std::array<unsigned char, 8> png_signature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};

// `value` big-endian, as PNG stores every number.
void append_u32(std::vector<unsigned char>& bytes, uint32_t value);
void append_u16(std::vector<unsigned char>& bytes, uint16_t value);

// A chunk of `type` (four letters) holding `data`, with its length and CRC.
void append_chunk(std::vector<unsigned char>& file, const char* type,
                  const std::vector<unsigned char>& data);

// An IHDR chunk's data for an 8-bit RGB image of `width` x `height`, not
// interlaced.
std::vector<unsigned char> rgb_header(int32_t width, int32_t height);

// The rows of `box` of an RGB24 surface as PNG scanlines, each its filter byte
// (0, none) and its pixels' red, green and blue, appended to `raw`.
void append_scanlines(std::vector<unsigned char>& raw, cairo_surface_t* surface,
                      const PixelBox& box);

} // namespace kav::bench
