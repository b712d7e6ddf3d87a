// What the process holds, for seeing whether loads of a library leave anything
// behind: one implementation per platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace kav::bench {

struct ProcessUse {
    std::size_t descriptors = 0;     // open descriptors; on Windows, handles
    std::size_t mappings = 0;        // on Windows, of files and images alone
    std::size_t module_mappings = 0; // of the module's file
    uint64_t heap_bytes = 0;         // the C runtime's heap in use
};

ProcessUse process_use(const std::filesystem::path& module);

// What `descriptors` counts: "descriptors", or "handles" on Windows.
const char* descriptors_name();

// Whether the count of mappings grows as memory is used, so that it says
// nothing of what a load left behind (the address sanitizer's allocator maps
// as it goes).
bool mappings_grow_with_the_heap();

} // namespace kav::bench
