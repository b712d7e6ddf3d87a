/*
 * Draws the sweep of a gauge's calibrated needles as one page and writes it as SVG or PNG. The
 * caller makes a strip for each sweep with sweep_strip, which runs the gauge on a panel for each
 * calibration row, then hands sweeps and strips, matched by index, to write_sweep_picture. That
 * function gives both to SweepPage, whose height must be known before a surface can be made, and
 * which then draws the sections downwards. PlotArea carries the scale that the axes, the mapping
 * line and the row marks share. Both formats use the same drawing code.
 */
#include "bench/sweep/sweep_picture.h"

#include "bench/encode/png_file.h"
#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "bench/render/lettering.h"

#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>

namespace kav::bench {
namespace {

// The page, in pixels (SVG user units).
constexpr double page_width = 1000;
constexpr double margin = 24;
// The title is drawn at the section's top, the note 22 below it and the key 42 below it, so the
// plot can start at 66. A change to any of those offsets has to stay within this height.
constexpr double title_height = 66; // the needle's title, the line under it and the key
constexpr double axis_left = 70;    // room for the direction labels, left of the plot
constexpr double plot_height = 280;
constexpr double axis_below = 50; // the value labels and the axis's name, under the plot
constexpr double thumbnail = strip_picture_size;
constexpr double strip_gap = 12;
// The value starts 2 below the picture and the source's name 16 below it. Both section_height and
// draw_strip add this figure, which keeps the lines of pictures in step with the page's height.
constexpr double strip_label = 34; // two lines under each strip picture
constexpr double section_gap = 34;

constexpr uint32_t paper = 0xFFFFFF;
constexpr uint32_t ink = 0x202020;
constexpr uint32_t faint_ink = 0x606060;
constexpr uint32_t grid = 0xDDDDDD;
constexpr uint32_t mapping_colour = 0x1F6FB4;
constexpr uint32_t row_colour = 0xE0662A;

const Lettering::Style title_style{.size = 16, .bold = true, .colour = ink};
const Lettering::Style note_style{.size = 12, .bold = false, .colour = faint_ink};
const Lettering::Style label_style{.size = 11, .bold = false, .colour = ink};

// Cairo takes each channel from 0 to 1: the red of row_colour, 0xE0, becomes 224 / 255, about
// 0.88.
void set_colour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// Ticks every `step` within low..high, `step` the first of `steps` (times
// a power of ten when `decimal`) that leaves at most `most` of them.
std::vector<double> ticks(double low, double high, int most, std::initializer_list<double> steps,
                          bool decimal) {
    const double range = high - low;
    double step = 0;
    // With `decimal` the search starts at the power of ten at or below the ideal step: a range of
    // 360 with `most` 10 wants 36, so it starts at 10, rejects 10, 20 and 25 (14.4 steps) and
    // takes 50 (7.2 steps). Otherwise it starts at the candidates themselves and multiplies them
    // by ten only when the largest is still too fine: 2000 degrees with `most` 8 reaches 300. The
    // range must be above zero.
    for (double magnitude = decimal ? std::pow(10.0, std::floor(std::log10(range / most))) : 1;
         step == 0; magnitude *= 10) {
        for (const double candidate : steps) {
            if (range / (candidate * magnitude) <= most) {
                step = candidate * magnitude;
                break;
            }
        }
    }
    std::vector<double> at;
    // Starts at the first multiple of the step not below `low`. Repeated adding gathers rounding
    // error, so a tick a hair past `high` still counts.
    for (double tick = std::ceil(low / step) * step; tick <= high + step * 1e-9; tick += step) {
        // A tick meant to be zero may come out as a tiny remainder, or as negative zero (low -30,
        // step 50); it is put to plain 0 for its label.
        at.push_back(std::abs(tick) < step * 1e-9 ? 0 : tick);
    }
    return at;
}

// Where a plot's values and directions lie on the page.
struct PlotArea {
    double left, top, width, height;
    double low_value, high_value, low_direction, high_direction;

    // Linear from low_value at the left edge to high_value at the right; the two must differ,
    // since their difference divides.
    double x(double value) const {
        return left + (value - low_value) / (high_value - low_value) * width;
    }
    // Page y grows downwards, so the lowest direction lies at the bottom edge: with directions 0
    // to 100, top 90 and height 280, direction 25 lies at 90 + 280 - 70 = 300.
    double y(double direction) const {
        return top + height -
               (direction - low_direction) / (high_direction - low_direction) * height;
    }
};

// Fits the plot's ranges to the sweep. The last point seeds the four bounds, so the sweep must
// have at least one point. The width left for the plot is 1000 - 48 - 70 = 882.
PlotArea plot_area(const NeedleSweep& sweep, double top) {
    PlotArea area{.left = margin + axis_left,
                  .top = top,
                  .width = page_width - 2 * margin - axis_left,
                  .height = plot_height,
                  .low_value = sweep.points.back().value,
                  .high_value = sweep.points.back().value,
                  .low_direction = sweep.points.back().mapping_direction,
                  .high_direction = sweep.points.back().mapping_direction};
    for (const SweepPoint& point : sweep.points) {
        area.low_value = std::min(area.low_value, point.value);
        area.high_value = std::max(area.high_value, point.value);
        // Both directions of a point count, so a row whose table direction strays from the mapping
        // still lies inside the plot. A point without a table direction offers its mapping
        // direction twice.
        for (const double direction :
             {point.mapping_direction, point.table_direction.value_or(point.mapping_direction)}) {
            area.low_direction = std::min(area.low_direction, direction);
            area.high_direction = std::max(area.high_direction, direction);
        }
    }
    // Five per cent of room at each end, and at least 5 degrees: 0 to 300 becomes -15 to 315,
    // while a span of 40 gets 5 rather than 2. The least room also keeps the range at 10 or more,
    // so y() and ticks() have a range to divide by even when the needle does not move.
    const double pad = std::max(5.0, (area.high_direction - area.low_direction) * 0.05);
    area.low_direction -= pad;
    area.high_direction += pad;
    return area;
}

// Token 0 stands for a needle that reads no variable; a token the dictionary does not know is
// shown by its number.
std::string token_title(const NeedleElement& needle) {
    const TokenInfo* info = find_token(needle.variable.token);
    if (needle.variable.token == 0) {
        return "no variable";
    }
    return info == nullptr ? "token " + std::to_string(needle.variable.token)
                           : std::string(info->name) + " (" + info->unit + ")";
}

// Lays out and draws the page. It keeps references to the name, sweeps and strips, so these must
// outlive it. height() counts the strips while draw() goes through the sweeps, so the two vectors
// must have the same length.
class SweepPage {
  public:
    SweepPage(const std::string& name, const std::vector<NeedleSweep>& sweeps,
              const std::vector<std::vector<StripFrame>>& strips)
        : name_(name), sweeps_(sweeps), strips_(strips) {}

    // Follows the same steps as draw(): 54 for the margin and heading, then each section and a
    // gap. The gap after the last section is taken off again and the lower margin added. The sum
    // is rounded up because the PNG image has a whole number of pixels.
    double height() const {
        double height = margin + 30;
        for (const std::vector<StripFrame>& strip : strips_) {
            height += section_height(strip) + section_gap;
        }
        return std::ceil(height - section_gap + margin);
    }

    void draw(cairo_t* cr) const {
        set_colour(cr, paper);
        cairo_paint(cr);
        lettering_.draw(cr, name_ + ": calibrated needles, value against direction", margin, margin,
                        {.size = 20, .bold = true, .colour = ink});
        double top = margin + 30;
        for (std::size_t index = 0; index < sweeps_.size(); ++index) {
            draw_section(cr, sweeps_[index], strips_[index], top);
            top += section_height(strips_[index]) + section_gap;
        }
    }

  private:
    // A line of n pictures has n - 1 gaps, so one gap is added to the usable width before
    // dividing: (952 + 12) / (128 + 12) is about 6.9, which gives 6 pictures.
    static std::size_t per_line() {
        return static_cast<std::size_t>(
            std::floor((page_width - 2 * margin + strip_gap) / (thumbnail + strip_gap)));
    }
    static double section_height(const std::vector<StripFrame>& strip) {
        // Rounds up to whole lines: 13 rows make (13 + 5) / 6 = 3 lines, and the section is 396 +
        // 3 * 174 = 918 high.
        const std::size_t lines = (strip.size() + per_line() - 1) / per_line();
        return title_height + plot_height + axis_below +
               double(lines) * (thumbnail + strip_label + strip_gap);
    }

    // The order matters where things overlap: the mapping goes over the grid, and the row marks
    // over the mapping. The note reads the first and last rows, so the needle must have at least
    // one.
    void draw_section(cairo_t* cr, const NeedleSweep& sweep, const std::vector<StripFrame>& strip,
                      double top) const {
        const NeedleElement& needle = *sweep.needle;
        const auto& rows = needle.calibration;
        lettering_.draw(
            cr, "element " + std::to_string(sweep.element) + ", reading " + token_title(needle),
            margin, top, title_style);
        std::ostringstream note;
        note << needle.row_count << " rows, " << (sweep.rising() ? "rising" : "falling") << " from "
             << rows[0].value << " to " << rows[needle.row_count - 1].value << ", pivot "
             << needle.element.position.x << "," << needle.element.position.y
             << "; the strip: the needle at each row's value";
        lettering_.draw(cr, note.str(), margin, top + 22, note_style);
        const PlotArea area = plot_area(sweep, top + title_height);
        draw_axes(cr, area);
        draw_mapping(cr, area, sweep);
        draw_rows(cr, area, sweep);
        draw_key(cr, top);
        draw_strip(cr, strip, area.top + plot_height + axis_below);
    }

    void draw_axes(cairo_t* cr, const PlotArea& area) const {
        cairo_set_line_width(cr, 1);
        for (const double value :
             ticks(area.low_value, area.high_value, 10, {1, 2, 2.5, 5}, true)) {
            set_colour(cr, grid);
            cairo_move_to(cr, area.x(value), area.top);
            cairo_line_to(cr, area.x(value), area.top + area.height);
            cairo_stroke(cr);
            lettering_.draw(cr, number_text(value), area.x(value), area.top + area.height + 4,
                            label_style, Lettering::Align::centre);
        }
        for (const double direction : ticks(area.low_direction, area.high_direction, 8,
                                            {5, 10, 15, 30, 45, 90, 180}, false)) {
            set_colour(cr, grid);
            cairo_move_to(cr, area.left, area.y(direction));
            cairo_line_to(cr, area.left + area.width, area.y(direction));
            cairo_stroke(cr);
            // Unwrapped directions shown as a compass shows them.
            const double shown = std::fmod(std::fmod(direction, 360.0) + 360.0, 360.0);
            // For example, -30 is labelled 330 and 370 is labelled 10. The inner remainder may be
            // negative, which is why 360 is added before the second.
            lettering_.draw(cr, number_text(shown) + "\u00B0", area.left - 6, area.y(direction) - 7,
                            label_style, Lettering::Align::right);
        }
        // The frame goes on after the grid, so that a grid line at the edge does not cover it.
        set_colour(cr, ink);
        cairo_rectangle(cr, area.left, area.top, area.width, area.height);
        cairo_stroke(cr);
        lettering_.draw(cr, "the needle's value, as its callback gives it",
                        area.left + area.width / 2, area.top + area.height + 22, note_style,
                        Lettering::Align::centre);
        // A quarter turn anticlockwise about the middle of the plot's height makes the text read
        // upwards, and its -4 then moves it left on the page. Restoring the state keeps later
        // drawing from being turned too.
        cairo_save(cr);
        cairo_translate(cr, margin, area.top + area.height / 2);
        cairo_rotate(cr, -M_PI / 2);
        lettering_.draw(cr, "direction, clockwise from up", 0, -4, note_style,
                        Lettering::Align::centre);
        cairo_restore(cr);
    }

    // The mapping through the samples, solid across the table, dashed past it.
    void draw_mapping(cairo_t* cr, const PlotArea& area, const NeedleSweep& sweep) const {
        std::vector<const SweepPoint*> samples;
        for (const SweepPoint& point : sweep.points) {
            if (point.kind != SweepPoint::Kind::row) {
                samples.push_back(&point);
            }
        }
        // Tells whether the segment from sample end - 1 to sample `end` is past the table; one
        // extrapolated end is enough. `end` must lie between 1 and the last index.
        auto past = [&](std::size_t end) {
            return samples[end - 1]->kind == SweepPoint::Kind::extrapolated ||
                   samples[end]->kind == SweepPoint::Kind::extrapolated;
        };
        set_colour(cr, mapping_colour);
        cairo_set_line_width(cr, 2);
        // One path for each run of segments drawn alike, so that dashes run
        // on along it.
        std::size_t start = 0;
        // A run goes on while the next segment is of the same sort as the run's first. If samples
        // 0, 1 and 5 of six are extrapolated, the paths are 0 to 2 dashed, 2 to 4 solid and 4 to 5
        // dashed. The size is tested first, so past() is not asked about a segment beyond the last
        // sample; fewer than two samples draw nothing.
        for (std::size_t end = 2; end <= samples.size(); ++end) {
            if (end < samples.size() && past(end) == past(start + 1)) {
                continue;
            }
            const double dash = 6;
            // A dash count of 0 makes Cairo draw solid; a count of 1 gives dashes and gaps of the
            // same length, 6.
            cairo_set_dash(cr, &dash, past(start + 1) ? 1 : 0, 0);
            cairo_move_to(cr, area.x(samples[start]->value),
                          area.y(samples[start]->mapping_direction));
            for (std::size_t point = start + 1; point < end; ++point) {
                cairo_line_to(cr, area.x(samples[point]->value),
                              area.y(samples[point]->mapping_direction));
            }
            cairo_stroke(cr);
            // The next run starts on the sample this one ended on, so the line has no break where
            // its style changes.
            start = end - 1;
        }
        // The dash belongs to the context and would otherwise carry on into the outlines of the
        // row marks.
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    void draw_rows(cairo_t* cr, const PlotArea& area, const NeedleSweep& sweep) const {
        cairo_set_line_width(cr, 1.5);
        for (const SweepPoint& point : sweep.points) {
            if (point.kind != SweepPoint::Kind::row) {
                continue;
            }
            // The mark sits at the table's own direction, so its distance from the line shows how
            // far the mapping departs from the table. A row point must therefore have a table
            // direction.
            cairo_arc(cr, area.x(point.value), area.y(*point.table_direction), 4.5, 0, 2 * M_PI);
            set_colour(cr, row_colour);
            // Keeps the circle's path for the outline; the stroke then clears it, so the next
            // circle starts a path of its own.
            cairo_fill_preserve(cr);
            set_colour(cr, ink);
            cairo_stroke(cr);
        }
    }

    // What the marks mean, on a line of its own under the title's two, at
    // the right, clear of a title of any length.
    void draw_key(cairo_t* cr, double top) const {
        const std::string row_text = "a row of the table";
        const std::string mapping_text = "the bench's mapping";
        const std::string past_text = "past the table: its end segments continued";
        const double item_gap = 18, mark = 26;
        // The whole key is measured first, three marks with their texts and the two gaps between,
        // so that its last text ends at the right margin.
        double x = page_width - margin -
                   (3 * mark + 2 * item_gap + lettering_.width(row_text, label_style) +
                    lettering_.width(mapping_text, label_style) +
                    lettering_.width(past_text, label_style));
        const double y = top + 42;
        cairo_arc(cr, x + 10, y + 7, 4.5, 0, 2 * M_PI);
        set_colour(cr, row_colour);
        cairo_fill(cr);
        lettering_.draw(cr, row_text, x + mark, y, label_style);
        x += mark + lettering_.width(row_text, label_style) + item_gap;
        for (const bool past : {false, true}) {
            const double dash = 5;
            cairo_set_dash(cr, &dash, past ? 1 : 0, 0);
            set_colour(cr, mapping_colour);
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, x, y + 7);
            cairo_line_to(cr, x + 20, y + 7);
            cairo_stroke(cr);
            const std::string& text = past ? past_text : mapping_text;
            lettering_.draw(cr, text, x + mark, y, label_style);
            x += mark + lettering_.width(text, label_style) + item_gap;
        }
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // Fills lines of per_line() pictures from the left: with 6 to a line, index 7 is the second
    // picture of the second line, at left 24 + 140 = 164 and 174 below the first line.
    void draw_strip(cairo_t* cr, const std::vector<StripFrame>& strip, double top) const {
        for (std::size_t index = 0; index < strip.size(); ++index) {
            const StripFrame& frame = strip[index];
            const double left = margin + double(index % per_line()) * (thumbnail + strip_gap);
            const double cell_top =
                top + double(index / per_line()) * (thumbnail + strip_label + strip_gap);
            const double x = left + (thumbnail - frame.picture.width()) / 2;
            const double y = cell_top + (thumbnail - frame.picture.height()) / 2;
            cairo_set_source_surface(cr, frame.picture.surface(), x, y);
            cairo_paint(cr);
            lettering_.draw(cr, number_text(frame.value), left + thumbnail / 2,
                            cell_top + thumbnail + 2, label_style, Lettering::Align::centre);
            lettering_.draw(cr, strip_source_name(frame.source), left + thumbnail / 2,
                            cell_top + thumbnail + 16, note_style, Lettering::Align::centre);
        }
    }

    const std::string& name_;
    const std::vector<NeedleSweep>& sweeps_;
    const std::vector<std::vector<StripFrame>>& strips_;
    Lettering lettering_;
};

// Cairo's write callback for the SVG stream: `closure` is the byte vector handed over when the
// surface was created, and the chunks are appended in the order they come.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

const char* strip_source_name(StripSource source) {
    return source == StripSource::module ? "module" : "mapping";
}

// The choice between module and mapping is made afresh for each row, from what the callback gave
// back, so one strip can mix both sources. The frames follow the table's order.
std::vector<StripFrame> sweep_strip(ModuleLibrary& library, Renderer& renderer,
                                    const GaugeHeader& header, const NeedleSweep& sweep) {
    const NeedleElement& needle = *sweep.needle;
    const Size size = check_gauge_bitmaps(header, library.bitmaps());
    // The longer side becomes 128 and the shape is kept: 512 by 256 is scaled by 0.25 to 128 by
    // 64.
    const double scale = thumbnail / std::max(size.width, size.height);
    const std::span<const CalibrationPoint> rows(needle.calibration, needle.row_count);
    const uint32_t token = needle.variable.token;
    // A needle with no variable, or with an integer token, has nothing set, and its frames are
    // drawn by the mapping.
    const bool settable = token != 0 && !TokenStore::is_integer_token(token);
    std::vector<StripFrame> strip;
    for (const CalibrationPoint& row : rows) {
        Panel panel(library);
        const std::size_t gauge = panel.add_gauge(header.name);
        // The cruise state is written first and the row's value over it, so that the value stands
        // when the panel opens and updates.
        set_start(panel.tokens(), {.state = StartState::cruise});
        if (settable) {
            panel.tokens().set(token, row.value);
        }
        panel.open();
        panel.update();
        // This vector is the function's own, so a value replaced below reaches the renderer
        // through it; at() throws if the element has no result.
        std::vector<ElementResult> results = panel.gauge(gauge).results();
        ElementResult& shown = results.at(sweep.element);
        // The allowance is one part in 10^9 of the value, but at least 1e-9: for 250 it is 2.5e-7,
        // for 0.2 it is 1e-9. A callback that changes the value by more than this gets the mapping
        // instead.
        const bool read = settable && std::abs(shown.axes[0] - row.value) <=
                                          1e-9 * std::max(1.0, std::abs(row.value));
        if (!read) {
            // As the bench maps a calibrated needle, whose bitmap points
            // right, placed at once.
            const Point pivot = needle.element.position;
            shown.axes[0] = row.value;
            // The direction of the first row plus the sweep from there to the value is where the
            // needle should point, and 90 comes off for the way the bitmap already points. A first
            // row straight right of the pivot and a sweep of 30 give 90 + 30 - 90 = 30.
            shown.rotation = fold_degrees(direction_to(pivot, {rows[0].x, rows[0].y}) +
                                          calibrated_sweep(rows, pivot, row.value) - 90.0);
        }
        strip.push_back({row.value, read ? StripSource::module : StripSource::mapping,
                         renderer.render_results(panel.gauge(gauge), results, scale)});
    }
    return strip;
}

PictureFormat picture_format(const std::filesystem::path& target) {
    std::string extension = target.extension().string();
    // The parameter is an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".svg") {
        return PictureFormat::svg;
    }
    if (extension == ".png") {
        return PictureFormat::png;
    }
    throw BenchError(target.string() + ": a sweep's picture is SVG (.svg) or PNG (.png)");
}

// The file is written and committed once the whole picture is encoded; an SVG surface in error
// throws before `file` is touched.
void write_sweep_picture(OutputFile& file, PictureFormat format, const std::string& name,
                         const std::vector<NeedleSweep>& sweeps,
                         const std::vector<std::vector<StripFrame>>& strips) {
    const SweepPage page(name, sweeps, strips);
    const double height = page.height();
    if (format == PictureFormat::png) {
        Image image(static_cast<int32_t>(page_width), static_cast<int32_t>(height));
        cairo_t* cr = cairo_create(image.surface());
        page.draw(cr);
        cairo_destroy(cr);
        // Pending drawing has to reach the pixels before encode_png reads them.
        cairo_surface_flush(image.surface());
        const std::vector<unsigned char> bytes = encode_png(image);
        file.write(bytes.data(), bytes.size());
        file.commit();
        return;
    }
    std::vector<unsigned char> bytes;
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(append_bytes, &bytes, page_width, height);
    cairo_t* cr = cairo_create(surface);
    page.draw(cr);
    cairo_destroy(cr);
    // Finishing makes Cairo write the rest of the document into `bytes`, which must still exist
    // then. The status is read after that, to cover the last writes, and before the surface is
    // destroyed.
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw BenchError(file.target().string() +
                         ": cannot draw the SVG picture: " + cairo_status_to_string(status));
    }
    file.write(bytes.data(), bytes.size());
    file.commit();
}

} // namespace kav::bench
