// An image the bench draws into: a Cairo RGB24 surface, 0x00RRGGBB pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace kav::bench {

class Image {
  public:
    // A black image. Throws BenchError when Cairo cannot make one that size.
    Image(int32_t width, int32_t height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Reads a PNG file, flattened onto black. Throws BenchError naming the file.
    static Image read_png(const std::filesystem::path& path);

    cairo_surface_t* surface() const { return surface_; }
    int32_t width() const;
    int32_t height() const;

    // 0x00RRGGBB; the caller keeps x and y inside the image.
    uint32_t pixel(int32_t x, int32_t y) const;

    // Writes the image as PNG completely or not at all: into a temporary file
    // beside `path`, renamed over it once whole. Throws BenchError naming the
    // file.
    void write_png(const std::filesystem::path& path) const;

  private:
    explicit Image(cairo_surface_t* surface) : surface_(surface) {}

    cairo_surface_t* surface_ = nullptr;
};

} // namespace kav::bench
