#include "bench/host/module_bitmaps.h"

#include "bench/host/error.h"

#include <elf.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace kav::bench {
namespace {

template <class Record> Record read_record(std::span<const std::byte> bytes, uint64_t offset) {
    Record record;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

bool holds(std::span<const std::byte> bytes, uint64_t offset, uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// The resource section of a 64-bit ELF file, or an empty span when the file has
// none (or is no ELF file at all: the loader has accepted it, so it is some
// other library format, which carries no bitmaps here).
std::span<const std::byte> find_section(std::span<const std::byte> file, const std::string& where) {
    if (file.size() < sizeof(Elf64_Ehdr) || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0 ||
        static_cast<unsigned char>(file[EI_CLASS]) != ELFCLASS64) {
        return {};
    }
    auto header = read_record<Elf64_Ehdr>(file, 0);
    if (header.e_shoff == 0 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        !holds(file, header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)) ||
        header.e_shstrndx >= header.e_shnum) {
        throw BenchError(where + ": the section headers are malformed");
    }
    auto section_header = [&](std::size_t index) {
        return read_record<Elf64_Shdr>(file, header.e_shoff + index * sizeof(Elf64_Shdr));
    };
    Elf64_Shdr names = section_header(header.e_shstrndx);
    if (!holds(file, names.sh_offset, names.sh_size)) {
        throw BenchError(where + ": the section name table lies outside the file");
    }
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        Elf64_Shdr section = section_header(index);
        uint64_t name = section.sh_name;
        uint64_t wanted = resource_section_name.size() + 1;
        if (name >= names.sh_size || names.sh_size - name < wanted ||
            std::memcmp(file.data() + names.sh_offset + name, resource_section_name.data(),
                        resource_section_name.size()) != 0 ||
            file[names.sh_offset + name + resource_section_name.size()] != std::byte{0}) {
            continue;
        }
        if (section.sh_type == SHT_NOBITS || !holds(file, section.sh_offset, section.sh_size)) {
            throw BenchError(where + ": section " + std::string(resource_section_name) +
                             " lies outside the file");
        }
        return file.subspan(section.sh_offset, section.sh_size);
    }
    return {};
}

} // namespace

ModuleBitmaps::ModuleBitmaps(const std::filesystem::path& library_file) : path_(library_file) {
    const std::string where = "module " + path_.string();
    int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw BenchError(where + ": cannot read its bitmaps: " + std::strerror(errno));
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        int error = errno;
        close(descriptor);
        throw BenchError(where + ": cannot read its bitmaps: " + std::strerror(error));
    }
    file_size_ = static_cast<std::size_t>(status.st_size);
    if (file_size_ > 0) {
        void* mapped = mmap(nullptr, file_size_, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapped == MAP_FAILED) {
            int error = errno;
            close(descriptor);
            throw BenchError(where +
                             ": cannot map it to read its bitmaps: " + std::strerror(error));
        }
        file_ = static_cast<const std::byte*>(mapped);
    }
    close(descriptor);
    try {
        std::span<const std::byte> file{file_, file_size_};
        const bool bare = file.size() >= resource_magic.size() &&
                          std::memcmp(file_, resource_magic.data(), resource_magic.size()) == 0;
        section_ = bare ? file : find_section(file, where);
        if (!section_.empty()) {
            read_directory(section_);
        }
    } catch (...) {
        if (file_ != nullptr) {
            munmap(const_cast<std::byte*>(file_), file_size_);
        }
        throw;
    }
}

ModuleBitmaps::~ModuleBitmaps() {
    if (file_ != nullptr) {
        munmap(const_cast<std::byte*>(file_), file_size_);
    }
}

void ModuleBitmaps::read_directory(std::span<const std::byte> section) {
    const std::string where =
        "module " + path_.string() + ", section " + std::string(resource_section_name);
    if (section.size() < sizeof(ResourceHeader)) {
        throw BenchError(where + ": shorter than its header");
    }
    auto header = read_record<ResourceHeader>(section, 0);
    if (std::string_view(header.magic, sizeof header.magic) != resource_magic) {
        throw BenchError(where + ": not a bitmap directory (no " + std::string(resource_magic) +
                         " mark)");
    }
    if (!holds(section, sizeof header, uint64_t{header.count} * sizeof(ResourceEntry))) {
        throw BenchError(where + ": the directory of " + std::to_string(header.count) +
                         " bitmaps runs past the section's end");
    }
    entries_.reserve(header.count);
    for (uint32_t index = 0; index < header.count; ++index) {
        auto entry =
            read_record<ResourceEntry>(section, sizeof header + index * sizeof(ResourceEntry));
        const std::string bitmap = where + ": bitmap " + std::to_string(entry.id);
        if (!entries_.empty() && entry.id <= entries_.back().id) {
            throw BenchError(bitmap + " is out of order or listed twice");
        }
        if (entry.bits_per_pixel != 8 && entry.bits_per_pixel != 24) {
            throw BenchError(bitmap + " has " + std::to_string(entry.bits_per_pixel) +
                             " bits per pixel; a bitmap has 8 or 24");
        }
        if (entry.width == 0 || entry.height == 0 || entry.width > 16384 || entry.height > 16384) {
            throw BenchError(bitmap + " has the size " + std::to_string(entry.width) + " x " +
                             std::to_string(entry.height));
        }
        if (!holds(section, entry.pixels_offset, entry.pixels_size) ||
            !holds(section, entry.role_offset, entry.role_size)) {
            throw BenchError(bitmap + " runs past the section's end");
        }
        entries_.push_back(entry);
    }
    inflating_ = std::make_unique<std::once_flag[]>(entries_.size());
    inflated_.resize(entries_.size());
}

const ResourceEntry* ModuleBitmaps::entry(int32_t id) const {
    auto found = std::ranges::lower_bound(entries_, id, {}, &ResourceEntry::id);
    return found == entries_.end() || found->id != id ? nullptr : &*found;
}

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
    std::call_once(inflating_[index], [&] {
        const ResourceEntry& found = entries_[index];
        const uint64_t expected = pixel_data_size(found.width, found.height, found.bits_per_pixel);
        // Left as the allocator gives it: inflating writes every byte it keeps.
        std::unique_ptr<uint8_t[]> pixels(new uint8_t[expected]);
        std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
            decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        if (!decompressor) {
            throw std::bad_alloc();
        }
        std::size_t size = 0;
        const libdeflate_result status =
            libdeflate_zlib_decompress(decompressor.get(), section_.data() + found.pixels_offset,
                                       found.pixels_size, pixels.get(), expected, &size);
        if (status != LIBDEFLATE_SUCCESS || size != expected) {
            throw BenchError("module " + path_.string() + ": bitmap " + std::to_string(found.id) +
                             ": its " + std::to_string(found.pixels_size) +
                             " stored bytes do not inflate to the " + std::to_string(expected) +
                             " bytes of pixels its size and depth need");
        }
        inflated_[index] = {std::move(pixels), expected};
    });
    return {inflated_[index].pixels.get(), inflated_[index].size};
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
    return &converted_.emplace(id, std::move(bitmap)).first->second;
}

std::vector<int32_t> ModuleBitmaps::ids() const {
    std::vector<int32_t> ids;
    ids.reserve(entries_.size());
    for (const ResourceEntry& entry : entries_) {
        ids.push_back(entry.id);
    }
    return ids;
}

std::string_view ModuleBitmaps::role(int32_t id) const {
    const ResourceEntry* found = entry(id);
    if (found == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(section_.data() + found->role_offset), found->role_size};
}

} // namespace kav::bench
