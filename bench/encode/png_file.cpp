/*
 * Encodes an image by cutting its rows into strips, deflating each on its own and joining the
 * results into one zlib stream spread over several IDAT chunks. Strips may finish in any order on
 * the workers, but each goes to its own slot, and the chunks are put together in row order
 * afterwards. The stream's checksum is combined from the strips' own in that same order. Writing
 * to disk hands the finished bytes to the whole-or-nothing file writer.
 */
#include "bench/encode/png_file.h"

#include "bench/encode/output_files.h"
#include "bench/encode/png_chunks.h"

#include "bench/host/error.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace kav::bench {

namespace {

// Rows deflated in strips of about this many bytes: enough strips for the
// workers to share, each long enough that compression loses almost nothing.
constexpr std::size_t strip_bytes = 256 * 1024;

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

    // `first` is included and `last` is not; `ends` is for the image's last strip alone.
    Strip deflate_rows(cairo_surface_t* surface, int32_t first, int32_t last, bool ends) {
        raw_.clear();
        append_scanlines(raw_, surface,
                         {0, first, cairo_image_surface_get_width(surface), last - first});
        Strip strip;
        strip.raw_size = raw_.size();
        strip.adler = adler32(adler32(0, nullptr, 0), raw_.data(), static_cast<uInt>(raw_.size()));
        // Starting each strip with no history keeps its bytes independent of which strips this
        // worker did before.
        deflateReset(&stream_);
        // deflateBound allows for one finishing call; the extra bytes leave room for what a sync
        // flush adds.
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

std::vector<unsigned char> encode_png(const Image& image, WorkerPool* workers) {
    cairo_surface_t* surface = image.surface();
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    const int32_t rows = image.height();
    const std::size_t row_bytes = 1 + 3 * static_cast<std::size_t>(image.width());
    // For 1000 pixels a row is 3001 bytes, so a strip has 262144 / 3001 = 87 rows; a row longer
    // than a strip still gets a strip.
    const auto strip_rows = static_cast<int32_t>(std::max<std::size_t>(1, strip_bytes / row_bytes));
    const std::size_t count = static_cast<std::size_t>((rows + strip_rows - 1) / strip_rows);
    std::vector<Strip> strips(count);
    // One slot a worker, filled at its first strip, so no stream is shared between threads.
    std::vector<std::unique_ptr<StripDeflater>> deflaters(workers != nullptr ? workers->size() : 1);
    auto deflate_strip = [&](std::size_t index, unsigned worker) {
        std::unique_ptr<StripDeflater>& deflater = deflaters[worker];
        if (!deflater) {
            deflater = std::make_unique<StripDeflater>();
        }
        const auto first = static_cast<int32_t>(index) * strip_rows;
        strips[index] = deflater->deflate_rows(surface, first, std::min(rows, first + strip_rows),
                                               index + 1 == count);
    };
    if (workers != nullptr) {
        workers->run(count, deflate_strip);
    } else {
        for (std::size_t index = 0; index < count; ++index) {
            deflate_strip(index, 0);
        }
    }

    std::vector<unsigned char> file(png_signature.begin(), png_signature.end());
    append_chunk(file, "IHDR", rgb_header(image.width(), rows));
    append_chunk(file, "IDAT", {0x78, 0x01}); // zlib, 32 KiB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    for (const Strip& strip : strips) {
        append_chunk(file, "IDAT", strip.deflated);
        // Needs the length of the bytes being added, and the strips in order.
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.raw_size));
    }
    std::vector<unsigned char> checksum;
    append_u32(checksum, static_cast<uint32_t>(adler));
    append_chunk(file, "IDAT", checksum);
    append_chunk(file, "IEND", {});
    return file;
}

void write_png(const Image& image, const std::filesystem::path& path, WorkerPool* workers) {
    const std::vector<unsigned char> bytes = encode_png(image, workers);
    write_output_file(path, bytes.data(), bytes.size());
}

} // namespace kav::bench
