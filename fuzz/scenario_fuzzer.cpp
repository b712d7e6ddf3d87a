// Scenario files as `kavbench run` reads them. A malformed file must be
// refused with a BenchError naming the place; any other exception, a crash or
// a sanitizer's report is a finding.
#include "bench/host/error.h"
#include "bench/host/scenario.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        kav::bench::parse_scenario(text, "fuzzed.json");
    } catch (const kav::bench::BenchError&) {
    }
    return 0;
}
