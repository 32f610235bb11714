/*
 * Holds the one mutable import table, preset to the network's functions.
 */
#include "field/field_imports.h"

#include "gamenet/net_session.h"

namespace {

FieldImports g_imports = {net_get_sync_time, net_queue_form};

}  // namespace

FieldImports& field_imports() { return g_imports; }
