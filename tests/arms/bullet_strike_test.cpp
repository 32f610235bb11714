// Bullet kinds 7..13 and the bullet forms: a missile tracking a moving target, the strike
// field's reach on the demo stage, the air strike's fall, the bullet form round trip and
// the forms a receiving cabinet drops.
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "arms_stage.h"
#include "base/base_imports.h"
#include "arms/atob.h"
#include "base/geom_project.h"
#include "stage/scnenv_data.h"
#include "support/scoped_imports.h"
#include "base/quat.h"
#include "core/core_imports.h"
#include "field/machine.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"

namespace {

constexpr int kMissile = 40, kField = 41, kStrike = 42, kGuided = 43, kWire = 954;

BulletDesc desc(int kind, int arms, int owner, const Vec3& pos, const Vec3& dir, float speed) {
    BulletDesc d;
    bullet_desc_init(d);
    d.kind = kind;
    d.arms_id = arms;
    d.owner = owner;
    d.position = pos;
    d.direction = dir;
    d.speed = speed;
    return d;
}

float dist(const Vec3& a, const Vec3& b) { return std::sqrt(point_dist_sq(&a, &b)); }

class BulletKinds : public ArmsFixture {
protected:
    void step() { bullet_task_update_pool(*pool); }
    // A machine of the field's machine task (opened on first use) standing at a place.
    MachineWork& machine_at(uint32_t key, const Vec3& p) {
        if (!machine_task_work()) {
            machine_open_task();
            frame();
        }
        MachineWork* m = machine_lookup(*machine_task_work(), key);
        if (!m) m = machine_add_record(*machine_task_work(), key);
        m->pos = p;
        return *m;
    }
};

TEST_F(BulletKinds, MissileTracksAMovingTarget) {
    ArmsRecord m = weapon(1, 1, 0, 60, 0);
    m.params[0] = 4.0f;  // degrees a frame
    m.params[1] = 1.0f;
    m.params[3] = 1.0f;  // no-pass: keeps its lock
    install_table({{kMissile, m}});
    const uint32_t target = obj_handle_make(1, 5);
    Vec3 tp = {20, 1, -60};
    MachineWork& machine = machine_at(target, tp);
    BulletDesc d = desc(8, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 30.0f);  // half a unit a frame
    d.homing_target = target;
    d.max_distance = 0;
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->state & (1u << 10));  // locked: the target lies ahead
    float closest = 1e9f;
    for (int f = 0; f < 400 && (b->state & bstate::LIVE); ++f) {
        tp.x -= 0.1f;  // the target crosses from right to left
        machine.pos = tp;
        step();
        closest = std::min(closest, dist(b->pos, tp));
    }
    EXPECT_LT(closest, 1.0f);
    // The same missile without a target flies straight on.
    BulletDesc s = desc(8, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 30.0f);
    BulletWork* straight = bullet_spawn(s);
    ASSERT_NE(straight, nullptr);
    for (int f = 0; f < 50; ++f) step();
    EXPECT_NEAR(straight->pos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(straight->pos.z, -25.0f, 0.1f);
}

TEST_F(BulletKinds, MissilePassingItsPointDropsTheLock) {
    ArmsRecord m = weapon(1, 1, 0, 60, 0);
    m.params[0] = 0.5f;  // too slow a turn to reach a point close beside its path
    m.params[1] = 1.0f;
    m.params[2] = 100.0f;  // arming distance: it never steers
    install_table({{kMissile, m}});
    const uint32_t target = obj_handle_make(1, 6);
    machine_at(target, {3, 1, -10});
    BulletDesc d = desc(8, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 60.0f);
    d.homing_target = target;
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->state & (1u << 10));
    for (int f = 0; f < 15; ++f) step();
    EXPECT_FALSE(b->state & (1u << 10));
    EXPECT_NEAR(b->pos.x, 0.0f, 1e-4f);
}

class BulletField : public ArmsStage {
protected:
    void step() { bullet_task_update_pool(*pool); }
};

// A robot's movement body (owner 0x90000000) in front of its hit body is no target: the
// sweep goes on to the robot behind it instead of ending with no hit.
TEST_F(BulletField, AMovementBodyDoesNotHideTheRobotBehindIt) {
    install_table({{kMissile, weapon(1, 1, 0, 60, 0)}});
    BulletWork* b = bullet_spawn(desc(0, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 60.0f));
    ASSERT_NE(b, nullptr);
    b->pos_prev = {0, 1, 0};
    b->pos = {0, 1, -30};
    b->step_len = 30.0f;
    EXPECT_TRUE(bullet_sweep(*b, 0));
    EXPECT_EQ(b->hit.handle, obj_handle_make(OBJ_KIND_PLAYER, 3));
    ColBody* moving = nullptr;
    ASSERT_TRUE(colbody_create(&moving, 0, 1, -18.5f, 1, 16u));
    colbody_set_owner(&moving, 0x90000000u);
    colbody_set_transform(nullptr, &moving, nullptr, nullptr);
    b->pos_prev = {0, 1, 0};
    b->pos = {0, 1, -30};
    b->step_len = 30.0f;
    EXPECT_TRUE(bullet_sweep(*b, 0));
    EXPECT_EQ(b->hit.handle, obj_handle_make(OBJ_KIND_PLAYER, 3));
    EXPECT_NEAR(b->hit.point.z, -19.0f, 1e-3f);
    colbody_destroy(&moving);
}

// A shot leaving from inside its shooter's own robot passes out of it: the robot's hit
// body, owned by the robot's object handle, is stepped over for its own shots only.
TEST_F(BulletField, AShotNeverHitsItsShootersOwnRobot) {
    install_table({{kMissile, weapon(1, 1, 0, 60, 0)}});
    const struct {
        int owner;
        bool hits_robot;
    } cases[] = {{3, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        BulletWork* b = bullet_spawn(desc(0, kMissile, c.owner, {0, 1, -19.5f}, {0, 0, -1}, 60.0f));
        ASSERT_NE(b, nullptr);
        b->pos_prev = {0, 1, -19.5f};
        b->pos = {0, 1, -30};
        b->step_len = 10.5f;
        bullet_sweep(*b, 0);
        EXPECT_EQ(b->hit.handle == obj_handle_make(OBJ_KIND_PLAYER, 3), c.hits_robot);
        bullet_release(*b, *pool);
    }
}

TEST_F(BulletField, StrikeFieldReachesInsideItsRadiusOnly) {
    ArmsRecord f = weapon(1, 1, 0, 60, 0);
    f.params[2] = 0.2f;  // delay
    f.params[3] = 0.2f;  // fall time
    f.params[4] = 1.0f;  // landing height and start size
    f.params[7] = 2.0f;  // active seconds
    f.value_a = 11.0f;   // full size
    install_table({{kField, f}});
    BulletDesc d = desc(13, kField, 0, {0, 1, -5}, {0, 1, 0}, 30.0f);
    d.target_point = {0, 0, -5};
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    int landed = -1;
    for (int i = 0; i < 200 && landed < 0; ++i) {
        step();
        if (b->phase == 3) landed = i;
    }
    ASSERT_GE(landed, 0) << "the field never landed";
    EXPECT_NEAR(b->pos.y, 0.0f, 0.2f);
    for (int i = 0; i < 60; ++i) step();  // half way: size 1 + 10 x 0.5 = 6
    EXPECT_NEAR(b->field_size, 6.0f, 0.3f);
    struct Case {
        Vec3 target;
        bool reached;
    } cases[] = {{{3, 0, -5}, true}, {{0, 0, -10}, true}, {{0, 0, -12}, false}, {{9, 0, -5}, false}};
    uint32_t key = 100;
    for (const Case& c : cases) {
        uint8_t hit = 0;
        EXPECT_EQ(bullet_test_hit(-1, c.target, 0.5f, *b, ++key, &hit), c.reached) << c.target.x << "," << c.target.z;
    }
    // An end request fades the field for half a second before it goes.
    b->state |= bstate::END;
    for (int i = 0; i < 25; ++i) step();
    EXPECT_TRUE(b->state & bstate::LIVE);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_FALSE(b->state & bstate::LIVE);
}

// A landed strike field feeds the scene's screen effect (kind 10): the nearer the eye, the
// stronger; nothing while field objects are hidden.
TEST_F(BulletField, StrikeFieldFeedsTheScreenEffect) {
    ArmsRecord f = weapon(1, 1, 0, 60, 0);
    f.params[2] = 0.2f, f.params[3] = 0.2f, f.params[4] = 1.0f, f.params[7] = 5.0f;
    f.value_a = 11.0f;
    install_table({{kField, f}});
    // The eye of the projection camera.
    static GeomCamera eye;
    eye = GeomCamera{};
    eye.focal = 500.0f, eye.width = 1024, eye.height = 768;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = eye; };
    static bool visible = true;
    ScopedImports<CoreImports> core(core_imports());
    core->cutscene_objects_visible = [] { return visible; };
    BulletDesc d = desc(13, kField, 0, {0, 1, -5}, {0, 1, 0}, 30.0f);
    d.target_point = {0, 0, -5};
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    scrfx_reset();
    for (int i = 0; i < 200 && b->phase != 3; ++i) step();
    ASSERT_EQ(b->phase, 3);
    struct Case {
        const char* what;
        Vec3 eye;
        bool visible;
        int kind;
        float level;  // 1 - the approach strength
    } cases[] = {
        {"eye at the field", {0, 1, -5}, true, 10, 0.01f},
        {"eye 250 away", {0, 0, 245}, true, 10, 0.5f},
        {"eye beyond 500", {0, 0, 600}, true, 10, 1.0f},
        {"field objects hidden", {0, 1, -5}, false, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eye.inverse_view.m[3] = c.eye.x, eye.inverse_view.m[7] = c.eye.y, eye.inverse_view.m[11] = c.eye.z;
        visible = c.visible;
        step();
        scrfx_update();
        EXPECT_EQ(scrfx_current_kind(), c.kind);
        if (c.kind == 10) {
            EXPECT_NEAR(scrfx_level(), c.level, 0.01f);
        }
    }
    scrfx_reset();
}

TEST_F(BulletField, AirStrikeClimbsThenLandsOnItsPoint) {
    ArmsRecord s = weapon(1, 1, 0, 60, 0);
    s.params[2] = 0.5f;  // climb
    s.params[3] = 0.5f;  // fall
    s.params[4] = 0.0f;
    install_table({{kStrike, s}});
    BulletDesc d = desc(7, kStrike, 0, {0, 1, 0}, {0, 1, 0}, 60.0f);
    d.target_point = {5, 0, -8};
    d.flags |= 1u << 13;  // the climb is not swept
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 29; ++i) step();
    EXPECT_GT(b->pos.y, 20.0f);  // still climbing
    step();
    step();
    EXPECT_NEAR(b->pos.x, 5.0f, 1e-3f);
    EXPECT_NEAR(b->pos.z, -8.0f, 1e-3f);
    EXPECT_LE(b->pos.y, 30.0f + 1e-3f);
    for (int i = 0; i < 40 && (b->state & bstate::LIVE); ++i) step();
    EXPECT_FALSE(b->state & bstate::LIVE);  // landed and blasted
}

TEST_F(BulletKinds, Group80BeamSendsItsStateAndStopsOnRequest) {
    ArmsRecord beam = weapon(1, 1, 0, 60, 0, 80);
    beam.params[0] = 0.5f;  // radius
    beam.params[2] = 0.1f;  // six frames of warm-up
    ArmsRecord other = weapon(1, 1, 0, 60, 0, 5);
    install_table({{kMissile, beam}, {kField, other}});
    BulletDesc d = desc(11, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 120.0f);
    d.max_distance = 50.0f;
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    SeenForms::forms.clear();
    for (int i = 0; i < 31; ++i) step();
    auto forms = SeenForms::of<NetForm_Bullet>();
    ASSERT_EQ(forms.size(), 3u);  // the first update, then every 15 frames
    for (const auto* f : forms) EXPECT_EQ(f->hdr_flag & kNetFlagReliable, 0);
    EXPECT_EQ(b->phase, 2);
    EXPECT_GT(b->travelled, 0.0f);
    // An end request turns into the stop phase with a final form.
    b->state |= bstate::END;
    step();
    EXPECT_EQ(b->phase, 3);
    EXPECT_EQ(b->net_mode, 3);
    forms = SeenForms::of<NetForm_Bullet>();
    EXPECT_EQ(forms.back()->hdr_flag & kNetFlagReliable, kNetFlagReliable);
    for (int i = 0; i < 20 && (b->state & bstate::LIVE); ++i) step();
    EXPECT_FALSE(b->state & bstate::LIVE);
    // A beam of another group only ages out where it started.
    BulletWork* idle = bullet_spawn(desc(11, kField, 0, {3, 1, 0}, {0, 0, -1}, 120.0f));
    ASSERT_NE(idle, nullptr);
    int frames = 0;
    while ((idle->state & bstate::LIVE) && frames < 2000) {
        step();
        ++frames;
        ASSERT_EQ(idle->pos.z, 0.0f);
    }
    EXPECT_NEAR(frames, 900, 2);
}

TEST_F(BulletKinds, LastingEffectsAddTimedLinks) {
    ArmsRecord lock = weapon(1, 1, 0, 60, 0, 63);
    lock.params[0] = 7.0f;  // value
    lock.params[1] = 2.5f;  // seconds
    install_table({{kMissile, lock}});
    atob_open();
    BulletWork* b = bullet_spawn(desc(0, kMissile, 0, {0, 0, 0}, {0, 0, -1}, 60.0f));
    ASSERT_NE(b, nullptr);
    b->hit.handle = obj_handle_make(1, 3);
    bullet_apply_lasting(*b);
    const AtobList* links = atob_find(int32_t(b->hit.handle));
    ASSERT_TRUE(links && links->first);
    EXPECT_EQ(links->count, 1);
    EXPECT_EQ(links->first->kind, 0);  // a continuing effect
    EXPECT_FLOAT_EQ(links->first->time_left, 150.0f);
    EXPECT_EQ(links->first->value_a, 7);
    // An arms without pair parameters adds nothing.
    b->d.arms_id = 1011;
    bullet_apply_lasting(*b);
    EXPECT_EQ(links->count, 1);
}

// ---- the forced hit on a designated robot ----

using RobotPlayers = ArmsPlayers;

class ForcedHit : public BulletKinds {
protected:
    RobotPlayers rp;
    RobModel* m = nullptr;
    void SetUp() override {
        BulletKinds::SetUp();
        motion_bodies_init();
        m = rob_model_create();
        ASSERT_NE(m, nullptr);
        rob_model_set_kind(m, 2);
        // Every bone far away but the head (part 0) at (0, 1, -20) and the trunk (part 3) behind it.
        for (int b = 0; b < ROB_BONES; ++b) place(b, {0, 100, 0});
        place(0, {0, 1, -20});
        place(3, {0, 1, -21});
        rp.records[1].life = rp.records[1].life_max = 100.0f;
    }
    void TearDown() override {
        rob_model_destroy(m);
        motion_bodies_free_all();
        BulletKinds::TearDown();
    }
    void place(int b, Vec3 p) {
        Mat4& w = rob_body_get(m->body)->world[b];
        mat_identity(w);
        mat_translate(w, p.x, p.y, p.z);
    }
    BulletWork* shot(int group, int part) {
        install_table({{kMissile, weapon(1, 1, 0, 60, 0, group)}});
        BulletWork* b = bullet_spawn(desc(0, kMissile, 0, {0, 1, 0}, {0, 0, -1}, 60.0f));
        if (b) {
            b->d.target = obj_handle_make(0, 1);
            b->d.target_part = uint8_t(part);
        }
        return b;
    }
};

TEST_F(ForcedHit, LockedShotHitsTheDesignatedPartOnce) {
    rp.robot[1] = m;
    BulletWork* b = shot(63, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(bullet_force_target_hit(*b));
    EXPECT_EQ(b->hit.handle, obj_handle_make(0, 1));
    EXPECT_EQ(b->hit.part, 0);
    EXPECT_EQ(b->hit.hit_kind, 2);
    EXPECT_NEAR(b->hit.point.z, -20.0f + 0.35f, 1e-3f);  // the head sphere's front surface
    EXPECT_NEAR(b->hit.normal.z, 1.0f, 1e-5f);           // against the flight
    EXPECT_NEAR(b->pos_sweep.z, -19.5f, 1e-4f);
    EXPECT_TRUE(b->state & (1u << 11));  // the head is a weak part
    EXPECT_TRUE(b->state & (1u << 28));  // the target still has life
    // Only one attempt per bullet.
    bullet_hit_clear(b->hit);
    EXPECT_FALSE(bullet_force_target_hit(*b));
}

TEST_F(ForcedHit, NothingIsForcedWithoutLockModelOrRobotTarget) {
    struct Case {
        int group, part;
        bool model, robot_target, already_hit;
        bool forced;
    } cases[] = {
        {63, 3, true, true, false, true},    // the trunk: hit, not critical
        {1, 0, true, true, false, false},    // an arms without the target lock
        {63, 0, false, true, false, false},  // no robot model
        {63, 0, true, false, false, false},  // the target is a machine
        {63, 0, true, true, true, false},    // the target is already the hit
        {63, 200, true, true, false, false}, // a part outside the skeleton
        {95, 0, true, true, false, false},   // group 95 uncharged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " part " << c.part);
        rp.robot[1] = c.model ? m : nullptr;
        BulletWork* b = shot(c.group, c.part);
        ASSERT_NE(b, nullptr);
        if (!c.robot_target) b->d.target = obj_handle_make(1, 1);
        if (c.already_hit) b->hit.handle = b->d.target;
        EXPECT_EQ(bullet_force_target_hit(*b), c.forced);
        if (c.forced) {
            EXPECT_EQ(b->hit.part, 3);
            EXPECT_FALSE(b->state & (1u << 11));
        }
        bullet_release(*b, *pool);
    }
}

// ---- forms ----

class BulletForms : public ArmsFixture {};

TEST_F(BulletForms, GuidedMissileStateRoundTrips) {
    ArmsRecord g = weapon(1, 1, 0, 60, 0);
    g.params[1] = 1.0f;
    install_table({{kGuided, g}});
    BulletDesc d = desc(8, kGuided, 0, {1, 2, 3}, {0, 0, -1}, 60.0f);
    d.flags |= 1u << 6;  // pilot-guided
    d.net_id = 0x12345;
    BulletWork* mine = bullet_spawn(d);
    ASSERT_NE(mine, nullptr);
    mine->pos = {4, 5, 6};
    mine->vel = {0.5f, 0, -0.5f};
    mine->pitch = 0.25f, mine->yaw = -1.0f, mine->roll = 0.125f;
    mine->net_mode = 1;
    NetForm_Bullet out;
    bullet_fill_form(*mine, false, out);
    EXPECT_EQ(out.pid, 0);
    EXPECT_EQ(out.hdr_flag & kNetFlagReliable, 0);
    const std::vector<uint8_t> bytes = net_form_to_bytes(out);
    std::unique_ptr<AbstractNetForm> in = net_form_read(bytes.data(), bytes.size());
    ASSERT_TRUE(in);
    ASSERT_TRUE(net_form_equal(out, *in));
    // Owner 0 is simulated here: its own form is never applied.
    EXPECT_FALSE(bullet_apply_form(*in));
    // On another cabinet the copy of player 1's missile takes the state.
    bullet_release(*mine, *pool);
    d.owner = 1;
    BulletWork* copy = bullet_spawn(d);
    ASSERT_NE(copy, nullptr);
    auto* f = static_cast<NetForm_Bullet*>(in.get());
    f->pid = 1;
    ASSERT_TRUE(bullet_apply_form(*f));
    EXPECT_EQ(copy->path_p1.x, 4.0f);
    EXPECT_EQ(copy->path_p1.z, 6.0f);
    EXPECT_EQ(copy->path_d1.x, 0.5f);
    EXPECT_EQ(copy->path_a1.x, 0.25f);
    EXPECT_EQ(copy->path_a1.y, -1.0f);
    EXPECT_EQ(copy->path_a1.z, 0.125f);
    EXPECT_EQ(copy->remote_hold, copy->net_period);
    EXPECT_EQ(copy->net_mode, 1);
    // The final form: reliable, and nothing after it is applied.
    NetForm_Bullet last;
    mine = copy;
    copy->net_mode = 2;
    bullet_fill_form(*copy, true, last);
    EXPECT_EQ(last.hdr_flag & kNetFlagReliable, kNetFlagReliable);
    last.pid = 1;
    ASSERT_TRUE(bullet_apply_form(last));
    EXPECT_EQ(copy->net_mode, 2);
    EXPECT_FALSE(bullet_apply_form(*f));
    // The copy plays out the received path, then ends.
    for (int i = 0; i < 30 && (copy->state & bstate::LIVE); ++i) bullet_task_update_pool(*pool);
    EXPECT_FALSE(copy->state & bstate::LIVE);
}

TEST_F(BulletForms, ReceiverDropsWhatItCannotUse) {
    ArmsRecord w = weapon(1, 1, 0, 60, 0);
    install_table({{kGuided, w}, {kWire, w}});
    BulletDesc d = desc(8, kGuided, 1, {0, 0, 0}, {0, 0, -1}, 60.0f);
    d.flags |= 1u << 6;
    d.net_id = 0x777;
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    NetForm_Bullet f;
    bullet_fill_form(*b, false, f);
    struct Case {
        const char* what;
        void (*spoil)(NetForm_Bullet&);
    } cases[] = {
        {"unknown net id", [](NetForm_Bullet& x) { x.id = 0x778; }},
        {"non-numeric position", [](NetForm_Bullet& x) { x.pos[1] = std::nanf(""); }},
        {"infinite vector", [](NetForm_Bullet& x) { x.vel[0] = INFINITY; }},
        {"non-numeric angle", [](NetForm_Bullet& x) {
             const float n = std::nanf("");
             std::memcpy(&x.cparam[2], &n, 4);
         }},
        {"anchor part out of range", [](NetForm_Bullet& x) {
             x.flag = 1;
             x.cparam[1] = 4096;
         }},
    };
    for (const Case& c : cases) {
        NetForm_Bullet x = f;
        c.spoil(x);
        const Vec3 before = b->path_p1;
        EXPECT_FALSE(bullet_apply_form(x)) << c.what;
        EXPECT_EQ(b->path_p1.x, before.x) << c.what;
    }
    // A form of another kind is not a bullet form.
    NetForm_Shot2 other;
    EXPECT_FALSE(bullet_apply_form(other));
}

TEST_F(BulletForms, SlotHandleOperationsRefuseStaleHandles) {
    install_table({{kGuided, weapon(1, 1, 0, 60, 0)}});
    BulletDesc d = desc(0, kGuided, 0, {0, 0, 0}, {0, 0, -1}, 60.0f);
    BulletWork* b = bullet_spawn(d);
    ASSERT_NE(b, nullptr);
    uint32_t h = bullet_get_slot_handle(*b);
    Mat4 m;
    EXPECT_TRUE(bullet_get_matrix(&m, h));
    EXPECT_FALSE(bullet_get_matrix(&m, h + 1));                 // another serial
    EXPECT_FALSE(bullet_get_matrix(&m, 300u << 12));            // beyond the pool
    EXPECT_TRUE(bullet_set_anchor_position(h, {1, 2, 3}));      // no flag 10: nothing stored
    EXPECT_NE(b->anchor_pos.x, 1.0f);
    EXPECT_TRUE(bullet_set_slot_visible(h, false));
    EXPECT_TRUE(b->state & (1u << 24));
    BulletIter it;
    ASSERT_TRUE(bullet_iter_first(0, 0, &it));
    EXPECT_EQ(it.rec, b);
    EXPECT_FALSE(bullet_iter_next(&it));
    uint32_t keep = h;
    EXPECT_TRUE(bullet_end_by_handle(&keep));
    EXPECT_EQ(keep, 0u);
    bullet_task_update_pool(*pool);
    EXPECT_FALSE(bullet_get_matrix(&m, h));  // released
    Quat q;
    quat_from_axis_angle(0, 0, 0, 1.0f, q);
    EXPECT_FLOAT_EQ(q.w, std::cos(0.5f));
    EXPECT_EQ(q.x, 0.0f);
}

}  // namespace
