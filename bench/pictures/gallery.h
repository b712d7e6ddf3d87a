// The gallery: every gauge of a library drawn alone at its native size (or a
// multiple of it) in the cruise state, and a contact sheet of them all.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/scenario.h"
#include "bench/render/overlays.h"
#include "bench/render/renderer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

// Writes DIR/NAME.png for each gauge and DIR/contact-sheet.png, creating DIR
// when needed, with `simulator` behind the panel (or none), each picture
// drawn `scale` times its size, with `overlays` from `catalogue` (which then
// holds every gauge): each gauge's picture with its legend, the sheet's
// without. Returns the files written, in table order, the sheet last.
std::vector<std::filesystem::path> write_gallery(ModuleLibrary& library, Renderer& renderer,
                                                 const std::filesystem::path& directory,
                                                 ScenarioSimulator* simulator = nullptr,
                                                 double scale = 1, const Overlays& overlays = {},
                                                 const GaugeCatalogue& catalogue = {});

} // namespace kav::bench
