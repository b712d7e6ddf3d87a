#include "bench/render/panel_canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <set>
#include <variant>

namespace kav::bench {
namespace {

using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Region = std::unique_ptr<cairo_region_t, decltype(&cairo_region_destroy)>;

bool same_number(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether two results of an element draw the same picture.
bool same_drawing(const ElementResult& a, const ElementResult& b) {
    return a.kind == b.kind && a.chain_index == b.chain_index &&
           same_number(a.rotation, b.rotation) && same_number(a.offset.x, b.offset.x) &&
           same_number(a.offset.y, b.offset.y) && same_number(a.travel.x, b.travel.x) &&
           same_number(a.travel.y, b.travel.y) && same_number(a.angle, b.angle) &&
           a.image_index == b.image_index && a.text == b.text;
}

bool same_drawing(const std::vector<ElementResult>& a, const std::vector<ElementResult>& b) {
    return std::ranges::equal(a, b,
                              [](const auto& x, const auto& y) { return same_drawing(x, y); });
}

bool whole_pixels(const Rect& rect) {
    auto whole = [](double value) { return snapped(value) == std::floor(snapped(value)); };
    return whole(rect.x) && whole(rect.y) && whole(rect.x + rect.width) &&
           whole(rect.y + rect.height);
}

PixelBox united(const PixelBox& a, const PixelBox& b) {
    const int32_t left = std::min(a.x, b.x);
    const int32_t top = std::min(a.y, b.y);
    return {left, top, std::max(a.right(), b.right()) - left,
            std::max(a.bottom(), b.bottom()) - top};
}

double area(const PixelBox& box) {
    return static_cast<double>(box.width) * box.height;
}

// Bands are no thinner: each repeats the work of setting up every element.
constexpr int32_t thinnest_band = 24;

// What drawing an element costs for each of its pixels, against copying one:
// a turned picture is sampled and blended pixel by pixel; text is shaped and
// filled as outlines.
constexpr double turned_pixel = 8;
constexpr double text_pixel = 2;

// What drawing the gauge costs, in pixels copied: an estimate that depends on
// the layout alone, so that the work is shared out the same way every time.
double drawing_cost(const PlacedGauge& placed) {
    const GaugeInstance& gauge = *placed.gauge;
    const Size size = gauge.size();
    const double scale_x = placed.rect.width / size.width;
    const double scale_y = placed.rect.height / size.height;
    auto drawn_area = [&](int32_t id) {
        const std::optional<BitmapShape> shape = gauge.bitmaps().shape(id);
        return shape ? shape->width * scale_x * shape->height * scale_y : 0.0;
    };
    double cost = 0;
    for (const ElementResult& result : gauge.results()) {
        const ElementRecord& record = gauge.record(result.chain_index);
        const Element& element = element_of(record);
        switch (element.kind) {
        case ElementKind::static_image:
        case ElementKind::icon:
            cost += drawn_area(element.bitmap_id);
            break;
        case ElementKind::needle:
        case ElementKind::slider:
            // Turned, its box grows to its diagonal's square at worst.
            cost += 2 * turned_pixel * drawn_area(element.bitmap_id);
            break;
        case ElementKind::moving:
        case ElementKind::sprite:
            cost += turned_pixel * drawn_area(element.bitmap_id + 1);
            break;
        case ElementKind::string: {
            const auto& string = std::get<StringElement>(record);
            cost += text_pixel * string.box_width * scale_x * string.box_height * scale_y;
            break;
        }
        }
    }
    return std::isfinite(cost) ? cost : 0;
}

} // namespace

PanelCanvas::PanelCanvas(GaugePainter& painter, WorkerPool& workers, int32_t width, int32_t height,
                         uint32_t background, std::vector<PlacedGauge> gauges)
    : painter_(painter), workers_(workers), image_(Image::unpainted(width, height)),
      background_(background), gauges_(std::move(gauges)), drawn_(gauges_.size()),
      drawn_lights_(gauges_.size()) {
    const PixelBox picture{0, 0, width, height};
    for (const PlacedGauge& placed : gauges_) {
        boxes_.push_back(PixelBox::around(placed.rect).intersection(picture));
        partial_.push_back(!whole_pixels(placed.rect));
    }
    group_gauges();
    find_uncovered();
}

void PanelCanvas::group_gauges() {
    // Each gauge joins the group of every earlier gauge it touches; groups it
    // joins become one.
    std::vector<std::size_t> leader(gauges_.size());
    std::iota(leader.begin(), leader.end(), 0);
    auto root = [&leader](std::size_t gauge) {
        while (leader[gauge] != gauge) {
            gauge = leader[gauge] = leader[leader[gauge]];
        }
        return gauge;
    };
    for (std::size_t later = 0; later < gauges_.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (boxes_[earlier].overlaps(boxes_[later])) {
                leader[root(later)] = root(earlier);
            }
        }
    }
    std::vector<std::optional<std::size_t>> group_of_root(gauges_.size());
    group_of_.resize(gauges_.size());
    for (std::size_t gauge = 0; gauge < gauges_.size(); ++gauge) {
        std::optional<std::size_t>& group = group_of_root[root(gauge)];
        if (!group) {
            group = groups_.size();
            groups_.push_back({.members = {}, .bounds = boxes_[gauge], .cost = 0});
        }
        Group& joined = groups_[*group];
        joined.members.push_back(gauge);
        joined.bounds = united(joined.bounds, boxes_[gauge]);
        joined.cost += drawing_cost(gauges_[gauge]);
        group_of_[gauge] = *group;
    }
}

void PanelCanvas::find_uncovered() {
    const cairo_rectangle_int_t picture{0, 0, image_.width(), image_.height()};
    Region region(cairo_region_create_rectangle(&picture), cairo_region_destroy);
    for (const PixelBox& box : boxes_) {
        const cairo_rectangle_int_t covered{box.x, box.y, box.width, box.height};
        cairo_region_subtract_rectangle(region.get(), &covered);
    }
    for (int index = 0; index < cairo_region_num_rectangles(region.get()); ++index) {
        cairo_rectangle_int_t rectangle;
        cairo_region_get_rectangle(region.get(), index, &rectangle);
        uncovered_.push_back({rectangle.x, rectangle.y, rectangle.width, rectangle.height});
    }
}

void PanelCanvas::add_group_jobs(std::size_t group, double share, std::vector<Job>& jobs) const {
    const Group& drawn = groups_[group];
    const PixelBox& bounds = drawn.bounds;
    const int32_t most = std::max(1, bounds.height / thinnest_band);
    const int32_t bands =
        share > 0
            ? static_cast<int32_t>(std::clamp(std::ceil(drawn.cost / share), 1.0, double(most)))
            : 1;
    for (int32_t band = 0; band < bands; ++band) {
        const int32_t top = bounds.y + bounds.height * band / bands;
        const int32_t bottom = bounds.y + bounds.height * (band + 1) / bands;
        jobs.push_back({.group = group,
                        .box = {bounds.x, top, bounds.width, bottom - top},
                        .cost = drawn.cost / bands});
    }
}

std::size_t PanelCanvas::refresh(const Lamps& lamps) {
    if (lamps != lamps_) {
        // Pictures lit by the lamps before are not drawn again.
        std::set<Light> lit{lamps.paint()};
        for (const PlacedGauge& placed : gauges_) {
            lit.insert(lamps.of(placed.gauge->name()).pictures);
        }
        painter_.forget_lights_except(lit);
        lamps_ = lamps;
        painted_ = false;
    }
    std::vector<bool> changed(groups_.size(), false);
    for (std::size_t gauge = 0; gauge < gauges_.size(); ++gauge) {
        std::vector<ElementResult> results = gauges_[gauge].gauge->results();
        const GaugeLight light = lamps_.of(gauges_[gauge].gauge->name());
        if (!drawn_[gauge] || !same_drawing(*drawn_[gauge], results) ||
            drawn_lights_[gauge] != light) {
            changed[group_of_[gauge]] = true;
            drawn_[gauge] = std::move(results);
            drawn_lights_[gauge] = light;
        }
    }
    std::vector<Job> jobs;
    std::size_t drawn = 0;
    // On several workers, a dear group is shared out in bands, so that the
    // frame is not left waiting on one worker.
    double total = 0;
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        if (changed[group]) {
            total += groups_[group].cost;
            drawn += groups_[group].members.size();
        }
    }
    const double share = workers_.size() > 1 ? total / workers_.size() : 0;
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        if (changed[group]) {
            add_group_jobs(group, share, jobs);
        }
    }
    if (!painted_) {
        for (const PixelBox& box : uncovered_) {
            jobs.push_back({.group = std::nullopt, .box = box, .cost = area(box)});
        }
    }
    // The dearest first, so that no worker starts a long job last.
    std::ranges::stable_sort(jobs, std::ranges::greater{}, &Job::cost);
    try {
        workers_.run(jobs.size(),
                     [&](std::size_t job, unsigned worker) { run(jobs[job], worker); });
    } catch (...) {
        std::ranges::fill(drawn_, std::nullopt);
        painted_ = false;
        cairo_surface_mark_dirty(image_.surface());
        throw;
    }
    painted_ = true;
    cairo_surface_mark_dirty(image_.surface());
    return drawn;
}

void PanelCanvas::fill(cairo_t* cr, const PixelBox& box) const {
    if (box.empty()) {
        return;
    }
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    const uint32_t paint = lamps_.paint().shown(background_);
    cairo_set_source_rgb(cr, ((paint >> 16) & 0xFF) / 255.0, ((paint >> 8) & 0xFF) / 255.0,
                         (paint & 0xFF) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
}

void PanelCanvas::run(const Job& job, unsigned worker) {
    // A surface of each job's own over the picture's pixels: jobs running at
    // once draw pixels of their own, in the picture's own coordinates, so
    // that each pixel comes out the same whichever job draws it.
    cairo_surface_t* picture = image_.surface();
    Surface target(cairo_image_surface_create_for_data(cairo_image_surface_get_data(picture),
                                                       cairo_image_surface_get_format(picture),
                                                       image_.width(), image_.height(),
                                                       cairo_image_surface_get_stride(picture)),
                   cairo_surface_destroy);
    if (!job.group) {
        Context cr(cairo_create(target.get()), cairo_destroy);
        fill(cr.get(), job.box);
        return;
    }
    const Group& group = groups_[*job.group];
    {
        // What shows through the partly covered edges of a gauge is the
        // panel's paint, as on a fresh picture.
        Context cr(cairo_create(target.get()), cairo_destroy);
        for (std::size_t gauge : group.members) {
            if (partial_[gauge]) {
                fill(cr.get(), boxes_[gauge].intersection(job.box));
            }
        }
    }
    for (std::size_t gauge : group.members) {
        const PixelBox within = boxes_[gauge].intersection(job.box);
        if (!within.empty()) {
            painter_.paint(target.get(), within, gauges_[gauge], *drawn_[gauge],
                           drawn_lights_[gauge], worker);
        }
    }
}

} // namespace kav::bench
