// What the live page needs to know of a panel before it can draw one update:
// each gauge's place, its elements' fixed fields (bitmaps, pivots, text boxes,
// colours, faces), its mouse rectangles with the events they send, and every
// bitmap the gauges show, as PNG files.
#pragma once

#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kav::bench {

// The bitmaps a panel's gauges show, as PNG files by id, and a digest of
// their pixels that names this set in the page's addresses, so that a browser
// may keep them for as long as the pictures stay the same. The digest is
// salted: no page that has not been sent it can know it.
struct PanelBitmaps {
    std::string digest; // 16 hex digits
    std::map<int32_t, std::string> png;
};

// Encodes every bitmap the instances' elements name, the digest of their
// pixels begun with `salt`. Throws BenchError for one the library lacks.
PanelBitmaps encode_panel_bitmaps(const Panel& panel, const std::vector<std::size_t>& instances,
                                  uint64_t salt);

// The layout as the page reads it (README.md, "The live view"): the panel's
// size and paint, the fonts, the night's model, when to ask for faces painted
// afresh, and each layout entry drawing `instances[entry]` with the lamps
// that light it.
nlohmann::json describe_layout(const Panel& panel, const PanelLayout& layout,
                               const std::vector<std::size_t>& instances);

} // namespace kav::bench
