// The decision pass: first scheduling, the empty team block, the tactic hold, the census
// validity rule; requests by table; the chat queues; the bot services.
#include <algorithm>
#include <cmath>
#include <random>

#include "bot_fixture.h"
#include "bot/bot_knowledge.h"
#include "enemy/boss/ene_boss.h"
#include "objective/ctpt_query.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "hud/hud_request.h"
#include "base/heap.h"
#include "bot/bot_team.h"

namespace {

class BotDecide : public BotCoreFixture {};

void open_control_points() {
    TaskInfo* t = open_task(0, TASK_TID_TAGGED, int32_t(make_tag("CTPT")), 1);
    ASSERT_NE(t, nullptr);
    t->update = [](void*) {};
}

TEST_F(BotDecide, FirstScheduleStartsAndDecides) {
    open_control_points();
    BotWork* w = bot_work_take_free();
    bot_work_assign(0, 2, w);
    refresh_self(w);
    logic.list = {5, 0};
    logic.offer = true;
    logic.action(5).results = {0};
    for (int i = 0; i < 3; ++i) run_tasks();
    ASSERT_TRUE(w->flags & BOT_STARTED);
    // Start step and decision pass in the same frame: built, entered, updated, selected, stepped.
    const std::vector<std::string> first(logic.calls.begin(), logic.calls.begin() + 6);
    EXPECT_EQ(first, (std::vector<std::string>{"enter", "build", "update", "select", "init 5", "exec 5"}));
    EXPECT_EQ(w->runner.action_id, 5);
    EXPECT_GT(w->d.elapsed, 0);
    EXPECT_EQ(bot_team_data().team[0].members, 4);   // the census ran before the bot decided

    // The end releases what the start built; a new begin restarts the kept objects.
    close_all_tasks();
    EXPECT_EQ(logic.count("release"), 1);
    EXPECT_EQ(w->runner.navi, nullptr);
}

TEST_F(BotDecide, EmptyTeamBlockIsGuarded) {
    BotWork* w = bot(0);
    static BotKnowEntry enemy;
    enemy.valid = 1;
    enemy.life = 1;
    enemy.player = 4;
    enemy.position[0] = 10;
    logic.update = [](BotWork* b) {
        b->view[BV_FIND_ENEMY_ALL].value = 1;
        b->view[BV_FIND_ENEMY_ALL].entry = &enemy;
    };
    // No census has run: team 0's block holds no members.
    ASSERT_EQ(bot_team_block(0)->members, 0);
    w->runner.list_done = 1;   // not a quiet pass
    bot_work_decide(w);
    EXPECT_EQ(w->d.empty_team_logged, 1);
    EXPECT_GE(w->d.tactic, 0);
    EXPECT_LE(w->d.tactic, 9);
    for (float b : w->d.tactic_bias) EXPECT_EQ(b, 1.0f);
    bot_work_decide(w);   // logged once
    EXPECT_EQ(w->d.empty_team_logged, 1);
}

TEST_F(BotDecide, CensusValidityAndTacticHold) {
    BotWork* w = bot(0);
    bot_team_census();
    static BotKnowEntry enemies[2], friends[1];
    enemies[0].valid = 0;   // not valid: not counted
    enemies[0].life = 1;
    enemies[1].valid = 1;
    enemies[1].life = 1;
    friends[0].valid = 0;   // friends count without the validity test
    for (BotKnowEntry* e : {&enemies[0], &enemies[1], &friends[0]}) e->position[0] = 5;
    w->view[BV_FIND_ENEMY_ALL].value = 2;
    w->view[BV_FIND_ENEMY_ALL].entry = enemies;
    w->view[BV_FIND_FRIEND_ALL].value = 1;
    w->view[BV_FIND_FRIEND_ALL].entry = friends;
    bot_census(w);
    EXPECT_EQ(w->d.enemies_at_own_base, 1);
    EXPECT_EQ(w->d.friends_at_own_base, 1);
    EXPECT_EQ(w->d.enemies_near_me, 1);
    EXPECT_EQ(w->d.at_own_base, 0);   // the bot stands 30 units out, radius 20
    EXPECT_FLOAT_EQ(w->d.own_base_dist2, 900.0f);

    // A change of tactic holds for 60 ticks of elapsed time.
    w->d.tactic = 2;
    w->d.tactic_hold = 0;
    w->d.elapsed = 20;
    w->runner.list_done = 1;
    bot_choose_tactic(w);
    const int chosen = w->d.tactic;
    ASSERT_NE(chosen, 2);
    EXPECT_EQ(w->d.tactic_hold, 60);
    for (int i = 0; i < 3; ++i) {
        w->d.tactic = 9;   // whatever happens meanwhile, the held tactic is the previous one
        bot_choose_tactic(w);
        EXPECT_EQ(w->d.tactic, 9);
    }
    EXPECT_EQ(w->d.tactic_hold, 0);
}

TEST_F(BotDecide, SoloBattleZeroesBaseTactics) {
    battle_setup().rule.battle_kind = 5;
    BotWork* w = bot(0);
    bot_team_census();
    w->runner.list_done = 1;
    w->d.team_phase = 5;   // would weigh tactic 5
    bot_choose_tactic(w);
    EXPECT_NE(w->d.tactic, 1);
    EXPECT_NE(w->d.tactic, 3);
    EXPECT_NE(w->d.tactic, 4);
    EXPECT_NE(w->d.tactic, 5);
}

TEST_F(BotDecide, ActiveRequestForcesTheTactic) {
    BotWork* w = bot(0);
    bot_team_census();
    struct Case {
        uint32_t kind;
        bool at_enemy_base;
        int tactic;
    };
    const Case cases[] = {{50, false, 1}, {105, false, 1}, {68, false, 3}, {91, false, 3}, {71, false, 0},
                          {71, true, 3},  {75, false, 5},  {76, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        BotRequest rq;
        rq.kind = c.kind;
        rq.requester = 1;
        w->view[BV_REQUEST].value = 1;
        w->view[BV_REQUEST].entry = &rq;
        w->view[BV_STAY_AT_ENEMY_BASE].value = c.at_enemy_base;
        w->d.tactic_hold = 30;   // the hold does not stand against a request
        w->d.tactic = 2;
        bot_choose_tactic(w);
        EXPECT_EQ(w->d.tactic, c.tactic);
    }
}

class BotRequests : public BotCoreFixture {
protected:
    BotRequest rq;
    void request(BotWork* w, uint32_t kind, int requester, bool answered = false) {
        rq = BotRequest{};
        rq.kind = kind;
        rq.requester = requester;
        rq.answered = answered;
        w->view[BV_REQUEST].value = 1;
        w->view[BV_REQUEST].entry = &rq;
    }
};

TEST_F(BotRequests, AcceptedOrRefusedByTable) {
    // Bots 1 and 2 stand at equal distance from requester 0; bot 3 far away.
    players.records[0].pos = Vec3{0, 0, 0};
    players.records[1].pos = Vec3{10, 0, 0};
    players.records[2].pos = Vec3{-10, 0, 0};
    players.records[3].pos = Vec3{0, 0, 160};
    BotWork* b1 = bot(1);
    BotWork* b2 = bot(2);
    BotWork* b3 = bot(3);
    struct Case {
        uint32_t kind;
        BotWork* who;
        bool answered;
        bool kept;
    };
    bot_team_census();
    const Case cases[] = {
        {38, b1, false, true},    // nearest: the lower player index ranks first
        {38, b2, false, true},    // not first, but within 15 units of the requester
        {78, b3, false, false},   // neither nearest nor close
        {78, b3, true, true},     // answered: no ranking any more
        {32, b3, false, false},   // farther than 150 units
        {32, b3, true, true},
        {71, b1, false, true},
        {500, b1, false, false},  // unknown kinds are dropped
        {27, b1, false, false},   // always dropped
        {167, b1, false, false},  // no sprinkler found
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bot " << c.who->player);
        request(c.who, c.kind, 0, c.answered);
        bot_check_request(c.who);
        EXPECT_EQ(c.who->view[BV_REQUEST].value != 0, c.kept);
    }
    // Bot 2 leaves the requester's side: the lower index takes the request alone.
    players.records[2].pos = Vec3{-30, 0, 0};
    bot_team_census();
    request(b2, 38, 0);
    bot_check_request(b2);
    EXPECT_EQ(b2->view[BV_REQUEST].value, 0);
    // A requester out of play drops kinds 32, 38 and 71.
    players.records[0].flags2 = 0;
    request(b1, 38, 0);
    bot_check_request(b1);
    EXPECT_EQ(b1->view[BV_REQUEST].value, 0);
}

TEST_F(BotRequests, AnsweredOnceDroppedSilently) {
    BotWork* asker = bot(0);   // the requester is a bot run here: the answer reaches its queue
    players.records[0].bot_index = 0;
    BotWork* w = bot(1);
    request(w, 71, 0);
    bot_check_request(w);
    bot_check_request(w);
    const BotChatMessageQueue* answers = bot_chat_queue(asker, 26);
    ASSERT_NE(answers, nullptr);
    ASSERT_EQ(answers->count(), 1);
    EXPECT_EQ(answers->slot[answers->head].sender, 1);
    EXPECT_EQ(rq.answered, 1);
    request(w, 500, 0);
    bot_check_request(w);
    EXPECT_EQ(answers->count(), 1);

    // Item requests start the answered countdown of 30 seconds and end at once.
    request(w, 166, 0);
    bot_check_request(w);
    EXPECT_EQ(w->d.answered_request, 166);
    EXPECT_EQ(w->d.answered_timer, int(nominal_fps * 30));
    EXPECT_EQ(w->view[BV_REQUEST].value, 0);
}

TEST_F(BotRequests, DefendRequestWaitsOut) {
    BotWork* w = bot(1);
    bot_team_census();
    request(w, 75, 0, true);
    w->view[BV_STAY_AT_FRIEND_BASE].value = 1;
    w->d.elapsed = 100;
    for (int i = 0; i < 5; ++i) bot_check_request(w);
    EXPECT_EQ(rq.wait_ticks, 500u);
    w->view[BV_FIND_ENEMY].value = 1;   // an enemy resets the wait
    bot_check_request(w);
    EXPECT_EQ(rq.wait_ticks, 0u);
    w->view[BV_FIND_ENEMY].value = 0;
    for (int i = 0; i < 6; ++i) bot_check_request(w);
    EXPECT_EQ(w->view[BV_REQUEST].value, 0);
}

// The nearest-friend question is the ranking's first, for friends at equal distances (a
// coarse grid of places puts many on one), one of them out of play, with and without a point.
TEST_F(BotRequests, TheNearestFriendIsTheRankingsFirst) {
    BotWork* bots[3] = {bot(1), bot(2), bot(3)};
    std::mt19937 rng(3);
    int nearest = 0;
    for (int round = 0; round < 400; ++round) {
        for (int p = 0; p < 4; ++p) {
            players.records[size_t(p)].pos = Vec3{float(rng() % 3) * 5.0f, 0, float(rng() % 2) * 5.0f};
            players.records[size_t(p)].flags2 = pflag2::IN_HITS;
        }
        if (round % 3 == 0) players.records[rng() % 4].flags2 = 0;
        const float point[3] = {float(rng() % 3) * 5.0f, 0, 2.5f};
        for (BotWork* w : bots)
            for (const float* at : {static_cast<const float*>(point), static_cast<const float*>(nullptr)}) {
                BotFriendRank e[24];
                int32_t order[24];
                const int n = bot_rank_friends(w, e, order, at);
                const bool first = n > 0 ? order[0] == w->player : w->player == -1;
                ASSERT_EQ(bot_is_nearest_friend(w, at), first) << "round " << round;
                nearest += first;
            }
    }
    EXPECT_GT(nearest, 150);   // the bots are the first often enough
}

TEST_F(BotRequests, RankingOrderAndHelpers) {
    players.records[2].pos = Vec3{5, 0, 0};
    players.records[1].pos = Vec3{5, 0, 0};
    players.records[0].flags |= pflag::OWN;   // this cabinet's own player is never ranked
    players.records[3].flags2 = 0;            // out of play: not ranked
    BotWork* w = bot(2);
    BotFriendRank e[24];
    int32_t order[24];
    const float origin[3] = {};
    ASSERT_EQ(bot_rank_friends(w, e, order, origin), 2);
    EXPECT_EQ(order[0], 1);   // two at equal distance: the lower index first
    EXPECT_EQ(order[1], 2);
    players.records[2].pos = Vec3{4, 0, 0};
    ASSERT_EQ(bot_rank_friends(w, e, order, origin), 2);
    EXPECT_EQ(order[0], 2);   // nearest first
    EXPECT_TRUE(bot_is_nearest_friend(w, origin));
    players.records[2].pos = Vec3{6, 0, 0};
    EXPECT_FALSE(bot_is_nearest_friend(w, origin));
    EXPECT_FALSE(bot_is_nearest_friend(nullptr, origin));
    EXPECT_TRUE(arms_kind_is_support(51));
    EXPECT_FALSE(arms_kind_is_support(52));
    EXPECT_EQ(bot_cp_slot_of_kind(172), 0);
    EXPECT_EQ(bot_cp_slot_of_kind(212), 4);
    EXPECT_EQ(bot_cp_slot_of_kind(177), -1);
    EXPECT_EQ(bot_cp_of_kind(173), -1);   // no gates: no capturable points
}

// The orders naming a gate (the capturable points are the gate list): a slot's order is
// taken by the team's bot nearest a gate that is open or on standby, the subject becoming
// the gate's index; one naming no gate takes the first such gate.
TEST_F(BotRequests, GateOrdersNameTheGateOfTheirSlot) {
    stage.gates = {{{50, 0, 0}, 6.0f, true}, {{-50, 0, 0}, 6.0f, false}};
    stage.install();
    players.records[0].flags = pflag::ENTERED | pflag::HERE;   // the requester, a pilot
    players.records[0].pos = Vec3{40, 0, 10};
    players.records[1].pos = Vec3{40, 0, 0};
    players.records[2].pos = Vec3{-40, 0, 0};
    players.records[3].pos = Vec3{0, 0, 300};
    BotWork* b1 = bot(1);
    BotWork* b2 = bot(2);
    bot_team_census();
    EXPECT_EQ(bot_cp_of_kind(173), 1);
    EXPECT_EQ(bot_cp_of_kind(174), -1);
    const struct {
        uint32_t kind;
        BotWork* who;
        bool kept;
        int subject;
    } cases[] = {
        {172, b1, true, 0},    // gate 0, open: bot 1 is the nearest
        {184, b2, false, -1},  // not the nearest to gate 0
        {208, b1, true, 0},
        {173, b2, false, -1},  // gate 1 is closed
        {174, b1, false, -1},  // no gate 2
        {177, b1, true, 0},    // the first open gate; bot 1 nearest its requester
        {190, b1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bot " << c.who->player);
        request(c.who, c.kind, 0);
        rq.subject = -1;
        bot_check_request(c.who);
        EXPECT_EQ(c.who->view[BV_REQUEST].value != 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(rq.subject, c.subject);
        }
    }
}

TEST_F(BotDecide, ChatQueues) {
    BotWork* w = bot_work_take_free();
    bot_work_assign(9, 1, w);   // never started
    EXPECT_TRUE(bot_chat_push(417, w, 3, 7, 1));
    EXPECT_FALSE(bot_chat_push(418, w, 3, 7, 1));
    EXPECT_FALSE(bot_chat_push(-1, w, 3, 7, 1));
    EXPECT_FALSE(bot_chat_push(5, nullptr, 3, 7, 1));
    const BotChatMessageQueue* q = bot_chat_queue(w, 417);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->count(), 1);
    EXPECT_EQ(q->slot[0].sender, 3);
    EXPECT_EQ(q->slot[0].value, 7);
    EXPECT_EQ(q->slot[0].distance, 30.0f * 30.0f + 9.0f * 9.0f);   // sender 3 to the bot at the origin
    // A full ring keeps the newest 31 (head equal to tail is empty).
    for (int i = 0; i < 40; ++i) bot_chat_receive(9, 2, i, i, 0);
    EXPECT_EQ(bot_chat_queue(w, 2)->count(), 31);
    EXPECT_EQ(bot_chat_queue(w, 2)->slot[7].sender, 39);
    EXPECT_FALSE(bot_chat_receive(10, 2, 0, 0, 0));   // no bot drives player 10
    EXPECT_EQ(bot_chat_queue(w, 418), nullptr);
}

// The arms and the notices name the player; the bot's pool record is another number.
TEST_F(BotDecide, StrikePointAndTeamNoticeByDrivenPlayer) {
    Vec3 p{1, 2, 3};
    bot(2);
    BotWork* w = bot(4);
    const int index = w->player;
    ASSERT_NE(index, int(w - bot_work_at(0)));
    for (int bad : {-1, 24, int(w - bot_work_at(0))}) EXPECT_EQ(bot_strike_point(bad, p), -1);
    EXPECT_EQ(bot_strike_point(index, p), -1);
    w->flags |= BOT_AIM_REQUEST;
    EXPECT_EQ(bot_strike_point(index, p), 0);
    w->flags |= BOT_AIM_VALID;
    w->aim_point[0] = 9, w->aim_point[2] = 8;
    EXPECT_EQ(bot_strike_point(index, p), 1);
    EXPECT_EQ(p.x, 9);
    EXPECT_EQ(p.y, 2);   // only x and z are written
    EXPECT_EQ(p.z, 8);
    bot_team_notice(index, 2, 0, 1);
    EXPECT_EQ(bot_chat_queue(w, 0)->count(), 1);
    bot_team_notice(24, 2, 0, 1);   // no such record: nothing
    EXPECT_EQ(bot_chat_queue(w, 0)->count(), 1);
}

}  // namespace

namespace {
// The enemy manager of a co-operative battle on the fixture's points (the situation's enemy
// byte set), its boss set up; or none.
void coop_manager(bool on) {
    ene_task_exit();
    ene_records_free();
    if (!on) return;
    uint8_t* ext = battle_setup().situation + 300;
    std::fill(ext, ext + 28, uint8_t(0));
    ext[0] = 3;   // enabled
    ene_task_init();
    ASSERT_TRUE(ene_manager().active);
}
// The boss's state and presence, the raid flag and a running appearance (the wave).
void coop_state(bool boss, int state, float presence, bool raid, bool wave) {
    if (BossRecord* b = ene_boss()) {
        b->state = state;
        if (b->motion) b->motion->progress = presence;
        if (!boss) ene_boss_task_exit();
    }
    ene_status_block().rush = raid;
    ene_situation_free();
    ene_situation_reset(nullptr);
    if (!wave) return;
    ene_situation_set_now(1000);
    EneEvent e;
    e.key = 1;
    e.type = ENE_EV_APPEARANCE;
    e.request_state = 2;
    e.start = 500;
    ene_event_apply(e);
}
}  // namespace

TEST_F(BotDecide, CoopTacticFollowsTheEnemyManager) {
    battle_setup().rule.battle_kind = 3;
    BotWork* w = bot(0);
    bot_team_census();
    bot_team_block(0)->has_base = 1;   // set at battle start
    struct Case {
        bool manager, boss;
        int state;
        float presence;
        int wave;
        int tactic;
        bool raid = false;
        int group_state = -1;   // of the robot's targeted enemy
    };
    const Case cases[] = {
        {false, false, 0, 0, 0, 0},     // no enemy manager: tactic 0
        {true, true, 2, 1.0f, 0, 5},    // the boss fully present
        {true, true, 4, 0.5f, 0, 3},    // the boss up, not fully present
        {true, true, 4, 0.5f, 0, 0, true},   // ... but in a raid
        {true, true, 2, 0.5f, 0, 0},
        {true, false, 0, 0, 1, 1},      // a wave in state 1
        {true, true, 4, 0.5f, 1, 1},
        {true, false, 0, 0, 1, 0, false, 2},   // the targeted enemy's group engaged: fight it
        {true, false, 0, 0, 1, 0, false, 4},
        {true, false, 0, 0, 1, 1, false, 0},
        {true, false, 0, 0, 1, 1, false, -2},  // only the lock-on's record is engaged: no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.boss << " state " << c.state << " presence " << c.presence << " wave " << c.wave);
        coop_manager(c.manager);
        if (c.manager) coop_state(c.boss, c.state, c.presence, c.raid, c.wave == 1);
        // The robot's targeted enemy (its enemy link) and the state of the record it was
        // sent with; -2: a record in state 2 that the robot is only locked on to.
        players.records[0].net_lockon = -1;
        players.records[0].enemy_id = -1;
        if (c.group_state != -1) {
            const int32_t id = ene_make_id(0, 1, 2, 0, 0, 0);
            EneRecord* r = ene_find_record(id);
            if (!r) r = ene_record_create(id);
            ASSERT_NE(r, nullptr);
            r->state = decltype(r->state)(c.group_state < 0 ? 2 : c.group_state);
            if (c.group_state < 0) players.records[0].net_lockon = id;
            else players.records[0].enemy_id = id;
        }
        BotCoopEnemy seen;
        EXPECT_EQ(bot_coop_enemy(&seen), c.manager);
        EXPECT_EQ(seen.boss, c.boss);
        EXPECT_EQ(bot_coop_target_group_state(0), c.group_state < 0 ? -1 : c.group_state);
        w->d.tactic_hold = 0;
        w->d.tactic = 0;
        w->view[BV_REQUEST].value = 0;
        bot_choose_tactic(w);
        EXPECT_EQ(w->d.tactic == 6 ? 0 : w->d.tactic, c.tactic);
    }
    coop_manager(false);
    players.records[0].net_lockon = -1;
    players.records[0].enemy_id = -1;
    bot_team_block(0)->has_base = 0;
}

// The enemies' robots (a team without a base) follow the point their own enemy unit is sent
// to: the boss's point makes them hold it (tactic 5), the players' core attack it (3), any
// other point or none leaves tactic 1. What they lock on to counts not.
TEST_F(BotDecide, AnEnemyRobotsTacticFollowsItsOwnUnitsPoint) {
    battle_setup().rule.battle_kind = 3;
    BotTestStage::uninstall();
    stage.points[0].core = stage.points[1].core = true;   // the bases are the sides' cores
    stage.install();
    coop_manager(true);
    coop_state(true, 4, 1.0f, false, false);
    const int boss_point = bot_coop_boss_point();
    ASSERT_GE(boss_point, 0);
    const int enemies = boss_point == ctpt_get_core(0) ? 0 : 1;   // the boss's side
    const int players_core = ctpt_get_core(1 - enemies);
    ASSERT_GE(players_core, 0);
    ASSERT_NE(boss_point, players_core);
    const int robot = enemies == 0 ? 1 : 5;
    BotWork* w = bot(robot);
    bot_team_census();
    bot_team_block(1 - enemies)->has_base = 1;
    bot_team_block(enemies)->has_base = 0;
    const int32_t own = ene_make_id(0, 1, 2, 0, 0, 1), locked = ene_make_id(0, 1, 3, 0, 0, 1);
    EneRecord* r = ene_record_create(own);
    EneRecord* l = ene_record_create(locked);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(l, nullptr);
    const struct {
        const char* what;
        int point;       // the point the robot's unit is sent to
        bool linked;     // the robot stands for the unit
        int tactic;
    } rows[] = {
        {"its unit sent to the boss's point", boss_point, true, 5},
        {"its unit sent to the players' core", players_core, true, 3},
        {"its unit sent to another point", 2, true, 1},
        {"no enemy link, the locked enemy sent to the boss's point", boss_point, false, 1},
    };
    PlayerWork& me = players.records[size_t(robot)];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        r->control_point = row.linked ? row.point : 2;
        l->control_point = row.point;
        me.enemy_id = row.linked ? own : -1;
        me.net_lockon = locked;
        w->d.tactic_hold = 0;
        w->d.tactic = 0;
        w->view[BV_REQUEST].value = 0;
        w->view[BV_FIND_ENEMY].value = 0;
        bot_choose_tactic(w);
        EXPECT_EQ(w->d.tactic, row.tactic);
    }
    me.enemy_id = me.net_lockon = -1;
    coop_manager(false);
    bot_team_block(0)->has_base = bot_team_block(1)->has_base = 0;
}

TEST_F(BotRequests, BossRequestsNeedTheBossUp) {
    battle_setup().rule.battle_kind = 3;
    BotWork* w = bot(3);
    bot_team_census();
    coop_manager(true);
    coop_state(false, 0, 0.0f, false, false);
    request(w, 89, 0);
    bot_check_request(w);
    EXPECT_EQ(w->view[BV_REQUEST].value, 0) << "no boss: dropped";
    // The boss up: kept, unless the HUD holds a co-operative order.
    coop_manager(true);
    coop_state(true, 4, 0.0f, false, false);
    for (bool order : {false, true}) {
        // The HUD's co-operative order bit.
        HudRequestWork& hud = hud_request_work();
        hud.coop_flags = order ? (hud.coop_flags | (1u << 28)) : (hud.coop_flags & ~(1u << 28));
        request(w, 89, 0);
        bot_check_request(w);
        EXPECT_EQ(w->view[BV_REQUEST].value != 0, !order) << "order flag " << order;
    }
    hud_request_reset();
    coop_manager(false);
}
