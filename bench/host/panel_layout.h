// Panel layouts: which gauges a panel picture shows, where and how large, as a
// small text file a person edits (README.md gives the format); the instances
// a panel gives their entries, and the gauge under a point of the picture.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/input.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// How a layout line gives a gauge's size.
enum class SizeForm {
    native,       // gauge NAME X Y: its background's size
    width,        // gauge NAME X Y WIDTH: the height in the background's proportions
    width_height, // gauge NAME X Y WIDTH HEIGHT
    scale,        // gauge NAME X Y scale S: the background's size times S
};

struct LayoutGauge {
    std::string name;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int line = 0; // where the file places it
    SizeForm form = SizeForm::width_height;
};

// A part of the panel that one display shows on its own (the radio stack on a
// tablet, say), fitted to that display.
struct LayoutScreen {
    std::string name; // letters, digits, "-" and "_": it stands in a page's address
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int line;
};

struct PanelLayout {
    std::string source; // the file name, or a name for a built-in layout
    int32_t width = 0;
    int32_t height = 0;
    uint32_t background = 0; // 0x00RRGGBB
    std::vector<LayoutGauge> gauges;
    std::vector<LayoutScreen> screens{};
};

// Whether `name` may name a screen: 1 to 32 letters, digits, "-" and "_".
bool is_screen_name(std::string_view name);

// Every gauge of the library by name, with its native size: that of its
// background bitmap.
std::map<std::string, Size> gauge_sizes(const ModuleLibrary& library);

// The height a gauge of size `native` has drawn `width` pixels wide in its
// own proportions: the nearest whole pixel, at least one.
int32_t proportional_height(Size native, int32_t width);

// Whether a gauge reaching past the panel is refused (every command that
// draws) or kept for a check to report (the layout lint).
enum class OffPanel { refused, kept };

// Parses a layout, checking names against `gauges` and filling omitted sizes
// from it. Throws BenchError "SOURCE:LINE: FAULT".
PanelLayout parse_panel_layout(std::string_view text, const std::string& source,
                               const std::map<std::string, Size>& gauges,
                               OffPanel off_panel = OffPanel::refused);

// What is wrong with where the entry lies on the layout's panel: "gauge NAME
// at X,Y, W x H, reaches past the panel's W x H"; none when it lies wholly on
// it.
std::optional<std::string> off_panel_fault(const LayoutGauge& gauge, const PanelLayout& layout);
// Reads the file, of at most the limits' bytes, and parses it.
PanelLayout load_panel_layout(const std::filesystem::path& path,
                              const std::map<std::string, Size>& gauges,
                              const InputLimits& limits = {});

// The built-in default panel: every gauge of a trainer's panel in its place.
PanelLayout default_panel_layout(const std::map<std::string, Size>& gauges);
std::string_view default_panel_text();

// `names` at their native sizes side by side, top-aligned, on the default
// panel's colour: one name gives exactly that gauge's picture.
// Throws BenchError for a name that is not in `gauges`.
PanelLayout row_layout(const std::vector<std::string>& names,
                       const std::map<std::string, Size>& gauges);

// A layout's entries with the instances they draw on a panel.
struct PlacedLayout {
    const PanelLayout* layout;
    std::vector<std::size_t> instances; // one per entry
};

// Gives each entry of the layout an instance: the n-th entry of a name takes
// the n-th instance of that name in `claimable`, and each entry left over gets
// an instance of its own. Throws BenchError "SOURCE:LINE: FAULT" for a gauge
// that cannot be built.
PlacedLayout place_layout(Panel& panel, const PanelLayout& layout,
                          std::span<const std::size_t> claimable);

// The gauge drawn at a pixel of the layout's picture, the topmost (later
// lines draw over earlier ones), and that pixel's centre in the gauge's
// background pixels, through the entry's scale.
struct PanelHit {
    std::size_t entry;
    std::size_t instance;
    Point point;
};
std::optional<PanelHit> gauge_at(const PlacedLayout& placed, const Panel& panel, Point pixel);

} // namespace kav::bench
