// A fresh load of the real KAV.gau and a panel over it, for every test: module
// state starts at its initial values each time.
#pragma once

#include "bench/host/gauge_instance.h"
#include "bench/host/module_library.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

namespace kav::bench {

using Events = std::vector<SentEvent>;

inline void PrintTo(const SentEvent& event, std::ostream* out) {
    *out << "{0x" << std::hex << std::uppercase << event.id << std::dec << ", " << event.value
         << "}";
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The avionics master on the switch strip: token 740 at exactly 1.0 is on.
constexpr uint32_t avionics_master_token = 740;

// Clears the events sent so far and clicks `point` on gauge `gauge`: the
// events are then what the click sent.
inline Events events_of_click(Panel& panel, std::size_t gauge, Point point) {
    panel.clear_events();
    panel.click(gauge, point);
    return panel.events();
}

// The same click followed by one panel update: the events are what the click
// and the update sent, and the results show what the click changed.
inline void click_and_update(Panel& panel, std::size_t gauge, Point point) {
    events_of_click(panel, gauge, point);
    panel.update();
}

// A load of its own and a panel over it, for table rows that each need module
// state at its initial values. Only one panel may drive a load at a time, so
// tests that use it do not use the BenchTest fixture.
struct FreshPanel {
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};
};

class BenchTest : public ::testing::Test {
  protected:
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};

    // The results of gauge `index` after the last update.
    std::vector<ElementResult> results(std::size_t index) { return panel.gauge(index).results(); }
};

// The library's bitmaps, recording the ids whose pixels are asked for.
class CountedBitmaps : public BitmapSource {
  public:
    explicit CountedBitmaps(const ModuleBitmaps& bitmaps) : bitmaps_(bitmaps) {}
    const Bitmap* find(int32_t id) const override {
        read.insert(id);
        return bitmaps_.find(id);
    }
    std::optional<BitmapShape> shape(int32_t id) const override { return bitmaps_.shape(id); }

    mutable std::set<int32_t> read;

  private:
    const ModuleBitmaps& bitmaps_;
};

// The fields every element shares, as a table of declarations gives them.
inline void expect_placed(const Element& element, ElementKind kind, Point position,
                          int32_t bitmap) {
    EXPECT_EQ(element.kind, kind);
    EXPECT_EQ(element.position.x, position.x);
    EXPECT_EQ(element.position.y, position.y);
    EXPECT_EQ(element.bitmap_id, bitmap);
}

// The rotation that points a needle drawn pointing right from `pivot` at `target`.
inline double rotation_toward(Point pivot, Point target) {
    double degrees = std::atan2(target.x - pivot.x, -(target.y - pivot.y)) * 180.0 / M_PI - 90.0;
    while (degrees > 180.0) {
        degrees -= 360.0;
    }
    while (degrees <= -180.0) {
        degrees += 360.0;
    }
    return degrees;
}

// The rotation of a calibrated needle a `fraction` of the way in angle,
// clockwise, from the direction of `from` to that of `to`; fractions outside
// 0..1 continue at the same rate.
inline double between(Point pivot, Point from, Point to, double fraction) {
    double start = rotation_toward(pivot, from);
    double sweep = rotation_toward(pivot, to) - start;
    if (sweep < 0) {
        sweep += 360;
    }
    double degrees = start + fraction * sweep;
    while (degrees > 180.0) {
        degrees -= 360.0;
    }
    while (degrees <= -180.0) {
        degrees += 360.0;
    }
    return degrees;
}

} // namespace kav::bench
