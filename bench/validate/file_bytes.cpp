/*
 * Copies a whole file into memory once and answers later reads from that copy, each after a bounds
 * check; failures all leave through fail(), which puts `where_` in front of the fault.
 */
#include "bench/validate/file_bytes.h"

#include "bench/host/error.h"

#include <fstream>

namespace kav::bench {

FileBytes::FileBytes(const std::filesystem::path& path, std::string where)
    : where_(std::move(where)) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) {
        fail(error.message());
    }
    // Checked before the buffer is sized, so an oversized file costs no allocation.
    if (size > largest_file) {
        fail("larger than " + std::to_string(largest_file) + " bytes");
    }
    bytes_.resize(size);
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(size))) {
        fail("cannot be read");
    }
}

void FileBytes::fail(const std::string& fault) const {
    throw BenchError(where_ + ": " + fault);
}

uint64_t FileBytes::number(uint64_t offset, unsigned width, const char* what) const {
    if (!holds(offset, width)) {
        fail(std::string(what) + " lies outside the file");
    }
    uint64_t value = 0;
    // Runs from the last byte to the first, so the bytes 34 12 give 0x12 and then 0x1234, whatever
    // the host's own byte order.
    for (unsigned index = width; index-- > 0;) {
        value = value << 8 | std::to_integer<uint64_t>(bytes_[offset + index]);
    }
    return value;
}

std::string FileBytes::text(uint64_t offset, uint64_t end, const char* what) const {
    // Clamping `end` to the file keeps strnlen below within the buffer.
    end = std::min<uint64_t>(end, bytes_.size());
    if (offset >= end) {
        fail(std::string(what) + " lies outside the file");
    }
    const char* start = reinterpret_cast<const char*>(bytes_.data() + offset);
    const std::size_t length = strnlen(start, end - offset);
    // strnlen returns the full span when it meets no zero.
    if (length == end - offset) {
        fail(std::string(what) + " runs on without its terminating zero");
    }
    return std::string(start, length);
}

} // namespace kav::bench
