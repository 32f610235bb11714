// Picks of the selection ring from the stick and of the target command menu from the
// touch panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "base/task.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "fake_field_links.h"
#include "field/machine.h"
#include "support/test_players.h"
#include "hud/cmdmenu.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "hud/ring.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_data.h"
#include "objective/ctpt_query.h"
#include "objective/stage_info.h"
#include "support/scoped_imports.h"
#include "ui2d/touch.h"
#include "widget_art.h"

namespace {

class Ring : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        task_system_init();
        ring_create(&ring);
        ASSERT_NE(ring, nullptr);
    }
    void TearDown() override {
        ring_release(&ring);
        close_all_tasks();
    }
    int pick(float x, float y) {
        ring->stick_x = x;
        ring->stick_y = y;
        ring_update(ring);
        return ring->selected;
    }
    SelectRing* ring = nullptr;
};

TEST_F(Ring, StickSectorsNamePositions) {
    struct Case {
        float x, y;
        int position, slot;
    } cases[] = {{0, 65, 1, 0}, {65, 0, 2, 1}, {0, -65, 3, 3}, {-65, 0, 4, 2}, {64, 0, 0, 4}, {50, 50, 2, 1}, {0, 0, 0, 4}};
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        const int p = ring_stick_position(x, y, 4);
        EXPECT_EQ(p, c.position) << c.x << "," << c.y;
        EXPECT_EQ(ring_position_slot(p), c.slot);
    }
    float x = 200, y = 0;
    EXPECT_EQ(ring_stick_position(x, y, 4), 2);
    EXPECT_NEAR(x, 96.0f, 1e-4) << "the vector is shortened to 96";
}

TEST_F(Ring, WhichPositionsCanBeTaken) {
    const auto with = [](auto change) {
        RingWeapons w;
        change(w);
        return w;
    };
    const struct {
        const char* name;
        RingWeapons w;
        int position;
        bool takeable;
    } cases[] = {
        {"main", RingWeapons{}, 1, true},
        {"cancel, whatever the weapons", with([](RingWeapons& w) { w.slots = 0; }), 0, true},
        {"special still charging", with([](RingWeapons& w) { w.special_charge = 3; }), 3, false},
        {"spent extra weapon", with([](RingWeapons& w) { w.spent[2] = true, w.group[2] = 5; }), 4, false},
        {"spent, items left", with([](RingWeapons& w) { w.spent[2] = true, w.group[2] = 17, w.items[2] = 1; }), 4, true},
        {"spent, group 99", with([](RingWeapons& w) { w.spent[2] = true, w.group[2] = 99; }), 4, true},
        {"spent but in hand", with([](RingWeapons& w) { w.spent[2] = true, w.group[2] = 5, w.current = 2; }), 4, true},
        {"not in the usable mask", with([](RingWeapons& w) { w.usable_mask = 0xE; }), 1, false},
        {"no special slot", with([](RingWeapons& w) { w.slots = 3; }), 3, false},
        {"locked", with([](RingWeapons& w) { w.locked = true; }), 2, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ring_position_takeable(c.w, c.position), c.takeable) << c.name;
}

TEST_F(Ring, WithoutAnArmsUnitOnlyCancelAndConfirmCloses) {
    ASSERT_TRUE(ring_open(ring, 0, 0));
    EXPECT_EQ(ring->sectors, 4);
    EXPECT_EQ(pick(0, 65), 0) << "no weapons read: the main slot cannot be taken";
    // Confirm with cancel: the centre, whatever the stick says; the ring closes once its
    // white flash has played (at once when no ring layout is loaded).
    ring->confirmed = ring->cancel = 1;
    EXPECT_EQ(pick(65, 0), 0);
    for (int i = 0; i < 240 && ring->open; ++i) ring_update(ring);
    EXPECT_FALSE(ring->open);
}

TEST_F(Ring, SeatsTakenByOthersCannotBeChosen) {
    // Player 3 drives a three-seat machine of the field's machine task; player 7 rides seat 2.
    FakeFieldLinks field;
    machine_open_task();
    ASSERT_NE(machine_task_work(), nullptr);
    MachineSpawnParam sp;
    sp.owner = -1;
    sp.type = 5;
    sp.serial = 1;
    sp.seat_count = 3;
    const uint32_t key = machine_spawn(sp);
    MachineWork* m = machine_find_record(key);
    ASSERT_NE(m, nullptr);
    m->seats[0].rider = 3;
    m->seats[1].rider = 7;
    machine_task_work()->players[3].key = int32_t(key);
    ASSERT_TRUE(ring_open(ring, 3, 2));
    EXPECT_EQ(ring->seats, 3);
    EXPECT_EQ(pick(0, 65), 1);   // seat 1: its own
    EXPECT_EQ(pick(65, 0), 1);   // seat 2: another rider
    EXPECT_EQ(pick(-65, 0), 4);  // seat 3: free
    ASSERT_TRUE(ring_open(ring, 4, 2));
    EXPECT_EQ(ring->seats, 0) << "a player in no vehicle has no seats";
}

TouchDeviceState g_touch{};
bool touch_of_test(TouchDeviceState& out) {
    out = g_touch;
    return true;
}

// The menu over the real player records (a fake holding them), the demo stage's control
// points and the touch panel's state from the test.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        widget_art_load();
        task_system_init();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        imports->touch_state = touch_of_test;
        set_local_player(0);
        for (int i = 0; i < kPlayerCount; ++i) players.records[size_t(i)].team = i % 2;
        ctpt_data_install(ctpt_data_demo());
        stage_info_task_open();
        ctpt_task_open();
        tgtmenu_create(&menu);
    }
    void TearDown() override {
        tgtmenu_release(&menu);
        close_all_tasks();
        ctpt_data_clear();
        battle_setup().rule.battle_kind = 0;
        hud_set_cue_sink(nullptr);
    }
    // Holds at (dx, dy) from the centre for a frame, then lets go there; the closing row.
    int release_at(int kind, float dx, float dy, int value = 0) {
        tgtmenu_open(kind, 400, menu, 300, value);
        touch = TouchDeviceState{};
        touch.held = 1;
        touch.x = 400 + dx;
        touch.y = 300 + dy;
        tgtmenu_update(menu);
        touch.held = 0;
        touch.released = 1;
        for (int f = 0; f < 200; ++f)
            if (tgtmenu_update(menu)) return tgtmenu_chosen_row(&menu);
        return -2;
    }
    TargetMenu* menu = nullptr;
    TouchDeviceState& touch = g_touch;
    ScopedImports<HudImports> imports{hud_imports()};
    TestPlayers players;
    std::vector<int32_t> cues;
};

TEST_F(Menu, FingerOffsetsPickChoices) {
    struct Case {
        float dx, dy;
        int choice;
    } cases[] = {{20, -10, 0}, {60, -20, 2}, {-60, 20, 3}, {-60, -20, 1}, {60, 20, 4}, {120, 0, -1}, {0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(tgtmenu_direction_choice(c.dx, c.dy), c.choice) << c.dx << "," << c.dy;
    EXPECT_EQ(release_at(1, 60, -20), 33);  // ally, upper right: "別々に行こう"
    EXPECT_EQ(release_at(1, 120, 0), -1);   // outside: cancelled
    EXPECT_EQ(cues.back(), 0x100C6);
}

TEST_F(Menu, DisabledChoicesAndPlantRows) {
    EXPECT_EQ(release_at(2, 60, -20), -1);  // enemy: the middle choices are empty
    EXPECT_EQ(release_at(2, 20, -10), 2);   // "敵発見"
    EXPECT_EQ(release_at(2, 60, 20), 30);   // "かかってこい"
    player_system().set_battle_kind(kBattleKindSolo);
    EXPECT_EQ(release_at(1, 20, -10), -1);  // everybody against everybody: nothing
    player_system().set_battle_kind(0);
    ASSERT_EQ(ctpt_get_point_letter(4), 'C');
    tgtmenu_open(11, 100, menu, 100, 4);    // plant C
    EXPECT_EQ(menu->choices[0].row, 105);
    EXPECT_EQ(menu->choices[1].row, 127);
    EXPECT_EQ(menu->choices[2].row, 60);
    EXPECT_TRUE(menu->choices[3].disabled);
    tgtmenu_open(11, 100, menu, 100, 20);   // no letter: the kind's own row
    EXPECT_EQ(menu->choices[0].row, 114);
    EXPECT_TRUE(tgtmenu_kind_is(menu, 46) == false && tgtmenu_kind_is(menu, 47) && tgtmenu_kind_is(menu, 11));
}

// The transfer device menu (kind 28) on the Aether battle's gates: "go to the device" and
// "defend it" name the gate by its index 0..4 in the gate list; a key that is no gate, or a
// later gate, keeps the rows that name no device (177, 190). The Aether transfer row stays.
TEST_F(Menu, DeviceRowsNameTheGateByItsIndex) {
    std::vector<CtptStageData> stages = ctpt_data_demo();
    ASSERT_FALSE(stages.empty());
    auto& aether = stages[0].aether;
    std::erase_if(aether, [](const AetherPlacement& a) { return a.type == 2; });
    for (int i = 0; i < 6; ++i) {
        AetherPlacement g;
        g.type = 2;
        g.pos = {10.0f * float(i), 0, -60};
        g.radius = 5;
        g.height_above = 10;
        aether.push_back(g);
    }
    ctpt_data_install(stages);
    battle_setup().rule.battle_kind = 6;
    aether_task_open();
    ASSERT_EQ(aether_gate_count(), 6);
    struct Case {
        int32_t key;
        int go, transfer, defend;
    } cases[] = {
        {aether_gate_at(0)->key, 172, 170, 184}, {aether_gate_at(1)->key, 173, 170, 185},
        {aether_gate_at(2)->key, 174, 170, 186}, {aether_gate_at(3)->key, 175, 170, 187},
        {aether_gate_at(4)->key, 176, 170, 188}, {aether_gate_at(5)->key, 177, 170, 190},
        {-1, 177, 170, 190},                     {aether_gate_at(0)->key + 100, 177, 170, 190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        tgtmenu_open(28, 100, menu, 100, c.key);
        EXPECT_EQ(menu->choices[0].row, c.go);
        EXPECT_EQ(menu->choices[1].row, c.transfer);
        EXPECT_EQ(menu->choices[2].row, c.defend);
        EXPECT_TRUE(menu->choices[3].disabled && menu->choices[4].disabled);
        // Released in the middle: "go to the device"; at the upper right: "defend it".
        EXPECT_EQ(release_at(28, 0, 0, c.key), c.go);
        EXPECT_EQ(release_at(28, 60, -20, c.key), c.defend);
    }
    EXPECT_STREQ(tgtmenu_target_name(28, aether_gate_at(1)->key), "Ａｅ転送装置β");
    EXPECT_STREQ(tgtmenu_target_name(28, aether_gate_at(5)->key), "Ａｅ転送装置");
}

TEST_F(Menu, TargetNamesAndAPlantThatChangesOwner) {
    std::snprintf(players.records[9].name, sizeof players.records[9].name, "PILOT9");
    EXPECT_STREQ(tgtmenu_target_name(1, 9), "PILOT9");
    EXPECT_STREQ(tgtmenu_target_name(11, 4), "プラントC");
    EXPECT_EQ(tgtmenu_target_name(28, 4), nullptr) << "a device names nothing: the kind's name is shown";
    // Plant C owned by this cabinet's team 0: the defence menu stands until team 1 takes it.
    StageInfoEntry* e = stage_info_entry(ctpt_point(4)->entry);
    ASSERT_NE(e, nullptr);
    e->owner = 0;
    EXPECT_FALSE(tgtmenu_target_lost(11, 4, 0));
    EXPECT_TRUE(tgtmenu_target_lost(12, 4, 2)) << "a neutral-plant menu on an owned plant";
    tgtmenu_open(11, 400, menu, 300, 4);
    touch = TouchDeviceState{};
    touch.held = 1;
    touch.x = 460;
    touch.y = 280;
    tgtmenu_update(menu);
    EXPECT_EQ(menu->selection, 2);
    e->owner = 1;
    bool closed = false;
    for (int f = 0; f < 100 && !closed; ++f) closed = tgtmenu_update(menu);
    EXPECT_TRUE(closed);
    EXPECT_EQ(tgtmenu_chosen_row(&menu), -1);
}

TEST_F(Menu, LostTargetCancels) {
    tgtmenu_open(1, 400, menu, 300, 9);
    touch = TouchDeviceState{};
    touch.held = 1;
    touch.x = 460;
    touch.y = 280;
    tgtmenu_update(menu);
    EXPECT_EQ(menu->selection, 2);
    EXPECT_TRUE(tgtmenu_cancel_for_target(&menu, 9));
    bool closed = false;
    for (int f = 0; f < 100 && !closed; ++f) closed = tgtmenu_update(menu);
    EXPECT_TRUE(closed);
    EXPECT_EQ(tgtmenu_chosen_row(&menu), -1);
}

}  // namespace
