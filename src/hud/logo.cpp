// The logo screen task.
#include "hud/logo.h"

#include <cstring>

#include "base/task.h"
#include "base/task_open.h"
#include "card/opsetting.h"
#include "hud/overlay_info.h"
#include "kulib/kulib.h"
#include "render/objset.h"
#include "render/render_core.h"
#include "render/screen.h"
#include "ui2d/txt.h"
#include "sound/movie_task.h"
#include "sound/sound.h"
#include "render/spr.h"

namespace {

// Runs the logos as one task whose work block is shared with the caller that starts and polls it.
// logo_start opens the task if needed, picks the movie or the compositions, and raises start and
// busy. logo_update takes start once, rewinds the step and then advances it frame by frame until
// busy falls to 0, which logo_is_done reports. One layout object serves the compositions in turn,
// and logo_exit releases it before the banks go.
TaskInfo* find_logo() { return find_task(kLogoTaskId); }

void set_background() {
    const float c = 241.0f / 255.0f;
    game_display.clear_color[0] = c;
    game_display.clear_color[1] = c;
    game_display.clear_color[2] = c;
    game_display.clear_color[3] = 0.0f;
}

void setup(LogoWork* w, const char* comp) {
    if (!w->composition) w->composition = aet_obj_create();
    if (w->composition) aet_obj_setup_comp(kLogoLayout, 0, &w->composition, comp, kLogoLayer);
}

// A missing object counts as finished, so a failed creation lets the sequence run through instead
// of keeping busy set.
bool finished(LogoWork* w) { return !w->composition || aet_obj_is_finished(&w->composition); }

void sequence_step(LogoWork* w) {
    // Cleared on entry and raised again just in step 1, so the identity text goes in the same
    // update that sets up the second composition.
    w->maker_logo = 0;
    switch (w->step) {
    case 0:
        setup(w, "zarn");
        w->step = 1;
        [[fallthrough]];
    case 1:
        w->maker_logo = 1;
        if (!finished(w)) break;
        w->step = 2;
        break;
    case 2:
        setup(w, "dv9");
        w->step = 3;
        break;
    case 3:
        if (finished(w)) w->step = 8;
        break;
    case 8:
        setup(w, "font");
        w->step = 9;
        break;
    case 9:
        if (finished(w)) {
            w->step = 10;
            w->busy = 0;
        }
        break;
    default: w->busy = 0; break;
    }
    if (w->composition) aet_obj_update(w->composition);
}
}  // namespace


void logo_task_open() {
    TaskInfo* t = open_task_with(int(sizeof(LogoWork)), kLogoTaskId, kLogoTaskId, 6,
                                 {logo_init, logo_update, logo_exit, logo_draw});
    if (!t) return;
}

LogoWork* logo_work() {
    TaskInfo* t = find_logo();
    return t ? static_cast<LogoWork*>(t->work) : nullptr;
}

LogoWork* logo_start(int kind) {
    TaskInfo* t = find_logo();
    // A task that is closing, or neither active nor waiting for its init, cannot take the request,
    // so a new one is opened and looked up again.
    if (!t || (t->flags & TASK_CLOSING) || !(t->flags & (TASK_ACTIVE | TASK_INIT_PENDING))) {
        logo_task_open();
        t = find_logo();
    }
    if (!t || !t->work) return nullptr;
    auto* w = static_cast<LogoWork*>(t->work);
    // Other kinds leave form as it was.
    if (kind == 3) w->form = 1;
    else if (kind == 5) w->form = 0;
    w->busy = 1;
    w->start = 1;
    set_background();
    return w;
}

bool logo_is_done() {
    TaskInfo* t = find_logo();
    // Without a task there is nothing to wait for, so a polling caller gets true and moves on.
    if (!t || !t->work) return true;
    return static_cast<LogoWork*>(t->work)->busy == 0;
}

void logo_init(void* p) {
    auto* w = static_cast<LogoWork*>(p);
    // logo_start may have run between the open and this init: keep what it asked.
    const int32_t form = w->form, busy = w->busy, start = w->start;
    std::memset(w, 0, sizeof *w);
    w->form = form;
    w->busy = busy;
    w->start = start;
    w->start_timer = int32_t(60.0f * 3.0f);
    aet_load_bank(kLogoLayoutBank);
    spr_load_bank(kLogoSpriteBank);
    if (!opset_attract_sound()) snd_block_requests(true);
    movie_task_create();
    set_background();
}

void logo_update(void* p) {
    auto* w = static_cast<LogoWork*>(p);
    if (w->start_timer > 0) w->start_timer -= 1;
    // The network task keeps no pending request the logos would wait for: no hold in mode 3.
    if (w->form == 0) {
        if (w->start) {
            w->countdown = 0;
            w->step = 0;
            movie_play(kLogoMovie, false, false);
            movie_set_layer(kLogoLayer);
            movie_set_volume(opset_attract_sound() ? 0.85f : 0.0f);
            w->start = 0;
        }
        if (w->step == 0) {
            // A movie that has ended, or never started, moves to step 1; busy then clears in the
            // next update because countdown was zeroed at the start.
            if (!movie_is_playing()) w->step = 1;
        } else if (w->countdown <= 0) {
            w->busy = 0;
        }
    } else {
        if (w->start) {
            w->step = 0;
            w->maker_logo = 0;
            objset_invalidate_display_lists();
            w->start = 0;
        }
        sequence_step(w);
    }
    if (w->countdown > 0) w->countdown -= 1;
}

void logo_draw(void* p) {
    auto* w = static_cast<LogoWork*>(p);
    if (w->form == 0 || !w->composition) return;
    aet_obj_draw(w->composition);
    if (!w->maker_logo) return;
    txt_reset(1);
    // Centred across, 108 below the middle: at a height of 1080 the text sits at 648.
    txt_locate(screen_width() * 0.5f, screen_height() * 0.5f + 108.0f);
    txt_set_spacing(0, 4);
    txt_set_flags(1);
    const char* id = system_main_id();
    txt_printf("MAIN ID    %s\n", id ? id : "");
    txt_set_spacing(0, 0);
}

void logo_exit(void* p) {
    auto* w = static_cast<LogoWork*>(p);
    if (w->form == 0) info_overlay_get(2);
    movie_task_end();
    AetObj* o = w->composition;
    // The work lets go of the object first, and the object is released before the banks its
    // composition and sprites come from.
    w->composition = nullptr;
    aet_obj_release(&o);
    aet_free_bank(kLogoLayoutBank);
    spr_free_bank(kLogoSpriteBank);
    snd_unblock_next_step();
    snd_set_master_volume(0.3f);
}
