// The bitmaps a module library file carries in its resource section.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/block_arena.h"
#include "bench/host/mapped_file.h"
#include "bench/host/resource_format.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// The bitmap directory of a library file's bytes: its resource section and
// the entries of that section's directory, each checked to lie within it.
// Bytes that are themselves a resource section (as the artwork generator
// writes one) are read as one; a file that is no 64-bit ELF file, or one
// without that section, carries none. Throws BenchError "WHERE...: FAULT"
// when the file's section headers or the section are malformed.
struct BitmapDirectory {
    std::span<const std::byte> section;
    std::vector<ResourceEntry> entries;
};
BitmapDirectory read_bitmap_directory(std::span<const std::byte> file, const std::string& where);

class ModuleBitmaps : public BitmapSource {
  public:
    // Maps the library file and reads the directory of its resource section. A
    // file without that section carries no bitmaps; a file that is itself a
    // resource section (as the artwork generator writes it) is read as one.
    // Throws BenchError naming the file and the fault when the file cannot be
    // read or the section is malformed.
    explicit ModuleBitmaps(const std::filesystem::path& library_file);
    ~ModuleBitmaps() override;
    ModuleBitmaps(const ModuleBitmaps&) = delete;
    ModuleBitmaps& operator=(const ModuleBitmaps&) = delete;

    // Converted to the drawing format on first use, then kept. Throws
    // BenchError naming the file and the bitmap when its pixels do not
    // inflate to its size.
    const Bitmap* find(int32_t id) const override;
    // From the directory alone: no pixels are read.
    std::optional<BitmapShape> shape(int32_t id) const override;
    // Inflated on first use and kept while the file is: a drawing reads the
    // pixels once, straight into its own format. Throws as find() does.
    std::optional<StoredPixels> stored(int32_t id) const override;

    // The bitmap's pixels as the module stores them, inflated on first use
    // and kept while the file is: for 24 bits per pixel R, G, B per pixel;
    // for 8, a palette of 256 entries of R, G, B, then one palette index per
    // pixel; rows from the top, no padding. Throws BenchError for an id the
    // file does not carry, or pixels that do not inflate to its size. Safe
    // to call from several threads; each bitmap is inflated once.
    std::span<const uint8_t> stored_pixels(int32_t id) const;

    // Every id, rising.
    std::vector<int32_t> ids() const;
    // What the bitmap shows; empty for an unknown id.
    std::string_view role(int32_t id) const;
    std::size_t size() const { return entries_.size(); }

  private:
    // The directory entry of `id`, or nullptr.
    const ResourceEntry* entry(int32_t id) const;
    // The stored pixels of entries_[index], inflated on first use.
    std::span<const uint8_t> inflated(std::size_t index) const;

    std::filesystem::path path_;
    MappedFile file_;
    std::span<const std::byte> section_;
    std::vector<ResourceEntry> entries_;
    // Each entry's stored pixels, inflated once into a place of its own
    // (offsets_) in one block mapped for all of them, so that no entry waits
    // on another's: the block costs only the pages inflated into.
    std::vector<std::size_t> offsets_;
    std::optional<MappedBlock> pixels_;
    mutable std::unique_ptr<std::once_flag[]> inflating_;
    mutable std::mutex mutex_;
    mutable std::map<int32_t, Bitmap> converted_;
};

} // namespace kav::bench
