/*
 * Checks the conversion between the battle's global records and the network forms, in both
 * directions. The fill functions read the battle_setup() and game_flow() records into a form;
 * apply_battle_form writes a received form back into them and reports whether it was taken. The
 * tests therefore set a record or a form, make the call and read the other side. Because those
 * records are shared globals, SetUp initialises them again and reseeds the random generator before
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rand.h"
#include "base/task.h"
#include "battle/gameforms.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "fakes/default_gen_param.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "netform/packing.h"

namespace {
class GameFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        setup_init();
        game_flow_reset();
        setup_set_rule_and_option(nullptr, nullptr);
        game_srand(1);
    }
};
}  // namespace

TEST_F(GameFormsTest, RuleRoundTripThroughTheForm) {
    GameRuleRecord& r = battle_setup().rule;
    r.flags = (1u << 0) | (1u << 3) | (1u << 15) | (1u << 20) | (1u << 31) | (1u << 24);
    r.flags2 = 0x5;
    r.time = 300;
    r.battle_start_time = 12000;
    r.index = 3;
    r.stages[0] = 7;
    NetForm_GameRule f;
    ASSERT_TRUE(fill_game_rule_form(&f));
    // The form does not keep the record's bit positions: six record bits, the highest being bit
    // 31, come out as a different pattern that ends at bit 21, plus dis_flag.
    EXPECT_EQ(uint32_t(f.flag), 0x1u | 0x8000u | 0x10000u | 0x200000u | 0x200u | 0x400u | 0x1000u);
    EXPECT_EQ(f.dis_flag, 1 << 1);
    EXPECT_EQ(f.stage, 7);
    NetForm_GameOption wrong;
    EXPECT_FALSE(fill_game_rule_form(&wrong));

    // The battle key: the form's battle id under the current sender's room word (the
    // session's front sender, in room 0x12; the network unstarted).
    struct RoomSender : SenderIF {
        uint32_t room_id() override { return 0x12; }
    };
    // The settings are global, so they are copied here and put back before the first assertion on
    // the result.
    const OperatorSetting saved = operator_settings();
    operator_settings().ifno = 1;
    task_system_init();
    net_session_task_open();
    ASSERT_NE(net_get_task(), nullptr);
    net_get_task()->senders.push_front(new RoomSender);
    f.battle_id = 0x34;
    battle_setup().rule.from_form = 0;
    // The result is kept in a variable because a failing ASSERT leaves the test at once, which
    // would skip closing the tasks and restoring the settings.
    const bool applied = apply_battle_form(f);
    close_all_tasks();
    operator_settings() = saved;
    ASSERT_TRUE(applied);
    const GameRuleRecord& got = battle_setup().rule;
    EXPECT_EQ(got.from_form, 1);
    // The room word fills the upper 16 bits and the form's battle id the lower: 0x12 << 16 | 0x34.
    EXPECT_EQ(got.battle_key, 0x120034);
    // Bits 4 to 14 are masked out of the comparison; none of the six bits set above lies there.
    EXPECT_EQ(got.flags & ~(0x7FFu << 4), (1u << 0) | (1u << 3) | (1u << 15) | (1u << 20) | (1u << 31) | (1u << 24));
    EXPECT_EQ(got.flags2, 0x5u);
    // The start time counts in thousandths of the rule time's unit: 12000 + 300 * 1000 = 312000.
    EXPECT_EQ(got.battle_end_time, 12000 + 300 * 1000);
}

TEST_F(GameFormsTest, ReceivedIndexOutOfRangeReadsTemplateZero) {
    gen_param_live()[GP_RULE_OFS + 27] = 42;  // template 0's ratio_c
    NetForm_GameRule f;
    f.index = 20;
    ASSERT_TRUE(apply_battle_form(f));
    EXPECT_EQ(battle_setup().rule.ratio_c, 42);
}

TEST_F(GameFormsTest, SuperBonusExcludesTheOthers) {
    GameOptionRecord& o = battle_setup().option;
    o.chance_sb = 100;
    // With each chance at 100 the other bonuses would be due as well, so their clear bits show the
    // exclusion and not a lucky draw.
    o.chance_bc = o.chance_dc = o.chance_cc = o.chance_uc = 100;
    for (int i = 0; i < 20; ++i) {
        NetForm_GameRule f;
        fill_game_rule_form(&f);
        EXPECT_EQ(f.bonus_flag & (1 | 4 | 16 | 64), 0);
        EXPECT_TRUE(f.bonus_flag & (1 << 10));
    }
    game_flow().play_type = 3;  // solo: the main bonus bits are vetoed
    NetForm_GameRule f;
    fill_game_rule_form(&f);
    EXPECT_EQ(f.bonus_flag & (1 | 4 | 16 | 1024), 0);
}

TEST_F(GameFormsTest, OptionFormFlagsByPlayType) {
    struct Case { int play; int want_flag; int start; };
    // Columns are play type, expected flag word and expected start_intvl. Bit 7 is set for types
    // 3, 4 and 5 but not for 1.
    const Case cases[] = {{1, 0x808, 50}, {3, 0x80, 40}, {4, 0x280, 45}, {5, 0x180, 45}};
    for (const auto& c : cases) {
        game_flow().play_type = c.play;
        NetForm_GameOption f;
        ASSERT_TRUE(fill_game_option_form(&f));
        EXPECT_EQ(f.flag, c.want_flag) << c.play;
        EXPECT_EQ(f.start_intvl, c.start) << c.play;
        EXPECT_EQ(f.aether_lifespan, 40);
    }
}

TEST_F(GameFormsTest, ResultStatusMasterAndAnswer) {
    NetForm_GameResult res;
    // The two low bits are unpacked into flag0 and flag1, so 3 sets both.
    res.flag = 3;
    res.winner = 1;
    res.factor = 9;
    res.battle_id = 7;
    ASSERT_TRUE(apply_battle_form(res));
    const GameResultSummary& s = battle_setup().game_result;
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.factor, 0);  // outside 1..4
    EXPECT_EQ(s.flag0, 1);
    EXPECT_EQ(s.flag1, 1);
    // With this flow bit set, the same form that was accepted above is refused.
    game_flow().flags |= 1u << 16;
    EXPECT_FALSE(apply_battle_form(res));

    NetForm_GameServerStatus st;
    st.current_mode = 5;
    st.current_end = 90000;
    apply_battle_form(st);
    EXPECT_EQ(game_flow().battle_end_time, 90000);

    NetForm_GameInResponse ans;
    ans.result = 2;
    apply_battle_form(ans);
    EXPECT_EQ(battle_setup().entry_answer, -1);

    NetForm_Situation sit;
    sit.vital[0] = 5000;
    apply_battle_form(sit);
    uint8_t block[SITUATION_SIZE];
    EXPECT_EQ(get_situation(block), 1);
    EXPECT_EQ(block[0], 1);
}

TEST_F(GameFormsTest, SituationExtByKind) {
    NetForm_SituationExt f;
    net_situation_ext_set_byte(f, 0, 6);
    net_situation_ext_set_byte(f, 1, 4);
    net_situation_ext_set_u16(f, 2, 0x1234);
    ASSERT_TRUE(apply_battle_form(f));
    // The extension area begins at byte 300 of the situation block; for kind 6 with second byte 4,
    // the form's bytes 0 to 3 land at 40 to 43 within it, the 16-bit value low byte first.
    const uint8_t* ext = battle_setup().situation + 300;
    EXPECT_EQ(ext[40], 6);
    EXPECT_EQ(ext[41], 4);
    EXPECT_EQ(ext[42] | (ext[43] << 8), 0x1234);
    net_situation_ext_set_byte(f, 0, 9);  // a kind this system does not use
    EXPECT_FALSE(apply_battle_form(f));
}
