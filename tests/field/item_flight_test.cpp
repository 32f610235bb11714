// Thrown items on the demo stage's collision: landing on the ground, sticking to a fake
// robot's part and coming loose when the part goes, bounces and the sticky grenade's
// fly-by sound.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/base_imports.h"
#include "base/geom_project.h"
#include "base/objhandle.h"
#include "player/player_work.h"
#include "field_fixture.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "support/demo_field.h"
#include "support/scoped_imports.h"
#include "support/test_robots.h"

namespace {

class ItemStage : public ItemFixture {
protected:
    DemoFieldRoot root;
    ColWorld world;
    ColBody* field = nullptr;
    ColBody* robot = nullptr;
    std::unique_ptr<TestRobots> robots;  // the robots' parts are their bones

    void SetUp() override {
        ItemFixture::SetUp();
        std::string err;
        ASSERT_TRUE(root.open("qvd_item_", &err)) << err;
        fldcol_init();
        colworld_attach(&world);
        const ColShapeTag tag = {2, 0, 1, 0, 0, nullptr};
        ASSERT_TRUE(colbody_add_mesh(&tag, &field, {0, 2, 0, 0, false}));  // the demo field
        // Player 3's robot: a sphere of radius 1 at (0, 1, -20), its part 0 placed there.
        ASSERT_TRUE(colbody_create(&robot, 0, 1, -20, 1, 0, nullptr));
        colbody_set_owner(&robot, obj_handle_make(OBJ_KIND_PLAYER, 3));
        colbody_set_transform(nullptr, &robot, nullptr, nullptr);
        robots = std::make_unique<TestRobots>(players);
        Mat4 part;
        mat_identity(part);
        mat_translate(part, 0, 1, -20);
        robots->all_bones(3, part);
    }
    void TearDown() override {
        close_all_tasks();
        robots.reset();
        colbody_destroy(&robot);
        colbody_destroy(&field);
        colworld_attach(nullptr);
        fldcol_shutdown();
        root.close();
        ItemFixture::TearDown();
    }

    ItemWork* fly(uint32_t key, int frames, int until_state) {
        for (int i = 0; i < frames; ++i) {
            ItemWork* it = item_get(key);
            if (!it || it->state == until_state) return it;
            frame();
        }
        return item_get(key);
    }
};

TEST_F(ItemStage, AThrownMineLandsOnTheGroundAndReportsItsDeploy) {
    // The listener stands near the throw, so the deploy cue is heard.
    static GeomCamera camera;
    camera = GeomCamera{};
    camera.inverse_view.m[3] = -50, camera.inverse_view.m[7] = 5, camera.inverse_view.m[11] = 60;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = camera; };
    // An anti-tank mine thrown forward and up from 5 units above the ground.
    const uint32_t key = item_place(request(0, 1, {-50, 5, 60}, {0, 0.5f, 0.866f}, 12));
    ASSERT_NE(key, ITEM_KEY_NONE);
    ItemWork* it = fly(key, 600, 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
    EXPECT_NEAR(it->pos.y, 0.0f, 0.05f);
    EXPECT_EQ(it->slide, -1.0f);
    EXPECT_EQ(it->attach, ITEM_KEY_NONE);  // the static field is not an object to stick to
    auto ups = links->of<NetForm_UpdateItem2>();
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0]->stat, 1);
    EXPECT_TRUE(ups[0]->hdr_flag & kNetFlagReliable);  // forced
    EXPECT_EQ(cue_count(65845), 1);             // the kind's deploy cue
}

TEST_F(ItemStage, AMineSticksToARobotPartAndComesLooseWhenThePartGoes) {
    // A directional mine (lands on its first hit) thrown at player 3's robot.
    const uint32_t key = item_place(request(0, 57, {0, 1, -10}, {0, 0, -1}, 600));
    ItemWork* it = fly(key, 60, 1);
    ASSERT_NE(it, nullptr);
    ASSERT_EQ(it->state, 1);
    EXPECT_EQ(it->attach, obj_handle_make(OBJ_KIND_PLAYER, 3));
    EXPECT_NEAR(it->attach_pos.z, 1.0f, 0.05f);  // the sphere's near side, in the part's space
    // The robot moves: the item follows its part.
    Mat4 moved;
    mat_identity(moved);
    mat_translate(moved, 5, 1, -20);
    robots->all_bones(3, moved);
    frame();
    EXPECT_NEAR(item_get(key)->pos.x, 5.0f, 1e-3f);
    // The part is gone: the item frees itself.
    robots->remove(3);
    frame();
    ASSERT_NE(item_get(key), nullptr);
    EXPECT_EQ(item_get(key)->attach, ITEM_KEY_NONE);
}

TEST_F(ItemStage, ReleasingAStuckItemDropsItAndReportsForTheCause) {
    const uint32_t key = item_place(request(0, 57, {0, 1, -10}, {0, 0, -1}, 600));
    ASSERT_EQ(fly(key, 60, 1)->attach, obj_handle_make(OBJ_KIND_PLAYER, 3));
    const size_t before = links->of<NetForm_UpdateItem2>().size();
    // Released by an item of player 0's that no longer exists: its key still names the cause.
    item_detach(*item_get(key), item_key_make(0, 4, 1234));
    EXPECT_EQ(item_get(key)->state, 5);
    EXPECT_EQ(links->of<NetForm_UpdateItem2>().size(), before + 1);
    // A cause of player 3 (not simulated here): no report.
    item_get(key)->attach = obj_handle_make(OBJ_KIND_PLAYER, 3);
    item_detach(*item_get(key), item_key_make(3, 4, 1235));
    EXPECT_EQ(links->of<NetForm_UpdateItem2>().size(), before + 1);
    // It falls back to the ground and deploys again.
    ItemWork* it = fly(key, 600, 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
}

// An object that is destroyed, revived or breaks lets go of the items stuck to it (the
// stage objects ask this by their owner key): those items fall and land again; an item
// stuck to something else stays.
TEST_F(ItemStage, ItemsStuckToAnObjectComeLooseWhenItLetsThemGo) {
    const uint32_t robot_handle = obj_handle_make(OBJ_KIND_PLAYER, 3);
    const uint32_t key = item_place(request(0, 57, {0, 1, -10}, {0, 0, -1}, 600));
    ASSERT_EQ(fly(key, 60, 1)->attach, robot_handle);
    EXPECT_EQ(item_detach_all(obj_handle_make(OBJ_KIND_PLAYER, 4)), 0);
    EXPECT_EQ(item_get(key)->attach, robot_handle);
    EXPECT_EQ(item_get(key)->state, 1);
    EXPECT_EQ(item_detach_all(robot_handle), 1);
    EXPECT_EQ(item_get(key)->attach, ITEM_KEY_NONE);
    EXPECT_EQ(item_get(key)->state, 5);
    robots->remove(3);  // the object is gone: the item does not stick again
    colbody_destroy(&robot);
    ItemWork* it = fly(key, 600, 1);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->state, 1);
    EXPECT_EQ(it->attach, ITEM_KEY_NONE);  // landed on the ground
}

TEST_F(ItemStage, ABounceKeepsItsSpeedWithinLimits) {
    // Straight into the demo box's west wall at x = 10: a wall is too steep to rest on.
    const uint32_t key = item_place(request(3, 1, {0, 4, 15}, {1, 0, 0}, 1200));
    ItemWork* it = item_get(key);
    for (int i = 0; i < 30 && !(it->flags & IF_HIT); ++i) frame();
    ASSERT_TRUE(it->flags & IF_HIT);
    EXPECT_LE(it->speed, 0.1f + 1e-6f);
    EXPECT_GE(it->speed, 0.02f - 1e-6f);
    EXPECT_LT(it->vel.x, 0.0f);  // turned back off the wall
    EXPECT_LT(it->pos.x, 10.0f);
}

// The wide item (arms 607) flies as a sphere: after it strikes the ground at a slant its
// sphere no longer reaches into the floor.
TEST_F(ItemStage, TheWideItemIsPushedClearOfTheGroundItStrikes) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->arms_id == 607 && d->shape.count > 0) def = i;
    ASSERT_GE(def, 0);
    const float r = item_def_get(def)->shape.spheres[0][3];
    const uint32_t key = item_place(request(3, def, {0, 4, 15}, {0.6f, -0.8f, 0.0f}, 1200));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    for (int i = 0; i < 60 && !(it->flags & IF_HIT); ++i) frame();
    ASSERT_TRUE(it->flags & IF_HIT);
    EXPECT_GE(it->pos.y, r - 1e-3f);
    EXPECT_TRUE(std::isfinite(it->pos.x) && std::isfinite(it->pos.y) && std::isfinite(it->pos.z));
}

// Every sentry (floating 17, remote 22, aero repair 27, flying 29), set down on the demo
// stage without a gun node, ends within its life time (or its flight) with finite values.
TEST_F(ItemStage, EverySentryEndsWithinItsLife) {
    std::vector<int> defs;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i)
        if (const ItemDef* d = item_def_get(i); d && (d->kind == 17 || d->kind == 22 || d->kind == 27 || d->kind == 29))
            defs.push_back(i);
    ASSERT_FALSE(defs.empty());
    for (int def : defs) {
        const uint32_t key = item_place(request(0, def, {0, 4, 15}, {0, 0, 1}, 0));
        ASSERT_NE(key, ITEM_KEY_NONE) << def;
        ItemWork* it = item_get(key);
        it->state = 2;
        frame(2);
        it = item_get(key);
        ASSERT_NE(it, nullptr) << def << " kind " << item_def_get(def)->kind;
        EXPECT_EQ(it->phase, 1) << def;
        ASSERT_GT(it->life_frames, 0) << def;
        const int limit = std::max(it->life_frames, 1210) + 10;
        int n = 0;
        while (item_get(key) && n < limit) {
            frame();
            ++n;
            if (const ItemWork* x = item_get(key)) {
                ASSERT_TRUE(std::isfinite(x->pos.x) && std::isfinite(x->pos.y) && std::isfinite(x->pos.z) &&
                            std::isfinite(x->rot.y) && std::isfinite(x->float_angles.y))
                    << def;
            }
        }
        EXPECT_EQ(item_get(key), nullptr) << "definition " << def << " kind " << item_def_get(def)->kind << " still there after " << n;
    }
}

// A flying sentry with no speed or range parameters flies 5 units a second and ends after
// 100 units; one that meets a wall ends short of it.
TEST_F(ItemStage, AFlyingSentryEndsAtItsRangeOrAWall) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 29) def = i;
    ASSERT_GE(def, 0);
    const float* p = nullptr;
    {
        const uint32_t key = item_place(request(0, def, {0, 4, 15}, {-1, 0, 0}, 0));
        ItemWork* it = item_get(key);
        ASSERT_NE(it, nullptr);
        p = item_arms_params(*it);
        it->state = 2;
        frame(2);
        const Vec3 start = item_get(key)->pos;
        frame(60);
        it = item_get(key);
        ASSERT_NE(it, nullptr);
        const float speed = p && std::fabs(p[7]) >= 0.00001f ? p[7] : 5.0f;
        EXPECT_NEAR(std::fabs(it->pos.x - start.x), speed, 0.2f);
        item_remove(key);
        frame();
    }
    // Toward the demo box's west wall at x = 10.
    const uint32_t key = item_place(request(2, def, {0, 4, 15}, {1, 0, 0}, 0));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    it->state = 2;
    float last_x = 0;
    for (int i = 0; i < 2000 && item_get(key); ++i) {
        last_x = item_get(key)->pos.x;
        frame();
    }
    EXPECT_EQ(item_get(key), nullptr);
    EXPECT_LT(last_x, 10.0f);
}

// On a peer a remote sentry reaches a received aim in 12 frames, linearly; an aim that is
// not finite is dropped.
TEST_F(ItemStage, ARemoteSentryEasesToAReceivedAim) {
    int def = -1;
    for (int i = 0; i < ITEM_DEF_COUNT && def < 0; ++i)
        if (const ItemDef* d = item_def_get(i); d && d->kind == 22) def = i;
    ASSERT_GE(def, 0);
    const uint32_t key = item_place(request(3, def, {0, 4, 15}, {0, 0, 1}, 0));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    it->state = 2;
    frame(2);
    it = item_get(key);
    ASSERT_NE(it, nullptr);
    const Vec3 from = it->float_angles;
    ASSERT_TRUE(item_remote_sentry_receive_aim(*it, {0.3f, from.y + 0.6f, 0}));
    EXPECT_FALSE(item_remote_sentry_receive_aim(*it, {NAN, 0, 0}));
    frame(6);
    EXPECT_NEAR(it->float_angles.x, 0.15f, 1e-4f);
    EXPECT_NEAR(it->float_angles.y, from.y + 0.3f, 1e-4f);
    frame(6);
    EXPECT_NEAR(it->float_angles.x, 0.3f, 1e-5f);
    EXPECT_NEAR(it->float_angles.y, from.y + 0.6f, 1e-5f);
    EXPECT_EQ(it->net_smooth, 0);
}

// Triggered jumping, directional and impact mines and the time bomb run their sequence to
// the end: the jumping mine leaps and bursts, the others after their fuse (the time bomb's
// countdown, blast and fade); nothing is left.
TEST_F(ItemStage, TriggeredMinesEndTheirSequence) {
    std::vector<int> defs;
    for (int i = 0; i < ITEM_DEF_COUNT; ++i)
        if (const ItemDef* d = item_def_get(i);
            d && (d->kind == 3 || d->kind == 8 || d->kind == 11 || d->kind == 12 || d->kind == 18 || d->kind == 24 || d->kind == 28 || d->kind == 30 ||
                  d->kind == 31))
            defs.push_back(i);
    ASSERT_FALSE(defs.empty());
    for (int def : defs) {
        const uint32_t key = item_place(request(0, def, {0, 4, 15}, {0, 0, 1}, 0));
        ASSERT_NE(key, ITEM_KEY_NONE) << def;
        ItemWork* it = item_get(key);
        it->state = 2;  // triggered
        const float* p = item_arms_params(*it);
        const int kind = it->kind;
        auto secs = [&](int n) { return p ? std::fmin(std::fmax(p[n], 0.0f), 600.0f) : 0.0f; };
        // The gravity mine lasts its life (a minute when its parameters give none).
        const float fuse = kind == 30 ? secs(1) + secs(4) + 1.5f
                           : kind == 8  ? (it->life_frames > 0 ? float(it->life_frames) / 60.0f : 60.0f) + 0.1f
                           : kind == 24 ? secs(1)
                           : kind == 11 ? secs(2)
                           : kind == 12 ? 120.1f
                           : kind == 31 ? (p && std::fabs(p[2]) >= 0.00001f ? secs(2) : 7.0f)
                                        : secs(kind == 3 ? 4 : 3);
        const int limit = int(fuse * 60.0f) + 10;
        int n = 0;
        while (item_get(key) && n < limit) {
            frame();
            ++n;
            if (const ItemWork* x = item_get(key)) {
                ASSERT_TRUE(std::isfinite(x->pos.x) && std::isfinite(x->pos.y) && std::isfinite(x->vel.y)) << def;
            }
        }
        EXPECT_EQ(item_get(key), nullptr) << "definition " << def << " kind " << kind << " still there after " << n;
    }
}

TEST_F(ItemStage, AStickyGrenadesFlyBySoundPlaysOncePerPass) {
    static GeomCamera camera;
    camera = GeomCamera{};
    camera.inverse_view.m[3] = 20, camera.inverse_view.m[7] = 3, camera.inverse_view.m[11] = 0;
    ScopedImports<BaseImports> base(base_imports());
    base->camera = [](GeomCamera* out) { *out = camera; };
    // Player 3's grenade flies past the camera; this cabinet's own grenade never sounds.
    ASSERT_NE(item_place(request(3, 26, {0, 3, 0}, {1, 0, 0}, 600)), ITEM_KEY_NONE);
    ASSERT_NE(item_place(request(0, 26, {0, 3, 5}, {1, 0, 0}, 600)), ITEM_KEY_NONE);
    frame(10);
    EXPECT_EQ(cue_count(65920), 1);  // player 3's, once
}


// A robot touches an item through its collision spheres: not before the arm delay, once per
// player, and never a player without a body.
TEST_F(ItemStage, ARobotTouchesAnItemByItsBodySpheres) {
    const uint32_t key = item_place(request(0, 1, {0, 1, -20}, {0, 0, 1}, 0));
    ItemRefPair ref;
    ASSERT_TRUE(item_find(key, &ref));
    ItemWork& it = *ref.record;
    it.age = 0;
    EXPECT_EQ(item_robot_touch(ref, 3), it.def->arm_delay <= 0);
    it.age = 1e6f;
    EXPECT_TRUE(item_robot_touch(ref, 3));
    EXPECT_FALSE(item_robot_touch(ref, 5));   // no body in the world
    EXPECT_FALSE(item_robot_touch(ref, 24));  // not a player
    it.touched_mask |= 1u << 3;
    EXPECT_FALSE(item_robot_touch(ref, 3));
    it.touched_mask = 0;
    it.pos = {0, 1, 0};  // far from the robot
    EXPECT_FALSE(item_robot_touch(ref, 3));
    ItemAttachInfo info;
    EXPECT_FALSE(item_get_attach_info(key, info));  // not stuck
    EXPECT_EQ(info.handle, ITEM_KEY_NONE);
}


// A robot walking into field items reports those it sets off or takes: the ammunition pack
// (anyone's), the other side's anti-tank and bind mines, each once; its own side's mine, items
// that do not act on contact, items not yet set or far away are left alone.
TEST_F(ItemStage, ARobotReportsTheItemsItWalksInto) {
    struct Case {
        int owner, def;
        Vec3 at;
        int32_t state;
        bool touched;
    };
    const Case cases[] = {
        {2, 0, {0, 1, -20}, 2, true},     // an ammunition pack of the other side
        {0, 1, {0.5f, 1, -20}, 1, true},  // the other side's anti-tank mine
        {0, 86, {0, 1, -20.5f}, 1, true}, // the other side's bind mine
        {1, 1, {0, 1, -20}, 1, false},    // its own side's mine
        {0, 4, {0, 1, -20}, 1, false},    // a remote explosive: set off by its owner
        {0, 1, {0, 1, -20}, 0, false},    // still in flight
        {0, 1, {0, 1, -12}, 1, false},    // out of reach
    };
    ASSERT_EQ(item_def_get(86)->kind, 24);
    std::vector<uint32_t> keys;
    for (const Case& c : cases) {
        const uint32_t key = item_place(request(c.owner, c.def, c.at, {0, 1, 0}));
        ASSERT_NE(key, ITEM_KEY_NONE);
        ItemWork* it = item_get(key);
        it->state = c.state;
        it->age = 1e6f;
        it->pos = c.at;
        keys.push_back(key);
    }
    links->sent.clear();
    EXPECT_EQ(item_robot_contacts(3, {0, 0, -20}), 3);
    ASSERT_EQ(links->of<NetForm_TouchItem>().size(), 3u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        auto t = std::find_if(links->sent.begin(), links->sent.end(), [&](const auto& s) {
            auto* f = dynamic_cast<const NetForm_TouchItem*>(s.form.get());
            return f && f->id == keys[i];
        });
        EXPECT_EQ(t != links->sent.end(), cases[i].touched);
        if (t == links->sent.end()) continue;
        const auto& f = static_cast<const NetForm_TouchItem&>(*t->form);
        EXPECT_EQ(t->player, 3);  // sent as the robot's
        EXPECT_EQ(f.target, 3);
        EXPECT_EQ(f.mode, 0);
    }
    // Once touched, the robot standing there reports them no more.
    EXPECT_EQ(item_robot_contacts(3, {0, 0, -20}), 0);
    EXPECT_EQ(item_robot_contacts(24, {0, 0, -20}), 0);  // not a player
}

// A robot part's gun unit searches from its gun's matrix (forward -z): the nearest enemy in
// its cone and within the search's 10 units, never its own player nor a friend; the repair
// guns' mode the damaged friends.
TEST_F(ItemStage, AGunUnitSearchesFromItsGunsMatrix) {
    auto put = [&](int p, Vec3 at) {
        Mat4 m;
        mat_identity(m);
        mat_translate(m, at.x, at.y, at.z);
        robots->all_bones(p, m);
        players.records[size_t(p)].flags2 |= pflag2::IN_HITS;
    };
    Mat4 gun;  // at (0, 1, 0), its forward -z
    mat_identity(gun);
    mat_translate(gun, 0, 1, 0);
    const float half = 1.0471976f, vertical = 0.5f;
    Vec3 at{};
    put(3, {0, 1, -8});  // an enemy ahead, in reach
    ASSERT_TRUE(item_gun_unit_target(0, gun, half, vertical, 9, 0x10, &at));
    EXPECT_NEAR(at.z, -8.0f, 1e-4f);
    put(3, {0, 1, 8});  // behind the gun
    EXPECT_FALSE(item_gun_unit_target(0, gun, half, vertical, 9, 0x10, &at));
    put(3, {0, 1, -12});  // past the search's 10 units
    EXPECT_FALSE(item_gun_unit_target(0, gun, half, vertical, 9, 0x10, &at));
    put(2, {0, 1, -6});  // a friend ahead: no target for the automatic arms
    EXPECT_FALSE(item_gun_unit_target(0, gun, half, vertical, 9, 0x10, &at));
    put(0, {0, 1, -3});  // the gun's own player
    EXPECT_FALSE(item_gun_unit_target(0, gun, half, vertical, 9, 0x10, &at));
    // The repair gun takes the damaged friend.
    for (PlayerWork& r : players.records) r.state = 5;
    players.records[2].life = 50;
    players.records[2].life_max = 100;
    ASSERT_TRUE(item_gun_unit_target(0, gun, half, vertical, 7, 0x100, &at));
    EXPECT_NEAR(at.z, -6.0f, 1e-4f);
    for (PlayerWork& r : players.records) r.state = 0;
    EXPECT_FALSE(item_gun_unit_target(0, gun, std::nanf(""), vertical, 9, 0x10, &at));
}

// The target search by table: classes, teams, the cone, a player hidden by the demo stage's
// box going on the skip list (and staying off it once the list is full), the repair modes,
// and a held target re-checked without line tests but dropped once it is no longer valid.
TEST_F(ItemStage, TargetSearchByTable) {
    auto put = [&](int p, Vec3 at) {
        Mat4 m;
        mat_identity(m);
        mat_translate(m, at.x, at.y, at.z);
        robots->all_bones(p, m);
        players.records[size_t(p)].flags2 |= pflag2::IN_HITS;
    };
    put(3, {0, 1, -20});   // team 1
    put(5, {15, 1, 24});   // team 1, behind the box (x 10..20, z 10..20) seen from (15, 1, 0)
    put(2, {0, 1, -10});   // team 0
    players.records[2].life = 50;
    players.records[2].life_max = 100;
    players.records[4].life = players.records[4].life_max = 100;
    put(4, {0, 1, -5});    // team 0, at full life
    uint32_t skip[ITEM_SKIP_MAX] = {};
    int32_t skip_n = 0;
    const float cone[2] = {20.0f * 3.14159265f / 180.0f, 45.0f * 3.14159265f / 180.0f};
    struct Row {
        const char* what;
        Vec3 eye;
        uint32_t classes;
        int filter;
        bool use_cone;
        int skip_before;  // entries already in the list (ids 100..)
        uint32_t want;
        int skip_after;
    } rows[] = {
        {"nearest enemy player", {0, 1, 0}, ITC_PLAYERS, 2, false, 0, 3, 0},
        {"machines only: none", {0, 1, 0}, ITC_MACHINES, 2, false, 0, ITEM_KEY_NONE, 0},
        {"hidden player skipped", {15, 1, 0}, ITC_PLAYERS, 2, false, 0, 3, 1},
        {"full list: not added", {15, 1, 0}, ITC_PLAYERS, 2, false, 10, 3, 10},
        {"in the cone", {0, 1, 0}, ITC_PLAYERS, 1, true, 0, 3, 0},
        {"out of range", {0, 1, 80}, ITC_PLAYERS, 2, false, 0, ITEM_KEY_NONE, 0},
    };
    for (const Row& r : rows) {
        skip_n = r.skip_before;
        for (int i = 0; i < skip_n; ++i) skip[i] = 100u + uint32_t(i);
        ItemTargetQuery q;
        q.owner = 0;
        q.item_pos = q.eye = r.eye;
        q.base_dir = {0, 0, -1};
        q.cone = r.use_cone ? cone : nullptr;
        q.skip_list = skip;
        q.skip_count = &skip_n;
        q.range = 50;
        q.classes = r.classes;
        q.filter = r.filter;
        uint32_t got = 0;
        Vec3 aim{};
        item_target_scan(&got, q, &aim);
        EXPECT_EQ(got, r.want) << r.what;
        EXPECT_EQ(skip_n, r.skip_after) << r.what;
        if (got == 3) {
            EXPECT_NEAR(aim.x, 0.4f, 1e-5f) << r.what;  // 0.4 along the part's x axis
        }
    }
    // Repair mode: the damaged friend, never an enemy nor a friend at full life.
    for (PlayerWork& r : players.records) r.state = 5;  // every robot in the battle
    {
        ItemTargetQuery q;
        q.owner = 0;
        q.item_pos = q.eye = {0, 1, 0};
        q.range = 50;
        q.classes = ITC_PLAYERS;
        q.filter = 4;
        uint32_t got = 0;
        item_target_scan(&got, q, nullptr);
        EXPECT_EQ(got, 2u);
        players.records[2].life = 100;
        item_target_scan(&got, q, nullptr);
        EXPECT_EQ(got, ITEM_KEY_NONE);
    }
    for (PlayerWork& r : players.records) r.state = 0;
    // 30 degrees above the cone's axis: rejected however near.
    put(3, {0, 1 + 20 * std::tan(30.0f * 3.14159265f / 180.0f), -20});
    ItemTargetQuery q;
    q.owner = 0;
    q.item_pos = q.eye = {0, 1, 0};
    q.base_dir = {0, 0, -1};
    q.cone = cone;
    q.range = 50;
    q.classes = ITC_PLAYERS;
    q.filter = 1;
    uint32_t got = 0;
    item_target_scan(&got, q, nullptr);
    EXPECT_EQ(got, ITEM_KEY_NONE);
    // A held target: re-checked without a line test; dropped when it stops being valid.
    q.cone = nullptr;
    q.filter = 2;
    q.rescan = 0;
    q.eye = {15, 1, 0};
    q.current = 5;
    item_target_scan(&got, q, nullptr);
    EXPECT_EQ(got, 5u);
    players.records[5].flags2 &= ~pflag2::IN_HITS;
    item_target_scan(&got, q, nullptr);
    EXPECT_EQ(got, ITEM_KEY_NONE);
    q.current = 0x70000001u;  // an unknown kind
    item_target_scan(&got, q, nullptr);
    EXPECT_EQ(got, ITEM_KEY_NONE);
}

// The per-frame search holds a target for 20 frames, then scans again and may take a nearer
// one; without any target for 20 frames the skip list is emptied.
TEST_F(ItemStage, AHeldTargetIsRescannedEveryTwentyFrames) {
    const uint32_t key = item_place(request(0, 1, {0, 1, 0}, {0, 0, 1}, 0));
    ItemWork* it = item_get(key);
    ASSERT_NE(it, nullptr);
    it->radius = 50;
    auto put = [&](int p, Vec3 at) {
        Mat4 m;
        mat_identity(m);
        mat_translate(m, at.x, at.y, at.z);
        robots->all_bones(p, m);
        players.records[size_t(p)].flags2 |= pflag2::IN_HITS;
    };
    put(3, {0, 1, -20});
    uint32_t got = 0;
    item_find_target(*it, {0, 1, 0}, &got, nullptr, nullptr, ITC_PLAYERS, 2);
    ASSERT_EQ(got, 3u);
    it->aim_target = got;
    EXPECT_EQ(it->timer, 20.0f);
    put(5, {0, 1, -8});  // nearer, appears while 3 is held
    for (int i = 0; i < 20; ++i) {
        item_find_target(*it, {0, 1, 0}, &got, nullptr, nullptr, ITC_PLAYERS, 2);
        ASSERT_EQ(got, 3u) << "frame " << i;
        it->aim_target = got;
    }
    item_find_target(*it, {0, 1, 0}, &got, nullptr, nullptr, ITC_PLAYERS, 2);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(it->timer, 20.0f);
    // Nothing to find: the skip list goes after 20 frames.
    it->aim_target = ITEM_KEY_NONE;
    players.records[3].flags2 &= ~pflag2::IN_HITS;
    players.records[5].flags2 &= ~pflag2::IN_HITS;
    it->skip_list[0] = 9;
    it->skip_count = 1;
    for (int i = 0; i < 25 && it->skip_count; ++i) item_find_target(*it, {0, 1, 0}, &got, nullptr, nullptr, ITC_PLAYERS, 2);
    EXPECT_EQ(it->skip_count, 0);
    EXPECT_EQ(got, ITEM_KEY_NONE);
}

}  // namespace
