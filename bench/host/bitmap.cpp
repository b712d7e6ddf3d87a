/*
 * Reads bitmaps row by row as 0x00RRGGBB pixels, either by stepping through pixels already
 * converted or by converting stored ones a row at a time. A source's rows() picks between the two,
 * preferring the stored form; both readers borrow the pixels and neither counts rows, so the
 * caller must stop at the bitmap's height.
 */
#include "bench/host/bitmap.h"

#include <array>
#include <utility>

namespace kav::bench {
namespace {

class KeptRows : public BitmapRows {
  public:
    explicit KeptRows(const Bitmap& bitmap) : next_(bitmap.pixels.data()), width_(bitmap.width) {}
    // Gives the current row and moves on by one width, without copying.
    const uint32_t* next() override { return std::exchange(next_, next_ + width_); }

  private:
    const uint32_t* next_;
    int32_t width_;
};

// Rows converted from stored pixels as they are read.
class StoredRows : public BitmapRows {
  public:
    explicit StoredRows(const StoredPixels& stored)
        : width_(static_cast<std::size_t>(stored.width)), indexed_(stored.bits_per_pixel == 8),
          next_(stored.pixels.data()), row_(width_) {
        // The palette is converted once here, so that a pixel costs one lookup; it must hold 768
        // bytes, entry 5 being bytes 15 to 17.
        if (indexed_) {
            for (std::size_t index = 0; index < palette_.size(); ++index) {
                palette_[index] = stored_rgb(stored.palette.data() + index * 3);
            }
        }
    }

    const uint32_t* next() override {
        if (indexed_) {
            for (std::size_t pixel = 0; pixel < width_; ++pixel) {
                // Any byte is a valid index, as the table has 256 entries.
                row_[pixel] = palette_[next_[pixel]];
            }
            next_ += width_;
        } else {
            // The last pixel on its own: its word's fourth byte may lie past
            // the pixels.
            for (std::size_t pixel = 0; pixel + 1 < width_; ++pixel) {
                row_[pixel] = stored_rgb_word(next_ + pixel * 3);
            }
            // With 4 pixels in a row of 12 bytes, the word reads start at 0, 3 and 6 and end
            // within byte 9; one at 9 would need a thirteenth byte.
            row_[width_ - 1] = stored_rgb(next_ + (width_ - 1) * 3);
            next_ += width_ * 3;
        }
        return row_.data();
    }

  private:
    std::size_t width_;
    bool indexed_;
    const uint8_t* next_;
    std::array<uint32_t, 256> palette_{};
    // Reused for each row, so a call to next() overwrites the row given before.
    std::vector<uint32_t> row_;
};

} // namespace

std::optional<BitmapShape> BitmapSource::shape(int32_t id) const {
    const Bitmap* bitmap = find(id);
    if (bitmap == nullptr) {
        return std::nullopt;
    }
    return BitmapShape{.id = bitmap->id,
                       .width = bitmap->width,
                       .height = bitmap->height,
                       .bits_per_pixel = bitmap->bits_per_pixel,
                       .pixel_count = bitmap->pixels.size()};
}

std::optional<StoredPixels> BitmapSource::stored(int32_t) const {
    return std::nullopt;
}

std::unique_ptr<BitmapRows> BitmapSource::rows(int32_t id) const {
    // Asked first, so that a source with stored pixels need not build a whole converted bitmap.
    // The reader keeps a pointer to the source's pixels, not to this local description of them.
    if (const std::optional<StoredPixels> pixels = stored(id)) {
        return rows_of(*pixels);
    }
    const Bitmap* bitmap = find(id);
    return bitmap != nullptr ? rows_of(*bitmap) : nullptr;
}

std::unique_ptr<BitmapRows> rows_of(const Bitmap& bitmap) {
    return std::make_unique<KeptRows>(bitmap);
}

std::unique_ptr<BitmapRows> rows_of(const StoredPixels& stored) {
    return std::make_unique<StoredRows>(stored);
}

} // namespace kav::bench
