/*
 * Goes through a gauge's element tree with a stack of its own rather than by recursion, so a deep
 * tree cannot exhaust the call stack. A repeated element, too many elements or an unended child
 * list stops the walk with a fault text, and the elements reached so far are still handed back.
 * require_finite_chains runs the same walk over a table of gauges and turns the first fault into
 * an exception.
 */
#include "bench/validate/record_walk.h"

#include "bench/host/error.h"

#include <algorithm>
#include <set>

namespace kav::bench {

std::string gauge_label(const GaugeHeader& header, std::size_t table_index) {
    return "gauge " + std::to_string(table_index + 1) + " (" + header.name + ")";
}

ChainWalk walk_chain(const GaugeHeader& header) {
    ChainWalk walk;
    if (header.elements == nullptr || header.elements[0] == nullptr) {
        walk.fault = "it declares no root element";
        return walk;
    }
    std::set<const Element*> seen;
    // Elements still to visit, the next on top: pre-order, children in order.
    std::vector<const Element*> pending{header.elements[0]};
    while (!pending.empty()) {
        const Element* element = pending.back();
        pending.pop_back();
        // Stops at a second arrival by any route, a cycle or a child shared by two parents; the
        // number given is the element's place at its first visit.
        if (!seen.insert(element).second) {
            walk.fault =
                "its element chain comes back to an element it has passed (element " +
                std::to_string(std::ranges::find(walk.elements, element) - walk.elements.begin()) +
                ")";
            return walk;
        }
        // Tested before the element is added, so 4096 elements pass and one more faults.
        if (walk.elements.size() == longest_chain) {
            walk.fault =
                "its element chain runs past " + std::to_string(longest_chain) + " elements";
            return walk;
        }
        walk.elements.push_back(element);
        if (element->children == nullptr) {
            continue;
        }
        std::size_t count = 0;
        // Reads entries 0 to 255 at most: 255 children and a null pass, a 256th child faults.
        while (element->children[count] != nullptr) {
            if (++count == longest_child_list) {
                walk.fault = "element " + std::to_string(walk.elements.size() - 1) +
                             " has a child list without its null end within " +
                             std::to_string(longest_child_list) + " entries";
                return walk;
            }
        }
        // Pushed last to first, so that children A, B, C come off the stack as A, B, C.
        for (std::size_t child = count; child-- > 0;) {
            pending.push_back(element->children[child]);
        }
    }
    return walk;
}

void require_finite_chains(std::span<GaugeHeader* const> gauges) {
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        ChainWalk walk = walk_chain(*gauges[index]);
        if (!walk.fault.empty()) {
            throw BenchError("not run: " + gauge_label(*gauges[index], index) + ": " + walk.fault);
        }
    }
}

} // namespace kav::bench
