// How a game task opens: a fresh record (opening a task again ends the one before), its
// operations taken and its init run at once.
#pragma once
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"

struct TaskOps {
    TaskFunc init, update, exit, draw;
};

// Null, after one error line "<owner>: no free task record", when the table is full.
inline TaskInfo* open_task_once(int work_size, int tid, int uid, int priority, const TaskOps& ops, const char* owner) {
    TaskInfo* t = open_task(work_size, tid, uid, priority);
    if (!t) {
        log_print(LOG_SEV_ERROR, "%s: no free task record\n", owner);
        return nullptr;
    }
    if (t->flags & TASK_INIT_PENDING) {
        t->init = ops.init;
        t->update = ops.update;
        t->exit = ops.exit;
        t->draw = ops.draw;
        task_init_now(t);
    }
    return t;
}
