// The bitmaps a Windows KAV.gau carries, read from its bitmap resources by
// numeric id through the platform's resource functions.
#pragma once

#include "bench/host/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace kav::bench {

class ResourceBitmaps : public BitmapSource {
  public:
    // Lists the bitmap resources of the loaded module `module` (its module
    // handle); `file` names it in errors. Throws BenchError naming the file and
    // the bitmap when a resource is not a bitmap of 8 or 24 bits per pixel.
    ResourceBitmaps(void* module, const std::filesystem::path& file);
    ResourceBitmaps(const ResourceBitmaps&) = delete;
    ResourceBitmaps& operator=(const ResourceBitmaps&) = delete;

    // Converted to the drawing format on first use, then kept.
    const Bitmap* find(int32_t id) const override;

    // Every id, rising.
    std::vector<int32_t> ids() const { return ids_; }
    // Resources carry pixels only.
    std::string_view role(int32_t) const { return {}; }
    std::size_t size() const { return ids_.size(); }

  private:
    void* module_;
    std::filesystem::path file_;
    std::vector<int32_t> ids_;
    mutable std::mutex mutex_;
    mutable std::map<int32_t, Bitmap> converted_;
};

} // namespace kav::bench
