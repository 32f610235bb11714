// Named-unit slots: which slots a battle loads, the avatar limit, the pinch reading and
// the mode-dependent ace.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/battlesetup.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/ene_slots.h"
#include "model/avatar.h"
#include "model/emblem.h"

namespace {

// The slots set up, in their set-up order.
std::vector<int> set_up_slots() {
    std::vector<int> out(ENE_SLOT_COUNT, -1);
    int n = 0;
    for (int s = 0; s < ENE_SLOT_COUNT; ++s)
        if (const int o = ene_slot(s)->order; o > 0 && o <= ENE_SLOT_COUNT) out[size_t(o - 1)] = s, ++n;
    out.resize(size_t(n));
    return out;
}

class EneSlots : public ::testing::Test {
protected:
    void SetUp() override {
        avatar_pool_enable();
        emblem_pool_init();
        EneData d;
        EneStageRow r0, r1;
        r0.stage = 1;
        r1.stage = 2;
        r1.stage_mode = 1;
        d.stages = {r0, r1};
        ene_data_install(&d);
    }
    void TearDown() override {
        ene_slots_release();
        ene_data_unload();
        ene_data_set_context_override(false, 0, 0);
        ene_set_battle_phase_number(0);
        battle_setup().rule.battle_kind = 0;
    }
    static void run_all() {
        for (int f = 0; f < 3; ++f)
            for (int s = 0; s < ENE_SLOT_COUNT; ++s) ene_slot_step(s);
    }
};

TEST_F(EneSlots, EnemyMode2PhasedBattleLoadsItsSlots) {
    ene_data_set_context_override(true, 1, 1u << 22);   // mode-0 stage, variant rule: mode 2
    battle_setup().rule.battle_kind = 3;
    ene_set_battle_phase_number(1);
    ene_slots_reset();
    run_all();
    EXPECT_EQ(set_up_slots(), (std::vector<int>{4, 5, 8, 9, 10, 11, 12, 13, 14, 15}));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(ene_slot_emblem_id(c), 20 + c);
    for (int s = 0; s < ENE_SLOT_COUNT; ++s) {
        const bool loaded = s == 4 || s == 5 || (s >= 8 && s <= 15);
        EXPECT_EQ(ene_slot(s)->state == ENE_SLOT_READY, loaded) << s;
    }
    // Ten set-ups: all within the avatar limit, each avatar numbered by its set-up order.
    EXPECT_EQ(ene_get_slot_target_id(15), 10 + 20);
    EXPECT_EQ(ene_get_slot_target_id(0), ENEMY_ID_NONE);
    EXPECT_EQ(ene_get_slot_target_id(18), ENEMY_ID_NONE);
    EXPECT_EQ(ene_get_slot_target_id(4), 1 + 20);
    ene_slots_set_pinch(true);
    EXPECT_EQ(ene_get_slot_target_id(4), 2 + 20);   // read as its pinch form
}

TEST_F(EneSlots, LaterSetUpsGetNoAvatar) {
    ene_data_set_context_override(true, 1, 0);
    ene_slots_reset();
    for (int s = 0; s < ENE_SLOT_COUNT; ++s)   // enable every slot
        if (ene_slot(s)->state == ENE_SLOT_IDLE) const_cast<EneSlot*>(ene_slot(s))->state = ENE_SLOT_SETUP;
    run_all();
    int with = 0;
    for (int s = 0; s < ENE_SLOT_COUNT; ++s) with += ene_slot(s)->has_avatar ? 1 : 0;
    EXPECT_EQ(with, ENE_SLOT_AVATAR_ORDERS);
    EXPECT_EQ(ene_get_slot_target_id(17), ENEMY_ID_NONE);
}

TEST_F(EneSlots, NamedUnits) {
    ene_data_set_context_override(true, 1, 0);
    EXPECT_EQ(ene_named_unit(0).character, 55);
    ene_data_set_context_override(true, 3, 0);   // no row
    EXPECT_EQ(ene_named_unit(4).character, 55);
    ene_data_set_context_override(true, 2, 0);
    EXPECT_EQ(ene_named_unit(0).character, 45);
    EXPECT_EQ(ene_named_unit(-1).character, 51);
    EXPECT_EQ(ene_named_unit(18).character, 51);
    char buf[5];
    EXPECT_STREQ(ene_get_named_unit_name(17, buf, sizeof buf), "Q/i－LU");
    EXPECT_STREQ(buf, "Q/i\xEF");   // bounded and terminated
}

// Over the avatar and emblem pools: one avatar per set-up up to the eleventh, numbered
// by its set-up order, one emblem per class, and everything handed back at the end.
TEST_F(EneSlots, ModelsTakeAndReturnPoolEntries) {
    const int avatars_before = avatar_pool_used(), emblems_before = emblem_pool_used();
    ene_data_set_context_override(true, 1, 0);
    ene_slots_reset();
    run_all();
    int ready = 0, with_avatar = 0;
    for (int s = 0; s < ENE_SLOT_COUNT; ++s) {
        const EneSlot* slot = ene_slot(s);
        if (slot->state != ENE_SLOT_READY) continue;
        ++ready;
        const EnemyId id = ene_get_slot_target_id(s);
        if (slot->has_avatar) {
            ++with_avatar;
            EXPECT_EQ(id, slot->order + 20) << s;
        } else {
            EXPECT_EQ(id, ENEMY_ID_NONE) << s;
        }
    }
    EXPECT_EQ(ready, 9);   // slots 0, 1 and 8..14
    EXPECT_EQ(with_avatar, 9);
    EXPECT_EQ(avatar_pool_used() - avatars_before, 9);
    EXPECT_EQ(emblem_pool_used() - emblems_before, 3);   // aces, special, reinforced
    ene_slots_release();
    EXPECT_EQ(avatar_pool_used(), avatars_before);
    EXPECT_EQ(emblem_pool_used(), emblems_before);
    EXPECT_EQ(ene_slot_emblem_id(0), -1);
}

}  // namespace
