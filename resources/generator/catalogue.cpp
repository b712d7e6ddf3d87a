/*
 * Turns a text list of bitmaps into entries sorted by id and looks them up by id. Each line is
 * split at white space, its numbers go through parse, and the entry is inserted at its sorted
 * place, so find already works on the part read so far and catches a repeated id. The first faulty
 * line ends the reading with an ArtworkError. Entries that come ready made are only sorted.
 */
#include "resources/generator/catalogue.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kav::artwork {
namespace {

// The whole text must be the number: "24x" yields 24 but leaves the x over, so it is refused, as
// is an empty or overflowing text.
template <class Number> bool parse(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

Catalogue::Catalogue(const std::filesystem::path& file) : file_(file) {
    std::ifstream in(file);
    if (!in) {
        throw ArtworkError(file.string() + ": cannot be read");
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = file.string() + ":" + std::to_string(number) + ": ";
        std::istringstream fields(line);
        std::string id, size, bits;
        CatalogueEntry entry;
        if (!(fields >> id) || id.starts_with('#')) {
            continue;
        }
        if (!(fields >> size >> bits >> entry.gauge)) {
            throw ArtworkError(where + "expected: id, WIDTHxHEIGHT, bits per pixel, gauge, role");
        }
        // The gauge is a single word; the role is the rest of the line and may hold spaces.
        std::getline(fields >> std::ws, entry.role);
        auto cross = size.find('x');
        if (!parse(id, entry.id) || cross == std::string::npos ||
            !parse(std::string_view(size).substr(0, cross), entry.width) ||
            !parse(std::string_view(size).substr(cross + 1), entry.height) || entry.width <= 0 ||
            entry.height <= 0) {
            throw ArtworkError(where + "\"" + id + " " + size +
                               "\" is not an id and a size WIDTHxHEIGHT");
        }
        if (!parse(bits, entry.bits_per_pixel) ||
            (entry.bits_per_pixel != 8 && entry.bits_per_pixel != 24)) {
            throw ArtworkError(where + "bitmap " + id + " has " + bits +
                               " bits per pixel; a bitmap has 8 or 24");
        }
        if (entry.role.empty()) {
            throw ArtworkError(where + "bitmap " + id + " has no role");
        }
        if (find(entry.id) != nullptr) {
            throw ArtworkError(where + "bitmap " + id + " is listed twice");
        }
        entries_.insert(std::ranges::upper_bound(entries_, entry.id, {}, &CatalogueEntry::id),
                        entry);
    }
}

Catalogue::Catalogue(const std::filesystem::path& file, std::vector<CatalogueEntry> entries)
    : file_(file), entries_(std::move(entries)) {
    std::ranges::sort(entries_, {}, &CatalogueEntry::id);
}

const CatalogueEntry* Catalogue::find(int32_t id) const {
    // The search stops at the first id not below the one sought: with 10 and 20 listed, 15 stops
    // at 20, hence the second comparison.
    auto entry = std::ranges::lower_bound(entries_, id, {}, &CatalogueEntry::id);
    return entry != entries_.end() && entry->id == id ? &*entry : nullptr;
}

} // namespace kav::artwork
