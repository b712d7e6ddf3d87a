/*
 * Answers how large a background bitmap is from a table compiled into the program, so the lookup
 * itself needs no module loaded.
 */
#include "bench/background_sizes.h"

#include <algorithm>
#include <array>

namespace kav::bench {
namespace {

struct BackgroundRow {
    int32_t bitmap_id;
    Size size;
};

// clang-format off
constexpr std::array<BackgroundRow, 28> backgrounds = {{
    {4096, {471, 470}}, {4106, {471, 470}}, {4122, {471, 470}}, {4138, {471, 470}},
    {4154, {471, 470}}, {4170, {471, 470}}, {4186, {471, 470}}, {4202, {471, 470}},
    {4218, {471, 470}}, {4229, {471, 470}}, {4240, {471, 470}}, {4393, {957, 318}},
    {4250, {283, 283}}, {4352, {1060, 144}}, {4392, {957, 202}}, {4394, {957, 212}},
    {4395, {957, 236}}, {4608, {560, 596}}, {4616, {560, 596}}, {4618, {400, 400}},
    {4624, {96, 92}},   {4628, {400, 161}}, {4643, {197, 107}}, {4656, {471, 470}},
    {8451, {471, 470}}, {8548, {102, 352}}, {8550, {99, 352}},  {8704, {400, 374}},
}};
// clang-format on

} // namespace

std::optional<Size> background_size(int32_t bitmap_id) {
    // Searches row by row, as the table is not wholly in id order: 4393 stands before 4250, and a
    // binary search could miss rows. Id 4618 gives 400 by 400; an id with no row gives nullopt.
    auto row = std::ranges::find(backgrounds, bitmap_id, &BackgroundRow::bitmap_id);
    if (row == backgrounds.end()) {
        return std::nullopt;
    }
    return row->size;
}

} // namespace kav::bench
