// The battery's reading of a PE file (Windows): its exports, imports and
// sections, and its resources.
#include "bench/validate/file_checks.h"
#include "bench/validate/pe_image.h"
#include "model/gauge_header.h"
#include "model/module_exports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace kav::bench {
namespace {

// Libraries a module may import: the system's core library and the C runtime
// (the C++ runtime is linked in).
constexpr std::array allowed_libraries = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll",
                                          "api-ms-win-crt-"};

// Takes its own copy of the name to lower it, because Windows ignores case in DLL names and files
// spell them both ways, as in KERNEL32.dll. The lambda takes unsigned char since tolower is
// undefined for negative values.
bool allowed_library(std::string name) {
    std::ranges::transform(name, name.begin(),
                           [](unsigned char letter) { return std::tolower(letter); });
    return std::ranges::any_of(allowed_libraries, [&](std::string_view allowed) {
        // An entry ending in a dash stands for a family of libraries and matches as a prefix, as
        // with api-ms-win-crt-runtime-l1-1-0.dll. The others must match whole, so msvcrt20.dll is
        // not taken for msvcrt.dll.
        return allowed.ends_with('-') ? name.starts_with(allowed) : name == allowed;
    });
}

// The machine this host was built for, which is the one whose DLLs it loads.
constexpr uint16_t host_machine = sizeof(void*) == 8 ? pe_machine::x64 : pe_machine::x86;

} // namespace

// Works like its ELF counterpart, collecting faults and adding the figures in either case, but has
// to judge exports by the section they lie in.
void check_exports(const CheckSettings& settings, CheckReport& report) {
    const PeImage image = read_pe_image(settings.module);
    if (!image.dll || image.machine != host_machine) {
        report.fault("not a DLL for " + pe_machine_name(host_machine) + " hosts (" +
                     (image.dll ? "a DLL" : "a program") + " for " +
                     pe_machine_name(image.machine) + ")");
    }
    std::vector<std::string> exported;
    for (const PeExport& entry : image.exports) {
        exported.push_back(entry.name);
        const ImageSection* section = image.map.section_at(entry.address);
        // A PE export carries an address but neither size nor kind. Lying in writable memory is
        // what marks it as data here; read-only constants cannot be told from code, which is why
        // the message below names both.
        const bool data = section != nullptr && image.map.writable_at(entry.address, 1);
        if (entry.name == linkage_symbol) {
            const uint64_t size = sizeof(ModuleLinkage) + sizeof(GaugeHeader*);
            // With no size to compare, the test is whether enough bytes remain in the section from
            // the record's address on.
            if (section == nullptr || !section->range.holds(entry.address, size)) {
                report.fault("Linkage is not a record of at least " + std::to_string(size) +
                             " bytes within a section (the module record with an empty gauge "
                             "table)");
            }
        } else if (entry.name == import_table_symbol) {
            if (!data || !image.map.writable_at(entry.address, 2 * sizeof(ImportEntry))) {
                report.fault("ImportTable is not a writable record of at least two entries");
            }
        } else {
            report.fault("exports " + entry.name + (data ? " (data)" : " (code or constants)") +
                         "; a module exports Linkage and ImportTable alone");
        }
    }
    // Looks for the names alone, so a record that is present but malformed gets just the fault
    // given in the loop above.
    for (const char* name : {linkage_symbol, import_table_symbol}) {
        if (image.find_export(name) == nullptr) {
            report.fault(std::string("does not export ") + name);
        }
    }
    std::vector<std::string> libraries;
    std::size_t functions = 0;
    for (const PeImport& import : image.imports) {
        libraries.push_back(import.library);
        functions += import.functions;
        if (!allowed_library(import.library)) {
            report.fault("imports " + import.library +
                         "; a module imports only the system's core library and the C runtime");
        }
    }
    if (image.executable_data) {
        report.fault("a section is both writable and executable");
    }
    report.figure("a DLL for " + pe_machine_name(image.machine) + " exporting " +
                  joined(exported, " and "));
    report.figure("imports " + (libraries.empty() ? std::string("nothing") : joined(libraries)));
    report.figure(counted(functions, "function") + " imported");
}

std::optional<LoadedLayout> read_loaded_layout(const std::filesystem::path& module) {
    PeImage image = read_pe_image(module);
    const PeExport* linkage = image.find_export(linkage_symbol);
    if (linkage == nullptr) {
        return std::nullopt;
    }
    // Only the map is moved out of the image; the export entry that `linkage` points to is not
    // part of it and can still be read.
    return LoadedLayout{.map = std::move(image.map), .linkage_address = linkage->address};
}

void check_bitmap_file(const std::filesystem::path& module, const std::vector<int32_t>& listed,
                       CheckReport& report) {
    const PeImage image = read_pe_image(module);
    // A set, so that neither the order nor repeats matter in the comparison with `listed`: 3, 1, 3
    // equals 1, 3.
    std::set<int32_t> numbered;
    std::size_t others = 0;
    for (const PeResource& resource : image.resources) {
        if (resource.type != pe_resource_type::bitmap) {
            // The version resource is not counted among the others because the figure at the end
            // reports it on its own.
            others += resource.type == pe_resource_type::version ? 0 : 1;
            continue;
        }
        if (!resource.id) {
            report.fault("a bitmap resource is named by text; a host loads bitmaps by number");
            continue;
        }
        // Recorded before its range is tested, so a bitmap that runs too far is reported for that
        // and does not also show up as a mismatch with the loader's list.
        numbered.insert(static_cast<int32_t>(*resource.id));
        // The first test must stay in front: section_at gives null for an address in no section,
        // and the second test follows that pointer.
        if (!image.map.section_at(resource.address) ||
            !image.map.section_at(resource.address)->range.holds(resource.address, resource.size)) {
            report.fault("bitmap resource " + std::to_string(*resource.id) +
                         " runs past the end of its section");
        }
    }
    if (numbered != std::set<int32_t>(listed.begin(), listed.end())) {
        report.fault("the file's bitmap resources (" + counted(numbered.size(), "id") +
                     ") are not those the loader lists (" + counted(listed.size(), "id") + ")");
    }
    // Three outcomes reach the figure: no version resource, one without a FileVersion string
    // ("version unnamed"), or the string itself. None of them is a fault.
    std::string version = "no version resource";
    if (image.version) {
        auto found = image.version->strings.find("FileVersion");
        version = "version " +
                  (found != image.version->strings.end() ? found->second : std::string("unnamed"));
    }
    report.figure(counted(numbered.size(), "bitmap resource") + " in the file, " + version +
                  (others > 0 ? ", " + counted(others, "other resource") : ""));
}

} // namespace kav::bench
