/*
 * Looks for the first fault in a module's gauge table and returns it as a message, or nothing when
 * the table passes. The first pass checks every name and that no two are alike; the second checks
 * versions and routines. A bad name late in the table is therefore reported before a wrong version
 * early in it.
 */
#include "bench/host/gauge_table_checks.h"

#include "bench/host/input.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace kav::bench {
namespace {

// The name's bytes before its zero, or longest_gauge_name + 1 of them when it
// runs on.
std::string_view bounded_name(const char* name) {
    // The one extra byte tells a name of exactly the longest length from one that runs on, without
    // reading further.
    return {name, strnlen(name, longest_gauge_name + 1)};
}

bool printable_without_spaces(std::string_view name) {
    // Bytes from 0x80 up fail whether char is signed or not.
    return std::ranges::all_of(name, [](char byte) { return byte > 0x20 && byte < 0x7F; });
}

// "gauge 3", and the name as far as it can be read, escaped and cut.
std::string entry_label(const char* name, std::size_t index) {
    const std::string label = "gauge " + std::to_string(index + 1);
    return name == nullptr ? label : label + " (" + excerpt(bounded_name(name)) + ")";
}

std::optional<std::string> name_fault(const char* name) {
    // Null must be ruled out before the bytes are read, and empty before the printable test, which
    // an empty name would pass.
    if (name == nullptr) {
        return "its header has no name";
    }
    const std::string_view bytes = bounded_name(name);
    if (bytes.empty()) {
        return "its name is empty";
    }
    if (bytes.size() > longest_gauge_name) {
        return "its name runs past " + std::to_string(longest_gauge_name) +
               " bytes without its terminating zero";
    }
    if (!printable_without_spaces(bytes)) {
        return std::string("its name is not printable ASCII without spaces");
    }
    return std::nullopt;
}

} // namespace

// Entries must not be null, as each is dereferenced unchecked.
std::optional<std::string> gauge_table_fault(std::span<GaugeHeader* const> table) {
    std::map<std::string_view, std::size_t> first_with_name;
    for (std::size_t index = 0; index < table.size(); ++index) {
        const char* name = table[index]->name;
        if (std::optional<std::string> fault = name_fault(name)) {
            return entry_label(name, index) + ": " + *fault;
        }
        // emplace keeps the earlier entry, so if gauges 2 and 5 share a name, the message labels
        // gauge 5 and points to gauge 2.
        if (auto [first, fresh] = first_with_name.emplace(bounded_name(name), index); !fresh) {
            return entry_label(name, index) + ": gauge " + std::to_string(first->second + 1) +
                   " has the same name";
        }
    }
    // Every name is now short, printable and unique.
    for (std::size_t index = 0; index < table.size(); ++index) {
        const GaugeHeader& header = *table[index];
        // The version comes before the routines, so a header of another version is reported as
        // such, not as lacking a routine.
        if (header.version != gauge_header_version) {
            return "the header of gauge " + std::string(header.name) + " has version " +
                   std::to_string(header.version) + ", not " + std::to_string(gauge_header_version);
        }
        const std::pair<const char*, bool> routines[] = {
            {"query", header.query != nullptr},
            {"install", header.install != nullptr},
            {"initialise", header.initialise != nullptr},
            {"update", header.update != nullptr},
            {"generate", header.generate != nullptr},
            {"draw", header.draw != nullptr},
            {"kill", header.kill != nullptr},
        };
        // The first routine missing in the order above is the one named.
        for (auto [routine, present] : routines) {
            if (!present) {
                return entry_label(header.name, index) + ": its header has no " + routine +
                       " routine";
            }
        }
    }
    return std::nullopt;
}

} // namespace kav::bench
