/*
 * Measures the current process through Win32 calls and a walk of the C runtime's heap, in one pass
 * that gives a caller a snapshot to set against a later one.
 */
#include "bench/validate/process_use.h"

#include <windows.h>

#include <malloc.h>

namespace kav::bench {

ProcessUse process_use(const std::filesystem::path& module) {
    ProcessUse use;
    DWORD handles = 0;
    // If the call fails, the count stays 0.
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) {
        use.descriptors = handles;
    }
    // Regions of mapped files and images; the heap's own regions come and go
    // with what it holds.
    MEMORY_BASIC_INFORMATION region{};
    // Steps from the end of one region to the next, free ones included; the query fails past the
    // last user address, which ends the loop.
    for (const char* address = nullptr;
         VirtualQuery(address, &region, sizeof region) == sizeof region;
         address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && (region.Type == MEM_IMAGE || region.Type == MEM_MAPPED)) {
            ++use.mappings;
        }
    }
    const std::filesystem::path full = std::filesystem::absolute(module);
    // Asking for the handle adds no reference, so the question does not keep the module loaded.
    use.module_mappings = GetModuleHandleW(full.c_str()) != nullptr ? 1 : 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            use.heap_bytes += entry._size;
        }
    }
    return use;
}

const char* descriptors_name() {
    return "handles";
}

bool mappings_grow_with_the_heap() {
    return false;
}

} // namespace kav::bench
