/*
 * Turns a value into a needle angle through a dial's calibration rows, and limits how far a needle
 * turns in one step. DialSweep stores how far clockwise each row lies from the first, so that
 * sweep() can interpolate without a jump at 360 degrees. calibrated_direction adds the first row's
 * direction back and folds the sum. limit_along serves such unfolded sweeps, limit_turn folded
 * angles.
 */
#include "bench/host/needle_mapping.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace kav::bench {
namespace {

// From 350 to 10 the remainder is -340 and the result 20; from 10 to 350 it is 340, not -20. Rows
// are therefore taken to run clockwise.
double clockwise_sweep(double from, double to) {
    double sweep = std::fmod(to - from, 360.0);
    return sweep < 0 ? sweep + 360.0 : sweep;
}

} // namespace

double direction_to(Point pivot, Point target) {
    double dx = target.x - pivot.x;
    double dy = target.y - pivot.y; // y grows downward
    // Passing dx first and -dy second puts 0 straight up and counts clockwise: a target to the
    // right gives 90, one to the left -90 and so 270.
    double degrees = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The result lies above -180 and up to 180: 270 becomes -90, and -180 becomes 180.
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

DialSweep::DialSweep(std::span<const CalibrationPoint> rows, Point pivot) : pivot_(pivot) {
    rows_.reserve(rows.size());
    double previous = 0;
    for (const CalibrationPoint& row : rows) {
        const double direction = direction_to(pivot, {row.x, row.y});
        // The steps add up and are not folded: directions 300, 0 and 60 are stored as 0, 60 and
        // 120.
        const double along =
            rows_.empty() ? 0 : rows_.back().along + clockwise_sweep(previous, direction);
        rows_.push_back({.x = row.x, .y = row.y, .value = row.value, .along = along});
        previous = direction;
    }
    if (!rows.empty()) {
        first_direction_ = direction_to(pivot, {rows[0].x, rows[0].y});
    }
}

bool DialSweep::made_from(std::span<const CalibrationPoint> rows, Point pivot) const {
    return pivot.x == pivot_.x && pivot.y == pivot_.y && rows.size() == rows_.size() &&
           std::ranges::equal(rows, rows_, [](const CalibrationPoint& row, const Row& made) {
               // Bit for bit, so that a row whose value is NaN matches itself.
               return row.x == made.x && row.y == made.y &&
                      std::bit_cast<uint64_t>(row.value) == std::bit_cast<uint64_t>(made.value);
           });
}

double DialSweep::sweep(double value) const {
    if (rows_.size() < 2 || std::isnan(value)) {
        return 0;
    }
    const std::size_t last = rows_.size() - 1;
    std::size_t segment = last - 1;
    bool found = false;
    for (std::size_t row = 0; row < last && !found; ++row) {
        double low = std::fmin(rows_[row].value, rows_[row + 1].value);
        double high = std::fmax(rows_[row].value, rows_[row + 1].value);
        // A pair of equal values spans no range and is skipped. The first pair that holds the
        // value wins.
        if (low < high && value >= low && value <= high) {
            segment = row;
            found = true;
        }
    }
    // A value beyond the rows extends the end segment's line: with 0 at 0 degrees and 10 at 30, 12
    // gives 36. An infinite value stops at the end row instead.
    if (!found) {
        bool rising = rows_[last].value > rows_[0].value;
        bool before_first = rising ? value < rows_[0].value : value > rows_[0].value;
        segment = before_first ? 0 : last - 1;
        if (std::isinf(value)) {
            return before_first ? 0 : rows_[last].along;
        }
    }
    const Row& from = rows_[segment];
    const Row& to = rows_[segment + 1];
    if (from.value == to.value) {
        return from.along;
    }
    double fraction = (value - from.value) / (to.value - from.value);
    return from.along + fraction * (to.along - from.along);
}

double calibrated_sweep(std::span<const CalibrationPoint> rows, Point pivot, double value) {
    return DialSweep(rows, pivot).sweep(value);
}

double calibrated_direction(std::span<const CalibrationPoint> rows, Point pivot, double value) {
    if (rows.empty()) {
        return 0;
    }
    const DialSweep dial(rows, pivot);
    double angle = dial.first_direction() + dial.sweep(value);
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
    // Folding the difference picks the shorter way round: from 170 to -170 is +20, so a limit of 5
    // gives 175.
    double change = fold_degrees(target - *previous);
    if (std::fabs(change) <= max_turn) {
        return target;
    }
    return fold_degrees(*previous + std::copysign(static_cast<double>(max_turn), change));
}

} // namespace kav::bench
