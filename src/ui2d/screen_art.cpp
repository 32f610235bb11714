// A sprite drawn centred on the screen at its own size: the start-up notice.
#include "render/screen.h"
#include "ui2d/lifecycle.h"
#include "ui2d/spr.h"
#include "ui2d/spr_queue.h"

void spr_draw_screen_sprite(int bank, int index) {
    SprDraw r;
    spr_draw_init(&r);
    r.sprite_id = spr_make_id(bank, index);
    r.flags |= SPR_ALIGN_CC | SPR_NO_POS_SCALE | SPR_NO_SIZE_SCALE;
    r.pos[0] = float(screen_width() > 0 ? screen_width() : 640) / 2;
    r.pos[1] = float(screen_height() > 0 ? screen_height() : 480) / 2;
    spr_draw(&r);
}
