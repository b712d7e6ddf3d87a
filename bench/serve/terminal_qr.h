// A QR code of a text for a terminal (libqrencode): a tablet's camera opens
// the address it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kav::bench {

// The code's lines, two rows of modules to a line in Unicode half blocks, the
// light modules and the quiet zone round them (four modules) drawn, the dark
// ones left blank: white on black, as `colour` makes it whatever the
// terminal's colours (ANSI escapes), or on a dark terminal's own. Throws
// BenchError when the text does not fit a QR code.
std::vector<std::string> qr_lines(std::string_view text, bool colour);

} // namespace kav::bench
