// The checks that drive a module's gauges on panels: nominal running, hostile
// values, text buffers, the mouse, many instances and repeated loading.
#include "bench/host/error.h"
#include "bench/host/module_library.h"
#include "bench/host/panel.h"
#include "bench/host/scenario.h"
#include "bench/host/text.h"
#include "bench/validate/check.h"
#include "bench/validate/hostile_values.h"
#include "bench/validate/panel_watch.h"
#include "bench/validate/process_use.h"
#include "bench/validate/record_walk.h"
#include "bench/validate/token_sweep.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

namespace kav::bench {
namespace {

// A library loaded for a running check: refused when a chain is not finite,
// since building an instance copies it whole.
struct LoadedModule {
    // The member initialiser loads the library, so its gauges can be walked in the body; a chain
    // that is not finite throws BenchError here, before the caller has built a panel. The seed is
    // passed again at each load, so repeated loads within one check are given the same one.
    explicit LoadedModule(const CheckSettings& settings) : library(settings.module) {
        require_finite_chains(library.gauges());
        seed_module_random(settings.seed);
    }
    // The checks declare their LoadedModule ahead of the panels built from it. Locals are
    // destroyed in reverse order, so a panel goes before its library does; keep that order when
    // adding a check.
    ModuleLibrary library;
};

// Every hostile value of either kind is set on every token once in this many
// settings of them all.
std::size_t widest_hostile_list() {
    // The longer list decides, so that none of its values is left out; the shorter one comes round
    // again.
    return std::max(hostile_numbers().size(), hostile_integers().size());
}

// One index serves tokens of both kinds, so it can run past the end of the shorter list. The text
// set_hostile returns is dropped, since every_token_text describes the setting as a whole.
void set_every_token(TokenStore& store, const std::set<uint32_t>& tokens, std::size_t index) {
    for (uint32_t token : tokens) {
        set_hostile(store, token, index);
    }
}

// Each list wraps at its own length. With 5 numbers and 3 integers, index 4 names number 4 and
// integer 1 (4 % 3).
std::string every_token_text(std::size_t index) {
    return "every token at " +
           describe_number(hostile_numbers()[index % hostile_numbers().size()]) + " (integers " +
           hex(hostile_integers()[index % hostile_integers().size()]) + ")";
}

// The tokens as they were, for putting one or all back.
class TokenBaseline {
  public:
    // Keeps its own map of the values, so what is set on the store later does not reach it. Take
    // the baseline before the first test value is set, or that value becomes what restore puts
    // back.
    explicit TokenBaseline(const TokenStore& tokens) : values_(tokens.values()) {}

    // A token that had no value when the baseline was taken is set to a default VarValue, not
    // removed. The token's kind picks the setter, because a VarValue carries both an integer and a
    // number.
    void restore(TokenStore& tokens, uint32_t token) const {
        auto found = values_.find(token);
        const VarValue value = found != values_.end() ? found->second : VarValue{};
        if (TokenStore::is_integer_token(token)) {
            tokens.set_integer(token, value.integer);
        } else {
            tokens.set(token, value.number);
        }
    }

  private:
    std::map<uint32_t, VarValue> values_;
};

// What the mouse did, for the figures.
struct MouseCounts {
    uint64_t presses = 0;
    uint64_t hold_ticks = 0;
    uint64_t clicks = 0;
    uint64_t updates = 0;
};

// Clicks every target, then updates once and inspects.
void click_all(Panel& panel, const std::vector<PressTarget>& targets, ResultWatch& watch,
               MouseCounts& counts, const std::function<std::string()>& when) {
    // All clicks land before the one update, so a fault found afterwards belongs to the set of
    // clicks and not to a single rectangle.
    for (const PressTarget& target : targets) {
        panel.click(target.gauge, target.point);
    }
    counts.clicks += targets.size();
    panel.update();
    ++counts.updates;
    // The label goes in as a function, so its text is put together only when inspect asks for it.
    // It refers to locals of this call and must not be kept beyond it.
    watch.inspect(panel, [&] { return "clicking every rectangle with " + when(); });
    panel.clear_events();
}

std::string tokens_figure(const std::set<uint32_t>& tokens) {
    std::size_t integers = 0;
    for (uint32_t token : tokens) {
        integers += TokenStore::is_integer_token(token) ? 1 : 0;
    }
    return counted(tokens.size(), "token") + " read (" + std::to_string(integers) +
           " of them integers)";
}

std::string watch_figure(const ResultWatch& watch) {
    std::string figure = counted(watch.texts_checked(), "text") + " and " +
                         counted(watch.icons_checked(), "icon image") + " checked";
    if (watch.icons_outside_run() > 0) {
        figure += " (" + grouped(watch.icons_outside_run()) + " outside their run, for the host " +
                  "to hold)";
    }
    return figure + ", " + counted(watch.non_finite_values(), "value") +
           " not finite passed to the host";
}

// One run of every gauge from the cruise state, a rectangle clicked before
// each update, in turn: after each update, a digest of each instance's
// results and one of the events sent.
struct FieldRun {
    // Each inner list holds one digest per instance, in the order of `names`, and then one for the
    // events, so it is one longer than `names`. check_host_fields tells the events by that extra
    // place.
    std::vector<std::vector<uint64_t>> digests; // per update
    std::vector<std::string> names;             // per instance
    uint64_t clicks = 0;
    uint64_t fields_written = 0;
};

// Everything but `host_fields` is the same from call to call: the load, the cruise state, the
// order of clicks and the number of updates. Anything added here that varies between calls would
// show up in check_host_fields as a difference caused by the host's writes.
FieldRun run_with_host_fields(const CheckSettings& settings, HostFields host_fields,
                              CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    Panel panel(module.library, nullptr, host_fields);
    add_every_gauge(panel, module.library);
    start_cruise(panel);
    const std::vector<PressTarget> targets = press_targets(panel);
    ResultWatch watch(report, Inputs::plausible);
    FieldRun run;
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        run.names.push_back("instance " + std::to_string(index) + " (" + panel.gauge(index).name() +
                            ")");
    }
    for (int update = 0; update < counts.written_updates; ++update) {
        if (!targets.empty()) {
            // Takes the rectangles in rotation: with 5 of them, updates 0 to 6 click 0, 1, 2, 3,
            // 4, 0, 1.
            const PressTarget& target = targets[static_cast<std::size_t>(update) % targets.size()];
            panel.click(target.gauge, target.point);
            ++run.clicks;
        }
        panel.update();
        watch.inspect(panel, [update] { return "update " + std::to_string(update + 1); });
        std::vector<uint64_t>& digests = run.digests.emplace_back();
        for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
            // A fresh watch for each instance and update keeps the digest to that one instance at
            // that one moment, so a difference can be pinned to both. Folding into the shared
            // `watch` would mix them.
            ResultWatch instance(report, Inputs::plausible);
            instance.fold(panel.gauge(index));
            digests.push_back(instance.digest());
        }
        ResultWatch events(report, Inputs::plausible);
        events.fold_events(panel);
        digests.push_back(events.digest());
        // Cleared only after the events are folded, so the next update's digest covers its own
        // click and update alone.
        panel.clear_events();
    }
    // Read after the last update, when the panel's count covers the whole run.
    run.fields_written = panel.host_fields_written();
    return run;
}

// "12.3 us", "5.04 ms".
std::string microseconds_text(std::chrono::nanoseconds time) {
    // 12,345 ns is 12.345 microseconds and prints as "12.3 us"; 5,040,000 ns is 5040 and prints as
    // "5.04 ms". Exactly 1000 takes the second branch, so check_timing's budget reads "1 ms".
    const double microseconds = std::chrono::duration<double, std::micro>(time).count();
    char text[32];
    if (microseconds < 1000) {
        std::snprintf(text, sizeof text, "%.3g us", microseconds);
    } else {
        std::snprintf(text, sizeof text, "%.3g ms", microseconds / 1000);
    }
    return text;
}

} // namespace

void check_host_fields(const CheckSettings& settings, CheckReport& report) {
    // Each run loads the library afresh, so that both start from its state as
    // declared.
    const FieldRun untouched = run_with_host_fields(settings, HostFields::untouched, report);
    const FieldRun written = run_with_host_fields(settings, HostFields::written, report);
    // Both runs use the same settings and gauges, so their lists have the same shape, and the
    // first run's sizes can index the second's.
    for (std::size_t update = 0; update < untouched.digests.size(); ++update) {
        const std::vector<uint64_t>& before = untouched.digests[update];
        const std::vector<uint64_t>& after = written.digests[update];
        for (std::size_t index = 0; index < before.size(); ++index) {
            if (before[index] != after[index]) {
                // An index past the names is the events' digest: with 3 instances, places 0 to 2
                // are theirs and place 3 is the events.
                report.fault((index < untouched.names.size() ? untouched.names[index] + " shows"
                                                             : std::string("the events sent are")) +
                             " other results after update " + std::to_string(update + 1) +
                             " when the host writes its working fields");
            }
        }
        if (!report.passed()) {
            break; // the first update that differs says it; the rest follow from it
        }
    }
    report.figure(counted(untouched.digests.size(), "update") + " of " +
                  counted(untouched.names.size(), "instance") + " from the cruise state, " +
                  counted(untouched.clicks, "click") + ", run twice");
    report.figure(counted(written.fields_written, "host working field") +
                  " written in the second run, before every update and lookup");
    report.figure(report.passed() ? "the same results and events in both" : "results differ");
}

void check_nominal(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    Panel panel(module.library);
    add_every_gauge(panel, module.library);
    start_cruise(panel);
    ResultWatch watch(report, Inputs::plausible);
    uint64_t events = 0;
    for (int update = 1; update <= counts.nominal_updates; ++update) {
        panel.update();
        watch.inspect(panel, [update] { return "update " + std::to_string(update); });
        // Every update is folded into the one watch, so the digest stands for the whole run and
        // not just its last state. A different number of updates therefore gives a digest that
        // cannot be compared with this one.
        watch.fold(panel);
        // Counted before the clearing below, which would otherwise lose them; each update adds
        // only its own events.
        events += panel.events().size();
        panel.clear_events();
    }
    report.figure(counted(static_cast<uint64_t>(counts.nominal_updates), "update") + " of " +
                  counted(panel.gauge_count(), "instance") + " from the cruise state");
    report.figure(counted(events, "event") + " sent");
    report.figure(watch_figure(watch));
    report.figure("results digest " + watch.digest_text());
    // The digest is both printed as a figure and set as the report's fingerprint, so a change in
    // what is folded, or in which order, changes the fingerprint for an unchanged module.
    report.set_fingerprint(watch.digest_text());
}

// Runs four stages on one panel: each token alone, every token at once, seeded mixtures, then
// service calls with the tokens put back. The panel is not rebuilt between them, so whatever the
// gauges keep from one trial is there in the next.
void check_hostile(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    Panel panel(module.library);
    add_every_gauge(panel, module.library);
    const std::set<uint32_t> tokens = tokens_read(panel);
    const TokenBaseline baseline(panel.tokens());
    const std::vector<PressTarget> targets = press_targets(panel);
    ResultWatch watch(report, Inputs::hostile);
    MouseCounts mouse;
    uint64_t trials = 0;
    // One trial is three updates: two counted here and a third that click_all makes and counts
    // itself. The results are inspected both before and after the clicks.
    auto trial = [&](const std::function<std::string()>& when) {
        panel.update(2);
        mouse.updates += 2;
        watch.inspect(panel, when);
        click_all(panel, targets, watch, mouse, when);
        ++trials;
    };

    for (uint32_t token : tokens) {
        for (std::size_t index = 0; index < hostile_count(token); ++index) {
            const std::string setting = set_hostile(panel.tokens(), token, index);
            trial([&] { return "token " + setting; });
            // Put back before the next value, so that in this stage only one token at a time is
            // away from its baseline and the label names the one at work.
            baseline.restore(panel.tokens(), token);
        }
    }
    // Remembered so that the figures can split the total: with 40 trials here, 12 on every token
    // and 100 mixtures, 152 - 40 - 100 gives back the 12.
    const uint64_t single = trials;
    // Needs no restoring between settings, since each overwrites every token. The last setting
    // stays in force until the mixtures set or restore each token.
    for (std::size_t index = 0; index < widest_hostile_list(); ++index) {
        set_every_token(panel.tokens(), tokens, index);
        trial([&] { return every_token_text(index); });
    }
    // The standard fixes this generator's sequence, and plain remainders are used on it rather
    // than the library's distributions, whose results differ between implementations. The same
    // seed thus gives the same mixtures everywhere.
    std::mt19937_64 random(settings.seed);
    for (int mixture = 0; mixture < counts.hostile_combinations; ++mixture) {
        std::string chosen;
        for (uint32_t token : tokens) {
            // A token is chosen about half the time and otherwise restored, since an earlier
            // mixture may have left it hostile; each mixture follows from its own draws alone. A
            // chosen token takes a second draw for its value, so adding or removing a token shifts
            // all the draws after it.
            if (random() % 2 == 0) {
                chosen += (chosen.empty() ? "tokens " : ", ") +
                          set_hostile(panel.tokens(), token, random() % hostile_count(token));
            } else {
                baseline.restore(panel.tokens(), token);
            }
        }
        trial([&] { return chosen; });
    }
    // The last mixture is still in place here; without this the service calls would run on
    // whichever tokens it happened to choose.
    for (uint32_t token : tokens) {
        baseline.restore(panel.tokens(), token);
    }
    // Service ids and extra values a host might send.
    const int32_t service_ids[] = {0, 1,  2,  3,  4,    5,    6,  7,         8,
                                   9, 10, 11, 12, 0x7F, 0xFF, -1, INT32_MIN, INT32_MAX};
    const uint32_t extras[] = {0, 1, 0x80000000, 0xFFFFFFFF};
    uint64_t services = 0;
    // The level itself is the number of rounds. One round is 18 ids with 4 extra values each, 72
    // calls, so level 2 makes 144, each followed by its own update and inspection.
    for (int round = 0; round < settings.level; ++round) {
        for (int32_t id : service_ids) {
            for (uint32_t extra : extras) {
                panel.service(id, extra);
                ++services;
                panel.update();
                ++mouse.updates;
                watch.inspect(
                    panel, [&] { return "service " + std::to_string(id) + " with " + hex(extra); });
                panel.clear_events();
            }
        }
    }
    report.figure(tokens_figure(tokens));
    report.figure(counted(single, "single-token permutation") + ", " +
                  grouped(trials - single - static_cast<uint64_t>(counts.hostile_combinations)) +
                  " on every token at once, " +
                  counted(static_cast<uint64_t>(counts.hostile_combinations), "seeded mixture"));
    report.figure(counted(services, "service call"));
    report.figure(counted(mouse.updates, "update") + ", " + counted(mouse.clicks, "click"));
    report.figure(watch_figure(watch));
}

void check_texts(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    std::vector<std::size_t> sizes;
    for (int size = 1; size <= counts.text_sizes; ++size) {
        sizes.push_back(static_cast<std::size_t>(size));
    }
    // Adds the full buffer size unless the range already ends there, so it is not run twice.
    // back() needs a size in the list, so text_sizes must be at least 1.
    if (sizes.back() != GaugeInstance::text_buffer_size) {
        sizes.push_back(GaugeInstance::text_buffer_size);
    }
    ResultWatch watch(report, Inputs::hostile);
    MouseCounts mouse;
    std::size_t strings = 0;
    std::set<uint32_t> tokens;
    for (std::size_t size : sizes) {
        // The buffer size is given as the gauges are added, so each size gets a new panel. The
        // library stays loaded throughout.
        Panel panel(module.library);
        add_every_gauge(panel, module.library, size);
        // The first panel goes through tokens_read where later ones go through start_cruise. Its
        // tokens and its count of strings serve for all sizes, because every panel holds the same
        // gauges.
        if (tokens.empty()) {
            tokens = tokens_read(panel);
            for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
                for (const ElementResult& result : panel.gauge(index).results()) {
                    strings += result.kind == ElementKind::string ? 1 : 0;
                }
            }
        } else {
            start_cruise(panel);
        }
        const std::vector<PressTarget> targets = press_targets(panel);
        auto when = [&](const std::string& state) {
            // `state` is captured by value because the returned function outlives the parameter,
            // often a temporary made from a literal. `size` lasts for the whole pass of the loop
            // and can be referred to.
            return [&, state] { return "buffers of " + std::to_string(size) + " bytes, " + state; };
        };
        panel.update(2);
        watch.inspect(panel, when("the cruise state"));
        click_all(panel, targets, watch, mouse, when("the cruise state"));
        for (std::size_t index = 0; index < widest_hostile_list(); ++index) {
            set_every_token(panel.tokens(), tokens, index);
            panel.update();
            const std::string state = every_token_text(index);
            // Inspected before the clicks as well as after them, so a text spoilt by the values
            // alone is reported apart from one that needed a click.
            watch.inspect(panel, when(state));
            click_all(panel, targets, watch, mouse, when(state));
        }
    }
    report.figure("text buffers of 1 to " + std::to_string(counts.text_sizes) +
                  (counts.text_sizes < 256 ? " and 256" : "") + " bytes");
    report.figure(counted(strings, "string") + ", in the cruise state and every token " +
                  "hostile, with every rectangle clicked");
    report.figure(watch_figure(watch));
}

void check_mouse(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    Panel panel(module.library);
    add_every_gauge(panel, module.library);
    start_cruise(panel);
    panel.update(2);
    ResultWatch watch(report, Inputs::plausible);
    MouseCounts mouse;
    const std::vector<PressTarget> targets = press_targets(panel);
    std::size_t repeating = 0;
    for (const PressTarget& target : targets) {
        // `action` is a parameter and gone once `when` returns, so it is copied into the label;
        // `target` lives through the loop's pass and is taken by reference.
        auto when = [&](const char* action) {
            return [&, action] {
                return std::string(action) + " rectangle " + std::to_string(target.rectangle) +
                       " at " + std::to_string(target.point.x) + "," +
                       std::to_string(target.point.y);
            };
        };
        // Press, hold and release each get an update and an inspection of their own, so a fault
        // names the stage it appeared in. The three updates are added to the count together at the
        // end.
        panel.press(target.gauge, target.point);
        ++mouse.presses;
        panel.update();
        watch.inspect(panel, when("pressing"));
        panel.hold(counts.hold_ticks);
        // Every rectangle is held, but only those that repeat add to the tick count, so the figure
        // is smaller than the number of ticks passed to hold.
        if (target.repeats) {
            ++repeating;
            mouse.hold_ticks += static_cast<uint64_t>(counts.hold_ticks);
        }
        panel.update();
        watch.inspect(panel, when("holding"));
        panel.release();
        panel.update();
        watch.inspect(panel, when("releasing"));
        mouse.updates += 3;
        panel.clear_events();
    }
    std::mt19937_64 random(settings.seed);
    for (int action = 0; action < counts.random_clicks; ++action) {
        // The remainders need at least one gauge on the panel and a width and height above zero. A
        // width of 200 gives x from 0 to 199. Points are drawn over the whole gauge, so some may
        // miss every rectangle.
        const std::size_t gauge = random() % panel.gauge_count();
        const Size size = panel.gauge(gauge).size();
        // Braces evaluate their items left to right, so x is always drawn before y and a seed
        // leads to the same points with any compiler. Arguments of an ordinary call would give no
        // such order.
        const Point point{static_cast<int32_t>(random() % static_cast<uint64_t>(size.width)),
                          static_cast<int32_t>(random() % static_cast<uint64_t>(size.height))};
        // About one action in four is a press held for 1 to 20 ticks, the rest are clicks.
        if (random() % 4 == 0) {
            const int ticks = static_cast<int>(random() % 20) + 1;
            panel.press(gauge, point);
            panel.hold(ticks);
            panel.release();
            ++mouse.presses;
            mouse.hold_ticks += static_cast<uint64_t>(ticks);
        } else {
            panel.click(gauge, point);
            ++mouse.clicks;
        }
        // Updates follow only about half the actions, so several can pile up between two updates.
        // The label names the last of them, which need not be the one that caused a fault.
        if (random() % 2 == 0) {
            panel.update();
            ++mouse.updates;
            watch.inspect(panel, [&] {
                return "random action " + std::to_string(action) + " at " +
                       std::to_string(point.x) + "," + std::to_string(point.y) + " of instance " +
                       std::to_string(gauge);
            });
        }
        panel.clear_events();
    }
    report.figure(counted(targets.size(), "rectangle") + " pressed and released, " +
                  counted(repeating, "repeating one") + " held " +
                  counted(static_cast<uint64_t>(counts.hold_ticks), "tick") + " each");
    report.figure(counted(static_cast<uint64_t>(counts.random_clicks), "seeded random action"));
    report.figure(counted(mouse.presses, "press", "presses") + ", " +
                  counted(mouse.hold_ticks, "hold tick") + ", " + counted(mouse.clicks, "click") +
                  ", " + counted(mouse.updates, "update"));
    report.figure(watch_figure(watch));
}

void check_instances(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    ResultWatch watch(report, Inputs::plausible);
    uint64_t created = 0;
    std::size_t most = 0;
    for (int round = 0; round < counts.instance_rounds; ++round) {
        Panel panel(module.library);
        // The last argument goes through 1 to 8 and starts over: round 0 passes 1, round 7 passes
        // 8, round 8 passes 1. The counts below come from the panel, not from this number.
        add_every_gauge(panel, module.library, GaugeInstance::text_buffer_size, 1 + round % 8);
        created += panel.gauge_count();
        most = std::max(most, panel.gauge_count());
        start_cruise(panel);
        // The panel is destroyed at the end of each round while the library stays loaded, so later
        // rounds create their instances after earlier ones have been torn down in the same module.
        panel.update(Panel::updates_per_second);
        watch.inspect(panel, [&] { return "a second on panel " + std::to_string(round); });
    }
    report.figure(counted(created, "instance") + " created and destroyed on " +
                  counted(static_cast<uint64_t>(counts.instance_rounds), "panel") + ", up to " +
                  std::to_string(most) + " at once");
    report.figure(watch_figure(watch));
}

void check_ranges(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    Panel panel(module.library);
    add_every_gauge(panel, module.library);
    const std::set<uint32_t> tokens = tokens_read(panel);
    const TokenBaseline baseline(panel.tokens());
    ResultWatch watch(report, Inputs::plausible);
    uint64_t swept = 0;
    uint64_t values = 0;
    std::vector<std::string> unknown;
    for (uint32_t token : tokens) {
        const TokenInfo* info = find_token(token);
        // A token without a known range is no fault: it is left out of the sweep and listed in the
        // figures.
        if (info == nullptr) {
            unknown.push_back(std::to_string(token));
            continue;
        }
        ++swept;
        for (const SweptValue& swept_value : range_sweep(*info, counts.range_steps)) {
            // Only this token moves; the others keep their baseline values, so the label can name
            // one token and one value.
            set_tokens(panel.tokens(), std::array{TokenSetting{token, swept_value.value}});
            panel.update();
            ++values;
            watch.inspect(panel,
                          [&] { return std::string(info->name) + " at " + swept_value.text; });
            panel.clear_events();
        }
        // Without this the next token would be swept with this one still at the last value of its
        // range.
        baseline.restore(panel.tokens(), token);
    }
    report.figure(counted(swept, "token") + " swept through their ranges from the cruise state, " +
                  counted(static_cast<uint64_t>(counts.range_steps), "step") + " each, " +
                  counted(values, "update") + " in all");
    if (!unknown.empty()) {
        std::string listed;
        for (const std::string& token : unknown) {
            listed += (listed.empty() ? "" : ", ") + token;
        }
        report.figure(counted(unknown.size(), "token") + " with no range known (" + listed + ")");
    }
    report.figure(watch_figure(watch));
}

void check_timing(const CheckSettings& settings, CheckReport& report) {
    using Clock = std::chrono::steady_clock;
    // The host draws its whole panel in 1/18 s: a gauge that takes a
    // millisecond of it for one update takes what a dozen others need.
    constexpr auto budget = std::chrono::microseconds(1000);
    const CheckCounts counts = counts_at(settings.level);
    LoadedModule module(settings);
    std::chrono::nanoseconds slowest{0};
    std::string slowest_gauge;
    const std::span<GaugeHeader* const> gauges = module.library.gauges();
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        // Each gauge gets a panel to itself, so the time measured is not shared with other gauges.
        Panel panel(module.library);
        panel.add_gauge(gauges[index]->name);
        start_cruise(panel);
        // Left out of the times, so that work done only at a first update does not count.
        panel.update();
        std::vector<std::chrono::nanoseconds> times;
        for (int update = 0; update < counts.timed_updates; ++update) {
            // A steady clock never goes back, so setting the system's time during the run cannot
            // distort a measurement.
            const Clock::time_point start = Clock::now();
            panel.update();
            times.push_back(Clock::now() - start);
        }
        // The median, which a busy machine's pauses leave alone.
        std::ranges::nth_element(times,
                                 times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2));
        // The middle place holds what it would in sorted order: 110 for 90, 5000, 100, 120 and 110
        // microseconds. An even count takes the upper of the two middle times. At least one timed
        // update is needed, or there is nothing to read.
        const std::chrono::nanoseconds median = times[times.size() / 2];
        const std::string gauge = gauge_label(*gauges[index], index);
        // A median of exactly the budget still passes.
        if (median > budget) {
            report.fault(gauge + ": an update takes " + microseconds_text(median) +
                         " (the median of " + std::to_string(times.size()) + "), past the " +
                         microseconds_text(budget) + " a gauge's update may take");
        }
        // With "or equal" the first gauge is taken even at a median of zero, so the figure has a
        // name to give; among equals the last one stays.
        if (median >= slowest) {
            slowest = median;
            slowest_gauge = gauge;
        }
    }
    report.figure(counted(gauges.size(), "gauge") + " alone, " +
                  counted(static_cast<uint64_t>(counts.timed_updates), "update") +
                  " each timed; the slowest " + slowest_gauge + " at " +
                  microseconds_text(slowest) + " an update (the median), of the " +
                  microseconds_text(budget) + " each may take");
}

// Makes the host's calls first and only then reads the events the panel has listed as misplaced,
// so a call added here must come before that loop to be covered. Results are not inspected in this
// check.
void check_events(const CheckSettings& settings, CheckReport& report) {
    LoadedModule module(settings);
    Panel panel(module.library);
    add_every_gauge(panel, module.library);
    start_cruise(panel);
    panel.update(2);
    const std::vector<PressTarget> targets = press_targets(panel);
    for (const PressTarget& target : targets) {
        panel.click(target.gauge, target.point);
    }
    panel.update(2);
    // The routines a host calls besides creating and updating its gauges.
    for (std::size_t index = 0; index < panel.gauge_count(); ++index) {
        for (uint32_t phase : {0u, 1u}) {
            panel.call_routine(index, ListOperation::generate, phase);
        }
        panel.call_routine(index, ListOperation::draw);
        // Killed last, once the instance has been generated in both phases and drawn; no update
        // follows on this panel.
        panel.call_routine(index, ListOperation::kill);
    }
    for (const MisplacedEvent& misplaced : panel.misplaced_events()) {
        // An empty gauge name means the event is put down to the module as a whole.
        report.fault(
            (misplaced.gauge.empty() ? std::string("the module") : "gauge " + misplaced.gauge) +
            ": its " + event_source_name(misplaced.source) + " sent event " +
            hex(misplaced.event.id) + " (value " + std::to_string(misplaced.event.value) +
            "), where a gauge sends events only from its updates, clicks and service "
            "calls");
    }
    report.figure(counted(panel.gauge_count(), "instance") +
                  " created, opened, updated, every rectangle clicked, generated, drawn and "
                  "killed; " +
                  counted(panel.event_count(), "event") + " sent, " +
                  grouped(panel.misplaced_event_count()) + " from elsewhere");
}

void check_reload(const CheckSettings& settings, CheckReport& report) {
    const CheckCounts counts = counts_at(settings.level);
    // Loads are measured after the first two, once every cache of the
    // process has been filled.
    constexpr int warm_up = 2;
    std::optional<std::string> first_digest;
    int differing = 0; // loads that showed other results than the first
    ProcessUse warm{};
    for (int round = 0; round < counts.reload_rounds; ++round) {
        {
            // These locals live in a block of their own, so the panel is destroyed and the library
            // unloaded before process_use looks at the process. Measuring inside the block would
            // count the loaded module itself.
            LoadedModule module(settings);
            ResultWatch watch(report, Inputs::plausible);
            Panel panel(module.library);
            add_every_gauge(panel, module.library);
            start_cruise(panel);
            panel.update(Panel::updates_per_second);
            const std::vector<PressTarget> targets = press_targets(panel);
            // Clicks every seventh rectangle: with 20 of them, numbers 0, 7 and 14.
            for (std::size_t index = 0; index < targets.size(); index += 7) {
                panel.click(targets[index].gauge, targets[index].point);
            }
            panel.update(2);
            watch.inspect(panel, [round] { return "load " + std::to_string(round + 1); });
            // Folded once, after the last update, so the digest compares the state each load ends
            // in.
            watch.fold(panel);
            if (!first_digest) {
                first_digest = watch.digest_text();
            } else if (watch.digest_text() != *first_digest) {
                ++differing;
            }
        }
        // With 10 rounds, this snapshot follows the unloading of load 2 and `last` that of load
        // 10, so growth is spread over 8 loads. Fewer than 2 rounds would leave `warm` at zeros,
        // and everything in use would look like growth.
        if (round + 1 == warm_up) {
            warm = process_use(settings.module);
        }
    }
    const ProcessUse last = process_use(settings.module);
    const int measured = counts.reload_rounds - warm_up;
    if (differing > 0) {
        report.fault(std::to_string(differing) + " of " + std::to_string(counts.reload_rounds - 1) +
                     " later loads showed other results than the first: the module's state "
                     "outlived its unloading");
    }
    // One more descriptor than before is already a fault; unlike the heap, there is no allowance.
    if (last.descriptors > warm.descriptors) {
        report.fault(std::string("open ") + descriptors_name() + " grew from " +
                     std::to_string(warm.descriptors) + " to " + std::to_string(last.descriptors) +
                     " over " + std::to_string(measured) + " loads");
    }
    // Compared with zero and not with `warm`, since a library that stayed mapped from the first
    // load on would show no growth.
    if (last.module_mappings > 0) {
        report.fault("the library stays mapped after it is unloaded (" +
                     counted(last.module_mappings, "mapping") + " of its file)");
    }
    // Nothing should stay mapped after a load, unless the allocator maps
    // memory as it goes.
    if (!mappings_grow_with_the_heap() && last.mappings > warm.mappings) {
        report.fault("memory mappings grew from " + std::to_string(warm.mappings) + " to " +
                     std::to_string(last.mappings) + " over " + std::to_string(measured) +
                     " loads");
    }
    // A load may leave a little behind in the process's own caches; a module
    // that keeps anything per load grows without end.
    const uint64_t allowed_growth = 64 * 1024;
    // The allowance covers all measured loads together: over 8 loads, 8192 bytes each make 65,536
    // and pass, one byte more each fails. Adding it to the earlier count avoids subtracting
    // unsigned numbers, which would wrap round to a huge growth when the heap has shrunk.
    if (last.heap_bytes > warm.heap_bytes + allowed_growth) {
        report.fault("memory in use grew by " + grouped(last.heap_bytes - warm.heap_bytes) +
                     " bytes over " + std::to_string(measured) + " loads");
    }
    report.figure(counted(static_cast<uint64_t>(counts.reload_rounds), "load") +
                  " and unloads, each a second of every gauge and a few clicks");
    report.figure(std::string(descriptors_name()) + " " + std::to_string(warm.descriptors) +
                  " then " + std::to_string(last.descriptors) + ", mappings " +
                  std::to_string(warm.mappings) + " then " + std::to_string(last.mappings) +
                  ", memory in use " + grouped(warm.heap_bytes) + " then " +
                  grouped(last.heap_bytes) + " bytes");
}

} // namespace kav::bench
