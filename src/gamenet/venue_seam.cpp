// The venue file service as the network session sees it; null until installed.
#include "gamenet/venue_seam.h"

namespace {
NetVenueService g_null;
NetVenueService* g_service = &g_null;
}  // namespace

NetVenueService& net_venue_service() { return *g_service; }
void net_venue_service_install(NetVenueService* service) { g_service = service ? service : &g_null; }
