// Layout files changed as the editor changes them, against the real KAV.gau's
// gauge sizes (KAVAirspeed 471 x 470, HSI 400 x 374): what is kept of the
// file's own text, and that the text written parses back to the gauges the
// editor placed.
#include "command_support.h"

#include "bench/host/error.h"
#include "bench/host/layout_editing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

// Gives the tests one way to check an edit: edit() writes the layout, parses the result again and
// compares it with what was asked, then returns the text so that a test can also compare it
// character by character.
class LayoutEditing : public ::testing::Test {
  protected:
    PanelLayout parse(const std::string& text) const {
        // Gauges may reach past the panel here: one test puts a gauge 470 high at y 400 on a panel
        // 800 high, to 870, and it has to come back from the parse.
        return parse_panel_layout(text, "my.panel", sizes, OffPanel::kept);
    }

    // The text `original` becomes, checked to parse back to exactly the
    // gauges placed, each on the line the result names.
    std::string edit(const std::string& original, const EditedLayout& edited) const {
        // An empty `original` stands for a file not yet written and has no panel line to parse, so
        // an empty layout goes in its place.
        const EditedText result = edited_layout_text(
            original, original.empty() ? PanelLayout{} : parse(original), edited, sizes);
        const PanelLayout back = parse(result.text);
        EXPECT_EQ(back.width, edited.width);
        EXPECT_EQ(back.height, edited.height);
        EXPECT_EQ(back.background, edited.background);
        EXPECT_EQ(back.gauges.size(), edited.gauges.size()) << result.text;
        EXPECT_EQ(result.lines.size(), edited.gauges.size());
        // A wrong count is reported above without ending the test, so the loop stops at the
        // shorter list.
        for (std::size_t index = 0; index < std::min(back.gauges.size(), edited.gauges.size());
             ++index) {
            const LayoutGauge& gauge = back.gauges[index];
            const EditedGauge& wanted = edited.gauges[index];
            EXPECT_EQ(gauge.name, wanted.name) << index;
            EXPECT_EQ(gauge.x, wanted.x) << index;
            EXPECT_EQ(gauge.y, wanted.y) << index;
            EXPECT_EQ(gauge.width, wanted.width) << index;
            EXPECT_EQ(gauge.height, wanted.height) << index;
            // Ties the two results together: the line reported for a gauge is the one the parser
            // finds it on in the new text.
            EXPECT_EQ(gauge.line, result.lines.at(index)) << index;
        }
        return result.text;
    }

    // Declared before `sizes`, which is made from it: members are initialized in the order they
    // are declared.
    ModuleLibrary library{KAV_MODULE_PATH};
    std::map<std::string, Size> sizes = gauge_sizes(library);
};

TEST_F(LayoutEditing, KeepsEveryLineAnEditLeavesAndEachGaugesColumns) {
    const std::string original = "# engines, aligned\n"
                                 "panel 2007 1153 #2B2F33\n"
                                 "\n"
                                 "gauge KAVEGTOAT           30   30  197  197\n"
                                 "# the ammeter\n"
                                 "gauge KAVAmpVolt         247   30  197  197\n"
                                 "gauge KAVFuel             30  247  197  197\n";
    // Every edit below starts from `original` again, while the changes gather in `edited`; the
    // second and third expected texts therefore hold all changes so far.
    EditedLayout edited = edited_layout(parse(original));
    EXPECT_EQ(edit(original, edited), original) << "nothing changed, nothing written otherwise";
    edited.gauges[1].x = 1247;
    edited.gauges[1].y = 5;
    // The columns are aligned on the right: 1247 takes one of the spaces before 247, and 5 is
    // padded to the width of 30, so the sizes after them do not move.
    EXPECT_EQ(edit(original, edited), "# engines, aligned\n"
                                      "panel 2007 1153 #2B2F33\n"
                                      "\n"
                                      "gauge KAVEGTOAT           30   30  197  197\n"
                                      "# the ammeter\n"
                                      "gauge KAVAmpVolt        1247    5  197  197\n"
                                      "gauge KAVFuel             30  247  197  197\n");
    // Removed, and another added after the gauge before it, laid out alike;
    // the panel wider.
    edited.gauges.erase(edited.gauges.begin() + 2);
    // Removing KAVFuel first keeps its index at 2; the insertion then moves KAVAmpVolt there. The
    // new gauge lands right after KAVEGTOAT, above the ammeter's comment, which stays with its
    // gauge. Its height is left out, as 235 * 470 / 471 = 234.5 rounds to the 235 asked for.
    edited.gauges.insert(edited.gauges.begin() + 1,
                         {.name = "KAVAirspeed", .x = 400, .y = 600, .width = 235, .height = 235});
    edited.width = 2500;
    EXPECT_EQ(edit(original, edited), "# engines, aligned\n"
                                      "panel 2500 1153 #2B2F33\n"
                                      "\n"
                                      "gauge KAVEGTOAT           30   30  197  197\n"
                                      "gauge KAVAirspeed        400  600  235\n"
                                      "# the ammeter\n"
                                      "gauge KAVAmpVolt        1247    5  197  197\n");
}

TEST_F(LayoutEditing, WritesEachSizeInTheLinesOwnWayWhileItGivesTheSize) {
    struct Case {
        const char* line;
        int32_t x, width, height;
        const char* written;
    };
    // HSI is 400 x 374 by itself. A line without a size gets one only when the gauge no longer has
    // that size, and a height only when it does not follow from the width: 200 * 374 / 400 = 187
    // does, 100 does not. A line that gives a width goes on giving it, even at 400. A scale stays
    // while it still fits, 0.5 for 200 x 187, and otherwise gives way to no size or a width.
    const Case cases[] = {
        {"gauge HSI 10 20", 30, 400, 374, "gauge HSI 30 20"},
        {"gauge HSI 10 20", 30, 200, 187, "gauge HSI 30 20 200"},     // in proportion
        {"gauge HSI 10 20", 30, 200, 100, "gauge HSI 30 20 200 100"}, // not
        {"gauge HSI 10 20 200", 15, 200, 187, "gauge HSI 15 20 200"},
        {"gauge HSI 10 20 200", 15, 300, 281, "gauge HSI 15 20 300"}, // 280.5 rounded
        {"gauge HSI 10 20 200", 15, 400, 374, "gauge HSI 15 20 400"},
        {"gauge HSI 10 20 200", 15, 300, 100, "gauge HSI 15 20 300 100"},
        {"gauge HSI 10 20 scale 0.5", 40, 200, 187, "gauge HSI 40 20 scale 0.5"},
        {"gauge HSI 10 20 scale 0.5", 40, 400, 374, "gauge HSI 40 20"},
        {"gauge HSI 10 20 scale 0.5", 40, 300, 281, "gauge HSI 40 20 300"},
        {"gauge HSI 10 20 400 374", 11, 400, 374, "gauge HSI 11 20 400 374"}, // the designer's
        {"\tgauge\tHSI\t10\t20", 12, 400, 374, "\tgauge\tHSI\t12\t20"},
        {"  gauge HSI   10 20", 9, 400, 374, "  gauge HSI    9 20"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line);
        // The panel line is the same throughout, so a difference in the text comes from the
        // gauge's line. y is left at 20 in every case.
        const std::string original = "panel 1000 800 #101010\n" + std::string(test.line) + "\n";
        EditedLayout edited = edited_layout(parse(original));
        edited.gauges[0].x = test.x;
        edited.gauges[0].width = test.width;
        edited.gauges[0].height = test.height;
        EXPECT_EQ(edit(original, edited),
                  "panel 1000 800 #101010\n" + std::string(test.written) + "\n");
    }
}

// The last line of `original` has no line break while the others end in CRLF, so both the kind of
// line ending and its absence at the end are checked.
TEST_F(LayoutEditing, PlacesNewGaugesBesideTheirNeighboursAndKeepsTheFilesLineEndings) {
    // Before the first gauge kept; at the end when none is kept; no final
    // line break where the file had none; CRLF kept.
    const std::string original = "panel 1000 800 #101010\r\n# two\r\ngauge HSI 10 20\r\n"
                                 "gauge HSI 500 20";
    EditedLayout edited = edited_layout(parse(original));
    // The new gauge goes directly above the first gauge kept, below the comment "# two", and is
    // written without a size because 471 x 470 is its own.
    edited.gauges.insert(edited.gauges.begin(),
                         {.name = "KAVAirspeed", .x = 0, .y = 400, .width = 471, .height = 470});
    EXPECT_EQ(edit(original, edited), "panel 1000 800 #101010\r\n# two\r\ngauge KAVAirspeed 0 "
                                      "400\r\ngauge HSI 10 20\r\ngauge HSI 500 20");
    // Only the new gauge is left, so no kept line shows where it belongs and it is written at the
    // end. That end had no line break, and the result has none either.
    edited.gauges.erase(edited.gauges.begin() + 1, edited.gauges.end());
    edited.background = 0x2B2F33;
    EXPECT_EQ(edit(original, edited), "panel 1000 800 #2B2F33\r\n# two\r\ngauge KAVAirspeed 0 400");
    // A file not yet written gets a heading.
    const EditedLayout fresh{
        .width = 1280,
        .height = 800,
        .background = 0x2B2F33,
        .gauges = {{.name = "HSI", .x = 10, .y = 10, .width = 200, .height = 187},
                   {.name = "KAVAirspeed", .x = 300, .y = 10, .width = 471, .height = 470}}};
    // 200 x 187 is in proportion for HSI, so its width is enough; KAVAirspeed at its own size
    // needs neither number.
    EXPECT_EQ(edit("", fresh), "# A panel layout, arranged in kavbench serve --edit\n"
                               "panel 1280 800 #2B2F33\n"
                               "gauge HSI 10 10 200\n"
                               "gauge KAVAirspeed 300 10\n");
}

TEST_F(LayoutEditing, RefusesGaugesNamingLinesThatAreNotTheirs) {
    const std::string original = "panel 1000 800 #101010\ngauge HSI 10 20\ngauge HSI 500 20\n";
    const PanelLayout parsed = parse(original);
    struct Case {
        std::vector<EditedGauge> gauges;
        const char* fault;
    };
    const Case cases[] = {
        {{{.name = "HSI", .x = 0, .y = 0, .width = 400, .height = 374, .line = 1}},
         "line 1 of my.panel places no gauge HSI"},
        {{{.name = "KAVAirspeed", .x = 0, .y = 0, .width = 471, .height = 470, .line = 2}},
         "line 2 of my.panel places no gauge KAVAirspeed"},
        {{{.name = "HSI", .x = 0, .y = 0, .width = 400, .height = 374, .line = 2},
          {.name = "HSI", .x = 0, .y = 0, .width = 400, .height = 374, .line = 2}},
         "line 2 of my.panel is named by two gauges"},
        {{{.name = "HSI", .x = 0, .y = 0, .width = 400, .height = 374, .line = 3},
          {.name = "HSI", .x = 0, .y = 0, .width = 400, .height = 374, .line = 2}},
         "the gauges of lines 3 and 2 of my.panel are placed out of the file's order"},
        {{{.name = "KAVNothing", .x = 0, .y = 0, .width = 4, .height = 4}},
         "unknown gauge \"KAVNothing\""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.fault);
        const EditedLayout edited{
            .width = 1000, .height = 800, .background = 0x101010, .gauges = test.gauges};
        try {
            edited_layout_text(original, parsed, edited, sizes);
            // Reached only when nothing was thrown. A BenchError must carry the expected words;
            // any other exception passes the handler and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const BenchError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.fault));
        }
    }
}

} // namespace
} // namespace kav::bench
