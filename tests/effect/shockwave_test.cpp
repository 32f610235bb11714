// Shock waves: growth and removal, strength, the hit test's filters and shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_players.h"
#include "base/objhandle.h"
#include "base/task.h"
#include "effect/shockwave.h"
#include "model/colworld.h"

namespace {
// Fixture with a running shock wave task. The task must be open before a wave can be spawned:
// NoTaskNoWave starts only the task system and gets null back. TearDown closes the tasks, so each
// test begins with its own set.
class Shockwave : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        shockwave_task_open();
        shockwave_init();
    }
    void TearDown() override {
        close_all_tasks();
    }
    int32_t attack[10] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // owner: player 3
    const float origin[3] = {0, 0, 0};
};

// The radius gains a tenth of its final size per tick: 1 after the first update, 10 after the
// tenth. Reaching full size and being marked full are separate steps: the eleventh update sets
// SKWV_FULL and the twelfth removes the wave, so w is not read after that.
TEST_F(Shockwave, GrowsInTenTicksThenIsRemovedTwoUpdatesLater) {
    ShockWave* w = shockwave_spawn(origin, attack, 10.f, 5, 2, 1.f, 0.f);
    ASSERT_NE(w, nullptr);
    // Spawn puts its fifth argument into slot 6 of the wave's attack data; the array passed in
    // holds 0 there.
    EXPECT_EQ(w->attack[6], 2);
    shockwave_update(1.f);
    EXPECT_FLOAT_EQ(w->radius, 1.f);
    for (int i = 0; i < 9; ++i) shockwave_update(1.f);
    EXPECT_FLOAT_EQ(w->radius, 10.f);
    EXPECT_FALSE(w->flags & SKWV_FULL);
    shockwave_update(1.f);
    EXPECT_TRUE(w->flags & SKWV_FULL);
    EXPECT_FLOAT_EQ(w->radius, 10.f);
    EXPECT_EQ(shockwave_count(), 1);
    shockwave_update(1.f);
    EXPECT_EQ(shockwave_count(), 0);
    EXPECT_EQ(shockwave_spawn(origin, attack, 0.f, 5, 2, 1.f, 0.f), nullptr);  // radius exactly 0
}

TEST_F(Shockwave, StrengthFallsWithDistanceAndCapsulesByTheirKind) {
    ShockWave* s = shockwave_spawn(origin, attack, 10.f, 5, 0, 4.f, 0.f);
    const float offset[3] = {10, 0, 0};
    ShockWave* fall = shockwave_spawn_capsule(1, offset, origin, attack, 2.f, 0, true, false, 0.f);
    ShockWave* flat = shockwave_spawn_capsule(1, offset, origin, attack, 2.f, 0, false, false, 0.f);
    struct Case {
        const char* name;
        const ShockWave* w;
        float p[3];
        float strength;
    } cases[] = {
        {"centre", s, {0, 0, 0}, 4.f},      {"half radius", s, {0, 5, 0}, 2.f},
        {"beyond", s, {0, 15, 0}, -2.f},    {"capsule axis", fall, {7, 1, 0}, 0.5f},
        {"capsule in", flat, {7, 1.5f, 0}, 1.f}, {"capsule past its end", flat, {11, 0, 0}, 0.f},
        {"capsule too far", flat, {5, 3, 0}, 0.f},
    };
    for (const Case& c : cases) EXPECT_NEAR(shockwave_strength_at(c.p, c.w), c.strength, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(shockwave_strength_at(origin, nullptr), 0.f);
}

TEST_F(Shockwave, HitTestFiltersOwnersListedTargetsAndCones) {
    ShockWave* w = shockwave_spawn(origin, attack, 10.f, 5, 0, 1.f, 0.f);
    for (int i = 0; i < 5; ++i) shockwave_update(1.f);  // radius 5
    // The fourth number is the target's radius. At wave radius 5 the near target's closest point
    // is 6 - 1.5 = 4.5, a hit; the far one's is 9 - 1 = 8, a miss.
    const float near[4] = {6, 0, 0, 1.5f}, far[4] = {9, 0, 0, 1.f};
    const uint32_t target = 0x20000001u;  // a handle kind that needs no line test
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, target, 0, nullptr, nullptr), w);
    EXPECT_EQ(shockwave_hit_objects(far, nullptr, target, 0, nullptr, nullptr), nullptr);
    // The fourth argument is a bit mask of owners to ignore: bit 3 matches the 3 in attack[0].
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, target, 1u << 3, nullptr, nullptr), nullptr);  // owner masked
    EXPECT_TRUE(shockwave_list_push(w, target));
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, target, 0, nullptr, nullptr), nullptr);
    // With no target sphere there is no distance to fail, so an unlisted handle is hit.
    EXPECT_EQ(shockwave_hit_objects(nullptr, nullptr, 0x40000002u, 0, nullptr, nullptr), w);
    // With target already listed this makes 21 different handles. The count must end at SKWV_HITS,
    // and every push still reports true.
    for (uint32_t h = 0; h < 20; ++h) EXPECT_TRUE(shockwave_list_push(w, 0x50000000u + h));
    EXPECT_EQ(w->hit_count, SKWV_HITS);
    EXPECT_FALSE(shockwave_list_push(nullptr, 1));

    // A cone facing away ends the search even though a later wave would reach the target.
    const float away[3] = {-1, 0, 0};
    ShockWave* cone = shockwave_spawn_cone(1, away, origin, 0.5f, attack, 10.f, 0, 0.f);
    ASSERT_NE(cone, nullptr);
    for (int i = 0; i < 5; ++i) shockwave_update(1.f);
    int32_t other[10] = {-10};  // enemy -10 never hits
    ShockWave* later = shockwave_spawn(origin, attack, 10.f, 1, 0, 1.f, 0.f);
    for (int i = 0; i < 5; ++i) shockwave_update(1.f);
    const float target3[4] = {3, 0, 0, 1.f};
    w->flags |= SKWV_DEAD;  // out of the way
    EXPECT_EQ(shockwave_hit_objects(target3, nullptr, 0x40000003u, 0, nullptr, nullptr), nullptr);
    cone->flags |= SKWV_DEAD;
    EXPECT_EQ(shockwave_hit_objects(target3, nullptr, 0x40000003u, 0, nullptr, nullptr), later);
    ShockWave* enemy = shockwave_spawn(origin, other, 10.f, 1, 0, 1.f, 0.f);
    later->flags |= SKWV_DEAD;
    // The waves flagged dead are gone after these updates, leaving only enemy. At radius 5 it
    // covers target3, whose closest point is 3 - 1 = 2, so the null result below comes from its
    // owner, -10, and not from its reach.
    for (int i = 0; i < 5; ++i) shockwave_update(1.f);
    ASSERT_NE(enemy, nullptr);
    ASSERT_EQ(shockwave_count(), 1);
    EXPECT_EQ(shockwave_hit_objects(target3, nullptr, 0x40000003u, 0, nullptr, nullptr), nullptr);
}

// The target is within reach throughout (4 - 1 = 3 against radius 5), so only the sight rule
// changes the answers. The two handles differ just in their high bits, which decide whether the
// line is tested at all.
TEST_F(Shockwave, LineOfSightBlocksPlayersButNotWhenTheWaveSkipsIt) {
    ColWorld world;
    colworld_attach(&world);
    ColBody* wall = nullptr;  // between the wave and the targets
    ASSERT_TRUE(colbody_create(&wall, 2, 0, 0, 1, 8u, nullptr));
    colbody_set_owner(&wall, 0x30000001u);
    colbody_set_transform(nullptr, &wall, nullptr, nullptr);
    ShockWave* w = shockwave_spawn(origin, attack, 10.f, 5, 0, 1.f, 0.f);
    for (int i = 0; i < 5; ++i) shockwave_update(1.f);
    const float near[4] = {4, 0, 0, 1.f};
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, 0x00000005u, 0, nullptr, nullptr), nullptr);  // a player
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, 0x20000005u, 0, nullptr, nullptr), w);        // no test
    w->flags |= SKWV_NO_SIGHT;
    EXPECT_EQ(shockwave_hit_objects(near, nullptr, 0x00000005u, 0, nullptr, nullptr), w);
    // The world is a local variable, so the body is destroyed and the world detached before it
    // goes out of scope.
    colbody_destroy(&wall);
    colworld_attach(nullptr);
}

// Uses plain TEST because the fixture would open the shock wave task. The radius of 5 is valid, so
// the missing task alone makes the spawn fail. The getters must also accept a null wave.
TEST(ShockwaveTask, NoTaskNoWave) {
    task_system_init();
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(shockwave_spawn(p, nullptr, 5.f, 1, 0, 1.f, 0.f), nullptr);
    EXPECT_FLOAT_EQ(shockwave_get_damage(nullptr), 0.f);
    EXPECT_FALSE(shockwave_get_position(nullptr, nullptr));
}

// The query word is 0x84 plus a team bit, 0x400000 shifted left by the team: team 1 gives 0x800084
// and team 0 gives 0x400084. Owner -10 has no team and leaves 0x84. The target's handle kind picks
// the filter flags and hit mask: kind 1 gets 64 and 2, the other targets here 8 and the full mask.
TEST_F(Shockwave, SightQueryTakesTheOwnersTeamAndTheTargetKind) {
    TestPlayers players;
    players.records[3].team = 1;
    players.records[4].team = 0;
    uint32_t full = 0x9FEu;
    for (uint32_t sub : {0x2000000u, 0x1800000u, 0x1000000u, 0x800000u}) full |= obj_handle_hit_mask(sub);
    struct Case {
        int owner;
        uint32_t target;
        uint32_t flags, mask, word;
    } cases[] = {
        {3, 0x00000005u, 8, full, 0x800084u},
        {4, 0x40000001u, 8, full, 0x400084u},
        {-10, 0x00000005u, 8, full, 0x84u},   // no team
        {3, 0x10000002u, 64, 2, 0x800084u},   // handle kind 1
    };
    for (const Case& c : cases) {
        ShockWave* w = shockwave_spawn(origin, attack, 10.f, 5, 2, 1.f, 0.f);
        ASSERT_NE(w, nullptr);
        // The owner is changed on the wave after spawning, since the query reads it from there and
        // the fixture's array names player 3.
        w->attack[0] = c.owner;
        const ShockwaveSightQuery q = shockwave_sight_query(*w, c.target);
        EXPECT_EQ(q.filter_flags, c.flags) << c.owner;
        EXPECT_EQ(q.hit_mask, c.mask) << c.owner;
        EXPECT_EQ(q.query_word, c.word) << c.owner;
        EXPECT_EQ(q.categories, 0x22020u);
        EXPECT_EQ(q.ignore, 0xFFFFFFFFu);
    }
}

TEST_F(Shockwave, LineOfSightIsBlockedByABodyOfTheStage) {
    ColWorld world;
    colworld_attach(&world);
    ColBody* wall = nullptr;
    ASSERT_TRUE(colbody_create(&wall, 5, 0, 0, 1, 8u, nullptr));  // flag 8: seen by the line query
    colbody_set_owner(&wall, 0x30000001u);  // a stage object: its kind is in the hit mask
    colbody_set_transform(nullptr, &wall, nullptr, nullptr);
    ShockWave* w = shockwave_spawn(origin, attack, 10.f, 5, 2, 1.f, 0.f);
    ASSERT_NE(w, nullptr);
    // The wall sits at x = 5, on the segment to behind and well away from the one to beside. The
    // end points are passed in, so the wave needs no updates first.
    const float behind[3] = {10, 0, 0}, beside[3] = {0, 10, 0};
    EXPECT_FALSE(shockwave_line_of_sight(*w, origin, behind, 0x00000005u, nullptr));
    EXPECT_TRUE(shockwave_line_of_sight(*w, origin, beside, 0x00000005u, nullptr));
    colbody_destroy(&wall);
    colworld_attach(nullptr);
    // Without a world nothing blocks.
    EXPECT_TRUE(shockwave_line_of_sight(*w, origin, behind, 0x00000005u, nullptr));
}
}  // namespace
