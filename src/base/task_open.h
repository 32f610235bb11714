// How a game task opens: a fresh record (opening a task again ends the one before), its
// operations taken and its init run at once.
#pragma once
#include "base/log.h"
#include "base/log_levels.h"
#include "base/task.h"

struct TaskOps {
    TaskFunc init, update, exit, draw;
};

// A fresh record with its operations (a null one does nothing); its init runs with the task
// pass. Null when the table is full, with an owner after one line "<owner>: no free task record"
// at the severity given.
inline TaskInfo* open_task_with(int work_size, int tid, int uid, int priority, const TaskOps& ops,
                                const char* owner = nullptr, int severity = LOG_SEV_ERROR) {
    TaskInfo* t = open_task(work_size, tid, uid, priority);
    if (!t) {
        if (owner) log_print(severity, "%s: no free task record\n", owner);
        return nullptr;
    }
    t->init = ops.init;
    t->update = ops.update;
    t->exit = ops.exit;
    t->draw = ops.draw;
    return t;
}

// The same with its init run at once. Null, after one error line "<owner>: no free task
// record", when the table is full.
inline TaskInfo* open_task_once(int work_size, int tid, int uid, int priority, const TaskOps& ops, const char* owner) {
    TaskInfo* t = open_task_with(work_size, tid, uid, priority, ops, owner);
    if (t) task_init_now(t);
    return t;
}
