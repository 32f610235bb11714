// Start-up: the session's venue checks and clock reach the venue task's file client (the
// list fetchers reach it through the network service's imports).
#include "gamenet/venue_seam.h"
#include "venue/lifecycle.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"

void venue_install() {
    net_venue_service_install(venue_task_net_service());
}
