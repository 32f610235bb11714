// Picks of the selection ring from the stick and of the target command menu from the
// touch panel.
#include <gtest/gtest.h>

#include <vector>

#include "core/frametiming.h"
#include "hud/cmdmenu.h"
#include "hud/overlay_env.h"
#include "hud/ring.h"
#include "ui2d/touch.h"
#include "widget_art.h"

namespace {

class Ring : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        RingLinks l;
        l.weapons = [this](int, RingWeapons& out) {
            out = weapons;
            return true;
        };
        l.seat_count = [](int) { return 3; };
        l.rider = [](int, int seat) { return seat == 2 ? 7 : -1; };
        ring_set_links(l);
        ring_create(&ring);
        ASSERT_NE(ring, nullptr);
    }
    void TearDown() override {
        ring_release(&ring);
        ring_links_reset();
    }
    int pick(float x, float y) {
        ring->stick_x = x;
        ring->stick_y = y;
        ring_update(ring);
        return ring->selected;
    }
    SelectRing* ring = nullptr;
    RingWeapons weapons;
};

TEST_F(Ring, StickSectorsPickWeaponSlots) {
    ASSERT_TRUE(ring_open(ring, 0, 0));
    EXPECT_EQ(ring->sectors, 4);
    struct Case {
        float x, y;
        int position, slot;
    } cases[] = {{0, 65, 1, 0}, {65, 0, 2, 1}, {0, -65, 3, 3}, {-65, 0, 4, 2}, {64, 0, 0, 4}, {50, 50, 2, 1}, {0, 0, 0, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(pick(c.x, c.y), c.position) << c.x << "," << c.y;
        EXPECT_EQ(ring_position_slot(ring->selected), c.slot);
    }
    pick(200, 0);
    EXPECT_NEAR(ring->stick_x, 96.0f, 1e-4);
    EXPECT_EQ(ring->selected, 2);
}

TEST_F(Ring, SlotsThatCannotBeTakenKeepTheSelection) {
    ASSERT_TRUE(ring_open(ring, 0, 0));
    EXPECT_EQ(pick(65, 0), 2);
    weapons.special_charge = 3;
    EXPECT_EQ(pick(0, -65), 2);  // special still charging
    weapons.special_charge = 0;
    weapons.spent[2] = true;
    weapons.group[2] = 5;
    EXPECT_EQ(pick(-65, 0), 2);  // spent extra weapon
    weapons.group[2] = 17;
    weapons.items[2] = 1;
    EXPECT_EQ(pick(-65, 0), 4);  // items left
    weapons.usable_mask = 0xE;
    EXPECT_EQ(pick(0, 65), 4);   // main not in the usable mask
    weapons.slots = 2;
    EXPECT_EQ(pick(0, -65), 4);  // no special slot
    // Confirm with cancel: the centre, whatever the stick says; the ring closes once its
    // white flash has played (at once when no ring layout is loaded).
    ring->confirmed = ring->cancel = 1;
    EXPECT_EQ(pick(65, 0), 0);
    for (int i = 0; i < 240 && ring->open; ++i) ring_update(ring);
    EXPECT_FALSE(ring->open);
}

TEST_F(Ring, SeatsTakenByOthersCannotBeChosen) {
    ASSERT_TRUE(ring_open(ring, 3, 2));
    EXPECT_EQ(ring->seats, 3);
    EXPECT_EQ(pick(0, 65), 1);   // seat 1
    EXPECT_EQ(pick(65, 0), 1);   // seat 2: another rider
    EXPECT_EQ(pick(-65, 0), 4);  // seat 3
}

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        widget_art_load();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        MenuLinks l;
        l.touch = [this](TouchDeviceState& out) {
            out = touch;
            return true;
        };
        l.battle_kind = [this] { return battle_kind; };
        l.plant_letter = [](int v) { return 'A' + v; };
        tgtmenu_set_links(l);
        tgtmenu_create(&menu);
    }
    void TearDown() override {
        tgtmenu_release(&menu);
        tgtmenu_links_reset();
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
    TouchDeviceState touch{};
    int battle_kind = 0;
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
    battle_kind = 5;
    EXPECT_EQ(release_at(1, 20, -10), -1);  // everybody against everybody: nothing
    battle_kind = 0;
    tgtmenu_open(11, 100, menu, 100, 2);    // plant C
    EXPECT_EQ(menu->choices[0].row, 105);
    EXPECT_EQ(menu->choices[1].row, 127);
    EXPECT_EQ(menu->choices[2].row, 60);
    EXPECT_TRUE(menu->choices[3].disabled);
    tgtmenu_open(11, 100, menu, 100, 20);   // no letter: the kind's own row
    EXPECT_EQ(menu->choices[0].row, 114);
    EXPECT_TRUE(tgtmenu_kind_is(menu, 46) == false && tgtmenu_kind_is(menu, 47) && tgtmenu_kind_is(menu, 11));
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
