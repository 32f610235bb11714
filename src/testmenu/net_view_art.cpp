// The matching-server view's pictures: the backdrop shared by its three screens (movie,
// "bg" and "base"), the join screen's connection texts and the end button. A part
// missing from the layout banks is simply not drawn.
#include <cstdint>

#include "testmenu/net_view_internal.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "ui2d/touch.h"

namespace {

const uint32_t kBackdrop = aet_make_id(4, 0);
const uint32_t kEndLayout = aet_make_id(2, 49);
constexpr float kLayer = 7.0f;
constexpr float kMovieLayer = 6.0f;
constexpr int kMovie = 6;
enum { kSlotBg, kSlotBase, kSlotText, kSlotSpare };

// Looks the part up by name and, when the layout lacks it, releases whatever the slot held. The
// caller then skips its set-up, so a picture shown earlier in the same slot does not linger in
// place of the missing one.
bool has_part(uint32_t id, AetObj** slot, const char* name) {
    if (aet_find_comp_layer(id, name)) return true;
    aet_obj_release(slot);
    return false;
}

void loop_part(uint32_t id, AetObj** slot, const char* name) {
    if (has_part(id, slot, name))
        aet_obj_setup_segment_loop(id, AET_OBJ_LOOP, slot, name, "loop_st", "loop_end", "loop_st", "loop_end", kLayer);
}

// A region pointer that is still null reads as not pressed.
bool pressed(const TouchRegion* r) { return r && (r->state & TOUCH_PRESSED); }

// The end button takes a press only while the view can still be left that way: not while
// it joins a room (that flow ends on its own) and not once leaving has begun.
bool end_usable(const ViewWork& w) { return w.current_screen != 1 && !w.exit_requested && !w.close_now; }

}  // namespace

// The banks come first, because has_part() and the set-ups below look their parts up in them.
// art_loaded pairs each load with one free in ntvw_art_leave(), so entering twice without leaving
// does not load the banks again.
void ntvw_art_enter(ViewWork& w) {
    if (!w.art_loaded) {
        aet_load_bank(18);
        spr_load_bank(64);
        aet_load_bank(4);
        spr_load_bank(5);
        w.art_loaded = true;
    }
    for (AetObj*& s : w.slots) aet_obj_ensure(&s);
    ntvw_movie_start(kMovie, kMovieLayer);
    if (has_part(kBackdrop, &w.slots[kSlotBg], "bg")) aet_obj_setup_comp(kBackdrop, 0, &w.slots[kSlotBg], "bg", kLayer);
    if (has_part(kBackdrop, &w.slots[kSlotBase], "base"))
        aet_obj_setup_segment_loop(kBackdrop, AET_OBJ_LOOP, &w.slots[kSlotBase], "base", nullptr, nullptr, "loop_st", nullptr,
                                   kLayer);
}

// The objects go before the banks their pictures come from. The movie is stopped even when no
// banks were loaded.
void ntvw_art_leave(ViewWork& w) {
    for (AetObj*& s : w.slots) aet_obj_release(&s);
    if (w.art_loaded) {
        aet_free_bank(18);
        spr_free_bank(64);
        aet_free_bank(4);
        spr_free_bank(5);
        w.art_loaded = false;
    }
    ntvw_movie_stop();
}

// All texts share one slot, so a new one takes the place of the last: the join flow loops
// "txt_connect" until "txt_success01" or "txt_failure_menu" replaces it.
void ntvw_art_text(ViewWork& w, const char* name, bool loop) {
    AetObj** slot = &w.slots[kSlotText];
    if (loop) loop_part(kBackdrop, slot, name);
    else if (has_part(kBackdrop, slot, name)) aet_obj_setup_comp(kBackdrop, 0, slot, name, kLayer);
}

// An empty slot counts as finished. Otherwise a text missing from the layout would hold the join
// flow in step 9 for good.
bool ntvw_art_text_done(ViewWork& w) {
    AetObj* const* slot = &w.slots[kSlotText];
    return !*slot || aet_obj_is_finished(slot);
}

void ntvw_art_text_stop(ViewWork& w) { aet_obj_release(&w.slots[kSlotText]); }

void ntvw_end_button_setup(ViewWork& w) {
    aet_load_bank(2);
    if (has_part(kEndLayout, &w.end_btn, "btn_end")) aet_obj_setup_comp(kEndLayout, 0, &w.end_btn, "btn_end", kLayer);
    // Held still until ntvw_end_button_step() sees the first change of the press and resumes it.
    if (w.end_btn) aet_obj_pause(&w.end_btn);
    if (has_part(kEndLayout, &w.end_filter, "filter_btn_end"))
        aet_obj_setup_comp(kEndLayout, 0, &w.end_filter, "filter_btn_end", kLayer);
    touch_region_create(&w.end_touch, kEndLayout, "t_end");
    w.end_state = 0;
    w.end_held = false;
}

// A press is reported one call late: state 1 sees the touch and moves to 2, and the next call
// raises end_pressed and goes back to 1, even if the finger has lifted by then. The first call
// after set-up only moves 0 to 1. end_pressed stays set until a reader clears it, as
// ntvw_watch_run() does.
void ntvw_end_button_step(ViewWork& w) {
    const bool usable = end_usable(w);
    const bool down = usable && pressed(w.end_touch);
    switch (w.end_state) {
    case 0:
        w.end_state = 1;
        break;
    case 1:
        if (down) w.end_state = 2;
        break;
    default:
        w.end_pressed = true;
        w.end_state = 1;
        break;
    }
    // Acts on a change only, so a held finger does not set the loop up again every frame.
    if (down != w.end_held && w.end_btn) {
        if (down) {
            aet_obj_set_segment_loop(&w.end_btn, "loop_st", "loop_end", "loop_st", "loop_end");
            w.end_btn->flags |= AET_OBJ_LOOP;
        } else {
            w.end_btn->flags &= ~uint32_t(AET_OBJ_LOOP);   // plays out to "loop_end" and stops there
        }
        aet_obj_resume(&w.end_btn);
    }
    w.end_held = down;
    // The filter picture covers the button exactly while presses are ignored.
    if (w.end_filter) aet_obj_set_visible(&w.end_filter, !usable);
}

void ntvw_end_button_release(ViewWork& w) {
    aet_obj_release(&w.end_btn);
    aet_obj_release(&w.end_filter);
    touch_region_destroy(&w.end_touch);
    aet_free_bank(2);
}

// Advances the end button together with the backdrop, although the two are drawn by separate
// functions.
void ntvw_art_update(ViewWork& w) {
    for (AetObj* s : w.slots)
        if (s) aet_obj_update(s);
    if (w.end_btn) aet_obj_update(w.end_btn);
    if (w.end_filter) aet_obj_update(w.end_filter);
}

void ntvw_art_draw(ViewWork& w) {
    for (AetObj* s : w.slots)
        if (s) aet_obj_draw(s);
}

// Kept out of ntvw_art_draw(), so a screen can show the button without the backdrop or choose
// which is drawn on top.
void ntvw_end_button_draw(ViewWork& w) {
    if (w.end_btn) aet_obj_draw(w.end_btn);
    if (w.end_filter) aet_obj_draw(w.end_filter);
}
