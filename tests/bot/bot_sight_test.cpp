// The sight step: exhaustion, damage and danger countdowns, the boss-area presence with
// its hysteresis (per bot), the tutorial cue and the tactic's veto of the found enemy.
#include "bot_fixture.h"
#include "base/objhandle.h"
#include "bot/bot_team.h"
#include "bot_test_world.h"
#include "objective/ctpt.h"
#include "objective/facility.h"
#include "objective/stage_info.h"
#include "score/score.h"

namespace {

class BotSight : public BotCoreFixture {};

TEST_F(BotSight, ExhaustByLifeRatio) {
    BotWork* w = bot(0);
    struct Case {
        float life;
        uint32_t status;
        int state;
        int exhaust;
    };
    const Case cases[] = {
        {1.0f, 0, 5, 0}, {0.99f, 0, 5, 1}, {0.75f, 0, 5, 2}, {0.5f, 0, 5, 3},   {0.25f, 0, 5, 4},
        {0.0f, 0, 5, 4}, {0.3f, BSELF_FULL_LIFE, 5, 0},   {1.0f, 0, 10, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "life " << c.life);
        w->self.life_ratio = c.life;
        w->self.status = BSELF_CONTROLLABLE | c.status;
        w->self.state = c.state;
        bot_sight_step(w);
        EXPECT_EQ(w->view[BV_EXHAUST].value, c.exhaust);
    }
}

TEST_F(BotSight, DamagedAndTutorialCountdowns) {
    BotWork* w = bot(0);
    bot_team_census();
    w->d.elapsed = 20;
    w->events = 1u << 2;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_DAMAGED].value, 1 << 2);
    EXPECT_EQ(w->view[BV_DAMAGED].arg, 180);
    EXPECT_EQ(w->view[BV_DANGER].value & 1, 1);   // an event is danger too
    EXPECT_EQ(w->view[BV_DANGER].arg, 300);
    w->events = 0;
    for (int i = 0; i < 8; ++i) bot_sight_step(w);
    EXPECT_EQ(w->view[BV_DAMAGED].arg, 20);
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_DAMAGED].value, 0);
    // Without events the alert bit marks bit 24 for 60 ticks.
    w->flags |= BOT_ALERT2;
    bot_sight_step(w);
    w->flags &= ~uint32_t(BOT_ALERT2);
    EXPECT_EQ(w->view[BV_DAMAGED].value, 1 << 24);
    EXPECT_EQ(w->view[BV_DAMAGED].arg, 60);
    EXPECT_EQ(w->view[BV_DANGER].value & 2, 2);
    for (int i = 0; i < 3; ++i) bot_sight_step(w);
    EXPECT_EQ(w->view[BV_DAMAGED].value, 0);

    EXPECT_EQ(w->view[BV_TUTORIAL].value, 0);
    bot_work_set_tutorial(w, 4);
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_TUTORIAL].value, 5);
    EXPECT_EQ(w->view[BV_TUTORIAL].arg, 4);
}

// In the front-line battle an own point counts as one to go to while its gauge is not full
// (|gauge| below 1): with every point the bot's team's and full, no point is left.
TEST_F(BotSight, OwnPointsNotFullyHeldStillCountInTheFrontLineBattle) {
    battle_setup().rule.battle_kind = 2;
    BotWork* w = bot(0);
    bot_team_census();
    const struct {
        float gauge2;  // point 2's gauge; the bases are full
        int exist;
    } rows[] = {{1.0f, 0}, {0.5f, 1}, {-1.0f, 0}};
    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            StageInfoEntry* e = stage_info_entry(ctpt_point(i)->entry);
            ASSERT_NE(e, nullptr);
            e->owner = 0;
            e->gauge = i == 2 ? r.gauge2 : 1.0f;
        }
        bot_sight_step(w);
        EXPECT_EQ(w->view[BV_EXIST_CP].value, r.exist) << r.gauge2;
    }
}

TEST_F(BotSight, BossAreaHysteresisIsPerBot) {
    game_flow().play_type = 7;   // co-operative, no team base: the boss (at the origin) is the friend base
    BotWork* a = bot(0);
    BotWork* b = bot(1);
    auto at = [](BotWork* w, float x) {
        w->self.position[0] = x;
        w->self.position[2] = 0;
        bot_sight_step(w);
        return w->view[BV_STAY_AT_FRIEND_BASE].value;
    };
    EXPECT_EQ(at(a, 190), 1);
    EXPECT_EQ(at(b, 240), 0);   // b was never inside: 240 is out for it
    EXPECT_EQ(at(a, 240), 1);   // a stays inside up to 250
    EXPECT_EQ(at(a, 260), 0);
    EXPECT_EQ(at(a, 240), 0);
    b->d.elapsed = 7;
    at(b, 240);
    EXPECT_EQ(b->d.stay_off_ticks, 7 + 1);
    EXPECT_EQ(a->d.stay_off_ticks, 2);
}

TEST_F(BotSight, VisibleThreatsBecomeDanger) {
    BotWork* w = bot(0);
    bot_team_census();
    static BotKnowEntry enemies[2];
    for (int i = 0; i < 2; ++i) {
        enemies[i] = BotKnowEntry{};
        enemies[i].valid = 1;
        enemies[i].life = 1;
        enemies[i].player = 4 + i;
        enemies[i].mark = 1u << 3;   // threatening
        enemies[i].position[0] = 90;
    }
    w->view[BV_FIND_ENEMY].value = 1;
    w->view[BV_FIND_ENEMY].entry = &enemies[1];
    w->view[BV_FIND_ENEMY_ALL].value = 2;
    w->view[BV_FIND_ENEMY_ALL].entry = enemies;
    // Player 4 (at 170, 0, 12) hides behind a machine's body 10 m short of it on its line to
    // the bot (at 30, 0, 0); player 5's line (from 170, 0, 15) passes it.
    BotTestBodies bodies;
    bodies.sphere(Vec3{160, 0, 11.14f}, 1.0f, obj_handle_make(OBJ_KIND_MACHINE, 7));
    ASSERT_TRUE(bot_sight_blocked(4, 0));
    ASSERT_FALSE(bot_sight_blocked(5, 0));
    w->d.elapsed = 10;
    w->d.tactic = 0;
    for (int i = 0; i < 3; ++i) {
        bot_sight_step(w);
        EXPECT_EQ(w->view[BV_DANGER].value, 0);
    }
    EXPECT_EQ(w->d.visible_ticks[4], 0);
    EXPECT_EQ(w->d.visible_ticks[5], 30);
    bot_sight_step(w);   // more than 30 ticks in sight
    EXPECT_EQ(w->view[BV_DANGER].value & 1, 1);
    EXPECT_EQ(w->d.danger_memory, 1u << 5);
}

TEST_F(BotSight, TacticTwoWithoutDangerDropsTheEnemy) {
    BotWork* w = bot(0);
    static BotKnowEntry enemy;
    enemy.valid = 1;
    enemy.life = 1;
    enemy.player = 4;
    enemy.mark = BOT_MARK_ARMED;
    w->view[BV_FIND_ENEMY].value = 1;
    w->view[BV_FIND_ENEMY].entry = &enemy;
    w->d.tactic = 2;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_FIND_ENEMY].value, 0);
    // Tactic 0 keeps it.
    w->view[BV_FIND_ENEMY].value = 1;
    w->view[BV_FIND_ENEMY].entry = &enemy;
    w->d.tactic = 0;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_FIND_ENEMY].value, 1);
}

TEST_F(BotSight, DetectorsAndGates) {
    // The detectors are the stage information's recon facilities: one far, one the bot stands
    // in, one of the bot's own team (not counted).
    const float xs[3] = {500, 35, 31};
    const int owners[3] = {-1, -1, 0};
    stage.gates = {{{300, 0, 0}, 5.0f, true}, {{40, 0, 0}, 5.0f, true}};   // open gates
    stage.install();
    StageInfoTaskWork* si = stage_info_work();
    ASSERT_NE(si, nullptr);
    si->facility_count = 3;
    for (int i = 0; i < 3; ++i) {
        si->facilities[i] = ReconFacility{};
        si->facilities[i].objective = 20 + i;
        si->facilities[i].radius = 10;
        si->facilities[i].pos = Vec3{xs[i], 0, 0};
        si->entries[20 + i].owner = owners[i];
    }
    players.records[0].flags |= pflag::OWN;   // the bot is the only ranked friend nearby
    for (int p = 1; p < 4; ++p) players.records[size_t(p)].pos = Vec3{600, 0, 0};
    BotWork* w = bot(1);
    w->self.position[0] = 30;
    w->d.tactic = 0;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_STAY_AT_DETECTOR].value, 1);
    EXPECT_EQ(w->view[BV_STAY_AT_DETECTOR].arg, 1);
    EXPECT_EQ(w->view[BV_FIND_DETECTOR].value, 1);
    EXPECT_EQ(w->view[BV_FIND_DETECTOR].arg, 1);
    w->d.tactic = 5;     // defending: no detectors
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_STAY_AT_DETECTOR].value, 0);

    // Point battle: with a score the nearest open gate is the goal; standing in it stays.
    battle_setup().rule.battle_kind = 6;
    bot_team_census();   // 300 seconds left
    w->d.tactic = 0;
    score_record(1)->total = 10;
    w->self.position[0] = 38;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_FIND_GATE].value, 2);
    EXPECT_EQ(w->view[BV_FIND_GATE].arg, 1);
    EXPECT_EQ(w->view[BV_STAY_AT_GATE].value, 1);
    // Without a score and outside the last two minutes there is no gate to go to.
    score_record(1)->total = 0;
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_FIND_GATE].value, 0);
    // In the last two minutes some gate is picked.
    game_flow().battle_end_time = 100 * 1000;   // 100 seconds left
    bot_team_census();
    bot_sight_step(w);
    EXPECT_EQ(w->view[BV_TS_PHASE].value, 2);
    EXPECT_EQ(w->view[BV_FIND_GATE].value, 1);
}

}  // namespace
