// Our own demo scene files (romtool writes them; the tests play them).
#pragma once
#include "attract/as_file.h"

constexpr int AS_DEMO_FRAMES = 240;
// Scene 1 of the catalogue ("as_test.bin"): a camera flight over the demo stage.
AsScene autoscene_demo_flyover();
// Scene 2 ("as_test2.bin"): 90 frames, no items.
AsScene autoscene_demo_empty();
