// The boss's state machine on the enemy master, case by case: the state at the start of
// a frame, the running events (main phase, appearances, boss events with the time left),
// the core's life → the next state, the alerts, the vital and the damage ratio. Then the
// downs scored once per down, the jump decision's gates, and a non-master following.
#include "ene_boss_fixture.h"
#include "model/robdata_write.h"
#include "model/scnobj.h"
#include "enemy/boss/ene_boss_comp.h"
#include "core/gameflow.h"
#include "hud/hud_request.h"
#include "hud/tgif.h"

namespace {

enum Events { kNone, kMain, kAppear2, kAppear5, kBoss0, kBoss1 };

struct StateCase {
    const char* name;
    int from;
    Events events;
    int32_t left_ms;   // boss events: time left
    bool waiting;
    float core_max;    // 0: no core
    int expect;
    uint8_t alert, alert_near;
    bool vital_restored;
};

const StateCase kCases[] = {
    {"created", 0, kNone, 0, false, 4250000, 1, 0, 0, false},
    {"battle holds", 1, kNone, 0, true, 4250000, 1, 0, 0, false},
    {"battle starts", 1, kNone, 0, false, 4250000, 2, 0, 0, false},
    {"no main phase", 2, kNone, 0, false, 4250000, 2, 0, 0, false},
    {"main phase appears", 2, kMain, 0, false, 4250000, 3, 0, 0, false},
    {"active stays", 3, kMain, 0, false, 0, 3, 0, 0, false},
    {"zako appearance attacks", 3, kAppear2, 0, false, 4250000, 6, 0, 0, false},
    {"boss appearance", 3, kAppear5, 0, false, 4250000, 7, 0, 0, false},
    {"boss event downs", 3, kBoss0, 30000, false, 4250000, 4, 0, 0, false},
    {"flagged boss event", 3, kBoss1, 30000, false, 4250000, 5, 0, 0, false},
    {"down, 12 s left", 4, kBoss0, 12000, false, 4250000, 4, 1, 0, true},
    {"flagged down, 4 s left", 5, kBoss1, 4000, false, 0, 5, 1, 1, false},
    {"down ends", 4, kMain, 0, false, 4250000, 3, 0, 0, true},
    {"boss attack holds vital", 7, kAppear5, 0, false, 4250000, 7, 0, 0, true},
    {"attack ends", 6, kMain, 0, false, 4250000, 3, 0, 0, false},
};

class BossStates : public BossBattle, public ::testing::WithParamInterface<StateCase> {};

TEST_P(BossStates, NextStateAlertsAndVital) {
    const StateCase& c = GetParam();
    hold_battle(c.waiting);
    set_boss_core(kCoreLife, c.core_max);
    const uint32_t now = wire.now + 16;   // the next frame's clock
    if (c.events != kNone) event(1, 2, 0, 600, now - 1000);
    if (c.events == kAppear2) event(2, 3, 2, 40, now - 1000);
    if (c.events == kAppear5) event(2, 3, 5, 8, now - 1000);
    if (c.events == kBoss0 || c.events == kBoss1) event(2, 4, c.events == kBoss1 ? 1 : 0, 40, now + c.left_ms - 40000);
    BossRecord& b = boss();
    b.state = c.from;
    b.vital = 100.0f;
    boss_frame();
    EXPECT_EQ(b.state, c.expect);
    EXPECT_EQ(ene_status_block().alert, c.alert);
    EXPECT_EQ(ene_status_block().alert_near, c.alert_near);
    if (c.vital_restored) {
        EXPECT_EQ(b.vital, b.vital_max);
    } else {
        EXPECT_EQ(b.vital, 100.0f);
    }
    // Damage ratio: the boss's vital base over the core's maximum life (1 without a core),
    // times the player factor (0.30 for one fighter) and the difficulty scale.
    const float L = c.core_max > 0 ? b.vital_base / c.core_max : 1.0f;
    EXPECT_FLOAT_EQ(b.damage_ratio, 1.0f / (L * 0.30f * b.difficulty_scale));
    if (c.from == 2 && c.expect == 3) {
        EXPECT_EQ(b.fade_length, 60.0f);
    }
    static constexpr int kMotionMode[10] = {0, 0, 0, 1, 2, 2, 3, 3, 3, 4};
    EXPECT_EQ(motion->last_mode, kMotionMode[c.expect]);
}

INSTANTIATE_TEST_SUITE_P(Master, BossStates, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StateCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The hints' reads of the boss: its matrix is its motion's pose; the proximity test holds
// for a point in the motion's body areas once the boss has appeared.
TEST_F(BossBattle, TheBossMatrixAndTheProximityTest) {
    motion->pose.m[3] = 12.0f, motion->pose.m[11] = -40.0f;
    Mat4 m;
    ASSERT_TRUE(ene_boss_get_matrix(m));
    EXPECT_FLOAT_EQ(m.m[3], 12.0f);
    EXPECT_FLOAT_EQ(m.m[11], -40.0f);
    const Vec3 p{1, 2, 3};
    boss().state = 3;
    EXPECT_FALSE(ene_boss_near(p));
    motion->inside = true;
    EXPECT_TRUE(ene_boss_near(p));
    boss().state = 2;  // not appeared yet
    EXPECT_FALSE(ene_boss_near(p));
}

// Boarding: a robot boards the boss only in a down and not in its last seconds, within the
// boarding radius of the entry node on the ground plane (its height does not count), outside
// the body, and only when the boss has a seat; the seat is the ride node's pose.
TEST_F(BossBattle, BoardingOnlyInADownNearTheEntryAndWithASeat) {
    std::vector<OsoWriteDesc> descs(1);
    descs[0].name = "OSODEMO_BOSS";
    OsoWriteNode root, entry, ride;
    root.name = "ROOT", entry.name = "ENTRY01", ride.name = "RIDE01";
    entry.pos[2] = 16.0f;
    ride.pos[1] = 10.0f;
    ride.rot[1] = 2.5f;  // turned past a quarter circle
    root.children = {entry, ride};
    descs[0].entries.emplace_back(0, std::vector<OsoWriteNode>{root});
    const std::vector<uint8_t> f = oso_file_write(descs);
    ASSERT_TRUE(oso_install_file(6, f.data(), f.size()));
    const bool pool = !oso_pool_ready();
    if (pool) oso_pool_init();
    const Vec3 origin{0, 0, 0};
    OsoHandle h = oso_create(0x600000u, &origin, nullptr);
    ASSERT_NE(h, 0u);
    oso_update_instance(oso_get_instance(h), 1.0f);
    BossRecord& b = boss();
    b.model = h;
    b.entry_node = oso_find_node(h, "ENTRY01");
    b.ride_node = oso_find_node(h, "RIDE01");
    ASSERT_GT(b.entry_node, 0);
    ASSERT_GT(b.ride_node, 0);
    const float r = b.boarding_radius;
    ASSERT_GT(r, 1.0f);
    struct Case {
        const char* name;
        int state;
        uint8_t alert_near;
        bool seat;
        Vec3 at;
        bool inside, expect;
    };
    const Case cases[] = {
        {"down, at the entry", 4, 0, true, {0, 0, 16}, false, true},
        {"down (second state), at the edge, high up", 5, 0, true, {r - 0.5f, 40, 16}, false, true},
        {"down, beyond the radius", 4, 0, true, {0, 0, 16 + r + 0.5f}, false, false},
        {"standing", 3, 0, true, {0, 0, 16}, false, false},
        {"down, its last seconds", 4, 1, true, {0, 0, 16}, false, false},
        {"down, no seat", 4, 0, false, {0, 0, 16}, false, false},
        {"down, inside the body", 4, 0, true, {0, 0, 16}, true, false},
    };
    for (const Case& c : cases) {
        b.state = c.state;
        ene_status_block().alert_near = c.alert_near;
        b.ride_node = c.seat ? oso_find_node(h, "RIDE01") : 0;
        motion->body = c.inside;
        EXPECT_EQ(ene_boss_can_board(b, c.at), c.expect) << c.name;
    }
    ene_status_block().alert_near = 0;
    motion->body = false;
    b.ride_node = oso_find_node(h, "RIDE01");
    Vec3 pos, e;
    float heading = 0.0f;
    ASSERT_TRUE(ene_boss_ride_pose(b, heading, pos));
    EXPECT_NEAR(pos.y, 10.0f, 1e-4f);
    EXPECT_NEAR(heading, 2.5f, 1e-4f) << "the seat's heading over the whole circle";
    ASSERT_TRUE(ene_boss_entry_point(b, e));
    EXPECT_NEAR(e.z, 16.0f, 1e-4f);
    // The boarding step: in a down, the robots run here that fight the boss and stand at
    // the entry are set on the seat with the boss as their lock target; a robot another
    // cabinet runs, one of the boss's side, one down and one too far off stay where they are.
    // When the down ends the riders let go of the boss.
    struct Robot {
        const char* name;
        int player;
        uint32_t flags;
        int team, state;
        Vec3 at;
        bool boards;
    };
    const Robot robots[] = {
        {"at the entry", 2, pflag::ENTERED | pflag::HERE, 0, 5, {1, 0, 15}, true},
        {"high over the entry", 5, pflag::ENTERED | pflag::HERE, 0, 5, {-2, 30, 18}, true},
        {"run on another cabinet", 3, pflag::ENTERED, 0, 5, {0, 0, 16}, false},
        {"of the boss's side", 4, pflag::ENTERED | pflag::HERE, 1, 5, {0, 0, 16}, false},
        {"down", 6, pflag::ENTERED | pflag::HERE, 0, 6, {0, 0, 16}, false},
        {"too far off", 7, pflag::ENTERED | pflag::HERE, 0, 5, {0, 0, 16 + r + 1}, false},
    };
    for (const Robot& c : robots) {
        PlayerWork& w = players.records[size_t(c.player)];
        w.flags = c.flags, w.team = c.team, w.state = c.state, w.pos = c.at;
    }
    b.state = 4;
    ene_boss_board_riders(b);
    ene_boss_board_riders(b);  // a rider is not set on the seat again
    std::vector<Vec3> set_at;
    for (const Robot& c : robots) {
        const PlayerWork& w = players.records[size_t(c.player)];
        EXPECT_EQ(bool((b.riders >> c.player) & 1u), c.boards) << c.name;
        EXPECT_EQ(w.target_handle == b.handle, c.boards) << c.name;
        EXPECT_EQ(bool(w.warp.pending), c.boards) << c.name;
        if (c.boards) {
            EXPECT_NEAR(w.warp.pos.y, 10.0f, 1e-4f) << c.name;
            EXPECT_TRUE(w.warp.has_rot) << c.name;
            EXPECT_NEAR(w.warp.rot.y, 2.5f, 1e-4f) << c.name << ": facing the seat's heading";
            set_at.push_back(w.warp.pos);
        }
    }
    // Riders boarding together are set a robot's width apart, the first on the seat itself:
    // on one spot each would stand in the other's line of fire.
    ASSERT_EQ(set_at.size(), 2u);
    EXPECT_NEAR(std::hypot(set_at[0].x, set_at[0].z), 0.0f, 1e-4f);
    EXPECT_NEAR(std::hypot(set_at[1].x, set_at[1].z), ENE_BOSS_RIDER_SPACING, 1e-4f);
    EXPECT_NEAR(set_at[1].x * std::sin(2.5f) + set_at[1].z * std::cos(2.5f), 0.0f, 1e-4f) << "across the seat's heading";
    // The rider on the seat is downed there (it rides no more); a robot boarding after it
    // takes the seat it left, not the spot the other rider still holds.
    players.records[2].state = 6;
    PlayerWork& late = players.records[8];
    late.flags = pflag::ENTERED | pflag::HERE, late.team = 0, late.state = 5, late.pos = {0, 0, 16};
    ene_boss_board_riders(b);
    EXPECT_EQ(b.riders, (1u << 5) | (1u << 8));
    ASSERT_TRUE(late.warp.pending);
    EXPECT_NEAR(std::hypot(late.warp.pos.x, late.warp.pos.z), 0.0f, 1e-4f) << "set on the spot the other rider holds";
    late = PlayerWork{};
    b.state = 3;
    ene_boss_board_riders(b);
    EXPECT_EQ(b.riders, 0u);
    for (const Robot& c : robots) EXPECT_NE(players.records[size_t(c.player)].target_handle, b.handle) << c.name;
    b.model = 0;
    b.entry_node = b.ride_node = 0;
    oso_destroy(&h);
    if (pool) oso_pool_exit();
}

// The places of riders boarding in turn: the seat, then alternately either side of it across
// the seat's heading, a robot's width further out each pair, never two on one spot.
TEST(BossRiders, EachRiderIsSetBesideTheOthersAcrossTheSeatsHeading) {
    const Vec3 seat{5, 0, -7};
    for (float heading : {0.0f, 1.2f, -2.5f}) {
        const Vec3 ahead{std::sin(heading), 0, std::cos(heading)};
        const float out[] = {0, 1, 1, 2, 2, 3};  // in robot widths, by rank
        std::vector<Vec3> seen;
        for (int k = 0; k < 6; ++k) {
            const Vec3 at = ene_boss_rider_place(seat, heading, k);
            const Vec3 d{at.x - seat.x, at.y - seat.y, at.z - seat.z};
            EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), out[k] * ENE_BOSS_RIDER_SPACING, 1e-3f) << heading << " " << k;
            EXPECT_NEAR(d.x * ahead.x + d.z * ahead.z, 0.0f, 1e-3f) << "not across the heading: " << heading << " " << k;
            EXPECT_EQ(d.y, 0.0f);
            for (const Vec3& o : seen)
                EXPECT_GT(std::hypot(at.x - o.x, at.z - o.z), ENE_BOSS_RIDER_SPACING - 1e-3f) << heading << " " << k;
            seen.push_back(at);
        }
    }
}

TEST_F(BossBattle, DownIsScoredOnceAndTheBossStaysHiddenUntilItAppears) {
    BossRecord& b = boss();
    boss_frame(3);
    EXPECT_EQ(b.state, 2);
    EXPECT_TRUE(b.flags & BOSS_F_HIDDEN);
    event(1, 2, 0, 600, wire.now);
    boss_frame(2);
    EXPECT_EQ(b.state, 3);
    EXPECT_FALSE(b.flags & BOSS_F_HIDDEN);
    // A boss event downs the boss; the down turning into a flagged down scores nothing more.
    event(2, 4, 0, 40, wire.now);
    boss_frame();
    EXPECT_EQ(b.state, 4);
    EXPECT_EQ(counts().downs, 1);
    EXPECT_EQ(boss_forms().back()->stat, 4);   // a down goes out in the same frame
    b.state = 5;
    ene_boss_set_state(b, 4);
    EXPECT_EQ(counts().downs, 1);
}

TEST_F(BossBattle, JumpWaitsForAScheduledBossEventAndTravelsAfterIt) {
    BossRecord& b = boss();
    motion->jumps = true;
    event(1, 2, 0, 600, wire.now);
    boss_frame(4);
    ASSERT_EQ(b.state, 3);
    motion->pending = true;
    boss_frame();
    EXPECT_EQ(b.state, 8);
    // A boss event scheduled but not yet due holds the windup.
    event(2, 4, 0, 40, wire.now + 5000);
    motion->pending = false;
    boss_frame();
    EXPECT_EQ(b.state, 8);
    wire.now += 6000;
    boss_frame();
    EXPECT_EQ(b.state, 4);   // the event came due: a down, not a jump
}

TEST_F(BossBattle, NonMasterFollowsTheFormAndRestoresNothing) {
    set_master_player(9);
    BossRecord& b = boss();
    b.state = 3;
    b.vital = 100.0f;
    NetForm_EneBoss f;
    f.stat = 7;
    f.vital = 55.0f;
    f.progress = 0.25f;
    ASSERT_TRUE(receive(f));
    boss_frame();
    EXPECT_EQ(b.state, 7);
    EXPECT_EQ(b.vital, 55.0f);   // the master's vital, not vital_max
    EXPECT_TRUE(boss_forms().empty());
    // The progress is spread over five frames, not jumped to.
    EXPECT_NEAR(motion->local_progress, 0.05, 1e-6);
    boss_frame(4);
    EXPECT_NEAR(motion->local_progress, 0.25, 1e-6);
}

}  // namespace

namespace {

// Model motions by state, one choice a frame (no model: one-shots end at once).
TEST_F(BossBattle, ModelMotionsFollowTheStateThroughDownsAlertsAndAttacks) {
    struct Step {
        int state;
        uint8_t alert;
        int motion;
    };
    const Step steps[] = {
        {4, 0, 2}, {4, 0, 1}, {4, 1, 5}, {4, 1, 4}, {3, 0, 3}, {3, 0, 0},   // down, alert, end
        {5, 0, 2}, {3, 0, 1}, {3, 0, 3}, {3, 0, 0},                         // a down ended at once
        {6, 0, 7}, {7, 0, 6}, {7, 0, 6}, {3, 0, 8}, {3, 0, 0}, {3, 0, 0},   // an attack
    };
    BossRecord& b = boss();
    int i = 0;
    for (const Step& s : steps) {
        b.state = s.state;
        ene_status_block().alert = s.alert;
        ene_boss_select_motion(b);
        EXPECT_EQ(b.motion_id, s.motion) << "step " << i;
        ++i;
    }
    EXPECT_STREQ(ene_boss_motion_name(5), "alertstart0");
}

// In a co-op battle the boss's motions reach the HUD's enemy panel: a down starts its notice
// page 3, the alert during a down raises guide bit 25 (the HUD makes it its order flag, bit
// 28), the end of the down page 4.
TEST_F(BossBattle, DownsAndAlertsReachTheHudsEnemyPanelInCoopBattles) {
    hud_request_reset();
    game_flow().play_type = 7;
    struct Step {
        int state;
        uint8_t alert;
        int motion, page;
        bool bit25;
    };
    const Step steps[] = {{4, 0, 2, 3, false}, {4, 0, 1, 3, false}, {4, 1, 5, 3, true}, {4, 1, 4, 3, true},
                          {3, 0, 3, 4, true}};
    BossRecord& b = boss();
    for (const Step& s : steps) {
        b.state = s.state;
        ene_status_block().alert = s.alert;
        ene_boss_select_motion(b);
        ASSERT_EQ(b.motion_id, s.motion);
        EXPECT_EQ(hud_request_work().coop_state, s.page) << "motion " << s.motion;
        EXPECT_EQ((hud_request_work().coop_flags >> 25) & 1u, s.bit25 ? 1u : 0u) << "motion " << s.motion;
    }
    EXPECT_TRUE(hud_request_work().coop_flags & 0x1000000u);  // the down is over
    game_flow().play_type = 0;
    hud_request_reset();
}

}  // namespace

namespace {

// The core's entry in the HUD's target list (kind 12) is made for the boss's team when the
// core registers and let go when it is released.
TEST_F(BossBattle, TheCoreHasATargetInfoEntryWhileRegistered) {
    tgif_task_init(nullptr);
    ASSERT_NE(boss().comp, nullptr);
    BossCore& core = boss().comp->core;
    ene_core_register(core, boss().team);
    const TargetInfo* e = tgif_find(TGIF_BOSS, int32_t(core.handle));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->desc.team, boss().team);
    EXPECT_TRUE(e->state & TGIF_ST_ACTIVE);
    ene_core_release(core);
    EXPECT_FALSE(e->state & TGIF_ST_ACTIVE);
    tgif_task_exit(nullptr);
}

}  // namespace
