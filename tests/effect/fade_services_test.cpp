// The effect services seam (null defaults, the real one over a running manager).
#include <gtest/gtest.h>

#include "effect/effect_manager.h"
#include "effect/effect.h"

namespace {

// Without the manager every spawn gives 0, every write reaches nothing and matrices are the
// identity; with it, locators are made and stale references still reach nothing.
TEST(EffectCalls, NothingWithoutTheManagerThenTheManagersEffects) {
    EXPECT_FALSE(efc_available());
    EXPECT_EQ(efc_spawn_impact(EfcImpactArgs{}), 0);
    EXPECT_EQ(efc_spawn_damage(EfcDamageArgs{}), 0u);
    EXPECT_FALSE(efc_damage_write(5, EfcDamageInput{}));
    EXPECT_EQ(efc_object_matrix(12345, 300).m[3], 0.0f);
    EXPECT_EQ(efc_object_matrix(12345, 300).m[0], 1.0f);

    ASSERT_TRUE(effect_manager_start());
    EXPECT_TRUE(efc_available());
    auto cb = [](uint32_t first, uint32_t, float out[16]) {
        for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        out[3] = float(first);
        return true;
    };
    const int loc = locator_create(cb, 4, 0);
    EXPECT_GT(loc, 0);
    EffectRef stale = 0x00010005;  // no such effect
    EXPECT_EQ(efc_object_matrix(stale, 2).m[3], 0.0f);
    effect_manager_stop();
}

}  // namespace
