// The cockpit's interaction prompt (what can be used within reach and whether it can)
// and the machine panel shown while the pilot sits in a machine or uses a
// satellite-bunker marker.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "hud/overlay_env.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"
#include "ui2d/spr_text.h"

namespace {
constexpr uint32_t kPrompt = 0x20006, kPanel = 0x20008;
constexpr float kPrio = 11.0f;

// Indexed by the prompt kind: 0 to 10 are machine types, 11 the lift, 12 the catapult, 13 and 14
// the bunkers, 15 the giant weapon. The order is tied to cockpit_prompt_kind and to the panel's
// name_kind.
const char* const kKindNames[16] = {"リペアポッド",
                                    "ガン・ターレットR",
                                    "バギー",
                                    "戦車",
                                    "装甲車",
                                    "ホバーキャリア",
                                    "ガン・ターレットG",
                                    "ガン・ターレットM",
                                    "テスト",
                                    "ホバーキャリアS",
                                    "ガン・ターレットL",
                                    "リフト",
                                    "カタパルト",
                                    "zodizozed",
                                    "zodizozedR",
                                    "巨大兵器"};

// A null frame means that the panel opens without a frame picture. Seats is the number of seat
// marks, and base tells whether the base plate and the life gauges are drawn.
struct MachineRow {
    const char* frame;
    int seats;
    bool base;
};
// One row per machine type, 0 to 10. The type is clamped to this range before it is used as an
// index, so a new row needs wider clamps too.
const MachineRow kMachines[11] = {{"repair_pod", 0, false}, {"gun_pod", 0, true},     {nullptr, 0, true},
                                  {nullptr, 0, true},       {"armored_car", 0, true}, {"armored_car", 3, true},
                                  {"gun_pod", 0, true},     {"gun_pod", 0, true},     {"armored_car", 0, true},
                                  {"armored_car", 3, true}, {"gun_pod", 0, true}};
const char* const kSeatRegions[3] = {"t_armored_car1", "t_armored_car2", "t_armored_car3"};

int machine_type_of(int key) {
    if (key == -1) return -1;
    // The type sits in bits 12 to 19 and is read as a signed byte: key 0x5000 gives 5, a byte of
    // 32 is cut to 10 and a negative one becomes 0. Only the key -1 gives "none".
    return std::max(0, std::min(10, int(int8_t((uint32_t(key) >> 12) & 0xFF))));
}

bool loop(HudSlot& s, uint32_t layout, const char* comp) {
    // Plays the opening up to "loop_st" and then repeats the part up to "loop_end"; the closing
    // part after it is left to the caller.
    if (!aet_obj_setup_segment_loop(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, nullptr, "loop_st", "loop_st",
                                    "loop_end", kPrio))
        return false;
    s.obj->flags |= AET_OBJ_LOOP;
    return true;
}
bool once(HudSlot& s, uint32_t layout, const char* comp, uint32_t flags = 0) {
    if (!aet_obj_setup_comp(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, kPrio)) return false;
    // LOOP is dropped so that done can become true. PAUSED is passed for pictures that are placed
    // by hand through ratio.
    s.obj->flags = (s.obj->flags & ~uint32_t(AET_OBJ_LOOP)) | flags;
    return true;
}
bool done(const HudSlot& s) { return !s.obj || !(s.obj->flags & AET_OBJ_SETUP) || aet_obj_is_finished(&s.obj); }
void stop(HudSlot& s) {
    if (s.obj) aet_obj_stop(&s.obj);
}
void ratio(HudSlot& s, float r) {
    if (!s.obj || !(s.obj->flags & AET_OBJ_SETUP)) return;
    // The pause holds the frame where the ratio puts it, as advance still updates the object
    // afterwards. Without it a gauge would run on by itself.
    s.obj->flags |= AET_OBJ_PAUSED;
    aet_obj_set_frame_ratio(&s.obj, std::max(0.0f, std::min(1.0f, r)));
}
void advance(HudSlot& s) {
    if ((s.flags & 2u) && s.obj && (s.obj->flags & AET_OBJ_SETUP)) aet_obj_update(s.obj);
}
// Joins two small numbers into one comparable memory value: pack(13, 1) is 0x1000D. The cut to 16
// bits keeps a -1 in the low half from filling the high half.
int pack(int lo, int hi) { return int(uint32_t(uint16_t(lo)) | uint32_t(uint16_t(hi)) << 16); }

bool kind_name(SprDraw* sprite, uintptr_t kind, float size, int style) {
    // The kind is unsigned here, so a -1 passed by a caller becomes a huge number and is dropped
    // by the same test.
    if (!sprite || kind >= 16) return true;
    SprDraw d = *sprite;
    spr_draw_text(-1, kKindNames[kind], &d, size, 0xFFCBEE68u, uint32_t(style), 0);
    return true;
}
}  // namespace

bool cockpit_draw_prompt_name(SprDraw* sprite, uintptr_t kind) { return kind_name(sprite, kind, 12, 1); }
bool cockpit_draw_panel_name(SprDraw* sprite, uintptr_t kind) { return kind_name(sprite, kind, 10, 2); }
bool cockpit_draw_bunker_time(SprDraw* sprite, uintptr_t value) {
    if (!sprite) return true;
    const int v = int(int32_t(value));
    uint32_t digits[11];
    // Below 30 another digit set is used, so 30 is still drawn with the normal one.
    const uint32_t first = v < 30 ? 0x20CB3 : 0x20CA9;
    for (int i = 0; i < 10; ++i) digits[i] = first + uint32_t(i);
    digits[10] = first;
    spr_draw_number(sprite, v, "%d", -float(spr_get_width(first)), digits);
    return true;
}

// The order of the tests is the priority: bunker before machine, then catapult, lift and giant
// weapon, with the blocked variant of each pair first. Returns -1 when nothing is within reach; ng
// and reason are written in each case.
int cockpit_prompt_kind(const CockpitHudInput& in, bool* ng, int* reason) {
    *ng = false;
    *reason = 0;
    if (in.bunker_ng != -1) {
        *ng = true;
        int cls = 0, team = -1, state = 1;
        // If the marker cannot be looked up, reason stays 0 and the prompt appears as blocked
        // without a message. Otherwise class 2 comes first, then a foreign team, then state 0;
        // team -1 counts as nobody's.
        if (ckw::marker_reason(in.bunker_ng, &cls, &team, &state)) {
            if (cls == 2)
                *reason = 1;
            else if (team != -1 && team != in.team)
                *reason = 2;
            else if (state == 0)
                *reason = 3;
        }
        return 13;
    }
    if (in.bunker_ok != -1) return 13;
    if (in.machine_ng != -1) {
        const int k = machine_type_of(in.machine_ng);
        *ng = k >= 0;
        return k;
    }
    if (in.machine_ok != -1) return machine_type_of(in.machine_ok);
    if (in.catapult_key != -1) return 12;
    if (in.lift_key != -1) return 11;
    if (in.giant_weapon) return 15;
    return -1;
}

void cockpit_prompt_setup(CockpitHud* h) {
    for (HudSlot& s : h->prompt_slots) s = HudSlot{nullptr, 0, 3u, 0};
    // A high half of -1 cannot match a wanted value, whose high half is 0 or 1.
    h->prompt_slots[0].memory = pack(0, -1);
    h->prompt_slots[1].memory = pack(-1, -1);
}

void cockpit_prompt_update(CockpitHud* h) {
    bool ng = false;
    int reason = 0;
    const int kind = cockpit_prompt_kind(h->input, &ng, &reason);
    HudSlot& a = h->prompt_slots[0];
    // Kind and blocked flag are compared as one number, so a prompt that merely turns from usable
    // to blocked is closed and opened again as well.
    const int want = pack(kind, ng ? 1 : 0);
    // Both slots step through the same states: 0 empty, 1 shown, 2 closing, 3 art missing. A new
    // prompt waits until the old one has closed, so the two do not overlap in one slot.
    if (a.state == 0 && kind >= 0) {
        const char* comp = kind == 13 ? (ng ? "ng_ste" : "ok_ste") : (ng ? "ng" : "ok");
        // Stored before the loading attempt, so that state 3 also knows which prompt failed.
        a.memory = want;
        if (loop(a, kPrompt, comp)) {
            aet_node_set_callback("name_DM", &a.obj, cockpit_draw_prompt_name, uintptr_t(kind));
            a.state = 1;
        } else {
            a.state = 3;  // the art lacks it: asked again only for another prompt
        }
    } else if (a.state == 3 && a.memory != want) {
        a.state = 0;
    } else if (a.state == 1 && a.memory != want) {
        // Without LOOP cleared the closing segment would not finish and state 2 would keep the
        // slot.
        if (a.obj) a.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
        aet_obj_set_segment(&a.obj, "loop_end", nullptr);
        a.state = 2;
    } else if (a.state == 2 && done(a)) {
        stop(a);
        a.state = 0;
    }
    HudSlot& b = h->prompt_slots[1];
    // Only a blocked bunker has a reason text; for anything else why is 0, which closes a message
    // still on show.
    const int why = kind == 13 && ng ? reason : 0;
    const int want_b = pack(why, ng ? 1 : 0);
    if (b.state == 0 && why >= 1 && why <= 3) {
        b.memory = want_b;
        // The message numbers do not follow the reason numbers: reason 1 takes message 2 and
        // reason 2 takes message 1.
        b.state = loop(b, kPrompt, why == 1 ? "ste_mes2" : why == 2 ? "ste_mes1" : "ste_mes3") ? 1 : 3;
    } else if (b.state == 3 && b.memory != want_b) {
        b.state = 0;
    } else if (b.state == 1 && b.memory != want_b) {
        if (b.obj) b.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
        aet_obj_set_segment(&b.obj, "loop_end", nullptr);
        b.state = 2;
    } else if (b.state == 2 && done(b)) {
        stop(b);
        b.state = 0;
    }
    // In player states 10 to 13 the prompt is only made invisible. Its states and animations go
    // on, so it is up to date when it comes back.
    const bool hidden = h->input.state >= 10 && h->input.state <= 13;
    for (HudSlot& s : h->prompt_slots) {
        aet_obj_set_visible(&s.obj, !hidden);
        advance(s);
    }
}

void cockpit_prompt_draw(CockpitHud* h) { cockpit_slots_draw(h->prompt_slots, 2, cockpit_hud_opacity()); }
void cockpit_prompt_release(CockpitHud* h) { tgif_slots_free(h->prompt_slots, 2); }

void cockpit_panel_setup(CockpitHud* h) {
    MachinePanel& p = h->machine_panel;
    p = MachinePanel{};
    p.machine_type = -1;
    p.name_kind = -1;
    for (HudSlot& s : p.panel_slots) s = HudSlot{nullptr, 0, 3u, 0};
    // Slots 2 and 6 to 15 are left empty, since their pictures depend on the machine or on an
    // event and are loaded by the update.
    once(p.panel_slots[0], kPanel, "base", AET_OBJ_PAUSED);
    once(p.panel_slots[1], kPanel, "satellite_R_base", AET_OBJ_PAUSED);
    once(p.panel_slots[3], kPanel, "name", AET_OBJ_PAUSED);
    once(p.panel_slots[4], kPanel, "gauge_red", AET_OBJ_PAUSED);
    once(p.panel_slots[5], kPanel, "gauge", AET_OBJ_PAUSED);
}

void cockpit_panel_update(CockpitHud* h) {
    MachinePanel& p = h->machine_panel;
    // The hold and fade timers are lowered by the frames that have really passed, so a skipped
    // frame does not stretch them.
    const int step = hud_frames_elapsed();
    p.is_driver = p.has_shield = 0;
    float life = 0, boost = 0, timer = 0, shield = 0, recharge = 0;
    int type = -1, cls = 0, state = 0, team = -1;
    bool driver = false, up = false;
    p.in_machine = ckw::own_machine(&life, &type, &boost, &driver);
    // The marker is asked about only outside a machine, so at most one of the two flags is set.
    p.on_marker = !p.in_machine && ckw::own_marker(&life, &timer, &cls, &state, &team);
    if (p.in_machine) {
        p.machine_type = std::max(0, std::min(10, type));
        p.life = std::max(0.0f, std::min(1.0f, life));
        if (ckw::own_shield(&shield, &recharge, &up)) p.has_shield = 1;
        p.boost = boost;
        p.is_driver = driver ? 1 : 0;
    } else if (p.on_marker) {
        p.machine_type = -1;
        // The test for a finite value must come before the clamp: with NaN, std::min(1.0f, life)
        // returns 1, and the panel would show full life.
        p.life = std::isfinite(life) ? std::max(0.0f, std::min(1.0f, life)) : 0.0f;
        p.marker_value = state == 1 ? timer : 0.0f;
    } else {
        // All three are cleared together, so that entering the next machine does not start with a
        // trail left by the last one.
        p.life = p.life_previous = p.life_trail = 0;
    }
    p.shield_ratio = shield;
    p.shield_recharge = recharge;
    p.shield_up = up ? 1 : 0;
    // 3. The delayed bar: held a second after a drop, then falls 1/180 a frame.
    if (p.life < p.life_previous) p.trail_hold = 60;
    // Example: life drops from 1.0 to 0.7. The trail stays at 1.0 for 60 frames and then needs 54
    // more to reach 0.7. A further drop starts the hold again, and life rising past the trail
    // pulls it along at once.
    if (p.life_trail > p.life) {
        if (p.trail_hold > 0)
            p.trail_hold = std::max(0, p.trail_hold - step);
        else
            p.life_trail = std::max(p.life, p.life_trail - float(step) / 180.0f);
    } else {
        p.life_trail = p.life;
    }
    p.life_previous = p.life;
    // 4. Fades.
    if (std::fabs(p.boost - 1.0f) <= 1e-5f)
        p.vehicle_boost_fade = std::max(0, p.vehicle_boost_fade - step);
    else
        p.vehicle_boost_fade = p.in_machine ? 60 : 0;
    // A full shield that is not raised counts down from 60 and so fades out over 60 frames. Any
    // other condition sets the counter to 60 in a machine and to 0 outside; the boost counter
    // above works the same way.
    if (std::fabs(p.shield_ratio - 1.0f) <= 1e-5f && !p.shield_up)
        p.shield_fade = std::max(0, p.shield_fade - step);
    else
        p.shield_fade = p.in_machine ? 60 : 0;
    // 5. Opening and closing.
    HudSlot* s = p.panel_slots;
    if (p.panel_state == 1 && !p.in_machine && !p.on_marker) {
        p.panel_state = 0;
        p.frame_name = nullptr;
    } else if (p.panel_state == 0 && (p.in_machine || p.on_marker)) {
        // Frame, seats and name are chosen once, at opening, and hold until the panel has closed.
        if (p.on_marker) {
            p.frame_name = "satellite";
            p.seat_count = 0;
            p.name_kind = cls >= 1 ? 14 : 13;
        } else {
            const MachineRow& row = kMachines[p.machine_type];
            p.frame_name = row.frame;
            p.seat_count = row.seats;
            for (int v = 0; v < row.seats && v < 3; ++v) {
                // Seat centres come from the layout's regions: corner plus half the size, cut to
                // whole units, so x 100 with width 33 gives 116. A region not found leaves the
                // seat at 0, 0.
                AetRegion r{};
                p.seat_points[v][0] = p.seat_points[v][1] = 0;
                if (aet_find_region(&r, kPanel, kSeatRegions[v]) && r.kind == 0) {
                    p.seat_points[v][0] = std::trunc(r.v[0] + r.v[2] * 0.5f);
                    p.seat_points[v][1] = std::trunc(r.v[1] + r.v[3] * 0.5f);
                }
            }
            p.name_kind = p.machine_type;
        }
        aet_node_set_callback("name_DM.pic", &s[3].obj, cockpit_draw_panel_name, uintptr_t(p.name_kind));
        // The current life is stored in millionths as the starting point, so that simply entering
        // a machine does not count as a repair.
        s[7].memory = int32_t(p.life * 1e6f);
        p.repaired = 0;
        // -1 stands for an empty seat, so a seat already taken at opening plays its effect in the
        // first update.
        for (int v = 12; v < 16; ++v) s[v].memory = -1;
        p.panel_state = 1;
    }
    const bool open = p.panel_state == 1;
    // 6. Warning condition 1.
    h->warning_on[1] = p.in_machine && p.life < 0.4f;
    // 7. Slots.
    if (p.name_kind == 14) {
        // The time plate belongs to name kind 14 alone. Its callback gets the value with the
        // fraction cut off, and is set again each time because the number is carried in the
        // argument.
        aet_node_set_callback("SBR_time_DM", &s[1].obj, cockpit_draw_bunker_time,
                              uintptr_t(uint32_t(int32_t(p.marker_value))));
        s[1].flags |= 1u;
    } else {
        s[1].flags &= ~1u;
    }
    if (!open) {
        // Stopping the frame and returning to state 0 lets the next opening load the frame of its
        // own machine.
        stop(s[2]);
        s[2].state = 0;
    } else if (p.frame_name && s[2].state == 0 && loop(s[2], kPanel, p.frame_name)) {
        s[2].state = 1;
    }
    if (open) {
        // Both gauges run backwards: full life is ratio 0 and no life is ratio 1. Slot 4 follows
        // the delayed trail, so a fresh loss shows as the gap between the two.
        ratio(s[4], 1.0f - p.life_trail);
        ratio(s[5], 1.0f - p.life);
    }
    // The limits belong to the lower band: exactly 0.5 is band 1 and exactly 0.25 is band 2. The
    // frame is reloaded only when the band changes, or its loop would start over in each update.
    const int band = p.life > 0.5f ? 0 : p.life > 0.25f ? 1 : 2;
    if (s[6].memory != band) {
        if (band == 0)
            stop(s[6]);
        else
            loop(s[6], kPanel, band == 1 ? "waku_50" : "waku_25");
        s[6].memory = band;
    }
    // This is the life of the last update, as slot 7's memory is rewritten only after the switch.
    // The margin is wider than the loss from storing millionths, so rounding does not pass for a
    // repair.
    const float shown = float(s[7].memory) / 1e6f;
    if (p.life > shown + 1e-5f) p.repaired = 1;
    // 0 waits for a repair, 1 plays the repair picture, 2 the one for full life.
    switch (s[7].state) {
        case 0:
            if (p.repaired && once(s[7], kPanel, "repair")) p.repaired = 0, s[7].state = 1;
            break;
        case 1:
            if (shown >= 1.0f && once(s[7], kPanel, "full"))
                s[7].state = 2;
            else if (done(s[7])) {
                // If life rose again while the picture played, repaired is still set: the object
                // is kept and state 0 starts it anew in the next update.
                if (!p.repaired) stop(s[7]);
                s[7].state = 0;
            }
            break;
        case 2:
            if (done(s[7])) p.repaired = 0, stop(s[7]), s[7].state = 0;
            break;
    }
    s[7].memory = int32_t(p.life * 1e6f);
    if (open) {
        // The sign of boost picks the gauge. Above 0 it is the remaining boost; at 0 or below it
        // counts up from -1, so -0.25 sets the second gauge to ratio 0.75.
        const int want = p.boost > 0 ? 1 : 2;
        if (s[8].state != want && once(s[8], kPanel, want == 1 ? "gauge_boost" : "gauge_boost_ef", AET_OBJ_PAUSED))
            s[8].state = want;
        ratio(s[8], want == 1 ? 1.0f - p.boost : 1.0f + p.boost);
    }
    // State 1 waits for a negative boost to climb back to 0, then the full picture plays once in
    // state 2. A boost of exactly 0 on entry skips the wait.
    if (s[9].state == 0 && p.boost <= 0 && p.is_driver) {
        s[9].state = 1;
        if (p.boost == 0 && once(s[9], kPanel, "gauge_boost_full")) s[9].state = 2;
    } else if (s[9].state == 1 && p.boost >= 0) {
        if (once(s[9], kPanel, "gauge_boost_full")) s[9].state = 2;
    } else if (s[9].state == 2 && done(s[9])) {
        stop(s[9]);
        s[9].state = 0;
    }
    if (p.has_shield) {
        // Here memory, not state, holds the gauge in use, and it changes only when loading worked,
        // so a failure is tried again. An emptied shield is measured by its separate recharge
        // value.
        const int want = p.shield_ratio > 0 ? 1 : 2;
        if (s[10].memory != want && once(s[10], kPanel, want == 1 ? "shield_gauge" : "shield_gauge_ef", AET_OBJ_PAUSED))
            s[10].memory = want;
        ratio(s[10], want == 1 ? 1.0f - p.shield_ratio : p.shield_recharge);
        // An empty shield loops its effect until the recharge reaches 1, then the full picture
        // plays once and the slot is free again.
        if (s[11].state == 0 && p.shield_ratio <= 0 && p.is_driver && loop(s[11], kPanel, "shield_gauge_ef2"))
            s[11].state = 1;
        else if (s[11].state == 1 && p.shield_recharge >= 1 && once(s[11], kPanel, "shield_gauge_full"))
            s[11].state = 2;
        else if (s[11].state == 2 && done(s[11]))
            stop(s[11]), s[11].state = 0;
    }
    for (int v = 0; v < 4; ++v) {
        HudSlot& seat = s[12 + v];
        if (!open || v >= p.seat_count) continue;
        const int rider = ckw::machine_rider(v);
        // The effect plays on each change of rider, leaving included. Memory is updated even if
        // the art could not be loaded, so a change is tried only once.
        if (rider != seat.memory) {
            if (once(seat, kPanel, "seat_ef")) {
                // The stored seat points are centres, so the object has to be anchored by its
                // centre.
                seat.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
                aet_obj_set_pos(&seat.obj, p.seat_points[v][0], p.seat_points[v][1], 0);
                seat.state = 1;
            }
            seat.memory = rider;
        } else if (seat.state == 1 && done(seat)) {
            stop(seat);
            seat.state = 0;
        }
    }
    for (HudSlot& slot : p.panel_slots) advance(slot);
}

void cockpit_panel_draw(CockpitHud* h) {
    MachinePanel& p = h->machine_panel;
    if (p.panel_state != 1) return;
    const float a = cockpit_hud_opacity();
    // The marker's type is -1 and must be caught before the table is read. Without a base, slot 0
    // and slots 4 to 7, which hold the life display, are skipped.
    const bool base = p.machine_type < 0 || kMachines[p.machine_type].base;
    HudSlot* s = p.panel_slots;
    for (int i = 0; i < 12; ++i) {
        if (!base && (i == 0 || (i >= 4 && i <= 7))) continue;
        float o = a;
        if (i == 8 || i == 9) {
            if (!p.is_driver) continue;
            // The counter of 60 becomes a factor from 1 to 0 on top of the HUD's opacity, so a
            // full boost gauge fades away.
            o *= float(p.vehicle_boost_fade) / 60.0f;
        }
        if (i == 10 || i == 11) {
            if (!p.is_driver || !p.has_shield) continue;
            o *= float(p.shield_fade) / 60.0f;
        }
        cockpit_slots_draw(&s[i], 1, o);
    }
    const int own = h->input.player;
    for (int v = 0; v < p.seat_count && v < 4; ++v) {
        const int rider = ckw::machine_rider(v);
        // One mark for the own seat, one for an empty seat and one for somebody else.
        const uint32_t mark = rider == own ? 134312u : rider == -1 ? 134311u : 134310u;
        // Two sprites go to the same spot: the mark for the rider and one that depends only on the
        // seat's index.
        for (uint32_t id : {mark, 134307u + uint32_t(v)}) {
            SprDraw d;
            spr_draw_init(&d);
            d.sprite_id = id;
            d.pos[0] = p.seat_points[v][0], d.pos[1] = p.seat_points[v][1];
            d.flags |= SPR_ALIGN_CC;
            // The HUD opacity goes into the top byte as alpha over plain white: 0.5 gives 127.
            d.color = uint32_t(a * 255.0f) << 24 | 0xFFFFFFu;
            d.priority = kPrio;
            spr_draw(&d);
        }
    }
    // The seat effects are drawn apart from the loop above, since they take the plain HUD opacity
    // without the boost or shield fade.
    cockpit_slots_draw(&s[12], 4, a);
}

// The count has to cover the four seat slots after the twelve panel ones.
void cockpit_panel_release(CockpitHud* h) { tgif_slots_free(h->machine_panel.panel_slots, 16); }
