// A calibrated needle's sweep, for seeing a dial's calibration: the direction
// each of its table's rows points, and the direction the bench's mapping
// (needle_mapping.h) gives for values sampled densely across the table and a
// quarter of its span past each end.
#pragma once

#include "model/gauge_header.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

// Directions are degrees clockwise from straight up, unwrapped: the first
// row's in [0, 360), every later one as far on clockwise as the dial turns,
// so that they rise along the table.
struct SweepPoint {
    enum class Kind {
        row,          // a row of the table, in table order
        sample,       // a value between the table's first and last rows' values
        extrapolated, // a value past them, where the mapping continues the end segment
    };
    Kind kind;
    double value;
    std::optional<double> table_direction; // a row's: towards its point
    double mapping_direction;              // where the bench's mapping points the value
};

struct NeedleSweep {
    std::size_t element; // its index in the chain
    const NeedleElement* needle;
    std::vector<SweepPoint> points; // the rows, then the samples in rising value
    bool rising() const;            // whether the table's values rise along its rows
};

// Values sampled across a table, and the share of its span past each end.
inline constexpr int sweep_samples = 201;
inline constexpr double sweep_overreach = 0.25;

// The sweep of each needle of `header` with a calibration table of two rows
// or more, in chain order.
std::vector<NeedleSweep> needle_sweeps(const GaugeHeader& header);

// "row", "sample" or "extrapolated".
const char* sweep_kind_name(SweepPoint::Kind kind);

// The sweeps as CSV: a header "needle,value,table_direction,mapping_direction,kind",
// then a line per point, the needle as its element index, numbers as short
// as they read back exactly, a sample's table direction empty.
std::string sweep_csv(const std::vector<NeedleSweep>& sweeps);

} // namespace kav::bench
