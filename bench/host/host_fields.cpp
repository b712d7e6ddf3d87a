/*
 * Overwrites the host-owned fields of a gauge's records with one repeated byte. Each write
 * overload picks the fields of its record type and passes them to fill, which also counts them.
 * The element overload writes the fields common to the kinds first, then those of the element's
 * own kind, and goes through the ModuleVar overload for the variables inside.
 */
#include "bench/host/host_fields.h"

#include "model/element_kinds.h"

#include <cstring>
#include <type_traits>

namespace kav::bench {

// For an array member, Field is the whole array type, so sizeof covers its every element and the
// count rises by one. With pattern 0xA5, a four-byte field becomes 0xA5A5A5A5.
template <class Field> void HostFieldWriter::fill(Field& field) {
    static_assert(std::is_trivially_copyable_v<Field>);
    std::memset(static_cast<void*>(&field), pattern_, sizeof field);
    ++fields_;
}

void HostFieldWriter::write(GaugeHeader& header) {
    fill(header.host_flags);
    fill(header.host_working);
    fill(header.host_state);
    fill(header.host_fields);
}

void HostFieldWriter::write(ModuleVar& variable, RecordOwner owner) {
    fill(variable.host_words);
    // In the bench's copy, previous holds a value the bench filled in, which the pattern would
    // destroy.
    if (owner == RecordOwner::module) {
        fill(variable.previous);
    }
}

void HostFieldWriter::write(CalibrationPoint& row) {
    fill(row.host_reserved);
}

void HostFieldWriter::write(MouseRect& rect) {
    fill(rect.host_data);
}

void HostFieldWriter::write(Element& element, RecordOwner owner) {
    fill(element.host_previous_position);
    if (owner == RecordOwner::module) {
        fill(element.host_data);
    }
    // A string's text buffer is the host's too, but one it hands the callback
    // to write: it stays a buffer.
    visit_element(element, [&]<class Record>(Record& record) {
        // The branch is chosen at compile time, so each one may name members other kinds lack; a
        // kind without a branch gets only the common fields above.
        if constexpr (std::is_same_v<Record, NeedleElement>) {
            write(record.variable, owner);
            fill(record.host_value);
            fill(record.host_rotation);
        } else if constexpr (std::is_same_v<Record, StringElement>) {
            for (ModuleVar& variable : record.variables) {
                write(variable, owner);
            }
            fill(record.host_flags);
            fill(record.host_colour);
            fill(record.host_length);
        } else if constexpr (std::is_same_v<Record, SliderElement>) {
            write(record.x_variable, owner);
            write(record.y_variable, owner);
            fill(record.host_offset);
        } else if constexpr (std::is_same_v<Record, IconElement>) {
            write(record.variable, owner);
            fill(record.host_index);
            fill(record.host_data);
        } else if constexpr (std::is_same_v<Record, MovingElement>) {
            write(record.x_variable, owner);
            write(record.y_variable, owner);
            fill(record.host_values);
            fill(record.host_reserved);
        } else if constexpr (std::is_same_v<Record, SpriteElement>) {
            write(record.x_variable, owner);
            write(record.y_variable, owner);
            write(record.angle_variable, owner);
            fill(record.host_values);
            fill(record.host_data);
        }
    });
}

} // namespace kav::bench
