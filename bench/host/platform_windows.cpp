/*
 * Implements library loading, symbol lookup and the program's own path on Win32. The module handle
 * the constructor keeps is also the image's base address, so it serves symbol lookup, the walk
 * over the section headers and the release alike. A failed load throws before any handle is kept.
 */
#include "bench/host/error.h"
#include "bench/host/platform.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kav::bench {
namespace {

std::string system_message(DWORD code) {
    char* text = nullptr;
    // The system allocates the text and stores its address in text, hence the cast. IGNORE_INSERTS
    // leaves % sequences alone, as no arguments are given for them.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    // Freed only after the copy above; still null when formatting failed, which LocalFree accepts.
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

} // namespace

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path) {
    // A full path, so that the loader never searches for the file.
    const std::filesystem::path full = std::filesystem::absolute(path);
    // This flag makes the search for the library's own dependencies start in its folder, not the
    // program's.
    handle_ = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle_ == nullptr) {
        throw BenchError("cannot load module " + path.string() + ": " +
                         system_message(GetLastError()));
    }
}

LoadedLibrary::~LoadedLibrary() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* LoadedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::vector<std::span<std::byte>> LoadedLibrary::writable_memory() const {
    // A loaded module is its image, its headers first.
    auto* image = static_cast<std::byte*>(handle_);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(headers);
    std::vector<std::span<std::byte>> memory;
    for (WORD index = 0; index < headers->FileHeader.NumberOfSections; ++index) {
        const IMAGE_SECTION_HEADER& section = sections[index];
        // VirtualSize is the size in memory, so zero-filled variables that take no room in the
        // file count too.
        if ((section.Characteristics & IMAGE_SCN_MEM_WRITE) != 0 && section.Misc.VirtualSize > 0) {
            memory.emplace_back(image + section.VirtualAddress, section.Misc.VirtualSize);
        }
    }
    return memory;
}

std::filesystem::path program_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A cut path returns the full buffer size, so only a smaller length is complete; otherwise
        // 260 characters become 520, and so on.
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace kav::bench
