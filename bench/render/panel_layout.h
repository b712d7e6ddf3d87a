// Panel layouts are the host core's (bench/host/panel_layout.h), so that
// scenarios can click panels in their pixels; the drawing code reaches them
// here too.
#pragma once

#include "bench/host/panel_layout.h"
