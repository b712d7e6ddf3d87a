// Where kavbench finds KAV.gau when no --module is given.
#pragma once

#include <filesystem>

namespace kav::bench {

// KAV.gau beside the running program (the build tree) or in the install
// prefix's lib/kav. Throws BenchError naming both places when neither has it.
std::filesystem::path locate_module();

} // namespace kav::bench
