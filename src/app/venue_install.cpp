// Start-up: the venue's imports start as the title-server session's own calls, so there
// is nothing to install; each entry is checked.
#include "base/imports_rows.h"
#include "venue/venue_imports.h"

void venue_imports_check(ImportsRows& r) { r.table_of_defaults("venue", venue_imports(), venue_imports_defaults()); }
