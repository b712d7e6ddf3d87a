// Every gauge's element chain as it declares it, through the real KAV.gau:
// each element's kind, place, bitmap, count, token and image flags in draw
// order, the failure binding only the attitude indicator carries, and the
// gauge's tooltip wherever no control covers it.
#include "bench_fixture.h"

#include <string>
#include <vector>

namespace kav::bench {
namespace {

// One expected element. The second icon of KAVSwitches, {324, 28} with bitmap 4373, count 2 and
// token 619, must sit at that place, hold two images and read variable 619.
struct ChainRow {
    ElementKind kind;
    Point position;
    // The string rows have -1 here; every other row has a positive number.
    int32_t bitmap;
    uint32_t count; // icon: images; string: characters; else 0
    // A 0 in a needle or icon row is still compared, so it says that the element declares token 0.
    // Only in slider, moving and sprite rows is it ignored.
    uint32_t token; // needle, icon: its variable; string: its first; else 0, not read
    // Compared with the element's entire flag field, so one extra flag fails the row.
    uint32_t image_flags;
};

// One gauge and all that is expected of it. The number of rows is checked as well as their
// contents, so an element added to a gauge needs a row at its place in the draw order.
struct DeclaredChain {
    const char* name;
    // Two gauges may share a tooltip, as KAVUHF and KAVComm1 do with 0xAA59, so it does not
    // identify a gauge.
    uint32_t tooltip;
    std::vector<Point> tooltip_points; // inside the gauge, on no control
    // Each list starts with the static background image at {0, 0}, so index 0 is the background in
    // every gauge here.
    std::vector<ChainRow> rows;
};

using enum ElementKind;
// Short names keep the table in columns. Each row uses exactly one of these flags, and this one
// appears only on the background rows.
constexpr uint32_t back = image_flags::background;
constexpr uint32_t over = image_flags::transparent;
// Used by the string rows of the radio gauges and by one icon of KAVRadioXpndr; the altimeter's
// string uses the transparent flag instead.
constexpr uint32_t window = image_flags::text_window;
constexpr uint32_t clipped = image_flags::clipped;
constexpr uint32_t filtered = image_flags::filtered;

// clang-format off
const std::vector<DeclaredChain> declared_chains = {
    {"KAVAltimeter",
     0xAB07,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4106, 0, 0, back},
      {string, {282, 210}, -1, 4, 75, over},
      {needle, {235, 235}, 4108, 0, 74, over},
      {needle, {235, 235}, 4112, 0, 74, over},
      {needle, {235, 235}, 4117, 0, 74, over}}},
    {"KAVEGTOAT",
     0xAA28,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4122, 0, 0, back},
      {needle, {373, 239}, 4133, 0, 341, filtered},
      {needle, {91, 239}, 4128, 0, 567, filtered}}},
    {"KAVAmpVolt",
     0xAA4B,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4138, 0, 0, back},
      {needle, {373, 239}, 4149, 0, 759, filtered},
      {needle, {91, 239}, 4144, 0, 760, filtered}}},
    {"KAVFuel",
     0xAB26,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4154, 0, 0, back},
      {needle, {373, 239}, 4165, 0, 297, filtered},
      {needle, {91, 239}, 4160, 0, 291, filtered}}},
    {"KAVFuelFlow",
     0xAB46,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4170, 0, 0, back},
      {needle, {237, 232}, 4181, 0, 391, filtered},
      {needle, {237, 232}, 4176, 0, 421, filtered}}},
    {"KAVFuelPressCHT",
     0xAB15,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4186, 0, 0, back},
      {needle, {373, 239}, 4197, 0, 415, filtered},
      {needle, {91, 239}, 4192, 0, 425, filtered}}},
    {"KAVOil",
     0xAB4E,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4202, 0, 0, back},
      {needle, {373, 239}, 4208, 0, 418, filtered},
      {needle, {91, 239}, 4213, 0, 416, filtered}}},
    {"KAVG",
     0xAA00,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4240, 0, 0, back},
      {needle, {235, 235}, 4246, 0, 605, over},
      {needle, {235, 235}, 4247, 0, 606, over},
      {needle, {235, 235}, 4245, 0, 351, over}}},
    {"KAVAttitude",
     0xAB0D,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4250, 0, 0, back},
      {sprite, {16, 16}, 4256, 0, 0, clipped},
      {sprite, {16, 16}, 4261, 0, 0, clipped},
      {moving, {0, 0}, 4263, 0, 0, over}}},
    {"KAVTurn",
     0xAB84,
     {{5, 5}, {200, 200}},
     {
      {static_image, {0, 0}, 4656, 0, 0, back},
      {moving, {106, 277}, 4657, 0, 0, filtered},
      {needle, {233, 230}, 4659, 0, 70, filtered}}},
    {"KAVSwitches",
     0xAB45,
     {{5, 5}},
     {
      {static_image, {0, 0}, 4352, 0, 0, back},
      {needle, {50, 84}, 4357, 0, 0, filtered},
      {needle, {134, 84}, 4362, 0, 0, filtered},
      {needle, {419, 84}, 4364, 0, 0, filtered},
      {icon, {170, 28}, 4368, 2, 10, over},
      {icon, {324, 28}, 4373, 2, 619, over},
      {icon, {484, 28}, 4378, 2, 14, over},
      {icon, {543, 28}, 4380, 2, 774, over},
      {icon, {602, 28}, 4384, 2, 740, over},
      {icon, {849, 28}, 4386, 2, 367, over},
      {icon, {253, 28}, 4388, 3, 11, over},
      {needle, {714, 89}, 4391, 0, 0, filtered},
      {icon, {988, 28}, 4469, 2, 0, over},
      {icon, {935, 28}, 4471, 2, 0, over}}},
    {"KAVRadioAudio",
     0xA127,
     {{5, 5}},
     {
      {static_image, {0, 0}, 4392, 0, 0, back},
      {icon, {357, 68}, 4401, 2, 0, over},
      {icon, {437, 68}, 4403, 2, 0, over},
      {icon, {517, 68}, 4405, 2, 0, over},
      {icon, {597, 68}, 4407, 2, 877, over},
      {icon, {677, 68}, 4409, 2, 878, over},
      {icon, {357, 150}, 4411, 2, 881, over},
      {icon, {437, 150}, 4413, 2, 879, over},
      {icon, {517, 150}, 4415, 2, 880, over},
      {icon, {597, 150}, 4417, 2, 0, over},
      {icon, {677, 150}, 4419, 2, 0, over},
      {icon, {769, 46}, 4421, 5, 0, over},
      {icon, {41, 41}, 4426, 2, 0, over},
      {icon, {41, 84}, 4428, 2, 0, over},
      {icon, {41, 128}, 4430, 2, 0, over}}},
    {"KAVRadioXpndr",
     0xA70A,
     {{5, 5}},
     {
      {static_image, {0, 0}, 4395, 0, 0, back},
      {icon, {218, 66}, 4440, 2, 0, window},
      {icon, {81, 105}, 4464, 5, 0, over},
      {string, {356, 41}, -1, 1, 38, window},
      {string, {512, 41}, -1, 1, 38, window},
      {string, {669, 41}, -1, 1, 38, window},
      {string, {825, 41}, -1, 1, 38, window}}},
    {"KAVFLAPSELECTOR",
     0xAB7D,
     {{5, 5}},
     {
      {static_image, {0, 0}, 8548, 0, 0, back},
      {icon, {0, 0}, 8544, 4, 0, over}}},
    {"KAVFLAPINDICATOR",
     0xAB24,
     {{5, 5}},
     {
      {static_image, {0, 0}, 8550, 0, 0, back},
      {slider, {44, 30}, 8549, 0, 0, over}}},
    {"KAVRadioNav2",
     0xA702,
     {{1, 1}, {5, 5}, {100, 5}},
     {
      {static_image, {0, 0}, 4393, 0, 0, back},
      {string, {490, 40}, -1, 6, 27, window},
      {string, {720, 40}, -1, 6, 873, window},
      {string, {30, 40}, -1, 6, 870, window},
      {string, {260, 40}, -1, 6, 871, window},
      {string, {482, 101}, -1, 11, 58, window},
      {string, {482, 101}, -1, 11, 871, window},
      {icon, {707, 46}, 4446, 2, 0, over},
      {string, {736, 40}, -1, 3, 54, window},
      {icon, {835, 188}, 4448, 2, 0, over},
      {string, {736, 40}, -1, 3, 59, window},
      {icon, {880, 44}, 4450, 2, 0, over},
      {icon, {880, 91}, 4452, 2, 0, over},
      {string, {736, 40}, -1, 5, 59, window},
      {icon, {893, 106}, 4454, 4, 0, over},
      {icon, {900, 49}, 4458, 2, 0, over}}},
    {"KAVRadioNav1",
     0xA700,
     {{1, 1}, {5, 5}, {100, 5}},
     {
      {static_image, {0, 0}, 4394, 0, 0, back},
      {string, {30, 28}, -1, 6, 24, window},
      {string, {360, 28}, -1, 6, 872, window}}},
    {"KAVUHF",
     0xAA59,
     {{1, 1}, {5, 5}, {100, 5}},
     {
      {static_image, {0, 0}, 4608, 0, 0, back},
      {string, {69, 82}, -1, 4, 23, window},
      {string, {69, 200}, -1, 6, 617, window},
      {string, {330, 165}, -1, 4, 23, window},
      {string, {330, 120}, -1, 4, 23, window},
      {string, {330, 75}, -1, 4, 23, window}}},
    {"KAVComm1",
     0xAA59,
     {{1, 1}, {5, 5}, {100, 5}},
     {
      {static_image, {0, 0}, 4616, 0, 0, back},
      {string, {69, 182}, -1, 6, 23, window}}},
};
// clang-format on

void expect_failure_binding(const Element& element, bool bound) {
    // Any table at all would fail here, even one that holds only its closing row.
    if (!bound) {
        EXPECT_EQ(element.failures, nullptr);
        return;
    }
    // The rows below are read through this pointer, so null has to end the function. It ends only
    // this helper: the caller goes on with the element's other checks.
    ASSERT_NE(element.failures, nullptr);
    // The binding is one row with key 8 and action 0, and then a row whose key is 0 closes the
    // table. Only the key of that closing row is compared.
    EXPECT_EQ(element.failures[0].key, 8u);
    EXPECT_EQ(element.failures[0].action, 0u);
    EXPECT_EQ(element.failures[1].key, 0u);
}

// All gauges are added to the one panel and stay there, so each is addressed by the index it got
// when it was added and not by its row in the table.
TEST_F(BenchTest, GaugesDeclareTheirChainsInDrawOrderWithTheirTooltips) {
    for (const DeclaredChain& chain : declared_chains) {
        SCOPED_TRACE(chain.name);
        const std::size_t gauge = panel.add_gauge(chain.name);
        // The inner loop uses one index for both the declared rows and the gauge's elements, so a
        // different length ends the test, and the gauges after this one are not looked at.
        ASSERT_EQ(results(gauge).size(), chain.rows.size());
        // Converted to a string so that the text is compared and not two addresses. For
        // KAVAttitude each of the four elements must carry the binding, the background included.
        const bool failure_bound = std::string(chain.name) == "KAVAttitude";
        for (std::size_t index = 0; index < chain.rows.size(); ++index) {
            SCOPED_TRACE("element " + std::to_string(index));
            const ChainRow& row = chain.rows[index];
            const Element& element = panel.gauge(gauge).element(index);
            // Kind, position and bitmap are shared by all elements, so they are checked through
            // the plain Element before the record is read as its own kind.
            expect_placed(element, row.kind, row.position, row.bitmap);
            EXPECT_EQ(element.image_flags, row.image_flags);
            expect_failure_binding(element, failure_bound);
            // The fields that only some kinds have are reached through the variant. It holds one
            // kind at a time, so at most one branch below runs; static images, sliders, moving
            // elements and sprites match none and get only the shared checks.
            const ElementRecord& record = panel.gauge(gauge).record(index);
            if (const auto* icon = std::get_if<IconElement>(&record)) {
                EXPECT_EQ(icon->icon_count, row.count);
                EXPECT_EQ(icon->variable.token, row.token);
                // Required of every icon, also where the declared token is 0.
                EXPECT_NE(icon->callback, nullptr);
            } else if (const auto* string = std::get_if<StringElement>(&record)) {
                EXPECT_EQ(string->char_count, row.count);
                // A string can declare several variables, but only the first is compared here.
                EXPECT_EQ(string->variables[0].token, row.token);
            } else if (const auto* needle = std::get_if<NeedleElement>(&record)) {
                EXPECT_EQ(needle->variable.token, row.token);
            }
        }
        for (Point point : chain.tooltip_points) {
            // The cursor matters as much as the tooltip. Over a click area of the flap selector
            // the answer is the same tooltip with a hand cursor, so the expected none is what
            // shows that the point lies on no control.
            EXPECT_EQ(panel.mouse_at(gauge, point), (MouseInfo{cursor::none, chain.tooltip}))
                << "at " << point.x << "," << point.y;
        }
    }
}

} // namespace
} // namespace kav::bench
