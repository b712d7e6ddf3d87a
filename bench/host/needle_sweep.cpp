/*
 * Turns each needle's calibration table into two comparable sets of directions: one worked out row
 * by row here, one from calibrated_sweep. needle_sweeps walks the element chain and fills one
 * NeedleSweep per usable table, rows first and evenly spaced samples after. sweep_csv then
 * flattens the sweeps into text. The sweeps point into the header's elements, which must outlive
 * them.
 */
#include "bench/host/needle_sweep.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/text.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kav::bench {

// Compares only the two end rows, so equal end values count as not rising. Needs at least one row;
// needle_sweeps admits no needle with fewer than two.
bool NeedleSweep::rising() const {
    return needle->calibration[needle->row_count - 1].value > needle->calibration[0].value;
}

std::vector<NeedleSweep> needle_sweeps(const GaugeHeader& header) {
    std::vector<NeedleSweep> sweeps;
    const std::vector<const Element*> chain = element_chain(header);
    for (std::size_t index = 0; index < chain.size(); ++index) {
        if (chain[index]->kind != ElementKind::needle) {
            continue;
        }
        // The kind check above is what makes this cast valid.
        const auto& needle = *reinterpret_cast<const NeedleElement*>(chain[index]);
        if (needle.calibration == nullptr || needle.row_count < 2) {
            continue;
        }
        const std::span<const CalibrationPoint> rows(needle.calibration, needle.row_count);
        const Point pivot = needle.element.position;
        const double first = direction_to(pivot, {rows[0].x, rows[0].y});
        // Adding the first row's direction puts the mapping on the same unwrapped scale as
        // `along`.
        auto mapped = [&](double value) { return first + calibrated_sweep(rows, pivot, value); };
        NeedleSweep& sweep = sweeps.emplace_back(NeedleSweep{index, &needle, {}});
        // The table's own directions: each row on clockwise from the one before.
        double along = first;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const double direction = direction_to(pivot, {rows[row].x, rows[row].y});
            if (row > 0) {
                // Adds the clockwise turn from the last row, in [0, 360); the 720 keeps the
                // dividend positive. From 350 to a row at 10: 10 - 350 + 720 = 380, which leaves
                // 20, so `along` becomes 370.
                along += std::fmod(direction - std::fmod(along, 360.0) + 720.0, 360.0);
            }
            sweep.points.push_back(
                {SweepPoint::Kind::row, rows[row].value, along, mapped(rows[row].value)});
        }
        // Taken over all rows, since a table's values may fall.
        const auto [low, high] = std::ranges::minmax(rows, {}, &CalibrationPoint::value);
        const double span = high.value - low.value;
        const double from = low.value - sweep_overreach * span;
        const double to = high.value + sweep_overreach * span;
        for (int sample = 0; sample < sweep_samples; ++sample) {
            // For values 0 to 100 this runs from -25 to 125 in steps of 0.75: sample 33 is -0.25,
            // extrapolated, and sample 34 is 0.5, within the table.
            const double value = from + (to - from) * sample / (sweep_samples - 1);
            const bool past = value < low.value || value > high.value;
            sweep.points.push_back(
                {past ? SweepPoint::Kind::extrapolated : SweepPoint::Kind::sample, value,
                 std::nullopt, mapped(value)});
        }
    }
    return sweeps;
}

const char* sweep_kind_name(SweepPoint::Kind kind) {
    switch (kind) {
    case SweepPoint::Kind::row:
        return "row";
    case SweepPoint::Kind::sample:
        return "sample";
    case SweepPoint::Kind::extrapolated:
        return "extrapolated";
    }
    return "unknown";
}

std::string sweep_csv(const std::vector<NeedleSweep>& sweeps) {
    std::string csv = "needle,value,table_direction,mapping_direction,kind\n";
    for (const NeedleSweep& sweep : sweeps) {
        for (const SweepPoint& point : sweep.points) {
            csv += std::to_string(sweep.element) + "," + exact_number_text(point.value) + "," +
                   (point.table_direction ? exact_number_text(*point.table_direction) : "") + "," +
                   exact_number_text(point.mapping_direction) + "," + sweep_kind_name(point.kind) +
                   "\n";
        }
    }
    return csv;
}

} // namespace kav::bench
