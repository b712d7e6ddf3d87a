/*
 * Gathers what an ELF file says about itself into one ElfImage, in two passes over a mapped copy.
 * The program headers come first and give the memory ranges and their rights; the section headers
 * follow and give the layout, the dynamic symbols and the needed libraries. A malformed file ends
 * the read with a thrown BenchError, while a refusal by the host's loader checks is kept as text,
 * so a caller can still report the rest. Ranges run from start up to but not including end, in the
 * file's own virtual addresses.
 */
#include "bench/validate/elf_image.h"

#include "bench/host/elf_file.h"
#include "bench/host/elf_loader_checks.h"
#include "bench/host/error.h"
#include "bench/host/mapped_file.h"

#include <algorithm>

namespace kav::bench {
namespace {

// `ranges` less the bytes of `removed`.
std::vector<ImageRange> without(const std::vector<ImageRange>& ranges, ImageRange removed) {
    // A range leaves up to two pieces: [0x1000, 0x5000) less [0x2000, 0x3000) gives [0x1000,
    // 0x2000) and [0x3000, 0x5000). The min and max keep a removal that misses the range from
    // stretching it, and one that covers it leaves nothing.
    std::vector<ImageRange> left;
    for (const ImageRange& range : ranges) {
        if (removed.start > range.start) {
            left.push_back({range.start, std::min(range.end, removed.start)});
        }
        if (removed.end < range.end) {
            left.push_back({std::max(range.start, removed.end), range.end});
        }
    }
    return left;
}

} // namespace

ElfImage read_elf_image(const std::filesystem::path& path) {
    const std::string where = "module " + path.string();
    const MappedFile mapped(path, where);
    const ElfFile file(mapped.bytes(), where);
    ElfImage image;

    const Elf64_Ehdr& header = file.header();
    image.shared_library = header.e_type == ET_DYN && header.e_machine == EM_X86_64;
    std::vector<ImageRange> relocated_read_only;
    for (const Elf64_Phdr& segment : file.segments()) {
        const ImageRange range{segment.p_vaddr, segment.p_vaddr + segment.p_memsz};
        // The unsigned sum wraps for a huge p_memsz, which would put the end before the start and
        // upset the comparisons in without().
        if (range.end < range.start) {
            file.fail("a segment runs past the end of the address space");
        }
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) != 0) {
            image.map.writable.push_back(range);
            image.writable_code = image.writable_code || (segment.p_flags & PF_X) != 0;
        }
        if (segment.p_type == PT_GNU_RELRO) {
            relocated_read_only.push_back(range);
        }
        if (segment.p_type == PT_GNU_STACK && (segment.p_flags & PF_X) != 0) {
            image.executable_stack = true;
        }
    }
    // Subtracted only after the loop, since the RELRO header may come before the writable segment
    // it lies in.
    for (const ImageRange& read_only : relocated_read_only) {
        image.map.writable = without(image.map.writable, read_only);
    }
    // Only BenchError is caught here: the refusal becomes a finding in loader_fault, and reading
    // goes on to the sections.
    try {
        check_loadable(ElfFile(mapped.bytes(), "the host's loader refuses it"));
    } catch (const BenchError& error) {
        image.loader_fault = error.what();
    }

    const std::vector<Elf64_Shdr> sections = file.sections();
    // Guards the index into `sections` just below. A file with no section headers at all is
    // accepted: the name table is then empty and the loop over sections does nothing.
    if (header.e_shstrndx >= sections.size() && !sections.empty()) {
        file.fail("its section names lie in no section");
    }
    const std::span<const std::byte> section_names =
        sections.empty() ? std::span<const std::byte>()
                         : file.section_bytes(sections[header.e_shstrndx]);
    for (const Elf64_Shdr& section : sections) {
        // Sections without SHF_ALLOC, such as debug information, take no memory at run time, and
        // empty ones cover no address.
        if ((section.sh_flags & SHF_ALLOC) != 0 && section.sh_size > 0) {
            image.map.sections.push_back({file.text(section_names, section.sh_name,
                                                    "a section's name lies outside its name table"),
                                          {section.sh_addr, section.sh_addr + section.sh_size}});
        }
        if (section.sh_type == SHT_DYNSYM) {
            const std::span<const std::byte> names =
                file.section_bytes(file.linked_strings(section));
            const auto symbols =
                file.records<Elf64_Sym>(section.sh_offset, section.sh_size / sizeof(Elf64_Sym),
                                        "its dynamic symbols lie outside the file");
            // Entry 0 of an ELF symbol table is a reserved null symbol, so the names start at 1.
            for (std::size_t index = 1; index < symbols.size(); ++index) {
                const Elf64_Sym& symbol = symbols[index];
                const bool defined = symbol.st_shndx != SHN_UNDEF;
                // Reserved indexes such as SHN_ABS count as defined but name no section. The bound
                // keeps them from indexing `sections`, and such a symbol is reported as not
                // writable.
                const bool in_section = defined && symbol.st_shndx < sections.size();
                image.dynamic_symbols.push_back(ElfSymbol{
                    .name = file.text(names, symbol.st_name,
                                      "a symbol's name lies outside its string table"),
                    .defined = defined,
                    .function = ELF64_ST_TYPE(symbol.st_info) == STT_FUNC ||
                                ELF64_ST_TYPE(symbol.st_info) == STT_GNU_IFUNC,
                    .weak = ELF64_ST_BIND(symbol.st_info) == STB_WEAK,
                    .writable = in_section && (sections[symbol.st_shndx].sh_flags & SHF_WRITE) != 0,
                    .size = symbol.st_size,
                    .address = symbol.st_value,
                });
            }
        } else if (section.sh_type == SHT_DYNAMIC) {
            const std::span<const std::byte> names =
                file.section_bytes(file.linked_strings(section));
            for (const Elf64_Dyn& entry :
                 file.records<Elf64_Dyn>(section.sh_offset, section.sh_size / sizeof(Elf64_Dyn),
                                         "its dynamic section lies outside the file")) {
                // DT_NULL ends the list; entries after it are padding and must not be read as
                // needs or flags.
                if (entry.d_tag == DT_NULL) {
                    break;
                }
                if (entry.d_tag == DT_NEEDED) {
                    image.needed.push_back(file.text(
                        names, entry.d_un.d_val, "a library name lies outside its string table"));
                }
                // ELF can state this in two ways, by a tag of its own or by a bit in DT_FLAGS, and
                // either is enough.
                if (entry.d_tag == DT_TEXTREL ||
                    (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_TEXTREL) != 0)) {
                    image.text_relocations = true;
                }
            }
        }
    }
    return image;
}

} // namespace kav::bench
