#include "bench/pictures/gallery.h"

#include "bench/encode/output_files.h"
#include "bench/encode/png_file.h"

#include "bench/host/error.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/host/panel_run.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace kav::bench {
namespace {

// The contact sheet: gauges in rows with their names under them.
constexpr double sheet_margin = 30;
constexpr double sheet_gap = 20;
constexpr double label_height = 30;
constexpr double label_size = 16;
constexpr uint32_t sheet_background = 0x1C1F22;
constexpr uint32_t label_colour = 0xE8E8E8;

// One gauge on the contact sheet: where its picture and its name go, in a
// cell as wide as the wider of the two.
struct SheetCell {
    const GaugeInstance* gauge;
    std::string name;
    Rect picture;
    double label_width = 0;
    double label_top = 0;
    double width() const { return std::max(picture.width, label_width); }
};

// How large the sheet draws each gauge, and how wide its rows run: as the
// default panel draws them, in true proportion to each other, or, for a
// library whose gauges that panel does not all name, at their native sizes.
struct SheetSizes {
    std::map<std::string, Size> gauges;
    double width = 0;
};

SheetSizes sheet_sizes(const std::map<std::string, Size>& native) {
    SheetSizes sizes{.gauges = native};
    for (const auto& [name, size] : native) {
        sizes.width = std::max(sizes.width, size.width + 2 * sheet_margin);
    }
    PanelLayout panel;
    try {
        panel = default_panel_layout(native);
    } catch (const BenchError&) {
        return sizes;
    }
    // A gauge the panel shows twice takes its first place's size.
    for (auto entry = panel.gauges.rbegin(); entry != panel.gauges.rend(); ++entry) {
        sizes.gauges[entry->name] = {entry->width, entry->height};
    }
    sizes.width = std::max(sizes.width, double(panel.width));
    return sizes;
}

// Places the cells in order, left to right in rows no wider than `width`,
// each picture centred in its cell and down its row, its name under it.
// Returns the sheet's height.
double lay_out_sheet(std::vector<SheetCell>& cells, double width) {
    double y = sheet_margin;
    std::size_t row_start = 0;
    while (row_start < cells.size()) {
        std::size_t row_end = row_start;
        double x = sheet_margin, row_height = 0;
        while (row_end < cells.size() &&
               (row_end == row_start || x + cells[row_end].width() <= width - sheet_margin)) {
            SheetCell& cell = cells[row_end];
            cell.picture.x = x + (cell.width() - cell.picture.width) / 2;
            row_height = std::max(row_height, cell.picture.height);
            x += cell.width() + sheet_gap;
            ++row_end;
        }
        // Each name right under its own picture, so that a short gauge's
        // stands by it rather than under the row's tallest.
        for (std::size_t index = row_start; index < row_end; ++index) {
            cells[index].picture.y = y + (row_height - cells[index].picture.height) / 2;
            cells[index].label_top = cells[index].picture.y + cells[index].picture.height + 6;
        }
        y += row_height + label_height + sheet_gap;
        row_start = row_end;
    }
    return y - sheet_gap + sheet_margin;
}

// A layout of a gauge's name as the sheet labels it, `scale` times its
// size; the caller unrefs it.
PangoLayout* label_layout(PangoContext* context, const std::string& name, double scale) {
    PangoFontDescription* description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, label_size * scale * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, name.c_str(), -1);
    return layout;
}

double label_width(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

// The sheet laid out at its own size, drawn `scale` times that, with the
// overlays' outlines.
Image contact_sheet(Renderer& renderer, std::vector<SheetCell> cells, double width, double scale,
                    const Overlays& overlays, const GaugeCatalogue& catalogue) {
    PangoContext* context = pango_font_map_create_context(renderer.fonts().font_map());
    for (SheetCell& cell : cells) {
        PangoLayout* layout = label_layout(context, cell.name, 1);
        cell.label_width = label_width(layout);
        g_object_unref(layout);
    }
    const double height = lay_out_sheet(cells, width);
    std::vector<PlacedGauge> pictures;
    for (const SheetCell& cell : cells) {
        pictures.push_back({cell.gauge,
                            {.x = cell.picture.x * scale,
                             .y = cell.picture.y * scale,
                             .width = cell.picture.width * scale,
                             .height = cell.picture.height * scale}});
    }
    const auto sheet_width = int32_t(std::lround(int32_t(width) * scale));
    const auto sheet_height = int32_t(std::lround(int32_t(height) * scale));
    Image image = renderer.render_panel(sheet_width, sheet_height, sheet_background, pictures);
    if (overlays.any()) {
        image = OverlayPainter(overlays, catalogue, pictures, sheet_width, sheet_height, false)
                    .apply(image);
    }
    cairo_t* cr = cairo_create(image.surface());
    pango_cairo_update_context(cr, context);
    cairo_set_source_rgb(cr, (label_colour >> 16 & 0xFF) / 255.0,
                         (label_colour >> 8 & 0xFF) / 255.0, (label_colour & 0xFF) / 255.0);
    for (const SheetCell& cell : cells) {
        PangoLayout* layout = label_layout(context, cell.name, scale);
        cairo_move_to(cr,
                      (cell.picture.x + cell.picture.width / 2) * scale - label_width(layout) / 2,
                      cell.label_top * scale);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    g_object_unref(context);
    cairo_destroy(cr);
    return image;
}

} // namespace

std::vector<std::filesystem::path> write_gallery(ModuleLibrary& library, Renderer& renderer,
                                                 const std::filesystem::path& directory,
                                                 ScenarioSimulator* simulator, double scale,
                                                 const Overlays& overlays,
                                                 const GaugeCatalogue& catalogue) {
    OutputFolder folder(directory);
    const std::vector<std::string> names = library.gauge_names();
    const std::map<std::string, Size> native = gauge_sizes(library);
    Panel panel(library, simulator);
    PanelLayout layout = row_layout(names, native);
    std::vector<std::size_t> instances = run_panel(
        panel, layout, PanelRun{.scenario = std::nullopt, .overrides = {}, .simulator = simulator});

    const SheetSizes sizes = sheet_sizes(native);
    std::vector<SheetCell> sheet;
    for (std::size_t entry = 0; entry < names.size(); ++entry) {
        GaugeInstance& gauge = panel.gauge(instances[entry]);
        Image picture = renderer.render_gauge(gauge, {}, scale);
        if (overlays.any()) {
            const PlacedGauge alone{&gauge,
                                    {.x = 0,
                                     .y = 0,
                                     .width = double(picture.width()),
                                     .height = double(picture.height())}};
            picture =
                OverlayPainter(overlays, catalogue, {&alone, 1}, picture.width(), picture.height())
                    .apply(picture);
        }
        write_png(picture, folder.stage(names[entry] + ".png"), &renderer.workers());
        const Size size = sizes.gauges.at(names[entry]);
        sheet.push_back({.gauge = &gauge,
                         .name = names[entry],
                         .picture = {.width = double(size.width), .height = double(size.height)}});
    }
    write_png(contact_sheet(renderer, std::move(sheet), sizes.width, scale, overlays, catalogue),
              folder.stage("contact-sheet.png"), &renderer.workers());
    return folder.commit();
}

} // namespace kav::bench
