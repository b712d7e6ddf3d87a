// Files carried inside kavbench for the live view: the page (bench/web) and
// the fonts its gauge texts are drawn in, embedded at build time
// (embed_files.cmake), so that an installed kavbench serves them alone.
#pragma once

#include <span>
#include <string_view>

namespace kav::bench::embedded {

struct EmbeddedFile {
    std::string_view path;  // as served: "index.html", "fonts/dseg7-classic.ttf"
    std::string_view bytes; // the file's contents
};

extern const std::span<const EmbeddedFile> web_files;  // bench/web
extern const std::span<const EmbeddedFile> font_files; // from the Debian font packages

} // namespace kav::bench::embedded
