// Fuzz target: the stage-object set built from a stage layout file. The input is a
// layout.bin image; every accepted file builds the set of a few stages (task 12 with its
// scene events), steps it and releases it.
#include <cstdint>

#include "core/gameflow.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "stage/scene.h"
#include "stgobj/stgobj.h"
#include "ui2d/layout_file.h"

namespace {
ColWorld g_world;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        mtx_init();
        task_system_init();
        oso_pool_init();
        colworld_attach(&g_world);
        return true;
    }();
    (void)once;
    if (!layout_file_set(data, size)) return 0;
    for (int stage : {0, 1, int(size % 237)}) {
        game_flow().stage_id = stage;
        if (!stgobj_task_create()) break;
        for (int f = 0; f < 2; ++f) {
            stgobj_update(stgobj_work());
            stgobj_floor_step(nullptr);
        }
        close_all_tasks();
    }
    layout_file_free();
    return 0;
}
