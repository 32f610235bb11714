// The customise links table (see cstm_links.h).
#include "customize/cstm_links.h"

namespace {
CstmLinks g_links;
}

void cstm_set_links(const CstmLinks& links) { g_links = links; }
const CstmLinks& cstm_links() { return g_links; }
