// How close a scaled drawing comes to the same picture drawn at full size and
// reduced by area averaging: the measure the renderer's quality is held to.
#pragma once

#include "bench/render/image.h"

#include <cstddef>
#include <cstdint>

namespace kav::bench {

// `source` reduced (or enlarged) to `width` x `height`: each pixel the mean of
// the source area it covers, partly covered source pixels weighted by their
// share.
Image area_average(const Image& source, int32_t width, int32_t height);

// The squared differences of red, green and blue between two pictures, summed
// over some pixels; sums of several add up.
struct PictureDifference {
    double squared_error = 0;
    std::size_t samples = 0; // channels compared

    PictureDifference& operator+=(const PictureDifference& other);
    // Peak signal-to-noise ratio in dB; infinite for identical pictures.
    double psnr() const;
};

// `image`'s pixels in the rectangle at x, y of `reference`'s size, against
// `reference`. The caller keeps the rectangle inside `image`.
PictureDifference difference(const Image& image, int32_t x, int32_t y, const Image& reference);

} // namespace kav::bench
