#include "bench/validate/elf_image.h"

#include "bench/validate/file_bytes.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace kav::bench {
namespace {

// The zero-terminated text at `offset` within a string table.
std::string table_text(const FileBytes& file, const Elf64_Shdr& table, uint64_t offset) {
    if (!file.holds(table.sh_offset, table.sh_size) || offset >= table.sh_size) {
        file.fail("a name lies outside its string table");
    }
    return file.text(table.sh_offset + offset, table.sh_offset + table.sh_size,
                     "a name in a string table");
}

// `ranges` less the bytes of `removed`.
std::vector<ImageRange> without(const std::vector<ImageRange>& ranges, ImageRange removed) {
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
    const FileBytes file(path, where);
    ElfImage image;

    if (file.size() < sizeof(Elf64_Ehdr)) {
        file.fail("shorter than an ELF header");
    }
    const auto header = file.records<Elf64_Ehdr>(0, 1, "the ELF header")[0];
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
        file.fail("not a 64-bit little-endian ELF file");
    }
    image.shared_library = header.e_type == ET_DYN && header.e_machine == EM_X86_64;
    if (header.e_phentsize != sizeof(Elf64_Phdr) && header.e_phnum != 0) {
        file.fail("its program headers are not of the 64-bit size");
    }
    std::vector<ImageRange> relocated_read_only;
    for (const Elf64_Phdr& segment :
         file.records<Elf64_Phdr>(header.e_phoff, header.e_phnum, "the program headers")) {
        const ImageRange range{segment.p_vaddr, segment.p_vaddr + segment.p_memsz};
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
    for (const ImageRange& read_only : relocated_read_only) {
        image.map.writable = without(image.map.writable, read_only);
    }

    if (header.e_shentsize != sizeof(Elf64_Shdr) && header.e_shnum != 0) {
        file.fail("its section headers are not of the 64-bit size");
    }
    const auto sections =
        file.records<Elf64_Shdr>(header.e_shoff, header.e_shnum, "the section headers");
    auto linked_table = [&](const Elf64_Shdr& section) -> const Elf64_Shdr& {
        if (section.sh_link >= sections.size() || sections[section.sh_link].sh_type != SHT_STRTAB) {
            file.fail("a section links to no string table");
        }
        return sections[section.sh_link];
    };
    if (header.e_shstrndx >= sections.size() && !sections.empty()) {
        file.fail("its section names lie in no section");
    }
    for (const Elf64_Shdr& section : sections) {
        if ((section.sh_flags & SHF_ALLOC) != 0 && section.sh_size > 0) {
            image.map.sections.push_back(
                {table_text(file, sections[header.e_shstrndx], section.sh_name),
                 {section.sh_addr, section.sh_addr + section.sh_size}});
        }
        if (section.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr& names = linked_table(section);
            const auto symbols = file.records<Elf64_Sym>(
                section.sh_offset, section.sh_size / sizeof(Elf64_Sym), "the dynamic symbols");
            for (std::size_t index = 1; index < symbols.size(); ++index) {
                const Elf64_Sym& symbol = symbols[index];
                const bool defined = symbol.st_shndx != SHN_UNDEF;
                const bool in_section = defined && symbol.st_shndx < sections.size();
                image.dynamic_symbols.push_back(ElfSymbol{
                    .name = table_text(file, names, symbol.st_name),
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
            const Elf64_Shdr& names = linked_table(section);
            for (const Elf64_Dyn& entry :
                 file.records<Elf64_Dyn>(section.sh_offset, section.sh_size / sizeof(Elf64_Dyn),
                                         "the dynamic section")) {
                if (entry.d_tag == DT_NULL) {
                    break;
                }
                if (entry.d_tag == DT_NEEDED) {
                    image.needed.push_back(table_text(file, names, entry.d_un.d_val));
                }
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
