// Start-up: the session's venue checks and clock reach the venue task's file client (the
// list fetchers reach it through the network service's imports).
#include "base/imports_rows.h"
#include "gamenet/venue_seam.h"
#include "venue/lifecycle.h"
#include "venue/venue_imports.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"

void venue_install() {
    net_venue_service_install(venue_task_net_service());
}

// The title-server calls start as the session's own: nothing to install, each is checked.
void venue_imports_check(ImportsRows& r) { r.table_of_defaults("venue", venue_imports(), venue_imports_defaults()); }
