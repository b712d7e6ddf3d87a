// The host's table of panel services: the module calls the host through this
// table and nothing else. Every operation takes the table itself first, so a
// host can reach its own state from `host_data` without globals.
#pragma once

#include "model/element.h"

#include <cstdint>

namespace kav {

struct HostServices {
    void* host_data{}; // the host's; the module never reads it

    // Element-list operations: each acts on the whole tree below `root`.
    // Called from the header routines of the gauge that owns `root`.
    void (*element_list_query)(const HostServices* self, Element* root);
    void (*element_list_install)(const HostServices* self, Element* root,
                                 uint32_t resource_handle){};
    void (*element_list_initialise)(const HostServices* self, Element* root);
    void (*element_list_update)(const HostServices* self, Element* root);
    void (*element_list_generate)(const HostServices* self, Element* root, uint32_t phase);
    void (*element_list_draw)(const HostServices* self, Element* root);
    void (*element_list_kill)(const HostServices* self, Element* root);

    // Passes a key event to the simulator; never waited on. Called from mouse
    // callbacks, gauge callbacks and some icon callbacks.
    void (*send_event)(const HostServices* self, uint32_t event_id, uint32_t value);

    // Fills `variable->current` (and `previous`) from the simulator before it
    // returns: a double, or a 32-bit integer for integer tokens.
    void (*lookup_variable)(const HostServices* self, ModuleVar* variable);
};

} // namespace kav
