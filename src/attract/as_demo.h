// Our own demo scene files (romtool writes them; the tests play them).
#pragma once
#include "attract/as_file.h"

constexpr int AS_DEMO_FRAMES = 240;
// Scene 1 of the catalogue ("as_test.bin"): a camera flight over the demo stage.
AsScene autoscene_demo_flyover();
// Scene 2 ("as_test2.bin"): 90 frames, no items.
AsScene autoscene_demo_empty();
// The Aether battles' end scenes, lose (119, "as_l090a000.bin") and win (120,
// "as_w090a000.bin"): a short camera move past the pilot's robot, which the battle's end
// holds at its last frame with the pilots' names.
constexpr int AS_DEMO_END_FRAMES = 150;
AsScene autoscene_demo_battle_end(bool won);
