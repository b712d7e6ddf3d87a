/*
 * Holds a picture in a Cairo surface and encodes it as PNG, on several threads when given workers.
 * The encoder flushes the surface, cuts its rows into strips and has one deflater for each worker
 * turn strips into raw deflate data, each with its own Adler-32 sum. It then writes the strips in
 * row order between one zlib header and one combined checksum. Nothing may draw on the surface
 * while the workers read its pixels.
 */
#include "bench/render/image.h"

#include "bench/render/output_files.h"

#include "bench/host/error.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace kav::bench {

namespace {

// Takes `surface`, or throws naming its size when Cairo could not make it.
cairo_surface_t* checked(cairo_surface_t* surface, int32_t width, int32_t height) {
    // Cairo reports failure by a surface in an error state, not by null, so the status is what
    // tells.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        std::string reason = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        throw BenchError("cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels: " + reason);
    }
    return surface;
}

} // namespace

cairo_surface_t* create_unpainted_surface(cairo_format_t format, int32_t width, int32_t height) {
    const int stride = cairo_format_stride_for_width(format, width);
    // A stride of -1 means the width is too large for Cairo. That and empty sizes go to Cairo's
    // own allocation, which gives either a surface or the error to report.
    if (stride <= 0 || height <= 0) {
        return checked(cairo_image_surface_create(format, width, height), width, height);
    }
    // Cairo does not own memory handed to it this way, so the unique_ptr frees the pixels if
    // checked throws.
    std::unique_ptr<unsigned char, decltype(&std::free)> pixels(
        static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(stride) * height)),
        std::free);
    if (!pixels) {
        return checked(cairo_image_surface_create(format, width, height), width, height);
    }
    cairo_surface_t* surface =
        checked(cairo_image_surface_create_for_data(pixels.get(), format, width, height, stride),
                width, height);
    static cairo_user_data_key_t owned_pixels;
    // Ties the pixels to the surface: Cairo calls std::free on them when the surface's last
    // reference goes. The key counts by its address, hence static.
    if (cairo_surface_set_user_data(surface, &owned_pixels, pixels.get(), std::free) !=
        CAIRO_STATUS_SUCCESS) {
        // The surface goes first, as it points at the pixels that the unique_ptr frees on return.
        cairo_surface_destroy(surface);
        return checked(cairo_image_surface_create(format, width, height), width, height);
    }
    // The surface frees the pixels from here on; without the release they would be freed twice.
    pixels.release();
    return surface;
}

Image::Image(int32_t width, int32_t height)
    : surface_(
          checked(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), width, height)) {}

Image Image::unpainted(int32_t width, int32_t height) {
    return Image(create_unpainted_surface(CAIRO_FORMAT_RGB24, width, height));
}

Image::~Image() {
    // A moved-from image holds no surface.
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
    }
}

Image::Image(Image&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Image& Image::operator=(Image&& other) noexcept {
    // The old surface passes to other, whose destructor gives it up.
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
    // The new surface starts black, so painting the file over it blends its transparency away:
    // white at alpha 128 becomes 0x808080.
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
    // The top byte of an RGB24 pixel is unused and can hold anything, so it is masked off.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFF;
}

namespace {

// Rows deflated in strips of about this many bytes: enough strips for the
// workers to share, each long enough that compression loses almost nothing.
constexpr std::size_t strip_bytes = 256 * 1024;

void append_u32(std::vector<unsigned char>& bytes, uint32_t value) {
    // Most significant byte first, as PNG and the zlib checksum need: 800 becomes 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

void append_chunk(std::vector<unsigned char>& file, const char* type,
                  const std::vector<unsigned char>& data) {
    // The length counts the data alone, while the CRC covers the type and the data, so start lies
    // just after the length.
    append_u32(file, static_cast<uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    append_u32(file, static_cast<uint32_t>(
                         crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

// One strip of rows: their filtered bytes' checksum and their deflated
// bytes, which go on from the strip before; the last strip ends the stream.
struct Strip {
    uLong adler = 0;
    std::size_t raw_size = 0;
    std::vector<unsigned char> deflated;
};

// One worker's deflating: its stream and buffers, kept from strip to strip.
class StripDeflater {
  public:
    StripDeflater() {
        // Raw deflate: the strips share one zlib header and checksum.
        if (deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw BenchError("cannot start deflating the image");
        }
    }
    ~StripDeflater() { deflateEnd(&stream_); }
    StripDeflater(const StripDeflater&) = delete;
    StripDeflater& operator=(const StripDeflater&) = delete;

    // Takes the rows from first up to, but not including, last. Only the picture's last strip may
    // pass ends, as a decoder stops at the final block it writes.
    Strip deflate_rows(cairo_surface_t* surface, int32_t first, int32_t last, bool ends) {
        const int32_t width = cairo_image_surface_get_width(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const std::size_t row_bytes = 1 + 3 * static_cast<std::size_t>(width);
        raw_.resize(static_cast<std::size_t>(last - first) * row_bytes);
        unsigned char* out = raw_.data();
        for (int32_t y = first; y < last; ++y) {
            *out++ = 0; // no filter
            const auto* row =
                reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int32_t x = 0; x < width; ++x, out += 3) {
                // Shifting the whole pixel gives red, green, blue whatever the machine's byte
                // order.
                out[0] = static_cast<unsigned char>(row[x] >> 16);
                out[1] = static_cast<unsigned char>(row[x] >> 8);
                out[2] = static_cast<unsigned char>(row[x]);
            }
        }
        Strip strip;
        strip.raw_size = raw_.size();
        strip.adler = adler32(adler32(0, nullptr, 0), raw_.data(), static_cast<uInt>(raw_.size()));
        // Drops the window left by the worker's previous strip. No strip then refers back to
        // another, and its bytes do not depend on who deflated what before.
        deflateReset(&stream_);
        // deflateBound reckons with a finishing call; the 16 bytes more leave room for the empty
        // block that a sync flush appends.
        deflated_.resize(deflateBound(&stream_, static_cast<uLong>(raw_.size())) + 16);
        stream_.next_in = raw_.data();
        stream_.avail_in = static_cast<uInt>(raw_.size());
        stream_.next_out = deflated_.data();
        stream_.avail_out = static_cast<uInt>(deflated_.size());
        // A sync flush ends on a byte boundary without closing the stream, so the next strip's
        // bytes can follow directly.
        const int status = deflate(&stream_, ends ? Z_FINISH : Z_SYNC_FLUSH);
        if (status != (ends ? Z_STREAM_END : Z_OK) || stream_.avail_in != 0) {
            throw BenchError("cannot deflate the image");
        }
        strip.deflated.assign(deflated_.begin(), deflated_.end() - stream_.avail_out);
        return strip;
    }

  private:
    z_stream stream_{};
    std::vector<unsigned char> raw_;
    std::vector<unsigned char> deflated_;
};

} // namespace

std::vector<unsigned char> Image::png(WorkerPool* workers) const {
    cairo_surface_flush(surface_);
    const int32_t rows = height();
    const std::size_t row_bytes = 1 + 3 * static_cast<std::size_t>(width());
    // At 800 pixels wide a row takes 2401 bytes, so a strip has 262144 / 2401 = 109 rows; 600 rows
    // make 6 strips, the last of 55. A row longer than a strip still gets one to itself.
    const auto strip_rows = static_cast<int32_t>(std::max<std::size_t>(1, strip_bytes / row_bytes));
    const std::size_t count = static_cast<std::size_t>((rows + strip_rows - 1) / strip_rows);
    std::vector<Strip> strips(count);
    std::vector<std::unique_ptr<StripDeflater>> deflaters(workers != nullptr ? workers->size() : 1);
    auto deflate_strip = [&](std::size_t index, unsigned worker) {
        // No lock guards the slots: workers running at once must have different numbers, each
        // below size().
        std::unique_ptr<StripDeflater>& deflater = deflaters[worker];
        if (!deflater) {
            deflater = std::make_unique<StripDeflater>();
        }
        const auto first = static_cast<int32_t>(index) * strip_rows;
        // Each index writes its own element of strips, so the order in which strips finish does
        // not matter.
        strips[index] = deflater->deflate_rows(surface_, first, std::min(rows, first + strip_rows),
                                               index + 1 == count);
    };
    if (workers != nullptr) {
        // run must not return before every strip is done, as the lambda refers to locals and the
        // strips are read below.
        workers->run(count, deflate_strip);
    } else {
        for (std::size_t index = 0; index < count; ++index) {
            deflate_strip(index, 0);
        }
    }

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    append_u32(header, static_cast<uint32_t>(width()));
    append_u32(header, static_cast<uint32_t>(rows));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0}); // 8 bits a channel, RGB, deflate, rows, no interlace
    append_chunk(file, "IHDR", header);
    append_chunk(file, "IDAT", {0x78, 0x01}); // zlib, 32 KiB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    for (const Strip& strip : strips) {
        // PNG decoders join the data of consecutive IDAT chunks into one zlib stream, so header,
        // strips and checksum can each have their own.
        append_chunk(file, "IDAT", strip.deflated);
        // Combining needs the length of the later strip before compression, and the strips in row
        // order.
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.raw_size));
    }
    std::vector<unsigned char> checksum;
    append_u32(checksum, static_cast<uint32_t>(adler));
    append_chunk(file, "IDAT", checksum);
    append_chunk(file, "IEND", {});
    return file;
}

void Image::write_png(const std::filesystem::path& path, WorkerPool* workers) const {
    // Encoding finishes in memory first, so when it throws, nothing has been written.
    const std::vector<unsigned char> bytes = png(workers);
    write_output_file(path, bytes.data(), bytes.size());
}

} // namespace kav::bench
