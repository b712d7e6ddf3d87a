// What the host core needs of the operating system, one implementation per
// platform (platform_posix.cpp, platform_windows.cpp): loading a library with
// the platform's loader, the symbols it exports, and where the running program
// lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace kav::bench {

class LoadedLibrary {
  public:
    // Loads the library at `path` (never searched for on the library path).
    // Throws BenchError naming the path and the loader's reason.
    explicit LoadedLibrary(const std::filesystem::path& path);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // The address of the exported symbol, or nullptr when there is none.
    void* symbol(const char* name) const;

    // The platform's handle: a dlopen handle, or the module handle on Windows.
    void* native_handle() const { return handle_; }

    // The library's own memory that its code may write: its variables, and
    // what the loader filled in for it (never what it made read-only after).
    std::vector<std::span<std::byte>> writable_memory() const;

  private:
    void* handle_ = nullptr;
};

// The running program's file.
std::filesystem::path program_path();
// The folder holding the running program.
inline std::filesystem::path program_directory() {
    return program_path().parent_path();
}

} // namespace kav::bench
