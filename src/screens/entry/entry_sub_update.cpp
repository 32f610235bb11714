// The card-writing screen of the entry's touch panel.
#include "screens/entry/entry_sub_update.h"

#include "hud/overlay_env.h"
#include "ui2d/txt.h"
#include "ui2d/aet.h"

namespace {

constexpr float kPrio = 7.0f;

// Intro, then the loop "loop_st".."loop_end" (a missing composition counts as finished).
void play_intro_loop(AetSlot& s, uint32_t layout, const char* comp) {
    s.flags = 3;
    hud_loop_in(&s.obj, layout, comp, kPrio);
}

// From "loop_end" on, once; an object whose set-up failed is left alone (it counts as done).
void play_out_once(AetSlot& s) {
    if (s.obj && !s.obj->failed) hud_play_out(&s.obj);
}

}  // namespace

EntrySubUpdateComps entry_sub_update_comps(int32_t mode) {
    if (mode == 5) return {0xB0001, "card_update_sta", "card_update_end"};
    if (mode == 9) return {0xB0001, "card_inheritance_sta", "card_inheritance_end"};
    return {0xC0003, "card_regist", "card_registed"};
}

const char* entry_sub_update_text(int32_t mode, const EntryStatus& st) {
    if (st.write_succeeded) return "SUCCESS\n";
    if (st.write_failed) return "FAILED\n";
    if (!st.writing) return "";
    if (mode == 5) return "TAKEOVER\n";
    if (mode == 9) return "VERSIONUP\n";
    return "REGISTING\n";
}

EntrySubUpdate::~EntrySubUpdate() { aet_obj_release(&slot.obj); }

void EntrySubUpdate::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    switch (step) {
    case 0:
        play_intro_loop(slot, comps_.layout, comps_.running);
        step = 1;
        break;
    case 1:
        // A failed write skips the finished composition.
        if (st.write_failed) {
            play_out_once(slot);
            step = 3;
        } else if (st.write_succeeded) {
            play_out_once(slot);
            step = 2;
        }
        break;
    case 2:
        if (hud_obj_done(&slot.obj)) {
            // The finished composition plays through once; the screen then stops it.
            slot.flags = 3;
            aet_obj_setup_comp(comps_.layout, 0, &slot.obj, comps_.finished, kPrio);
            step = 3;
        }
        break;
    case 3:
        if (hud_obj_done(&slot.obj)) {
            aet_obj_stop(&slot.obj);
            step = 4;
        }
        break;
    default:
        break;
    }
    if ((slot.flags & 2) && slot.obj) aet_obj_update(slot.obj);
}

void EntrySubUpdate::draw(EntrySubMonitor* sub) {
    if (slot.obj) aet_obj_draw(slot.obj);
    const char* line = entry_sub_update_text(mode_, sub->status);
    if (!*line) return;
    const int was = txt_select_layer(1);
    txt_locate_cell(20, 20);
    txt_printf("%s", line);
    txt_select_layer(was);
}

void entry_sub_update_register() {
    for (int32_t m : {4, 5, 9})
        entry_sub_register(m, [](int32_t mode) -> EntrySubMode* { return new EntrySubUpdate(mode); });
}
