// The examples of a Markdown document, run as a reader would run them. Every
// fenced block says what it is by its info string, its language and then
// words: `sh` commands, `console` commands with their output shown, `json
// scenario`, `text layout`, `output`, `file=NAME`, `console server`,
// `console fails`, `skip` and `text`, as README.md's Development section
// gives them. A block of any other language, or of none, is a fault, so
// that no example goes unchecked by mistake.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kav::bench {

// A fenced block: its info string split into words, and its lines.
struct FencedBlock {
    int line = 0; // of the opening fence, from 1
    std::string language{};
    std::vector<std::string> words{}; // after the language
    std::vector<std::string> lines{}; // the text, the fence's indentation taken off

    bool has(const std::string& word) const;
    // The NAME of a word file=NAME, or "".
    std::string file_name() const;
};

// The fenced blocks of a Markdown text, in order.
std::vector<FencedBlock> fenced_blocks(const std::string& markdown);

// Whether `output` is what `shown` shows (`...` lines and `...` within a
// line as above). When it is not, `first_unmatched` is the index of the first
// shown line that no reading of the output reaches.
bool output_matches(const std::vector<std::string>& shown, const std::string& output,
                    std::size_t* first_unmatched = nullptr);

struct ExampleSettings {
    std::filesystem::path programs; // the folder of kavbench, put first on PATH
    std::filesystem::path docs;     // copied into the document's folder
    std::chrono::seconds command_limit{120};
};

// Runs every example of `markdown` (named `name` in faults) in a scratch
// folder of its own; returns each fault as "NAME:LINE: FAULT", none when all
// ran as shown.
std::vector<std::string> run_examples(const std::string& markdown, const std::string& name,
                                      const ExampleSettings& settings);

} // namespace kav::bench
