// The boss fixture with its components' neighbours: real control points with both teams'
// cores (team 0's at the origin, team 1's far behind the boss), players with positions and
// teams, and real arms units for the boss's arms (an arms table in memory).
#pragma once
#include <map>
#include <vector>

#include "enemy/boss/ene_boss_comp.h"
#include "ene_arms_fixture.h"
#include "ene_boss_fixture.h"
#include "objective/ctpt.h"
#include "player/player_work.h"
#include "support/test_points.h"

class CompBattle : public BossBattle {
protected:
    void SetUp() override {
        EnemyArms::open(kBossArms);
        EnemyArms::muzzle = {0, 0, 0};
        BossBattle::SetUp();
        comp = ene_boss_components();
        ASSERT_NE(comp, nullptr);
    }
    void TearDown() override {
        BossBattle::TearDown();
        EnemyArms::close();
    }
    // The boss's arms: part weapons, aimed and point guns, mortars and launchers (both rules).
    inline static const std::vector<EnemyArms::Arms> kBossArms = {
        {464, 1}, {804, 1}, {465, 1}, {805, 1}, {111, 1}, {547, 1}, {810, 1}, {549, 1}, {812, 1},
        {466, 1}, {806, 1}, {809, 1}, {467, 1}, {807, 1}, {808, 1}, {551, 1}, {814, 1}, {815, 1},
        {550, 1}, {813, 1}};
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

    BossComponents* comp = nullptr;
};
