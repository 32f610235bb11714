// The sub-monitor frame's mode changes and its menu mode, on the demo customise layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/task.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "cstm_art.h"

namespace {

// Runs one sub-monitor frame through create, update and exit, and reads its slots to see what the
// menu shows. Tests edit the fixture's shared block, and step copies it into the frame before each
// update, so a change takes effect only at the next step. The menu object exists once an update
// has seen mode 0, so a test steps before it looks at slots.
class CstmSubTest : public ::testing::Test {
protected:
    CustomizeShared shared{};
    CustomizeSubImpl* sub = nullptr;
    uint8_t enabled[6] = {1, 1, 1, 1, 1, 1};
    void SetUp() override {
        cstm_art_load();
        task_system_init();
        shared.mode_id = 0;
        shared.menu_enabled = enabled;
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
    }
    void TearDown() override {
        customize_sub_exit(&sub);
        close_all_tasks();
        aet_banks_reset();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The copy replaces the frame's whole block, so a value written straight to
            // sub->shared would be lost here. menu_enabled is copied as a pointer, so edits to
            // enabled need no new assignment.
            std::memcpy(static_cast<void*>(&sub->shared), &shared, sizeof shared);
            customize_sub_update(sub);
            shared.events[0] = 0;  // the event bits last one frame
        }
    }
    // Null when the frame has no sub mode or one of another type, so tests use it to ask whether
    // the menu is there.
    CustomizeSubModeMenu* menu() { return dynamic_cast<CustomizeSubModeMenu*>(sub->mode); }
    bool visible(int slot) {
        const AetObj* o = menu()->slots[slot].obj;
        return o && (o->flags & AET_OBJ_VISIBLE);
    }
    // A missing object and a missing segment both give "", which makes a comparison fail instead
    // of reading through null.
    static std::string seg_start(const AetSlot& s) {
        return s.obj && s.obj->seg_start ? s.obj->seg_start->name : "";
    }
};

TEST_F(CstmSubTest, ModeChangesMakeAndDeleteTheSubMode) {
    step();
    ASSERT_NE(menu(), nullptr) << "the first update begins the menu";
    EXPECT_EQ(sub->mode_changed, 1);
    EXPECT_EQ(sub->last_mode_id, 0);
    for (int i = 0; i < CustomizeSubModeMenu::kSlots; ++i)
        EXPECT_NE(menu()->slots[i].obj, nullptr) << "slot " << i;
    EXPECT_FALSE(menu()->slots[0].obj->failed) << "the menu's compositions resolve";
    step();
    EXPECT_EQ(sub->mode_changed, 0);
    shared.mode_id = 7;  // the test drive has no sub mode
    step();
    EXPECT_EQ(sub->mode, nullptr);
    EXPECT_EQ(sub->mode_changed, 1);
    shared.mode_id = 0;
    step();
    EXPECT_NE(menu(), nullptr);
}

TEST_F(CstmSubTest, CoversFollowTheDisabledItems) {
    struct Case {
        int disabled;  // -1 none
        bool null_list;
    };
    // The cases share one frame, so each also checks that the covers of the case before are hidden
    // again. In the last, item 2 is disabled in the array, but with a null list no cover may show.
    for (const Case c : {Case{-1, false}, Case{4, false}, Case{0, false}, Case{2, true}}) {
        for (uint8_t& e : enabled) e = 1;
        if (c.disabled >= 0) enabled[c.disabled] = 0;
        shared.menu_enabled = c.null_list ? nullptr : enabled;
        step();
        for (int slot = 8; slot < 18; ++slot) {
            // Two runs of five covers map to the same items: with item 4 disabled, slots 12 and 17
            // show.
            const int item = slot < 13 ? slot - 8 : slot - 13;
            const bool want = !c.null_list && item == c.disabled;
            EXPECT_EQ(visible(slot), want) << "disabled " << c.disabled << " slot " << slot;
        }
        for (int slot = 2; slot < 8; ++slot) EXPECT_TRUE(visible(slot)) << slot;
    }
}

TEST_F(CstmSubTest, OnlyTheChosenItemPlaysItsTail) {
    step();
    shared.menu_cursor = 2;
    shared.events[0] = 1;
    step();
    for (int item = 0; item < 5; ++item)
        EXPECT_EQ(seg_start(menu()->slots[2 + item]) == "loop_end", item == 2) << item;
    const AetObj* o = menu()->slots[4].obj;
    ASSERT_TRUE(o->queued_start && o->queued_end);
    EXPECT_STREQ(o->queued_start->name, "loop_st") << "then loops again";
    EXPECT_STREQ(o->queued_end->name, "loop_end");
}

TEST_F(CstmSubTest, LeaveTailPlaysOncePerVisit) {
    step();
    // Good for this visit only; after the mode changes below, the slot is fetched again through
    // menu().
    AetSlot& back = menu()->slots[7];
    shared.events[0] = 4;
    step();
    EXPECT_EQ(seg_start(back), "loop_end");
    EXPECT_EQ(back.obj->flags & AET_OBJ_LOOP, 0u);
    EXPECT_EQ(int(back.r0), 1);
    step(120);  // the tail ends, the idle loop comes back
    EXPECT_EQ(int(back.r0), 2);
    EXPECT_EQ(seg_start(back), "loop_st");
    shared.events[0] = 4;  // chosen again in the same visit: nothing
    step();
    EXPECT_EQ(seg_start(back), "loop_st");
    EXPECT_EQ(int(back.r0), 2);
    // A new visit starts over.
    shared.mode_id = 1;
    // This step lets the frame see mode 1; without it the update would find mode 0 still set and
    // no new visit would begin.
    step();
    shared.mode_id = 0;
    step();
    shared.events[0] = 4;
    step();
    EXPECT_EQ(seg_start(menu()->slots[7]), "loop_end");
}

}  // namespace
