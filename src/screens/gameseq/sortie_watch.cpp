// The sortie screen's opening from the pilot's record.
#include "screens/gameseq/sortie_watch.h"

#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "player/player.h"
#include "player/player_work.h"
#include "screens/gameseq/sortie.h"

namespace {

// Runs a tagged task that compares the local pilot's state with last frame's and opens the sortie
// screen on an entry. Opening, closing and lookup find the task by its tag, and its work record
// carries the last state from frame to frame.
constexpr uint32_t kTag = make_tag("STWT");
constexpr int kEntering = 1, kActive = 5;

void watch_update(void* work) { sortie_watch_step(static_cast<SortieWatchWork*>(work)); }

}  // namespace

bool sortie_entry_edge(int previous, int state) {
    if (state == kEntering) return previous != kEntering;
    // Going from 1 to 5 is no second edge, as the screen was already opened on 1: states 0, 1, 1,
    // 5 open it once.
    if (state == kActive) return previous == 0 || previous == 2;
    return false;
}

bool sortie_watch_pilot_state(int* state) {
    // A test battle's pilot is driven by a bot record, which chooses its own spawn spot.
    if (!has_local_player() || setup_test_battle_kind() >= 0) return false;
    const PlayerWork* w = get_player_work(get_local_player_index());
    if (!w) return false;
    *state = w->state;
    return true;
}

void sortie_watch_step(SortieWatchWork* w) {
    if (!w) return;
    int state = 0;
    // No pilot counts as an empty record, so one who reappears already active (0, then 5) is an
    // entry.
    if (!sortie_watch_pilot_state(&state)) state = 0;
    if (sortie_entry_edge(w->last_state, state)) {
        sortie_screen_open(0);
        ++w->opened;
    }
    w->last_state = state;
}

SortieWatchWork* sortie_watch_work() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    return t && t->work ? static_cast<SortieWatchWork*>(t->work) : nullptr;
}

TaskInfo* sortie_watch_open() {
    // A watch that is already closing is passed over, so a new one can start while it ends.
    if (TaskInfo* t = find_task_by_uid(int32_t(kTag)); t && (t->flags & TASK_ACTIVE) && !(t->flags & TASK_CLOSING))
        return t;
    TaskInfo* t = open_task(int(sizeof(SortieWatchWork)), TASK_TID_TAGGED, int32_t(kTag), 6);
    if (!t) {
        log_print(3, "sortie: no free task record for the watch\n");
        return nullptr;
    }
    t->update = watch_update;
    return t;
}

bool sortie_watch_close() {
    TaskInfo* t = find_task_by_uid(int32_t(kTag));
    if (!t || !(t->flags & TASK_ACTIVE)) return false;
    t->flags |= TASK_CLOSING;
    return true;
}
