// Text files of bench/host carried inside the program (see CMakeLists.txt).
#pragma once

#include <string_view>

namespace kav::bench::embedded {

extern const std::string_view default_panel; // default.panel

} // namespace kav::bench::embedded
