// The host's table of panel services: the module calls the host through this
// table and nothing else, in the host's order and with the host's arguments.
// Every call comes on the host's panel thread, one at a time.
#pragma once

#include "model/abi.h"
#include "model/element.h"

#include <cstdint>

namespace kav {

using ElementListOperation = void(KAV_CALLBACK*)(Element* root);
using ElementListOperationWithArgument = void(KAV_CALLBACK*)(Element* root, uint32_t argument);

struct HostServices {
    // Element-list operations: each acts on the whole tree below `root`.
    // Called from the header routines of the gauge that owns `root`.
    ElementListOperation element_list_query{};
    ElementListOperationWithArgument element_list_install{}; // root, resource handle
    ElementListOperation element_list_initialise{};
    ElementListOperation element_list_update{};
    ElementListOperationWithArgument element_list_generate{}; // root, phase
    ElementListOperation element_list_draw{};
    ElementListOperation element_list_kill{};

    // Passes a key event to the simulator; never waited on. Called from mouse
    // callbacks, gauge callbacks and some icon callbacks.
    void(KAV_CALLBACK* send_event)(uint32_t event_id, uint32_t value){};

    // Fills `variable->current` (and `previous`) from the simulator before it
    // returns: a double, or a 32-bit integer for integer tokens.
    void(KAV_CALLBACK* lookup_variable)(ModuleVar* variable){};
};

} // namespace kav
