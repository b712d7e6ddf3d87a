// What the host checks of a module's gauge table once the library is loaded,
// before it calls any of the module's code: every field of every header it
// reads or calls without a test of its own, read without trusting it.
#pragma once

#include "model/gauge_header.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace kav::bench {

// The longest gauge name taken, in bytes before its terminating zero: a name
// is read no further than one byte past it.
inline constexpr std::size_t longest_gauge_name = 64;

// The first fault, in table order, for which the host refuses the table, or
// nothing. First every name: none, empty, longer than longest_gauge_name, not
// printable ASCII without spaces (a panel layout names gauges by words), or
// another gauge's; then every header: a version other than
// gauge_header_version, a header routine missing. The element list and the
// mouse rectangle list are left to the gauge's creation and its mouse, which
// take a missing one for a gauge that cannot be built and one with nothing to
// click; the gauge callback may be missing.
std::optional<std::string> gauge_table_fault(std::span<GaugeHeader* const> table);

} // namespace kav::bench
