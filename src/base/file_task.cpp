// The file task: flushes the requests that left the pending list once per frame,
// also while the game is paused, and frees the list at teardown.
#include "base/file.h"
#include "base/task.h"
#include "base/task_open.h"

namespace {

void file_task_update(void* work) { fs_flush_pending(static_cast<FileSysState*>(work)); }
void file_task_exit(void*) { fs_file_task_exit(); }
void file_task_draw(void*) {}

}  // namespace

void fs_open_file_task() {
    TaskInfo* t = open_task_with(0, 21, 21, 15, {nullptr, file_task_update, file_task_exit, file_task_draw});
    if (!t) return;
    if (!t->work) t->work = fs_state();
    t->flags |= TASK_RUN_PAUSED;
}
