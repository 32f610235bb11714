// The cockpit HUD object: its input record, life cycle, the fixed order of its pieces,
// the looping warning sounds and the accessors the player code reads.
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "hud/hud_imports.h"
#include "core/gameflow.h"
#include "ui2d/touch.h"

#include <cstring>
#include <new>

#include "hud/feed.h"
#include "hud/overlay_env.h"
#include "ui2d/aet_obj.h"

namespace {

// Runs parallel to warning_on and warning_sounds, so an index means the same warning in all three.
// Entries 1 and 6 share a cue but keep separate handles.
constexpr int32_t kWarningCues[8] = {65599, 65543, 65541, 65583, 66335, 66337, 65543, 66895};

// Gate of the accessors below: an inactive object is treated like a missing one.
CockpitHud* live(CockpitHud* const* h) { return h && *h && (*h)->active ? *h : nullptr; }

// Entries 3..7 are derived from this frame's input; 0..2 are used as they stand in the object.
void warning_sounds(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    h->warning_on[3] = (in.flags & CKF_ALERT) != 0;
    h->warning_on[4] = (in.flags & CKF_DETECTED) != 0;
    h->warning_on[5] = in.item_target != -1;
    h->warning_on[6] = (in.flags & CKF_WARNING6) != 0;
    h->warning_on[7] = (in.flags & CKF_BOMBARD) != 0;
    // A cutscene mutes running loops by volume and does not stop them, so they are audible again
    // afterwards without a restart.
    const bool cut = game_cutscene_playing();
    for (int i = 0; i < 8; ++i) {
        // A reference, so a newly started handle is stored in the object. Its volume is first set
        // in the next update.
        int& handle = h->warning_sounds[i];
        if (handle >= 0 && h->warning_on[i])
            hud_cue_loop_volume(handle, cut ? 0.0f : 1.0f);
        else if (handle >= 0)
            hud_cue_loop_stop(handle);
        else if (h->warning_on[i])
            handle = hud_cue_loop_start(kWarningCues[i]);
    }
}

void release_slots(HudSlot* s, int n) { tgif_slots_free(s, n); }
}  // namespace


float cockpit_hud_opacity() {
    const float a = hud_overlay_opacity();
    return a < 0 ? 0 : a > 1 ? 1 : a;
}

void cockpit_slots_draw(HudSlot* slots, int n, float alpha) {
    alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
    if (alpha <= 1e-5f) return;
    for (int i = 0; i < n; ++i) {
        HudSlot& s = slots[i];
        // A slot needs its draw bit, an object and a completed setup before its opacity is
        // touched.
        if (!(s.flags & 1u) || !s.obj || !(s.obj->flags & AET_OBJ_SETUP)) continue;
        aet_obj_set_alpha(&s.obj, alpha);
        aet_obj_draw(s.obj);
    }
}

// After zeroing, the fields where 0 would be a real index or handle get their "none" value.
void cockpit_input_construct(CockpitHudInput* in) {
    std::memset(in, 0, sizeof *in);
    in->defeat.killer = -1;
    in->defeat.words[3] = -1;
    in->attacker_handle = 0xFFFFFFFFu;
}

// Copies the whole record, text pointers included but not the text they point to, so the caller's
// strings must stay valid while the HUD uses them.
void cockpit_input_copy(CockpitHudInput* dst, const CockpitHudInput* src) {
    if (dst && src && dst != src) *dst = *src;
}

// For raw memory only: it overwrites slots and handles without releasing them.
void cockpit_hud_construct(CockpitHud* h) {
    std::memset(h, 0, sizeof *h);
    cockpit_input_construct(&h->input);
    for (int& s : h->warning_sounds) s = -1;
    h->escape_target = -1;
}

CockpitHud* hud_create(const CockpitHudInput* initial, CockpitHud** out) {
    if (!out) return nullptr;
    auto* h = new (std::nothrow) CockpitHud;
    if (!h) return nullptr;
    cockpit_hud_construct(h);
    *out = h;
    // The input has to be in place before the setup, which decides from its flags whether the
    // object becomes active. Without an initial input the flags are 0 and the object stays
    // inactive.
    if (initial) cockpit_input_copy(&h->input, initial);
    cockpit_hud_setup(h);
    return h;
}

void cockpit_hud_setup(CockpitHud* h) {
    h->active = 0;
    // Both flags are required. Setting them in a later input does not activate the object, because
    // the update checks only `active`.
    if ((h->input.flags & (CKF_OWN | CKF_ENTERED)) != (CKF_OWN | CKF_ENTERED)) return;
    h->active = 1;
    cockpit_plate_setup(h);
    cockpit_prompt_setup(h);
    cockpit_panel_setup(h);
    cockpit_damage_setup(h);
    cockpit_item_pointer_setup(h);
    cockpit_player_pointer_setup(h);
    cockpit_defeat_setup(h);
    cockpit_warp_setup(h);
    cockpit_special_setup(h);
    cockpit_escape_setup(h);
    for (int i = 0; i < 8; ++i) h->warning_sounds[i] = -1, h->warning_on[i] = 0;
}

void cockpit_hud_update(CockpitHud* h) {
    if (!h || !h->active) return;
    cockpit_body_update(h);
    cockpit_prompt_update(h);
    cockpit_panel_update(h);
    cockpit_damage_update(h);
    cockpit_item_pointer_update(h);
    cockpit_player_pointer_update(h);
    cockpit_defeat_update(h);
    cockpit_warp_update(h);
    cockpit_special_update(h);
    cockpit_escape_update(h);
    // Runs last, so changes the pieces make to the warning entries are heard in the same frame.
    warning_sounds(h);
}

// The call order is the layering: the damage display lies at the bottom and the pilot plate on
// top.
void cockpit_hud_draw(CockpitHud* h) {
    if (!h || !h->active) return;
    const float a = cockpit_hud_opacity();
    cockpit_damage_draw(h);
    cockpit_slots_draw(&h->item_pointer, 1, a);
    cockpit_slots_draw(&h->player_pointer, 1, a);
    if (!(h->input.flags & CKF_HIDE_PROMPT)) cockpit_prompt_draw(h);
    cockpit_panel_draw(h);
    cockpit_slots_draw(h->defeat_slots, 9, a);
    cockpit_warp_draw(h);
    const int quiet = ckw::quiet_level();
    // Quiet level 2 and above hides the special button; the other calls here do not test the
    // level.
    if (quiet < 2 && h->special_present) cockpit_slots_draw(h->special_slots, 7, a);
    cockpit_slots_draw(h->escape_slots, 5, a);
    cockpit_plate_draw(h);
}

// Does nothing for an inactive object and leaves `active` set. The touch regions are destroyed
// here, not in cockpit_hud_destruct.
void cockpit_hud_teardown(CockpitHud* h) {
    if (!h || !h->active) return;
    cockpit_plate_release(h);
    cockpit_prompt_release(h);
    cockpit_panel_release(h);
    cockpit_damage_release(h);
    release_slots(&h->item_pointer, 1);
    release_slots(&h->player_pointer, 1);
    release_slots(h->defeat_slots, 9);
    release_slots(h->warp_slots, 6);
    release_slots(h->special_slots, 7);
    release_slots(h->escape_slots, 5);
    touch_region_destroy(&h->warp_touch);
    touch_region_destroy(&h->special_touch);
    for (int& s : h->warning_sounds) hud_cue_loop_stop(s);
}

// Runs whether or not the object was active. After a teardown many slots and the sound handles
// pass through here a second time, so their release calls have to accept that.
void cockpit_hud_destruct(CockpitHud* h) {
    if (!h) return;
    release_slots(h->escape_slots, 5);
    release_slots(h->damage_slots, 3);
    aet_obj_release(&h->damage_ring);
    release_slots(h->special_slots, 7);
    release_slots(h->warp_slots, 6);
    release_slots(h->machine_panel.panel_slots, 16);
    release_slots(h->defeat_slots, 9);
    release_slots(&h->headshot_marker, 1);
    release_slots(&h->hit_marker, 1);
    release_slots(&h->warp_time_plate, 1);
    release_slots(&h->item_pointer, 1);
    release_slots(&h->player_pointer, 1);
    release_slots(h->prompt_slots, 2);
    release_slots(h->status_slots, 24);
    for (int& s : h->warning_sounds) hud_cue_loop_stop(s);
}

void hud_destroy(CockpitHud** h) {
    if (!h || !*h) return;
    cockpit_hud_teardown(*h);
    cockpit_hud_destruct(*h);
    delete *h;
    *h = nullptr;
}

// Shares warp_request with the change query below; warp_change decides which of the two answers,
// so both are never true together.
bool cockpit_hud_warp_requested(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    return h && !h->warp_change && h->warp_request == 1;
}
void cockpit_hud_ack_warp(CockpitHud* const* p) {
    if (CockpitHud* h = live(p)) h->warp_ack = 1;
}
bool cockpit_hud_warp_change_requested(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    return h && h->warp_change && h->warp_request == 1;
}
bool cockpit_hud_special_pressed(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    return h && h->special_present && h->special_pressed;
}
bool cockpit_hud_special_cancelled(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    return h && h->special_present && h->special_cancelled;
}
// Leaves a request flag in the object; the result tells whether there was a special button to take
// it.
bool cockpit_hud_special_release(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    if (!h || !h->special_present) return false;
    h->special_release = 1;
    return true;
}
void cockpit_hud_special_block(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    if (h && h->special_present) h->special_block = 1;
}
bool cockpit_hud_special_armed(CockpitHud* const* p) {
    CockpitHud* h = live(p);
    return h && h->special_present && (h->special_state == 2 || h->special_state == 3);
}
