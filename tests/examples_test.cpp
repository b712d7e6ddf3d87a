// Every example in README.md and docs/ runs as shown: each fenced block says
// what it is (tests/markdown_examples.h), and a command that fails or prints
// other than its output shown fails the test, naming the file and the line.
#include "markdown_examples.h"

#include "bench/host/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kav::bench {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Runs the documentation as a test, and then tests the runner itself. The documents are listed
// from the source tree, each becomes one test case, and run_examples returns a list of faults that
// must be empty. The later tests feed the same runner small made-up documents, some with a known
// fault and one that must pass, and check its two helpers, output_matches and fenced_blocks, on
// their own. The tree's path is built in, so the tests find it from whatever folder they are
// started in.
const std::filesystem::path source = KAV_SOURCE_DIR;

// The examples call kavbench by its bare name, so the runner is given the folder that holds the
// program, not the program's own path.
ExampleSettings settings() {
    return {.programs = std::filesystem::path(KAV_BENCH_PATH).parent_path(),
            .docs = source / "docs"};
}

// README.md and every Markdown file under docs/, as paths in the source tree.
std::vector<std::string> documents() {
    std::vector<std::string> names{"README.md"};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "docs")) {
        if (entry.path().extension() == ".md") {
            // The path relative to the source tree serves twice: joined to source it opens the
            // file, and alone it names the document in a fault.
            names.push_back(std::filesystem::relative(entry.path(), source).string());
        }
    }
    // A directory is walked in no specified order, so the names are sorted to keep the list of
    // tests stable; starting at begin() + 1 leaves README.md first.
    std::sort(names.begin() + 1, names.end());
    return names;
}

// Puts one fault on each line, so that a failing test shows them all at once.
std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) {
        text += fault + "\n";
    }
    return text;
}

class DocumentExamples : public testing::TestWithParam<std::string> {};

TEST_P(DocumentExamples, RunAsShown) {
    const std::vector<std::string> faults = run_examples(
        read_input_file(source / GetParam(), InputLimits{}.max_bytes), GetParam(), settings());
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// GoogleTest allows only letters, digits and underscores in these names, so docs/a-b.md becomes
// docs_a_b_md. The names must also be unique: two documents whose paths differ only in such
// characters would clash.
INSTANTIATE_TEST_SUITE_P(Docs, DocumentExamples, testing::ValuesIn(documents()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace_if(
                                 name, [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// The run finds what a reader would trip over, each at its line.
TEST(MarkdownExamples, FaultsNameTheDocumentAndTheLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"```sh\nkavbench lisst\n```\n", "doc.md:2: `kavbench lisst`: it exited with status 2"},
        {"```console\n$ kavbench list\nKAVAirspeed\nKAVAltimeter\n```\n",
         "doc.md:2: the output shown differs: `kavbench list` printed more than the output shown"},
        {"\n```console\n$ kavbench list\nKAVAltimeter\n...\n```\n",
         "doc.md:3: the output shown differs: `kavbench list` printed nothing the output shown has "
         "from its line 4 on (\"KAVAltimeter\")"},
        {"```json scenario\n{\"gauges\": [\"KAVNone\"], \"steps\": []}\n```\n",
         "doc.md:1: `kavbench run example-1.json`: it exited with status 2"},
        {"```text layout\npanel 10 10 #000000\ngauge KAVAirspeed 0 0\n```\n",
         "doc.md:1: `kavbench render --panel example-1.panel -o example-1.panel.png`: it exited "
         "with status 2"},
        {"```console fails\n$ kavbench list\n```\n",
         "doc.md:2: `kavbench list`: it exited with 0 where it should fail"},
        {"```\nkavbench list\n```\n", "doc.md:1: a block of no language that says neither"},
        {"```json\n{}\n```\n", "doc.md:1: a block of language json that says neither"},
        {"```sh\nkavbench list\n```\n```text output\n...\nHSI\nKAVAirspeed\n```\n",
         "doc.md:4: the output shown differs: `kavbench list` printed nothing the output shown "
         "has from its line 7 on (\"KAVAirspeed\")"},
    };
    for (const auto& [markdown, fault] : cases) {
        const std::vector<std::string> faults = run_examples(markdown, "doc.md", settings());
        // Stops the test here unless there is exactly one fault, since front() on an empty list is
        // undefined.
        ASSERT_EQ(faults.size(), 1u) << markdown << joined(faults);
        // Only the beginning is compared, so a fault may go on with further detail.
        EXPECT_THAT(faults.front(), StartsWith(fault)) << markdown;
    }
}

TEST(MarkdownExamples, ExamplesShownAsTheyRunPass) {
    // The blocks depend on their order: climb.json plays the climb.csv written before it, the
    // console block runs climb.json, and the last block needs the server started just above to be
    // still running. The skipped block holds a command that would fail if it ran, which shows that
    // it does not.
    const std::string markdown = R"(Some prose.

```csv file=climb.csv
time,airspeed
0,100
1,110
```

```json scenario file=climb.json
{"gauges": ["KAVAirspeed"], "steps": [{"play": "climb.csv"}, {"dump": "climbed"}]}
```

```console
$ kavbench list | head -2
KAVAirspeed
...
$ kavbench run climb.json \
    | grep '"label"'
      "label": "climbed",
$ kavbench readout
...
```

```sh skip
kavbench lisst    # never run
```

```text
shown only
```

```console server
$ kavbench serve --port 8080
...
http://127.0.0.1:8080/
```

```sh
curl -sf http://127.0.0.1:8080/api/state > state.json
```
)";
    const std::vector<std::string> faults = run_examples(markdown, "doc.md", settings());
    EXPECT_THAT(faults, IsEmpty()) << joined(faults);
}

TEST(MarkdownExamples, OutputsMatchLineByLineWithElisions) {
    // Blanks at line ends and an empty line at the end do not count. A line of just "..." stands
    // for any number of lines, even none, as "a", "...", "c" against a and c shows; inside a line
    // it stands for a run of characters, so "x...z" fits xyyz but not xyy. Without it, extra
    // output is a mismatch.
    const struct {
        std::vector<std::string> shown;
        std::string output;
        bool matches;
    } cases[] = {
        {{"a", "b"}, "a\nb\n", true},
        {{"a", "b  "}, "a  \nb\n\n", true},
        {{"a"}, "a\nb\n", false},
        {{"...", "b"}, "a\nb\n", true},
        {{"a", "...", "c"}, "a\nc\n", true},
        {{"a", "   ...", "d"}, "a\nb\nc\nd\n", true},
        {{"x...z"}, "xyyz\n", true},
        {{"x...z"}, "xyy\n", false},
        {{"http://127.0.0.1:.../"}, "http://127.0.0.1:41155/\n", true},
        {{"a", "c"}, "a\nb\nc\n", false},
    };
    for (const auto& [shown, output, matches] : cases) {
        EXPECT_EQ(output_matches(shown, output), matches) << output;
    }
}

// Lines count from 1 and a block's line is that of its opening fence, 2 and 6 here. The fence's
// own indent of two is taken off the content, so "   y" keeps one space.
TEST(MarkdownExamples, BlocksKeepTheirLinesAndWords) {
    const std::vector<FencedBlock> blocks =
        fenced_blocks("text\n```json scenario file=a.json\n{}\n```\n\n  ~~~~\n  x\n   y\n  ~~~~\n");
    // Must hold before the blocks are indexed below.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].line, 2);
    EXPECT_EQ(blocks[0].language, "json");
    EXPECT_THAT(blocks[0].words, ElementsAre("scenario", "file=a.json"));
    EXPECT_EQ(blocks[0].file_name(), "a.json");
    EXPECT_THAT(blocks[0].lines, ElementsAre("{}"));
    EXPECT_EQ(blocks[1].line, 6);
    EXPECT_EQ(blocks[1].language, "");
    EXPECT_THAT(blocks[1].lines, ElementsAre("x", " y"));
}

} // namespace
} // namespace kav::bench
