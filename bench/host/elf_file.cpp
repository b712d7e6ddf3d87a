/*
 * Answers requests for records, strings and address lookups from a file's raw bytes, throwing when
 * an offset or count does not fit. The constructor checks the identification bytes and loads the
 * program headers, which the address lookups then search. Reads of records and sections by file
 * offset pass through one bounds check in bytes(). Virtual addresses first become file offsets in
 * loaded_offset(), while in_memory() also accepts memory the file does not fill.
 */
#include "bench/host/elf_file.h"

#include "bench/host/error.h"

namespace kav::bench {
namespace {

// Whether `size` bytes at `start` lie within `length` bytes from `base`, with
// no sum that could wrap.
bool lies_within(uint64_t start, uint64_t size, uint64_t base, uint64_t length) {
    // Testing start >= base and size <= length first keeps both subtractions from wrapping. With
    // base 0x1000 and length 0x200, 0x80 bytes at 0x1180 just fit (0x180 <= 0x180), and 0x81 do
    // not.
    return start >= base && size <= length && start - base <= length - size;
}

} // namespace

ElfFile::ElfFile(std::span<const std::byte> bytes, std::string where)
    : bytes_(bytes), where_(std::move(where)) {
    if (bytes_.size() < sizeof header_ || std::memcmp(bytes_.data(), ELFMAG, SELFMAG) != 0) {
        fail("not an ELF file");
    }
    std::memcpy(&header_, bytes_.data(), sizeof header_);
    if (header_.e_ident[EI_CLASS] != ELFCLASS64 || header_.e_ident[EI_DATA] != ELFDATA2LSB) {
        fail("not a 64-bit little-endian ELF file");
    }
    if (header_.e_phnum != 0 && header_.e_phentsize != sizeof(Elf64_Phdr)) {
        fail("its program headers are not of the 64-bit size");
    }
    segments_ = records<Elf64_Phdr>(header_.e_phoff, header_.e_phnum,
                                    "its program headers lie outside the file");
}

void ElfFile::fail(const std::string& fault) const {
    throw BenchError(where_ + ": " + fault);
}

std::span<const std::byte> ElfFile::bytes(uint64_t offset, uint64_t count, std::size_t record_size,
                                          std::string_view fault) const {
    // Dividing the room left avoids a product that could wrap: a 100-byte file read from offset 40
    // has 60 left, room for two 24-byte records, so a count of 3 fails.
    if (offset > bytes_.size() || count > (bytes_.size() - offset) / record_size) {
        fail(std::string(fault));
    }
    return bytes_.subspan(offset, count * record_size);
}

std::vector<Elf64_Shdr> ElfFile::sections() const {
    if (header_.e_shnum != 0 && header_.e_shentsize != sizeof(Elf64_Shdr)) {
        fail("its section headers are not of the 64-bit size");
    }
    return records<Elf64_Shdr>(header_.e_shoff, header_.e_shnum,
                               "its section headers lie outside the file");
}

std::string ElfFile::text(std::span<const std::byte> table, uint64_t offset,
                          std::string_view fault) const {
    if (offset >= table.size()) {
        fail(std::string(fault));
    }
    const char* start = reinterpret_cast<const char*>(table.data() + offset);
    const std::size_t length = strnlen(start, table.size() - offset);
    // strnlen reaching the table's end means it found no terminator.
    if (length == table.size() - offset) {
        fail(std::string(fault));
    }
    return {start, length};
}

std::span<const std::byte> ElfFile::section_bytes(const Elf64_Shdr& section) const {
    // The size of such a section counts memory, not file bytes, so a bounds check could refuse a
    // valid one.
    if (section.sh_type == SHT_NOBITS) {
        return {};
    }
    return bytes(section.sh_offset, section.sh_size, 1, "a section lies outside the file");
}

std::optional<Elf64_Shdr> ElfFile::find_section(std::string_view name) const {
    const std::vector<Elf64_Shdr> all = sections();
    if (all.empty()) {
        return std::nullopt;
    }
    if (header_.e_shstrndx >= all.size()) {
        fail("its section name table is not one of its sections");
    }
    const std::span<const std::byte> names = section_bytes(all[header_.e_shstrndx]);
    for (const Elf64_Shdr& section : all) {
        // A name offset past the table only skips that section; a name that starts inside but
        // never ends throws.
        if (section.sh_name < names.size() &&
            text(names, section.sh_name, "a section's name runs past its name table") == name) {
            return section;
        }
    }
    return std::nullopt;
}

Elf64_Shdr ElfFile::linked_strings(const Elf64_Shdr& section) const {
    const std::vector<Elf64_Shdr> all = sections();
    if (section.sh_link >= all.size() || all[section.sh_link].sh_type != SHT_STRTAB) {
        fail("a section links to no string table");
    }
    return all[section.sh_link];
}

std::optional<uint64_t> ElfFile::loaded_offset(uint64_t address, uint64_t size) const {
    for (const Elf64_Phdr& segment : segments_) {
        // The constructor does not compare the segments' contents with the file, so that is done
        // here. Address 0x2010, in a segment at 0x2000 with file offset 0x1000, gives 0x1010.
        if (segment.p_type == PT_LOAD &&
            lies_within(address, size, segment.p_vaddr, segment.p_filesz) &&
            lies_within(segment.p_offset, segment.p_filesz, 0, bytes_.size())) {
            return segment.p_offset + (address - segment.p_vaddr);
        }
    }
    return std::nullopt;
}

bool ElfFile::in_memory(uint64_t address, uint64_t size, bool code) const {
    for (const Elf64_Phdr& segment : segments_) {
        if (segment.p_type == PT_LOAD && (!code || (segment.p_flags & PF_X) != 0) &&
            lies_within(address, size, segment.p_vaddr, segment.p_memsz)) {
            return true;
        }
    }
    return false;
}

} // namespace kav::bench
