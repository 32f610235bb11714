// A co-operative battle with its boss on one cabinet: the enemy fixture's cabinet, a boss
// record set up with a scripted motion (no model) and the real control points with both
// teams' cores. `boss_frame` runs one enemy-task frame (manager, then boss).
#pragma once
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_director.h"
#include "ene_battle_fixture.h"
#include "hud/battle_hud.h"
#include "objective/ctpt.h"
#include "objective/plant.h"
#include "support/test_points.h"

// A motion whose jump answers the test scripts; the progress follows the shared rule.
class ScriptMotion : public ene::EneBossMotion {
public:
    bool pose_at(Mat4& out, float progress) override {
        mat_identity(out);
        out.m[11] = -100.0f * progress;
        return true;
    }
    void setup() override {}
    void update(int mode, bool authority, double speed) override {
        last_mode = mode;
        ene::motion_progress_step(*this, mode, authority, speed, 1.0, cap);
        ene::motion_advance(*this);
    }
    void release() override {}
    void draw() override {}
    void debug_print() override {}
    bool hit_test(const Vec3&) override { return body; }
    bool hit_test_margin(const Vec3&, float) override { return inside; }
    bool can_jump() override { return jumps; }
    bool is_jump_pending() override { return pending; }
    bool is_jumping() override { return jumping; }
    bool start_jump(float lead, float length) override {
        ++jump_starts;
        last_lead = lead, last_length = length;
        return jumps;
    }
    bool jumps = false, pending = false, jumping = false;
    bool inside = false;  // every point lies in the body areas
    bool body = false;    // every point lies in the body itself
    int jump_starts = 0, last_mode = -1;
    float last_lead = -1, last_length = -1;
    double cap = 1.0;
};

class BossBattle : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        enemy_imports().make_boss_motion = [](int) -> ene::EneBossMotion* { return new ScriptMotion(); };
        open_cores();
        BossSetup s;
        s.team = 1;
        s.kind = 1;
        ene_boss_create_and_setup(s);
        ASSERT_NE(ene_boss(), nullptr);
        motion = static_cast<ScriptMotion*>(ene_boss()->motion);
        ASSERT_NE(motion, nullptr);
    }
    void TearDown() override {
        ene_boss_task_exit();
        enemy_imports().make_boss_motion = enemy_imports_defaults().make_boss_motion;
        battle_hud_work().flags &= ~HUD_BATTLE_OVER;
        test_points_close();
        EneBattle::TearDown();
    }
    // Both teams' cores (team 0's at the origin, team 1's, the boss's, far behind it), the
    // boss's with the co-operative core life.
    static void open_cores(Vec3 team1_core = {0, 0, -1000}) {
        test_points_open({{Vec3{0, 0, 0}, 0, true}, {team1_core, 1, true}});
        set_boss_core(kCoreLife, kCoreLife);
    }
    static constexpr float kCoreLife = 4250000.0f;
    static void set_boss_core(float life, float life_max) {
        ControlPointTaskWork* w = ctpt_work();
        ASSERT_TRUE(w && w->cores[1]);
        w->cores[1]->life = life;
        w->cores[1]->life_max = life_max;
    }
    // The battle's hold (the HUD's battle-over bit).
    static void hold_battle(bool on) {
        battle_hud_work().flags = on ? (battle_hud_work().flags | HUD_BATTLE_OVER) : (battle_hud_work().flags & ~HUD_BATTLE_OVER);
    }
    // A boss part's field object in the plant registry (plant kind 6, made at full hit points
    // on first use and set, as the room has it once the master's set went round) and its hit
    // points.
    static int part_plant(int serial, float hp_max) {
        if (!plant_task_live()) plant_task_open();
        const int32_t key = plant_make_key(6, serial);
        if (!plant_find(key)) plant_set(6, serial, 1, hp_max, false);
        PlantRecord* p = plant_find(key);
        if (!p) return -1;
        p->flags |= PLF_SET;
        return int(key);
    }
    static void set_plant_hp(int key, float hp) {
        if (PlantRecord* p = plant_find(key)) p->vital = hp;
    }
    struct Counts {
        uint16_t kills[4] = {};
        uint8_t core_damage = 0, downs = 0;
    };
    static Counts counts() {
        Counts c;
        ene_boss_score_counts(c.kills, &c.core_damage, &c.downs);
        return c;
    }
    BossRecord& boss() { return *ene_boss(); }
    void boss_frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            cab.frame();
            if (BossRecord* b = ene_boss()) ene_boss_update(*b);
        }
    }
    // An event as the game server relays it (wire kinds: 1 opening, 2 main, 3 appearance,
    // 4 boss), applied by the next frame.
    void event(int key, int wire_kind, int sub_kind, int16_t seconds, uint32_t start) {
        NetForm_EneTerm t = term(key, wire_kind, sub_kind, -1, seconds, start);
        ASSERT_TRUE(receive(t));
    }
    void finish(int key, int wire_kind, int sub_kind, int16_t seconds, uint32_t start) {
        NetForm_EneTerm t = term(key, wire_kind, sub_kind, -1, seconds, start, 1 | 8);
        t.finished = wire.now;
        ASSERT_TRUE(receive(t));
    }
    std::vector<const NetForm_EneBoss*> boss_forms() const { return wire.of<NetForm_EneBoss>(wire.queued); }

    ScriptMotion* motion = nullptr;
};
