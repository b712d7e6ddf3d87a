// The picture of a gauge's calibration: for each calibrated needle a plot of
// value against direction (the table's rows marked, the bench's mapping
// sampled, dashed past the table), and a strip of the gauge drawn with the
// needle at each row's value. SVG through Cairo's SVG surface, or PNG.
#pragma once

#include "bench/encode/output_files.h"
#include "bench/host/module_library.h"
#include "bench/host/needle_sweep.h"
#include "bench/render/image.h"
#include "bench/render/renderer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

// The longer side of each picture of the strip, in pixels.
inline constexpr double strip_picture_size = 128;

// How a strip's picture of a row was drawn.
enum class StripSource {
    module,  // the needle's token set to the value, and the module's callback reading it
    mapping, // the needle's result replaced by the value, mapped as the bench maps it
};

// "module" or "mapping".
const char* strip_source_name(StripSource source);

struct StripFrame {
    double value;
    StripSource source;
    Image picture;
};

// The gauge with the needle of `sweep` at each of its rows' values, each on a
// fresh panel of the library in the cruise state without the simulator,
// updated once, drawn to fit the strip: through the module where setting
// the needle's token to the value makes its callback give exactly that
// value (the needle reads its token unchanged), else with the value put in
// place of the callback's result and mapped as the bench maps it.
std::vector<StripFrame> sweep_strip(ModuleLibrary& library, Renderer& renderer,
                                    const GaugeHeader& header, const NeedleSweep& sweep);

enum class PictureFormat { svg, png };

// The format `target` names by its extension, .svg or .png in any case.
// Throws BenchError naming the file otherwise.
PictureFormat picture_format(const std::filesystem::path& target);

// Writes the picture of gauge `name`'s sweeps, each with its strip, into
// `file` and commits it.
void write_sweep_picture(OutputFile& file, PictureFormat format, const std::string& name,
                         const std::vector<NeedleSweep>& sweeps,
                         const std::vector<std::vector<StripFrame>>& strips);

} // namespace kav::bench
