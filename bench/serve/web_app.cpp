/*
 * Describes the live page as an installable app and draws its icon. The manifest lists the
 * addresses app_icon_path makes, and app_icon_size recognises a request by comparing it with those
 * same addresses, so the two cannot drift apart. The icon is drawn with cairo at the size asked
 * for, then copied into a Bitmap to be encoded as a PNG.
 */
#include "bench/serve/web_app.h"

#include "bench/host/bitmap.h"
#include "bench/pictures/bitmap_export.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <numbers>

namespace kav::bench {

std::string app_icon_path(int size) {
    return "/icon-" + std::to_string(size) + ".png";
}

// Only an exact match counts: "/icon-192.png" gives 192, while "/icon-193.png" or an added query
// gives nothing.
std::optional<int> app_icon_size(std::string_view path) {
    for (int size : app_icon_sizes) {
        if (path == app_icon_path(size)) {
            return size;
        }
    }
    return std::nullopt;
}

std::string web_app_manifest(const std::optional<std::string>& screen) {
    using nlohmann::json;
    // The name is put in without percent-encoding, so it must be one that needs none. A screen
    // named "left" gets the id "/?screen=left" and starts at "/?screen=left&tools=0"; the whole
    // panel has "/" and "/?tools=0".
    const std::string page = screen ? "/?screen=" + *screen : "/";
    json icons = json::array();
    for (int size : app_icon_sizes) {
        const std::string side = std::to_string(size);
        icons.push_back({{"src", app_icon_path(size)},
                         {"sizes", side + "x" + side},
                         {"type", "image/png"},
                         {"purpose", "any maskable"}});
    }
    const std::string colour = "#15171A";
    return json{{"id", page},
                {"name", "KAV live panel" + (screen ? ": " + *screen : std::string())},
                {"short_name", screen ? "KAV " + *screen : std::string("KAV panel")},
                {"start_url", page + (screen ? "&" : "?") + "tools=0"},
                {"scope", "/"},
                {"display", "fullscreen"},
                {"background_color", colour},
                {"theme_color", colour},
                {"icons", icons}}
        .dump();
}

std::string app_icon_png(int size) {
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size), &cairo_surface_destroy);
    const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> owned(cairo_create(surface.get()),
                                                                   &cairo_destroy);
    cairo_t* cr = owned.get();
    // From here on lengths are shares of the icon's side: a radius of 0.4 is 76.8 pixels at size
    // 192.
    cairo_scale(cr, size, size);
    // The panel's paint; the dial within the middle 80 %, which a mask keeps.
    cairo_set_source_rgb(cr, 0x2B / 255.0, 0x2F / 255.0, 0x33 / 255.0);
    cairo_paint(cr);
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_arc(cr, 0, 0, 0.4, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_arc(cr, 0, 0, 0.36, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    // Marks round the dial, and a needle at two o'clock.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int mark = 0; mark < 12; ++mark) {
        // Angles run clockwise from twelve o'clock, as y grows downwards: mark 3 has the angle
        // pi/2 and lies to the right. Every third mark is longer and thicker.
        const double angle = mark * std::numbers::pi / 6;
        const double inner = mark % 3 == 0 ? 0.24 : 0.28;
        cairo_set_line_width(cr, mark % 3 == 0 ? 0.035 : 0.022);
        cairo_move_to(cr, inner * std::sin(angle), -inner * std::cos(angle));
        cairo_line_to(cr, 0.32 * std::sin(angle), -0.32 * std::cos(angle));
        cairo_stroke(cr);
    }
    const double needle = std::numbers::pi / 3;
    cairo_set_line_width(cr, 0.03);
    cairo_move_to(cr, -0.06 * std::sin(needle), 0.06 * std::cos(needle));
    cairo_line_to(cr, 0.3 * std::sin(needle), -0.3 * std::cos(needle));
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, 0.04, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    // Cairo wants pending drawing flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());

    Bitmap bitmap{.id = 0, .width = size, .height = size, .bits_per_pixel = 24, .pixels = {}};
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < size; ++y) {
        // Each RGB24 pixel fills a 32-bit word, its top byte unused. Rows lie a stride apart,
        // which may exceed their pixels, so each is found by the stride and only `size` words are
        // taken.
        const auto* row = reinterpret_cast<const uint32_t*>(data + std::size_t(y) * stride);
        bitmap.pixels.insert(bitmap.pixels.end(), row, row + size);
    }
    return encode_bitmap_png(bitmap);
}

} // namespace kav::bench
