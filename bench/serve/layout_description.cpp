/*
 * Turns a loaded panel into what a page needs ahead of live updates: one JSON value with the fixed
 * facts of the layout, and a PNG of each bitmap its gauges name. describe_layout walks the placed
 * gauges, has the small helpers describe their elements, lamps and light responses, and adds
 * constants the page is to share with the renderer. encode_panel_bitmaps walks gauge instances for
 * their bitmap ids. The two share no state, so their results belong together only when both are
 * given the same panel and the same list of instances.
 */
#include "bench/serve/layout_description.h"

#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/record_description.h"
#include "bench/host/string_layout.h"
#include "bench/host/text.h"
#include "bench/pictures/bitmap_export.h"
#include "bench/render/lighting.h"
#include "bench/render/scaled_pictures.h"
#include "bench/serve/painted_faces.h"
#include "bench/serve/web_assets.h"
#include "model/element_kinds.h"

#include <cstdio>
#include <set>

namespace kav::bench {
namespace {

using nlohmann::json;

// The masks let a caller pass a packed colour shifted but not trimmed: for 0x102030 the green
// arrives as 0x1020 and is cut to 0x20, giving "#102030". They also hold each part to two digits,
// so seven characters and the closing null fill the 8 bytes exactly.
std::string css_colour(uint32_t red, uint32_t green, uint32_t blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}

// The element as every record is described (record_description.h), with
// what the page draws it with besides: whether a static element is the
// opaque background (every later image keys out black), and a string's web
// fonts and whether they are segment faces.
json element_description(const ElementRecord& record, std::size_t index) {
    const Element& element = element_of(record);
    json described = describe_element(element, index);
    if (element.kind == ElementKind::static_image) {
        // The index is the element's place in the gauge's chain, so only a static image at place 0
        // gets true; the others get an explicit false.
        described["opaque"] = index == 0;
    } else if (element.kind == ElementKind::string) {
        // The face is read back from what describe_element wrote, so a string's description must
        // already hold a text under "font"; get throws otherwise.
        const FaceFonts fonts = fonts_for_face(described["font"].get<std::string>());
        // Begun as an array so that a face with no web font gives [] and not null.
        json families = json::array();
        for (const WebFont& font : fonts.fonts) {
            families.push_back(font.family);
        }
        described["fonts"] = families;
        described["segments"] = fonts.segments;
    }
    return described;
}

const char* lamps_name(LampSet lamps) {
    return lamps == LampSet::instruments ? "instruments" : "panel";
}

// Which lamps light the gauge's pictures and its text (null: it glows).
json lamps_description(std::string_view gauge) {
    const GaugeLamps lamps = lamps_of(gauge);
    return {{"pictures", lamps_name(lamps.pictures)},
            {"text", lamps.text ? json(lamps_name(*lamps.text)) : json(nullptr)}};
}

// How the gauge's pictures that are not markings take the light, by bitmap
// id: "source" or "surface" (picture_response).
json responses_description(const GaugeInstance& gauge) {
    // JSON keys are texts, so bitmap 12 is filed under "12". Marked pictures are left out: an id
    // missing here takes the light as a marking. A bitmap shown by two elements writes one entry,
    // the second over the first.
    json responses = json::object();
    for (const ElementResult& result : gauge.results()) {
        const ElementRecord& record = gauge.record(result.chain_index);
        for (int32_t id : element_bitmap_ids(element_of(record))) {
            const LightResponse response = picture_response(gauge.name(), id);
            if (response != LightResponse::marked) {
                responses[std::to_string(id)] = light_response_name(response);
            }
        }
    }
    return responses;
}

// The night's model, for the page to light its pictures with the renderer's
// own constants.
json night_model_description() {
    return {{"ambient", night_model.ambient},
            {"lamp", night_model.lamp},
            {"marking_from", night_model.marking_from},
            {"marking_to", night_model.marking_to},
            {"surface_share", night_model.surface_share}};
}

// The rule that lays texts in their boxes, for the page to lay them as the
// renderer does.
json text_layout_description() {
    json shapes = json::object();
    for (auto [character, shape] : segment_shapes) {
        // A bare char would become a JSON number, so both the character and its shape are made
        // into texts of one character.
        shapes[std::string(1, character)] = std::string(1, shape);
    }
    return {{"digit_height_in_box", digit_height_in_box},
            {"text_width_in_box", text_width_in_box},
            {"segment_shapes", shapes}};
}

// When the page asks for faces painted afresh, and how large.
json painting_description() {
    // The scale limits are counted in steps and sent as plain factors. The cast keeps the
    // fraction: at 4 steps to one, a limit of 3 would be sent as 0.75.
    return {{"beyond", painted_beyond},
            {"steps", paint_scale_steps},
            {"least_scale", double(least_paint_scale) / paint_scale_steps},
            {"most_scale", double(most_paint_scale) / paint_scale_steps},
            {"most_side", most_painted_side}};
}

} // namespace

PanelBitmaps encode_panel_bitmaps(const Panel& panel, const std::vector<std::size_t>& instances,
                                  uint64_t salt) {
    // A set, so that a bitmap several gauges show is encoded once, and so that the ids reach the
    // digest in rising order whatever the order of the instances.
    std::set<int32_t> ids;
    for (std::size_t instance : instances) {
        const GaugeInstance& gauge = panel.gauge(instance);
        for (const ElementResult& result : gauge.results()) {
            const ElementRecord& record = gauge.record(result.chain_index);
            std::ranges::copy(element_bitmap_ids(element_of(record)),
                              std::inserter(ids, ids.end()));
        }
    }
    PanelBitmaps bitmaps;
    Fnv1a digest;
    digest.add_value(salt);
    for (int32_t id : ids) {
        // An id exists only if some instance gave it, so front() is never reached on an empty
        // list. The first gauge's library answers for the ids of all, which holds while the
        // instances share one module.
        const GaugeInstance& any = panel.gauge(instances.front());
        const Bitmap* bitmap = any.bitmaps().find(id);
        if (bitmap == nullptr) {
            throw BenchError("the module has no bitmap " + std::to_string(id));
        }
        // The id and the size go in before the pixels: a 2 by 3 and a 3 by 2 picture with the same
        // run of pixels would otherwise digest alike.
        digest.add_value(id);
        digest.add_value(bitmap->width);
        digest.add_value(bitmap->height);
        for (uint32_t pixel : bitmap->pixels) {
            digest.add_value(pixel);
        }
        bitmaps.png.emplace(id, encode_bitmap_png(*bitmap));
    }
    bitmaps.digest = digest.text();
    return bitmaps;
}

json describe_layout(const Panel& panel, const PanelLayout& layout,
                     const std::vector<std::size_t>& instances) {
    json gauges = json::array();
    for (std::size_t entry = 0; entry < layout.gauges.size(); ++entry) {
        const LayoutGauge& placed = layout.gauges[entry];
        // Entry n of the layout is drawn by instances[n]. at() throws std::out_of_range when the
        // list is the shorter one, which is why the plain index below can go unchecked.
        const GaugeInstance& gauge = panel.gauge(instances.at(entry));
        json elements = json::array();
        for (const ElementResult& result : gauge.results()) {
            elements.push_back(
                element_description(gauge.record(result.chain_index), result.chain_index));
        }
        gauges.push_back(
            {{"name", gauge.name()},
             {"instance", instances[entry]},
             {"line", placed.line},
             {"x", placed.x},
             {"y", placed.y},
             {"width", placed.width},
             {"height", placed.height},
             {"native", {{"width", gauge.size().width}, {"height", gauge.size().height}}},
             {"elements", elements},
             {"lamps", lamps_description(gauge.name())},
             {"responses", responses_description(gauge)},
             {"mouse", describe_mouse_list(gauge.header().mouse_rects)}});
    }
    json screens = json::array();
    for (const LayoutScreen& screen : layout.screens) {
        screens.push_back({{"name", screen.name},
                           {"x", screen.x},
                           {"y", screen.y},
                           {"width", screen.width},
                           {"height", screen.height}});
    }
    json fonts = json::array();
    for (const WebFont& font : web_fonts()) {
        fonts.push_back({{"family", font.family}, {"url", font.path}});
    }
    // In these initialisers a doubled brace makes an object and a single pair alone would make an
    // array, so "lighting" needs both. The background is packed as 0xRRGGBB and css_colour trims
    // the shifted parts.
    return {{"source", layout.source},
            {"width", layout.width},
            {"height", layout.height},
            {"background",
             css_colour(layout.background >> 16, layout.background >> 8, layout.background)},
            {"fonts", fonts},
            {"lighting", {{"model", night_model_description()}}},
            {"text", text_layout_description()},
            {"painting", painting_description()},
            {"screens", screens},
            {"gauges", gauges}};
}

} // namespace kav::bench
