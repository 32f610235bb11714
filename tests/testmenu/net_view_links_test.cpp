// The matching-server view on a running cabinet: the input layer read into the view's
// input, the credit record it stores and the system modes opening and ending it.
#include <gtest/gtest.h>

#include "base/task.h"
#include "core/gameflow.h"
#include "modes/sysmode.h"
#include "app/startup.h"
#include "testmenu/net_view.h"
#include "testmenu/net_view_links.h"

namespace {

// Builds one frame in which the exit combination is complete: all three bits of 0x700 held and
// 0x400 also given as START. The cases below take away one condition at a time.
NetViewInputFrame held_exit(bool keyboard = true) {
    NetViewInputFrame f;
    f.held = 0x700;
    f.start = 0x400;
    f.keyboard_drives = keyboard;
    return f;
}

TEST(NetViewInputReader, ExitCombinationNeedsFiveSecondsAndTheKeyboardFlag) {
    struct Case {
        const char* name;
        int frames;
        NetViewInputFrame frame;
        bool exit;
    } cases[] = {
        {"held 300 frames", 300, held_exit(), false},
        {"held 301 frames", 301, held_exit(), true},
        {"without START", 400, [] { auto f = held_exit(); f.start = 0; return f; }(), false},
        {"two buttons only", 400, [] { auto f = held_exit(); f.held = 0x300; return f; }(), false},
        {"keyboard control off", 400, held_exit(false), false},
        {"exit key", 1, [] { NetViewInputFrame f; f.keyboard_drives = true; f.exit_key = true; return f; }(), true},
    };
    // A new reader for each case, since the hold count lives in the reader and would otherwise run
    // on into the next row. Only the result of the last read is checked: 300 equal frames, five
    // seconds at 60 a second, are still too few and the 301st gives the exit, while the exit key
    // needs a single frame.
    for (const Case& c : cases) {
        NetViewInputReader r;
        NetViewInput in;
        for (int i = 0; i < c.frames; ++i) r.read(c.frame, &in);
        EXPECT_EQ(in.exit_combination, c.exit) << c.name;
    }

    // Letting go starts the count again.
    NetViewInputReader r;
    NetViewInput in;
    for (int i = 0; i < 250; ++i) r.read(held_exit(), &in);
    r.read(NetViewInputFrame{}, &in);
    // 250 frames on each side of the release make 500, well past the limit if they were added up;
    // counted from the release they stay below it.
    for (int i = 0; i < 250; ++i) r.read(held_exit(), &in);
    EXPECT_FALSE(in.exit_combination);
}

TEST(NetViewInputReader, TouchBeginsOnceAndDragsFromWhereItBegan) {
    NetViewInputReader r;
    NetViewInput in;
    NetViewInputFrame f;
    f.touching = true;
    f.touch_x = 300;
    f.touch_y = 100;
    r.read(f, &in);
    EXPECT_TRUE(in.touch_pressed);
    EXPECT_EQ(in.drag_dy, 0);
    f.touch_y = 64;
    r.read(f, &in);
    EXPECT_FALSE(in.touch_pressed);
    EXPECT_TRUE(in.touching);
    // The drag is the present height less the one where the touch began: 64 - 100 = -36.
    EXPECT_EQ(in.drag_dy, -36);
    f.touching = false;
    r.read(f, &in);
    EXPECT_EQ(in.drag_dy, 0);
    f.touching = true;
    // A new touch takes a new origin; measured from the old one at 100, this frame would give a
    // drag of 100.
    f.touch_y = 200;
    r.read(f, &in);
    EXPECT_TRUE(in.touch_pressed);
    EXPECT_EQ(in.drag_dy, 0);
}

TEST(NetViewCabinet, CreditRecordCarriesTheGroupFlag) {
    game_flow_reset();
    // The group flag is no argument of the store but follows from flags2, so flags2 has to be set
    // before the call.
    game_flow().flags2 = 0x08;
    credit_record_store(1, true, 0x1234);
    EXPECT_EQ(credit_record().matching_type, 1u);
    EXPECT_TRUE(credit_record().group);
    EXPECT_EQ(credit_record().watch, 1);
    EXPECT_EQ(credit_record().watch_room_attr, 0x1234);
    game_flow().flags2 = 0;
    // Same matching type again, so the changed group and watch values show that a second store
    // overwrites what the first one left.
    credit_record_store(1, false, 0);
    EXPECT_FALSE(credit_record().group);
    EXPECT_EQ(credit_record().watch, 0);
}

TEST(NetViewCabinet, TheViewIsWantedOnceAndEndsWithItsTask) {
    startup_install();
    task_system_init();
    EXPECT_TRUE(net_view_wanted());
    EXPECT_FALSE(net_view_alive());   // no view yet
    net_view_mark_opened();
    net_view_open();
    EXPECT_TRUE(net_view_alive());
    EXPECT_FALSE(net_view_wanted());  // once per start-up
    run_tasks();                      // no session: the view waits for the matching server
    EXPECT_TRUE(net_view_alive());
    // The view is expected to be gone only after one more pass of the tasks, so the check follows
    // run_tasks.
    close_all_tasks();
    run_tasks();
    EXPECT_FALSE(net_view_alive());
}

}  // namespace
