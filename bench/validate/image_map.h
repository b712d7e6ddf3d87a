// Where a library's bytes lie once the system's loader has mapped it, in the
// numbering of addresses its file uses (ELF virtual addresses, PE relative
// virtual addresses): its sections by name, and the ranges a program may still
// write once the loader is done with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kav::bench {

// The bytes from `start` up to, not including, `end`.
struct ImageRange {
    uint64_t start = 0;
    uint64_t end = 0;

    bool holds(uint64_t address, uint64_t size) const {
        return address >= start && address <= end && size <= end - address;
    }
};

struct ImageSection {
    std::string name;
    ImageRange range;
};

struct ImageMap {
    std::vector<ImageSection> sections; // those the loader maps
    std::vector<ImageRange> writable;   // writable after loading

    // The section holding `address`, or nullptr.
    const ImageSection* section_at(uint64_t address) const {
        for (const ImageSection& section : sections) {
            if (section.range.holds(address, 1)) {
                return &section;
            }
        }
        return nullptr;
    }

    // Whether every byte of the `size` bytes at `address` may be written.
    bool writable_at(uint64_t address, uint64_t size) const {
        for (const ImageRange& range : writable) {
            if (range.holds(address, size)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace kav::bench
