// The files the live view serves from inside kavbench, and the fonts the page
// draws each gauge face in.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kav::bench {

struct WebAsset {
    std::string_view bytes;
    std::string_view content_type;
};

// The page's file or font served at `path` ("/", "/main.js",
// "/fonts/dseg7-classic.ttf"), or nothing.
std::optional<WebAsset> find_web_asset(std::string_view path);

// A font the page loads: the CSS family it registers and where it is served.
struct WebFont {
    std::string_view family; // "kav-dseg7-classic"
    std::string_view path;   // "/fonts/dseg7-classic.ttf"
};

// The families a gauge face is drawn in, first choice first, as kavbench's
// own font configuration (bench/render/fonts.conf) maps it: "QUARTZ" to the
// seven-segment face, then the fourteen-segment face for the characters it
// lacks; "Arial" to Liberation Sans; "TAHOMA" and any other name to DejaVu Sans.
struct FaceFonts {
    std::vector<WebFont> fonts;
    bool segments; // a seven-segment face, whose blank digit is a character of its own
};
FaceFonts fonts_for_face(std::string_view face);

// Every font the page may load.
std::vector<WebFont> web_fonts();

} // namespace kav::bench
