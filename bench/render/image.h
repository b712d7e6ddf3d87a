// An image the bench draws into: a Cairo RGB24 surface, 0x00RRGGBB pixels.
#pragma once

#include "bench/host/block_arena.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>

namespace kav::bench {

// A Cairo image surface whose pixels are left as the allocator gives them,
// for a drawing that paints every one: clearing a panel costs as much as
// copying it. Its pixels come from `memory` when given, which outlives the
// surface, else from the allocator. The caller destroys it. Throws BenchError naming the size when
// Cairo or the system cannot make one that size.
cairo_surface_t* create_unpainted_surface(cairo_format_t format, int32_t width, int32_t height,
                                          BlockArena* memory = nullptr);

// The same with a border of one transparent (zero) pixel around it in
// memory, outside the surface, so that a sampler may read one pixel beyond
// each of its edges without testing for them.
cairo_surface_t* create_bordered_surface(cairo_format_t format, int32_t width, int32_t height,
                                         BlockArena* memory = nullptr);

class Image {
  public:
    // A black image. Throws BenchError when Cairo cannot make one that size.
    Image(int32_t width, int32_t height);
    ~Image();
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // An image over create_unpainted_surface, for a drawing that paints every
    // pixel. Throws BenchError as the constructor does.
    static Image unpainted(int32_t width, int32_t height);

    // Reads a PNG file, flattened onto black. Throws BenchError naming the file.
    static Image read_png(const std::filesystem::path& path);

    cairo_surface_t* surface() const { return surface_; }
    int32_t width() const;
    int32_t height() const;

    // 0x00RRGGBB; the caller keeps x and y inside the image.
    uint32_t pixel(int32_t x, int32_t y) const;

  private:
    explicit Image(cairo_surface_t* surface) : surface_(surface) {}

    cairo_surface_t* surface_ = nullptr;
};

} // namespace kav::bench
