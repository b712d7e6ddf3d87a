/*
 * Builds the JSON record of a panel at a dump step. dump_panel walks the gauges and hands each
 * element result to element_result_json, which picks the fields to write from a constant table
 * indexed by the element's kind. It then lists events through sent_event_json and, if the step
 * asks for them, tokens through token_json. The caller passes in the position in each log where
 * the previous dump ended, so nothing is remembered here between dumps.
 */
#include "bench/host/scenario.h"

#include "bench/host/event_dictionary.h"
#include "bench/host/text.h"
#include "bench/host/token_dictionary.h"
#include "model/element_kinds.h"

#include <algorithm>
#include <array>

namespace kav::bench {
namespace {

using nlohmann::json;

// What a dump shows of each kind's result: its axes by name, then the host's
// own results. One row per kind, at the kind's value.
struct DumpedResult {
    ElementKind kind;
    // Filled from the front: the first null name ends the list, so an empty initializer means no
    // axes.
    std::array<const char*, 3> axes; // names of the values the callbacks or variables gave
    bool rotation = false;
    bool offset = false;
    bool image = false;
    bool travel = false;
    bool angle = false;
    bool text = false;
};
// clang-format off
constexpr DumpedResult dumped_results[] = {
    {.kind = ElementKind::static_image, .axes = {}},
    {.kind = ElementKind::needle, .axes = {"value"},                .rotation = true},
    {.kind = ElementKind::string, .axes = {},                       .text = true},
    {.kind = ElementKind::slider, .axes = {"x", "y"},               .offset = true},
    {.kind = ElementKind::icon,   .axes = {"value"},                .image = true},
    {.kind = ElementKind::moving, .axes = {"x", "y"},               .travel = true},
    {.kind = ElementKind::sprite, .axes = {"x", "y", "angle_value"}, .offset = true, .angle = true},
};
// clang-format on
static_assert(std::size(dumped_results) == element_kind_count, "one row per element kind");
// Lookups index by kind and do not read the kind field, so this compares each row's address with
// that of the slot its kind selects. Two swapped rows stop the build instead of labelling one
// kind's result with another's fields.
static_assert(std::ranges::all_of(dumped_results,
                                  [](const DumpedResult& row) {
                                      return &row ==
                                             &dumped_results[static_cast<std::size_t>(row.kind)];
                                  }),
              "each row at its kind's value");

} // namespace

json element_result_json(const ElementResult& result) {
    json element = {{"index", result.chain_index}, {"kind", element_kind_name(result.kind)}};
    const DumpedResult& shown = dumped_results[static_cast<std::size_t>(result.kind)];
    // The size test comes first because a sprite fills all three names and has no null to stop at.
    // A slider writes x and y from axes 0 and 1, then stops at the null third.
    for (std::size_t axis = 0; axis < shown.axes.size() && shown.axes[axis] != nullptr; ++axis) {
        element[shown.axes[axis]] = result.axes[axis];
    }
    if (shown.rotation) {
        element["rotation"] = result.rotation;
    }
    if (shown.offset) {
        element["offset"] = {result.offset.x, result.offset.y};
    }
    if (shown.image) {
        element["image"] = result.image_index;
    }
    if (shown.travel) {
        element["travel"] = {result.travel.x, result.travel.y};
    }
    if (shown.angle) {
        element["angle"] = result.angle;
    }
    if (shown.text) {
        element["text"] = result.text;
    }
    return element;
}

json sent_event_json(const SentEvent& event) {
    json entry = {{"id", hex(event.id)}};
    if (const EventInfo* info = find_event(event.id)) {
        entry["name"] = info->name;
    }
    entry["value"] = event.value;
    return entry;
}

namespace {

// A token outside the dictionary has no natural form here, so its plain number is written.
json token_json(uint32_t token, const TokenStore& tokens) {
    const TokenInfo* info = find_token(token);
    return info != nullptr ? natural_token_value(*info, tokens) : json(tokens.number(token));
}

} // namespace

json dump_panel(Panel& panel, const DumpStep& step, uint64_t first_event,
                const ScenarioSimulator* simulator, uint64_t first_unhandled) {
    json gauges = json::array();
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        GaugeInstance& gauge = panel.gauge(index);
        json elements = json::array();
        for (const ElementResult& result : gauge.results()) {
            elements.push_back(element_result_json(result));
        }
        gauges.push_back({{"gauge", index}, {"name", gauge.name()}, {"elements", elements}});
    }
    json dump = {{"label", step.label}, {"time", panel.time()}, {"gauges", gauges}};
    // Events a log no longer keeps are counted: only the last of a long hold
    // are listed.
    auto add_events = [&dump](const std::string& key, const std::vector<SentEvent>& kept,
                              uint64_t count, uint64_t first) {
        json events = json::array();
        for (const SentEvent& event : kept) {
            events.push_back(sent_event_json(event));
        }
        // Positions are running counts, so count - first is what was sent since the previous dump.
        // With 5000 sent in all, 1000 of them before this dump's start and 256 still kept, 3744
        // are reported as omitted. The subtraction is unsigned, so kept must not hold more than
        // count - first events.
        if (const uint64_t omitted = count - first - kept.size(); omitted > 0) {
            dump[key + "_omitted"] = omitted;
        }
        // Written even when empty, so a reader finds the key with an empty list.
        dump[key] = std::move(events);
    };
    add_events("events", panel.events_since(first_event), panel.event_count(), first_event);
    if (simulator != nullptr) {
        const EventLog& unhandled = simulator->unhandled();
        add_events("unhandled", unhandled.since(first_unhandled), unhandled.count(),
                   first_unhandled);
    }
    if (step.all_tokens || !step.tokens.empty()) {
        // An object keyed by token, so one that is both listed and set gets a single entry.
        json tokens = json::object();
        const TokenStore& store = panel.tokens();
        for (uint32_t token : step.tokens) {
            tokens[token_key(token)] = token_json(token, store);
        }
        if (step.all_tokens) {
            for (const auto& [token, value] : store.values()) {
                tokens[token_key(token)] = token_json(token, store);
            }
        }
        dump["tokens"] = tokens;
    }
    return dump;
}

} // namespace kav::bench
