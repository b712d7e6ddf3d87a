// A fresh load of the real KAV.gau and a panel over it, for every test: module
// state starts at its initial values each time.
#pragma once

#include "bench/gauge_instance.h"
#include "bench/module_library.h"
#include "bench/panel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kav::bench {

class BenchTest : public ::testing::Test {
  protected:
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};

    // The results of gauge `index` after the last update.
    std::vector<ElementResult> results(std::size_t index) { return panel.gauge(index).results(); }
};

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

} // namespace kav::bench
