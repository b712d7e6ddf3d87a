// Panels of every gauge of a library, and what the running checks watch on
// them update after update.
#pragma once

#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/text.h"
#include "bench/validate/check.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kav::bench {

// Seeds the C runtime's generator, which a module may draw from, so that a
// run is repeated exactly.
void seed_module_random(uint64_t seed);

// `copies` instances of every gauge of the table, in table order (all of the
// first copy, then the second, ...), with text buffers of `text_capacity` bytes.
void add_every_gauge(Panel& panel, const ModuleLibrary& library,
                     std::size_t text_capacity = GaugeInstance::text_buffer_size, int copies = 1);

// Sets the cruise state and opens the panel.
void start_cruise(Panel& panel);

// A child rectangle and the point at which a press reaches it.
struct PressTarget {
    std::size_t gauge;
    Point point;
    std::size_t rectangle; // its place in the gauge's mouse list
    bool repeats;
};
// Every child rectangle of every instance that a press can reach.
std::vector<PressTarget> press_targets(const Panel& panel);

// Every token the gauges read, in their elements or through lookups, from the
// cruise state with every rectangle clicked once. Leaves the panel in the
// cruise state with its events cleared.
std::set<uint32_t> tokens_read(Panel& panel);

// What the simulator feeds the gauges while a watch looks on.
enum class Inputs {
    plausible, // values a simulator sends: an icon's image outside its run is a fault
    hostile,   // values it never should: the module may pass garbage for the host to hold
};

// Watches what every instance shows: texts within their buffers (the guard
// bytes after each untouched), terminated and printable, and, from plausible
// inputs, icon images within their run. Reports each fault with what led to
// it.
class ResultWatch {
  public:
    ResultWatch(CheckReport& report, Inputs inputs) : report_(report), inputs_(inputs) {}

    // Checks the results of every instance's last update; `when` says what
    // led there and is called only for a fault.
    void inspect(const Panel& panel, const std::function<std::string()>& when);
    // Adds every result and the events sent to the digest.
    void fold(const Panel& panel);
    // Adds one instance's results.
    void fold(const GaugeInstance& instance);
    // Adds the events the panel keeps.
    void fold_events(const Panel& panel);

    uint64_t digest() const { return digest_.value(); }
    // 16 upper-case hexadecimal digits.
    std::string digest_text() const { return hex(digest_.value(), 16).substr(2); }
    uint64_t texts_checked() const { return texts_; }
    uint64_t icons_checked() const { return icons_; }
    uint64_t non_finite_values() const { return non_finite_; }
    uint64_t icons_outside_run() const { return icons_outside_; }

  private:
    CheckReport& report_;
    Inputs inputs_;
    uint64_t icons_outside_ = 0;
    Fnv1a digest_;
    uint64_t texts_ = 0;
    uint64_t icons_ = 0;
    uint64_t non_finite_ = 0;
};

} // namespace kav::bench
