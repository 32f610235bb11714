// The cut-scenes' ace: the bots' customisation of the battle's enemy mode over the starting
// set, and the emblem key the enemy data names for it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "customize/bot_fill_custom.h"
#include "bot/bot_robot_preset.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "customize/custom_data.h"
#include "enemy/ene_data.h"
#include "enemy/ene_slots.h"

namespace {

// Every set writes the parts, colours and arms of the aces' named-unit preset (slot 2k) and
// nothing else; other sets leave the block as it was.
TEST(BotFillCustom, SetsByTable) {
    struct Case {
        int set;
        bool filled;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {-1, false}, {4, false}, {17, false}};
    for (const Case& c : cases) {
        CustomData cd{};
        ASSERT_TRUE(cstm_custom_data_init(&cd));
        const CustomData before = cd;
        EXPECT_EQ(bot_fill_custom(c.set, &cd), c.filled) << c.set;
        if (!c.filled) {
            EXPECT_EQ(std::memcmp(&cd, &before, sizeof cd), 0) << c.set;
            continue;
        }
        BotRobotSetup b;
        bot_setup_robot_by_index(2 * c.set, &b);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(cd_part(cd, k), b.parts[k][0]) << c.set << " " << k;
            EXPECT_EQ(cd_colour(cd, k), b.parts[k][1]) << c.set << " " << k;
        }
        for (int k = 0; k < 16; ++k) EXPECT_EQ(cd_arms(cd, k / 4, k % 4), b.arms[k]) << c.set << " " << k;
        // The avatar, chips, emblem and item information stay the starting set's.
        EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&cd) + cdoff::CHIPS,
                              reinterpret_cast<const uint8_t*>(&before) + cdoff::CHIPS, cdoff::SIZE - cdoff::CHIPS),
                  0);
        EXPECT_EQ(cd_avatar(cd, 0), cd_avatar(before, 0));
    }
    EXPECT_FALSE(bot_fill_custom(0, nullptr));
    // Different enemy modes show different robots.
    CustomData a{}, b{};
    bot_fill_custom(0, &a);
    bot_fill_custom(3, &b);
    EXPECT_NE(cd_part(a, 0), cd_part(b, 0));
}

class AceEmblem : public ::testing::Test {
protected:
    void SetUp() override {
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
        battle_setup().rule.battle_kind = 0;
    }
    static void step_all() {
        for (int s = 0; s < ENE_SLOT_COUNT; ++s) ene_slot_step(s);
    }
};

// The key is the aces' class emblem (20) once the ace slot of the enemy mode is ready; none
// before the slots are set up, while it loads, and after the battle's release.
TEST_F(AceEmblem, KeyOnlyOnceTheAceSlotIsReady) {
    struct Case {
        int stage;
        uint32_t rule_bits;
        int ace_slot;
    };
    const Case cases[] = {{1, 0, 0}, {2, 0, 2}, {1, 1u << 22, 4}, {2, 1u << 22, 6}};
    for (const Case& c : cases) {
        ene_data_set_context_override(true, c.stage, c.rule_bits);
        ASSERT_EQ(2 * ene_get_battle_enemy_mode(), c.ace_slot);
        ene_slots_release();
        EXPECT_EQ(ene_ace_emblem_key(), -1) << c.ace_slot;
        ene_slots_reset();
        EXPECT_EQ(ene_ace_emblem_key(), -1) << c.ace_slot;  // to be set up
        step_all();                                          // set up: loading
        EXPECT_EQ(ene_slot(c.ace_slot)->state, ENE_SLOT_LOADING);
        EXPECT_EQ(ene_ace_emblem_key(), -1) << c.ace_slot;
        step_all();
        ASSERT_EQ(ene_slot(c.ace_slot)->state, ENE_SLOT_READY);
        EXPECT_EQ(ene_ace_emblem_key(), 20) << c.ace_slot;
        ene_slots_release();
        EXPECT_EQ(ene_ace_emblem_key(), -1) << c.ace_slot;
    }
}

}  // namespace
