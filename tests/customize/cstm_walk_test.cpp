// A customise visit walked by touch over the demo layouts: Menu, Robot (a leg part
// equipped and confirmed), Shop (a leg part bought), and leave. The visit leaves the
// tagged heaps and the task table as it found them, and the edits reach the player.
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/debugflags.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_drive.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "hud/overlay_env.h"
#include "netform/forms.h"
#include "support/cstm_taps.h"
#include "support/layout_art.h"
#include "support/scoped_imports.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"

namespace {

constexpr uint16_t kOwnedLeg = 149, kShopLeg = 3083;

// The title server's purchase session as customise sees it.
void walk_imports() {
    cstm_imports().link_level = [] { return 1; };
    cstm_imports().request_purchase = [](const CstmPurchaseRequest&) { return true; };
    cstm_imports().purchase_busy = [] { return false; };
    cstm_imports().purchase_succeeded = [] { return true; };
}

class CstmWalkTest : public CstmTest, protected CstmTaps {
protected:
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        touch.attach();
        walk_imports();
        part_rows(30);
        player.card_present = true;
        player.run_with_tasks();   // the card task runs every frame, as in the program
        player.pd.game_points = 1000;
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        cstm_item_work_set_owned(&player.pd.items, kOwnedLeg, true);
        cstm_item_work_mark_unlocked(&player.pd.items, kShopLeg);
        game_flow().mode = CUSTOMIZE;
        game_flow().result = 0;
        cstm_set_selection_time(900);
    }
    void TearDown() override {
        close_all_tasks();
        TestTouchPanel::detach();
        CstmTest::TearDown();
    }
    static CustomizeTaskWork* work() { return cstm_task_work(); }
    static cstm::CustomizeCategorySelect* select() {
        auto* m = work() ? dynamic_cast<cstm::CustomizeModeRobot*>(work()->mode) : nullptr;
        return m ? m->select : nullptr;
    }
    // Answers the open window (Yes when offered and `yes`, else No or OK) and waits until
    // it has closed or the next question took its place.
    static bool answer(bool yes) {
        if (!until([] { return work()->message_window->state == MSGWIN_OPEN; })) return false;
        MsgWindow* m = work()->message_window;
        m->choice = (m->flags & MSGWIN_YES) ? (yes ? MSGWIN_CHOICE_YES : MSGWIN_CHOICE_NO) : MSGWIN_CHOICE_OK;
        static int tag;
        tag = work()->message_tag;
        return until([] { return !cstm_msg_is_open(*work()) || work()->message_tag != tag; });
    }
    // Taps the row of `item` in the open list (rows on the page shown).
    void tap_row(uint32_t item) {
        cstm::CategoryList& l = select()->list;
        const ItemPager p = l.active_pager();
        int row = -1;
        for (int i = 0; i < p.count; ++i)
            if (p.items[i] == item) row = i - p.top;
        ASSERT_GE(row, 0) << item;
        char node[16];
        std::snprintf(node, sizeof node, "t_win_%02d", row + 1);
        tap(6, node);
    }
    static bool list_browsing() { return select() && select()->handoff_phase == 3 && select()->list.state == 0; }
    // Opens the leg parts and steps into the group that holds `item`.
    void open_legs_group_of(uint32_t item) {
        tap(6, "t_parts_leg");
        ASSERT_TRUE(until(list_browsing));
        cstm::CategoryList& l = select()->list;
        ASSERT_EQ(l.in_group, 0);
        int group = -1;
        for (size_t g = 0; g < l.groups.size(); ++g)
            for (uint32_t id : l.groups[g].items) group = id == item ? int(g) : group;
        ASSERT_GE(group, 0);
        char node[16];
        std::snprintf(node, sizeof node, "t_win_%02d", group - l.pager.top + 1);
        tap(6, node);
        ASSERT_TRUE(until([] { return list_browsing() && select()->list.in_group == 1; }));
    }
};

// Live tagged-heap blocks by tag (read from the heaps' block dump) and the task count.
struct Snapshot {
    std::map<std::string, int> tags;
    int tasks = 0;
    static Snapshot take() {
        Snapshot s;
        for (int heap = 0; heap < kMemHeapCount; ++heap) {
            dbg_recent_clear();
            mem_dump_blocks(heap);
            std::istringstream in(dbg_recent_text());
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream ls(line);
                std::string idx, addr, tag;
                if (ls >> idx >> addr >> tag && idx.size() == 4 && std::isdigit(uint8_t(idx[0])) && tag.size() == 4 &&
                    tag.find('(') == std::string::npos)
                    ++s.tags[std::to_string(heap) + ":" + tag];
            }
        }
        s.tasks = task_linked_count();
        return s;
    }
};

}  // namespace

TEST_F(CstmWalkTest, MenuRobotShopAndLeaveByTouch) {
    const Snapshot before = Snapshot::take();
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    EXPECT_EQ(work()->time_left, 900);

    // Robot: the owned leg part previewed, equipped and confirmed.
    tap(8, "t_kitai");
    ASSERT_TRUE(until([] { return work()->mode_id == 1 && select(); }));
    const int time_in_robot = work()->time_left;
    open_legs_group_of(kOwnedLeg);
    tap_row(kOwnedLeg);
    EXPECT_EQ(cd_part(work()->saved, 3), kOwnedLeg);
    EXPECT_NE(cd_part(work()->edited, 3), kOwnedLeg);
    tap(6, "t_equip");
    ASSERT_TRUE(until([] { return select()->handoff_phase == 0; }));
    EXPECT_EQ(cd_part(work()->edited, 3), kOwnedLeg);
    EXPECT_EQ(time_in_robot, work()->time_left) << "the time stands still outside the Menu";
    tap(3, "t_01");
    ASSERT_EQ(work()->message_tag, 23);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));
    EXPECT_EQ(cd_part(player.pd.custom, 3), kOwnedLeg);

    // Shop: the shop leg part bought, not put on, and the list closed.
    tap(8, "t_shop");
    ASSERT_TRUE(until([] { return work()->mode_id == 2 && select(); }));
    open_legs_group_of(kShopLeg);
    tap_row(kShopLeg);
    tap(6, "t_buy");
    ASSERT_EQ(work()->message_tag, 5);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(until([] { return work()->message_tag == 7 || work()->message_tag == 9 || work()->message_tag == 8; }));
    ASSERT_TRUE(answer(false));
    ASSERT_TRUE(until([] { return list_browsing() && !cstm_msg_is_open(*work()); }, 1200));
    EXPECT_TRUE(cstm_item_work_is_owned(&player.pd.items, kShopLeg));
    EXPECT_FLOAT_EQ(player.pd.game_points, 800.f);
    tap(6, "t_close");
    ASSERT_TRUE(until([] { return select()->handoff_phase == 0; }));
    tap(3, "t_01");  // enough chip capacity: the Shop ends without a question
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));

    // Leave.
    tap(8, "t_menu");
    ASSERT_TRUE(until([] { return work() == nullptr; }));
    run_tasks();
    EXPECT_EQ(game_flow().result, 1);
    EXPECT_LT(cstm_selection_time(), 900);

    Snapshot after = Snapshot::take();
    EXPECT_EQ(after.tasks, before.tasks);
    EXPECT_GT(before.tags.size(), 0u);
    EXPECT_EQ(after.tags, before.tags);
}

TEST_F(CstmWalkTest, MenuTimeCountsDownWithACuePerLastSecond) {
    std::vector<int32_t> cues;
    hud_set_cue_sink([&](int32_t cue, uint32_t) { cues.push_back(cue); });
    cstm_set_selection_time(600);
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    for (int f = 0; f < 700; ++f) run_tasks();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), 0x100E1), 10);
    EXPECT_LE(work()->time_left, 0);
    EXPECT_EQ(work()->mode_id, 0);  // the Menu still takes choices at 0
    hud_set_cue_sink(nullptr);
}

TEST_F(CstmWalkTest, TestModeReturnsToTheRobot) {
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    work()->next_mode_id = 7;
    ASSERT_TRUE(until([] { return work()->mode_id == 7; }));
    ASSERT_TRUE(until([] { return work()->mode_id != 7; }));
    EXPECT_EQ(work()->mode_id, 1);
}

// The drive opened by its request and left by a mode switch: its battle tasks were
// children of the customise task and are closed, its receiver freed, the server left.
TEST_F(CstmWalkTest, TestDriveLeftByAModeSwitchLeavesNothingBehind) {
    static bool server;
    static TaskInfo* parent;
    server = false;
    parent = nullptr;
    ScopedImports<CstmImports> imp(cstm_imports());
    imp->drive_net_task = [] { return false; };
    imp->drive_setup_complete = [](const void* p) { return p != nullptr; };
    imp->drive_connect = [] {
        server = true;
        return true;
    };
    imp->drive_connected = [] { return server; };
    imp->drive_game_ready = [] { return server; };
    imp->drive_send_form = [](AbstractNetForm&) { return true; };
    imp->drive_send_game_in = [] {};
    imp->drive_scene_load = [] { return true; };
    imp->drive_scene_pending = [] { return false; };
    imp->drive_scene_free = [] {};
    imp->drive_open_battle_tasks = [] {
        parent = task_current();
        for (int i = 0; i < 3; ++i) open_task(32, TASK_TID_TAGGED, int32_t(make_tag("TDRV")) + i, 6);
    };
    imp->drive_leave_lobby = [] { server = false; };
    debug_flag_set(40);

    const Snapshot before = Snapshot::take();
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    const Snapshot menu = Snapshot::take();
    ASSERT_TRUE(cstm_test_drive_request(*work()));
    ASSERT_TRUE(until([] {
        auto* m = dynamic_cast<cstm::CustomizeModeTest*>(work()->mode);
        return m && m->state == 5;
    }));
    run_tasks();
    EXPECT_TRUE(server);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent, find_task_by_uid(int32_t(make_tag("CSTM")))) << "the battle's tasks are the customise task's children";
    EXPECT_EQ(task_linked_count(), menu.tasks + 3);
    EXPECT_EQ(work()->sub_screen->mode, nullptr) << "no sub mode during the drive";

    work()->next_mode_id = 0;  // the customise task switches modes
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));
    run_tasks();
    EXPECT_FALSE(server);
    EXPECT_EQ(task_linked_count(), menu.tasks);

    tap(8, "t_menu");
    ASSERT_TRUE(until([] { return work() == nullptr; }));
    run_tasks();
    debug_flag_clear(40);
    const Snapshot after = Snapshot::take();
    EXPECT_EQ(after.tasks, before.tasks);
    EXPECT_EQ(after.tags, before.tags);
}
