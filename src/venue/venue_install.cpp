// Start-up: the title-server client's list fetchers and the session's venue checks and clock
// reach the venue task's file client.
#include "gamenet/venue_seam.h"
#include "netservice/venuelink.h"
#include "venue/lifecycle.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"

void venue_install() {
    venue_link_install(venue_task_link());
    net_venue_service_install(venue_task_net_service());
}
