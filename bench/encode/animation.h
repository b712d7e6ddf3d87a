// Animations of a panel, written frame by frame and saved whole through an
// OutputFile (output_files.h): an animated WebP, lossless, or an animated PNG
// (APNG: the first frame its default image, each later one the box of pixels
// that changed, drawn over the one before).
#pragma once

#include "bench/render/image.h"

#include <filesystem>
#include <memory>

namespace kav::bench {

class AnimationWriter {
  public:
    virtual ~AnimationWriter() = default;

    // The next frame, shown for the animation's period; every frame has the
    // first one's size. Throws BenchError when it cannot be encoded.
    virtual void add(const Image& frame) = 0;
    // Writes the file completely, or throws BenchError naming it and
    // leaves nothing behind.
    virtual void finish() = 0;
    // Frames added so far.
    virtual std::size_t frames() const = 0;
};

// The writer for `target` by its extension, .webp or .png in any case, each
// frame shown for `updates_per_frame` host updates (18 a second). Makes the
// file's temporary file at once, so that a target that cannot be written is
// refused before any frame is drawn. Throws BenchError naming the file.
std::unique_ptr<AnimationWriter> animation_writer(const std::filesystem::path& target,
                                                  int updates_per_frame);

} // namespace kav::bench
