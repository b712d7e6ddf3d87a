// An image as a PNG file (8-bit RGB): rows unfiltered, deflated at zlib's
// fastest level in strips of rows, on a worker pool when given one. The bytes
// are the same on any number of workers.
#pragma once

#include "bench/render/image.h"
#include "bench/render/worker_pool.h"

#include <filesystem>
#include <vector>

namespace kav::bench {

std::vector<unsigned char> encode_png(const Image& image, WorkerPool* workers = nullptr);

// Writes the image as PNG completely or not at all (output_files.h). Throws
// BenchError naming the file and the system's reason.
void write_png(const Image& image, const std::filesystem::path& path,
               WorkerPool* workers = nullptr);

} // namespace kav::bench
