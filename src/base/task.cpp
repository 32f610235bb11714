// The task table, its run list and the update and draw passes.
#include "base/task.h"

#include <cstring>

#include "base/base_imports.h"
#include "base/log.h"
#include "base/debugflags.h"
#include "base/heap.h"
#include "platform/clock.h"

uint32_t game_pause_word = 0;
uint32_t debug_step_word = 0;

namespace {

struct TaskSystem {
    TaskInfo records[TASK_MAX];
    TaskInfo* direct[TASK_DIRECT_MAX];
    TaskInfo* head;
    TaskInfo* current;
    TaskInfo* tail[16];
    int linked;
    int init_waiting;
    int pass_count;
    bool frame_done;
    bool hold;
    // Lookups by uid are asked many times a frame (a subsystem finds its own task's work
    // that way) and the list holds a hundred tasks and more: each answer is kept until a
    // task is linked or unlinked. A slot holds the uid, the link count it was found at
    // and the first task of that uid in run order (null: none).
    struct UidSlot {
        int32_t uid;
        uint32_t links;
        TaskInfo* task;
    } uid_slots[64];
    uint32_t links;  // changes whenever the run list does
};

TaskSystem g_ts;

void empty_draw(void*) {}

void root_update(void* work) {
    base_imports().system_step(work);
}

int clamp_priority(int p) { return p < 0 ? 0 : (p > 15 ? 15 : p); }

uint64_t now_us() { return plat_usec(); }

// The tasks' own times feed only the debug overlay's frame meter (debug flags 0 and 8): the
// two clock reads around every callback cost a 24-robot battle about 1.5 % of the main
// thread's work, so they are taken only while the meter can show them.
bool timing_shown() { return debug_flag_test(0) && debug_flag_test(8); }

void call_timed(TaskInfo* t, TaskFunc f, bool draw) {
    if (!f) return;
    if (!timing_shown()) {
        f(t->work);
        return;
    }
    uint64_t t0 = now_us();
    f(t->work);
    float dt = float(now_us() - t0);
    if (draw) t->draw_time += dt; else t->update_time += dt;
}

void run_exit(TaskInfo* t) {
    if (!(t->flags & TASK_INIT_PENDING) && t->exit) call_timed(t, t->exit, false);
}

void run_init(TaskInfo* t) {
    if (t->init) call_timed(t, t->init, false);
    t->flags &= ~TASK_INIT_PENDING;
    if (g_ts.init_waiting > 0) --g_ts.init_waiting;
}

void uid_text(const TaskInfo* t, char out[5]) {
    if (t->tid == t->uid) {
        out[0] = '-';
        out[1] = 0;
        return;
    }
    uint32_t u = uint32_t(t->uid);
    for (int i = 0; i < 4; ++i) {
        char c = char((u >> (8 * i)) & 0xFF);
        out[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    out[4] = 0;
}

}  // namespace

void task_system_init() {
    std::memset(&g_ts, 0, sizeof g_ts);
    TaskInfo* root = &g_ts.records[0];
    root->tid = 0;
    root->uid = 0;
    root->priority = 0;
    root->flags = 0x40010011u;
    root->user_word = 1;
    root->update = root_update;
    root->draw = empty_draw;
    root->prev = root;
    root->next = nullptr;
    g_ts.head = root;
    for (auto& t : g_ts.tail) t = root;
    g_ts.linked = 1;
    g_ts.links = 1;  // the cleared slots (links 0) hold nothing
}

void add_task_info(TaskInfo* t) {
    if (t->tid == t->uid && t->tid >= 0 && t->tid < TASK_DIRECT_MAX) {
        if (g_ts.direct[t->tid]) dbg_print("add_task_info error\n");
        else g_ts.direct[t->tid] = t;
    }
    int p = clamp_priority(t->priority);
    TaskInfo* s = g_ts.tail[p];
    // Insert right after s.
    t->prev = s;
    t->next = s->next;
    if (s->next) s->next->prev = t;
    s->next = t;
    for (int q = p; q < 16; ++q)
        if (g_ts.tail[q] == s) g_ts.tail[q] = t;
    ++g_ts.links;
    if (t->parent) {
        TaskInfo* par = t->parent;
        t->prev_sibling = par->last_child;
        t->next_sibling = nullptr;
        if (par->last_child) par->last_child->next_sibling = t;
        else par->first_child = t;
        par->last_child = t;
    }
    ++g_ts.linked;
}

void del_task_info(TaskInfo* t) {
    if (t->tid == t->uid && t->tid >= 0 && t->tid < TASK_DIRECT_MAX && g_ts.direct[t->tid] == t)
        g_ts.direct[t->tid] = nullptr;
    TaskInfo* prev = t->prev;
    if (prev) prev->next = t->next;
    if (t->next) t->next->prev = prev;
    ++g_ts.links;
    if (t->work && t->work_size > 0) mem_free(t->work);
    t->work = nullptr;
    t->work_size = 0;
    t->flags = 0;
    int p = clamp_priority(t->priority);
    for (int q = p; q < 16; ++q)
        if (g_ts.tail[q] == t) g_ts.tail[q] = prev;
    if (TaskInfo* par = t->parent) {
        if (t->prev_sibling) t->prev_sibling->next_sibling = t->next_sibling;
        else par->first_child = t->next_sibling;
        if (t->next_sibling) t->next_sibling->prev_sibling = t->prev_sibling;
        else par->last_child = t->prev_sibling;
    }
    for (TaskInfo* c = t->first_child; c;) {
        TaskInfo* n = c->next_sibling;
        c->parent = nullptr;
        c->next_sibling = c->prev_sibling = nullptr;
        c = n;
    }
    t->first_child = t->last_child = nullptr;
    t->parent = nullptr;
    t->next_sibling = t->prev_sibling = nullptr;
    t->prev = t->next = nullptr;
    --g_ts.linked;
}

TaskInfo* open_task(int work_size, int tid, int uid, int priority) {
    for (TaskInfo* t = g_ts.head ? g_ts.head->next : nullptr; t; t = t->next) {
        if (t->tid == tid && t->uid == uid) {
            char text[5];
            uid_text(t, text);
            dbg_print("Warning: open same task (tid=%d uid=%08x(%s)\n", tid, unsigned(uid), text);
            t->flags |= TASK_CLOSING;
            TaskInfo* saved = g_ts.current;
            g_ts.current = t;
            run_exit(t);
            g_ts.current = saved;
            t->exit = nullptr;
            del_task_info(t);
            break;
        }
    }
    TaskInfo* t = nullptr;
    for (int i = 0; i < TASK_MAX; ++i) {
        if (g_ts.records[i].flags == 0 && &g_ts.records[i] != g_ts.head) {
            t = &g_ts.records[i];
            break;
        }
    }
    if (!t) return nullptr;
    std::memset(t, 0, sizeof *t);
    if (work_size > 0) {
        int d = tid < 0 ? 0 : tid;
        uint32_t tag = make_tag('T', ' ', char('0' + (d / 10) % 10), char('0' + d % 10));
        void* w = mem_alloc_tagged(size_t(work_size), tag);
        if (!w) return nullptr;
        std::memset(w, 0, size_t(work_size));
        t->work = w;
        t->work_size = work_size;
    }
    t->flags = TASK_ACTIVE | TASK_INIT_PENDING;
    t->priority = clamp_priority(priority);
    t->parent = g_ts.current;
    t->tid = tid;
    t->uid = uid;
    add_task_info(t);
    ++g_ts.init_waiting;
    return t;
}

void run_tasks() {
    const bool paused = (game_pause_word & 1) || (debug_step_word & 1);
    const bool step = (debug_step_word & 1) != 0;
    TaskInfo* root = g_ts.head;

    for (TaskInfo* t = root; t;) {  // closing sweep
        TaskInfo* next = t->next;
        if (t->flags) {
            g_ts.current = t;
            if (t->flags & TASK_CLOSING) {
                run_exit(t);
                next = t->next;
                del_task_info(t);
            }
        }
        t = next;
    }
    for (TaskInfo* t = root; t; t = t->next) {  // init sweep
        if (!t->flags) continue;
        if (paused && !(t->flags & TASK_RUN_PAUSED)) continue;
        g_ts.current = t;
        if (t->flags & TASK_INIT_PENDING) run_init(t);
    }
    for (TaskInfo* t = root; t;) {  // update sweep
        if (!t->flags) { t = t->next; continue; }
        if (t->flags & TASK_SLEEPING) {
            if (t->sleep_count == 0) t->flags &= ~TASK_SLEEPING;
            else --t->sleep_count;
        }
        if ((t->flags & TASK_ACTIVE) && !(t->flags & TASK_INIT_PENDING) && t->always)
            call_timed(t, t->always, false);
        if ((paused && !(t->flags & TASK_RUN_PAUSED)) || (step && t != root) ||
            (g_ts.hold && (t->flags & TASK_HOLDABLE))) {
            t = t->next;
            continue;
        }
        g_ts.current = t;
        if (t->flags & TASK_CLOSING) {
            run_exit(t);
            TaskInfo* next = t->next;
            del_task_info(t);
            t = next;
            continue;
        }
        if (!(t->flags & TASK_SLEEPING)) {
            if (t->flags & TASK_INIT_PENDING) run_init(t);
            if ((t->flags & TASK_ACTIVE) && t->update) call_timed(t, t->update, false);
        }
        // A task closed by its own callback stays linked until a closing point, so
        // its next link is still valid here.
        t = t->next;
    }
    ++g_ts.pass_count;
    g_ts.current = nullptr;
}

void task_frame(int catchup_passes) {
    g_ts.pass_count = 0;
    // The times start again here, so the frame's update times stay for the draw pass that
    // shows them.
    for (TaskInfo* t = g_ts.head; t; t = t->next) {
        t->update_time = 0.f;
        t->draw_time = 0.f;
    }
    if (debug_flag_test(14)) {
        int n = catchup_passes;
        if (n > 4) n = 4;
        for (int i = 0; i < n; ++i) run_tasks();
    }
    run_tasks();
    g_ts.frame_done = true;
}

void draw_tasks() {
    for (TaskInfo* t = g_ts.head; t; t = t->next) {
        uint32_t f = t->flags;
        if (!(f & TASK_ACTIVE) || (f & (TASK_INIT_PENDING | TASK_CLOSING | TASK_SLEEPING))) continue;
        if (g_ts.hold && (f & TASK_HOLDABLE)) continue;
        g_ts.current = t;
        call_timed(t, t->draw, true);
    }
    g_ts.current = nullptr;
}

void close_all_tasks() {
    for (TaskInfo* t = g_ts.head; t;) {
        TaskInfo* next = t->next;
        g_ts.current = t;
        run_exit(t);
        next = t->next;
        if (t == g_ts.head) {
            // The root record goes last of all: detach it without walking its list.
            t->flags = 0;
        } else {
            del_task_info(t);
        }
        t = next;
    }
    g_ts.current = nullptr;
    g_ts.linked = 0;
}

bool close_current_task() {
    TaskInfo* t = g_ts.current;
    if (!t) return false;
    t->flags &= ~TASK_PROTECTED;
    t->flags |= TASK_CLOSING;
    return true;
}

int close_child_tasks(TaskInfo* t) {
    if (!t) return 0;
    int n = 0;
    for (TaskInfo* c = t->first_child; c; c = c->next_sibling) {
        ++n;
        if (!(c->flags & TASK_PROTECTED)) c->flags |= TASK_CLOSING;
        n += close_child_tasks(c);
    }
    return n;
}

int close_current_child_tasks() { return close_child_tasks(g_ts.current); }

TaskInfo* find_task(int tid) {
    if (tid == -1) return g_ts.current;
    if (tid >= 0 && tid < TASK_DIRECT_MAX && g_ts.direct[tid]) return g_ts.direct[tid];
    for (TaskInfo* t = g_ts.head; t; t = t->next)
        if (t->tid == tid && t->uid == tid) return t;
    return nullptr;
}

TaskInfo* find_task_by_uid(int uid) {
    auto& slot = g_ts.uid_slots[(uint32_t(uid) * 2654435761u) >> 26];
    if (slot.links != g_ts.links || slot.uid != uid) {
        TaskInfo* found = nullptr;
        for (TaskInfo* t = g_ts.head; t && !found; t = t->next)
            if (t->uid == uid) found = t;
        slot = {int32_t(uid), g_ts.links, found};
    }
    TaskInfo* t = slot.task;
    return t && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING)) ? t : nullptr;
}

bool task_is_alive(int tid) {
    TaskInfo* t = find_task(tid);
    return t && !(t->flags & TASK_CLOSING) && (t->flags & (TASK_ACTIVE | TASK_INIT_PENDING));
}

void* task_get_work(TaskInfo* t) { return t ? t->work : nullptr; }

void task_init_now(TaskInfo* t) {
    if (!t) return;
    if (t->init) {
        TaskInfo* saved = g_ts.current;
        g_ts.current = t;
        t->init(t->work);
        g_ts.current = saved;
    }
    t->flags &= ~TASK_INIT_PENDING;
    if (g_ts.init_waiting > 0) --g_ts.init_waiting;
}

void task_sleep(TaskInfo* t, uint32_t frames) {
    if (!t || !(t->flags & TASK_ACTIVE)) return;
    t->sleep_count = frames;
    t->flags |= TASK_SLEEPING;
}

void task_wake(TaskInfo* t) {
    if (!t || !(t->flags & TASK_ACTIVE)) return;
    t->sleep_count = 0;
    t->flags &= ~TASK_SLEEPING;
}

TaskInfo* task_head() { return g_ts.head; }
TaskInfo* task_current() { return g_ts.current; }
int task_pass_count() { return g_ts.pass_count; }
bool task_frame_done() { return g_ts.frame_done; }
int task_linked_count() { return g_ts.linked; }
void task_set_hold(bool on) { g_ts.hold = on; }
bool task_hold() { return g_ts.hold; }
