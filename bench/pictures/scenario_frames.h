// Pictures of a scenario as it runs, for frames and animations: the panel
// drawn after every N of its steps' updates, or at each of its dumps, on a
// kept canvas, with the overlays when there are any; written into a folder
// as PNG files and added to an animation.
#pragma once

#include "bench/encode/animation.h"
#include "bench/encode/output_files.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/render/lighting.h"
#include "bench/render/overlays.h"
#include "bench/render/panel_canvas.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kav::bench {

// The name of the frame of a scenario's dump number `order` (from 1) of
// `count`, after its label: "003-after-tuning.png", the number as wide as
// the count's (three digits at least), the label's letters and digits kept
// and every other run of characters a hyphen.
std::string dump_frame_name(std::size_t order, std::size_t count, const std::string& label);
// The name of the frame drawn after update `update` of the steps:
// "update-000036.png".
std::string update_frame_name(std::size_t update);

struct FrameTargets {
    OutputFolder* folder = nullptr;       // the PNG frames, when wanted
    AnimationWriter* animation = nullptr; // the animation, when wanted
    // A frame after every this many updates, for both; none: the folder's at
    // each dump, the animation's after every update.
    std::optional<int> every;
    std::size_t dumps = 0; // the scenario's dump steps, for the frames' names
};

class ScenarioFrames : public StepObserver {
  public:
    // Draws `panel` on `canvas` by day or at `night` (the panel's lamps as
    // they stand at each frame), through `overlay` when given, for `targets`;
    // `drawn` (when given) hears of each picture drawn, with the count so
    // far. The panel, overlay and targets outlive it.
    ScenarioFrames(PanelCanvas canvas, Panel& panel, bool night, const OverlayPainter* overlay,
                   const FrameTargets& targets, WorkerPool& workers,
                   std::function<void(std::size_t)> drawn = {});

    void updated() override;
    void dumped(const DumpStep& step) override;

    std::size_t files() const { return files_; }

  private:
    const Image& draw();

    PanelCanvas canvas_;
    Panel& panel_;
    bool night_;
    const OverlayPainter* overlay_;
    FrameTargets targets_;
    WorkerPool& workers_;
    std::function<void(std::size_t)> drawn_;
    std::optional<Image> overlaid_;
    std::size_t updates_ = 0;
    std::size_t dumps_ = 0;
    std::size_t pictures_ = 0;
    std::size_t files_ = 0;
};

} // namespace kav::bench
