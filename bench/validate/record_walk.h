// Walking a module's records without trusting them: every walk is bounded and
// stops at a cycle, saying why it stopped.
#pragma once

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/mouse_list.h"
#include "model/gauge_header.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kav::bench {

inline constexpr std::size_t longest_chain = 4096;     // elements in one gauge
inline constexpr std::size_t longest_child_list = 256; // entries before the null end
inline constexpr std::size_t longest_row_table = 1024; // calibration rows
inline constexpr std::size_t longest_short_list = 256; // failure and import entries

// "gauge 3 (KAVEGTOAT)": its place in the table and its name, which the loader
// found short and printable.
std::string gauge_label(const GaugeHeader& header, std::size_t table_index);

// A gauge's elements in draw order (pre-order from its root), as far as they
// are finite: `fault` says why the walk stopped early, empty when the chain
// ended soundly.
struct ChainWalk {
    std::vector<const Element*> elements;
    std::string fault;
};
ChainWalk walk_chain(const GaugeHeader& header);

// The finite chains of every gauge, or a BenchError naming the first gauge
// whose chain is not, for checks that build instances (a host copies the
// chain whole).
void require_finite_chains(std::span<GaugeHeader* const> gauges);

} // namespace kav::bench
