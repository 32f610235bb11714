// The venue's imports: the title-server session calls the venue server's fetch jobs and the
// sync jobs' delivery report use (the session's nupl_* calls, and its server time as UTC
// seconds), and the wall clock of the sync jobs' release times. The title server and the clock
// are outside world that tests replace; every default is the
// real call, so start-up has nothing to install (venue_install.cpp checks them). Tests
// replace entries (tests/support/scoped_imports.h).
#pragma once
#include <cstdint>
#include <string>

#include "netservice/nupl_commands.h"

struct VenueImports {
    bool (*is_online)();
    int (*get_status)();
    const int64_t* (*update_stamps)();
    const uint16_t* (*download_window)();
    void (*db_window)(uint8_t out[4]);
    const char* (*place_id)();
    int64_t (*now)();
    int (*local_uid)();
    int (*send_rank)(const uint32_t* mask);
    int (*recv_rank)(NuplRankBlock* out);
    int (*send_ngword)();
    int (*recv_ngword)(std::string* out);
    int (*send_places)();
    int (*recv_places)(NuplPlaces* out);
    int (*send_nickname)();
    int (*recv_nickname)(NuplNicknames* out);
    int (*send_imginfo)();
    int (*recv_imginfo)(NuplImageInfo* out);
    int (*send_image)(const NuplImageRequest& req);
    int (*recv_image)(NuplImageData* out);
    int (*send_delivinst)();
    int (*recv_delivinst)(DelivInstResult* out);
    int (*send_delivreport)(const NuplDelivReport& report);
    // Calendar seconds (UTC) the sync jobs compare release times with: the wall clock.
    int64_t (*sync_clock)();
    // A step of a release switch is done (the log's trace of it); the switch tests stop the
    // program there to recover from each step.
    void (*switch_step)(int step);
};
VenueImports& venue_imports();
const VenueImports& venue_imports_defaults();

// Start-up: the check of each entry (venue_install.cpp).
class ImportsRows;
void venue_imports_check(ImportsRows& rows);
