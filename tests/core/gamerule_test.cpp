#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "core/core_imports.h"
#include "fakes/default_gen_param.h"
#include "support/scoped_imports.h"

namespace {
uint8_t* tmpl(int i) { return gen_param_live() + GP_RULE_OFS + size_t(i) * GP_RULE_SIZE; }

class GameRuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        load_default_gen_param();
        setup_init();
        game_flow_reset();
    }
};
}  // namespace

TEST_F(GameRuleTest, TemplateClampsAndKinds) {
    struct Case { int max_players; int kind_index; int want_player, want_client, want_kind; };
    const Case cases[] = {
        {30, 0, 24, 24, 0},
        {0, 0, 1, 1, 0},
        {12, 1, 12, 6, 1},
        {20, 9, 20, 20, 0},
        {16, 3, 16, 8, 3},
    };
    for (const auto& c : cases) {
        tmpl(4)[10] = uint8_t(c.max_players);
        tmpl(4)[23] = uint8_t(c.kind_index);
        GameRuleRecord r;
        make_game_rule(4, &r, nullptr);
        EXPECT_EQ(r.max_player, c.want_player) << c.max_players;
        EXPECT_EQ(r.max_client, c.want_client) << c.max_players;
        EXPECT_EQ(r.battle_kind, c.want_kind) << c.kind_index;
        EXPECT_EQ(r.index, 4);
    }
}

TEST_F(GameRuleTest, FlagsMapAndKindValues) {
    bytes::put_u32le(tmpl(2), 1u | (1u << 1) | (1u << 9) | (1u << 10) | (1u << 19) | (1u << 21));
    tmpl(2)[23] = 2;
    tmpl(2)[56 + RULE_DETAIL_KIND_VALUE] = 7;
    bytes::put_u16le(tmpl(2) + 32, 500);
    GameRuleRecord r;
    make_game_rule(2, &r, nullptr);
    EXPECT_EQ(r.flags, (1u << 0) | (1u << 3) | (1u << 15) | (1u << 21) | (1u << 23));
    EXPECT_EQ(r.flags2, 0x5u);
    EXPECT_EQ(r.btl_time_start_ratio, 7);
    EXPECT_EQ(r.cp_conquest_damage, 0);  // cleared for a kind other than 0
    make_game_rule(99, &r, nullptr);     // out of range: template 0
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.time, 600);
}

TEST_F(GameRuleTest, ChoiceOverrides) {
    GameFlowState& g = game_flow();
    g.flags |= (1u << 4) | (1u << 7);
    g.play_type = 5;
    GameRuleRecord r;
    make_game_rule(0, &r, nullptr);
    EXPECT_EQ(r.num_cli_end_room, 0);
    EXPECT_EQ(r.battle_kind, 1);
    EXPECT_EQ(r.max_player, 12);
    EXPECT_EQ(r.max_client, 6);
    g.flags &= ~(1u << 4);  // without a choice nothing is overridden
    make_game_rule(0, &r, nullptr);
    EXPECT_EQ(r.num_cli_end_room, 4);
    g.flags |= 1u << 4;
    g.flags &= ~(1u << 7);
    g.play_type = 3;
    GameRuleRecord ov;
    game_rule_init(&ov);
    ov.time = 123;
    make_game_rule(0, &r, &ov);
    EXPECT_EQ(r.time, 123);
}

TEST_F(GameRuleTest, OptionRecord) {
    bytes::put_u16le(tmpl(1) + 8, 600);
    tmpl(1)[12] = 40;
    tmpl(1)[31] = 100;
    tmpl(1)[60] = 3;
    tmpl(1)[254] = 9;
    tmpl(1)[56] = 1;
    GameFlowState& g = game_flow();
    g.play_type = 1;
    GameOptionRecord o;
    make_game_option(1, &o, nullptr);
    EXPECT_EQ(o.anteroom_time, 300);
    EXPECT_EQ(o.chance_bc, 40);
    EXPECT_EQ(o.chance_sb, 100);
    EXPECT_EQ(o.dcl_prob_ratio, 9);
    EXPECT_EQ(o.event_entry, 1);
    EXPECT_EQ(o.gate_close_time[0], 390);
    EXPECT_EQ(o.select_team_time, 20);
}

// The gates close when the field objects close their gate events: the table's times for a
// battle of 10 minutes, scaled by the battle's length (a 5-minute battle banked its first
// gate at its start and its second after a minute, while its cabinets' gates were shut).
TEST_F(GameRuleTest, TheGatesCloseWithTheBattlesLength) {
    struct Case {
        int seconds;
        int16_t want[3];
    };
    const Case cases[] = {{600, {390, 240, 0}}, {300, {195, 120, 0}}, {75, {48, 30, 0}},
                          {-1, {390, 240, 0}}, {0, {390, 240, 0}}, {1200, {780, 480, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        bytes::put_u16le(tmpl(1) + 8, uint16_t(c.seconds < 0 ? 0 : c.seconds));
        int16_t got[3];
        gate_close_times(got, c.seconds);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << "gate " << i;
        if (c.seconds > 0) {  // the option record takes its template's length
            GameOptionRecord o;
            make_game_option(1, &o, nullptr);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(o.gate_close_time[i], c.want[i]) << "gate " << i;
        }
    }
}

namespace {
// The pilot's team record as the card module answers it: the clan's flag, id and rule at
// words 0, 1 and 19, the group's at 9, 10 and 20.
int32_t g_team[24];
void team_record(int32_t out[24]) { std::memcpy(out, g_team, sizeof g_team); }
}  // namespace

// A clan battle reads the clan entry in force (the group's values when the record has a
// group): its flags give no bots, the rule flags 18 and 19 and the raid's difficulty, and
// its rule index the battle's rule; without a clan nothing changes.
TEST_F(GameRuleTest, TheClanEntryInForceShapesTheClanBattle) {
    ScopedImports<CoreImports> imp(core_imports());
    imp->team_record = team_record;
    GameFlowState& g = game_flow();
    g.flags |= 1u << 4;
    g.play_type = 5;
    tmpl(0)[24] = 7;  // bots
    tmpl(4)[24] = tmpl(6)[24] = 7;
    struct Case {
        const char* what;
        int32_t clan_id, clan_flag, clan_rule, group_id, group_flag, group_rule;
        uint32_t want_flags;
        int want_rule, want_bots;
        bool want_rule_flags;
    } cases[] = {
        {"no clan", 0, 0x1C5, 6, 0, 0, 0, 0, 0, 7, false},
        {"the clan's", 12, 0x1C5, 6, 0, 0, 0, 0x1C5, 6, 0, true},
        {"the group's", 12, 0x1C5, 6, 30, 0x2, 4, 0x2, 4, 7, false},
        {"a negative rule keeps the national one", 12, 0, -1, 0, 0, 0, 0, 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(g_team, 0, sizeof g_team);
        g_team[0] = c.clan_flag, g_team[1] = c.clan_id, g_team[19] = c.clan_rule;
        g_team[9] = c.group_flag, g_team[10] = c.group_id, g_team[20] = c.group_rule;
        EXPECT_EQ(clan_entry_flags(), c.want_flags);
        EXPECT_EQ(current_rule_index(), c.want_rule);
        GameRuleRecord r;
        make_game_rule(c.want_rule, &r, nullptr);
        EXPECT_EQ(r.max_bot, c.want_bots);
        EXPECT_EQ((r.flags >> 18) & 3u, c.want_rule_flags ? 3u : 0u);
    }
}
