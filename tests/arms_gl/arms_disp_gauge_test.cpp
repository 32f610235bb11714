// The weapon display's gauges, sight handlers and enemy-direction arrow, driven by
// information records over a layout bank that holds every composition they name (no GL:
// the elements are read back by composition name, activity and visibility).
#include <cmath>
#include <string>
#include <vector>

#include "arms/arms_disp.h"
#include "arms/arms_fixture.h"
#include "field/item.h"
#include "field/item_table.h"
#include "hud/feed.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/aet_write.h"
#include "render/spr_queue.h"

namespace {

constexpr int kCharge = 30, kCannon = 673, kRepair = 97, kLock = 954, kPlaced = 63, kExplode = 703;

// Bank 2 with the display's layouts: every composition holds one 16 x 16 rect and the
// loop markers the elements select.
void load_display_layouts() {
    const std::vector<AetWMarker> markers = {
        {5, "loop_st"},   {10, "loop_end"},  {15, "loop_st2"}, {20, "loop_end2"}, {25, "loop_st3"}, {30, "loop_end3"},
        {35, "loop_st4"}, {40, "loop_end4"}, {45, "loop_st5"}, {50, "loop_end5"}, {52, "loop_st6"}, {58, "loop_end6"}};
    const std::vector<std::string> gauge = {
        "base", "bullet", "bullet_reload", "special", "special_charge_base", "special_charge", "special_full",
        "special_filter", "tame_lv1", "tame_lv1_fla", "tame_lv2", "tame_lv2_fla", "tame_ef", "overheat_tameg",
        "batu", "empty", "reload", "overheat", "enemy_direction", "area_base", "area_enemy", "weapon_name",
        "type_a", "type_b"};
    const std::vector<std::string> sight = {
        "base", "base_friend", "base_enemy", "base_friend_ok", "repair", "rep_hit", "repair_own", "full", "drain",
        "repair_circle", "repair_txt", "hit", "explode", "txt1", "txt2", "gauge", "complete", "lock_text_ground",
        "select", "attack", "attack2", "accuracy", "start"};
    std::vector<AetWScene> scenes;
    for (int i = 0; i < 0x8c; ++i) {
        AetWSceneBuilder b(markers);
        const std::vector<std::string>& names =
            i == 0x1b ? gauge : i == 0x7d ? std::vector<std::string>{"base", "switchcannon_base", "switchcannon"} : sight;
        for (const std::string& n : names) b.comp(n, {aet_w_rect("plate", 0, 0, 0, 16, 16)});
        scenes.push_back(b.done("arms_" + std::to_string(i), {{16, 16, 1, {}}}));
    }
    ui2d_use_root();
    aet_banks_reset();
    ui2d_write_rom("rom/2d/aet_common.bin", aet_write(scenes));
    ASSERT_TRUE(aet_load_bank(2));
}

// The composition an element shows: its name while active and visible, else "".
std::string shown(const DispElem& e) {
    if (!e.obj || e.obj->failed || !aet_obj_is_active(&e.obj) || !(e.obj->flags & AET_OBJ_VISIBLE) ||
        !e.obj->selected)
        return "";
    return e.obj->selected->name;
}

class DispParts : public ArmsFixture {
protected:
    ArmsDispImpl* d = nullptr;
    ArmsInformation in;
    void SetUp() override {
        ArmsFixture::SetUp();
        load_display_layouts();
        ArmsRecord charge = weapon(1, 10, 1, 60, 0);
        ArmsRecord cannon = weapon(1, 10, 1, 60, 0);
        install_table({{kCharge, charge}, {kCannon, cannon}, {kRepair, weapon(1, 10, 1, 60, 0, 76)},
                       {kLock, weapon(1, 10, 1, 60, 0)}, {kPlaced, weapon(1, 10, 1, 60, 0, 17)},
                       {kExplode, weapon(1, 10, 1, 60, 0)}});
        item_table_install(item_table_demo(0));  // it has an item of kPlaced
        item_task_open();
        ASSERT_TRUE(arms_disp_create(&d));
        in.slot_count = 2;
        in.state_word = 0x180;
        in.special_gauge = 1.0f;
        for (ArmsInfoSlot& s : in.slots) s.arms_id = 1011;
    }
    void TearDown() override {
        arms_disp_destroy(&d);
        aet_banks_reset();
        ArmsFixture::TearDown();
        item_table_clear();
    }
    void hold(int arms) {
        in.slots[0].arms_id = arms;
        in.slots[0].total = in.slots[0].rounds = in.slots[0].mag_size = 10;
    }
    // One frame; the first after a change of arms carries the change bit.
    void frame(bool changed = false) {
        const uint32_t keep = in.state_word;
        if (changed) in.state_word |= 0x4;
        arms_disp_update(&d, &in);
        in.state_word = keep;
    }
};

TEST_F(DispParts, ChargeGaugesFollowTheLevel) {
    hold(kCharge);
    ArmsInfoSlot& e = in.slots[0];
    e.flags = 0x8000000;  // a charging weapon
    e.charge_step2 = 60, e.charge_step3 = 120, e.charge_limit = 240;
    frame(true);
    struct Case {
        float charge;
        int level;
        const char* lv1;
        const char* lv2;
        const char* ef;
        const char* over;
        const char* status;
    } cases[] = {
        {30, 1, "tame_lv1", "", "", "", ""},
        {90, 2, "tame_lv1", "tame_lv2", "", "", ""},
        {150, 3, "tame_lv1", "tame_lv2", "tame_ef", "", ""},
        {240, 4, "tame_lv1", "tame_lv2", "", "overheat_tameg", "overheat"},
        {0, 0, "tame_lv1", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        e.charge = c.charge;
        e.charge_level = c.level;
        frame();
        EXPECT_EQ(shown(d->gauges[6]), c.lv1);
        EXPECT_EQ(shown(d->gauges[8]), c.lv2);
        EXPECT_EQ(shown(d->gauges[10]), c.ef);
        EXPECT_EQ(shown(d->gauges[11]), c.over);
        EXPECT_EQ(shown(d->gauges[15]), c.status);
        EXPECT_EQ(shown(d->gauges[12]), "");  // not a switch cannon
    }
    // The level-2 bar is filled by the charge between the two thresholds.
    e.charge = 90, e.charge_level = 2;
    frame();
    const AetObj* bar = d->gauges[8].obj;
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR((bar->head - bar->start) / (bar->end - bar->start), 0.5f, 0.02f);
}

// The magazine bar shows the rounds left in the magazine, and a full magazine a full bar
// frame after frame (a looped bar held at its end wrapped round and read empty).
TEST_F(DispParts, MagazineBarShowsTheRoundsLeftAndStaysFull) {
    hold(kCharge);
    ArmsInfoSlot& e = in.slots[0];
    frame(true);
    const struct {
        int rounds;
        float ratio;
    } cases[] = {{10, 1.0f}, {5, 0.5f}, {0, 0.0f}, {10, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        e.rounds = c.rounds;
        for (int f = 0; f < 3; ++f) frame();
        EXPECT_EQ(shown(d->gauges[1]), "bullet");
        const AetObj* bar = d->gauges[1].obj;
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR((bar->head - bar->start) / (bar->end - bar->start), c.ratio, 0.02f);
    }
}

// The weapon-name popup starts on a change of arms only while the display's popup bit
// (hud bit 2, info state bit 9) is set, and plays out once.
TEST_F(DispParts, WeaponNamePopupNeedsItsDisplayBitAndPlaysOnce) {
    hold(kCharge);
    frame(true);
    EXPECT_EQ(shown(d->popup), "") << "without the popup bit";
    in.state_word |= 0x200;
    hold(kLock);
    frame(true);
    EXPECT_EQ(shown(d->popup), "weapon_name");
    for (int f = 0; f < 90; ++f) frame();
    EXPECT_EQ(shown(d->popup), "") << "played out";
}

TEST_F(DispParts, SwitchCannonStagesAndFade) {
    hold(kCannon);
    ArmsInfoSlot& e = in.slots[0];
    e.flags = 0x8000000;
    e.charge_limit = 400;
    frame(true);
    EXPECT_EQ(shown(d->gauges[12]), "switchcannon_base");
    EXPECT_EQ(d->gauges[12].obj->layout_id, 0x2007du);
    EXPECT_EQ(shown(d->gauges[6]), "");  // the charge gauges are not the cannon's
    struct Case {
        float charge;
        int level, stage;
    } cases[] = {{50, 1, 1}, {120, 1, 2}, {210, 2, 3}, {310, 2, 4}, {320, 3, 5}, {350, 3, 6}};
    for (const Case& c : cases) {
        e.charge = c.charge;
        e.charge_level = c.level;
        frame();
        EXPECT_EQ(d->gauges[13].state, c.stage) << c.charge;
        EXPECT_EQ(shown(d->gauges[13]), "switchcannon");
    }
    EXPECT_FLOAT_EQ(d->cannon_fade, 30.0f);  // half a second while charging
    e.charge = 0;
    frame();
    EXPECT_LT(d->cannon_fade, 30.0f);  // then it falls
}

// The panel and the gauges draw with the HUD's fade level (0 while the sortie screen is up).
TEST_F(DispParts, PanelAndGaugesDrawWithTheHudsFadeLevel) {
    hold(kCharge);
    in.status_word |= 4;  // the panel shows
    frame(true);
    for (float level : {0.0f, 0.5f, 1.0f}) {
        hud_set_overlay_opacity(level);
        frame();
        arms_disp_draw(*d);
        int live = 0;
        for (DispElem* set : {d->panel, d->gauges})
            for (int i = 0; i < (set == d->panel ? 8 : 2); ++i)
                if (set[i].obj && !set[i].obj->failed && aet_obj_is_active(&set[i].obj)) {
                    ++live;
                    EXPECT_FLOAT_EQ(set[i].obj->opacity, level) << (set == d->panel ? "panel " : "gauge ") << i;
                }
        EXPECT_GE(live, 2) << "the panel's plate and the magazine's base at least";
    }
    hud_set_overlay_opacity(1.0f);
    spr_queue_clear();
}

TEST_F(DispParts, SpecialDelayChargesThenFlashesFull) {
    hold(kCharge);
    in.special_delay_len = 100;
    in.special_delay = 75;
    frame(true);
    EXPECT_EQ(shown(d->gauges[3]), "special_charge_base");
    EXPECT_EQ(shown(d->gauges[4]), "special_charge");
    const AetObj* bar = d->gauges[4].obj;
    EXPECT_NEAR((bar->head - bar->start) / (bar->end - bar->start), 0.25f, 0.02f);
    in.special_delay = 0;
    frame();
    EXPECT_EQ(shown(d->gauges[3]), "");
    EXPECT_EQ(shown(d->gauges[4]), "special_full");
    EXPECT_EQ(shown(d->gauges[5]), "special_filter");
    in.cur_slot = 3;  // the special slot in use hides the filter
    in.slots[3] = in.slots[0];
    frame();
    EXPECT_EQ(shown(d->gauges[5]), "");
}

TEST_F(DispParts, RepairSightShowsBaseStateOrCircle) {
    hold(kRepair);
    frame(true);
    struct Case {
        uint32_t hud;
        const char* base;
        const char* state;
        const char* circle;
        const char* txt;
    } cases[] = {
        {0x00, "base", "", "", ""},
        {0x01, "", "repair_own", "", ""},
        {0x10, "", "", "repair_circle", ""},
        {0x20, "", "", "repair_circle", "repair_txt"},
        {0x00, "base", "", "", ""},
    };
    for (const Case& c : cases) {
        in.hud_flags = c.hud;
        frame();
        EXPECT_EQ(shown(d->sight.elems[0]), c.base) << c.hud;
        EXPECT_EQ(shown(d->sight.elems[1]), c.state) << c.hud;
        EXPECT_EQ(shown(d->sight.elems[2]), c.circle) << c.hud;
        EXPECT_EQ(shown(d->sight.elems[3]), c.txt) << c.hud;
    }
    // A repair hit plays "rep_hit" once (not held) and shows the state element meanwhile.
    in.hud_flags = 0x40;
    frame();
    EXPECT_EQ(shown(d->sight.elems[1]), "rep_hit");
    EXPECT_EQ(d->sight.elems[1].spare[0], 2);
    // A friendly robot that lost life turns the base to "base_friend_ok".
    in.hud_flags = 0;
    players.records[1].team = 0;
    players.records[1].life = 50, players.records[1].life_max = 100;
    in.sight_handle = int32_t(obj_handle_make(0, 1));
    for (int i = 0; i < 200 && d->sight.elems[1].spare[0]; ++i) {
        in.status_word |= 8;  // ready: the hit play may end
        frame();
    }
    frame();
    EXPECT_EQ(shown(d->sight.elems[0]), "base_friend_ok");
    in.sight_see_through = 1;  // seen through a wall: the plain base
    frame();
    EXPECT_EQ(shown(d->sight.elems[0]), "base");
}

TEST_F(DispParts, PlacedLockAndExplodeSights) {
    hold(kPlaced);
    frame(true);
    EXPECT_EQ(shown(d->sight.elems[1]), "");  // nothing placed
    ItemPlaceRequest r;  // the pilot places one
    r.owner = 0;
    r.def_index = item_def_of_arms(kPlaced);
    ASSERT_NE(item_place(r), OBJ_HANDLE_NONE);
    frame();
    EXPECT_EQ(shown(d->sight.elems[0]), "base");
    EXPECT_EQ(shown(d->sight.elems[1]), "explode");

    // The pilot's record keeps no ground lock point: the lock sight shows no ground text.
    hold(kLock);
    frame(true);
    EXPECT_EQ(shown(d->sight.elems[1]), "");
    frame();
    EXPECT_EQ(shown(d->sight.elems[1]), "");

    hold(kExplode);
    frame(true);
    EXPECT_EQ(shown(d->sight.elems[1]), "explode");
    EXPECT_EQ(shown(d->sight.elems[2]), "txt1");
    in.state_word |= 0x20;  // the unit fired
    frame();
    in.state_word &= ~0x20u;
    frame();
    EXPECT_EQ(shown(d->sight.elems[1]), "");
    EXPECT_EQ(shown(d->sight.elems[2]), "");
    EXPECT_EQ(shown(d->sight.elems[0]), "base");
}

TEST_F(DispParts, SpecialModeTextStepsAndHold) {
    hold(kCharge);
    in.special_mode = 1;
    in.special_flags = 0x2;
    frame();
    EXPECT_EQ(shown(d->sight.elems[2]), "txt1");
    EXPECT_TRUE(d->sight.special_hold);
    in.special_flags = 0x2 | 0x8;
    in.special_progress = 0.5f;
    frame();
    EXPECT_EQ(shown(d->sight.elems[2]), "txt2");
    EXPECT_EQ(shown(d->sight.elems[1]), "gauge");
    in.special_flags = 0x10;
    frame();
    EXPECT_EQ(shown(d->sight.elems[2]), "complete");
    // Once "complete" has played out and the flags are gone, the hold ends.
    in.special_flags = 0;
    in.special_mode = 0;
    for (int i = 0; i < 200 && d->sight.special_hold; ++i) frame();
    EXPECT_FALSE(d->sight.special_hold);
}

TEST_F(DispParts, ArrowNeedsADirectionTarget) {
    hold(kCharge);
    in.direction_target = -1;
    frame(true);
    EXPECT_FALSE(d->arrow_active);
    EXPECT_EQ(shown(d->enemy_dir), "");
    in.direction_target = 2;
    frame();
    EXPECT_TRUE(d->arrow_active);
    EXPECT_EQ(shown(d->enemy_dir), "enemy_direction");
}

TEST(ArmsDispArrow, MatrixPointsXAtTheTargetScaledAndPlaced) {
    Mat4 m;
    arms_disp_arrow_matrix({1, 2, 3}, {0, 0, -4}, 0.0f, m);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-5f);  // X column toward -z, scaled by 0.12
    EXPECT_NEAR(m.m[8], -0.12f, 1e-5f);
    EXPECT_NEAR(m.m[5], 0.12f, 1e-5f);  // Y stays up
    EXPECT_FLOAT_EQ(m.m[3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[7], 2.0f);
    EXPECT_FLOAT_EQ(m.m[11], 3.0f);
    // Spun about its Y: the Y column is kept, the X column turns in the X-Z plane.
    arms_disp_arrow_matrix({0, 0, 0}, {0, 0, -1}, 1.0f, m);
    EXPECT_NEAR(m.m[5], 0.12f, 1e-4f);
    EXPECT_NEAR(std::sqrt(m.m[0] * m.m[0] + m.m[4] * m.m[4] + m.m[8] * m.m[8]), 0.12f, 1e-4f);
    // Straight up still gives a proper rotation.
    arms_disp_arrow_matrix({0, 0, 0}, {0, 5, 0}, 0.0f, m);
    EXPECT_NEAR(m.m[4], 0.12f, 1e-5f);
    EXPECT_NEAR(std::sqrt(m.m[1] * m.m[1] + m.m[5] * m.m[5] + m.m[9] * m.m[9]), 0.12f, 1e-4f);
}

}  // namespace
