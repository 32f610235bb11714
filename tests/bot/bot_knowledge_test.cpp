// The knowledge holder: rotation, skill rows, failed allocations, the tact and vehicle sets
// over two stages, the sight tests, the chat queues and the order selection.
#include <cmath>
#include <vector>

#include "bot/bot_manager.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"
#include "bot/bot_points.h"
#include "bot_fixture.h"
#include "field/machine.h"
#include "support/fldcol_fixture.h"
#include "support/test_players.h"

namespace {

// A machine of the stage: the machine records' own, its type the class the bots list it by.
struct Machine {
    int cls, serial;
    Vec3 pos;
    int team;
    PlayerId pilot;  // in seat 0, -1 none
};
// Places (or places again) the machines at half life; their keys in order.
std::vector<int32_t> place_machines(const std::vector<Machine>& list) {
    std::vector<int32_t> keys;
    for (const Machine& m : list) {
        MachineSpawnParam p;
        p.owner = 0;
        p.type = m.cls;
        p.serial = m.serial;
        p.team = m.team;
        p.seat_count = 2;
        p.pos = m.pos;
        const uint32_t key = machine_spawn(p);
        MachineWork* w = machine_find_record(key);
        if (!w) continue;
        w->life = w->life_max * 0.5f;
        w->seats[0].rider = m.pilot;
        keys.push_back(int32_t(key));
    }
    return keys;
}

}  // namespace

class BotKnowledgeTest : public BotCoreFixture {
protected:
    void SetUp() override {
        BotCoreFixture::SetUp();
        machine_open_task();
        bot_chat_set_clock(true, 1000);
    }
    void TearDown() override {
        bot_chat_set_clock(false, 0);
        bot_knowledge_fail_allocations(0);
        BotCoreFixture::TearDown();
    }
    BotWork* knowing_bot(int player) {
        BotWork* w = bot(player);
        w->self.status |= BSELF_CONTROLLABLE;
        bot_knowledge_create(&w->knowledge, w, nullptr);
        return w;
    }
    PlayerWork& rec(int p) { return players.records[size_t(p)]; }
};

TEST_F(BotKnowledgeTest, RotationUpdatesOneSetAndTheEnemySetEveryCall) {
    BotWork* w = knowing_bot(0);
    BotKnowledge& k = w->knowledge;
    for (BotKnowledgeBase* s : k.sets) ASSERT_NE(s, nullptr);
    for (int call = 0; call < 12; ++call) {
        const uint32_t now = 100u + uint32_t(call) * 7u;
        const int rotation = k.rotation;
        bot_knowledge_update_at(&k, now);
        for (int i = 0; i < BKS_COUNT; ++i) {
            const bool updated = i == rotation || i == BKS_ENEMY;
            EXPECT_EQ(k.sets[i]->last == now, updated) << "call " << call << " set " << i;
        }
    }
    // The enemy set's elapsed time is since its own last update; the others' six calls back.
    EXPECT_EQ(k.sets[BKS_ENEMY]->elapsed, 7u);
    EXPECT_EQ(k.sets[BKS_TACT]->elapsed, 42u);
    // After a reset every set's first update sees 0.
    bot_knowledge_reset(&k);
    EXPECT_EQ(k.rotation, 0);
    for (int call = 0; call < 6; ++call) bot_knowledge_update_at(&k, 5000u + uint32_t(call));
    for (int i = 0; i < BKS_COUNT; ++i) {
        if (i != BKS_ENEMY) {
            EXPECT_EQ(k.sets[i]->elapsed, 0u) << i;
        }
    }
    EXPECT_EQ(k.sets[BKS_ENEMY]->elapsed, 1u);
    bot_knowledge_release(&k);
}

TEST_F(BotKnowledgeTest, SkillRows) {
    struct Case {
        int level, adjust, row;
    } cases[] = {{6, 3, 6}, {2, -4, 0}, {3, 1, 4}, {0, 9, 5}, {7, 0, 7}, {7, -4, 3}, {8, 0, -1}};
    for (const Case& c : cases) {
        const BotKnowledgeSkillRow* r = bot_knowledge_skill_row(c.level, c.adjust);
        if (c.row < 0) EXPECT_EQ(r, nullptr);
        else EXPECT_EQ(r, &bot_skill_table[c.row]) << c.level << " " << c.adjust;
    }
    EXPECT_FLOAT_EQ(bot_skill_table[0].view_cos, 0.34f);
    EXPECT_FLOAT_EQ(bot_skill_table[5].fade, 0.001f);
    EXPECT_EQ(bot_skill_table[4].w17, 56);
}

TEST_F(BotKnowledgeTest, FailedAllocationLeavesANullSetThatIsSkipped) {
    bot_knowledge_fail_allocations(2);
    BotWork* w = knowing_bot(0);
    BotKnowledge& k = w->knowledge;
    EXPECT_EQ(k.sets[BKS_FRIEND], nullptr);
    EXPECT_EQ(k.sets[BKS_ENEMY], nullptr);
    ASSERT_NE(k.sets[BKS_DANGER], nullptr);
    bot_knowledge_damaged(&k, 5);
    EXPECT_EQ(k.sets[BKS_DANGER]->damaged_by, 1u << 5);
    for (int call = 0; call < 7; ++call) bot_knowledge_update_at(&k, 10u + uint32_t(call));
    EXPECT_EQ(k.sets[BKS_DANGER]->damaged_by, 0u);   // cleared by its update
    bot_knowledge_reset(&k);
    bot_knowledge_release(&k);
    for (BotKnowledgeBase* s : k.sets) EXPECT_EQ(s, nullptr);
}

// The stage changes between two battles: the records follow the new stage's counts.
TEST_F(BotKnowledgeTest, SecondStageWithMoreMachines) {
    auto stage = [&](int machine_count) {
        std::vector<Machine> list;
        for (int i = 0; i < machine_count; ++i) list.push_back({i % 2 ? 5 : 0, i, Vec3{float(i), 0, 500}, -1, -1});
        place_machines(list);
    };
    stage(2);
    BotWork* w = knowing_bot(0);
    BotKnowledge& k = w->knowledge;
    for (int call = 0; call < 6; ++call) bot_knowledge_update_at(&k, 10u + uint32_t(call));
    EXPECT_EQ(w->view[BV_FIND_REPAIRPOD].value, 1);
    EXPECT_EQ(w->view[BV_FIND_VEHICLE].value, 1);

    stage(9);
    bot_knowledge_reset(&k);
    for (int call = 0; call < 6; ++call) bot_knowledge_update_at(&k, 100u + uint32_t(call));
    EXPECT_EQ(w->view[BV_FIND_REPAIRPOD].value, 5);   // machines 0, 2, 4, 6, 8
    EXPECT_EQ(w->view[BV_FIND_VEHICLE].value, 4);
    EXPECT_FLOAT_EQ(w->view.list(BV_FIND_REPAIRPOD)[4].position[0], 8.0f);

    // Machines placed while the battle runs (the stage's vehicles come into play after the
    // bots start): followed from the next updates, without a reset.
    stage(11);
    for (int call = 0; call < 6; ++call) bot_knowledge_update_at(&k, 200u + uint32_t(call));
    EXPECT_EQ(w->view[BV_FIND_REPAIRPOD].value, 6);   // and machine 10
    EXPECT_EQ(w->view[BV_FIND_VEHICLE].value, 5);     // and machine 9
    EXPECT_FLOAT_EQ(w->view.list(BV_FIND_REPAIRPOD)[5].position[0], 10.0f);
    bot_knowledge_release(&k);
}

TEST_F(BotKnowledgeTest, VehicleOccupancyAndClasses) {
    // The bot (player 0, team 0) stands at (30, 0, 0) facing -Z.
    const std::vector<int32_t> keys = place_machines({
        {0, 0, Vec3{30, 0, -50}, -1, 2},   // no owner: free
        {0, 1, Vec3{30, 0, -60}, 0, 2},    // own side seated
        {0, 2, Vec3{30, 0, -70}, 1, 5},    // other side seated
        {1, 3, Vec3{30, 0, -80}, 0, -1},   // owned, empty
        {0, 4, Vec3{30, 0, 90}, 0, -1},    // owned, empty, behind the bot
        {40, 5, Vec3{0, 0, 0}, 0, -1},     // a class without a list
    });
    ASSERT_EQ(keys.size(), 6u);
    BotWork* w = knowing_bot(0);
    w->knowledge.rotation = BKS_VEHICLE;
    bot_knowledge_update_at(&w->knowledge, 50);
    const BotKnowEntry* c0 = w->view.list(BV_FIND_REPAIRPOD);
    ASSERT_EQ(w->view[BV_FIND_REPAIRPOD].value, 4);
    const int occupancy[] = {0, 1, 2, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c0[i].state, occupancy[i]) << i;
    EXPECT_FLOAT_EQ(c0[0].value, 1.0f);   // in sight: aware, life read
    EXPECT_FLOAT_EQ(c0[0].life, 0.5f);
    EXPECT_FLOAT_EQ(c0[3].value, 0.0f);   // behind: never seen, still listed
    EXPECT_FLOAT_EQ(c0[3].life, 0.0f);
    ASSERT_EQ(w->view[BV_FIND_GUNPOD].value, 1);
    EXPECT_EQ(w->view.list(BV_FIND_GUNPOD)[0].state, 0);
    EXPECT_EQ(w->view[BV_FIND_VEHICLE].value, 0);
    EXPECT_EQ(w->view[BV_FIND_VEHICLE].entry, nullptr);

    // Battle kind 5: seated machines are the bot's side only when the bot sits in one.
    battle_setup().rule.battle_kind = 5;
    machine_task_work()->players[0].key = keys[2];  // the bot rides the other side's machine
    w->knowledge.rotation = BKS_VEHICLE;
    bot_knowledge_update_at(&w->knowledge, 60);
    c0 = w->view.list(BV_FIND_REPAIRPOD);
    EXPECT_EQ(c0[1].state, 2);
    EXPECT_EQ(c0[2].state, 1);
    bot_knowledge_release(&w->knowledge);
}

TEST_F(BotKnowledgeTest, TactSnipeAndHidePoints) {
    std::string snipe = "snipe = { 14";
    for (int i = 0; i < 14; ++i) {
        const int kind = i == 0 ? 2 : 0;   // point 0 excludes team 0
        const float x = i == 13 ? 900.0f : 30.0f + float(i);
        snipe += ", {" + std::to_string(kind) + ", " + std::to_string(x) + ", 0, 10, 0, 0, 1}";
    }
    snipe += " }";
    ASSERT_EQ(bot_points_parse(BOT_POINTS_SNIPE, snipe), 14);
    ASSERT_EQ(bot_points_parse(BOT_POINTS_HIDE, "hide = { {0, 30, 0, 20, 0, 0, 1} }"), 1);
    BotWork* w = knowing_bot(0);
    w->knowledge.rotation = BKS_TACT;
    bot_knowledge_update_at(&w->knowledge, 50);
    ASSERT_EQ(w->view[BV_SNIPEPOINT].value, 10);
    const BotKnowEntry* s = w->view.list(BV_SNIPEPOINT);
    EXPECT_EQ(s[0].id, 1);   // point 0 is not for team 0
    EXPECT_EQ(s[9].id, 10);
    EXPECT_EQ(w->view[BV_HIDEPOINT].value, 1);

    // A bot of no team publishes nothing and keeps its search value.
    w->self.team = 2;
    w->view[BV_INSPECTPOINT].value = 77;
    w->knowledge.rotation = BKS_TACT;
    bot_knowledge_update_at(&w->knowledge, 60);
    EXPECT_EQ(w->view[BV_SNIPEPOINT].value, 0);
    EXPECT_EQ(w->view[BV_HIDEPOINT].value, 0);
    EXPECT_EQ(w->view[BV_INSPECTPOINT].value, 77);
    bot_knowledge_release(&w->knowledge);
    bot_points_release();
}

TEST_F(BotKnowledgeTest, HideExposure) {
    BotKnowledgeDataTact p;
    p.facing[2] = 1.0f;
    BotKnowEntry opp[3];
    opp[0].value = 1.0f, opp[0].position[2] = 0.5f;
    opp[1].value = 0.0f, opp[1].position[2] = 50.0f;   // not aware: ignored
    opp[2].value = 0.2f, opp[2].position[2] = -9.0f;
    EXPECT_FLOAT_EQ(tact_hide_exposure(p, 3, opp), 0.5f);
    opp[2].position[2] = 3.0f;
    EXPECT_FLOAT_EQ(tact_hide_exposure(p, 3, opp), 3.0f);
    EXPECT_FLOAT_EQ(tact_hide_exposure(p, 0, nullptr), 0.0f);
}

TEST_F(BotKnowledgeTest, SightTests) {
    // Player 0 at (30, 0, 0) faces -Z.
    const float deg = 3.14159265f / 180.0f;
    struct Case {
        float angle_deg, dist;
        bool seen;
    } cases[] = {{0, 50, true}, {70, 50, true}, {71, 50, false}, {0, 120, false}};
    for (const Case& c : cases) {
        const float pt[3] = {30.0f + std::sin(c.angle_deg * deg) * c.dist, 0, -std::cos(c.angle_deg * deg) * c.dist};
        EXPECT_EQ(bot_can_see_point(0, pt, 0.34f, 100.0f), c.seen) << c.angle_deg << " " << c.dist;
    }
    // Another robot: at the eye nothing, within 6 units always, behind the bot not, hidden never.
    float dot = 0;
    rec(1).pos = Vec3{30, 0, 0};
    EXPECT_EQ(bot_can_see_player(0, 1, 0.34f, 100.0f, &dot), 0);
    rec(1).pos = Vec3{30, 0, 5};   // behind, close
    EXPECT_EQ(bot_can_see_player(0, 1, 0.34f, 100.0f, &dot), 3);
    EXPECT_LT(dot, 0.0f);
    rec(1).pos = Vec3{30, 0, 40};
    EXPECT_EQ(bot_can_see_player(0, 1, 0.34f, 100.0f, &dot), 0);
    rec(1).pos = Vec3{30, 0, -40};
    EXPECT_EQ(bot_can_see_player(0, 1, 0.34f, 100.0f, &dot), 3);
    rec(1).flags2 |= 0x2u;
    rec(1).pos = Vec3{30, 0, -2};
    EXPECT_EQ(bot_can_see_player(0, 1, 0.34f, 100.0f, &dot), 0);
}

TEST_F(BotKnowledgeTest, ChatQueuePostExpireAndPop) {
    BotChatMessageQueue q;
    chat_queue_empty(&q, 0);
    ASSERT_TRUE(chat_queue_post(&q, 1, 11, 0, 100));
    BotChatMessage m;
    BotChatMessageQueue copy = q;
    EXPECT_TRUE(chat_queue_pop(&copy, &m, 400));   // 300 frames old: still there
    EXPECT_EQ(m.value, 11);
    copy = q;
    EXPECT_FALSE(chat_queue_pop(&copy, &m, 401));  // 301: gone
    EXPECT_EQ(copy.count(), 0);

    // 33 posts: the head moves with the tail; the oldest two are lost.
    chat_queue_empty(&q, 0);
    for (int i = 0; i < 33; ++i) chat_queue_post(&q, 1, i, 1, 10);
    EXPECT_EQ(q.count(), 31);
    ASSERT_TRUE(chat_queue_pop(&q, &m, 10));
    EXPECT_EQ(m.value, 2);

    // A nearer message in the tail slot stays against a farther unforced one; forced overwrites.
    chat_queue_empty(&q, 0);            // bot 0 at (30, 0, 0)
    for (int i = 0; i < 32; ++i) chat_queue_post(&q, 0, 100 + i, 0, 10);   // distance 0, fills the ring
    const int tail = q.tail;
    chat_queue_post(&q, 5, 7, 0, 10);   // player 5 is far
    EXPECT_EQ(q.slot[tail].value, 100 + tail);
    EXPECT_EQ(q.tail, (tail + 1) % 32);
    chat_queue_post(&q, 5, 8, 1, 10);
    EXPECT_EQ(q.slot[(tail + 1) % 32].value, 8);
}

// The frame update expires pushed messages in every queue that holds one, whichever word of
// the live bits it sits in; a queue emptied and pushed to again is expired again.
TEST_F(BotKnowledgeTest, FrameUpdateExpiresPushedMessagesInEveryQueue) {
    BotWork* w = knowing_bot(0);
    BotKnowledge& k = w->knowledge;
    const uint32_t t0 = bot_manager_tick();
    const int keys[] = {1, 5, 70, 130, 200, 417};   // none a key the update takes messages from
    for (int key : keys) ASSERT_TRUE(bot_chat_push(key, w, 1, key, 0));
    ASSERT_TRUE(bot_chat_push(130, w, 1, 2, 0));
    bot_chat_set_clock(true, t0 + 300);
    bot_knowledge_update_at(&k, t0 + 300);
    for (int key : keys) EXPECT_EQ(k.queues[key].count(), key == 130 ? 2 : 1) << key;
    bot_chat_set_clock(true, t0 + 301);
    bot_knowledge_update_at(&k, t0 + 301);
    for (int key : keys) {
        EXPECT_EQ(k.queues[key].count(), 0) << key;
        EXPECT_EQ(k.queues[key].slot[0].distance, 3.4028235e38f) << key;
    }
    ASSERT_TRUE(bot_chat_push(70, w, 1, 9, 0));
    bot_knowledge_update_at(&k, t0 + 301);
    EXPECT_EQ(k.queues[70].count(), 0);
    bot_knowledge_release(&k);
}

TEST_F(BotKnowledgeTest, OrderSelection) {
    BotWork* w = knowing_bot(0);
    BotKnowledge& k = w->knowledge;
    BotCondVar& order = w->view[BV_REQUEST];
    auto post = [&](int id, int sender, int value) { bot_knowledge_post(&k, id, sender, value, 1, 1000); };
    auto run = [&] { bot_order_select(&k, w->view); };

    // Idle with ammunition to hand out in the extra slot (arms kind 24, flag 2): 37 comes
    // before 32. A call for recon (39) is not for a robot without a sensor to throw.
    w->self.slot_arms_kinds[2] = 24;
    post(39, 5, 0);
    post(32, 1, 5);
    post(37, 2, 6);
    run();
    ASSERT_EQ(order.value, 1);
    EXPECT_EQ(order.entry, &k.current.request);
    EXPECT_EQ(k.current.id, 37);
    EXPECT_EQ(k.current.request.kind, 37u);
    EXPECT_EQ(k.current.request.requester, 2);
    // An active 37 is never preempted; 32 waits.
    run();
    EXPECT_EQ(k.current.id, 37);
    EXPECT_EQ(k.queues[32].count(), 1);

    // Done: the planner clears the value; the next idle pass takes 32.
    order.value = 0;
    w->self.slot_arms_kinds[2] = 0;
    run();
    EXPECT_EQ(k.current.id, 32);
    EXPECT_EQ(k.queues[39].count(), 1);
    // Active 32 with support code 31 (a beam in the special slot, flag 4): a 36 arrives as a
    // pending offer.
    w->self.slot_arms_kinds[3] = 31;
    post(36, 3, 9);
    run();
    EXPECT_EQ(order.value, 2);
    EXPECT_EQ(order.entry, &k.pending.request);
    EXPECT_EQ(k.current.id, 32);
    // The planner takes the offer up (value 0, pointer on the pending record): promoted.
    order.value = 0;
    run();
    EXPECT_EQ(order.value, 1);
    EXPECT_EQ(k.current.id, 36);
    // A preempting id replaces an active order other than 36, 37, 39.
    k.current.id = 71;
    w->self.slot_arms_kinds[3] = 0;
    post(38, 4, 1);
    run();
    EXPECT_EQ(k.current.id, 38);
    // 74 counts only from the active order's sender.
    post(74, 9, 0);
    run();
    EXPECT_EQ(k.current.id, 38);
    post(74, 4, 0);
    chat_queue_pop(&k.queues[74], nullptr, 1000);   // drop the stranger's
    run();
    EXPECT_EQ(k.current.id, 74);
    // With a sensor in the extra slot (arms kind 67, flag 1) the waiting recon call comes
    // first once the active order is done.
    order.value = 0;
    order.entry = nullptr;
    w->self.slot_arms_kinds[2] = 67;
    run();
    EXPECT_EQ(k.current.id, 39);
    EXPECT_EQ(k.current.request.requester, 5);
    // An inactive robot has no order.
    w->self.status &= ~uint32_t(BSELF_CONTROLLABLE);
    run();
    EXPECT_EQ(order.value, 0);
    EXPECT_EQ(order.entry, nullptr);
    bot_knowledge_release(&k);
}

// The line of sight ends at the stage: the demo stage's box (x and z 10..20, 8 high) stands
// between the robot and a point behind it, and the line over its top is clear.
class BotStageSight : public FldFixture {
protected:
    TestPlayers players;
};

TEST_F(BotStageSight, TheStageBetweenTheEyeAndThePointHidesIt) {
    demo_body();
    PlayerWork& me = players.records[0];
    me.flags = pflag::ENTERED | pflag::HERE;
    me.state = 5;
    me.pos = Vec3{15, 4, 30};   // facing -Z, the box ahead
    struct Case {
        const char* what;
        float point[3];
        bool seen;
    } cases[] = {
        {"through the box", {15, 4, 0}, false},
        {"over the box", {15, 24, 0}, true},
        {"short of the box", {15, 4, 25}, true},
        {"beside the box", {40, 4, 0}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(bot_can_see_point(0, c.point, 0.34f, 100.0f), c.seen) << c.what;
}
