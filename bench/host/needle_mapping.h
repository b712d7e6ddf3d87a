// How a needle's value becomes its rotation: through a calibration table by
// direction, and limited to its maximum turn per update.
#pragma once

#include "model/element.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kav::bench {

// Degrees clockwise from straight up of the direction from `pivot` to `target`.
double direction_to(Point pivot, Point target);

// Degrees folded into (-180, 180].
double fold_degrees(double degrees);

// The direction, clockwise from straight up, in which the table points a needle
// at `pivot` for `value`. Between two rows the direction turns clockwise from
// the earlier row's to the later row's, linearly in value; past the first or
// last row it continues at the end segment's rate. A value that does not
// compare (NaN) points at the first row, and an infinite one at the end row it
// runs past.
double calibrated_direction(std::span<const CalibrationPoint> rows, Point pivot, double value);

// How far along the dial the table puts `value`: degrees clockwise from the
// first row's direction, following the rows (so a table sweeping more than 180
// degrees is never crossed the short way), negative before the first row.
double calibrated_sweep(std::span<const CalibrationPoint> rows, Point pivot, double value);

// A calibration table as a needle at a pivot follows it, with each row's
// direction and place along the dial worked out once, for a needle that is
// mapped through the same table on every update.
class DialSweep {
  public:
    DialSweep(std::span<const CalibrationPoint> rows, Point pivot);

    // Whether it was made from rows of these values and points at this pivot
    // (a row's host field, which a host may write, aside).
    bool made_from(std::span<const CalibrationPoint> rows, Point pivot) const;

    // calibrated_sweep of the table for `value`.
    double sweep(double value) const;
    // The first row's direction from the pivot; 0 for an empty table.
    double first_direction() const { return first_direction_; }

  private:
    struct Row {
        int32_t x;
        int32_t y;
        double value;
        double along; // degrees clockwise from the first row's direction
    };
    std::vector<Row> rows_;
    Point pivot_;
    double first_direction_ = 0;
};

// The position along the dial reached from `previous` toward `target` (both as
// calibrated_sweep gives them) by a needle that may turn at most `max_turn`
// degrees per update (0: no limit): every position passed is one the dial
// shows between the two values.
double limit_along(std::optional<double> previous, double target, int32_t max_turn);

// The rotation reached from `previous` toward `target` (both degrees, folded)
// when a needle may turn at most `max_turn` degrees per update (0: no limit),
// the short way round: for needles without a table, whose turn wraps at 360.
double limit_turn(std::optional<double> previous, double target, int32_t max_turn);

} // namespace kav::bench
