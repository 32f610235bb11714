// Card write order over the controller's play job.
#include "netservice/card_upload.h"

#include "base/bytes.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "netservice/nupl_commands.h"

namespace {

enum Last { kNone, kEnd, kUnlock };
Last g_last = kNone;

// The record's access number (the header both records share); 0 sends no code.
uint32_t access_number(const uint8_t* rec) { return bytes::get_u32le(rec + NUPL_CARD_ACCESS_OFS); }

}  // namespace

bool card_upload_send_save(const uint8_t* rec, size_t size, uint32_t, uint32_t) {
    // Never over another play job's answer that is still out.
    if (!rec || size != NUCT_SAVE_BYTES || nuct_play_waiting()) return false;
    if (nuct_play_end_with_record(1, rec, access_number(rec)) != 0) return false;
    g_last = kEnd;
    return true;
}

bool card_upload_send_unlock(const uint8_t* rec, size_t size, uint32_t) {
    if (!rec || size < NUPL_CARD_LOAD_TIME_OFS + 8 || nuct_play_waiting()) return false;
    if (nuct_play_unlock(rec, access_number(rec)) != 0) return false;
    g_last = kUnlock;
    return true;
}

int card_upload_poll() {
    if (nuct_play_waiting()) return NUPL_PENDING;
    const bool ok = g_last == kEnd ? nuct_get_end_result(nullptr) : g_last == kUnlock ? nuct_unlock_done() : false;
    return ok ? 0 : NUPL_ERROR;
}

