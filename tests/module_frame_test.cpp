// The module's exported records, gauge table and header routines, and the
// declarations every gauge shares, as a host sees them.
#include "bench_fixture.h"
#include "command_support.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <set>
#include <string>

namespace kav::bench {
namespace {

using ::testing::ElementsAre;

// The module's gauges, in its table order.
constexpr std::array<const char*, 28> table_order = {
    "KAVAirspeed",
    "KAVAltimeter",
    "KAVEGTOAT",
    "KAVAmpVolt",
    "KAVFuel",
    "KAVFuelFlow",
    "KAVFuelPressCHT",
    "KAVOil",
    "KAVRPM",
    "KAVVSI",
    "KAVG",
    "KAVRadioNav2",
    "KAVAttitude",
    "KAVSwitches",
    "KAVRadioAudio",
    "KAVRadioNav1",
    "KAVRadioXpndr",
    "KAVUHF",
    "KAVComm1",
    "KAVGPS",
    "KAVGPSNAV",
    "KAVDME",
    "KAVCOMPANNUNC",
    "KAVTurn",
    "KAVOBS",
    "KAVFLAPSELECTOR",
    "KAVFLAPINDICATOR",
    "HSI",
};

TEST(ModuleExports, ExactlyLinkageAndImportTable) {
    std::string listing =
        run_command(std::string("nm -D --defined-only --format=just-symbols ") + KAV_MODULE_PATH)
            .output;
    std::set<std::string> symbols;
    std::size_t start = 0;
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
    auto* imports = static_cast<ImportEntry*>(
        dlsym(dlopen(KAV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), "ImportTable"));
    ASSERT_NE(imports, nullptr);
    EXPECT_EQ(imports[0].id, 0x0Fu);
    EXPECT_NE(imports[0].services, nullptr);
    EXPECT_EQ(imports[1].id, 0u);
    dlclose(dlopen(KAV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD)); // the extra reference taken above
}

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
    void* still_loaded = dlopen(KAV_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still_loaded, nullptr) << "module state would outlive its library";
    if (still_loaded != nullptr) {
        dlclose(still_loaded);
    }
}

TEST_F(BenchTest, GaugeTableFollowsTheModuleOrderAndEndsWithNull) {
    std::vector<std::string> names = library.gauge_names();
    ASSERT_FALSE(names.empty());
    // Every name stands exactly as listed, in table order.
    auto next = table_order.begin();
    for (const std::string& name : names) {
        next = std::find(next, table_order.end(), name);
        ASSERT_NE(next, table_order.end()) << name << " is out of order or misspelt";
        ++next;
    }
    EXPECT_EQ(library.linkage().gauge_table[names.size()], nullptr);
}

// Walks a gauge's element tree, checking every element on the way.
void check_tree(const Element& element, const GaugeHeader& header, int& count) {
    ++count;
    EXPECT_EQ(element.gauge, &header) << "element " << count << " names another gauge";
    EXPECT_EQ(element.special_flags, 0u);
    EXPECT_EQ(element.reserved, 0u);
    if (element.kind == ElementKind::string) {
        EXPECT_EQ(element.bitmap_id, -1);
    }
    if (element.children != nullptr) {
        ASSERT_NE(element.children[0], nullptr);
        EXPECT_EQ(element.children[1], nullptr) << "a child list holds one element";
        check_tree(*element.children[0], header, count);
    }
}

void check_mouse_list(const GaugeHeader& header) {
    const MouseRect* rect = header.mouse_rects;
    ASSERT_NE(rect, nullptr);
    ASSERT_EQ(rect[0].entry, MouseEntry::parent);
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
                EXPECT_GE(depth, 0);
            }
            break;
        case MouseEntry::child:
            EXPECT_EQ(depth, 1) << "children sit in the gauge's parent";
            EXPECT_NE(entry.event_id != 0, entry.callback != nullptr)
                << "a child has a key event or a callback, never both";
            EXPECT_TRUE(entry.click_flags == click::left_single ||
                        entry.click_flags == click::left_repeat);
            break;
        case MouseEntry::end_of_list:
            break;
        }
        ASSERT_LT(index, 200u) << "no end of list";
    }
    EXPECT_EQ(depth, 0);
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
    EXPECT_NE(library.resource_handle(), 0u);
    EXPECT_EQ(panel.gauge(airspeed).operations(), built);

    panel.call_routine(vsi, ListOperation::kill);
    EXPECT_TRUE(panel.gauge(vsi).killed());
    EXPECT_FALSE(panel.gauge(airspeed).killed());
    EXPECT_EQ(panel.gauge(airspeed).operations(), built);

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
    EXPECT_EQ(panel.gauge(vsi).operations().back(), (OperationRecord{ListOperation::kill, 0}));
}

TEST_F(BenchTest, GaugeWithoutControlsHasATooltipAndNoClickableRectangle) {
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    for (Point point : {Point{0, 0}, Point{235, 231}, Point{470, 469}}) {
        EXPECT_EQ(panel.mouse_at(airspeed, point), (MouseInfo{cursor::none, 0xAB02}));
        panel.click(airspeed, point);
    }
    EXPECT_TRUE(panel.events().empty());
}

} // namespace
} // namespace kav::bench
