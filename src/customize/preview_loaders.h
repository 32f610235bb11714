// The sub-monitor robot preview's three custom data loaders: `next` loads the set-up being
// changed to, `shown` holds the models of the robot on screen, `extra` is started with a
// full reload. The shown robot keeps its models until the next set is complete; the
// finished loader is handed over by move, so each model is released once. Main thread.
#pragma once
#include <cstdint>

#include "customize/custom_loader.h"

struct CstmPreviewLoaders {
    int32_t loader_state = 0;  // 0 start a load, 1 start a full load, 2 loading, 3 done
    uint8_t reload_pending = 0, reload_both = 0;
    CustomDataLoader next, shown, extra;
};

// One frame: steps `extra`, then the hand-over (a missing or unready emblem holds it).
void preview_loader_update(const CustomData* custom, CstmPreviewLoaders* p, bool emblem_ready);
// Releases all three (the preview's exit).
void preview_loaders_release(CstmPreviewLoaders* p);
