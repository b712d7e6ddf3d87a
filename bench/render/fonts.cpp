#include "bench/render/fonts.h"

#include "bench/host/error.h"
#include "bench/render/embedded_text.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few bytes parsing a configuration (the bench's own, and
// the system's where the artwork's painters load it). The stacks of those
// allocations end inside fontconfig (built without frame pointers), so only
// the library's name identifies them; both configurations live as long as the
// process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace kav::bench {

const FontSet& FontSet::shared() {
    static const FontSet fonts;
    return fonts;
}

FontSet::FontSet() {
    FcConfig* config = FcConfigCreate();
    std::string text(embedded::fonts_conf);
    if (config == nullptr ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()),
                                        FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        throw BenchError("the fontconfig configuration bench/render/fonts.conf does not load");
    }
    // The process's current configuration, so that when Pango starts
    // fontconfig for its font maps it finds one and does not load the
    // system's (its folders, every font in them and dozens of rule files),
    // which the bench never draws with.
    FcConfigSetCurrent(config);
    font_map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // The font map takes its own reference on the configuration.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map_), config);
    FcConfigDestroy(config);
    context_ = pango_font_map_create_context(font_map_);
}

FontSet::~FontSet() {
    g_object_unref(context_);
    g_object_unref(font_map_);
}

void paint_with_system_fonts() {
    // Loaded once, kept for the process, as fontconfig keeps the current one.
    static FcConfig* const system = FcInitLoadConfigAndFonts();
    if (system == nullptr) {
        throw BenchError("the system's fontconfig configuration does not load");
    }
    auto* font_map = PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default());
    if (pango_fc_font_map_get_config(font_map) != system) {
        pango_fc_font_map_set_config(font_map, system);
    }
}

std::string FontSet::family_of(std::string_view face) const {
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> description(
        pango_font_description_new(), pango_font_description_free);
    std::string name(face);
    pango_font_description_set_family(description.get(), name.c_str());
    pango_font_description_set_absolute_size(description.get(), 20 * PANGO_SCALE);
    PangoFont* font = pango_font_map_load_font(font_map_, context_, description.get());
    if (font == nullptr) {
        return {};
    }
    PangoFontDescription* loaded = pango_font_describe(font);
    std::string family = pango_font_description_get_family(loaded);
    pango_font_description_free(loaded);
    g_object_unref(font);
    return family;
}

} // namespace kav::bench
