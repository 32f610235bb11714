// Card-first write order with an SRAM pending record.
#include "card/savesync.h"

#include <cstring>

#include "base/bytes.h"
#include "base/crc32.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_imports.h"
#include "card/cardbackup.h"
#include "card/cardrec.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "kulib/kulib.h"
#include "platform/clock.h"
#include "platform/window.h"

using namespace bytes;

namespace {

// Pending image: CRC-32 of the rest, state, card id, write count, save record.
constexpr size_t kHead = 16;
constexpr size_t kSize = kHead + SAVE_RECORD_SIZE;

struct Pending {
    SaveSyncState state = SaveSyncState::Idle;
    uint32_t card_id = 0;
    uint32_t write_count = 0;
    PlayerSaveRecord rec;
};

// A resend waits its frames; in an unpaced run (frames faster than real time) also their time
// on the wall clock, so a server answering in its own time sees no more requests than from a
// cabinet at 60 frames a second.
struct Resend {
    int frames = 0;
    uint64_t not_before_us = 0;
    void arm() {
        frames = SAVE_RESEND_FRAMES;
        int64_t s = 0;
        int32_t us = 0;
        not_before_us = plat_unpaced_frame_time(&s, &us) ? plat_usec() + uint64_t(SAVE_RESEND_FRAMES) * 1000000u / 60u : 0;
    }
    void clear() { *this = Resend(); }
    // One frame of the wait; true while it lasts.
    bool waiting() {
        if (frames > 0) {
            --frames;
            return true;
        }
        return not_before_us != 0 && plat_usec() < not_before_us;
    }
};

Pending g_p;
SaveSyncResult g_result;
bool g_sent = false;
Resend g_retry;

void persist() {
    if (g_p.state == SaveSyncState::Idle) {
        ku_sram_clear(BACKUP_ID_SAVE_PENDING);
        return;
    }
    uint8_t img[kSize] = {};
    img[4] = uint8_t(g_p.state);
    put_u32le(img + 8, g_p.card_id);
    put_u32le(img + 12, g_p.write_count);
    std::memcpy(img + kHead, g_p.rec.b, SAVE_RECORD_SIZE);
    put_u32le(img, calc_crc32(int64_t(kSize - 4), img + 4));
    if (ku_sram_write(BACKUP_ID_SAVE_PENDING, img, sizeof img) != 0)
        log_print(LOG_SEV_ERROR, "card: pending save record not kept in SRAM\n");
}

// Unlocks: a play whose record did not reach the card must not leave the card held
// by the title server, and its End must never go out. The release waits in the card
// backup record (so a power loss keeps it) until the server acknowledged it.
bool g_unlock_check = false;  // entries may be waiting
bool g_unlock_sent = false;
uint32_t g_unlock_id = 0;
Resend g_unlock_retry;

bool queue_unlock(const PlayerSaveRecord& rec, uint32_t card_id, uint32_t write_count) {
    CardBackupRecord list;
    card_backup_load(list);
    const int have = card_backup_find(list, card_id);
    CardBackupEntry e;
    if (have >= 0 && card_backup_get(list, have, e, nullptr) && e.state != CB_UNLOCK) {
        // A kept image for this card (it catches the card up at recovery) is never replaced.
        log_print(LOG_SEV_ERROR, "card: unlock not queued; a kept card image waits for this card\n");
        return false;
    }
    CardRecord card;
    card_record_from_save(rec, card);
    e = CardBackupEntry();
    e.card_id = card_id;
    e.write_count = write_count;
    e.state = CB_UNLOCK;
    if (card_backup_put(list, e, card) < 0 || !card_backup_seal(list)) {
        log_print(LOG_SEV_ERROR, "card: unlock not kept (card backup record full or not written)\n");
        return false;
    }
    g_unlock_check = true;
    return true;
}

int find_unlock(const CardBackupRecord& list, CardRecord* rec, uint32_t* id) {
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) {
        CardBackupEntry e;
        if (card_backup_get(list, i, e, rec) && e.state == CB_UNLOCK) {
            *id = e.card_id;
            return i;
        }
    }
    return -1;
}

// One frame of the unlock queue; only while no save upload is in flight.
void unlock_step() {
    if (!g_unlock_check) return;
    if (g_unlock_sent) {
        const int r = card_imports().poll();
        if (r == -128) return;
        g_unlock_sent = false;
        CardBackupRecord list;
        card_backup_load(list);
        if (r == 0) {
            if (card_backup_remove(list, card_backup_find(list, g_unlock_id))) card_backup_seal(list);
        } else {
            log_print(LOG_SEV_ERROR, "card: unlock refused (%d); kept for a later try\n", r);
            g_unlock_retry.arm();
        }
        return;
    }
    if (g_unlock_retry.waiting()) return;
    CardBackupRecord list;
    card_backup_load(list);
    CardRecord rec;
    uint32_t id = 0;
    if (find_unlock(list, &rec, &id) < 0) {
        g_unlock_check = false;
        return;
    }
    if (card_imports().send_unlock(rec.b, CARD_RECORD_SIZE, id)) {
        g_unlock_sent = true;
        g_unlock_id = id;
    } else {
        g_unlock_retry.arm();
    }
}

void finish(bool written, bool sent) {
    g_result.done = true;
    g_result.written = written;
    g_result.sent = sent;
    g_result.promoted = written;
    g_p = Pending();
    g_sent = false;
    persist();
}

bool start_write();

void on_written(bool ok, void*) {
    if (!ok) {
        // The card keeps its old record; the server never hears of this play.
        log_print(LOG_SEV_ERROR, "card: save record not written; its End becomes an unlock\n");
        queue_unlock(g_p.rec, g_p.card_id, g_p.write_count);
        finish(false, false);
        return;
    }
    g_result.written = true;
    g_result.promoted = true;
    g_p.state = SaveSyncState::Sending;
    g_sent = false;
    g_retry.clear();
    persist();
}

bool start_write() {
    CardRecord card;
    if (!card_get_record(0, card)) return false;
    card_record_from_save(g_p.rec, card);
    card_rec_set_u32(card, cardofs::WRITE_COUNT, g_p.write_count - 1);   // the write raises it
    if (!card_set_current_record(card, 0)) return false;
    return card_request_write(0, on_written, false, nullptr);
}

// The card id and write count of the inserted card's current record.
bool inserted(uint32_t& id, uint32_t& count) {
    const CardSlot* s = card_get_slot(0);
    if (!s || s->current < 0 || s->record_count == 0 || !card_is_usable(0)) return false;
    id = s->block[s->current].card_id;
    count = card_rec_u32(s->current_record, cardofs::WRITE_COUNT);
    return true;
}

}  // namespace

bool save_sync_queue_unlock(const PlayerSaveRecord& rec, uint32_t card_id) {
    return queue_unlock(rec, card_id, save_rec_u32(rec, cardofs::WRITE_COUNT));
}
bool save_sync_server_busy() { return g_sent || g_unlock_sent; }

bool save_sync_begin(const PlayerSaveRecord& rec) {
    if (g_p.state != SaveSyncState::Idle) return false;
    uint32_t id = 0, count = 0;
    if (!inserted(id, count) || card_is_busy(0)) return false;
    g_result = SaveSyncResult();
    g_p.state = SaveSyncState::Writing;
    g_p.card_id = id;
    g_p.write_count = count + 1;
    g_p.rec = rec;
    save_rec_set_u32(g_p.rec, cardofs::CARD_ID, id);
    save_rec_set_u32(g_p.rec, cardofs::WRITE_COUNT, count + 1);
    save_record_seal(g_p.rec);
    persist();   // kept before the card is touched
    if (!start_write()) {
        finish(false, false);
        return false;
    }
    return true;
}

int save_sync_unlocks_pending() {
    CardBackupRecord list;
    card_backup_load(list);
    int n = 0;
    for (int i = 0; i < CARD_BACKUP_ENTRIES; ++i) {
        CardBackupEntry e;
        if (card_backup_get(list, i, e, nullptr) && e.state == CB_UNLOCK) ++n;
    }
    return n;
}

void save_sync_step() {
    // One title-server send at a time: the save upload waits for an unlock in flight,
    // both wait for a send of the card session.
    const bool session = card_session_server_busy();
    if (session && g_p.state == SaveSyncState::Sending) return;
    if (!session && (g_p.state != SaveSyncState::Sending || (!g_sent && g_unlock_sent))) {
        unlock_step();
        if (g_p.state == SaveSyncState::Sending) return;
    }
    switch (g_p.state) {
    case SaveSyncState::Idle:
    case SaveSyncState::Writing:
        break;
    case SaveSyncState::AwaitCard: {
        uint32_t id = 0, count = 0;
        if (!inserted(id, count) || id != g_p.card_id || card_is_busy(0)) break;
        if (count == g_p.write_count) {
            // The interrupted write landed: only the upload is left.
            g_result.written = true;
            g_result.promoted = true;
            g_p.state = SaveSyncState::Sending;
            g_sent = false;
            persist();
        } else if (count + 1 == g_p.write_count) {
            // It did not land: write it again, then upload.
            g_p.state = SaveSyncState::Writing;
            if (!start_write()) g_p.state = SaveSyncState::AwaitCard;
        } else {
            // The card moved on elsewhere: this record is stale and is dropped unsent.
            log_print(LOG_SEV_ERROR, "card: pending save record is older than the card; dropped\n");
            finish(false, false);
        }
        break;
    }
    case SaveSyncState::Sending:
        if (!g_sent) {
            if (g_retry.waiting()) break;
            if (card_imports().send_save(g_p.rec.b, SAVE_RECORD_SIZE, g_p.card_id, g_p.write_count)) g_sent = true;
            else g_retry.arm();
            break;
        }
        if (const int r = card_imports().poll(); r == -128) {
            break;
        } else if (r == 0) {
            finish(true, true);
            break;
        } else {
            log_print(LOG_SEV_ERROR, "card: save upload failed (%d); kept for a later try\n", r);
        }
        g_sent = false;
        g_retry.arm();
        break;
    }
}

void save_sync_resume() {
    uint8_t img[kSize];
    size_t size = 0;
    g_p = Pending();
    g_sent = false;
    g_retry.clear();
    g_unlock_check = true;   // unlocks kept before the loss go out
    g_unlock_sent = false;
    g_unlock_retry.clear();
    if (ku_sram_read(BACKUP_ID_SAVE_PENDING, img, sizeof img, &size) != 0) return;
    if (size != kSize || get_u32le(img) != calc_crc32(int64_t(kSize - 4), img + 4) || img[4] < 1 || img[4] > 3) {
        log_print(LOG_SEV_ERROR, "card: pending save record in SRAM is broken; dropped\n");
        ku_sram_clear(BACKUP_ID_SAVE_PENDING);
        return;
    }
    g_p.state = SaveSyncState(img[4]);
    g_p.card_id = get_u32le(img + 8);
    g_p.write_count = get_u32le(img + 12);
    std::memcpy(g_p.rec.b, img + kHead, SAVE_RECORD_SIZE);
    // A write in flight at the loss may or may not have landed: the card tells.
    if (g_p.state == SaveSyncState::Writing) g_p.state = SaveSyncState::AwaitCard;
    g_result = SaveSyncResult();
    if (g_p.state == SaveSyncState::Sending) {
        g_result.written = true;
        g_result.promoted = true;
    }
}

SaveSyncState save_sync_state() { return g_p.state; }
SaveSyncResult save_sync_result() { return g_result; }
uint32_t save_sync_card_id() { return g_p.card_id; }
void save_sync_reset() {
    g_unlock_check = g_unlock_sent = false;
    g_unlock_retry.clear();
    g_p = Pending();
    g_result = SaveSyncResult();
    g_sent = false;
    g_retry.clear();
}
