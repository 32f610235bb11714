/*
 * Keeps one shared import table, changeable through the reference handed out.
 */
#include "arms/arms_imports.h"

#include "gamenet/net_session.h"

namespace {

ArmsImports g_imports = {net_queue_form};

}  // namespace

ArmsImports& arms_imports() { return g_imports; }
