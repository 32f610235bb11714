// The spawner and the manager on the virtual clock: requests in forms of eight ids, the
// serial repeated when the game server does not acknowledge it in time, the serial's
// wrap, the cost limit by table, the task's activation and the sticky pinch flag.
#include "ene_battle_fixture.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "gamenet/network_task.h"
#include "hud/battle_hud.h"
#include "support/test_points.h"

namespace {

class EneSpawn : public EneBattle {
protected:
    // A running named-robot appearance at control point 2 (key 4), one minute long.
    void appearance() {
        NetForm_EneTerm t = term(4, 3, 1, 2, 60, wire.now);
        ASSERT_TRUE(receive(t));
    }
    std::vector<const NetForm_EneReq*> requests() const { return wire.of<NetForm_EneReq>(wire.sent); }
    void acknowledge(int serial) {
        NetForm_EneBoss b;
        b.latest_count = uint8_t(serial);
        receive(b);
    }
};

TEST_F(EneSpawn, NineMembersGoInFormsOfEightAndOne) {
    appearance();
    frame();
    const auto r = requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->num, 8);
    EXPECT_EQ(r[1]->num, 1);
    EXPECT_EQ(r[0]->count, 1);
    EXPECT_EQ(r[1]->count, 1);
    EXPECT_EQ(r[0]->max_cost, 15);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(enemy_id_event_key(r[0]->eneid[i]), 4);
        EXPECT_EQ(enemy_id_serial(r[0]->eneid[i]), 1);
        EXPECT_EQ(enemy_id_member(r[0]->eneid[i]), i);
        EXPECT_EQ(r[0]->cp[i], 2);
    }
    EXPECT_EQ(enemy_id_member(r[1]->eneid[0]), 8);
    EXPECT_EQ(ene_pending_count(), 9);
}

TEST_F(EneSpawn, RequestRepeatsWithItsSerialUntilAcknowledged) {
    appearance();
    frame();
    ASSERT_EQ(requests().size(), 2u);
    // No acknowledgement: nothing more during the five-second cooldown ...
    frame(299);
    EXPECT_EQ(requests().size(), 2u);
    // ... then the serial falls back and the next request carries the same serial.
    frame();
    auto r = requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2]->count, 1);
    EXPECT_EQ(ene_spawner().serial, 1);
    // The game server echoes it: the cooldown ends and the next request takes serial 2.
    acknowledge(1);
    frame();
    r = requests();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[4]->count, 2);
    // Not the master: no requests, though the acknowledgement bookkeeping goes on.
    set_master_player(3);
    wire.sent.clear();
    frame(400);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(ene_spawner().serial, 1);
}

TEST_F(EneSpawn, SerialWrapsFrom255To0) {
    appearance();
    ene_spawner_reset(255);
    acknowledge(255);
    frame();
    const auto r = requests();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0]->count, 0);
    EXPECT_EQ(enemy_id_serial(r[0]->eneid[0]), 0);
}

TEST_F(EneSpawn, NoRequestAboveTheCostLimit) {
    appearance();
    NetForm_EneBoss b;
    b.cur_cost = 7;   // 7 in use + 9 > 15
    receive(b);
    frame(10);
    EXPECT_TRUE(requests().empty());
    b.cur_cost = 6;
    receive(b);
    frame();
    EXPECT_EQ(requests().size(), 2u);
}

TEST(EneManager, CostLimitByTable) {
    const struct {
        int level, players, limit;
    } cases[] = {{0, 0, 15}, {3, 1, 15}, {0, 2, 15}, {0, 5, 16}, {1, 3, 16}, {1, 10, 26},
                 {2, 4, 22}, {3, 12, 30}, {3, 10, 30}, {2, 9, 29}, {7, 6, 25}};
    for (const auto& c : cases) EXPECT_EQ(ene_cost_limit_for(c.level, c.players), c.limit) << c.level << "/" << c.players;
}

TEST_F(EneBattle, ParticipantsSetTheCostLimit) {
    for (int i = 0; i < 12; ++i) players.records[size_t(i)].flags = 1u << 4;
    players.records[3].flags = 1u << 5;
    players.records[3].flags2 = 1u << 9;   // left the battle
    frame();
    EXPECT_EQ(ene_count_participants(), 11);
    EXPECT_EQ(ene_manager().cost_limit, 23);   // level 0, clamped to 10 players
}

TEST_F(EneBattle, TaskActivatesOnlyWithEnemiesInTheSnapshot) {
    ene_manager_end();
    // The enemies wait for the control points' task.
    ene_task_init();
    EXPECT_FALSE(ene_manager().initialised);
    test_points_open({{Vec3{0, 0, -50}}});
    // The game setting's situation carries the enemy part from byte 300.
    uint8_t* ext = battle_setup().situation + 300;
    std::fill(ext, ext + 28, uint8_t(0));
    ene_task_init();
    ene_task_update();
    EXPECT_TRUE(ene_manager().initialised);
    EXPECT_FALSE(ene_manager().active);
    EXPECT_FALSE(ene_situation_has_list());
    // Entering a running battle at serial 200: the first request carries 201.
    ext[0] = 3;      // enabled
    ext[5] = 200;    // serial
    ext[4] = 6;      // highest key
    bytes::put_u32le(ext + 12, 1u << 4);   // conquered
    bytes::put_u32le(ext + 16, 1u << 5);   // failed
    ene_task_init();
    ASSERT_TRUE(ene_manager().active);
    ene_set_current_group_table(&table);
    EXPECT_EQ(ene_highest_key(), 6);
    EXPECT_EQ(ene_control_point_state(4), 2);
    EXPECT_EQ(ene_control_point_state(5), 3);
    acknowledge_serial(200);
    NetForm_EneTerm t = term(7, 3, 1, 2, 60, wire.now);
    receive(t);
    ene_task_update();
    const auto r = wire.of<NetForm_EneReq>(wire.sent);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0]->count, 201);
    ene_task_exit();
    EXPECT_FALSE(ene_manager().active);
}

TEST_F(EneBattle, PinchStaysOnceSet) {
    EneBossStatus& b = ene_status_block();
    b.present = true;
    b.core_life_ratio = 0.35f;
    frame();
    EXPECT_FALSE(ene_pinch());
    b.core_life_ratio = 0.29f;
    frame();
    EXPECT_TRUE(ene_pinch());
    b.core_life_ratio = 1.0f;
    frame();
    EXPECT_TRUE(ene_pinch());
}

TEST_F(EneBattle, TimeUpFifteenSecondsPastThePhaseEnd) {
    NetForm_EneTerm open = term(1, 1, 0, -1, 10, wire.now);   // ten seconds long
    receive(open);
    wire.now += 10000;
    frame(899);   // 15 s of frames past the end, less one
    EXPECT_NE(ene_manager().time_up_state, 2);
    // A held game (the HUD's battle-over bit) and a closing network task pause the count.
    task_system_init();
    TaskInfo* net = open_task(0, kNetTaskId, kNetTaskId, 1);
    ASSERT_NE(net, nullptr);
    const struct {
        const char* what;
        void (*set)(bool on, TaskInfo* net);
    } pauses[] = {
        {"battle over", [](bool on, TaskInfo*) {
             battle_hud_work().flags = on ? battle_hud_work().flags | HUD_BATTLE_OVER : battle_hud_work().flags & ~HUD_BATTLE_OVER;
         }},
        {"network task closing", [](bool on, TaskInfo* t) { t->flags = on ? t->flags | TASK_CLOSING : t->flags & ~TASK_CLOSING; }},
    };
    for (const auto& p : pauses) {
        p.set(true, net);
        frame(50);
        EXPECT_NE(ene_manager().time_up_state, 2) << p.what;
        p.set(false, net);
    }
    close_all_tasks();
    frame();
    EXPECT_EQ(ene_manager().time_up_state, 2);
    frame(1000);
    EXPECT_EQ(ene_manager().time_up_state, 2);
}

}  // namespace
