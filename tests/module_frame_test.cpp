// The module's exported records, gauge table and header routines, and the
// declarations every gauge shares, as a host sees them.
#include "bench_fixture.h"
#include "command_support.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kav::bench {
namespace {

using ::testing::ElementsAre;

// The module's gauges in table order, with what each is built from.
struct TableRow {
    const char* name;
    // Bitmap id of the root element, the gauge's background.
    int32_t background;
    // Number of elements of each kind among the gauge's results. Whole maps are compared, so a
    // kind not listed here must not occur at all.
    std::map<ElementKind, int> elements;
    // Tooltip id of the first mouse entry, which is also what the panel must report at the gauge's
    // corner.
    uint32_t tooltip;
    // Whether the header carries a callback of its own; the callback's address is not compared.
    bool gauge_callback;
};

using K = ElementKind;

// The order counts: row i is matched with the library's gauge i, and the number of rows tells
// where the module's table must hold its null.
const TableRow gauge_table[] = {
    {"KAVAirspeed", 4096, {{K::static_image, 1}, {K::needle, 1}}, 0xAB02, false},
    {"KAVAltimeter", 4106, {{K::static_image, 1}, {K::string, 1}, {K::needle, 3}}, 0xAB07, false},
    {"KAVEGTOAT", 4122, {{K::static_image, 1}, {K::needle, 2}}, 0xAA28, false},
    {"KAVAmpVolt", 4138, {{K::static_image, 1}, {K::needle, 2}}, 0xAA4B, false},
    {"KAVFuel", 4154, {{K::static_image, 1}, {K::needle, 2}}, 0xAB26, false},
    {"KAVFuelFlow", 4170, {{K::static_image, 1}, {K::needle, 2}}, 0xAB46, false},
    {"KAVFuelPressCHT", 4186, {{K::static_image, 1}, {K::needle, 2}}, 0xAB15, false},
    {"KAVOil", 4202, {{K::static_image, 1}, {K::needle, 2}}, 0xAB4E, false},
    {"KAVRPM", 4218, {{K::static_image, 1}, {K::needle, 1}}, 0xAB58, false},
    {"KAVVSI", 4229, {{K::static_image, 1}, {K::needle, 1}}, 0xAB76, false},
    {"KAVG", 4240, {{K::static_image, 1}, {K::needle, 3}}, 0xAA00, false},
    {"KAVRadioNav2", 4393, {{K::static_image, 1}, {K::string, 9}, {K::icon, 6}}, 0xA702, true},
    {"KAVAttitude", 4250, {{K::static_image, 1}, {K::sprite, 2}, {K::moving, 1}}, 0xAB0D, false},
    {"KAVSwitches", 4352, {{K::static_image, 1}, {K::needle, 4}, {K::icon, 9}}, 0xAB45, false},
    {"KAVRadioAudio", 4392, {{K::static_image, 1}, {K::icon, 14}}, 0xA127, false},
    {"KAVRadioNav1", 4394, {{K::static_image, 1}, {K::string, 2}}, 0xA700, false},
    {"KAVRadioXpndr", 4395, {{K::static_image, 1}, {K::icon, 2}, {K::string, 4}}, 0xA70A, true},
    {"KAVUHF", 4608, {{K::static_image, 1}, {K::string, 5}}, 0xAA59, false},
    {"KAVComm1", 4616, {{K::static_image, 1}, {K::string, 1}}, 0xAA59, false},
    {"KAVGPS", 4618, {{K::static_image, 1}, {K::icon, 1}}, 0xA71C, false},
    {"KAVGPSNAV", 4624, {{K::static_image, 1}, {K::icon, 1}}, 0xA71C, false},
    {"KAVDME", 4628, {{K::static_image, 1}, {K::icon, 1}, {K::string, 3}}, 0xAB5B, true},
    {"KAVCOMPANNUNC", 4643, {{K::static_image, 1}, {K::icon, 2}, {K::slider, 1}}, 0xAB0C, false},
    {"KAVTurn", 4656, {{K::static_image, 1}, {K::moving, 1}, {K::needle, 1}}, 0xAB84, false},
    {"KAVOBS",
     8451,
     {{K::static_image, 1}, {K::icon, 4}, {K::slider, 2}, {K::needle, 3}},
     0xAB75,
     false},
    {"KAVFLAPSELECTOR", 8548, {{K::static_image, 1}, {K::icon, 1}}, 0xAB7D, false},
    {"KAVFLAPINDICATOR", 8550, {{K::static_image, 1}, {K::slider, 1}}, 0xAB24, false},
    {"HSI",
     8704,
     {{K::static_image, 2}, {K::needle, 5}, {K::slider, 1}, {K::icon, 2}, {K::sprite, 3}},
     0xAB36,
     false},
};

// Reads the dynamic symbol table with nm, one name per line. Comparing whole sets makes an extra
// export fail the test just as a lacking one does.
TEST(ModuleExports, ExactlyLinkageAndImportTable) {
    std::string listing =
        run_command(std::string("nm -D --defined-only --format=just-symbols ") + KAV_MODULE_PATH)
            .output;
    std::set<std::string> symbols;
    std::size_t start = 0;
    // Cuts the listing at each newline. Text after the last newline would be dropped, which loses
    // nothing because nm ends every line with one.
    for (std::size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1) {
        symbols.insert(listing.substr(start, end - start));
    }
    EXPECT_EQ(symbols, (std::set<std::string>{"ImportTable", "Linkage"}));
}

TEST_F(BenchTest, LinkageRecordAndImportTable) {
    const ModuleLinkage& linkage = library.linkage();
    EXPECT_EQ(linkage.module_id, 0x13u);
    EXPECT_EQ(linkage.flags, 0u);
    EXPECT_EQ(linkage.priority, 0u);
    EXPECT_EQ(linkage.version, 0x900u);
    ASSERT_NE(linkage.module_init, nullptr);
    ASSERT_NE(linkage.module_deinit, nullptr);

    // The panel stored its services in entry 0x0F; the list ends with id 0.
    // The library's own handle, given back at the end, so that the test leaves
    // no reference that would keep it loaded.
    std::unique_ptr<void, int (*)(void*)> handle(dlopen(KAV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD),
                                                 dlclose);
    // RTLD_NOLOAD yields a handle only for a library that is already loaded, so a null here means
    // that the fixture's module is not the one at this path.
    ASSERT_NE(handle, nullptr);
    // The symbol is looked up in the loaded module itself, so the entries are the live ones that
    // the panel has written to, not a fresh copy.
    auto* imports = static_cast<ImportEntry*>(dlsym(handle.get(), "ImportTable"));
    ASSERT_NE(imports, nullptr);
    EXPECT_EQ(imports[0].id, 0x0Fu);
    EXPECT_NE(imports[0].services, nullptr);
    EXPECT_EQ(imports[1].id, 0u);
}

// Runs without a Panel, so nothing has stored services in the import entry. The two routines must
// work in that state and leave both the entry and the gauge table as they were.
TEST(ModuleRoutines, InitAndDeinitWithNoGaugeChangeNothing) {
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<std::string> before = library.gauge_names();
    library.linkage().module_init();
    library.linkage().module_deinit();
    EXPECT_EQ(library.gauge_names(), before);
    EXPECT_EQ(library.services_entry().services, nullptr);
}

TEST(ModuleLifetime, ClosingTheLibraryUnloadsIt) {
    { ModuleLibrary library{KAV_MODULE_PATH}; }
    // The inner scope has already destroyed the library. With RTLD_NOLOAD the call cannot load the
    // module again, so a non-null result means that some reference is still held.
    void* still_loaded = dlopen(KAV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still_loaded, nullptr) << "module state would outlive its library";
    // A successful dlopen adds a reference of its own, which is given back so that a failure here
    // does not keep the module loaded for later tests.
    if (still_loaded != nullptr) {
        dlclose(still_loaded);
    }
}

TEST_F(BenchTest, GaugeTableHoldsTheTwentyEightGaugesInOrderThenNull) {
    std::vector<std::string> expected;
    for (const TableRow& row : gauge_table) {
        expected.emplace_back(row.name);
    }
    EXPECT_EQ(library.gauge_names(), expected);
    // The index is one past the last row, so this checks the terminator that ends a walk over the
    // module's table.
    EXPECT_EQ(library.linkage().gauge_table[std::size(gauge_table)], nullptr);
}

// Puts all the gauges on one panel, so that they run side by side, and then checks each against
// its row. The values from add_gauge are kept because later panel calls take them to name a gauge.
TEST_F(BenchTest, EveryGaugeInTheTableIsBuiltByNameAndRunsOnOnePanel) {
    std::vector<std::size_t> built;
    for (const TableRow& row : gauge_table) {
        built.push_back(panel.add_gauge(row.name));
    }
    panel.open();
    panel.update(3);
    for (std::size_t i = 0; i < std::size(gauge_table); ++i) {
        const TableRow& row = gauge_table[i];
        SCOPED_TRACE(row.name);
        GaugeInstance& gauge = panel.gauge(built[i]);
        EXPECT_STREQ(gauge.name(), row.name);
        // Addresses are compared, not contents: the instance must work on the module's own header.
        EXPECT_EQ(&gauge.header(), library.gauges()[i]);
        EXPECT_EQ(gauge.header().elements[0]->bitmap_id, row.background);
        EXPECT_EQ(gauge.header().mouse_rects[0].tooltip_id, row.tooltip);
        EXPECT_EQ(gauge.header().callback != nullptr, row.gauge_callback);
        // Indexing the map creates a missing kind at 0, so it ends up holding just the kinds that
        // occur, in the form the table rows use.
        std::map<ElementKind, int> kinds;
        for (const ElementResult& element : gauge.results()) {
            ++kinds[element.kind];
        }
        EXPECT_EQ(kinds, row.elements);
        EXPECT_EQ(panel.mouse_at(built[i], {0, 0}).tooltip_id, row.tooltip);
    }
}

// Walks a gauge's element tree, checking every element on the way.
void check_tree(const Element& element, const GaugeHeader& header, int& count) {
    // The count runs through the recursion, so the root is element 1 and a failure message gives
    // the depth-first position of the element.
    ++count;
    EXPECT_EQ(element.gauge, &header) << "element " << count << " names another gauge";
    EXPECT_EQ(element.special_flags, 0u);
    EXPECT_EQ(element.reserved, 0u);
    if (element.kind == ElementKind::string) {
        EXPECT_EQ(element.bitmap_id, -1);
    }
    // A null list marks a leaf. Otherwise the list holds one child and a null, so the tree is
    // really a chain and following the first child visits all of it.
    if (element.children != nullptr) {
        ASSERT_NE(element.children[0], nullptr);
        EXPECT_EQ(element.children[1], nullptr) << "a child list holds one element";
        check_tree(*element.children[0], header, count);
    }
}

// Walks the flat list as nested brackets: parent opens a level, end_parent closes it, and
// end_of_list stops the walk. A failed ASSERT leaves only this function, so the caller goes on to
// the next gauge.
void check_mouse_list(const GaugeHeader& header) {
    const MouseRect* rect = header.mouse_rects;
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect[0].entry, MouseEntry::parent);
    // Taken from the outermost parent; nested parents must repeat the same id.
    const uint32_t tooltip = rect[0].tooltip_id;
    EXPECT_NE(tooltip, 0u);
    EXPECT_EQ(rect[0].width, 0);
    EXPECT_EQ(rect[0].height, 0);
    int depth = 0;
    std::size_t index = 0;
    for (; rect[index].entry != MouseEntry::end_of_list; ++index) {
        const MouseRect& entry = rect[index];
        SCOPED_TRACE("mouse entry " + std::to_string(index));
        switch (entry.entry) {
        // A parent opens a level and then shares the checks below with end_parent, since neither
        // may carry a cursor, click flags, an event or a callback.
        case MouseEntry::parent:
            ++depth;
            EXPECT_EQ(entry.tooltip_id, tooltip);
            [[fallthrough]];
        case MouseEntry::end_parent:
            EXPECT_EQ(entry.cursor, cursor::none);
            EXPECT_EQ(entry.click_flags, 0u);
            EXPECT_EQ(entry.event_id, 0u);
            EXPECT_EQ(entry.callback, nullptr);
            if (entry.entry == MouseEntry::end_parent) {
                --depth;
                // Checked at each close, because a list that closes too early and opens again
                // later could still end at depth 0.
                EXPECT_GE(depth, 0);
            }
            break;
        case MouseEntry::child:
            EXPECT_EQ(depth, 1) << "children sit in the gauge's parent";
            // Compares two truth values, so it holds when exactly one of them is set. A child with
            // neither an event nor a callback fails as well.
            EXPECT_NE(entry.event_id != 0, entry.callback != nullptr)
                << "a child has a key event or a callback, never both";
            EXPECT_TRUE(entry.click_flags == click::left_single ||
                        entry.click_flags == click::left_repeat);
            break;
        case MouseEntry::end_of_list:
            break;
        }
        // Bounds the walk, so that a list without its terminator fails here instead of being read
        // on through memory.
        ASSERT_LT(index, 200u) << "no end of list";
    }
    EXPECT_EQ(depth, 0);
    // The shortest valid list is a parent and its end_parent. Asserting it first also keeps the
    // index below from falling before the start of the list.
    ASSERT_GE(index, 2u);
    EXPECT_EQ(rect[index - 1].entry, MouseEntry::end_parent);
}

TEST_F(BenchTest, EveryHeaderDeclaresTheModuleDefaults) {
    for (const GaugeHeader* gauge : library.gauges()) {
        const GaugeHeader& header = *gauge;
        SCOPED_TRACE(header.name);
        EXPECT_EQ(header.version, 800u);
        EXPECT_EQ(header.default_width_mm, 100);
        EXPECT_EQ(header.default_height_mm, 0);
        EXPECT_EQ(header.reserved, 0u);
        EXPECT_EQ(header.user_data, 0u);
        ASSERT_NE(header.elements, nullptr);
        ASSERT_NE(header.elements[0], nullptr);
        EXPECT_EQ(header.elements[1], nullptr) << "the element list holds only the root";
        const Element& root = *header.elements[0];
        EXPECT_EQ(root.kind, ElementKind::static_image);
        EXPECT_EQ(root.position.x, 0);
        EXPECT_EQ(root.position.y, 0);
        EXPECT_EQ(root.image_flags, image_flags::background);
        // Starts anew for each gauge, so the element numbers in failure messages are relative to
        // the gauge named in the trace.
        int count = 0;
        check_tree(root, header, count);
        check_mouse_list(header);
    }
}

TEST_F(BenchTest, HeaderRoutinesReachOnlyTheirOwnGauge) {
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    std::size_t vsi = panel.add_gauge("KAVVSI");
    // Install hands the host's resource handle back unchanged, generate the
    // phase; the other operations carry nothing.
    const std::deque<OperationRecord> built = {
        {ListOperation::query, 0},
        {ListOperation::install, library.resource_handle()},
        {ListOperation::initialise, 0},
    };
    // A handle of 0 could not be told from the empty argument of the other operations, and the
    // install record would prove nothing.
    EXPECT_NE(library.resource_handle(), 0u);
    EXPECT_EQ(panel.gauge(airspeed).operations(), built);

    // Kills one gauge through its own header routine. The other gauge's killed flag and its list
    // of operations must stay as they were.
    panel.call_routine(vsi, ListOperation::kill);
    EXPECT_TRUE(panel.gauge(vsi).killed());
    EXPECT_FALSE(panel.gauge(airspeed).killed());
    EXPECT_EQ(panel.gauge(airspeed).operations(), built);

    // The generate arguments include 0xFFFFFFFF, so a phase that is narrowed or treated as signed
    // on its way through the module would show in the record.
    const OperationRecord routines[] = {
        {ListOperation::generate, 0},
        {ListOperation::generate, 7},
        {ListOperation::generate, 0xFFFFFFFF},
        {ListOperation::draw, 0},
        {ListOperation::install, library.resource_handle()},
    };
    for (const OperationRecord& routine : routines) {
        panel.call_routine(airspeed, routine.operation, routine.argument);
        EXPECT_EQ(panel.gauge(airspeed).operations().back(), routine);
    }
    // After all the calls to the other gauge, kill must still be the last operation recorded here.
    EXPECT_EQ(panel.gauge(vsi).operations().back(), (OperationRecord{ListOperation::kill, 0}));
}

TEST_F(BenchTest, GaugeWithoutControlsHasATooltipAndNoClickableRectangle) {
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    // Two points near opposite corners and one near the middle: each gives the gauge's tooltip
    // with no cursor, and clicking there sends no event.
    for (Point point : {Point{0, 0}, Point{235, 231}, Point{470, 469}}) {
        EXPECT_EQ(panel.mouse_at(airspeed, point), (MouseInfo{cursor::none, 0xAB02}));
        panel.click(airspeed, point);
    }
    EXPECT_TRUE(panel.events().empty());
}

} // namespace
} // namespace kav::bench
