// The player-record task (task 35): keeps the machine's player-record work alive (a save
// record, a status word and the held player data block) and steps it every frame. The
// block is restored from backup memory at start; a requested save seals it and writes it
// back through the card services. Main thread only.
#pragma once
#include <cstdint>

#include "card/cardbackup.h"
#include "card/cardrec.h"

enum : uint32_t {
    PLREC_SAVE_REQUEST = 0x1,  // seal and write the block on the next step
    PLREC_SAVE_FAILED = 0x2,   // the last write was refused; retried after a second
    PLREC_RESTORED = 0x4,      // the block came from a sound held copy
};

struct PlayerRecordWork {
    PlayerSaveRecord save;
    uint32_t status = 0;
    int32_t retry_frames = 0;
    CardBackupRecord block;
};

void player_record_task_open();
void player_record_task_init(PlayerRecordWork* work);
void player_record_task_update(PlayerRecordWork* work);
void player_record_step(PlayerRecordWork* work);
PlayerRecordWork& player_record_work();
void player_record_request_save();
