// Text files of bench/render carried inside the program (see CMakeLists.txt).
#pragma once

#include <string_view>

namespace kav::bench::embedded {

extern const std::string_view fonts_conf; // fonts.conf

} // namespace kav::bench::embedded
