// Screens that run as tagged tasks (task id TASK_TID_TAGGED, the four-letter tag as the
// unique id): opening one with its four steps, finding a live one's work, and closing it.
// Main thread only.
#pragma once
#include <cstdint>

#include "base/task.h"

// Opens a screen task of `work_size` bytes (flag TASK_SCREEN plus `extra_flags`); null, logged
// under `who`, when no task record is free.
TaskInfo* screen_task_open(uint32_t tag, int work_size, int priority, TaskFunc init, TaskFunc update,
                           TaskFunc exit, TaskFunc draw, const char* who, uint32_t extra_flags = 0);
// The task of the tag while it is active or about to start; null otherwise.
TaskInfo* screen_task_find(uint32_t tag);
// Its work block (null as above).
void* screen_task_work(uint32_t tag);
template <class W>
W* screen_work(uint32_t tag) {
    return static_cast<W*>(screen_task_work(tag));
}
// Asks the tag's live task to close: a protected task only when `force` (its keep flag is then
// cleared). False when there is no such task or it stays.
bool screen_task_close(uint32_t tag, bool force);
