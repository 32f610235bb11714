// The field equipment's links to its neighbours (null entries: nothing happens).
#include "field/field_links.h"

namespace {
FieldLinks g_links;
}

void field_set_links(const FieldLinks& links) { g_links = links; }
const FieldLinks& field_links() { return g_links; }
