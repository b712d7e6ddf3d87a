/*
 * Turns the range text of a token into a list of values to try, each paired with the text it is
 * reported by. range_sweep tells the form of the range by the words in it and feeds a single
 * Sweep, which gathers values in the order they are added and hands them over at the end. Most
 * forms go through text and are parsed back, so that they end as the token holds them; a
 * non-integer number is stored as computed. A standard exception on the way, such as a number that
 * does not parse, leaves as a BenchError naming the token and its range.
 */
#include "bench/validate/token_sweep.h"

#include "bench/host/error.h"
#include "bench/host/text.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace kav::bench {
namespace {

// 1, 2 and 5 times each power of ten, up to a million.
std::vector<double> decades() {
    std::vector<double> offsets;
    for (double power = 1; power <= 1e6; power *= 10) {
        for (double times : {1.0, 2.0, 5.0}) {
            // Drops 2 and 5 million in the last round, leaving 19 offsets.
            if (times * power <= 1e6) {
                offsets.push_back(times * power);
            }
        }
    }
    return offsets;
}

class Sweep {
  public:
    explicit Sweep(const TokenInfo& info) : info_(info) {}

    // A value given in the token's natural form.
    void add_text(const std::string& text) {
        values_.push_back({token_value_from_text(&info_, text), text});
    }
    void add_number(double value) {
        // Halves round away from zero and duplicates are kept: an integer going from 0 to 2 in 4
        // steps gives 0, 1, 1, 2, 2.
        if (is_integer_form(info_.form)) {
            add_text(std::to_string(std::llround(value)));
        } else {
            // add_steps passes the value in the held unit already, so parsing it as natural text
            // would convert it a second time.
            values_.push_back({value, exact_number_text(value)});
        }
    }

    // `steps` + 1 values from `low` to `high`, given as the range names them.
    void add_steps(std::string_view low, std::string_view high, int steps) {
        switch (info_.form) {
        case TokenForm::bcd_frequency:
            // In hundredths of a MHz, the digits the coding holds.
            return add_scaled(std::stod(std::string(low)) * 100, std::stod(std::string(high)) * 100,
                              steps, [this](double hundredths) {
                                  char text[16];
                                  // 108.00 to 118.00 in 3 steps runs from 10800 to 11800; step 1
                                  // is 11133.33, rounded to 11133 and written 111.33.
                                  std::snprintf(text, sizeof text, "%.2f",
                                                std::round(hundredths) / 100);
                                  add_text(text);
                              });
        case TokenForm::squawk:
            // In codes, each digit one of eight.
            return add_scaled(octal(low), octal(high), steps, [this](double code) {
                char text[8];
                // 0000 to 7777 is 0 to 4095, whose middle, 2047.5, rounds to 2048 and prints as
                // 4000. Stepping the digits as a decimal number would reach codes with an 8 or 9.
                std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(std::lround(code)));
                add_text(text);
            });
        case TokenForm::latitude:
        case TokenForm::longitude:
        case TokenForm::number:
        case TokenForm::integer: {
            // In the unit the token holds it in, linear in the natural one.
            const auto bottom = std::get<double>(number_held(low));
            const auto top = std::get<double>(number_held(high));
            return add_scaled(bottom, top, steps, [this](double value) { add_number(value); });
        }
        }
    }

    // Leaves the sweep spent, so it is called last.
    std::vector<SweptValue> take() { return std::move(values_); }

  private:
    // Includes both ends. `steps` must be at least 1, since 0 divides zero by zero; multiplying in
    // double first keeps the division from truncating.
    template <class Add> void add_scaled(double low, double high, int steps, Add add) {
        for (int step = 0; step <= steps; ++step) {
            add(low + (high - low) * step / steps);
        }
    }

    // A value of a number-held token as the token holds it (an integer's as a
    // double, for stepping).
    TokenValue number_held(std::string_view text) const {
        const TokenValue held = token_value_from_text(&info_, text);
        if (const auto* integer = std::get_if<uint32_t>(&held)) {
            // Restores the sign: -1 is held as 4294967295, and a range starting there would
            // otherwise step from the wrong end.
            return static_cast<double>(static_cast<int32_t>(*integer));
        }
        return held;
    }

    static double octal(std::string_view digits) {
        return static_cast<double>(std::stoul(std::string(digits), nullptr, 8));
    }

    // A reference, so the TokenInfo must outlive the sweep.
    const TokenInfo& info_;
    std::vector<SweptValue> values_;
};

} // namespace

std::vector<SweptValue> range_sweep(const TokenInfo& info, int steps) {
    const std::string_view range = info.range;
    Sweep sweep(info);
    try {
        if (const std::size_t to = range.find(" to "); to != std::string_view::npos) {
            sweep.add_steps(range.substr(0, to), range.substr(to + 4), steps);
        } else if (const std::size_t either = range.find(" or ");
                   either != std::string_view::npos) {
            sweep.add_text(std::string(range.substr(0, either)));
            sweep.add_text(std::string(range.substr(either + 4)));
        } else if (range.ends_with(" and up")) {
            // "-1 (no reading), 0 and up": the named values, then the open part.
            std::string_view open = range.substr(0, range.size() - 7);
            // With " and up" cut off, "-1 (no reading), 0" gives -1, the text before the first
            // space, and leaves 0 as the start.
            if (const std::size_t comma = open.rfind(", "); comma != std::string_view::npos) {
                sweep.add_text(std::string(open.substr(0, open.find(' '))));
                open = open.substr(comma + 2);
            }
            const double start = std::stod(std::string(open));
            sweep.add_number(start);
            for (double offset : decades()) {
                sweep.add_number(start + offset);
            }
        } else if (range == "any") {
            sweep.add_number(0);
            for (double offset : decades()) {
                sweep.add_number(offset);
                sweep.add_number(-offset);
            }
        } else {
            throw BenchError("no such form");
        }
    } catch (const std::exception& error) {
        throw BenchError(std::string("token ") + info.name + ": its range \"" + info.range +
                         "\" is none a sweep knows (" + error.what() + ")");
    }
    return sweep.take();
}

} // namespace kav::bench
