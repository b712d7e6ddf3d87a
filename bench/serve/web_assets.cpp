/*
 * Looks up the page's embedded files by request path and chooses the web fonts for a gauge face. A
 * path is matched exactly against the embedded lists, and its ending decides the content type. The
 * font constants are shared by fonts_for_face and web_fonts, so both give the same families and
 * paths.
 */
#include "bench/serve/web_assets.h"

#include "bench/serve/embedded_files.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace kav::bench {
namespace {

struct ContentType {
    std::string_view extension;
    std::string_view type;
};

// clang-format off
constexpr ContentType content_types[] = {
    {".html", "text/html; charset=utf-8"},
    {".js",   "text/javascript; charset=utf-8"},
    {".css",  "text/css; charset=utf-8"},
    {".svg",  "image/svg+xml"},
    {".png",  "image/png"},
    {".ttf",  "font/ttf"},
};

// Each path has to match an embedded file once its leading slash is removed, or find_web_asset
// returns nothing for it.
constexpr WebFont dseg7 = {"kav-dseg7-classic",   "/fonts/dseg7-classic.ttf"};
constexpr WebFont dseg14 = {"kav-dseg14-classic", "/fonts/dseg14-classic.ttf"};
constexpr WebFont liberation = {"kav-liberation-sans", "/fonts/liberation-sans.ttf"};
constexpr WebFont dejavu = {"kav-dejavu-sans",    "/fonts/dejavu-sans.ttf"};
// clang-format on

std::string_view content_type_of(std::string_view path) {
    for (const ContentType& type : content_types) {
        // The comparison is case-sensitive, so a name ending in ".PNG" gets the general binary
        // type below.
        if (path.ends_with(type.extension)) {
            return type.type;
        }
    }
    return "application/octet-stream";
}

std::string upper(std::string_view text) {
    std::string result(text);
    // The characters pass as unsigned char because toupper is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    std::ranges::transform(result, result.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

} // namespace

std::optional<WebAsset> find_web_asset(std::string_view path) {
    if (path == "/") {
        path = "/index.html";
    }
    if (!path.starts_with('/')) {
        return std::nullopt;
    }
    // Embedded paths are compared without the leading slash: "/main.js" is looked up as "main.js".
    path.remove_prefix(1);
    for (auto files : {embedded::web_files, embedded::font_files}) {
        for (const embedded::EmbeddedFile& file : files) {
            if (file.path == path) {
                return WebAsset{.bytes = file.bytes, .content_type = content_type_of(path)};
            }
        }
    }
    return std::nullopt;
}

// Case is ignored but the whole name must match: "Quartz" gets the segment fonts, while "Arial
// Bold" falls through to the last return.
FaceFonts fonts_for_face(std::string_view face) {
    const std::string name = upper(face);
    if (name == "QUARTZ") {
        return {.fonts = {dseg7, dseg14, dejavu}, .segments = true};
    }
    if (name == "ARIAL") {
        return {.fonts = {liberation, dejavu}, .segments = false};
    }
    return {.fonts = {dejavu}, .segments = false};
}

// A font added to fonts_for_face must be added here as well, since this list is written out
// separately.
std::vector<WebFont> web_fonts() {
    return {dseg7, dseg14, liberation, dejavu};
}

} // namespace kav::bench
