/*
 * Walks the tables a dynamic loader would follow in an x86-64 shared library and throws at the
 * first address, index or name that leads out of bounds. One LoaderView does this in a fixed
 * sequence: segments, then the dynamic section, whose tags locate the string table, hash tables,
 * relocations, versions and start-up routines. Tables the loader reads are fetched through ElfFile
 * by virtual address, while places it writes or calls are tested against segment memory. The hash
 * tables and relocations together settle how many symbols there are, and the symbol and version
 * checks depend on that count.
 */
#include "bench/host/elf_loader_checks.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

// What each segment the loader reads through (besides the loadable ones) is
// called in a fault.
std::string segment_name(uint32_t type) {
    // Unlisted types need a name too, since check_segments tests them like the others; the number
    // is then all a fault can give.
    switch (type) {
    case PT_DYNAMIC:
        return "dynamic section";
    case PT_INTERP:
        return "interpreter name";
    case PT_NOTE:
        return "note segment";
    case PT_PHDR:
        return "program header segment";
    case PT_TLS:
        return "thread-local storage segment";
    case PT_GNU_EH_FRAME:
        return "unwinding table segment";
    case PT_GNU_RELRO:
        return "read-only-after-relocation segment";
    case PT_GNU_PROPERTY:
        return "property segment";
    default:
        return "segment of type " + std::to_string(type);
    }
}

// The width of what a relocation of `type` writes.
uint64_t relocation_width(uint32_t type) {
    return type == R_X86_64_PC32 || type == R_X86_64_32 || type == R_X86_64_32S ? 4 : 8;
}

// The loader's reading of a library's dynamic section, followed step by step
// with every address checked before it is read.
class LoaderView {
  public:
    explicit LoaderView(const ElfFile& file) : file_(file) {}

    // The order matters. read_dynamic fills tags_, which the later steps look up, and read_strings
    // must run before any name is checked. count_symbols and read_relocations both raise symbols_,
    // so they come before check_symbols and check_versions, which read that many entries; running
    // those earlier would leave some symbols unchecked.
    void check() {
        check_segments();
        read_dynamic();
        read_strings();
        check_names();
        count_symbols();
        read_relocations();
        check_symbols();
        check_relocations();
        check_versions();
        check_routines();
    }

  private:
    // Taking element 0 is valid because loaded_records throws unless the one record asked for was
    // read.
    template <class Record> Record loaded(uint64_t address, const std::string& fault) const {
        return file_.loaded_records<Record>(address, 1, fault)[0];
    }

    // `base` + `step`, refusing a sum past the address space with `fault`.
    uint64_t advanced(uint64_t base, uint64_t step, const std::string& fault) const {
        // Compares with the room left above base, since base + step would already have wrapped by
        // the time it could be tested.
        if (step > UINT64_MAX - base) {
            file_.fail(fault);
        }
        return base + step;
    }

    // An absent tag gives nullopt, which differs from a tag present with value 0.
    std::optional<uint64_t> tag(int64_t wanted) const {
        const auto found = tags_.find(wanted);
        return found != tags_.end() ? std::optional(found->second) : std::nullopt;
    }

    uint64_t required(int64_t wanted, const std::string& fault) const {
        const std::optional<uint64_t> value = tag(wanted);
        if (!value) {
            file_.fail(fault);
        }
        return *value;
    }

    // Needs strings_, so it may be called only after read_strings. It throws both for an offset
    // past the table and for a name with no terminator inside it.
    std::string name_at(uint64_t offset, const std::string& fault) const {
        return file_.text(strings_, offset, fault);
    }

    void check_segments() {
        const Elf64_Ehdr& header = file_.header();
        if (header.e_machine != EM_X86_64 || header.e_type != ET_DYN) {
            file_.fail("not an x86-64 shared library");
        }
        bool loadable = false;
        for (const Elf64_Phdr& segment : file_.segments()) {
            if (segment.p_type == PT_LOAD) {
                loadable = true;
                // The offset is tested first so that the subtraction cannot wrap. In a file of
                // 1000 bytes, a segment at offset 900 may fill at most 100.
                if (segment.p_offset > file_.size() ||
                    segment.p_filesz > file_.size() - segment.p_offset) {
                    file_.fail("truncated: a loadable segment runs past the end of the file (" +
                               std::to_string(file_.size()) + " bytes)");
                }
            }
        }
        if (!loadable) {
            file_.fail("it has no loadable segment");
        }
        // This second pass runs once the loadable segments are known to fit the file, and requires
        // the others to lie inside the memory of one of them.
        for (const Elf64_Phdr& segment : file_.segments()) {
            // Of thread-local storage the loader reads the initial image
            // alone; the zeros after it are made afresh for each thread.
            const uint64_t read = segment.p_type == PT_TLS ? segment.p_filesz : segment.p_memsz;
            // PT_GNU_STACK is left out because it carries only the stack's permissions and covers
            // no memory. Segments with nothing to read are passed over, whatever address they
            // give.
            if (segment.p_type != PT_LOAD && segment.p_type != PT_GNU_STACK && read != 0 &&
                !file_.in_memory(segment.p_vaddr, read)) {
                file_.fail("its " + segment_name(segment.p_type) +
                           " lies outside its loadable segments");
            }
        }
    }

    // The entries of the last dynamic section (the one the loader keeps) up
    // to its end; each tag's last entry is the one the loader takes.
    void read_dynamic() {
        // The loop does not stop at the first match, so a later dynamic segment replaces an
        // earlier one.
        const Elf64_Phdr* dynamic = nullptr;
        for (const Elf64_Phdr& segment : file_.segments()) {
            if (segment.p_type == PT_DYNAMIC) {
                dynamic = &segment;
            }
        }
        if (dynamic == nullptr) {
            file_.fail("it has no dynamic section");
        }
        // The division drops a partial entry at the end: 40 bytes hold two 16-byte entries, and
        // the last 8 bytes are ignored.
        const auto all =
            file_.loaded_records<Elf64_Dyn>(dynamic->p_vaddr, dynamic->p_filesz / sizeof(Elf64_Dyn),
                                            "its dynamic section lies outside the file");
        // The end marker must lie within the segment, or a loader would go on reading past it.
        // What follows the marker is not kept.
        const auto end = std::ranges::find(all, DT_NULL, &Elf64_Dyn::d_tag);
        if (end == all.end()) {
            file_.fail("its dynamic section has no end");
        }
        entries_.assign(all.begin(), end);
        for (const Elf64_Dyn& entry : entries_) {
            // Assignment lets a repeated tag overwrite the earlier value. The d_val member serves
            // for addresses too, as it shares its storage with d_ptr.
            tags_[entry.d_tag] = entry.d_un.d_val;
        }
    }

    void read_strings() {
        const uint64_t address = required(DT_STRTAB, "its dynamic section names no string table");
        const uint64_t size =
            required(DT_STRSZ, "its dynamic section gives no size for its string table");
        // The whole table must lie in the part of one segment that the file fills, so a table
        // reaching into zero-filled memory is refused.
        strings_ = file_.loaded_records<std::byte>(address, size,
                                                   "its string table lies outside the file");
    }

    void check_names() {
        for (const Elf64_Dyn& entry : entries_) {
            // The values of these tags are offsets into the string table. This goes through
            // entries_ rather than tags_ because DT_NEEDED normally repeats, once for each
            // library, and tags_ holds only the last.
            switch (entry.d_tag) {
            case DT_NEEDED:
            case DT_SONAME:
            case DT_RPATH:
            case DT_RUNPATH:
            case DT_AUXILIARY:
            case DT_FILTER:
                name_at(entry.d_un.d_val,
                        "a library name in its dynamic section lies outside its string table");
                break;
            default:
                break;
            }
        }
    }

    // The symbols the hash tables reach; the relocations may name more
    // (a library exporting nothing hashes none of the symbols it imports).
    void count_symbols() {
        // Both kinds of table are walked when both are present, and symbols_ ends as the larger
        // count.
        if (const std::optional<uint64_t> table = tag(DT_GNU_HASH)) {
            count_gnu_hash_symbols(*table);
        }
        if (const std::optional<uint64_t> table = tag(DT_HASH)) {
            count_hash_symbols(*table);
        }
    }

    // The table is a head of four 32-bit words, the filter's 64-bit words, the buckets and then
    // the chains. With 4 filter words and 3 buckets, the buckets start at byte 16 + 32 = 48 and
    // the chains at 48 + 12 = 60. Chain entry 0 belongs to symbol `first`, not to symbol 0.
    void count_gnu_hash_symbols(uint64_t table) {
        const std::string outside = "its GNU symbol hash table lies outside the file";
        const auto head = file_.loaded_records<uint32_t>(table, 4, outside);
        const uint32_t buckets = head[0];
        const uint32_t first = head[1];
        const uint32_t filter_words = head[2];
        if (buckets == 0) {
            file_.fail("its GNU symbol hash table has no buckets");
        }
        // A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0,
        // while 6 & 5 is 4 and is refused. Zero would pass that test, hence its own.
        if (filter_words == 0 || (filter_words & (filter_words - 1)) != 0) {
            file_.fail("its GNU symbol hash table's filter is not a power of two words");
        }
        const uint64_t buckets_at = advanced(table, 16 + uint64_t{filter_words} * 8, outside);
        // The result is dropped; the call is made for its throw when the filter does not lie in
        // the file.
        file_.loaded_records<uint64_t>(table + 16, filter_words, outside);
        const uint64_t chains_at = advanced(buckets_at, uint64_t{buckets} * 4, outside);
        // Symbols below `first` are not hashed but still have entries in the symbol table, so they
        // count even if every bucket is empty.
        symbols_ = std::max<uint64_t>(symbols_, first);
        // Each chain runs up from its bucket's first symbol to an entry
        // marked last; a chain reaching one walked before goes on as it did.
        std::vector<bool> walked;
        for (uint32_t start : file_.loaded_records<uint32_t>(buckets_at, buckets, outside)) {
            if (start == 0) {
                continue;
            }
            // Without this the subtraction of `first` below would wrap to a huge chain index.
            if (start < first) {
                file_.fail("a bucket of its GNU symbol hash table leads before its chains");
            }
            for (uint64_t symbol = start;; ++symbol) {
                const uint64_t link = symbol - first;
                if (link < walked.size() && walked[link]) {
                    break;
                }
                // Each entry is bounds-checked as it is reached, since the table does not state
                // how long its chains are. This also comes before `walked` grows, so an entry that
                // cannot be read never enlarges it.
                const uint32_t hash =
                    loaded<uint32_t>(advanced(chains_at, link * 4, outside),
                                     "a chain of its GNU symbol hash table runs past the file");
                if (link >= walked.size()) {
                    walked.resize(link + 1);
                }
                walked[link] = true;
                // The count is one more than the highest index reached. With `first` 5, a chain
                // over symbols 7 and 8 whose second entry has its low bit set leaves at least 9.
                symbols_ = std::max(symbols_, symbol + 1);
                if ((hash & 1) != 0) {
                    break;
                }
            }
        }
    }

    void count_hash_symbols(uint64_t table) {
        const std::string outside = "its symbol hash table lies outside the file";
        const auto head = file_.loaded_records<uint32_t>(table, 2, outside);
        const uint32_t bucket_count = head[0];
        const uint32_t chain_count = head[1];
        if (bucket_count == 0) {
            file_.fail("its symbol hash table has no buckets");
        }
        const auto buckets = file_.loaded_records<uint32_t>(table + 8, bucket_count, outside);
        // The buckets follow the 8-byte head, and the chains follow the buckets. There is one
        // chain entry for each symbol, so chain_count also serves as the symbol count.
        const auto chains = file_.loaded_records<uint32_t>(
            advanced(table + 8, uint64_t{bucket_count} * 4, outside), chain_count, outside);
        // The walk that last passed each symbol: passing one again in the
        // same walk is a loop the loader would follow for ever.
        std::vector<uint32_t> walk(chain_count, 0);
        for (uint32_t bucket = 0; bucket < bucket_count; ++bucket) {
            // The index is tested in the body before the loop's step reads chains[symbol], so a
            // link past the table throws before it is used.
            for (uint32_t symbol = buckets[bucket]; symbol != STN_UNDEF; symbol = chains[symbol]) {
                if (symbol >= chain_count) {
                    file_.fail("a chain of its symbol hash table leads past its symbol table");
                }
                // The mark is bucket + 1 so that 0 can mean not yet visited. Finding this walk's
                // own mark is a loop; finding an earlier walk's mark means the rest was already
                // followed to its end, so the walk can stop.
                if (walk[symbol] == bucket + 1) {
                    file_.fail("a chain of its symbol hash table comes back on itself");
                }
                if (walk[symbol] != 0) {
                    break;
                }
                walk[symbol] = bucket + 1;
            }
        }
        symbols_ = std::max<uint64_t>(symbols_, chain_count);
    }

    void check_symbols() {
        const uint64_t table = required(DT_SYMTAB, "its dynamic section names no symbol table");
        // A missing entry size is accepted as the usual one; only a size that is stated and
        // different is refused.
        if (tag(DT_SYMENT).value_or(sizeof(Elf64_Sym)) != sizeof(Elf64_Sym)) {
            file_.fail("its symbols are not of the 64-bit size");
        }
        const auto symbols = file_.loaded_records<Elf64_Sym>(
            table, symbols_, "its symbol table lies outside the file");
        for (std::size_t index = 0; index < symbols.size(); ++index) {
            name_at(symbols[index].st_name, "the name of symbol " + std::to_string(index) +
                                                " lies outside its string table");
        }
    }

    // The relocation tables, and the symbols they name.
    void read_relocations() {
        // Here a missing entry size is a fault too, because an empty optional compares unequal to
        // the expected size.
        if (tag(DT_RELA) && tag(DT_RELAENT) != sizeof(Elf64_Rela)) {
            file_.fail("its relocations are not of the 64-bit size");
        }
        // The PLT table is read below as Elf64_Rela, so entries without addends would be misread.
        // An absent tag is accepted.
        if (tag(DT_PLTREL).value_or(DT_RELA) != DT_RELA) {
            file_.fail("its PLT relocations are not of the kind with addends");
        }
        const struct {
            int64_t address;
            int64_t size;
            const char* name;
        } tables[] = {
            {DT_RELA, DT_RELASZ, "relocation"},
            {DT_JMPREL, DT_PLTRELSZ, "PLT relocation"},
        };
        for (const auto& table : tables) {
            const std::optional<uint64_t> address = tag(table.address);
            if (!address) {
                continue;
            }
            const std::string what = std::string("its ") + table.name + "s";
            const uint64_t size = required(table.size, what + " have no size");
            relocations_.push_back(
                {table.name, file_.loaded_records<Elf64_Rela>(*address, size / sizeof(Elf64_Rela),
                                                              what + " lie outside the file")});
            for (const Elf64_Rela& relocation : relocations_.back().entries) {
                // A relocation naming symbol 12 needs at least 13 symbols. Raising the count here
                // makes check_symbols cover imported symbols that no hash chain reaches.
                symbols_ = std::max<uint64_t>(symbols_, ELF64_R_SYM(relocation.r_info) + 1);
            }
        }
    }

    void check_relocations() const {
        for (const RelocationTable& table : relocations_) {
            for (std::size_t index = 0; index < table.entries.size(); ++index) {
                check_relocation(table.entries[index], table.name + (" " + std::to_string(index)));
            }
        }
        check_relative_relocations();
    }

    void check_relocation(const Elf64_Rela& relocation, const std::string& name) const {
        const uint32_t type = ELF64_R_TYPE(relocation.r_info);
        // R_X86_64_NONE writes nothing, so its offset is not looked at. The target may lie in
        // zero-filled memory, which in_memory accepts.
        if (type != R_X86_64_NONE &&
            !file_.in_memory(relocation.r_offset, relocation_width(type))) {
            file_.fail(name + " writes outside the library's memory");
        }
        // For this type the addend is the address of a function the loader calls, so it must be in
        // an executable segment.
        if (type == R_X86_64_IRELATIVE &&
            !file_.in_memory(static_cast<uint64_t>(relocation.r_addend), 1, true)) {
            file_.fail(name + " calls a resolver outside the library's code");
        }
    }

    // The packed relative relocations: an even entry is the address of a
    // word to relocate, an odd one a bitmap of the 63 words after the last.
    void check_relative_relocations() const {
        const std::optional<uint64_t> address = tag(DT_RELR);
        if (!address) {
            return;
        }
        if (tag(DT_RELRENT) != sizeof(Elf64_Relr)) {
            file_.fail("its packed relocations are not of the 64-bit size");
        }
        const uint64_t size = required(DT_RELRSZ, "its packed relocations have no size");
        const std::string outside = "a packed relocation writes outside the library's memory";
        // Address of the first word the next bitmap covers. It carries over between entries: an
        // address entry of 0x3000 sets it to 0x3008, and a bitmap of 0x7 after that covers 0x3008
        // and 0x3010.
        uint64_t next = 0;
        for (const Elf64_Relr entry :
             file_.loaded_records<Elf64_Relr>(*address, size / sizeof(Elf64_Relr),
                                              "its packed relocations lie outside the file")) {
            if ((entry & 1) == 0) {
                if (!file_.in_memory(entry, 8)) {
                    file_.fail(outside);
                }
                next = advanced(entry, 8, outside);
                continue;
            }
            // Bit 0 only marks the entry as a bitmap, so bit 1 stands for the word at `next`
            // itself, which is why the offset is bit - 1.
            for (uint64_t bit = 1; bit < 64; ++bit) {
                if (((entry >> bit) & 1) != 0 &&
                    !file_.in_memory(advanced(next, (bit - 1) * 8, outside), 8)) {
                    file_.fail(outside);
                }
            }
            // A bitmap moves on by all 63 words however few bits are set: from 0x3008 to 0x3200.
            next = advanced(next, 63 * 8, outside);
        }
    }

    // The versions needed and defined, walked as the loader walks them (each
    // entry leads to the next by an offset, the last by none), and the
    // version of each symbol, which indexes the loader's table of them.
    void check_versions() {
        // Highest version index needed or defined. The top bit of an index is a flag and is masked
        // off, so 0x8003 counts as 3.
        uint64_t highest = 0;
        if (const std::optional<uint64_t> needed = tag(DT_VERNEED)) {
            const std::string outside = "its needed versions lie outside the file";
            // The steps are unsigned and a zero step ends the walk, so the address only rises and
            // the chain cannot loop. The inner walk over each library's versions works the same
            // way.
            for (uint64_t at = *needed;;) {
                const auto need = loaded<Elf64_Verneed>(at, outside);
                name_at(need.vn_file, "a needed version's library name lies outside its "
                                      "string table");
                for (uint64_t aux_at = advanced(at, need.vn_aux, outside);;) {
                    const auto aux = loaded<Elf64_Vernaux>(aux_at, outside);
                    name_at(aux.vna_name, "a needed version's name lies outside its string table");
                    highest = std::max<uint64_t>(highest, aux.vna_other & 0x7FFF);
                    if (aux.vna_next == 0) {
                        break;
                    }
                    aux_at = advanced(aux_at, aux.vna_next, outside);
                }
                if (need.vn_next == 0) {
                    break;
                }
                at = advanced(at, need.vn_next, outside);
            }
        }
        if (const std::optional<uint64_t> defined = tag(DT_VERDEF)) {
            const std::string outside = "its defined versions lie outside the file";
            for (uint64_t at = *defined;;) {
                const auto definition = loaded<Elf64_Verdef>(at, outside);
                // The first auxiliary entry holds the version's own name; the ones after it, which
                // name its parents, are not read.
                const auto aux =
                    loaded<Elf64_Verdaux>(advanced(at, definition.vd_aux, outside), outside);
                name_at(aux.vda_name, "a defined version's name lies outside its string table");
                highest = std::max<uint64_t>(highest, definition.vd_ndx & 0x7FFF);
                if (definition.vd_next == 0) {
                    break;
                }
                at = advanced(at, definition.vd_next, outside);
            }
        }
        const std::optional<uint64_t> versions = tag(DT_VERSYM);
        if (!versions || highest == 0) {
            return; // the loader reads the symbols' versions only when there are any
        }
        // This table runs parallel to the symbol table, so it must have symbols_ entries, the
        // count settled by the earlier steps.
        const auto symbol_versions = file_.loaded_records<Elf64_Versym>(
            *versions, symbols_, "its symbols' versions lie outside the file");
        for (std::size_t index = 0; index < symbol_versions.size(); ++index) {
            if ((symbol_versions[index] & 0x7FFF) > std::max<uint64_t>(highest, 1)) {
                file_.fail("symbol " + std::to_string(index) + " has version " +
                           std::to_string(symbol_versions[index] & 0x7FFF) +
                           ", which the library neither needs nor defines");
            }
        }
    }

    void check_routines() const {
        const struct {
            int64_t address;
            const char* name;
        } routines[] = {{DT_INIT, "initialisation"}, {DT_FINI, "finalisation"}};
        for (const auto& routine : routines) {
            // An absent routine is fine. One that is named must start in an executable segment;
            // only its first byte is tested, as its length is not known.
            if (const std::optional<uint64_t> address = tag(routine.address);
                address && !file_.in_memory(*address, 1, true)) {
                file_.fail(std::string("its ") + routine.name + " routine lies outside its code");
            }
        }
        const struct {
            int64_t address;
            int64_t size;
            const char* name;
        } arrays[] = {
            {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "pre-initialisation"},
            {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "initialisation"},
            {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "finalisation"},
        };
        for (const auto& array : arrays) {
            const std::optional<uint64_t> address = tag(array.address);
            if (!address) {
                continue;
            }
            const std::string what = std::string("its ") + array.name + " routines";
            // These are arrays of addresses rather than code, so no executable segment is asked
            // for. The test is that the array fits in memory; the addresses it holds are not
            // followed.
            if (!file_.in_memory(*address, required(array.size, what + " have no size"))) {
                file_.fail(what + " lie outside the library's memory");
            }
        }
    }

    struct RelocationTable {
        const char* name;
        std::vector<Elf64_Rela> entries;
    };

    const ElfFile& file_;
    // Entries in file order with repeats, up to the end marker; tags_ has one value for each tag.
    std::vector<Elf64_Dyn> entries_;
    std::vector<RelocationTable> relocations_;
    std::map<int64_t, uint64_t> tags_;
    std::vector<std::byte> strings_;
    // Symbols known so far. The dynamic section gives no direct count, so this only grows, to one
    // past the highest index that the hash tables or relocations reach.
    uint64_t symbols_ = 0;
};

} // namespace

// Returns quietly when every check passes and otherwise lets the BenchError of the first fault
// through. The view holds a reference to `file` and lasts only for this call.
void check_loadable(const ElfFile& file) {
    LoaderView(file).check();
}

} // namespace kav::bench
