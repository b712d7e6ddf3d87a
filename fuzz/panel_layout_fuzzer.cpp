// Panel layout files as `kavbench render --panel` reads them, against the
// gauge names and sizes of KAV.gau's table. A malformed file must be refused
// with a BenchError naming the line; any other exception, a crash or a
// sanitizer's report is a finding. A file the lint takes (gauges past the
// panel kept) is then changed as the editor changes one, its first gauge
// moved and resized and a gauge added: the text written must parse back to
// exactly those gauges, or it is a finding too.
#include "bench/host/error.h"
#include "bench/host/layout_editing.h"
#include "bench/host/panel_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// clang-format off
const std::map<std::string, kav::bench::Size> gauges = {
    {"KAVAirspeed",     {471, 470}}, {"KAVAltimeter",     {471, 470}}, {"KAVEGTOAT",     {471, 470}},
    {"KAVAmpVolt",      {471, 470}}, {"KAVFuel",          {471, 470}}, {"KAVFuelFlow",   {471, 470}},
    {"KAVFuelPressCHT", {471, 470}}, {"KAVOil",           {471, 470}}, {"KAVRPM",        {471, 470}},
    {"KAVVSI",          {471, 470}}, {"KAVG",             {471, 470}}, {"KAVRadioNav2",  {957, 318}},
    {"KAVAttitude",     {283, 283}}, {"KAVSwitches",      {1060, 144}}, {"KAVRadioAudio", {957, 202}},
    {"KAVRadioNav1",    {957, 212}}, {"KAVRadioXpndr",    {957, 236}}, {"KAVUHF",        {560, 596}},
    {"KAVComm1",        {560, 596}}, {"KAVGPS",           {400, 400}}, {"KAVGPSNAV",     {96, 92}},
    {"KAVDME",          {400, 161}}, {"KAVCOMPANNUNC",    {197, 107}}, {"KAVTurn",       {471, 470}},
    {"KAVOBS",          {471, 470}}, {"KAVFLAPSELECTOR",  {102, 352}}, {"KAVFLAPINDICATOR", {99, 352}},
    {"HSI",             {400, 374}},
};
// clang-format on

} // namespace

using namespace kav::bench;

// The editor's changes to `parsed`, written and parsed back.
void edit_and_read_back(std::string_view text, const PanelLayout& parsed) {
    EditedLayout edited = edited_layout(parsed);
    edited.background ^= 0x010101;
    EditedGauge& first = edited.gauges.front();
    first.x = first.x / 2 + 1;
    first.width = std::max(1, first.width - 1);
    edited.gauges.insert(edited.gauges.begin() + 1,
                         {.name = "HSI", .x = 3, .y = -4, .width = 200, .height = 187});
    const EditedText written = edited_layout_text(text, parsed, edited, gauges);
    const PanelLayout back =
        parse_panel_layout(written.text, "edited.panel", gauges, OffPanel::kept);
    bool same = back.width == edited.width && back.height == edited.height &&
                back.background == edited.background && back.gauges.size() == edited.gauges.size();
    for (std::size_t index = 0; same && index < back.gauges.size(); ++index) {
        const LayoutGauge& gauge = back.gauges[index];
        const EditedGauge& wanted = edited.gauges[index];
        same = gauge.name == wanted.name && gauge.x == wanted.x && gauge.y == wanted.y &&
               gauge.width == wanted.width && gauge.height == wanted.height &&
               gauge.line == written.lines[index];
    }
    if (!same) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        parse_panel_layout(text, "fuzzed.panel", gauges);
    } catch (const BenchError&) {
    }
    try {
        edit_and_read_back(text, parse_panel_layout(text, "fuzzed.panel", gauges, OffPanel::kept));
    } catch (const BenchError&) {
    }
    return 0;
}
