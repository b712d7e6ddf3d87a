/*
 * Builds panel layouts from text or from a list of gauge names, ties their entries to gauge
 * instances on a Panel, and finds the entry under a pixel. LayoutParser reads the text line by
 * line and checks each gauge and screen against the panel size read before it. place_layout then
 * gives each entry an instance, in a list parallel to the layout's gauges. gauge_at reads both
 * lists by the same index, so the layout must stay alive and its gauges unchanged while a
 * PlacedLayout is in use.
 */
#include "bench/host/panel_layout.h"

#include "bench/host/embedded_text.h"
#include "bench/host/error.h"
#include "bench/host/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kav::bench {
namespace {

// Also keeps the edge sums small: x plus width in a parsed layout is at most 32768, far within
// int32_t.
constexpr int32_t largest_side = 16384; // pixels, of a panel or a gauge on it
constexpr int32_t row_gap = 16;         // pixels between the gauges of a row layout
constexpr int32_t largest_scale = 64;   // of a gauge's background

constexpr std::string_view gauge_forms =
    "NAME X Y, NAME X Y WIDTH, NAME X Y WIDTH HEIGHT or NAME X Y scale S";

// A side of a gauge scaled by `scale`: the nearest whole pixel, at least one.
int32_t scaled_side(int32_t side, double scale) {
    // lround rounds halves away from zero, so 5 at scale 0.5 gives 3. A side of 1 at 0.25 would
    // round to 0, and max lifts it to 1, so that no drawn side is 0 and gauge_at can divide by it.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(side * scale)));
}

// Reads one layout and is then used up, since parse moves the result out. It keeps only a
// reference to the gauge sizes, so the map must outlive it.
class LayoutParser {
  public:
    LayoutParser(const std::string& source, const std::map<std::string, Size>& gauges,
                 OffPanel off_panel)
        : gauges_(gauges), off_panel_(off_panel) {
        layout_.source = source;
    }

    PanelLayout parse(std::string_view text) {
        for_each_line(text, [this](std::string_view line) {
            // Counted before the line is parsed, so the first line is 1, and blank and comment
            // lines count too. This leaves 0 free to mean "no panel line yet" in panel_line_.
            ++line_;
            parse_line(line);
        });
        if (panel_line_ == 0) {
            fail("the file has no \"panel WIDTH HEIGHT COLOUR\" line");
        }
        // Screens alone are not enough: a layout needs at least one gauge.
        if (layout_.gauges.empty()) {
            fail("the panel places no gauge (add \"gauge NAME X Y [WIDTH [HEIGHT]]\" lines)");
        }
        // A member is not moved implicitly on return, so without the move the whole layout would
        // be copied.
        return std::move(layout_);
    }

  private:
    // Being noreturn, it ends the caller's path as well: code after a failed check may rely on
    // that check, as gauge does when it reads found->second.
    [[noreturn]] void fail(const std::string& fault) const {
        throw BenchError(layout_.source + ":" + std::to_string(line_) + ": " + fault);
    }

    void parse_line(std::string_view line) {
        std::vector<std::string_view> words;
        // '\r' counts as a blank, so a file with Windows line ends parses the same.
        std::size_t start = line.find_first_not_of(" \t\r");
        while (start != std::string_view::npos) {
            std::size_t end = line.find_first_of(" \t\r", start);
            words.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
            // After the last word `end` may be npos; searching from there gives npos again and
            // ends the loop.
            start = line.find_first_not_of(" \t\r", end);
        }
        // A '#' starts a comment only as the line's first word. Further on it is an ordinary word,
        // as the colour "#2B2F33" needs, so a note after a gauge's values is refused as a wrong
        // value or word count.
        if (words.empty() || words[0].starts_with('#')) {
            return;
        }
        if (words[0] == "panel") {
            panel(words);
        } else if (words[0] == "gauge") {
            gauge(words);
        } else if (words[0] == "screen") {
            screen(words);
        } else {
            fail("unknown line " + excerpt(words[0]) +
                 " (a line is \"panel WIDTH HEIGHT COLOUR\", \"gauge NAME X Y [WIDTH "
                 "[HEIGHT]]\" or \"screen NAME X Y WIDTH HEIGHT\")");
        }
    }

    void panel(const std::vector<std::string_view>& words) {
        // Gauges and screens already read were checked against the first panel's size, which a
        // second line would change under them.
        if (panel_line_ != 0) {
            fail("a second \"panel\" line (the first is line " + std::to_string(panel_line_) + ")");
        }
        if (words.size() != 4) {
            fail("\"panel\" takes WIDTH HEIGHT COLOUR, as in \"panel 1920 1080 #2B2F33\"");
        }
        layout_.width = number(words[1], "width", 1, largest_side);
        layout_.height = number(words[2], "height", 1, largest_side);
        layout_.background = colour(words[3]);
        panel_line_ = line_;
    }

    void gauge(const std::vector<std::string_view>& words) {
        // Until the panel line is read, width and height are 0, and there is nothing to check the
        // gauge's place against.
        if (panel_line_ == 0) {
            fail("a \"gauge\" line before the \"panel\" line");
        }
        if (words.size() < 4 || words.size() > 6) {
            fail("\"gauge\" takes " + std::string(gauge_forms));
        }
        std::string name(words[1]);
        auto found = gauges_.find(name);
        if (found == gauges_.end()) {
            std::string known;
            // The map is ordered, so the known names are listed alphabetically.
            for (const auto& [gauge, size] : gauges_) {
                known += (known.empty() ? "" : ", ") + gauge;
            }
            fail("unknown gauge " + excerpt(name) + " (gauges: " + known + ")");
        }
        const Size native = found->second;
        // Starts at the native size, which the four-word form keeps and the longer forms replace.
        // Negative positions are read here so that OffPanel::kept can store them; when refusing,
        // off_panel_fault turns them down.
        LayoutGauge placed{.name = name,
                           .x = number(words[2], "x", -largest_side, largest_side),
                           .y = number(words[3], "y", -largest_side, largest_side),
                           .width = native.width,
                           .height = native.height,
                           .line = line_,
                           .form = SizeForm::native};
        // Tested before the plain five-word form, which would otherwise read "scale" as a width
        // and complain about the wrong thing.
        if (words.size() == 5 && words[4] == "scale") {
            fail("\"scale\" takes a number, as in \"gauge " + name + " 0 0 scale 0.5\"");
        } else if (words.size() == 5) {
            placed.width = number(words[4], "width", 1, largest_side);
            placed.height = proportional_height(native, placed.width);
            placed.form = SizeForm::width;
        } else if (words.size() == 6 && words[4] == "scale") {
            // A 400 x 300 background at scale 0.5 becomes 200 x 150, each side rounded on its own.
            const double scale = scale_factor(words[5]);
            placed.width = scaled_side(native.width, scale);
            placed.height = scaled_side(native.height, scale);
            placed.form = SizeForm::scale;
        } else if (words.size() == 6) {
            placed.width = number(words[4], "width", 1, largest_side);
            placed.height = number(words[5], "height", 1, largest_side);
            placed.form = SizeForm::width_height;
        }
        // Typed sides are bounded by number already; this catches the ones taken or worked out
        // from the background. A native width of 600 at scale 30 gives 18000, above 16384.
        if (placed.width > largest_side || placed.height > largest_side) {
            fail("gauge " + name + " would be " + std::to_string(placed.width) + " x " +
                 std::to_string(placed.height) + ", larger than " + std::to_string(largest_side) +
                 " pixels");
        }
        // Has to follow the size forms, as it needs the final width and height.
        if (off_panel_ == OffPanel::refused) {
            if (std::optional<std::string> fault = off_panel_fault(placed, layout_)) {
                fail(*fault);
            }
        }
        // The order of the entries is the drawing order, and gauge_at relies on later ones lying
        // on top.
        layout_.gauges.push_back(std::move(placed));
    }

    void screen(const std::vector<std::string_view>& words) {
        if (panel_line_ == 0) {
            fail("a \"screen\" line before the \"panel\" line");
        }
        if (words.size() != 6) {
            fail("\"screen\" takes NAME X Y WIDTH HEIGHT, as in \"screen radios 1413 20 574 "
                 "1113\"");
        }
        const std::string name(words[1]);
        if (!is_screen_name(name)) {
            fail("screen name " + excerpt(name) +
                 " is not 1 to 32 letters, digits, \"-\" and \"_\"");
        }
        // Screens are told apart by name alone, and the comparison is case-sensitive: "Radios" and
        // "radios" are two screens.
        for (const LayoutScreen& other : layout_.screens) {
            if (other.name == name) {
                fail("a second screen " + name + " (the first is line " +
                     std::to_string(other.line) + ")");
            }
        }
        // Braced initialisers run from left to right, so the first bad number on the line is the
        // one reported. Unlike a gauge's, a screen's position cannot be negative.
        const LayoutScreen screen{.name = name,
                                  .x = number(words[2], "x", 0, largest_side),
                                  .y = number(words[3], "y", 0, largest_side),
                                  .width = number(words[4], "width", 1, largest_side),
                                  .height = number(words[5], "height", 1, largest_side),
                                  .line = line_};
        // Applies whatever off_panel_ says. Touching the edge is allowed: on a panel 1987 wide, a
        // screen at x 1413 may be 574 wide, as 1413 + 574 is 1987, but not 575.
        if (screen.x + screen.width > layout_.width || screen.y + screen.height > layout_.height) {
            fail("screen " + name + " at " + std::to_string(screen.x) + "," +
                 std::to_string(screen.y) + ", " + std::to_string(screen.width) + " x " +
                 std::to_string(screen.height) + ", reaches past the panel's " +
                 std::to_string(layout_.width) + " x " + std::to_string(layout_.height));
        }
        layout_.screens.push_back(screen);
    }

    int32_t number(std::string_view word, const char* what, int32_t minimum,
                   int32_t maximum) const {
        int32_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Without the comparison of `end`, "12px" would pass as 12.
        if (error != std::errc() || end != word.data() + word.size()) {
            fail(std::string(what) + " " + excerpt(word) + " is not a whole number");
        }
        if (value < minimum || value > maximum) {
            fail(std::string(what) + " " + std::string(word) + " is out of range " +
                 std::to_string(minimum) + " to " + std::to_string(maximum));
        }
        return value;
    }

    // A scale: a positive decimal number, as in "0.75" or "2".
    double scale_factor(std::string_view word) const {
        double value = 0;
        // The fixed format takes no exponent, so "1e2" stops at the 'e' and is refused.
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value,
                                            std::chars_format::fixed);
        if (error != std::errc() || end != word.data() + word.size()) {
            fail("scale " + excerpt(word) + " is not a decimal number");
        }
        // Written as a negated range because from_chars also reads "nan": each comparison with it
        // is false, so the negation refuses it, where "value <= 0 || value > largest_scale" would
        // let it through.
        if (!(value > 0 && value <= largest_scale)) {
            fail("scale " + std::string(word) + " is out of range: above 0, at most " +
                 std::to_string(largest_scale));
        }
        return value;
    }

    uint32_t colour(std::string_view word) const {
        uint32_t value = 0;
        // The length is tested first, so the pointers up to data() + 7 stay inside the word.
        // Reaching the seventh character means that all six digits were hexadecimal; six of them
        // fit in 24 bits and cannot overflow. "#2B2F33" gives 0x2B2F33.
        if (word.size() != 7 || word[0] != '#' ||
            std::from_chars(word.data() + 1, word.data() + 7, value, 16).ptr != word.data() + 7) {
            fail("colour " + excerpt(word) + " is not #RRGGBB");
        }
        return value;
    }

    const std::map<std::string, Size>& gauges_;
    OffPanel off_panel_;
    PanelLayout layout_;
    int line_ = 0;
    // The line of the "panel" line, 0 until it is read: both the flag for the order checks and the
    // number in the message about a second one.
    int panel_line_ = 0;
};

} // namespace

bool is_screen_name(std::string_view name) {
    constexpr std::size_t longest = 32;
    // all_of is true for an empty range, so the empty name needs its own test. The explicit ranges
    // admit ASCII letters only, whatever the locale.
    return !name.empty() && name.size() <= longest && std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

int32_t proportional_height(Size native, int32_t width) {
    // The cast keeps the division from being done in integers: a 300 x 200 gauge drawn 150 wide
    // has scale 0.5 and height 100. native.width is the divisor and must not be 0.
    return scaled_side(native.height, static_cast<double>(width) / native.width);
}

std::map<std::string, Size> gauge_sizes(const ModuleLibrary& library) {
    std::map<std::string, Size> sizes;
    for (const std::string& name : library.gauge_names()) {
        const GaugeHeader& header = library.find_gauge(name);
        // The first element's bitmap counts as the background. A gauge with no first element, or
        // whose bitmap has no shape, is left out of the map, and the parser then reports its name
        // as unknown.
        if (header.elements != nullptr && header.elements[0] != nullptr) {
            if (auto background = library.bitmaps().shape(header.elements[0]->bitmap_id)) {
                sizes.emplace(name, Size{background->width, background->height});
            }
        }
    }
    return sizes;
}

PanelLayout parse_panel_layout(std::string_view text, const std::string& source,
                               const std::map<std::string, Size>& gauges, OffPanel off_panel) {
    return LayoutParser(source, gauges, off_panel).parse(text);
}

std::optional<std::string> off_panel_fault(const LayoutGauge& gauge, const PanelLayout& layout) {
    // The right and bottom edges may coincide with the panel's: on a panel 1920 wide, x 1800 with
    // width 120 fits and width 121 does not.
    if (gauge.x >= 0 && gauge.y >= 0 && gauge.x + gauge.width <= layout.width &&
        gauge.y + gauge.height <= layout.height) {
        return std::nullopt;
    }
    return "gauge " + gauge.name + " at " + std::to_string(gauge.x) + "," +
           std::to_string(gauge.y) + ", " + std::to_string(gauge.width) + " x " +
           std::to_string(gauge.height) + ", reaches past the panel's " +
           std::to_string(layout.width) + " x " + std::to_string(layout.height);
}

PanelLayout load_panel_layout(const std::filesystem::path& path,
                              const std::map<std::string, Size>& gauges,
                              const InputLimits& limits) {
    // Leaves off_panel at its default, so a gauge reaching past the panel is refused; the path
    // becomes the source named in faults.
    return parse_panel_layout(read_input_file(path, limits.max_bytes), path.string(), gauges);
}

std::string_view default_panel_text() {
    return embedded::default_panel;
}

PanelLayout default_panel_layout(const std::map<std::string, Size>& gauges) {
    // The built-in text gets the same checks as a file, so this throws if `gauges` lacks a name
    // that the text places.
    return parse_panel_layout(embedded::default_panel, "built-in default panel", gauges);
}

PanelLayout row_layout(const std::vector<std::string>& names,
                       const std::map<std::string, Size>& gauges) {
    // Parses the whole default panel for its colour, so a fault there is thrown from here too,
    // even if every name in `names` is known.
    PanelLayout layout{.source = "--gauge",
                       .width = 0,
                       .height = 0,
                       .background = default_panel_layout(gauges).background,
                       .gauges = {}};
    for (const std::string& name : names) {
        auto found = gauges.find(name);
        if (found == gauges.end()) {
            std::string known;
            for (const auto& [gauge, size] : gauges) {
                known += (known.empty() ? "" : ", ") + gauge;
            }
            throw BenchError("--gauge: unknown gauge \"" + name + "\" (gauges: " + known + ")");
        }
        // layout.width is also the running position. Gauges 300 and 200 wide go to x 0 and x 316,
        // and the layout ends 516 wide, with no gap before the first or after the last.
        if (!layout.gauges.empty()) {
            layout.width += row_gap;
        }
        layout.gauges.push_back({.name = name,
                                 .x = layout.width,
                                 .y = 0,
                                 .width = found->second.width,
                                 .height = found->second.height,
                                 .line = 0});
        layout.width += found->second.width;
        layout.height = std::max(layout.height, found->second.height);
    }
    return layout;
}

PlacedLayout place_layout(Panel& panel, const PanelLayout& layout,
                          std::span<const std::size_t> claimable) {
    // Each name's claimable instances, last first, still free to be drawn.
    std::map<std::string, std::vector<std::size_t>> unclaimed;
    // Filled backwards so that pop_back hands the instances out in claimable order. With 4 and 7
    // both of one name, the list is 7, 4: the first entry takes 4, the second 7, and a third gets
    // a new instance.
    for (auto instance = claimable.rbegin(); instance != claimable.rend(); ++instance) {
        unclaimed[panel.gauge(*instance).name()].push_back(*instance);
    }
    PlacedLayout placed{.layout = &layout, .instances = {}};
    for (const LayoutGauge& entry : layout.gauges) {
        // A name without claimable instances gets an empty list here, and is then treated like one
        // whose instances are used up.
        std::vector<std::size_t>& free = unclaimed[entry.name];
        if (!free.empty()) {
            // Each pass adds one instance, here or from add_gauge, which keeps `instances` in step
            // with layout.gauges.
            placed.instances.push_back(free.back());
            free.pop_back();
            continue;
        }
        try {
            placed.instances.push_back(panel.add_gauge(entry.name));
        } catch (const BenchError& error) {
            // The panel's error is thrown again with the source and line of the entry in front, in
            // the form the parser's faults have.
            throw BenchError(layout.source + ":" + std::to_string(entry.line) + ": " +
                             error.what());
        }
    }
    return placed;
}

std::optional<PanelHit> gauge_at(const PlacedLayout& placed, const Panel& panel, Point pixel) {
    const std::vector<LayoutGauge>& entries = placed.layout->gauges;
    // Goes from the last entry to the first, so the topmost gauge wins. The decrement within the
    // test lets the unsigned index reach 0 without wrapping inside the loop.
    for (std::size_t entry = entries.size(); entry-- > 0;) {
        const LayoutGauge& gauge = entries[entry];
        // The right and bottom edges are excluded, so two gauges side by side never both claim a
        // pixel. Only the rectangle counts, not what is drawn in it.
        if (pixel.x < gauge.x || pixel.y < gauge.y || pixel.x >= gauge.x + gauge.width ||
            pixel.y >= gauge.y + gauge.height) {
            continue;
        }
        const std::size_t instance = placed.instances.at(entry);
        const Size native = panel.gauge(instance).size();
        // The pixel's centre, scaled into the gauge: within it, as the pixel is.
        auto scaled = [](int32_t offset, int32_t drawn, int32_t size) {
            // For a 400 wide gauge drawn 200 wide, offset 10 gives 10.5 * 400 / 200 = 21, and the
            // last offset, 199, gives 399. The offset is at most drawn - 1, so the result stays
            // below `size`; it is never negative, so the cast rounds down.
            return static_cast<int32_t>((offset + 0.5) * size / drawn);
        };
        return PanelHit{.entry = entry,
                        .instance = instance,
                        .point = {scaled(pixel.x - gauge.x, gauge.width, native.width),
                                  scaled(pixel.y - gauge.y, gauge.height, native.height)}};
    }
    return std::nullopt;
}

} // namespace kav::bench
