// The bitmaps a module library file carries in its resource section.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/resource_format.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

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

    // Converted to the drawing format on first use, then kept.
    const Bitmap* find(int32_t id) const override;

    // Every id, rising.
    std::vector<int32_t> ids() const;
    // What the bitmap shows; empty for an unknown id.
    std::string_view role(int32_t id) const;
    std::size_t size() const { return entries_.size(); }

  private:
    void read_directory(std::span<const std::byte> section);

    std::filesystem::path path_;
    const std::byte* file_ = nullptr;
    std::size_t file_size_ = 0;
    std::span<const std::byte> section_;
    std::vector<ResourceEntry> entries_;
    mutable std::mutex mutex_;
    mutable std::map<int32_t, Bitmap> converted_;
};

} // namespace kav::bench
