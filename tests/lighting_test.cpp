// The panel at night, through the real KAV.gau: dark with the instrument
// lights off, the markings lit as the lights and their dimmers on the switch
// strip set them, the radios' displays glowing whatever the lights.
#include "bench_fixture.h"
#include "command_support.h"
#include "controls.h"

#include "bench/host/cruise_state.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/scenario.h"
#include "bench/render/lighting.h"
#include "bench/render/renderer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace kav::bench {
namespace {

constexpr uint32_t instrument_lights_token = 10;

std::array<int, 3> channels(uint32_t rgb) {
    return {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
}

int brightest(uint32_t rgb) {
    return std::ranges::max(channels(rgb));
}

// The brightest channel of a whole picture.
int brightest(const Image& image) {
    int most = 0;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            most = std::max(most, brightest(image.pixel(x, y)));
        }
    }
    return most;
}

struct Pixel {
    int32_t x;
    int32_t y;
};

// The pixels of a day picture whose every channel is at least 0xE0: the
// white markings and numerals of a face, the lettering of a panel.
std::vector<Pixel> markings(const Image& day) {
    std::vector<Pixel> found;
    for (int32_t y = 0; y < day.height(); ++y) {
        for (int32_t x = 0; x < day.width(); ++x) {
            if (std::ranges::min(channels(day.pixel(x, y))) >= 0xE0) {
                found.push_back({x, y});
            }
        }
    }
    return found;
}

// The mean red of `image` over `pixels`.
double mean_red(const Image& image, const std::vector<Pixel>& pixels) {
    double total = 0;
    for (Pixel pixel : pixels) {
        total += channels(image.pixel(pixel.x, pixel.y))[0];
    }
    return total / double(pixels.size());
}

TEST(Lights, ShowColoursDarkOrLitByTheirBrightestChannelLampsByThemselvesPaintAsPaint) {
    struct Case {
        Light light;
        uint32_t colour;
        uint32_t least; // each channel at least this one's
        uint32_t most;  // and at most this one's
    };
    const Light day{};
    const Light off{.night = true, .level = 0};
    const Light full{.night = true, .level = 1};
    const Light lamp_off{.night = true, .level = 0, .response = LightResponse::source};
    const Light lamp_full{.night = true, .level = 1, .response = LightResponse::source};
    const Light paint_full{.night = true, .level = 1, .response = LightResponse::surface};
    const Case cases[] = {
        // By day, as drawn.
        {day, 0xF4F4F0, 0xF4F4F0, 0xF4F4F0},
        {day, 0x3A3D40, 0x3A3D40, 0x3A3D40},
        // Pure black stays black, the transparent colour of every picture
        // but a background; no other colour darkens to it.
        {off, 0x000000, 0x000000, 0x000000},
        {full, 0x000000, 0x000000, 0x000000},
        {off, 0x0C0C0C, 0x010101, 0x010101},
        {full, 0x020000, 0x000000, 0x010101},
        // With the lamps off a marking is barely there; full on, as bright
        // as by day in the lamps' warm white.
        {off, 0xF4F4F0, 0x0C0C0C, 0x101010},
        {full, 0xF4F4F0, 0xFFD8C0, 0xFFF0C8},
        // The lamps leave faces, cases and the panel's paint dark, and light
        // coloured bands as markings.
        {full, 0x0C0C0C, 0x000000, 0x020202},
        {full, 0x3A3D40, 0x000000, 0x050505},
        {full, 0xE02020, 0xD01810, 0xF02820},
        // A lamp or a screen lights itself: its bright parts as by day, with
        // the lamps off or on; its dark bezel dark.
        {lamp_off, 0x89C9FF, 0x89C9FF, 0x89C9FF},
        {lamp_full, 0x89C9FF, 0x89C9FF, 0x89C9FF},
        {lamp_off, 0x1A1A1A, 0x010101, 0x020202},
        // Painted sky under full lamps: a third of its day brightness at
        // most (3 tenths of the lamps' light and the night's 6 %), though
        // its brightest channel would make it a marking; white paint on it
        // takes the light in full.
        {paint_full, 0x2F7FD0, 0x020604, 0x122A3C},
        {paint_full, 0xF4F4F0, 0xFFD8C0, 0xFFF0C8},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << test.colour << " at level " << std::dec << test.light.level
                     << (test.light.night ? " at night" : ""));
        const std::array shown = channels(test.light.shown(test.colour));
        const std::array least = channels(test.least);
        const std::array most = channels(test.most);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            EXPECT_GE(shown[channel], least[channel]) << "channel " << channel;
            EXPECT_LE(shown[channel], most[channel]) << "channel " << channel;
        }
    }
    // Only dark colours could darken to black.
    for (uint32_t colour = 1; colour < 0x202020; ++colour) {
        if ((colour & 0xE0E0E0) == 0) {
            ASSERT_NE(off.shown(colour), 0u) << std::hex << colour;
        }
    }
}

// A passive panel of the switch strip, the airspeed indicator and the NAV 1
// head in the cruise state, drawn alone at their native sizes.
class NightTest : public BenchTest {
  protected:
    void SetUp() override {
        set_tokens(panel.tokens(), cruise_state());
        panel.open();
        panel.update();
    }

    Image by_day(std::size_t gauge) { return renderer.render_gauge(panel.gauge(gauge)); }
    Image at_night(std::size_t gauge) {
        return renderer.render_gauge(panel.gauge(gauge), panel_lamps(panel, true));
    }

    // Turns a dimmer knob of the strip to `setting`: down to its stop, then
    // up in steps of 5.
    void set_dimmer(Point down, Point up, double setting) {
        panel.press(strip, down);
        panel.hold(60);
        panel.release();
        const int steps = static_cast<int>((setting + 60) / 5);
        if (steps > 0) {
            panel.press(strip, up);
            panel.hold(steps - 1);
            panel.release();
        }
        panel.update();
    }

    std::size_t strip = panel.add_gauge("KAVSwitches");
    std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    std::size_t nav1 = panel.add_gauge("KAVRadioNav1");
    Renderer renderer{library};
};

TEST_F(NightTest, WithTheInstrumentLightsOffTheGaugesAreDark) {
    // The cruise state flies by day: the instrument lights are off, and at
    // night nothing on the dial or the strip shows brighter than a
    // sixteenth of full.
    ASSERT_EQ(panel.tokens().number(instrument_lights_token), 0);
    for (std::size_t gauge : {airspeed, strip}) {
        SCOPED_TRACE(panel.gauge(gauge).name());
        EXPECT_GE(brightest(by_day(gauge)), 0xF0);
        EXPECT_LE(brightest(at_night(gauge)), 0x10);
    }
}

TEST_F(NightTest, TheRadiosDisplaysGlowWhateverTheLights) {
    // Every pixel of a NAV 1 readout in its digits' own colour by day is
    // that colour at night, with the lights off, dimmed and full on.
    const Image day = by_day(nav1);
    std::vector<Pixel> digits;
    const std::vector<const Element*> chain = element_chain(library.find_gauge("KAVRadioNav1"));
    for (const Element* element : chain) {
        if (element->kind != ElementKind::string) {
            continue;
        }
        const auto& string = *reinterpret_cast<const StringElement*>(element);
        const uint32_t colour = (string.foreground & 0xFF) << 16 | (string.foreground & 0xFF00) |
                                (string.foreground >> 16 & 0xFF);
        for (int32_t y = element->position.y; y < element->position.y + string.box_height; ++y) {
            for (int32_t x = element->position.x; x < element->position.x + string.box_width; ++x) {
                if (day.pixel(x, y) == colour) {
                    digits.push_back({x, y});
                }
            }
        }
    }
    ASSERT_GT(digits.size(), 500u);
    for (double lights : {0.0, 1.0}) {
        panel.tokens().set(instrument_lights_token, lights);
        for (double setting : {-60.0, 90.0, 240.0}) {
            SCOPED_TRACE(testing::Message() << "lights " << lights << ", dimmer " << setting);
            set_dimmer(sw::panel_dimmer_down, sw::panel_dimmer_up, setting);
            const Image night = at_night(nav1);
            for (Pixel pixel : digits) {
                ASSERT_EQ(night.pixel(pixel.x, pixel.y), day.pixel(pixel.x, pixel.y))
                    << "pixel " << pixel.x << "," << pixel.y;
            }
        }
    }
}

TEST_F(NightTest, TheInstrumentLightsLightTheMarkingsAsBrightAsTheirDimmerIsTurned) {
    // The airspeed indicator's white markings, in red, as DIMMER INSTR turns
    // from its lowest stop through its travel: from as dark as with the
    // lights off, in proportion to the knob's turn, to as bright as by day.
    // DIMMER PANEL lights the switch strip's lettering and leaves the
    // instruments alone.
    const std::vector<Pixel> marks = markings(by_day(airspeed));
    const std::vector<Pixel> lettering = markings(by_day(strip));
    ASSERT_GT(marks.size(), 2000u);
    ASSERT_GT(lettering.size(), 2000u);
    const double off = mean_red(at_night(airspeed), marks);
    panel.tokens().set(instrument_lights_token, 1);
    std::vector<double> lit;
    for (double setting : {-60.0, 15.0, 90.0, 165.0, 240.0}) {
        set_dimmer(sw::instrument_dimmer_down, sw::instrument_dimmer_up, setting);
        lit.push_back(mean_red(at_night(airspeed), marks));
    }
    EXPECT_NEAR(lit.front(), off, 1.0);
    EXPECT_GE(lit.back(), 0xF0);
    const double step = (lit.back() - lit.front()) / 4;
    for (std::size_t quarter = 1; quarter < 4; ++quarter) {
        EXPECT_NEAR(lit[quarter] - lit.front(), step * double(quarter), step / 10) << quarter;
    }
    const double strip_before = mean_red(at_night(strip), lettering);
    const double airspeed_before = mean_red(at_night(airspeed), marks);
    set_dimmer(sw::panel_dimmer_down, sw::panel_dimmer_up, 240);
    EXPECT_GT(mean_red(at_night(strip), lettering), strip_before + 100);
    EXPECT_EQ(mean_red(at_night(airspeed), marks), airspeed_before);
}

// Lamps and screens light themselves: at night, with the panel's lights off,
// dimmed or full, a lit lamp, a GPS page and a lit annunciator show as
// bright as by day (the outer marker read (8,12,15) where by day it is
// (137,201,255)); a dark lamp stays dark.
TEST(NightLighting, LampsAndScreensLightThemselves) {
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};
    panel.add_gauge("KAVSwitches"); // its dimmers at a fifth, as the module starts
    const std::size_t audio = panel.add_gauge("KAVRadioAudio");
    const std::size_t gps = panel.add_gauge("KAVGPS");
    const std::size_t gps_nav = panel.add_gauge("KAVGPSNAV");
    const std::size_t transponder = panel.add_gauge("KAVRadioXpndr");
    set_tokens(panel.tokens(), cruise_state());
    panel.tokens().set(354, 1); // over the outer marker: its lamp flashes, lit first
    panel.open();
    // The transponder's TST position (its 14th child rectangle) lights the
    // reply lamp.
    const MouseRect* test_position = nullptr;
    int child = 0;
    for (const MouseRect* rect = library.find_gauge("KAVRadioXpndr").mouse_rects;
         rect->entry != MouseEntry::end_of_list; ++rect) {
        if (rect->entry == MouseEntry::child && child++ == 13) {
            test_position = rect;
        }
    }
    ASSERT_NE(test_position, nullptr);
    panel.click(transponder, {test_position->x + test_position->width / 2,
                              test_position->y + test_position->height / 2});
    panel.update();
    // The lit lamps and the screens, by their bitmaps (resources/bitmaps.txt).
    std::set<int32_t> lit = {4427, 4429, 4431, 4441, 4619, 4620, 4621, 4622, 4626, 4627};
    for (int32_t id = 4402; id <= 4420; id += 2) {
        lit.insert(id);
    }
    Renderer renderer{library};
    int lamps = 0, dark_lamps = 0;
    for (std::size_t gauge : {audio, gps, gps_nav, transponder}) {
        const Image day = renderer.render_gauge(panel.gauge(gauge), panel_lamps(panel, false));
        for (double lights : {0.0, 1.0}) {
            panel.tokens().set(instrument_lights_token, lights);
            panel.update();
            const Lamps night_lamps = panel_lamps(panel, true);
            const Image night = renderer.render_gauge(panel.gauge(gauge), night_lamps);
            for (const ElementResult& result : panel.gauge(gauge).results()) {
                if (result.kind != ElementKind::icon) {
                    continue;
                }
                const Element& element = panel.gauge(gauge).element(result.chain_index);
                const int32_t shown = element.bitmap_id + result.image_index;
                const Bitmap& picture = *library.bitmaps().find(shown);
                SCOPED_TRACE(testing::Message() << panel.gauge(gauge).name() << ", bitmap " << shown
                                                << ", lights " << lights);
                for (int32_t y = 0; y < picture.height; ++y) {
                    for (int32_t x = 0; x < picture.width; ++x) {
                        const uint32_t by_day =
                            day.pixel(element.position.x + x, element.position.y + y);
                        const uint32_t at_night =
                            night.pixel(element.position.x + x, element.position.y + y);
                        if (picture.pixels[std::size_t(y) * picture.width + x] == 0) {
                            continue;
                        }
                        if (lit.contains(shown) && brightest(by_day) >= 0xB4) {
                            for (int channel = 0; channel < 3; ++channel) {
                                ASSERT_NEAR(channels(at_night)[channel], channels(by_day)[channel],
                                            2)
                                    << "pixel " << x << "," << y;
                            }
                        } else if (!lit.contains(shown) && lights == 0.0) {
                            ASSERT_LE(brightest(at_night), 0x18) << "pixel " << x << "," << y;
                        }
                    }
                }
                lamps += lit.contains(shown) ? 1 : 0;
                dark_lamps += lit.contains(shown) ? 0 : 1;
            }
        }
    }
    // Lit, twice each: the audio selector's NAV 1, COM 1, COM 2 and MKR lamps
    // and the outer marker, the GPS page, the NAV annunciator, the reply lamp.
    EXPECT_EQ(lamps, 2 * 8);
    EXPECT_GT(dark_lamps, 0);
}

// At night the attitude indicator's sky and ground are painted surfaces, not
// markings: under full lamps they show less than half as bright as by day,
// its white marks near full, so that it is no longer the brightest thing
// on the panel.
TEST(NightLighting, TheAttitudeIndicatorsSkyTakesTheLightAsPaintNotAsAMarking) {
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};
    const std::size_t attitude = panel.add_gauge("KAVAttitude");
    set_tokens(panel.tokens(), cruise_state());
    panel.tokens().set(78, 0);
    panel.tokens().set(80, 0);
    panel.tokens().set(instrument_lights_token, 1);
    panel.open();
    panel.update();
    Renderer renderer{library};
    const Image day = renderer.render_gauge(panel.gauge(attitude), panel_lamps(panel, false));
    const Image night = renderer.render_gauge(panel.gauge(attitude), panel_lamps(panel, true));
    // The turning point at 139,139: sky 60 pixels above it, off the ladder;
    // ground 60 below and aside; the horizon line beside the wings.
    const Pixel sky{139 + 60, 139 - 60}, ground{139 - 60, 139 + 30}, line{139 + 92, 139};
    for (Pixel paint : {sky, ground}) {
        SCOPED_TRACE(testing::Message() << paint.x << "," << paint.y);
        EXPECT_LT(brightest(night.pixel(paint.x, paint.y)),
                  0.45 * brightest(day.pixel(paint.x, paint.y)));
    }
    EXPECT_GT(channels(night.pixel(line.x, line.y))[0],
              0.8 * channels(day.pixel(line.x, line.y))[0]);
}

TEST(NightLighting, WithoutASwitchStripTheLightsShineFull) {
    // No dimmer on the panel to turn them down: the instrument lights alone
    // light the markings fully.
    ModuleLibrary library{KAV_MODULE_PATH};
    Panel panel{library};
    const std::size_t airspeed = panel.add_gauge("KAVAirspeed");
    set_tokens(panel.tokens(), cruise_state());
    panel.tokens().set(instrument_lights_token, 1);
    panel.open();
    panel.update();
    const Lamps lamps = panel_lamps(panel, true);
    EXPECT_EQ(lamps.instruments, 1);
    EXPECT_EQ(lamps.panel, 1);
    Renderer renderer{library};
    EXPECT_GE(brightest(renderer.render_gauge(panel.gauge(airspeed), lamps)), 0xF0);
    EXPECT_EQ(panel_lamps(panel, false), Lamps{});
}

TEST(RenderCommand, DrawsAtNightFromTheSwitchStrip) {
    // The default panel in cruise at night: the lights off leave the dials
    // dark; clicking INSTR LIGHTS on and turning DIMMER INSTR up lights them.
    TemporaryDirectory scratch;
    const std::filesystem::path scenario = scratch.path() / "lights.json";
    std::ofstream(scenario) << R"({"gauges": ["KAVSwitches"], "steps": [
        {"click": {"gauge": 0, "x": 202, "y": 83}},
        {"press": {"gauge": 0, "x": 152, "y": 100}}, {"hold": 60}, {"release": {}},
        {"update": 1}]})";
    const std::filesystem::path dark = scratch.path() / "dark.png";
    const std::filesystem::path lit = scratch.path() / "lit.png";
    for (const auto& [arguments, out] :
         {std::pair{std::string{}, dark}, std::pair{"--scenario " + scenario.string(), lit}}) {
        CommandResult result =
            kavbench("render --lighting night " + arguments + " -o " + out.string());
        ASSERT_EQ(result.status, 0) << result.output;
    }
    // The airspeed indicator's 100, on the default panel.
    auto brightest_of_airspeed = [](const std::filesystem::path& file) {
        const Image image = Image::read_png(file);
        int most = 0;
        for (int32_t y = 36; y < 36 + 279; ++y) {
            for (int32_t x = 464; x < 464 + 280; ++x) {
                most = std::max(most, brightest(image.pixel(x, y)));
            }
        }
        return most;
    };
    EXPECT_LE(brightest_of_airspeed(dark), 0x10);
    EXPECT_GE(brightest_of_airspeed(lit), 0xE0);
}

} // namespace
} // namespace kav::bench
