// Bots only, in one process: two bots on the demo stage (its generated navigation mesh and
// its collision, whose boxes the bots' probes meet) go to the control point between their
// bases and fight for 60 s of virtual time, through direct calls of the default behaviours.
// A small kinematic robot turns each bot's pads into movement; a shot fired while aimed and
// in range costs the foe 2 % of life.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/rand.h"
#include "bot/behave/bot_behave.h"
#include "bot/behave/bot_move.h"
#include "bot/behave/bot_world.h"
#include "bot/bot_navi_setup.h"
#include "bot/bot_team.h"
#include "bot/bot_work.h"
#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "bot_test_stage.h"
#include "bot_test_world.h"
#include "support/test_players.h"
#include "player/player_work.h"

namespace {

// The demo stage's boxes (data/fld/test.txt) the kinematic robot cannot enter: x0 z0 x1 z1 top.
const float kBoxes[][5] = {{10, 10, 20, 20, 8}, {-30, -10, -22, -2, 4}, {40, -40, 44, -36, 12}, {-5, -45, 5, -35, 6}};

// Tells whether a robot of radius r at height y would overlap a box. Boxes grow by r on the four
// sides, so with r 0.5 the first one blocks x strictly between 9.5 and 20.5. Height is compared
// with the top alone: at 8 or more the robot passes over that box.
bool inside_box(float x, float y, float z, float r) {
    for (const auto& b : kBoxes)
        if (x > b[0] - r && x < b[2] + r && z > b[1] - r && z < b[3] + r && y < b[4]) return true;
    return false;
}

// Pad storage for behaviours that are called directly, hence the empty overrides. Entries 0 and 1
// are this tick's pads, 2 and 3 the previous tick's. The base's cmd pointers aim into this
// object's own array, so clear the entries in place instead of assigning a whole Pads.
struct Pads : BotAction {
    BotCommand cmds[4] = {};
    Pads() {
        for (int i = 0; i < 4; ++i) cmd[i] = &cmds[i];
    }
    void init(BotActionContext&) override {}
    int exec(BotActionContext&) override { return 0; }
    void dest(BotActionContext&) override {}
};

// One simulated bot. The context points at self, view and navi, and the view points at foe, so a
// SimBot has to stay at its address while it is in use. Life runs from 0 to 1 here but from 0 to
// 100 in the player record.
struct SimBot {
    int player = 0;
    float home[3] = {};
    BotSelfState self;
    BotKnowledgeView view;
    BotActionContext c;
    Pads act;
    std::unique_ptr<BotNavi> navi;
    BotKnowEntry foe;
    float height = 0;
    // These count ticks. The first two restart when the bot moves; worst_stuck keeps the longest
    // run during which the stick was also pushed.
    int stuck = 0, stuck_xz = 0, worst_stuck = 0, down = 0;
    int shots = 0, hits = 0;
    bool reached_point = false;
    float life = 1.0f;
};

class BotBattle : public ::testing::Test {
protected:
    TestPlayers players;
    BotTestStage stage;
    BotNaviSet set;
    SimBot bots[2];
    BotTestField field;
    std::unique_ptr<BotTestSpeed> speeds[2];

    // The test also calls this by hand between battles, so anything a battle changes must be reset
    // here, or the repeated seed would not give the same hashes.
    void SetUp() override {
        battle_setup().rule.battle_kind = 0;
        game_flow().play_type = 0;
        frame_step_scale = 1.0f;
        game_srand(2024);
        stage.points.resize(1);
        stage.points[0].radius = 10;   // the point in the middle, nobody's yet
        stage.install();
        bot_team_data_reset();
        bot_navi_setup_on(nullptr);   // no navigation set-up of an earlier battle
        std::ifstream in(test_binary_dir() + "/rom/bot/navi_mesh_jav.nav", std::ios::binary);
        const std::vector<uint8_t> img{std::istreambuf_iterator<char>(in), {}};
        std::string why;
        ASSERT_TRUE(bot_navi_set_parse(NAVI_KIND_MESH, img.data(), img.size(), &set, &why)) << why;
        ASSERT_TRUE(field.open("", &why)) << why;
        const float homes[2][3] = {{-80, 0, -80}, {80, 0, 80}};
        for (int i = 0; i < 2; ++i) {
            SimBot& b = bots[i];
            // Everything of an earlier battle in this fixture goes (the battle is run again by seed).
            b.self = BotSelfState{};
            b.view = BotKnowledgeView{};
            b.foe = BotKnowEntry{};
            for (BotCommand& cmd : b.act.cmds) cmd = BotCommand{};
            b.stuck = b.stuck_xz = b.worst_stuck = b.down = b.shots = b.hits = 0;
            b.reached_point = false;
            players.records[size_t(i)] = PlayerWork{};
            // 0.3 matches the step per tick that move() uses without the 0x2000 button.
            speeds[i] = std::make_unique<BotTestSpeed>(players.records[size_t(i)], 0.3f);
            b.player = i;
            for (int k = 0; k < 3; ++k) b.home[k] = homes[i][k];
            PlayerWork& w = players.records[size_t(i)];
            w.flags = pflag::ENTERED | pflag::BOT | pflag::HERE;
            w.team = i;
            w.life = w.life_max = 100;
            b.navi.reset(bot_navi_create(NAVI_KIND_MESH));
            b.navi->setup(&set);
            b.self.player = i;
            b.self.team = i;
            b.self.arms_id = 10;
            b.self.slot_arms_ids[0] = 10;
            b.self.boost_gauge = 1.0f;
            b.self.facing_rotation[1] = b.self.body_rotation[1] = i == 0 ? 2.356f : -0.785f;   // facing the middle
            respawn(b);
        }
    }
    void TearDown() override {
        for (auto& s : speeds) s.reset();
        field.close();
        BotTestStage::uninstall();
    }
    // Puts the bot back at its base with full life, at the start and after each time down.
    // Replacing the context drops its old mode, flags and target, and also its pointers, which is
    // why they are wired again. Shot, hit and stuck counters are kept.
    void respawn(SimBot& b) {
        b.life = 1.0f;
        b.height = 0;
        for (int k = 0; k < 3; ++k) b.self.position[k] = b.home[k];
        b.c = BotActionContext{};
        b.c.player = b.player;
        b.c.self = &b.self;
        b.c.view = &b.view;
        b.c.navi = b.navi.get();
        b.c.skill_row = 6;
        b.self.state = 5;
        sync(b);
    }
    // Copies the simulated state into the player record, scaling life by 100 (0.98 becomes 98).
    // Call it after changing position, state or life, otherwise the record lags behind the bot.
    void sync(SimBot& b) {
        PlayerWork& w = players.records[size_t(b.player)];
        w.pos = Vec3{b.self.position[0], b.self.position[1], b.self.position[2]};
        w.state = b.self.state;
        w.life = b.life * 100;
        w.flags2 = b.self.state == 5 ? pflag2::IN_HITS : 0u;
    }
    // What the knowledge sets would report: the foe when it is alive and within 60 m.
    void sense(SimBot& b, SimBot& other) {
        // Cleared before the early return, so a foe that is down or too far away leaves the enemy
        // entries empty and tick() goes for the control point. Distance is horizontal: 3600 is 60
        // squared.
        b.view = BotKnowledgeView{};
        const float dx = other.self.position[0] - b.self.position[0], dz = other.self.position[2] - b.self.position[2];
        if (other.self.state != 5 || dx * dx + dz * dz > 3600.0f) return;
        b.foe = BotKnowEntry{};
        b.foe.valid = 1, b.foe.player = other.player, b.foe.life = other.life, b.foe.value = 1, b.foe.value2 = 1;
        for (int k = 0; k < 3; ++k) b.foe.position[k] = other.self.position[k];
        b.view.var[BV_FIND_ENEMY].value = 1, b.view.var[BV_FIND_ENEMY].entry = &b.foe;
        b.view.var[BV_FIND_ENEMY_ALL].value = 1, b.view.var[BV_FIND_ENEMY_ALL].entry = &b.foe;
    }
    // Runs one bot for one tick: shift the pads, sense the foe, let a behaviour fill the pads,
    // settle the shot, then move. State 5 is the one in which a bot acts.
    void tick(SimBot& b, SimBot& other) {
        if (b.self.state != 5) {
            // 300 ticks are 5 s at 60 ticks a second. The tick that respawns the bot does nothing
            // else.
            if (++b.down >= 300) b.down = 0, respawn(b);
            return;
        }
        Pads& a = b.act;
        // The old pads must be saved before the next line blanks them, or the history would be
        // empty.
        a.cmds[2] = a.cmds[0], a.cmds[3] = a.cmds[1];
        a.cmds[0] = a.cmds[1] = BotCommand{};
        BotActionContext& c = b.c;
        // These flags hold for a single tick. Destination, route and target flags survive from
        // tick to tick and are dropped below on a change of mode.
        c.flags &= ~(BCTX_STEER_DONE | BCTX_AIM_DONE | BCTX_DANGER_DONE | BCTX_AIM_DEST | BCTX_AIM_TARGET);
        c.frame_inc = 1;
        c.jump_hold = c.jump_hold > 0 ? c.jump_hold - 1 : 0;
        c.stuck_ticks = b.stuck, c.stuck_ticks_xz = b.stuck_xz;
        sense(b, other);
        int r;
        if (b.view.var[BV_FIND_ENEMY].value) {
            // Entering the attack forgets the destination and route chosen for the control point;
            // going back, below, also forgets the target.
            if (c.mode != 1) c.flags &= ~(BCTX_DEST | BCTX_ROUTE), c.mode = 1;
            r = bot_attack_default(c, &a, 0, 0, BTK_ENEMY);
        } else {
            if (c.mode != 0) c.flags &= ~(BCTX_DEST | BCTX_ROUTE | BCTX_TARGET), c.mode = 0;
            r = bot_goto_cp(c, &a);
            // A non-zero result from the walk hands over to watching the point within the same
            // tick.
            if (r != 0) bot_watch_control_point(c, &a, 60, 120, 0x1c);
        }
        (void)r;
        if (a.cmds[0].buttons & 0x200u) {
            ++b.shots;
            // Being aimed is not enough: the context's target must be this opponent and nearer
            // than 100. At 0.02 a hit, about fifty hits bring a bot down.
            if ((c.flags & BCTX_AIMED_CONE) && c.target_id == other.player && c.target_dist < 100.0f) {
                ++b.hits;
                other.life -= 0.02f;
                // The sync is needed here because a bot that is down returns early from its own
                // tick and never reaches the one in move().
                if (other.life <= 0) other.self.state = 4, other.life = 0, sync(other);
            }
        }
        move(b);
    }
    void move(SimBot& b) {
        const BotCommand& p0 = b.act.cmds[0];
        const BotCommand& p1 = b.act.cmds[1];
        BotSelfState& s = b.self;
        // Stick input is clamped to -1..1, so a bot turns at most 0.1 rad per tick; a positive
        // value lowers the yaw.
        s.body_rotation[1] -= std::fmax(-1.0f, std::fmin(1.0f, p1.value[0])) * 0.1f;
        s.body_rotation[0] = 0;
        s.facing_rotation[1] = s.body_rotation[1];  // a robot that faces its body's way
        s.facing_rotation[0] = 0;
        const float y = s.body_rotation[1];
        float side = p0.value[0], fwd = -p0.value[1];
        const float l = std::sqrt(side * side + fwd * fwd);
        // Only tilts longer than 1 are scaled down: (1, 1) becomes about (0.71, 0.71), so
        // diagonals are no faster, while a light tilt still walks slowly.
        if (l > 1) side /= l, fwd /= l;
        const float speed = (p0.buttons & 0x2000u) ? 0.5f : 0.3f;
        // A jump starts only from the ground. The tiny height makes the next line treat the robot
        // as airborne; it then climbs 0.3 a tick while jump_hold lasts, up to 9, and sinks at the
        // same rate afterwards. Without jump_hold it is back at 0 in this same tick.
        if ((p0.buttons & 0x8000u) && b.height == 0) b.height = 0.01f;
        if (b.height > 0) b.height = b.c.jump_hold > 0 ? std::fmin(b.height + 0.3f, 9.0f) : std::fmax(b.height - 0.3f, 0.0f);
        s.status = b.height > 0 ? (s.status | BSELF_AIRBORNE) : (s.status & ~BSELF_AIRBORNE);
        // At yaw 0 forward is -z and sideways is +x.
        const float nx = s.position[0] + speed * (fwd * -std::sin(y) + side * std::cos(y));
        const float nz = s.position[2] + speed * (fwd * -std::cos(y) - side * std::sin(y));
        // A blocked step is refused on both axes, with no sliding along the wall, so a bot pressed
        // against a box stays put and its stuck counters grow. The height still changes.
        const bool ok = !inside_box(nx, b.height, nz, 0.5f) && std::fabs(nx) <= 100 && std::fabs(nz) <= 100;
        const float before[3] = {s.position[0], s.position[1], s.position[2]};
        if (ok) s.position[0] = nx, s.position[2] = nz;
        s.position[1] = b.height;
        const float moved = std::hypot(s.position[0] - before[0], s.position[2] - before[2]);
        // Both counters use the horizontal distance, so jumping on the spot does not reset them. A
        // full walking step of 0.3 is well above the 0.05 limit.
        b.stuck_xz = moved < 0.05f ? b.stuck_xz + 1 : 0;
        b.stuck = moved < 0.05f ? b.stuck + 1 : 0;
        // A bot that stands still on purpose (watching, aiming) is not stuck against anything.
        const bool pushing = std::fabs(p0.value[0]) + std::fabs(p0.value[1]) > 0.1f;
        if (pushing && b.stuck_xz > b.worst_stuck) b.worst_stuck = b.stuck_xz;
        s.move_vector[0] = side, s.move_vector[2] = -fwd;
        // The same radius of 10 that SetUp gives the control point in the middle.
        if (std::hypot(s.position[0], s.position[2]) < 10.0f) b.reached_point = true;
        sync(b);
    }
};

// A state hash of both bots (positions, headings, life), taken once a second.
uint64_t mix(uint64_t h, float v) {
    // The float's raw bits are hashed byte by byte, lowest first, so the smallest difference
    // between two runs shows; no tolerance is applied.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
    return h;
}

TEST_F(BotBattle, TwoBotsGoToThePointAndFightForSixtySeconds) {
    auto battle = [&](uint32_t seed, std::vector<uint64_t>* hashes) {
        // Seeding again here makes the battle depend on its own seed and not on the draws made
        // before it.
        game_srand(seed);
        for (int t = 0; t < 60 * 60; ++t) {
            // Bot 0 always goes first, so bot 1 already sees its new position. Swapping the two
            // calls would change the battle.
            tick(bots[0], bots[1]);
            tick(bots[1], bots[0]);
            for (const SimBot& b : bots) {
                // One sum covers all the values, since a NaN or an infinity in any term leaves the
                // total not finite.
                const float v = b.self.position[0] + b.self.position[1] + b.self.position[2] + b.self.body_rotation[1] +
                                b.life + b.c.target_dist + b.c.dest_pos[0] + b.c.dest_pos[2] + b.c.aim_yaw;
                if (!std::isfinite(v)) {
                    ADD_FAILURE() << "seed " << seed << ": bot " << b.player << " not finite at tick " << t;
                    return;
                }
            }
            // Holds on the last tick of each second (59, 119, ...), which gives 60 hashes for a
            // full battle.
            if (t % 60 == 59) {
                uint64_t h = 1469598103934665603ull;
                for (const SimBot& b : bots)
                    for (float v : {b.self.position[0], b.self.position[1], b.self.position[2], b.self.body_rotation[1], b.life})
                        h = mix(h, v);
                hashes->push_back(h);
            }
        }
    };
    std::vector<uint64_t> first, again, other;
    battle(2024, &first);
    // These checks must come before the next SetUp, which clears the counters they read.
    for (const SimBot& b : bots) {
        SCOPED_TRACE(testing::Message() << "seed 2024, bot " << b.player);
        EXPECT_TRUE(b.reached_point || b.hits > 0) << "at " << b.self.position[0] << ", " << b.self.position[2];
        EXPECT_GT(b.shots, 0);
        EXPECT_LT(b.worst_stuck, 600);   // never pressed against something for 10 s
    }
    EXPECT_GT(bots[0].hits + bots[1].hits, 0);
    // The same seed gives the same battle second by second; another seed another one.
    TearDown();
    // Each SetUp by hand follows a TearDown, so the field is closed and the stage uninstalled
    // before they are opened again; the framework's own TearDown ends the last battle.
    SetUp();
    battle(2024, &again);
    TearDown();
    SetUp();
    battle(77, &other);
    // Compares all the hashes in order, so a run that drifts in any one second fails.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

}  // namespace
