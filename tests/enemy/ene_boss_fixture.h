// A co-operative battle with its boss on one cabinet: the enemy fixture's cabinet, a boss
// record set up with a scripted motion (no model), a linked core and a score record kept
// by the test. `boss_frame` runs one enemy-task frame (manager, then boss).
#pragma once
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/ene_director.h"
#include "ene_battle_fixture.h"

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
    bool hit_test(const Vec3&) override { return false; }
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
    int jump_starts = 0, last_mode = -1;
    float last_lead = -1, last_length = -1;
    double cap = 1.0;
};

struct BossWorld {
    float core_life = 4250000.0f, core_max = 4250000.0f;
    bool waiting = false;
    uint16_t kills[4] = {0, 0, 0, 0};
    uint8_t core_damage = 0, downs = 0;
    int score_downs = 0;
};
inline BossWorld* g_boss_world = nullptr;

class BossBattle : public EneBattle {
protected:
    void SetUp() override {
        EneBattle::SetUp();
        g_boss_world = &world;
        BossLinks l;
        l.make_motion = [](int) -> ene::EneBossMotion* { return new ScriptMotion(); };
        l.core_life = [](int, float& life, float& max) {
            life = g_boss_world->core_life;
            max = g_boss_world->core_max;
            return true;
        };
        l.battle_waiting = [] { return g_boss_world->waiting; };
        l.score_counts = [](uint16_t k[4], uint8_t& c, uint8_t& d) {
            std::copy(g_boss_world->kills, g_boss_world->kills + 4, k);
            c = g_boss_world->core_damage;
            d = g_boss_world->downs;
            return true;
        };
        l.set_score_counts = [](const uint16_t k[4], uint8_t c, uint8_t d) {
            std::copy(k, k + 4, g_boss_world->kills);
            g_boss_world->core_damage = c;
            g_boss_world->downs = d;
        };
        ene_boss_set_links(l);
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
        ene_boss_set_links(BossLinks());
        g_boss_world = nullptr;
        EneBattle::TearDown();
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

    BossWorld world;
    ScriptMotion* motion = nullptr;
};
