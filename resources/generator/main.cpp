// kav_artwork: draws every bitmap of KAV.gau and writes them as the resource
// section that the build adds to the library file.
//
//   kav_artwork MODULE CATALOGUE OVERRIDES OUTPUT
//
// MODULE is the freshly linked KAV.gau, loaded as the bench loads it so that
// every face is laid out from the gauges' own declarations; CATALOGUE lists
// every bitmap (resources/bitmaps.txt); OVERRIDES is the folder of an artist's
// replacements (resources/overrides/ID.png). Any fault is one line on standard
// error naming the file or the gauge, and exit status 1; what it forgives (an
// 8-bit override of too many colours, reduced) is a warning line there.
#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/module_library.h"
#include "resources/generator/artwork.h"
#include "resources/generator/catalogue.h"
#include "resources/generator/overrides.h"
#include "resources/generator/painters.h"
#include "resources/generator/section.h"

#include <iostream>
#include <set>
#include <vector>

namespace kav::artwork {
namespace {

// Every id the gauge names is listed, under this gauge.
void check_listed(const GaugeArt& art, const Catalogue& catalogue, std::set<int32_t>& named) {
    for (std::size_t index = 0; index < art.chain().size(); ++index) {
        for (int32_t id : bench::element_bitmap_ids(*art.chain()[index])) {
            const std::string where = std::string("gauge ") + art.name() + ", element " +
                                      std::to_string(index) + ", names bitmap " +
                                      std::to_string(id);
            const CatalogueEntry* entry = catalogue.find(id);
            if (entry == nullptr) {
                throw ArtworkError(where + ", which " + catalogue.file().string() +
                                   " does not list");
            }
            if (entry->gauge != art.name()) {
                throw ArtworkError(where + ", which " + catalogue.file().string() +
                                   " lists under gauge " + entry->gauge);
            }
            named.insert(id);
        }
    }
}

void generate(const std::filesystem::path& module, const std::filesystem::path& catalogue_file,
              const std::filesystem::path& overrides, const std::filesystem::path& output) {
    const Catalogue catalogue(catalogue_file);
    Overrides replacements = read_overrides(overrides, catalogue);
    for (const std::string& warning : replacements.warnings) {
        std::cerr << "kav_artwork: warning: " << warning << '\n';
    }
    const bench::ModuleLibrary library(module);
    Artwork artwork(catalogue);
    std::set<int32_t> named;
    for (GaugeHeader* const* gauge = library.linkage().gauge_table; *gauge != nullptr; ++gauge) {
        GaugeArt art(**gauge, library.linkage(), artwork);
        check_listed(art, catalogue, named);
        paint(art);
    }
    artwork.finish();
    for (const CatalogueEntry& entry : catalogue.entries()) {
        const std::string listed = catalogue.file().string() + " lists bitmap " +
                                   std::to_string(entry.id) + " (" + entry.role + ")";
        if (!named.contains(entry.id)) {
            throw ArtworkError(listed + ", which no gauge names");
        }
        if (artwork.find(entry.id) == nullptr) {
            throw ArtworkError(listed + ", which the " + entry.gauge + " artwork does not draw");
        }
    }
    for (bench::Bitmap& bitmap : replacements.bitmaps) {
        artwork.replace(std::move(bitmap));
    }
    for (GaugeHeader* const* gauge = library.linkage().gauge_table; *gauge != nullptr; ++gauge) {
        bench::check_gauge_bitmaps(**gauge, artwork);
    }
    write_section(output, artwork);
}

} // namespace
} // namespace kav::artwork

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: kav_artwork MODULE CATALOGUE OVERRIDES OUTPUT\n";
        return 2;
    }
    try {
        kav::artwork::generate(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& error) {
        std::cerr << "kav_artwork: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
