// The boss fixture with its components' neighbours: real control points with both teams'
// cores (team 0's at the origin, team 1's far behind the boss), players with positions and
// teams, and arms services that count what the weapons ask of them.
#pragma once
#include <map>
#include <vector>

#include "enemy/boss/ene_boss_comp.h"
#include "ene_boss_fixture.h"
#include "objective/ctpt.h"
#include "player/player_work.h"
#include "support/test_points.h"

struct FakeArms {
    int created = 0, destroyed = 0;
    std::vector<Vec3> launched;   // launch_at points
    std::vector<std::pair<Vec3, uint32_t>> fired;   // fire_at_point
    int ahead = 0;
    int rounds = 10;
    bool grade_short = false;
    Mat4 muzzle{};
    std::vector<int> slots;
    struct Binding {
        uint32_t object;
        MatSourceFn node, root;
        int count;
    };
    std::vector<Binding> bound;   // bind_muzzle
};
inline FakeArms* g_fake_arms = nullptr;
inline ArmsUnit* fake_unit() { return reinterpret_cast<ArmsUnit*>(g_fake_arms); }

class CompBattle : public BossBattle {
protected:
    void SetUp() override {
        g_fake_arms = &arms;
        mat_identity(arms.muzzle);
        BossArmsOps ops;
        ops.create = [](int, uint32_t, int, int) -> ArmsUnit* {
            ++g_fake_arms->created;
            return fake_unit();
        };
        ops.destroy = [](ArmsUnit*) { ++g_fake_arms->destroyed; };
        ops.rounds = [](ArmsUnit*) { return g_fake_arms->rounds; };
        ops.muzzle = [](ArmsUnit*, Mat4& out) {
            out = g_fake_arms->muzzle;
            return true;
        };
        ops.fire_at_point = [](ArmsUnit*, const Vec3& p, uint32_t t) { g_fake_arms->fired.push_back({p, t}); };
        ops.fire_ahead = [](ArmsUnit*) { ++g_fake_arms->ahead; };
        ops.launch_at = [](ArmsUnit*, const Vec3& p) { g_fake_arms->launched.push_back(p); };
        ops.select_slot = [](ArmsUnit*, int s) { g_fake_arms->slots.push_back(s); };
        ops.grade_short = [](ArmsUnit*) { return g_fake_arms->grade_short; };
        ops.bind_muzzle = [](ArmsUnit*, int, uint32_t object, MatSourceFn node, MatSourceFn root, int count) {
            g_fake_arms->bound.push_back({object, node, root, count});
        };
        ene_boss_set_arms_ops(ops);
        BossBattle::SetUp();
        comp = ene_boss_components();
        ASSERT_NE(comp, nullptr);
    }
    void TearDown() override {
        BossBattle::TearDown();
        ene_boss_set_arms_ops(BossArmsOps());
        g_fake_arms = nullptr;
    }
    // A player in the fight: entered, may be hit, on a team, at a position.
    void fighter(int i, int team, Vec3 pos, bool here = false) {
        PlayerWork& w = players.records[size_t(i)];
        w.flags |= pflag::ENTERED | (here ? pflag::HERE : pflag::REMOTE);
        w.flags2 |= pflag2::IN_HITS;
        w.team = team;
        w.pos = pos;
    }
    // The cores as real control points (again after a test restarts the task system).
    // What both cores took since the last clear (the control points' update, which turns it
    // into life, does not run here).
    static float core_damage() {
        float sum = 0;
        for (int n : {0, 1})
            if (const ControlPointWork* p = ctpt_point(n)) sum += p->damage_now + p->damage_held;
        return sum;
    }
    static void clear_core_damage() {
        for (int n : {0, 1})
            if (ControlPointWork* p = ctpt_point(n)) p->damage_now = p->damage_held = 0;
    }

    FakeArms arms;
    BossComponents* comp = nullptr;
};
