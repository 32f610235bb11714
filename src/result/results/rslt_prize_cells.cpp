/*
 * Steps a prize cell's box from idle through opening and landing to done, and supplies the drawing
 * and lookup helpers around it. The page sets the cell's state, and cell_box_step reacts to it one
 * slot_state per call, moving on when the box's current play ends. It raises opened only on
 * reaching the last step.
 */
#include "result/results/rslt_prize_cells.h"

#include <algorithm>

#include "base/bytes.h"
#include "card/pdata.h"
#include "result/results/rslt_frame.h"
#include "result/results/rslt_prize_lottery.h"
#include "result/results/rslt_steps.h"
#include "score/score_box.h"
#include "screens/screens_env.h"
#include "ui2d/touch.h"

namespace rsltprize {


void drop_if_missing(AetObj** o) {
    if (*o && !(*o)->selected) aet_obj_release(o);
}

void draw_grade_mark(SprDraw* s, const CellSprites& k, uintptr_t grade) {
    rslt_draw_sprite_shifted(s, k.grades + uint32_t(std::clamp(int(grade), 1, 7) - 1), 0);
}
void draw_wish(SprDraw* s, const CellSprites& k, uintptr_t on) {
    if (on) rslt_draw_sprite_shifted(s, k.wish, 0);
}
void draw_badge(SprDraw* s, const CellSprites& k, uintptr_t quantity) {
    // Clamping keeps the index inside the four badges: quantity 3 gives index 1, and 9 is drawn as
    // 5.
    rslt_draw_sprite_shifted(s, k.badges[std::clamp(int(quantity), 2, 5) - 2], 0);
}

void play(AetSlot& s, const char* from, const char* to, bool loop) {
    if (!s.obj) return;
    if (loop) s.obj->flags |= AET_OBJ_LOOP; else s.obj->flags &= ~AET_OBJ_LOOP;
    if (loop) aet_obj_set_segment_loop(&s.obj, from, to, from, to);
    else aet_obj_set_segment(&s.obj, from, to);
    aet_obj_resume(&s.obj);
}

int stock_of(const PlayerStats& st, int material) {
    // Counts are 16-bit little-endian, so material 34 is read 68 bytes into the block.
    return material >= 0 && material <= 34 ? bytes::get_u16le(st.b + kMaterialBlockOffset + 2 * material) : 0;
}

bool region_centre(TouchRegion* r, int32_t* x, int32_t* y) {
    // Only the first shape counts, and on false the outputs stay untouched. With x 100 and width
    // 50 the centre is 125.
    if (!r || r->shapes.empty() || r->shapes.front().type != 0) return false;
    const TouchShape& s = r->shapes.front();
    *x = int32_t(s.params[0] + s.params[2] * 0.5f);
    *y = int32_t(s.params[1] + s.params[3] * 0.5f);
    return true;
}

void cell_box_step(PrizeBoxCell& c, const PlayerStats& st, const uint16_t needs[35], AetNodeDraw wish_cb) {
    switch (c.slot_state) {
    case 0:
        if (c.state == 1) {
            // Worked out on each pickable step, so the mark follows stock changes: stock 3 against
            // need 5 sets it, 5 against 5 clears it. The range test must come first, as it guards
            // needs.
            c.wish = c.material >= 0 && c.material <= 34 && stock_of(st, c.material) < needs[c.material];
            aet_node_set_callback("cart_icon_DM", &c.box.obj, wish_cb, c.wish);
        } else if (c.state == 2) {
            // A cell revealed unopened skips both plays and the cue.
            c.opened = 1, c.slot_state = 3;
        } else if (c.state == 3) {
            c.slot_state = 1;
        }
        break;
    case 1:
        if (obj_done(c.box)) {
            play(c.box, "point2", "point", false);
            play(c.plate, "point2", "point", false);
            aet_obj_resume(&c.num.obj);
            aet_obj_resume(&c.get45.obj);
            if (c.quantity_cue) scr_se(prize_quantity_cue(std::clamp(c.quantity, 1, 5)));
            c.slot_state = 2;
        }
        break;
    case 2:
        if (obj_done(c.box)) {
            play(c.box, "point", nullptr, true);
            play(c.plate, "point", nullptr, true);
            aet_obj_resume(&c.get.obj);
            c.opened = 1;
            c.slot_state = 3;
        }
        break;
    default: break;
    }
}

}  // namespace rsltprize
