// What the radio heads share: their text windows, the frequency window shown
// with power, and the clicks that send one key event and nothing more.
#pragma once

#include "module/frequency.h"
#include "module/gauge_unit.h"
#include "module/shared_state.h"

namespace kav {

inline constexpr uint32_t radio_orange = 0x0080FF;
inline constexpr uint32_t radio_red = 0x0000FF;
inline constexpr uint32_t radio_black = 0x000000;

// Declared as every window's second variable; no callback reads it.
inline constexpr uint32_t radio_unread_token = 335;

// One text window of a radio face.
struct RadioWindow {
    Point position;
    int32_t box_width;
    int32_t box_height;
    uint32_t char_count; // a layout value: some texts are longer
    uint32_t token;      // the first variable
    ElementCallback callback;
    uint32_t colour = radio_orange;
};

// A window in the QUARTZ face on black, drawn under `children`.
constexpr StringElement radio_string(GaugeHeader& gauge, Element* const* children,
                                     const RadioWindow& window) {
    return {.element = {.kind = ElementKind::string,
                        .bitmap_id = -1,
                        .position = window.position,
                        .gauge = &gauge,
                        .children = children,
                        .image_flags = image_flags::text_window},
            .variables = {{.token = window.token}, {.token = radio_unread_token}},
            .box_width = window.box_width,
            .box_height = window.box_height,
            .foreground = window.colour,
            .background = radio_black,
            .highlight = string_highlight_colour,
            .font_face = "QUARTZ",
            .font_weight = string_font_weight,
            .charset = string_charset,
            .layout_flags = string_layout_flags,
            .char_count = window.char_count,
            .callback = window.callback};
}

// The window's BCD frequency (1xx.xx MHz as an integer, first variable); the
// text is blank without power.
inline double KAV_CALLBACK radio_frequency_text(Element* element) {
    StringElement& string = element_as<StringElement>(element);
    const uint32_t bcd = integer(string.variables[0]);
    if (avionics_power == 1) {
        write_bcd_frequency(string, bcd);
    } else {
        clear_text(string);
    }
    return bcd;
}

// Sends `event_id` with `value`; returns 1 (handled).
template <uint32_t event_id, uint32_t value> int32_t KAV_CALLBACK send_on_click(Point, uint32_t) {
    send_event(event_id, value);
    return 1;
}

} // namespace kav
