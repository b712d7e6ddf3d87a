// The gauge catalogue against the real KAV.gau: describe lists every element,
// token, calibration row and mouse rectangle the declarations hold (read from
// the records themselves), learns what callbacks do by clicking them on fresh
// panels, and lint finds the rectangles a panel builder would trip over.
#include "command_support.h"

#include "bench/host/event_dictionary.h"
#include "bench/host/gauge_catalogue.h"
#include "bench/host/mouse_checks.h"
#include "bench/host/panel_layout.h"
#include "bench/host/token_dictionary.h"
#include "model/element_kinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace kav::bench {
namespace {

using Json = nlohmann::ordered_json;
using ::testing::HasSubstr;

// Formats as the catalogue writes flags, ids and tooltips, which the tests compare as strings. The
// digits are uppercase and unpadded and the prefix stays lowercase, so 0xAB02 gives "0xAB02" and
// zero gives "0x0".
std::string hex_text(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << value;
    return text.str();
}

// The tokens an element's record declares, in the order of its kind's axes
// (a string's three variables).
std::vector<uint32_t> record_tokens(const Element& element) {
    // visit_element hands the lambda the element as its concrete record type, so the branch is
    // picked at compile time for each kind: a string has an array of variables, while other kinds
    // name theirs through the axes table of their traits.
    return visit_element(element, []<class Record>(const Record& record) {
        std::vector<uint32_t> tokens;
        if constexpr (std::is_same_v<Record, StringElement>) {
            for (const ModuleVar& variable : record.variables) {
                tokens.push_back(variable.token);
            }
        } else {
            for (const auto& axis : ElementRecordTraits<Record>::axes) {
                // Each axis holds a pointer to the record's member. The parentheses are needed
                // because .* binds less tightly than the .token that follows.
                tokens.push_back((record.*axis.variable).token);
            }
        }
        // A zero token stands for no variable and the catalogue leaves it out, so it is dropped
        // here to let the two lists match. The order of the rest is kept: 45, 0, 81 becomes 45,
        // 81.
        std::erase(tokens, 0u);
        return tokens;
    });
}

// The tokens the catalogue shows an element reading, checking each one's name
// and unit against the dictionary.
std::vector<uint32_t> listed_tokens(const Json& element) {
    // Filled in the order the catalogue lists the tokens, because the caller compares the result
    // with record_tokens as a sequence and not as a set.
    std::vector<uint32_t> numbers;
    auto take = [&numbers](const Json& token) {
        const uint32_t number = token.at("token");
        numbers.push_back(number);
        const TokenInfo* info = find_token(number);
        EXPECT_NE(info, nullptr) << number;
        // EXPECT_NE records the failure but carries on, so the null check is what keeps an unknown
        // token from being dereferenced. Its number is still in the returned list.
        if (info != nullptr) {
            EXPECT_EQ(token.at("name"), info->name);
            EXPECT_EQ(token.at("unit"), info->unit);
        }
    };
    if (element.contains("axes")) {
        for (const Json& axis : element.at("axes")) {
            // An axis without a variable has no "token" key. Skipping it mirrors the removal of
            // zero tokens in record_tokens.
            if (axis.contains("token")) {
                take(axis.at("token"));
            }
        }
    }
    // Strings list their tokens directly under "variables", without the axis object that wraps
    // them for other kinds.
    if (element.contains("variables")) {
        for (const Json& variable : element.at("variables")) {
            take(variable);
        }
    }
    return numbers;
}

TEST(Catalogue, ListsEveryElementTokenTableAndRectangleTheDeclarationsHold) {
    ModuleLibrary library(KAV_MODULE_PATH);
    // Both maps are read with at(), which throws for a missing key, so a cursor or entry kind that
    // is not listed here fails the test instead of passing unnoticed.
    const std::map<int32_t, std::string> cursors = {
        {-1, "none"}, {1, "up arrow"}, {2, "down arrow"}, {5, "hand"}};
    const std::map<MouseEntry, std::string> entries = {{MouseEntry::parent, "parent"},
                                                       {MouseEntry::child, "child"},
                                                       {MouseEntry::end_parent, "end of parent"},
                                                       {MouseEntry::end_of_list, "end of list"}};
    for (GaugeHeader* header : library.gauges()) {
        SCOPED_TRACE(header->name);
        const Json gauge = gauge_declarations(*header, library.bitmaps());
        EXPECT_EQ(gauge.at("name"), header->name);
        const std::vector<const Element*> chain = element_chain(*header);
        // Fatal on purpose: the loop below indexes the catalogue's list by the chain's positions,
        // so the two must have the same length first.
        ASSERT_EQ(gauge.at("elements").size(), chain.size());
        for (std::size_t index = 0; index < chain.size(); ++index) {
            SCOPED_TRACE(index);
            const Element& element = *chain[index];
            const Json& listed = gauge.at("elements")[index];
            EXPECT_EQ(listed.at("kind"), element_kind_name(element.kind));
            EXPECT_EQ(listed.at("bitmaps").get<std::vector<int32_t>>(),
                      element_bitmap_ids(element));
            EXPECT_EQ(listed.at("position"), Json::array({element.position.x, element.position.y}));
            EXPECT_EQ(listed.at("image_flags"), hex_text(element.image_flags));
            EXPECT_EQ(listed_tokens(listed), record_tokens(element));
            // The catalogue has the "failures" key only for elements that declare a failure list;
            // its mere presence is compared, not its content.
            EXPECT_EQ(listed.contains("failures"), element.failures != nullptr);
            if (element.kind != ElementKind::needle) {
                continue;
            }
            // The cast is valid only because the kind was checked just above: a needle's Element
            // is the start of a NeedleElement record. Any needle check has to stay below that
            // test.
            const auto& needle = reinterpret_cast<const NeedleElement&>(element);
            EXPECT_EQ(listed.at("max_turn_per_update"), needle.max_turn_per_update);
            // A needle without a table has no "calibration" key, so an empty array takes its
            // place. The count expected next is then 0 whatever row_count says, and the null table
            // is never indexed.
            const Json rows = listed.value("calibration", Json::array());
            ASSERT_EQ(rows.size(), needle.calibration != nullptr ? needle.row_count : 0u);
            for (std::size_t row = 0; row < rows.size(); ++row) {
                const CalibrationPoint& point = needle.calibration[row];
                EXPECT_EQ(rows[row].at("point"), Json::array({point.x, point.y}));
                EXPECT_EQ(rows[row].at("value"), point.value);
            }
        }
        const Json& rects = gauge.at("mouse");
        std::set<std::string> tooltips;
        std::size_t index = 0;
        // The declared list carries no length; its end_of_list entry ends it, so the loop has no
        // condition and leaves by the break. The index counts along in the catalogue's list and is
        // checked before each use, which also stops the walk if the catalogue lists fewer entries.
        for (const MouseRect* rect = header->mouse_rects;; ++rect, ++index) {
            SCOPED_TRACE("rectangle " + std::to_string(index));
            ASSERT_LT(index, rects.size());
            const Json& listed = rects[index];
            EXPECT_EQ(listed.at("entry"), entries.at(rect->entry));
            // Collected before the checks on the kind of entry, so that a tooltip on any entry
            // counts, the closing ones included. The set drops repeats, as several rectangles may
            // share one tooltip.
            if (rect->tooltip_id != 0) {
                tooltips.insert(hex_text(rect->tooltip_id));
            }
            if (rect->entry == MouseEntry::end_of_list) {
                break;
            }
            // The end of a parent has no box or cursor to compare. Parents go on to those two
            // checks, and only children to the click checks after them.
            if (rect->entry != MouseEntry::child && rect->entry != MouseEntry::parent) {
                continue;
            }
            EXPECT_EQ(listed.at("box"), Json::array({rect->x, rect->y, rect->width, rect->height}));
            EXPECT_EQ(listed.at("cursor"), cursors.at(rect->cursor));
            if (rect->entry != MouseEntry::child) {
                continue;
            }
            EXPECT_EQ(listed.at("repeat"), (rect->click_flags & click::repeat) != 0);
            // An event id takes precedence: a rectangle that has one is compared by its event, and
            // its callback is looked at only when the id is 0. In these plain declarations
            // "callback" is a bool; describe_gauge puts an object there with what the callback
            // did.
            if (rect->event_id != 0) {
                EXPECT_EQ(listed.at("event").at("id"), hex_text(rect->event_id));
                EXPECT_EQ(listed.at("event").at("name"), find_event(rect->event_id)->name);
            } else {
                EXPECT_EQ(listed.at("callback"), rect->callback != nullptr);
            }
        }
        // The loop left index at the end_of_list entry, which the catalogue lists too, so the size
        // is one more. This catches extra entries after the end.
        EXPECT_EQ(rects.size(), index + 1);
        EXPECT_EQ(gauge.at("tooltips").get<std::set<std::string>>(), tooltips);
        EXPECT_EQ(gauge.at("gauge_callback"), header->callback != nullptr);
    }
}

// The child rectangle of the catalogue whose clicked point lies at `point`'s
// rectangle: the first whose box holds it.
const Json& rect_holding(const Json& gauge, Point point) {
    // Takes the first match in list order, which is also the rectangle a click acts on where
    // several overlap. The result refers into `gauge`, so the caller must keep that object alive
    // and not pass a temporary.
    for (const Json& rect : gauge.at("mouse")) {
        if (rect.at("entry") == "child") {
            const Json& box = rect.at("box");
            // The left and top edges belong to the box and the right and bottom ones do not: a box
            // at 10 with width 20 holds 10 to 29.
            if (point.x >= box[0] && point.x < box[0].get<int>() + box[2].get<int>() &&
                point.y >= box[1] && point.y < box[1].get<int>() + box[3].get<int>()) {
                return rect;
            }
        }
    }
    // Thrown out of the test body, this fails the test that asked, so a rectangle moved in the
    // module shows up here and not as a wrong comparison later.
    throw std::runtime_error("no rectangle holds the point");
}

// Keeps order and repeats, so comparing the result also checks how many events were sent and in
// which order.
std::vector<std::string> event_names(const Json& events) {
    std::vector<std::string> names;
    for (const Json& event : events) {
        names.push_back(event.at("name"));
    }
    return names;
}

TEST(Catalogue, LearnsWhatEachCallbackSendsAndChangesOnAFreshPanel) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const Json nav1 = describe_gauge(library, "KAVRadioNav1");
    std::set<std::string> sent;
    for (const Json& rect : nav1.at("mouse")) {
        // Rectangles that send a plain event, and entries that take no clicks, have no "callback"
        // key and are passed over.
        if (rect.contains("callback")) {
            // Each callback must send exactly one event, which also makes the [0] below valid. The
            // rectangle is printed on failure, since the loop does not say which one it was.
            ASSERT_EQ(rect.at("callback").at("sends").size(), 1u) << rect.dump();
            sent.insert(rect.at("callback").at("sends")[0].at("name"));
        }
    }
    EXPECT_EQ(sent, (std::set<std::string>{"nav1_coarse_down", "nav1_coarse_up", "nav1_fine_down",
                                           "nav1_fine_up", "nav1_swap"}));

    // Each probe starts afresh: the MODE button leaves frequency mode, its
    // first press on any panel, handing the standby the cruise state's active
    // frequency, 113.55.
    const Json nav2 = describe_gauge(library, "KAVRadioNav2");
    const Json& mode = rect_holding(nav2, {709, 291}).at("callback").at("sends");
    ASSERT_EQ(mode.size(), 1u);
    EXPECT_EQ(mode[0].at("name"), "nav2_set_standby");
    // The frequency is packed one decimal digit to four bits without its leading 1: 113.55 gives
    // the digits 1, 3, 5, 5, hence 0x1355.
    EXPECT_EQ(mode[0].at("value"), 0x1355);

    // Module state shows at once, the gauge's own and that it shares: the
    // pitot heat lamp, and the radios the avionics master darkens.
    const Json switches = describe_gauge(library, "KAVSwitches");
    const Json& pitot = rect_holding(switches, {567, 83}).at("callback");
    EXPECT_EQ(event_names(pitot.at("sends")), std::vector<std::string>{"pitot_heat_on"});
    // Each changed field is a pair, before and after the click: the lamp's image goes from 0 to 1.
    // Comparing the whole array also shows that the click changed no other element on the panel.
    EXPECT_EQ(pitot.at("changes"), Json::parse(R"([{"gauge": "KAVSwitches", "element": 7,
        "kind": "icon", "fields": {"image": [0, 1], "value": [0.0, 1.0]}}])"));
    bool darkened = false;
    for (const Json& change : rect_holding(switches, {626, 83}).at("callback").at("changes")) {
        // One matching change is enough, as darkening touches many elements. The "text" key must
        // be tested before it is read, because [] on a const Json does not allow a missing key.
        // Item [1] is the text after the click, here empty.
        darkened |= change.at("gauge") == "KAVRadioNav2" && change.at("fields").contains("text") &&
                    change.at("fields")["text"][1] == "";
    }
    EXPECT_TRUE(darkened);
    EXPECT_EQ(switches.at("looks_up"), Json::parse(R"([{"token": 368, "name": "strobe_light",
        "unit": "on when above 0"}])"));

    const Json transponder = describe_gauge(library, "KAVRadioXpndr");
    EXPECT_EQ(event_names(transponder.at("gauge_callback").at("sends_on_open")),
              std::vector<std::string>{"transponder_panel_open"});
    // Searches the compact dump, so the expected text has no spaces, and it relies on ordered_json
    // keeping "token" as the first key of each entry. It accepts a match in any "looks_up" list of
    // the gauge.
    EXPECT_THAT(transponder.dump(), HasSubstr(R"("looks_up":[{"token":557,)"));
}

// The tokens each callback looks up, as the gauges' descriptions say they
// read them with lookup_variable.
TEST(Catalogue, SaysWhichCallbackLooksUpEachToken) {
    ModuleLibrary library(KAV_MODULE_PATH);
    // Reduces the token objects to their numbers. The expected lists below are in ascending order,
    // which need not be the order in which a callback reads them.
    auto numbers = [](const Json& tokens) {
        std::vector<uint32_t> list;
        for (const Json& token : tokens) {
            list.push_back(token.at("token"));
        }
        return list;
    };
    // The HSI's deviation bar: its x is course deviation (40), its angle
    // the course (45) against the heading (81), its own variable.
    const Json hsi = describe_gauge(library, "HSI");
    // Refers into `hsi`, which therefore has to be a named object. The axes come in the order x,
    // y, angle.
    const Json& bar = hsi.at("elements")[11].at("axes");
    EXPECT_EQ(numbers(bar[0].at("looks_up")), std::vector<uint32_t>{40});
    EXPECT_FALSE(bar[1].contains("looks_up")); // y has no callback
    EXPECT_EQ(numbers(bar[2].at("looks_up")), (std::vector<uint32_t>{45, 81}));
    EXPECT_THAT(gauge_text(hsi),
                HasSubstr("x: a callback, looking up 40 nav1_course_deviation (12.7 a degree"));
    // Nav2: MODE from mode 0 reads the standby (873) and the active (27)
    // frequencies; the gauge callback the clock (557) as the panel opens.
    const Json nav2 = describe_gauge(library, "KAVRadioNav2");
    const Json& mode = rect_holding(nav2, {709, 291}).at("callback");
    EXPECT_EQ(numbers(mode.at("looks_up")), (std::vector<uint32_t>{27, 873}));
    EXPECT_EQ(numbers(nav2.at("gauge_callback").at("looks_up")), std::vector<uint32_t>{557});
    EXPECT_THAT(gauge_text(nav2), HasSubstr("as the panel opens it sends nothing, looking up 557"));
    // The airspeed needle's callback reads its own variable alone.
    const Json airspeed = describe_gauge(library, "KAVAirspeed");
    // An axis whose callback looks nothing up has no "looks_up" key at all, whereas the gauge's
    // own list is there but empty. The two cases need different checks.
    EXPECT_FALSE(airspeed.at("elements")[1].at("axes")[0].contains("looks_up"));
    EXPECT_TRUE(airspeed.at("looks_up").empty());
}

// Every probe starts from the module's state as declared, on one load of it.
TEST(Catalogue, DescribesAGaugeOverOneLoadOfTheModule) {
    // The status is checked along with the count, so that a command that loaded the module once
    // and then failed does not pass.
    const auto [status, loads] = module_loads("describe KAVSwitches --json");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(loads, 1u);
}

TEST(Catalogue, ClicksReachEveryRectangleAnEarlierOneOverlaps) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const Json dme = describe_gauge(library, "KAVDME");
    // The positions count every entry of the mouse list, parents and ends included. Rectangle 5
    // comes first in the list, so a click in the area both share would act on 5 and say nothing
    // about 6.
    const Json& first = dme.at("mouse")[5];
    const Json& second = dme.at("mouse")[6];
    // Makes sure the gauge still has an overlap to report; without one the checks below would hold
    // trivially.
    ASSERT_EQ(dme.at("checks")[0].at("fault"), "overlap");
    const Json& at = second.at("callback").at("clicked_at");
    const Json& box = first.at("box");
    // The probe's point must lie in no part of the earlier box, with the same open right and
    // bottom edges as in rect_holding. The non-empty "sends" after it shows that the click reached
    // the second rectangle's callback.
    EXPECT_FALSE(at[0] >= box[0] && at[0] < box[0].get<int>() + box[2].get<int>() &&
                 at[1] >= box[1] && at[1] < box[1].get<int>() + box[3].get<int>());
    EXPECT_FALSE(second.at("callback").at("sends").empty());
}

// The install notes name every gauge as the gauge table does, in its order,
// each with the size its background bitmap gives.
TEST(InstallNotes, NameEveryGaugeWithTheSizeOfItsBackground) {
    std::ifstream notes(KAV_INSTALL_NOTES);
    ASSERT_TRUE(notes) << KAV_INSTALL_NOTES;
    // A gauge's row is indented by exactly four spaces and holds the name, the size as "400 x 374"
    // and some description. Lines of any other form are skipped, so a row whose layout drifts
    // counts as missing and fails the comparison at the end.
    const std::regex row(R"(^    (\S+) +([0-9]+) x ([0-9]+) +\S.*$)");
    std::vector<std::string> documented;
    for (std::string line; std::getline(notes, line);) {
        // The match holds iterators into `line`, so its parts are copied out before the next line
        // is read.
        if (std::smatch match; std::regex_match(line, match, row)) {
            documented.push_back(match[1].str() + " " + match[2].str() + " x " + match[3].str());
        }
    }
    ModuleLibrary library{KAV_MODULE_PATH};
    std::vector<std::string> declared;
    for (const GaugeHeader* header : library.gauges()) {
        // The gauge's first element is its background, and that bitmap's shape is the gauge's
        // size. The check after it is fatal because the shape is dereferenced next.
        const std::optional<BitmapShape> background =
            library.bitmaps().shape(header->elements[0]->bitmap_id);
        ASSERT_TRUE(background.has_value()) << header->name;
        declared.push_back(std::string(header->name) + " " + std::to_string(background->width) +
                           " x " + std::to_string(background->height));
    }
    // Comparing whole vectors checks names, sizes, order and count at once: a gauge missing from
    // the notes fails as surely as one listed twice.
    EXPECT_EQ(documented, declared);
}

// A child rectangle with a hand cursor that a single left click works.
constexpr MouseRect child(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The members are named in the order MouseRect declares them, as designated initializers
    // require. No event or callback is set, which is enough for checks that look at geometry and
    // cursors without clicking.
    return MouseRect{.entry = MouseEntry::child,
                     .x = x,
                     .y = y,
                     .width = width,
                     .height = height,
                     .cursor = cursor::hand,
                     .tooltip_id = 0,
                     .click_flags = click::left_single};
}

TEST(MouseChecks, FindRectanglesOutsideEmptyOverlappingAndCovered) {
    // The numbers in the comments and findings are positions in this list, with the parent as 0.
    // Right and bottom edges are open, so 1 covers 10 to 29 and 2 covers 20 to 39 each way, and
    // they share 20,20 10 x 10.
    const MouseRect list[] = {
        {.entry = MouseEntry::parent, .cursor = cursor::none, .tooltip_id = 0xAB02},
        child(10, 10, 20, 20),
        child(20, 20, 20, 20), // overlaps 1
        child(12, 12, 5, 5),   // under 1
        child(90, 90, 20, 20), // past the gauge's corner
        child(50, 50, 0, 10),  // no area
        child(0, 0, 30, 30),   // its centre under 1
        {.entry = MouseEntry::end_parent},
        {.entry = MouseEntry::end_of_list},
    };
    std::vector<std::string> found;
    for (const MouseFinding& finding : check_mouse_rects(list, {100, 100})) {
        found.push_back(std::string(mouse_fault_name(finding.fault)) + ": " + finding.text);
    }
    // Findings follow the later rectangle of each pair, and "covered" comes after that rectangle's
    // overlaps. Rectangle 6 overlaps three others but is not covered, since its top left corner is
    // free.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "overlap: rectangles 1 and 2 overlap in 20,20 10 x 10: a click there "
                         "acts on 1, the first",
                         "overlap: rectangles 1 and 3 overlap in 12,12 5 x 5: a click there acts "
                         "on 1, the first",
                         "covered: rectangle 3 lies wholly under earlier rectangles: it never acts",
                         "outside: rectangle 4 (90,90 20 x 20) reaches outside the gauge's 100 x "
                         "100",
                         "empty: rectangle 5 (50,50 0 x 10) has no area: it can never be clicked",
                         "overlap: rectangles 1 and 6 overlap in 10,10 20 x 20: a click there "
                         "acts on 1, the first",
                         "overlap: rectangles 2 and 6 overlap in 20,20 10 x 10: a click there "
                         "acts on 2, the first",
                         "overlap: rectangles 3 and 6 overlap in 12,12 5 x 5: a click there acts "
                         "on 3, the first",
                     }));
    struct Case {
        std::size_t rect;
        std::optional<Point> point;
    };
    // The centre is preferred: 1 gives 10 + 20 / 2 = 20, and 2 gives 30, just past the end of 1.
    // The centre of 4 is 100,100, off the gauge, so its corner 90,90 serves; the centre of 6 is
    // 15,15, under 1, so 0,0 does. Rectangle 3 has no free point, and entry 0 is a parent, which
    // takes no clicks.
    for (const Case& c : {Case{1, Point{20, 20}}, Case{2, Point{30, 30}}, Case{3, std::nullopt},
                          Case{4, Point{90, 90}}, Case{6, Point{0, 0}}, Case{0, std::nullopt}}) {
        SCOPED_TRACE(c.rect);
        const std::optional<Point> point = click_point(list, c.rect, {100, 100});
        // Fatal, so that past it both points are present or both absent, and testing one allows
        // reading the two.
        ASSERT_EQ(point.has_value(), c.point.has_value());
        if (point) {
            EXPECT_EQ(point->x, c.point->x);
            EXPECT_EQ(point->y, c.point->y);
        }
    }
}

TEST(MouseChecks, FindPaintedControlsWithNoChildRectangleUnderTheirCentres) {
    const MouseRect list[] = {
        {.entry = MouseEntry::parent, .cursor = cursor::none, .tooltip_id = 0xAB02},
        {.entry = MouseEntry::parent, .width = 40, .height = 40, .cursor = cursor::none},
        {.entry = MouseEntry::end_parent},
        {.entry = MouseEntry::child,
         .x = 50,
         .y = 50,
         .width = 20,
         .height = 20,
         .cursor = cursor::hand,
         .tooltip_id = 0,
         .click_flags = click::left_single},
        {.entry = MouseEntry::end_parent},
        {.entry = MouseEntry::end_of_list},
    };
    using artwork::ControlShape;
    // The child covers 50 to 69 each way. A centre at x 70 is therefore just past it and one at 49
    // just short, although both controls partly lie on the child: the centre alone decides. The
    // sizes may be fractional: 60.5 + 19 / 2 = 70.
    const artwork::PaintedControl controls[] = {
        {"G", "ON THE CHILD", ControlShape::knob, 45, 45, 20, 20},  // centre 55,55
        {"G", "AT ITS EDGE", ControlShape::key, 60.5, 60.5, 19, 9}, // centre 70,65: past it
        {"G", "UNDER A PARENT", ControlShape::knob, 5, 5, 10, 10},  // parents take no clicks
        {"G", "HALF ON IT", ControlShape::key, 30, 50, 38, 4},      // centre 49,52
    };
    std::vector<std::string> found;
    for (const MouseFinding& finding : check_painted_controls(list, controls)) {
        EXPECT_EQ(finding.fault, MouseFault::painted);
        // The finding is about a control that has no rectangle, so there is no number to give; the
        // JSON output leaves the "rectangle" key out for the same reason.
        EXPECT_FALSE(finding.rect.has_value());
        found.push_back(finding.text);
    }
    EXPECT_EQ(found, (std::vector<std::string>{
                         "the face's AT ITS EDGE key (60.5,60.5 19 x 9) has no rectangle under "
                         "its centre: a click on it does nothing",
                         "the face's UNDER A PARENT knob (5,5 10 x 10) has no rectangle under "
                         "its centre: a click on it does nothing",
                         "the face's HALF ON IT key (30,50 38 x 4) has no rectangle under its "
                         "centre: a click on it does nothing",
                     }));
}

TEST(MouseChecks, FindRectanglesLyingMostlyOverTextWithNoControlShownInThem) {
    const MouseRect list[] = {
        {.entry = MouseEntry::parent, .cursor = cursor::none, .tooltip_id = 0xAB02},
        child(10, 10, 40, 20), // 30 of its 40 columns over element 3's box: 75 %
        child(10, 40, 40, 20), // 300 pixels over element 3's, 400 over element 5's: 88 %
        child(60, 10, 30, 10), // its middle column only over element 3's, a fifth of it
        child(10, 70, 40, 20), // wholly over element 5's, but an arrow is painted in it
        child(90, 90, 20, 20), // three quarters off the gauge; what lies on it is text
        {.entry = MouseEntry::end_parent},
        {.entry = MouseEntry::end_of_list},
    };
    // Pairs of element number and text box. Rectangle 2 spans rows 40 to 59: 30 x 10 pixels lie
    // over element 3 and 40 x 10 over element 5, so 700 of 800, or 87.5 %, shown as 88. Rectangle
    // 3 spans columns 60 to 89 and element 3 ends before 70, so 10 of 30 columns are over text,
    // too few to report.
    const std::pair<std::size_t, DeclaredBox> texts[] = {
        {3, {20, 0, 50, 50}}, {5, {0, 50, 100, 50}}, {7, {90, 90, 10, 10}}};
    using artwork::ControlShape;
    const artwork::PaintedControl controls[] = {
        {"G", "UP", ControlShape::arrow, 25, 80, 10, 6}, // centre 30,83
    };
    std::vector<std::string> found;
    for (const MouseFinding& finding : check_rects_over_text(list, {100, 100}, texts, controls)) {
        EXPECT_EQ(finding.fault, MouseFault::text);
        found.push_back(finding.text);
    }
    // Rectangle 5 is cut to the gauge before it is measured, hence the 10 x 10 in the text: uncut,
    // only 100 of its 400 pixels would lie over text. Elements 5 and 7 both cover that part, yet
    // the share is 100 %, because pixels under two texts count once.
    EXPECT_EQ(found, (std::vector<std::string>{
                         "rectangle 1 (10,10 40 x 20) lies mostly (75 %) over the text of "
                         "element 3 and the face shows no control in it: a click on the text acts",
                         "rectangle 2 (10,40 40 x 20) lies mostly (88 %) over the text of "
                         "elements 3, 5 and the face shows no control in it: a click on the text "
                         "acts",
                         "rectangle 5 (90,90 10 x 10) lies mostly (100 %) over the text of "
                         "elements 5, 7 and the face shows no control in it: a click on the text "
                         "acts",
                     }));
}

TEST(MouseChecks, PaintedControlsLieOnGaugesOfTheModuleAndLintNamesThoseNothingReaches) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const std::map<std::string, Size> sizes = gauge_sizes(library);
    for (const artwork::PaintedControl& control : artwork::painted_controls) {
        SCOPED_TRACE(std::string(control.gauge) + " " + std::string(control.name));
        // Fatal because the lookup after it would throw for a gauge name the module does not have,
        // and a typing slip in the artwork table should read as a failed check.
        ASSERT_TRUE(sizes.contains(std::string(control.gauge)));
        const Size size = sizes.at(std::string(control.gauge));
        EXPECT_GE(control.x, 0);
        EXPECT_GE(control.y, 0);
        EXPECT_LE(control.x + control.width, size.width);
        EXPECT_LE(control.y + control.height, size.height);
    }
    // The UHF and COMM 1 heads' up rectangles lie over their frequencies'
    // digits, with arrows painted in them: the lint finds none of them
    // lying bare over text. (The Nav2 head's timer-kind rectangle lies over
    // its NAV display, which shows the annunciator only in timer mode.)
    const Json over_text = Json::parse(kavbench("lint --json").output);
    // Each entry joins the gauge's name and the rectangle's position, so the one accepted finding
    // is pinned exactly and a new one on any gauge fails the test.
    std::vector<std::string> bare;
    for (const Json& finding : over_text) {
        if (finding.at("fault") == "text") {
            bare.push_back(finding.at("gauge").get<std::string>() + " " +
                           std::to_string(finding.at("rectangle").get<int>()));
        }
    }
    EXPECT_EQ(bare, (std::vector<std::string>{"KAVRadioNav2 4"}));
    // The volume knobs of the radios are painted but do nothing; the UHF
    // head's tuning knob is painted over its rectangles.
    const CommandResult lint = kavbench("lint KAVRadioNav1 KAVUHF --json");
    // Findings do not make lint fail: the status is 0 although this run reports some.
    ASSERT_EQ(lint.status, 0);
    std::vector<std::string> painted;
    for (const Json& finding : Json::parse(lint.output)) {
        if (finding.at("fault") == "painted") {
            EXPECT_FALSE(finding.contains("rectangle"));
            painted.push_back(finding.at("gauge").get<std::string>() + ": " +
                              finding.at("text").get<std::string>());
        }
    }
    // The text gives the control's box, while the check uses its centre: 668.5 + 26 = 694.5 and
    // 124 + 26 = 150 for the first knob, 90,400 for the second.
    EXPECT_EQ(painted, (std::vector<std::string>{
                           "KAVRadioNav1: the face's VOL knob (668.5,124 52 x 52) has no "
                           "rectangle under its centre: a click on it does nothing",
                           "KAVUHF: the face's VOL knob (52,362 76 x 76) has no rectangle under "
                           "its centre: a click on it does nothing",
                       }));
}

TEST(CommandLine, DescribesEveryGaugeOrOneAndLintsThemAll) {
    ModuleLibrary library(KAV_MODULE_PATH);
    const Json summary = Json::parse(kavbench("describe --json").output);
    ASSERT_EQ(summary.size(), library.gauges().size());
    EXPECT_EQ(summary[0].at("name"), "KAVAirspeed");
    EXPECT_EQ(summary[0].at("reads"), Json::array({"airspeed"}));
    // The column spacing is part of the expected text, so a change to the layout of the summary
    // table fails here.
    EXPECT_THAT(kavbench("describe").output, HasSubstr("HSI               400 x 374"));

    // The tachometer's 0 row lies 239.0 degrees clockwise from straight up.
    const Json rpm = Json::parse(kavbench("describe KAVRPM --json").output);
    const Json& rows = rpm.at("elements")[1].at("calibration");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at("value"), 3000.0);
    // The direction is computed from the row's point, so it is compared within a twentieth of a
    // degree and not exactly.
    EXPECT_NEAR(rows[0].at("direction").get<double>(), 239.0, 0.05);
    const CommandResult text = kavbench("describe KAVRPM");
    EXPECT_EQ(text.status, 0);
    EXPECT_THAT(text.output, HasSubstr("value: a callback, variable 700 engine_rpm (revolutions"));
    const CommandResult unknown = kavbench("describe KAVNothing");
    // An unknown gauge has a status of its own, and the output repeats the name so that the user
    // sees which argument was wrong.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.output, HasSubstr("KAVNothing"));

    // The expected totals are counted here through the library and then looked for in the
    // command's output, so a changed gauge needs no new numbers in this test.
    std::size_t findings = 0;
    std::size_t gauges = 0;
    for (GaugeHeader* header : library.gauges()) {
        const std::size_t found =
            lint_gauge(*header, check_gauge_bitmaps(*header, library.bitmaps())).size();
        findings += found;
        // The comparison adds 1 for a gauge with at least one finding and 0 otherwise, so this
        // counts gauges while the line above counts findings.
        gauges += found > 0;
    }
    const CommandResult lint = kavbench("lint");
    EXPECT_EQ(lint.status, 0);
    // The HSI's two course knob halves overlap by 8 pixels.
    EXPECT_THAT(lint.output, HasSubstr("HSI: rectangles 5 and 6 overlap in 40,284 8 x 50"));
    // The total of 28 is written out, so adding or removing a gauge in the module means changing
    // it here.
    EXPECT_THAT(lint.output, HasSubstr(std::to_string(findings) + " findings in " +
                                       std::to_string(gauges) + " of 28 gauges"));
    EXPECT_EQ(Json::parse(kavbench("lint --json").output).size(), findings);
    // Compares the whole output, including the line end and the singular "gauge" for a total of
    // one.
    EXPECT_EQ(kavbench("lint KAVAirspeed").output, "0 findings in 0 of 1 gauge\n");
}

} // namespace
} // namespace kav::bench
