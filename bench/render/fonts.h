// The fonts gauge texts are drawn with: the project's own fontconfig
// configuration (fonts.conf, carried inside the program and never written to
// the user's configuration, the faces the bench draws and nothing else)
// behind a Pango font map.
#pragma once

#include <pango/pango.h>

#include <string>
#include <string_view>

namespace kav::bench {

class FontSet {
  public:
    // The process's one font set, loaded on first use: Pango keeps a font map
    // alive past its last reference while it initialises fontconfig, so font
    // maps are not made and dropped per drawing. Throws BenchError when
    // fontconfig rejects the configuration.
    static const FontSet& shared();

    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    PangoFontMap* font_map() const { return font_map_; }

    // The family that a gauge's face name is drawn in ("DSEG7 Classic" for
    // "QUARTZ"), as Pango loads it.
    std::string family_of(std::string_view face) const;

  private:
    FontSet();
    ~FontSet();

    PangoFontMap* font_map_ = nullptr;
    PangoContext* context_ = nullptr;
};

// Has the calling thread's default Pango font map, which the artwork's
// painters draw through, use the system's fontconfig configuration (loaded
// on first use), as they do in the artwork generator's own process: once a
// FontSet is made, the bench's configuration is the process's current one,
// and a painting must come out exactly as the generator's. Throws BenchError
// when fontconfig cannot load it.
void paint_with_system_fonts();

} // namespace kav::bench
