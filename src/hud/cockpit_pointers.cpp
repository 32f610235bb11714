// The cockpit's direction pointers around the sight (the damage ring with its side
// flashes and red zone, the item pointer, the player pointer) and the escape guidance of
// co-operative battles.
#include <algorithm>
#include <cmath>

#include "base/geom_project.h"
#include "base/quat.h"
#include "hud/cockpit.h"
#include "hud/cockpit_world.h"
#include "player/player.h"
#include "ui2d/aet_obj.h"

namespace {
constexpr float kPrio = 11.0f;

// Converts from an origin at the screen centre with y upwards to pixels from the top left with y
// downwards. On a 1280 by 720 screen a sight at (100, 50) becomes (740, 310).
void sight_pixels(float out[2]) {
    float s[2] = {0, 0};
    ckw::sight_position(s);
    out[0] = s[0] + geom_camera().screen_width() * 0.5f;
    out[1] = geom_camera().screen_height() * 0.5f - s[1];
}
bool done(AetObj* const* o) { return !*o || !((*o)->flags & AET_OBJ_SETUP) || aet_obj_is_finished(o); }

// Places a pointer at the sight and turns it by the negated heading difference.
void aim(AetObj** o, float difference) {
    if (!*o) return;
    float at[2];
    sight_pixels(at);
    aet_obj_set_pos(o, at[0], at[1], 0);
    (*o)->rot[2] = -difference;
    (*o)->flags |= AET_OBJ_ANCHOR_CENTRE;
}

// Prefers the translation of the player's bone matrix, held in elements 3, 7 and 11, and falls
// back to the plain player position when no matrix is available. The result is false if neither
// can be had.
bool player_point(int player, Vec3* out) {
    Mat4 m;
    if (get_player_bone2_matrix(player, m)) {
        *out = {m.m[3], m.m[7], m.m[11]};
        return true;
    }
    return get_player_position(player, *out);
}

// Shared by the item and player pointers. A target of -1 means none; memory 1 marks a pointer that
// is up, so switching from one target to another keeps the animation running and changes only the
// direction.
void pointer_update(CockpitHud* h, HudSlot& s, int target, uint32_t layout, bool item, float* angle) {
    if (target == -1 && s.memory == 1) {
        if (s.obj) s.obj->flags &= ~uint32_t(AET_OBJ_LOOP);
        aet_obj_set_segment(&s.obj, "loop_st", nullptr);
        s.memory = 0;
    } else if (target != -1 && s.memory != 1) {
        if (aet_obj_setup_segment(layout, AET_OBJ_SELECTED_ONLY, &s.obj, "360", nullptr, "loop_st", kPrio)) {
            s.obj->flags |= AET_OBJ_LOOP | AET_OBJ_ANCHOR_CENTRE;
            s.memory = 1;
            s.state = 1;
        }
    }
    if (s.memory == 0 && s.obj && (s.obj->flags & AET_OBJ_SETUP) && done(&s.obj)) {
        aet_obj_release(&s.obj);
        s.state = 0;
    }
    if (!s.obj || !(s.obj->flags & AET_OBJ_SETUP) || target == -1) return;
    Vec3 p{};
    const bool found = item ? ckw::item_position(target, &p) : player_point(target, &p);
    if (found) {
        *angle = -cockpit_heading_difference(h->input.position, h->input.rotation[1], p);
        aim(&s.obj, -*angle);
    }
    aet_obj_update(s.obj);
}
}  // namespace

// Signed turn from the heading to the target in the ground plane; height is ignored. From the
// origin with heading 0, a target at x = +10 gives -pi/2, a turn to the right. Wrapping picks the
// short way: a bearing of -3.0 against a heading of 3.0 gives about 0.28, not -6.0.
float cockpit_heading_difference(const float position[3], float heading, const Vec3& target) {
    const float dx = target.x - position[0], dz = target.z - position[2];
    // Heading 0 looks down -Z; a yaw turns towards -X (left) as it grows.
    const float to = math_atan2(-dx, -dz);
    return angle_wrap_pi(to - heading);
}

// ---- Damage.
void cockpit_damage_setup(CockpitHud* h) {
    // The ring is a bare object, not a slot, so it is created here and is released separately from
    // the three flash slots.
    h->damage_ring = aet_obj_create();
    for (HudSlot& s : h->damage_slots) s = HudSlot{nullptr, 0, 3u, 0};
    h->damage_ring_shown = 0;
}

void cockpit_damage_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    const bool hit = in.hit || in.barrier_hit || in.other_hit;
    // A new hit starts the ring again from its beginning. Hit side 3 starts no ring, though the
    // red zone further down still reacts to it.
    if (hit && in.hit_side != 3) {
        if (aet_obj_setup_comp(0x20001, AET_OBJ_SELECTED_ONLY, &h->damage_ring, "360", kPrio))
            h->damage_ring->flags |= AET_OBJ_ANCHOR_CENTRE;
    } else if (h->damage_ring && (h->damage_ring->flags & AET_OBJ_SETUP) && aet_obj_is_finished(&h->damage_ring)) {
        aet_obj_stop(&h->damage_ring);
    }
    // Cleared on each update and set again only when the attacker can be located. A ring without a
    // known source keeps animating but is not drawn.
    h->damage_ring_shown = 0;
    if (h->damage_ring && (h->damage_ring->flags & AET_OBJ_SETUP)) {
        Vec3 p{};
        bool found = false;
        // The attacker's handle is tried first; the player index is used only if that fails and
        // the index is in range. The angle is worked out anew on each update, so the ring follows
        // while the pilot turns.
        found = ckw::attacker_position(in.attacker_handle, in.attacker, &p);
        if (!found && in.attacker >= 0 && in.attacker < kPlayerCount)
            found = player_point(in.attacker, &p);
        if (found) {
            h->damage_ring_shown = 1;
            h->damage_ring_angle = cockpit_heading_difference(in.position, in.rotation[1], p);
            aim(&h->damage_ring, h->damage_ring_angle);
        }
        aet_obj_update(h->damage_ring);
    }
    if (hit && (in.hit_side == 1 || in.hit_side == 2)) {
        // Side 1 is the right flash in slot 0 and side 2 the left flash in slot 1; slot 2 belongs
        // to the red zone.
        HudSlot& side = h->damage_slots[in.hit_side - 1];
        if (aet_obj_setup_comp(0x20001, AET_OBJ_SELECTED_ONLY, &side.obj, in.hit_side == 1 ? "right" : "left", kPrio))
            side.state = 1;
    }
    if (hit && aet_obj_setup_comp(0x20001, AET_OBJ_SELECTED_ONLY, &h->damage_slots[2].obj, "redzone", kPrio))
        h->damage_slots[2].state = 1;
    for (HudSlot& s : h->damage_slots) {
        // The finished test comes before the update and clears the state, so an object that has
        // just been stopped is not advanced on the next line.
        if (s.state && done(&s.obj)) aet_obj_stop(&s.obj), s.state = 0;
        if ((s.flags & 2u) && s.state) aet_obj_update(s.obj);
    }
}

void cockpit_damage_draw(CockpitHud* h) {
    const float a = cockpit_hud_opacity();
    cockpit_slots_draw(h->damage_slots, 3, a);
    if (h->damage_ring_shown && h->damage_ring && a > 1e-5f) {
        aet_obj_set_alpha(&h->damage_ring, a);
        aet_obj_draw(h->damage_ring);
    }
}

void cockpit_damage_release(CockpitHud* h) {
    tgif_slots_free(h->damage_slots, 3);
    aet_obj_release(&h->damage_ring);
}

// ---- Item and player pointers.
void cockpit_item_pointer_setup(CockpitHud* h) { h->item_pointer = HudSlot{nullptr, 0, 3u, 0}; }
void cockpit_player_pointer_setup(CockpitHud* h) { h->player_pointer = HudSlot{nullptr, 0, 3u, 0}; }
void cockpit_item_pointer_update(CockpitHud* h) {
    pointer_update(h, h->item_pointer, h->input.item_target, 0x2005C, true, &h->pointer_angle[0]);
}
void cockpit_player_pointer_update(CockpitHud* h) {
    pointer_update(h, h->player_pointer, h->input.player_target, 0x2005E, false, &h->pointer_angle[1]);
}

// ---- Escape guidance.
void cockpit_escape_setup(CockpitHud* h) {
    // Slots 0 to 3 are the labels for the escape points and slot 4 is the arrow. They start hidden
    // in two ways, by the object's visible flag and by the slot's draw bit, and the update
    // switches both together.
    for (int i = 0; i < 5; ++i) {
        HudSlot& s = h->escape_slots[i];
        s = HudSlot{nullptr, 0, 3u, 0};
        if (aet_obj_setup_comp(0x20035, AET_OBJ_SELECTED_ONLY, &s.obj, i < 4 ? "txt_escape" : "escape_arrow",
                               i < 4 ? 6.0f : kPrio))
            s.obj->flags = (s.obj->flags | AET_OBJ_ANCHOR_CENTRE | AET_OBJ_LOOP) & ~uint32_t(AET_OBJ_VISIBLE);
        s.flags &= ~1u;
    }
    h->escape_target = -1;
    h->escape_angle = 0;
}

// Labels the escape points of the current area that lie in front of the camera. When none of them
// falls on the screen, the arrow at the sight points to the best one instead.
void cockpit_escape_update(CockpitHud* h) {
    const CockpitHudInput& in = h->input;
    HudSlot* s = h->escape_slots;
    int area = 0;
    const bool active = ckw::escape_active(&area);
    area = std::max(1, area);
    int target = -1;
    bool target_front = false;
    float best = 0;
    bool any_on_screen = false;
    Vec3 target_world{};
    for (int i = 0; i < 4; ++i) {
        Vec3 w{};
        int point_area = -1;
        bool shown = false;
        if (active && ckw::escape_point(i, &w, &point_area) && point_area == area) {
            Vec3 sp;
            const float k = calc_screen_position(w, sp);
            // A projection factor near zero or a point behind the camera gives no usable pixel
            // position, so such a point gets no label. It can still become the arrow's target.
            const bool front = std::fabs(k) >= 1e-5f && sp.z < 0.0f;
            float px[3] = {0, 0, 0};
            if (front) {
                px[0] = sp.x + geom_camera().screen_width() * 0.5f;
                px[1] = geom_camera().screen_height() * 0.5f - sp.y;
                if (px[0] >= 0 && px[0] <= geom_camera().screen_width() && px[1] >= 0 &&
                    px[1] <= geom_camera().screen_height())
                    any_on_screen = true;
                aet_obj_set_pos(&s[i].obj, px[0], px[1], 0);
                shown = true;
            }
            const float dx = w.x - in.position[0], dy = w.y - in.position[1], dz = w.z - in.position[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // A point in front beats one behind at any distance; between two on the same side the
            // nearer wins. A point behind at squared distance 100 gives way to one in front at
            // 2500, and a later one behind at 25 does not win it back. Squared distances are
            // enough for comparing.
            if (target == -1 || (front && !target_front) || (front == target_front && d2 < best)) {
                target = i, target_front = front, best = d2, target_world = w;
            }
        }
        aet_obj_set_visible(&s[i].obj, shown);
        s[i].flags = shown ? s[i].flags | 1u : s[i].flags & ~1u;
    }
    if (any_on_screen) target = -1;
    if (target == -1) {
        aet_obj_set_visible(&s[4].obj, false);
        s[4].flags &= ~1u;
    } else {
        const float diff = cockpit_heading_difference(in.position, in.rotation[1], target_world);
        // When the arrow was not up in the last update it takes the direction at once, rather than
        // swinging in from an old angle.
        if (h->escape_target == -1) h->escape_angle = diff;
        const float delta = angle_wrap_pi(diff - h->escape_angle);
        // Turns by at most 0.3 radians per update: from 0 towards 1.0 it passes 0.3, 0.6 and 0.9.
        // Because delta is wrapped, going from 3.0 to -3.0 crosses pi by the short way.
        h->escape_angle = angle_wrap_pi(h->escape_angle + std::max(-0.3f, std::min(0.3f, delta)));
        aim(&s[4].obj, h->escape_angle);
        aet_obj_set_visible(&s[4].obj, true);
        s[4].flags |= 1u;
    }
    // Stored last because the check above needs the target of the previous update.
    h->escape_target = target;
    for (HudSlot& slot : h->escape_slots)
        if ((slot.flags & 2u) && slot.obj && (slot.obj->flags & AET_OBJ_SETUP)) aet_obj_update(slot.obj);
}
