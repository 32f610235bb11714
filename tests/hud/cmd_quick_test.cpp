// The target command menu's send table and gate, the communication balloon's visibility,
// and the quick-message window's sets, lock-out and remembered opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/task.h"
#include "hud/announce.h"
#include "hud/hud_battle_facts.h"
#include "stage/scnev.h"
#include "support/test_players.h"
#include "chat_wire.h"
#include "hud/battle_hud.h"
#include "hud/chat_limits.h"
#include "hud/cmd_balloon.h"
#include "hud/cmdmenu.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/quick_msg.h"
#include "hud/tabs.h"
#include "support/scoped_imports.h"
#include "ui2d/touch.h"
#include "widget_art.h"

namespace {

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_reset();
        task_system_init();
        touch_region_task_open();
        widget_art_load();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        std::memset(static_cast<void*>(&w), 0, sizeof w);
    }
    void TearDown() override {
        hud_quick_exit(&w);
        hud_cmd_exit(&w);
        hud_quick_reset();
        hud_battle_facts_reset();
        hud_set_cue_sink(nullptr);
        close_all_tasks();
        aet_banks_reset();
    }
    BattleHudWork w{};
    ScopedImports<HudImports> imports{hud_imports()};
    ChatWire wire;
    std::vector<ChatWire::Sent>& sent = ChatWire::sent();
    std::vector<int32_t> cues;
};

TEST(CommandArgs, ValueAndAddresseeByTargetKind) {
    struct Case {
        int kind, c;
        int value, addressee;
    } cases[] = {
        {0, 5, -1, -1},  {3, 2, 7, -1},   {3, 30, -1, 7},  {10, 9, 7, -1},  {15, 9, 0x123, -1},
        {19, 138, -1, -1}, {19, 139, -1, 7}, {5, 24, -1, 7},  {23, 6, 0x123, -1}, {28, 28, 0x4567, -1},
        {40, 71, -1, -1},
    };
    for (const Case& c : cases) {
        int v = 0, a = 0;
        hud_menu_command_args(c.kind, 7, c.c, 0x123, 0x4567, &v, &a);
        EXPECT_EQ(v, c.value) << c.kind << "/" << c.c;
        EXPECT_EQ(a, c.addressee) << c.kind << "/" << c.c;
    }
}

TouchDeviceState g_touch{};

TEST_F(Commands, MenuReleasedDuringTheLockOutRefusesAndTheSameTargetDoesNotReopen) {
    TouchDeviceState& touch = g_touch;
    touch = TouchDeviceState{};
    imports->touch_state = [](TouchDeviceState& t) {
        t = g_touch;
        return true;
    };
    hud_cmd_init(&w);
    ASSERT_TRUE(target_menu_request(&w, 3, 100, 2, 100));
    touch.held = 1;
    touch.x = 100, touch.y = 100;
    target_menu_update(&w);
    ASSERT_EQ(hud_menu_state().state, 2);
    EXPECT_FALSE(target_menu_request(&w, 3, 100, 2, 100));  // open on the same target
    w.chat_limits[CHAT_LOCKOUT] = 600;
    target_menu_update(&w);
    touch.held = 0;
    target_menu_update(&w);  // released while locked out
    EXPECT_TRUE(sent.empty());
    ASSERT_FALSE(cues.empty());
    EXPECT_EQ(cues.back(), CHAT_REFUSED_CUE);
    EXPECT_EQ(hud_menu_state().done, 1);
    // Untouched, the menu closes when its five seconds have run out.
    for (int i = 0; i < 301 && hud_menu_state().state == 2; ++i) target_menu_update(&w);
    EXPECT_NE(hud_menu_state().state, 2);
}

// Every player is in the battle; the own player 0 at the origin, player 5 at 149 units, 7 at 151.

TEST_F(Commands, BalloonOfADistantOrWarpingPilotIsNotDrawn) {
    TestPlayers players;
    set_local_player(0);
    for (PlayerWork& p : players.records) {
        p.flags |= pflag::ENTERED;
        p.state = 5;
    }
    players.records[5].pos = {149, 0, 0};
    players.records[7].pos = {0, 0, 151};
    w.popup_area.slot.obj = aet_obj_create();
    struct Case {
        int speaker, value;
        bool drawn;
    } cases[] = {{0, 1, true}, {5, 1, true}, {7, 1, false}, {7, -1, true}};
    for (const Case& c : cases) {
        hud_feed_work().balloon = CommBalloon{1, c.speaker, 3, 0, c.value};
        comm_balloon_update(&w);
        EXPECT_EQ((w.popup_area.slot.flags & 1) != 0, c.drawn) << c.speaker << " " << c.value;
    }
    // While the own robot warps the balloon hides, unless the robot is already on the field.
    hud_feed_work().balloon = CommBalloon{1, 5, 3, 0, 1};
    players.records[0].state = 4;
    comm_balloon_update(&w);
    EXPECT_EQ(w.popup_area.slot.flags & 1, 0u) << "warping";
    players.records[0].flags2 |= pflag2::IN_HITS;
    comm_balloon_update(&w);
    EXPECT_EQ(w.popup_area.slot.flags & 1, 1u) << "warping onto the field";
    w.flags |= HUD_BATTLE_OVER;
    comm_balloon_update(&w);
    EXPECT_EQ(w.popup_area.slot.flags & 1, 0u);
    aet_obj_release(&w.popup_area.slot.obj);
    hud_feed_work().balloon = CommBalloon{};
}

// The open window stays while the target command menu is open, though the chat tab has
// closed, and closes with the menu.
TEST_F(Commands, QuickWindowStaysOpenWhileTheCommandMenuIsOpen) {
    scnev_exit_all();
    hud_quick_reset();
    hud_tabs() = HudTabs{};
    hud_tabs().chat_open = 1;
    hud_quick_init(&w);
    hud_quick_update(&w);
    ASSERT_EQ(hud_quick().open, 1);
    TargetMenu*& menu = reinterpret_cast<TargetMenu*&>(w.info_panel);
    tgtmenu_create(&menu);  // released by the fixture's command exit
    ASSERT_NE(menu, nullptr);
    menu->open = 1;
    hud_tabs().chat_open = 0;
    hud_quick().timer = 5;
    hud_quick_update(&w);
    EXPECT_EQ(hud_quick().open, 1);
    EXPECT_EQ(hud_quick().timer, 600) << "the menu renews the window's ten seconds";
    menu->open = 0;
    hud_quick_update(&w);
    EXPECT_EQ(hud_quick().open, 0);
}

TEST_F(Commands, QuickMessageSetsLockOutAndRememberedWindow) {
    EXPECT_EQ(hud_quick_message(0, 0, 6, false, false), 34);
    EXPECT_EQ(hud_quick_message(0, 0, 0, true, true), 33);
    EXPECT_EQ(hud_quick_message(0, 1, 6, false, false), 36);
    EXPECT_EQ(hud_quick_message(2, 5, 0, false, false), 41);
    EXPECT_EQ(hud_quick_message(0, 5, 0, false, false), -1);
    scnev_exit_all();  // the stage runs no scene events: message set 0
    // The last battle ended with the window open (the chat tab held it).
    hud_quick_reset();
    hud_tabs() = HudTabs{};
    hud_tabs().chat_open = 1;
    hud_quick_init(&w);
    hud_quick_update(&w);
    ASSERT_EQ(hud_quick().open, 1);
    hud_quick_exit(&w);
    EXPECT_TRUE(hud_quick_left_open());
    hud_quick_init(&w);
    EXPECT_EQ(hud_quick().message_set, 0);
    EXPECT_EQ(hud_quick().buttons[5].enabled, 0);  // five buttons only
    EXPECT_EQ(hud_quick().buttons[5].region, nullptr);
    EXPECT_EQ(hud_quick().buttons[0].enabled, 1);
    cues.clear();
    hud_quick_update(&w);
    EXPECT_EQ(hud_quick().open, 1);
    EXPECT_TRUE(std::find(cues.begin(), cues.end(), 65742) == cues.end());  // reopened silently
    // A press sends the button's message; during the lock-out nothing and the dark variant shows.
    TouchRegion* r = hud_quick().buttons[1].region;
    ASSERT_NE(r, nullptr);
    r->prev_state = TOUCH_HELD_INSIDE;
    r->state = TOUCH_RELEASED;
    hud_quick_update(&w);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 35);
    w.chat_limits[CHAT_COOLDOWN] = 0;
    w.chat_limits[CHAT_LOCKOUT] = 600;
    hud_quick_update(&w);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(aet_obj_is_active(&hud_quick().buttons[1].dark));
    hud_quick_exit(&w);
    // The stage runs a scene event of kind 5: set 3, six buttons.
    ScnevPlacement unit;
    unit.kind = 5;
    ASSERT_TRUE(scnev_add_unit(unit));
    w.rule.battle_kind = 5;  // free-for-all: not reopened
    hud_quick_init(&w);
    EXPECT_EQ(hud_quick().message_set, 3);
    EXPECT_EQ(hud_quick().buttons[5].enabled, 1);
    EXPECT_EQ(hud_quick().request, 0);
    scnev_exit_all();
    hud_tabs() = HudTabs{};
}

}  // namespace
