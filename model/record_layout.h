// The records' binary form, pinned for every target the module and its hosts
// are built for: the size of each record and the offset of each field, in
// bytes. A change here is a change of the ABI every host relies on.
#pragma once

#include "model/gauge_header.h"

#include <cstddef>
#include <type_traits>

// The column of the target being compiled.
#if defined(__x86_64__) && defined(__linux__)
#define KAV_ON_TARGET(linux_x64, windows_x86, windows_x64) (linux_x64)
#elif defined(_WIN32) && !defined(_WIN64) && defined(__i386__)
// _WIN32 is defined for 64-bit Windows as well, so this branch has to rule out _WIN64 or it could
// not stand for the 32-bit column alone. The architecture macros are the GCC and Clang spellings;
// a compiler that defines neither ends at the #error.
#define KAV_ON_TARGET(linux_x64, windows_x86, windows_x64) (windows_x86)
#elif defined(_WIN64) && defined(__x86_64__)
#define KAV_ON_TARGET(linux_x64, windows_x86, windows_x64) (windows_x64)
#else
#error "the records' layout is pinned for x86-64 Linux and 32- and 64-bit x86 Windows only"
#endif

// sizeof counts trailing padding and is also the stride of an array of the record. It catches a
// field appended at the end, which leaves the offsets before it unchanged.
#define KAV_RECORD_SIZE(record, linux_x64, windows_x86, windows_x64)                               \
    static_assert(sizeof(kav::record) == KAV_ON_TARGET(linux_x64, windows_x86, windows_x64),       \
                  "size of " #record)
// A field that grows or moves usually shifts those after it too, so one edit can fail several of
// these checks; the first failure in declaration order is the place to look.
#define KAV_FIELD_OFFSET(record, field, linux_x64, windows_x86, windows_x64)                       \
    static_assert(offsetof(kav::record, field) ==                                                  \
                      KAV_ON_TARGET(linux_x64, windows_x86, windows_x64),                          \
                  "offset of " #record "::" #field)

// Every element kind begins with its Element, so a host or a callback may take
// an Element reference as the kind's record.
#define KAV_ELEMENT_KIND(kind)                                                                     \
    static_assert(std::is_standard_layout_v<kav::kind>, #kind " is standard-layout");              \
    KAV_FIELD_OFFSET(kind, element, 0, 0, 0)

// clang-format off
//               record, field,               Linux x86-64, Windows x86, Windows x86-64

KAV_RECORD_SIZE(ModuleVar, 32, 32, 32);
KAV_FIELD_OFFSET(ModuleVar, token, 0, 0, 0);
// The host's words fill bytes 4 to 15, which puts `current` on an 8-byte boundary. With no pointer
// in the record, the three columns agree.
KAV_FIELD_OFFSET(ModuleVar, host_words, 4, 4, 4);
KAV_FIELD_OFFSET(ModuleVar, current, 16, 16, 16);
KAV_FIELD_OFFSET(ModuleVar, previous, 24, 24, 24);

// A needle's calibration is a pointer and a row count, so this size is the step from one row to
// the next: row 2 starts at byte 48 on all targets.
KAV_RECORD_SIZE(CalibrationPoint, 24, 24, 24);
KAV_FIELD_OFFSET(CalibrationPoint, x, 0, 0, 0);
KAV_FIELD_OFFSET(CalibrationPoint, y, 4, 4, 4);
KAV_FIELD_OFFSET(CalibrationPoint, value, 8, 8, 8);
KAV_FIELD_OFFSET(CalibrationPoint, host_reserved, 16, 16, 16);

KAV_RECORD_SIZE(FailureRecord, 8, 8, 8);
KAV_FIELD_OFFSET(FailureRecord, key, 0, 0, 0);
KAV_FIELD_OFFSET(FailureRecord, action, 4, 4, 4);

KAV_RECORD_SIZE(Element, 80, 64, 80);
KAV_FIELD_OFFSET(Element, kind, 0, 0, 0);
KAV_FIELD_OFFSET(Element, bitmap_id, 4, 4, 4);
KAV_FIELD_OFFSET(Element, position, 8, 8, 8);
KAV_FIELD_OFFSET(Element, host_previous_position, 16, 16, 16);
KAV_FIELD_OFFSET(Element, offset, 24, 24, 24);
// The columns part here: `gauge`, `host_data`, `children` and `failures` take four 8-byte slots on
// 64-bit targets (32 to 64) and four 4-byte slots on 32-bit Windows (32 to 48). That 16-byte
// difference carries into the start of each kind's own fields, 80 against 64.
KAV_FIELD_OFFSET(Element, gauge, 32, 32, 32);
KAV_FIELD_OFFSET(Element, host_data, 40, 36, 40);
KAV_FIELD_OFFSET(Element, children, 48, 40, 48);
KAV_FIELD_OFFSET(Element, failures, 56, 44, 56);
KAV_FIELD_OFFSET(Element, image_flags, 64, 48, 64);
KAV_FIELD_OFFSET(Element, special_flags, 68, 52, 68);
KAV_FIELD_OFFSET(Element, reserved, 72, 56, 72);

// Equal to Element's size, so a static element adds no storage of its own.
KAV_RECORD_SIZE(StaticElement, 80, 64, 80);
// Standard layout with the Element at offset 0 is what lets element_as and visit_element cast from
// the Element to the whole record. A virtual function, or a base class with data beside the
// record's own fields, would break it.
KAV_ELEMENT_KIND(StaticElement);

KAV_RECORD_SIZE(NeedleElement, 152, 128, 152);
KAV_ELEMENT_KIND(NeedleElement);
KAV_FIELD_OFFSET(NeedleElement, variable, 80, 64, 80);
KAV_FIELD_OFFSET(NeedleElement, host_value, 112, 96, 112);
KAV_FIELD_OFFSET(NeedleElement, calibration, 120, 104, 120);
KAV_FIELD_OFFSET(NeedleElement, row_count, 128, 108, 128);
KAV_FIELD_OFFSET(NeedleElement, max_turn_per_update, 132, 112, 132);
// Eight bytes that start at 116 on 32-bit Windows, so they cannot be one 8-byte-aligned value. A
// double here would move to 120 and push `callback` to 128 there, while the 64-bit offsets stayed
// the same.
KAV_FIELD_OFFSET(NeedleElement, host_rotation, 136, 116, 136);
KAV_FIELD_OFFSET(NeedleElement, callback, 144, 124, 144);

KAV_RECORD_SIZE(StringElement, 280, 256, 280);
KAV_ELEMENT_KIND(StringElement);
// Three ModuleVars of 32 bytes: 80 + 96 = 176 and 64 + 96 = 160 give the offset of `text`.
KAV_FIELD_OFFSET(StringElement, variables, 80, 64, 80);
KAV_FIELD_OFFSET(StringElement, text, 176, 160, 176);
KAV_FIELD_OFFSET(StringElement, text_capacity, 184, 164, 184);
KAV_FIELD_OFFSET(StringElement, box_width, 188, 168, 188);
KAV_FIELD_OFFSET(StringElement, box_height, 192, 172, 192);
KAV_FIELD_OFFSET(StringElement, host_flags, 196, 176, 196);
KAV_FIELD_OFFSET(StringElement, foreground, 200, 180, 200);
KAV_FIELD_OFFSET(StringElement, background, 204, 184, 204);
KAV_FIELD_OFFSET(StringElement, highlight, 208, 188, 208);
KAV_FIELD_OFFSET(StringElement, host_colour, 212, 192, 212);
// The face name is stored in the record, 32 bytes up to `font_weight`. Another font_face_capacity
// would shift the fields after it.
KAV_FIELD_OFFSET(StringElement, font_face, 216, 196, 216);
KAV_FIELD_OFFSET(StringElement, font_weight, 248, 228, 248);
KAV_FIELD_OFFSET(StringElement, charset, 252, 232, 252);
KAV_FIELD_OFFSET(StringElement, layout_flags, 256, 236, 256);
KAV_FIELD_OFFSET(StringElement, char_count, 260, 240, 260);
KAV_FIELD_OFFSET(StringElement, host_length, 264, 244, 264);
KAV_FIELD_OFFSET(StringElement, callback, 272, 252, 272);

KAV_RECORD_SIZE(SliderElement, 192, 168, 192);
KAV_ELEMENT_KIND(SliderElement);
KAV_FIELD_OFFSET(SliderElement, x_variable, 80, 64, 80);
KAV_FIELD_OFFSET(SliderElement, x_scale, 112, 96, 112);
// A ModuleVar holds 8-byte values and needs an 8-byte boundary; the 8 bytes of `x_scale` before it
// keep that on both widths (112 + 8 = 120, 96 + 8 = 104).
KAV_FIELD_OFFSET(SliderElement, y_variable, 120, 104, 120);
KAV_FIELD_OFFSET(SliderElement, y_scale, 152, 136, 152);
KAV_FIELD_OFFSET(SliderElement, x_callback, 160, 144, 160);
KAV_FIELD_OFFSET(SliderElement, y_callback, 168, 148, 168);
KAV_FIELD_OFFSET(SliderElement, host_offset, 176, 152, 176);

KAV_RECORD_SIZE(IconElement, 144, 120, 144);
KAV_ELEMENT_KIND(IconElement);
KAV_FIELD_OFFSET(IconElement, variable, 80, 64, 80);
KAV_FIELD_OFFSET(IconElement, host_index, 112, 96, 112);
KAV_FIELD_OFFSET(IconElement, icon_count, 116, 100, 116);
KAV_FIELD_OFFSET(IconElement, icon_settings, 120, 104, 120);
KAV_FIELD_OFFSET(IconElement, callback, 128, 112, 128);
KAV_FIELD_OFFSET(IconElement, host_data, 136, 116, 136);

KAV_RECORD_SIZE(MovingElement, 216, 192, 216);
KAV_ELEMENT_KIND(MovingElement);
KAV_FIELD_OFFSET(MovingElement, x_variable, 80, 64, 80);
KAV_FIELD_OFFSET(MovingElement, min_x, 112, 96, 112);
KAV_FIELD_OFFSET(MovingElement, max_x, 120, 104, 120);
KAV_FIELD_OFFSET(MovingElement, y_variable, 128, 112, 128);
KAV_FIELD_OFFSET(MovingElement, min_y, 160, 144, 160);
KAV_FIELD_OFFSET(MovingElement, max_y, 168, 152, 168);
// The host's 16 bytes lie between the ranges and the callbacks, so the callbacks start at 192 and
// 176.
KAV_FIELD_OFFSET(MovingElement, host_values, 176, 160, 176);
KAV_FIELD_OFFSET(MovingElement, x_callback, 192, 176, 192);
KAV_FIELD_OFFSET(MovingElement, y_callback, 200, 180, 200);
KAV_FIELD_OFFSET(MovingElement, host_reserved, 208, 184, 208);

KAV_RECORD_SIZE(SpriteElement, 264, 232, 264);
KAV_ELEMENT_KIND(SpriteElement);
KAV_FIELD_OFFSET(SpriteElement, x_variable, 80, 64, 80);
KAV_FIELD_OFFSET(SpriteElement, x_scale, 112, 96, 112);
KAV_FIELD_OFFSET(SpriteElement, y_variable, 120, 104, 120);
KAV_FIELD_OFFSET(SpriteElement, y_scale, 152, 136, 152);
KAV_FIELD_OFFSET(SpriteElement, angle_variable, 160, 144, 160);
KAV_FIELD_OFFSET(SpriteElement, angle_scale, 192, 176, 192);
// The texture scales are 4-byte floats, unlike the 8-byte axis scales before them. Together they
// fill one 8-byte slot, so `host_values` follows at 208 and 192 without padding.
KAV_FIELD_OFFSET(SpriteElement, texture_scale_x, 200, 184, 200);
KAV_FIELD_OFFSET(SpriteElement, texture_scale_y, 204, 188, 204);
KAV_FIELD_OFFSET(SpriteElement, host_values, 208, 192, 208);
KAV_FIELD_OFFSET(SpriteElement, x_callback, 232, 216, 232);
KAV_FIELD_OFFSET(SpriteElement, y_callback, 240, 220, 240);
KAV_FIELD_OFFSET(SpriteElement, angle_callback, 248, 224, 248);
KAV_FIELD_OFFSET(SpriteElement, host_data, 256, 228, 256);

// The size is the step by which a mouse list is walked from row to row, so it matters as much as
// the offsets do.
KAV_RECORD_SIZE(MouseRect, 56, 44, 56);
KAV_FIELD_OFFSET(MouseRect, entry, 0, 0, 0);
KAV_FIELD_OFFSET(MouseRect, x, 4, 4, 4);
KAV_FIELD_OFFSET(MouseRect, y, 8, 8, 8);
KAV_FIELD_OFFSET(MouseRect, width, 12, 12, 12);
KAV_FIELD_OFFSET(MouseRect, height, 16, 16, 16);
KAV_FIELD_OFFSET(MouseRect, cursor, 20, 20, 20);
KAV_FIELD_OFFSET(MouseRect, tooltip_id, 24, 24, 24);
KAV_FIELD_OFFSET(MouseRect, click_flags, 28, 28, 28);
KAV_FIELD_OFFSET(MouseRect, event_id, 32, 32, 32);
// `event_id` ends at 36. A 64-bit pointer needs a multiple of 8, so four bytes of padding come
// first there; on 32-bit Windows the callback follows directly.
KAV_FIELD_OFFSET(MouseRect, callback, 40, 36, 40);
KAV_FIELD_OFFSET(MouseRect, host_data, 48, 40, 48);

KAV_RECORD_SIZE(GaugeHeader, 152, 88, 152);
KAV_FIELD_OFFSET(GaugeHeader, version, 0, 0, 0);
// `version` is four bytes, so 64-bit targets have four bytes of padding before this pointer. Nine
// pointers then run from `name` to `kill`: 8 + 72 = 80 and 4 + 36 = 40 give `reserved`.
KAV_FIELD_OFFSET(GaugeHeader, name, 8, 4, 8);
KAV_FIELD_OFFSET(GaugeHeader, elements, 16, 8, 16);
KAV_FIELD_OFFSET(GaugeHeader, query, 24, 12, 24);
KAV_FIELD_OFFSET(GaugeHeader, install, 32, 16, 32);
KAV_FIELD_OFFSET(GaugeHeader, initialise, 40, 20, 40);
KAV_FIELD_OFFSET(GaugeHeader, update, 48, 24, 48);
KAV_FIELD_OFFSET(GaugeHeader, generate, 56, 28, 56);
KAV_FIELD_OFFSET(GaugeHeader, draw, 64, 32, 64);
KAV_FIELD_OFFSET(GaugeHeader, kill, 72, 36, 72);
KAV_FIELD_OFFSET(GaugeHeader, reserved, 80, 40, 80);
KAV_FIELD_OFFSET(GaugeHeader, default_width_mm, 84, 44, 84);
KAV_FIELD_OFFSET(GaugeHeader, default_height_mm, 88, 48, 88);
KAV_FIELD_OFFSET(GaugeHeader, host_flags, 92, 52, 92);
// Four 32-bit fields precede this pair of pointers (80 + 16 = 96), so it is aligned without
// padding.
KAV_FIELD_OFFSET(GaugeHeader, host_working, 96, 56, 96);
KAV_FIELD_OFFSET(GaugeHeader, mouse_rects, 112, 64, 112);
KAV_FIELD_OFFSET(GaugeHeader, callback, 120, 68, 120);
KAV_FIELD_OFFSET(GaugeHeader, user_data, 128, 72, 128);
KAV_FIELD_OFFSET(GaugeHeader, host_state, 132, 76, 132);
KAV_FIELD_OFFSET(GaugeHeader, host_fields, 136, 80, 136);

// sizeof leaves out the flexible gauge table, so the size stays the same however many gauges the
// module has.
KAV_RECORD_SIZE(ModuleLinkage, 40, 24, 40);
KAV_FIELD_OFFSET(ModuleLinkage, module_id, 0, 0, 0);
KAV_FIELD_OFFSET(ModuleLinkage, module_init, 8, 4, 8);
KAV_FIELD_OFFSET(ModuleLinkage, module_deinit, 16, 8, 16);
KAV_FIELD_OFFSET(ModuleLinkage, flags, 24, 12, 24);
KAV_FIELD_OFFSET(ModuleLinkage, priority, 28, 16, 28);
KAV_FIELD_OFFSET(ModuleLinkage, version, 32, 20, 32);
// The table starts where the counted size ends. Entry n is at 40 + 8n on 64-bit targets and 24 +
// 4n on 32-bit Windows, so entry 2 is at 56 or 32.
KAV_FIELD_OFFSET(ModuleLinkage, gauge_table, 40, 24, 40);

KAV_RECORD_SIZE(ImportEntry, 16, 8, 16);
KAV_FIELD_OFFSET(ImportEntry, id, 0, 0, 0);
// host() reads this field of the first import entry, and calls to the host go through the pointer
// found here.
KAV_FIELD_OFFSET(ImportEntry, services, 8, 4, 8);

// Nine function pointers and nothing else: 9 × 8 = 72 and 9 × 4 = 36. A service added at the end
// would pass the offset checks and fail this one.
KAV_RECORD_SIZE(HostServices, 72, 36, 72);
// The slot is the contract, not the name. Several operations share one function type, so swapping
// two of them would still compile in the header routines; these offsets are what would stop it.
KAV_FIELD_OFFSET(HostServices, element_list_query, 0, 0, 0);
KAV_FIELD_OFFSET(HostServices, element_list_install, 8, 4, 8);
KAV_FIELD_OFFSET(HostServices, element_list_initialise, 16, 8, 16);
KAV_FIELD_OFFSET(HostServices, element_list_update, 24, 12, 24);
KAV_FIELD_OFFSET(HostServices, element_list_generate, 32, 16, 32);
KAV_FIELD_OFFSET(HostServices, element_list_draw, 40, 20, 40);
KAV_FIELD_OFFSET(HostServices, element_list_kill, 48, 24, 48);
KAV_FIELD_OFFSET(HostServices, send_event, 56, 28, 56);
KAV_FIELD_OFFSET(HostServices, lookup_variable, 64, 32, 64);
// clang-format on
