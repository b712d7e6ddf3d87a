#include "bench/validate/process_use.h"

#include <fstream>
#include <malloc.h>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAV_WITH_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAV_WITH_ADDRESS_SANITIZER 1
#endif
#if defined(KAV_WITH_ADDRESS_SANITIZER)
// The address sanitizer's own count of the heap in use (its allocator serves
// malloc, so the C library's count stays empty); GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kav::bench {

ProcessUse process_use(const std::filesystem::path& module) {
    ProcessUse use;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++use.descriptors;
    }
    const std::string module_file = std::filesystem::canonical(module).string();
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        ++use.mappings;
        use.module_mappings += line.ends_with(" " + module_file) ? 1 : 0;
    }
#if defined(KAV_WITH_ADDRESS_SANITIZER)
    use.heap_bytes = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    use.heap_bytes = heap.uordblks + heap.hblkhd;
#endif
    return use;
}

const char* descriptors_name() {
    return "descriptors";
}

bool mappings_grow_with_the_heap() {
#if defined(KAV_WITH_ADDRESS_SANITIZER)
    return true;
#else
    return false;
#endif
}

} // namespace kav::bench
