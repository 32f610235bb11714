#include "objective/objective_imports.h"

#include "gamenet/net_session.h"
#include "platform/clock.h"

namespace {

bool always_visible() { return true; }
bool no_cutscene() { return false; }
int32_t machine_clock_ms() { return int32_t(uint32_t(plat_usec() / 1000u)); }

ObjectiveImports g_imports = {always_visible, no_cutscene, machine_clock_ms, net_queue_form};

}  // namespace

ObjectiveImports& objective_imports() { return g_imports; }
