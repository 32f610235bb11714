// The cockpit's touch buttons: the warp button (plain warp, change of place, refuge) with
// its wait count, filter, disabled plate and countdown, and the special button that fills
// with the special equipment's charge and is armed with a touch.
#include <algorithm>
#include <cstdio>

#include "core/gameflow.h"
#include "core/modes.h"
#include "core/gamerule.h"
#include "hud/battle_hud.h"
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "ui2d/touch.h"
#include "hud/overlay_env.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {
constexpr uint32_t kWarp = 0x2002A, kSpecial = 0x20066;

// Returns false and leaves the extra flags off when the layout has no such composition to give, so
// callers may touch s.obj->flags only after a true result.
bool setup(HudSlot& s, uint32_t layout, const char* comp, float prio, uint32_t flags = 0) {
    if (!aet_obj_setup_comp(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, prio)) return false;
    s.obj->flags |= flags;
    return true;
}
// Plays from `from` to `to`, then loops `loop_from`..`loop_to` (null: no loop).
void play(HudSlot& s, const char* from, const char* to, const char* loop_from = nullptr,
          const char* loop_to = nullptr) {
    // A slot whose setup failed has no object, so playing on it does nothing and the state
    // machines below can run on without the art.
    if (!s.obj) return;
    // Many pictures here are set up paused; without clearing the flag the new segment would stand
    // on its first frame.
    s.obj->flags &= ~uint32_t(AET_OBJ_PAUSED);
    if (loop_from) {
        aet_obj_set_segment_loop(&s.obj, from, to, loop_from, loop_to);
        s.obj->flags |= AET_OBJ_LOOP;
    } else {
        // LOOP is left as it was on this path. A caller that reuses a looping object for a
        // one-time segment must clear the flag itself first, or the segment would not come to an
        // end.
        aet_obj_set_segment(&s.obj, from, to);
    }
}
// A tap on a button's touch region this frame (released within the short-press time).
bool tapped(const TouchRegion* r) { return r && (r->state & TOUCH_TAPPED); }
// The old region is destroyed first, so the setup functions can run again on the same HUD. A
// region handed out by a failed creation is destroyed as well.
void make_region(TouchRegion** r, uint32_t layout, const char* comp) {
    if (*r) touch_region_destroy(r);
    if (touch_region_create(r, layout, comp) <= 0 && *r) touch_region_destroy(r);
}
// An absent or never set up object counts as finished, so a state that waits for an animation
// cannot hang on missing art.
bool done(const HudSlot& s) { return !s.obj || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj); }
// Bit 0 of the slot flags decides drawing alone; bit 1 decides whether the update loops advance
// the object, so a hidden picture keeps its place in time.
void draw_bit(HudSlot& s, bool on) { s.flags = on ? s.flags | 1u : s.flags & ~1u; }

// The value packs two things: signed frames in the low 16 bits and the digit set in the high 16
// bits. For 0x10096 that is set 1 and 150 frames, so the large call shows 02 and the small one 50.
// Negative frames, such as the -1 of an idle countdown, show as zero.
void warp_digits(SprDraw* sprite, uintptr_t value, bool large) {
    if (!sprite) return;
    const int frames = std::max(0, int(int16_t(uint32_t(value) & 0xFFFF)));
    // The sets follow the packing in cockpit_warp_update: 0 plain warp, 1 change of place, 2
    // refuge. Clamping keeps a stray value inside the three-entry tables.
    const int set = std::max(0, std::min(2, int(uint32_t(value) >> 16)));
    static const uint32_t kLarge[3] = {0x20730, 0x20744, 0x2073A}, kSmall[3] = {0x20758, 0x2076C, 0x20762};
    const uint32_t first = large ? kLarge[set] : kSmall[set];
    uint32_t digits[11];
    for (int i = 0; i < 10; ++i) digits[i] = first + uint32_t(i);
    digits[10] = first;
    // The remainder of the second is scaled from 60 frames to 100 parts and truncated: 30 frames
    // give 50 and 59 give 98, so the small number stays within two digits.
    const int v = large ? frames / 60 : (frames % 60) * 100 / 60;
    spr_draw_number(sprite, v, "%02d", large ? 26.0f : 16.0f, digits);
}
}  // namespace

bool cockpit_draw_warp_wait(SprDraw* sprite, uintptr_t value) {
    // The wait is in frames and is shown as whole seconds rounded down: 119 frames read 1 and
    // anything under 60 reads 0. A negative wait draws nothing.
    const int frames = int(int32_t(value));
    if (!sprite || frames < 0) return true;
    char text[16];
    std::snprintf(text, sizeof text, "%d", frames / 60);
    // The text is drawn from a copy, so the caller's sprite keeps its own values.
    SprDraw d = *sprite;
    spr_draw_text(-1, text, &d, 0, 0xFFFFFFFFu, 0, 0);
    return true;
}
bool cockpit_draw_warp_seconds(SprDraw* sprite, uintptr_t value) {
    warp_digits(sprite, value, true);
    return true;
}
bool cockpit_draw_warp_hundredths(SprDraw* sprite, uintptr_t value) {
    warp_digits(sprite, value, false);
    return true;
}

void cockpit_warp_setup(CockpitHud* h) {
    h->warp_priority = 11;
    h->warp_request = 0;
    // -1 means that no countdown runs; the plate in slot 5 stays hidden while the field holds it.
    h->warp_countdown = -1;
    h->warp_accepted = h->warp_ack = h->warp_refuge = h->warp_change = 0;
    HudSlot* s = h->warp_slots;
    // The slots are overwritten, not freed, so objects from an earlier run must be released before
    // this is called. Slots 1 and 5 stay empty here, because their picture depends on the mode;
    // state 0 makes the first update build them.
    for (HudSlot& slot : h->warp_slots) slot = HudSlot{nullptr, 0, 3u, 0};
    setup(s[0], kWarp, "base", h->warp_priority, AET_OBJ_PAUSED);
    setup(s[2], kWarp, "filter", h->warp_priority, AET_OBJ_PAUSED);
    setup(s[3], kWarp, "count", h->warp_priority, AET_OBJ_PAUSED);
    setup(s[4], kWarp, "disabled", h->warp_priority, AET_OBJ_PAUSED);
    draw_bit(s[3], false);
    draw_bit(s[4], false);
    make_region(&h->warp_touch, kWarp, "t_jump");
}

void cockpit_warp_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    HudSlot* s = h->warp_slots;
    // The old mode is kept before it is worked out anew, since the button and the countdown plate
    // are rebuilt or restarted only when it differs.
    const uint8_t was_change = h->warp_change, was_refuge = h->warp_refuge;
    // 1. The mode, fixed while a request stands.
    if (h->warp_request != 1) {
        // A target of 0 or more means change of place, but refuge overrides it, so the two modes
        // are not set together. While a request stands neither is read again, and losing the
        // target then does not swap the button.
        h->warp_change = in.warp_target >= 0;
        h->warp_refuge = in.refuge != 0;
        if (h->warp_refuge) h->warp_change = 0;
    }
    // 2. Allowed, wait and the disabled plate.
    bool allowed = true;
    int wait = 0;
    bool disabled = false;
    const int kind = player_battle_kind();
    if (is_aether_battle_kind(kind)) {
        wait = in.warp_wait;
        if (wait > 0) allowed = false;
        // 1800 frames are 30 seconds at the 60 a second used by the digits. From there on the
        // disabled plate replaces the wait count, which is why wait goes back to 0.
        if (battle_hud_work().remain_frames <= 1800) allowed = false, wait = 0, disabled = true;
    }
    // The acknowledgement blocks the button for a single update: it is read here and cleared at
    // once.
    if (h->warp_ack) allowed = false;
    h->warp_ack = 0;
    if (game_flow().mode == TUTORIAL && ckw::tutorial_running()) allowed = false;
    // While the HUD is faded below nine tenths a tap neither starts nor cancels a request.
    if (cockpit_hud_opacity() < 0.9f) allowed = false;
    h->warp_allowed = allowed;
    h->warp_wait_count = wait;
    h->warp_disabled_plate = disabled;
    // 3. The touch.
    const bool tap = tapped(h->warp_touch);
    if (tap && allowed) {
        // The first tap raises the request and a second one takes it back. In plain warp and
        // change of place the second tap counts only while the countdown is above 0; in refuge it
        // counts at any time.
        if (h->warp_request != 1) {
            h->warp_request = 1;
            h->warp_countdown = -1;
            h->warp_accepted = 0;
        } else if (h->warp_refuge || h->warp_countdown > 0) {
            h->warp_request = 0;
        }
    } else if (h->warp_request == 1 && h->warp_accepted) {
        // An accepted request ends here, but only in an update without an allowed tap, as the tap
        // branch is tried first.
        h->warp_request = 0;
    }
    // 4. The button.
    HudSlot& b = s[1];
    // State 0 is a rebuild still to be done and must not be overwritten. Otherwise a change of
    // mode comes before a change of request; memory is 1 while the button shows a standing
    // request, so each start and end of a request is noticed once.
    if (b.state != 0) {
        if (h->warp_refuge != was_refuge)
            b.state = h->warp_refuge ? 3 : 0;
        else if (in.warp_reset || h->warp_change != was_change)
            b.state = 0;
        else if (b.memory == 0 && h->warp_request == 1)
            b.state = 1, b.memory = 1;
        else if (b.memory == 1 && h->warp_request != 1)
            b.state = 2, b.memory = 0;
    }
    const bool mode = h->warp_refuge || h->warp_change;
    // 0 builds the button, 1 starts the request loop, 2 plays its end and 3 freezes the button for
    // refuge. All of them lead to 10, where nothing more is done until the checks above pick a new
    // state.
    switch (b.state) {
        case 0:
            // The two special modes start looping as soon as they are built, while the plain
            // button rests paused until a request calls play.
            if (mode) {
                if (setup(b, kWarp, h->warp_refuge ? "warp_refuge" : "warp_change", h->warp_priority))
                    play(b, nullptr, "on", "on", "change");
            } else if (setup(b, kWarp, "warp", h->warp_priority, AET_OBJ_PAUSED)) {
                b.obj->flags |= AET_OBJ_LOOP;
            }
            // Memory falls back to 0 even if a request stands, so the next update sees the
            // difference and starts the request loop on the new picture.
            b.memory = 0;
            // The resting state is entered even when setup failed, so missing art is not asked for
            // again until a reset or a change of mode.
            b.state = 10;
            break;
        case 1:
            play(b, mode ? "change" : nullptr, "loop_st", "loop_st", "loop_end");
            b.state = 10;
            break;
        case 2:
            if (mode)
                play(b, "loop_end", nullptr, "on", "change");
            else {
                // The request loop had set LOOP; it has to go before the closing segment, which is
                // meant to run once.
                if (b.obj) b.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
                play(b, "loop_end", nullptr);
            }
            b.state = 10;
            break;
        case 3:
            if (h->warp_refuge && b.obj) {
                // The object already loaded is kept and held still at its "on" segment; pausing
                // after the segment is set keeps it there.
                b.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
                aet_obj_set_segment(&b.obj, "on", nullptr);
                b.obj->flags |= AET_OBJ_PAUSED;
            }
            b.state = 10;
            break;
        default: break;
    }
    // 5. Filter, wait count, disabled plate.
    draw_bit(s[2], !allowed);
    draw_bit(s[3], wait > 0);
    // The callback carries the number itself, not a pointer, so it has to be set again in each
    // update that shows a count.
    if (wait > 0) aet_node_set_callback("count_DM", &s[3].obj, cockpit_draw_warp_wait, uintptr_t(uint32_t(wait)));
    draw_bit(s[4], disabled);
    // 6. The countdown plate.
    HudSlot& c = s[5];
    // A new mode needs another composition. The plate stays hidden in the update that builds it
    // and can show from the next one.
    if (h->warp_change != was_change || h->warp_refuge != was_refuge) c.state = 0;
    if (c.state == 0) {
        const char* comp = h->warp_refuge ? "warp_time_r" : h->warp_change ? "warp_time_c" : "warp_time";
        setup(c, kWarp, comp, h->warp_priority, AET_OBJ_PAUSED);
        draw_bit(c, false);
        c.state = 1;
    } else {
        const bool on = h->warp_request == 1 && h->warp_countdown != -1;
        draw_bit(c, on);
        if (on) {
            const int set = h->warp_refuge ? 2 : h->warp_change ? 1 : 0;
            // The mask keeps a long or negative countdown from spilling into the digit set. Refuge
            // with 90 frames left packs to 0x2005A and reads 01 and 50.
            const uintptr_t v = uintptr_t(uint32_t(set) << 16 | (uint32_t(h->warp_countdown) & 0xFFFFu));
            aet_node_set_callback("time_l_DM", &c.obj, cockpit_draw_warp_seconds, v);
            aet_node_set_callback("time_s_DM", &c.obj, cockpit_draw_warp_hundredths, v);
        }
    }
    for (HudSlot& slot : h->warp_slots)
        if ((slot.flags & 2u) && slot.obj && (slot.obj->flags & AET_OBJ_SETUP)) aet_obj_update(slot.obj);
}

void cockpit_warp_draw(CockpitHud* h) {
    // Only drawing stops here; cockpit_warp_update still keeps the request and the animations
    // going.
    if (ckw::quiet_level() >= 2) return;
    if (ckw::tutorial_running()) return;
    cockpit_slots_draw(h->warp_slots, 6, cockpit_hud_opacity());
}

void cockpit_special_setup(CockpitHud* h) {
    h->special_priority = 11;
    h->special_state = 0;
    h->special_shown = 0;
    h->special_present = h->special_pressed = h->special_cancelled = h->special_release = h->special_block = 0;
    HudSlot* s = h->special_slots;
    static const char* const kComps[7] = {"gau_base", "gau_max", "gau", "btn", "filter", "charged", "mes_ready"};
    for (int i = 0; i < 7; ++i) {
        s[i] = HudSlot{nullptr, 0, 3u, 0};
        // Only the charge bar and the filter are needed from the start. The other slots begin in
        // state 0 and are loaded by the update when their moment comes.
        if (i == 2 || i == 4) setup(s[i], kSpecial, kComps[i], h->special_priority, AET_OBJ_PAUSED);
    }
    make_region(&h->special_touch, kSpecial, "region");
}

void cockpit_special_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    // Block and release are one-shot signals: they are copied and cleared together, so whoever
    // wants them to last must set them again before each update. Block holds off only the touch,
    // not a release.
    const bool block = h->special_block, release = h->special_release;
    h->special_block = h->special_release = 0;
    const float charge = in.special_ratio;
    h->special_present = in.has_special;
    const bool touch = tapped(h->special_touch) && !block;
    bool charged = false, pressed = false, cancelled = false, reset = false, cancel_armed = false;
    // 0 is charging, 1 full and waiting for a touch, 2 armed, 3 in use. A charge that falls in
    // state 1 does not lead back to 0; only a touch leaves that state.
    switch (h->special_state) {
        case 0:
            if (charge >= 1.0f) h->special_state = 1, charged = true;
            break;
        case 1:
            if (touch) h->special_state = 2, pressed = true;
            break;
        case 2:
            // Use of the special is tested before the touch, so a tap in the same update does not
            // cancel it. A cancel while armed returns to 1, as the charge has not been spent.
            if (in.special_active)
                h->special_state = 3;
            else if (touch || release)
                h->special_state = 1, cancelled = true, cancel_armed = true;
            break;
        case 3:
            // A cancel during use goes back to charging and plays the button's end, while a use
            // that simply ran out only resets the button.
            if (touch || release)
                h->special_state = 0, cancelled = true;
            else if (!in.special_active)
                h->special_state = 0, reset = true;
            break;
    }
    // Once armed, the gauge value is reported as full, however the real charge drains.
    h->special_shown = h->special_state >= 2 ? 1.0f : charge;
    HudSlot* s = h->special_slots;
    // 0, 1: the gauge frames.
    for (int i = 0; i <= 1; ++i) {
        HudSlot& g = s[i];
        // Arming closes both frames: state 2 plays them out once, 3 waits for the end and goes to
        // 0, which loads them afresh. State 4 is left alone because it marks missing art.
        if (pressed && g.state != 4) g.state = 2;
        if (g.state == 0) {
            // A frame the art lacks is a fault told once: the slot stays empty for this HUD.
            if (!setup(g, kSpecial, i == 0 ? "gau_base" : "gau_max", h->special_priority)) {
                g.state = 4;
                continue;
            }
            play(g, nullptr, "on");
            g.obj->flags |= AET_OBJ_LOOP;
            g.state = 1;
        } else if (g.state == 2) {
            if (g.obj) g.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            play(g, "on", nullptr);
            g.state = 3;
        } else if (g.state == 3 && done(g)) {
            g.state = 0;
        }
    }
    // The full gauge and the charge bar take turns: at a charge of 1 slot 1 is drawn, below it
    // slot 2.
    draw_bit(s[1], charge >= 1.0f);
    // 2: the charge bar.
    if (s[2].obj && (s[2].obj->flags & AET_OBJ_SETUP))
        aet_obj_set_frame_ratio(&s[2].obj, std::max(0.0f, std::min(1.0f, charge)));
    draw_bit(s[2], charge < 1.0f);
    // 3: the button, the frame's last event deciding.
    HudSlot& b = s[3];
    // The order matters, as later lines win. Cancelling while armed raises both cancelled and
    // cancel_armed, so 40 replaces 30 and the button returns to its ready loop instead of the idle
    // one.
    if (charged) b.state = 10;
    if (pressed) b.state = 20;
    if (reset) b.state = 0;
    if (cancelled) b.state = 30;
    if (cancel_armed) b.state = 40;
    auto loop_state = [&](const char* from, const char* to, const char* lf, const char* lt) {
        // If the button cannot be loaded the state stays as it is, so the next update tries again;
        // 100 is the resting state after success.
        if (!b.obj && !setup(b, kSpecial, "btn", h->special_priority)) return;
        play(b, from, to, lf, lt);
        b.state = 100;
    };
    switch (b.state) {
        case 0: loop_state(nullptr, "loop_st", "loop_st", "loop_st"); break;
        case 10: loop_state("loop_st", "loop_end", "loop_st", "loop_end"); break;
        case 20: loop_state("loop_end", "loop_st2", "loop_st2", "loop_end2"); break;
        case 30:
            // LOOP is cleared so that the segment can finish; state 31 waits for that and then
            // returns to the idle picture.
            if (b.obj) b.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            play(b, "loop_end2", "loop_st2");
            b.state = 31;
            break;
        case 31:
            if (done(b)) b.state = 0;
            break;
        case 40:
            if (b.obj) b.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
            play(b, "loop_st3", nullptr);
            b.state = 41;
            break;
        case 41:
            // Back to 10, the ready loop, because the charge is still there after an armed cancel.
            if (done(b)) b.state = 10;
            break;
        default: break;
    }
    // 4: the filter while blocked; 5, 6: the charged flash and its message, once.
    draw_bit(s[4], block);
    for (int i = 5; i <= 6; ++i) {
        // Charged is true only in the update that goes from state 0 to 1, so the cue and both
        // pictures start once per charge. The cue sounds even if the message art is missing.
        if (charged) {
            if (i == 6) hud_cue(66811, 2);
            if (setup(s[i], kSpecial, i == 5 ? "charged" : "mes_ready", h->special_priority)) {
                s[i].obj->flags &= ~uint32_t(AET_OBJ_LOOP);
                s[i].state = 1;
            }
        } else if (s[i].state == 1 && done(s[i])) {
            aet_obj_stop(&s[i].obj);
            s[i].state = 0;
        }
    }
    // Both results hold for one update and are overwritten by the next, so they have to be read in
    // between.
    h->special_pressed = pressed;
    h->special_cancelled = cancelled;
    for (HudSlot& slot : h->special_slots)
        if ((slot.flags & 2u) && slot.obj && (slot.obj->flags & AET_OBJ_SETUP)) aet_obj_update(slot.obj);
}
