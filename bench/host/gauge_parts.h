// The parts of gauges the bench reaches into by name, not by their place in
// the element chain: the lighting's dimmer knobs, the artwork's painters, the
// tests. Each row says where its part lies in the chain and what it is, as
// declared (its kind, its position, the first bitmap it names or a string's
// first token), so that one test ties every row to its declaration and a
// reordered chain fails there, not silently wherever a position was written.
#pragma once

#include "model/element.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace kav::bench {

// Rows are filled by position, so the order of these fields is the order of the columns in the
// table below: a field put in the middle would shift the values of every row, while one added at
// the end with a default leaves them as they are. Everything up to the position must be given in
// each row, since those fields have no useful default, and the rest may be left off from the
// right. The type holds only views and numbers, which lets the whole table be a compile-time
// constant.
struct GaugePart {
    // The view does not own its characters. In the table it refers to string literals, which last
    // as long as the program; a row built from a temporary string would be left pointing at freed
    // memory.
    std::string_view gauge;
    // Unique only within one gauge, so a lookup needs both names: "needle" stands for a different
    // part under KAVAirspeed, KAVVSI, KAVRPM, KAVG and KAVTurn. A second row with the same gauge
    // and name would never be found, because the search stops at the first.
    std::string_view name;
    // Counted as the chain index of a gauge instance is, in pre-order with the background at 0, so
    // a gauge's first listed part is 1. It can be passed on as a chain index without adjustment,
    // and it must be changed here whenever an element is added or moved ahead of the part in the
    // chain.
    std::size_t element; // its place in the gauge's element chain
    // Tells which of the later columns carry a value: a string row has bitmap -1 and a token,
    // while a row of another kind has a bitmap and token 0.
    ElementKind kind;
    // Does not identify a part by itself, since parts may share a place: the course, bearing and
    // timer windows of KAVRadioNav2 all stand at 736, 40.
    Point position;      // as declared
    // Not a key either: the mode switch and the slew switch of KAVCOMPANNUNC both name 4640. The
    // default of -1 keeps a part without a bitmap apart from one that names a real number.
    int32_t bitmap = -1; // the first bitmap it names; -1 for a string
    // Several windows can start from the same variable, as the four digit windows of KAVRadioXpndr
    // do with token 38, so a token alone does not lead back to one row.
    uint32_t token = 0;  // a string's first variable's token; 0 for the others
    // Give both stops or neither. A row that gave only this one would leave the other at 0, so -60
    // alone would read as a range from -60 to 0. The three dimmers run from -60 to 240, a turn of
    // 300 degrees with its middle at 90.
    double lowest = 0;   // a knob's stops, degrees of its needle's turn; both 0 for the others
    double highest = 0;

    // Tells a knob with a range from a part without one by the stops being different, with no
    // separate flag to keep in step. Stops of -60 and 240 give true, and the defaults of 0 and 0
    // give false. The exact comparison of doubles is sound because both are constants as written,
    // not results of arithmetic. A caller that divides by the width of the range can test this
    // first, since true means the width is not zero.
    constexpr bool has_stops() const { return lowest != highest; }
};

// clang-format off
inline constexpr GaugePart gauge_parts[] = {
    // gauge, part, element, kind, position, bitmap, token, stops
    {"KAVAirspeed",      "needle",                1,  ElementKind::needle,       {235, 231}, 4101, 0},
    {"KAVVSI",           "needle",                1,  ElementKind::needle,       {235, 235}, 4234, 0},
    {"KAVRPM",           "needle",                1,  ElementKind::needle,       {237, 233}, 4224, 0},
    {"KAVG",             "first recorder",        1,  ElementKind::needle,       {235, 235}, 4246, 0},
    {"KAVG",             "second recorder",       2,  ElementKind::needle,       {235, 235}, 4247, 0},
    {"KAVG",             "needle",                3,  ElementKind::needle,       {235, 235}, 4245, 0},
    {"KAVAltimeter",     "setting window",        1,  ElementKind::string,       {282, 210}, -1,   75},
    {"KAVAltimeter",     "ten thousands pointer", 2,  ElementKind::needle,       {235, 235}, 4108, 0},
    {"KAVAltimeter",     "thousands pointer",     3,  ElementKind::needle,       {235, 235}, 4112, 0},
    {"KAVAltimeter",     "hundreds pointer",      4,  ElementKind::needle,       {235, 235}, 4117, 0},
    {"KAVTurn",          "ball",                  1,  ElementKind::moving,       {106, 277}, 4657, 0},
    {"KAVTurn",          "needle",                2,  ElementKind::needle,       {233, 230}, 4659, 0},
    {"KAVAttitude",      "card",                  1,  ElementKind::sprite,       {16, 16},   4256, 0},
    {"KAVAttitude",      "bank ring",             2,  ElementKind::sprite,       {16, 16},   4261, 0},
    {"KAVAttitude",      "wings symbol",          3,  ElementKind::moving,       {0, 0},     4263, 0},
    {"KAVEGTOAT",        "first needle",          1,  ElementKind::needle,       {373, 239}, 4133, 0},
    {"KAVEGTOAT",        "second needle",         2,  ElementKind::needle,       {91, 239},  4128, 0},
    {"KAVAmpVolt",       "first needle",          1,  ElementKind::needle,       {373, 239}, 4149, 0},
    {"KAVAmpVolt",       "second needle",         2,  ElementKind::needle,       {91, 239},  4144, 0},
    {"KAVFuel",          "first needle",          1,  ElementKind::needle,       {373, 239}, 4165, 0},
    {"KAVFuel",          "second needle",         2,  ElementKind::needle,       {91, 239},  4160, 0},
    {"KAVFuelFlow",      "first needle",          1,  ElementKind::needle,       {237, 232}, 4181, 0},
    {"KAVFuelFlow",      "second needle",         2,  ElementKind::needle,       {237, 232}, 4176, 0},
    {"KAVFuelPressCHT",  "first needle",          1,  ElementKind::needle,       {373, 239}, 4197, 0},
    {"KAVFuelPressCHT",  "second needle",         2,  ElementKind::needle,       {91, 239},  4192, 0},
    {"KAVOil",           "first needle",          1,  ElementKind::needle,       {373, 239}, 4208, 0},
    {"KAVOil",           "second needle",         2,  ElementKind::needle,       {91, 239},  4213, 0},
    {"KAVSwitches",      "panel dimmer",          1,  ElementKind::needle,       {50, 84},   4357, 0,  -60, 240},
    {"KAVSwitches",      "instrument dimmer",     2,  ElementKind::needle,       {134, 84},  4362, 0,  -60, 240},
    {"KAVSwitches",      "map dimmer",            3,  ElementKind::needle,       {419, 84},  4364, 0,  -60, 240},
    {"KAVSwitches",      "instrument lights",     4,  ElementKind::icon,         {170, 28},  4368, 0},
    {"KAVSwitches",      "nav lights",            5,  ElementKind::icon,         {324, 28},  4373, 0},
    {"KAVSwitches",      "landing light",         6,  ElementKind::icon,         {484, 28},  4378, 0},
    {"KAVSwitches",      "pitot heat",            7,  ElementKind::icon,         {543, 28},  4380, 0},
    {"KAVSwitches",      "avionics master",       8,  ElementKind::icon,         {602, 28},  4384, 0},
    {"KAVSwitches",      "fuel pump",             9,  ElementKind::icon,         {849, 28},  4386, 0},
    {"KAVSwitches",      "strobe",                10, ElementKind::icon,         {253, 28},  4388, 0},
    {"KAVSwitches",      "magneto key",           11, ElementKind::needle,       {714, 89},  4391, 0},
    {"KAVSwitches",      "battery master",        12, ElementKind::icon,         {988, 28},  4469, 0},
    {"KAVSwitches",      "generator master",      13, ElementKind::icon,         {935, 28},  4471, 0},
    {"KAVFLAPSELECTOR",  "lever",                 1,  ElementKind::icon,         {0, 0},     8544, 0},
    {"KAVFLAPINDICATOR", "pointer",               1,  ElementKind::slider,       {44, 30},   8549, 0},
    {"HSI",              "compass card",          1,  ElementKind::needle,       {198, 193}, 8708, 0},
    {"HSI",              "course pointer",        2,  ElementKind::needle,       {198, 197}, 8709, 0},
    {"HSI",              "heading bug",           3,  ElementKind::needle,       {198, 193}, 8710, 0},
    {"HSI",              "heading knob",          4,  ElementKind::needle,       {361, 323}, 8711, 0},
    {"HSI",              "course knob",           5,  ElementKind::needle,       {52, 318},  8712, 0},
    {"HSI",              "glideslope pointers",   6,  ElementKind::slider,       {35, 185},  8713, 0},
    {"HSI",              "nav flag",              7,  ElementKind::icon,         {80, 61},   8715, 0},
    {"HSI",              "hdg flag",              8,  ElementKind::icon,         {164, 61},  8717, 0},
    {"HSI",              "to arrow",              9,  ElementKind::sprite,       {67, 63},   8719, 0},
    {"HSI",              "from arrow",            10, ElementKind::sprite,       {67, 63},   8721, 0},
    {"HSI",              "deviation bar",         11, ElementKind::sprite,       {0, 0},     8706, 0},
    {"HSI",              "foreground",            12, ElementKind::static_image, {0, 0},     8714, 0},
    {"KAVOBS",           "nav flag",              1,  ElementKind::icon,         {250, 136}, 8453, 0},
    {"KAVOBS",           "glideslope flag",       2,  ElementKind::icon,         {135, 180}, 8459, 0},
    {"KAVOBS",           "from flag",             3,  ElementKind::icon,         {295, 265}, 8455, 0},
    {"KAVOBS",           "to flag",               4,  ElementKind::icon,         {295, 180}, 8457, 0},
    {"KAVOBS",           "glideslope pointer",    5,  ElementKind::slider,       {103, 224}, 8450, 0},
    {"KAVOBS",           "deviation bar",         6,  ElementKind::slider,       {226, 101}, 8449, 0},
    {"KAVOBS",           "course card",           7,  ElementKind::needle,       {235, 235}, 8542, 0},
    {"KAVOBS",           "index",                 8,  ElementKind::needle,       {235, 235}, 8543, 0},
    {"KAVOBS",           "obs knob",              9,  ElementKind::needle,       {49, 429},  8541, 0},
    {"KAVDME",           "selector",              1,  ElementKind::icon,         {0, 0},     4629, 0},
    {"KAVDME",           "distance",              2,  ElementKind::string,       {270, 30},  -1,   374},
    {"KAVDME",           "speed",                 3,  ElementKind::string,       {160, 30},  -1,   32},
    {"KAVDME",           "time",                  4,  ElementKind::string,       {25, 30},   -1,   31},
    {"KAVGPS",           "screen",                1,  ElementKind::icon,         {0, 0},     4619, 0},
    {"KAVGPSNAV",        "annunciator",           1,  ElementKind::icon,         {0, 0},     4625, 0},
    {"KAVCOMPANNUNC",    "mode switch",           1,  ElementKind::icon,         {85, 23},   4640, 0},
    {"KAVCOMPANNUNC",    "slew switch",           2,  ElementKind::icon,         {123, 23},  4640, 0},
    {"KAVCOMPANNUNC",    "meter",                 3,  ElementKind::slider,       {43, 29},   4644, 0},
    {"KAVRadioXpndr",    "reply lamp",            1,  ElementKind::icon,         {218, 66},  4440, 0},
    {"KAVRadioXpndr",    "mode knob",             2,  ElementKind::icon,         {81, 105},  4464, 0},
    {"KAVRadioXpndr",    "thousands window",      3,  ElementKind::string,       {356, 41},  -1,   38},
    {"KAVRadioXpndr",    "hundreds window",       4,  ElementKind::string,       {512, 41},  -1,   38},
    {"KAVRadioXpndr",    "tens window",           5,  ElementKind::string,       {669, 41},  -1,   38},
    {"KAVRadioXpndr",    "units window",          6,  ElementKind::string,       {825, 41},  -1,   38},
    {"KAVRadioAudio",    "COM1 lamp",             1,  ElementKind::icon,         {357, 68},  4401, 0},
    {"KAVRadioAudio",    "COM2 lamp",             2,  ElementKind::icon,         {437, 68},  4403, 0},
    {"KAVRadioAudio",    "COM3 lamp",             3,  ElementKind::icon,         {517, 68},  4405, 0},
    {"KAVRadioAudio",    "NAV1 lamp",             4,  ElementKind::icon,         {597, 68},  4407, 0},
    {"KAVRadioAudio",    "NAV2 lamp",             5,  ElementKind::icon,         {677, 68},  4409, 0},
    {"KAVRadioAudio",    "MKR lamp",              6,  ElementKind::icon,         {357, 150}, 4411, 0},
    {"KAVRadioAudio",    "DME lamp",              7,  ElementKind::icon,         {437, 150}, 4413, 0},
    {"KAVRadioAudio",    "ADF lamp",              8,  ElementKind::icon,         {517, 150}, 4415, 0},
    {"KAVRadioAudio",    "AUX lamp",              9,  ElementKind::icon,         {597, 150}, 4417, 0},
    {"KAVRadioAudio",    "MONI lamp",             10, ElementKind::icon,         {677, 150}, 4419, 0},
    {"KAVRadioAudio",    "mic selector",          11, ElementKind::icon,         {769, 46},  4421, 0},
    {"KAVRadioAudio",    "outer marker lamp",     12, ElementKind::icon,         {41, 41},   4426, 0},
    {"KAVRadioAudio",    "middle marker lamp",    13, ElementKind::icon,         {41, 84},   4428, 0},
    {"KAVRadioAudio",    "inner marker lamp",     14, ElementKind::icon,         {41, 128},  4430, 0},
    {"KAVRadioNav1",     "active window",         1,  ElementKind::string,       {30, 28},   -1,   24},
    {"KAVRadioNav1",     "standby window",        2,  ElementKind::string,       {360, 28},  -1,   872},
    {"KAVRadioNav2",     "active window",         1,  ElementKind::string,       {490, 40},  -1,   27},
    {"KAVRadioNav2",     "standby window",        2,  ElementKind::string,       {720, 40},  -1,   873},
    {"KAVRadioNav2",     "comm active window",    3,  ElementKind::string,       {30, 40},   -1,   870},
    {"KAVRadioNav2",     "comm standby window",   4,  ElementKind::string,       {260, 40},  -1,   871},
    {"KAVRadioNav2",     "scale window",          5,  ElementKind::string,       {482, 101}, -1,   58},
    {"KAVRadioNav2",     "needle window",         6,  ElementKind::string,       {482, 101}, -1,   871},
    {"KAVRadioNav2",     "obs",                   7,  ElementKind::icon,         {707, 46},  4446, 0},
    {"KAVRadioNav2",     "course window",         8,  ElementKind::string,       {736, 40},  -1,   54},
    {"KAVRadioNav2",     "knob",                  9,  ElementKind::icon,         {835, 188}, 4448, 0},
    {"KAVRadioNav2",     "bearing window",        10, ElementKind::string,       {736, 40},  -1,   59},
    {"KAVRadioNav2",     "to",                    11, ElementKind::icon,         {880, 44},  4450, 0},
    {"KAVRadioNav2",     "from",                  12, ElementKind::icon,         {880, 91},  4452, 0},
    {"KAVRadioNav2",     "timer window",          13, ElementKind::string,       {736, 40},  -1,   59},
    {"KAVRadioNav2",     "timer kind",            14, ElementKind::icon,         {893, 106}, 4454, 0},
    {"KAVRadioNav2",     "expiry",                15, ElementKind::icon,         {900, 49},  4458, 0},
    {"KAVUHF",           "channel window",        1,  ElementKind::string,       {69, 82},   -1,   23},
    {"KAVUHF",           "frequency window",      2,  ElementKind::string,       {69, 200},  -1,   617},
    {"KAVUHF",           "guard window",          3,  ElementKind::string,       {330, 165}, -1,   23},
    {"KAVUHF",           "main window",           4,  ElementKind::string,       {330, 120}, -1,   23},
    {"KAVUHF",           "upper window",          5,  ElementKind::string,       {330, 75},  -1,   23},
    {"KAVComm1",         "window",                1,  ElementKind::string,       {69, 182},  -1,   23},
};
// clang-format on

// Where the part named `name` of `gauge` stands in the table; the table's
// size when it has no such part. (An index, not a pointer: a pointer compared
// with null is no constant under the undefined-behaviour sanitizer.)
constexpr std::size_t gauge_part_row(std::string_view gauge, std::string_view name) {
    // A plain scan from the top, which needs no sorted table, so rows can stay grouped by gauge
    // and in chain order. Asked for the needle of KAVTurn, it passes the needles of other gauges
    // and the ball in row 10, and stops at row 11.
    std::size_t row = 0;
    // The bound has to be tested first: the && then keeps the row after the last from being read,
    // which would be undefined at run time and an error in a constant expression.
    while (row < std::size(gauge_parts) &&
           (gauge_parts[row].gauge != gauge || gauge_parts[row].name != name)) {
        ++row;
    }
    // Any value below the table's size is a valid row, and the size itself means not found.
    // Callers must compare before they index; both functions below do so.
    return row;
}

// The part named `name` of `gauge`, or nullptr.
constexpr const GaugePart* find_gauge_part(std::string_view gauge, std::string_view name) {
    // For names that become known only at run time. Being constexpr, it can also be used in a
    // constant expression, but there too a missing part gives a null pointer and not an error.
    const std::size_t row = gauge_part_row(gauge, name);
    // The pointer leads into the table itself, so it stays valid for the whole program and the
    // caller must not delete it. An unknown gauge and an unknown part give the same null, so the
    // caller cannot tell from it which name was wrong.
    return row < std::size(gauge_parts) ? &gauge_parts[row] : nullptr;
}

// The same where both are known as the bench compiles: a part the table
// lacks does not compile.
consteval const GaugePart& gauge_part(std::string_view gauge, std::string_view name) {
    // Because the function is consteval, this search is done by the compiler and costs nothing
    // when the program runs. Both arguments must be constant expressions, so a name held in an
    // ordinary variable has to go through the pointer version.
    const std::size_t row = gauge_part_row(gauge, name);
    if (row == std::size(gauge_parts)) {
        // Never thrown at run time. A throw is not allowed in a constant evaluation, so reaching
        // it makes the call ill-formed, and compilers usually show this line with its text in the
        // error. Removing a row or renaming its part thus breaks the build at each call that still
        // uses the old name.
        throw "no such part in gauge_parts";
    }
    // Refers to the row in the table and not to a copy. As the table has static storage, the
    // reference can be kept, and its fields can be used in further constants.
    return gauge_parts[row];
}

} // namespace kav::bench
