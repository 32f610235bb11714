// Arrays of layout-animation objects and the set-up tables screens describe them with.
#include "ui2d/aet_obj.h"

namespace {
// Creates, frees and sets up whole arrays of objects. The table set-up takes row i into slot i: it
// ensures an object, resets the slot's other fields, sets the object up, then applies composition,
// markers, loop, pause and visibility in that order. A row that fails is passed over, so the
// returned n does not tell how many succeeded.
void clear_slot(AetSlot& s) {
    s.r0 = s.r1 = s.r2 = s.r3 = 0;
    s.flags = 3;
}

// Later tests win: a fixed priority overrides the steps, and 12 overrides 11. With p = 5, the up
// flag alone gives 6, and together with the 10 flag gives 10.
float row_priority(uint32_t f, float p) {
    if (f & AET_ROW_PRIO_DOWN) p -= 1;
    if (f & AET_ROW_PRIO_UP) p += 1;
    if (f & AET_ROW_PRIO_3) p = 3;
    if (f & AET_ROW_PRIO_10) p = 10;
    if (f & AET_ROW_PRIO_11) p = 11;
    if (f & AET_ROW_PRIO_12) p = 12;
    return p;
}
}  // namespace

int aet_obj_create_array(AetSlot* slots, int n) {
    if (!slots) return 0;
    for (int i = 0; i < n; ++i) aet_obj_ensure(&slots[i].obj);
    return n;
}

int aet_obj_free_array(AetSlot* slots, int n) {
    if (!slots) return 0;
    for (int i = 0; i < n; ++i) aet_obj_release(&slots[i].obj);
    return n;
}

int aet_obj_free_ptrs(AetObj** ptrs, int n) {
    if (!ptrs) return 0;
    for (int i = 0; i < n; ++i) aet_obj_release(&ptrs[i]);
    return n;
}

int aet_obj_setup_table(const AetSetupRow* table, AetSlot* slots, int n, float priority) {
    if (!table || !slots) return 0;
    for (int i = 0; i < n && table[i].layout_id != 0xFFFFFFFFu; ++i) {
        const AetSetupRow& row = table[i];
        const uint32_t f = row.flags;
        if (f & AET_ROW_SKIP) continue;
        AetSlot& slot = slots[i];
        // Releasing first empties the slot, so nothing of the old object's state carries over.
        if (f & AET_ROW_RELEASE) aet_obj_release(&slot.obj);
        if (!aet_obj_ensure(&slot.obj)) continue;
        clear_slot(slot);
        // Leaves the running priority as it was, even if this row has priority flags.
        if (f & AET_ROW_CREATE_ONLY) continue;
        // A changed priority stays in effect for the rows that follow.
        priority = row_priority(f, priority);
        AetSetup s;
        aet_setup_init(&s);
        s.layout_id = row.layout_id;
        s.priority = priority;
        if ((f & AET_ROW_SELECTED_ONLY) && row.comp) {
            s.flags |= AET_OBJ_SELECTED_ONLY;
            s.selected = aet_find_comp_layer(row.layout_id, row.comp);
        }
        if (!aet_obj_setup(&s, &slot.obj)) continue;  // finished and drawing nothing; the screen goes on
        if (row.comp) aet_obj_set_comp(&slot.obj, row.comp);
        const char* const* m = row.markers;
        // One marker is enough for the call; the missing ones go along as null.
        if (m[0] || m[1] || m[2] || m[3] || m[4] || m[5])
            aet_obj_set_segment_loop2(&slot.obj, m[0], m[1], m[2], m[3], m[4], m[5]);
        if (f & AET_ROW_LOOP) slot.obj->flags |= AET_OBJ_LOOP;
        if (f & AET_ROW_PAUSE) aet_obj_pause(&slot.obj);
        if (f & AET_ROW_HIDE) aet_obj_set_visible(&slot.obj, false);
    }
    return n;
}
