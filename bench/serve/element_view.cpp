/*
 * Turns a gauge's element results into rounded views, and views into JSON with short keys.
 * views_of pairs each result with the same element's earlier view and view_of fills in the fields
 * its kind uses, leaving the others at their defaults. A needle also needs the earlier view to
 * tell which way round it went. view_json then writes a view whole, while view_change_json
 * compares two views of one element field by field.
 */
#include "bench/serve/element_view.h"

#include "bench/host/needle_mapping.h"

#include <cmath>
#include <span>

namespace kav::bench {
namespace {

using nlohmann::json;

constexpr double far_away = 1e6; // pixels or degrees: placements beyond are off every picture

bool placeable(double value) {
    // NaN and infinities fail the first test; the limit itself, 1e6 either way, is already too
    // far.
    return std::isfinite(value) && std::abs(value) < far_away;
}

double rounded(double value) {
    return round_for_view(value);
}

// Degrees a needle turned from `before` to `now`, as view_of describes.
double needle_turn(const NeedleElement& needle, const ElementResult& now, double before_rotation,
                   double before_value) {
    // The folded difference of the rotations stands for a needle with a turn limit, and as the
    // fallback when the values below give no finite travel.
    double turned = fold_degrees(now.rotation - before_rotation);
    if (needle.max_turn_per_update == 0) {
        const double value = now.axes[0];
        // Without calibration the value counts as degrees: going from 0 to 270 gives a turn of
        // 270, where folding the same change of rotation would give -90, the opposite way round.
        double along = value - before_value;
        if (needle.calibration != nullptr && needle.row_count > 0) {
            std::span rows(needle.calibration, needle.row_count);
            const Point pivot = needle.element.position;
            along =
                calibrated_sweep(rows, pivot, value) - calibrated_sweep(rows, pivot, before_value);
        }
        if (std::isfinite(along)) {
            // fmod keeps the sign, and so the direction: 370 becomes 10 and -370 becomes -10.
            turned = std::fmod(along, 360.0);
            // A whole turn either way lands where the rotation is.
            if (std::abs(turned) < 0.5 / view_steps) {
                turned = 0;
            }
        }
    }
    return rounded(turned);
}

} // namespace

ElementView view_of(const GaugeInstance& gauge, const ElementResult& result,
                    const ElementView* previous) {
    ElementView view;
    view.kind = result.kind;
    const ElementRecord& record = gauge.record(result.chain_index);
    switch (result.kind) {
    case ElementKind::static_image:
        break;
    case ElementKind::needle:
        view.value = result.axes[0];
        view.hidden = !placeable(result.rotation);
        if (!view.hidden) {
            view.rotation = rounded(result.rotation);
            // A hidden view keeps rotation at its default of 0, which is no place the needle
            // stood, so a needle that shows again is placed without a turn.
            if (previous != nullptr && !previous->hidden) {
                view.turned = needle_turn(std::get<NeedleElement>(record), result,
                                          previous->rotation, previous->value);
            }
        }
        break;
    case ElementKind::slider:
        view.hidden = !placeable(result.offset.x) || !placeable(result.offset.y);
        if (!view.hidden) {
            view.x = rounded(result.offset.x);
            view.y = rounded(result.offset.y);
        }
        break;
    case ElementKind::icon:
        view.image = result.image_index;
        break;
    case ElementKind::moving:
        view.x = rounded(result.travel.x);
        view.y = rounded(result.travel.y);
        break;
    case ElementKind::sprite: {
        const auto& sprite = std::get<SpriteElement>(record);
        // A texture scale of zero hides the sprite as well, though zero passes placeable.
        view.hidden = !placeable(result.offset.x) || !placeable(result.offset.y) ||
                      !placeable(result.angle) || !placeable(sprite.texture_scale_x) ||
                      !placeable(sprite.texture_scale_y) || sprite.texture_scale_x == 0 ||
                      sprite.texture_scale_y == 0;
        if (!view.hidden) {
            view.x = rounded(result.offset.x);
            view.y = rounded(result.offset.y);
            view.angle = rounded(result.angle);
        }
        break;
    }
    case ElementKind::string:
        view.text = result.text;
        break;
    }
    return view;
}

std::vector<ElementView> views_of(const GaugeInstance& gauge,
                                  const std::vector<ElementView>* previous) {
    std::vector<ElementView> views;
    const std::vector<ElementResult> results = gauge.results();
    views.reserve(results.size());
    for (const ElementResult& result : results) {
        // The earlier view is found by chain index, not by position in results, so previous must
        // be in chain order. An element beyond its end is treated as new.
        const ElementView* before = previous != nullptr && result.chain_index < previous->size()
                                        ? &(*previous)[result.chain_index]
                                        : nullptr;
        views.push_back(view_of(gauge, result, before));
    }
    return views;
}

json view_json(const ElementView& view) {
    json fields = json::object();
    if (view.hidden) {
        fields["h"] = true;
        return fields;
    }
    switch (view.kind) {
    case ElementKind::static_image:
        break;
    case ElementKind::needle:
        fields["r"] = view.rotation;
        fields["d"] = view.turned;
        break;
    case ElementKind::slider:
    case ElementKind::moving:
        fields["x"] = view.x;
        fields["y"] = view.y;
        break;
    case ElementKind::sprite:
        fields["x"] = view.x;
        fields["y"] = view.y;
        fields["a"] = view.angle;
        break;
    case ElementKind::icon:
        fields["i"] = view.image;
        break;
    case ElementKind::string:
        fields["s"] = view.text;
        break;
    }
    return fields;
}

json view_change_json(const ElementView& before, const ElementView& now) {
    // A view that was hidden holds default positions, not the last ones sent, so a change of
    // visibility sends the whole view. "h" is written afterwards because view_json leaves it out
    // for an element that shows.
    if (before.hidden != now.hidden) {
        json fields = view_json(now);
        fields["h"] = now.hidden;
        return fields;
    }
    json fields = json::object();
    if (now.hidden) {
        return fields;
    }
    // Both sides were rounded when the views were made, so plain inequality is enough: 12.00001
    // and 12.00002 are both 12 here. The turn is not compared by itself, so a needle that ends at
    // the same rotation sends neither field. A changed value is not sent either, since it only
    // serves to work out the next turn.
    if (now.rotation != before.rotation) {
        fields["r"] = now.rotation;
        fields["d"] = now.turned;
    }
    if (now.x != before.x) {
        fields["x"] = now.x;
    }
    if (now.y != before.y) {
        fields["y"] = now.y;
    }
    if (now.angle != before.angle) {
        fields["a"] = now.angle;
    }
    if (now.image != before.image) {
        fields["i"] = now.image;
    }
    if (now.text != before.text) {
        fields["s"] = now.text;
    }
    return fields;
}

} // namespace kav::bench
