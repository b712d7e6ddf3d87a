// Calibration sweeps of the real KAV.gau: kavbench sweep's CSV against every
// needle's calibration table as the records hold it, the bench's mapping
// sampled monotonic along it, the strip's pictures drawn where the module
// would draw the needle, and the command's faults.
#include "command_support.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/render/image.h"
#include "bench/sweep/sweep_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

using ::testing::HasSubstr;

// Holds one parsed line, its fields in the CSV's column order, because read_csv fills the struct
// positionally. The table direction stays text: a sample leaves it empty, and std::stod would
// throw on that, so it is converted only for rows.
struct CsvLine {
    std::size_t needle;
    double value;
    std::string table_direction; // empty for a sample
    double mapping_direction;
    std::string kind;
};

// A file that cannot be opened gives an empty header line and no data, so the header expectation
// fails here and the caller receives an empty vector instead of an error.
std::vector<CsvLine> read_csv(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "needle,value,table_direction,mapping_direction,kind");
    std::vector<CsvLine> lines;
    while (std::getline(file, line)) {
        std::vector<std::string> cells;
        std::stringstream cells_of(line);
        // Splitting on commas keeps an empty cell in the middle of a line: "1,50,,90,sample" gives
        // five cells, the third empty.
        for (std::string cell; std::getline(cells_of, cell, ',');) {
            cells.push_back(cell);
        }
        // Indexing up to cells[4] below needs exactly five cells, so any other line is reported
        // and skipped.
        if (cells.size() != 5) {
            ADD_FAILURE() << "a line of " << cells.size() << " cells: " << line;
            continue;
        }
        lines.push_back(
            {std::stoul(cells[0]), std::stod(cells[1]), cells[2], std::stod(cells[3]), cells[4]});
    }
    return lines;
}

// Appends to `indices` in step with the returned needles, so the caller must pass it empty for
// needles[n] and indices[n] to belong together. An index counts every element in the chain, not
// just needles, and is what the CSV's needle column holds. The pointers refer to the gauge's own
// records, which must outlive them.
std::vector<const NeedleElement*> calibrated_needles(const GaugeHeader& header,
                                                     std::vector<std::size_t>& indices) {
    std::vector<const NeedleElement*> needles;
    const std::vector<const Element*> chain = element_chain(header);
    for (std::size_t index = 0; index < chain.size(); ++index) {
        if (chain[index]->kind == ElementKind::needle) {
            // The cast is valid only after the kind check, and relies on a needle record beginning
            // with its Element.
            const auto* needle = reinterpret_cast<const NeedleElement*>(chain[index]);
            if (needle->calibration != nullptr) {
                needles.push_back(needle);
                indices.push_back(index);
            }
        }
    }
    return needles;
}

// One iterator runs through the whole CSV: for each needle in chain order it takes the calibration
// rows, then the samples, and must finish at the end of the file. A missing, extra or misplaced
// line therefore fails the test.
TEST(Sweeps, CsvHoldsEveryCalibrationRowAndAMappingMonotonicAlongTheTable) {
    TemporaryDirectory scratch;
    ModuleLibrary library(KAV_MODULE_PATH);
    std::size_t swept = 0;
    for (GaugeHeader* header : library.gauges()) {
        SCOPED_TRACE(header->name);
        const std::string name = header->name;
        std::vector<std::size_t> indices;
        const std::vector<const NeedleElement*> needles = calibrated_needles(*header, indices);
        // Without -o, the picture is GAUGE-sweep.svg where kavbench runs.
        const CommandResult result =
            run_command("cd " + scratch.path().string() + " && LSAN_OPTIONS=print_suppressions=0 " +
                        KAV_BENCH_PATH + " sweep " + name + " --csv " + name + ".csv 2>&1");
        if (needles.empty()) {
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.output, "kavbench: sweep: " + name +
                                         " has no calibrated needle: its needles turn by their "
                                         "values as drawn\n");
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.output;
        ++swept;
        EXPECT_THAT(result.output, HasSubstr("wrote " + name + "-sweep.svg: "));
        const std::filesystem::path picture = scratch.path() / (name + "-sweep.svg");
        std::ifstream svg(picture);
        // The buffer starts as zero bytes, so a missing or empty picture leaves nothing for the
        // "<svg" match to find.
        std::string opening(200, '\0');
        svg.read(opening.data(), opening.size());
        EXPECT_THAT(opening, HasSubstr("<svg"));

        const std::vector<CsvLine> lines = read_csv(scratch.path() / (name + ".csv"));
        auto line = lines.begin();
        for (std::size_t needle = 0; needle < needles.size(); ++needle) {
            SCOPED_TRACE("element " + std::to_string(indices[needle]));
            const NeedleElement& record = *needles[needle];
            const Point pivot = record.element.position;
            // Comparing the last row with the first gives the direction of the whole table, which
            // the sample check below needs.
            const bool rising =
                record.calibration[record.row_count - 1].value > record.calibration[0].value;
            double before = 0;
            for (uint32_t row = 0; row < record.row_count; ++row, ++line) {
                // Must be an ASSERT: with too few lines, the checks below would dereference the
                // end iterator.
                ASSERT_NE(line, lines.end());
                const CalibrationPoint& point = record.calibration[row];
                EXPECT_EQ(line->needle, indices[needle]);
                EXPECT_EQ(line->kind, "row");
                // The comparison is exact, so a row's value has to survive being written as text
                // and read back.
                EXPECT_EQ(line->value, point.value);
                const double table = std::stod(line->table_direction);
                // The row's own direction, unwrapped clockwise along the
                // table; the mapping puts the row's value there.
                EXPECT_NEAR(std::fmod(table, 360.0), direction_to(pivot, {point.x, point.y}), 1e-9);
                // Only the first row must lie within one turn. Directions of 350 and then 20
                // degrees are written as 350 and 380, so they keep increasing, while fmod brings
                // 380 back to 20.
                if (row == 0) {
                    EXPECT_LT(table, 360);
                } else {
                    EXPECT_GT(table, before);
                }
                EXPECT_NEAR(line->mapping_direction, table, 1e-9);
                before = table;
            }
            // Orders the end values for a falling table too: rows from 10 down to 0 give low 0 and
            // high 10. std::minmax returns references, which stay valid here because both
            // arguments are fields of the record.
            const auto [low, high] = std::minmax(record.calibration[0].value,
                                                 record.calibration[record.row_count - 1].value);
            std::size_t samples = 0;
            std::optional<CsvLine> previous;
            for (; line != lines.end() && line->needle == indices[needle] && line->kind != "row";
                 ++line, ++samples) {
                EXPECT_TRUE(line->table_direction.empty());
                // The end values themselves still count as samples; only values strictly outside
                // them are extrapolated.
                EXPECT_EQ(line->kind,
                          line->value < low || line->value > high ? "extrapolated" : "sample");
                if (previous) {
                    EXPECT_GT(line->value, previous->value);
                    // Turning clockwise as the value rises along a rising
                    // table, anticlockwise along a falling one.
                    EXPECT_EQ(line->mapping_direction > previous->mapping_direction, rising)
                        << line->value;
                }
                previous = *line;
            }
            // Extrapolated lines count towards the total as well.
            EXPECT_EQ(samples, std::size_t(sweep_samples));
        }
        EXPECT_EQ(line, lines.end());
    }
    // The airspeed, vertical speed and tachometer dials, the six engine dials
    // and the G meter.
    EXPECT_EQ(swept, 10u);
}

TEST(Sweeps, StripsDrawTheNeedleWhereTheModuleWouldAtEachRow) {
    ModuleLibrary library(KAV_MODULE_PATH);
    Renderer renderer(library);
    // The G meter's needles read their tokens at 624 a g: the strip maps the
    // rows' values itself, and draws them as the module does with the
    // tokens set to 624 times the value.
    const GaugeHeader& g_meter = library.find_gauge("KAVG");
    const Size size = check_gauge_bitmaps(g_meter, library.bitmaps());
    // Scales the gauge's longer side to the strip's picture size, so that both pictures can be
    // compared pixel by pixel.
    const double scale = strip_picture_size / std::max(size.width, size.height);
    for (const NeedleSweep& sweep : needle_sweeps(g_meter)) {
        SCOPED_TRACE("element " + std::to_string(sweep.element));
        const std::vector<StripFrame> strip = sweep_strip(library, renderer, g_meter, sweep);
        ASSERT_EQ(strip.size(), sweep.needle->row_count);
        for (const StripFrame& frame : strip) {
            SCOPED_TRACE(frame.value);
            // At 0 the factor of 624 makes no difference, so the module can draw that row from the
            // plain value. The row at 5 would need a token of 3120, so its frame comes from the
            // mapping.
            EXPECT_EQ(frame.source, frame.value == 0 ? StripSource::module : StripSource::mapping);
            // A new panel for each frame puts the needle in place on its first update; in a reused
            // one, a turn limit could leave it short of the row.
            Panel panel(library);
            const std::size_t gauge = panel.add_gauge("KAVG");
            set_start(panel.tokens(), {.state = StartState::cruise});
            // Set after set_start, so that the row's value stands whatever the start state wrote
            // to the tokens.
            panel.tokens().set(sweep.needle->variable.token, frame.value * 624);
            panel.open();
            panel.update();
            const Image drawn = renderer.render_gauge(panel.gauge(gauge), {}, scale);
            // The loops read both pictures at the same coordinates, so the sizes must match first.
            ASSERT_EQ(drawn.width(), frame.picture.width());
            ASSERT_EQ(drawn.height(), frame.picture.height());
            bool same = true;
            // Stops at the first differing pixel, giving one failure per frame.
            for (int32_t y = 0; y < drawn.height() && same; ++y) {
                for (int32_t x = 0; x < drawn.width() && same; ++x) {
                    same = drawn.pixel(x, y) == frame.picture.pixel(x, y);
                }
            }
            EXPECT_TRUE(same);
        }
    }
    // The airspeed needle reads its token unchanged: every row through the
    // module, the stop rows past the printed scale included.
    const GaugeHeader& airspeed = library.find_gauge("KAVAirspeed");
    for (const NeedleSweep& sweep : needle_sweeps(airspeed)) {
        for (const StripFrame& frame : sweep_strip(library, renderer, airspeed, sweep)) {
            EXPECT_EQ(frame.source, StripSource::module) << frame.value;
        }
    }
}

TEST(Sweeps, PicturesAreSvgOrPngAndFaultsAreOneLineLeavingNothing) {
    TemporaryDirectory scratch;
    // The upper-case extension checks that the picture format is chosen without regard to case.
    const std::filesystem::path png = scratch.path() / "rpm.PNG";
    CommandResult result = kavbench("sweep KAVRPM -o " + png.string());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "wrote " + png.string() +
                                 ": 1 needle, 2 rows (2 drawn through the module, 0 through the "
                                 "bench's mapping)\n");
    EXPECT_EQ(Image::read_png(png).width(), 1000);
    // The fault cases below expect an empty directory after each run, so this picture has to go
    // first.
    std::filesystem::remove(png);

    const std::string out = (scratch.path() / "out").string();
    struct Case {
        std::string arguments;
        std::string fault;
    };
    for (const Case& c : {
             Case{"sweep KAVNothing -o " + out + ".svg", "unknown gauge \"KAVNothing\""},
             Case{"sweep KAVTurn -o " + out + ".svg", "KAVTurn has no calibrated needle"},
             Case{"sweep KAVAirspeed -o " + out + ".gif", "is SVG (.svg) or PNG (.png)"},
             Case{"sweep KAVAirspeed -o " + out + "/missing/x.svg", "missing"},
             Case{"sweep KAVAirspeed -o " + out + ".svg --csv " + out + "/missing/x.csv",
                  "missing"},
         }) {
        SCOPED_TRACE(c.arguments);
        result = kavbench(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_THAT(result.output, HasSubstr(c.fault));
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    }
}

} // namespace
} // namespace kav::bench
