// A file mapped read-only for as long as the object lives, so that readers of
// its records (the ELF reader, the bitmap directory) look at its bytes in
// place rather than copying them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace kav::bench {

class MappedFile {
  public:
    // Maps the whole of a regular file. Throws BenchError "WHERE: FAULT" with
    // the system's reason when it cannot; a device, a pipe or a folder is
    // refused ("not a regular file").
    MappedFile(const std::filesystem::path& path, const std::string& where);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::byte> bytes() const { return {data_, size_}; }

  private:
    const std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kav::bench
