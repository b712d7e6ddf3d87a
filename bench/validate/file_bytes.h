// A library file read whole, then read back within bounds: every read that
// would run past the file's end fails, naming the file and what was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

class FileBytes {
  public:
    static constexpr uint64_t largest_file = 256 * 1024 * 1024;

    // Reads the file at `path`; `where` begins every message ("module PATH").
    // Throws BenchError for a file that cannot be read or is larger than
    // largest_file.
    FileBytes(const std::filesystem::path& path, std::string where);

    [[noreturn]] void fail(const std::string& fault) const;

    std::size_t size() const { return bytes_.size(); }
    // Whether `count` bytes at `offset` lie within the file.
    bool holds(uint64_t offset, uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    // `count` records at `offset`, all within the file.
    template <class Record>
    std::vector<Record> records(uint64_t offset, uint64_t count, const char* what) const {
        if (offset > bytes_.size() || count > (bytes_.size() - offset) / sizeof(Record)) {
            fail(std::string(what) + " lie outside the file");
        }
        std::vector<Record> read(count);
        std::memcpy(read.data(), bytes_.data() + offset, count * sizeof(Record));
        return read;
    }

    // The little-endian unsigned number of `width` bytes (1 to 8) at `offset`.
    uint64_t number(uint64_t offset, unsigned width, const char* what) const;
    uint16_t u16(uint64_t offset, const char* what) const {
        return static_cast<uint16_t>(number(offset, 2, what));
    }
    uint32_t u32(uint64_t offset, const char* what) const {
        return static_cast<uint32_t>(number(offset, 4, what));
    }
    uint64_t u64(uint64_t offset, const char* what) const { return number(offset, 8, what); }

    // The zero-terminated text at `offset`, which must end before `end`.
    std::string text(uint64_t offset, uint64_t end, const char* what) const;

  private:
    std::vector<std::byte> bytes_;
    std::string where_;
};

} // namespace kav::bench
