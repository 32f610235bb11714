// Building and moving card records: new, registered, re-issued and upgraded records,
// the save slot <-> card record copies, web-service registration, the save slot's
// counters and its upload. The card task carries the writes out.
#pragma once
#include "card/card_services.h"
#include <cstddef>
#include <cstdint>

#include "card/cardrec.h"

struct DateRec;

// The three notices a record of an older game version shows.
struct VersionNotices {
    bool renewal = false;
    bool chip = false;
    bool class_point = false;
};

// The save slot's upload to the title server (card first, then the server).
struct SaveUploadState {
    int32_t state = 1;     // 1 idle, 2 sending
    int32_t step = 0;
    uint8_t result = 0;    // 1: the server holds the record
    uint8_t send_backup = 0;
    float timer = 0.0f;
};

namespace cardimpl {
// The 10-character code computed above; false when none is cached for the card in.
bool card_access_code_short(char (&out)[11]);
uint8_t save_slot_mode();
}  // namespace cardimpl
