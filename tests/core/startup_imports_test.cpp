// Start-up fills every imports entry of the battle's boundaries with the real
// implementation of the layer above; none is left at the answer of a game without it.
// Start-up's wiring is the whole program's and is not undone (the system step alone makes
// every task pass read the input and clear what a test set), so it runs in a child process
// and the rest of this binary keeps its defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "arms/arms_imports.h"
#include "attract/autoscene.h"
#include "app/startup.h"
#include "core/core_imports.h"
#include "effect/effect_imports.h"
#include "gamenet/net_session.h"
#include "score/score_imports.h"
#include "screens/gameseq/sortie.h"

namespace {

// The entries that are not what start-up must leave, one line each on stderr; the count.
int wrong_entries() {
    const ScoreImports score_default = score_imports();
    startup_install();
    int wrong = 0;
    auto check = [&wrong](bool ok, const char* entry) {
        if (ok) return;
        std::fprintf(stderr, "not installed: %s\n", entry);
        ++wrong;
    };
    check(core_imports().cutscene_playing == &autoscene_is_playing, "core cutscene_playing");
    check(core_imports().cutscene_objects_visible == &autoscene_objects_visible, "core cutscene_objects_visible");
    check(core_imports().sortie_screen_open == &sortie_screen_is_open, "core sortie_screen_open");
    check(arms_imports().queue_form == &net_queue_form, "arms queue_form");  // its default is the real one
    check(effect_imports().actor_matrix == &autoscene_get_actor_matrix, "effect actor_matrix");
    // The customise table and the warning screen replace the defaults; the clock is the
    // machine's by default.
    check(score_imports().item_is_chip != score_default.item_is_chip, "score item_is_chip");
    check(score_imports().chip_cost != score_default.chip_cost, "score chip_cost");
    check(score_imports().item_owned != score_default.item_owned, "score item_owned");
    check(score_imports().item_set_owned != score_default.item_set_owned, "score item_set_owned");
    check(score_imports().misconduct_warning != score_default.misconduct_warning, "score misconduct_warning");
    check(score_imports().now_utc != nullptr, "score now_utc");
    return wrong;
}

TEST(StartUpImports, BattleBoundariesAreTheRealImplementations) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            const int wrong = wrong_entries();
            std::fflush(stderr);
            _exit(wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
