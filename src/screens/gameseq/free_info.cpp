// The free-information window's set-up, steps and touch test.
#include "screens/gameseq/free_info.h"

#include <cstring>

#include "hud/overlay_env.h"
#include "screens/screens_env.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "ui2d/touch.h"

namespace {
FreeInfoWindow g_win{};
// Kept apart from g_win because set-up clears the window but must keep the entry chosen
// beforehand.
FreeInfoEntry g_entry{};
bool g_set_up = false;

// Sizes other than 2 and 3, zero included, fall back to the small window. window_region must
// choose by the same rule, or the touch rectangle would not match the picture.
const char* window_comp(int32_t size) {
    return size == 2 ? "info_win_M" : size == 3 ? "info_win_L" : "info_win_S";
}
const char* window_region(int32_t size) {
    return size == 2 ? "t_info_win_M" : size == 3 ? "t_info_win_L" : "t_info_win_S";
}

// One slot's steps: closed, opening, open (looping), closing. True in the frame it opened
// (1) or closed (2) through `changed`.
void step(AetSlot& slot, int32_t& st, bool touched, bool is_button, int& changed) {
    FreeInfoWindow& w = g_win;
    switch (st) {
    case 0:
        // Tested only when fully closed, so a touch during the opening or closing movement has no
        // effect.
        if (touched || w.open_request) {
            w.open = 1;
            if (slot.obj) slot.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            aet_obj_set_segment(&slot.obj, nullptr, "loop_st");
            st = 1;
            changed |= 1;
            // The button and the window step through the same change, so only the button plays the
            // cue and it sounds once.
            if (is_button) scr_se(FREE_INFO_CUE);
        }
        break;
    case 1:
        if (hud_obj_done(&slot.obj)) {
            aet_obj_set_segment(&slot.obj, "loop_st", "loop_end");
            if (slot.obj) slot.obj->flags |= AET_OBJ_LOOP;
            st = 2;
        }
        break;
    case 2:
        if (touched || w.close_request) {
            w.open = 0;
            if (slot.obj) slot.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            aet_obj_set_segment(&slot.obj, "loop_end", "last");
            st = 3;
            changed |= 2;
            if (is_button) scr_se(FREE_INFO_CUE);
        }
        break;
    default:
        if (hud_obj_done(&slot.obj)) {
            aet_obj_set_segment(&slot.obj, "last", nullptr);
            st = 0;
        }
        break;
    }
}

// The closed pose: from "last" to the end, held.
void pose_closed(AetSlot& slot, uint32_t id, const char* comp, float priority) {
    // The object is touched only if set-up succeeded, since the pointer may otherwise be null.
    if (aet_obj_setup_segment(id, 0, &slot.obj, comp, "last", nullptr, priority)) slot.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
}
}  // namespace

void free_info_set_entry(const FreeInfoEntry& e) { g_entry = e; }
const FreeInfoEntry& free_info_entry() { return g_entry; }
FreeInfoWindow& free_info_window() { return g_win; }

// An id of -1 means no sprite, and the node is left undrawn. The entry's signed value is widened
// through uint32_t when it is bound and narrowed the same way here, so -1 survives the trip on
// 64-bit builds.
bool info_window_sprite_cb(SprDraw* node, uintptr_t sprite_id) {
    if (!node || int32_t(uint32_t(sprite_id)) == -1) return true;
    AetNode* n = aet_current_node();
    aet_node_draw_sprite(n ? &n->params : nullptr, node, uint32_t(sprite_id));
    return true;
}

// Call free_info_set_entry first: the size and the three sprites are taken from the entry here,
// and later changes to it show only after another set-up. Setting up twice releases the first
// window, which keeps the bank loads and frees paired.
void info_window_setup(float priority) {
    if (g_set_up) info_window_release();
    g_win = FreeInfoWindow{};
    g_win.priority = priority;
    g_win.button = AetSlot{nullptr, 0, 0, 0, 3, 0};
    g_win.window = AetSlot{nullptr, 0, 0, 0, 3, 0};
    aet_load_bank(18);
    spr_load_bank(64);
    g_set_up = true;
    g_win.size = g_entry.size;
    pose_closed(g_win.button, FREE_INFO_LAYOUT, "info_btn", priority);
    pose_closed(g_win.window, FREE_INFO_LAYOUT, window_comp(g_win.size), priority);
    aet_node_set_callback("free_bottom_DM", &g_win.window.obj, info_window_sprite_cb, uintptr_t(uint32_t(g_entry.bottom)));
    aet_node_set_callback("free_center_DM", &g_win.window.obj, info_window_sprite_cb, uintptr_t(uint32_t(g_entry.centre)));
    aet_node_set_callback("free_top_DM", &g_win.window.obj, info_window_sprite_cb, uintptr_t(uint32_t(g_entry.top)));
    // Size 0 has no button and gets no touch region, so touches can't open the window.
    if (g_win.size == 0) {
        aet_obj_set_visible(&g_win.button.obj, false);
        return;
    }
    touch_region_create(&g_win.region, FREE_INFO_LAYOUT, "t_02");
    AetRegion r;
    if (aet_find_region(&r, FREE_INFO_LAYOUT, window_region(g_win.size)) && r.kind == 0) {
        // Turns position and size into edges: 100, 50, 200, 80 becomes 100, 50, 300, 130. If the
        // region isn't found the edges stay zero and no touch counts as inside.
        g_win.rect[0] = r.v[0];
        g_win.rect[1] = r.v[1];
        g_win.rect[2] = r.v[0] + r.v[2];
        g_win.rect[3] = r.v[1] + r.v[3];
    }
}

void info_window_update() {
    if (!g_set_up) return;
    const bool touched = g_win.region && (g_win.region->state & TOUCH_PRESSED);
    int changed = 0;
    step(g_win.button, g_win.button_step, touched, true, changed);
    step(g_win.window, g_win.window_step, touched, false, changed);
    if (g_win.button.obj) aet_obj_update(g_win.button.obj);
    if (g_win.window.obj) aet_obj_update(g_win.window.obj);
    // Cleared only after both slots have stepped. Clearing a request inside step would let the
    // button take it and leave the window behind.
    if (changed & 1) g_win.open_request = 0;
    if (changed & 2) g_win.close_request = 0;
}

void info_window_draw() {
    if (!g_set_up) return;
    aet_obj_draw_array(&g_win.button, 1);
    aet_obj_draw_array(&g_win.window, 1);
}

// Does nothing when not set up, so it may be called twice without freeing the banks twice.
void info_window_release() {
    if (!g_set_up) return;
    aet_obj_release(&g_win.button.obj);
    aet_obj_release(&g_win.window.obj);
    touch_region_destroy(&g_win.region);
    aet_free_bank(18);
    spr_free_bank(64);
    g_set_up = false;
    g_win.open = 0;
}

// The left and top edges count as inside, the right and bottom ones don't. The open flag drops as
// soon as closing begins, so a window still moving shut is not hit.
bool info_window_touch_inside() {
    if (!g_set_up || !g_win.open) return false;
    float p[2];
    if (!touch_get_position(p)) return false;
    return p[0] >= g_win.rect[0] && p[0] < g_win.rect[2] && p[1] >= g_win.rect[1] && p[1] < g_win.rect[3];
}
