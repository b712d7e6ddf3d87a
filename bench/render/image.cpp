/*
 * Makes the Cairo image surfaces the bench draws into, and reads pictures back from PNG files.
 * Both create functions work out a stride and a size, and one helper takes the pixels from the
 * caller's arena or from malloc, whose block the surface then frees. Image owns one surface, which
 * moves with it and is destroyed with it. A surface Cairo could not make is released and reported
 * as a BenchError.
 */
#include "bench/render/image.h"

#include "bench/host/error.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace kav::bench {

namespace {

// Takes `surface`, or throws naming its size when Cairo could not make it.
cairo_surface_t* checked(cairo_surface_t* surface, int32_t width, int32_t height) {
    // Cairo reports failure through an error surface, not a null pointer, so the status has to be
    // asked. The error surface is released here because the caller never receives it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        throw BenchError("cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels: " + reason);
    }
    return surface;
}

[[noreturn]] void throw_out_of_memory(int32_t width, int32_t height) {
    throw BenchError("cannot make an image of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels: out of memory");
}

// A surface of `height` rows of `stride` bytes, its first pixel `offset`
// bytes into `bytes` of memory taken from `memory` (which outlives it), or
// the allocator's, its own. `cleared` is told whether that memory is all
// zero.
cairo_surface_t* surface_in(std::size_t bytes, std::size_t offset, cairo_format_t format,
                            int32_t width, int32_t height, int stride, BlockArena* memory,
                            bool& cleared) {
    unsigned char* pixels = nullptr;
    void* owned = nullptr;
    cairo_destroy_func_t release = nullptr;
    cleared = true;
    if (memory != nullptr) {
        pixels = memory->take(bytes);
    } else {
        pixels = static_cast<unsigned char*>(std::malloc(bytes));
        if (pixels == nullptr) {
            throw_out_of_memory(width, height);
        }
        owned = pixels;
        release = std::free;
        cleared = false;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels + offset, format, width, height, stride);
    // Cairo tells user data apart by the key's address, so one static key serves every surface.
    // Pixels attached under it are freed when the last reference to the surface goes.
    static cairo_user_data_key_t owned_pixels;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        (owned != nullptr && cairo_surface_set_user_data(surface, &owned_pixels, owned, release) !=
                                 CAIRO_STATUS_SUCCESS)) {
        // The surface has not taken over the block, so it is freed here. If checked returns, the
        // surface itself is good and only attaching the block failed, which is reported as lack of
        // memory.
        if (owned != nullptr) {
            release(owned);
        }
        checked(surface, width, height);
        cairo_surface_destroy(surface);
        throw_out_of_memory(width, height);
    }
    return surface;
}

} // namespace

cairo_surface_t* create_unpainted_surface(cairo_format_t format, int32_t width, int32_t height,
                                          BlockArena* memory) {
    const int stride = cairo_format_stride_for_width(format, width);
    // A width of zero gives a stride of zero, one too large for Cairo gives -1. Cairo's own
    // constructor takes such sizes and makes an empty surface, or an error that checked throws.
    if (stride <= 0 || height <= 0) {
        return checked(cairo_image_surface_create(format, width, height), width, height);
    }
    bool cleared = false;
    return surface_in(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0,
                      format, width, height, stride, memory, cleared);
}

cairo_surface_t* create_bordered_surface(cairo_format_t format, int32_t width, int32_t height,
                                         BlockArena* memory) {
    // The width is tested before the two border columns are added, so that width + 2 cannot
    // overflow.
    const int stride =
        width > 0 && width < INT32_MAX - 2 ? cairo_format_stride_for_width(format, width + 2) : -1;
    if (stride <= 0 || height <= 0 || height > INT32_MAX - 2) {
        throw BenchError("cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels");
    }
    const std::size_t pixel = format == CAIRO_FORMAT_A8 ? 1 : 4;
    const std::size_t rows = static_cast<std::size_t>(height) + 2;
    const auto row_bytes = static_cast<std::size_t>(stride);
    bool cleared = false;
    // The surface starts one row and one pixel into the block. For 3 x 2 pixels of ARGB32 the
    // stride is 5 * 4 = 20 bytes, the block 4 rows or 80 bytes, and the first pixel lies at byte
    // 24.
    cairo_surface_t* surface = surface_in(row_bytes * rows, row_bytes + pixel, format, width,
                                          height, stride, memory, cleared);
    if (!cleared) {
        // Only the border: the surface is for a drawing that paints every
        // one of its own pixels.
        unsigned char* pixels = cairo_image_surface_get_data(surface) - row_bytes - pixel;
        for (std::size_t row = 0; row < rows; ++row) {
            unsigned char* line = pixels + row * row_bytes;
            if (row == 0 || row + 1 == rows) {
                std::memset(line, 0, row_bytes);
            } else {
                std::memset(line, 0, pixel);
                // Found from the width, not from the end of the row, because an A8 stride may be
                // padded: 3 pixels and 2 of border use 5 bytes of a stride of 8.
                std::memset(line + (static_cast<std::size_t>(width) + 1) * pixel, 0, pixel);
            }
        }
    }
    return surface;
}

Image::Image(int32_t width, int32_t height)
    : surface_(
          checked(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), width, height)) {}

Image Image::unpainted(int32_t width, int32_t height) {
    return Image(create_unpainted_surface(CAIRO_FORMAT_RGB24, width, height));
}

Image::~Image() {
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
    // The old surface goes to other, whose destructor releases it.
    std::swap(surface_, other.surface_);
    return *this;
}

Image Image::read_png(const std::filesystem::path& path) {
    cairo_surface_t* file = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(file) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(file));
        cairo_surface_destroy(file);
        throw BenchError(path.string() + ": cannot read the PNG file: " + reason);
    }
    Image image(cairo_image_surface_get_width(file), cairo_image_surface_get_height(file));
    cairo_t* cr = cairo_create(image.surface_);
    // The new image is black, so painting the file over it blends translucent pixels with black.
    cairo_set_source_surface(cr, file, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(file);
    cairo_surface_flush(image.surface_);
    return image;
}

int32_t Image::width() const {
    return cairo_image_surface_get_width(surface_);
}

int32_t Image::height() const {
    return cairo_image_surface_get_height(surface_);
}

uint32_t Image::pixel(int32_t x, int32_t y) const {
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // The top byte of an RGB24 pixel is undefined, so it is masked off.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFF;
}

} // namespace kav::bench
