// The bitmaps a module file carries: deflated in its resource section, read
// by size and depth from the directory alone, inflated when first used, and
// readable as the module stores them.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// The stored bytes serve as the reference. The test converts them to pixels itself and compares
// the result with what find() gives, so an error in the conversion shows even when the shapes
// agree.
TEST(ModuleBitmaps, ShapesComeFromTheDirectoryAndPixelsFromTheStoredBytes) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const ModuleBitmaps& bitmaps = library.bitmaps();
    int eight_bit = 0;
    for (int32_t id : bitmaps.ids()) {
        SCOPED_TRACE(id);
        const std::optional<BitmapShape> shape = bitmaps.shape(id);
        ASSERT_TRUE(shape);
        const std::span<const uint8_t> stored = bitmaps.stored_pixels(id);
        const Bitmap& bitmap = *bitmaps.find(id);
        EXPECT_EQ(shape->width, bitmap.width);
        EXPECT_EQ(shape->height, bitmap.height);
        EXPECT_EQ(shape->bits_per_pixel, bitmap.bits_per_pixel);
        EXPECT_EQ(shape->pixel_count, bitmap.pixels.size());
        // `at` is a byte offset, not a pixel index. The first of three bytes becomes the high one,
        // so stored 12 34 56 (hex) gives 0x123456.
        auto rgb = [&stored](std::size_t at) {
            return uint32_t{stored[at]} << 16 | uint32_t{stored[at + 1]} << 8 |
                   uint32_t{stored[at + 2]};
        };
        // One flag for the whole bitmap, so that a wrong conversion gives one failure for its id
        // and not one for each pixel.
        bool same = true;
        if (bitmap.bits_per_pixel == 24) {
            // Has to be an ASSERT: the loop below indexes `stored` by this size and would read
            // past its end if the bytes were fewer.
            ASSERT_EQ(stored.size(), bitmap.pixels.size() * 3);
            for (std::size_t pixel = 0; pixel < bitmap.pixels.size(); ++pixel) {
                same = same && bitmap.pixels[pixel] == rgb(pixel * 3);
            }
        } else {
            ++eight_bit;
            // An 8-bit bitmap is stored as its palette, three bytes an entry, and then one index
            // byte a pixel. A pixel whose index is 5 takes its colour from palette bytes 15 to 17.
            ASSERT_EQ(stored.size(), palette_entries * 3 + bitmap.pixels.size());
            for (std::size_t pixel = 0; pixel < bitmap.pixels.size(); ++pixel) {
                same = same && bitmap.pixels[pixel] ==
                                   rgb(std::size_t{stored[palette_entries * 3 + pixel]} * 3);
            }
        }
        EXPECT_TRUE(same) << "the converted pixels are the stored ones";
    }
    // Without an 8-bit bitmap in the module the palette branch above would pass untested.
    EXPECT_GT(eight_bit, 0);
    EXPECT_FALSE(bitmaps.shape(4097));
    EXPECT_THROW(bitmaps.stored_pixels(4097), BenchError);
}

TEST(ModuleBitmaps, CreatingAGaugeReadsNoPixels) {
    ModuleLibrary library{KAV_MODULE_PATH};
    // The gauges get the module's bitmaps through this wrapper, whose `read` list must still be
    // empty once all of them have been created and have given their width.
    CountedBitmaps bitmaps(library.bitmaps());
    for (const std::string& name : library.gauge_names()) {
        GaugeInstance instance(library.find_gauge(name), bitmaps);
        EXPECT_GT(instance.size().width, 0) << name;
    }
    EXPECT_THAT(bitmaps.read, ::testing::IsEmpty());
}

// A bare resource section of one 2 x 2 bitmap of 24 bits whose stored bytes
// are `pixels`.
std::string section_of(const std::string& pixels) {
    std::string section(resource_magic);
    auto append = [&section](uint32_t value) {
        section.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    append(1);
    append(0);
    // The header takes 16 bytes and one directory entry, eight 32-bit fields, takes 32. The role
    // therefore starts at byte 48 and, "dot" being three long, the pixels at 51.
    const uint32_t role_offset = 16 + 32;
    const std::string role = "dot";
    // The last two fields give the offset and length of the pixels as stored. For deflated pixels
    // that is the packed length, not the 12 bytes they inflate to.
    for (uint32_t field : {4096u, 2u, 2u, 24u, role_offset, uint32_t(role.size()),
                           uint32_t(role_offset + role.size()), uint32_t(pixels.size())}) {
        append(field);
    }
    return section + role + pixels;
}

std::string deflated(const std::string& bytes) {
    // compressBound gives the worst case, for which the buffer is made. compress then overwrites
    // `size` with the length it really used, and the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()));
    packed.resize(size);
    return packed;
}

TEST(ModuleBitmaps, PixelsThatDoNotInflateToTheirSizeAreRefusedWhenRead) {
    TemporaryDirectory directory;
    // 2 x 2 pixels of three bytes each make the 12 bytes that the directory entry promises.
    const std::string twelve(12, '\x40');
    struct Case {
        const char* name;
        std::string pixels;
        const char* fault; // empty: the pixels are good
    };
    const Case cases[] = {
        {"good", deflated(twelve), ""},
        {"plain", twelve, "its 12 stored bytes do not inflate to the 12 bytes of pixels"},
        {"short", deflated(twelve.substr(1)), "do not inflate to the 12 bytes"},
        {"long", deflated(twelve + "x"), "do not inflate to the 12 bytes"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::filesystem::path file = directory.path() / test.name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before ModuleBitmaps opens it.
        std::ofstream(file, std::ios::binary) << section_of(test.pixels);
        // The directory reads whatever the pixels hold.
        ModuleBitmaps bitmaps(file);
        ASSERT_TRUE(bitmaps.shape(4096));
        EXPECT_EQ(bitmaps.shape(4096)->width, 2);
        EXPECT_EQ(bitmaps.role(4096), "dot");
        if (std::string(test.fault).empty()) {
            EXPECT_EQ(bitmaps.find(4096)->pixels, std::vector<uint32_t>(4, 0x404040));
            continue;
        }
        // Read twice, since a failed first read must not leave behind a bitmap that the second
        // would hand out.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                bitmaps.find(4096);
                ADD_FAILURE() << "read";
            } catch (const BenchError& error) {
                EXPECT_THAT(error.what(),
                            AllOf(HasSubstr("module " + file.string() + ": bitmap 4096"),
                                  HasSubstr(test.fault)));
            }
        }
        EXPECT_THROW(bitmaps.stored_pixels(4096), BenchError);
    }
}

TEST(ModuleBitmaps, BitmapsThatNeedMoreMemoryThanAProcessHasAreRefusedWithTheFile) {
    // 200,000 bitmaps of 16384 x 16384 at 24 bits would take 161 TB of
    // pixels, beyond the address space, though each alone is valid.
    TemporaryDirectory directory;
    constexpr uint32_t count = 200000;
    std::string section(resource_magic);
    auto append = [&section](uint32_t value) {
        section.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    append(count);
    append(0);
    // 16 + 32 * 200,000 is 6,400,016, the first byte after the directory.
    const auto after_directory = static_cast<uint32_t>(16 + 32 * count);
    for (uint32_t index = 0; index < count; ++index) {
        // All entries share one empty role and the same single stored byte, which keeps the file
        // near 6.4 MB however large the pixels it declares.
        for (uint32_t field :
             {4096 + index, 16384u, 16384u, 24u, after_directory, 0u, after_directory, 1u}) {
            append(field);
        }
    }
    section += '\0';
    const std::filesystem::path file = directory.path() / "huge";
    std::ofstream(file, std::ios::binary) << section;
    try {
        // Here the constructor itself must throw, unlike for pixels that do not inflate, where the
        // directory loads and the read fails.
        ModuleBitmaps bitmaps(file);
        ADD_FAILURE() << "loaded";
    } catch (const BenchError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("module " + file.string()),
                                        HasSubstr("bytes of pixels find no room")));
    }
}

} // namespace
} // namespace kav::bench
