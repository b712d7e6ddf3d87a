/*
 * Draws a gauge's evaluated elements in chain order onto a Cairo surface, clipped to one box of
 * it. Pictures that stay put are scaled for their exact spot and painted through Cairo; those that
 * turn, shift or slide are scaled without a position and then sampled through an inverted matrix
 * straight into the surface. Strings are sized from measured digit proportions and laid out by
 * Pango. Each worker number has its own Pango context, but text work also shares a font map, a
 * cache of face metrics and context 0, so one mutex covers it.
 */
#include "bench/render/gauge_painter.h"

#include "bench/host/error.h"
#include "bench/host/string_layout.h"
#include "bench/render/turned_picture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <variant>

namespace kav::bench {
namespace {

constexpr double far_away = 1e6; // pixels: placements beyond are off every picture
// Turned pictures are sampled bilinearly, which holds up while a frame shrinks
// the picture it samples to no less than this.
constexpr double least_sampled_scale = 0.76;

using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

// A placement that can be drawn: finite and within the fixed-point range of
// Cairo and of the turned-picture sampler.
bool placeable(double value) {
    // The finite test also turns away NaN and infinities, which an element's computed rotation or
    // offset might hold; callers then draw nothing for it.
    return std::isfinite(value) && std::abs(value) < far_away;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

void set_colour_rgb(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         (colour & 0xFF) / 255.0);
}

// A string's colour, 0x00BBGGRR, as `light` shows it, as the source of `cr`.
void set_string_colour(cairo_t* cr, uint32_t colour, const Light& light) {
    // Swaps the outer bytes before the light is applied: 0x00102030 (blue 10, green 20, red 30)
    // becomes 0x302010, the order set_colour_rgb unpacks.
    set_colour_rgb(cr,
                   light.shown((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF)));
}

// The size to copy a picture at that is then turned or shifted at `scale`:
// the drawn size where it is enlarged (painted afresh at that size where it
// is much enlarged and can be, so that it stays sharp; averaged up from its
// bitmap where a little, so that no frame enlarges it again), its own where
// each frame shrinks it no further than bilinear sampling holds up (so that
// it is filtered once), otherwise averaged down to a little over its drawn
// size, which each frame then shrinks by least_sampled_scale.
Vector copy_scale(Vector scale) {
    // For example, 1.5 stays 1.5; 0.8 gives 1, as 0.8 / 0.76 is over 1; 0.5 gives about 0.658,
    // which the frame shrinks by 0.76 back to 0.5. The axes are settled separately.
    auto axis = [](double factor) {
        return factor >= 1 ? factor : std::min(1.0, factor / least_sampled_scale);
    };
    return {axis(scale.x), axis(scale.y)};
}

// A string's face name, bounded by its field.
std::string face_of(const StringElement& string) {
    // A name that fills the whole field has no terminating zero, so the length is capped rather
    // than searched for.
    return {string.font_face, strnlen(string.font_face, font_face_capacity)};
}

} // namespace

// Maps gauge pixels to target pixels, scaling before moving: with origin (100, 50) and scale 2,
// gauge point (10, 10) lands on (120, 70). Unlike at(), it does not snap, so moving pictures can
// take any position between pixels.
cairo_matrix_t GaugePainter::Placement::matrix() const {
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, origin.x, origin.y);
    cairo_matrix_scale(&matrix, scale.x, scale.y);
    return matrix;
}

// The response depends on both the gauge and the bitmap, so it is looked up for each picture, and
// only at night; otherwise the gauge's light is passed on unchanged.
Light GaugePainter::Placement::light_of(int32_t id) const {
    Light lit = light;
    if (lit.night) {
        lit.response = picture_response(gauge, id);
    }
    return lit;
}

Vector GaugePainter::Placement::at(double x, double y) const {
    return {snapped(origin.x + x * scale.x), snapped(origin.y + y * scale.y)};
}

GaugePainter::GaugePainter(const BitmapSource& bitmaps, unsigned workers, PaintedBitmaps* painted)
    : bitmaps_(bitmaps), pictures_(bitmaps, painted) {
    // Outlines at the final scale, unhinted, so that text measures the same at
    // every scale and stays sharp when a panel shrinks its gauge.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    // At least one context is made even for zero workers, because metrics() and caption() use
    // context 0.
    for (unsigned worker = 0; worker < std::max(workers, 1u); ++worker) {
        PangoContext* context = pango_font_map_create_context(fonts_.font_map());
        pango_cairo_context_set_font_options(context, options);
        contexts_.push_back(context);
    }
    // Pango copies the options into each context, so they can go here.
    cairo_font_options_destroy(options);
}

GaugePainter::~GaugePainter() {
    for (PangoContext* context : contexts_) {
        g_object_unref(context);
    }
}

void GaugePainter::paint(cairo_surface_t* target, const PixelBox& within, const PlacedGauge& placed,
                         std::span<const ElementResult> results, const GaugeLight& light,
                         unsigned worker) {
    const GaugeInstance& gauge = *placed.gauge;
    const Size size = gauge.size();
    // The sizes are tested as "not greater than zero" so that NaN is refused along with zero and
    // negative values.
    if (!(placed.rect.width > 0) || !(placed.rect.height > 0) || !placeable(placed.rect.x) ||
        !placeable(placed.rect.y) || !placeable(placed.rect.width) ||
        !placeable(placed.rect.height)) {
        return;
    }
    const Placement at{.origin = {placed.rect.x, placed.rect.y},
                       .scale = {placed.rect.width / size.width, placed.rect.height / size.height},
                       .light = light.pictures,
                       .gauge = gauge.name()};
    Context cr(cairo_create(target), cairo_destroy);
    cairo_rectangle(cr.get(), within.x, within.y, within.width, within.height);
    cairo_clip(cr.get());
    cairo_rectangle(cr.get(), placed.rect.x, placed.rect.y, placed.rect.width, placed.rect.height);
    // The second clip intersects the first, leaving the part of the gauge inside `within`.
    cairo_clip(cr.get());
    const double left = std::max<double>(within.x, placed.rect.x);
    const double top = std::max<double>(within.y, placed.rect.y);
    // Moved pictures are written to the surface without `cr`, so its clip does not reach them and
    // the same intersection is worked out here. With `within` covering x 0 to 256 and a gauge 100
    // wide at 200, left is 200 and the width is min(256, 300) - 200 = 56.
    const Target drawn{
        .surface = target,
        .clip = {
            .x = left,
            .y = top,
            .width = std::min<double>(within.right(), placed.rect.x + placed.rect.width) - left,
            .height = std::min<double>(within.bottom(), placed.rect.y + placed.rect.height) - top}};
    for (const ElementResult& result : results) {
        // A string changes the matrix and the clip; without the restore below, every later element
        // would be drawn with them.
        cairo_save(cr.get());
        try {
            draw_element(cr.get(), drawn, at, gauge, result, light.text, worker);
        } catch (const BenchError& error) {
            // Errors from below name at most a bitmap or a face, so the gauge and the element are
            // added here. The skipped restore does not matter, as `cr` is destroyed on the way
            // out.
            throw BenchError(std::string("gauge ") + gauge.name() + ", element " +
                             std::to_string(result.chain_index) + ": " + error.what());
        }
        cairo_restore(cr.get());
    }
    // A Cairo context keeps its first error and ignores later drawing, so one check after the loop
    // covers all that went through `cr`.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw BenchError(std::string("gauge ") + gauge.name() +
                         " cannot be drawn: " + cairo_status_to_string(cairo_status(cr.get())));
    }
}

ScaledPicture GaugePainter::placed_picture(int32_t id, PictureUse use, Point corner,
                                           const Placement& at, Vector& where) {
    // Splits the corner into a whole pixel and a remainder, and has the picture scaled with the
    // remainder already in it. Floor keeps the remainder from 0 up to 1 even left of the origin:
    // 12.25 gives 12 and 0.25, -3.25 gives -4 and 0.75.
    const Vector exact = at.at(corner.x, corner.y);
    const Vector whole{std::floor(exact.x), std::floor(exact.y)};
    ScaledPicture picture =
        pictures_.get(id, use, at.scale, {exact.x - whole.x, exact.y - whole.y}, at.light_of(id));
    where = whole;
    return picture;
}

void GaugePainter::paint_placed(cairo_t* cr, int32_t id, PictureUse use, Point corner,
                                const Placement& at) {
    Vector where;
    ScaledPicture picture = placed_picture(id, use, corner, at, where);
    // The offset is whole and `cr` still has its identity matrix, so the copy's pixels fall one to
    // one on the target's and are not filtered a second time.
    cairo_set_source_surface(cr, picture.surface, where.x, where.y);
    cairo_paint(cr);
}

// Draws a bitmap wherever `to_picture`, a map from bitmap pixels to target pixels, puts it.
// `scale` is only the size of the copy that is sampled; it does not change the size drawn, since
// the matrix below divides it out again.
void GaugePainter::draw_moved(const Target& target, int32_t id, const cairo_matrix_t& to_picture,
                              Vector scale, const Light& light, const PlacedWindow* window) {
    ScaledPicture copy = pictures_.get(id, PictureUse::keyed, scale, {0, 0}, light);
    // The copy's pixels to the bitmap's, then on to the picture's.
    cairo_matrix_t from_copy;
    cairo_matrix_init_scale(&from_copy, 1 / scale.x, 1 / scale.y);
    cairo_matrix_t picture_to_copy;
    // Cairo applies the first factor first: a copy pixel is divided by the copy's scale, then
    // placed. The inversion below turns this round, as the sampler starts from a target pixel and
    // needs the copy pixel under it. A matrix that cannot be inverted covers no area, and nothing
    // is drawn.
    cairo_matrix_multiply(&picture_to_copy, &from_copy, &to_picture);
    if (cairo_matrix_invert(&picture_to_copy) == CAIRO_STATUS_SUCCESS) {
        draw_turned(target.surface, target.clip, copy, picture_to_copy, window);
    }
}

PlacedWindow GaugePainter::window(int32_t id, Point corner, const Placement& at) {
    Vector where;
    ScaledPicture window = placed_picture(id, PictureUse::window, corner, at, where);
    // `where` was floored, so the casts drop no fraction.
    return {window, static_cast<int32_t>(where.x), static_cast<int32_t>(where.y)};
}

// Static images and icons go through paint_placed, strings through draw_string, and the other
// kinds build a bitmap-to-target matrix for draw_moved. Those matrices are read from the last call
// to the first: the transform added last acts on the bitmap first. A computed position or angle
// that is not placeable leaves its element out without an error.
void GaugePainter::draw_element(cairo_t* cr, const Target& target, const Placement& at,
                                const GaugeInstance& gauge, const ElementResult& result,
                                const Light& text_light, unsigned worker) {
    const std::size_t index = result.chain_index;
    const ElementRecord& record = gauge.record(index);
    const Element& element = element_of(record);
    const Point position = element.position;
    auto size_of = [this](int32_t id) {
        std::optional<BitmapShape> shape = bitmaps_.shape(id);
        if (!shape) {
            throw BenchError("no bitmap " + std::to_string(id));
        }
        return Vector{static_cast<double>(shape->width), static_cast<double>(shape->height)};
    };
    // Paints bitmap `id` as `to_picture` places it, shown only where the
    // window `window` (when not 0) lets it.
    auto paint_moved = [&](int32_t id, const cairo_matrix_t& to_picture, Vector scale,
                           int32_t window_id) {
        if (window_id == 0) {
            draw_moved(target, id, to_picture, copy_scale(scale), at.light_of(id), nullptr);
        } else {
            // The window stays at the element's own position while the picture moves behind it. It
            // is passed on by address, so it has to live until draw_moved returns.
            const PlacedWindow shown = window(window_id, position, at);
            draw_moved(target, id, to_picture, copy_scale(scale), at.light_of(id), &shown);
        }
    };

    switch (result.kind) {
    case ElementKind::static_image:
        // Only the first element of the chain is fetched as opaque; a static image further up is
        // keyed, so that what lies beneath can show through.
        paint_placed(cr, element.bitmap_id, index == 0 ? PictureUse::opaque : PictureUse::keyed,
                     position, at);
        break;
    case ElementKind::needle:
        if (placeable(result.rotation)) {
            // Pixel centres: the pivot pixel of the bitmap covers the pivot
            // pixel of the background.
            cairo_matrix_t to_picture = at.matrix();
            // The bitmap's pivot is moved to the origin, turned there, then carried to the
            // element's position. With offset (10, 40) and position (50, 50), bitmap point (10.5,
            // 40.5) stays on gauge point (50.5, 50.5) at every angle.
            cairo_matrix_translate(&to_picture, position.x + 0.5, position.y + 0.5);
            cairo_matrix_rotate(&to_picture, radians(result.rotation));
            cairo_matrix_translate(&to_picture, -(element.offset.x + 0.5),
                                   -(element.offset.y + 0.5));
            paint_moved(element.bitmap_id, to_picture, at.scale, 0);
        }
        break;
    case ElementKind::slider:
        if (placeable(result.offset.x) && placeable(result.offset.y)) {
            cairo_matrix_t to_picture = at.matrix();
            cairo_matrix_translate(&to_picture, position.x + result.offset.x,
                                   position.y + result.offset.y);
            paint_moved(element.bitmap_id, to_picture, at.scale, 0);
        }
        break;
    case ElementKind::icon:
        // An icon's images have consecutive ids: with bitmap 40, image index 2 paints bitmap 42.
        paint_placed(cr, element.bitmap_id + result.image_index, PictureUse::keyed, position, at);
        break;
    case ElementKind::moving: {
        const Vector picture = size_of(element.bitmap_id);
        const Vector window = size_of(element.bitmap_id + 1);
        // The window is the bitmap after the picture. Travel 0 lines up their left edges and
        // travel 1 their right edges: for a picture 200 wide in a window of 60, travel 0.5 puts
        // the picture 70 to the left of the window's edge. Down works the same way.
        const double left = position.x + (window.x - picture.x) * result.travel.x;
        const double top = position.y + (window.y - picture.y) * result.travel.y;
        if (placeable(left) && placeable(top)) {
            cairo_matrix_t to_picture = at.matrix();
            cairo_matrix_translate(&to_picture, left, top);
            paint_moved(element.bitmap_id, to_picture, at.scale, element.bitmap_id + 1);
        }
        break;
    }
    case ElementKind::sprite: {
        const auto& sprite = std::get<SpriteElement>(record);
        const Vector picture = size_of(element.bitmap_id);
        const double scale_x = sprite.texture_scale_x;
        const double scale_y = sprite.texture_scale_y;
        // A zero texture scale is refused as well: the copy would have no size, and draw_moved
        // divides by it.
        if (placeable(result.offset.x) && placeable(result.offset.y) && placeable(result.angle) &&
            placeable(scale_x) && placeable(scale_y) && scale_x != 0 && scale_y != 0) {
            cairo_matrix_t to_picture = at.matrix();
            // In the order they act, the bitmap is centred on the origin, scaled, shifted by the
            // result's offset, turned, and moved to the element's offset. The shift comes before
            // the turn, so it runs along the turned picture's axes; the texture scale does not
            // enlarge it.
            cairo_matrix_translate(&to_picture, element.offset.x + 0.5, element.offset.y + 0.5);
            cairo_matrix_rotate(&to_picture, -radians(result.angle));
            cairo_matrix_translate(&to_picture, result.offset.x, result.offset.y);
            cairo_matrix_scale(&to_picture, scale_x, scale_y);
            cairo_matrix_translate(&to_picture, -picture.x / 2, -picture.y / 2);
            // A negative texture scale mirrors the picture through the matrix; the copy needs only
            // the magnitude.
            paint_moved(element.bitmap_id, to_picture,
                        {at.scale.x * std::abs(scale_x), at.scale.y * std::abs(scale_y)},
                        element.bitmap_id + 1);
        }
        break;
    }
    case ElementKind::string: {
        const auto& string = std::get<StringElement>(record);
        const Vector top_left = at.at(position.x, position.y);
        const Vector bottom_right =
            at.at(position.x + string.box_width, position.y + string.box_height);
        // Laid out only where some of its box is to be drawn.
        if (top_left.x < target.clip.x + target.clip.width && bottom_right.x > target.clip.x &&
            top_left.y < target.clip.y + target.clip.height && bottom_right.y > target.clip.y) {
            // From here on `cr` works in gauge pixels, so draw_string can use the record's box as
            // it stands and Pango scales the outlines.
            const cairo_matrix_t gauge_pixels = at.matrix();
            cairo_set_matrix(cr, &gauge_pixels);
            draw_string(cr, string, result.text, text_light, worker);
        }
        break;
    }
    }
}

// Measures a face once and keeps the result. The caller must hold text_mutex_, since the cache and
// context 0 are shared between workers.
const GaugePainter::FaceMetrics& GaugePainter::metrics(const std::string& face) {
    auto found = metrics_.find(face);
    if (found != metrics_.end()) {
        return found->second;
    }
    constexpr double size = 100;
    PangoLayout* digit = new_layout(nullptr, 0, face, size, string_font_weight, "8");
    PangoLayout* space = new_layout(nullptr, 0, face, size, string_font_weight, " ");
    PangoRectangle ink;
    PangoRectangle logical;
    PangoRectangle space_logical;
    pango_layout_get_extents(digit, &ink, &logical);
    pango_layout_get_extents(space, nullptr, &space_logical);
    g_object_unref(digit);
    g_object_unref(space);
    // Dividing by the size measured at leaves fractions of the font size: a digit 70 high at size
    // 100 gives 0.7, which holds for any size because hinting is off.
    FaceMetrics measured{
        .digit_top = ink.y / (size * PANGO_SCALE),
        .digit_height = ink.height / (size * PANGO_SCALE),
        .cell_width = logical.width / (size * PANGO_SCALE),
        .segments = fonts_.family_of(face).starts_with("DSEG7"),
    };
    // draw_string divides by both values, so a face whose "8" has no ink or no width is rejected
    // before it is cached.
    if (!(measured.digit_height > 0) || !(measured.cell_width > 0)) {
        throw BenchError("face \"" + face + "\" has no digits to measure");
    }
    return metrics_.emplace(face, measured).first->second;
}

// Returns a layout that the caller owns and must release with g_object_unref. The worker's context
// is changed on the way, so it must not be in use elsewhere meanwhile.
PangoLayout* GaugePainter::new_layout(cairo_t* cr, unsigned worker, const std::string& face,
                                      double size, uint32_t weight, const std::string& text) {
    PangoContext* context = contexts_.at(worker);
    if (cr != nullptr) {
        pango_cairo_update_context(cr, context);
    } else {
        // Clears the matrix that an earlier drawing may have left in the context, so that
        // measuring does not depend on what was drawn before.
        pango_context_set_matrix(context, nullptr);
    }
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.c_str());
    // The weight comes from the gauge's record and may be anything; 0, for example, becomes 100.
    pango_font_description_set_weight(
        description, static_cast<PangoWeight>(std::clamp<uint32_t>(weight, 100, 1000)));
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    // Keeps a line break in the text from starting a second line.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

// Clips to the box, fills its background, then finds the font size and places the text. It expects
// `cr` in gauge pixels and leaves its clip and matrix changed, relying on the caller's save and
// restore.
void GaugePainter::draw_string(cairo_t* cr, const StringElement& string, const std::string& text,
                               const Light& light, unsigned worker) {
    const double x = string.element.position.x;
    const double y = string.element.position.y;
    const double width = string.box_width;
    const double height = string.box_height;
    if (!(width > 0) || !(height > 0)) {
        return;
    }
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    // Black means no background, whatever the top byte holds; the box then keeps what was drawn
    // below it.
    if ((string.background & 0x00FFFFFF) != 0) {
        set_string_colour(cr, string.background, light);
        cairo_paint(cr);
    }
    if (text.empty()) {
        return;
    }
    const std::string face = face_of(string);
    std::lock_guard lock(text_mutex_);
    const FaceMetrics& face_metrics = metrics(face);
    const double cells = std::max<uint32_t>(string.char_count, 1);
    // The smaller of two limits wins, so the digits fit the box's height and all the cells its
    // width. With digit height 0.7 and cell width 0.6, a box 28 high allows 40 times
    // digit_height_in_box, and one 120 wide with 5 cells allows 40 times text_width_in_box. The
    // text's own length plays no part, so the size holds steady as the text changes.
    const double size = std::min(digit_height_in_box * height / face_metrics.digit_height,
                                 text_width_in_box * width / (cells * face_metrics.cell_width));
    std::string shown = text;
    if (face_metrics.segments) {
        // Only a seven-segment face gets the substitute characters, and they go into a copy,
        // leaving the element's result as it was.
        for (auto [character, shape] : segment_shapes) {
            std::ranges::replace(shown, character, shape);
        }
    }
    PangoLayout* layout = new_layout(cr, worker, face, size, string.font_weight, shown);
    PangoLayout* digit = new_layout(cr, worker, face, size, string.font_weight, "8");
    PangoRectangle logical;
    PangoRectangle cell;
    pango_layout_get_extents(layout, nullptr, &logical);
    pango_layout_get_extents(digit, nullptr, &cell);
    g_object_unref(digit);
    // Across on its cells (string_layout.h), each as wide as the digit drawn
    // here (the picture's hinting may round its advance), so that a text
    // laid from the first cell keeps its characters on a fitting text's in
    // the same box; and down by the digits' ink, so that every text of a
    // window sits on the same line.
    const double left =
        text_left(x, width, cells * cell.width / PANGO_SCALE, logical.width / PANGO_SCALE) -
        logical.x / PANGO_SCALE;
    // Puts the middle of the digits' ink on the middle of the box. For y 10, height 40, size 40,
    // digit top 0.2 and digit height 0.7, top is 30 - 40 * 0.55 = 8; the ink then runs from 16 to
    // 44, centred on 30.
    double top = y + height / 2 - size * (face_metrics.digit_top + face_metrics.digit_height / 2);
    cairo_move_to(cr, left, top);
    set_string_colour(cr, string.foreground, light);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Draws with the matrix and clip `cr` already has, and in the colour given, with no light applied.
// It takes the text lock because it borrows context 0, which metrics() and worker 0 use too.
void GaugePainter::caption(cairo_t* cr, const std::string& text, double centre_x, double top,
                           double size, uint32_t colour) {
    std::lock_guard lock(text_mutex_);
    PangoLayout* layout = new_layout(cr, 0, "DejaVu Sans", size, 400, text);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Half the text's width is taken off the centre: a text 80 wide around 200 starts at 160.
    cairo_move_to(cr, centre_x - logical.width / (2.0 * PANGO_SCALE), top);
    set_colour_rgb(cr, colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

} // namespace kav::bench
