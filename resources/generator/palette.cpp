/*
 * Reduces an image to at most 256 colours by median cut, keeping black pixels black and turning no
 * other colour black. Images with few enough colours return early; otherwise the distinct
 * non-black colours form one list, which boxes divide into adjoining ranges. measure() describes a
 * range, the loop splits the highest-scoring one, and mean() gives each final box its replacement
 * colour. A split reorders only its own range, so the other boxes stay valid.
 */
#include "resources/generator/palette.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

namespace kav::artwork {
namespace {

constexpr uint32_t black = 0;
constexpr std::size_t palette_size = 256;

int channel(uint32_t colour, int index) {
    // Index 0 is red, 1 green and 2 blue: channel(0x18B040, 1) is 0xB0.
    return static_cast<int>(colour >> (16 - 8 * index) & 0xFF);
}

struct Weighted {
    uint32_t colour;
    uint64_t count;
};

// A box of median cut: a range of the colour list.
struct Box {
    std::size_t begin;
    std::size_t end;
    uint64_t population = 0;
    int longest = 0; // channel index
    int range = 0;
};

Box measure(const std::vector<Weighted>& colours, std::size_t begin, std::size_t end) {
    Box box{.begin = begin, .end = end};
    std::array<int, 3> low{255, 255, 255};
    std::array<int, 3> high{0, 0, 0};
    for (std::size_t index = begin; index < end; ++index) {
        box.population += colours[index].count;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], channel(colours[index].colour, c));
            high[c] = std::max(high[c], channel(colours[index].colour, c));
        }
    }
    for (int c = 0; c < 3; ++c) {
        // On a tie the earlier channel wins; a single colour keeps range 0.
        if (high[c] - low[c] > box.range) {
            box.range = high[c] - low[c];
            box.longest = c;
        }
    }
    return box;
}

// The weighted mean of a box, never pure black.
uint32_t mean(const std::vector<Weighted>& colours, const Box& box) {
    std::array<uint64_t, 3> sum{};
    const Weighted* most = &colours[box.begin];
    for (std::size_t index = box.begin; index < box.end; ++index) {
        for (int c = 0; c < 3; ++c) {
            sum[c] += channel(colours[index].colour, c) * colours[index].count;
        }
        if (colours[index].count > most->count) {
            most = &colours[index];
        }
    }
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) {
        // Adding half the population rounds to nearest: a sum of 7 over 2 pixels gives 4. The box
        // must not be empty.
        colour =
            colour << 8 | static_cast<uint32_t>((sum[c] + box.population / 2) / box.population);
    }
    // Very dark colours can average to zero, as 0x000001, 0x000100 and 0x010000 do in equal
    // numbers; the most frequent one then stands in.
    return colour == black ? most->colour : colour;
}

} // namespace

std::size_t colour_count(std::span<const uint32_t> pixels, std::size_t limit) {
    std::unordered_set<uint32_t> seen;
    for (uint32_t pixel : pixels) {
        seen.insert(pixel & 0xFFFFFF);
        // Stops at limit + 1, so a larger result means only "too many".
        if (seen.size() > limit) {
            break;
        }
    }
    return seen.size();
}

std::vector<uint32_t> reduce_to_palette(std::span<const uint32_t> pixels) {
    std::vector<uint32_t> result(pixels.begin(), pixels.end());
    for (uint32_t& pixel : result) {
        pixel &= 0xFFFFFF;
    }
    if (colour_count(result, palette_size) <= palette_size) {
        return result;
    }
    std::unordered_map<uint32_t, uint64_t> counts;
    for (uint32_t pixel : result) {
        if (pixel != black) {
            ++counts[pixel];
        }
    }
    std::vector<Weighted> colours;
    colours.reserve(counts.size());
    for (auto [colour, count] : counts) {
        colours.push_back({colour, count});
    }
    // Hash map order is unspecified; sorting gives the splits a fixed starting order.
    std::ranges::sort(colours, {}, &Weighted::colour);

    // One palette entry is black; the rest come from boxes of the other colours.
    std::vector<Box> boxes{measure(colours, 0, colours.size())};
    while (boxes.size() < palette_size - 1) {
        auto score = [](const Box& box) {
            // Boxes of one colour score zero and are never split.
            return box.end - box.begin < 2 ? 0.0 : double(box.range) * box.range * box.population;
        };
        auto widest = std::ranges::max_element(boxes, {}, score);
        if (score(*widest) == 0.0) {
            break;
        }
        // A copy, because the element is overwritten and push_back() may move the vector's
        // storage.
        Box box = *widest;
        int c = box.longest;
        std::sort(colours.begin() + box.begin, colours.begin() + box.end,
                  [c](const Weighted& a, const Weighted& b) {
                      return channel(a.colour, c) < channel(b.colour, c);
                  });
        uint64_t half = 0;
        std::size_t split = box.begin + 1;
        // Stopping one short leaves a colour for the right half. Counts 5, 1, 1, 1 split after the
        // first.
        for (std::size_t index = box.begin; index + 1 < box.end; ++index) {
            half += colours[index].count;
            split = index + 1;
            if (half * 2 >= box.population) {
                break;
            }
        }
        *widest = measure(colours, box.begin, split);
        boxes.push_back(measure(colours, split, box.end));
    }
    std::unordered_map<uint32_t, uint32_t> mapped;
    mapped.reserve(colours.size());
    for (const Box& box : boxes) {
        uint32_t entry = mean(colours, box);
        for (std::size_t index = box.begin; index < box.end; ++index) {
            mapped[colours[index].colour] = entry;
        }
    }
    for (uint32_t& pixel : result) {
        if (pixel != black) {
            // The boxes cover every non-black colour, so the lookup succeeds.
            pixel = mapped.at(pixel);
        }
    }
    return result;
}

} // namespace kav::artwork
