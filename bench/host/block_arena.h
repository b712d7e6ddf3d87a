// Memory for buffers made together and dropped together (the pictures of a
// renderer, the inflated bitmaps of a module): mapped in blocks of a few
// megabytes at once, which the system may back with huge pages (transparent
// huge pages, where it has them), rather than taken with a page fault every
// 4 KiB of every buffer. Released only with the whole.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace kav::bench {

// One block: `bytes` (rounded up to whole huge pages) of memory, zero until
// written, on a huge page boundary. Pages of it never written cost nothing.
class MappedBlock {
  public:
    // Throws BenchError when the system has no more.
    explicit MappedBlock(std::size_t bytes);
    ~MappedBlock();
    MappedBlock(MappedBlock&& other) noexcept;
    MappedBlock& operator=(MappedBlock&& other) noexcept;
    MappedBlock(const MappedBlock&) = delete;
    MappedBlock& operator=(const MappedBlock&) = delete;

    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Buffers carved from blocks: small ones from shared blocks, large ones a
// block each.
class BlockArena {
  public:
    // `bytes` of memory, zero until written, aligned to 64 bytes and valid
    // while the arena is. Safe to call from several threads. Throws
    // BenchError when the system has no more.
    unsigned char* take(std::size_t bytes);

  private:
    std::mutex mutex_;
    std::vector<MappedBlock> blocks_;
    unsigned char* next_ = nullptr; // in the last shared block
    std::size_t left_ = 0;
};

} // namespace kav::bench
