// Shots against the demo stage's collision and a fake robot: the hit search, the hit
// and shot forms the shooting cabinet sends, the replay of a received shot, and the
// bullets: a full pool in flight, network ids and the cluster shell's sub-bullets.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arms_stage.h"
#include "base/dbhd.h"
#include "base/file.h"
#include "base/numeric.h"
#include "base/rand.h"
#include "player/player_system.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "model/fldcol_write.h"

namespace {

constexpr int kGun = 20, kRail = 21, kDouble = 22;

TEST_F(ArmsStage, HitSearchFindsWallsAndTargets) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}});
    HitRecord h;
    const HandleList4 none{0, {{OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}}};
    const Vec3 east = {1, 0, 0}, up = {0, 1, 0}, north = {0, 0, -1};
    ASSERT_TRUE(arms_hit_search(h, 0, 0, 100, {0, 4, 15}, &east, -1, 0, none, kGun, 0));
    EXPECT_NEAR(h.point.x, 10.0f, 1e-3f);  // the demo box's west wall
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-4f);
    EXPECT_FALSE(arms_hit_search(h, 0, 0, 100, {0, 4, 15}, &up, -1, 0, none, kGun, 0));
    EXPECT_NEAR(h.point.y, 104.0f, 1e-3f);  // a miss ends at the range
    ASSERT_TRUE(arms_hit_search(h, 0, 0, 100, {0, 1, 0}, &north, -1, 0, none, kGun, 0));
    EXPECT_EQ(h.handle, obj_handle_make(OBJ_KIND_PLAYER, 3));
    EXPECT_NEAR(h.point.z, -19.0f, 1e-3f);
    // Shorter than the distance: nothing.
    EXPECT_FALSE(arms_hit_search(h, 0, 0, 10, {0, 1, 0}, &north, -1, 0, none, kGun, 0));
    // The robot on the skip list is looked through.
    HandleList4 skip = none;
    handle_list4_add(skip, obj_handle_make(OBJ_KIND_PLAYER, 3), 0);
    EXPECT_FALSE(arms_hit_search(h, 0, 0, 100, {0, 1, 0}, &north, -1, 0, skip, kGun, 0));
    float d = 0;
    EXPECT_TRUE(arms_hit_distance({0, 0, 0}, {0, 0, 0}, &d, false, false));
    EXPECT_EQ(d, 100000.0f);
}

// The shooter's movement body (owner 0x90000000, round the muzzle) and the target's are no
// object: the hit search goes through them to the robot's hit body.
TEST_F(ArmsStage, HitSearchGoesThroughTheRobotsMovementBodies) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}});
    const HandleList4 none{0, {{OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}}};
    ColBody* moves[2] = {};
    const float z[2] = {0.0f, -19.5f};
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(colbody_create(&moves[k], 0, 1.5f, z[k], 1, 16u));
        colbody_set_owner(&moves[k], 0x90000000u);
        colbody_set_transform(nullptr, &moves[k], nullptr, nullptr);
    }
    const Vec3 north = {0, 0, -1};
    HitRecord h;
    EXPECT_TRUE(arms_hit_search(h, 0, 0, 100, {0, 1, 0}, &north, -1, 0, none, kGun, 0));
    EXPECT_EQ(h.handle, obj_handle_make(OBJ_KIND_PLAYER, 3));
    EXPECT_NEAR(h.point.z, -19.0f, 1e-3f);
    for (ColBody*& b : moves) colbody_destroy(&b);
}

// The beam's radius sweep meets a robot that a thin line passes by, and only the robot:
// the field around it is not a body.
TEST_F(ArmsStage, BeamRadiusSweepTouchesBodiesWithinItsRadius) {
    const HandleList4 none{0, {{OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}, {OBJ_HANDLE_NONE, 0}}};
    struct Case {
        const char* what;
        Vec3 from, to;
        float radius;
        bool hit;
        float z;  // of the touched surface
    } cases[] = {
        {"straight at it", {0, 1, 0}, {0, 1, -40}, 0.5f, true, -19.0f},
        {"passing 2.5 off, radius 1", {2.5f, 1, 0}, {2.5f, 1, -40}, 1.0f, false, 0},
        // Centre contact at z -20 + sqrt(9 - 6.25); the surface a third of the way back.
        {"passing 2.5 off, radius 2", {2.5f, 1, 0}, {2.5f, 1, -40}, 2.0f, true, -20.0f + 1.6583f / 3.0f},
        {"stopping short", {0, 1, 0}, {0, 1, -17}, 0.5f, false, 0},
        {"starting inside", {0, 1, -19.5f}, {0, 1, -40}, 0.5f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitRecord h;
        EXPECT_EQ(arms_body_radius_sweep(c.from, c.to, c.radius, none, h), c.hit);
        if (!c.hit) continue;
        EXPECT_EQ(h.handle, obj_handle_make(OBJ_KIND_PLAYER, 3));
        if (c.from.z < -19.0f) continue;  // inside: the contact is the start
        EXPECT_NEAR(h.point.z, c.z, 1e-3f);
    }
    HandleList4 skip = none;
    handle_list4_add(skip, obj_handle_make(OBJ_KIND_PLAYER, 3), 0);
    HitRecord h;
    EXPECT_FALSE(arms_body_radius_sweep({0, 1, 0}, {0, 1, -40}, 0.5f, skip, h));
}

// A lock-point weapon of a robot seen from another cabinet aims along that robot's view
// from its eye: the point is what the view meets, or the view's end.
TEST_F(ArmsStage, LockPointFollowsTheOwnersViewRay) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}});
    players.records[5].flags |= pflag::ENTERED;
    ArmsUnit& u = make_unit({kGun}, 5);
    Vec3 p;
    EXPECT_FALSE(arms_lock_point(u, 100, p));  // no robot eye: no view
    players.place_eye(5, {0, 1, 0});
    ASSERT_TRUE(arms_lock_point(u, 100, p));
    EXPECT_NEAR(p.z, -19.0f, 1e-3f);  // player 3's robot in the way
    ASSERT_TRUE(arms_lock_point(u, 10, p));
    EXPECT_NEAR(p.z, -10.0f, 1e-3f);
    players.records[5].view_angles = {0, 3.14159265f, 0};  // turned round: open ground
    ASSERT_TRUE(arms_lock_point(u, 100, p));
    EXPECT_NEAR(p.z, 100.0f, 1e-3f);
    // The record's pitch is positive looking down, as the robot's shots read it: the view
    // from an eye 1 m up pitched down 0.1 rad ends 10 m on at about a metre lower.
    players.records[5].view_angles = {0.1f, 3.14159265f, 0};
    ASSERT_TRUE(arms_lock_point(u, 10, p));
    EXPECT_NEAR(p.y, 1.0f - 10.0f * std::sin(0.1f), 1e-3f);
}

TEST_F(ArmsStage, HitDecidingWeaponSendsHitFormsAndMissesSendAShot) {
    ArmsRecord rail = weapon(1, 10, 1, 60, 0x80);  // hits decided at the shot
    install_table({{kRail, rail}});
    ArmsUnit& u = make_unit({kRail});
    arms_unit_fire_at(u, true, {0, 0, -1}, TargetSet{});
    frame();
    auto hits = SeenForms::of<NetForm_ShotHit2>();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->target, 3u);
    EXPECT_EQ(hits[0]->count, 0);
    EXPECT_FLOAT_EQ(hits[0]->damage, arms_calc_damage(0, get_arms_record(kRail, false), 0, -1));
    EXPECT_NEAR(hits[0]->trip, 19.1f, 1e-2f);
    EXPECT_TRUE(SeenForms::of<NetForm_Shot2>().empty());
    SeenForms::forms.clear();
    for (int f = 0; f < 70; ++f) frame();  // the cool-down of one shot a second
    arms_unit_fire_at(u, true, {0, 1, 0}, TargetSet{});
    frame();
    auto shots = SeenForms::of<NetForm_Shot2>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->trip, 0.0f);
    EXPECT_TRUE(SeenForms::of<NetForm_ShotHit2>().empty());
}

TEST_F(ArmsStage, ACabinetThatDoesNotSimulateTheOwnerSendsNothing) {
    install_table({{kRail, weapon(1, 10, 1, 60, 0x80)}});
    players.records[0].flags &= ~pflag::HERE;
    ArmsUnit& u = make_unit({kRail});
    arms_unit_fire_at(u, true, {0, 0, -1}, TargetSet{});
    frame();
    EXPECT_TRUE(SeenForms::forms.empty());
    EXPECT_EQ(u.current->rounds, 10);  // the owner's cabinet uses the ammunition up
}

TEST_F(ArmsFixture, DoubleShotFormsMergeTheSecondTarget) {
    install_table({{kDouble, weapon(1, 10, 1, 60, 0x80 | 0x40000)}});
    ArmsUnit& u = make_unit({kDouble});
    ShotRecord rec[2][2];
    for (int s = 0; s < 2; ++s) {
        rec[s][0].damage[5] = 10.0f;
        rec[s][0].damage[9] = 4.0f;
        rec[s][0].total_damage = 14.0f;
        rec[s][0].part[5] = rec[s][0].part[9] = 2;
        rec[s][0].muzzle = s;
    }
    arms_send_shot_forms(rec, 2, 1, get_arms_record(kDouble, false), *u.current, u, 0);
    auto dbl = SeenForms::of<NetForm_ShotHitDouble>();
    auto one = SeenForms::of<NetForm_ShotHit2>();
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0]->target, 5u);
    EXPECT_FLOAT_EQ(dbl[0]->damage, 20.0f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->target, 9u);
    EXPECT_EQ(one[0]->count, 1);
    EXPECT_FLOAT_EQ(one[0]->damage, 8.0f);
    // Nothing hit: one double form carries both sides.
    SeenForms::forms.clear();
    ShotRecord miss[2][2];
    arms_send_shot_forms(miss, 2, 1, get_arms_record(kDouble, false), *u.current, u, 0);
    EXPECT_EQ(SeenForms::of<NetForm_ShotDouble>().size(), 1u);
    EXPECT_EQ(SeenForms::forms.size(), 1u);
}

TEST_F(ArmsFixture, ReplayedShotStartsTheSameBullet) {
    install_table({{kGun, weapon(1, 10, 1, 60, 0)}});
    ArmsUnit& u = make_unit({kGun});
    game_srand(7);
    arms_unit_fire_at(u, true, {0.6f, 0, -0.8f}, TargetSet{});
    frame();
    auto shots = SeenForms::of<NetForm_Shot2>();
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(pool->live, 1);
    const BulletWork* mine = pool->head[0];
    ASSERT_NE(mine, nullptr);
    const NetForm_Shot2& f = *shots[0];
    EXPECT_EQ(f.item, mine->d.net_id);
    // Another cabinet: its own pool, no unit of the shooter.
    std::unique_ptr<BulletPool> other(new BulletPool());
    bullet_pool_reset(*other);
    bullet_pool_attach(other.get());
    players.records[0].flags &= ~pflag::HERE;
    PlayerShotRequest r;
    r.owner = 0;
    r.arms_id = f.arms;
    r.position = {f.p[0], f.p[1], f.p[2]};
    r.velocity = {f.v[0], f.v[1], f.v[2]};
    r.trip = f.trip;
    r.item = f.item;
    r.charge = f.charge;
    r.shooter = f.shooter + 1;  // not this cabinet's unit
    r.individual = f.individual;
    EXPECT_TRUE(arms_task_apply(r));
    ASSERT_EQ(other->live, 1);
    const BulletWork* theirs = other->head[0];
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->d.net_id, mine->d.net_id);
    EXPECT_EQ(theirs->d.kind, mine->d.kind);
    EXPECT_NEAR(theirs->pos_start.x, mine->pos_start.x, 1e-5f);
    EXPECT_NEAR(theirs->pos_start.z, mine->pos_start.z, 1e-5f);
    EXPECT_NEAR(theirs->dir0.x, mine->dir0.x, 1e-4f);
    EXPECT_NEAR(theirs->dir0.z, mine->dir0.z, 1e-4f);
    EXPECT_NEAR(theirs->speed0_pf, mine->speed0_pf, 1e-4f);
    EXPECT_EQ(theirs->d.max_distance, mine->d.max_distance);
    bullet_pool_reset(*other);
    bullet_pool_attach(pool.get());
}

TEST_F(ArmsStage, AFullPoolOfBulletsStaysInBoundsAndEnds) {
    ArmsRecord g = weapon(1, 10, 1, 60, 0);
    g.params[0] = 2.0f;  // grenade fuse
    install_table({{kGun, g}});
    game_srand(3);
    int made = 0;
    for (int i = 0; i < BULLET_POOL_SIZE; ++i) {
        BulletDesc d;
        bullet_desc_init(d);
        d.kind = (i % 3 == 0) ? 1 : 0;
        d.owner = i % 24;
        d.arms_id = kGun;
        d.position = {arms_rand(-30, 30), 2.0f, arms_rand(-30, 30)};
        const float a = arms_rand(0.0f, 6.2831853f);
        d.direction = {std::cos(a), arms_rand(-0.3f, 0.5f), std::sin(a)};
        vec3_normalize(d.direction);
        d.speed = d.kind == 0 ? 600.0f : 30.0f;
        d.max_distance = 150.0f;
        if (bullet_spawn(d)) ++made;
    }
    EXPECT_EQ(made, BULLET_POOL_SIZE);
    BulletDesc extra;
    bullet_desc_init(extra);
    EXPECT_EQ(bullet_create(*pool, extra), nullptr);
    for (int f = 0; f < 1000; ++f) {
        frame();
        bullet_task_update_pool(*pool);
        int counted = 0;
        for (int k = 0; k < BULLET_KINDS; ++k) {
            int n = 0;
            for (BulletWork* b = pool->head[k]; b; b = b->next) ++n;
            ASSERT_EQ(n, pool->kind_count[k]) << "kind " << k << " frame " << f;
            counted += n;
        }
        ASSERT_EQ(counted, pool->live);
        for (const BulletWork& b : pool->rec) {
            if (!(b.state & bstate::LIVE)) continue;
            ASSERT_TRUE(std::isfinite(b.pos.x) && std::isfinite(b.pos.y) && std::isfinite(b.pos.z));
            ASSERT_LE(std::fabs(b.pos.x), 260.0f);
            ASSERT_LE(std::fabs(b.pos.z), 260.0f);
            ASSERT_GE(b.pos.y, -1.0f);  // the demo ground stops them
        }
    }
    EXPECT_EQ(pool->live, 0);
}

TEST(ArmsBulletIds, PlayersAndEnemiesNeverShareAnOwnerCode) {
    std::vector<int> seen(64, 0);
    for (int p = 0; p < 24; ++p) ++seen[bullet_owner_code(p)];
    for (int e = -32; e >= -63; --e) ++seen[bullet_owner_code(e)];
    ++seen[bullet_owner_code(-10)];
    for (int c = 0; c < 64; ++c) EXPECT_LE(seen[c], 1) << c;
    const uint32_t a = bullet_new_net_id(1), b = bullet_new_net_id(-63);
    EXPECT_EQ(a >> 28, 0xAu);
    EXPECT_NE((a >> 22) & 0x3F, (b >> 22) & 0x3F);
}

TEST_F(ArmsFixture, ClusterShellReleasesNineSubBulletsFromItsFixedPattern) {
    ArmsRecord shell = weapon(19, 10, 1, 60, 0);
    shell.params[0] = 2.0f;  // the fixed pattern
    shell.params[1] = 0.1f;  // splits after 6 frames
    shell.params[3] = 1.0f;
    shell.params[4] = 9.0f;
    shell.spread = 10.0f;
    ArmsRecord sub = weapon(19, 10, 1, 60, 0);
    sub.range = 50.0f;
    install_table({{344, shell}, {423, sub}});
    BulletDesc d;
    bullet_desc_init(d);
    d.kind = 4;
    d.arms_id = 344;
    d.position = {0, 50, 0};
    d.direction = {0, 0, -1};
    d.speed = 60.0f;
    ASSERT_NE(bullet_spawn(d), nullptr);
    for (int f = 0; f < 8; ++f) bullet_task_update_pool(*pool);
    int subs = 0;
    for (BulletWork* b = pool->head[4]; b; b = b->next) subs += (b->d.flags & (1u << 7)) ? 1 : 0;
    EXPECT_EQ(subs, 9);
    // A count outside 1..9 releases nothing and still ends.
    bullet_pool_reset(*pool);
    shell.params[4] = 10.0f;
    install_table({{344, shell}, {423, sub}});
    ASSERT_NE(bullet_spawn(d), nullptr);
    for (int f = 0; f < 8; ++f) bullet_task_update_pool(*pool);
    EXPECT_EQ(pool->live, 0);
}

}  // namespace
