// What each element kind is, in one place: its record, its name, how it names
// its bitmaps and which variable and callback give each of its axes. A host
// reaches an element's own record through visit_element, the one switch on
// the kind.
#pragma once

#include "model/element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace kav {

// How an element names its bitmaps by id.
enum class BitmapNaming : uint8_t {
    none,               // strings: text only
    own,                // its bitmap id
    run,                // icons: bitmap id to bitmap id + icon count - 1
    picture_and_window, // moving and sprite elements: the picture, then the window (id + 1)
};

// One row per kind, indexed by the kind's value.
struct ElementKindInfo {
    ElementKind kind;
    const char* name;
    BitmapNaming bitmaps;
    uint32_t axes; // values the host takes per update from a callback or a variable
};

// clang-format off
inline constexpr ElementKindInfo element_kinds[] = {
    {ElementKind::static_image, "static", BitmapNaming::own,                0},
    {ElementKind::needle,       "needle", BitmapNaming::own,                1},
    {ElementKind::string,       "string", BitmapNaming::none,               0},
    {ElementKind::slider,       "slider", BitmapNaming::own,                2},
    {ElementKind::icon,         "icon",   BitmapNaming::run,                1},
    {ElementKind::moving,       "moving", BitmapNaming::picture_and_window, 2},
    {ElementKind::sprite,       "sprite", BitmapNaming::picture_and_window, 3},
};
// clang-format on

inline constexpr std::size_t element_kind_count = 7;
static_assert(std::size(element_kinds) == element_kind_count, "one row per element kind");
static_assert(
    [] {
        for (std::size_t index = 0; index < element_kind_count; ++index) {
            if (static_cast<std::size_t>(element_kinds[index].kind) != index) {
                return false;
            }
        }
        return true;
    }(),
    "each row at its kind's value");

// The row of `kind`, or nullptr for a value no kind has (a foreign module's).
constexpr const ElementKindInfo* element_kind_info(ElementKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < element_kind_count ? &element_kinds[index] : nullptr;
}

// "static", "needle", "string", "slider", "icon", "moving" or "sprite";
// "unknown" for a value no kind has.
constexpr const char* element_kind_name(ElementKind kind) {
    const ElementKindInfo* info = element_kind_info(kind);
    return info != nullptr ? info->name : "unknown";
}

// One axis of a kind: the variable the host fills and the callback whose
// result, when there is one, is the axis's value instead of the variable's.
template <class Record> struct ElementAxis {
    const char* name; // "value", "x", "y" or "angle"
    ModuleVar Record::*variable;
    ElementCallback Record::*callback;
};

// The kind of each record and its axes, in the order of element_kinds' axes.
template <class Record> struct ElementRecordTraits;

template <> struct ElementRecordTraits<StaticElement> {
    static constexpr ElementKind kind = ElementKind::static_image;
    static constexpr std::array<ElementAxis<StaticElement>, 0> axes{};
};
template <> struct ElementRecordTraits<NeedleElement> {
    static constexpr ElementKind kind = ElementKind::needle;
    static constexpr std::array axes{
        ElementAxis<NeedleElement>{"value", &NeedleElement::variable, &NeedleElement::callback},
    };
};
template <> struct ElementRecordTraits<StringElement> {
    static constexpr ElementKind kind = ElementKind::string;
    static constexpr std::array<ElementAxis<StringElement>, 0> axes{};
};
template <> struct ElementRecordTraits<SliderElement> {
    static constexpr ElementKind kind = ElementKind::slider;
    static constexpr std::array axes{
        ElementAxis<SliderElement>{"x", &SliderElement::x_variable, &SliderElement::x_callback},
        ElementAxis<SliderElement>{"y", &SliderElement::y_variable, &SliderElement::y_callback},
    };
};
template <> struct ElementRecordTraits<IconElement> {
    static constexpr ElementKind kind = ElementKind::icon;
    static constexpr std::array axes{
        ElementAxis<IconElement>{"value", &IconElement::variable, &IconElement::callback},
    };
};
template <> struct ElementRecordTraits<MovingElement> {
    static constexpr ElementKind kind = ElementKind::moving;
    static constexpr std::array axes{
        ElementAxis<MovingElement>{"x", &MovingElement::x_variable, &MovingElement::x_callback},
        ElementAxis<MovingElement>{"y", &MovingElement::y_variable, &MovingElement::y_callback},
    };
};
template <> struct ElementRecordTraits<SpriteElement> {
    static constexpr ElementKind kind = ElementKind::sprite;
    static constexpr std::array axes{
        ElementAxis<SpriteElement>{"x", &SpriteElement::x_variable, &SpriteElement::x_callback},
        ElementAxis<SpriteElement>{"y", &SpriteElement::y_variable, &SpriteElement::y_callback},
        ElementAxis<SpriteElement>{"angle", &SpriteElement::angle_variable,
                                   &SpriteElement::angle_callback},
    };
};

template <class Record>
constexpr bool traits_match_table =
    ElementRecordTraits<Record>::axes.size() ==
    element_kinds[static_cast<std::size_t>(ElementRecordTraits<Record>::kind)].axes;
static_assert(traits_match_table<StaticElement> && traits_match_table<NeedleElement> &&
                  traits_match_table<StringElement> && traits_match_table<SliderElement> &&
                  traits_match_table<IconElement> && traits_match_table<MovingElement> &&
                  traits_match_table<SpriteElement>,
              "each record's axes as its kind's row counts them");

// Calls `visit` with the record that begins with `element`, as its kind's
// type (every kind begins with its Element). The kind must be one of the
// seven: check element_kind_info first for a record of unknown origin.
template <class ElementType, class Visitor>
decltype(auto) visit_element(ElementType& element, Visitor&& visit) {
    constexpr bool is_const = std::is_const_v<ElementType>;
    auto as = [&element]<class Record>(Record*) -> auto& {
        using Target = std::conditional_t<is_const, const Record, Record>;
        return *reinterpret_cast<Target*>(&element);
    };
    switch (element.kind) {
    case ElementKind::needle:
        return visit(as(static_cast<NeedleElement*>(nullptr)));
    case ElementKind::string:
        return visit(as(static_cast<StringElement*>(nullptr)));
    case ElementKind::slider:
        return visit(as(static_cast<SliderElement*>(nullptr)));
    case ElementKind::icon:
        return visit(as(static_cast<IconElement*>(nullptr)));
    case ElementKind::moving:
        return visit(as(static_cast<MovingElement*>(nullptr)));
    case ElementKind::sprite:
        return visit(as(static_cast<SpriteElement*>(nullptr)));
    case ElementKind::static_image:
        break;
    }
    return visit(as(static_cast<StaticElement*>(nullptr)));
}

} // namespace kav
