// Update services: the game drives the platform's local update processes (the
// download fetcher, the deliverer and the catcher) through kulib's clients with
// small polled state machines, checks the install status and the
// application-data area at start-up, and raises a quit request when an update
// is ready. The game itself moves no file and applies or runs nothing that was
// downloaded. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "kulib/procs.h"

struct FetcherRecord {
    uint8_t enabled, idle, release_ready, pending;
    int32_t last_error, error_copy, error_count, idle_counter, state, next_state;
    uint8_t fresh_start;
    int32_t resume_answer, release_answer;
    KuFetcherAuth auth;
    uint8_t status[kKuFetcherStatusSize];
    uint8_t status_copy[kKuFetcherStatusSize];
    uint8_t status_valid;
    int32_t status_answer;
    uint8_t ready_to_deliver;
    uint8_t download_allowed;
    int64_t long_counter;
};

struct DelivererRecord {
    uint8_t enabled, pending;
    int32_t last_error;
    int32_t state;
};

struct CatcherRecord {
    uint8_t enabled, update_available, pending, last_was_error;
    int32_t state, next_state, countdown;
    uint8_t update[kKuCatcherRecordSize];
};

struct InstallRecord {
    int32_t state;
    uint8_t pending;
    int32_t last_error;
    int32_t app_status;
    bool wide_slot;                          // application status bits 0x4 or 0x8
    uint8_t slot[2][kKuSlotRecordSize];      // first slot, patch slot
    int32_t appdata_state;
    int32_t format_state;
    uint8_t game_id[4];
};

struct UpdateServices {
    bool started;        // the first step has run
    bool server;
    FetcherRecord fetcher;
    DelivererRecord deliverer;
    CatcherRecord catcher;
    InstallRecord install;
    int32_t switch_state;
    int32_t switch_request;
};
extern UpdateServices update_services;

void update_services_reset();
void update_services_startup();
bool update_services_step();
int update_services_shutdown();
bool fetcher_status_copy(uint8_t out[kKuFetcherStatusSize]);
bool update_request_switch(int value);
bool update_switch_active();
// The download status page (debug flag 17, a server cabinet's fetcher): its text, empty
// when not shown, and the page drawn through the text printer.
std::string fetcher_info_text();
void fetcher_info_page();
// The two quit requests the frame core reads: a downloaded release or a caught
// update is ready.
bool update_quit_requested();

// One step of each machine (tests drive them alone).
bool install_step();          // true once the install machine reached state 7
bool appdata_step();          // true while it continues
void appdata_clean(const char* host_folder);   // the area clean-up below a host folder
// Tests: the start-up bounds (0 restores 5 s and 10 s).
void update_services_test_set_waits(int install_ms, int appdata_ms);
