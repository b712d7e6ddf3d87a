/*
 * Builds the text of a layout from an edited list of gauges, copying the lines the edit does not
 * touch. LayoutEditor splits the original into lines, records which gauge stays on which line, and
 * groups added gauges around the kept lines. It then walks the lines once, filling out_ with
 * copies, rewritten lines and new ones. On the way place notes where each gauge landed, and
 * finished joins the result. match_lines has to run before the walk, because copy_line and
 * gauge_line rely on what it checked and recorded.
 */
#include "bench/host/layout_editing.h"

#include "bench/host/error.h"
#include "bench/host/input.h"

#include <algorithm>
#include <cstdio>

namespace kav::bench {
namespace {

constexpr std::string_view new_file_heading = "# A panel layout, arranged in kavbench serve --edit";

// A word of a line and where it begins, as the layout parser splits lines.
struct Word {
    // An offset in bytes from the start of the line, so a tab counts as one.
    std::size_t start;
    std::string_view text;
    std::size_t end() const { return start + text.size(); }
};

// The words are views into `line` and last only as long as its text. A line of nothing but blanks
// gives an empty list.
std::vector<Word> words_of(std::string_view line) {
    std::vector<Word> words;
    std::size_t start = line.find_first_not_of(" \t\r");
    while (start != std::string_view::npos) {
        // For a word that runs to the end of the line find_first_of gives npos, which the minimum
        // turns into the line's length.
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back({start, line.substr(start, end - start)});
        start = line.find_first_not_of(" \t\r", end);
    }
    return words;
}

std::string colour_text(uint32_t colour) {
    // Exactly enough for "#", six digits and the closing null. The mask below drops the top byte,
    // which could otherwise print as a seventh and eighth digit and be cut off.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFF);
    return text;
}

// Whether two words stand in one column: both numbers, or the same word.
bool same_kind(std::string_view a, std::string_view b) {
    // Looks only at the characters used: 10, -5 and 0.75 count as numbers, while "scale" does not
    // and so is never lined up under one.
    const auto number = [](std::string_view word) {
        return !word.empty() && word.find_first_not_of("-0123456789.") == std::string_view::npos;
    };
    return a == b || (number(a) && number(b));
}

// `words` laid out as the line `like` lays out its own: its indentation, the
// second word (a gauge's name) where it began, each later one (a number)
// ending where the word of its kind there ended, a separator that holds a tab kept while the words
// on both sides keep their lengths, at least a space between words. Without
// a line to follow, single spaces.
std::string laid_out(const std::vector<std::string>& words, std::string_view like) {
    // For example, "gauge  speed   10   20" with X changed to 100: the name starts at 7 as before,
    // the old 10 ended at 17, so 100 is to start at 14 and gets two spaces after the name, which
    // ends at 12. The 20 then falls where it was: "gauge  speed  100   20".
    const std::vector<Word> model = words_of(like);
    std::string line = model.empty() ? "" : std::string(like.substr(0, model[0].start));
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (index > 0) {
            std::size_t gap = 1;
            if (index < model.size() &&
                (index == 1 || same_kind(words[index], model[index].text))) {
                const std::string_view between = like.substr(
                    model[index - 1].end(), model[index].start - model[index - 1].end());
                // How far a tab reaches depends on where it starts, so the separator is copied
                // only when neither neighbour changed its length. Otherwise the gap is worked out
                // in spaces below.
                if (between.find('\t') != std::string_view::npos &&
                    words[index - 1].size() == model[index - 1].text.size() &&
                    words[index].size() == model[index].text.size()) {
                    line += between;
                    line += words[index];
                    continue;
                }
                // The minimum keeps the unsigned subtraction from wrapping when the new word is
                // longer than the whole stretch up to the old word's end. The target is then 0 and
                // the gap falls back to one space.
                const std::size_t target =
                    index == 1
                        ? model[index].start
                        : model[index].end() - std::min(model[index].end(), words[index].size());
                gap = target > line.size() ? target - line.size() : 1;
            }
            line.append(gap, ' ');
        }
        line += words[index];
    }
    return line;
}

// The words after "gauge NAME X Y" that give the gauge's size: the line's
// own way while it gives the size, else the shortest way that does.
std::vector<std::string> size_words(const EditedGauge& gauge, Size native,
                                    const LayoutGauge* before, const std::vector<Word>& words) {
    const std::string width = std::to_string(gauge.width);
    const std::string height = std::to_string(gauge.height);
    const bool is_native = gauge.width == native.width && gauge.height == native.height;
    const bool proportional = gauge.height == proportional_height(native, gauge.width);
    if (before != nullptr) {
        // Each case returns only if the line's own form still yields the edited size; a break goes
        // on to the shortest form below. A line that gave a width keeps doing so even when the
        // gauge is back at its native size.
        switch (before->form) {
        case SizeForm::native:
            if (is_native) {
                return {};
            }
            break;
        case SizeForm::width:
            if (proportional) {
                return {width};
            }
            break;
        case SizeForm::scale:
            // The scale is not worked out again: its word is copied as written, and only while the
            // size is the one parsed from it. Moving a gauge thus keeps "scale 0.75", while
            // resizing it drops the scale. The number is word 5, after gauge, NAME, X, Y and
            // "scale".
            if (gauge.width == before->width && gauge.height == before->height) {
                return {"scale", std::string(words.at(5).text)};
            }
            break;
        case SizeForm::width_height:
            // Both numbers can give whatever size is wanted, so this form is kept without a test,
            // even where a shorter one would do.
            return {width, height};
        }
    }
    if (is_native) {
        return {};
    }
    if (proportional) {
        return {width};
    }
    return {width, height};
}

class LayoutEditor {
  public:
    // Keeps references to the arguments and views into `original`, so all of them must outlive the
    // editor.
    LayoutEditor(std::string_view original, const PanelLayout& parsed, const EditedLayout& edited,
                 const std::map<std::string, Size>& sizes)
        : parsed_(parsed), edited_(edited), sizes_(sizes) {
        // Each line without its carriage return: the breaks are written in
        // the file's way, that of its first.
        for_each_line(original, [this](std::string_view line) {
            const bool carriage_return = line.ends_with('\r');
            if (lines_.empty()) {
                crlf_ = carriage_return;
            }
            lines_.push_back(carriage_return ? line.substr(0, line.size() - 1) : line);
        });
        // One slot more than there are lines, so that line numbers, which count from 1, index it
        // directly. Slot 0 stays unused.
        kept_.assign(lines_.size() + 1, std::nullopt);
        placed_.assign(edited.gauges.size(), 0);
    }

    EditedText edit() {
        if (lines_.size() == 1 && lines_.front().empty()) {
            return written_afresh();
        }
        match_lines();
        // Added gauges, as indices into edited_.gauges, grouped by the kept line they go before or
        // after. The indices are gathered in rising order, so several new gauges in a row come out
        // in their drawing order.
        std::map<int, std::vector<std::size_t>> before;
        std::map<int, std::vector<std::size_t>> after;
        std::vector<std::size_t> at_end;
        for (std::size_t index = 0; index < edited_.gauges.size(); ++index) {
            if (edited_.gauges[index].line) {
                continue;
            }
            if (const std::optional<int> earlier = kept_line_before(index)) {
                after[*earlier].push_back(index);
            } else if (const std::optional<int> later = kept_line_after(index)) {
                before[*later].push_back(index);
            } else {
                at_end.push_back(index);
            }
        }
        // A text ending in a line break ends with an empty line: what is
        // added at the end goes before it.
        const int last = static_cast<int>(lines_.size());
        const bool ends_with_break = lines_.back().empty();
        for (int number = 1; number <= last; ++number) {
            if (number == last && ends_with_break) {
                add_new(at_end);
            }
            // Indexing the map adds an empty list for a line that has none, and add_new then
            // writes nothing.
            add_new(before[number]);
            copy_line(number);
            add_new(after[number]);
        }
        if (!ends_with_break) {
            add_new(at_end);
        }
        return finished();
    }

  private:
    // A file not yet written: a heading, the panel, then each gauge.
    EditedText written_afresh() {
        out_.clear();
        out_.emplace_back(new_file_heading);
        out_.push_back(panel_line(""));
        for (std::size_t index = 0; index < edited_.gauges.size(); ++index) {
            // The braces make a list holding this one index. The first gauge gets single spaces,
            // and each later one follows the columns of the gauge just written.
            add_new({index});
        }
        // An empty last line, so that the joined text ends with a line break.
        out_.emplace_back();
        return finished();
    }

    void match_lines() {
        // Line numbers start at 1, so 0 lies before them all. From here on the kept lines must
        // strictly rise, which is what lets a single walk down the file write the gauges in
        // drawing order.
        int previous = 0;
        for (std::size_t index = 0; index < edited_.gauges.size(); ++index) {
            const EditedGauge& gauge = edited_.gauges[index];
            if (!gauge.line) {
                continue;
            }
            const int line = *gauge.line;
            const auto found = std::ranges::find(parsed_.gauges, line, &LayoutGauge::line);
            if (found == parsed_.gauges.end() || found->name != gauge.name) {
                throw BenchError("line " + std::to_string(line) + " of " + parsed_.source +
                                 " places no gauge " + gauge.name);
            }
            if (line == previous) {
                throw BenchError("line " + std::to_string(line) + " of " + parsed_.source +
                                 " is named by two gauges");
            }
            if (line < previous) {
                throw BenchError("the gauges of lines " + std::to_string(previous) + " and " +
                                 std::to_string(line) + " of " + parsed_.source +
                                 " are placed out of the file's order");
            }
            // The number comes from parsed_, so `parsed` must have been read from this same text
            // for it to fit kept_.
            kept_[static_cast<std::size_t>(line)] = index;
            previous = line;
        }
    }

    std::optional<int> kept_line_before(std::size_t index) const {
        // The test comes before the decrement, so the loop looks at index - 1 down to 0, and an
        // index of 0 ends it at once without wrapping.
        for (std::size_t earlier = index; earlier-- > 0;) {
            if (edited_.gauges[earlier].line) {
                return edited_.gauges[earlier].line;
            }
        }
        return std::nullopt;
    }

    std::optional<int> kept_line_after(std::size_t index) const {
        for (std::size_t later = index + 1; later < edited_.gauges.size(); ++later) {
            if (edited_.gauges[later].line) {
                return edited_.gauges[later].line;
            }
        }
        return std::nullopt;
    }

    std::string_view line_text(int number) const {
        return lines_.at(static_cast<std::size_t>(number - 1));
    }

    void copy_line(int number) {
        const std::string_view line = line_text(number);
        const std::vector<Word> words = words_of(line);
        const std::string_view first = words.empty() ? "" : words[0].text;
        if (first == "gauge") {
            // A gauge line is written only through the gauge that match_lines kept on it, and
            // place records its new number.
            if (const std::optional<std::size_t> index = kept_[static_cast<std::size_t>(number)]) {
                place(*index, gauge_line(*index, line));
            }
            return; // a gauge no longer placed
        }
        const bool panel_changed = edited_.width != parsed_.width ||
                                   edited_.height != parsed_.height ||
                                   edited_.background != parsed_.background;
        out_.push_back(first == "panel" && panel_changed ? panel_line(line) : std::string(line));
    }

    std::string panel_line(std::string_view like) const {
        return laid_out({"panel", std::to_string(edited_.width), std::to_string(edited_.height),
                         colour_text(edited_.background)},
                        like);
    }

    // The line of a gauge kept on its line: as it stands when the gauge has
    // not moved.
    std::string gauge_line(std::size_t index, std::string_view line) const {
        // Dereferences both the gauge's line and the search result without a test, because
        // match_lines has already found this gauge at that line.
        const EditedGauge& gauge = edited_.gauges[index];
        const LayoutGauge& before =
            *std::ranges::find(parsed_.gauges, *gauge.line, &LayoutGauge::line);
        if (gauge.x == before.x && gauge.y == before.y && gauge.width == before.width &&
            gauge.height == before.height) {
            // An exact copy, which does not look up the gauge's native size. A gauge missing from
            // sizes_ is therefore refused only when its line has to be written.
            return std::string(line);
        }
        return laid_out(words_for(gauge, &before, words_of(line)), line);
    }

    // For an added gauge `before` is null and `words` empty. That is enough, since size_words
    // reads `words` only for a parsed gauge in the scale form.
    std::vector<std::string> words_for(const EditedGauge& gauge, const LayoutGauge* before,
                                       const std::vector<Word>& words) const {
        std::vector<std::string> all = {"gauge", gauge.name, std::to_string(gauge.x),
                                        std::to_string(gauge.y)};
        for (std::string& word : size_words(gauge, native(gauge), before, words)) {
            all.push_back(std::move(word));
        }
        return all;
    }

    Size native(const EditedGauge& gauge) const {
        const auto found = sizes_.find(gauge.name);
        if (found == sizes_.end()) {
            throw BenchError("unknown gauge " + excerpt(gauge.name));
        }
        return found->second;
    }

    // New gauges, each laid out like the gauge line written last, or like
    // the file's first gauge line.
    void add_new(const std::vector<std::size_t>& indices) {
        for (std::size_t index : indices) {
            const EditedGauge& gauge = edited_.gauges[index];
            place(index, laid_out(words_for(gauge, nullptr, {}), model_line()));
        }
    }

    std::string_view model_line() const {
        // Kept gauge lines count here as well as new ones, since both go through place. Before any
        // is written, the model is the original's first gauge line, even if that gauge is being
        // removed.
        if (!last_gauge_line_.empty()) {
            return last_gauge_line_;
        }
        for (std::string_view line : lines_) {
            const std::vector<Word> words = words_of(line);
            if (!words.empty() && words[0].text == "gauge") {
                return line;
            }
        }
        return {};
    }

    void place(std::size_t index, std::string line) {
        out_.push_back(std::move(line));
        // A copy rather than a view, since out_ may move its strings as it grows. It is taken from
        // out_ because `line` has been moved from.
        last_gauge_line_ = out_.back();
        // The size after the push is the line's number counted from 1.
        placed_[index] = static_cast<int>(out_.size());
    }

    EditedText finished() {
        EditedText result;
        // Breaks go between lines and none after the last, so the text ends with a break only when
        // out_ ends with an empty line.
        for (std::size_t index = 0; index < out_.size(); ++index) {
            result.text += (index == 0 ? "" : crlf_ ? "\r\n" : "\n") + out_[index];
        }
        result.lines = placed_;
        return result;
    }

    const PanelLayout& parsed_;
    const EditedLayout& edited_;
    const std::map<std::string, Size>& sizes_;
    // Views into the original text, without their line breaks.
    std::vector<std::string_view> lines_;
    bool crlf_ = false;
    std::vector<std::optional<std::size_t>> kept_; // by line number: the gauge kept on it
    std::vector<std::string> out_;
    std::string last_gauge_line_;
    std::vector<int> placed_; // each gauge's line in the text written
};

} // namespace

// The way each gauge gives its size is not carried over: it stays in `parsed` and is found again
// through the line number. That is why edited_layout_text needs the same `parsed` along with the
// edited copy.
EditedLayout edited_layout(const PanelLayout& parsed) {
    EditedLayout edited{.width = parsed.width,
                        .height = parsed.height,
                        .background = parsed.background,
                        .gauges = {}};
    for (const LayoutGauge& gauge : parsed.gauges) {
        edited.gauges.push_back({.name = gauge.name,
                                 .x = gauge.x,
                                 .y = gauge.y,
                                 .width = gauge.width,
                                 .height = gauge.height,
                                 .line = gauge.line});
    }
    return edited;
}

EditedText edited_layout_text(std::string_view original, const PanelLayout& parsed,
                              const EditedLayout& edited,
                              const std::map<std::string, Size>& sizes) {
    // The editor lives only for this call, and the result owns its strings, so nothing returned
    // refers to the arguments.
    return LayoutEditor(original, parsed, edited, sizes).edit();
}

} // namespace kav::bench
