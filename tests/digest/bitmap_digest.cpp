// kav_bitmap_digest MODULE: one line per bitmap the loaded module carries, as
// the host core reads it on this platform: id, size, depth and a digest of its
// pixels. The tests compare the lines of the Linux and the Windows builds.
#include "bench/host/module_library.h"
#include "bench/host/text.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kav_bitmap_digest MODULE\n");
        return 2;
    }
    try {
        const kav::bench::ModuleLibrary library(argv[1]);
        for (int32_t id : library.bitmaps().ids()) {
            const kav::bench::Bitmap& bitmap = *library.bitmaps().find(id);
            kav::bench::Fnv1a digest;
            digest.add(bitmap.pixels.data(), bitmap.pixels.size() * sizeof bitmap.pixels[0]);
            std::printf("%d %dx%d %u %s\n", id, bitmap.width, bitmap.height, bitmap.bits_per_pixel,
                        digest.text().c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kav_bitmap_digest: %s\n", error.what());
        return 2;
    }
    return 0;
}
