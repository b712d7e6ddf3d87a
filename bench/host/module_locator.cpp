/*
 * Tries two fixed places, both derived from the running program's directory, and returns the first
 * that holds a regular file.
 */
#include "bench/host/module_locator.h"

#include "bench/host/error.h"
#include "bench/host/platform.h"

#include <array>

namespace kav::bench {

std::filesystem::path locate_module() {
    const std::filesystem::path program_dir = program_directory();
    const std::array candidates = {
        program_dir / "KAV.gau",
        program_dir.parent_path() / "lib" / "kav" / "KAV.gau",
    };
    // Order decides: a copy beside the program wins over one in lib/kav.
    for (const auto& candidate : candidates) {
        if (std::filesystem::is_regular_file(candidate)) {
            return candidate;
        }
    }
    throw BenchError("cannot find KAV.gau at " + candidates[0].string() + " or " +
                     candidates[1].string() + "; give --module PATH");
}

} // namespace kav::bench
