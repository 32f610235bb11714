// The server card session over the title server (the card's imports).
#include "card/cardsession.h"

#include "base/log.h"
#include "base/log_levels.h"
#include "card/card_imports.h"
#include "card/cardbackup.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/savesync.h"


namespace {

enum Op { kNone, kSave, kUnlock };

CardSession g_s;
Op g_op = kNone;        // the send waiting for the server or for its answer
bool g_sent = false;
bool g_close_after = false;  // the card went while a send was out: released once it is answered
PlayerSaveRecord g_release;  // the record the release names, taken when it was asked for (the
                             // save slot is cleared for the next card meanwhile)
int g_frames = 0;        // frames the send has waited to start
uint32_t g_card_id = 0;

bool begin(Op op) {
    g_op = op;
    g_sent = false;
    g_frames = 0;
    g_s.state = CARD_SESSION_WAITING;
    g_s.success = 0;
    g_s.second = 0;
    card_session_step();   // starts at once when the server is free
    return true;
}

bool release();

void answered(bool ok) {
    g_s.success = ok ? 1 : 0;
    g_s.state = g_op == kUnlock ? CARD_SESSION_CLOSED : CARD_SESSION_OPEN;
    g_op = kNone;
    g_sent = false;
    if (g_close_after) {
        g_close_after = false;
        release();
    }
}

// Keeps the card record about to be written: the server hears of it first.
bool keep_for_recovery(const CardRecord& rec, uint32_t card_id) {
    CardBackupRecord list;
    card_backup_load(list);
    CardBackupEntry e;
    e.card_id = card_id;
    e.write_count = card_rec_u32(rec, cardofs::WRITE_COUNT);
    e.state = CB_END;
    if (card_backup_put(list, e, rec) < 0 || !card_backup_seal(list)) {
        log_print(LOG_SEV_ERROR, "card session: record not kept; not sent\n");
        return false;
    }
    return true;
}

bool release() {
    const uint32_t id = save_rec_u32(g_release, cardofs::CARD_ID);
    // Queued releases survive a power loss and are resent until acknowledged; a card
    // whose kept record waits for recovery is released by a send of its own.
    if (save_sync_queue_unlock(g_release, id)) {
        g_s.state = CARD_SESSION_CLOSED;
        g_s.success = 1;
        return true;
    }
    return begin(kUnlock);
}

}  // namespace

const CardSession& card_session() { return g_s; }

void card_session_open() {
    g_s = CardSession();
    g_s.state = CARD_SESSION_OPEN;
    g_op = kNone;
    g_sent = false;
    g_close_after = false;
    const CardSlot* s = card_get_slot(0);
    g_card_id = s && s->current >= 0 ? s->block[s->current].card_id : 0;
}

bool card_session_send_card() {
    if (g_s.state != CARD_SESSION_OPEN) return false;
    CardRecord rec;
    if (!card_get_record(0, rec)) return false;
    const uint32_t id = card_rec_u32(rec, cardofs::CARD_ID) ? card_rec_u32(rec, cardofs::CARD_ID) : g_card_id;
    if (!keep_for_recovery(rec, id)) return false;
    PlayerSaveRecord& save = save_slot_record();
    save_record_from_card(rec, save);
    save_rec_set_u32(save, cardofs::CARD_ID, id);
    save_record_seal(save);
    return begin(kSave);
}

bool card_session_send_save() {
    if (g_s.state != CARD_SESSION_OPEN) return false;
    save_record_seal(save_slot_record());
    return begin(kSave);
}

bool card_session_close() {
    const bool open = g_s.state == CARD_SESSION_OPEN || (g_s.state == CARD_SESSION_WAITING && g_op == kSave);
    if (!open || g_close_after) return false;   // closed, or its release already asked for
    g_release = save_slot_record();
    if (g_s.state == CARD_SESSION_WAITING) {
        if (g_sent) {
            // The server would take a send that a release overtook and hold the card again:
            // the release follows the answer.
            g_close_after = true;
            return true;
        }
        // Nothing went out yet: the send is dropped, the release goes alone.
        g_op = kNone;
        g_s.state = CARD_SESSION_OPEN;
    }
    return release();
}

void card_session_step() {
    if (g_s.state != CARD_SESSION_WAITING || g_op == kNone) return;
    const CardImports& server = card_imports();
    if (g_sent) {
        const int r = server.poll();
        if (r == -128) return;
        if (r != 0) log_print(LOG_SEV_ERROR, "card session: server answered %d\n", r);
        answered(r == 0);
        return;
    }
    if (save_sync_server_busy()) return;   // one title-server send at a time
    const PlayerSaveRecord& save = save_slot_record();
    bool started = false;
    if (g_op == kSave)
        started = server.send_save(save.b, SAVE_RECORD_SIZE, save_rec_u32(save, cardofs::CARD_ID),
                                 save_rec_u32(save, cardofs::WRITE_COUNT));
    if (g_op == kUnlock) {
        CardRecord card;
        card_record_from_save(g_release, card);
        started = server.send_unlock(card.b, CARD_RECORD_SIZE, save_rec_u32(g_release, cardofs::CARD_ID));
    }
    if (started) {
        g_sent = true;
    } else if (++g_frames >= CARD_SESSION_SEND_FRAMES) {
        log_print(LOG_SEV_ERROR, "card session: send not started\n");
        answered(false);
    }
}

void card_session_reset() {
    g_s = CardSession();
    g_op = kNone;
    g_sent = false;
    g_close_after = false;
    g_frames = 0;
    g_card_id = 0;
}

bool card_session_server_busy() { return g_s.state == CARD_SESSION_WAITING && g_sent; }

void card_session_written(uint32_t card_id) {
    CardBackupRecord list;
    card_backup_load(list);
    const int i = card_backup_find(list, card_id);
    CardBackupEntry e;
    if (i >= 0 && card_backup_get(list, i, e, nullptr) && e.state == CB_END && card_backup_remove(list, i))
        card_backup_seal(list);
}
