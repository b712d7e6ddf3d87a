// The bench as a host: loading, gauge creation, tokens, the clock and the mouse.
#include "bench_fixture.h"
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/mouse_list.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/scenario.h"
#include "bench/sim/simulator.h"
#include "model/numeric.h"

#include <gmock/gmock.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <span>

namespace kav::bench {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

std::string load_error(const std::string& path) {
    try {
        ModuleLibrary library{path};
    } catch (const BenchError& error) {
        return error.what();
    }
    return "";
}

TEST(ModuleLoader, NamesThePathAndTheFault) {
    EXPECT_THAT(load_error("/nonexistent/KAV.gau"),
                AllOf(HasSubstr("/nonexistent/KAV.gau"), HasSubstr("No such file")));
    EXPECT_THAT(load_error(KAV_NO_LINKAGE_PATH),
                AllOf(HasSubstr(KAV_NO_LINKAGE_PATH), HasSubstr("has no Linkage")));
    EXPECT_THAT(load_error(KAV_NO_SERVICES_PATH),
                AllOf(HasSubstr(KAV_NO_SERVICES_PATH), HasSubstr("no entry 0x0F")));
}

// A file the loader would map past its end (the loader faults there) or that is
// no library of this platform is refused before it is loaded.
TEST(ModuleLoader, RefusesTruncatedAndForeignFilesBeforeLoadingThem) {
    TemporaryDirectory scratch;
    const std::filesystem::path module = KAV_MODULE_PATH;
    std::ifstream original(module, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(original)), {});
    const std::pair<std::size_t, const char*> cuts[] = {
        {0, "not an ELF file"}, {3, "not an ELF file"}, {100, "program headers"},
        {4096, "truncated"},    {50000, "truncated"},
    };
    for (const auto& [length, fault] : cuts) {
        SCOPED_TRACE(length);
        const std::filesystem::path cut = scratch.path() / ("cut-" + std::to_string(length));
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(length));
        EXPECT_THAT(load_error(cut), AllOf(HasSubstr(cut.string()), HasSubstr(fault)));
    }
    const std::filesystem::path text = scratch.path() / "notes.txt";
    std::ofstream(text) << "not a library\n";
    EXPECT_THAT(load_error(text), HasSubstr("not an ELF file"));
    EXPECT_THAT(load_error(scratch.path()), HasSubstr("not a regular file"));
}

// KAV.gau's bytes with one record of what the dynamic loader reads changed.
class CorruptedModule {
  public:
    CorruptedModule() {
        std::ifstream original(KAV_MODULE_PATH, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(original), {});
        const auto header = read<Elf64_Ehdr>(0);
        for (std::size_t index = 0; index < header.e_phnum; ++index) {
            segments_.push_back(read<Elf64_Phdr>(header.e_phoff + index * sizeof(Elf64_Phdr)));
            if (segments_.back().p_type == PT_DYNAMIC) {
                dynamic_header_ = header.e_phoff + index * sizeof(Elf64_Phdr);
            }
        }
    }

    template <class Record> Record read(uint64_t offset) const {
        Record record;
        std::memcpy(&record, bytes_.data() + offset, sizeof record);
        return record;
    }
    template <class Record> void write(uint64_t offset, const Record& record) {
        std::memcpy(bytes_.data() + offset, &record, sizeof record);
    }

    // The file offset of a virtual address, as the loadable segments map it.
    uint64_t offset_of(uint64_t address) const {
        for (const Elf64_Phdr& segment : segments_) {
            if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
                address < segment.p_vaddr + segment.p_filesz) {
                return segment.p_offset + (address - segment.p_vaddr);
            }
        }
        throw std::out_of_range("no segment holds the address");
    }

    Elf64_Phdr dynamic_segment() const { return read<Elf64_Phdr>(dynamic_header_); }
    void set_dynamic_segment(const Elf64_Phdr& segment) { write(dynamic_header_, segment); }

    // The file offset of the dynamic section's first entry with `tag`.
    uint64_t entry_of(int64_t tag) const {
        for (uint64_t at = offset_of(dynamic_segment().p_vaddr);; at += sizeof(Elf64_Dyn)) {
            const auto entry = read<Elf64_Dyn>(at);
            if (entry.d_tag == tag) {
                return at;
            }
            if (entry.d_tag == DT_NULL) {
                throw std::out_of_range("no such entry");
            }
        }
    }
    uint64_t value(int64_t tag) const { return read<Elf64_Dyn>(entry_of(tag)).d_un.d_val; }
    void set_value(int64_t tag, uint64_t value) {
        write(entry_of(tag), Elf64_Dyn{.d_tag = tag, .d_un = {.d_val = value}});
    }

    std::filesystem::path save(const std::filesystem::path& path) const {
        std::ofstream(path, std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));
        return path;
    }

  private:
    std::string bytes_;
    std::vector<Elf64_Phdr> segments_;
    uint64_t dynamic_header_ = 0;
};

// The loader reads the dynamic section, the string and symbol tables, the
// hash tables, the relocations and the version tables where the file says
// they are, with no check of its own (each of these faulted inside it): a
// host refuses a library whose records lie elsewhere, naming the record, and
// `kavbench list` says so in one line with status 2.
TEST(ModuleLoader, RefusesCorruptDynamicRecordsBeforeTheLoaderReadsThem) {
    constexpr uint64_t far = 0x7FFF'0000'0000;
    struct Case {
        const char* corruption;
        std::function<void(CorruptedModule&)> corrupt;
        const char* fault;
    };
    const Case cases[] = {
        {"the dynamic section's address",
         [](CorruptedModule& module) {
             Elf64_Phdr dynamic = module.dynamic_segment();
             dynamic.p_vaddr = far;
             module.set_dynamic_segment(dynamic);
         },
         "its dynamic section lies outside its loadable segments"},
        {"the dynamic section's end cut off",
         [](CorruptedModule& module) {
             Elf64_Phdr dynamic = module.dynamic_segment();
             dynamic.p_filesz = 2 * sizeof(Elf64_Dyn);
             module.set_dynamic_segment(dynamic);
         },
         "its dynamic section has no end"},
        {"the string table's address",
         [](CorruptedModule& module) { module.set_value(DT_STRTAB, far); },
         "its string table lies outside the file"},
        {"the string table's size",
         [](CorruptedModule& module) { module.set_value(DT_STRSZ, uint64_t{1} << 40); },
         "its string table lies outside the file"},
        {"the symbol table's address",
         [](CorruptedModule& module) { module.set_value(DT_SYMTAB, far); },
         "its symbol table lies outside the file"},
        {"a symbol's name",
         [](CorruptedModule& module) {
             const uint64_t symbol = module.offset_of(module.value(DT_SYMTAB)) + sizeof(Elf64_Sym);
             auto record = module.read<Elf64_Sym>(symbol);
             record.st_name = 0x7FFF'FFFF;
             module.write(symbol, record);
         },
         "the name of symbol 1 lies outside its string table"},
        {"the GNU hash table's address",
         [](CorruptedModule& module) { module.set_value(DT_GNU_HASH, far); },
         "its GNU symbol hash table lies outside the file"},
        {"the GNU hash table's buckets",
         [](CorruptedModule& module) {
             module.write(module.offset_of(module.value(DT_GNU_HASH)), uint32_t{0});
         },
         "its GNU symbol hash table has no buckets"},
        {"a needed library's name",
         [](CorruptedModule& module) { module.set_value(DT_NEEDED, uint64_t{1} << 30); },
         "a library name in its dynamic section lies outside its string table"},
        {"the relocations' address",
         [](CorruptedModule& module) { module.set_value(DT_RELA, far); },
         "its relocations lie outside the file"},
        {"a relocation's target",
         [](CorruptedModule& module) {
             const uint64_t first = module.offset_of(module.value(DT_RELA));
             auto relocation = module.read<Elf64_Rela>(first);
             relocation.r_offset = far;
             module.write(first, relocation);
         },
         "relocation 0 writes outside the library's memory"},
        {"a PLT relocation's symbol",
         [](CorruptedModule& module) {
             const uint64_t first = module.offset_of(module.value(DT_JMPREL));
             auto relocation = module.read<Elf64_Rela>(first);
             relocation.r_info = ELF64_R_INFO(0x7FFF'FFFF, R_X86_64_JUMP_SLOT);
             module.write(first, relocation);
         },
         "its symbol table lies outside the file"},
        {"the needed versions' address",
         [](CorruptedModule& module) { module.set_value(DT_VERNEED, far); },
         "its needed versions lie outside the file"},
        {"the symbols' versions' address",
         [](CorruptedModule& module) { module.set_value(DT_VERSYM, far); },
         "its symbols' versions lie outside the file"},
        {"the initialisation routines' address",
         [](CorruptedModule& module) { module.set_value(DT_INIT_ARRAY, far); },
         "its initialisation routines lie outside the library's memory"},
    };
    TemporaryDirectory scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corruption);
        CorruptedModule module;
        c.corrupt(module);
        const std::filesystem::path file = module.save(scratch.path() / "corrupt.gau");
        EXPECT_EQ(load_error(file), "cannot load module " + file.string() + ": " + c.fault);
    }

    CorruptedModule module;
    cases[0].corrupt(module);
    const std::filesystem::path file = module.save(scratch.path() / "KAV.gau");
    const CommandResult listed = kavbench("--module " + file.string() + " list");
    EXPECT_EQ(listed.status, 2);
    EXPECT_EQ(listed.output, "kavbench: cannot load module " + file.string() +
                                 ": its dynamic section lies outside its loadable segments\n");
    const CommandResult validated =
        kavbench("--module " + file.string() + " validate --check exports");
    EXPECT_EQ(validated.status, 2);
    EXPECT_THAT(validated.output,
                HasSubstr("the host's loader refuses it: its dynamic section lies outside its "
                          "loadable segments"));
}

// A host refuses a module whose records it cannot rely on, naming the file and
// the field, before it calls any of the module's code.
TEST(ModuleLoader, RefusesWrongIdsAndVersions) {
    const std::pair<const char*, const char*> cases[] = {
        {KAV_WRONG_MODULE_ID_PATH, "Linkage's module id is 0x12, not 0x13"},
        {KAV_WRONG_MODULE_VERSION_PATH, "Linkage's module version is 0x800, not 0x900"},
        {KAV_WRONG_HEADER_VERSION_PATH, "the header of gauge Wrong has version 700, not 800"},
    };
    for (const auto& [path, fault] : cases) {
        SCOPED_TRACE(path);
        EXPECT_THAT(load_error(path), AllOf(HasSubstr(path), HasSubstr(fault)));
        CommandResult listed = kavbench(std::string("list --module ") + path);
        EXPECT_EQ(listed.status, 2);
        EXPECT_EQ(listed.output, std::string("kavbench: module ") + path + ": " + fault + "\n");
    }
}

// A gauge table whose names or routines a host cannot use is refused once the
// library is loaded, before any of its code runs, in one line naming the entry;
// the validation battery's records check fails with the same line. The long
// name has no terminating zero: reading it on would run past its array (a
// report under the address sanitizer).
TEST(ModuleLoader, RefusesGaugeTablesItCannotUse) {
    // clang-format off
    const std::pair<const char*, std::string> cases[] = {
        {"null_name",         "gauge 2: its header has no name"},
        {"bad_name",          R"(gauge 1 ("Broken\x09gauge"): its name is not printable ASCII without spaces)"},
        {"long_name",         "gauge 1 (\"" + std::string(60, 'K') +
                              "\"...): its name runs past 64 bytes without its terminating zero"},
        {"duplicate_name",    R"(gauge 2 ("Broken"): gauge 1 has the same name)"},
        {"no_routine",        R"(gauge 1 ("Broken"): its header has no draw routine)"},
        {"no_module_routine", "Linkage has no module de-initialisation routine"},
    };
    // clang-format on
    for (const auto& [fixture, fault] : cases) {
        SCOPED_TRACE(fixture);
        const std::string path =
            std::string(KAV_FIXTURE_DIR) + "/libfixture_broken_" + fixture + ".so";
        const std::string refusal = "module " + path + ": " + fault;
        EXPECT_EQ(load_error(path), refusal);
        CommandResult listed = kavbench("list --module " + path);
        EXPECT_EQ(listed.status, 2);
        EXPECT_EQ(listed.output, "kavbench: " + refusal + "\n");
        CommandResult validated = kavbench("validate --level 1 --check records --module " + path);
        EXPECT_EQ(validated.status, 2);
        EXPECT_THAT(validated.output, HasSubstr("FAIL records: ")) << validated.output;
        EXPECT_THAT(validated.output, HasSubstr(refusal)) << validated.output;
    }
}

TEST(ModuleLoader, OnePanelDrivesALibraryAtATime) {
    ModuleLibrary library{KAV_MODULE_PATH};
    {
        Panel first{library};
        EXPECT_THROW(Panel second{library}, BenchError);
    }
    EXPECT_EQ(library.services_entry().services, nullptr);
    Panel again{library};
    EXPECT_NE(library.services_entry().services, nullptr);
}

TEST_F(BenchTest, GaugeNamesAreExactAndCaseSensitive) {
    EXPECT_NO_THROW(panel.add_gauge("KAVAirspeed"));
    for (const char* wrong : {"kavairspeed", "KAVAirspeed ", "Airspeed", ""}) {
        SCOPED_TRACE(wrong);
        try {
            panel.add_gauge(wrong);
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), AllOf(HasSubstr("unknown gauge"), HasSubstr("KAVAirspeed, "),
                                            HasSubstr("KAVRPM")));
        }
    }
    EXPECT_EQ(panel.gauge_count(), 1u);
}

TEST(Truncation, DefinedForEveryDouble) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    const std::pair<double, int32_t> cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {-0.0, 0},
        {2147483647.0, highest},
        {2147483647.9, highest},
        {2147483648.0, highest},
        {-2147483648.0, lowest},
        {-2147483649.5, lowest},
        {1e300, highest},
        {-1e300, lowest},
        {infinity, highest},
        {-infinity, lowest},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto [value, expected] : cases) {
        EXPECT_EQ(truncate_to_int32(value), expected) << value;
    }
}

TEST(Tokens, IntegerTokensHoldThirtyTwoBitIntegers) {
    TokenStore tokens;
    tokens.set_integer(24, 0x1130);
    tokens.set(38, 1200.9);
    tokens.set(43, std::numeric_limits<double>::quiet_NaN());
    tokens.set(61, 120.5);
    tokens.set_integer(700, 2400);
    EXPECT_EQ(tokens.value(24).integer, 0x1130u);
    EXPECT_EQ(tokens.value(38).integer, 1200u);
    EXPECT_EQ(tokens.value(43).integer, 0u);
    EXPECT_DOUBLE_EQ(tokens.value(61).number, 120.5);
    EXPECT_DOUBLE_EQ(tokens.value(700).number, 2400);
    EXPECT_DOUBLE_EQ(tokens.value(999).number, 0) << "a token never set reads 0";

    ModuleVar variable{.token = 61};
    tokens.fill(variable);
    tokens.set(61, 130);
    tokens.fill(variable);
    EXPECT_DOUBLE_EQ(variable.current.number, 130);
    EXPECT_DOUBLE_EQ(variable.previous.number, 120.5);
}

// After n updates from a time T the clock reads T + n/18 exactly, however many
// updates: counted, not summed.
TEST_F(BenchTest, ClockAdvancesOneUpdatePeriodPerUpdateWithoutDrift) {
    panel.add_gauge("KAVAirspeed");
    EXPECT_DOUBLE_EQ(panel.time(), 0);
    panel.update(18);
    EXPECT_EQ(panel.time(), 1.0);
    panel.update(162);
    EXPECT_EQ(panel.time(), 10.0);
    panel.tokens().set(557, 100);
    panel.update();
    EXPECT_EQ(panel.time(), 100 + 1.0 / 18);
    panel.update(17 + 18 * 3600);
    EXPECT_EQ(panel.time(), 3701.0);
}

// Every byte of `field` the same, and not the zero the module declared.
template <class Field> bool holds_a_pattern(const Field& field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
    return bytes[0] != 0 && std::all_of(bytes, bytes + sizeof field,
                                        [&](unsigned char byte) { return byte == bytes[0]; });
}

// A panel writing the host's fields reaches the module's own records (the
// header, its elements, every row of the calibration table, every rectangle)
// and leaves the module's results as they were.
TEST(HostFields, APanelWritingThemReachesTheModulesRecordsAndChangesNoResult) {
    std::vector<ElementResult> untouched;
    {
        ModuleLibrary library{KAV_MODULE_PATH};
        Panel panel{library};
        const std::size_t airspeed = panel.add_gauge("KAVAirspeed");
        panel.tokens().set(61, 105);
        panel.update(2);
        untouched = panel.gauge(airspeed).results();
    }
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library, nullptr, HostFields::written};
    const std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    GaugeHeader& header = library.find_gauge("KAVAirspeed");
    ASSERT_EQ(header.host_state, 0u);
    panel.tokens().set(61, 105);
    panel.update(2);
    EXPECT_TRUE(holds_a_pattern(header.host_flags));
    EXPECT_TRUE(holds_a_pattern(header.host_working));
    EXPECT_TRUE(holds_a_pattern(header.host_state));
    EXPECT_TRUE(holds_a_pattern(header.host_fields));
    const Element& face = *header.elements[0];
    EXPECT_TRUE(holds_a_pattern(face.host_data));
    const auto& needle = reinterpret_cast<const NeedleElement&>(*face.children[0]);
    EXPECT_TRUE(holds_a_pattern(needle.variable.host_words));
    EXPECT_TRUE(holds_a_pattern(needle.host_rotation));
    ASSERT_EQ(needle.row_count, 16u);
    for (const CalibrationPoint& row : std::span(needle.calibration, needle.row_count)) {
        EXPECT_TRUE(holds_a_pattern(row.host_reserved)) << "the row of " << row.value;
    }
    std::size_t rectangles = 0;
    for (const MouseRect* rect = header.mouse_rects;; ++rect, ++rectangles) {
        EXPECT_TRUE(holds_a_pattern(rect->host_data)) << "rectangle " << rectangles;
        if (rect->entry == MouseEntry::end_of_list) {
            break;
        }
    }
    EXPECT_EQ(rectangles, 4u);
    EXPECT_GT(panel.host_fields_written(), 0u);

    const std::vector<ElementResult> written = panel.gauge(airspeed).results();
    ASSERT_EQ(written.size(), untouched.size());
    EXPECT_DOUBLE_EQ(written[1].rotation, untouched[1].rotation);
}

// What no KAV gauge asks of the host but any module may: icon indices outside
// the run held to it, a needle without a table turning at most its limit the
// short way round, and only repeating rectangles acting again while held.
TEST(HostProbe, ClampsIconsLimitsUncalibratedNeedlesAndRepeatsOnlyRepeatingRectangles) {
    ModuleLibrary library{KAV_HOST_PROBE_PATH};
    Panel panel{library};
    std::size_t probe = panel.add_gauge("Probe");
    auto result = [&](std::size_t element) { return panel.gauge(probe).results().at(element); };

    const std::pair<double, int32_t> indices[] = {
        {0, 0},     {1, 1},      {1.9, 1},
        {2, 1},     {7, 1},      {-1, 0},
        {1e300, 1}, {-1e300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (auto [returned, shown] : indices) {
        panel.tokens().set(9001, returned);
        panel.update();
        EXPECT_EQ(result(1).image_index, shown) << "callback returned " << returned;
    }

    // The first update placed the needle at 0; from there it turns 10 degrees
    // per update, the short way round: 350 is 10 degrees anticlockwise.
    panel.tokens().set(9002, 350);
    panel.update();
    EXPECT_NEAR(result(2).rotation, -10, 1e-9);
    panel.tokens().set(9002, 175);
    panel.update(30);
    EXPECT_NEAR(result(2).rotation, 175, 1e-9);
    panel.tokens().set(9002, -175); // across the bottom: 10 degrees on, to -175
    panel.update();
    EXPECT_NEAR(result(2).rotation, -175, 1e-9);

    panel.press(probe, {10, 150});
    panel.hold(5);
    panel.release();
    panel.hold(3);
    panel.press(probe, {10, 350});
    panel.hold(4);
    panel.release();
    EXPECT_EQ(panel.events(), (Events{{0x11111, 1},
                                      {0x11111, 2},
                                      {0x11111, 3},
                                      {0x11111, 4},
                                      {0x11111, 5},
                                      {0x11111, 6},
                                      {0x22222, 0}}));
}

// A rectangle held for a million ticks: the panel keeps the last events and
// counts the rest, and a dump lists what is kept and how many it left out.
TEST(HostProbe, LongHoldsKeepTheLastEventsAndCountTheRest) {
    ModuleLibrary library{KAV_HOST_PROBE_PATH};
    Panel panel{library};
    std::size_t probe = panel.add_gauge("Probe");
    panel.press(probe, {10, 150});
    panel.hold(1'000'000);
    panel.release();
    EXPECT_EQ(panel.event_count(), 1'000'001u);
    const std::vector<SentEvent> kept = panel.events();
    ASSERT_EQ(kept.size(), Panel::event_log_length);
    EXPECT_EQ(kept.front(), (SentEvent{0x11111, 1'000'001 - Panel::event_log_length + 1}));
    EXPECT_EQ(kept.back(), (SentEvent{0x11111, 1'000'001}));
    const nlohmann::json dump =
        dump_panel(panel, DumpStep{.label = "held", .all_tokens = false, .tokens = {}}, 0);
    EXPECT_EQ(dump["events"].size(), Panel::event_log_length);
    EXPECT_EQ(dump["events_omitted"], 1'000'001 - Panel::event_log_length);
    EXPECT_EQ(panel.events_since(999'999).size(), 2u);
    EXPECT_FALSE(dump_panel(panel, DumpStep{.label = "after", .all_tokens = false, .tokens = {}},
                            panel.event_count())
                     .contains("events_omitted"));
}

// The same hold with the simulator behind the panel, which knows none of the
// probe's events: it keeps the last and counts the rest, a dump lists what is
// kept and how many it left out, and `kavbench run` warns of the kept ones and
// the count of the others.
TEST(HostProbe, LongHoldsKeepTheLastEventsTheSimulatorDidNotKnowAndCountTheRest) {
    const std::size_t kept = ScenarioSimulator::unhandled_log_length;
    const DumpStep step{.label = "held", .all_tokens = false, .tokens = {}};
    ModuleLibrary library{KAV_HOST_PROBE_PATH};
    Simulator simulator;
    Panel panel{library, &simulator};
    std::size_t probe = panel.add_gauge("Probe");
    panel.press(probe, {10, 150});
    panel.hold(1'000'000);
    panel.release();
    panel.update();
    const nlohmann::json held = dump_panel(panel, step, 0, &simulator, 0);
    ASSERT_EQ(held["unhandled"].size(), kept);
    EXPECT_EQ(held["unhandled"].back()["value"], 1'000'001);
    EXPECT_EQ(held["unhandled_omitted"], 1'000'001 - kept);
    const uint64_t seen = simulator.unhandled().count();
    panel.click(probe, {10, 150});
    panel.update();
    const nlohmann::json next = dump_panel(panel, step, panel.event_count(), &simulator, seen);
    EXPECT_EQ(next["unhandled"].size(), 1u);
    EXPECT_FALSE(next.contains("unhandled_omitted"));

    TemporaryDirectory folder;
    const std::filesystem::path scenario = folder.path() / "hold.json";
    std::ofstream(scenario) << R"({"gauges": ["Probe"], "steps": [
        {"press": {"gauge": 0, "x": 10, "y": 150}}, {"hold": 100000}, {"release": {}},
        {"update": 1}, {"dump": "held"}]})";
    const CommandResult warned =
        run_command(std::string(KAV_BENCH_PATH) + " run --module " + KAV_HOST_PROBE_PATH + " " +
                    scenario.string() + " 2>&1 >/dev/null");
    EXPECT_EQ(warned.status, 0) << warned.output;
    EXPECT_THAT(warned.output,
                HasSubstr("the simulator did not know " + std::to_string(100'001 - kept) +
                          " events sent before those below"));
    EXPECT_EQ(std::ranges::count(warned.output, '\n'), kept + 1);
}

// A dial about (0, 0) whose rows point up, right and then left by way of
// down: clockwise 0, 90 and 270 degrees along it.
constexpr CalibrationPoint three_quarter_dial[] = {{.x = 0, .y = -10, .value = 0},
                                                   {.x = 10, .y = 0, .value = 10},
                                                   {.x = -10, .y = 0, .value = 20}};

TEST(DialSweep, FollowsTheRowsClockwiseAndContinuesPastTheEnds) {
    const DialSweep dial(three_quarter_dial, {0, 0});
    const struct {
        double value;
        double sweep;
    } cases[] = {
        {0, 0},
        {5, 45},
        {10, 90},
        {15, 180},
        {20, 270}, // the last segment turns through down
        {25, 360},
        {-5, -45}, // each end segment's rate continues
        {std::numeric_limits<double>::infinity(), 270},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, sweep] : cases) {
        EXPECT_DOUBLE_EQ(dial.sweep(value), sweep) << value;
        EXPECT_DOUBLE_EQ(calibrated_sweep(three_quarter_dial, {0, 0}, value), sweep) << value;
    }
    EXPECT_DOUBLE_EQ(dial.first_direction(), 0);
    EXPECT_DOUBLE_EQ(DialSweep(three_quarter_dial, {10, -10}).first_direction(), 270);
}

TEST(DialSweep, IsMadeAgainOnlyWhenTheTableOrThePivotChanges) {
    const DialSweep dial(three_quarter_dial, {0, 0});
    std::vector<CalibrationPoint> rows(std::begin(three_quarter_dial),
                                       std::end(three_quarter_dial));
    EXPECT_TRUE(dial.made_from(rows, {0, 0}));
    rows[1].host_reserved = 0x1234; // the host's own field
    EXPECT_TRUE(dial.made_from(rows, {0, 0}));
    EXPECT_FALSE(dial.made_from(rows, {1, 0}));
    rows[1].value = 11;
    EXPECT_FALSE(dial.made_from(rows, {0, 0}));
    rows[1].value = 10;
    rows[2].y = 1;
    EXPECT_FALSE(dial.made_from(rows, {0, 0}));
    rows[2].y = 0;
    EXPECT_FALSE(dial.made_from(std::span(rows).first(2), {0, 0}));
    rows[0].value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(DialSweep(rows, {0, 0}).made_from(rows, {0, 0}));
}

TEST(CommandLine, TheVersionIsTheProjects) {
    const CommandResult result = kavbench("--version");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, std::string("kavbench ") + KAV_VERSION + "\n");
}

// A string element's text is the module's bytes: one that is not UTF-8 is
// dumped as U+FFFD rather than failing the run.
TEST(CommandLine, ATextThatIsNotUtf8IsDumpedWithAReplacementCharacter) {
    TemporaryDirectory folder;
    const std::filesystem::path scenario = folder.path() / "text.json";
    std::ofstream(scenario) << R"({"gauges": ["Broken"], "steps": [{"update": 1}, {"dump": "x"}]})";
    const CommandResult run =
        run_command(std::string(KAV_BENCH_PATH) + " run --module " + KAV_FIXTURE_DIR +
                    "/libfixture_broken_text_not_utf8.so " + scenario.string() + " 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(nlohmann::json::parse(run.output)["dumps"][0]["gauges"][0]["elements"][2]["text"],
              "118.9\uFFFD");
}

// One mouse list walker and one box test serve every reader of a list; the
// box's far edges are computed past 32 bits, so a box reaching to the end of
// the range takes its every point.
TEST(MouseList, TheFirstChildHoldingAPointTakesItEdgesIncludedOnTheLeftAndTop) {
    constexpr auto child = [](int32_t x, int32_t y, int32_t width, int32_t height) {
        return MouseRect{
            .entry = MouseEntry::child, .x = x, .y = y, .width = width, .height = height};
    };
    constexpr int32_t most = std::numeric_limits<int32_t>::max();
    constexpr int32_t least = std::numeric_limits<int32_t>::min();
    const MouseRect list[] = {
        {.entry = MouseEntry::parent},
        child(0, 0, 50, 100),        // 1: the left half of a 100 x 100 gauge
        child(50, 0, 50, 100),       // 2: the right half
        child(200, 200, most, most), // 3: past the gauge, to the end of the range
        child(least, 150, most, 10), // 4: from the start of the range to x -2
        {.entry = MouseEntry::end_parent},
        {.entry = MouseEntry::end_of_list},
        child(0, 0, most, most), // past the end of list: never read
    };
    const MouseWalk walk = walk_mouse_list(list);
    EXPECT_TRUE(walk.ended);
    EXPECT_EQ(walk.entries.size(), 6u);
    struct Case {
        Point point;
        std::optional<std::size_t> child;
    };
    for (const auto& [point, expected] : {
             Case{{0, 0}, 1},
             Case{{49, 99}, 1},
             Case{{50, 0}, 2},
             Case{{99, 99}, 2},
             Case{{100, 50}, {}},
             Case{{50, 100}, {}},
             Case{{200, 200}, 3},
             Case{{199, 200}, {}},
             Case{{most, most}, 3},
             Case{{most - 1, 300}, 3},
             Case{{-2, 150}, 4},
             Case{{least, 159}, 4},
             Case{{-1, 150}, {}},
             Case{{-2, 160}, {}},
         }) {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        EXPECT_EQ(child_at(walk.entries, point), expected);
    }

    std::vector<MouseRect> endless(longest_mouse_list + 1, child(0, 0, 1, 1));
    const MouseWalk unended = walk_mouse_list(endless.data());
    EXPECT_FALSE(unended.ended);
    EXPECT_EQ(unended.entries.size(), longest_mouse_list);
    EXPECT_TRUE(walk_mouse_list(nullptr).entries.empty());
}

// A rectangle whose far edges lie past 32 bits, pressed through the host, the
// lint, the battery and kavbench run: each takes it as reaching to the end of
// the range, and a press inside it acts.
TEST(HostMouse, ARectangleReachingPastThirtyTwoBitsTakesThePressesInsideIt) {
    const std::string module =
        std::string(KAV_FIXTURE_DIR) + "/libfixture_broken_wide_rectangle.so";
    ModuleLibrary library{module};
    Panel panel{library};
    const std::size_t broken = panel.add_gauge("Broken");
    EXPECT_EQ(events_of_click(panel, broken, {300, 150}), (Events{{0x11111, 1}}));
    EXPECT_EQ(events_of_click(panel, broken, {469, 469}), (Events{{0x11111, 2}}));
    EXPECT_EQ(events_of_click(panel, broken, {100, 350}), (Events{{0x22222, 0}}))
        << "the event rectangle comes first in the list";
    EXPECT_EQ(events_of_click(panel, broken, {300, 50}), Events{});
    EXPECT_EQ(panel.mouse_at(broken, {300, 450}).cursor, cursor::hand);

    const CommandResult lint = kavbench("--module " + module + " lint Broken");
    EXPECT_THAT(lint.output, HasSubstr("rectangle 4 (0,100 2147483647 x 2147483647) reaches "
                                       "outside the gauge's"));
    const CommandResult validated = kavbench("--module " + module + " validate --check rectangles");
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_THAT(validated.output, HasSubstr("by up to 2,147,483,277 pixels"));
}

// The panel keeps, beside the events, those sent from where no gauge sends
// one, with the routine that sent them; it hands them on like any other.
TEST(HostEvents, AnEventFromAnInstallRoutineIsKeptWithItsRoutine) {
    ModuleLibrary library{std::string(KAV_FIXTURE_DIR) + "/libfixture_broken_event_in_install.so"};
    Panel panel{library};
    panel.add_gauge("Broken");
    panel.update();
    panel.click(0, {100, 350});
    const SentEvent installed{0x11111, library.resource_handle()};
    EXPECT_EQ(panel.events(), (Events{installed, {0x22222, 0}}));
    ASSERT_EQ(panel.misplaced_events().size(), 1u);
    EXPECT_EQ(panel.misplaced_events()[0].event, installed);
    EXPECT_EQ(panel.misplaced_events()[0].source, EventSource::install);
    EXPECT_EQ(panel.misplaced_events()[0].gauge, "Broken");
    EXPECT_EQ(panel.misplaced_event_count(), 1u);
}

TEST_F(BenchTest, PointsOutsideTheGaugeAreRejected) {
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    for (Point outside : {Point{-1, 0}, Point{471, 10}, Point{10, 470}}) {
        EXPECT_THROW(panel.press(airspeed, outside), BenchError);
        EXPECT_THROW(panel.mouse_at(airspeed, outside), BenchError);
    }
    EXPECT_THROW(panel.click(5, {1, 1}), BenchError);
}

} // namespace
} // namespace kav::bench
