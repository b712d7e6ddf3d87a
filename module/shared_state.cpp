/*
 * Both values start live: avionics on, the DME on N1.
 */
#include "module/shared_state.h"

namespace kav {

int32_t avionics_power = 1;
uint32_t dme_mode = dme_modes::n1;

} // namespace kav
