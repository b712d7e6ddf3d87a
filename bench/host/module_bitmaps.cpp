/*
 * Reads a directory of zlib-compressed bitmaps from a file, either bare or inside a section of a
 * 64-bit ELF library, and hands out their pixels. read_bitmap_directory checks the header and the
 * entries once, and the ModuleBitmaps methods then use the offsets without testing them again. The
 * constructor only lays out one pixel buffer; each bitmap is inflated into its own part of it when
 * first asked for. Lookups by id go through entry, which relies on the directory's rising order.
 */
#include "bench/host/module_bitmaps.h"

#include "bench/host/elf_file.h"
#include "bench/host/error.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kav::bench {
namespace {

// Copied out with memcpy because a record may start at an offset not aligned for its type. The
// caller must have checked that the whole record lies within `bytes`.
template <class Record> Record read_record(std::span<const std::byte> bytes, uint64_t offset) {
    Record record;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

// Subtracts rather than adding offset and size, since a large sum could wrap and seem to fit. With
// 100 bytes, offset 90 and size 20, the test is 20 <= 10 and fails. The first comparison keeps the
// subtraction from going below zero.
bool holds(std::span<const std::byte> bytes, uint64_t offset, uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

} // namespace

BitmapDirectory read_bitmap_directory(std::span<const std::byte> file, const std::string& where) {
    BitmapDirectory directory;
    const bool bare = file.size() >= resource_magic.size() &&
                      std::memcmp(file.data(), resource_magic.data(), resource_magic.size()) == 0;
    if (bare) {
        // A view of the caller's bytes, not a copy, so the file must stay mapped for as long as
        // the directory is used.
        directory.section = file;
    } else if (file.size() >= EI_NIDENT && std::memcmp(file.data(), ELFMAG, SELFMAG) == 0 &&
               static_cast<unsigned char>(file[EI_CLASS]) == ELFCLASS64) {
        const ElfFile elf(file, where);
        if (const std::optional<Elf64_Shdr> found = elf.find_section(resource_section_name)) {
            // A section of this type takes up no space in an ELF file, so its offset and size do
            // not describe stored bytes.
            if (found->sh_type == SHT_NOBITS) {
                elf.fail("section " + std::string(resource_section_name) + " holds no bytes");
            }
            directory.section = elf.section_bytes(*found);
        }
    }
    // A file that is neither form, or a library without the section, gives an empty directory
    // rather than an error: it simply has no bitmaps.
    if (directory.section.empty()) {
        return directory;
    }
    const std::string section = where + ", section " + std::string(resource_section_name);
    if (directory.section.size() < sizeof(ResourceHeader)) {
        throw BenchError(section + ": shorter than its header");
    }
    auto header = read_record<ResourceHeader>(directory.section, 0);
    if (std::string_view(header.magic, sizeof header.magic) != resource_magic) {
        throw BenchError(section + ": not a bitmap directory (no " + std::string(resource_magic) +
                         " mark)");
    }
    // The count is widened to 64 bits before it is multiplied, so a large one cannot wrap. This
    // check also comes before the reserve, so a false count cannot ask for more entries than the
    // section could hold.
    if (!holds(directory.section, sizeof header, uint64_t{header.count} * sizeof(ResourceEntry))) {
        throw BenchError(section + ": the directory of " + std::to_string(header.count) +
                         " bitmaps runs past the section's end");
    }
    std::vector<ResourceEntry>& entries = directory.entries;
    entries.reserve(header.count);
    for (uint32_t index = 0; index < header.count; ++index) {
        auto entry = read_record<ResourceEntry>(directory.section,
                                                sizeof header + index * sizeof(ResourceEntry));
        const std::string bitmap = section + ": bitmap " + std::to_string(entry.id);
        // Ids must strictly rise, because ModuleBitmaps::entry finds them by binary search.
        if (!entries.empty() && entry.id <= entries.back().id) {
            throw BenchError(bitmap + " is out of order or listed twice");
        }
        if (entry.bits_per_pixel != 8 && entry.bits_per_pixel != 24) {
            throw BenchError(bitmap + " has " + std::to_string(entry.bits_per_pixel) +
                             " bits per pixel; a bitmap has 8 or 24");
        }
        // The limit keeps width times height to at most 268,435,456, so sizes and pixel counts fit
        // in 32 bits, signed or not.
        if (entry.width == 0 || entry.height == 0 || entry.width > 16384 || entry.height > 16384) {
            throw BenchError(bitmap + " has the size " + std::to_string(entry.width) + " x " +
                             std::to_string(entry.height));
        }
        // Offsets count from the start of the section, not of the file. Only the ranges are
        // checked here; whether the pixels inflate properly shows when they are first used.
        if (!holds(directory.section, entry.pixels_offset, entry.pixels_size) ||
            !holds(directory.section, entry.role_offset, entry.role_size)) {
            throw BenchError(bitmap + " runs past the section's end");
        }
        entries.push_back(entry);
    }
    return directory;
}

ModuleBitmaps::ModuleBitmaps(const std::filesystem::path& library_file)
    : path_(library_file),
      file_(library_file, "module " + library_file.string() + ": cannot read its bitmaps") {
    BitmapDirectory directory = read_bitmap_directory(file_.bytes(), "module " + path_.string());
    section_ = directory.section;
    entries_ = std::move(directory.entries);
    std::size_t total = 0;
    for (const ResourceEntry& entry : entries_) {
        // Where the bitmap of the same index in entries_ starts within the pixel buffer.
        offsets_.push_back(total);
        // Each on a cache line of its own.
        total += (pixel_data_size(entry.width, entry.height, entry.bits_per_pixel) + 63) / 64 * 64;
    }
    try {
        // Without bitmaps there is no buffer. inflated, which dereferences it, is then never
        // reached, because entry finds no id.
        if (total > 0) {
            pixels_.emplace(total);
        }
    } catch (const BenchError& error) {
        throw BenchError("module " + path_.string() + ": its bitmaps' " + std::to_string(total) +
                         " bytes of pixels find no room: " + error.what());
    }
    // One flag for each bitmap. A once_flag can be neither copied nor moved, which rules out a
    // vector that grows.
    inflating_ = std::make_unique<std::once_flag[]>(entries_.size());
}

ModuleBitmaps::~ModuleBitmaps() = default;

// The pointer leads into entries_, so callers can subtract entries_.data() from it to get the
// index that offsets_ and inflating_ share. Null when the id is not listed.
const ResourceEntry* ModuleBitmaps::entry(int32_t id) const {
    auto found = std::ranges::lower_bound(entries_, id, {}, &ResourceEntry::id);
    return found == entries_.end() || found->id != id ? nullptr : &*found;
}

// Answers from the directory alone, without inflating anything.
std::optional<BitmapShape> ModuleBitmaps::shape(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        return std::nullopt;
    }
    return BitmapShape{.id = id,
                       .width = static_cast<int32_t>(found->width),
                       .height = static_cast<int32_t>(found->height),
                       .bits_per_pixel = found->bits_per_pixel,
                       .pixel_count = std::size_t{found->width} * found->height};
}

std::span<const uint8_t> ModuleBitmaps::inflated(std::size_t index) const {
    const ResourceEntry& found = entries_[index];
    const uint64_t expected = pixel_data_size(found.width, found.height, found.bits_per_pixel);
    uint8_t* pixels = pixels_->data() + offsets_[index];
    // Threads asking for the same bitmap wait for the one inflating it, while other bitmaps can go
    // on at the same time. If the work throws, the flag stays unset and the next call tries again.
    std::call_once(inflating_[index], [&] {
        // Made afresh for each bitmap, since one decompressor must not serve two threads at once.
        // The pointer frees it when an error is thrown too.
        std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
            decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!decompressor) {
            throw std::bad_alloc();
        }
        std::size_t size = 0;
        const libdeflate_result status =
            libdeflate_zlib_decompress(decompressor.get(), section_.data() + found.pixels_offset,
                                       found.pixels_size, pixels, expected, &size);
        // Given a place to report the size, libdeflate also counts a shorter output as success, so
        // the size has to be compared as well.
        if (status != LIBDEFLATE_SUCCESS || size != expected) {
            throw BenchError("module " + path_.string() + ": bitmap " + std::to_string(found.id) +
                             ": its " + std::to_string(found.pixels_size) +
                             " stored bytes do not inflate to the " + std::to_string(expected) +
                             " bytes of pixels its size and depth need");
        }
    });
    return {pixels, expected};
}

std::span<const uint8_t> ModuleBitmaps::stored_pixels(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        throw BenchError("module " + path_.string() + ": bitmap " + std::to_string(id) +
                         " is not carried");
    }
    return inflated(static_cast<std::size_t>(found - entries_.data()));
}

std::optional<StoredPixels> ModuleBitmaps::stored(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        return std::nullopt;
    }
    const std::span<const uint8_t> pixels =
        inflated(static_cast<std::size_t>(found - entries_.data()));
    // An 8-bit bitmap's inflated bytes start with its palette, three bytes an entry, and the
    // pixels follow. A 24-bit one has none, so its palette span is empty.
    const std::size_t palette = found->bits_per_pixel == 8 ? palette_entries * 3 : 0;
    return StoredPixels{.width = static_cast<int32_t>(found->width),
                        .height = static_cast<int32_t>(found->height),
                        .bits_per_pixel = found->bits_per_pixel,
                        .palette = pixels.first(palette),
                        .pixels = pixels.subspan(palette)};
}

const Bitmap* ModuleBitmaps::find(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        return nullptr;
    }
    // Called before the lock is taken, so its work does not hold up other threads in find. Two
    // threads may both get this far for one bitmap; the second to take the lock then finds the
    // first one's result.
    std::unique_ptr<BitmapRows> stored = rows(id);
    std::lock_guard lock(mutex_);
    if (auto done = converted_.find(id); done != converted_.end()) {
        return &done->second;
    }
    Bitmap bitmap{.id = id,
                  .width = static_cast<int32_t>(found->width),
                  .height = static_cast<int32_t>(found->height),
                  .bits_per_pixel = found->bits_per_pixel,
                  .pixels = {}};
    bitmap.pixels.reserve(std::size_t{found->width} * found->height);
    for (uint32_t y = 0; y < found->height; ++y) {
        const uint32_t* row = stored->next();
        bitmap.pixels.insert(bitmap.pixels.end(), row, row + found->width);
    }
    // Callers get a pointer into converted_, so a bitmap must stay in place there once it has been
    // added.
    return &converted_.emplace(id, std::move(bitmap)).first->second;
}

// In rising order, as the directory lists them.
std::vector<int32_t> ModuleBitmaps::ids() const {
    std::vector<int32_t> ids;
    ids.reserve(entries_.size());
    for (const ResourceEntry& entry : entries_) {
        ids.push_back(entry.id);
    }
    return ids;
}

// A view into the section, valid while this object lives. An unknown id and a bitmap with an empty
// role both give an empty view.
std::string_view ModuleBitmaps::role(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(section_.data() + found->role_offset), found->role_size};
}

} // namespace kav::bench
