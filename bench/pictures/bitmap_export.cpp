/*
 * Turns module bitmaps into PNG data through Cairo image surfaces. Every picture passes through
 * surface_of, which copies the pixels into Cairo's layout; the result is then written to a file,
 * collected in a string or painted as a tile on the contact sheet. File output goes through
 * write_png, which commits only a completely encoded picture. The export stages the single
 * pictures and the sheet in one output folder and commits them together at the end.
 */
#include "bench/pictures/bitmap_export.h"

#include "bench/encode/output_files.h"
#include "bench/host/error.h"
#include "bench/render/lettering.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

namespace kav::bench {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A window that holds only 0 and 1 looks all black; its 1 is shown as white.
bool is_unit_mask(const Bitmap& bitmap) {
    bool any = false;
    for (uint32_t pixel : bitmap.pixels) {
        // True as soon as a colour channel holds more than 1: 0x000001 and 0x010101 pass, 0x000002
        // does not.
        if ((pixel & 0xFEFEFE) != 0) {
            return false;
        }
        any = any || pixel != 0;
    }
    // An all-zero bitmap has no 1 to show, so it is not treated as a mask.
    return any;
}

Surface surface_of(const Bitmap& bitmap, bool unit_mask = false) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height),
                    cairo_surface_destroy);
    // Cairo requires a flush before its pixels are touched directly, and the mark_dirty below
    // afterwards.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int32_t y = 0; y < bitmap.height; ++y) {
        // Rows are found by Cairo's stride, which is in bytes and may be larger than the width
        // times four.
        auto* row = reinterpret_cast<uint32_t*>(data + std::size_t(y) * stride);
        for (int32_t x = 0; x < bitmap.width; ++x) {
            // The source rows are packed without padding; the top byte, which RGB24 leaves unused,
            // is cleared.
            uint32_t pixel = bitmap.pixels[std::size_t(y) * bitmap.width + x] & 0xFFFFFF;
            row[x] = unit_mask && pixel != 0 ? 0xFFFFFF : pixel;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Cairo's PNG writer, whole or not at all (output_files.h).
void write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
    OutputFile output(file);
    std::string fault;
    // Cairo takes a plain C callback, so the lambda captures nothing and gets the file and the
    // fault text through the closure pointer.
    auto write = [](void* closure, const unsigned char* bytes, unsigned int length) {
        auto* state = static_cast<std::pair<OutputFile*, std::string*>*>(closure);
        // An exception must not unwind through Cairo's C code. Its text is kept aside and thrown
        // again once Cairo has returned.
        try {
            state->first->write(bytes, length);
        } catch (const BenchError& error) {
            *state->second = error.what();
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    std::pair<OutputFile*, std::string*> state{&output, &fault};
    cairo_status_t status = cairo_surface_write_to_png_stream(surface, write, &state);
    if (status != CAIRO_STATUS_SUCCESS) {
        // The output file's own message is preferred, as Cairo's status would only say that
        // writing failed.
        throw BenchError(!fault.empty() ? fault
                                        : file.string() + ": cannot be written: " +
                                              cairo_status_to_string(status));
    }
    output.commit();
}

void write_contact_sheet(const ModuleBitmaps& bitmaps, const std::filesystem::path& file) {
    constexpr int columns = 8;
    constexpr double tile = 250;   // the picture area of a tile
    constexpr double caption = 64; // room for the caption below it
    constexpr double gap = 14;
    const std::vector<int32_t> ids = bitmaps.ids();
    // Rounds up so that a part-filled row counts: 17 bitmaps give (17 + 7) / 8 = 3 rows.
    const int rows = int((ids.size() + columns - 1) / columns);
    const int width = int(columns * (tile + gap) + gap);
    // Every row adds 250 + 64 + 14 = 328, and one more gap closes the sheet: 3 rows make 998
    // pixels.
    const int height = int(rows * (tile + caption + gap) + gap);
    Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                  cairo_surface_destroy);
    Context cr(cairo_create(sheet.get()), cairo_destroy);
    const Lettering lettering;
    cairo_set_source_rgb(cr.get(), 0.36, 0.37, 0.38);
    cairo_paint(cr.get());
    for (std::size_t index = 0; index < ids.size(); ++index) {
        // The result is not checked, so every id the set lists must also be one it finds.
        const Bitmap& bitmap = *bitmaps.find(ids[index]);
        // Index 9 falls in column 1 of row 1, which puts its left edge at 14 + 264 = 278 and its
        // top at 14 + 328 = 342.
        const double left = gap + double(index % columns) * (tile + gap);
        const double top = gap + double(index / columns) * (tile + caption + gap);
        const bool unit_mask = is_unit_mask(bitmap);
        Surface picture = surface_of(bitmap, unit_mask);
        // Large bitmaps shrink to the tile; small ones grow, up to four times.
        const double scale = std::min({tile / bitmap.width, tile / bitmap.height, 4.0});
        const double shown_width = bitmap.width * scale;
        const double shown_height = bitmap.height * scale;
        const double x = left + (tile - shown_width) / 2;
        const double y = top + (tile - shown_height) / 2;
        // Saved here so that this tile's translation and scale do not carry over to its caption
        // and the next tile.
        cairo_save(cr.get());
        cairo_set_source_rgb(cr.get(), 0.55, 0.56, 0.57);
        // A lighter frame one sheet pixel wide on each side, drawn before scaling so that it is
        // equally thin at every scale.
        cairo_rectangle(cr.get(), x - 1, y - 1, shown_width + 2, shown_height + 2);
        cairo_fill(cr.get());
        cairo_translate(cr.get(), x, y);
        cairo_scale(cr.get(), scale, scale);
        // Set after the scaling, because Cairo fixes a source to the transformation in force at
        // this moment. The filter belongs to this source and so has to follow it.
        cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
        // Enlarged pixels stay sharp-edged blocks, while shrunken pictures are smoothed.
        cairo_pattern_set_filter(cairo_get_source(cr.get()),
                                 scale > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr.get());
        cairo_restore(cr.get());
        std::string heading = std::to_string(bitmap.id) + "   " + std::to_string(bitmap.width) +
                              " x " + std::to_string(bitmap.height) + ", " +
                              std::to_string(bitmap.bits_per_pixel) + " bit";
        std::string role(bitmaps.role(bitmap.id));
        if (unit_mask) {
            role += " (1 shown as white)";
        }
        const Lettering::Style heading_style{.size = 13, .bold = true, .colour = 0xFFFFFF};
        const Lettering::Style role_style{.size = 11, .bold = false, .colour = 0xE0E0E0};
        lettering.draw(cr.get(), heading, left, top + tile + 4, heading_style,
                       Lettering::Align::left, tile);
        // Starts below the measured height of the heading, so a heading that takes more room
        // pushes the role down instead of running into it.
        lettering.draw(cr.get(), role, left,
                       top + tile + 6 + lettering.height(heading, heading_style, tile), role_style,
                       Lettering::Align::left, tile);
    }
    write_png(sheet.get(), file);
}

} // namespace

void write_bitmap_png(const Bitmap& bitmap, const std::filesystem::path& file) {
    // The temporary surface lives until the full call has ended, so the raw pointer stays valid
    // throughout the write.
    write_png(surface_of(bitmap).get(), file);
}

std::string encode_bitmap_png(const Bitmap& bitmap) {
    std::string png;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status =
        cairo_surface_write_to_png_stream(surface_of(bitmap).get(), append, &png);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw BenchError("cannot encode bitmap " + std::to_string(bitmap.id) +
                         " as PNG: " + cairo_status_to_string(status));
    }
    return png;
}

std::vector<std::filesystem::path> export_bitmaps(const ModuleBitmaps& bitmaps,
                                                  const std::filesystem::path& directory) {
    OutputFolder folder(directory);
    for (int32_t id : bitmaps.ids()) {
        // The file is named by the id alone, so bitmap 12 becomes 12.png.
        write_bitmap_png(*bitmaps.find(id), folder.stage(std::to_string(id) + ".png"));
    }
    write_contact_sheet(bitmaps, folder.stage("contact-sheet.png"));
    return folder.commit();
}

} // namespace kav::bench
