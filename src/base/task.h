// The task system: a fixed table of 128 task records run once per frame in priority
// order (an update pass, then a draw pass). Every game system and screen is a task.
// Main thread only.
#pragma once
#include <cstdint>

using TaskFunc = void (*)(void* work);

struct TaskInfo {
    int32_t tid;
    int32_t uid;
    uint32_t flags;
    int32_t priority;
    void* work;
    int32_t work_size;
    int32_t user_word;
    uint32_t sleep_count;
    TaskFunc init;
    TaskFunc update;
    TaskFunc exit;
    TaskFunc draw;
    TaskFunc always;
    uint32_t spare;
    TaskInfo* prev;
    TaskInfo* next;
    TaskInfo* parent;
    TaskInfo* first_child;
    TaskInfo* last_child;
    TaskInfo* next_sibling;
    TaskInfo* prev_sibling;
    float update_time;
    float draw_time;
};

enum : uint32_t {
    TASK_ACTIVE = 0x1,
    TASK_INIT_PENDING = 0x2,
    TASK_CLOSING = 0x4,
    TASK_RUN_PAUSED = 0x10,
    TASK_SLEEPING = 0x40,
    TASK_SCREEN = 0x200,
    TASK_HOLDABLE = 0x400,
    TASK_PROTECTED = 0x20000,
};

constexpr int TASK_MAX = 128;
constexpr int TASK_DIRECT_MAX = 87;
constexpr int TASK_TID_TAGGED = 80;

void task_system_init();
TaskInfo* open_task(int work_size, int tid, int uid, int priority);
void add_task_info(TaskInfo* t);
void del_task_info(TaskInfo* t);
// catchup_passes: the extra update passes frame timing asks for (run only with
// debug bit 14, at most four).
void task_frame(int catchup_passes);
void run_tasks();
void draw_tasks();
void close_all_tasks();
bool close_current_task();
int close_child_tasks(TaskInfo* t);
int close_current_child_tasks();
TaskInfo* find_task(int tid);
TaskInfo* find_task_by_uid(int uid);
bool task_is_alive(int tid);
void* task_get_work(TaskInfo* t);
void task_init_now(TaskInfo* t);
void task_sleep(TaskInfo* t, uint32_t frames);
void task_wake(TaskInfo* t);

// The root record's update runs the application's system step (an import of the base
// services, base_imports.h).

// State read by other modules.
TaskInfo* task_head();
TaskInfo* task_current();
int task_pass_count();   // update passes completed this frame (0 during the first)
bool task_frame_done();  // the first frame's update passes have run
int task_linked_count();
void task_set_hold(bool on);
bool task_hold();

// The pause words belong to the pause task; the task system only reads bit 0 of each.
extern uint32_t game_pause_word;   // bit 0: game paused
extern uint32_t debug_step_word;   // bit 0: step pause
