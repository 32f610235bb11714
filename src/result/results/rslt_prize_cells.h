// The box cells the battle prize page and the co-operative prize page share: a cell's
// record, its opening steps and the small helpers both pages use. Main thread only.
#pragma once
#include <cstdint>

#include "result/results/rslt_steps.h"
#include "ui2d/aet_obj.h"

struct PlayerStats;
struct SprDraw;
struct TouchRegion;

struct PrizeBoxCell {
    int32_t state = 0;  // 0 not ready, 1 pickable, 2 revealed unopened, 3 opened
    int32_t material = 6, quantity = 1;
    uint8_t wish = 0, opened = 0, quantity_cue = 0;
    TouchRegion* region = nullptr;
    int32_t cx = 0, cy = 0;
    int32_t slot_state = 0;  // box slot: 0 idle, 1 opening, 2 landing, 3 done
    AetSlot box{}, plate{}, num{}, get{}, get45{};
};

namespace rsltprize {
using rsltui::obj_done;
// Plays from..to (looping or once) and resumes the object.
void play(AetSlot& s, const char* from, const char* to, bool loop);
// A composition the layout does not have draws nothing (set up without one, the object
// would draw the whole layout): the object is released.
void drop_if_missing(AetObj** o);
// A page's cell marks: the seven grade marks from `grades`, the wish mark and the quantity
// badges for 2..5. The pages' node callbacks draw them.
struct CellSprites {
    uint32_t grades, wish;
    uint32_t badges[4];
};
void draw_grade_mark(SprDraw* s, const CellSprites& k, uintptr_t grade);
void draw_wish(SprDraw* s, const CellSprites& k, uintptr_t on);
void draw_badge(SprDraw* s, const CellSprites& k, uintptr_t quantity);
// The player's stock of a material 0..34 (0 outside).
int stock_of(const PlayerStats& st, int material);
// The centre of a rectangular region; false for none.
bool region_centre(TouchRegion* r, int32_t* x, int32_t* y);
// One frame of a cell's box: the wish mark while it may be picked (`wish_cb` on node
// "cart_icon_DM"), the opening and landing plays and the quantity cue. The caller steps
// the cell's slots.
void cell_box_step(PrizeBoxCell& c, const PlayerStats& st, const uint16_t needs[35], AetNodeDraw wish_cb);
}  // namespace rsltprize
