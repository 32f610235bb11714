// The venue task's file service as the network session sees it (gamenet/venue_seam.h):
// requests, pushed announcements and the connection state of the task's file client.
// The task starts and stops its own server and client from the settings, so the
// session's start-up calls have nothing left to do here.
#pragma once

class NetVenueService;

// One adapter for the process; install it with net_venue_service_install.
NetVenueService* venue_task_net_service();
