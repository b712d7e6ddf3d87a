/*
 * Turns plain strings into pieces of Markdown: escaped text, code spans and tables. Cells are
 * meant to be made with markdown_text or markdown_code first; markdown_table then escapes the bars
 * that are still bare, since a code span leaves its own as they are.
 */
#include "bench/host/markdown.h"

#include "bench/host/error.h"

#include <algorithm>

namespace kav::bench {
namespace {

// A cell on one line, each of its bars escaped once.
std::string table_cell(std::string_view cell) {
    std::string text;
    for (std::size_t at = 0; at < cell.size(); ++at) {
        // A backslash and the character after it are copied as a pair, so a bar already escaped is
        // not escaped again: a\|b|c becomes a\|b\|c.
        if (cell[at] == '\\' && at + 1 < cell.size()) {
            text += cell.substr(at, 2);
            ++at;
        } else if (cell[at] == '|') {
            text += "\\|";
        } else {
            text += cell[at] == '\n' ? ' ' : cell[at];
        }
    }
    return text;
}

std::string table_row(const std::vector<std::string>& cells) {
    std::string row = "|";
    for (const std::string& cell : cells) {
        row.append(" ").append(table_cell(cell)).append(" |");
    }
    return row + "\n";
}

} // namespace

std::string markdown_text(std::string_view text) {
    std::string escaped;
    for (char character : text) {
        if (std::string_view("\\`*[]<|").find(character) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += character == '\n' ? ' ' : character;
    }
    return escaped;
}

std::string markdown_code(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (char character : text) {
        run = character == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // For a``b the longest run is 2 and the fence is three backticks, which no run inside can
    // close.
    const std::string fence(longest + 1, '`');
    // A span that starts or ends with a backtick is padded, which Markdown
    // takes off again.
    const bool padded = !text.empty() && (text.front() == '`' || text.back() == '`');
    const std::string pad = padded ? " " : "";
    return fence + pad + std::string(text) + pad + fence;
}

std::string markdown_table(const std::vector<std::string>& headings,
                           const std::vector<std::vector<std::string>>& rows) {
    std::string table = table_row(headings) + "|";
    for (std::size_t column = 0; column < headings.size(); ++column) {
        table += "---|";
    }
    table += "\n";
    for (const std::vector<std::string>& row : rows) {
        // A row of the wrong length throws, so no partial table is returned.
        if (row.size() != headings.size()) {
            throw BenchError("a table row of " + std::to_string(row.size()) + " cells under " +
                             std::to_string(headings.size()) + " headings");
        }
        table += table_row(row);
    }
    return table;
}

} // namespace kav::bench
