#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/debugflags.h"
#include "base/task.h"
#include "base/task_open.h"

namespace {

std::vector<std::string> g_trace;

struct Work {
    const char* name;
    int updates;
};

void rec(void* w, const char* what) { g_trace.push_back(std::string(static_cast<Work*>(w)->name) + ":" + what); }
void t_init(void* w) { rec(w, "init"); }
void t_update(void* w) { rec(w, "update"); static_cast<Work*>(w)->updates++; }
void t_exit(void* w) { rec(w, "exit"); }
void t_draw(void* w) { rec(w, "draw"); }

TaskInfo* open_named(int tid, int prio, const char* name, int uid = -100) {
    TaskInfo* t = open_task(sizeof(Work), tid, uid == -100 ? tid : uid, prio);
    if (!t) return nullptr;
    static_cast<Work*>(t->work)->name = name;
    t->init = t_init;
    t->update = t_update;
    t->exit = t_exit;
    t->draw = t_draw;
    return t;
}

void open_child_update(void* w) {
    t_update(w);
    if (!find_task(20)) open_named(20, 15, "child");
}

void open_kids(void* w) {
    t_update(w);
    if (find_task(11)) return;
    TaskInfo* p = open_named(11, 2, "p");
    p->flags |= TASK_PROTECTED;
    open_named(13, 2, "r");
}

void t_busy(void* w) {
    t_update(w);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void open_q(void* w) {
    t_update(w);
    if (!find_task(12)) open_named(12, 3, "q");
}

class TaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        g_trace.clear();
        game_pause_word = 0;
        debug_step_word = 0;
        debug_flags = 0;
        task_set_hold(false);
    }
    void TearDown() override { close_all_tasks(); }
};

}  // namespace

TEST_F(TaskTest, PriorityThenOpeningOrder) {
    open_named(5, 3, "c");
    open_named(6, 0, "a");
    open_named(7, 3, "d");
    open_named(8, 1, "b");
    run_tasks();
    std::vector<std::string> want = {"a:init", "b:init", "c:init", "d:init",
                                     "a:update", "b:update", "c:update", "d:update"};
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(task_pass_count(), 1);
    g_trace.clear();
    draw_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:draw", "b:draw", "c:draw", "d:draw"}));
}

TEST_F(TaskTest, FindByIdAndTagAndReopen) {
    const int tag = 'F' | ('A' << 8) | ('R' << 16) | ('C' << 24);
    TaskInfo* a = open_named(5, 2, "a");
    TaskInfo* tagged = open_named(TASK_TID_TAGGED, 2, "tag", tag);
    EXPECT_EQ(find_task(5), a);
    EXPECT_EQ(find_task_by_uid(tag), tagged);
    EXPECT_EQ(find_task(TASK_TID_TAGGED), nullptr);  // tid and uid differ
    EXPECT_TRUE(task_is_alive(5));
    run_tasks();
    g_trace.clear();
    // Reopening the same tid and uid closes the old one at once, with its exit.
    TaskInfo* b = open_named(5, 2, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:exit"}));
    EXPECT_EQ(find_task(5), b);
    EXPECT_EQ(static_cast<Work*>(b->work)->updates, 0);
    // Closing marks first; the record goes at the next pass, without exit as init never ran.
    b->flags |= TASK_CLOSING;
    EXPECT_FALSE(task_is_alive(5));
    g_trace.clear();
    run_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"tag:update"}));
    EXPECT_EQ(find_task(5), nullptr);
}

TEST_F(TaskTest, FindByUidStopsAtFirstMatch) {
    TaskInfo* a = open_named(TASK_TID_TAGGED, 1, "a", 1234);
    open_named(TASK_TID_TAGGED, 2, "b", 1234);
    a->flags = TASK_SLEEPING;  // neither active nor init-pending
    EXPECT_EQ(find_task_by_uid(1234), nullptr);
    a->flags = TASK_ACTIVE;
}

// More tagged tasks than the look-up keeps answers for, asked in turn and in reverse: each
// ask finds its own task, and after some close the closed ones are gone and the rest stay.
TEST_F(TaskTest, FindByUidAmongManyAskedInTurn) {
    constexpr int kTasks = 100;
    std::vector<TaskInfo*> opened;
    for (int k = 0; k < kTasks; ++k) opened.push_back(open_named(TASK_TID_TAGGED, 3, "many", 5000 + 7 * k));
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kTasks; ++i) {
            const int k = round == 1 ? kTasks - 1 - i : i;
            ASSERT_EQ(find_task_by_uid(5000 + 7 * k), opened[size_t(k)]) << "round " << round << ", task " << k;
        }
    for (int k = 0; k < kTasks; k += 3) opened[size_t(k)]->flags |= TASK_CLOSING;
    run_tasks();
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < kTasks; ++k)
            EXPECT_EQ(find_task_by_uid(5000 + 7 * k), k % 3 == 0 ? nullptr : opened[size_t(k)]) << "task " << k;
}

TEST_F(TaskTest, TableRunsOut) {
    int opened = 0;
    while (open_task(0, 90, 1000 + opened, 5)) ++opened;
    EXPECT_EQ(opened, 127);
}

// Opening runs the new record's init at once; opening the same task again ends the old one
// (its exit) and starts afresh; a full table gives null.
TEST_F(TaskTest, OpenOnceInitsAtOnceAndAReopenReplacesTheTask) {
    static int inits, exits;
    inits = exits = 0;
    auto none = [](void*) {};
    const TaskOps ops{[](void* w) { ++inits, static_cast<Work*>(w)->updates = 7; }, none, [](void*) { ++exits; }, none};
    TaskInfo* t = open_task_once(sizeof(Work), 30, 30, 4, ops, "test");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(static_cast<Work*>(t->work)->updates, 7);
    EXPECT_FALSE(t->flags & TASK_INIT_PENDING);
    static_cast<Work*>(t->work)->updates = 9;
    TaskInfo* again = open_task_once(sizeof(Work), 30, 30, 4, ops, "test");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(static_cast<Work*>(again->work)->updates, 7);
    for (int uid = 1000; open_task(0, 90, uid, 5); ++uid) {
    }
    EXPECT_EQ(open_task_once(sizeof(Work), 31, 31, 4, ops, "test"), nullptr);
    EXPECT_EQ(inits, 2);
}

TEST_F(TaskTest, PauseStepAndHold) {
    TaskInfo* a = open_named(5, 1, "a");
    TaskInfo* b = open_named(6, 1, "b");
    b->flags |= TASK_RUN_PAUSED;
    run_tasks();
    g_trace.clear();
    game_pause_word = 1;
    run_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"b:update"}));
    g_trace.clear();
    draw_tasks();  // pauses do not affect drawing
    EXPECT_EQ(g_trace.size(), 2u);
    game_pause_word = 0;
    debug_step_word = 1;
    g_trace.clear();
    run_tasks();
    EXPECT_TRUE(g_trace.empty());
    debug_step_word = 0;
    a->flags |= TASK_HOLDABLE;
    task_set_hold(true);
    g_trace.clear();
    run_tasks();
    draw_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"b:update", "b:draw"}));
}

TEST_F(TaskTest, SleepCounts) {
    TaskInfo* a = open_named(5, 1, "a");
    run_tasks();
    Work* w = static_cast<Work*>(a->work);
    task_sleep(a, 1);
    run_tasks();  // count 1 -> 0, skipped
    EXPECT_EQ(w->updates, 1);
    run_tasks();  // flag cleared, runs
    EXPECT_EQ(w->updates, 2);
    task_sleep(a, 0xFFFFFFFFu);
    for (int i = 0; i < 5; ++i) run_tasks();
    EXPECT_EQ(w->updates, 2);
    task_wake(a);
    run_tasks();
    EXPECT_EQ(w->updates, 3);
}

TEST_F(TaskTest, ChildOpenedBehindRunsInSameSweep) {
    TaskInfo* parent = open_named(10, 1, "parent");
    parent->update = open_child_update;
    run_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"parent:init", "parent:update", "child:init", "child:update"}));
    TaskInfo* child = find_task(20);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, parent);
    // A task that closes itself is not drawn any more and gets its exit at the next pass.
    child->flags |= TASK_CLOSING;
    g_trace.clear();
    draw_tasks();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"parent:draw"}));
}

TEST_F(TaskTest, CloseChildTasksSkipsProtected) {
    TaskInfo* parent = open_named(10, 1, "parent");
    parent->update = open_kids;
    run_tasks();
    TaskInfo* p = find_task(11);
    ASSERT_NE(p, nullptr);
    p->update = open_q;
    run_tasks();
    TaskInfo* q = find_task(12);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->parent, p);
    EXPECT_EQ(close_child_tasks(parent), 3);
    EXPECT_FALSE(p->flags & TASK_CLOSING);
    EXPECT_TRUE(q->flags & TASK_CLOSING);
    EXPECT_TRUE(find_task(13)->flags & TASK_CLOSING);
    p->update = t_update;
    run_tasks();
    EXPECT_EQ(find_task(12), nullptr);
    EXPECT_EQ(p->first_child, nullptr);
}

TEST_F(TaskTest, CatchUpPassesOnlyWithDebugBit14) {
    TaskInfo* a = open_named(5, 1, "a");
    Work* w = static_cast<Work*>(a->work);
    task_frame(6);
    EXPECT_EQ(w->updates, 1);
    debug_flag_set(14);
    task_frame(6);
    EXPECT_EQ(w->updates, 1 + 5);  // 4 catch-up passes (capped) + the final one
    EXPECT_EQ(task_pass_count(), 5);
    EXPECT_TRUE(task_frame_done());
}

// The frame meter (debug flags 0 and 8) reads each task's update and draw times while the
// draw pass runs: the frame's update time is still there then; without the meter no time is
// taken.
TEST_F(TaskTest, TaskTimesOnlyForTheFrameMeterAndKeptForTheDrawPass) {
    TaskInfo* a = open_named(5, 1, "a");
    a->update = t_busy;
    a->draw = t_busy;
    for (bool meter : {false, true}) {
        debug_flags = 0;
        if (meter) debug_flag_set(0), debug_flag_set(8);
        task_frame(1);
        task_frame(1);
        EXPECT_EQ(a->update_time > 250.f, meter) << a->update_time;
        draw_tasks();
        EXPECT_EQ(a->draw_time > 250.f, meter) << a->draw_time;
        EXPECT_EQ(a->update_time > 250.f, meter) << "the update time went before the draw pass";
    }
}
