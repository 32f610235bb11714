#include "field/field_imports.h"

#include "gamenet/net_session.h"

namespace {

bool always_visible() { return true; }

FieldImports g_imports = {always_visible, net_get_sync_time, net_queue_form};

}  // namespace

FieldImports& field_imports() { return g_imports; }
