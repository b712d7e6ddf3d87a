// The references in docs/reference/ are what kavbench prints of the tables it
// holds, each made by one command; a reference that is not what its command
// prints now fails, naming the command that refreshes it. After a deliberate
// change, refresh them all with
//   KAV_UPDATE_REFERENCES=1 build/default/tests/reference_test
#include "command_support.h"

#include "bench/host/input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kav::bench {
namespace {

struct Reference {
    const char* file;      // under the source tree
    const char* arguments; // kavbench's, which print it
};

void PrintTo(const Reference& reference, std::ostream* out) {
    *out << reference.file;
}

const Reference references[] = {
    {"docs/reference/commands.md", "help --markdown"},
    {"docs/reference/scenario.md", "help scenario --markdown"},
    {"docs/reference/tokens.md", "tokens --markdown"},
};

// The first line, counted from 1, where two texts differ.
std::size_t first_differing_line(const std::string& one, const std::string& other) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < std::min(one.size(), other.size()) && one[at] == other[at];
         ++at) {
        line += one[at] == '\n' ? 1 : 0;
    }
    return line;
}

class ReferenceTest : public testing::TestWithParam<Reference> {};

TEST_P(ReferenceTest, IsWhatItsCommandPrints) {
    const Reference& reference = GetParam();
    const std::filesystem::path path = std::filesystem::path(KAV_SOURCE_DIR) / reference.file;
    const CommandResult printed =
        run_command(quoted(KAV_BENCH_PATH) + " " + reference.arguments + " 2>/dev/null");
    ASSERT_EQ(printed.status, 0) << "kavbench " << reference.arguments << " failed";
    const char* update = std::getenv("KAV_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << printed.output;
    }
    const std::string committed =
        std::filesystem::exists(path) ? read_input_file(path, InputLimits{}.max_bytes) : "";
    EXPECT_TRUE(committed == printed.output)
        << reference.file << " is not what `kavbench " << reference.arguments
        << "` prints now (from line " << first_differing_line(committed, printed.output)
        << "): refresh it with `build/default/kavbench " << reference.arguments << " > "
        << reference.file << "`, or every reference with "
        << "`KAV_UPDATE_REFERENCES=1 build/default/tests/reference_test`";
}

INSTANTIATE_TEST_SUITE_P(Docs, ReferenceTest, testing::ValuesIn(references),
                         [](const testing::TestParamInfo<Reference>& info) {
                             return std::filesystem::path(info.param.file).stem().string();
                         });

} // namespace
} // namespace kav::bench
