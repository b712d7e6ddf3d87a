// The module's edges as a host sees them: the two records it exports, by the
// names the host looks them up with, and the tokens whose values the host
// delivers as 32-bit integers.
#pragma once

#include "model/gauge_header.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kav {

inline constexpr const char* linkage_symbol = "Linkage";
inline constexpr const char* import_table_symbol = "ImportTable";

// Tokens delivered as a 32-bit integer in the low half of a ModuleVar's value:
// the BCD frequencies (COMM 1, NAV 1, NAV 2, COMM 2 and its standby, the NAV
// standbys), the transponder code, the TO/FROM states and the pitot heat
// state. Every other token is a double.
inline constexpr uint32_t integer_tokens[] = {23, 24, 27, 38, 43, 52, 774, 870, 871, 872, 873};

constexpr bool is_integer_token(uint32_t token) {
    return std::find(std::begin(integer_tokens), std::end(integer_tokens), token) !=
           std::end(integer_tokens);
}

} // namespace kav

extern "C" {
// The module record: module id, routines, version and the gauge table.
KAV_EXPORT extern const kav::ModuleLinkage Linkage;
// Written by the host: entry panel_services_id receives its HostServices.
KAV_EXPORT extern kav::ImportEntry ImportTable[];
}
