#include "bench/host/block_arena.h"

#include "bench/host/error.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace kav::bench {
namespace {

// The size of a huge page where the system has them: blocks are whole
// numbers of them, placed on their boundaries.
constexpr std::size_t huge_page = std::size_t{2} << 20;
// Blocks shared by small buffers; a buffer of more than half a block gets
// one of its own.
constexpr std::size_t shared_block = 2 * huge_page;
constexpr std::size_t alignment = 64;

std::size_t rounded_up(std::size_t bytes, std::size_t to) {
    return (bytes + to - 1) / to * to;
}

} // namespace

MappedBlock::MappedBlock(std::size_t bytes)
    : size_(rounded_up(std::max<std::size_t>(bytes, 1), huge_page)) {
    const std::size_t mapped = size_ + huge_page;
    // Not reserved against swap: only the pages written are ever used.
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (start == MAP_FAILED) {
        throw BenchError("cannot map " + std::to_string(size_) +
                         " bytes of memory: " + std::strerror(errno));
    }
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = rounded_up(address, huge_page);
    // The slack before and after the boundaries goes back at once.
    if (aligned > address) {
        munmap(start, aligned - address);
    }
    if (const std::size_t after = address + mapped - (aligned + size_); after > 0) {
        munmap(reinterpret_cast<void*>(aligned + size_), after);
    }
    data_ = reinterpret_cast<unsigned char*>(aligned);
    // Only advice: without huge pages the block is mapped as usual.
    madvise(data_, size_, MADV_HUGEPAGE);
}

MappedBlock::~MappedBlock() {
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
}

MappedBlock::MappedBlock(MappedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedBlock& MappedBlock::operator=(MappedBlock&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
}

unsigned char* BlockArena::take(std::size_t bytes) {
    bytes = rounded_up(bytes, alignment);
    std::lock_guard lock(mutex_);
    if (bytes > shared_block / 2) {
        return blocks_.emplace_back(bytes).data();
    }
    if (bytes > left_) {
        next_ = blocks_.emplace_back(shared_block).data();
        left_ = shared_block;
    }
    unsigned char* taken = next_;
    next_ += bytes;
    left_ -= bytes;
    return taken;
}

} // namespace kav::bench
