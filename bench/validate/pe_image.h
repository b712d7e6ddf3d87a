// What a Windows DLL says about itself, read from its PE file without loading
// it: the records it exports, the libraries and functions it imports, its
// sections, its resources and its version resource.
#pragma once

#include "bench/validate/image_map.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kav::bench {

namespace pe_machine {
inline constexpr uint16_t x86 = 0x14C;
inline constexpr uint16_t x64 = 0x8664;
} // namespace pe_machine

namespace pe_resource_type {
inline constexpr uint32_t bitmap = 2;
inline constexpr uint32_t version = 16;
} // namespace pe_resource_type

struct PeExport {
    std::string name;
    uint32_t address = 0; // relative to the image's base
};

struct PeImport {
    std::string library;
    std::size_t functions = 0;
};

// One resource: its type, name and language as numbers (a name given as text
// has no number), and where its data lies.
struct PeResource {
    uint32_t type = 0;
    std::optional<uint32_t> id; // none: named by text
    uint32_t language = 0;
    uint32_t address = 0; // relative to the image's base
    uint32_t size = 0;
};

// A version resource's fixed part and its first table of strings.
struct PeVersion {
    std::array<uint16_t, 4> file_version{};
    std::array<uint16_t, 4> product_version{};
    std::map<std::string, std::string> strings; // "ProductName": "KAV gauges", ...
};

struct PeImage {
    uint16_t machine = 0;
    bool dll = false;
    bool executable_data = false; // a section both writable and executable
    std::vector<PeExport> exports;
    std::vector<PeImport> imports;
    std::vector<PeResource> resources;
    std::optional<PeVersion> version;
    // The sections by relative address; writable: those the loader maps so.
    ImageMap map;

    const PeExport* find_export(std::string_view name) const;
};

// Whether the file at `path` begins as a PE file does ("MZ"); false for one
// that cannot be read.
bool is_pe_file(const std::filesystem::path& path);

// "x86" or "x64", or the machine's number.
std::string pe_machine_name(uint16_t machine);

// Reads the PE file at `path` (at most 256 MB). Throws BenchError naming the
// file and the fault for one that cannot be read or is not a well-formed PE
// file.
PeImage read_pe_image(const std::filesystem::path& path);

} // namespace kav::bench
