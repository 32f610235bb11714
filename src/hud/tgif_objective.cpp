// The objective and equipment markers of the target-info list: control points, cores
// and bosses, support items and placed objects, NP-change indications, ND ports and the
// capture gauges, with the distance text they share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/gameflow.h"
#include "core/gamerule.h"
#include "hud/feed.h"
#include "hud/overlay_env.h"
#include "hud/tgif.h"
#include "hud/tgif_world.h"
#include "player/player.h"
#include "player/player_work.h"
#include "ui2d/txt.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_shapes.h"

namespace {
// Layout id passed to loop_slot for the point, core and ND port loops. The item slots load from
// 0x20018 and the NP change slot from 0x20077 instead.
constexpr uint32_t kObjLayout = 0x20037;
float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Either source is enough: play type 7 or the co-op battle kind. tgif_update_point uses it for the
// invasion warning and for its co-op overrides of opacity and relation.
bool coop() { return game_flow().play_type == 7 || player_battle_kind() == kBattleKindCoop; }

bool drawable(const TargetInfo* e) { return (e->state & TGIF_ST_DRAWABLE) != 0; }

// The common projection step: rounded screen point, in-front bits, distance, world anchor.
void project_common(TargetInfo* e, const Vec3& world, float out[3]) {
    float sp[3];
    const bool front = tgif_project(world, sp);
    // Both bits are rewritten on every call, so a marker that passes behind the camera stops being
    // drawable at once. The screen's edges are not tested here, unlike in tgif_place_standard.
    e->state = front ? e->state | TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE
                     : e->state & ~uint32_t(TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE);
    // Adding 0.5 before the cut rounds a positive coordinate to the nearest pixel: 100.6 becomes
    // 101. A failed projection gives 0, 0. The depth is dropped, so callers cannot read it from
    // out.
    out[0] = std::trunc(sp[0] + 0.5f), out[1] = std::trunc(sp[1] + 0.5f), out[2] = 0;
    const Vec3 cam = tgif_camera_position();
    const float dx = world.x - cam.x, dy = world.y - cam.y, dz = world.z - cam.z;
    // Measured from the camera and used for the fades. The metres on screen are worked out
    // separately in tgif_draw_distance, from the player's own position to world_anchor.
    e->distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    e->world_anchor[0] = world.x, e->world_anchor[1] = world.y, e->world_anchor[2] = world.z;
}

// The descriptor's point is loaded first and remains the answer when the lookup writes nothing;
// the lookup's result is not looked at.
Vec3 handle_point(const TargetInfo* e, int kind) {
    Vec3 p{e->desc.world_point[0], e->desc.world_point[1], e->desc.world_point[2]};
    tgw::handle_point(e->handle, kind, &p);
    return p;
}

// Callers load only while the slot's state is 0. A failed setup leaves it at 0, so the load is
// tried again on the next update; a successful one sets 1 and loops the art centred on its
// position.
bool loop_slot(HudSlot& s, uint32_t layout, const char* comp) {
    if (!aet_obj_setup_comp(layout, AET_OBJ_SELECTED_ONLY, &s.obj, comp, 6.0f)) {
        s.state = 0;
        return false;
    }
    s.obj->flags |= AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE;
    s.state = 1;
    return true;
}
// Slots without an object are skipped. An object is also advanced here if its slot carries flag 2
// and is running, as the NP change slot does; the others are just moved.
void place_all(HudSlot* s, int n, const float p[3]) {
    for (int i = 0; i < n; ++i)
        if (s[i].obj) {
            aet_obj_set_pos(&s[i].obj, p[0], p[1], 0.0f);
            if ((s[i].flags & 2u) && s[i].state != 0) aet_obj_update(s[i].obj);
        }
}

void sprite_at(uint32_t id, const float p[3], float alpha, uint32_t flags = 0) {
    if (alpha <= 1e-5f) return;
    SprDraw d;
    spr_draw_init(&d);
    d.sprite_id = id;
    d.pos[0] = p[0], d.pos[1] = p[1], d.pos[2] = 0;
    d.flags |= SPR_ALIGN_CC | flags;
    // White tint with the opacity in the top byte: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    d.color = uint32_t(clamp01(alpha) * 255.0f) << 24 | 0xFFFFFFu;
    d.priority = 6;
    spr_draw(&d);
}

// While the list is suppressed, opacities run down from their last values instead of being worked
// out from the distance. Points and ND ports pass all_four as false: their draw functions read no
// opacity but FAR, so running that one down is enough.
void fade_or_objective(TargetInfo* e, bool all_four) {
    if (tgif_work().suppress) {
        if (all_four)
            for (float& o : e->opacity) o = tgif_fade_down(o);
        else
            e->opacity[TGIF_OP_FAR] = tgif_fade_down(e->opacity[TGIF_OP_FAR]);
    } else {
        tgif_fade_objective(e);
    }
}

void number_digits(uint32_t first, uint32_t out[11]) {
    for (int i = 0; i < 10; ++i) out[i] = first + uint32_t(i);
    out[10] = first + 10;
}
}  // namespace

void tgif_draw_distance(const TargetInfo* e) {
    Vec3 own{};
    if (!get_player_position(-2, own)) return;
    const float dx = e->world_anchor[0] - own.x, dy = e->world_anchor[1] - own.y, dz = e->world_anchor[2] - own.z;
    // Whole metres, cut and not rounded: 12.9 prints as 12m.
    const int metres = int(std::sqrt(dx * dx + dy * dy + dz * dz));
    const int was = txt_select_layer(11);
    txt_set_size(8, 10);
    txt_set_color(uint32_t(clamp01(e->opacity[TGIF_OP_FAR]) * 255.0f) << 24 | 0xFFFFFFu);
    txt_locate(e->base[0], e->base[1] + 18.0f);
    txt_printf("\x1b=0\x1d\x1b}0\x1d%dm", metres);
    txt_select_layer(was);
}

// ---- Control points.
void tgif_update_point(TargetInfo* e) {
    float p[3];
    project_common(e, handle_point(e, 0), p);
    e->base[0] = p[0], e->base[1] = p[1], e->base[2] = 0;
    // Variant bit 4 set means state 0, clear means state 1. The state picks the row of base
    // sprites in tgif_draw_point, and decides below whether the occupation loop or the core-down
    // loop may run.
    e->objective_state = (e->desc.variant & (1u << 4)) ? 0 : 1;
    fade_or_objective(e, false);
    const int core = tgw::control_core_state(e->id);
    if (coop()) {
        // These overrides must follow the fade, which would otherwise write the FAR opacity again.
        // With FAR at 0, tgif_draw_point draws nothing for the point.
        if (e->objective_state == 0 && e->relation == 1) e->opacity[TGIF_OP_FAR] = 0.0f;
        if (e->objective_state == 1 && core == 3) e->relation = 2;
    }
    const int kind = player_battle_kind();
    if (is_aether_battle_kind(kind) && e->objective_state == 0) e->opacity[TGIF_OP_FAR] = 0.0f;
    // 0: the invasion warning, yellow then red in its last 20 seconds.
    HudSlot* s = e->point_icons;
    // Outside co-op the time is forced to -1, which makes the warning stop if it was running.
    const float left = coop() ? e->invasion_seconds : -1.0f;
    if (left >= 0.0f) {
        const int want = left <= 20.0f ? 2 : 1;
        // memory holds which colour is playing. When the time crosses 20 seconds, want changes
        // from 1 to 2, the yellow loop is stopped, and the next line loads the red one into the
        // freed slot in the same update. At exactly 20.0 the warning is already red.
        if (s[0].memory != want) tgif_slot_stop(s[0]);
        if (s[0].state == 0 && loop_slot(s[0], kObjLayout, want == 2 ? "inv_red" : "inv_yel")) s[0].memory = want;
    } else if (s[0].state != 0) {
        tgif_slot_stop(s[0]);
        s[0].memory = -1;
    }
    aet_obj_set_visible(&s[0].obj, left >= 0.0f);
    // 1: the front point while happening 2 runs; 2: core down while happening 3 runs.
    const bool h2 = tgw::happening_running(2);
    // In the front line kind the loop is limited to the point with front_index 1; in other kinds
    // any point in state 1 qualifies while happening 2 runs.
    const bool occ = e->objective_state == 1 && h2 && (kind != kBattleKindFrontLine || e->front_index == 1);
    if (occ && s[1].state == 0)
        loop_slot(s[1], kObjLayout, "occ_up");
    else if (!occ && s[1].state != 0)
        tgif_slot_stop(s[1]);
    const bool h3 = tgw::happening_running(3);
    const bool down = e->objective_state == 0 && h3 && e->relation != 2;
    // The core-down art is chosen by relation when it is loaded. Stopping the slot on own_changed
    // makes the next line load it again for the current relation; without that the old side's art
    // would go on looping.
    if (tgif_work().own_changed || (!down && s[2].state != 0)) tgif_slot_stop(s[2]);
    if (down && s[2].state == 0) loop_slot(s[2], kObjLayout, e->relation == 0 ? "coredown_g" : "coredown_t");
    place_all(s, 3, e->base);
}

void tgif_draw_point(TargetInfo* e) {
    if (!drawable(e)) return;
    const float o = clamp01(e->opacity[TGIF_OP_FAR]) * hud_overlay_opacity();
    if (o <= 1e-5f) return;
    // The relation indexes the three columns of kBase, so values outside 0 to 2 are pulled in
    // before the lookup.
    const int r = std::max(0, std::min(2, e->relation));
    static const uint32_t kBase[2][3] = {{0x20c3a, 0x20c4d, 0x20c63}, {0x20c39, 0x20c4c, 0x20c63}};
    sprite_at(kBase[e->objective_state ? 1 : 0][r], e->base, o);
    if (e->objective_state) {
        const int letter = tgw::control_point_letter(e->id);
        // Ten letter sprites lie in a row from 0x20c59: 'C' gives 0x20c5b. Any other letter value
        // is skipped, as it would run into unrelated sprites.
        if (letter >= 'A' && letter <= 'J') sprite_at(0x20c59u + uint32_t(letter - 'A'), e->base, o);
        if (tgw::control_core_state(e->id) == 3) sprite_at(0x20c4b, e->base, o);
    }
    // o already includes the overlay opacity, so it is divided out again and the slots get the
    // marker's own FAR opacity. The early return above keeps o, and with it the overlay opacity,
    // above zero.
    tgif_slots_draw(e->point_icons, 3, o / std::max(hud_overlay_opacity(), 1e-5f));
    tgif_draw_distance(e);
}

// ---- Cores and bosses.
void tgif_update_core(TargetInfo* e) {
    float p[3];
    project_common(e, handle_point(e, 1), p);
    e->base[0] = p[0], e->base[1] = p[1], e->base[2] = 0;
    // Full up to 60, then a linear fall to 0 at 80: a distance of 70 gives 1 - 10 * 0.05 = 0.5.
    // Suppression replaces this with a gradual run-down.
    float& mark = e->opacity[TGIF_OP_MARK];
    if (tgif_work().suppress)
        mark = tgif_fade_down(mark);
    else if (e->distance <= 60)
        mark = 1.0f;
    else if (e->distance <= 80)
        mark = 1.0f - (e->distance - 60) * 0.05f;
    else
        mark = 0.0f;
    // Comes after the distance fade so that it overrides it: a boss mark is shown only while
    // inside_area is set.
    if (e->kind == TGIF_BOSS && !tgif_work().inside_area) mark = 0.0f;
    HudSlot& s = e->core_mark[0];
    // The loop is picked by relation at load time, so a change on the own side must empty the slot
    // first. Relations above 1 load no mark.
    if (tgif_work().own_changed) tgif_slot_stop(s);
    if (s.state == 0 && e->relation <= 1) loop_slot(s, kObjLayout, e->relation == 0 ? "guard" : "target");
    place_all(&s, 1, e->base);
}

void tgif_draw_core(TargetInfo* e) {
    if (!drawable(e)) return;
    tgif_slots_draw(e->core_mark, 1, clamp01(e->opacity[TGIF_OP_MARK]));
}

// ---- Support items and placed objects.
void tgif_update_item(TargetInfo* e) {
    tgif_build_label(e);
    const Vec3 world{e->desc.world_point[0], e->desc.world_point[1] + e->desc.height_offset, e->desc.world_point[2]};
    float p[3];
    // Items are placed at the descriptor's point raised by height_offset, without a handle lookup.
    // tgif_sight_test aims at the same raised point.
    project_common(e, world, p);
    for (int i = 0; i < 3; ++i) e->anchor[i] = e->base[i] = p[i];
    // A named item fades like a robot, with label and gauge opacities; one without a name uses the
    // item ranges and changes just the MARK opacity.
    if (tgif_work().suppress)
        for (float& o : e->opacity) o = tgif_fade_down(o);
    else if (e->name[0])
        tgif_fade_robot(e);
    else
        tgif_fade_item(e);
    // The recycle bit is worked out anew on each update and set only when all the conditions below
    // hold, so it has to be cleared first.
    e->state &= ~uint32_t(TGIF_ST_RECYCLE);
    if (e->kind == TGIF_SUPPORT_ITEM) {
        tgif_sight_test(e, tgif_camera_position());
        // The recycle check below asks drawable(e), so an item hidden behind a wall loses its
        // recycle button as well as its sprite.
        if (e->state & TGIF_ST_BLOCKED) e->state &= ~uint32_t(TGIF_ST_DRAWABLE);
        const int own = get_local_player_index();
        const bool mine = e->desc.team != -1 && own >= 0 && (e->desc.display_flags & TGIF_DF_OWN);
        const PlayerWork* me = own >= 0 ? get_player_work(own) : nullptr;
        const bool ok = tgif_work().assembly_flag && drawable(e) && mine && !is_player_down(-2) &&
                        e->distance <= 30.0f && tgw::item_recyclable(e->id) && me &&
                        me->state != 20;
        if (ok) {
            Vec3 mark{};
            const bool have = tgw::handle_point(e->handle, 0, &mark);
            // The second ray runs from the item to its own handle point and ignores the item
            // itself. When the handle gives no point, no ray is cast and recycling stays allowed.
            const bool hit = have && tgw::line_blocked(world, mark, e->handle, 0, 8);
            if (!hit) e->state |= TGIF_ST_RECYCLE;
        }
    }
    HudSlot* s = e->item_slots;
    // The button's slot goes 0, 1, 2 and back to 0. State 1 loops while recycling is possible,
    // state 2 plays the end segment, and the slot is released when that has finished. If recycling
    // becomes possible during state 2, the button waits for the end before it loads again.
    if (s[0].state == 0 && (e->state & TGIF_ST_RECYCLE)) {
        if (aet_obj_setup_segment_loop(0x20018, AET_OBJ_SELECTED_ONLY, &s[0].obj, "btn_recycle", nullptr, "loop_st",
                                       "loop_st", "loop_end", 6.0f)) {
            s[0].obj->flags |= AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE;
            s[0].state = 1;
        }
    } else if (s[0].state == 1 && !(e->state & TGIF_ST_RECYCLE)) {
        s[0].obj->flags &= ~uint32_t(AET_OBJ_LOOP);
        aet_obj_set_segment(&s[0].obj, "end", nullptr);
        s[0].state = 2;
    } else if (s[0].state == 2 && aet_obj_is_finished(&s[0].obj)) {
        tgif_slot_stop(s[0]);
    }
    // 1: the time label of the own player's timed items.
    if ((e->label_flags & TGIF_LF_TIME) && (e->kind == TGIF_PLACED_OBJECT || (e->desc.variant & (1u << 19)))) {
        if (s[1].state == 0 && loop_slot(s[1], 0x20018, "ste_R_time")) s[1].state = 1;
        const int seconds = std::max(0, tgw::item_seconds(e->id));
        // The seconds travel by value in the callback's argument, so the callback is set again on
        // every update for the digits to count down. Negative times are held at 0.
        aet_node_set_callback("ste_R_DM", &s[1].obj, tgif_cb_item_timer_digits, uintptr_t(uint32_t(seconds)));
        aet_obj_set_visible(&s[1].obj, (e->desc.display_flags & TGIF_DF_OWN) != 0);
    }
    const int rid = player_repair_target();
    const float progress = player_repair_progress();
    if (rid == e->id && progress > 0.0f) {
        if (s[2].state == 0 && aet_obj_setup_comp(0x20018, AET_OBJ_SELECTED_ONLY, &s[2].obj, "gauge_re", 6.0f))
            s[2].state = 1, s[2].obj->flags |= AET_OBJ_PAUSED | AET_OBJ_ANCHOR_CENTRE;
        // The gauge object is paused and does not run by itself; the repair progress picks its
        // frame, so 0.5 shows the middle of the animation.
        aet_obj_set_frame_ratio(&s[2].obj, clamp01(progress));
    } else if (s[2].state != 0) {
        tgif_slot_stop(s[2]);
    }
    // The recycle button sits half the height of sprite 0x20c20 above the item's base, while the
    // time label and the repair gauge stay on the anchor.
    const float up[3] = {e->base[0], e->base[1] - float(spr_get_height(0x20c20)) * 0.5f, 0};
    place_all(&s[0], 1, up);
    place_all(&s[1], 2, e->anchor);
}

void tgif_draw_item(TargetInfo* e) {
    if (!drawable(e)) return;
    const float f = tgif_fog_fade(e->distance, {e->world_anchor[0], e->world_anchor[1], e->world_anchor[2]});
    const float ov = hud_overlay_opacity();
    // The fog fade weakens sprites and time labels for relation 1 alone; other relations keep
    // their full opacity.
    const float rel = e->relation == 1 ? f : 1.0f;
    // While recycling is possible the button takes the place of the name or sprite. Without it, an
    // item that has neither returns here, and its slots are not drawn either.
    if (!(e->state & TGIF_ST_RECYCLE)) {
        if (e->name[0])
            tgif_draw_name(e, f);
        else if (e->desc.item_sprite == -1)
            return;
        else
            sprite_at(uint32_t(e->desc.item_sprite), e->base, clamp01(e->opacity[TGIF_OP_MARK]) * rel * ov, 0);
    }
    tgif_slots_draw(&e->item_slots[0], 1, 1.0f);
    tgif_slots_draw(&e->item_slots[1], 1, clamp01(e->opacity[TGIF_OP_MARK]) * rel);
    tgif_slots_draw(&e->item_slots[2], 1, 1.0f);
}

// ---- NP change indications.
bool tgif_show_np_change(int player, int amount, int bonus) {
    if (!tgif_running()) return false;
    const PlayerWork* p = get_player_work(player);
    if (!p || p->state == 20) return false;
    uint32_t handle = uint32_t(p->id) & 0x0fffffffu;
    Vec3 at = p->pos;
    const int key = tgw::player_machine(p->id);
    // The player who drives a machine gets the indication at the machine, whose handle carries tag
    // bit 28 above a 28-bit key. Passengers keep their own handle.
    if (key != -1 && tgw::machine_driver(key) == p->id) handle = (uint32_t(key) & 0x0fffffffu) | (1u << 28);
    tgw::handle_point(handle, 0, &at);
    float sp[3];
    // Projection comes before tgif_add, so a player behind the camera leaves no entry in the list.
    if (!tgif_project(at, sp)) return false;
    TargetInfoWork& w = tgif_work();
    TargetInfo* e = tgif_add(nullptr, TGIF_NP_CHANGE, w.next_transient_id++);
    if (!e) return false;
    e->handle = handle;
    e->state |= TGIF_ST_ON_SCREEN | TGIF_ST_DRAWABLE;
    e->np_amount = amount;
    // The bonus arrives as a percentage on top of 100 and just the excess is kept: 150 is stored
    // as 50, while 100 or less becomes 0 and is not printed.
    e->np_bonus = std::max(bonus - 100, 0);
    // The screen place is fixed here. tgif_update_np_change goes on using this base, so the
    // indication does not follow the player.
    e->base[0] = std::trunc(sp[0] + 0.5f), e->base[1] = std::trunc(sp[1] + 0.5f), e->base[2] = 0;
    return true;
}

// The argument holds two signed 16-bit values, the amount in the low half and the bonus in the
// high half. The digit set changes with the size of the gain: up to 4, 5 to 9, and 10 or more.
bool tgif_cb_np_gain_digits(SprDraw* sprite, uintptr_t packed) {
    const int amount = int(int16_t(packed & 0xFFFF)), bonus = int(int16_t(packed >> 16));
    if (!sprite || amount < 1) return true;
    uint32_t digits[11];
    number_digits(amount <= 4 ? 0x20864 : amount <= 9 ? 0x20859 : 0x20848, digits);
    const float w = float(spr_get_width(digits[0]));
    const int drawn = spr_draw_number(sprite, amount, "\2%d", w, digits);
    if (bonus >= 1) {
        SprDraw next = *sprite;
        // The bonus starts after the printed amount. At least one digit cell is skipped even if
        // nothing was reported drawn, then the two sign sprites push the position on by their own
        // widths.
        next.pos[0] += w * float(std::max(drawn, 1));
        for (uint32_t id : {0x2083cu, 0x2083bu}) {
            next.sprite_id = id;
            spr_draw(&next);
            next.pos[0] += float(spr_get_width(id));
        }
        number_digits(0x20830, digits);
        spr_draw_number(&next, bonus, "%d", float(spr_get_width(digits[0])), digits);
    }
    return true;
}

// Packed like the gain, but the high half is a variant flag, set for the second node, "_l_DM". The
// amount is negative and is printed without its sign.
bool tgif_cb_np_loss_digits(SprDraw* sprite, uintptr_t packed) {
    const int amount = int(int16_t(packed & 0xFFFF)), variant = int(int16_t(packed >> 16));
    if (!sprite || amount >= 0) return true;
    uint32_t digits[11];
    number_digits(amount >= -4 ? 0x2085f : amount >= -9 ? 0x20853 : 0x2083d, digits);
    SprDraw d = *sprite;
    if (variant == 1) d.flags |= 4;
    spr_draw_number(&d, -amount, "\2%d", float(spr_get_width(digits[0])), digits);
    return true;
}

void tgif_update_np_change(TargetInfo* e) {
    HudSlot& s = e->np_slot[0];
    TargetInfoWork& w = tgif_work();
    if (s.state == 0) {
        char comp[24], node[32];
        const int n = w.np_rotation + 1;
        const bool gain = e->np_amount >= 1;
        std::snprintf(comp, sizeof comp, gain ? "getnp_%02d" : "lostnp_%02d", n);
        if (!aet_obj_setup_comp(0x20077, AET_OBJ_SELECTED_ONLY, &s.obj, comp, 10.0f)) {
            e->state &= ~uint32_t(TGIF_ST_ACTIVE);  // no art: the indication ends at once
            return;
        }
        s.obj->flags |= AET_OBJ_ANCHOR_CENTRE;
        // The amount is held to the 16-bit range before packing, and the cast through uint16_t
        // keeps a negative value's sign bits out of the upper half, where the bonus or variant
        // goes.
        const uintptr_t amount = uintptr_t(uint16_t(int16_t(std::max(-32768, std::min(32767, e->np_amount)))));
        if (gain) {
            std::snprintf(node, sizeof node, "getnp_%02d_DM", n);
            aet_node_set_callback(node, &s.obj, tgif_cb_np_gain_digits,
                                  amount | uintptr_t(uint16_t(e->np_bonus)) << 16);
        } else {
            std::snprintf(node, sizeof node, "lostnp_%02d_DM", n);
            aet_node_set_callback(node, &s.obj, tgif_cb_np_loss_digits, amount);
            std::snprintf(node, sizeof node, "lostnp_%02d_l_DM", n);
            aet_node_set_callback(node, &s.obj, tgif_cb_np_loss_digits, amount | uintptr_t(1) << 16);
        }
        // The four numbered compositions are used in turn by all indications together, so ones
        // that appear in quick succession use different art. The turn moves on only after a
        // successful load.
        w.np_rotation = (w.np_rotation + 1) % 4;
        s.state = 1;
        // place_all tests value 2 of these flags; with it set, the object is advanced there and
        // can reach its end, which is what removes the entry.
        s.flags = 3;
    }
    if (aet_obj_is_finished(&s.obj)) {
        e->state &= ~uint32_t(TGIF_ST_ACTIVE);
        tgif_slot_stop(s);
        s.flags = 0;
        return;
    }
    place_all(&s, 1, e->base);
}

// ---- ND ports.
void tgif_update_nd_port(TargetInfo* e) {
    tgif_build_label(e);
    float p[3];
    project_common(e, {e->desc.world_point[0], e->desc.world_point[1], e->desc.world_point[2]}, p);
    for (int i = 0; i < 3; ++i) e->anchor[i] = e->base[i] = p[i];
    const bool on = (e->state & TGIF_ST_SPRING) != 0;
    // project_common returns a depth of 0, for which tgif_mark_scale answers 0. A fixed depth of
    // -1 is passed instead, so the scale rests on the focal length and the reference sprite's
    // height, held between 0.4 and 1.
    float screen[3] = {p[0], p[1], -1.0f};
    e->label_scale = on ? tgif_mark_scale(screen) : 1.0f;
    fade_or_objective(e, false);
    HudSlot& s = e->nd_port_slot[0];
    if (on && s.state == 0)
        loop_slot(s, kObjLayout, "ndport");
    else if (!on && s.state != 0)
        tgif_slot_stop(s);
    if (s.obj) s.obj->scale[0] = s.obj->scale[1] = e->label_scale;
    place_all(&s, 1, e->base);
}

void tgif_draw_nd_port(TargetInfo* e) {
    if (!(e->desc.display_flags & TGIF_DF_SHOWN) || !drawable(e)) return;
    const float o = clamp01(e->opacity[TGIF_OP_FAR]) * hud_overlay_opacity();
    sprite_at(0x20c44, e->base, o);
    // Five gate sprites lie in a row from 0x20c45, so the state is held to 0 to 4 before it is
    // added.
    const int gate = std::max(0, std::min(4, e->objective_state));
    sprite_at(0x20c45u + uint32_t(gate), e->base, o);
    tgif_slots_draw(e->nd_port_slot, 1, clamp01(e->opacity[TGIF_OP_FAR]));
    tgif_draw_distance(e);
}

// ---- Capture gauges.
void tgif_update_capture(TargetInfo* e) {
    tgif_build_label(e);
    float a[3], b[3];
    const Vec3 base = handle_point(e, 1);
    // The order of these two calls matters. Both write the drawable bits, the distance and the
    // world anchor, and the second call, for point 3, is the one whose values stay for the fades
    // and the distance text.
    project_common(e, base, b);
    project_common(e, handle_point(e, 3), a);
    for (int i = 0; i < 3; ++i) e->anchor[i] = a[i], e->base[i] = b[i];
    if (tgif_work().suppress)
        for (float& o : e->opacity) o = tgif_fade_down(o);
    else
        tgif_fade_objective(e);
    tgif_sight_test(e, tgif_camera_position());
    // A wall hides the name, which is drawn with the MARK opacity. The sprites and the distance
    // text use FAR and stay visible.
    if (e->state & TGIF_ST_BLOCKED) e->opacity[TGIF_OP_MARK] = 0.0f;
}

void tgif_draw_capture(TargetInfo* e) {
    if (!drawable(e)) return;
    const float o = clamp01(e->opacity[TGIF_OP_FAR]) * hud_overlay_opacity();
    static const uint32_t kSprite[3] = {0x20c4e, 0x20c58, 0x20c4f};
    sprite_at(kSprite[std::max(0, std::min(2, e->relation))], e->base, o);
    tgif_draw_name(e, 1.0f);
    // The low 16 bits of the handle are the stage info index, the same one tgif_build_label uses
    // for the name. Indices 0 to 7 have a sprite each, provided the stage has a name for them.
    const int index = int(e->handle & 0xFFFFu);
    if (index >= 0 && index <= 7 && tgw::stage_info_name(index))
        sprite_at(0x20c50u + uint32_t(index), e->base, o);
    tgif_draw_distance(e);
}
