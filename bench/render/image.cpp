#include "bench/render/image.h"

#include "bench/host/error.h"

#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace kav::bench {

Image::Image(int32_t width, int32_t height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface_));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw BenchError("cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels: " + reason);
    }
}

Image::~Image() {
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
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
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFF;
}

void Image::write_png(const std::filesystem::path& path) const {
    std::filesystem::path temporary = path;
    temporary += ".tmp-" + std::to_string(getpid());
    cairo_surface_flush(surface_);
    cairo_status_t status = cairo_surface_write_to_png(surface_, temporary.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw BenchError(path.string() +
                         ": cannot write the image: " + cairo_status_to_string(status));
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw BenchError(path.string() + ": cannot write the image: " + error.message());
    }
}

} // namespace kav::bench
