// Start-up and teardown of the sprite system and the module's frame step.
#include "base/task.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/aet.h"
#include "ui2d/layout_file.h"
#include "ui2d/lifecycle.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"

#include <cstdint>

namespace {
bool g_programs_made = false;

// Each mask target once: lighting, depth test and culling off, blending on.
void prepare_mask_targets() {
    for (int id : {RT_COMP_SPRITE0, RT_COMP_SPRITE1}) {
        RenderTarget* t = rt_get(id);
        if (!t || !rt_push(t)) continue;
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        rt_pop();
    }
}
}  // namespace

void spr_init() {
    spr_banks_reset();
    spr_queue_clear();
    spr_banks_load_resident();
    aet_banks_reset();
    aet_load_bank(1);
    aet_load_bank(2);
    if (gle.GenProgramsARB) {
        prepare_mask_targets();
        spr_programs_create();
        g_programs_made = true;
    }
}

void spr_term() {
    if (g_programs_made) spr_programs_delete();
    g_programs_made = false;
    aet_release_common_banks();
    spr_queue_clear();
    spr_banks_free_resident();
}

void spr_db_init() { spr_init(); }
void spr_db_free() { spr_term(); }
void spr_frame_step() {
    spr_queue_reset();  // the banks' background reading runs at the frame swap
}

bool layout_load() { return layout_file_load(); }
void layout_free() { layout_file_free(); }

namespace {
// The shared 2D-layout state: the work of the layout state task when it is opened without a block.
struct LayoutSharedState {
    uint32_t words[4];
};
LayoutSharedState g_layout_shared_state{};
void layout_state_idle(void*) {}
}  // namespace

void layout_state_task_open() {
    constexpr int kLayoutStateTaskId = 44;
    TaskInfo* t = open_task(0, kLayoutStateTaskId, kLayoutStateTaskId, 6);
    if (!t) return;
    if (!t->work) t->work = &g_layout_shared_state;
    t->update = layout_state_idle;
    t->draw = layout_state_idle;
}
