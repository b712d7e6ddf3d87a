/*
 * Counts the updates and dumps of a running scenario and, where the targets ask for a frame, draws
 * the panel once and hands that picture on. With `every` set, the folder's frames come from
 * updates alone; without it, from dumps alone, while the animation is fed by updates either way.
 * Both counts start at 1 and end up in the file names.
 */
#include "bench/pictures/scenario_frames.h"

#include "bench/encode/png_file.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>

namespace kav::bench {

std::string dump_frame_name(std::size_t order, std::size_t count, const std::string& label) {
    std::string slug;
    for (const char c : label) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!slug.empty() && slug.back() != '-') {
            // A hyphen goes in only after a letter or digit, so a label never starts with one and
            // a run gives just one: "After  tuning!" becomes "after-tuning-", whose end is trimmed
            // below.
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    // A count of 1200 gives four digits, so that the names sort in dump order.
    const auto width = static_cast<int>(std::max<std::size_t>(3, std::to_string(count).size()));
    std::ostringstream name;
    name << std::setfill('0') << std::setw(width) << order << (slug.empty() ? "" : "-") << slug
         << ".png";
    return name.str();
}

std::string update_frame_name(std::size_t update) {
    std::ostringstream name;
    name << "update-" << std::setfill('0') << std::setw(6) << update << ".png";
    return name.str();
}

ScenarioFrames::ScenarioFrames(PanelCanvas canvas, Panel& panel, bool night,
                               const OverlayPainter* overlay, const FrameTargets& targets,
                               WorkerPool& workers, std::function<void(std::size_t)> drawn)
    : canvas_(std::move(canvas)), panel_(panel), night_(night), overlay_(overlay),
      targets_(targets), workers_(workers), drawn_(std::move(drawn)) {}

const Image& ScenarioFrames::draw() {
    canvas_.refresh(panel_lamps(panel_, night_));
    ++pictures_;
    if (drawn_) {
        drawn_(pictures_);
    }
    if (overlay_ == nullptr) {
        return canvas_.image();
    }
    // Kept in a member, as the caller gets a reference; the next draw replaces it.
    overlaid_ = overlay_->apply(canvas_.image());
    return *overlaid_;
}

void ScenarioFrames::updated() {
    ++updates_;
    const int every = targets_.every.value_or(1);
    const bool to_folder = targets_.folder != nullptr && targets_.every.has_value();
    // `every` must not be 0, as it divides here. With 3, updates 3, 6 and 9 are drawn.
    if (updates_ % static_cast<std::size_t>(every) != 0 ||
        (!to_folder && targets_.animation == nullptr)) {
        return;
    }
    const Image& picture = draw();
    if (to_folder) {
        write_png(picture, targets_.folder->stage(update_frame_name(updates_)), &workers_);
        ++files_;
    }
    if (targets_.animation != nullptr) {
        targets_.animation->add(picture);
    }
}

void ScenarioFrames::dumped(const DumpStep& step) {
    ++dumps_;
    if (targets_.folder == nullptr || targets_.every.has_value()) {
        return;
    }
    write_png(draw(), targets_.folder->stage(dump_frame_name(dumps_, targets_.dumps, step.label)),
              &workers_);
    ++files_;
}

} // namespace kav::bench
