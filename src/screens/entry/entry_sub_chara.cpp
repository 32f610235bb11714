// The character screen of the entry's touch panel.
#include "screens/entry/entry_sub_chara.h"

#include <cstdio>
#include <string>

#include "hud/overlay_env.h"
#include "screens/entry/entry_chara.h"
#include "ui2d/aet.h"

namespace {

constexpr float kPrio = 7.0f;
// Holds this screen's own parts; the loading plate comes from the layout below, the one the common
// frame uses.
constexpr uint32_t kLayout = 0xC0001;
constexpr uint32_t kLoadingLayout = 0x120001;

// A character's gender (0 male, 1 female) and type name come from its avatar set; no
// avatar set table is kept, so every character shows as male and without a type name.
void chara_info(int, int32_t& gender, std::string& type_name) {
    gender = 0;
    type_name.clear();
}

// False for a slot without an object and for an object whose set-up failed; segment changes and
// steps are skipped for both.
bool usable(AetObj* const* slot) { return slot && *slot && !(*slot)->failed; }
void step_slot(AetSlot& s) {
    if ((s.flags & 2) && usable(&s.obj)) aet_obj_update(s.obj);
}
// The flags are set even when the set-up fails; step_slot then skips the slot through usable. Pass
// loop = false for something that should play once, such as the flash.
bool setup(AetSlot& s, uint32_t layout, const char* comp, bool loop) {
    s.flags = 3;
    const bool ok = aet_obj_setup_comp(layout, 0, &s.obj, comp, kPrio);
    if (ok && loop && s.obj) s.obj->flags |= AET_OBJ_LOOP;
    return ok;
}
void intro_loop(AetSlot& s, uint32_t layout, const char* comp) {
    s.flags = 3;
    hud_loop_in(&s.obj, layout, comp, kPrio);
}

}  // namespace

EntrySubChara::~EntrySubChara() {
    // This class has no end of its own, so its objects are released here, when release_screen
    // deletes the screen.
    for (AetSlot& s : slots) aet_obj_release(&s.obj);
    for (Chara& c : charas) aet_obj_release(&c.slot.obj);
}

void EntrySubChara::begin(EntrySubMonitor* sub) {
    sub->portrait = {sub->status.selected, sub->status.portraits_ready, 0};
    setup(slots[0], kLayout, "av_base", true);
    setup(slots[1], kLayout, "guide", true);
    // The flash slot stays without an object until a button is pressed.
    slots[2].flags = 3;
    intro_loop(slots[3], kLayout, "btn_kettei");
    intro_loop(slots[4], kLoadingLayout, "loading");
    decide_step = loading_step = 0;
    for (int i = 0; i < 13; ++i) {
        Chara& c = charas[i];
        const EntryModeCharaRow* row = entry_chara_row(i);
        char region[16];
        // Regions are numbered from 1 with two digits: character 0 lies at "t_01" and character 12
        // at "t_13". Without a table row the button's own index is used.
        std::snprintf(region, sizeof region, "t_%02d", (row ? row->chara : i) + 1);
        int32_t centre[2] = {0, 0};
        aet_get_region(centre, kLayout, region, AET_OBJ_ANCHOR_CENTRE);
        c.x = centre[0];
        c.y = centre[1];
        std::string name;
        chara_info(i, c.gender, name);
        std::snprintf(c.type_text, sizeof c.type_text, "%s タイプ", name.c_str());
        c.index = i;
        // Step 0 leaves the button's set-up to the first update.
        c.step = 0;
    }
}

void EntrySubChara::update(EntrySubMonitor* sub) {
    const EntryStatus& st = sub->status;
    sub->portrait.index = st.selected;
    sub->portrait.shown = st.portraits_ready;
    for (int i = 0; i < 13; ++i) {
        Chara& c = charas[i];
        const bool selected = i == st.selected;
        // Each button runs its own steps: 0 sets up the idle look, 1 waits for a press, 2 plays
        // the idle look out, 3 sets up the active look, and 4 holds it until another character is
        // selected. Losing the selection in step 2 or 4 leads back to 0, so the idle look returns
        // on the next update.
        switch (c.step) {
        case 0:
            setup(c.slot, kLayout, c.gender == 1 ? "btn_female" : "btn_male", true);
            if (usable(&c.slot.obj)) aet_obj_set_segment_loop(&c.slot.obj, "loop", nullptr, "loop", nullptr);
            c.step = 1;
            break;
        case 1:
            // A press counts for the character selected in the same status block. One that is
            // merely preselected stays in its idle look.
            if (st.pressed && selected) {
                if (usable(&c.slot.obj)) {
                    aet_obj_set_segment(&c.slot.obj, "loop", nullptr);
                    // The loop flag has to go, so that the closing segment can finish; step 2
                    // waits for that.
                    c.slot.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
                }
                c.step = 2;
            }
            break;
        case 2:
            if (!selected) c.step = 0;
            else if (hud_obj_done(&c.slot.obj)) c.step = 3;
            break;
        case 3:
            setup(c.slot, kLayout, "btn_act", true);
            c.step = 4;
            break;
        default:
            if (!selected) c.step = 0;
            break;
        }
        // Set every frame because steps 0 and 3 set up the object anew, which would otherwise lose
        // its place on the ring.
        aet_obj_set_pos(&c.slot.obj, float(c.x), float(c.y), 0.0f);
        step_slot(c.slot);
    }
    // An index outside 0..12 falls back to 0, since it is used on the array below.
    const int sel = st.selected >= 0 && st.selected < 13 ? st.selected : 0;
    if (st.pressed) {
        // Every press sets the flash up again at the selected button, even while an earlier one is
        // still playing.
        setup(slots[2], kLayout, "btn_flash", false);
        aet_obj_set_pos(&slots[2].obj, float(charas[sel].x), float(charas[sel].y), 0.0f);
    } else if (slots[2].obj && hud_obj_done(&slots[2].obj)) {
        aet_obj_stop(&slots[2].obj);
    }
    // decide_step lets this happen once, so a decided flag that stays set over several frames does
    // not keep restarting the segment. loading_step does the same for the loading plate below.
    if (decide_step == 0 && st.decided) {
        if (usable(&slots[3].obj))
            aet_obj_set_segment_loop(&slots[3].obj, "loop_end", "end", "loop_st", "loop_end");
        decide_step = 1;
    }
    if (loading_step == 0 && st.portraits_ready) {
        if (usable(&slots[4].obj)) hud_play_out(&slots[4].obj);
        loading_step = 1;
    }
    for (AetSlot& s : slots) step_slot(s);
}

// Background and guide lie under the character buttons; the flash, the decide button and the
// loading plate go over them.
void EntrySubChara::draw(EntrySubMonitor*) {
    for (int i = 0; i < 2; ++i)
        if (slots[i].obj) aet_obj_draw(slots[i].obj);
    for (Chara& c : charas)
        if (c.slot.obj) aet_obj_draw(c.slot.obj);
    for (int i = 2; i < 5; ++i)
        if (slots[i].obj) aet_obj_draw(slots[i].obj);
}

void entry_sub_chara_register() {
    // The monitor owns the new screen and deletes it when the mode changes.
    entry_sub_register(2, [](int32_t) -> EntrySubMode* { return new EntrySubChara(); });
}
