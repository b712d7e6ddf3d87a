// The live page as an app a tablet adds to its home screen: its manifest,
// which opens the page full screen with only the panel (one screen of it, if
// named), and its icon.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kav::bench {

// The manifest's JSON for the page showing `screen` (a name is_screen_name
// takes), or the whole panel: each screen an app of its own.
std::string web_app_manifest(const std::optional<std::string>& screen);

inline constexpr std::string_view manifest_path = "/manifest.webmanifest";

// The icon's sizes, square, in pixels: the two a home screen asks for.
inline constexpr int app_icon_sizes[] = {192, 512};
// "/icon-SIZE.png" for one of them.
std::string app_icon_path(int size);
// The icon's size that `path` names, if it names one.
std::optional<int> app_icon_size(std::string_view path);

// The icon as a PNG of `size` pixels square: a dial on the panel's paint,
// clear of the edges by the share a rounded or circular mask takes.
std::string app_icon_png(int size);

} // namespace kav::bench
