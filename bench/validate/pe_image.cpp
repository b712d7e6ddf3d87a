/*
 * Reads a PE module from its bytes on disk, without loading it, and gathers its sections, exports,
 * imports, resources and version in one PeImage. read_pe_image first parses the headers at plain
 * file offsets, because the section table found there is what PeFile needs to turn relative
 * addresses into offsets. The export, import and resource readers then go through PeFile, and the
 * version comes last because it is found among the resources. Malformed input ends in
 * FileBytes::fail, which the code relies on not to return.
 */
#include "bench/validate/pe_image.h"

#include "bench/validate/file_bytes.h"

#include <algorithm>
#include <fstream>

namespace kav::bench {
namespace {

constexpr uint32_t pe_signature = 0x00004550; // "PE\0\0"
constexpr uint16_t pe32_magic = 0x10B;
constexpr uint16_t pe32_plus_magic = 0x20B;
constexpr uint16_t dll_flag = 0x2000;
constexpr uint32_t section_executable = 0x20000000;
constexpr uint32_t section_writable = 0x80000000;
constexpr uint32_t version_signature = 0xFEEF04BD;
// Walks of the file's tables stop here: a table longer than this is taken for
// one without an end.
constexpr uint32_t longest_table = 65536;

// One row of the section table. The two sizes may differ: memory_size gives the range reported in
// the image's map, while file_size limits which addresses have bytes to read.
struct Section {
    uint32_t address;
    uint32_t memory_size;
    uint32_t file_offset;
    uint32_t file_size;
};

// The file as the loader would map it: relative addresses turned into offsets
// in the file through the section table.
class PeFile {
  public:
    // Keeps a reference to the bytes, which must outlive this object, but owns its sections.
    PeFile(const FileBytes& bytes, std::vector<Section> sections, uint32_t headers_size)
        : bytes_(bytes), sections_(std::move(sections)), headers_size_(headers_size) {}

    // The file offset of `size` bytes at relative address `address`, all in
    // one section's bytes in the file.
    uint64_t offset(uint32_t address, uint32_t size, const char* what) const {
        // The headers are mapped at the start of the image, so an address there is already its
        // file offset. Subtracting instead of adding address and size avoids wrapping past 32
        // bits.
        if (address < headers_size_ && size <= headers_size_ - address) {
            return address;
        }
        for (const Section& section : sections_) {
            // For a section at 0x1000 with file offset 0x400 and file size 0x200, address 0x1010
            // becomes 0x410. From there at most 0x1F0 bytes fit; a larger size does not match this
            // section.
            if (address >= section.address && address - section.address < section.file_size &&
                size <= section.file_size - (address - section.address)) {
                const uint64_t at = uint64_t{section.file_offset} + (address - section.address);
                if (bytes_.holds(at, size)) {
                    return at;
                }
            }
        }
        bytes_.fail(std::string(what) + " lies in no section's bytes in the file");
    }

    uint32_t u32(uint32_t address, const char* what) const {
        return bytes_.u32(offset(address, 4, what), what);
    }
    uint16_t u16(uint32_t address, const char* what) const {
        return bytes_.u16(offset(address, 2, what), what);
    }
    uint64_t u64(uint32_t address, const char* what) const {
        return bytes_.u64(offset(address, 8, what), what);
    }
    std::string text(uint32_t address, const char* what) const {
        // Translates the address of the first byte alone; the text is then read on through
        // consecutive file offsets.
        const uint64_t start = offset(address, 1, what);
        return bytes_.text(start, bytes_.size(), what);
    }

    const FileBytes& bytes() const { return bytes_; }

  private:
    const FileBytes& bytes_;
    std::vector<Section> sections_;
    uint32_t headers_size_;
};

struct DataDirectory {
    uint32_t address = 0;
    uint32_t size = 0;
};

// Collects the exports that have a name; a function exported by ordinal alone does not appear. An
// address of 0 means the module has no export table and gives an empty list.
std::vector<PeExport> read_exports(const PeFile& file, DataDirectory directory) {
    std::vector<PeExport> exports;
    if (directory.address == 0) {
        return exports;
    }
    const uint32_t base = directory.address;
    const uint32_t functions = file.u32(base + 20, "the export table");
    const uint32_t names = file.u32(base + 24, "the export table");
    const uint32_t function_table = file.u32(base + 28, "the export table");
    const uint32_t name_table = file.u32(base + 32, "the export table");
    const uint32_t ordinal_table = file.u32(base + 36, "the export table");
    if (names > longest_table || functions > longest_table) {
        file.bytes().fail("its export table names more than " + std::to_string(longest_table) +
                          " exports");
    }
    for (uint32_t index = 0; index < names; ++index) {
        // Names and ordinals run in parallel, and the ordinal, not the name's index, selects the
        // address. If name 3 has ordinal 7, its ordinal is read at ordinal_table + 6 and its
        // address at function_table + 28.
        const uint16_t ordinal = file.u16(ordinal_table + 2 * index, "an export's ordinal");
        if (ordinal >= functions) {
            file.bytes().fail("an export's ordinal lies past its table of addresses");
        }
        exports.push_back(
            {.name = file.text(file.u32(name_table + 4 * index, "an export's name"),
                               "an export's name"),
             .address = file.u32(function_table + 4 * ordinal, "an export's address")});
    }
    return exports;
}

// Walks the 20-byte import descriptors up to the one whose name is zero. For each library it
// counts the functions without reading their names.
std::vector<PeImport> read_imports(const PeFile& file, DataDirectory directory, bool wide) {
    std::vector<PeImport> imports;
    if (directory.address == 0) {
        return imports;
    }
    const unsigned thunk_size = wide ? 8 : 4;
    for (uint32_t entry = directory.address;; entry += 20) {
        if (imports.size() == longest_table) {
            file.bytes().fail("its import table has no end");
        }
        const uint32_t lookup = file.u32(entry, "the import table");
        const uint32_t name = file.u32(entry + 12, "the import table");
        const uint32_t bound = file.u32(entry + 16, "the import table");
        if (name == 0) {
            break;
        }
        PeImport import{.library = file.text(name, "an imported library's name")};
        // The lookup table may be absent, with zero in its place. The address table then serves
        // instead, as on disk it can hold the same list.
        const uint32_t thunks = lookup != 0 ? lookup : bound;
        // A zero entry ends the list. With 8-byte entries and three functions, the reads fall at
        // 0, 8, 16 and 24 bytes, and the last finds the zero.
        while ((wide ? file.u64(thunks + thunk_size * static_cast<uint32_t>(import.functions),
                                "an imported function")
                     : file.u32(thunks + thunk_size * static_cast<uint32_t>(import.functions),
                                "an imported function")) != 0) {
            if (++import.functions == longest_table) {
                file.bytes().fail("the functions imported from " + import.library + " have no end");
            }
        }
        imports.push_back(std::move(import));
    }
    return imports;
}

// The resource tree's three levels: type, name, language.
struct ResourceWalk {
    std::vector<PeResource> resources;
    uint32_t entries = 0; // at every level
};

// Goes down the tree depth first and adds one resource per leaf. The resource is passed by value,
// so each branch inherits the type and id set above it and cannot alter its caller's copy.
// Directory offsets count from the root, not from the parent directory.
void read_resource_level(const PeFile& file, uint32_t root, uint32_t directory, int level,
                         PeResource resource, ResourceWalk& walk) {
    const uint32_t named = file.u16(root + directory + 12, "a resource directory");
    const uint32_t numbered = file.u16(root + directory + 14, "a resource directory");
    for (uint32_t index = 0; index < named + numbered; ++index) {
        // The count is shared by the whole recursion, so the limit holds for the tree and not for
        // each directory. It also ends walks where many entries lead to the same subdirectory.
        if (++walk.entries > longest_table) {
            file.bytes().fail("its resource tree holds more than " + std::to_string(longest_table) +
                              " entries");
        }
        // Entries of 8 bytes follow a 16-byte header, the named ones before the numbered ones.
        // Index 4 therefore lies 48 bytes into the directory.
        const uint32_t entry = root + directory + 16 + 8 * index;
        const uint32_t name = file.u32(entry, "a resource entry");
        const uint32_t target = file.u32(entry + 4, "a resource entry");
        // The top bit of the name marks a text instead of a number, and the top bit of the target
        // marks a subdirectory instead of data.
        const bool by_text = (name & 0x80000000) != 0;
        const bool subdirectory = (target & 0x80000000) != 0;
        switch (level) {
        case 0:
            // A type given as text is recorded as 0; the text itself is not read.
            resource.type = by_text ? 0 : name;
            break;
        case 1:
            resource.id = by_text ? std::nullopt : std::optional(name);
            break;
        default:
            resource.language = name;
        }
        // The first two levels must lead to subdirectories and the third to data. This also bounds
        // the recursion when a directory points back to itself.
        if (subdirectory != (level < 2)) {
            file.bytes().fail("its resource tree is not of three levels");
        }
        if (subdirectory) {
            read_resource_level(file, root, target & 0x7FFFFFFF, level + 1, resource, walk);
        } else {
            // The target counts from the root of the tree, but the address stored in the data
            // entry is relative to the image, so the root is not added to it later.
            resource.address = file.u32(root + target, "a resource's data entry");
            resource.size = file.u32(root + target + 4, "a resource's data entry");
            walk.resources.push_back(resource);
        }
    }
}

// UTF-16 text up to its terminating zero or `end`, as UTF-8 (the basic plane;
// surrogates become U+FFFD).
std::string utf16_text(const FileBytes& bytes, uint64_t offset, uint64_t end) {
    std::string text;
    // Needs two whole bytes per step, so an odd byte left before the end is ignored.
    for (; offset + 2 <= end; offset += 2) {
        const uint16_t unit = bytes.u16(offset, "a version string");
        if (unit == 0) {
            break;
        }
        // Each half of a surrogate pair is replaced on its own, so one pair gives two U+FFFD.
        const uint32_t code = unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two bytes, the upper bits first: U+00E9 becomes C3 A9.
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// One block of a version resource: its key, its value and its children.
struct VersionBlock {
    std::string key;
    uint64_t value = 0;      // file offset
    uint64_t value_size = 0; // bytes
    uint64_t children = 0;   // file offset of the first child
    uint64_t end = 0;        // file offset past the block
};

// Rounds up to a multiple of four: 41 gives 44, and 44 stays. It works on file offsets, so the
// padding comes out right when the resource itself starts on a multiple of four.
uint64_t aligned(uint64_t offset) {
    return (offset + 3) & ~uint64_t{3};
}

VersionBlock version_block(const FileBytes& bytes, uint64_t offset, uint64_t limit) {
    const uint16_t length = bytes.u16(offset, "a version block");
    const uint16_t value_length = bytes.u16(offset + 2, "a version block");
    const uint16_t type = bytes.u16(offset + 4, "a version block");
    // The least length of 6 covers the three fields just read. It also guarantees that the loops
    // in read_version move forward, since they step to the end of each block.
    if (length < 6 || offset + length > limit) {
        bytes.fail("a block of its version resource runs past its end");
    }
    VersionBlock block;
    block.end = offset + length;
    block.key = utf16_text(bytes, offset + 6, block.end);
    // The value follows the 6-byte header and the key with its two-byte terminator, padded to
    // four. For a block at offset 0 with the key VS_VERSION_INFO, 6 + 2 * 16 = 38 becomes 40.
    block.value = aligned(offset + 6 + 2 * (block.key.size() + 1));
    // A block of type 1 holds text and counts its value in UTF-16 units, others in bytes. The size
    // is cut to what the block has left, and is 0 when padding already puts the value past the
    // end.
    block.value_size = std::min<uint64_t>(type == 1 ? 2 * uint64_t{value_length} : value_length,
                                          block.end > block.value ? block.end - block.value : 0);
    block.children = aligned(block.value + block.value_size);
    return block;
}

// Splits each half into its upper and lower 16 bits: 0x00010002 and 0x00030004 give 1, 2, 3, 4.
std::array<uint16_t, 4> version_numbers(uint32_t high, uint32_t low) {
    return {static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high),
            static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low)};
}

PeVersion read_version(const PeFile& file, const PeResource& resource) {
    const FileBytes& bytes = file.bytes();
    const uint64_t start = file.offset(resource.address, resource.size, "the version resource");
    const VersionBlock root = version_block(bytes, start, start + resource.size);
    // The size is tested before the signature is read. 52 bytes also cover the version numbers
    // taken from offsets 8 to 23 below.
    if (root.key != "VS_VERSION_INFO" || root.value_size < 52 ||
        bytes.u32(root.value, "the version resource") != version_signature) {
        bytes.fail("its version resource has no fixed file information");
    }
    PeVersion version;
    version.file_version = version_numbers(bytes.u32(root.value + 8, "the file version"),
                                           bytes.u32(root.value + 12, "the file version"));
    version.product_version = version_numbers(bytes.u32(root.value + 16, "the product version"),
                                              bytes.u32(root.value + 20, "the product version"));
    // Goes on only while a block header of 6 bytes still fits, so padding at the end is not read
    // as a block.
    for (uint64_t child = root.children; child + 6 <= root.end;) {
        const VersionBlock block = version_block(bytes, child, root.end);
        if (block.key == "StringFileInfo" && block.children + 6 <= block.end) {
            // Reads the first string table of the block, whose children are the single strings.
            const VersionBlock table = version_block(bytes, block.children, block.end);
            for (uint64_t entry = table.children; entry + 6 <= table.end;) {
                const VersionBlock string = version_block(bytes, entry, table.end);
                // A key that occurs again replaces the earlier text.
                version.strings[string.key] =
                    utf16_text(bytes, string.value, string.value + string.value_size);
                entry = aligned(string.end);
            }
        }
        // A block's length leaves out the padding after it, so the next one starts at the aligned
        // end.
        child = aligned(block.end);
    }
    return version;
}

} // namespace

// Returns the first export of that name, or null. The pointer leads into exports and holds only as
// long as that vector is neither changed nor destroyed.
const PeExport* PeImage::find_export(std::string_view name) const {
    auto found = std::ranges::find(exports, name, &PeExport::name);
    return found != exports.end() ? &*found : nullptr;
}

// A quick test of the first two bytes, which says nothing about the rest of the file. A file that
// cannot be opened or is shorter than that gives false.
bool is_pe_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

std::string pe_machine_name(uint16_t machine) {
    switch (machine) {
    case pe_machine::x86:
        return "x86";
    case pe_machine::x64:
        return "x64";
    }
    return "machine " + std::to_string(machine);
}

PeImage read_pe_image(const std::filesystem::path& path) {
    const FileBytes bytes(path, "module " + path.string());
    // The size is tested first: 64 bytes are just enough for the four-byte header offset at 0x3C.
    if (bytes.size() < 64 || bytes.u16(0, "the DOS header") != 0x5A4D) {
        bytes.fail("not a PE file");
    }
    const uint32_t header = bytes.u32(0x3C, "the DOS header");
    if (bytes.u32(header, "the PE header") != pe_signature) {
        bytes.fail("not a PE file: no PE header where its DOS header points");
    }
    PeImage image;
    const uint64_t coff = header + 4;
    image.machine = bytes.u16(coff, "the file header");
    const uint16_t section_count = bytes.u16(coff + 2, "the file header");
    const uint16_t optional_size = bytes.u16(coff + 16, "the file header");
    image.dll = (bytes.u16(coff + 18, "the file header") & dll_flag) != 0;
    // The string table starts right after the symbols, which take 18 bytes each. A symbol table at
    // 0x1000 with 10 symbols puts it at 0x10B4.
    const uint64_t symbol_names = bytes.u32(coff + 8, "the file header") +
                                  uint64_t{bytes.u32(coff + 12, "the file header")} * 18;
    const uint64_t optional = coff + 20;
    const uint16_t magic = bytes.u16(optional, "the optional header");
    if (magic != pe32_magic && magic != pe32_plus_magic) {
        bytes.fail("its optional header is neither PE32 nor PE32+");
    }
    // Decides where the directories start and how wide an import entry is.
    const bool wide = magic == pe32_plus_magic;
    const uint32_t headers_size = bytes.u32(optional + 60, "the optional header");
    const uint64_t directories_at = optional + (wide ? 112 : 96);
    const uint32_t directory_count = bytes.u32(optional + (wide ? 108 : 92), "the optional header");
    // Gives an address of 0 for a directory that the count or the size of the optional header
    // leaves out, which the callers take as absent. With 224 bytes in a PE32 file, (224 - 96) / 8
    // = 16 directories fit.
    auto directory = [&](uint32_t index) {
        if (index >= directory_count ||
            directories_at + 8 * (index + 1) > optional + optional_size) {
            return DataDirectory{};
        }
        return DataDirectory{bytes.u32(directories_at + 8 * index, "a data directory"),
                             bytes.u32(directories_at + 8 * index + 4, "a data directory")};
    };

    std::vector<Section> sections;
    // The section table follows the optional header at its declared size, not at a size assumed
    // from the format.
    const uint64_t table = optional + optional_size;
    for (uint16_t index = 0; index < section_count; ++index) {
        const uint64_t at = table + 40 * uint64_t{index};
        if (!bytes.holds(at, 40)) {
            bytes.fail("its section table lies outside the file");
        }
        std::string name;
        // A name that fills all 8 bytes has no terminating zero.
        for (uint64_t letter = 0; letter < 8; ++letter) {
            const auto byte = static_cast<char>(bytes.number(at + letter, 1, "a section's name"));
            if (byte == '\0') {
                break;
            }
            name += byte;
        }
        // A longer name lies in the string table after the symbols: "/OFFSET".
        if (name.size() > 1 && name[0] == '/' &&
            name.find_first_not_of("0123456789", 1) == std::string::npos) {
            // For "/123" the name is read 123 bytes into the string table. At most seven digits
            // can follow the slash, so the conversion cannot overflow.
            name = bytes.text(symbol_names + std::stoull(name.substr(1)), bytes.size(),
                              "a section's name");
        }
        const Section section{.address = bytes.u32(at + 12, "a section"),
                              .memory_size = bytes.u32(at + 8, "a section"),
                              .file_offset = bytes.u32(at + 20, "a section"),
                              .file_size = bytes.u32(at + 16, "a section")};
        const uint32_t flags = bytes.u32(at + 36, "a section");
        // A memory size of zero falls back to the size in the file. The end of the range is added
        // up in 64 bits so that it cannot wrap.
        const uint32_t size = section.memory_size != 0 ? section.memory_size : section.file_size;
        const ImageRange range{section.address, uint64_t{section.address} + size};
        image.map.sections.push_back({name, range});
        if ((flags & section_writable) != 0) {
            image.map.writable.push_back(range);
            // Once one section is both writable and executable, the flag stays set for the image.
            image.executable_data = image.executable_data || (flags & section_executable) != 0;
        }
        sections.push_back(section);
    }
    // The sections are moved from here, so their last use in this function must come before this
    // line.
    const PeFile file(bytes, std::move(sections), headers_size);
    image.exports = read_exports(file, directory(0));
    image.imports = read_imports(file, directory(1), wide);
    if (const DataDirectory resources = directory(2); resources.address != 0) {
        ResourceWalk walk;
        read_resource_level(file, resources.address, 0, 0, {}, walk);
        image.resources = std::move(walk.resources);
    }
    for (const PeResource& resource : image.resources) {
        if (resource.type == pe_resource_type::version) {
            image.version = read_version(file, resource);
            // The first version resource is taken, whatever its language, and others are ignored.
            break;
        }
    }
    return image;
}

} // namespace kav::bench
