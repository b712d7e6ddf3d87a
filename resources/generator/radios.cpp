// The radio stack: Nav2 and Nav1 heads, transponder, audio selector, and the
// UHF / COMM 1 control head. Display windows are drawn where the strings sit
// and knobs and buttons where the mouse rectangles lie, so a click lands on
// what it looks like.
#include "resources/generator/paint.h"
#include "resources/generator/painters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kav::artwork {
namespace {

constexpr uint32_t orange_text = 0xFF8000; // the displays' 0x0080FF
const TextStyle legend{
    .font = Font::condensed_bold, .size = stack_lettering::legend, .colour = colour::marking};
const TextStyle small_legend{
    .font = Font::condensed_bold, .size = stack_lettering::small, .colour = colour::dim_marking};

Rect box_of(const MouseRect& rect) {
    return {double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
}
Rect box_of(const StringElement& string) {
    return {double(string.element.position.x), double(string.element.position.y),
            double(string.box_width), double(string.box_height)};
}

// A radio's faceplate: dark paint, a bevelled edge and four small screws.
void radio_plate(cairo_t* cr, bench::Size size) {
    plate(cr, size, 0x2E3033);
    rounded_rect(cr, 3, 3, size.width - 6, size.height - 6, 8);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, 0, 0, size.height);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.15, 0.155, 0.165);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.10, 0.105, 0.11);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    const double inset = 12;
    for (Vec at : {Vec{inset, inset}, Vec{size.width - inset, inset},
                   Vec{size.width - inset, size.height - inset}, Vec{inset, size.height - inset}}) {
        screw(cr, at, 5, 35);
    }
}

// A concentric tuning knob: a knurled outer ring and the inner knob.
void concentric_knob(cairo_t* cr, Vec centre, double outer, double inner) {
    knob(cr, centre, outer, std::nan(""), 36);
    disc(cr, centre, inner + 3, 0x0A0A0A);
    knob(cr, centre, inner, std::nan(""), 22);
}

// Up and down arrows for a pair of stepping areas, with their legend between.
void step_marks(cairo_t* cr, const Rect& up, const Rect& down, const char* label) {
    const Vec top = up.centre();
    const Vec bottom = down.centre();
    polygon(cr, {top + Vec{0, -9}, top + Vec{-9, 6}, top + Vec{9, 6}}, colour::dim_marking);
    polygon(cr, {bottom + Vec{0, 9}, bottom + Vec{-9, -6}, bottom + Vec{9, -6}},
            colour::dim_marking);
    text(cr, label, (top + bottom) * 0.5, small_legend);
}

// A lamp: a lens of `rgb` in a dark bezel, lit or dim, with a letter on it.
void lamp(cairo_t* cr, bench::Size size, uint32_t rgb, bool lit, const char* letter) {
    const Vec centre{size.width / 2.0, size.height / 2.0};
    const double radius = std::min(size.width, size.height) / 2.0 - 1;
    disc(cr, centre, radius, 0x1A1A1A);
    const double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0,
                 b = (rgb & 0xFF) / 255.0;
    const double level = lit ? 1.0 : 0.22;
    cairo_pattern_t* lens =
        cairo_pattern_create_radial(centre.x - radius * 0.3, centre.y - radius * 0.3, radius * 0.1,
                                    centre.x, centre.y, radius * 0.85);
    cairo_pattern_add_color_stop_rgb(lens, 0, std::min(1.0, r * level + (lit ? 0.35 : 0.08)),
                                     std::min(1.0, g * level + (lit ? 0.35 : 0.08)),
                                     std::min(1.0, b * level + (lit ? 0.35 : 0.08)));
    cairo_pattern_add_color_stop_rgb(lens, 1, r * level * 0.75, g * level * 0.75, b * level * 0.75);
    cairo_set_source(cr, lens);
    cairo_arc(cr, centre.x, centre.y, radius * 0.82, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
    if (letter != nullptr) {
        text(cr, letter, centre,
             {.font = Font::sans_bold,
              .size = radius * 0.95,
              .colour = lit ? 0x202020u : 0x303030u});
    }
}

// Orange annunciator letters filling a small bitmap, as the displays show them.
void annunciator(GaugeArt& art, int32_t id, const char* letters, bool boxed = false) {
    cairo_t* cr = art.draw(id);
    const bench::Size size = art.size(id);
    const Vec centre{size.width / 2.0, size.height / 2.0};
    text(cr, letters, centre, {.font = Font::sans_bold, .size = 20, .colour = orange_text});
    if (boxed) {
        cairo_rectangle(cr, 6.5, 12.5, size.width - 13, size.height - 25);
        set_colour(cr, orange_text);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// Every bitmap of an icon that is a blank: left all black.
void blank(GaugeArt& art, int32_t id) {
    art.draw(id);
}

} // namespace

void paint_nav2(GaugeArt& art) {
    const int32_t face_id = art.root().bitmap_id;
    const bench::Size size = art.size(face_id);
    cairo_t* cr = art.draw(face_id);
    radio_plate(cr, size);
    // The two displays: everything the strings and annunciators show, in the
    // COMM half and the NAV half.
    const double middle = size.width / 2.0;
    Rect comm{}, nav{};
    bool comm_seen = false, nav_seen = false;
    for (std::size_t index = 1; index < art.chain().size(); ++index) {
        const Element& element = *art.chain()[index];
        Rect box{};
        if (element.kind == ElementKind::string) {
            box = box_of(art.element<StringElement>(index));
        } else {
            bench::Size icon = art.size(element.bitmap_id);
            box = {double(element.position.x), double(element.position.y), double(icon.width),
                   double(icon.height)};
            if (box.y > 170) {
                continue; // the pulled knob, down among the controls
            }
        }
        Rect& half = box.x < middle ? comm : nav;
        bool& seen = box.x < middle ? comm_seen : nav_seen;
        half = seen ? united(half, box) : box;
        seen = true;
    }
    // The COMM standby box reaches a little past the middle; the windows meet
    // there with their frames between them.
    Rect comm_window = inflated(comm, 6), nav_window = inflated(nav, 6);
    comm_window.width = middle - 5 - comm_window.x;
    nav_window.width = nav_window.right() - (middle + 5);
    nav_window.x = middle + 5;
    for (const Rect& display : {comm_window, nav_window}) {
        display_window(cr, display.x, display.y, display.width, display.height);
    }
    text(cr, "USE", {145, 22}, small_legend);
    text(cr, "STBY", {370, 22}, small_legend);
    text(cr, "USE", {600, 22}, small_legend);
    text(cr, "STBY / CRS / TMR", {830, 22}, small_legend);
    // The groove between the halves.
    cairo_rectangle(cr, middle - 1, 176, 2, size.height - 190);
    set_colour(cr, 0x080808);
    cairo_fill(cr);

    // Controls, in the mouse list's order.
    std::vector<MouseRect> controls = art.controls();
    const Rect nav_swap = box_of(controls[0]);
    const Rect comm_coarse_down = box_of(controls[2]), comm_coarse_up = box_of(controls[3]);
    const Rect comm_fine_down = box_of(controls[4]), comm_fine_up = box_of(controls[5]);
    const Rect comm_swap = box_of(controls[6]), mode = box_of(controls[7]);
    const Rect nav_fine_down = box_of(controls[8]), nav_fine_up = box_of(controls[9]);
    const Rect nav_coarse_down = box_of(controls[10]), nav_coarse_up = box_of(controls[11]);
    const Rect pull = box_of(controls[12]);

    push_button(cr, comm_swap.x, comm_swap.y, comm_swap.width, comm_swap.height, "\u21C6", 26);
    push_button(cr, nav_swap.x, nav_swap.y, nav_swap.width, nav_swap.height, "\u21C6", 26);
    text(cr, "TIMER", {nav_swap.centre().x, nav_swap.bottom() + 10}, small_legend);
    // MODE in the upper part of its rectangle, which reaches to within 2
    // pixels of the unit's edge.
    push_button(cr, mode.x + 4, mode.y + 2, mode.width - 8, mode.height - 14, "MODE", 13);
    const Rect comm_inner = united(comm_fine_up, comm_fine_down);
    const Rect nav_inner = united(nav_fine_up, nav_fine_down);
    concentric_knob(cr, comm_inner.centre(), 56, comm_inner.height / 2);
    concentric_knob(cr, nav_inner.centre(), 48, nav_inner.height / 2);
    step_marks(cr, comm_coarse_up, comm_coarse_down, "MHz");
    step_marks(cr, nav_coarse_up, nav_coarse_down, "MHz");
    for (const Rect* inner : {&comm_inner, &nav_inner}) {
        text(cr, "kHz", {inner->centre().x, inner->centre().y}, small_legend);
    }
    text(cr, "PULL OBS", pull.centre() + Vec{0, -3}, legend);
    // Volume knobs and the unit's names.
    const PaintedControl& comm_volume = painted_control(art.name(), "COMM VOL");
    knob(cr, centre_of(comm_volume), comm_volume.radius(), 225, 20);
    text(cr, "VOL", centre_of(comm_volume) + Vec{0, 48}, small_legend);
    const PaintedControl& nav_volume = painted_control(art.name(), "NAV VOL");
    knob(cr, centre_of(nav_volume), nav_volume.radius(), 225, 20);
    text(cr, "VOL  PULL ID", centre_of(nav_volume) + Vec{0, 48}, small_legend);
    text(cr, "COMM", {90, 190}, legend);
    text(cr, "NAV II", {560, 190}, legend);

    // The icons over the displays and the pulled knob. OBS stands beside the
    // course, above the deviation row, which the icon's lower part reaches.
    const auto& obs = art.part<IconElement>("obs");
    cairo_t* letters = art.draw(obs.element.bitmap_id);
    const bench::Size obs_size = art.size(obs.element.bitmap_id);
    const double above_row =
        art.part<StringElement>("scale window").element.position.y - obs.element.position.y - 3;
    const char* obs_text[] = {"O", "B", "S"};
    for (int index = 0; index < 3; ++index) {
        text(letters, obs_text[index], {obs_size.width / 2.0, above_row * (index + 0.5) / 3},
             {.font = Font::sans_bold, .size = 16, .colour = orange_text});
    }
    blank(art, obs.element.bitmap_id + 1);

    // The inner knob pulled out: its bright shaft below it and its shadow on
    // the outer ring, the knob standing proud of the face.
    const auto& pulled = art.part<IconElement>("knob");
    cairo_t* shaft = art.draw(pulled.element.bitmap_id);
    const Vec knob_centre = nav_inner.centre() - vec(pulled.element.position);
    const double pulled_radius = nav_inner.height / 2;
    disc(shaft, knob_centre + Vec{3, 5}, pulled_radius + 3, 0x050505);
    ring(shaft, knob_centre, pulled_radius + 2.5, 5, 0xB8BCC0);
    knob(shaft, knob_centre + Vec{-1.5, -2.5}, pulled_radius, std::nan(""), 22);
    blank(art, pulled.element.bitmap_id + 1);

    const auto& to = art.part<IconElement>("to");
    annunciator(art, to.element.bitmap_id, "TO");
    blank(art, to.element.bitmap_id + 1);
    const auto& from = art.part<IconElement>("from");
    annunciator(art, from.element.bitmap_id, "FR");
    blank(art, from.element.bitmap_id + 1);
    const auto& kind = art.part<IconElement>("timer kind");
    blank(art, kind.element.bitmap_id);
    annunciator(art, kind.element.bitmap_id + 1, "ET");
    annunciator(art, kind.element.bitmap_id + 2, "CT");
    annunciator(art, kind.element.bitmap_id + 3, "CT", true);
    const auto& expiry = art.part<IconElement>("expiry");
    blank(art, expiry.element.bitmap_id);
    cairo_t* cross = art.draw(expiry.element.bitmap_id + 1);
    const bench::Size cross_size = art.size(expiry.element.bitmap_id + 1);
    set_colour(cross, orange_text);
    cairo_set_line_width(cross, 4);
    cairo_set_line_cap(cross, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cross, 6, 6);
    cairo_line_to(cross, cross_size.width - 6, cross_size.height - 6);
    cairo_move_to(cross, cross_size.width - 6, 6);
    cairo_line_to(cross, 6, cross_size.height - 6);
    cairo_stroke(cross);
}

void paint_nav1(GaugeArt& art) {
    const int32_t face_id = art.root().bitmap_id;
    const bench::Size size = art.size(face_id);
    cairo_t* cr = art.draw(face_id);
    radio_plate(cr, size);
    const Rect active = box_of(art.part<StringElement>("active window"));
    const Rect standby = box_of(art.part<StringElement>("standby window"));
    const Rect display = inflated(united(active, standby), 8);
    display_window(cr, display.x, display.y, display.width, display.height);
    text(cr, "USE", {active.centre().x, display.bottom() + 14}, legend);
    text(cr, "STBY", {standby.centre().x, display.bottom() + 14}, legend);

    std::vector<MouseRect> controls = art.controls();
    const Rect coarse_down = box_of(controls[0]), coarse_up = box_of(controls[1]);
    const Rect fine_down = box_of(controls[2]), fine_up = box_of(controls[3]);
    const Rect swap = box_of(controls[4]);
    const Rect inner = united(fine_up, fine_down);
    concentric_knob(cr, inner.centre(), 64, inner.height / 2 - 2);
    text(cr, "kHz", inner.centre(), small_legend);
    step_marks(cr, coarse_up, coarse_down, "MHz");
    push_button(cr, swap.x, swap.y, swap.width, swap.height, "\u21C6", 26);
    // The volume knob between the display and the coarse steps.
    const PaintedControl& volume = painted_control(art.name(), "VOL");
    knob(cr, centre_of(volume), volume.radius(), 225, 20);
    text(cr, "VOL", centre_of(volume) + Vec{0, 38}, small_legend);
    // The unit's name between the display's left end and the swap button,
    // clear of the corner screw.
    const double name_x = (display.x + swap.x) / 2;
    text(cr, "NAV 1", {name_x, 170}, {.font = Font::condensed_bold, .size = stack_lettering::name});
    text(cr, "KAV NAV RECEIVER", {name_x, 192}, small_legend);
}

void paint_transponder(GaugeArt& art) {
    const int32_t face_id = art.root().bitmap_id;
    const bench::Size size = art.size(face_id);
    cairo_t* cr = art.draw(face_id);
    radio_plate(cr, size);
    std::vector<MouseRect> controls = art.controls();
    // The four digit windows, each over its knob (decrease on the left half,
    // increase on the right). The digits' boxes stand up to 8.5 pixels off
    // their knobs' rectangles: each knob lies inside its rectangles as near
    // under its digit as they leave room for, and its window is centred over
    // it, all four as wide as the farthest-off digit needs.
    constexpr double knob_radius = 28;
    constexpr double window_margin = 9;
    struct Digit {
        Rect box;
        Vec knob;
    };
    std::vector<Digit> digits;
    double window_width = 0;
    const char* windows[] = {"thousands window", "hundreds window", "tens window", "units window"};
    for (std::size_t digit = 0; digit < 4; ++digit) {
        const Rect box = box_of(art.part<StringElement>(windows[digit]));
        const Rect area = united(box_of(controls[2 * digit]), box_of(controls[2 * digit + 1]));
        const double slack = area.width / 2 - knob_radius;
        const Vec centre{
            std::clamp(box.centre().x, area.centre().x - slack, area.centre().x + slack),
            area.centre().y};
        digits.push_back({box, centre});
        window_width = std::max(
            window_width, box.width + 2 * (std::abs(box.centre().x - centre.x) + window_margin));
    }
    for (const Digit& digit : digits) {
        display_window(cr, digit.knob.x - window_width / 2, digit.box.y - window_margin,
                       window_width, digit.box.height + 2 * window_margin);
        const Vec centre = digit.knob;
        knob(cr, centre, knob_radius, std::nan(""), 24);
        polygon(cr, {centre + Vec{-16, 0}, centre + Vec{-8, -6}, centre + Vec{-8, 6}},
                colour::dim_marking);
        polygon(cr, {centre + Vec{16, 0}, centre + Vec{8, -6}, centre + Vec{8, 6}},
                colour::dim_marking);
    }
    // The reply lamp's window and IDENT under it.
    const auto& reply = art.part<IconElement>("reply lamp");
    const bench::Size lamp_size = art.size(reply.element.bitmap_id);
    const Rect lamp_box{double(reply.element.position.x), double(reply.element.position.y),
                        double(lamp_size.width), double(lamp_size.height)};
    display_window(cr, lamp_box.x, lamp_box.y, lamp_box.width, lamp_box.height);
    text(cr, "REPLY", {lamp_box.centre().x, lamp_box.y - 16}, small_legend);
    const Rect ident = box_of(controls[8]);
    push_button(cr, ident.x, ident.y, ident.width, ident.height, "IDT", 13);
    text(cr, "IDENT", {ident.centre().x, ident.bottom() + 12}, small_legend);
    // The mode knob's positions, lettered where their rectangles lie.
    const auto& mode = art.part<IconElement>("mode knob");
    const bench::Size knob_size = art.size(mode.element.bitmap_id);
    const Vec knob_centre =
        vec(mode.element.position) + Vec{knob_size.width / 2.0, knob_size.height / 2.0};
    const char* positions[] = {"OFF", "SBY", "ON", "ALT", "TST"};
    disc(cr, knob_centre, knob_size.width / 2.0 + 4, 0x0A0A0A);
    for (int position = 0; position < 5; ++position) {
        const Vec at = box_of(controls[9 + position]).centre();
        text(cr, positions[position], at, legend);
        cairo_t* image = art.draw(mode.element.bitmap_id + position);
        const Vec centre{knob_size.width / 2.0, knob_size.height / 2.0};
        const Vec toward = at - knob_centre;
        const double direction = std::atan2(toward.x, -toward.y) * 180 / M_PI;
        knob(image, centre, std::min(knob_size.width, knob_size.height) / 2.0 - 2, direction, 20);
    }
    text(cr, "TRANSPONDER", {110, 205}, small_legend);
    text(cr, "KAV XPDR", {110, 30}, legend);
    for (int image = 0; image < 2; ++image) {
        cairo_t* lens = art.draw(reply.element.bitmap_id + image);
        cairo_save(lens);
        rounded_rect(lens, 2, 2, lamp_size.width - 4, lamp_size.height - 4, 5);
        cairo_pattern_t* glow = cairo_pattern_create_radial(
            lamp_size.width / 2.0, lamp_size.height / 2.0, 2, lamp_size.width / 2.0,
            lamp_size.height / 2.0, lamp_size.width / 2.0);
        if (image == 1) {
            cairo_pattern_add_color_stop_rgb(glow, 0, 1.0, 0.85, 0.45);
            cairo_pattern_add_color_stop_rgb(glow, 1, 0.85, 0.50, 0.0);
        } else {
            cairo_pattern_add_color_stop_rgb(glow, 0, 0.30, 0.22, 0.10);
            cairo_pattern_add_color_stop_rgb(glow, 1, 0.16, 0.11, 0.05);
        }
        cairo_set_source(lens, glow);
        cairo_fill(lens);
        cairo_pattern_destroy(glow);
        cairo_restore(lens);
        text(lens, "R", {lamp_size.width / 2.0, lamp_size.height / 2.0},
             {.font = Font::sans_bold, .size = 22, .colour = image == 1 ? 0x5A3000u : 0x3A2A14u});
    }
}

void paint_audio(GaugeArt& art) {
    const int32_t face_id = art.root().bitmap_id;
    const bench::Size size = art.size(face_id);
    cairo_t* cr = art.draw(face_id);
    radio_plate(cr, size);
    std::vector<MouseRect> controls = art.controls();
    const char* names[] = {"COM1", "COM2", "COM3", "NAV1", "NAV2",
                           "MKR",  "DME",  "ADF",  "AUX",  "MONI"};
    // The ten buttons, each with its lamp strip under the legend.
    for (std::size_t button = 0; button < 10; ++button) {
        const Rect area = box_of(controls[button]);
        push_button(cr, area.x, area.y, area.width, area.height, "");
        text(cr, names[button], {area.centre().x, area.y + 22}, legend);
        const auto& lamp_element = art.part<IconElement>(std::string(names[button]) + " lamp");
        const bench::Size strip = art.size(lamp_element.element.bitmap_id);
        const Vec at = vec(lamp_element.element.position);
        cairo_rectangle(cr, at.x - 1, at.y - 1, strip.width + 2, strip.height + 2);
        set_colour(cr, 0x050505);
        cairo_fill(cr);
        for (int image = 0; image < 2; ++image) {
            cairo_t* lens = art.draw(lamp_element.element.bitmap_id + image);
            cairo_rectangle(lens, 0, 0, strip.width, strip.height);
            cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, 0, strip.height);
            if (image == 1) {
                cairo_pattern_add_color_stop_rgb(glow, 0, 0.55, 1.0, 0.55);
                cairo_pattern_add_color_stop_rgb(glow, 1, 0.05, 0.70, 0.15);
            } else {
                cairo_pattern_add_color_stop_rgb(glow, 0, 0.12, 0.20, 0.12);
                cairo_pattern_add_color_stop_rgb(glow, 1, 0.06, 0.12, 0.07);
            }
            cairo_set_source(lens, glow);
            cairo_fill(lens);
            cairo_pattern_destroy(glow);
        }
    }
    // The MIC selector: the knob over its two halves' rectangles, as large as
    // they are tall, lettered round its top.
    const auto& mic = art.part<IconElement>("mic selector");
    const Rect mic_area = united(box_of(controls[10]), box_of(controls[11]));
    const double knob_radius = mic_area.height / 2;
    const Vec knob_centre = mic_area.centre();
    const char* positions[] = {"EMG", "C1", "C2", "C3", "PA"};
    disc(cr, knob_centre, knob_radius + 5, 0x0A0A0A);
    for (int position = 0; position < 5; ++position) {
        const double direction = -64 + 32 * position;
        text(cr, positions[position], polar(knob_centre, direction, knob_radius + 22), legend);
        cairo_t* image = art.draw(mic.element.bitmap_id + position);
        const Vec centre = knob_centre - vec(mic.element.position);
        knob(image, centre, knob_radius, std::nan(""), 24);
        // A pointer knob: a bar across the top face.
        Vec tip = polar(centre, direction, knob_radius - 10);
        Vec tail = polar(centre, direction + 180, knob_radius - 14);
        cairo_set_line_width(image, 14);
        cairo_set_line_cap(image, CAIRO_LINE_CAP_ROUND);
        set_colour(image, 0x3A3A3C);
        cairo_move_to(image, tail.x, tail.y);
        cairo_line_to(image, tip.x, tip.y);
        cairo_stroke(image);
        tick(image, centre, direction, 5, knob_radius - 4, 3, colour::marking);
    }
    text(cr, "MIC", knob_centre + Vec{0, knob_radius + 17}, legend);
    // The marker lamps, in their windows, with MKR MUTE beside them.
    const struct {
        const char* part;
        const char* letter;
        uint32_t rgb;
    } markers[] = {{"outer marker lamp", "O", 0x3070FF},
                   {"middle marker lamp", "M", colour::amber},
                   {"inner marker lamp", "I", 0xF0F0F0}};
    for (int index = 0; index < 3; ++index) {
        const auto& marker = art.part<IconElement>(markers[index].part);
        const bench::Size lamp_size = art.size(marker.element.bitmap_id);
        const Vec at = vec(marker.element.position);
        disc(cr, at + Vec{lamp_size.width / 2.0, lamp_size.height / 2.0},
             std::min(lamp_size.width, lamp_size.height) / 2.0 + 3, 0x050505);
        for (int image = 0; image < 2; ++image) {
            lamp(art.draw(marker.element.bitmap_id + image), lamp_size, markers[index].rgb,
                 image == 1, markers[index].letter);
        }
    }
    const Rect mute = box_of(controls[12]);
    push_button(cr, mute.x, mute.y, mute.width, mute.height, "");
    text(cr, "MKR", mute.centre() + Vec{0, -9}, small_legend);
    text(cr, "MUTE", mute.centre() + Vec{0, 9}, small_legend);
    text(cr, "MARKER", {60, 24}, small_legend);
    text(cr, "AUDIO", {210, 60}, {.font = Font::condensed_bold, .size = 26});
    text(cr, "KAV AUDIO PANEL", {210, 90}, small_legend);
}

namespace {

// Which head a face of the UHF and COMM 1 pair is drawn for.
enum class Head { uhf, comm1 };

// A stepping arrow filling `box`, pointing up or down.
void step_arrow(cairo_t* cr, const Rect& box, bool up) {
    const double tip = up ? box.y : box.bottom(), base = up ? box.bottom() : box.y;
    polygon(cr, {{box.centre().x, tip}, {box.right(), base}, {box.x, base}}, colour::dim_marking);
}

// A speaker grille: rows of small holes filling `area`.
void grille(cairo_t* cr, const Rect& area) {
    constexpr double pitch = 11;
    for (double y = area.y + pitch / 2; y < area.bottom(); y += pitch) {
        for (double x = area.x + pitch / 2; x < area.right(); x += pitch) {
            disc(cr, {x, y}, 3, 0x08090A);
        }
    }
}

// The face the UHF and COMM 1 heads share: a display round the windows the
// head shows, the stepping arrows over and under the frequency with their
// legends between, the volume knob; on the UHF head also its tuning knob,
// MODE and CHAN buttons where its rectangles lie. The COMM 1 head has no such
// controls, so its face carries a speaker grille there rather than show
// knobs that do nothing.
void uhf_face(cairo_t* cr, const GaugeArt& art, bench::Size size, Head head) {
    radio_plate(cr, size);
    // Lettering as tall as the stack's, the heads being drawn smaller in it.
    const TextStyle legend{.font = Font::condensed_bold,
                           .size = stack_lettering::legend * stack_lettering::uhf,
                           .colour = colour::marking};
    const TextStyle small_legend{.font = Font::condensed_bold,
                                 .size = stack_lettering::small * stack_lettering::uhf,
                                 .colour = colour::dim_marking};
    // The up arrows stand on the display's glass under the digits (the
    // rectangles declared for them lie on the digits), so the display
    // reaches down past them.
    const PaintedControl& coarse_up = painted_control(art.name(), "MHz UP");
    const PaintedControl& fine_up = painted_control(art.name(), "kHz UP");
    const Rect up_arrows[] = {{coarse_up.x, coarse_up.y, coarse_up.width, coarse_up.height},
                              {fine_up.x, fine_up.y, fine_up.width, fine_up.height}};
    const double display_bottom = up_arrows[0].bottom() + 4;
    // The frequency below, on the UHF head the channel and the annunciators
    // above, kept clear of the MODE button at their right.
    Rect lower = box_of(art.part<StringElement>(head == Head::uhf ? "frequency window" : "window"));
    lower = inflated(lower, 10);
    lower.height = display_bottom - lower.y;
    if (head == Head::uhf) {
        Rect upper = box_of(art.part<StringElement>("channel window"));
        for (const char* window : {"guard window", "main window", "upper window"}) {
            upper = united(upper, box_of(art.part<StringElement>(window)));
        }
        const Rect parts[] = {inflated(upper, 10), lower};
        display_window(cr, parts);
    } else {
        display_window(cr, std::span(&lower, 1));
    }
    const char* name = head == Head::uhf ? "UHF" : "COMM 1";
    const TextStyle title{.font = Font::condensed_bold,
                          .size = stack_lettering::name * stack_lettering::uhf};
    text(cr, name, {36, 36}, title, Align::left);
    text(cr, "KAV COMM", {text_box(cr, name, {36, 36}, title, Align::left).right() + 16, 36},
         small_legend, Align::left);
    // The rectangles: the UHF's knob halves, the areas under and over the
    // frequency's two parts (their order differs between the heads), MODE
    // and CHAN; each head's down areas are the lower ones.
    std::vector<MouseRect> controls = art.controls();
    std::vector<Rect> downs;
    for (const MouseRect& rect : controls) {
        if (rect.cursor == cursor::down_arrow && rect.height < 100) {
            downs.push_back(box_of(rect));
        }
    }
    for (const Rect& arrow : up_arrows) {
        step_arrow(cr, arrow, true);
    }
    for (const Rect& down : downs) {
        step_arrow(cr, {down.centre().x - 9, down.centre().y - 5, 18, 10}, false);
    }
    const double legends_y = (display_bottom + 4 + downs.front().centre().y - 5) / 2;
    text(cr, "MHz", {up_arrows[0].centre().x, legends_y}, small_legend);
    text(cr, "kHz", {up_arrows[1].centre().x, legends_y}, small_legend);
    if (head == Head::uhf) {
        const Rect knob_area = united(box_of(controls[0]), box_of(controls[1]));
        const Rect mode = box_of(controls[6]), chan = box_of(controls[7]);
        knob(cr, knob_area.centre(), knob_area.width / 2 + 8, std::nan(""), 40);
        disc(cr, knob_area.centre(), 36, 0x141414);
        knob(cr, knob_area.centre(), 32, 0, 18);
        text(cr, "TUNE", {knob_area.centre().x, knob_area.bottom() + 18}, small_legend);
        push_button(cr, mode.x, mode.y, mode.width, mode.height, "MODE", 11);
        push_button(cr, chan.x, chan.y, chan.width, chan.height, "");
        text(cr, "CHAN", {chan.centre().x, chan.y - 12}, legend);
    } else {
        grille(cr, {300, 390, 200, 150});
    }
    const PaintedControl& volume = painted_control(art.name(), "VOL");
    knob(cr, centre_of(volume), volume.radius(), 225, 24);
    text(cr, "VOL", centre_of(volume) + Vec{0, 52}, small_legend);
    text(cr, "OFF", centre_of(volume) + Vec{-42, -40}, small_legend);
}

} // namespace

void paint_uhf(GaugeArt& art) {
    uhf_face(art.draw(art.root().bitmap_id), art, art.size(art.root().bitmap_id), Head::uhf);
}

void paint_comm1(GaugeArt& art) {
    uhf_face(art.draw(art.root().bitmap_id), art, art.size(art.root().bitmap_id), Head::comm1);
}

} // namespace kav::artwork
