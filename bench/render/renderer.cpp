#include "bench/render/renderer.h"

#include "bench/host/error.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <variant>

namespace kav::bench {
namespace {

constexpr double digit_height_in_box = 0.7; // the digits' height, of the box's height
constexpr double text_width_in_box = 0.9;   // the declared characters' width, of the box's width
constexpr double far_away = 1e6;            // pixels: placements beyond are off every picture

// A placement that Cairo can take: finite and within its fixed-point range.
bool placeable(double value) {
    return std::isfinite(value) && std::abs(value) < far_away;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A string's colour, 0x00BBGGRR, as the source of `cr`.
void set_colour_bgr(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         ((colour >> 16) & 0xFF) / 255.0);
}

void set_colour_rgb(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

// How many device pixels one user-space pixel covers under `cr`'s transform.
double device_scale(cairo_t* cr) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    return std::sqrt(std::abs(matrix.xx * matrix.yy - matrix.xy * matrix.yx));
}

// The picture's level to filter from when it is drawn `scale` times its size:
// the smallest that is still drawn no larger than it is, so that the filter
// never enlarges and never has to shrink by more than half. Levels are made
// on first use, each half the one before.
cairo_surface_t* level_for(Picture& picture, double scale, double& factor) {
    constexpr std::size_t deepest = 6;
    std::size_t level = 0;
    factor = 1;
    while (scale / factor * 2 <= 1 && level < deepest) {
        ++level;
        factor /= 2;
    }
    while (picture.levels.size() <= level) {
        cairo_surface_t* larger = picture.levels.back();
        int32_t width = std::max(1, (cairo_image_surface_get_width(larger) + 1) / 2);
        int32_t height = std::max(1, (cairo_image_surface_get_height(larger) + 1) / 2);
        cairo_surface_t* smaller =
            cairo_image_surface_create(cairo_image_surface_get_format(larger), width, height);
        cairo_t* cr = cairo_create(smaller);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, larger, 0, 0);
        // Padded, so that the last column and row of an odd size keep their
        // colour instead of fading into nothing beyond the edge.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        picture.levels.push_back(smaller);
    }
    return picture.levels[level];
}

// A pattern of `picture` with its top-left at x, y in user space, filtered
// from the level that suits `cr`'s scale.
cairo_pattern_t* placed_pattern(cairo_t* cr, Picture& picture, double x, double y,
                                cairo_extend_t extend) {
    double factor = 1;
    cairo_surface_t* level = level_for(picture, device_scale(cr), factor);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(level);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, factor, factor);
    cairo_matrix_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, extend);
    return pattern;
}

// Draws `picture` with its top-left at x, y.
void paint_picture(cairo_t* cr, Picture& picture, double x, double y,
                   cairo_extend_t extend = CAIRO_EXTEND_NONE) {
    cairo_pattern_t* pattern = placed_pattern(cr, picture, x, y, extend);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, x, y, picture.width, picture.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Paints what was drawn since cairo_push_group where `window` (top-left at x,
// y) is not pure black.
void show_through_window(cairo_t* cr, Picture& window, double x, double y) {
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* mask = placed_pattern(cr, window, x, y, CAIRO_EXTEND_NONE);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
}

// A string's face name, bounded by its field.
std::string face_of(const StringElement& string) {
    return {string.font_face, strnlen(string.font_face, font_face_capacity)};
}

} // namespace

Renderer::Renderer(const BitmapSource& bitmaps)
    : bitmaps_(bitmaps), context_(pango_font_map_create_context(fonts_.font_map())) {
    // Outlines at the final scale, unhinted, so that text measures the same at
    // every scale and stays sharp when a panel shrinks its gauge.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
}

Renderer::~Renderer() {
    for (auto& [key, picture] : pictures_) {
        for (cairo_surface_t* level : picture.levels) {
            cairo_surface_destroy(level);
        }
    }
    g_object_unref(context_);
}

Picture& Renderer::picture(int32_t id, Use use, const GaugeInstance& gauge, std::size_t element) {
    auto found = pictures_.find({id, use});
    if (found != pictures_.end()) {
        return found->second;
    }
    const Bitmap* bitmap = bitmaps_.find(id);
    std::string place =
        std::string("gauge ") + gauge.name() + ", element " + std::to_string(element);
    if (bitmap == nullptr) {
        throw BenchError(place + ": no bitmap " + std::to_string(id));
    }
    if (bitmap->width < 0 || bitmap->height < 0 ||
        bitmap->pixels.size() !=
            static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height)) {
        throw BenchError(place + ": bitmap " + std::to_string(id) + " holds " +
                         std::to_string(bitmap->pixels.size()) + " pixels for " +
                         std::to_string(bitmap->width) + " x " + std::to_string(bitmap->height));
    }
    cairo_format_t format = use == Use::opaque  ? CAIRO_FORMAT_RGB24
                            : use == Use::keyed ? CAIRO_FORMAT_ARGB32
                                                : CAIRO_FORMAT_A8;
    cairo_surface_t* image = cairo_image_surface_create(format, bitmap->width, bitmap->height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        throw BenchError(place + ": bitmap " + std::to_string(id) + " cannot be drawn");
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* source =
            bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->width;
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int32_t x = 0; x < bitmap->width; ++x) {
            uint32_t rgb = source[x] & 0x00FFFFFF;
            switch (use) {
            case Use::opaque:
                reinterpret_cast<uint32_t*>(row)[x] = 0xFF000000 | rgb;
                break;
            case Use::keyed:
                reinterpret_cast<uint32_t*>(row)[x] = rgb == 0 ? 0 : 0xFF000000 | rgb;
                break;
            case Use::window:
                row[x] = rgb == 0 ? 0 : 0xFF;
                break;
            }
        }
    }
    cairo_surface_mark_dirty(image);
    return pictures_[{id, use}] =
               Picture{.width = bitmap->width, .height = bitmap->height, .levels = {image}};
}

void Renderer::draw_gauge(cairo_t* cr, const GaugeInstance& gauge) {
    for (const ElementResult& result : gauge.results()) {
        cairo_save(cr);
        draw_element(cr, gauge, result);
        cairo_restore(cr);
    }
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        throw BenchError(std::string("gauge ") + gauge.name() +
                         " cannot be drawn: " + cairo_status_to_string(cairo_status(cr)));
    }
}

void Renderer::draw_element(cairo_t* cr, const GaugeInstance& gauge, const ElementResult& result) {
    const std::size_t index = result.chain_index;
    const ElementRecord& record = gauge.record(index);
    const Element& element =
        std::visit([](const auto& kind) -> const Element& { return kind.element; }, record);
    const double x = element.position.x;
    const double y = element.position.y;
    auto keyed = [&](int32_t id) -> Picture& { return picture(id, Use::keyed, gauge, index); };
    auto window = [&](int32_t id) -> Picture& { return picture(id, Use::window, gauge, index); };

    switch (result.kind) {
    case ElementKind::static_image:
        if (index == 0) {
            paint_picture(cr, picture(element.bitmap_id, Use::opaque, gauge, index), x, y,
                          CAIRO_EXTEND_PAD);
        } else {
            paint_picture(cr, keyed(element.bitmap_id), x, y);
        }
        break;
    case ElementKind::needle:
        if (placeable(result.rotation)) {
            // Pixel centres: the pivot pixel of the bitmap covers the pivot
            // pixel of the background.
            cairo_translate(cr, x + 0.5, y + 0.5);
            cairo_rotate(cr, radians(result.rotation));
            paint_picture(cr, keyed(element.bitmap_id), -(element.offset.x + 0.5),
                          -(element.offset.y + 0.5));
        }
        break;
    case ElementKind::slider:
        if (placeable(result.offset.x) && placeable(result.offset.y)) {
            paint_picture(cr, keyed(element.bitmap_id), x + result.offset.x, y + result.offset.y);
        }
        break;
    case ElementKind::icon:
        paint_picture(cr, keyed(element.bitmap_id + result.image_index), x, y);
        break;
    case ElementKind::moving: {
        Picture& moving = keyed(element.bitmap_id);
        Picture& mask = window(element.bitmap_id + 1);
        double left = x + (mask.width - moving.width) * result.travel.x;
        double top = y + (mask.height - moving.height) * result.travel.y;
        if (placeable(left) && placeable(top)) {
            cairo_push_group(cr);
            paint_picture(cr, moving, left, top);
            show_through_window(cr, mask, x, y);
        }
        break;
    }
    case ElementKind::sprite: {
        const auto& sprite = std::get<SpriteElement>(record);
        Picture& turned = keyed(element.bitmap_id);
        Picture& mask = window(element.bitmap_id + 1);
        double scale_x = sprite.texture_scale_x;
        double scale_y = sprite.texture_scale_y;
        if (placeable(result.offset.x) && placeable(result.offset.y) && placeable(result.angle) &&
            placeable(scale_x) && placeable(scale_y) && scale_x != 0 && scale_y != 0) {
            cairo_push_group(cr);
            cairo_save(cr);
            cairo_translate(cr, element.offset.x + 0.5, element.offset.y + 0.5);
            cairo_rotate(cr, -radians(result.angle));
            cairo_translate(cr, result.offset.x, result.offset.y);
            cairo_scale(cr, scale_x, scale_y);
            paint_picture(cr, turned, -turned.width / 2.0, -turned.height / 2.0);
            cairo_restore(cr);
            show_through_window(cr, mask, x, y);
        }
        break;
    }
    case ElementKind::string:
        draw_string(cr, std::get<StringElement>(record), result.text);
        break;
    }
}

const Renderer::FaceMetrics& Renderer::metrics(const std::string& face) {
    auto found = metrics_.find(face);
    if (found != metrics_.end()) {
        return found->second;
    }
    constexpr double size = 100;
    PangoLayout* digit = new_layout(nullptr, face, size, string_font_weight, "8");
    PangoLayout* space = new_layout(nullptr, face, size, string_font_weight, " ");
    PangoRectangle ink;
    PangoRectangle logical;
    PangoRectangle space_logical;
    pango_layout_get_extents(digit, &ink, &logical);
    pango_layout_get_extents(space, nullptr, &space_logical);
    g_object_unref(digit);
    g_object_unref(space);
    FaceMetrics measured{
        .digit_top = ink.y / (size * PANGO_SCALE),
        .digit_height = ink.height / (size * PANGO_SCALE),
        .cell_width = logical.width / (size * PANGO_SCALE),
        .segments = fonts_.family_of(face).starts_with("DSEG7"),
    };
    if (!(measured.digit_height > 0) || !(measured.cell_width > 0)) {
        throw BenchError("face \"" + face + "\" has no digits to measure");
    }
    return metrics_.emplace(face, measured).first->second;
}

PangoLayout* Renderer::new_layout(cairo_t* cr, const std::string& face, double size,
                                  uint32_t weight, const std::string& text) {
    if (cr != nullptr) {
        pango_cairo_update_context(cr, context_);
    } else {
        pango_context_set_matrix(context_, nullptr);
    }
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.c_str());
    pango_font_description_set_weight(
        description, static_cast<PangoWeight>(std::clamp<uint32_t>(weight, 100, 1000)));
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

void Renderer::draw_string(cairo_t* cr, const StringElement& string, const std::string& text) {
    const double x = string.element.position.x;
    const double y = string.element.position.y;
    const double width = string.box_width;
    const double height = string.box_height;
    if (!(width > 0) || !(height > 0)) {
        return;
    }
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    if ((string.background & 0x00FFFFFF) != 0) {
        set_colour_bgr(cr, string.background);
        cairo_paint(cr);
    }
    if (text.empty()) {
        return;
    }
    const std::string face = face_of(string);
    const FaceMetrics& face_metrics = metrics(face);
    const double cells = std::max<uint32_t>(string.char_count, 1);
    const double size = std::min(digit_height_in_box * height / face_metrics.digit_height,
                                 text_width_in_box * width / (cells * face_metrics.cell_width));
    std::string shown = text;
    if (face_metrics.segments) {
        // Segments for what the display shows: a blank digit is as wide as a
        // lit one (DSEG's "!" is that blank; its space is narrower), and the
        // deviation scale's marks take the fourteen-segment shapes that read
        // as them: the centre mark ^ the upper middle stroke, the localizer's
        // > and < the pairs of diagonals meeting at their cells' middles (the
        // fourteen-segment face's own ^ < > are odd part-letters).
        constexpr std::pair<char, char> segment_shapes[] = {
            {' ', '!'}, {'^', '\''}, {'>', ')'}, {'<', '('}};
        for (auto [character, shape] : segment_shapes) {
            std::ranges::replace(shown, character, shape);
        }
    }
    PangoLayout* layout = new_layout(cr, face, size, string.font_weight, shown);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Centred across by the line's advance, and down by the digits' ink, so
    // that every text of a window sits on the same line.
    double left = x + width / 2 - (logical.x + logical.width / 2.0) / PANGO_SCALE;
    double top = y + height / 2 - size * (face_metrics.digit_top + face_metrics.digit_height / 2);
    cairo_move_to(cr, left, top);
    set_colour_bgr(cr, string.foreground);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

Image Renderer::render_gauge(const GaugeInstance& gauge) {
    Image image(gauge.size().width, gauge.size().height);
    cairo_t* cr = cairo_create(image.surface());
    try {
        draw_gauge(cr, gauge);
    } catch (...) {
        cairo_destroy(cr);
        throw;
    }
    cairo_destroy(cr);
    return image;
}

Image Renderer::render_panel(int32_t width, int32_t height, uint32_t background,
                             std::span<const PlacedGauge> gauges) {
    Image image(width, height);
    cairo_t* cr = cairo_create(image.surface());
    try {
        set_colour_rgb(cr, background);
        cairo_paint(cr);
        for (const PlacedGauge& placed : gauges) {
            Size size = placed.gauge->size();
            cairo_save(cr);
            cairo_translate(cr, placed.rect.x, placed.rect.y);
            cairo_scale(cr, placed.rect.width / size.width, placed.rect.height / size.height);
            cairo_rectangle(cr, 0, 0, size.width, size.height);
            cairo_clip(cr);
            draw_gauge(cr, *placed.gauge);
            cairo_restore(cr);
        }
    } catch (...) {
        cairo_destroy(cr);
        throw;
    }
    cairo_destroy(cr);
    return image;
}

} // namespace kav::bench
