// The player-record task.
#include "model/plrec.h"

#include "base/task.h"
#include "base/task_open.h"
#include "card/cardbackup.h"
#include "card/cardrec.h"
#include "model/lifecycle.h"

namespace {
PlayerRecordWork g_work;
constexpr int32_t kRetryFrames = 60;
}  // namespace

PlayerRecordWork& player_record_work() { return g_work; }

void player_record_request_save() { g_work.status |= PLREC_SAVE_REQUEST; }

void player_record_task_init(PlayerRecordWork* w) {
    if (!w) return;
    w->status = 0;
    w->retry_frames = 0;
    card_backup_clear(w->block);
    if (card_backup_load(w->block)) w->status |= PLREC_RESTORED;
    save_record_init(w->save);
}

void player_record_step(PlayerRecordWork* w) {
    if (!w || !(w->status & PLREC_SAVE_REQUEST)) return;
    // A refused write is not repeated every frame: backup memory is written at most once a second.
    if (w->retry_frames > 0) {
        --w->retry_frames;
        return;
    }
    if (card_backup_seal(w->block)) {
        w->status &= ~(PLREC_SAVE_REQUEST | PLREC_SAVE_FAILED);
    } else {
        w->status |= PLREC_SAVE_FAILED;
        w->retry_frames = kRetryFrames;
    }
}

void player_record_task_update(PlayerRecordWork* w) { player_record_step(w); }

void player_record_task_open() {
    if (task_is_alive(35)) return;
    TaskInfo* t = open_task_with(
        0, 35, 35, 1,
        {[](void* w) { player_record_task_init(w ? static_cast<PlayerRecordWork*>(w) : &g_work); },
         [](void* w) { player_record_task_update(w ? static_cast<PlayerRecordWork*>(w) : &g_work); }, nullptr,
         nullptr});
    if (!t) return;
    t->flags |= TASK_RUN_PAUSED;
    task_init_now(t);  // clears the pending-init flag and counts the task as started
}

// The start-up opens the player-record task under this name.
void robot_motion_task_open() { player_record_task_open(); }
