#include "bench/host/mapped_file.h"

#include "bench/host/error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kav::bench {
namespace {

// Closes the descriptor however the constructor leaves; the mapping outlives
// it. Opened without blocking, so that a pipe with no writer is refused rather
// than waited on.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) {
            close(value);
        }
    }
};

} // namespace

MappedFile::MappedFile(const std::filesystem::path& path, const std::string& where) {
    const Descriptor descriptor{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (descriptor.value < 0) {
        throw BenchError(where + ": " + std::strerror(errno));
    }
    struct stat status {};
    if (fstat(descriptor.value, &status) != 0) {
        throw BenchError(where + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw BenchError(where + ": not a regular file");
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ == 0) {
        return;
    }
    void* mapped = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, descriptor.value, 0);
    if (mapped == MAP_FAILED) {
        throw BenchError(where + ": cannot map it: " + std::strerror(errno));
    }
    data_ = static_cast<const std::byte*>(mapped);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) {
        munmap(const_cast<std::byte*>(data_), size_);
    }
}

} // namespace kav::bench
