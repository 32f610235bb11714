// The 2D art of the system-mode screens: banks, the start-up notice's sprite and the
// after-game layout animation, handed to the core through its screen-art links.
#include "core/screenart.h"
#include "render/screen.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "ui2d/lifecycle.h"
#include "ui2d/spr.h"
#include "ui2d/spr_queue.h"

namespace {
void sprite_bank(int bank, bool load) {
    if (load) spr_load_bank(bank);
    else spr_free_bank(bank);
}
void layout_bank(int bank, bool load) {
    if (load) aet_load_bank(bank);
    else aet_free_bank(bank);
}
void screen_sprite(int bank, int index) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = spr_make_id(bank, index);
    r.flags |= SPR_ALIGN_CC | SPR_NO_POS_SCALE | SPR_NO_SIZE_SCALE;
    r.pos[0] = float(screen_width() > 0 ? screen_width() : 640) / 2;
    r.pos[1] = float(screen_height() > 0 ? screen_height() : 480) / 2;
    spr_draw(&r);
}
void* anim_open(uint32_t id, float priority) {
    AetObj* o = nullptr;
    // A layout that does not resolve leaves a finished object: the screen moves on.
    aet_obj_setup_id(&o, id, priority);
    return o;
}
void anim_update(void* a) { aet_obj_update(static_cast<AetObj*>(a)); }
bool anim_finished(void* a) {
    AetObj* o = static_cast<AetObj*>(a);
    return aet_obj_is_finished(&o);
}
void anim_draw(void* a) { aet_obj_draw(static_cast<AetObj*>(a)); }
void anim_close(void* a) {
    AetObj* o = static_cast<AetObj*>(a);
    aet_obj_release(&o);
}
}  // namespace

ScreenArtLinks ui2d_screen_art() {
    ScreenArtLinks l;
    l.sprite_bank = sprite_bank;
    l.layout_bank = layout_bank;
    l.screen_sprite = screen_sprite;
    l.anim_open = anim_open;
    l.anim_update = anim_update;
    l.anim_finished = anim_finished;
    l.anim_draw = anim_draw;
    l.anim_close = anim_close;
    return l;
}
