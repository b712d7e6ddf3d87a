// The size of each gauge's background bitmap, by bitmap id: the gauge's own
// size in pixels.
#pragma once

#include <cstdint>
#include <optional>

namespace kav::bench {

struct Size {
    int32_t width;
    int32_t height;
};

std::optional<Size> background_size(int32_t bitmap_id);

} // namespace kav::bench
