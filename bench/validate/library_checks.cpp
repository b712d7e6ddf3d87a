// The checks of a module's file and records: what a host relies on before it
// calls any routine of the module.
#include "bench/host/error.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/module_library.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/platform.h"
#include "bench/host/record_description.h"
#include "bench/host/text.h"
#include "bench/validate/check.h"
#include "bench/validate/file_checks.h"
#include "bench/validate/record_walk.h"
#include "model/element_kinds.h"
#include "model/module_exports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace kav::bench {
namespace {

std::string element_label(const std::string& gauge, std::size_t index, const Element& element) {
    return gauge + ", element " + std::to_string(index) + " (" + element_kind_name(element.kind) +
           ")";
}

// The size of a gauge's background, when its root names a bitmap the module
// carries.
std::optional<Size> background_size(const ChainWalk& chain, const BitmapSource& bitmaps) {
    // A chain without elements has no root to ask. The caller gets the same nullopt as for a
    // bitmap the module does not carry.
    if (chain.elements.empty()) {
        return std::nullopt;
    }
    const std::optional<BitmapShape> background = bitmaps.shape(chain.elements[0]->bitmap_id);
    if (!background) {
        return std::nullopt;
    }
    return Size{background->width, background->height};
}

} // namespace

// Looks at the gauge headers through ModuleLibrary, then at the import table through its raw
// symbol. Faults are gathered and the check goes on, so one run names all it can find; only what
// the loader throws ends it early.
void check_records(const CheckSettings& settings, CheckReport& report) {
    // The loader refuses a module whose ids, versions, names or routines a
    // host cannot rely on: its refusal is this check's fault.
    ModuleLibrary library(settings.module);
    const ModuleLinkage& linkage = library.linkage();
    report.figure("module id " + hex(linkage.module_id) + " version " + hex(linkage.version));

    const auto gauges = library.gauges();
    if (gauges.empty()) {
        report.fault("the gauge table is empty");
    }
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const GaugeHeader& header = *gauges[index];
        const std::string gauge = gauge_label(header, index);
        // The order matters: a null list is not read, and the second entry is read only when the
        // first is there. One element followed by a null is the only form that passes.
        if (header.elements == nullptr || header.elements[0] == nullptr ||
            header.elements[1] != nullptr) {
            report.fault(gauge + ": its element list holds other than exactly one root element");
        }
        if (header.mouse_rects == nullptr) {
            report.fault(gauge + ": its header has no mouse rectangle list");
        }
    }
    report.figure(counted(gauges.size(), "gauge") + ", " + counted(gauges.size(), "distinct name") +
                  " of printable characters");

    // The import table as declared, before any host has filled it.
    LoadedLibrary same_library(settings.module);
    const auto* imports = static_cast<const ImportEntry*>(same_library.symbol(import_table_symbol));
    std::size_t entries = 0;
    std::size_t services_entries = 0;
    // An entry with id 0 ends the table, so entries counts those before it.
    while (imports[entries].id != 0) {
        if (imports[entries].id == panel_services_id) {
            ++services_entries;
            if (imports[entries].services != nullptr) {
                report.fault("ImportTable's entry 0x0F holds a reference before the host fills it");
            }
        }
        // Counted up before the comparison, so the walk leaves before it would read an entry at
        // index longest_short_list.
        if (++entries == longest_short_list) {
            report.fault("ImportTable has no end within " + std::to_string(longest_short_list) +
                         " entries");
            break;
        }
    }
    if (services_entries != 1) {
        report.fault("ImportTable has " + std::to_string(services_entries) +
                     " entries 0x0F; the host fills exactly one");
    }
    // The closing entry is counted too: two imports and the end are told as 3 entries.
    report.figure("ImportTable of " + counted(entries + 1, "entry", "entries"));
}

// Walks every gauge's chain and judges each element in steps: who else holds it, its place, the
// header it names, its kind, its failure list, and last the fields of its own record type. The
// kind comes before the steps that depend on it; the earlier ones work for an element of any kind.
void check_elements(const CheckSettings& settings, CheckReport& report) {
    ModuleLibrary library(settings.module);
    const auto gauges = library.gauges();
    std::map<const Element*, std::size_t> owner; // element: the first gauge it was found in
    std::array<std::size_t, element_kind_count> kinds{};
    std::size_t longest = 0;
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const GaugeHeader& header = *gauges[index];
        const std::string gauge = gauge_label(header, index);
        const ChainWalk chain = walk_chain(header);
        // A faulty chain is not skipped: the elements gathered from it are still checked below.
        if (!chain.fault.empty()) {
            report.fault(gauge + ": " + chain.fault);
        }
        longest = std::max(longest, chain.elements.size());
        for (std::size_t position = 0; position < chain.elements.size(); ++position) {
            const Element& element = *chain.elements[position];
            const std::string where = element_label(gauge, position, element);
            // emplace leaves an entry that is already there as it was, so the fault names the
            // gauge that held the element first, and owner.size() counts each element once however
            // many chains reach it.
            if (auto [found, fresh] = owner.emplace(&element, index); !fresh) {
                report.fault(where + ": also an element of " +
                             gauge_label(*gauges[found->second], found->second));
            }
            // background_size takes the first element's bitmap as the gauge's background, so
            // another kind in that place would leave the gauge without a measure.
            if (position == 0 && element.kind != ElementKind::static_image) {
                report.fault(where + ": the root is not a static element");
            }
            if (element.gauge != &header) {
                // The pointer is only compared with the table's own and not followed until it is
                // found there, so one that leads nowhere gives a fault and not a crash.
                auto other = std::ranges::find(gauges, element.gauge);
                report.fault(
                    where + ": names the header of " +
                    (other != gauges.end()
                         ? gauge_label(**other, static_cast<std::size_t>(other - gauges.begin()))
                         : std::string("no gauge of the table")) +
                    " instead of its own");
            }
            // Must come before the count and the visit: the kind is used as an index into kinds,
            // and visit_element chooses the record type by it.
            if (element_kind_info(element.kind) == nullptr) {
                report.fault(where + ": kind " +
                             std::to_string(static_cast<uint32_t>(element.kind)) +
                             " is none of the seven");
                continue;
            }
            ++kinds[static_cast<std::size_t>(element.kind)];
            if (element.failures != nullptr) {
                std::size_t entry = 0;
                // Stops at the index of the closing entry, whose key is 0, or at
                // longest_short_list. The bound is tested before the next key is read, so the loop
                // stays within that many entries.
                while (element.failures[entry].key != 0 && ++entry < longest_short_list) {
                }
                if (entry == longest_short_list) {
                    report.fault(where + ": its failure list has no end within " +
                                 std::to_string(longest_short_list) + " entries");
                }
            }
            visit_element(element, [&](const auto& record) {
                using Record = std::decay_t<decltype(record)>;
                // One fault for the whole group, whichever of the numbers is a NaN or an infinity.
                auto finite = [&](std::initializer_list<double> numbers, const char* what) {
                    if (!std::ranges::all_of(numbers, [](double n) { return std::isfinite(n); })) {
                        report.fault(where + ": its " + what + " are not all finite");
                    }
                };
                if constexpr (std::is_same_v<Record, StringElement>) {
                    // strnlen gives the capacity itself when it meets no zero. A name one
                    // character shorter than the array still passes, as its zero takes the last
                    // place.
                    if (strnlen(record.font_face, font_face_capacity) == font_face_capacity) {
                        report.fault(where + ": its font has no terminating zero");
                    }
                } else if constexpr (std::is_same_v<Record, IconElement>) {
                    if (record.icon_count == 0) {
                        report.fault(where + ": it shows no image (images 0)");
                    }
                } else if constexpr (std::is_same_v<Record, SliderElement>) {
                    finite({record.x_scale, record.y_scale}, "scales");
                } else if constexpr (std::is_same_v<Record, MovingElement>) {
                    finite({record.min_x, record.max_x, record.min_y, record.max_y}, "ranges");
                } else if constexpr (std::is_same_v<Record, SpriteElement>) {
                    finite({record.x_scale, record.y_scale, record.angle_scale}, "scales");
                    finite({record.texture_scale_x, record.texture_scale_y}, "texture_scale");
                }
            });
        }
    }
    std::vector<std::string> counts;
    for (const ElementKindInfo& kind : element_kinds) {
        // Kinds the module does not use are left out of the figure instead of being told as 0.
        if (kinds[static_cast<std::size_t>(kind.kind)] > 0) {
            counts.push_back(std::to_string(kinds[static_cast<std::size_t>(kind.kind)]) + " " +
                             kind.name);
        }
    }
    report.figure(counted(gauges.size(), "chain") + " of " + counted(owner.size(), "element") +
                  " (" + joined(counts) + "), the longest " + std::to_string(longest) +
                  ", each naming its own header");
}

// Checks each calibration table with the needle that is first found to use it. A table must have
// values that rise or fall throughout, and rows whose directions from the needle's pivot run
// clockwise within one turn. Needles are all counted, tables and rows once each, however many
// needles share them.
void check_calibration(const CheckSettings& settings, CheckReport& report) {
    ModuleLibrary library(settings.module);
    const auto gauges = library.gauges();
    std::size_t needles = 0;
    std::set<const CalibrationPoint*> tables;
    std::size_t rows_in_all = 0;
    std::size_t rising = 0;
    std::size_t falling = 0;
    double widest = 0;
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const std::string gauge = gauge_label(*gauges[index], index);
        const ChainWalk chain = walk_chain(*gauges[index]);
        for (std::size_t position = 0; position < chain.elements.size(); ++position) {
            const Element& element = *chain.elements[position];
            if (element.kind != ElementKind::needle) {
                continue;
            }
            ++needles;
            // The kind vouches for the record type, so the cast may only follow the test above.
            const auto& needle = reinterpret_cast<const NeedleElement&>(element);
            const std::string where = element_label(gauge, position, element);
            // Both or neither: a table with 0 rows and 5 rows without a table are faults, while no
            // table and 0 rows is a needle without calibration, which the next test passes over.
            if ((needle.calibration == nullptr) != (needle.row_count == 0)) {
                report.fault(where + ": its calibration table and row count disagree (" +
                             std::to_string(needle.row_count) + " rows)");
                continue;
            }
            if (needle.calibration == nullptr) {
                continue;
            }
            // The lower bound lets rows[1] be read below; the upper one keeps a wild count from
            // leading the loop far out of the table.
            if (needle.row_count < 2 || needle.row_count > longest_row_table) {
                report.fault(where + ": a calibration table has 2 to " +
                             std::to_string(longest_row_table) + " rows, not " +
                             std::to_string(needle.row_count));
                continue;
            }
            std::span rows(needle.calibration, needle.row_count);
            if (!tables.insert(needle.calibration).second) {
                continue; // shared with a needle before
            }
            rows_in_all += rows.size();
            const Point pivot = element.position;
            // The first two rows fix the direction that all later ones must keep. If they are
            // equal, rises is false and the step of 0 is faulted at row 1.
            const bool rises = rows[1].value > rows[0].value;
            double sweep = 0;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                const std::string at = where + ": row " + std::to_string(row);
                const Point point{rows[row].x, rows[row].y};
                if (!std::isfinite(rows[row].value)) {
                    report.fault(at + ": its value is not finite");
                }
                if (point.x == pivot.x && point.y == pivot.y) {
                    report.fault(at + ": lies on the pivot, so it gives no direction");
                }
                if (row == 0) {
                    continue;
                }
                const double step = rows[row].value - rows[row - 1].value;
                // Written as a negation so that a step of NaN is faulted too, since every
                // comparison with it is false. For 0, 10, 10 the fault falls on row 2, whose step
                // is 0.
                if (!(rises ? step > 0 : step < 0)) {
                    report.fault(at + ": the values do not " + (rises ? "rise" : "fall") +
                                 " throughout (" + std::to_string(rows[row - 1].value) + ", then " +
                                 std::to_string(rows[row].value) + ")");
                }
                // The turn from the row before, taken clockwise: from 350 to 10 degrees the
                // difference is -340, which becomes 20.
                double turn = direction_to(pivot, point) -
                              direction_to(pivot, {rows[row - 1].x, rows[row - 1].y});
                turn = turn < 0 ? turn + 360 : turn;
                if (turn == 0) {
                    report.fault(at + ": points the same way as the row before");
                }
                sweep += turn;
            }
            // A step the wrong way counts as nearly a whole turn, which gives such a table away:
            // rows at 90, 60 and 30 degrees turn by 330 twice and sweep 660.
            if (sweep >= 360) {
                report.fault(where + ": its rows run anticlockwise: clockwise from the first " +
                             "they sweep " + std::to_string(static_cast<int>(sweep)) +
                             " degrees, more than a turn");
            }
            // A table faulted for its sweep counts as 0 here, so it cannot pass for the widest.
            widest = std::max(widest, sweep < 360 ? sweep : 0.0);
            ++(rises ? rising : falling);
        }
    }
    char sweep_text[64];
    std::snprintf(sweep_text, sizeof sweep_text, "the widest sweeping %.1f degrees", widest);
    report.figure(counted(needles, "needle") + ", " + counted(tables.size(), "table") + " of " +
                  counted(rows_in_all, "row") + " (" + std::to_string(rising) + " rising, " +
                  std::to_string(falling) + " falling), each running clockwise, " + sweep_text);
}

// Measures each gauge's mouse rectangles and text boxes by the size of its background. The mouse
// list is read in order, because parents open and close along it and a child can be covered by
// those before it. Parents and text boxes must lie wholly inside; a child may reach over the edge
// as long as a point of it can be clicked.
void check_rectangles(const CheckSettings& settings, CheckReport& report) {
    ModuleLibrary library(settings.module);
    const auto gauges = library.gauges();
    std::size_t children = 0;
    std::size_t callbacks = 0;
    std::size_t repeating = 0;
    std::size_t boxes = 0;
    std::size_t overhanging = 0;
    int64_t overhang = 0; // pixels past the gauge's edge, the most of any child
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const GaugeHeader& header = *gauges[index];
        const std::string gauge = gauge_label(header, index);
        const ChainWalk chain = walk_chain(header);
        const std::optional<Size> size = background_size(chain, library.bitmaps());
        // Without a size nothing of this gauge can be judged, its text boxes included, so the
        // whole gauge is passed over after the fault.
        if (!size) {
            report.fault(gauge + ": no background bitmap to measure its rectangles by");
            continue;
        }
        const std::string inside = " lies outside the gauge's " + gauge_box(*size).text();

        const MouseWalk list = walk_mouse_list(header.mouse_rects);
        if (!list.ended) {
            report.fault(gauge + ": its mouse rectangle list has no end within " +
                         std::to_string(longest_mouse_list) + " entries");
        }
        // How many parents are open at this entry; a sound list ends at 0.
        int depth = 0;
        for (std::size_t entry = 0; entry < list.entries.size(); ++entry) {
            const MouseRect& rect = list.entries[entry];
            const std::string where = gauge + ", rectangle " + std::to_string(entry) + " (" +
                                      mouse_entry_name(rect.entry) + ")";
            const DeclaredBox rect_box = box_of(rect);
            const std::string box = rect_box.text();
            switch (rect.entry) {
            case MouseEntry::parent:
                ++depth;
                if (!rect_box.lies_within(*size)) {
                    report.fault(where + ": its box " + box + inside);
                }
                break;
            case MouseEntry::end_parent:
                // Set back to 0 after a stray end, so that it is told once and does not offset a
                // parent opened later. For parent, end, end the depth goes 1, 0, -1: one fault,
                // and none after the loop.
                if (--depth < 0) {
                    report.fault(where + ": ends a parent that was never opened");
                    depth = 0;
                }
                break;
            case MouseEntry::child: {
                ++children;
                callbacks += rect.callback != nullptr ? 1 : 0;
                repeating += (rect.click_flags & click::repeat) != 0 ? 1 : 0;
                // The cases exclude each other: an empty box is not searched for a click point,
                // and only a child that can be clicked is counted as overhanging. The second
                // fault's words depend on whether the box lies inside the gauge or reaches past
                // it.
                if (rect.width <= 0 || rect.height <= 0) {
                    report.fault(where + ": its box " + box + " is empty");
                } else if (!click_point(list.entries, entry, *size)) {
                    report.fault(where + ": its box " + box +
                                 (rect_box.lies_within(*size)
                                      ? " is covered whole by the children before it"
                                      : " has no part on the gauge's " + gauge_box(*size).text() +
                                            " that the children before it leave free"));
                } else if (!rect_box.lies_within(*size)) {
                    // The host clips it to the gauge; how far past the edge it reaches is
                    // told, not faulted.
                    ++overhanging;
                    // Each term is how far the box passes one edge, negative where it stays
                    // inside, and the largest so far is kept. On a gauge 200 wide a right edge at
                    // 220 gives 20, and an x of -5 gives 5.
                    overhang = std::max({overhang, -rect_box.x, -rect_box.y,
                                         rect_box.right() - size->width,
                                         rect_box.bottom() - size->height});
                }
                // Equal truth values mean both or neither; a child must carry exactly one of the
                // two.
                if ((rect.event_id != 0) == (rect.callback != nullptr)) {
                    report.fault(where + ": carries " +
                                 (rect.event_id != 0 ? "both a key event and a callback"
                                                     : "neither a key event nor a callback"));
                }
                if (rect.click_flags == 0) {
                    report.fault(where + ": no click flags, so no button reaches it");
                }
                break;
            }
            // Named so that it does not fall to the default, which would fault it as an unknown
            // kind.
            case MouseEntry::end_of_list:
                break;
            default:
                report.fault(where + ": entry kind " +
                             std::to_string(static_cast<int32_t>(rect.entry)) +
                             " is none of parent, child and end of parent");
            }
        }
        // Can only be positive here, since the loop sets a negative depth back to 0.
        if (depth != 0) {
            report.fault(gauge + ": " + std::to_string(depth) +
                         " parents are left open at the end of the list");
        }
        for (std::size_t position = 0; position < chain.elements.size(); ++position) {
            const Element& element = *chain.elements[position];
            if (element.kind != ElementKind::string) {
                continue;
            }
            ++boxes;
            const auto& string = reinterpret_cast<const StringElement&>(element);
            const DeclaredBox text_box{element.position.x, element.position.y, string.box_width,
                                       string.box_height};
            // Stricter than for a child rectangle: a text box that passes the edge by one pixel is
            // a fault.
            if (text_box.empty() || !text_box.lies_within(*size)) {
                report.fault(element_label(gauge, position, element) + ": its box " +
                             text_box.text() + inside);
            }
        }
    }
    // Children without a callback are all told as having key events; one that has neither was
    // faulted above.
    report.figure(counted(gauges.size(), "list") + ", " + counted(children, "child rectangle") +
                  " (" + std::to_string(callbacks) + " with callbacks, " +
                  std::to_string(children - callbacks) + " with key events, " +
                  std::to_string(repeating) + " repeating), each reachable on its gauge");
    if (overhanging > 0) {
        report.figure(std::to_string(overhanging) + " reaching past the gauge's edge by up to " +
                      counted(static_cast<uint64_t>(overhang), "pixel"));
    }
    report.figure(counted(boxes, "text box", "text boxes") + " within their gauges");
}

// Finds every record a host may write to and asks the file's own map whether its bytes stay
// writable once the loader is done. Headers, elements, calibration tables, failure lists and mouse
// lists all go through place, which turns the address in memory into the file's numbering before
// it looks it up.
void check_sections(const CheckSettings& settings, CheckReport& report) {
    const std::optional<LoadedLayout> layout = read_loaded_layout(settings.module);
    ModuleLibrary library(settings.module);
    if (!layout) {
        report.fault("the file exports no Linkage to find the image's place in memory by");
        return;
    }
    const ImageMap& map = layout->map;
    // The file's address of a record: its address now less where the loader
    // placed the image, which Linkage gives.
    const uint64_t bias = reinterpret_cast<uintptr_t>(&library.linkage()) - layout->linkage_address;
    // By address, so a table or list shared by several elements is placed and counted once, under
    // the first that leads to it.
    std::set<const void*> seen;
    std::map<std::string, std::size_t> sections; // records found in each
    std::array<std::size_t, 5> counts{};         // headers, elements, tables, failure lists, lists
    // The kind is the record's index in counts. The size must cover the whole record, since one
    // byte outside a writable range is enough for a fault.
    auto place = [&](std::size_t kind, const void* record, std::size_t size,
                     const std::string& what) {
        if (!seen.insert(record).second) {
            return;
        }
        ++counts[kind];
        // If Linkage is 0x3000 in the file and 0x7F0000003000 in memory, the bias is
        // 0x7F0000000000, and a record at 0x7F0000003040 is 0x3040 in the file. Unsigned
        // arithmetic wraps, so this also holds for an image placed below its file addresses.
        const uint64_t address = reinterpret_cast<uintptr_t>(record) - bias;
        const ImageSection* section = map.section_at(address);
        const std::string name = section != nullptr ? section->name : "no section of the file";
        if (!map.writable_at(address, size)) {
            report.fault(what + " (" + counted(size, "byte") + " at " + hex(address) +
                         ") lies in " + name + ", which the host cannot write");
        } else {
            // Only writable records are entered here, so the sum over the sections can be set
            // against seen.size() at the end.
            ++sections[name];
        }
    };
    const auto gauges = library.gauges();
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const GaugeHeader& header = *gauges[index];
        const std::string gauge = gauge_label(header, index);
        place(0, &header, sizeof header, gauge + ": its header");
        const ChainWalk chain = walk_chain(header);
        for (std::size_t position = 0; position < chain.elements.size(); ++position) {
            const Element& element = *chain.elements[position];
            if (element_kind_info(element.kind) == nullptr) {
                continue; // the elements check names it
            }
            const std::string where = element_label(gauge, position, element);
            // The visit gives the record as its full type, so sizeof covers the fields of its kind
            // and not just the common Element part.
            visit_element(element, [&](const auto& record) {
                place(1, &record, sizeof record, where);
                using Record = std::decay_t<decltype(record)>;
                if constexpr (std::is_same_v<Record, NeedleElement>) {
                    // A count outside these bounds would give a size that means nothing;
                    // check_calibration faults it.
                    if (record.calibration != nullptr && record.row_count > 0 &&
                        record.row_count <= longest_row_table) {
                        place(2, record.calibration, record.row_count * sizeof(CalibrationPoint),
                              where + ": its calibration table of " +
                                  counted(record.row_count, "row"));
                    }
                }
            });
            if (element.failures != nullptr) {
                // Counts the closing entry as part of the list: two failures and the end make 3. A
                // list without an end is placed with longest_short_list entries.
                std::size_t entries = 1;
                while (element.failures[entries - 1].key != 0 && entries < longest_short_list) {
                    ++entries;
                }
                place(3, element.failures, entries * sizeof(FailureRecord),
                      where + ": its failure list");
            }
        }
        const std::span<const MouseRect> list = walk_mouse_list(header.mouse_rects).with_end();
        if (!list.empty()) {
            place(4, list.data(), list.size_bytes(), gauge + ": its mouse rectangle list");
        }
    }
    std::vector<std::string> found;
    std::size_t writable = 0;
    for (const auto& [name, count] : sections) {
        found.push_back(std::to_string(count) + " in " + name);
        writable += count;
    }
    // A single fault in the report replaces "every one" by numbers: with 2 of 40 records out of
    // place it reads "38 of 40 writable".
    report.figure(
        counted(counts[0], "header") + ", " + counted(counts[1], "element") + ", " +
        counted(counts[2], "calibration table") + ", " + counted(counts[3], "failure list") +
        " and " + counted(counts[4], "mouse list") + ", " +
        (report.passed() ? std::string("every one")
                         : std::to_string(writable) + " of " + std::to_string(seen.size())) +
        " writable" + (found.empty() ? "" : " (" + joined(found) + ")"));
}

// Checks the bitmaps from two sides: those the gauges name, by shape and placement, and then all
// that the library carries, by reading their pixels. The second pass also reaches bitmaps that no
// element names. Last, the module's file and the ids found go to check_bitmap_file.
void check_bitmaps(const CheckSettings& settings, CheckReport& report) {
    ModuleLibrary library(settings.module);
    const auto gauges = library.gauges();
    const LibraryBitmaps& bitmaps = library.bitmaps();
    std::set<int32_t> named;
    std::array<std::size_t, 2> depths{}; // 8 and 24 bits
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        const GaugeHeader& header = *gauges[index];
        const std::string gauge = gauge_label(header, index);
        const ChainWalk chain = walk_chain(header);
        // check_gauge_bitmaps is given the header and not this walk's elements, so a gauge with a
        // faulty chain is kept from it.
        if (!chain.fault.empty()) {
            report.fault(gauge + ": not measured: " + chain.fault);
            continue;
        }
        for (const Element* element : chain.elements) {
            for (int32_t id : element_bitmap_ids(*element)) {
                // The set spans all gauges: a bitmap that two of them use is counted once.
                if (!named.insert(id).second) {
                    continue;
                }
                // A bitmap without a shape is not faulted here, only left out of the depths;
                // presence is checked below.
                if (const std::optional<BitmapShape> shape = bitmaps.shape(id)) {
                    ++depths[shape->bits_per_pixel == 24 ? 1 : 0];
                }
            }
        }
        // Presence, depth, a full set of pixels and placement, as the host
        // checks them when it creates the gauge.
        try {
            // It throws on a fault, so a gauge adds at most one here. Caught inside the loop, the
            // error does not keep the later gauges from being checked.
            check_gauge_bitmaps(header, bitmaps);
        } catch (const BenchError& error) {
            report.fault(error.what());
        }
    }
    // Every bitmap carried read whole, as drawing it would.
    std::size_t carried_complete = 0;
    for (int32_t id : bitmaps.ids()) {
        const Bitmap* bitmap = bitmaps.find(id);
        // Both factors are widened before they are multiplied: 70000 by 70000 is 4900000000, more
        // than 32 bits hold.
        if (bitmap != nullptr &&
            bitmap->pixels.size() == std::size_t(bitmap->width) * std::size_t(bitmap->height)) {
            ++carried_complete;
        } else {
            report.fault("bitmap " + std::to_string(id) + " does not fill its declared size");
        }
    }
    report.figure(counted(named.size(), "bitmap") + " named (" + std::to_string(depths[0]) +
                  " of 8 bits, " + std::to_string(depths[1]) + " of 24), each carried at its " +
                  "declared size and depth and placed within its gauge");
    report.figure(std::to_string(carried_complete) + " carried in all");
    check_bitmap_file(settings.module, bitmaps.ids(), report);
}

} // namespace kav::bench
