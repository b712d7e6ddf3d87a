// The gauge element model: the records a gauge is declared in and the host reads.
//
// A gauge is a chain of display elements rooted at its background, a mouse
// rectangle list and a few callbacks. Every record here is plain data with a
// fixed layout shared by the module and every host. Fields marked "host" are the
// host's working fields: the module declares them zero and never reads them,
// except a string's text buffer, which the host provides and the callback writes.
// A host may write its fields in the module's own records (calibration rows,
// mouse rectangles, failure lists, headers, elements), so every record reached
// from the gauge table lives in writable memory and is referred to as such.
//
// Units: positions, boxes and calibration points are pixels of the gauge's
// background bitmap (origin top-left, y down); angles are degrees; colours are
// 0x00BBGGRR.
#pragma once

#include "model/abi.h"

#include <cstdint>

namespace kav {

struct Element;
struct GaugeHeader;

// Called by the host once per update for one axis of an element (a needle's
// value, a slider's, moving element's or sprite's x, y or angle, an icon's
// index) or for a string, which also writes its text. Returns the axis value.
using ElementCallback = double(KAV_CALLBACK*)(Element* element);

// A point in background pixels.
struct Point {
    int32_t x{};
    int32_t y{};
};

// Called by the host when a child rectangle without a key event is clicked, and
// again on every repeat while it is held if it carries the repeat flag. Returns
// a handled flag (every callback of this module returns 1).
using MouseCallback = int32_t(KAV_CALLBACK*)(Point point, uint32_t mouse_flags);

// Called by the host with one of its service ids (3 after the panel opens, 5
// when its stations may be loaded, ...) and an extra value.
using GaugeCallback = void(KAV_CALLBACK*)(GaugeHeader* gauge, int32_t service_id, uint32_t extra);

enum class ElementKind : uint32_t {
    static_image = 0,
    needle = 1,
    string = 2,
    slider = 3,
    icon = 4,
    moving = 5,
    sprite = 6,
};

// Image flags in the host's numbering; their drawing effect is the host's.
namespace image_flags {
inline constexpr uint32_t background = 0x1;  // gauge backgrounds, the HSI's second static
inline constexpr uint32_t transparent = 0x3; // images over the background
inline constexpr uint32_t text_window = 0x7; // radio and display strings, some lamps
inline constexpr uint32_t clipped = 0x81;    // the attitude indicator's sprites
inline constexpr uint32_t filtered = 0x2A3;  // dial needles, sprites and lamps
} // namespace image_flags

// The value of a simulator variable. Most tokens deliver a double; integer
// tokens (BCD frequencies, the transponder code, TO/FROM states, pitot heat)
// deliver a 32-bit integer in the low half.
union VarValue {
    double number = 0;
    uint32_t integer;
};

// A simulator variable named by token. The module declares the token alone;
// the host fills the values before an element's callbacks run, or on
// lookup_variable for the module's own records.
struct ModuleVar {
    uint32_t token{};         // host's numbering; 0 is none
    uint32_t host_words[2]{}; // host
    uint32_t padding{};       // aligns the values
    VarValue current{};       // filled by the host
    VarValue previous{};      // host: the value of the update before
};

// One row of a needle's calibration table: the dial face shows `value` at
// point (x, y). Rows run clockwise around the pivot, less than a full turn in
// all, no row on the pivot or in the direction of the row before, and their
// values rise or fall throughout.
struct CalibrationPoint {
    int32_t x{}; // background pixels
    int32_t y{};
    double value{};           // finite
    uint64_t host_reserved{}; // host
};

// Failure binding: a failure key and what the element does on it; the list
// ends with key 0.
struct FailureRecord {
    uint32_t key{};    // host's numbering
    uint32_t action{}; // host's numbering
};

// The part common to every element kind; each kind begins with it.
struct Element {
    ElementKind kind{};
    int32_t bitmap_id{};            // first of a run for icons, of a pair for moving and
                                    // sprite elements; -1 for strings
    Point position{};               // where the element sits on the background (per kind)
    Point host_previous_position{}; // host
    Point offset{};                 // needles: pivot in the needle bitmap; sprites: the point
                                    // on the background the picture turns about; else 0
    GaugeHeader* gauge{};           // the gauge this element belongs to
    void* host_data{};              // host
    Element* const* children{};     // null-terminated; one child at most in this module
    FailureRecord* failures{};      // ended by key 0; nullptr for none
    uint32_t image_flags{};         // see image_flags
    uint32_t special_flags{};       // 0 on every element
    uint32_t reserved{};            // 0
    uint32_t padding{};             // to a multiple of 8 bytes, where each kind's values align
};

// Shows its bitmap with its top-left corner at the position.
struct StaticElement {
    Element element{};
};

// Turns its bitmap about the pivot. Without a calibration table the value is
// the clockwise turn in degrees from the bitmap as drawn; with one it is a
// value on the dial face, mapped through the rows to a direction, and the
// bitmap is drawn pointing right.
struct NeedleElement {
    Element element{};
    ModuleVar variable{};
    uint32_t host_value[2]{};        // host
    CalibrationPoint* calibration{}; // nullptr for none
    uint32_t row_count{};            // rows in calibration: 0 without one, else at least 2
    int32_t max_turn_per_update{};   // degrees; 0 is no limit
    uint32_t host_rotation[2]{};     // host
    ElementCallback callback{};      // the needle's value
};

// Fixed settings of every string of this module.
inline constexpr uint32_t string_highlight_colour = 0x5C5C5C;
inline constexpr uint32_t string_font_weight = 400;
inline constexpr uint32_t string_charset = 1;
inline constexpr uint32_t string_layout_flags = 0x25; // centred both ways, single line
inline constexpr uint32_t font_face_capacity = 32;    // 31 characters and the terminating zero

// A text box at the position. The host provides the text buffer; the callback
// writes a whole new text each update, never more than text_capacity bytes
// with its terminating zero. char_count is a layout value, not the capacity.
struct StringElement {
    Element element{};
    ModuleVar variables[3]{};
    char* text{};                         // host: the buffer the callback writes
    uint32_t text_capacity{};             // host: bytes in text, terminating zero included
    int32_t box_width{};                  // pixels
    int32_t box_height{};                 // pixels
    uint32_t host_flags{};                // host
    uint32_t foreground{};                // 0x00BBGGRR
    uint32_t background{};                // 0x00BBGGRR
    uint32_t highlight{};                 // 0x00BBGGRR
    uint32_t host_colour{};               // host
    char font_face[font_face_capacity]{}; // "Arial", "QUARTZ" or "TAHOMA", zero-terminated
    uint32_t font_weight{};               // string_font_weight
    uint32_t charset{};                   // string_charset
    uint32_t layout_flags{};              // string_layout_flags
    uint32_t char_count{};                // characters the box is laid out for, 1 to 11
    uint32_t host_length[2]{};            // host
    ElementCallback callback{};
};

// Offsets its bitmap from the position (top-left at value 0) by value times
// scale on each axis.
struct SliderElement {
    Element element{};
    ModuleVar x_variable{};
    double x_scale{}; // pixels per unit, finite
    ModuleVar y_variable{};
    double y_scale{}; // pixels per unit, finite
    ElementCallback x_callback{};
    ElementCallback y_callback{};
    uint32_t host_offset[4]{}; // host
};

// Shows bitmap id + index, index 0 to icon_count - 1, top-left at the position.
struct IconElement {
    Element element{};
    ModuleVar variable{};
    uint32_t host_index{};       // host
    uint32_t icon_count{};       // at least 1; 2 to 5 in this module
    uint32_t icon_settings[2]{}; // host format's further settings; 0
    ElementCallback callback{};  // the index
    void* host_data{};           // host
};

// Bitmap id is the picture, bitmap id + 1 the window at the position; the
// picture travels inside the window as the values run over their ranges.
struct MovingElement {
    Element element{};
    ModuleVar x_variable{};
    double min_x{}; // the value range of each axis, finite
    double max_x{};
    ModuleVar y_variable{};
    double min_y{};
    double max_y{};
    uint32_t host_values[4]{}; // host
    ElementCallback x_callback{};
    ElementCallback y_callback{};
    uint32_t host_reserved[2]{}; // host
};

// Bitmap id is the picture, bitmap id + 1 the window at the position. Each
// value is multiplied by its scale; the picture is shifted by x and y and
// turned by the angle about the offset point, a positive angle turning it
// counter-clockwise.
struct SpriteElement {
    Element element{};
    ModuleVar x_variable{};
    double x_scale{}; // pixels per unit; every scale finite
    ModuleVar y_variable{};
    double y_scale{}; // pixels per unit
    ModuleVar angle_variable{};
    double angle_scale{};    // degrees per unit
    float texture_scale_x{}; // size factor of the picture, 1.0 as stored
    float texture_scale_y{};
    uint32_t host_values[6]{}; // host
    ElementCallback x_callback{};
    ElementCallback y_callback{};
    ElementCallback angle_callback{};
    void* host_data{}; // host
};

// Mouse rectangle list entries.
enum class MouseEntry : int32_t {
    end_of_list = 0,
    parent = 1,     // opens a group
    child = 2,      // a clickable rectangle
    end_parent = 3, // closes the last open group
};

namespace cursor {
inline constexpr int32_t none = -1;
inline constexpr int32_t up_arrow = 1;
inline constexpr int32_t down_arrow = 2;
inline constexpr int32_t hand = 5;
} // namespace cursor

namespace click {
inline constexpr uint32_t left_single = 0x20000000;
inline constexpr uint32_t repeat = 0x00200000;
inline constexpr uint32_t left_repeat = 0x20200000;
} // namespace click

struct MouseRect {
    MouseEntry entry{};
    int32_t x{}; // box, background pixels
    int32_t y{};
    int32_t width{};
    int32_t height{};
    int32_t cursor{};       // see cursor
    uint32_t tooltip_id{};  // host's help text number; 0 none
    uint32_t click_flags{}; // see click
    uint32_t event_id{};    // sent by the host itself on a click; 0 none
    KAV_PADDING_ON_64_BIT(padding)
    MouseCallback callback{};
    void* host_data{}; // 0
};

} // namespace kav
