// The one reader of ELF files in the bench: a 64-bit little-endian ELF file's
// records, read from its bytes without trusting any of them. Every record is
// checked to lie within the file before it is read, and a fault is a
// BenchError "WHERE: FAULT". The host's loader checks, the battery's look at
// a library's links and the bitmap section's reader all read through it.
#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

class ElfFile {
  public:
    // Reads the file header and the program headers; `bytes` must outlive the
    // reader. Throws for a file that is not 64-bit little-endian ELF or whose
    // program headers lie outside it.
    ElfFile(std::span<const std::byte> bytes, std::string where);

    [[noreturn]] void fail(const std::string& fault) const;

    const Elf64_Ehdr& header() const { return header_; }
    std::size_t size() const { return bytes_.size(); }
    // The program headers, in file order.
    std::span<const Elf64_Phdr> segments() const { return segments_; }
    // The section headers, in file order (none when the file has none).
    // Throws when they lie outside the file.
    std::vector<Elf64_Shdr> sections() const;

    // `count` records at the file offset `offset`. Throws `fault` ("its
    // symbol table lies outside the file") unless all of them lie within it.
    template <class Record>
    std::vector<Record> records(uint64_t offset, uint64_t count, std::string_view fault) const {
        const std::span<const std::byte> found = bytes(offset, count, sizeof(Record), fault);
        std::vector<Record> read(count);
        if (!found.empty()) {
            std::memcpy(read.data(), found.data(), found.size());
        }
        return read;
    }

    // The zero-terminated text at `offset` in a string table of `table`'s
    // bytes. Throws `fault` unless it starts there and ends within it.
    std::string text(std::span<const std::byte> table, uint64_t offset,
                     std::string_view fault) const;

    // A section's bytes. Throws when they lie outside the file; a section that
    // takes no room in the file (SHT_NOBITS) has none.
    std::span<const std::byte> section_bytes(const Elf64_Shdr& section) const;
    // The section named `name`, through the section name table; none when the
    // file has no such section (or no sections).
    std::optional<Elf64_Shdr> find_section(std::string_view name) const;
    // The string table `section` links to. Throws when it links to none.
    Elf64_Shdr linked_strings(const Elf64_Shdr& section) const;

    // What the program sees at a virtual address once the loader has mapped
    // the file: the file offset of the `size` bytes at `address`, when all of
    // them lie in the part of one loadable segment the file fills. None
    // otherwise.
    std::optional<uint64_t> loaded_offset(uint64_t address, uint64_t size) const;
    // Whether the `size` bytes at `address` lie within the memory of one
    // loadable segment (its zero-filled tail included), executable when
    // `code` is asked for.
    bool in_memory(uint64_t address, uint64_t size, bool code = false) const;

    // `count` records at the virtual address `address`, read from the file
    // as loaded_offset finds them. Throws `fault` unless all of them lie in
    // one loadable segment's part of the file.
    template <class Record>
    std::vector<Record> loaded_records(uint64_t address, uint64_t count,
                                       std::string_view fault) const {
        const std::optional<uint64_t> offset = count <= size() / sizeof(Record)
                                                   ? loaded_offset(address, count * sizeof(Record))
                                                   : std::nullopt;
        if (!offset) {
            fail(std::string(fault));
        }
        return records<Record>(*offset, count, fault);
    }

  private:
    std::span<const std::byte> bytes(uint64_t offset, uint64_t count, std::size_t record_size,
                                     std::string_view fault) const;

    std::span<const std::byte> bytes_;
    std::string where_;
    Elf64_Ehdr header_{};
    std::vector<Elf64_Phdr> segments_;
};

} // namespace kav::bench
