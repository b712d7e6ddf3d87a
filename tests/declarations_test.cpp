// Every gauge's declarations, field by field, against tests/data/declarations.json:
// the records the module hands a host stay exactly as they are however the gauge
// units that declare them are written.
//
// The canonical form holds every field of every header, element record of every
// kind (host fields included: the module declares them zero), calibration row,
// failure row and mouse rectangle, and the texts of names and font faces. A
// pointer is written as what it points to: a child as its position in the chain,
// a gauge as its index in the table, a table as its rows, and "none" for null.
// A callback is written as its class: a number given in order of first
// appearance over the whole module, so that rows sharing one function share one
// number. After a deliberate change to a declaration, remake the file with
//   KAV_UPDATE_DECLARATIONS=1 build/default/tests/declarations_test
// and read its diff before committing.
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/gauge_instance.h"
#include "bench/host/module_library.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kav::bench {
namespace {

using Json = nlohmann::ordered_json;

// KAV_TEST_DATA comes from the build. A normal run only reads this file; a run that asks for an
// update overwrites it.
const std::filesystem::path golden_path =
    std::filesystem::path(KAV_TEST_DATA) / "declarations.json";

// A point becomes a two-number array, x first, so {235, 235} is written as [235,235].
Json point(Point point) {
    return Json::array({point.x, point.y});
}

// The array is taken by reference so that its length is deduced and no caller can pass a wrong
// count. A char array comes out as a list of numbers, not as a string, and text() depends on that
// for its bytes.
template <class Field, std::size_t count> Json values(const Field (&fields)[count]) {
    Json list = Json::array();
    for (const Field& field : fields) {
        list.push_back(field);
    }
    return list;
}

// A host's working pointer: the module leaves every one of them null.
Json host_pointer(const void* pointer) {
    // An address can differ from one load to the next, so a pointer that is not null is recorded
    // only as being set.
    return pointer == nullptr ? Json("none") : Json("set");
}

// A value's eight bytes, whichever member of the union the module declared.
uint64_t value_bits(const VarValue& value) {
    // Copying the bytes avoids having to know which member is in use. Comparing bits is also
    // stricter than comparing numbers: 1.0 is written as 4607182418800017408, and 0.0 and -0.0
    // come out different.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The common form of a variable inside any element. Both values go through value_bits(), so they
// appear as large integers and not as the readings they may stand for.
Json variable(const ModuleVar& variable) {
    return {{"token", variable.token},
            {"host_words", values(variable.host_words)},
            {"padding", variable.padding},
            {"current", value_bits(variable.current)},
            {"previous", value_bits(variable.previous)}};
}

// Keeps the order of the array and writes each slot, including slots whose token is 0, so a
// variable that moves to another slot shows as a change.
template <std::size_t count> Json variables(const ModuleVar (&list)[count]) {
    Json written = Json::array();
    for (const ModuleVar& entry : list) {
        written.push_back(variable(entry));
    }
    return written;
}

// The text up to its terminating zero, and the bytes after it should any be set.
template <std::size_t capacity> Json text(const char (&buffer)[capacity]) {
    // strnlen stops at the capacity, so a buffer filled to the end without a terminator gives its
    // full length, and the loop below then has nothing to check.
    const std::size_t length = strnlen(buffer, capacity);
    Json written = std::string(buffer, length);
    // With a capacity of 8, "Arial" has length 5 and the bytes at 5, 6 and 7 are checked. Index 5
    // is the terminator itself, which passes as zero.
    for (std::size_t index = length; index < capacity; ++index) {
        if (buffer[index] != '\0') {
            // The first set byte after the terminator changes the result from a plain string to an
            // object, with the bytes of the entire buffer and not just its tail.
            return {{"text", written}, {"bytes", values(buffer)}};
        }
    }
    return written;
}

// Writes a module's gauges in their canonical form, numbering callbacks as it
// meets them.
class Canonical {
  public:
    // The span is only a view, so the table behind it must outlive this object.
    explicit Canonical(std::span<GaugeHeader* const> gauges) : gauges_(gauges) {}

    // Writes one gauge. Calls must follow table order, because each one may hand out new callback
    // numbers that later gauges then reuse.
    Json gauge(const GaugeHeader& header) {
        // The chain has to be replaced before anything is written: both the header's element list
        // and every children list are looked up in it, and a stale chain would turn their entries
        // into "outside the chain".
        chain_ = element_chain(header);
        Json written;
        written["header"] = header_fields(header);
        written["elements"] = Json::array();
        // The row an element gets here is the same index that chain_position() writes for it, so a
        // child number in the output can be followed to its row.
        for (const Element* element : chain_) {
            written["elements"].push_back(element_fields(*element));
        }
        written["mouse_rects"] = mouse_rects(header.mouse_rects);
        return written;
    }

  private:
    // A template because the callbacks have different function types; converting each to a plain
    // address gives the map one key type. Three fields holding functions A, B and A are written as
    // 1, 2 and 1.
    template <class Function> Json callback(Function function) {
        if (function == nullptr) {
            return "none";
        }
        // The size is read before the insertion, so the first function gets 1. If the address is
        // already known, try_emplace leaves its entry alone and the old number is returned.
        const auto [entry, added] =
            classes_.try_emplace(reinterpret_cast<const void*>(function), classes_.size() + 1);
        return entry->second;
    }

    // Compares addresses, not names, so a pointer to an equal copy of a header does not count as a
    // match. Such a pointer gets its own text, which keeps it apart from null.
    Json gauge_index(const GaugeHeader* gauge) const {
        if (gauge == nullptr) {
            return "none";
        }
        for (std::size_t index = 0; index < gauges_.size(); ++index) {
            if (gauges_[index] == gauge) {
                return index;
            }
        }
        return "outside the table";
    }

    // Gives the first position that holds this very element. An element that is not in the current
    // gauge's chain is reported as text instead of stopping the run.
    Json chain_position(const Element* element) const {
        for (std::size_t index = 0; index < chain_.size(); ++index) {
            if (chain_[index] == element) {
                return index;
            }
        }
        return "outside the chain";
    }

    // A null-terminated list of elements, as chain positions.
    Json element_list(Element* const* list) const {
        // A null list and an empty one are kept apart: the first is "none", the second an empty
        // array.
        if (list == nullptr) {
            return "none";
        }
        Json positions = Json::array();
        // The list carries no count, so the closing null is the only thing that ends the walk. It
        // is not written.
        for (; *list != nullptr; ++list) {
            positions.push_back(chain_position(*list));
        }
        return positions;
    }

    // Members of a braced list are evaluated from left to right, so callbacks get their numbers in
    // the order of these lines. Moving a callback line can renumber the functions from there on,
    // even when no declaration has changed.
    Json header_fields(const GaugeHeader& header) {
        // The name is tested for null first, because a string cannot be built from a null pointer.
        return {{"version", header.version},
                {"padding", header.padding},
                {"name", header.name == nullptr ? Json("none") : Json(header.name)},
                {"elements", element_list(header.elements)},
                {"query", callback(header.query)},
                {"install", callback(header.install)},
                {"initialise", callback(header.initialise)},
                {"update", callback(header.update)},
                {"generate", callback(header.generate)},
                {"draw", callback(header.draw)},
                {"kill", callback(header.kill)},
                {"reserved", header.reserved},
                {"default_width_mm", header.default_width_mm},
                {"default_height_mm", header.default_height_mm},
                {"host_flags", header.host_flags},
                {"host_working",
                 {host_pointer(header.host_working[0]), host_pointer(header.host_working[1])}},
                {"callback", callback(header.callback)},
                {"user_data", header.user_data},
                {"host_state", header.host_state},
                {"host_fields",
                 {host_pointer(header.host_fields[0]), host_pointer(header.host_fields[1])}}};
    }

    // Needs the callback numbers, so unlike failures() and calibration() it cannot be static.
    Json mouse_rects(const MouseRect* rect) {
        if (rect == nullptr) {
            return "none";
        }
        Json rows = Json::array();
        // The row is written before its entry is tested, so the closing row is part of the output
        // with all its fields. A list that holds only the closing row gives one row, not an empty
        // array.
        for (;; ++rect) {
            rows.push_back({{"entry", static_cast<int32_t>(rect->entry)},
                            {"box", {rect->x, rect->y, rect->width, rect->height}},
                            {"cursor", rect->cursor},
                            {"tooltip_id", rect->tooltip_id},
                            {"click_flags", rect->click_flags},
                            {"event_id", rect->event_id},
                            {"padding", rect->padding},
                            {"callback", callback(rect->callback)},
                            {"host_data", host_pointer(rect->host_data)}});
            if (rect->entry == MouseEntry::end_of_list) {
                return rows;
            }
        }
    }

    // Rows are [key, action] pairs up to and including the one with key 0, which is what ends the
    // table. A binding of key 8 to action 0 is therefore written as [8,0] followed by the closing
    // row.
    static Json failures(const FailureRecord* failure) {
        if (failure == nullptr) {
            return "none";
        }
        Json rows = Json::array();
        for (;; ++failure) {
            rows.push_back({failure->key, failure->action});
            if (failure->key == 0) {
                return rows;
            }
        }
    }

    // This table has no closing row; the needle's row_count is its only bound. A table with a
    // count of 0 gives an empty array, and a null table gives "none" whatever the count says.
    static Json calibration(const NeedleElement& needle) {
        if (needle.calibration == nullptr) {
            return "none";
        }
        Json rows = Json::array();
        for (uint32_t row = 0; row < needle.row_count; ++row) {
            const CalibrationPoint& point = needle.calibration[row];
            rows.push_back({point.x, point.y, point.value, point.host_reserved});
        }
        return rows;
    }

    // Writes the fields shared by all kinds, then adds those of the element's own kind. Children
    // are written as positions only, so there is no recursion here.
    Json element_fields(const Element& element) {
        Json written = {{"kind", element_kind_name(element.kind)},
                        {"bitmap_id", element.bitmap_id},
                        {"position", point(element.position)},
                        {"host_previous_position", point(element.host_previous_position)},
                        {"offset", point(element.offset)},
                        {"gauge", gauge_index(element.gauge)},
                        {"host_data", host_pointer(element.host_data)},
                        {"children", element_list(element.children)},
                        {"failures", failures(element.failures)},
                        {"image_flags", element.image_flags},
                        {"special_flags", element.special_flags},
                        {"reserved", element.reserved},
                        {"padding", element.padding}};
        // The ordered JSON type keeps insertion order, so each line of the file starts with the
        // kind and the shared fields.
        written.update(kind_fields(element));
        return written;
    }

    // The kind field alone decides which larger record the element is read as, so each cast is
    // valid only while the kind matches the record that was really declared.
    Json kind_fields(const Element& element) {
        switch (element.kind) {
        case ElementKind::static_image:
            // This must be an empty object and not null, since update() throws for anything that
            // is not an object.
            return Json::object();
        case ElementKind::needle: {
            const auto& needle = reinterpret_cast<const NeedleElement&>(element);
            return {{"variable", variable(needle.variable)},
                    {"host_value", values(needle.host_value)},
                    {"calibration", calibration(needle)},
                    {"row_count", needle.row_count},
                    {"max_turn_per_update", needle.max_turn_per_update},
                    {"host_rotation", values(needle.host_rotation)},
                    {"callback", callback(needle.callback)}};
        }
        // The text pointer is treated as the host's and is only checked for null, while the font
        // face is an array inside the record and is written out in full.
        case ElementKind::string: {
            const auto& string = reinterpret_cast<const StringElement&>(element);
            return {{"variables", variables(string.variables)},
                    {"text", host_pointer(string.text)},
                    {"text_capacity", string.text_capacity},
                    {"box_width", string.box_width},
                    {"box_height", string.box_height},
                    {"host_flags", string.host_flags},
                    {"foreground", string.foreground},
                    {"background", string.background},
                    {"highlight", string.highlight},
                    {"host_colour", string.host_colour},
                    {"font_face", text(string.font_face)},
                    {"font_weight", string.font_weight},
                    {"charset", string.charset},
                    {"layout_flags", string.layout_flags},
                    {"char_count", string.char_count},
                    {"host_length", values(string.host_length)},
                    {"callback", callback(string.callback)}};
        }
        case ElementKind::slider: {
            const auto& slider = reinterpret_cast<const SliderElement&>(element);
            return {{"x_variable", variable(slider.x_variable)},
                    {"x_scale", slider.x_scale},
                    {"y_variable", variable(slider.y_variable)},
                    {"y_scale", slider.y_scale},
                    {"x_callback", callback(slider.x_callback)},
                    {"y_callback", callback(slider.y_callback)},
                    {"host_offset", values(slider.host_offset)}};
        }
        case ElementKind::icon: {
            const auto& icon = reinterpret_cast<const IconElement&>(element);
            return {{"variable", variable(icon.variable)},
                    {"host_index", icon.host_index},
                    {"icon_count", icon.icon_count},
                    {"icon_settings", values(icon.icon_settings)},
                    {"callback", callback(icon.callback)},
                    {"host_data", host_pointer(icon.host_data)}};
        }
        case ElementKind::moving: {
            const auto& moving = reinterpret_cast<const MovingElement&>(element);
            return {{"x_variable", variable(moving.x_variable)},
                    {"min_x", moving.min_x},
                    {"max_x", moving.max_x},
                    {"y_variable", variable(moving.y_variable)},
                    {"min_y", moving.min_y},
                    {"max_y", moving.max_y},
                    {"host_values", values(moving.host_values)},
                    {"x_callback", callback(moving.x_callback)},
                    {"y_callback", callback(moving.y_callback)},
                    {"host_reserved", values(moving.host_reserved)}};
        }
        case ElementKind::sprite: {
            const auto& sprite = reinterpret_cast<const SpriteElement&>(element);
            return {{"x_variable", variable(sprite.x_variable)},
                    {"x_scale", sprite.x_scale},
                    {"y_variable", variable(sprite.y_variable)},
                    {"y_scale", sprite.y_scale},
                    {"angle_variable", variable(sprite.angle_variable)},
                    {"angle_scale", sprite.angle_scale},
                    {"texture_scale_x", sprite.texture_scale_x},
                    {"texture_scale_y", sprite.texture_scale_y},
                    {"host_values", values(sprite.host_values)},
                    {"x_callback", callback(sprite.x_callback)},
                    {"y_callback", callback(sprite.y_callback)},
                    {"angle_callback", callback(sprite.angle_callback)},
                    {"host_data", host_pointer(sprite.host_data)}};
        }
        }
        // Reached only by a kind that no case handles. Its number is written, so the record still
        // shows up in the comparison. Without a default label, compilers that warn about switches
        // can point out a missing enumerator.
        return {{"unknown kind", static_cast<uint32_t>(element.kind)}};
    }

    std::span<GaugeHeader* const> gauges_;
    // The chain of the gauge being written, replaced at the start of each gauge() call.
    std::vector<const Element*> chain_;
    // Function addresses and their numbers, counted from 1. It is never cleared, which is what
    // lets two gauges that share a function show the same number.
    std::map<const void*, std::size_t> classes_;
};

// The module's gauges in table order, in their canonical form.
Json canonical_module(const ModuleLibrary& library) {
    // One writer serves all gauges; a new one for each would start the callback numbers at 1 again
    // and hide sharing between gauges.
    Canonical canonical(library.gauges());
    Json gauges = Json::array();
    for (const GaugeHeader* header : library.gauges()) {
        gauges.push_back(canonical.gauge(*header));
    }
    return gauges;
}

// One line per header, element and mouse rectangle, so that a diff of the file
// names the records that changed.
std::string file_text(const Json& gauges) {
    // The outer layout is written by hand because dump() gives either one long line or one line
    // per value. The result must stay valid JSON, since the test parses it back.
    std::ostringstream out;
    out << "[\n";
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const Json& gauge = gauges[index];
        out << "  {\n    \"header\": " << gauge["header"].dump() << ",\n";
        // These names and "header" must match the keys that Canonical::gauge() writes. A key added
        // there would not reach the file until it is added here too.
        for (const char* list : {"elements", "mouse_rects"}) {
            out << "    \"" << list << "\": ";
            // A gauge without mouse rectangles has the string "none" here, which stays on the same
            // line as its key.
            if (!gauge[list].is_array()) {
                out << gauge[list].dump();
            } else {
                out << "[\n";
                for (std::size_t row = 0; row < gauge[list].size(); ++row) {
                    // The last row gets no comma: with three rows, rows 0 and 1 end in one and row
                    // 2 does not.
                    out << "      " << gauge[list][row].dump()
                        << (row + 1 < gauge[list].size() ? ",\n" : "\n");
                }
                out << "    ]";
            }
            out << (std::string(list) == "elements" ? ",\n" : "\n");
        }
        out << "  }" << (index + 1 < gauges.size() ? ",\n" : "\n");
    }
    out << "]\n";
    return out.str();
}

// Only the exact value "1" asks for an update; an unset variable, an empty one or "0" leaves the
// comparison on. The null test comes first because a string cannot be built from null.
bool update_requested() {
    const char* flag = std::getenv("KAV_UPDATE_DECLARATIONS");
    return flag != nullptr && std::string(flag) == "1";
}

TEST(Declarations, EveryGaugeDeclaresExactlyTheRecordsItDeclaredBefore) {
    ModuleLibrary library{KAV_MODULE_PATH};
    const Json actual = canonical_module(library);
    if (update_requested()) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the test is skipped. Skipping keeps a run that compared nothing from counting as a pass.
        std::ofstream(golden_path) << file_text(actual);
        GTEST_SKIP() << "wrote " << golden_path;
    }
    std::ifstream file(golden_path);
    ASSERT_TRUE(file) << golden_path << " is missing; make it with KAV_UPDATE_DECLARATIONS=1";
    const Json expected = Json::parse(file);
    // The loop indexes both arrays with the same number, so a different count has to end the test
    // here.
    ASSERT_EQ(actual.size(), expected.size()) << "gauges in the table";
    for (std::size_t index = 0; index < actual.size(); ++index) {
        const Json& gauge = actual[index];
        const Json& before = expected[index];
        SCOPED_TRACE("gauge " + std::to_string(index) + " " + gauge["header"]["name"].dump());
        // Texts are compared because values would be too lenient: 1 and 1.0 are equal as JSON
        // numbers but have different dumps. A NaN is dumped as null, so it also matches what was
        // read back.
        EXPECT_EQ(gauge["header"].dump(), before["header"].dump());
        for (const char* list : {"elements", "mouse_rects"}) {
            SCOPED_TRACE(list);
            // Stops before an array is compared with "none". The checks that guard indexing end
            // the whole test, while a differing record is only noted and the loop goes on to the
            // next.
            ASSERT_EQ(gauge[list].is_array(), before[list].is_array());
            if (!gauge[list].is_array()) {
                EXPECT_EQ(gauge[list].dump(), before[list].dump());
                continue;
            }
            ASSERT_EQ(gauge[list].size(), before[list].size());
            for (std::size_t row = 0; row < gauge[list].size(); ++row) {
                SCOPED_TRACE("row " + std::to_string(row));
                EXPECT_EQ(gauge[list][row].dump(), before[list][row].dump());
            }
        }
    }
}

} // namespace
} // namespace kav::bench
