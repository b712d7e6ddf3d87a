/*
 * Writes one PNG for each gauge the library names, then a contact sheet of them together, and
 * returns the paths in the order written. The gauges live in a single panel, laid out in a row and
 * run once with default settings, so the sheet shows the same gauge instances as the single
 * pictures.
 */
#include "bench/render/gallery.h"

#include "bench/host/error.h"
#include "bench/host/panel.h"
#include "bench/render/panel_run.h"

#include <system_error>

namespace kav::bench {

std::vector<std::filesystem::path> write_gallery(ModuleLibrary& library, Renderer& renderer,
                                                 const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        throw BenchError(directory.string() + ": cannot make the directory: " + error.message());
    }
    const std::vector<std::string> names = library.gauge_names();
    Panel panel(library);
    PanelLayout layout = row_layout(names, gauge_sizes(library));
    std::vector<std::size_t> instances = run_panel(panel, layout, PanelRun{});

    std::vector<std::filesystem::path> written;
    std::vector<SheetItem> sheet;
    for (std::size_t entry = 0; entry < names.size(); ++entry) {
        GaugeInstance& gauge = panel.gauge(instances[entry]);
        std::filesystem::path path = directory / (names[entry] + ".png");
        renderer.render_gauge(gauge).write_png(path, &renderer.workers());
        written.push_back(path);
        // The sheet holds pointers into `panel`, so the panel must outlive the contact sheet's
        // rendering below.
        sheet.push_back({&gauge, names[entry]});
    }
    std::filesystem::path sheet_path = directory / "contact-sheet.png";
    renderer.render_contact_sheet(sheet).write_png(sheet_path, &renderer.workers());
    written.push_back(sheet_path);
    return written;
}

} // namespace kav::bench
