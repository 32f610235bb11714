// Start-up fills every imports entry of the battle's boundaries with the real
// implementation of the layer above; none is left at the answer of a game without it.
#include <gtest/gtest.h>

#include "arms/arms_imports.h"
#include "attract/autoscene.h"
#include "core/wiring.h"
#include "effect/effect_imports.h"
#include "gamenet/net_session.h"
#include "objective/objective_imports.h"
#include "score/score_imports.h"
#include "support/scoped_imports.h"

namespace {

TEST(StartUpImports, BattleBoundariesAreTheRealImplementations) {
    ScopedImports<ArmsImports> arms(arms_imports());
    ScopedImports<EffectImports> effect(effect_imports());
    ScopedImports<ObjectiveImports> objective(objective_imports());
    ScopedImports<ScoreImports> score(score_imports());
    const ScoreImports score_default = score_imports();
    wiring_install();

    EXPECT_EQ(arms_imports().cutscene_playing, &autoscene_is_playing);
    EXPECT_EQ(arms_imports().field_objects_visible, &autoscene_objects_visible);
    EXPECT_EQ(arms_imports().queue_form, &net_queue_form);  // its default is the real one
    EXPECT_EQ(effect_imports().cutscene_playing, &autoscene_is_playing);
    EXPECT_EQ(effect_imports().actor_matrix, &autoscene_get_actor_matrix);
    EXPECT_EQ(objective_imports().objects_visible, &autoscene_objects_visible);
    // The customise table and the warning screen replace the defaults; the clock is the
    // machine's by default.
    EXPECT_NE(score_imports().item_is_chip, score_default.item_is_chip);
    EXPECT_NE(score_imports().item_owned, score_default.item_owned);
    EXPECT_NE(score_imports().item_set_owned, score_default.item_set_owned);
    EXPECT_NE(score_imports().misconduct_warning, score_default.misconduct_warning);
    EXPECT_NE(score_imports().now_utc, nullptr);
}

}  // namespace
