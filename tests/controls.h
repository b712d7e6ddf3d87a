// Chain indices (from the named parts, gauge_parts.h), click points, tokens
// and events of the five control gauges, shared by their tests.
#pragma once

#include "bench/host/gauge_parts.h"
#include "model/element.h"

#include <cstddef>
#include <cstdint>

namespace kav::bench {

// KAVSwitches
namespace sw {
// Ties the names used by the control tests to places and numbers in the gauges, so that a test
// reads as controls and not as coordinates. Each index is looked up at compile time from a gauge's
// name and a part's name, and picks that part out of the gauge's results, as in
// results(gauge)[flaps::lever]; it means nothing for another gauge. Points go to a click on the
// same gauge, token numbers to panel.tokens().set, and event numbers are compared with what a
// click sent. Tokens and events share one type, so the compiler does not notice one passed for the
// other.
constexpr std::size_t panel_dimmer = gauge_part("KAVSwitches", "panel dimmer").element;
constexpr std::size_t instrument_dimmer = gauge_part("KAVSwitches", "instrument dimmer").element;
constexpr std::size_t map_dimmer = gauge_part("KAVSwitches", "map dimmer").element;
constexpr std::size_t instrument_lights = gauge_part("KAVSwitches", "instrument lights").element;
constexpr std::size_t nav_lights = gauge_part("KAVSwitches", "nav lights").element;
constexpr std::size_t landing_light = gauge_part("KAVSwitches", "landing light").element;
constexpr std::size_t pitot_heat = gauge_part("KAVSwitches", "pitot heat").element;
constexpr std::size_t avionics = gauge_part("KAVSwitches", "avionics master").element;
constexpr std::size_t fuel_pump = gauge_part("KAVSwitches", "fuel pump").element;
constexpr std::size_t strobe = gauge_part("KAVSwitches", "strobe").element;
constexpr std::size_t magneto = gauge_part("KAVSwitches", "magneto key").element;
constexpr std::size_t battery = gauge_part("KAVSwitches", "battery master").element;
constexpr std::size_t generator = gauge_part("KAVSwitches", "generator master").element;

// Click points, inside each control's rectangle.
constexpr Point panel_dimmer_down{32, 100};
// Each dimmer is one element with two points at the same height: the smaller x is down, and up
// lies 34 pixels to its right.
constexpr Point panel_dimmer_up{66, 100};
constexpr Point instrument_dimmer_down{118, 100};
constexpr Point instrument_dimmer_up{152, 100};
constexpr Point map_dimmer_down{402, 100};
constexpr Point map_dimmer_up{436, 100};
constexpr Point instrument_lights_click{202, 83};
// The strobe has three points for its single element, so the point alone decides which position a
// test asks for.
constexpr Point strobe_white{284, 44};
constexpr Point strobe_off{244, 83};
constexpr Point strobe_red{284, 125};
constexpr Point nav_lights_click{349, 83};
constexpr Point landing_light_click{508, 83};
constexpr Point pitot_heat_click{567, 83};
constexpr Point avionics_click{626, 83};
// The five key positions, off to start, run from left to right and all belong to the one magneto
// element.
constexpr Point key_off{677, 72};
constexpr Point key_right{699, 52};
constexpr Point key_left{723, 52};
constexpr Point key_both{747, 76};
constexpr Point start{811, 82};
constexpr Point fuel_pump_click{874, 83};
// The battery half lies to the right of the generator half, the reverse of the order in which they
// are listed here.
constexpr Point battery_click{1038, 70};
constexpr Point generator_click{975, 70};

constexpr uint32_t white_token = 11;
constexpr uint32_t strobe_token = 368;
constexpr uint32_t pitot_token = 774;
constexpr uint32_t avionics_event = 0x102F5;
constexpr uint32_t strobe_toggle = 0x102BF;
// White has one event for on and another for off, so a test must expect the one that fits the
// state it clicks from.
constexpr uint32_t white_on = 0x10204;
constexpr uint32_t white_off = 0x10205;
} // namespace sw

// KAVRadioAudio
namespace audio {
constexpr std::size_t com1 = gauge_part("KAVRadioAudio", "COM1 lamp").element;
constexpr std::size_t com2 = gauge_part("KAVRadioAudio", "COM2 lamp").element;
constexpr std::size_t com3 = gauge_part("KAVRadioAudio", "COM3 lamp").element;
constexpr std::size_t nav1 = gauge_part("KAVRadioAudio", "NAV1 lamp").element;
constexpr std::size_t nav2 = gauge_part("KAVRadioAudio", "NAV2 lamp").element;
constexpr std::size_t marker = gauge_part("KAVRadioAudio", "MKR lamp").element;
constexpr std::size_t dme = gauge_part("KAVRadioAudio", "DME lamp").element;
constexpr std::size_t adf = gauge_part("KAVRadioAudio", "ADF lamp").element;
constexpr std::size_t aux = gauge_part("KAVRadioAudio", "AUX lamp").element;
constexpr std::size_t moni = gauge_part("KAVRadioAudio", "MONI lamp").element;
constexpr std::size_t mic = gauge_part("KAVRadioAudio", "mic selector").element;
constexpr std::size_t outer = gauge_part("KAVRadioAudio", "outer marker lamp").element;
constexpr std::size_t middle = gauge_part("KAVRadioAudio", "middle marker lamp").element;
constexpr std::size_t inner = gauge_part("KAVRadioAudio", "inner marker lamp").element;

// The lamps' points form a grid: columns 80 pixels apart from x 376 to 696, with COM and NAV at y
// 60 and the other five at y 142.
constexpr Point com1_click{376, 60};
constexpr Point com2_click{456, 60};
constexpr Point com3_click{536, 60};
constexpr Point nav1_click{616, 60};
constexpr Point nav2_click{696, 60};
constexpr Point marker_click{376, 142};
constexpr Point dme_click{456, 142};
constexpr Point adf_click{536, 142};
constexpr Point aux_click{616, 142};
constexpr Point moni_click{696, 142};
constexpr Point mic_down{802, 125};
constexpr Point mic_up{872, 125};
constexpr Point mute_click{100, 150};

constexpr uint32_t beacon_token = 354;
// Easily confused with marker_sound below: this one is the token, and the hexadecimal number is
// the event.
constexpr uint32_t marker_sound_token = 881;
constexpr uint32_t dme_audio_token = 879;
constexpr uint32_t marker_sound = 0x103AE;
} // namespace audio

// KAVRadioXpndr
namespace xpdr {
constexpr std::size_t reply_lamp = gauge_part("KAVRadioXpndr", "reply lamp").element;
constexpr std::size_t mode_knob = gauge_part("KAVRadioXpndr", "mode knob").element;
constexpr std::size_t first_digit = gauge_part("KAVRadioXpndr", "thousands window").element;

constexpr Point ident{255, 180};
// The knob's points lie on an arc about x 115, where on is: standby and altitude are 48 and 49
// pixels to either side, off and test 59 and 60. All five belong to mode_knob.
constexpr Point off{56, 125};
constexpr Point standby{67, 88};
constexpr Point on{115, 73};
constexpr Point altitude{164, 88};
constexpr Point test{175, 121};

constexpr uint32_t code_token = 38;
} // namespace xpdr

// KAVFLAPSELECTOR and KAVFLAPINDICATOR
namespace flaps {
constexpr std::size_t lever = gauge_part("KAVFLAPSELECTOR", "lever").element;
constexpr uint32_t handle_token = 328;
constexpr uint32_t position_token = 329;
// From top to bottom these stand for lever images 0 to 3; a click on land, for instance, is
// followed by image 2. The areas do not touch: a click at y 70, between up and takeoff, sends
// nothing.
constexpr Point up{50, 35};
constexpr Point takeoff{50, 110};
constexpr Point land{50, 203};
constexpr Point full{50, 316};
} // namespace flaps

} // namespace kav::bench
