/*
 * Holds the wording of the scenario format as constant tables and answers questions from them.
 * Each table is wrapped in a ScenarioObject that views it without copying; has and key_list search
 * one table, while the Markdown and plain text printers walk all of them through scenario_objects.
 * A row added to a table therefore reaches lookup, fault text and both printed forms at once, but
 * a new table must also be entered in the list of objects.
 */
#include "bench/host/scenario_keys.h"

#include "bench/host/markdown.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace kav::bench {
namespace {

// clang-format off
constexpr ScenarioKey document_keys[] = {
    {"gauges",    "a list of gauge names",   "the panel's instances, in order (a name twice makes two); may be left out with \"panel\""},
    {"panel",     "a layout file, or \"default\"", "runs the scenario on a panel layout (beside the scenario when its name is relative; \"default\" is the built-in panel): the scenario's gauges come first, each layout entry takes the scenario's instance of its name (the second entry of a name the second instance), entries left over get instances of their own"},
    {"simulator", "\"active\", \"passive\", \"bench\" or \"flightgear[:OPTIONS]\"", "with the simulator behind the panel (\"active\", the default: the bench's, or the one --sim names), without it, or the one named"},
    {"steps",     "a list of steps",         "run in order, once the start state is set and the panel opened (services 3 and 5)"},
};

// Ranges and words such as "required" are prose in these tables: a ScenarioKey has no field for
// them, so a limit changed in the code that applies it must be changed here by hand. The last row
// takes its key from step_time_key, which keeps the table and that constant from drifting apart.
constexpr ScenarioKey step_keys[] = {
    {"set",     "{TOKEN: VALUE, ...}",     "sets tokens, each named by number (\"61\") or name (\"airspeed\"), each value in its token's natural form"},
    {"update",  "N, 0 to 1000000",         "N panel updates"},
    {"press",   "a point",                 "presses the mouse at the point"},
    {"hold",    "N, 0 to 1000000, or {\"seconds\": S}", "N repeat ticks of the mouse held, with no update between them; or the press held S seconds (above 0 to 86400) of panel updates, repeating before each as the host's repeat timing has it due (--repeat-delay, --repeat-rate), counted from the press"},
    {"release", "{}",                      "releases the mouse"},
    {"click",   "a point",                 "presses and releases the mouse at the point"},
    {"service", "a service id",            "sends the id to every gauge callback"},
    {"preset",  "\"cruise\"",              "sets the cruise state's tokens"},
    {"fly",     "a fly order",             "steers the aircraft, then runs the order's seconds of updates"},
    {"ramp",    "a ramp",                  "moves a number token in a straight line, setting it before each of the ramp's updates"},
    {"play",    "a CSV file",              "plays recorded flight data (beside the scenario when its name is relative), a row's values set before each update"},
    {"dump",    "a label, or a dump",      "records the panel: every instance's element results and the events sent since the dump before"},
    {step_time_key, "seconds on the clock", "beside the step's own key: panel updates run first until the clock (token 557) reads that time, no more than a day ahead"},
};

// Two ways to name a point share this table: an instance with x and y in its own pixels, or a
// panel pixel that StepRunner::target later maps to an instance.
constexpr ScenarioKey point_keys[] = {
    {"gauge", "an instance, from 0",     "the instance the mouse acts on, in the order of \"gauges\""},
    {"x",     "pixels",                  "across the gauge's background, from its left edge"},
    {"y",     "pixels",                  "down the gauge's background, from its top edge"},
    {"panel", "[X, Y], alone",           "instead of the three above, with the scenario's \"panel\": a pixel of the panel, on the gauge drawn topmost there, at the pixel's centre mapped into the gauge's pixels"},
};

constexpr ScenarioKey fly_keys[] = {
    {"heading",  "degrees",                "the true heading to turn to and hold"},
    {"to",       "a station: \"112.80\" or \"GAM\"", "instead of a heading: steers to the station, by frequency or identifier, along the geodesic"},
    {"speed",    "knots",                  "the airspeed to reach, changing by 2 knots a second"},
    {"altitude", "feet",                   "the altitude to reach and hold, as the altimeter reads it"},
    {"climb",    "feet per minute, above 0", "the fastest climb or descent toward the altitude (default 500), within the power's limit"},
    {"slip",     "degrees",                "sideslip, positive with the nose left of the path (the ball right)"},
    {"seconds",  "above 0 to 86400",       "required: the seconds of panel updates the step runs"},
};

// The wording follows ramp_start and set_ramp_value: without "from" the token's present value is
// the start, and the last update gets "to" itself rather than an interpolated number.
constexpr ScenarioKey ramp_keys[] = {
    {"token",   "a token's name or number", "required: a number token (a code such as a frequency is set, not ramped)"},
    {"from",    "a number",                "where the ramp starts, in the token's unit (default: its value)"},
    {"to",      "a number",                "required: what the last update shows (an integer token takes the nearest whole number)"},
    {"updates", "N, 1 to 1000000",         "required: the panel updates, the token set before each"},
};

constexpr ScenarioKey dump_keys[] = {
    {"label",  "text",                      "required: the dump's label"},
    {"tokens", "true, or a list of tokens", "the tokens to record, by name, in their natural forms (true: every token set)"},
};
// clang-format on

} // namespace

// These constants would be private to this file but for the extern declarations in the header,
// which must stay included. Their spans point at the arrays above, which last as long as the
// program.
const ScenarioObject scenario_document = {"a scenario", "A scenario: the file's object",
                                          document_keys};
// "at" is a row like the others, so has accepts it and key_list names it unless it is passed as
// the exception.
const ScenarioObject scenario_step = {
    "a step", "A step: an object of exactly one of these keys, and \"at\" beside it", step_keys};
const ScenarioObject mouse_point = {"a point", "A point, where \"press\" and \"click\" act",
                                    point_keys};
const ScenarioObject fly_order = {"a fly step", "A fly order, a \"fly\" step's object", fly_keys};
const ScenarioObject ramp_order = {"a ramp", "A ramp, a \"ramp\" step's object", ramp_keys};
const ScenarioObject dump_order = {"a dump", "A dump, a \"dump\" step's object", dump_keys};

namespace {

// The count must match the entries: a larger one would leave null pointers at the end, which both
// printers would dereference.
constexpr std::array<const ScenarioObject*, 6> objects = {
    &scenario_document, &scenario_step, &mouse_point, &fly_order, &ramp_order, &dump_order};

} // namespace

// The span views a constant array, so it stays valid for the whole run and callers need not keep a
// copy.
std::span<const ScenarioObject* const> scenario_objects() {
    return objects;
}

// The match is exact and case counts: "Heading" is not "heading".
bool ScenarioObject::has(std::string_view key) const {
    return std::ranges::any_of(keys, [key](const ScenarioKey& row) { return row.key == key; });
}

// The rows are filtered first and joined afterwards, because the place of "and" depends on how
// many remain. An exception that no row has leaves the full list.
std::string ScenarioObject::key_list(std::string_view except) const {
    std::vector<std::string_view> listed;
    for (const ScenarioKey& row : keys) {
        if (row.key != except) {
            listed.push_back(row.key);
        }
    }
    std::string list;
    for (std::size_t index = 0; index < listed.size(); ++index) {
        // For the ramp table without "token" this gives "from, to and updates"; a single key
        // stands alone. The key is made a string because the separator, a plain character pointer,
        // cannot be added to a view.
        list += (index == 0                   ? ""
                 : index + 1 == listed.size() ? " and "
                                              : ", ") +
                std::string(listed[index]);
    }
    return list;
}

// Joins a fixed introduction and one section per object, each with a table of three columns. The
// sections come from the tables, but the introduction is literal text and has to be edited by hand
// when the commands it names change.
std::string scenario_keys_markdown() {
    std::ostringstream text;
    text << "# Scenario keys\n\n"
            "A scenario is a JSON file of gauges and the steps run on them: `kavbench run FILE` "
            "prints its dumps, `kavbench render --scenario FILE` draws the panel after it and "
            "`kavbench serve --scenario FILE` plays it live. Tokens are named by number or by "
            "name and take their natural forms ([tokens.md](tokens.md)); a key not listed "
            "here is a fault naming the file and its place.\n\n"
            "Made by `kavbench help scenario --markdown`, from the tables the scenario parser "
            "reads keys by.\n";
    for (const ScenarioObject* object : scenario_objects()) {
        std::vector<std::vector<std::string>> rows;
        for (const ScenarioKey& key : object->keys) {
            // The key is shown in double quotes, as a scenario writes it, and the quotes go inside
            // the code mark.
            const std::string quoted = std::string(1, '"').append(key.key).append(1, '"');
            rows.push_back(
                {markdown_code(quoted), markdown_text(key.value), markdown_text(key.meaning)});
        }
        // The newline before the heading puts a blank line after the introduction or the previous
        // table.
        text << "\n## " << markdown_text(object->title) << "\n\n"
             << markdown_table({"Key", "Value", "What it does"}, rows);
    }
    return text.str();
}

std::string scenario_keys_text() {
    std::ostringstream text;
    for (const ScenarioObject* object : scenario_objects()) {
        // Comparing pointers finds the first object, which gets no blank line before it.
        text << (object == scenario_objects().front() ? "" : "\n") << object->title << ":\n";
        for (const ScenarioKey& key : object->keys) {
            // Each key takes two lines: the dump table's first row prints as "label": text, with
            // its meaning indented below.
            text << "  \"" << key.key << "\": " << key.value << "\n      " << key.meaning << '\n';
        }
    }
    return text.str();
}

} // namespace kav::bench
