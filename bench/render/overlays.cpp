/*
 * Outlines and numbers the mouse rectangles and string boxes of placed gauges, and explains the
 * numbers in a legend under the picture. The constructor does the reading and measuring: catalogue
 * entries become outlines in picture pixels through picture_box, and the legend is rendered once
 * into an image of its own. apply then puts picture, legend, numbers and outlines together in a
 * new image, so one painter serves several pictures of the same size. legend_text and the drawn
 * legend both take their lines from legend_of, so they agree. Outlines and legend lines read the
 * same index fields of the catalogue, which is what ties a number on the picture to its
 * explanation.
 */
#include "bench/render/overlays.h"

#include "bench/host/error.h"
#include "bench/host/gauge_catalogue.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kav::bench {
namespace {

using Json = nlohmann::ordered_json;

constexpr uint32_t legend_background = 0x1C1F22;
constexpr uint32_t label_background = 0x000000;
constexpr double legend_margin = 16;
constexpr double legend_column_gap = 32;
constexpr double legend_column_cap = 600;
constexpr double line_gap = 3;
constexpr double number_column = 34; // the width of a legend line's number
const Lettering::Style legend_style{.size = 13, .bold = false, .colour = 0xE8E8E8};
const Lettering::Style title_style{.size = 14, .bold = true, .colour = 0xFFFFFF};
// The colour here is replaced in apply by each outline's own, so that a number matches its box.
const Lettering::Style label_style{.size = 11, .bold = true, .colour = 0};

// Cairo takes channels of 0 to 1, so each byte is divided by 255: 0xFF00FF becomes 1, 0, 1. The
// top byte is ignored.
void set_colour(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// The whole pixels that box x, y, width, height of the gauge's pixels,
// clipped to the gauge, covers on the picture: each edge placed through the
// gauge's rectangle and rounded.
PixelBox picture_box(const PlacedGauge& placed, double x, double y, double width, double height) {
    const Size size = placed.gauge->size();
    const double left = std::max(x, 0.0);
    const double top = std::max(y, 0.0);
    const double right = std::min(x + width, double(size.width));
    const double bottom = std::min(y + height, double(size.height));
    // A box wholly outside the gauge, or with no width or height, ends here. So does any box of a
    // gauge of zero size, which keeps the divisions below from dividing by zero.
    if (!(right > left) || !(bottom > top)) {
        return {};
    }
    const double scale_x = placed.rect.width / size.width;
    const double scale_y = placed.rect.height / size.height;
    auto edge = [](double origin, double at, double scale) {
        return static_cast<int32_t>(std::lround(origin + at * scale));
    };
    // The edges are rounded, not the width, so boxes that touch in the gauge still touch on the
    // picture. With a gauge 100 wide placed at x 10 and 150 wide, a box from -5 with width 25 is
    // clipped to 0..20, its edges land on 10 and 40, and its width is 30.
    const int32_t picture_left = edge(placed.rect.x, left, scale_x);
    const int32_t picture_top = edge(placed.rect.y, top, scale_y);
    return {picture_left, picture_top, edge(placed.rect.x, right, scale_x) - picture_left,
            edge(placed.rect.y, bottom, scale_y) - picture_top};
}

// A line of the legend: a gauge's name, or a number and what it stands for.
struct LegendLine {
    // Three kinds of line share this type: a title has `title` set and no number, an entry has a
    // number, and a line with both strings empty is the gap between two gauges.
    std::string number;
    std::string text;
    uint32_t number_colour = 0;
    bool title = false;
};

// Position, then size: a box at 12, 40 of 30 by 18 reads "12,40 30 x 18".
std::string box_text(const PixelBox& box) {
    return std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) +
           " x " + std::to_string(box.height);
}

// Where a gauge's boxes are given in the legend: in its own pixels, or on the
// panel at its own size, where its entry places it.
struct LegendPlace {
    // None gives boxes as declared, without clipping. Otherwise its rectangle is the layout
    // entry's, not the one the picture was drawn with, so the legend's numbers don't change with
    // the picture's scale.
    std::optional<PlacedGauge> on_panel;

    // A box of the gauge's pixels: as declared, or drawn on the panel.
    PixelBox box(int32_t x, int32_t y, int32_t width, int32_t height) const {
        return on_panel ? picture_box(*on_panel, x, y, width, height)
                        : PixelBox{x, y, width, height};
    }
};

std::string string_legend(const Json& element, const LegendPlace& place) {
    const Json& position = element.at("position");
    const Json& size = element.at("box");
    return "string box " + box_text(place.box(position[0], position[1], size[0], size[1])) + ", " +
           element.at("font").get<std::string>() + ", " +
           std::to_string(element.at("characters").get<int>()) + " characters";
}

// The title comes first, then the rectangles, then the string boxes, each group in the catalogue's
// order. A gauge with nothing to list still gets its title.
std::vector<LegendLine> legend_lines(const Overlays& overlays, const Json& gauge, std::string title,
                                     const LegendPlace& place) {
    std::vector<LegendLine> lines{{.number = {}, .text = std::move(title), .title = true}};
    if (overlays.hotspots) {
        // Each rectangle is copied, as its box may be rewritten below and the catalogue must keep
        // the declared one.
        for (Json rect : gauge.at("mouse")) {
            // A parent's empty box stands for the whole gauge wherever it lies.
            if (place.on_panel && rect.contains("box") &&
                !(rect.at("entry") == "parent" && rect.at("box")[2] == 0 &&
                  rect.at("box")[3] == 0)) {
                const Json& box = rect.at("box");
                const PixelBox drawn = place.box(box[0], box[1], box[2], box[3]);
                rect["box"] = Json::array({drawn.x, drawn.y, drawn.width, drawn.height});
            }
            // A rectangle without a legend text gets no line here, though add_rectangles still
            // outlines and numbers it if it has a box.
            if (std::optional<std::string> text = mouse_rect_legend(rect)) {
                lines.push_back({.number = std::to_string(rect.at("index").get<int>()),
                                 .text = *text,
                                 .number_colour = hotspot_colour});
            }
        }
    }
    if (overlays.text) {
        for (const Json& element : gauge.at("elements")) {
            if (element.at("kind") == "string") {
                lines.push_back({.number = std::to_string(element.at("index").get<int>()),
                                 .text = string_legend(element, place),
                                 .number_colour = text_box_colour});
            }
        }
    }
    return lines;
}

// The reference points into `catalogue` and lasts no longer than the catalogue does.
const Json& entry_of(const GaugeCatalogue& catalogue, const PlacedGauge& placed) {
    auto found = catalogue.find(placed.gauge->name());
    if (found == catalogue.end()) {
        throw BenchError(std::string("the catalogue has no gauge ") + placed.gauge->name() +
                         " to draw overlays from");
    }
    return found->second;
}

// Lists either every entry of a layout or each gauge name once. Given `panel`, `placed` must match
// its gauges index for index, since line number and rectangle are taken from the entry at the same
// index.
std::vector<LegendLine> legend_of(const Overlays& overlays, const GaugeCatalogue& catalogue,
                                  std::span<const PlacedGauge> placed, const PanelLayout* panel) {
    std::vector<LegendLine> lines;
    std::set<std::string> listed;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        const PlacedGauge& gauge = placed[index];
        std::string title = gauge.gauge->name();
        LegendPlace place;
        if (panel != nullptr) {
            const LayoutGauge& entry = panel->gauges.at(index);
            place.on_panel =
                PlacedGauge{gauge.gauge, Rect{double(entry.x), double(entry.y), double(entry.width),
                                              double(entry.height)}};
            title += " (line " + std::to_string(entry.line) + ") at " +
                     box_text({entry.x, entry.y, entry.width, entry.height});
        } else if (!listed.insert(title).second) {
            // Without a layout the boxes are in the gauge's own pixels, so a second copy of the
            // same gauge would repeat the same lines.
            continue;
        }
        if (!lines.empty()) {
            lines.push_back({});
        }
        for (LegendLine& line :
             legend_lines(overlays, entry_of(catalogue, gauge), std::move(title), place)) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace

// The catalogue, the placed gauges and the layout are read here and not kept: labels are copied
// into the outlines and the legend is drawn to an image, so they need not outlive the constructor.
OverlayPainter::OverlayPainter(const Overlays& overlays, const GaugeCatalogue& catalogue,
                               std::span<const PlacedGauge> placed, int32_t width, int32_t height,
                               bool legend, const PanelLayout* panel) {
    // Every string box first, then every rectangle: drawn in that order.
    if (overlays.text) {
        for (const PlacedGauge& gauge : placed) {
            add_string_boxes(entry_of(catalogue, gauge), gauge);
        }
    }
    if (overlays.hotspots) {
        for (const PlacedGauge& gauge : placed) {
            add_rectangles(entry_of(catalogue, gauge), gauge);
        }
    }
    // A gauge may reach past the picture's edge. Its outlines are cut to the picture, so that a
    // cut box still shows a closed outline, and those with nothing left are dropped. The legend
    // still lists them.
    const PixelBox picture{0, 0, width, height};
    for (Outline& outline : outlines_) {
        outline.box = outline.box.intersection(picture);
    }
    std::erase_if(outlines_, [](const Outline& outline) { return outline.box.empty(); });
    if (legend) {
        draw_legend(overlays, catalogue, placed, width, panel);
    }
}

// A string element holds its position and its size apart, two numbers each, where a mouse
// rectangle has all four in one box.
void OverlayPainter::add_string_boxes(const Json& gauge, const PlacedGauge& placed) {
    for (const Json& element : gauge.at("elements")) {
        if (element.at("kind") == "string") {
            const Json& position = element.at("position");
            const Json& box = element.at("box");
            outlines_.push_back({picture_box(placed, position[0], position[1], box[0], box[1]),
                                 text_box_colour, std::to_string(element.at("index").get<int>())});
        }
    }
}

void OverlayPainter::add_rectangles(const Json& gauge, const PlacedGauge& placed) {
    for (const Json& rect : gauge.at("mouse")) {
        // A rectangle without a box gets no outline. A box of zero size, such as a parent's that
        // stands for the whole gauge, gets none either, as picture_box returns it empty.
        if (rect.contains("box")) {
            const Json& box = rect.at("box");
            outlines_.push_back({picture_box(placed, box[0], box[1], box[2], box[3]),
                                 hotspot_colour, std::to_string(rect.at("index").get<int>())});
        }
    }
}

std::vector<std::string> legend_text(const Overlays& overlays, const GaugeCatalogue& catalogue,
                                     std::span<const PlacedGauge> placed,
                                     const PanelLayout* panel) {
    std::vector<std::string> text;
    for (const LegendLine& line : legend_of(overlays, catalogue, placed, panel)) {
        // Titles and the gaps between gauges have no number, so they go in without a leading
        // space, a gap as an empty string.
        text.push_back(line.number.empty() ? line.text : line.number + " " + line.text);
    }
    return text;
}

// Works in three passes: measure the lines to choose the columns, give each line a place, then
// draw. The image's size is known only after the second. With no lines at all the legend is still
// a strip of its two margins, 32 pixels high.
void OverlayPainter::draw_legend(const Overlays& overlays, const GaugeCatalogue& catalogue,
                                 std::span<const PlacedGauge> placed, int32_t width,
                                 const PanelLayout* panel) {
    const std::vector<LegendLine> lines = legend_of(overlays, catalogue, placed, panel);
    // Columns as wide as the widest line needs, at most legend_column_cap
    // unless fewer fill the picture's width; longer lines wrap.
    double natural = 0;
    for (const LegendLine& line : lines) {
        natural = std::max(natural,
                           line.title ? lettering_.width(line.text, title_style)
                                      : number_column + lettering_.width(line.text, legend_style));
    }
    natural = std::ceil(natural);
    const double available = width - 2 * legend_margin;
    const double capped = std::min(natural, legend_column_cap);
    const double columns =
        std::max(1.0, std::floor((available + legend_column_gap) / (capped + legend_column_gap)));
    const double column_width = std::min(
        natural, std::max(capped, (available + legend_column_gap) / columns - legend_column_gap));
    const double text_width = column_width - number_column;
    std::vector<double> heights;
    double total = 0;
    for (const LegendLine& line : lines) {
        // Heights must be measured with the same style and wrapping width as the drawing below
        // uses, or wrapped lines would run into the next ones. A gap between gauges takes 9
        // pixels.
        heights.push_back(line.title ? lettering_.height(line.text, title_style) + line_gap
                          : line.text.empty()
                              ? line_gap * 3
                              : lettering_.height(line.text, legend_style, text_width) + line_gap);
        total += heights.back();
    }
    // Column by column, each about an equal share of the lines' height.
    struct Placed {
        double x, y;
    };
    std::vector<Placed> at;
    double x = legend_margin, y = 0, tallest = 0;
    int column = 0;
    for (const double height : heights) {
        // Six lines of 20 in two columns have a share of 60, with 3 to spare: the fourth would
        // reach 80, so it starts the second column. A line taller than the share still goes into
        // an empty column, and the last column takes whatever is left.
        if (y > 0 && y + height > total / columns + line_gap && column + 1 < columns) {
            ++column;
            x += column_width + legend_column_gap;
            y = 0;
        }
        at.push_back({x, legend_margin + y});
        y += height;
        tallest = std::max(tallest, y);
    }
    // The legend is at least as wide as the picture, and wider when one capped column doesn't fit:
    // a picture 300 wide with a column of 600 gets a legend 632 wide.
    legend_.emplace(static_cast<int32_t>(std::max<double>(width, column_width + 2 * legend_margin)),
                    static_cast<int32_t>(std::ceil(tallest + 2 * legend_margin)));
    cairo_t* cr = cairo_create(legend_->surface());
    set_colour(cr, legend_background);
    cairo_paint(cr);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const LegendLine& line = lines[index];
        if (line.title) {
            lettering_.draw(cr, line.text, at[index].x, at[index].y, title_style);
            continue;
        }
        if (!line.number.empty()) {
            Lettering::Style number = legend_style;
            number.bold = true;
            number.colour = line.number_colour;
            // In the first column, at x 16, the number is aligned right at 42 and the text starts
            // at 50, so numbers of one and two digits end at the same place.
            lettering_.draw(cr, line.number, at[index].x + number_column - 8, at[index].y, number,
                            Lettering::Align::right);
        }
        lettering_.draw(cr, line.text, at[index].x + number_column, at[index].y, legend_style,
                        Lettering::Align::left, text_width);
    }
    cairo_destroy(cr);
    cairo_surface_flush(legend_->surface());
}

// Leaves `picture` as it is. It should have the size given to the constructor, as the outlines
// were cut to that size.
Image OverlayPainter::apply(const Image& picture) const {
    const int32_t width = std::max(picture.width(), legend_ ? legend_->width() : 0);
    const int32_t height = picture.height() + (legend_ ? legend_->height() : 0);
    Image out(width, height);
    cairo_t* cr = cairo_create(out.surface());
    // Fills the whole image first, since picture and legend may differ in width and the strip
    // beside the narrower one would otherwise stay unpainted.
    set_colour(cr, legend_background);
    cairo_paint(cr);
    cairo_set_source_surface(cr, picture.surface(), 0, 0);
    cairo_paint(cr);
    if (legend_) {
        cairo_set_source_surface(cr, legend_->surface(), 0, picture.height());
        cairo_paint(cr);
    }
    // The numbers first, then every outline over them, so that each outline
    // shows whole.
    cairo_save(cr);
    // A number may be larger than its box and stick out of it. The clip keeps one near the bottom
    // or right edge from spilling into the legend or the strip beside the picture.
    cairo_rectangle(cr, 0, 0, picture.width(), picture.height());
    cairo_clip(cr);
    const double label_height = std::ceil(lettering_.height("0", label_style));
    for (const Outline& outline : outlines_) {
        // The number sits just inside the outline's corner: for a box at 10, 20 its background
        // starts at 12, 22, with 2 pixels to spare on either side of the text.
        const double x = outline.box.x + outline_width;
        const double y = outline.box.y + outline_width;
        set_colour(cr, label_background);
        cairo_rectangle(cr, x, y, std::ceil(lettering_.width(outline.label, label_style)) + 4,
                        label_height);
        cairo_fill(cr);
        Lettering::Style style = label_style;
        style.colour = outline.colour;
        lettering_.draw(cr, outline.label, x + 2, y, style);
    }
    cairo_restore(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const Outline& outline : outlines_) {
        set_colour(cr, outline.colour);
        const PixelBox& box = outline.box;
        // Up to 4 pixels wide or high, two bars of 2 leave no inside, and the side bars' height
        // could fall to zero or below, so the box is filled whole.
        if (box.width <= 2 * outline_width || box.height <= 2 * outline_width) {
            cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        } else {
            // Top and bottom bars run the full width and the side bars fit between them: a box of
            // 20 x 10 gets two bars of 20 x 2 and two of 2 x 6.
            cairo_rectangle(cr, box.x, box.y, box.width, outline_width);
            cairo_rectangle(cr, box.x, box.bottom() - outline_width, box.width, outline_width);
            cairo_rectangle(cr, box.x, box.y + outline_width, outline_width,
                            box.height - 2 * outline_width);
            cairo_rectangle(cr, box.right() - outline_width, box.y + outline_width, outline_width,
                            box.height - 2 * outline_width);
        }
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing, so the surface is flushed before its pixels are read directly.
    cairo_surface_flush(out.surface());
    return out;
}

} // namespace kav::bench
