// The catalogue of bitmaps (resources/bitmaps.txt): every bitmap KAV.gau
// carries, with its size, depth, gauge and role.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kav::artwork {

// A fault that stops the build: the message names the file and the fault.
class ArtworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CatalogueEntry {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bits_per_pixel = 0; // 8 or 24
    std::string gauge;
    std::string role;
};

class Catalogue {
  public:
    // Reads the file; throws ArtworkError naming the file, the line and the
    // fault for a malformed line or an id listed twice.
    explicit Catalogue(const std::filesystem::path& file);
    // The entries of bitmaps a module already carries, `file` naming it in
    // messages.
    Catalogue(const std::filesystem::path& file, std::vector<CatalogueEntry> entries);

    const std::filesystem::path& file() const { return file_; }
    // In rising id order.
    const std::vector<CatalogueEntry>& entries() const { return entries_; }
    // nullptr when the id is not listed.
    const CatalogueEntry* find(int32_t id) const;

  private:
    std::filesystem::path file_;
    std::vector<CatalogueEntry> entries_;
};

} // namespace kav::artwork
