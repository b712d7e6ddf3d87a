/*
 * Describes a module's gauges as JSON, partly read from their declarations and partly learnt by
 * running them on panels, and turns that JSON into text. describe_gauge joins the two: it takes
 * the declarations, clicks each reachable callback on a fresh panel, runs the gauge alone to learn
 * its lookups, and writes the findings into the same JSON object. The text functions work from the
 * JSON alone, so its keys, and whether a key is present, are the contract between the two halves.
 * Panels share the library's module state, so that state is put back as loaded before each panel
 * is built and once more at the end.
 */
#include "bench/host/gauge_catalogue.h"

#include "bench/host/gauge_bitmaps.h"
#include "bench/host/mouse_checks.h"
#include "bench/host/needle_mapping.h"
#include "bench/host/panel.h"
#include "bench/host/record_description.h"
#include "bench/host/scenario.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "model/element_kinds.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>

namespace kav::bench {
namespace {

using Json = nlohmann::ordered_json;

// The library's state put back as loaded (module state as declared, as on a
// fresh load), then every gauge of the table on a passive panel over it, in
// the cruise state, opened and updated once, its events cleared.
ModuleLibrary& restored(ModuleLibrary& library) {
    // Handing the reference back lets a constructor's initialiser restore the state before the
    // Panel it builds sees the library.
    library.restore_loaded_state();
    return library;
}

// Two of these must not be in use over one library at the same time, since building the second
// resets the module state the first is running on. Gauges are added in gauge_names order, so a
// gauge's index in the table is also its index on this panel, which probe_callbacks relies on when
// it clicks.
struct ProbePanel {
    explicit ProbePanel(ModuleLibrary& library) : panel(restored(library)) {
        for (const std::string& name : library.gauge_names()) {
            panel.add_gauge(name);
        }
        // The start state is set before the panel opens, so whatever the gauges do on opening and
        // in the first update already sees cruise values.
        set_start(panel.tokens(), {.state = StartState::cruise});
        panel.open();
        panel.update();
        // Clears what opening and the first update sent, so that the events read after a click are
        // those that followed it.
        panel.clear_events();
    }

    // What every gauge shows, as dumps show it.
    std::vector<std::vector<Json>> results() const {
        // The outer index is the gauge's place on the panel and the inner one the element's place
        // in its results, the same two indices changes() walks.
        std::vector<std::vector<Json>> shown;
        for (std::size_t gauge = 0; gauge < panel.gauge_count(); ++gauge) {
            std::vector<Json>& elements = shown.emplace_back();
            for (const ElementResult& result : panel.gauge(gauge).results()) {
                elements.push_back(Json(element_result_json(result)));
            }
        }
        return shown;
    }

    Panel panel;
};

Json events_json(const std::vector<SentEvent>& events) {
    Json list = Json::array();
    for (const SentEvent& event : events) {
        list.push_back(Json(sent_event_json(event)));
    }
    return list;
}

// The fields of each element that differ between two panels' results, gauge
// by gauge.
Json changes(const std::vector<std::vector<Json>>& before,
             const std::vector<std::vector<Json>>& after, const std::vector<std::string>& names) {
    // Both sides must come from panels with the same gauges in the same order, because elements
    // are paired by index alone. Fields are taken from the old result: one missing from the new
    // result makes at() throw, and one found only in the new result is not reported. Each
    // differing field becomes a pair, old value first, so a value going from 10 to 20 is stored as
    // [10, 20]. Elements with no difference are left out.
    Json list = Json::array();
    for (std::size_t gauge = 0; gauge < before.size(); ++gauge) {
        for (std::size_t element = 0; element < before[gauge].size(); ++element) {
            const Json& old = before[gauge][element];
            const Json& now = after[gauge][element];
            Json fields = Json::object();
            for (const auto& [field, value] : old.items()) {
                if (now.at(field) != value) {
                    fields[field] = {value, now.at(field)};
                }
            }
            if (!fields.empty()) {
                list.push_back({{"gauge", names[gauge]},
                                {"element", element},
                                {"kind", old.at("kind")},
                                {"fields", fields}});
            }
        }
    }
    return list;
}

// What a click on each child rectangle with a callback sends and changes on
// a fresh panel, by rectangle index.
std::map<std::size_t, Json> probe_callbacks(ModuleLibrary& library, std::size_t table_index,
                                            std::span<const MouseRect> entries, Size size) {
    // Rectangles no click can reach get no entry here, and describe_gauge turns that absence into
    // "reached": false.
    std::map<std::size_t, Json> probed;
    std::optional<std::vector<std::vector<Json>>> untouched;
    std::vector<std::string> names;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const MouseRect& rect = entries[index];
        if (rect.entry != MouseEntry::child || rect.callback == nullptr) {
            continue;
        }
        const std::optional<Point> point = click_point(entries, index, size);
        if (!point) {
            continue;
        }
        // The panel left alone is run at most once, and only when some callback can be clicked. It
        // lives in its own block, so it is gone before the next panel resets the library.
        if (!untouched) {
            ProbePanel alone(library);
            // The constructor has already run one update, so this makes two, the same number the
            // clicked panel gets. Changes that come from updating alone then appear on both sides
            // and are not put down to the click.
            alone.panel.update();
            untouched = alone.results();
            names = library.gauge_names();
        }
        // Each rectangle gets a new panel, so module state changed by one click cannot affect what
        // the next one is seen to do.
        ProbePanel fresh(library);
        fresh.panel.click(table_index, *point);
        // Copied before the update below, so that events sent by the update are not counted as
        // sent by the click.
        const std::vector<SentEvent> sent = fresh.panel.events();
        fresh.panel.update();
        probed[index] = {{"clicked_at", pair_description(point->x, point->y)},
                         {"sends", events_json(sent)},
                         {"changes", changes(*untouched, fresh.results(), names)}};
    }
    return probed;
}

// The tokens the gauge reads beyond its elements' variables and every token
// it looks up with the callback it looks it up in, learnt on a panel of its
// own in the cruise state, opened, updated and each control clicked once;
// and what it sends while the panel opens.
struct Learnt {
    // Holds what was read less what the elements declare, while lookups keeps each token with the
    // callback that asked for it, so a declared token can still appear there.
    std::set<uint32_t> looked_up;
    std::set<TokenLookup> lookups;
    std::vector<SentEvent> sent_on_open;

    // The tokens looked up in the callbacks `lookup` is one of.
    template <class Matches> Json tokens_from(Matches matches) const {
        Json tokens = Json::array();
        for (const TokenLookup& lookup : lookups) {
            if (matches(lookup)) {
                tokens.push_back(token_description(lookup.token));
            }
        }
        return tokens;
    }
};

// The gauge is the only one on this panel, so the reads and events recorded are not mixed with
// those of other gauges. Unlike probe_callbacks it keeps one panel for all the clicks: the aim is
// to collect tokens, not to tell the effects of the clicks apart.
Learnt learn_alone(ModuleLibrary& library, std::string_view name,
                   const std::vector<uint32_t>& declared) {
    Panel panel(restored(library));
    std::set<uint32_t> reads;
    Learnt learnt;
    // Recording starts before the gauge is added, so that tokens read while it is added or opened
    // are caught too.
    panel.tokens().record_reads(&reads);
    panel.record_lookups(&learnt.lookups);
    const std::size_t gauge = panel.add_gauge(name);
    set_start(panel.tokens(), {.state = StartState::cruise});
    panel.open();
    // Copied before the first update and before any click, so it holds only what had been sent by
    // the time the panel was open.
    learnt.sent_on_open = panel.events();
    panel.update();
    const std::span<const MouseRect> entries =
        walk_mouse_list(panel.gauge(gauge).header().mouse_rects).entries;
    // Every rectangle with a click point is pressed, not only those with callbacks. The update
    // after each press runs the gauge in the state the press left, which may lead its callbacks to
    // tokens they did not need before.
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (std::optional<Point> point = click_point(entries, index, panel.gauge(gauge).size())) {
            panel.click(gauge, *point);
            panel.update();
        }
    }
    // The panel is declared before the two sets and so outlives them; the recorders are taken off
    // so that it keeps no pointer to a set that is gone.
    panel.tokens().record_reads(nullptr);
    panel.record_lookups(nullptr);
    for (uint32_t token : reads) {
        if (std::ranges::find(declared, token) == declared.end()) {
            learnt.looked_up.insert(token);
        }
    }
    return learnt;
}

// Each token the gauge looks up, under the callback that looks it up: an
// element's axis or text, a mouse rectangle's callback, the gauge callback.
void attribute_lookups(Json& gauge, const Learnt& learnt) {
    // Runs after describe_gauge has replaced the true placeholders under "callback" and
    // "gauge_callback" with objects, because a JSON boolean cannot take a "looks_up" key.
    for (Json& element : gauge["elements"]) {
        const std::size_t index = element.at("index");
        // Builds the test for one element and one axis. An empty axis matches only lookups
        // recorded without one, which is how a text callback's tokens are told from those of axis
        // 0.
        auto in = [index](std::optional<std::size_t> axis) {
            return [index, axis](const TokenLookup& lookup) {
                return lookup.element == index && lookup.axis == axis;
            };
        };
        if (element.contains("axes")) {
            for (std::size_t axis = 0; axis < element["axes"].size(); ++axis) {
                if (Json tokens = learnt.tokens_from(in(axis)); !tokens.empty()) {
                    element["axes"][axis]["looks_up"] = tokens;
                }
            }
        }
        if (element.contains("variables")) {
            if (Json tokens = learnt.tokens_from(in(std::nullopt)); !tokens.empty()) {
                element["text_looks_up"] = tokens;
            }
        }
    }
    for (Json& rect : gauge["mouse"]) {
        const std::size_t index = rect.at("index");
        Json tokens = learnt.tokens_from([index](const TokenLookup& lookup) {
            return lookup.source == EventSource::mouse && lookup.rect == index;
        });
        if (rect.contains("callback") && !tokens.empty()) {
            rect["callback"]["looks_up"] = tokens;
        }
    }
    // A gauge without a callback still holds false here and is skipped. The list is stored even
    // when empty, unlike those above; looking_up_text prints nothing in either case.
    if (gauge["gauge_callback"].is_object()) {
        gauge["gauge_callback"]["looks_up"] = learnt.tokens_from(
            [](const TokenLookup& lookup) { return lookup.source == EventSource::service; });
    }
}

// Lists each tooltip id once, in the order the rectangles first use it. An id of 0 means the
// rectangle has no tooltip.
Json tooltips_json(const MouseRect* list) {
    Json tooltips = Json::array();
    for (const MouseRect& rect : walk_mouse_list(list).entries) {
        const Json tooltip = hex(rect.tooltip_id);
        if (rect.tooltip_id != 0 &&
            std::find(tooltips.begin(), tooltips.end(), tooltip) == tooltips.end()) {
            tooltips.push_back(tooltip);
        }
    }
    return tooltips;
}

// Expects a two-number array, width first: [120, 80] gives "120 x 80".
std::string size_text(const Json& size) {
    return std::to_string(size[0].get<int>()) + " x " + std::to_string(size[1].get<int>());
}

// Expects a two-number array, x first: [12, 40] gives "12,40".
std::string point_text(const Json& point) {
    return std::to_string(point[0].get<int>()) + "," + std::to_string(point[1].get<int>());
}

// A token without a name is printed as its bare number. One with a name must carry a unit as well,
// since at() throws when the key is missing.
std::string token_text(const Json& token) {
    std::ostringstream text;
    text << token.at("token").get<uint32_t>();
    if (token.contains("name")) {
        text << ' ' << token.at("name").get<std::string>() << " ("
             << token.at("unit").get<std::string>() << ')';
    }
    return text.str();
}

// ", looking up TOKEN, TOKEN": the tokens a callback looks up, or nothing.
std::string looking_up_text(const Json& holder, const char* key) {
    if (!holder.contains(key) || holder.at(key).empty()) {
        return "";
    }
    std::string text = ", looking up ";
    for (std::size_t index = 0; index < holder.at(key).size(); ++index) {
        text += (index == 0 ? "" : ", ") + token_text(holder.at(key)[index]);
    }
    return text;
}

// The name is optional, the id and value are not: an event without a name starts directly with its
// id in brackets.
std::string event_text(const Json& event) {
    std::string text = event.contains("name") ? event.at("name").get<std::string>() + " " : "";
    return text + "(" + event.at("id").get<std::string>() + ") value " +
           std::to_string(event.at("value").get<uint32_t>());
}

// Floating-point values are rounded to two decimals for the text only; the JSON keeps them in
// full. Other values are written as JSON, so strings keep their quotes.
std::string value_text(const Json& value) {
    if (value.is_number_float()) {
        std::ostringstream text;
        text << std::fixed << std::setprecision(2) << value.get<double>();
        return text.str();
    }
    return value.dump();
}

// Writes one head line, then an indented line or block for each optional key the element has.
// Which lines appear depends on the keys present, not on the kind, so describe_element decides
// what is shown. The stream is shared with later elements, so left alignment and fixed notation
// are switched off again after use.
void element_text(std::ostringstream& out, const Json& element) {
    out << "  " << std::setw(2) << element.at("index").get<int>() << ' ' << std::left
        << std::setw(7) << element.at("kind").get<std::string>() << std::right;
    const Json& bitmaps = element.at("bitmaps");
    if (!bitmaps.empty()) {
        out << (bitmaps.size() == 1 ? "bitmap " : "bitmaps ");
        for (std::size_t index = 0; index < bitmaps.size(); ++index) {
            out << (index == 0 ? "" : ", ") << bitmaps[index].get<int>();
        }
        out << ' ';
    }
    const std::string kind = element.at("kind");
    const std::string at = point_text(element.at("position"));
    if (kind == "needle") {
        out << "pivot " << at << " (" << point_text(element.at("pivot_in_bitmap"))
            << " in the bitmap)";
    } else if (kind == "string") {
        out << "box " << at << " " << size_text(element.at("box")) << ", "
            << element.at("font").get<std::string>() << ", " << element.at("characters")
            << " characters, " << element.at("foreground").get<std::string>() << " on "
            << element.at("background").get<std::string>();
    } else {
        out << "at " << at;
    }
    out << ", flags " << element.at("image_flags").get<std::string>();
    if (element.contains("failures")) {
        out << ", failures";
        for (const Json& failure : element.at("failures")) {
            out << " key " << failure.at("key") << " action " << failure.at("action");
        }
    }
    out << '\n';
    const std::string indent = "             ";
    if (element.contains("axes")) {
        for (const Json& axis : element.at("axes")) {
            // A callback and a variable are independent, which gives four cases: both print "a
            // callback, variable" and the token, a callback alone "a callback", a variable alone
            // "its variable" and the token, and neither "none, 0".
            const bool callback = axis.at("callback").get<bool>();
            out << indent << axis.at("axis").get<std::string>() << ": "
                << (callback                 ? "a callback"
                    : axis.contains("token") ? "its variable"
                                             : "none, 0");
            if (axis.contains("token")) {
                out << (callback ? ", variable " : " ") << token_text(axis.at("token"));
            }
            out << looking_up_text(axis, "looks_up") << '\n';
        }
    }
    if (element.contains("variables")) {
        out << indent
            << "text: " << (element.at("text_callback").get<bool>() ? "a callback" : "none");
        for (const Json& token : element.at("variables")) {
            out << ", variable " << token_text(token);
        }
        out << looking_up_text(element, "text_looks_up") << '\n';
    }
    if (element.contains("max_turn_per_update")) {
        // A limit of 0 stands for no limit, not for a needle that cannot turn.
        const int limit = element.at("max_turn_per_update");
        out << indent << "turns "
            << (limit == 0 ? std::string("without limit")
                           : "at most " + std::to_string(limit) + " degrees an update")
            << '\n';
    }
    if (element.contains("scales")) {
        out << indent << "scales";
        for (const Json& scale : element.at("scales")) {
            out << ' ' << number_text(scale.get<double>());
        }
        out << '\n';
    }
    if (element.contains("images")) {
        out << indent << element.at("images") << " images\n";
    }
    if (element.contains("ranges")) {
        // The first pair is the x range and the second the y range, each from its first value to
        // its last.
        const Json& ranges = element.at("ranges");
        out << indent << "x " << number_text(ranges[0][0]) << " to " << number_text(ranges[0][1])
            << ", y " << number_text(ranges[1][0]) << " to " << number_text(ranges[1][1]) << '\n';
    }
    if (element.contains("turning_point")) {
        out << indent << "turns about " << point_text(element.at("turning_point")) << '\n';
    }
    if (element.contains("calibration")) {
        const Json& rows = element.at("calibration");
        out << indent << "calibration, " << rows.size() << " rows (value at point, direction):\n";
        for (const Json& row : rows) {
            out << indent << "  " << std::setw(9) << number_text(row.at("value")) << " at "
                << std::setw(7) << point_text(row.at("point")) << ", " << std::fixed
                << std::setprecision(1) << row.at("direction").get<double>() << std::defaultfloat
                << " degrees\n";
        }
    }
}

// An entry with a box, after its kind: the box, cursor, tooltip, repeat and
// what a click sends, and, when `with_point` (describe's, not a legend's),
// where the probe clicked a callback's and the tokens it looks up.
std::string rect_details(const Json& rect, bool with_point) {
    std::ostringstream out;
    const Json& box = rect.at("box");
    // A parent entry whose box has no width and no height stands for the whole gauge.
    if (rect.at("entry") == "parent" && box[2] == 0 && box[3] == 0) {
        out << "the whole gauge";
    } else {
        out << box[0] << ',' << box[1] << ' ' << box[2] << " x " << box[3];
    }
    if (rect.at("cursor") != "none") {
        out << ", " << rect.at("cursor").get<std::string>();
    }
    if (rect.contains("tooltip")) {
        out << ", tooltip " << rect.at("tooltip").get<std::string>();
    }
    if (rect.value("repeat", false)) {
        out << ", repeats";
    }
    if (rect.contains("event")) {
        out << ": sends " << event_text(rect.at("event"));
    }
    if (rect.contains("callback")) {
        const Json& callback = rect.at("callback");
        // Only a callback that was clicked has "sends"; one that no click could reach holds just
        // "reached": false.
        if (!callback.contains("sends")) {
            out << ": a callback, which no click reaches";
        } else {
            out << ": a callback";
            if (with_point) {
                out << "; clicked at " << point_text(callback.at("clicked_at"));
            }
            const Json& sent = callback.at("sends");
            // Said only when both lists are empty. A callback that sends nothing but changes
            // something gets no remark here, as the callers add the changes themselves.
            if (sent.empty() && callback.at("changes").empty()) {
                out << (with_point ? ", it" : "; it") << " sends nothing and changes nothing shown";
            }
            // Joins the events to what precedes them. With two events A and B, describe's text
            // reads ": a callback; clicked at 10,20, sends A, then B" and a legend's ": a
            // callback; sends A, then B".
            for (std::size_t index = 0; index < sent.size(); ++index) {
                out << (index > 0    ? ", then "
                        : with_point ? ", sends "
                                     : "; sends ")
                    << event_text(sent[index]);
            }
            if (with_point) {
                out << looking_up_text(callback, "looks_up");
            }
        }
    }
    return out.str();
}

void rect_text(std::ostringstream& out, const Json& rect) {
    out << "  " << std::setw(2) << rect.at("index").get<int>() << ' ';
    // An entry without a box, such as the end of a list, has no details to give, so only its kind
    // is printed.
    if (!rect.contains("box")) {
        out << rect.at("entry").get<std::string>() << '\n';
        return;
    }
    out << std::left << std::setw(13) << rect.at("entry").get<std::string>() << std::right
        << rect_details(rect, true);
    if (rect.contains("callback") && rect.at("callback").contains("changes")) {
        for (const Json& change : rect.at("callback").at("changes")) {
            out << "\n                   changes " << change.at("gauge").get<std::string>()
                << " element " << change.at("element") << " ("
                << change.at("kind").get<std::string>() << "):";
            // Each value is the pair changes() stored, old then new, and prints as "old -> new".
            for (const auto& [field, values] : change.at("fields").items()) {
                out << ' ' << field << ' ' << value_text(values[0]) << " -> "
                    << value_text(values[1]);
            }
        }
    }
    out << '\n';
}

} // namespace

// Works from declarations and the token dictionary without running any gauge, which is why a const
// library is enough. A gauge that fails the bitmap check throws, and then no summary is returned
// at all.
Json gauge_summary(const ModuleLibrary& library) {
    Json gauges = Json::array();
    for (std::size_t index = 0; index < library.gauges().size(); ++index) {
        const GaugeHeader& header = *library.gauges()[index];
        const Size size = check_gauge_bitmaps(header, library.bitmaps());
        std::map<std::string, int> kinds;
        // The tokens its elements declare, and those the token dictionary says
        // it reads (its lookups among them).
        std::vector<uint32_t> tokens;
        const std::vector<const Element*> chain = element_chain(header);
        for (std::size_t element = 0; element < chain.size(); ++element) {
            ++kinds[element_kind_name(chain[element]->kind)];
            std::ranges::copy(element_tokens(*chain[element]), std::back_inserter(tokens));
        }
        for (const TokenInfo& info : token_dictionary()) {
            const std::vector<std::string> readers = token_gauges(info);
            if (std::ranges::find(readers, header.name) != readers.end()) {
                tokens.push_back(info.token);
            }
        }
        // The counts were gathered in a map sorted by name; copying them in element_kinds order
        // fixes the order in which the JSON and the text list them.
        Json kind_counts = Json::object();
        for (const ElementKindInfo& kind : element_kinds) {
            if (kinds.contains(kind.name)) {
                kind_counts[kind.name] = kinds.at(kind.name);
            }
        }
        int controls = 0;
        for (const MouseRect& rect : walk_mouse_list(header.mouse_rects).entries) {
            // The comparison adds 1 for a child entry and 0 for any other.
            controls += rect.entry == MouseEntry::child;
        }
        // std::unique removes only neighbouring duplicates, so the sort must come first: 7, 3, 7
        // becomes 3, 7, 7 and then 3, 7.
        std::ranges::sort(tokens);
        tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
        Json token_names = Json::array();
        for (uint32_t token : tokens) {
            const TokenInfo* info = find_token(token);
            // A token the dictionary lacks is stored as a number instead of a name, and
            // gauge_summary_text tells the two apart by their JSON type.
            token_names.push_back(info != nullptr ? Json(info->name) : Json(token));
        }
        gauges.push_back({{"index", index},
                          {"name", header.name},
                          {"size", pair_description(size.width, size.height)},
                          {"elements", kind_counts},
                          {"controls", controls},
                          {"tooltips", tooltips_json(header.mouse_rects)},
                          {"reads", token_names}});
    }
    return gauges;
}

// Kinds are counted and made plural only above one, so two needles and one string read "2 needles,
// string".
std::string gauge_summary_text(const Json& summary) {
    std::ostringstream out;
    for (const Json& gauge : summary) {
        out << std::setw(2) << gauge.at("index").get<int>() << "  " << std::left << std::setw(17)
            << gauge.at("name").get<std::string>() << std::right << std::setw(10)
            << size_text(gauge.at("size")) << "  ";
        bool first = true;
        for (const auto& [kind, count] : gauge.at("elements").items()) {
            const int many = count.get<int>();
            out << (first ? "" : ", ") << (many > 1 ? std::to_string(many) + " " : "") << kind
                << (many > 1 ? "s" : "");
            first = false;
        }
        const int controls = gauge.at("controls").get<int>();
        out << "; " << (controls == 0 ? std::string("no") : std::to_string(controls))
            << (controls == 1 ? " control" : " controls") << "\n      reads";
        // The flag is used again for the token list; if it is still true after the loop there were
        // no tokens, and "nothing" is printed.
        first = true;
        for (const Json& token : gauge.at("reads")) {
            out << (first ? " " : ", ")
                << (token.is_string() ? token.get<std::string>()
                                      : std::to_string(token.get<int>()));
            first = false;
        }
        out << (first ? " nothing" : "") << '\n';
    }
    return out.str();
}

// The bitmap check comes first because it throws on a gauge that cannot be built, and because the
// size it returns is also what the mouse checks measure against.
Json gauge_declarations(const GaugeHeader& header, const BitmapSource& bitmaps) {
    const Size size = check_gauge_bitmaps(header, bitmaps);
    Json gauge = {{"name", header.name},
                  {"size", pair_description(size.width, size.height)},
                  {"tooltips", tooltips_json(header.mouse_rects)}};
    Json elements = Json::array();
    const std::vector<const Element*> chain = element_chain(header);
    for (std::size_t index = 0; index < chain.size(); ++index) {
        elements.push_back(describe_element(*chain[index], index));
    }
    gauge["elements"] = elements;
    gauge["mouse"] = describe_mouse_list(header.mouse_rects);
    // Only a yes or no at this stage. describe_gauge replaces true with an object once the gauge
    // has been run, and leaves false as it is.
    gauge["gauge_callback"] = header.callback != nullptr;
    Json checks = Json::array();
    for (const MouseFinding& finding : lint_gauge(header, size)) {
        checks.push_back(finding_json(finding));
    }
    gauge["checks"] = checks;
    return gauge;
}

// Reads the same JSON as rect_text but fits it on one line, naming the elements a click changes
// without their old and new values.
std::optional<std::string> mouse_rect_legend(const Json& rect) {
    if (!rect.contains("box")) {
        return std::nullopt;
    }
    std::string line = rect.at("entry").get<std::string>() + " " + rect_details(rect, false);
    if (!rect.contains("callback") || !rect.at("callback").contains("changes")) {
        return line;
    }
    // The elements changed, gauge by gauge.
    std::vector<std::pair<std::string, std::vector<int>>> changed;
    // changes() lists its entries gauge by gauge, so comparing with the last group is enough to
    // collect them. Elements 1 and 3 of gauge A and element 2 of gauge B end up as "; changes A
    // elements 1, 3 and B element 2".
    for (const Json& change : rect.at("callback").at("changes")) {
        const std::string gauge = change.at("gauge");
        if (changed.empty() || changed.back().first != gauge) {
            changed.push_back({gauge, {}});
        }
        changed.back().second.push_back(change.at("element"));
    }
    for (std::size_t index = 0; index < changed.size(); ++index) {
        const auto& [gauge, elements] = changed[index];
        line += (index == 0 ? "; changes " : " and ") + gauge +
                (elements.size() == 1 ? " element " : " elements ");
        for (std::size_t element = 0; element < elements.size(); ++element) {
            line += (element == 0 ? "" : ", ") + std::to_string(elements[element]);
        }
    }
    return line;
}

Json finding_json(const MouseFinding& finding) {
    Json out = {{"fault", mouse_fault_name(finding.fault)}};
    if (finding.rect) {
        out["rectangle"] = *finding.rect;
    }
    out["text"] = finding.text;
    return out;
}

// The order of steps matters: declarations first, then the probes that fill in the mouse
// callbacks, then the run alone, and last the attribution of lookups, which needs the objects the
// earlier steps put in place.
Json describe_gauge(ModuleLibrary& library, std::string_view name) {
    Json gauge = {{"name", std::string(name)}};
    // Module state is the library's: it is put back as loaded before the
    // declarations are read and before every probe.
    const GaugeHeader& header = restored(library).find_gauge(name);
    const std::vector<std::string> names = library.gauge_names();
    // find_gauge above throws for a name the table lacks, so the search succeeds here. The
    // position serves both as the reported index and as the gauge to click on the probe panels.
    const auto table_index =
        static_cast<std::size_t>(std::ranges::find(names, name) - names.begin());
    gauge["index"] = table_index;
    const Json declarations = gauge_declarations(header, library.bitmaps());
    // Copied key by key into the object that already has "name" and "index", so those two stay in
    // front; ordered_json keeps the order of insertion.
    for (const auto& [key, value] : declarations.items()) {
        gauge[key] = value;
    }
    std::vector<uint32_t> declared;
    for (const Element* element : element_chain(header)) {
        std::ranges::copy(element_tokens(*element), std::back_inserter(declared));
    }
    const Size size{gauge["size"][0].get<int32_t>(), gauge["size"][1].get<int32_t>()};
    std::map<std::size_t, Json> probed =
        probe_callbacks(library, table_index, walk_mouse_list(header.mouse_rects).entries, size);
    for (Json& rect : gauge["mouse"]) {
        if (rect.contains("callback")) {
            auto found = probed.find(rect["index"].get<std::size_t>());
            // Replaces the true that marks a callback with what its click did, found by rectangle
            // index, or with a note that no click reaches it.
            rect["callback"] = found != probed.end() ? found->second : Json{{"reached", false}};
        }
    }
    const Learnt learnt = learn_alone(library, name, declared);
    Json looked_up = Json::array();
    for (uint32_t token : learnt.looked_up) {
        looked_up.push_back(token_description(token));
    }
    gauge["looks_up"] = looked_up;
    // Tests the placeholder from gauge_declarations. The events come from the panel holding only
    // this gauge, so they are not mixed with another gauge's.
    if (gauge["gauge_callback"].get<bool>()) {
        gauge["gauge_callback"] = {{"sends_on_open", events_json(learnt.sent_on_open)}};
    }
    // The last panel has run by now, so this leaves the library as loaded for the caller.
    library.restore_loaded_state();
    attribute_lookups(gauge, learnt);
    return gauge;
}

GaugeCatalogue describe_gauges(ModuleLibrary& library, const std::vector<std::string>& names) {
    GaugeCatalogue catalogue;
    for (const std::string& name : names) {
        // Checked before the call because emplace would have its argument worked out first, and
        // describing a gauge twice would repeat all its panel runs.
        if (!catalogue.contains(name)) {
            catalogue.emplace(name, describe_gauge(library, name));
        }
    }
    return catalogue;
}

// Needs the complete object from describe_gauge: the "index" and "looks_up" keys read here are not
// among those gauge_declarations sets.
std::string gauge_text(const Json& gauge) {
    std::ostringstream out;
    out << gauge.at("name").get<std::string>() << " (gauge table index " << gauge.at("index")
        << "): " << size_text(gauge.at("size")) << " pixels, tooltip";
    for (const Json& tooltip : gauge.at("tooltips")) {
        out << ' ' << tooltip.get<std::string>();
    }
    out << "\n\nElements, in draw order:\n";
    for (const Json& element : gauge.at("elements")) {
        element_text(out, element);
    }
    out << "\nMouse rectangles, in list order (a press acts on the first child holding the "
           "point;\nwhat a callback does: clicked on a fresh panel of every gauge in cruise, "
           "without\nthe simulator):\n";
    for (const Json& rect : gauge.at("mouse")) {
        rect_text(out, rect);
    }
    out << "\nLooks up:";
    for (const Json& token : gauge.at("looks_up")) {
        out << "\n  " << token_text(token);
    }
    out << (gauge.at("looks_up").empty() ? " nothing\n" : "\n");
    // An object means the gauge has a callback and was run; a gauge without one holds false, and
    // the paragraph is left out.
    if (gauge.at("gauge_callback").is_object()) {
        out << "\nGauge callback: as the panel opens it sends";
        const Json& sent = gauge.at("gauge_callback").at("sends_on_open");
        for (const Json& event : sent) {
            out << ' ' << event_text(event);
        }
        out << (sent.empty() ? " nothing" : "")
            << looking_up_text(gauge.at("gauge_callback"), "looks_up") << '\n';
    }
    out << "\nChecks:";
    for (const Json& check : gauge.at("checks")) {
        out << "\n  " << check.at("text").get<std::string>();
    }
    out << (gauge.at("checks").empty() ? " none found\n" : "\n");
    return out.str();
}

} // namespace kav::bench
