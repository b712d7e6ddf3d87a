// The bitmaps of a module as PNG files, for review and as a start for an
// artist's overrides.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/module_bitmaps.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

// Writes the bitmap as an RGB PNG of 8 bits per channel. Throws BenchError
// naming the file when it cannot be written.
void write_bitmap_png(const Bitmap& bitmap, const std::filesystem::path& file);

// The same PNG file's bytes, in memory. Throws BenchError when Cairo cannot
// encode it.
std::string encode_bitmap_png(const Bitmap& bitmap);

// Writes DIR/ID.png for every bitmap and DIR/contact-sheet.png showing them
// all with their ids, sizes, depths and roles (a window holding only 0 and 1
// is shown with its 1 as white). Creates DIR if needed; returns the files
// written, the contact sheet last.
std::vector<std::filesystem::path> export_bitmaps(const ModuleBitmaps& bitmaps,
                                                  const std::filesystem::path& directory);

} // namespace kav::bench
