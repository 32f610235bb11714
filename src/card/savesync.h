// Write order of a play's save record: the card first, the title server after.
// The record is kept pending in SRAM from before the card write until the server
// acknowledges it, so a power loss at any step resumes: a write whose landing is
// unknown is settled by the card's write count at its next insertion; an upload
// not acknowledged is sent again. A failed card write sends nothing.
#pragma once
#include <cstddef>
#include <cstdint>

struct PlayerSaveRecord;


constexpr uint32_t BACKUP_ID_SAVE_PENDING = 0x00090013;
constexpr int SAVE_RESEND_FRAMES = 600;

enum class SaveSyncState : uint8_t { Idle = 0, Writing = 1, Sending = 2, AwaitCard = 3 };

struct SaveSyncResult {
    bool done = false;       // the last play's record reached its end state
    bool written = false;    // the card holds the record (verified)
    bool sent = false;       // the server acknowledged it
    bool promoted = false;   // results (rank, promotion) may be shown as kept
};

// Starts the write of the save record to the inserted card (then the upload).
// False when no usable card is in or a record is still pending.
bool save_sync_begin(const PlayerSaveRecord& rec);
// Unlocks waiting in the card backup record (sent one at a time, each until acknowledged).
int save_sync_unlocks_pending();
// Queues the release of the card the record's header names; false when not kept.
bool save_sync_queue_unlock(const PlayerSaveRecord& rec, uint32_t card_id);
// A save upload or an unlock is out at the title server.
bool save_sync_server_busy();
// One frame: reconciles a pending record with an inserted card, sends and polls.
void save_sync_step();
// Start-up: loads the pending record from SRAM (after a power loss).
void save_sync_resume();
SaveSyncState save_sync_state();
SaveSyncResult save_sync_result();
uint32_t save_sync_card_id();
void save_sync_reset();   // tests: forget the in-memory state (SRAM kept)
