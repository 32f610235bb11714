// Aiming helpers: lobbing, leading, range cones and the distance sort.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy/ene_aim.h"

namespace {

TEST(EneAim, BallisticHeight) {
    // Straight below, steeper than 80 degrees: no lob.
    EXPECT_FLOAT_EQ(ene_ballistic_height_v(5.f, 0.0027240694f, {0, 0, 0.1f}, {0, 100, 0}), 0.f);
    // A lob across flat ground aims above the target, and higher for a longer shot.
    const float near = ene_ballistic_height_v(3.f, 0.0027240694f, {100, 0, 0}, {0, 0, 0});
    const float far = ene_ballistic_height_v(3.f, 0.0027240694f, {400, 0, 0}, {0, 0, 0});
    EXPECT_GT(near, 0.f);
    EXPECT_GT(far, near);
    // The chosen pitch brings the shot down close to the target.
    const float d = 400.f, pitch = std::atan(far / d), v = 3.f, g = 0.0027240694f;
    const float t = d / (v * std::cos(pitch));
    EXPECT_NEAR(v * std::sin(pitch) * t - 0.5f * g * t * t, 0.f, 12.f);
    // A zero speed never divides by zero.
    EXPECT_TRUE(std::isfinite(ene_ballistic_height_v(0.f, 0.0027240694f, {50, 0, 0}, {0, 0, 0})));
}

TEST(EneAim, LeadRangeAndSort) {
    Vec3 off{9, 9, 9};
    ene_lead_offset(-5, {100, 0, 0}, {1, 0, 0}, {0, 0, 0}, &off);   // no arms table: zero speed
    EXPECT_FLOAT_EQ(off.x, 0.f);
    EXPECT_FLOAT_EQ(off.y, 0.f);

    const Vec3 fwd{0, 0, -1};
    EXPECT_TRUE(ene_point_in_range(nullptr, {0, 0, 0}, {3, 4, 0}, 5.f, 0.f));
    EXPECT_FALSE(ene_point_in_range(nullptr, {0, 0, 0}, {3, 4, 0.1f}, 5.f, 0.f));
    EXPECT_TRUE(ene_point_in_range(&fwd, {0, 0, 0}, {1, 0, -5}, 10.f, 0.3f));
    EXPECT_FALSE(ene_point_in_range(&fwd, {0, 0, 0}, {5, 0, -1}, 10.f, 0.3f));
    EXPECT_FALSE(ene_target_in_range(nullptr, {0, 0, 0}, OBJ_HANDLE_NONE, 1e9f, 0.f));

    EneKeyDistance p[] = {{1, 5.f}, {2, 1.f}, {3, 5.f}, {4, 0.f}, {5, 1.f}};
    ene_sort_by_distance(5, p);
    const int keys[] = {4, 2, 5, 1, 3};   // equal distances keep their order
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i].key, keys[i]);
}

}  // namespace

namespace {

TEST(EneAim, HostileTargetsByKind) {
    // Kind 8 always; kinds 9 and above, and handles from 0x90000000 up, never.
    EXPECT_TRUE(ene_target_is_hostile(obj_handle_make(8, 5), 0));
    EXPECT_TRUE(ene_target_is_hostile(obj_handle_make(8, 5), 1));
    for (uint32_t kind : {9u, 10u, 11u, 12u, 15u})
        EXPECT_FALSE(ene_target_is_hostile(obj_handle_make(kind, 5), 0)) << kind;
    EXPECT_FALSE(ene_target_is_hostile(OBJ_HANDLE_NONE, 0));
    // No player services behind them: players, items and field objects are not there.
    EXPECT_FALSE(ene_target_is_hostile(3, 1));
    EXPECT_FALSE(ene_target_is_hostile(obj_handle_make(2, 1), 1));
    EXPECT_FALSE(ene_target_is_hostile(obj_handle_make(3, 1), 1));
}

TEST(EneAim, HandleReference) {
    const EneOwnerWords owner{7, 8, 9};
    EneHandleRef r;
    ene_make_handle_ref(0x10000004u, &owner, &r, 42, 3);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.has_owner, 1);
    EXPECT_EQ(r.value2, 3);
    EXPECT_EQ(uint32_t(r.handle), 0x10000004u);
    EXPECT_EQ(r.value, 42);
    EXPECT_EQ(r.owner0, 7);
    EXPECT_EQ(r.zero, 0);
    EXPECT_EQ(r.owner2, 9);
    // A zero handle: cleared apart from the owner's words.
    ene_make_handle_ref(0, &owner, &r, 42, 3);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.has_owner, 0);
    EXPECT_EQ(r.handle, 0);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.owner0, 7);
    EXPECT_EQ(r.owner2, 9);
    ene_make_handle_ref(0x10000004u, nullptr, &r, 1, 0);
    EXPECT_EQ(r.has_owner, 0);
    EXPECT_EQ(r.owner0, 0);
}

TEST(EneAim, SightCategoriesAreTheBaseAndTheMarkerTypes) {
    uint32_t mask = 0x9FAu;
    for (uint32_t sub : {0x800000u, 0x1000000u, 0x1800000u, 0x2000000u}) mask |= obj_handle_hit_mask(sub);
    EXPECT_EQ(mask, ENE_SIGHT_CATEGORIES);
    // No stage collision: nothing blocks; an unknown target is never seen.
    EXPECT_FALSE(ene_target_visible(EneTargetRef{}, OBJ_HANDLE_NONE, {0, 0, 0}));
}

}  // namespace
