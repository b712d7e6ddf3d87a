#include "bench/serve/layout_description.h"

#include "bench/host/error.h"
#include "bench/host/event_dictionary.h"
#include "bench/host/mouse_list.h"
#include "bench/host/string_layout.h"
#include "bench/host/text.h"
#include "bench/pictures/bitmap_export.h"
#include "bench/render/lighting.h"
#include "bench/render/scaled_pictures.h"
#include "bench/serve/painted_faces.h"
#include "bench/serve/web_assets.h"
#include "model/element_kinds.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace kav::bench {
namespace {

using nlohmann::json;

std::string css_colour(uint32_t red, uint32_t green, uint32_t blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}

// A string's colour, 0x00BBGGRR.
std::string css_colour_bgr(uint32_t colour) {
    return css_colour(colour, colour >> 8, colour >> 16);
}

// Every bitmap id the element names: its own, an icon's run, a moving
// element's or sprite's picture and window.
void add_bitmap_ids(const Element& element, const ElementRecord& record, std::set<int32_t>& ids) {
    const ElementKindInfo* info = element_kind_info(element.kind);
    switch (info->bitmaps) {
    case BitmapNaming::none:
        break;
    case BitmapNaming::own:
        ids.insert(element.bitmap_id);
        break;
    case BitmapNaming::run:
        for (uint32_t index = 0; index < std::get<IconElement>(record).icon_count; ++index) {
            ids.insert(element.bitmap_id + static_cast<int32_t>(index));
        }
        break;
    case BitmapNaming::picture_and_window:
        ids.insert(element.bitmap_id);
        ids.insert(element.bitmap_id + 1);
        break;
    }
}

json element_description(const ElementRecord& record, std::size_t index) {
    const Element& element = element_of(record);
    json described = {{"kind", element_kind_name(element.kind)},
                      {"x", element.position.x},
                      {"y", element.position.y}};
    if (element.kind != ElementKind::string) {
        described["bitmap"] = element.bitmap_id;
    }
    switch (element.kind) {
    case ElementKind::static_image:
        // The background is drawn opaque; every later image keys out black.
        described["opaque"] = index == 0;
        break;
    case ElementKind::needle: {
        const auto& needle = std::get<NeedleElement>(record);
        described["pivot"] = {element.offset.x, element.offset.y};
        described["max_turn"] = needle.max_turn_per_update;
        described["calibrated"] = needle.calibration != nullptr && needle.row_count > 0;
        break;
    }
    case ElementKind::string: {
        const auto& string = std::get<StringElement>(record);
        const std::string face(string.font_face, strnlen(string.font_face, font_face_capacity));
        const FaceFonts fonts = fonts_for_face(face);
        json families = json::array();
        for (const WebFont& font : fonts.fonts) {
            families.push_back(font.family);
        }
        described["width"] = string.box_width;
        described["height"] = string.box_height;
        described["foreground"] = css_colour_bgr(string.foreground);
        described["background"] = css_colour_bgr(string.background);
        described["face"] = face;
        described["fonts"] = families;
        described["segments"] = fonts.segments;
        described["weight"] = string.font_weight;
        described["cells"] = string.char_count;
        break;
    }
    case ElementKind::slider:
        break;
    case ElementKind::icon:
        described["count"] = std::get<IconElement>(record).icon_count;
        break;
    case ElementKind::moving:
        described["window"] = element.bitmap_id + 1;
        break;
    case ElementKind::sprite: {
        const auto& sprite = std::get<SpriteElement>(record);
        described["window"] = element.bitmap_id + 1;
        described["pivot"] = {element.offset.x, element.offset.y};
        described["scale"] = {sprite.texture_scale_x, sprite.texture_scale_y};
        break;
    }
    }
    return described;
}

const char* entry_name(MouseEntry entry) {
    switch (entry) {
    case MouseEntry::parent:
        return "parent";
    case MouseEntry::child:
        return "child";
    case MouseEntry::end_parent:
        return "end";
    case MouseEntry::end_of_list:
        break;
    }
    return "unknown";
}

json mouse_description(const MouseRect* list) {
    json rects = json::array();
    for (const MouseRect& rect : walk_mouse_list(list).entries) {
        json described = {{"entry", entry_name(rect.entry)},
                          {"x", rect.x},
                          {"y", rect.y},
                          {"width", rect.width},
                          {"height", rect.height},
                          {"cursor", rect.cursor},
                          {"tooltip", rect.tooltip_id},
                          {"repeat", (rect.click_flags & click::repeat) != 0},
                          {"callback", rect.callback != nullptr}};
        if (rect.event_id != 0) {
            const EventInfo* info = find_event(rect.event_id);
            described["event"] = {{"id", hex(rect.event_id)},
                                  {"name", info != nullptr ? json(info->name) : json(nullptr)}};
        }
        rects.push_back(described);
    }
    return rects;
}

const char* lamps_name(Lamps lamps) {
    return lamps == Lamps::instruments ? "instruments" : "panel";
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
    json responses = json::object();
    for (const ElementResult& result : gauge.results()) {
        const ElementRecord& record = gauge.record(result.chain_index);
        std::set<int32_t> ids;
        add_bitmap_ids(element_of(record), record, ids);
        for (int32_t id : ids) {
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
        shapes[std::string(1, character)] = std::string(1, shape);
    }
    return {{"digit_height_in_box", digit_height_in_box},
            {"text_width_in_box", text_width_in_box},
            {"segment_shapes", shapes}};
}

// When the page asks for faces painted afresh, and how large.
json painting_description() {
    return {{"beyond", painted_beyond},
            {"steps", paint_scale_steps},
            {"least_scale", double(least_paint_scale) / paint_scale_steps},
            {"most_scale", double(most_paint_scale) / paint_scale_steps},
            {"most_side", most_painted_side}};
}

} // namespace

PanelBitmaps encode_panel_bitmaps(const Panel& panel, const std::vector<std::size_t>& instances,
                                  uint64_t salt) {
    std::set<int32_t> ids;
    for (std::size_t instance : instances) {
        const GaugeInstance& gauge = panel.gauge(instance);
        for (const ElementResult& result : gauge.results()) {
            const ElementRecord& record = gauge.record(result.chain_index);
            add_bitmap_ids(element_of(record), record, ids);
        }
    }
    PanelBitmaps bitmaps;
    Fnv1a digest;
    digest.add_value(salt);
    for (int32_t id : ids) {
        const GaugeInstance& any = panel.gauge(instances.front());
        const Bitmap* bitmap = any.bitmaps().find(id);
        if (bitmap == nullptr) {
            throw BenchError("the module has no bitmap " + std::to_string(id));
        }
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
             {"mouse", mouse_description(gauge.header().mouse_rects)}});
    }
    json fonts = json::array();
    for (const WebFont& font : web_fonts()) {
        fonts.push_back({{"family", font.family}, {"url", font.path}});
    }
    return {{"source", layout.source},
            {"width", layout.width},
            {"height", layout.height},
            {"background",
             css_colour(layout.background >> 16, layout.background >> 8, layout.background)},
            {"fonts", fonts},
            {"lighting", {{"model", night_model_description()}}},
            {"text", text_layout_description()},
            {"painting", painting_description()},
            {"gauges", gauges}};
}

} // namespace kav::bench
