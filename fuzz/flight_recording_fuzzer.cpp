// Recorded flight data (CSV) as a scenario's play step reads it, then played:
// the first, a middle and the last update's settings. A malformed file must be
// refused with a BenchError naming the line; any other exception, a crash or a
// sanitizer's report is a finding.
#include "bench/host/error.h"
#include "bench/host/flight_recording.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const kav::bench::FlightRecording recording =
            kav::bench::parse_flight_recording(text, "fuzzed.csv");
        const std::size_t updates = kav::bench::playback_updates(recording);
        for (std::size_t update : {std::size_t{0}, updates / 2, updates - 1}) {
            kav::bench::playback_settings(recording, update);
        }
    } catch (const kav::bench::BenchError&) {
    }
    return 0;
}
