#include "arms/arms_imports.h"

#include "gamenet/net_session.h"

namespace {

bool no_link_add(uint32_t, uint32_t, int, float, int, int, int, int) { return false; }
int no_links(int, uint32_t, uint32_t) { return 0; }
bool no_link_remove(uint32_t, uint32_t, int) { return false; }
bool no_cutscene() { return false; }
bool objects_visible() { return true; }

ArmsImports g_imports = {no_link_add, no_links, no_link_remove, no_cutscene, objects_visible, net_queue_form};

}  // namespace

ArmsImports& arms_imports() { return g_imports; }
