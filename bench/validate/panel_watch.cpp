/*
 * Fills a panel with gauges, puts it into a known cruise state, clicks through it, and checks or
 * hashes what its gauges show. Tokens are set before the panel opens, and tokens_read returns to
 * that state once its clicks are done. ResultWatch reads the results an update left behind, so
 * inspect and fold belong after an update and run none themselves. Its counters and digest build
 * up over calls, and the digest depends on the order of folding.
 */
#include "bench/validate/panel_watch.h"

#include "bench/host/cruise_state.h"
#include "bench/host/scenario.h"
#include "bench/validate/hostile_values.h"
#include "bench/validate/record_walk.h"

#include <cmath>
#include <cstdlib>

namespace kav::bench {

void seed_module_random(uint64_t seed) {
    // std::srand takes an unsigned, so the upper half is mixed into the lower before the cast
    // drops it. With a 32-bit unsigned, seed 0x500000000 gives 5, where a plain cast would give 0.
    std::srand(static_cast<unsigned>(seed ^ (seed >> 32)));
}

void add_every_gauge(Panel& panel, const ModuleLibrary& library, std::size_t text_capacity,
                     int copies) {
    for (int copy = 0; copy < copies; ++copy) {
        for (const GaugeHeader* header : library.gauges()) {
            panel.add_gauge(header->name, text_capacity);
        }
    }
}

void start_cruise(Panel& panel) {
    set_tokens(panel.tokens(), cruise_state());
    panel.open();
}

std::vector<PressTarget> press_targets(const Panel& panel) {
    std::vector<PressTarget> targets;
    for (std::size_t gauge = 0; gauge < panel.gauge_count(); ++gauge) {
        const MouseWalk list = walk_mouse_list(panel.gauge(gauge).header().mouse_rects);
        const Size size = panel.gauge(gauge).size();
        for (std::size_t index = 0; index < list.entries.size(); ++index) {
            const MouseRect& rect = list.entries[index];
            if (rect.entry != MouseEntry::child) {
                continue;
            }
            // Without a point no press reaches this rectangle, and it is left out. The index
            // counts entries of other kinds too, not just children.
            if (std::optional<Point> point = click_point(list.entries, index, size)) {
                targets.push_back({.gauge = gauge,
                                   .point = *point,
                                   .rectangle = index,
                                   .repeats = (rect.click_flags & click::repeat) != 0});
            }
        }
    }
    return targets;
}

std::set<uint32_t> tokens_read(Panel& panel) {
    std::set<uint32_t> reads;
    // Recording starts before the panel opens, so that reads made while it opens count too.
    panel.tokens().record_reads(&reads);
    start_cruise(panel);
    panel.update(2);
    for (const PressTarget& target : press_targets(panel)) {
        panel.click(target.gauge, target.point);
        panel.update();
    }
    // The recorder was given a pointer to the local set, so it is detached before the return.
    // Doing it here also keeps the reset below out of the result.
    panel.tokens().record_reads(nullptr);
    start_cruise(panel);
    panel.clear_events();
    return reads;
}

void ResultWatch::inspect(const Panel& panel, const std::function<std::string()>& when) {
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        const GaugeInstance& instance = panel.gauge(index);
        for (const ElementResult& result : instance.results()) {
            auto fault = [&](const std::string& what) {
                report_.fault("instance " + std::to_string(index) + " (" + instance.name() +
                              "), element " + std::to_string(result.chain_index) + " (" +
                              element_kind_name(result.kind) + "): " + what + ", after " + when());
            };
            for (double axis : result.axes) {
                non_finite_ += std::isfinite(axis) ? 0 : 1;
            }
            if (result.kind == ElementKind::icon) {
                ++icons_;
                const auto& icon = std::get<IconElement>(instance.record(result.chain_index));
                const double value = result.axes[0];
                // The lower bound is above -1 rather than from 0, so -0.5, which truncates to 0,
                // passes. In a run of 4, 3.9 passes and 4 does not. A NaN fails both comparisons
                // and counts as outside.
                if (value > -1 && value < icon.icon_count) {
                    continue;
                }
                ++icons_outside_;
                if (inputs_ == Inputs::plausible) {
                    fault("its callback gave image " + describe_number(value) +
                          ", outside its run of " + std::to_string(icon.icon_count));
                }
            } else if (result.kind == ElementKind::string) {
                ++texts_;
                const std::size_t capacity = instance.text_capacity();
                // The tests form one chain, so a text gives at most one fault: an overrun first,
                // then a missing terminator, then an unprintable byte.
                if (instance.text_overrun(result.chain_index)) {
                    fault("its text ran past its buffer of " + std::to_string(capacity) + " bytes");
                } else if (result.text.size() >= capacity) {
                    fault("its text fills its buffer of " + std::to_string(capacity) +
                          " bytes without a terminating zero");
                } else if (auto bad = std::ranges::find_if(
                               result.text, [](char c) { return c < 0x20 || c > 0x7E; });
                           bad != result.text.end()) {
                    // The cast keeps the byte to two digits: where char is signed, 0x80 is
                    // negative and would widen to a far larger number.
                    fault("its text holds the byte " + hex(static_cast<unsigned char>(*bad), 2) +
                          ", which is not printable");
                }
            }
        }
    }
}

void ResultWatch::fold(const Panel& panel) {
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        fold(panel.gauge(index));
    }
    fold_events(panel);
}

void ResultWatch::fold(const GaugeInstance& instance) {
    for (const ElementResult& result : instance.results()) {
        const double numbers[] = {result.axes[0],  result.axes[1],  result.axes[2],
                                  result.rotation, result.offset.x, result.offset.y,
                                  result.travel.x, result.travel.y, result.angle};
        digest_.add(numbers, sizeof numbers);
        digest_.add_value(result.image_index);
        // The length goes in ahead of the bytes, so that the end of a text cannot be confused with
        // what follows it.
        const uint64_t length = result.text.size();
        digest_.add_value(length);
        digest_.add(result.text.data(), result.text.size());
    }
}

void ResultWatch::fold_events(const Panel& panel) {
    for (const SentEvent& event : panel.events()) {
        digest_.add_value(event.id);
        digest_.add_value(event.value);
    }
}

} // namespace kav::bench
