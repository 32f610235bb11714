// Tagged screen tasks.
#include "screens/screen_task.h"

#include "base/log.h"

TaskInfo* screen_task_open(uint32_t tag, int work_size, int priority, TaskFunc init, TaskFunc update,
                           TaskFunc exit, TaskFunc draw, const char* who, uint32_t extra_flags) {
    TaskInfo* t = open_task(work_size, TASK_TID_TAGGED, int32_t(tag), priority);
    if (!t) {
        log_print(3, "%s: no free task record\n", who);
        return nullptr;
    }
    t->init = init;
    t->update = update;
    t->exit = exit;
    t->draw = draw;
    // Or-ing keeps whatever flags open_task has already set on the record.
    t->flags |= TASK_SCREEN | extra_flags;
    return t;
}

TaskInfo* screen_task_find(uint32_t tag) {
    TaskInfo* t = find_task_by_uid(int32_t(tag));
    // A matching unique id is not enough: the task must also be of the tagged kind and be running
    // or waiting for its init.
    return t && t->tid == TASK_TID_TAGGED && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? t : nullptr;
}

void* screen_task_work(uint32_t tag) {
    TaskInfo* t = screen_task_find(tag);
    return t ? t->work : nullptr;
}

bool screen_task_close(uint32_t tag, bool force) {
    TaskInfo* t = screen_task_find(tag);
    if (!t) return false;
    if (t->flags & TASK_PROTECTED) {
        if (!force) return false;
        t->flags &= ~TASK_PROTECTED;
    }
    // This only marks the task. screen_task_find does not test the mark, so the task is still
    // found while it stays active.
    t->flags |= TASK_CLOSING;
    return true;
}
