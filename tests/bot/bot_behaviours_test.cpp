// The default behaviours on a small fixture stage: a flat 100 m floor with its navigation
// mesh, one low wall, one control point and one foe, on the virtual clock with a seeded
// generator. A small kinematic robot turns the bot's pads into movement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "arms/armstable.h"
#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_stage.h"
#include "bot/bot_manager.h"
#include "bot/bot_move_links.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "bot/navi/navi_write.h"
#include "bot/script/bot_script.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "score/battle_report.h"
#include "support/enemy_rows.h"
#include "bot_test_arms.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "base/objhandle.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "support/test_points.h"
#include "support/test_players.h"
#include "objective/aether.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "stgobj/stgobj.h"
#include "bot_test_steps.h"

namespace {

using bottest::StepAction;
using bottest::flat;

// The wall: x = 50 for z in 0..100, 2 m high (a jump clears it).
constexpr float kWallX = 50.0f, kWallHeight = 2.0f;
bool g_wall = false;

bool crosses_wall(const float a[3], const float b[3], float radius) {
    if (!g_wall) return false;
    const float lo = std::fmin(a[0], b[0]) - radius, hi = std::fmax(a[0], b[0]) + radius;
    return lo <= kWallX && hi >= kWallX && std::fmin(a[1], b[1]) < kWallHeight;
}

// Every arms slot of every robot can be used.
class BehavioursTest : public ::testing::Test {
public:
    TestPlayers players;
    BotTestStage stage;
    BotNaviSet set;
    std::unique_ptr<BotNavi> navi;
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    StepAction act;
    BotKnowEntry foe;
    BotTestField wall;
    std::unique_ptr<BotTestSpeed> speed;
    float height = 0;   // the robot's height above the floor while it jumps
    int stuck_xz = 0, stuck = 0;

    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        game_srand(11);
        g_wall = false;
        stage.points.resize(1);
        stage.points[0].pos[0] = 85, stage.points[0].pos[2] = 50;
        stage.points[0].radius = 8;
        stage.points[0].owner = 1;   // held by the foe's team
        stage.install();
        bot_team_data_reset();
        const NaviWriteSet w = navi_triangulate(0, 0, 100, 100, 10, flat, nullptr);
        const std::vector<uint8_t> img = navi_write_mesh(w);
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
        navi.reset(bot_navi_create(NAVI_KIND_MESH));
        navi->setup(&set);
        speed = std::make_unique<BotTestSpeed>(players.records[0], 0.3f);
        for (int p = 0; p < 2; ++p) {
            PlayerWork& pw = players.records[size_t(p)];
            pw.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            pw.flags2 = pflag2::IN_HITS;
            pw.team = p;
            pw.state = 5;
            pw.life = pw.life_max = 100;
        }
        self.player = 0;
        self.team = 0;
        self.state = 5;
        self.arms_slot = 0;
        self.arms_id = 10;
        self.slot_arms_ids[0] = 10;
        self.boost_gauge = 1.0f;
        place(10, 50);
        foe_at(40, 50);
        c.player = 0;
        c.self = &self;
        c.view = &view;
        c.navi = navi.get();
        c.skill_row = 6;
    }
    void TearDown() override {
        speed.reset();
        wall.close();
        BotTestStage::uninstall();
        battle_setup().rule.battle_kind = 0;
    }
    void place(float x, float z) {
        self.position[0] = x, self.position[1] = 0, self.position[2] = z;
        players.records[0].pos = Vec3{x, 0, z};
    }
    // The bot at (42, 50) on the stepped floor, heading for the enemy point.
    void stepped_start(BotNaviSet& set, std::unique_ptr<BotNavi>& n);
    void foe_at(float x, float z) {
        players.records[1].pos = Vec3{x, 0, z};
        foe = BotKnowEntry{};
        foe.valid = 1, foe.player = 1, foe.life = 1, foe.value = 1, foe.value2 = 1;
        foe.mark = BOT_MARK_THREAT;
        foe.position[0] = x, foe.position[2] = z;
        view.var[BV_FIND_ENEMY].value = 1;
        view.var[BV_FIND_ENEMY].entry = &foe;
        view.var[BV_FIND_ENEMY_ALL].value = 1;
        view.var[BV_FIND_ENEMY_ALL].entry = &foe;
    }
    void no_foe() {
        view.var[BV_FIND_ENEMY] = BotCondVar{};
        view.var[BV_FIND_ENEMY_ALL] = BotCondVar{};
        players.records[1].flags2 = 0;
    }
    // One tick: what the runner does before a step, the routine, then the robot moves.
    template <class F> int step(F routine) {
        act.cmds[2] = act.cmds[0], act.cmds[3] = act.cmds[1];
        act.cmds[0] = act.cmds[1] = BotCommand{};
        c.flags &= ~(BCTX_STEER_DONE | BCTX_AIM_DONE | BCTX_DANGER_DONE | BCTX_AIM_DEST | BCTX_AIM_TARGET);
        c.frame_inc = 1;
        c.jump_hold = c.jump_hold > 0 ? c.jump_hold - 1 : 0;
        c.boost_timer = c.boost_timer > 0 ? c.boost_timer - 1 : 0;
        c.stuck_ticks = stuck, c.stuck_ticks_xz = stuck_xz;
        const int r = routine();
        move();
        return r;
    }
    void move() {
        const BotCommand& p0 = act.cmds[0];
        const BotCommand& p1 = act.cmds[1];
        self.body_rotation[1] -= std::fmax(-1.0f, std::fmin(1.0f, p1.value[0])) * 0.1f;
        self.facing_rotation[1] = self.body_rotation[1];  // a robot that faces its body's way
        const float y = self.body_rotation[1];
        float side = p0.value[0], fwd = -p0.value[1];
        const float l = std::sqrt(side * side + fwd * fwd);
        if (l > 1) side /= l, fwd /= l;
        const float speed = (p0.buttons & 0x2000u) ? 0.5f : 0.3f;
        float next[3] = {self.position[0] + speed * (fwd * -std::sin(y) + side * std::cos(y)), 0,
                         self.position[2] + speed * (fwd * -std::cos(y) - side * std::sin(y))};
        if (p0.buttons & 0x8000u && height == 0) height = 0.01f;   // a jump starts
        if (height > 0) height = c.jump_hold > 0 ? std::fmin(height + 0.2f, 4.0f) : std::fmax(height - 0.2f, 0.0f);
        self.status = height > 0 ? (self.status | BSELF_AIRBORNE) : (self.status & ~BSELF_AIRBORNE);
        const float from[3] = {self.position[0], height, self.position[2]};
        const float to[3] = {next[0], height, next[2]};
        const float moved = std::hypot(next[0] - self.position[0], next[2] - self.position[2]);
        if (!crosses_wall(from, to, 0.0f) && next[0] >= 0 && next[0] <= 100 && next[2] >= 0 && next[2] <= 100) {
            place(next[0], next[2]);
            self.position[1] = height;
        }
        const bool still = !(moved > 0.05f) || self.position[0] != next[0];
        stuck_xz = still ? stuck_xz + 1 : 0;
        stuck = still ? stuck + 1 : 0;
        self.move_vector[0] = side, self.move_vector[2] = -fwd;
    }
    float dist_to(float x, float z) const { return std::hypot(self.position[0] - x, self.position[2] - z); }
};

TEST_F(BehavioursTest, GotoReachesTheControlPointInBoundedTime) {
    no_foe();
    int r = 0, t = 0;
    for (; t < 60 * 30 && r == 0; ++t) r = step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); });
    EXPECT_EQ(r, 1) << "after " << t << " ticks at " << self.position[0] << ", " << self.position[2];
    EXPECT_LT(dist_to(85, 50), 9.0f);
    EXPECT_LT(t, 60 * 20);
}

TEST_F(BehavioursTest, TheDefaultAttackFiresOnceTheFoeIsSighted) {
    self.facing_rotation[1] = self.body_rotation[1] = 3.1415927f;   // the foe is behind the bot at first
    int fired_at = -1;
    for (int t = 0; t < 600 && fired_at < 0; ++t) {
        step([&] { return bot_attack_default(c, &act, 0, 0, BTK_ENEMY); });
        if (act.cmds[0].buttons & 0x200u) fired_at = t;
    }
    ASSERT_GE(fired_at, 0) << "never fired";
    EXPECT_EQ(c.target_kind, BTK_ENEMY);
    EXPECT_EQ(c.target_id, 1);
    EXPECT_GT(c.aim_cos, c.aim_cos_tol);   // it fired while aimed
    // Without a foe the attack has nothing to do: finished.
    no_foe();
    c.flags &= ~BCTX_TARGET;
    EXPECT_EQ(bot_attack_default(c, &act, 0, 0, BTK_ENEMY), 1);
}

TEST_F(BehavioursTest, EscapeMovesAwayBelowHalfLife) {
    self.life_ratio = 0.4f;
    place(45, 50);
    foe_at(35, 50);
    const float before = dist_to(35, 50);
    for (int t = 0; t < 600; ++t) step([&] { return bot_runaway(c, &act); });
    EXPECT_GT(dist_to(35, 50), before + 10.0f) << self.position[0] << ", " << self.position[2];
}

TEST_F(BehavioursTest, ABotAgainstTheWallIsFreeWithinTenSeconds) {
    no_foe();
    g_wall = true;
    // The same wall in the stage's collision, where the bot's probes meet it.
    std::string err;
    ASSERT_TRUE(wall.open("part wall 16\nbox 49.9 0 0 50.1 2 100\n", &err)) << err;
    place(kWallX - 0.5f, 50);   // pressed against the wall on its way to the point beyond it
    self.facing_rotation[1] = self.body_rotation[1] = -1.5707964f;
    int t = 0;
    for (; t < 600 && self.position[0] < kWallX; ++t) step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); });
    EXPECT_GT(self.position[0], kWallX) << "still at the wall after " << t << " ticks";
}

TEST_F(BehavioursTest, RoutineStatusesByTable) {
    struct Row {
        const char* what;
        int expect;
        int (*run)(BehavioursTest&);
    } rows[] = {
        {"goto without navigation data", 1, [](BehavioursTest& f) {
             f.c.navi = nullptr;
             return bot_goto(f.c, &f.act, BTK_ENEMY_CP, -1);
         }},
        {"goto without a destination to go to", 2, [](BehavioursTest& f) {
             f.stage.points[0].owner = 0;   // the only point is ours: no enemy point
             f.stage.install();
             return bot_goto(f.c, &f.act, BTK_ENEMY_CP, -1);
         }},
        {"goto on arrival", 1, [](BehavioursTest& f) {
             f.place(84, 50);
             int r = 0;
             for (int i = 0; i < 5 && r == 0; ++i) r = f.step([&] { return bot_goto(f.c, &f.act, BTK_ENEMY_CP, -1); });
             return r;
         }},
        {"goto blocked for 180 ticks", 2, [](BehavioursTest& f) {
             f.self.boost_gauge = 0.0f;   // no gauge: the obstacle handling answers false
             f.c.arrival_timer = 100000;
             int r = 0;
             for (int i = 0; i < 400 && r == 0; ++i) {
                 f.self.boost_gauge = 0.0f;
                 f.c.frame_inc = 1;
                 f.place(10, 50);
                 r = bot_goto(f.c, &f.act, BTK_ENEMY_CP, -1);
                 f.c.arrival_timer = 100000;
                 f.c.flags &= ~BCTX_ARRIVAL;
             }
             return r;
         }},
        {"attack without a target", 1, [](BehavioursTest& f) {
             f.no_foe();
             return bot_attack_default(f.c, &f.act, 0, 0, BTK_ENEMY);
         }},
        {"attack with a target", 0, [](BehavioursTest& f) { return bot_attack_default(f.c, &f.act, 0, 0, BTK_ENEMY); }},
        {"escape without danger", 0, [](BehavioursTest& f) { return int(bot_escape(f.c, &f.act)); }},
    };
    for (const Row& r : rows) {
        TearDown();
        self = BotSelfState{};
        view = BotKnowledgeView{};
        c = BotActionContext{};
        SetUp();
        EXPECT_EQ(r.run(*this), r.expect) << r.what;
    }
}

TEST_F(BehavioursTest, BoostRestsBetweenItsBounds) {
    // Lower 0.2, upper 0.8: boost while above the step's lower bound, rest until above the upper one.
    bool resting_seen = false;
    for (float g = 1.0f; g > 0.0f; g -= 0.01f) {
        self.boost_gauge = g;
        act.cmds[2] = act.cmds[0];
        act.cmds[0] = BotCommand{};
        bot_boost(c, &act, 0.2f, 0.8f, true);   // the plain boost, no technique pattern
        const bool pressed = act.cmds[0].buttons & 0x2000u;
        if (g > 0.2f + 1e-4f && !resting_seen) {
            EXPECT_TRUE(pressed) << g;
        }
        if (!pressed) resting_seen = true;
    }
    EXPECT_TRUE(c.flags & BCTX_BOOST_REST);
    for (float g = 0.0f; g < 0.8f; g += 0.01f) {
        self.boost_gauge = g;
        act.cmds[0] = BotCommand{};
        bot_boost(c, &act, 0.2f, 0.8f, true);   // the plain boost, no technique pattern
        EXPECT_FALSE(act.cmds[0].buttons & 0x2000u) << g;
    }
}

TEST_F(BehavioursTest, ADownedBotRetriesItsRespawnChoiceAndIsLoggedWhenItFindsNone) {
    static BotWork w;
    w = BotWork{};
    w.player = 0;
    w.self = self;
    w.self.work = &w;
    w.self.state = 4;
    w.runner.ctx.self = &w.self;
    w.runner.ctx.player = 0;
    w.d.elapsed = 1;
    for (int i = 0; i < 30 * 60; ++i) bot_down_step(&w, 20 * 60);   // the only point is the foe's
    EXPECT_EQ(w.respawn_spot, -1);
    EXPECT_EQ(w.down_ticks, 30 * 60);
    EXPECT_EQ(w.down_logged, 1);
    stage.points[0].owner = 0;          // now a point of its own: the next pass finds it
    stage.install();
    bot_down_step(&w, 20 * 60);
    EXPECT_EQ(w.respawn_spot, 0);
    EXPECT_EQ(bot_select_respawn_point(w.runner.ctx), 1);   // already chosen
    w.self.state = 5;                   // back in play: everything is cleared
    bot_down_step(&w, 20 * 60);
    EXPECT_EQ(w.down_ticks, 0);
    EXPECT_EQ(w.respawn_spot, -1);
}

TEST_F(BehavioursTest, LiftUseByTable) {
    struct Row {
        int state, lift_id;
        int expect;
        bool pressed;
    } rows[] = {
        {5, 3, 0, false},   // at another lift
        {5, 7, 1, true},    // at the destination's lift: board it
        {12, 7, 1, false},  // hanging on it
        {12, 7, 1, false},
        {5, 7, 2, false},   // off it again
    };
    c.dest_id = 7;
    c.flags = BCTX_DEST;
    for (const Row& r : rows) {
        act.cmds[2] = act.cmds[0];
        act.cmds[0] = BotCommand{};
        self.state = r.state;
        self.lift_id = r.lift_id;
        EXPECT_EQ(bot_use_lift(c, &act), r.expect) << r.state << " " << r.lift_id;
        EXPECT_EQ(bool(act.cmds[0].buttons & 0x20000u), r.pressed);
    }
    EXPECT_FALSE(c.flags & BCTX_DEST);   // boarding dropped the destination
}

TEST_F(BehavioursTest, AGateIsReachedOnItsPassableSideAndACrystalFromTheCellBelow) {
    // The gate stands east of (50, 50): only cells on that side lie in its cylinder.
    stage.gates = {{{56, 0, 50}, 5.5f, false}};
    stage.install();
    int32_t start = -1;
    ASSERT_TRUE(navi->locate(self.position, 0, &start));
    c.dest_pos[0] = 50, c.dest_pos[1] = 0, c.dest_pos[2] = 50;
    c.dest_id = 0;
    ASSERT_TRUE(bot_gate_route(c, start));
    ASSERT_GT(c.route.count(), 0);
    BotNaviCellData copy;
    const BotNaviCellData* goal = navi->cell_data(c.route.cells.back(), &copy);
    ASSERT_NE(goal, nullptr);
    EXPECT_GT(goal->centre[0], 50.0f);
    stage.gates.clear();   // no gate: no gate route
    stage.install();
    EXPECT_FALSE(bot_gate_route(c, start));
    // A crystal floating 5 m above the floor: the floor cell under it; none above the point.
    const float crystal[3] = {50, 5, 50}, sunk[3] = {50, -1, 50};
    const int32_t below = bot_cell_below(c, crystal);
    ASSERT_GE(below, 0);
    EXPECT_LT(navi->cell_data(below, &copy)->centre[1], 5.0f);
    EXPECT_EQ(bot_cell_below(c, sunk), -1);
}

TEST_F(BehavioursTest, CatapultUseByTable) {
    // The charging special: the assault charger of class 4 (arms 217), active in slot 3.
    auto charger = [this](bool on) {
        self.slot_arms_kinds[3] = on ? 26 : 0;
        self.slot_arms_ids[3] = on ? 217 : 1011;
        self.special_kind = 1;
        self.arms_slot = on ? 3 : 0;
    };
    struct Row {
        const char* what;
        int state, catapult;
        float height;
        bool airborne, charging;
        int expect;
        bool pressed;
    } rows[] = {
        {"at another catapult: nothing", 5, 3, 0, false, false, 0, false},
        {"at the destination's catapult: board it", 5, 7, 0, false, false, 1, true},
        {"launched", 13, 7, 20, true, false, 1, false},
        {"6 m up without the charging special", 5, -1, 6, true, false, 1, false},
        {"6 m up, the special charges: over", 5, -1, 6, true, true, 2, false},
        {"launched again", 13, 7, 20, true, false, 1, false},
        {"12 m up: on while airborne", 5, -1, 12, true, false, 1, false},
        {"landed: over", 5, -1, 0, false, false, 2, false},
    };
    c.dest_id = 7;
    c.flags = BCTX_DEST;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        act.cmds[2] = act.cmds[0];
        act.cmds[0] = BotCommand{};
        self.state = r.state;
        self.catapult_id = r.catapult;
        self.height = r.height;
        self.status = r.airborne ? (self.status | BSELF_AIRBORNE) : (self.status & ~uint32_t(BSELF_AIRBORNE));
        charger(r.charging);
        EXPECT_EQ(bot_use_catapult(c, &act), r.expect);
        EXPECT_EQ(bool(act.cmds[0].buttons & 0x20000u), r.pressed);
    }
    EXPECT_FALSE(c.flags & BCTX_DEST);   // the launch dropped the destination
}

}  // namespace

class SupportTest : public BehavioursTest {
public:
    BotRequest request;
    BotAccedeRequestWork work;
    void SetUp() override {
        BehavioursTest::SetUp();
        no_foe();
        PlayerWork& pw = players.records[2];
        pw.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
        pw.flags2 = pflag2::IN_HITS;
        pw.team = 0;
        pw.state = 5;
        pw.life = pw.life_max = 100;
        pw.pos = Vec3{60, 0, 50};
    }
    void ask(uint32_t kind, int32_t subject) {
        request = BotRequest{};
        request.kind = kind;
        request.requester = 2;
        request.subject = subject;
        view.var[BV_REQUEST].value = 1;
        view.var[BV_REQUEST].entry = &request;
    }
    int accede() {
        return step([&] {
            work.tick(1);
            return bot_accede_to_request(c, &act, &work);
        });
    }
};

TEST_F(SupportTest, FollowKeepsTheBotNearItsFriend) {
    for (int t = 0; t < 60 * 20; ++t) step([&] { return bot_follow(c, &act, 60, BTK_FRIEND, 2); });
    EXPECT_LT(dist_to(60, 50), 9.0f) << self.position[0] << ", " << self.position[2];
    // The friend moves on; the bot follows.
    players.records[2].pos = Vec3{60, 0, 85};
    for (int t = 0; t < 60 * 20; ++t) step([&] { return bot_follow(c, &act, 60, BTK_FRIEND, 2); });
    EXPECT_LT(dist_to(60, 85), 9.0f) << self.position[0] << ", " << self.position[2];
}

TEST_F(SupportTest, RepairFriendEndsOnceTheFriendIsWhole) {
    players.records[2].life = 50;
    EXPECT_EQ(step([&] { return bot_repair_friend(c, &act, BTK_FRIEND, 2); }), 0);
    players.records[2].life = 100;
    EXPECT_EQ(step([&] { return bot_repair_friend(c, &act, BTK_FRIEND, 2); }), 1);
}

TEST_F(SupportTest, RequestsByKind) {
    // No request: finished.
    EXPECT_EQ(accede(), 1);
    // A kind the bots do not carry out: finished, and the request is cleared.
    ask(33, -1);
    EXPECT_EQ(accede(), 1);
    EXPECT_EQ(view.var[BV_REQUEST].value, 0);
    // Kind 58 at its point: a hold of 600 ticks, then done with 0 and the request cleared.
    ask(58, 0);
    view.var[BV_STAY_AT_CP].value = 1;
    view.var[BV_STAY_AT_CP].arg = 0;
    int t = 0;
    for (; t < 700 && view.var[BV_REQUEST].value; ++t) EXPECT_EQ(accede(), 0);
    EXPECT_EQ(view.var[BV_REQUEST].value, 0);
    EXPECT_NEAR(t, 600, 2);
    EXPECT_EQ(work.request_kind, 58);
    // A follow request (kind 32) brings the bot to the requester.
    ask(32, -1);
    view.var[BV_STAY_AT_CP] = BotCondVar{};
    for (int i = 0; i < 60 * 20; ++i) accede();
    EXPECT_LT(dist_to(60, 50), 9.0f);
    EXPECT_EQ(view.var[BV_REQUEST].value, 1) << "following goes on";
}

TEST_F(SupportTest, ExtraArmsRequestThrowsAtTheThrowPointUntilTheCounterMoves) {
    BotWork bw;
    self.work = &bw;
    self.slot_arms_kinds[2] = 67;   // a throwing extra arms
    ask(39, 0);
    EXPECT_EQ(accede(), 0);          // on the ground: begin
    EXPECT_EQ(accede(), 0);          // the aim request
    EXPECT_TRUE(bw.flags & BOT_AIM_REQUEST);
    EXPECT_FALSE(bw.flags & BOT_AIM_VALID);
    EXPECT_EQ(accede(), 0);          // asks for slot 2
    EXPECT_EQ(c.request_phase, 2);
    self.arms_slot = 2;
    EXPECT_EQ(accede(), 0);          // held
    EXPECT_EQ(accede(), 0);          // the throw point
    EXPECT_TRUE(bw.flags & BOT_AIM_VALID);
    EXPECT_FLOAT_EQ(bw.aim_point[1], 0.0f);
    EXPECT_LE(std::hypot(bw.aim_point[0] - self.position[0], bw.aim_point[2] - self.position[2]), 10.5f);
    EXPECT_EQ(accede(), 0);          // firing
    EXPECT_FALSE(bw.flags & BOT_AIM_REQUEST);
    self.slot_arms_kinds[2] = 66;    // another kind is no throw: the counter is the rounds
    EXPECT_EQ(accede(), 0);
    self.arms_counts[2] = self.arms_counts[2] + 1;   // a refill: not thrown
    EXPECT_EQ(accede(), 0);
    self.arms_counts[2] = self.arms_counts[2] - 1;   // the counter fell: thrown
    EXPECT_EQ(accede(), 1);
    EXPECT_EQ(view.var[BV_REQUEST].value, 0);
    self.work = nullptr;
}

TEST_F(SupportTest, HoldingAPointDeploysTheSubArmsUntilItsRoundsFall) {
    self.slot_arms_kinds[1] = 16;   // a deployed sub arms
    self.arms_slot = 1;
    self.arms_counts[1] = 2;
    ask(58, 0);
    view.var[BV_STAY_AT_CP].value = 1;
    view.var[BV_STAY_AT_CP].arg = 0;
    EXPECT_EQ(accede(), 0);          // the counter noted
    EXPECT_EQ(work.deploy_step, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(accede(), 0);
    EXPECT_EQ(work.deploy_step, 1) << "the rounds have not changed: still deploying";
    self.arms_counts[1] = 3;         // the slot refilled itself: nothing placed yet
    EXPECT_EQ(accede(), 0);
    EXPECT_EQ(work.deploy_step, 1) << "a refill is no deploy";
    self.arms_counts[1] = 2;         // one placed
    brep_reset();
    brep_place(c.player, arms_family_of(16));
    EXPECT_EQ(accede(), 0);
    EXPECT_EQ(work.deploy_step, 2);
    EXPECT_EQ(view.var[BV_REQUEST].value, 1) << "the hold goes on after the deploy";
    EXPECT_EQ(brep_robot(c.player)->deploys, 1);
    // The rounds fall with nothing placed (a round spent on the trigger's release): the deploy
    // ends, but the report counts none.
    work.deploy_step = 0;
    EXPECT_EQ(accede(), 0);
    EXPECT_EQ(work.deploy_step, 1);
    self.arms_counts[1] = 1;
    EXPECT_EQ(accede(), 0);
    EXPECT_EQ(work.deploy_step, 2);
    EXPECT_EQ(brep_robot(c.player)->deploys, 1) << "no deploy without an item placed";
    brep_reset();
}

// The one gate of the stage made ready (open) or closed.
void gate_ready(bool ready) {
    AetherManager* m = aether_manager();
    ASSERT_TRUE(m && !m->lists[AETHER_GATE].empty());
    aether_gate_set_state(m->lists[AETHER_GATE].front(), ready ? 1 : 0);
}

TEST_F(SupportTest, GateRequestsGoToAReadyGateAndEndWhenItIsNot) {
    stage.gates = {{{60, 0, 50}, 6.0f, false}};
    stage.install();
    struct Row {
        uint32_t kind;
        bool ready;
        int result;
    } rows[] = {{175, false, 1}, {185, false, 1}, {205, false, 1}, {175, true, 0}, {185, true, 0}};
    for (const Row& r : rows) {
        gate_ready(r.ready);
        ask(r.kind, 0);
        EXPECT_EQ(accede(), r.result) << r.kind << " ready " << r.ready;
        EXPECT_EQ(view.var[BV_REQUEST].value != 0, r.result == 0) << r.kind;
    }
    // A ready gate brings the bot there; at it (kind 185) the bot stays, until the gate is
    // no longer ready.
    gate_ready(true);
    ask(185, 0);
    for (int i = 0; i < 60 * 20; ++i) accede();
    EXPECT_LT(dist_to(60, 50), 9.0f);
    view.var[BV_STAY_AT_GATE].value = 1;
    view.var[BV_STAY_AT_GATE].arg = 0;
    for (int i = 0; i < 120; ++i) EXPECT_EQ(accede(), 0);
    EXPECT_EQ(view.var[BV_REQUEST].value, 1);
    gate_ready(false);
    EXPECT_EQ(accede(), 1);
    EXPECT_EQ(view.var[BV_REQUEST].value, 0);
}

TEST_F(BehavioursTest, CoopSelfRepairByTable) {
    // The bot's own enemy record: a phase robot (codes 15..17 by the battle phase) or a
    // state-4 robot (code 12) of the current group table.
    EneGroup robots;
    robots.event_type = 1;
    robots.members = {{1, 0, 7, 0}, {1, 0, 4, 0}};
    EneGroupTable table;
    table.groups = {robots};
    ene_set_current_group_table(&table);
    auto enemy_with_code = [](int code) {
        if (code == 12) return ene_make_id(0, 1, 1, 0, 0, 1);
        ene_set_battle_phase_number(code - 14);
        return ene_make_id(0, 1, 1, 0, 0, 0);
    };
    struct Row {
        bool coop;
        int code, special;
        float life;
        int pause;
        bool result, asked;
    };
    const Row rows[] = {
        {false, 15, 74, 0.5f, 0, true, false},   // not a co-operative battle
        {true, 15, 74, 0.5f, 0, true, true},     // asks for the special slot
        {true, 17, 74, 0.5f, 30, false, false},  // a pause runs
        {true, 12, 74, 0.5f, 0, true, false},    // another display code
        {true, 16, 74, 0.8f, 0, true, false},    // life high enough
        {true, 16, 20, 0.5f, 0, true, false},    // not the repair special
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.coop << " code " << r.code << " life " << r.life << " pause " << r.pause);
        battle_setup().rule.battle_kind = r.coop ? 3 : 0;
        self.enemy_link = enemy_with_code(r.code);
        ASSERT_EQ(ene_get_marker_code(self.enemy_link, false), r.coop ? r.code : 8);
        self.slot_arms_kinds[3] = r.special;
        self.life_ratio = r.life;
        c.repair_pause = r.pause;
        EXPECT_EQ(bot_coop_self_repair(c), r.result);
        EXPECT_EQ(c.repair_pause == 120, r.asked);
    }
    battle_setup().rule.battle_kind = 0;
    ene_set_current_group_table(nullptr);
    ene_set_battle_phase_number(0);
}

TEST_F(BehavioursTest, AnAttackingTacticFightsFromTheEnemyPoint) {
    c.tactic = 3;   // attack: with ranged arms the bot takes a position
    int fired = 0;
    for (int t = 0; t < 600; ++t) {
        step([&] { return bot_attack_default(c, &act, 0, 0, BTK_ENEMY); });
        if (act.cmds[0].buttons & 0x200u) ++fired;
    }
    ASSERT_TRUE(c.flags & BCTX_DEST);
    EXPECT_TRUE(c.dest_kind == BTK_ENEMY_CP || c.dest_kind == BTK_CP || c.dest_kind == BTK_ENEMY) << c.dest_kind;
    EXPECT_EQ(c.target_id, 1);
    EXPECT_GT(fired, 0);
}

TEST_F(BehavioursTest, FightingPositionByBattleRule) {
    struct Row {
        const char* what;
        int battle_kind;
        uint32_t target_class;   // the target's per-player entry flags
        int front, robot_class;
        bool wave;
        int dest_kind;
        int32_t dest_id;
    } rows[] = {
        {"kind 2, front class 6: the front point", 2, BPE_FRONT6, 0, 1, false, BTK_CP, 0},
        {"kind 2, front class 6 without a front: the target", 2, BPE_FRONT6, -1, 1, false, BTK_ENEMY, 1},
        {"kind 2, front class 7: the target", 2, BPE_FRONT7, 0, 1, false, BTK_ENEMY, 1},
        {"kind 2, other class: the front point", 2, 0, 0, 1, false, BTK_CP, 0},
        {"kind 2, class-0 robot of a team holding few points: its core", 2, 0, 0, 0, false, BTK_FRIEND_CORE, -2},
        {"co-operative, a wave active: the nearest enemy point", 3, 0, -1, 1, true, BTK_ENEMY_CP, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        battle_setup().rule.battle_kind = r.battle_kind;
        bot_team_block(0)->has_base = 1;
        BotTeamData& td = bot_team_data();
        td.front_point = r.front;
        td.player[1].flags = r.target_class;
        td.team_flags = r.wave ? 1u : 0u;
        self.robot_class = r.robot_class;
        c.flags = 0;
        c.dest_stack_count = 0;
        c.route_state = 0;
        bot_attack(c, &act, 0, 0, BTK_ENEMY);
        EXPECT_EQ(c.target_id, 1);
        EXPECT_EQ(c.dest_kind, r.dest_kind);
        if (r.dest_id != -2) {
            EXPECT_EQ(c.dest_id, r.dest_id);
        }
    }
    bot_team_block(0)->has_base = 0;
    bot_team_data_reset();
}

// The selection runs on the body's bombard record and on the bot record's aim request, which
// the arms read for the strike point (bot_work_get_aim_point: -1 no request, 0 no point yet).
TEST_F(BehavioursTest, BombardSelectionFlagsAndEscapeDestination) {
    BotWork bw;
    self.work = &bw;
    bw.flags = BOT_AIM_VALID;
    self.bombard_flags = 0x20u;
    EXPECT_EQ(bot_work_get_aim_point(&bw, nullptr), -1);
    bot_bombard_select_start(c);
    EXPECT_EQ(self.bombard_flags, 0x10u) << "start: running, the old choice cleared";
    EXPECT_EQ(bw.flags & (BOT_AIM_REQUEST | BOT_AIM_VALID), uint32_t(BOT_AIM_REQUEST));
    EXPECT_EQ(bot_work_get_aim_point(&bw, nullptr), 0) << "the arms wait for the point";
    self.bombard_flags |= 0x20u;
    bw.flags |= BOT_AIM_VALID;
    bot_bombard_select_start(c);
    EXPECT_EQ(self.bombard_flags, 0x30u) << "already running: nothing";
    EXPECT_EQ(bot_work_get_aim_point(&bw, nullptr), 1) << "already running: the point stays";
    bot_bombard_select_end(c);
    EXPECT_EQ(self.bombard_flags, 0x20u) << "end: the choice stays";
    EXPECT_EQ(bw.flags & (BOT_AIM_REQUEST | BOT_AIM_VALID), uint32_t(BOT_AIM_VALID)) << "end: the request ends";
    self.work = nullptr;
    // Without a danger there is nothing to escape from.
    no_foe();
    EXPECT_FALSE(bot_destination_escape(c));
}

TEST_F(BehavioursTest, OwnPointNearestToAnActiveGate) {
    stage.points.resize(3);
    stage.points[1].pos[0] = 20, stage.points[1].pos[2] = 20, stage.points[1].owner = 0;
    stage.points[2].pos[0] = 70, stage.points[2].pos[2] = 70, stage.points[2].owner = 0;
    stage.install();
    EXPECT_EQ(bot_cp_nearest_gate(c), -1) << "no gates";
    // The field-object task's gates: a closed one near point 1 (neither open nor on standby)
    // and an always-open one near point 2.
    BotTestStage::Gate idle, open;
    idle.pos[0] = 22, idle.pos[2] = 22;
    open.pos[0] = 80, open.pos[2] = 80, open.open = true;
    stage.gates = {idle, open};
    stage.install();
    EXPECT_EQ(bot_cp_nearest_gate(c), 2);
    stage.gates[0].open = true;
    stage.install();
    EXPECT_EQ(bot_cp_nearest_gate(c), 1);
    self.team = 1;   // point 0 is team 1's
    EXPECT_EQ(bot_cp_nearest_gate(c), 0);
    stage.gates.clear();
}

namespace {

TEST_F(BehavioursTest, AFarOwnCoreIsReachedByRelocation) {
    struct Row {
        int tactic, battle_kind;
        float core_z;
        bool relocated;
    } rows[] = {
        {0, 0, 250, true}, {7, 0, 250, false}, {0, 5, 250, false}, {0, 0, 200, false}, {0, 2, 200, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "tactic " << r.tactic << " kind " << r.battle_kind << " z " << r.core_z);
        test_points_open({{Vec3{10, 0, r.core_z}, 0, true}});   // the own core
        c.tactic = r.tactic;
        battle_setup().rule.battle_kind = r.battle_kind;
        players.records[0].flags2 &= ~0x10000u;
        const int res = step([&] { return bot_goto(c, &act, BTK_FRIEND_CORE, -1); });
        EXPECT_EQ(bool(players.records[0].flags2 & 0x10000u), r.relocated);
        if (r.relocated) {
            EXPECT_EQ(res, 0);
        }
    }
    battle_setup().rule.battle_kind = 0;
    test_points_close();
}

TEST_F(BehavioursTest, AnEquipmentWaitThatRunsOutEndsTheGoto) {
    no_foe();
    // The lift destination was given up while boarding; the robot never hangs on the lift.
    c.flags = 0;
    c.dest_kind = BTK_LIFT, c.dest_id = 7;
    c.timer = 60;
    int r = 0, ticks = 0;
    for (; ticks < 200 && r == 0; ++ticks) r = step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(ticks, 60);
    // Hanging on it, the goto waits as long as the ride lasts.
    c.flags = 0, c.timer = 60;
    self.state = 12;
    for (int t = 0; t < 100; ++t) ASSERT_EQ(step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); }), 0) << t;
}

TEST_F(BehavioursTest, ARideLongerThanTheBoardingWaitKeepsTheSavedPair) {
    no_foe();
    // The lift was pushed as a detour on the way to the point: the point's pair is saved.
    struct Row {
        int kind, riding_state;
        uint32_t ride_flag;
    } rows[] = {{BTK_LIFT, 12, 0x400u}, {BTK_CATAPULT, 13, 0x200u}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "equipment kind " << r.kind);
        c.flags = BCTX_DEST, c.timer = 0;
        c.dest_kind = r.kind, c.dest_id = 7;
        c.dest_stack_count = 0;
        bot_dest_push(c, BTK_ENEMY_CP, 0);
        self.state = r.riding_state;   // boarded on the first tick
        self.status |= BSELF_AIRBORNE;
        for (int t = 0; t < 150; ++t) {
            ASSERT_EQ(step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); }), 0) << t;
            ASSERT_FALSE(c.flags & BCTX_DEST) << "a new destination while riding, tick " << t;
            ASSERT_EQ(c.dest_stack_count, 1) << t;
            self.status |= BSELF_AIRBORNE;
        }
        EXPECT_TRUE(c.flags & r.ride_flag);
        // Off the equipment: the saved pair is the destination again.
        self.state = 5;
        self.status &= ~BSELF_AIRBORNE;
        step([&] { return bot_goto(c, &act, BTK_ENEMY_CP, -1); });
        EXPECT_FALSE(c.flags & r.ride_flag);
        EXPECT_EQ(c.dest_stack_count, 0);
        EXPECT_TRUE(c.flags & BCTX_DEST);
        EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
        EXPECT_EQ(c.dest_id, 0);
    }
}

// A floor that rises by `g_rise` beyond x = 60; the cells of column 40..50 lie on stage unit 5.
float g_rise = 10.0f;
bool stepped(float x, float, float* y, const void*) {
    *y = x > 60.0f ? g_rise : 0.0f;
    return true;
}

// Six stage units along x = 45, 10 m apart: the stage objects' launchers.
void six_running_units() {
    std::vector<StgLauncher>& units = BotTestStage::stage_objects().launchers;
    units.assign(6, StgLauncher{});
    for (int i = 0; i < 6; ++i) units[size_t(i)].pos = Vec3{45, 0, 10 * float(i)}, units[size_t(i)].index = i;
}

void BehavioursTest::stepped_start(BotNaviSet& set, std::unique_ptr<BotNavi>& n) {
    const std::vector<uint8_t> img = navi_write_mesh(navi_triangulate(0, 0, 100, 100, 10, stepped, nullptr));
    std::string why;
    ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
    n.reset(bot_navi_create(NAVI_KIND_MESH));
    n->setup(&set);
    bot_navi_setup_on(&set);
    c.navi = n.get();
    c.flags = 0, c.timer = 0, c.dest_stack_count = 0, c.route_state = 0;
    place(42, 50);
    ASSERT_TRUE(bot_set_destination(BTK_ENEMY_CP, c, 0));
}

TEST_F(BehavioursTest, AStageUnitCarryingTheWayUpIsRiddenFirst) {
    no_foe();
    six_running_units();
    // Stage unit 5's hull under the cells of x 40..50, met by the navigation set-up's probes.
    ColWorld world;
    colworld_attach(&world);
    ColBody* body = nullptr;
    const Vec3 hull[4] = {{40, -1, 0}, {40, -1, 100}, {50, -1, 100}, {50, -1, 0}};
    ASSERT_TRUE(colbody_add_quad_corners(&body, hull, 0, 1));
    colbody_set_owner(&body, 0x60000005u);
    colbody_set_transform(nullptr, &body, nullptr, nullptr);
    struct Row {
        float rise;
        bool saved;   // (39, 5) already on the destination stack
        bool detour;
    } rows[] = {{10, false, true}, {5, false, false}, {10, true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rise " << r.rise << (r.saved ? ", unit saved" : ""));
        g_rise = r.rise;
        BotNaviSet stepped_set;
        std::unique_ptr<BotNavi> n;
        ASSERT_NO_FATAL_FAILURE(stepped_start(stepped_set, n));
        // The way: two cells on the unit, then the upper floor.
        int32_t on[2] = {-1, -1}, up = -1;
        for (int32_t k = 0; k < stepped_set.cell_count; ++k) {
            const float* ctr = stepped_set.cells[size_t(k)].centre;
            if (ctr[0] > 40 && ctr[0] < 50) (on[0] < 0 ? on[0] : on[1]) = k;
            if (ctr[0] > 70 && ctr[0] < 80 && up < 0) up = k;
        }
        ASSERT_GE(on[1], 0);
        ASSERT_GE(up, 0);
        c.route.cells = {on[0], on[1], up};
        c.route_index = 0;
        c.flags |= BCTX_ROUTE;
        if (r.saved) bot_dest_push(c, BTK_STAGE_UNIT, 5);
        const int before = c.dest_stack_count;
        EXPECT_EQ(bot_goto_legs(c, BTK_ENEMY_CP, 0, 0, &act), 1);
        if (r.detour) {
            EXPECT_EQ(c.dest_kind, BTK_STAGE_UNIT);
            EXPECT_EQ(c.dest_id, 5);
            ASSERT_EQ(c.dest_stack_count, before + 1);
            EXPECT_EQ(c.dest_stack[c.dest_stack_count][0], BTK_ENEMY_CP);
        } else {
            EXPECT_EQ(c.dest_kind, BTK_ENEMY_CP);
            EXPECT_EQ(c.dest_stack_count, before);
        }
        c.navi = navi.get();
    }
    colbody_destroy(&body);
    colworld_attach(nullptr);
}

TEST_F(BehavioursTest, PickupsEmittersAndTheRepairPodByTable) {
    no_foe();
    // Nothing to pick up or to attack: done at once.
    EXPECT_EQ(step([&] { return bot_pickup_profit(c, &act); }), 1);
    EXPECT_EQ(step([&] { return bot_attack_danger(&act, c); }), 1);
    // No emitter in view: going to one fails; prowling without a bombing point fails too.
    EXPECT_EQ(step([&] { return bot_goto_emitter(c, &act); }), 2);
    view.var[BV_FIND_EMITTER].value = 2;   // a sprinkler in view: prowling stops
    EXPECT_EQ(step([&] { return bot_prowl(c, &act); }), 2);
    view.var[BV_FIND_EMITTER].value = 0;
    // Waiting at an emitter with none left in view ends (guard phase).
    c.mode = 2;
    EXPECT_EQ(step([&] { return bot_wait_at_emitter(c, &act); }), 1);
    view.var[BV_FIND_EMITTER].value = 1;
    c.mode = 2;
    EXPECT_EQ(step([&] { return bot_wait_at_emitter(c, &act); }), 2) << "not staying at it";
    view.var[BV_FIND_EMITTER].value = 0;
    // Repairs with the special arms when the repair pod is not the way.
    struct Row {
        int enable, possible, special_kind;
        int held, result;
        float level;
    } rows[] = {
        {1, 1, 74, 0, 1, 1.0f},   // a repair special: asked for, level set
        {1, 1, 20, 3, 1, 0.0f},   // another special, already held
        {1, 1, 20, 0, 0, 0.0f},   // ... being changed to
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.special_kind << " held " << r.held);
        view.var[BV_REPAIR_ENABLE].value = r.enable;
        view.var[BV_POSSIBLE_TO_ATTACK].value = r.possible;
        self.slot_arms_kinds[3] = r.special_kind;
        self.slot_arms_ids[3] = 500;
        self.arms_slot = r.held;
        c.repair_level = 0;
        EXPECT_EQ(step([&] { return bot_goto_repairpod(c, &act); }), r.result);
        EXPECT_FLOAT_EQ(c.repair_level, r.level);
    }
}

}  // namespace

namespace {

TEST_F(SupportTest, ThrowPointByTheStageEntryAndTheArmsReach) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    img.records[40].range = 50;
    arms_table_install(img);
    // The robot stands at (10, 50): the entry lies along +x.
    struct Row {
        bool entry;
        float entry_x, want_x;
    } rows[] = {
        {true, 110, 60},   // 100 m away: the reach, 50 m
        {true, 40, 30},    // 30 m away: 10 m short of it
        {true, 15, 20},    // 5 m away: 10 m
        {false, 0, 10},    // no entry and no enemy core: the robot's place
    };
    for (const Row& r : rows) {
        // The team's stage entry is its base point, 7 m up.
        stage.points.resize(1);
        stage.points[0] = BotTestStage::Point{};
        stage.points[0].pos[0] = r.entry_x, stage.points[0].pos[1] = 7, stage.points[0].pos[2] = 50;
        stage.points[0].base_team = r.entry ? self.team : -1;
        stage.install();
        float p[3] = {-1, -1, -1};
        EXPECT_TRUE(bot_extra_throw_point(c, 40, p));
        EXPECT_NEAR(p[0], r.want_x, 1e-3) << r.entry_x;
        EXPECT_NEAR(p[2], 50.0f, 1e-3);
        EXPECT_EQ(p[1], 0.0f);   // the ground plane
    }
    arms_table_clear();
}

}  // namespace

namespace {

TEST_F(BehavioursTest, CloseCombatClosesInAndStrikesWithinReach) {
    BotTestArms arms;   // close-combat arms in every slot
    for (ArmsRecord& r : arms.img.records) r.arms_class = 0;
    arms.install();
    // A danger field ends it unless it is told to stay.
    c.danger_hold = 5;
    EXPECT_EQ(step([&] { return bot_attack_close(&act, c, false); }), 2);
    EXPECT_NE(step([&] { return bot_attack_close(&act, c, true); }), 2);
    c.danger_hold = 0;
    int struck = 0;
    float nearest = 1e9f;
    for (int t = 0; t < 600; ++t) {
        EXPECT_EQ(step([&] { return bot_attack_close(&act, c, false); }), 0) << t;
        if (act.cmds[0].buttons & 0x200u) {
            ++struck;
            EXPECT_LE(c.target_dist, 20.5f);   // only within the arms' near range
        }
        nearest = std::fmin(nearest, dist_to(40, 50));
    }
    EXPECT_LT(nearest, 20.0f);
    EXPECT_GT(struck, 0);
}

}  // namespace

namespace {

TEST_F(BehavioursTest, CoreAttackKeepsAnAngleItCanFireFrom) {
    no_foe();
    EXPECT_EQ(step([&] { return bot_attack_core(&act, c, 0); }), 2);   // not at the enemy base
    view.var[BV_STAY_AT_ENEMY_BASE].value = 1;
    EXPECT_EQ(step([&] { return bot_attack_core(&act, c, 0); }), 1);   // no core to attack
    test_points_open({{Vec3{500, 0, 500}}, {Vec3{10, 20, 30}, 1, true}});   // the core 20 m off and 20 m up: 45 degrees
    EXPECT_EQ(step([&] { return bot_attack_core(&act, c, 0); }), 0);
    EXPECT_FLOAT_EQ(std::fabs(act.cmds[0].value[0]), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(act.cmds[0].value[1]), 0.3f);
    // The signs stay with the previous step's.
    const float x = act.cmds[0].value[0], y = act.cmds[0].value[1];
    step([&] { return bot_attack_core(&act, c, 0); });
    EXPECT_EQ(act.cmds[0].value[0], x);
    EXPECT_EQ(act.cmds[0].value[1], y);
    test_points_close();
}

}  // namespace

namespace {

TEST_F(BehavioursTest, SnipingInPositionHoldsWhileItMayShoot) {
    view.var[BV_DAMAGED].value = 1;
    EXPECT_EQ(step([&] { return bot_attack_snipe(&act, c); }), 2);   // hit: leave
    view.var[BV_DAMAGED].value = 0;
    // In position with no enemy in view: the position is given up once its time runs low.
    no_foe();
    c.life = 200;
    c.dest_kind = BTK_SNIPE_POINT;
    EXPECT_EQ(step([&] { return bot_attack_snipe(&act, c); }), 0);
    EXPECT_EQ(c.life, 0);
    EXPECT_EQ(c.dest_kind, 0);
    // An enemy in view whose line of fire is blocked: the place is left, marked blocked.
    foe_at(40, 50);
    auto bodies = std::make_unique<BotTestBodies>();   // another robot's body halfway to the foe
    bodies->sphere(Vec3{25, 1, 50}, 3.0f, obj_handle_make(OBJ_KIND_PLAYER, 6));
    c.life = 500;
    c.flags |= BCTX_AIMED_CONE;
    EXPECT_EQ(step([&] { return bot_attack_snipe(&act, c); }), 0);
    EXPECT_EQ(c.snipe_blocked, 1);
    EXPECT_EQ(c.life, 0);
    EXPECT_FALSE(c.flags & BCTX_TARGET);
    // With the line clear it keeps its place.
    bodies.reset();
    c.life = 500;
    c.snipe_blocked = 0;
    EXPECT_EQ(step([&] { return bot_attack_snipe(&act, c); }), 0);
    EXPECT_EQ(c.life, 900);
    EXPECT_EQ(c.snipe_blocked, 0);
}

}  // namespace

namespace {

TEST_F(BehavioursTest, BombardPhasesAndTheLineSpecial) {
    no_foe();
    auto bombard = [&] { return step([&] { return bot_attack_bombard(&act, c); }); };
    self.status = 0x10000000u;   // the special slot is locked
    EXPECT_EQ(bombard(), 2);
    self.status = 0;
    c.attack_phase = 0;
    EXPECT_EQ(bombard(), 0);
    EXPECT_EQ(c.attack_phase, 1);
    EXPECT_EQ(bombard(), 0);    // the special slot is asked for
    EXPECT_EQ(c.attack_phase, 1);
    self.arms_slot = 3;
    EXPECT_EQ(bombard(), 0);
    EXPECT_EQ(c.attack_phase, 2);
    EXPECT_EQ(bombard(), 2);    // no bombard point to aim at
    EXPECT_FALSE(self.bombard_flags & 0x10u);   // the selection ended
    view.var[BV_DAMAGED].value = 1;
    c.attack_phase = 0;
    EXPECT_EQ(bombard(), 2);
    view.var[BV_DAMAGED].value = 0;
    // A line special at an enemy straight ahead: aim, take the special, fire.
    foe_at(40, 50);
    self.slot_arms_kinds[3] = 41;
    self.arms_slot = 0;
    self.facing_rotation[1] = self.body_rotation[1] = -1.5707963f;   // facing +x, toward the foe
    c.attack_phase = 0;
    c.aim_cos_tol = 0.9f, c.aim_pitch_tol = 0.2f;
    int r = 0;
    for (int t = 0; t < 10 && c.attack_phase < 1; ++t) r = bombard();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c.attack_phase, 1);
    self.arms_slot = 3;
    EXPECT_EQ(bombard(), 0);
    EXPECT_EQ(c.attack_phase, 2);
    EXPECT_EQ(c.timer, 120);
}

}  // namespace

namespace {

TEST_F(BehavioursTest, RunningAwayFromAThreatHeadsForAFriendlyPoint) {
    stage.points.resize(2);
    stage.points[1].pos[0] = 20, stage.points[1].pos[2] = 85;
    stage.points[1].radius = 8;
    stage.points[1].owner = 0;   // the bot's team holds it
    stage.install();
    static BotKnowEntry threat;
    threat = BotKnowEntry{};
    threat.valid = 1, threat.life = 1, threat.player = 1;
    threat.mark = BOT_MARK_THREAT;
    threat.position[0] = 40, threat.position[2] = 50;
    view.var[BV_FIND_ENEMY_ALL].value = 1;
    view.var[BV_FIND_ENEMY_ALL].entry = &threat;
    bool chose_point = false;
    for (int t = 0; t < 900 && !chose_point; ++t) {
        step([&] { return bot_runaway(c, &act); });
        chose_point = c.mode == 4;
    }
    EXPECT_TRUE(chose_point);
    // It then goes there.
    for (int t = 0; t < 900 && c.mode == 4; ++t) step([&] { return bot_runaway(c, &act); });
    EXPECT_LT(dist_to(20, 85), 12.0f) << self.position[0] << ", " << self.position[2];
}

}  // namespace

namespace {

TEST_F(BehavioursTest, OnlyTheDriverSeatMovesTheVehicle) {
    EXPECT_EQ(step([&] { return bot_attack_from_vehicle(&act, c, BTK_ENEMY); }), 1);   // no vehicle
    // No shot from where it stands (another robot's body in the way): the driver closes in.
    BotTestBodies bodies;
    bodies.sphere(Vec3{25, 1, 50}, 3.0f, obj_handle_make(OBJ_KIND_PLAYER, 6));
    BotVehicleSeat seat;
    seat.vehicle = 2, seat.seat_count = 2, seat.used = true, seat.has_arms = true, seat.arms_id = 10;
    struct Row {
        int seat;
        bool used, moves;
        int result;
    } rows[] = {{1, true, false, 0}, {0, true, true, 0}, {0, false, false, 1}, {2, true, false, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "seat " << r.seat << " used " << r.used);
        place(10, 50);
        c.flags = 0;
        seat.seat = r.seat, seat.used = r.used;
        c.flags |= BCTX_AIMED_CONE;
        const float before = dist_to(40, 50);
        int res = 0;
        for (int t = 0; t < 60; ++t) res = step([&] { return bot_attack_from_seat(&act, c, BTK_ENEMY, seat); });
        EXPECT_EQ(res, r.result);
        EXPECT_EQ(dist_to(40, 50) < before - 5.0f, r.moves);
    }
}

}  // namespace

namespace {

TEST_F(BehavioursTest, OptimumAttackLatchesOntoABombardSlot) {
    // The held slot cannot attack; the mask allows only slot 1, a bombard arms.
    self.slot_arms_kinds[0] = 23, self.slot_arms_ids[0] = 10;
    self.slot_arms_kinds[1] = 28, self.slot_arms_ids[1] = 11;
    step([&] { return bot_attack_optimum(&act, c, 0x2u); });
    EXPECT_TRUE(c.flags & 0x80000u);
    EXPECT_EQ(c.attack_phase, 1);
    // Every later step bombards, whatever the mask.
    step([&] { return bot_attack_optimum(&act, c, 0x1u); });
    EXPECT_TRUE(c.flags & 0x80000u);
    EXPECT_TRUE(self.bombard_flags & 0x10u);   // the selection began
}

}  // namespace

namespace {

TEST_F(BehavioursTest, TheDefaultAttackTakesTheFirstUsableSlot) {
    // Every slot marked unusable: nothing to fight with.
    self.status = 0xFu << 25;
    EXPECT_EQ(step([&] { return bot_attack_default(c, &act, 2, 0, BTK_ENEMY); }), 1);
    // Slot 2 unusable: the attack goes on with the main slot (already held), firing at the foe.
    self.status = 1u << 27;
    int fired = 0;
    for (int t = 0; t < 300; ++t) {
        EXPECT_EQ(step([&] { return bot_attack_default(c, &act, 2, 0, BTK_ENEMY); }), 0) << t;
        fired += (act.cmds[0].buttons & 0x200u) != 0;
    }
    EXPECT_GT(fired, 0);
}

}  // namespace


namespace {

// In play: the stage's real cell probe over the dynamic collision world gives the cells on a
// stage unit's deck their unit word, and the goto rides the unit that carries the way up.
TEST_F(BehavioursTest, AStageUnitCarryingTheWayUpIsRiddenFromTheRealProbe) {
    no_foe();
    six_running_units();
    ColWorld world;
    colworld_attach(&world);
    ColBody* body = nullptr;   // stage unit 5's hull under the cells of x 40..50
    const Vec3 hull[4] = {{40, -1, 0}, {40, -1, 100}, {50, -1, 100}, {50, -1, 0}};
    ASSERT_TRUE(colbody_add_quad_corners(&body, hull, 0, 1));
    colbody_set_owner(&body, 0x60000005u);
    colbody_set_transform(nullptr, &body, nullptr, nullptr);
    g_rise = 10;
    BotNaviSet stepped_set;
    std::unique_ptr<BotNavi> n;
    ASSERT_NO_FATAL_FAILURE(stepped_start(stepped_set, n));
    int32_t on[2] = {-1, -1}, up = -1;
    for (int32_t k = 0; k < stepped_set.cell_count; ++k) {
        const float* ctr = stepped_set.cells[size_t(k)].centre;
        if (ctr[0] > 40 && ctr[0] < 50) {
            EXPECT_EQ(bot_navi_lists().cells[size_t(k)].unit, 5);
            (on[0] < 0 ? on[0] : on[1]) = k;
        }
        if (ctr[0] > 70 && ctr[0] < 80 && up < 0) up = k;
    }
    ASSERT_GE(on[1], 0);
    ASSERT_GE(up, 0);
    c.route.cells = {on[0], on[1], up};
    c.route_index = 0;
    c.flags |= BCTX_ROUTE;
    EXPECT_EQ(bot_goto_legs(c, BTK_ENEMY_CP, 0, 0, &act), 1);
    EXPECT_EQ(c.dest_kind, BTK_STAGE_UNIT);
    EXPECT_EQ(c.dest_id, 5);
    c.navi = navi.get();
    colbody_destroy(&body);
    colworld_attach(nullptr);
}

// The enemy core beside the boss (co-operative battle, a base for the bot's team, the stage's
// enemy mode 0): a bot that has stopped making way side-steps across the line from the core
// to the boss and holds the step for 60..90 ticks; on a mode-1 stage the ordinary elevation
// rule applies instead.

TEST_F(BehavioursTest, TheCoreBesideTheBossIsAttackedWithSideStepsAcrossTheirLine) {
    no_foe();
    view.var[BV_STAY_AT_ENEMY_BASE].value = 1;
    test_points_open({{Vec3{500, 0, 500}}, {Vec3{60, 0, 50}, 1, true}});   // the core, level with the robot
    EneStageRow enemy_row;
    ScopedEnemyRows enemies(enemy_row);
    game_flow().play_type = 7;
    bot_team_data().team[0].has_base = 1;
    ene_boss_create_and_setup(BossSetup{});
    ASSERT_TRUE(ene_boss() && ene_boss()->motion);
    Mat4& boss = ene_boss()->motion->pose;   // the boss stands beyond the core along x
    boss.m[3] = 90, boss.m[7] = 0, boss.m[11] = 50;
    struct Case {
        float z;          // the robot's side of the line z = 50
        float expect;     // the side step
    } cases[] = {{40, 1.0f}, {60, -1.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "robot at z " << k.z);
        place(30, k.z);
        c.flags &= ~BCTX_TARGET;
        c.timer = 0;
        stuck_xz = 40;
        EXPECT_EQ(step([&] { return bot_attack_core(&act, c, 0); }), 0);
        EXPECT_EQ(act.cmds[0].value[0], k.expect);
        EXPECT_GE(c.timer, 60);
        EXPECT_LE(c.timer, 90);
        // The step holds, counting down, while the robot makes way again.
        stuck_xz = 0;
        const int32_t t = c.timer;
        EXPECT_EQ(step([&] { return bot_attack_core(&act, c, 0); }), 0);
        EXPECT_EQ(act.cmds[0].value[0], k.expect);
        EXPECT_EQ(c.timer, t - 1);
    }
    // A mode-1 stage: the core level with the robot is closed in on, no side step is held.
    enemy_row.stage_mode = 1;
    enemies.set(enemy_row);
    place(30, 40);
    c.timer = 0;
    stuck_xz = 40;
    step([&] { return bot_attack_core(&act, c, 0); });
    EXPECT_EQ(c.timer, 0);
    ene_boss_task_exit();
    game_flow().play_type = 0;
    bot_team_data().team[0].has_base = 0;
    test_points_close();
}

}  // namespace
