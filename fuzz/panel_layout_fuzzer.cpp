// Panel layout files as `kavbench render --panel` reads them, against the
// gauge names and sizes of KAV.gau's table. A malformed file must be refused
// with a BenchError naming the line; any other exception, a crash or a
// sanitizer's report is a finding.
#include "bench/host/error.h"
#include "bench/host/panel_layout.h"

#include <cstddef>
#include <cstdint>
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        kav::bench::parse_panel_layout(text, "fuzzed.panel", gauges);
    } catch (const kav::bench::BenchError&) {
    }
    return 0;
}
