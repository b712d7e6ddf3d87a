// A layout file changed as the live page's editor changes it: the file's own
// text kept wherever the edit leaves it be (its comments, blank lines, other
// lines, the order and the columns of its gauge lines, each gauge's way of
// giving its size), so that a layout written by hand stays the designer's.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/panel_layout.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// A gauge as the editor places it, with the line of the file it stands for;
// none for a gauge the editor adds.
struct EditedGauge {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::optional<int> line = std::nullopt;
};

// A layout as the editor holds it: the panel, and its gauges in draw order.
struct EditedLayout {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t background = 0; // 0x00RRGGBB
    std::vector<EditedGauge> gauges;
};

// `parsed` as the editor opens it: each gauge on its line.
EditedLayout edited_layout(const PanelLayout& parsed);

struct EditedText {
    std::string text;
    std::vector<int> lines; // each gauge's line in the text, in order
};

// `original` (the file's text, parsed as `parsed`, OffPanel::kept; empty for
// a file not yet written) changed to `edited`:
// - every line but the panel line and the gauge lines is kept as it stands;
// - the panel line is written again only when the panel's size or paint
//   changed;
// - a gauge standing for a line is kept on it, the line as it stands when the
//   gauge is where the line placed it, else written again in the line's own
//   way of giving a size (native, WIDTH, scale S, WIDTH HEIGHT) while that way
//   gives the size, else in the shortest that does; its words keep their
//   columns (names where they began, numbers where they ended) where they fit;
// - a gauge standing for no line gets a line of its own after the gauge
//   before it (before the first, or at the end, when none is before it), laid
//   out like that gauge's line;
// - the lines of gauges no longer placed are left out.
// The line endings stay the file's. `sizes` gives each gauge's native size.
// Throws BenchError for a gauge naming a line that places no gauge of its
// name, one line named twice, or gauges out of their lines' order (the
// editor never moves a gauge in the drawing order).
EditedText edited_layout_text(std::string_view original, const PanelLayout& parsed,
                              const EditedLayout& edited, const std::map<std::string, Size>& sizes);

} // namespace kav::bench
