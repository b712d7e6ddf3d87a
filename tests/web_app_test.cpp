// The live page as a home-screen app: its manifest opens the page (or a
// screen of it) full screen with the panel alone, and its icons are PNGs of
// the sizes they say.
#include "bench/serve/web_app.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace kav::bench {
namespace {

using nlohmann::json;

TEST(WebApp, TheManifestOpensThePanelAloneFullScreenEachScreenAnAppOfItsOwn) {
    const json whole = json::parse(web_app_manifest(std::nullopt));
    EXPECT_EQ(whole["start_url"], "/?tools=0");
    EXPECT_EQ(whole["display"], "fullscreen");
    EXPECT_EQ(whole["scope"], "/");
    // Browsers tell installed apps apart by id, so the whole panel and each screen need different
    // ones. The id leaves out tools=0, which belongs only to the address that is opened.
    EXPECT_EQ(whole["id"], "/");
    const json radios = json::parse(web_app_manifest("radios"));
    EXPECT_EQ(radios["start_url"], "/?screen=radios&tools=0");
    EXPECT_EQ(radios["id"], "/?screen=radios");
    EXPECT_EQ(radios["short_name"], "KAV radios");
    // This has to stop the test if it fails, because indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(radios["icons"].size(), 2u);
    EXPECT_EQ(radios["icons"][1]["src"], "/icon-512.png");
    EXPECT_EQ(radios["icons"][1]["sizes"], "512x512");
}

TEST(WebApp, IconsAreSquarePngsOfTheirSizeADialOnThePanelsPaint) {
    for (int size : app_icon_sizes) {
        const std::string png = app_icon_png(size);
        // Cairo asks for the PNG in pieces, so the position must last between calls. It travels
        // through the closure pointer because only a lambda without captures converts to cairo's C
        // callback.
        struct Reading {
            const std::string& png;
            std::size_t at = 0;
        } reading{png};
        const auto read = [](void* closure, unsigned char* data, unsigned int length) {
            auto& from = *static_cast<Reading*>(closure);
            if (from.at + length > from.png.size()) {
                return CAIRO_STATUS_READ_ERROR;
            }
            std::copy_n(from.png.data() + from.at, length, data);
            from.at += length;
            return CAIRO_STATUS_SUCCESS;
        };
        const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
            cairo_image_surface_create_from_png_stream(read, &reading), &cairo_surface_destroy);
        // Cairo reports a failed read through the surface's status, not a null pointer, so this
        // must pass before the size and pixels are read.
        ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(image.get()), size);
        ASSERT_EQ(cairo_image_surface_get_height(image.get()), size);
        const auto pixel = [&](int x, int y) {
            const unsigned char* data = cairo_image_surface_get_data(image.get());
            const int stride = cairo_image_surface_get_stride(image.get());
            // Rows are stride bytes apart and each pixel is a 32-bit word; the mask drops the top
            // byte, leaving red, green and blue.
            return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        };
        EXPECT_EQ(pixel(0, 0), 0x2B2F33u) << "the panel's paint at the corner";
        // Just inside the top of the dial on the centre line: at size 512 this is x 256, y 64 + 12
        // = 76.
        EXPECT_EQ(pixel(size / 2, size / 8 + size / 40), 0x000000u) << "the dial's face";
        EXPECT_EQ(pixel(size / 2, size / 2), 0xFFFFFFu) << "the needle's hub";
    }
}

} // namespace
} // namespace kav::bench
