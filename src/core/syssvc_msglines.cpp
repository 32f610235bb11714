// The message-line holder task (task 61): three text-line lists aged every frame
// and a shown switch the game modes turn on and off around a battle.
#include "core/frametiming.h"
#include "core/syssvc.h"
#include "base/msglist.h"
#include "base/task.h"
#include "base/task_open.h"

namespace {

// Keeps three message lists in a task's work area and ages them each update. Callers reach them
// through live_work, which finds the task by its id, so clearing or showing does nothing while the
// task is absent or closing. A show request is only parked in pending_shown and takes effect at
// the next update.
constexpr int kTid = 61;
constexpr int kUid = 61;
constexpr int kPriority = 6;

MsgLinesWork* work_of(void* w) { return static_cast<MsgLinesWork*>(w); }

void ml_init(void* w) {
    MsgLinesWork* m = work_of(w);
    m->flags[0] = m->flags[1] = 0;
    for (MessageList*& l : m->lists) {
        l = new MessageList;
        msglist_init(*l);
    }
    m->shown = 0;
    m->pending_shown = -1;
}

void ml_update(void* w) {
    MsgLinesWork* m = work_of(w);
    if (m->pending_shown != -1) {
        m->shown = m->pending_shown;
        m->pending_shown = -1;
    }
    // The cast drops fractions, so a scale of 0.5 would give 0; the lists then still age by one
    // frame.
    int frames = int(frame_step_scale);
    for (MessageList* l : m->lists)
        if (l) msglist_tick(*l, frames > 0 ? frames : 1);
    // While hidden, both flags are forced back to 0 on each update.
    if (m->shown == 0) m->flags[0] = m->flags[1] = 0;
}

void ml_exit(void* w) {
    MsgLinesWork* m = work_of(w);
    for (MessageList*& l : m->lists) {
        if (l) msglist_free(*l);
        delete l;
        l = nullptr;
    }
}

void ml_draw(void*) {}

MsgLinesWork* live_work() {
    TaskInfo* t = find_task(kTid);
    if (!t || !(t->flags & TASK_ACTIVE) || (t->flags & TASK_CLOSING)) return nullptr;
    return work_of(task_get_work(t));
}

}  // namespace

void msglines_open() {
    TaskInfo* t = open_task_with(int(sizeof(MsgLinesWork)), kTid, kUid, kPriority,
                                 {ml_init, ml_update, ml_exit, ml_draw});
    if (!t) return;
    task_init_now(t);
}

void msglines_clear() {
    MsgLinesWork* m = live_work();
    if (!m) return;
    for (MessageList* l : m->lists)
        if (l) {
            // Freed and initialised again, so the list stays usable by the next update.
            msglist_free(*l);
            msglist_init(*l);
        }
}

void msglines_show(int shown) {
    // The last request before an update wins, and -1 is lost because it means nothing pending.
    MsgLinesWork* m = live_work();
    if (m) m->pending_shown = shown;
}
