// One description of each record: the live view's layout says of every
// element and mouse rectangle of every gauge what describe says, under the
// same names with the same values, and adds only what the page draws with.
#include "bench/host/gauge_catalogue.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/panel_layout.h"
#include "bench/serve/layout_description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace kav::bench {
namespace {

using nlohmann::json;

// Every field of `declared` stands in `sent` with the same value; `sent`'s
// others are among `additions`.
void expect_same_record(const json& declared, const json& sent,
                        const std::set<std::string>& additions, const std::string& where) {
    for (const auto& [field, value] : declared.items()) {
        ASSERT_TRUE(sent.contains(field)) << where << ": the layout lacks " << field;
        EXPECT_EQ(sent.at(field), value) << where << ": " << field;
    }
    for (const auto& [field, value] : sent.items()) {
        EXPECT_TRUE(declared.contains(field) || additions.contains(field))
            << where << ": the layout alone says " << field;
    }
}

TEST(RecordDescription, TheLayoutSaysOfEveryRecordWhatDescribeSays) {
    ModuleLibrary library(KAV_MODULE_PATH);
    Panel panel(library);
    const PanelLayout layout = row_layout(library.gauge_names(), gauge_sizes(library));
    const PlacedLayout placed = place_layout(panel, layout, {});
    const json sent = describe_layout(panel, layout, placed.instances);
    ASSERT_EQ(sent.at("gauges").size(), library.gauges().size());
    for (const json& gauge : sent.at("gauges")) {
        const std::string name = gauge.at("name");
        const json declared = gauge_declarations(library.find_gauge(name), library.bitmaps());
        ASSERT_EQ(gauge.at("elements").size(), declared.at("elements").size()) << name;
        for (std::size_t index = 0; index < declared.at("elements").size(); ++index) {
            expect_same_record(declared.at("elements")[index], gauge.at("elements")[index],
                               {"opaque", "fonts", "segments"},
                               name + ", element " + std::to_string(index));
        }
        ASSERT_EQ(gauge.at("mouse").size(), declared.at("mouse").size()) << name;
        for (std::size_t index = 0; index < declared.at("mouse").size(); ++index) {
            expect_same_record(declared.at("mouse")[index], gauge.at("mouse")[index], {},
                               name + ", rectangle " + std::to_string(index));
        }
    }
}

} // namespace
} // namespace kav::bench
