/*
 * Turns bitmaps into complete .bmp files in memory, then brings a directory in line with them. A
 * byte buffer takes headers, palette and padded pixel rows in file order; sizes and offsets are
 * computed beforehand, since the headers precede the data they describe. Finished bytes are
 * compared with the disk before a file is replaced. The resource script comes last, because its
 * lines carry digests of the same bytes. File faults reported here are thrown as ArtworkError.
 */
#include "resources/windows/windows_resources.h"

#include "bench/host/text.h"
#include "resources/generator/catalogue.h"
#include "resources/generator/indexed_bitmap.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace kav::artwork {
namespace {

// Little-endian fields of the bitmap file and information headers.
class Bytes {
  public:
    void u16(uint32_t value) { put(value, 2); }
    void u32(uint32_t value) { put(value, 4); }
    void byte(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
    // The colour as a bitmap stores it: blue, green, red.
    void bgr(uint32_t colour) {
        byte(colour & 0xFF);
        byte(colour >> 8 & 0xFF);
        byte(colour >> 16 & 0xFF);
    }
    // Measures from start_rows(), not from the buffer's start: the rows begin at byte 54 or 1078,
    // neither a multiple of four. A 9-byte row from 54 ends at 63, remainder 3, and takes three
    // zeros to reach 66, remainder 2 as at the start. One start_rows() therefore serves all rows.
    void pad_row() {
        while (bytes_.size() % 4 != row_start_ % 4) {
            byte(0);
        }
    }
    void start_rows() { row_start_ = bytes_.size(); }
    std::string take() { return std::string(bytes_.begin(), bytes_.end()); }

  private:
    void put(uint32_t value, int count) {
        for (int index = 0; index < count; ++index) {
            byte(static_cast<uint8_t>(value >> (8 * index)));
        }
    }
    std::vector<char> bytes_;
    std::size_t row_start_ = 0;
};

constexpr uint32_t file_header_size = 14;
constexpr uint32_t info_header_size = 40;

std::string bitmap_file(const bench::Bitmap& bitmap) {
    const auto width = static_cast<uint32_t>(bitmap.width);
    const auto height = static_cast<uint32_t>(bitmap.height);
    const uint32_t bytes_per_pixel = bitmap.bits_per_pixel / 8;
    // Rounds up to four bytes: five 24-bit pixels are 15 bytes, (15 + 3) / 4 * 4 = 16. It must
    // agree with pad_row(), as the sizes in the headers are written before any pixel.
    const uint32_t row_size = (width * bytes_per_pixel + 3) / 4 * 4;
    const uint32_t palette_size = bitmap.bits_per_pixel == 8 ? 256 * 4 : 0;
    // 54 without a palette, 54 + 1024 = 1078 with one. The 8-bit case relies on the palette loop
    // below writing 256 entries of four bytes.
    const uint32_t pixels_offset = file_header_size + info_header_size + palette_size;
    Bytes out;
    out.u16('B' | 'M' << 8);
    out.u32(pixels_offset + row_size * height);
    out.u32(0);
    out.u32(pixels_offset);
    out.u32(info_header_size);
    out.u32(width);
    out.u32(height); // positive: rows bottom-up
    out.u16(1);      // planes
    out.u16(static_cast<uint16_t>(bitmap.bits_per_pixel));
    out.u32(0); // no compression
    out.u32(row_size * height);
    out.u32(2835); // 72 dots per inch, in dots per metre
    out.u32(2835);
    out.u32(bitmap.bits_per_pixel == 8 ? 256 : 0);
    out.u32(0);
    if (bitmap.bits_per_pixel == 8) {
        const IndexedBitmap indexed = index_colours(bitmap);
        for (uint32_t colour : indexed.palette) {
            out.bgr(colour);
            out.byte(0);
        }
        out.start_rows();
        // The test comes before the decrement, so the unsigned row runs from height - 1 down to 0
        // without wrapping, and a height of 0 writes no rows.
        for (uint32_t row = height; row-- > 0;) {
            for (uint32_t column = 0; column < width; ++column) {
                out.byte(indexed.indices[row * width + column]);
            }
            out.pad_row();
        }
    } else {
        out.start_rows();
        for (uint32_t row = height; row-- > 0;) {
            for (uint32_t column = 0; column < width; ++column) {
                out.bgr(bitmap.pixels[row * width + column]);
            }
            out.pad_row();
        }
    }
    return out.take();
}

// Writes `content` unless the file already holds exactly it.
void write_if_changed(const std::filesystem::path& file, const std::string& content) {
    {
        // The enclosing block closes this reader before the rename, which Windows can refuse while
        // the target is open.
        std::ifstream existing(file, std::ios::binary);
        if (existing && std::string(std::istreambuf_iterator<char>(existing), {}) == content) {
            return;
        }
    }
    // Writing beside the target and renaming keeps a half-written file from ever standing under
    // the final name.
    const std::filesystem::path partial = file.string() + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open or write also leaves the stream failed, so this one test covers all three
    // steps.
    if (!out.flush()) {
        throw ArtworkError(partial.string() + ": cannot be written");
    }
    out.close();
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        throw ArtworkError(file.string() + ": cannot be written: " + error.message());
    }
}

} // namespace

void write_windows_resources(const std::filesystem::path& directory,
                             const bench::ModuleBitmaps& bitmaps) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        throw ArtworkError(directory.string() + ": cannot be created: " + error.message());
    }
    std::string script =
        "// The bitmaps of KAV.gau by resource id, written by kav_windows_resources.\n";
    for (int32_t id : bitmaps.ids()) {
        const std::string name = std::to_string(id) + ".bmp";
        const std::string file = bitmap_file(*bitmaps.find(id));
        write_if_changed(directory / name, file);
        // The script changes with any of its pictures, so that a build that
        // follows the script alone still compiles the new pictures in.
        bench::Fnv1a digest;
        digest.add(file.data(), file.size());
        script += std::to_string(id) + " BITMAP \"" + name + "\" // " + digest.text() + "\n";
    }
    // A fault in a picture throws before this point and leaves the previous script in place.
    write_if_changed(directory / "bitmaps.rc", script);
}

} // namespace kav::artwork
