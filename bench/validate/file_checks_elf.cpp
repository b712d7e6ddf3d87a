// The battery's reading of an ELF file (Linux): its exports, needs and
// segments, and where its sections lie.
#include "bench/validate/elf_image.h"
#include "bench/validate/file_checks.h"
#include "model/gauge_header.h"
#include "model/module_exports.h"

#include <algorithm>
#include <array>

namespace kav::bench {
namespace {

// Libraries a module may need: the C and C++ runtimes, and the sanitizers'
// when it is built with them.
constexpr std::array allowed_libraries = {
    "libc.so.",    "libm.so.",     "libgcc_s.so.",        "libstdc++.so.",
    "libasan.so.", "libubsan.so.", "ld-linux-x86-64.so.",
};

// The address sanitizer exports an indicator beside every exported global of
// a library built with it, to catch one defined twice.
bool sanitizer_indicator(std::string_view name) {
    return name.starts_with("__odr_asan");
}

// Each prefix stops after the dot that precedes the version, so libm.so.6 passes with any version
// number while libmvec.so.1 does not match "libm.so.".
bool allowed_library(std::string_view name) {
    return std::ranges::any_of(
        allowed_libraries, [name](std::string_view prefix) { return name.starts_with(prefix); });
}

} // namespace

// Faults are collected rather than thrown, so one run lists all that is wrong with the links, and
// the figures are added whether or not there were faults. Only a file that read_elf_image cannot
// read ends the check early, by its exception.
void check_exports(const CheckSettings& settings, CheckReport& report) {
    const ElfImage image = read_elf_image(settings.module);
    if (!image.shared_library) {
        report.fault("not an x86-64 shared library");
    } else if (!image.loader_fault.empty()) {
        report.fault(image.loader_fault);
    }
    std::vector<std::string> exported;
    std::size_t imported = 0;
    bool linkage = false;
    bool import_table = false;
    for (const ElfSymbol& symbol : image.dynamic_symbols) {
        if (!symbol.defined) {
            // Weak imports are left out of the count: the loader accepts them unresolved, so the
            // library does not depend on them.
            imported += symbol.weak ? 0 : 1;
            continue;
        }
        // Skipped before the name is recorded, so an indicator is neither a fault nor part of the
        // exports figure.
        if (sanitizer_indicator(symbol.name)) {
            continue;
        }
        exported.push_back(symbol.name);
        if (symbol.name == linkage_symbol) {
            // Set before the record is examined, so a malformed Linkage gets the fault about its
            // shape and not a second one saying it is absent.
            linkage = true;
            // The least size is the module record plus one pointer, which is all that an empty
            // gauge table takes up.
            if (symbol.function || symbol.size < sizeof(ModuleLinkage) + sizeof(GaugeHeader*)) {
                report.fault("Linkage is not a record of at least " +
                             std::to_string(sizeof(ModuleLinkage) + sizeof(GaugeHeader*)) +
                             " bytes (the module record with an empty gauge table)");
            }
        } else if (symbol.name == import_table_symbol) {
            import_table = true;
            // The size comes from the symbol itself and the writable flag from the section that
            // defines it, so both are known without loading the library.
            if (symbol.function || !symbol.writable || symbol.size < 2 * sizeof(ImportEntry)) {
                report.fault("ImportTable is not a writable record of at least two entries");
            }
        } else {
            report.fault("exports " + symbol.name + (symbol.function ? " (code)" : " (data)") +
                         "; a module exports Linkage and ImportTable alone");
        }
    }
    for (auto [found, name] :
         {std::pair{linkage, linkage_symbol}, std::pair{import_table, import_table_symbol}}) {
        if (!found) {
            report.fault(std::string("does not export ") + name);
        }
    }
    for (const std::string& library : image.needed) {
        if (!allowed_library(library)) {
            report.fault("needs " + library +
                         "; a module needs only the C and C++ runtimes (and sanitizers')");
        }
    }
    if (image.text_relocations) {
        report.fault("its code needs relocating in place (text relocations)");
    }
    if (image.writable_code) {
        report.fault("a loadable segment is both writable and executable");
    }
    if (image.executable_stack) {
        report.fault("asks for an executable stack");
    }
    report.figure("exports " + joined(exported, " and "));
    report.figure("needs " +
                  (image.needed.empty() ? std::string("nothing") : joined(image.needed)));
    report.figure(counted(imported, "symbol") + " imported");
}

std::optional<LoadedLayout> read_loaded_layout(const std::filesystem::path& module) {
    ElfImage image = read_elf_image(module);
    // An undefined symbol of the same name is only a reference to another library's Linkage and
    // has no address here, hence the test of `defined`.
    const auto linkage = std::ranges::find_if(image.dynamic_symbols, [](const ElfSymbol& symbol) {
        return symbol.defined && symbol.name == linkage_symbol;
    });
    if (linkage == image.dynamic_symbols.end()) {
        return std::nullopt;
    }
    // `linkage` points into dynamic_symbols. Moving the map out leaves that vector alone, so the
    // address can still be read in the same expression.
    return LoadedLayout{.map = std::move(image.map), .linkage_address = linkage->address};
}

// Adds neither fault nor figure; it exists so that a caller can make the same call on both
// platforms.
void check_bitmap_file(const std::filesystem::path&, const std::vector<int32_t>&, CheckReport&) {}

} // namespace kav::bench
