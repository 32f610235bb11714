// Two per-frame members of the network session: the start-up check sequence (five
// stages: local network, network-service authentication, title server, matching
// server, venue file service; one result each for the start-up check screen, failed
// stages retried every 15 s) and the venue clock, a microsecond clock the cabinets of
// a venue share through the venue file service so that they act at the same moment.
// Times are frames at 60 Hz unless a name says µs. The venue file service is the venue
// task's (venue/venue_service.h); the servers outside and the clock are the session's
// imports. Main thread only.
#pragma once
#include <cstdint>

// Results of a check.
enum : int { CHECK_NOT_RUN = 0, CHECK_RUNNING = 1, CHECK_PASSED = 2, CHECK_FAILED = 3 };

// Failure flags of the sequence (the venue sub-sequence's are ORed in).
enum : uint32_t {
    CHECK_FLAG_LAN_TIMEOUT = 0x1,
    CHECK_FLAG_EXTRA_SERVER = 0x02,
    CHECK_FLAG_VENUE_FAILED = 0x10,
    CHECK_FLAG_VENUE_SEARCHING = 0x20,
    CHECK_FLAG_VENUE_REJECTED = 0x40,
    CHECK_FLAG_DISABLED = 0x200,
    CHECK_FLAG_LAN_DOWN = 0x400,
};

// ---- start-up checks ----
void net_startup_checks_setup();      // when the network is started
void net_startup_checks_release();
void net_startup_checks_step();
// A stage 0..4, or the whole sequence for a negative stage; 3 before set-up.
int startup_check_result(int stage);
uint32_t startup_check_flags();
int startup_check_state();
int venue_sync_result();              // the venue sub-sequence's result
int venue_sub_state();
int venue_role();                     // 0 satellite, 1 venue server, 2 live
void net_restart_venue_check();       // the test menu's re-test

// ---- venue clock ----
void net_venue_clock_setup();         // construction, and again when the network starts
void net_venue_clock_release();       // releases outstanding requests
void net_venue_clock_step();
bool net_venue_sync_announce();
bool net_arm_venue_clock_check();
bool net_venue_sync_pending();
bool venue_clock_active();
uint32_t venue_clock_time();          // µs
// One time answer: the server's clock `server` read half-way between `sent` and `now`
// (our µs). Within a frame's time of `venue` the estimate is taken (accepted); more than
// five frames off it is taken too (a jump); in between the clock moves half the way.
uint32_t venue_clock_correct(uint32_t venue, uint32_t sent, uint32_t server, uint32_t now, bool* accepted);
