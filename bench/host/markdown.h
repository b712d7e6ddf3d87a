// The references the bench prints of what it holds (its commands, tokens and
// scenario keys) as GitHub's Markdown shows them: plain text escaped, code
// spans and tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// `text` as plain text: the characters Markdown would read as markup
// escaped, line breaks as spaces.
std::string markdown_text(std::string_view text);

// `text` as a code span, fenced by one more backtick than its longest run.
std::string markdown_code(std::string_view text);

// A table of `headings` and `rows` (cells in Markdown, a row as many as
// the headings): every bar in a cell escaped, so that a code span may hold one.
std::string markdown_table(const std::vector<std::string>& headings,
                           const std::vector<std::vector<std::string>>& rows);

} // namespace kav::bench
