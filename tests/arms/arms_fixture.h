// Weapons tests: an arms table built in memory, the task system with the arms task and
// a bullet pool, the real player records (with robot eyes where a test puts them), a muzzle
// that stands where the test puts it, and the forms the weapon code queues.
#pragma once
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "arms/arms.h"
#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "model/robbody.h"
#include "model/robmodel.h"
#include "support/test_players.h"
#include "netform/form.h"
#include "player/robot_assembly.h"
#include "netform/forms.h"
#include "support/scoped_imports.h"

// The real player records, and robot eyes for players seen from another cabinet: a robot
// model whose motion body's bone 0 stands at the eye.
class ArmsPlayers : public TestPlayers {
public:
    ArmsPlayers() { motion_bodies_init(); }
    ~ArmsPlayers() { motion_bodies_free_all(); }
    void place_eye(PlayerId id, const Vec3& eye) {
        eyes_.push_back(std::make_unique<RobModel>());
        RobModel* m = eyes_.back().get();
        m->body = rob_body_create();
        MotionBody* b = rob_body_get(m->body);
        ASSERT_NE(b, nullptr);
        mat_identity(b->world[0]);
        b->world[0].m[3] = eye.x, b->world[0].m[7] = eye.y, b->world[0].m[11] = eye.z;
        records[size_t(id)].robot_model = m;
    }

private:
    std::vector<std::unique_ptr<RobModel>> eyes_;  // outlive the records' pointers (the base lets go first)
};

// One muzzle per test: a translation and a forward direction (the matrix's third column).
struct TestMuzzle {
    inline static Vec3 pos{0, 1, 0};
    inline static Vec3 fwd{0, 0, -1};
    inline static bool root_declines = false;
    static bool get(uint32_t, uint8_t, Mat4* out) {
        if (!out) return true;
        mat_identity(*out);
        // Columns: x = up x fwd, y = up, z = fwd.
        Vec3 z = fwd;
        vec3_normalize(z);
        Vec3 x = vec3_cross({0, 1, 0}, z);
        if (vec3_dot(x, x) < 1e-6f) x = {1, 0, 0};
        vec3_normalize(x);
        const Vec3 y = vec3_cross(z, x);
        out->m[0] = x.x, out->m[4] = x.y, out->m[8] = x.z;
        out->m[1] = y.x, out->m[5] = y.y, out->m[9] = y.z;
        out->m[2] = z.x, out->m[6] = z.y, out->m[10] = z.z;
        out->m[3] = pos.x, out->m[7] = pos.y, out->m[11] = pos.z;
        return true;
    }
    static bool root(uint32_t u, uint8_t k, Mat4* out) {
        if (root_declines) return false;
        get(u, k, out);
        Vec3 z = fwd;
        vec3_normalize(z);
        // The weapon's root sits half a unit behind the muzzle.
        out->m[3] -= z.x * 0.5f, out->m[7] -= z.y * 0.5f, out->m[11] -= z.z * 0.5f;
        return true;
    }
    static MuzzleRef ref(uint8_t count = 1) {
        MuzzleRef m;
        m.count = count;
        m.cb[0] = get;
        m.cb[1] = root;
        return m;
    }
};

// Forms seen by the weapon code's queue.
struct SeenForms {
    inline static std::vector<std::unique_ptr<AbstractNetForm>> forms;
    static void note(AbstractNetForm& f, int) { forms.emplace_back(net_form_clone(f)); }
    template <class F>
    static std::vector<const F*> of() {
        std::vector<const F*> out;
        for (auto& f : forms)
            if (auto* x = dynamic_cast<const F*>(f.get())) out.push_back(x);
        return out;
    }
};

inline ArmsRecord weapon(int cls, int mag, int spare, int rate, uint32_t flags, int group = 1) {
    ArmsRecord r = arms_record_blank();
    r.arms_class = cls;
    r.mag_size = mag;
    r.spare_mags = spare;
    r.fire_rate = rate;
    r.reload_time = 1.0f;
    r.flags = flags | ARMS_FLAG_IN_USE;
    r.group = group;
    r.range = 100.0f;
    r.bullet_speed = 600.0f;
    r.attr_weight[0] = 100;
    return r;
}

inline void install_table(const std::vector<std::pair<int, ArmsRecord>>& recs) {
    ArmsTableImage img;
    img.records.assign(ARMS_COUNT, arms_record_blank());
    img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
    for (const auto& [id, r] : recs) img.records[size_t(id)] = r;
    arms_table_install(img);
}

class ArmsFixture : public ::testing::Test {
protected:
    ArmsPlayers players;
    std::unique_ptr<BulletPool> pool{new BulletPool()};
    ScopedImports<ArmsImports> imports{arms_imports()};
    ArmsUnit* unit = nullptr;

    void SetUp() override {
        task_system_init();
        set_local_player(0);
        for (int i = 0; i < kPlayerCount; ++i) {
            PlayerWork& w = players.records[size_t(i)];
            w.id = i;
            w.object_handle = obj_handle_make(OBJ_KIND_PLAYER, uint32_t(i));  // as the robot's set-up makes it
            robot_assembly_reset(&w.assembly);
        }
        players.records[0].flags |= pflag::HERE | pflag::OWN | pflag::ENTERED;
        players.records[0].team = 0;
        TestMuzzle::pos = {0, 1, 0};
        TestMuzzle::fwd = {0, 0, -1};
        TestMuzzle::root_declines = false;
        SeenForms::forms.clear();
        imports->queue_form = SeenForms::note;
        bullet_pool_reset(*pool);
        bullet_pool_attach(pool.get());
        ASSERT_NE(arms_task_open(), nullptr);
    }
    void TearDown() override {
        close_all_tasks();
        bullet_pool_reset(*pool);
        bullet_pool_attach(nullptr);
        arms_table_clear();
    }
    // A unit of player 0 holding the given arms in its slots, aimed along -z.
    ArmsUnit& make_unit(std::vector<int> arms, int owner = 0) {
        EXPECT_TRUE(arms_unit_create(&unit, owner));
        ArmsLoadout lo;
        lo.count = int(arms.size());
        for (size_t i = 0; i < arms.size(); ++i) lo.arms[i] = arms[i];
        EXPECT_TRUE(arms_unit_setup_loadout(&unit, lo, false));
        for (int i = 0; i < lo.count; ++i) arms_unit_set_muzzle(i, TestMuzzle::ref(), &unit);
        return *unit;
    }
    // One frame of the arms task's update.
    static void frame() { run_tasks(); }
    static void fire(ArmsUnit& u, bool press) { arms_unit_fire_at(u, press, {0, 0, -1}, TargetSet{}); }
};
