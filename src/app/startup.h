// The start-up table: one row per subsystem step, in the order the process starts them.
// app_main walks it four ways: the installs before the launch set-up, the inits after the
// window opens, the frame hooks every frame and the teardowns at the end, backwards.
#pragma once

#include <vector>

// The points of the frame a subsystem's hook runs at, in the frame's order.
enum class FrameHook {
    begin,        // first in the frame, before its pacing
    step,         // after the pacing, before the task pass
    after_tasks,  // after the task pass
    draw_begin,   // before the draw pass (skipped on a frame whose task pass did not finish)
    draw_end,     // after the draw pass
    post,         // after the frame, before the next one
};

// Every row's install in table order: imports tables and the link tables left.
void startup_install();
// Every row's init in table order; false when a mandatory data set could not be read
// (the error code is set, the walk goes on so the error screen can show).
bool startup_init();
// Every row's hook at one point of the frame, in table order.
void startup_frame(FrameHook at);
// Every row's teardown, the table backwards except the rows that must outlast a later one
// (each undone right after it).
void startup_teardown();

// The board row's steps in the board's order, the update services (above the core) between
// the platform's parts: start-up (false without a network stack), the post-frame step and
// the shutdown.
bool board_startup();
void board_post_frame();
void board_shutdown();

// The rows' names in start-up order, and the rows with a teardown in teardown order.
std::vector<const char*> startup_row_names();
std::vector<const char*> startup_teardown_order();
