/*
 * Drives the emitters, lights and small scene objects that accompany one robot: dust, steps,
 * boosters, weapon, held item, action objects and glints. Outside code reaches it by effect id
 * through the efc_rob_set_ functions, which leave request bits and values on the effect. Each
 * update first samples the ground, which may edit those requests and selects a row of emitter
 * numbers for the surface; the later steps then compare the wanted number with the running one and
 * stop, spawn or move. At the end the requests become the previous ones and are cleared, so a
 * lasting effect needs its bit raised every frame.
 */
#include "effect/efc_rob.h"

#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "base/mtxstack.h"
#include "base/objhandle.h"
#include "base/quat.h"
#include "effect/effect_camera.h"
#include "render/camera/camera.h"
#include "effect/efc_env.h"
#include "effect/efc_links.h"
#include "effect/efc_oso.h"
#include "effect/efc_tables.h"
#include "effect/emitter.h"
#include "model/robact.h"
#include "model/robmodel.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"

namespace {

// The comments below write A for req_a and B for req_b, followed by the bit number: A26 is req_a &
// bit(26). n must lie in 0 to 31.
constexpr uint32_t bit(int n) { return 1u << n; }

// Rows of body kinds 2 and 3 by surface class; other kinds use the all-zero row.
const int32_t kRowsKind2[9][20] = {
    {0, 102, 97, 0, 0, 110, 114, 115, 115, 114, 115, 115, 0, 114, 115, 120, 0, 1512, 1518, 1524},
    {0, 93, 98, 103, 104, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 1070, 0, 1513, 1519, 1525},
    {0, 93, 96, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 0, 1511, 1517, 1523},
    {0, 93, 95, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 0, 1511, 1517, 1523},
    {0, 1063, 99, 0, 0, 110, 1064, 1065, 1065, 1064, 1065, 1065, 0, 1065, 1065, 1068, 0, 1514, 1520, 1526},
    {0, 1063, 100, 0, 0, 110, 1066, 1067, 1067, 1064, 1065, 1065, 0, 1065, 1065, 1069, 0, 1514, 1520, 1526},
    {0, 94, 101, 0, 0, 110, 116, 117, 117, 116, 117, 117, 0, 117, 117, 121, 0, 1515, 1521, 1527},
    {0, 1537, 1538, 0, 0, 110, 1539, 1540, 1540, 114, 115, 115, 0, 115, 115, 1541, 0, 1516, 1522, 1528},
    {0, 93, 0, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 0, 0, 0, 0},
};
// Column 0 holds flags: bit 0 allows the side pair, bit 1 the node pair. The others are emitter
// numbers: 1 dust or ripple, 2 and 17 steps, 3, 4 and 18 skids, 5 to 14 foot bursts, 15 the firing
// blast, 16 hover, 19 the wash. A 0 means no emitter. Kind 3 has the flags and the hover column
// filled where kind 2 has zeros, while its skid columns are zero.
const int32_t kRowsKind3[9][20] = {
    {3, 102, 97, 0, 0, 110, 114, 115, 115, 114, 115, 115, 0, 114, 115, 120, 107, 1512, 0, 1524},
    {3, 0, 98, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 1070, 105, 1513, 0, 1525},
    {3, 0, 96, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 106, 1511, 0, 1523},
    {3, 0, 95, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 106, 1511, 0, 1523},
    {3, 0, 99, 0, 0, 110, 1064, 1065, 1065, 1064, 1065, 1065, 0, 1065, 1065, 1068, 108, 1514, 0, 1526},
    {3, 0, 100, 0, 0, 110, 1066, 1067, 1067, 1064, 1065, 1065, 0, 1065, 1065, 1069, 108, 1514, 0, 1526},
    {3, 0, 101, 0, 0, 110, 116, 117, 117, 116, 117, 117, 0, 117, 117, 121, 109, 1515, 0, 1527},
    {3, 0, 1538, 0, 0, 110, 1539, 1540, 1540, 114, 115, 115, 0, 115, 115, 1541, 1542, 1516, 0, 1528},
    {3, 0, 0, 0, 0, 110, 111, 112, 113, 1582, 1583, 1584, 0, 1585, 1586, 119, 105, 0, 0, 0},
};
// Keeps row a valid pointer before the first sample and for other kinds. Reading any column gives
// 0, so row-based effects stay off without a null test.
const int32_t kZeroRow[20] = {};

const float* fl(const Vec3& v, float out[3]) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
    return out;
}

float len(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

// The fallback is a level plane at the given height: a foot at y 1.5 with no triangle gives {0, 1,
// 0, 1.5}.
void plane_of(uint32_t hit, float height, float out[4]) {
    Vec3 n;
    float d;
    if (hit && fldcol_triangle_plane(hit, n, d)) {
        out[0] = n.x, out[1] = n.y, out[2] = n.z, out[3] = d;
        return;
    }
    out[0] = 0, out[1] = 1, out[2] = 0, out[3] = height;
}

}  // namespace

// The class is clamped, so 12 reads row 8 and -1 reads row 0. The pointer leads into a static
// table and is not to be freed.
const int32_t* efc_rob_surface_row(int kind, int cls) {
    cls = std::clamp(cls, 0, 8);
    if (kind == 2) return kRowsKind2[cls];
    if (kind == 3) return kRowsKind3[cls];
    return kZeroRow;
}

uint32_t efc_spawn_rob(const EfcRobArgs& a) { return efc_spawn_effect(new EfcRob(a), a.attach); }

// Bits are added, not replaced, so several callers can raise requests in the same frame. An id
// that does not lead to an EfcRob is ignored, as in the other setters.
void efc_rob_set_flags(uint32_t ref, uint32_t a, uint32_t b) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) {
        r->req_a |= a;
        r->req_b |= b;
    }
}

// Only bit 0 of show counts. It sets or clears the state bit from which held_item decides whether
// the object grows in or goes away; the object itself is not touched until the next update.
void efc_rob_set_mode(uint32_t ref, int show, int item) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) {
        r->item = item;
        r->state = (show & 1) ? (r->state | ER_ITEM) : (r->state & ~ER_ITEM);
    }
}

void efc_rob_set_second_arms(uint32_t ref, int arms, uint32_t action) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) {
        r->second_arms = arms;
        r->second_action = action;
    }
}

// The three words are stored from index 0, while level_value counts them from 1: levels[2] is what
// level_value(3) returns. A null pointer leaves the old words.
void efc_rob_set_levels(uint32_t ref, const int32_t levels[3]) {
    if (!effect_manager || !levels) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref)))
        for (int i = 0; i < 3; ++i) r->levels[i] = levels[i];
}

void efc_rob_set_part_flags(uint32_t ref, uint32_t flags) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) r->part_flags = flags;
}

// A null position marks the hold as unknown, and held_item then destroys the object at once
// without its closing phase. The scale is stored in both cases.
void efc_rob_set_item_hold(uint32_t ref, const Vec3* pos, float scale) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) {
        r->hold_known = pos != nullptr;
        if (pos) r->hold_pos = *pos;
        r->hold_scale = scale;
    }
}

// Lasting only for a negative player id: with a player of 0 or more, update overwrites held_arms
// from the player's arms unit before anything reads it.
void efc_rob_set_held_arms(uint32_t ref, int arms) {
    if (!effect_manager) return;
    if (auto* r = dynamic_cast<EfcRob*>(effect_from_id(ref))) {
        r->prev_held_arms = r->held_arms;
        r->held_arms = arms;
        r->held_column = 0;
    }
}

// The robot is looked up again through model_ref whenever it is needed, so one that disappears
// shows up as a null model() and not as a stale pointer. A reference of 0 makes start refuse the
// effect.
EfcRob::EfcRob(const EfcRobArgs& a) : args(a), model_ref(efc_rob_model_ref(a.model)), row(kZeroRow) {
    args.model = nullptr;  // only the checked reference is kept
}

int EfcRob::start() { return model_ref != 0; }

// Decides who gets the skid emitters: id -2 counts as own, other negative ids do not, and the rest
// are asked of is_local_player.
bool EfcRob::own_player() const {
    const int id = args.player;
    if (id == -2) return true;
    if (id < 0) return false;
    return is_local_player(id);
}

// The old positions are saved first because the contact points are overwritten a few lines on. If
// the model is gone, the points and hits keep their last values, so the movement comes out as
// zero. The planes are computed last, since they depend on the new hits and on the liquid's
// height.
void EfcRob::sample() {
    RobModel* m = model();
    const Vec3 old_ground = ground, old_foot[2] = {foot[0], foot[1]};
    const Vec3 old_move = foot_move[0];
    below_height = FLT_MAX;
    below_hit = 0;
    if (m) {
        for (int k = 0; k < 3; ++k) hit[k] = m->ground.hit_id[k];
        ground = m->ground.point[0];
        foot[0] = m->ground.point[1];
        foot[1] = m->ground.point[2];
        // Liquid above the ground: the first surface met from above the robot's body.
        FldColQuery q;
        fldcol_query_init(q);
        q.include = 0xFFFFFFFFu;
        // The search runs from 2 units above the robot's origin to just under the ground. With the
        // origin at y 5 and the ground at 3 it goes from 7 to 2.99, so a liquid surface above the
        // ground is met first.
        const Vec3 top{ground.x, m->position.y + 2.0f, ground.z};
        const Vec3 end{ground.x, ground.y - 0.01f, ground.z};
        Vec3 h;
        if (fldcol_segment_query(end, q, h, top)) {
            const uint32_t id = fldcol_query_hit_id(q);
            if (fldcol_hit_attr(id, &h) & (0x20 | 0x20000)) {
                below_height = h.y;
                below_hit = id;
            }
        }
    }
    ground_attr = efc_hit_attribute(hit[0], ground);
    ground_material = efc_hit_material(hit[0], ground);
    state |= ER_CONTACT_FREE;
    below = 0;
    // Requests are rewritten here, before any step reads them. Over a surface whose material is
    // not 19, A0 is forced on and A1 to A6, A12 and A18 are removed, so the ripple replaces the
    // ordinary steps and landing bursts; clearing the contact-free bit also holds back the firing
    // blast. Material 19 only loses A3. below ends as 1 for attribute 0x20 and 2 otherwise.
    if ((req_a | req_b) && below_height != FLT_MAX) {
        if (efc_hit_material(below_hit, ground) != 19) {
            req_a = (req_a | 1u) & ~(0x7Eu | bit(12) | bit(18));
            state &= ~ER_CONTACT_FREE;
        } else {
            req_a &= ~bit(3);
        }
        below = (efc_hit_attribute(below_hit, ground) & 0x20) ? 1 : 2;
    }
    const int kind = m ? m->kind : 2;
    // With below at 1 the class is forced to 0, whatever the ground under the liquid is made of. A
    // missing model is treated as kind 2.
    row = efc_rob_surface_row(kind, below == 1 ? 0 : efc_surface_class(ground_attr, ground_material, below));
    // The first sample has no earlier position. Skipping the differences avoids reading the jump
    // from the default coordinates to the robot as movement.
    if (first) {
        first = false;
    } else {
        Vec3 d = vec3_sub(ground, old_ground);
        // A robot that stands still keeps its last direction, which the dust and the blasts go on
        // using; a zero vector is not normalised.
        if (len(d) > 0.0f) {
            vec3_normalize(d);
            move_dir = d;
        }
        foot_move[0] = vec3_sub(foot[0], old_foot[0]);
        foot_move[1] = vec3_sub(foot[1], old_foot[1]);
        // The change in the first foot's movement, not the movement itself: 0.1 in the last frame
        // and 0.3 along the same line now give a kick of 0.2. foot_dust turns it into a rate.
        kick = vec3_sub(foot_move[0], old_move);
    }
    plane_of(hit[0], ground.y, plane_ground);
    plane_of(hit[1], foot[0].y, plane_foot[0]);
    plane_of(hit[2], foot[1].y, plane_foot[1]);
    plane_of(below_hit, below_height == FLT_MAX ? ground.y : below_height, plane_below);
}

int EfcRob::update() {
    // The held arms through the weapons' services: the player's current arms unit.
    if (args.player >= 0) {
        const ArmsUnit* u = player_current_arms_unit(args.player);
        // A player without an arms unit gets the id for no arms, so the table lookups later in
        // this update do not use the previous weapon.
        held_arms = u ? arms_unit_shown_arms_id(*u, 0) : EFC_ARMS_NONE;
    }
    // The order matters. sample settles the row and the edited requests for everything after it,
    // footsteps tells boosters whether a step emitter runs, and triggers_and_pose reads the
    // booster number and hand state that boosters has just set.
    sample();
    foot_dust();
    const bool stepping = footsteps();
    foot_oneshots();
    boosters(stepping);
    triggers_and_pose();
    weapons();
    weapon_idle();
    weapon_nodes();
    held_item();
    action_objects();
    level_burst();
    arms_glow();
    glints();
    // This copy is what lets the steps tell a start from a continuation: a bit counts as new when
    // it is set now and clear in the copy. A request left out for one frame therefore starts
    // afresh when it returns.
    prev_a = req_a;
    prev_b = req_b;
    req_a = req_b = 0;
    return 1;
}

void EfcRob::foot_dust() {
    const int id = ((req_a & 1) && below == 0) ? row[1] : 0;
    // Emitters restart only when the number changes, for instance on crossing to another surface.
    // In other frames the pair is just moved.
    if (id != dust_id) {
        dust_id = id;
        emitter_stop(&dust[0]);
        emitter_stop(&dust[1]);
        if (id) {
            for (uint32_t& h : dust) {
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.spawn_cull = p.update_cull = 50.0f;
                emitter_spawn(&h, id, 0, p);
            }
        }
    }
    if (dust[0] || dust[1]) {
        const float fts = efc_frame_time_scale();
        // The rate is 10 x kick per frame unit, held between 1 and 6: a kick of 0.2 at time scale
        // 1 gives 2, and 0.8 gives 8, cut to 6. A time scale near zero would divide by nothing, so
        // it yields the lowest rate.
        const float v = fts < 1e-5f ? 0.0f : 10.0f * len(kick) / fts;
        const float rate = std::clamp(v, 1.0f, 6.0f);
        Vec3 d = move_dir;
        // This number throws its dust upward as well: a level direction (1, 0, 0) becomes (1, 1,
        // 0) and then about (0.71, 0.71, 0).
        if (dust_id == 1063) {
            d.y = 1.0f;
            vec3_normalize(d);
        }
        float pos[3], dir[3];
        for (int f = 0; f < 2; ++f) {
            emitter_set_rate(&dust[f], rate);
            emitter_set_origin(&dust[f], fl(foot[f], pos));
            emitter_set_direction(&dust[f], fl(d, dir));
            emitter_set_clip_plane(&dust[f], plane_foot[f]);
        }
    }
    if ((req_a & 1) && below != 0) {
        const float period = float(int(60.0f * 2.0f));
        const float t = ripple_timer / period;
        // The ripple circles the ground point at a radius of 0.3. The angle is timer / 120
        // radians, so a full turn takes about 754 frames at time scale 1. It sits 0.02 above the
        // liquid and its clip plane 0.01 above, which leaves the origin just over the plane.
        const float pos[3] = {ground.x + std::sin(t) * 0.3f, below_height + 0.02f, ground.z + std::cos(t) * 0.3f};
        const float plane[4] = {0, 1, 0, below_height + 0.01f};
        if (ripple) {
            emitter_move(&ripple, pos);
            emitter_set_clip_plane(&ripple, plane);
        } else if (row[1]) {
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.position = pos;
            p.clip_plane = plane;
            emitter_spawn(&ripple, row[1], 0, p);
        }
        ripple_timer += efc_frame_time_scale();
    } else {
        emitter_stop(&ripple);
        ripple_timer = 0.0f;
    }
}

// Works out the wanted step and skid numbers first and touches emitters afterwards, so a later
// rule can override an earlier one without a restart. The result tells boosters that a step
// emitter is wanted, which keeps the hover emitter off.
bool EfcRob::footsteps() {
    int st = 0, sk = 0;
    if (!(req_b & bit(9))) {
        if ((req_a & bit(19)) || (req_b & bit(18))) st = row[2], sk = row[18];
        else if (req_a & bit(18)) st = row[17], sk = row[18];
        else if (req_a & bit(12)) st = row[2], sk = row[4];
        else if (req_a & (bit(1) | bit(2))) st = row[2], sk = row[3];
        // High speed selects the skid even when none of the step bits is raised; B9 mutes this as
        // well as the chain above.
        if (speed > speed_threshold) sk = row[18];
    }
    // A15 supplies a step only where the row gave none. The same bit also halves the rate and the
    // fourth colour value of whichever step emitter starts below.
    if ((req_a & bit(15)) && !st) st = 95;
    if (!own_player()) sk = 0;
    // Placed after the own-player test, so this skid also appears on robots of other players. Rows
    // with flag bit 0 do not get it.
    if ((req_a & bit(14)) && !(row[0] & 1)) sk = 942;
    // B3 kills the pair. Clearing both the stored and the wanted number keeps the change test
    // below from firing, and lets the steps start again once B3 is gone.
    if (req_b & bit(3)) {
        emitter_kill(&step[0]);
        emitter_kill(&step[1]);
        step_id = 0;
        st = 0;
    }
    float pos[3];
    if (st != step_id) {
        step_id = st;
        emitter_stop(&step[0]);
        emitter_stop(&step[1]);
        if (st) {
            const bool half = (req_a & bit(15)) != 0;
            static const float kHalf[4] = {1, 1, 1, 0.5f};
            for (int f = 0; f < 2; ++f) {
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.position = fl(foot[f], pos);
                p.rate_scale = half ? 0.5f : 1.0f;
                if (half) p.colour = kHalf;
                p.clip_plane = plane_foot[f];
                emitter_spawn(&step[f], st, 0, p);
            }
        }
    }
    if (step_id) {
        for (int f = 0; f < 2; ++f) {
            emitter_move(&step[f], fl(foot[f], pos));
            emitter_set_clip_plane(&step[f], plane_foot[f]);
        }
    }
    if (req_b & bit(3)) {
        emitter_kill(&skid[0]);
        emitter_kill(&skid[1]);
        skid_id = 0;
        sk = 0;
    }
    if (sk != skid_id) {
        skid_id = sk;
        emitter_stop(&skid[0]);
        emitter_stop(&skid[1]);
        if (sk) {
            for (int f = 0; f < 2; ++f) {
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.position = fl(foot[f], pos);
                p.clip_plane = plane_foot[f];
                emitter_spawn(&skid[f], sk, 0, p);
            }
            skid_timer = float(int(60.0f * 0.7f));
        }
    }
    if (skid_id) {
        for (int f = 0; f < 2; ++f) {
            emitter_move(&skid[f], fl(foot[f], pos));
            float py[2] = {0, 0};
            // The foot's movement is split into yaw and pitch so that it can be tilted by
            // 0.6283185 radians, which is 36 degrees. Yaw is applied first, so the tilt turns
            // about the foot's own sideways axis whichever way it moves.
            dir_to_pitch_yaw(foot_move[f], py);
            Mat4 m;
            mat_identity(m);
            mat_rot_y(m, py[1]);
            mat_rot_x(m, py[0] - 0.6283185f);
            Vec3 d;
            mat_transform_dir(m, Vec3{0, 0, 1}, d);
            float dir[3];
            emitter_set_direction(&skid[f], fl(d, dir));
            emitter_set_clip_plane(&skid[f], plane_foot[f]);
        }
    }
    return step_id != 0;
}

void EfcRob::foot_oneshots() {
    // Spawns at both feet without keeping handles, so these bursts cannot be moved or stopped
    // afterwards. Number 0 is a column without an emitter.
    auto both = [&](int id) {
        if (!id) return;
        float pos[3];
        for (int f = 0; f < 2; ++f) {
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.position = fl(foot[f], pos);
            p.clip_plane = plane_foot[f];
            emitter_spawn(nullptr, id, 0, p);
        }
    };
    int id = 0;
    if (req_a & bit(3)) id = row[5];
    if (req_a & bit(20)) id = row[7];
    // A20 wins over A3 when both are raised; only one of the two bursts is spawned.
    both(id);
    // Per-player landing bursts by the player's level words (the first of a set without one).
    int per = 0;
    if (req_b & bit(1)) {
        const int v = level_value(3);
        // Columns 9 to 11 follow the level: 0 gives 9, 1 gives 10, 2 and above give 11. A negative
        // value, meaning no level, uses 9.
        per = row[v > 2 ? 11 : v < 0 ? 9 : 9 + v];
    } else if (req_b & bit(2)) {
        const int v = level_value(1);
        // Column 12 is 0 in both tables, so level 0 or no level yields nothing here and the
        // ordinary bursts of A4 to A6 still get their turn. Levels 1 and 2 read columns 13 and 14.
        per = row[12 + std::clamp(v, 0, 2)];
    }
    if (per) {
        both(per);
        return;
    }
    // Reached only without a level burst, which replaces these. The lowest bit wins when several
    // are raised.
    if (req_a & bit(4)) both(row[6]);
    else if (req_a & bit(5)) both(row[7]);
    else if (req_a & bit(6)) both(row[8]);
}

void EfcRob::boosters(bool stepping) {
    RobModel* m = model();
    EfcPartEffects prof;
    // The profile supplies the robot's own booster, side and light numbers, its nozzle direction
    // and the side offset. It is fetched on each update because the part flags can change, and the
    // row and offset are stored for pairs.
    efc_part_effect_offsets(&prof, m, m ? part_flags : 0);
    profile_row = prof.row;
    profile_offset = prof.offset;
    const uint32_t a = req_a, b = req_b;
    // A25 asks for the turned boosters, but a profile with its flag set refuses them and keeps the
    // plain ones.
    const bool turned = (a & bit(25)) && !prof.flag;
    Vec3 v{0, 0, 1};
    int id = 0;
    // The chain is a priority list, so only the first raised request counts and 0 means boosters
    // off. Under A7 the untilted case goes by speed: above 0.99999 it takes 2303, above the
    // threshold 2281, otherwise 56, with A24 ahead of all three.
    if (b & bit(4)) id = 66;
    else if (a & bit(9)) id = (turned && prof.row.alt_booster) ? prof.row.alt_booster : prof.row.booster;
    else if (a & bit(7)) {
        if (turned) id = 79, v = prof.dir;
        else id = (a & bit(24)) ? 67 : speed > 0.99999f ? 2303 : speed > speed_threshold ? 2281 : 56;
    }
    else if (b & bit(20)) id = 2553;
    else if (a & bit(22)) id = 124;
    else if (a & bit(18)) id = 64;
    else if (a & bit(19)) id = 65;
    else if (b & bit(0)) id = 1581;
    else if (b & bit(17)) id = 1969;
    else if (b & bit(19)) id = 2437;
    else if (b & bit(18)) id = 1984;
    // Has to precede the restart below, which loops over the nozzle counts and attaches emitters
    // to the triples found here.
    nozzle_triples();
    if (id != booster_id) {
        for (Nozzles& n : nozzles) {
            emitter_stop(&n.handle[0]);
            emitter_stop(&n.handle[1]);
        }
        booster_id = id;
        for (int g = 0; g < 3; ++g) {
            Nozzles& n = nozzles[g];
            for (int k = 0; k < n.count && id; ++k) {
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.flags |= 1u;
                // Two nozzles in a group share the work: each runs at 0.7 of the rate and half the
                // scale, where a lone nozzle has 1 for both.
                p.rate_scale = n.count == 2 ? 0.7f : 1.0f;
                p.scale = n.count == 2 ? 0.5f : 1.0f;
                const float f = g == 1 ? -1.0f : 1.0f;  // group 1 is the mirrored side
                const float dir[3] = {f * v.x, v.y, v.z};
                p.direction = dir;
                emitter_spawn(&n.handle[k], id, locator_create(n.triple[k]), p);
            }
        }
    }
    if (booster_id && m && std::fabs(m->alpha - 1.0f) >= 1e-5f)
        for (Nozzles& n : nozzles)
            for (uint32_t& h : n.handle) emitter_set_alpha(&h, m->alpha);
    // Called after booster_id is settled, because the hand pair runs only while no booster does.
    pairs();
    // Hover: low over the ground without a step emitter.
    const int hv = ((req_a & bit(28)) && !(req_a & bit(27)) && !(req_a & bit(31)) && !stepping && m &&
                    m->position.y - ground.y < 4.0f)
                       ? row[16]
                       : 0;
    float pos[3];
    // Since the number comes from the surface row, crossing to another surface can restart the
    // emitter. While it runs it follows the ground point, not the robot's body.
    if (hv != hover_id) {
        hover_id = hv;
        emitter_stop(&hover);
        if (hv) {
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.position = fl(ground, pos);
            p.clip_plane = plane_ground;
            emitter_spawn(&hover, hv, 0, p);
        }
    }
    if (hover) {
        emitter_set_origin(&hover, fl(ground, pos));
        emitter_set_clip_plane(&hover, plane_ground);
    }
    // Node pair: the main part action's nodes 42 and 43 while A26 asks for it on a surface
    // whose row allows it (its object must have nodes 74 and 75).
    {
        const uint32_t main = m ? rob_act_find_by_value(m, 2) : 0;
        const RobPartAction* pa = rob_act_get(main);
        const OsoHandle obj = pa ? pa->instances[0] : 0;
        const bool on = (row[0] & 2) && (req_a & bit(26)) && oso_get_indexed_node(obj, 74) &&
                        oso_get_indexed_node(obj, 75);
        if (!on) {
            emitter_stop(&node_pair[0]);
            emitter_stop(&node_pair[1]);
            state &= ~ER_NODE_PAIR;
        } else if (!(state & ER_NODE_PAIR)) {
            for (int k = 0; k < 2; ++k) {
                // A missing node is skipped, yet the state bit is still set below, so the pair is
                // attempted once per activation and not on every update.
                const int node = oso_get_indexed_node(obj, 42 + k);
                if (!node) continue;
                LocatorTriple t;
                t.callback = efc_cb_robot_action;
                t.first = main;
                t.second = uint32_t(node);
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.flags |= 1u;
                emitter_spawn(&node_pair[k], 84, locator_create(t), p);
            }
            state |= ER_NODE_PAIR;
        }
    }
    // Boost blasts at the first nozzles of groups 0 and 1.
    if (req_a & bit(23))
        for (int g = 0; g < 2; ++g) {
            // These blasts are spawned on every update while A23 is raised, unlike the single
            // ground blast after them, which needs A23 to be new.
            if (nozzles[g].count < 1 || !locator_triple_position(pos, nozzles[g].triple[0])) continue;
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.position = pos;
            emitter_spawn(nullptr, 125, 0, p);
        }
    // Blast on landing from a boost.
    if ((req_a & bit(23)) && !(prev_a & bit(23))) {
        // Two units ahead along the last movement: ground (10, 0, 5) with direction (0, 0, 1) puts
        // the blast at (10, 0, 7).
        const Vec3 at = vec3_add(ground, vec3_scale(move_dir, 2.0f));
        float dir[3];
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = fl(at, pos);
        p.direction = fl(move_dir, dir);
        p.clip_plane = plane_ground;
        emitter_spawn(nullptr, 126, 0, p);
    }
    // Booster light on the weapon mounts' midpoint.
    int light = 0;
    uint32_t which = 0;
    // A24 or A7 takes its light from the speed, A9 from the profile, and other boosters share 1070
    // with the second variant of the midpoint locator. If nothing applies, the handle is dropped
    // and no request is made.
    if ((req_a & bit(24)) || (req_a & bit(7))) light = speed > 0.99999f ? 1087 : speed > speed_threshold ? 1086 : 1065;
    else if (req_a & bit(9)) light = prof.row.light;
    else if (booster_id) light = 1070, which = 1;
    if (light) {
        LocatorTriple t;
        t.callback = efc_cb_robot_weapon_mid;
        t.first = model_ref;
        t.second = which;
        LightEfcRequest q{};
        // The locator goes into the top 12 bits and the player id into the low byte: locator 0x045
        // with player 3 gives 0x04502003.
        q.flags = uint32_t(locator_create(t) & 0xFFF) << 20 | 0x2000u | (uint32_t(args.player) & 0xFF);
        q.def_id = light;
        q.weapon_kind = -1;
        q.cls = 2;
        q.intensity = 1.0f;
        light_efc_start(q, &booster_light, booster_light);
    } else {
        booster_light = 0;
    }
}

void EfcRob::weapons() {
    // Weapon out: the arms flash when it comes out, and the firing light while it is.
    if ((req_a & bit(10)) && !(prev_a & bit(10))) flash(1);
    if ((req_a & bit(10)) || (req_a & bit(13))) {
        LocatorTriple t;
        t.callback = efc_cb_robot_part;
        t.first = model_ref;
        t.second = 27;
        LightEfcRequest q{};
        // Here bits 18 and 19 carry the low two bits of the weapon column. The light is chosen by
        // weapon_kind, so def_id is -1.
        q.flags = uint32_t(locator_create(t) & 0xFFF) << 20 | 0x2000u | (uint32_t(held_column) & 3) << 18;
        q.def_id = -1;
        q.weapon_kind = held_arms;
        q.intensity = 1.0f;
        light_efc_start(q, &firing_light, firing_light);
    } else {
        firing_light = 0;
    }
    // Firing start and the firing blast from the ground (contact-free robots only).
    const uint32_t fire_a = bit(17) | bit(21), fire_b = bit(10) | bit(11);
    // The four firing bits are judged as a group: passing from A17 straight to A21 is not a new
    // start, because one of them was already raised in the last update.
    const bool firing_start = ((req_a & fire_a) || (req_b & fire_b)) && !((prev_a & fire_a) || (prev_b & fire_b));
    // Over a liquid that cleared the contact-free bit neither the blast nor the wash may run. A
    // wash left over from before has to be stopped here, since the return skips the stop at the
    // end.
    if (!(state & ER_CONTACT_FREE)) {
        emitter_stop(&wash);
        return;
    }
    const EfcArmsRow& r = efc_arms_row(held_arms);
    float pos[3], dir[3];
    if (firing_start && row[15] && ((req_a & fire_a) || (req_b & fire_b) || !(r.flags & EFC_ROW_BLAST_GATE))) {
        // The blast points where the robot faces, and the movement direction only stands in when
        // the model is gone. It is set two units ahead and raised to the liquid's surface if there
        // is one.
        Vec3 d = move_dir;
        if (RobModel* m = model()) {
            Mat4 rm;
            mat_identity(rm);
            mat_rot_zyx(rm, m->angles.x, m->angles.y, m->angles.z);
            mat_transform_dir(rm, Vec3{0, 0, 1}, d);
        }
        Vec3 at = vec3_add(ground, vec3_scale(d, 2.0f));
        if (below) at.y = below_height;
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = fl(at, pos);
        p.direction = fl(d, dir);
        p.clip_plane = below ? plane_below : plane_ground;
        emitter_spawn(nullptr, row[15], 0, p);
    }
    if ((req_b & bit(12)) && row[19]) {
        RobModel* m = model();
        Vec3 target = m ? m->position : ground;
        // Only the horizontal offset from the ground point to the robot counts. Direction and clip
        // plane are given once at the spawn; later updates just move the emitter.
        Vec3 d{target.x - ground.x, 0, target.z - ground.z};
        vec3_normalize(d);
        if (below) target.y = below_height;
        if (wash) {
            emitter_move(&wash, fl(target, pos));
        } else {
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.position = fl(target, pos);
            p.direction = fl(d, dir);
            p.clip_plane = below ? plane_below : plane_ground;
            emitter_spawn(&wash, row[19], 0, p);
        }
        return;
    }
    emitter_stop(&wash);
}

// Rebuilds the nozzle locators on each update, because the part action and its model can change.
// Without an action the counts stay 0, which also switches off the pairs and the boost blasts.
void EfcRob::nozzle_triples() {
    static const int kCodes[3][2] = {{0, 1}, {2, 3}, {40, 41}};
    RobModel* m = model();
    const uint32_t act = m ? rob_act_find_by_value(m, 2) : 0;
    const RobPartAction* a = rob_act_get(act);
    for (int g = 0; g < 3; ++g) {
        Nozzles& n = nozzles[g];
        n.count = 0;
        for (int k = 0; k < 2 && a; ++k) {
            const int node = oso_get_indexed_node(a->instances[0], kCodes[g][k]);
            // Stops at the first missing code so that entries below count are valid: code 2
            // without 3 gives a count of 1, while 3 without 2 gives 0.
            if (node <= 0) break;
            n.triple[k].callback = efc_cb_robot_action;
            n.triple[k].first = act;
            n.triple[k].second = uint32_t(node);
            n.count++;
        }
    }
}

void EfcRob::pairs() {
    // Hand pair (A8 without a booster) and thrust pair (A16) on the first nozzles of groups
    // 0 and 1.
    const bool have = nozzles[0].count > 0 && nozzles[1].count > 0;
    const LocatorTriple* t[2] = {&nozzles[0].triple[0], &nozzles[1].triple[0]};
    // The state bit records that the pair has been started. Until it is set the emitters are
    // spawned; after that they are only moved. Losing a nozzle counts as switching off, so the
    // pair starts again when both are back.
    auto run_pair = [&](bool on, uint32_t flag, uint32_t h[2], int emitter, bool with_dir) {
        if (!on || !have) {
            emitter_stop(&h[0]);
            emitter_stop(&h[1]);
            state &= ~flag;
            return;
        }
        for (int k = 0; k < 2; ++k) {
            float pos[3], dir[3];
            const float z[3] = {0, 0, 1};
            const bool at = locator_triple_position(pos, *t[k]);
            const bool d = with_dir && locator_triple_transform_dir(z, dir, *t[k]);
            if (state & flag) {
                if (at) emitter_set_origin(&h[k], pos);
                if (d) emitter_set_direction(&h[k], dir);
                continue;
            }
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            if (at) p.position = pos;
            if (d) p.direction = p.direction2 = dir;
            emitter_spawn(&h[k], emitter, locator_create(*t[k]), p);
        }
        state |= flag;
    };
    run_pair((req_a & bit(8)) && !booster_id, ER_HANDS, hands, 68, false);
    run_pair((req_a & bit(16)) != 0, ER_THRUST, thrust, 69, true);
    // Side pair at robot parts 17 and 18, placed at the profile's offset (mirrored on 18).
    int sid = 0;
    // Needs row flag bit 0, which only kind 3 rows have. A30 uses the profile's own number, A29
    // gives 71 and otherwise it is 70; A27 turns the pair off.
    if ((row[0] & 1) && (req_a & bit(28)) && !(req_a & bit(27)))
        sid = (req_a & bit(30)) ? profile_row.side : (req_a & bit(29)) ? 71 : 70;
    if (sid != side_id) {
        side_id = sid;
        emitter_stop(&side[0]);
        emitter_stop(&side[1]);
        for (int k = 0; k < 2 && sid; ++k) {
            LocatorTriple lt;
            lt.callback = efc_cb_robot_part;
            lt.first = model_ref;
            lt.second = uint32_t(17 + k);
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.flags |= 1u;
            // The x offset changes sign for part 18: an offset of (0.4, 1, 0) becomes (-0.4, 1, 0)
            // on the other side.
            const float at[3] = {k ? -profile_offset.x : profile_offset.x, profile_offset.y, profile_offset.z};
            p.position = at;
            emitter_spawn(&side[k], sid, locator_create(lt), p);
        }
    }
}

// Spawns one muzzle flash for the held arms and keeps no handle. kind chooses only the place: a
// fixed offset on the robot (1 or 4), node 22 of a part action (2) or a node of a scene object
// (3). The emitter, scale, level and life come from the table lookup, so arms without an entry
// flash nowhere.
void EfcRob::flash(int kind, uint32_t action, uint32_t object) {
    EfcFlash f;
    const uint32_t owner = args.player >= 0 ? obj_handle_make(OBJ_KIND_PLAYER, uint32_t(args.player)) : OBJ_HANDLE_NONE;
    if (efc_flash_lookup(held_arms, 0, args.player, owner, &f) < 0) return;
    const int e = f.entry.first ? f.entry.first : f.entry.second;
    if (!e) return;
    LocatorTriple t;
    t.callback = efc_cb_robot_part;
    t.first = model_ref;
    t.second = uint32_t(-1);
    float pos[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
    if (kind == 1) {
        pos[1] = get_player_model_variant(args.player) == 1 ? 2.0f : 3.0f;
        pos[2] = 1.5f;
    } else if (kind == 2) {
        // Node 22 of the given part action.
        const RobPartAction* a = rob_act_get(action);
        const int n = a ? oso_get_indexed_node(a->instances[0], 22) : 0;
        // An action without the node gives no flash; the default robot locator is not used in its
        // place.
        if (!n) return;
        t.callback = efc_cb_robot_action;
        t.first = action;
        t.second = uint32_t(n);
    } else if (kind == 3) {
        // The given scene object at the node its model names in byte 49.
        t.callback = efc_cb_oso_node;
        t.first = object;
        t.second = uint32_t(oso_get_indexed_node(object, 49));
    } else if (kind == 4) {
        pos[1] = 0.3f;
        dir[1] = 1.0f, dir[2] = 0.0f;
    }
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    // With this flag the position and direction are taken in the locator's space, as for the node
    // emitters, so the offsets set above turn with the robot.
    p.flags |= 1u;
    p.position = pos;
    p.direction = p.direction2 = dir;
    p.scale = f.scale;
    p.alpha = f.level;
    p.life_scale = f.life_scale;
    emitter_spawn(nullptr, e, locator_create(t), p);
}

// The part actions' effect triggers and the main part action's pose. A trigger pair is two
// of a unit's request bytes (0 and 1, or 2 and 3); the model refuses requests to a part
// action that is gone or runs another behaviour.
void EfcRob::triggers_and_pose() {
    RobModel* m = model();
    if (!m) return;
    const uint32_t a = req_a, b = req_b, word = uint32_t(args.spawn_group);
    // Tries a second behaviour value when the robot has no part action under the first. 0 means
    // neither exists, and the pair helper then does nothing.
    auto find = [m](int value, int other) {
        const uint32_t h = rob_act_find_by_value(m, value);
        return h ? h : rob_act_find_by_value(m, other);
    };
    auto pair = [word](uint32_t h, int which) {
        if (!h) return;
        // which 0 addresses request bytes 0 and 1, which 1 addresses 2 and 3.
        rob_act_thrust_request(h, which * 2, int(word));
        rob_act_thrust_request(h, which * 2 + 1, int(word));
    };
    const uint32_t thrust_unit = find(205, 665), shoulder = find(517, 669);
    if (booster_id && (((b & bit(5)) && (a & bit(9))) || (a & bit(24)))) pair(thrust_unit, 0);
    if (b & bit(7)) pair(thrust_unit, 0), pair(thrust_unit, 1);
    if (row[0] & 1) {
        if (a & bit(29)) pair(shoulder, 0);
        if ((a & bit(28)) && !(a & bit(27))) pair(shoulder, 1);
    }
    if (b & bit(13)) pair(rob_act_find_by_value(m, 477), 0);
    // The highest raised request decides: A27, then A26, then A25. Pose 1 needs a running booster
    // or the hand pair, both settled earlier in this update. The shoulder opens in pose 3 and
    // closes in every other.
    const int pose = (a & bit(27)) ? 4 : (a & bit(26)) ? 3 : (a & bit(25)) ? 2 : (booster_id || (state & ER_HANDS)) ? 1 : 0;
    if (const uint32_t main = rob_act_find_by_value(m, 2)) rob_act_set_pose(main, pose, false);
    if (shoulder) rob_act_thrust_open(shoulder, pose == 3);
}

// The held weapon's node emitters and lights (the shown arms' row flags 0x20 and 0x40) and
// the node-22 emitter while firing (A13). Hand h is member h of the weapon part action's
// first pair; its node codes are attach codes of that member's model.
void EfcRob::weapon_nodes() {
    RobModel* m = model();
    const uint32_t act = m ? weapon_action() : 0;
    const RobPartAction* a = rob_act_get(act);
    int hands = 0;
    while (a && hands < 2 && oso_get_instance(a->instances[hands])) ++hands;
    // Gives the locator for a node code on hand h, or false if the hand or the node is absent. The
    // hand goes into the upper half of second: hand 1 with node 0x12 is 0x10012.
    auto triple = [&](int h, int code, LocatorTriple* t) {
        const int n = a && h < hands ? oso_get_indexed_node(a->instances[h], code) : 0;
        if (!n) return false;
        t->callback = efc_cb_robot_action;
        t->first = act;
        t->second = uint32_t(h) << 16 | uint32_t(n);
        return true;
    };
    static const int kCodes[5] = {17, 18, 20, 21, 23};
    const float z[3] = {0, 0, 1};
    int shown = held_arms;
    const bool live = a && (a->flags & 0x5u) == 0x5u;
    // Unless show_weapon is set, the weapon's emitters appear only while its part action has bits
    // 0 and 2 and some request is raised. An idle frame therefore counts as no arms and removes
    // them through the change test below.
    if (!args.show_weapon && (!live || (req_a == 0 && req_b == 0))) shown = EFC_ARMS_NONE;
    const EfcArmsRow& r = efc_arms_row(shown);
    if (shown != shown_arms) {
        shown_arms = shown;
        for (auto& hand : node_handle)
            for (uint32_t& h : hand) emitter_stop(&h);
        // 972 and 973 take the number straight from their row; other arms go through the lookup,
        // which also depends on the column.
        const int id = (shown == 972 || shown == 973) ? r.muzzle : efc_arms_muzzle_emitter(shown, held_column);
        for (int h = 0; h < hands && id && (r.flags & EFC_ROW_NODE_EMITTERS); ++h)
            for (int k = 0; k < 5; ++k) {
                LocatorTriple t;
                float pos[3], dir[3];
                if (!triple(h, kCodes[k], &t) || !locator_triple_position(pos, t)) continue;
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.position = pos;
                if (locator_triple_transform_dir(z, dir, t)) p.direction = dir;
                emitter_spawn(&node_handle[h][k], id, locator_create(t), p);
            }
    } else {
        for (int h = 0; h < hands && (r.flags & EFC_ROW_NODE_EMITTERS); ++h)
            for (int k = 0; k < 5; ++k) {
                LocatorTriple t;
                float pos[3], dir[3];
                // Only emitters that were started are moved. A node that was absent when the arms
                // changed gets none until they change again.
                if (!node_handle[h][k] || !triple(h, kCodes[k], &t)) continue;
                if (locator_triple_position(pos, t)) emitter_move(&node_handle[h][k], pos);
                if (locator_triple_transform_dir(z, dir, t)) emitter_set_direction(&node_handle[h][k], dir);
            }
        for (int h = 0; h < 2; ++h) {
            LocatorTriple t;
            // Lights are requested at node 17 alone, one per hand. They sit in the branch for
            // unchanged arms, so they begin on the update after a change.
            if (!(r.flags & EFC_ROW_NODE_LIGHTS) || !triple(h, 17, &t)) {
                node_light[h] = 0;
                continue;
            }
            LightEfcRequest q{};
            q.flags = uint32_t(locator_create(t) & 0xFFF) << 20 | 0x2000u;
            q.def_id = -1;
            q.weapon_kind = shown;
            q.intensity = 1.0f;
            light_efc_start(q, &node_light[h], node_light[h]);
        }
    }
    // Node 22 while the weapon fires (A13); without the weapon out (A10) it stops.
    if (req_a & bit(13)) {
        const int id = efc_arms_node22_emitter(held_arms, held_column);
        for (int h = 0; h < hands && id; ++h) {
            LocatorTriple t;
            // A live handle means this hand has been served, so holding A13 does not stack
            // emitters. They need no moving, as they sit in their locator's space.
            if (node22[h] || !triple(h, 22, &t)) continue;
            EmitterParams p;
            emitter_params_init(&p, args.spawn_group & 3);
            p.flags |= 1u;
            emitter_spawn(&node22[h], id, locator_create(t), p);
        }
        if (!(prev_a & bit(13))) flash(2, act);
    }
    if (!(req_a & bit(10)))
        for (uint32_t& h : node22) emitter_stop(&h);
}


// The part action of the weapon the robot holds: the model of its player's current arms
// slot (none for a robot without an arms unit).
uint32_t EfcRob::weapon_action() const {
    if (args.player < 0) return 0;
    const ArmsUnit* u = player_current_arms_unit(args.player);
    return u && u->current ? u->current->model : 0;
}

// The weapon glow over the held weapon and the idle emitters at its muzzles while the
// weapon is out (A10). Their counts come from the weapon's node records.
void EfcRob::weapon_idle() {
    RobModel* m = model();
    const bool out = (req_a & bit(10)) && m;
    const uint32_t act = out ? weapon_action() : 0;
    auto records = [&](int h, int slot, bool muzzles, EmitterSpawnPoint* to, int max) {
        if (!act) return 0;
        // The reported count can be negative or exceed the table. Clamping it to 0 to max keeps
        // the loops and the stored count inside the arrays.
        const int n = efc_weapon_node_records(act, h, slot, muzzles, to, max);
        return n < 0 ? 0 : n > max ? max : n;
    };
    // Glow: one emitter a slot at the ground point, fed up to 8 of the slot's records.
    const int glow_id = out ? efc_arms_extra_value(held_arms, held_column) : 0;
    for (int h = 0; h < 2; ++h)
        for (int slot = 0; slot < 2; ++slot) {
            uint32_t& handle = glow_slot[h][slot];
            EmitterSpawnPoint* table = glow_points[h][slot];
            const int n = records(h, slot, false, table, 8);
            // The emitter is cut off from the table before it is stopped, so that it no longer
            // reads records which this effect goes on rewriting.
            if (n <= 0 || !glow_id) {
                emitter_set_count_source(&handle, nullptr);
                emitter_stop(&handle);
                continue;
            }
            // The first record's word carries the count for the whole table: three records give 3
            // in table[0].word. The emitter reads the table itself, so it has to be a member and
            // not a local.
            table[0].word = uint32_t(n);
            if (!handle) {
                float pos[3];
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.position = fl(ground, pos);
                emitter_spawn(&handle, glow_id, 0, p);
            }
            emitter_set_count_source(&handle, table);
        }
    // Muzzle idle: an emitter on each muzzle node the weapon reports records for.
    static const int kMuzzles[5] = {17, 18, 20, 21, 23};
    const RobPartAction* a = rob_act_get(act);
    const int muzzle_id = out ? efc_arms_bullet_emitter(held_arms, held_column) : 0;
    const float z[3] = {0, 0, 1};
    for (int h = 0; h < 2; ++h) {
        EmitterSpawnPoint found[5] = {};
        const int count = muzzle_id ? records(h, 0, true, found, 5) : 0;
        for (int i = 0; i < 5; ++i) {
            uint32_t& handle = muzzle_handle[h][i];
            // Record i belongs to the i-th code, so a count of 2 covers codes 17 and 18 and the
            // remaining three handles are stopped.
            const int node = i < count && a ? oso_get_indexed_node(a->instances[h], kMuzzles[i]) : 0;
            LocatorTriple t;
            t.callback = efc_cb_robot_action;
            t.first = act;
            t.second = uint32_t(h) << 16 | uint32_t(node);
            float pos[3], dir[3];
            if (!node || !locator_triple_position(pos, t)) {
                emitter_set_count_source(&handle, nullptr);
                emitter_stop(&handle);
                continue;
            }
            const bool has_dir = locator_triple_transform_dir(z, dir, t);
            if (handle) {
                emitter_move(&handle, pos);
                if (has_dir) emitter_set_direction(&handle, dir);
            } else {
                EmitterParams p;
                emitter_params_init(&p, args.spawn_group & 3);
                p.position = pos;
                if (has_dir) p.direction = dir;
                emitter_spawn(&handle, muzzle_id, locator_create(t), p);
            }
            EmitterSpawnPoint* table = muzzle_points[h][i];
            // Each muzzle has an emitter of its own, so its one record is copied to the front of a
            // private table and the count is set to 1.
            table[0] = found[i];
            table[0].word = 1;
            emitter_set_count_source(&handle, table);
        }
    }
}

// Level word n (1..3) of the player's status block; -1 for the master ids, a player
// without a record or without a provider.
int EfcRob::level_value(int n) const {
    const int id = args.player;
    if ((id < 0 && id != -2 && id != -3) || n < 1 || n > 3) return -1;
    return levels[n - 1] < 0 ? -1 : int(levels[n - 1]);
}

// The level burst at the body (part 2) when a boost (A19) or a step (A20) starts at a
// player level that has one.
void EfcRob::level_burst() {
    const bool boost_now = (req_a & bit(19)) && !(prev_a & bit(19));
    // A boost hides a step: while A19 is raised a new A20 is not considered, even if the boost's
    // level is too low for a burst. The boost looks at level word 2 and the step at word 3, and
    // both need at least 1.
    const bool step_now = !(req_a & bit(19)) && (req_a & bit(20)) && !(prev_a & bit(20));
    if (!(boost_now && level_value(2) >= 1) && !(step_now && level_value(3) >= 1)) return;
    LocatorTriple t;
    t.callback = efc_cb_robot_part;
    t.first = model_ref;
    t.second = 2;
    EmitterParams p;
    emitter_params_init(&p, args.spawn_group & 3);
    p.flags |= 1u;
    p.rate_scale = 1.0f;
    emitter_spawn(nullptr, 1807, locator_create(t), p);
}

// The glow of the second arms over its part action while it runs, with its light.
void EfcRob::arms_glow() {
    RobModel* m = model();
    const RobPartAction* a = rob_act_get(second_action);
    const bool on = m && a && (efc_arms_row(second_arms).flags & EFC_ROW_ARMS_GLOW) && (req_a | req_b) &&
                    (a->flags & RA_IN_USE) && oso_is_motion_playing(a->instances[0]) &&
                    !(req_b & (bit(9) | bit(15)));
    if (!on) {
        emitter_stop(&glow);
        glow_light = 0;
        return;
    }
    Mat4 at;
    Vec3 pos{0, 0, 0};
    // Node 48 of the part action is preferred, and robot part 27 stands in when the action does
    // not have it.
    if (rob_act_indexed_node_query(second_action, 0, 48, &at) || efc_robot_part_matrix(27, m, &at))
        pos = Vec3{at.m[3], at.m[7], at.m[11]};
    float p3[3];
    if (!glow) {
        EmitterParams p;
        emitter_params_init(&p, args.spawn_group & 3);
        p.position = fl(pos, p3);
        p.clip_plane = plane_ground;
        emitter_spawn(&glow, 1854, 0, p);
    } else {
        emitter_set_origin(&glow, fl(pos, p3));
        emitter_set_clip_plane(&glow, plane_ground);
    }
    LightEfcRequest q{};
    // No locator is packed in here. The light is placed by the world position below, half a unit
    // above the emitter, so it has to be requested again as the robot moves.
    q.flags = 0x2000u;
    q.def_id = 1078;
    q.weapon_kind = -1;
    q.intensity = 1.0f;
    q.position[0] = pos.x, q.position[1] = pos.y + 0.5f, q.position[2] = pos.z;
    light_efc_start(q, &glow_light, glow_light);
}

// The held item: an object at the robot's hold position that grows in over 30 frames while
// state bit 6 is set and shrinks away over 30 once it is cleared.
void EfcRob::held_item() {
    const float fts = efc_frame_time_scale();
    item_growing = (state & ER_ITEM) != 0;
    // One timer serves both directions and stays within 0 to 30. Switching over halfway continues
    // from the reached value, so 15 frames in need 15 frames out.
    item_timer = item_growing ? std::min(30.0f, item_timer + fts) : std::max(0.0f, item_timer - fts);
    RobModel* m = model();
    const Vec3 pos = hold_pos;
    if (item_timer < 1e-5f || !m || !hold_known) {
        oso_destroy(&item_object);
        return;
    }
    const float f = hold_scale;
    Vec3 angles{0, 0, 0};
    Mat4 part;
    if (efc_robot_part_matrix(2, m, &part)) mtx_get_euler_zyx(&part, &angles);
    // Asks for the instance and not just the handle, so an object that was destroyed elsewhere is
    // created again.
    if (!oso_get_instance(item_object)) {
        item_object = oso_create(EFC_HELD_ITEM_OBJECT, &pos, nullptr);
        if (!item_object) return;
        oso_play_motion("item1", item_object, 0.0f);
    }
    const float h = item_timer * 0.033333335f;
    // h is the timer over 30. Growing runs the scale from 0.1 to f: timer 15 with f = 1 gives 0.5
    // x 0.9 + 0.1 = 0.55. On the way out it rises from f to 1.5 f while h falls, so timer 15 gives
    // 1.25; it is the h stored in extra_value that goes down to 0.
    const float sc = item_growing ? h * (f - 0.1f) + 0.1f : 1.5f * f + h * (f - 1.5f * f);
    const Vec3 scale{sc, sc, sc};
    // The body's rotation and the scale go to the ESD node alone, while node 0 receives only the
    // position.
    if (const int esd = oso_find_node_exact(item_object, "ESD"))
        oso_set_node_transform(esd, item_object, nullptr, &angles, &scale);
    if (OsoInstance* inst = oso_get_instance(item_object)) inst->extra_value = h;
    oso_set_node_transform(0, item_object, &pos, nullptr, nullptr);
}

// Action objects: a small object at the robot's hands (part 12) or body for the body
// actions of this update, fading out over its duration, with a node emitter bound to it and
// a position emitter that follows the placement.
void EfcRob::action_objects() {
    RobModel* m = model();
    const uint32_t a = req_a, b = req_b;
    const bool with = (a & bit(2)) || (a & bit(12));
    // The first match wins, so A11 hides all the others. The numbers select the player's effect
    // row; for A17 and A21 the lower of the two numbers is used when A2 or A12 is raised too.
    int act = (a & bit(11))   ? 1
              : (b & bit(7))  ? 8
              : (a & bit(17)) ? (with ? 2 : 3)
              : (a & bit(21)) ? (with ? 4 : 5)
              : (b & bit(10)) ? 9
              : (b & bit(11)) ? 10
              : (b & bit(12)) ? 11
                              : 0;
    if (!m) act = 0;
    if (!act) {
        // A kept object frees itself when its motion ends; the others go now.
        if (action_keep) action_object = 0;
        else oso_destroy(&action_object);
        if (b & bit(16)) emitter_kill(&action_emitter);
        else emitter_stop(&action_emitter);
        action = 0;
        return;
    }
    EfcPlayerEffect row;
    int column = 0;
    const bool have = efc_player_effect_row(args.player, act, &row, &column);
    // Placement: part 12's matrix for action 1, the robot's own for 11, else part 12's
    // position turned like the part (B14, tipped by -0.3 pi) or like the robot.
    Mat4 r12, place;
    const bool has12 = efc_robot_part_matrix(12, m, &r12);
    mat_identity(place);
    if (act == 1) {
        if (has12) place = r12;
    } else if (act == 11) {
        mat_translate(place, m->position.x, m->position.y, m->position.z);
        mat_rot_zyx(place, m->angles.x, m->angles.y, m->angles.z);
    } else {
        if (has12) mat_translate(place, r12.m[3], r12.m[7], r12.m[11]);
        // The tilt of -0.9424778 radians, 54 degrees, is applied to a copy because only its
        // rotation is wanted.
        if ((b & bit(14)) && has12) {
            Mat4 t = r12;
            mat_rot_x(t, -0.9424778f);
            // Copies the 3x3 part and leaves elements 3, 7 and 11, where the position was set
            // before.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) place.m[4 * r + c] = t.m[4 * r + c];
        } else {
            mat_rot_yxz(place, m->angles.x, m->angles.y, m->angles.z);
        }
    }
    const Vec3 pos{place.m[3], place.m[7], place.m[11]};
    // Runs once per action: object, timer, node emitter and flash are set up here, and the code
    // below only updates them. Passing directly from one action to another also comes through
    // here, without the idle branch.
    if (act != action) {
        action = act;
        emitter_stop(&action_emitter);
        if (have && row.object) {
            Vec3 ang{0, 0, 0};
            mtx_get_euler_zyx(&place, &ang);
            oso_destroy(&action_object);
            action_object = oso_create(row.object, &pos, &ang);
            action_keep = row.keep;
            if (action_object) {
                oso_restart_motion(action_object, 0.0f);
                // A kept object is left to its motion, which is why the idle branch and finish
                // just let go of it instead of destroying it.
                if (action_keep) oso_destroy_at_end(action_object);
                action_factor = row.duration;
                action_timer = efc_frames(action_factor);
                // Node code 50 is preferred and 49 is the fallback. With neither, the object still
                // plays but has no node emitter.
                int node = oso_get_indexed_node(action_object, 50);
                if (!node) node = oso_get_indexed_node(action_object, 49);
                if (row.node_emitter && node) {
                    EfcOsoDesc d;
                    d.emitter = row.node_emitter;
                    d.dir[0] = 0, d.dir[1] = 0, d.dir[2] = 1;
                    efc_oso_bind(action_object, node, d, 2);
                }
                if (act != 1) flash(3, 0, action_object);
            }
        }
    }
    if (OsoInstance* inst = oso_get_instance(action_object)) {
        oso_set_node_matrix(action_object, 0, place);
        action_timer -= efc_frame_time_scale();
        const float full = efc_frames(action_factor);
        const float k = full > 0.0f ? std::clamp(action_timer / full, 0.0f, 1.0f) : 0.0f;
        // k is the share of time left. The curve fades slowly at first and faster towards the end:
        // half the time gives 1 - 0.25 = 0.75, a tenth gives 0.19. A duration of 0 would divide by
        // zero, so k is then 0.
        inst->extra_value = 1.0f - (1.0f - k) * (1.0f - k);
        oso_draw(action_object, -1.0f);
    }
    if (have && row.position_emitter) {
        float p[3];
        if (action_emitter) {
            emitter_move(&action_emitter, fl(pos, p));
        } else {
            EmitterParams ep;
            emitter_params_init(&ep, args.spawn_group & 3);
            ep.position = fl(pos, p);
            emitter_spawn(&action_emitter, row.position_emitter, 0, ep);
        }
    }
    // Comes last so that it also removes an emitter spawned a few lines above in the same update.
    if (b & bit(16)) emitter_kill(&action_emitter);
}

void EfcRob::glints() {
    EfcGlintRequest r;
    r.spawn_group = args.spawn_group;
    RobModel* m = model();
    if ((req_a & bit(6)) && m) {
        Mat4 body;
        if (efc_robot_part_matrix(2, m, &body)) r.position = {body.m[3], body.m[7], body.m[11]};
        // At most 16 matrices are written, the size of the glint arrays. Bit 0 is raised only if
        // there is at least one; without it efc_glint_update stops all the glints.
        r.light_count = rob_model_locators(m, r.lights, 16);
        if (r.light_count) r.flags |= 1;
    }
    r.enemy = args.player >= 0 && is_enemy_team(args.player);
    if (req_a & bit(8)) r.flags |= 2;
    if (state & ER_GLINT_REQ) r.flags |= 4;
    // Bit 4 of state is the wanted look and bit 5 the one in use. When they differ, the wanted bit
    // is copied up and flag 8 is sent once, so the emitters of the old look are killed and new
    // ones start with the other number.
    if (((state >> 4) & 1) != ((state >> 5) & 1)) {
        state = (state & ~ER_GLINT) | ((state & ER_GLINT_REQ) << 1);
        r.flags |= 8;
    }
    efc_glint_update(&glint, r);
}

// Runs up to 16 glints, one per light matrix, each fed by a one-record table in s. The early exits
// go from cheap to costly: not asked for, out of view range, moving too slowly. s must outlive the
// emitters or be detached from them, because they read its tables.
void efc_glint_update(EfcGlintState* s, const EfcGlintRequest& r) {
    if (!s) return;
    auto stop_all = [&] {
        for (int i = 0; i < 16; ++i) {
            emitter_stop(&s->handle[i]);
            s->points[i][0].word = 0;
        }
    };
    if (!(r.flags & 1)) {
        stop_all();
        return;
    }
    const Camera* cam = effect_scene_camera();
    float c = 1.0f;
    if (cam) {
        // A narrower view reaches further. The reference is a 50 degree field, where c is 1; at 25
        // degrees it is 0.466 / 0.222, about 2.1, so the range is a little more than doubled.
        const float t = std::tan(cam->fov_y * 0.5f);
        if (t >= 1e-5f) c = std::tan(0.4363323f) / t;
    }
    Mat4 V;
    locator_scene_view(V);
    Vec3 vp;
    mat_transform_point(V, r.position, vp);
    // In view space the scene ahead has negative z. Glints end beyond the scaled range, or once
    // the robot is more than 1 unit behind the camera.
    if (vp.z < -(r.range * c) || vp.z > 1.0f) {
        stop_all();
        return;
    }
    const float w = len(vec3_sub(r.position, s->last));
    // Stored ahead of the speed test, so a slow robot is measured from frame to frame and its
    // small steps do not add up.
    s->last = r.position;
    const float fts = efc_frame_time_scale();
    if (w < 0.15f * fts) {
        stop_all();
        return;
    }
    if (r.flags & 8)
        for (uint32_t& h : s->handle) emitter_kill(&h);
    bool enemy = r.enemy;
    if (r.flags & 2) {
        // In this mode a move of more than 10 units in one update is taken as a jump: the glints
        // are killed so that no streak is drawn across the gap.
        if (w > 10.0f) {
            for (uint32_t& h : s->handle) emitter_kill(&h);
            return;
        }
        enemy = true;
    }
    // Flag 4 overrides the team colours. A request with flag 2 uses the enemy number for either
    // team, because it set enemy above.
    const int id = (r.flags & 4) ? 2006 : enemy ? 1605 : 1604;
    // The camera's view direction in world space: the view's third row, negated.
    const Vec3 view_dir{-V.m[8], -V.m[9], -V.m[10]};
    const int n = std::clamp(r.light_count, 0, 16);
    for (int i = 0; i < 16; ++i) {
        if (i >= n) {
            emitter_stop(&s->handle[i]);
            continue;
        }
        const Mat4& L = r.lights[i];
        Vec3 d, v;
        mat_transform_dir(L, Vec3{0, 0, 1}, d);
        mat_transform_point(V, Vec3{L.m[3], L.m[7], L.m[11]}, v);
        const Vec3 mv = vec3_sub(v, s->view_pos[i]);
        // A light is left out if its forward axis points away from the viewer, if it is less than
        // 1 unit ahead of the camera, or if it hardly moves on the view. Its position is stored
        // even then, so the next difference spans one update.
        if (vec3_dot(d, view_dir) > 0.0f || v.z > -1.0f || len(mv) < 0.1f * fts) {
            emitter_stop(&s->handle[i]);
            s->points[i][0].word = 0;
            s->view_pos[i] = v;
            continue;
        }
        Vec3 dir = mv;
        vec3_normalize(dir);
        EmitterSpawnPoint& e = s->points[i][0];
        e.word = 1;
        // Position and direction are in view space, and the direction is the light's own motion
        // there, so camera movement counts as well.
        e.position[0] = v.x, e.position[1] = v.y, e.position[2] = v.z;
        e.direction[0] = dir.x, e.direction[1] = dir.y, e.direction[2] = dir.z;
        s->view_pos[i] = v;
        if (!s->handle[i]) {
            EmitterParams p;
            emitter_params_init(&p, r.spawn_group & 3);
            if (r.flags & 2) p.life_scale = 0.5f;
            p.scale = r.scale;
            emitter_spawn_handle(0, id, &s->handle[i], p);
        }
        // The table is handed over again on each update, after the record has been refilled; a
        // zero word is how the other branches mark it empty.
        emitter_set_count_source(&s->handle[i], s->points[i]);
        const float o[3] = {r.position.x, r.position.y, r.position.z};
        emitter_set_origin(&s->handle[i], o);
    }
}

int EfcRob::finish() {
    // Stops the single emitters by address so that each handle is passed in place. Those with
    // tables need the extra step further down.
    for (uint32_t* h : {&dust[0], &dust[1], &ripple, &step[0], &step[1], &skid[0], &skid[1], &hover, &hands[0],
                        &hands[1], &thrust[0], &thrust[1], &side[0], &side[1], &node_pair[0], &node_pair[1], &glow,
                        &wash})
        emitter_stop(h);
    for (Nozzles& n : nozzles)
        for (uint32_t& h : n.handle) emitter_stop(&h);
    for (auto& hand : node_handle)
        for (uint32_t& h : hand) emitter_stop(&h);
    for (auto& hand : muzzle_handle)
        for (uint32_t& h : hand) emitter_stop(&h);
    for (uint32_t& h : node22) emitter_stop(&h);
    for (auto& hand : glow_slot)
        for (uint32_t& h : hand) {
            emitter_set_count_source(&h, nullptr);  // the tables die with this effect
            emitter_stop(&h);
        }
    for (auto& hand : muzzle_handle)
        for (uint32_t& h : hand) emitter_set_count_source(&h, nullptr);
    oso_destroy(&item_object);
    emitter_stop(&action_emitter);
    if (!action_keep) oso_destroy(&action_object);  // a kept one ends with its motion
    for (uint32_t& h : glint.handle) {
        emitter_set_count_source(&h, nullptr);  // the table dies with this effect
        emitter_stop(&h);
    }
    // The handles are only cleared, as in update when a light is no longer wanted; no separate
    // stop call is made for lights.
    booster_light = glow_light = firing_light = node_light[0] = node_light[1] = 0;
    return 1;
}
