#include "arms/arms_imports.h"

#include "gamenet/net_session.h"

namespace {

bool objects_visible() { return true; }

ArmsImports g_imports = {objects_visible, net_queue_form};

}  // namespace

ArmsImports& arms_imports() { return g_imports; }
