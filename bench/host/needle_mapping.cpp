/*
 * Converts between table values, directions on the dial and limited turns, all in degrees.
 * calibrated_sweep does the main work: it lays the rows out as growing distances clockwise from
 * the first, picks the segment for the value and interpolates. calibrated_direction adds the first
 * row's direction and wraps the sum into one turn.
 */
#include "bench/host/needle_mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kav::bench {
namespace {

// fmod keeps the sign of its first operand: from 350 to 10 it gives -340, which becomes a sweep of
// 20.
double clockwise_sweep(double from, double to) {
    double sweep = std::fmod(to - from, 360.0);
    return sweep < 0 ? sweep + 360.0 : sweep;
}

} // namespace

double direction_to(Point pivot, Point target) {
    double dx = target.x - pivot.x;
    double dy = target.y - pivot.y; // y grows downward
    // Passing dx first and -dy second measures from straight up, clockwise: a target directly to
    // the right gives atan2(1, 0), 90 degrees.
    double degrees = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double fold_degrees(double degrees) {
    if (!std::isfinite(degrees)) {
        return 0;
    }
    double folded = std::fmod(degrees, 360.0);
    if (folded > 180.0) {
        folded -= 360.0;
    } else if (folded <= -180.0) {
        folded += 360.0;
    }
    return folded;
}

double calibrated_sweep(std::span<const CalibrationPoint> rows, Point pivot, double value) {
    if (rows.size() < 2 || std::isnan(value)) {
        return 0;
    }
    auto direction = [&](std::size_t row) {
        return direction_to(pivot, {rows[row].x, rows[row].y});
    };
    const std::size_t last = rows.size() - 1;
    // How far along the dial each row lies, clockwise from the first.
    std::vector<double> along(rows.size(), 0.0);
    // The sums are not wrapped: directions 300, 60 and 180 lie at 0, 120 and 240.
    for (std::size_t row = 0; row < last; ++row) {
        along[row + 1] = along[row] + clockwise_sweep(direction(row), direction(row + 1));
    }
    std::size_t segment = last - 1;
    bool found = false;
    for (std::size_t row = 0; row < last && !found; ++row) {
        double low = std::fmin(rows[row].value, rows[row + 1].value);
        double high = std::fmax(rows[row].value, rows[row + 1].value);
        // Segments with equal end values are skipped, as they cannot be interpolated; the first
        // match wins.
        if (low < high && value >= low && value <= high) {
            segment = row;
            found = true;
        }
    }
    if (!found) {
        bool rising = rows[last].value > rows[0].value;
        bool before_first = rising ? value < rows[0].value : value > rows[0].value;
        segment = before_first ? 0 : last - 1;
        // Interpolating an infinite value would give an infinite or NaN angle.
        if (std::isinf(value)) {
            return before_first ? 0 : along[last];
        }
    }
    const CalibrationPoint& from = rows[segment];
    const CalibrationPoint& to = rows[segment + 1];
    // A flat end segment has no rate to continue, and would divide by zero.
    if (from.value == to.value) {
        return along[segment];
    }
    // Outside the rows the fraction leaves 0 to 1: with values 0 to 10 over 90 degrees, 12 gives
    // 1.2 and 108 degrees.
    double fraction = (value - from.value) / (to.value - from.value);
    return along[segment] + fraction * (along[segment + 1] - along[segment]);
}

double calibrated_direction(std::span<const CalibrationPoint> rows, Point pivot, double value) {
    if (rows.empty()) {
        return 0;
    }
    double angle =
        direction_to(pivot, {rows[0].x, rows[0].y}) + calibrated_sweep(rows, pivot, value);
    double folded = std::fmod(angle, 360.0);
    return folded < 0 ? folded + 360.0 : folded;
}

double limit_along(std::optional<double> previous, double target, int32_t max_turn) {
    if (!previous || max_turn <= 0) {
        return target;
    }
    return std::clamp(target, *previous - max_turn, *previous + max_turn);
}

double limit_turn(std::optional<double> previous, double target, int32_t max_turn) {
    target = fold_degrees(target);
    if (!previous || max_turn <= 0) {
        return target;
    }
    // From 170 towards -170 the change folds from -340 to 20, so a limit of 5 gives 175.
    double change = fold_degrees(target - *previous);
    if (std::fabs(change) <= max_turn) {
        return target;
    }
    return fold_degrees(*previous + std::copysign(static_cast<double>(max_turn), change));
}

} // namespace kav::bench
