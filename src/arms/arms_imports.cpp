#include "arms/arms_imports.h"

#include "gamenet/net_session.h"

namespace {

bool no_cutscene() { return false; }
bool objects_visible() { return true; }

ArmsImports g_imports = {no_cutscene, objects_visible, net_queue_form};

}  // namespace

ArmsImports& arms_imports() { return g_imports; }
