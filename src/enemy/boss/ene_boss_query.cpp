// What the rest of the game asks of the boss (neutral answers without one), boarding,
// spawn points (the gate table kept every frame) and the weapons' muzzle callbacks.
#include <bit>
#include <cmath>
#include <cstdlib>

#include "base/mtxstack.h"
#include "base/quat.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "base/rand.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/boss/ene_boss_comp.h"
#include "enemy/boss/ene_boss_motion.h"
#include "enemy/boss/ene_boss_parts.h"
#include "enemy/ene_data.h"
#include "model/scnobj.h"
#include "objective/ctpt_query.h"
#include "player/player.h"
#include "player/player_work.h"
#include "model/colworld.h"
#include "model/fldcol.h"

namespace {

// Null while there is no boss, so every query below tests it before reading a field.
BossRecord* B() { return ene_boss(); }

// Copies the world matrix, so the caller's copy does not follow later model updates. Node 0 counts
// as "none", and out is untouched on failure.
bool node_matrix(uint32_t model, int node, Mat4& out) {
    if (!model || node == 0) return false;
    const OsoNode* n = oso_get_node_matrix(node, model);
    if (!n) return false;
    out = n->world;
    return true;
}

Vec3 translation(const Mat4& m) { return Vec3{m.m[3], m.m[7], m.m[11]}; }

// Position and rotation of a node (rotation from its world matrix).
bool node_pose(uint32_t model, int node, Vec3& pos, Vec3& rot) {
    Mat4 m;
    if (!node_matrix(model, node, m)) return false;
    pos = translation(m);
    mtx_get_euler_zyx(&m, &rot);
    return true;
}

// Builds a pose from position and angles in the same z-y-x order that node_pose extracts, so the
// two can be used as a pair.
Mat4 pose_matrix(const Vec3& pos, const Vec3& rot) {
    Mat4 m;
    mat_identity(m);
    mat_translate(m, pos.x, pos.y, pos.z);
    mat_rot_zyx(m, rot.x, rot.y, rot.z);
    return m;
}

float frame_adv() { return ene_frame_advance(); }

// An id that matches no part answers false for every kind.
bool part_kind_is(int id, int kind) {
    BossPart* p = nullptr;
    ene_get_boss(id, &p);
    return p && p->kind == kind;
}

// Looks up one of eight muzzles by node index. If the model lacks that node, the fallback is
// tried, except for muzzle 0: in both tables its entry already is the fallback, so a second lookup
// would fail the same way.
bool muzzle(uint32_t instance, int m, Mat4* out, const int (&table)[8], int fallback) {
    if (!instance || m < 0 || m > 7 || !out) return false;
    if (oso_get_node_by_index(out, instance, table[m])) return true;
    return m != 0 && oso_get_node_by_index(out, instance, fallback);
}

}  // namespace

float ene_boss_progress() { return B() && B()->motion ? float(B()->motion->progress) : 0.0f; }
// Without a boss the core reads as undamaged, not as destroyed.
float ene_boss_core_life_ratio() { return B() ? B()->core_life_ratio : 1.0f; }
uint32_t ene_boss_core_handle() { return B() ? B()->core_handle : 0xFFFFFFFFu; }
int ene_boss_kind() { return B() ? B()->boss_kind : 0; }
// Unlike ene_boss_kind, which answers 0 both for kind 0 and for no boss, this one tells them apart
// with -1.
int ene_present_boss_kind() { return B() ? B()->boss_kind : -1; }
bool ene_boss_down_now() { return B() && ene_boss_is_down(*B()); }
bool ene_boss_can_board_at(const Vec3& p) { return B() && ene_boss_can_board(*B(), p); }
bool ene_boss_hit_point(const Vec3& p) { return B() && ene_boss_hit_test(*B(), p); }
bool ene_boss_hit_point_margin(const Vec3& p) {
    return B() && B()->motion && B()->state > 2 && B()->motion->hit_test_margin(p, 0.0f);
}

// Answers the first area that does damage at the point, not the strongest one. The outputs are
// written only when the answer is true.
bool ene_boss_lethal_area_at(const Vec3& p, float r, float& damage, int& kind, uint32_t& id) {
    const BossComponents* c = ene_boss_components();
    if (!B() || !c) return false;
    for (const auto& a : c->areas.areas) {
        const float d = a ? ene_boss_area_damage(*a, p, r) : 0.0f;
        // Written as a negated comparison so that a NaN is rejected too; an infinite value falls
        // to the second test.
        if (!(d > 0) || !std::isfinite(d)) continue;
        damage = d, kind = B()->boss_kind, id = B()->handle;
        return true;
    }
    return false;
}

// Takes the position from the motion's pose, not from a model node, so it needs no model.
ene::EneBossMotion* ene_get_main_boss_pos(Vec3& out) {
    if (!B() || !B()->motion) return nullptr;
    out = translation(B()->motion->pose);
    return B()->motion;
}

BossRecord* ene_get_boss_object_pos(Vec3& out) {
    BossRecord* b = B();
    if (!b) return nullptr;
    // A boss without a core node is still answered, but out keeps what the caller put there.
    if (b->core_node == 0) return b;
    return ene_boss_node_pos(b->model, b->core_node, out) ? b : nullptr;
}

// Without a boss neither output is touched; a boss that has no motion gives zeros. Either pointer
// may be null.
void ene_boss_motion_pos_rot(Vec3* pos, Vec3* rot) {
    if (!B()) return;
    const ene::EneBossMotion* m = B()->motion;
    if (pos) *pos = m ? translation(m->pose) : Vec3{0, 0, 0};
    if (rot) *rot = m ? m->pose_angles : Vec3{0, 0, 0};
}

bool ene_boss_get_matrix(Mat4& out) {
    if (!B() || !B()->motion) return false;
    out = B()->motion->pose;
    return true;
}

bool ene_boss_near(const Vec3& p) { return ene_boss_hit_point_margin(p); }

bool ene_boss_part_group_exposed(int group) { return B() && B()->motion && B()->motion->part_group_exposed(group); }
bool ene_boss_appeared() { return B() && B()->state > 2; }
bool ene_boss_jumping() { return B() && B()->state == 9; }

// Displacement between the last two poses, divided by the frame advance: a move of 3 over an
// advance of 2 gives 1.5.
bool ene_boss_velocity(const BossRecord& b, Vec3& out) {
    if (!b.motion) return false;
    const Vec3 c = translation(b.motion->pose), p = translation(b.motion->prev_pose);
    out = Vec3{c.x - p.x, c.y - p.y, c.z - p.z};
    const float adv = frame_adv();
    // With a near-zero advance the plain displacement is returned, which avoids dividing by almost
    // nothing.
    if (adv >= 1e-5f) out = Vec3{out.x / adv, out.y / adv, out.z / adv};
    return true;
}

bool ene_boss_motion_prev_pose(const BossRecord& b, Vec3& pos, Vec3& rot) {
    if (!b.motion) return false;
    pos = translation(b.motion->prev_pose);
    rot = b.motion->prev_angles;
    return true;
}

// The velocity a point would have if it were fixed to the boss. The point is expressed in the
// previous pose, carried into the current one, and the difference taken, so turning counts as well
// as moving: a boss spinning on the spot still moves a point away from its centre.
bool ene_boss_carry_velocity(const Vec3& p, Vec3& out) {
    BossRecord* b = B();
    if (!b || !b->motion) return false;
    Vec3 ppos, prot;
    if (!ene_boss_motion_prev_pose(*b, ppos, prot)) return false;
    // Both poses are rebuilt from their angles in the same way, so no difference in construction
    // shows up as movement.
    const Mat4 cur = pose_matrix(translation(b->motion->pose), b->motion->pose_angles);
    const Mat4 prev = pose_matrix(ppos, prot);
    // The offset in the previous pose's axes (its rotation is orthonormal: the transpose).
    const Vec3 d{p.x - ppos.x, p.y - ppos.y, p.z - ppos.z};
    const Vec3 local{prev.m[0] * d.x + prev.m[4] * d.y + prev.m[8] * d.z, prev.m[1] * d.x + prev.m[5] * d.y + prev.m[9] * d.z,
                     prev.m[2] * d.x + prev.m[6] * d.y + prev.m[10] * d.z};
    // Rotates the local offset by the current pose and adds its position.
    const Vec3 moved{cur.m[0] * local.x + cur.m[1] * local.y + cur.m[2] * local.z + cur.m[3],
                     cur.m[4] * local.x + cur.m[5] * local.y + cur.m[6] * local.z + cur.m[7],
                     cur.m[8] * local.x + cur.m[9] * local.y + cur.m[10] * local.z + cur.m[11]};
    out = Vec3{moved.x - p.x, moved.y - p.y, moved.z - p.z};
    const float adv = frame_adv();
    if (adv >= 1e-5f) out = Vec3{out.x / adv, out.y / adv, out.z / adv};
    return true;
}

// Compares the forward directions of the current and previous poses as pitch and yaw. Roll does
// not change the forward direction, so z stays 0.
bool ene_boss_turn_rate(Vec3& out) {
    BossRecord* b = B();
    if (!b || !b->motion) return false;
    auto forward = [](const Vec3& rot) {
        const Mat4 m = pose_matrix(Vec3{0, 0, 0}, rot);
        // Forward is the negative z axis, the third column of the matrix with its sign turned.
        return Vec3{-m.m[2], -m.m[6], -m.m[10]};
    };
    float a[2] = {0, 0}, c[2] = {0, 0};
    dir_to_pitch_yaw(forward(b->motion->pose_angles), a);
    dir_to_pitch_yaw(forward(b->motion->prev_angles), c);
    out = Vec3{angle_diff(a[0], c[0]), angle_diff(a[1], c[1]), 0};
    const float adv = frame_adv();
    if (adv >= 1e-5f) out = Vec3{out.x / adv, out.y / adv, 0};
    return true;
}

// The test on the maximum keeps a boss without vitality from dividing by zero; it reads as full.
float ene_boss_vital_ratio() { return B() && B()->vital_max > 0 ? B()->vital / B()->vital_max : 1.0f; }
bool ene_is_boss_part_a(int id) { return part_kind_is(id, 0); }
bool ene_is_boss_part_b(int id) { return part_kind_is(id, 1); }
bool ene_is_boss_part_c(int id) { return part_kind_is(id, 2); }
bool ene_is_boss_part_d(int id) { return part_kind_is(id, 3); }
bool ene_is_boss_part_e(int id) { return part_kind_is(id, 4); }
bool ene_is_boss_plant(int id) { return part_kind_is(id, 5); }
bool ene_boss_in_attack() { return B() && (B()->state == 6 || B()->state == 7); }

// No core before the boss has appeared (state above 2). The team comes from stage entry 5 when
// there is one, otherwise from the default lookup with -1.
int ene_boss_enemy_core(const BossRecord& b) {
    if (b.state <= 2) return -1;
    const int team = ene_find_stage_entry(5) ? ene_get_enemy_team(5) : ene_get_enemy_team(-1);
    return ctpt_get_core(team);
}

bool ene_boss_alert() { return B() && ene_status_block().alert; }

bool ene_boss_first_part(BossPart** out) {
    BossRecord* b = B();
    // The empty test has to come before front(), which is undefined on an empty vector.
    if (!out || !b || !b->parts || b->parts->parts.empty()) return false;
    *out = b->parts->parts.front();
    return true;
}

// A non-null out is written even when nothing is found, and then holds null.
bool ene_boss_find_part(int id, BossPart** out) {
    BossPart* p = nullptr;
    ene_get_boss(id, &p);
    if (out) *out = p;
    return p != nullptr;
}

// Null, no boss and an untargetable boss all count as unavailable. Of the motion states only 1
// (closed) does, so a part that is opening or closing can still be targeted.
bool ene_boss_part_unavailable(const BossPart* p) {
    const BossRecord* b = B();
    return !p || !b || !(b->flags & BOSS_F_TARGETABLE) || p->motion_state == 1 || (p->flags & BOSS_PF_HIDDEN);
}

bool ene_boss_part_node_matrix(const BossPart* p, int node, Mat4& out) { return p && node_matrix(p->object, node, out); }

bool ene_boss_part_position(Vec3& out, const BossPart* p) {
    Mat4 m;
    if (!p || !p->object || !oso_get_node_by_index(&m, p->object, 0)) return false;
    out = translation(m);
    return true;
}

// The part's link is used as the group number of the boss's motion.
bool ene_boss_part_leg_exposed(const BossPart* p) {
    return p && B() && B()->motion && B()->motion->part_group_exposed(p->link);
}

bool ene_boss_node_matrix(const BossRecord& b, uint32_t owner, int node, Mat4& out) {
    if (owner == b.handle) return node_matrix(b.model, node, out);
    if (owner == b.core_handle) return false;   // the core's model belongs to the core block
    return false;
}

bool ene_boss_point_touches(const Vec3& p) {
    const BossRecord* b = B();
    if (!b || !(b->flags & BOSS_F_TARGETABLE)) return false;
    // The flags have to be set before the query, which takes no filter of its own.
    colquery_set_default_flags(4u, 16u | 2048u);   // query kind 4 over the dynamic bodies of masks 16 and 2048
    return colquery_sphere_touch(p, 7.0f) != 0;
}

bool ene_boss_line_hits(const Vec3& from, const Vec3& to) {
    const BossRecord* b = B();
    if (!b || !(b->flags & BOSS_F_TARGETABLE)) return false;
    colquery_set_default_flags(4u, 16u | 2048u);   // query kind 4 over the dynamic bodies of masks 16 and 2048
    return colquery_line_any(ColSegment{from, 0.0f, to});
}

// Teams are taken as 0 and 1, so 1 - team is the other side. The point is lifted 43 above the
// stored position; on failure the radius is not written.
bool ene_boss_opposing_core_point(Vec3& pos, float& radius) {
    const int team = ene_find_stage_entry(5) ? ene_get_enemy_team(5) : ene_get_enemy_team(-1);
    if (!ctpt_get_point_position(1 - team, pos)) return false;
    pos.y += 43.0f;
    radius = 8.1f;
    return true;
}

// The record must hold at least six floats when it is not null, as elements 3 to 5 are read.
void ene_boss_point_of(Vec3& out, const float* record) {
    out = record ? Vec3{record[3], record[4], record[5]} : Vec3{0, 0, 0};
}

// ---- boarding ----

bool ene_boss_hit_test(const BossRecord& b, const Vec3& p) { return b.motion && b.state > 2 && b.motion->hit_test(p); }

// Boarding needs a boss that is down, has a ride node and is not yet near the end of its alert.
// The point must lie within the boarding radius of the entry node, but outside the boss's body.
bool ene_boss_can_board(const BossRecord& b, const Vec3& p) {
    if (!ene_boss_is_down(b) || ene_status_block().alert_near || b.ride_node == 0) return false;
    Vec3 e;
    if (!ene_boss_node_pos(b.model, b.entry_node, e)) return false;
    // Height is ignored. The limit itself still counts: with radius 10, an offset of 6 and 8 gives
    // 100 against 100 and passes.
    const float dx = p.x - e.x, dz = p.z - e.z;
    if (dx * dx + dz * dz > b.boarding_radius * b.boarding_radius) return false;
    return !ene_boss_hit_test(b, p);
}

bool ene_boss_entry_point(const BossRecord& b, Vec3& out) {
    ene_boss_node_pos(b.model, b.entry_node, out);
    return true;
}

// For a node turned by h about the vertical, m[8] is -sin h and m[10] is cos h, so the heading
// comes out as h.
bool ene_boss_ride_pose(const BossRecord& b, float& heading, Vec3& pos) {
    Mat4 m;
    if (b.ride_node == 0 || !node_matrix(b.model, b.ride_node, m)) return false;
    pos = translation(m);
    // The turn of the node's z axis about the vertical, over the whole circle (the Euler
    // angles' y covers only a half: a seat turned more than 90 degrees read as turned less).
    heading = std::atan2(-m.m[8], m.m[10]);
    return true;
}

// 0 means there is no such exit; ene_boss_board_riders relies on that to move on to the next one.
int ene_boss_exit_point(Vec3& out, const BossRecord& b, int index) {
    if (index < 0 || index > 3 || b.exit_nodes[index] == 0) return 0;
    ene_boss_node_pos(b.model, b.exit_nodes[index], out);
    return b.exit_values[index];
}

Vec3 ene_boss_rider_place(const Vec3& seat, float heading, int aboard) {
    // Across the seat's heading, alternately right and left, a robot's width apart.
    const int rank = aboard < 0 ? 0 : aboard > 23 ? 23 : aboard;
    // Rank 0 sits on the seat, 1 and 2 one spacing to either side, 3 and 4 two spacings. Rank 23
    // ends up twelve spacings out.
    const float side = float((rank + 1) / 2) * (rank % 2 ? 1.0f : -1.0f) * ENE_BOSS_RIDER_SPACING;
    return Vec3{seat.x + std::cos(heading) * side, seat.y, seat.z - std::sin(heading) * side};
}

namespace {

// A robot fighting the boss, simulated on this cabinet: each cabinet boards its own.
PlayerWork* boarder(const BossRecord& b, int p) {
    PlayerWork* w = get_player_work(PlayerId(p));
    if (!w || !(w->flags & pflag::ENTERED) || w->state != 5 || w->team == b.team) return nullptr;
    return is_player_controlled_here(PlayerId(p)) ? w : nullptr;
}

// A rider let go: the boss is no longer its lock target.
void let_go(PlayerWork& w, const BossRecord& b) {
    // A rider who has since locked on to something else keeps that target.
    if (w.target_handle == b.handle) w.target_handle = 0xFFFFFFFFu;
}

}  // namespace

// Called repeatedly: while the boss is down it boards new riders and drops those who no longer
// qualify, and once the down ends it empties the rider mask.
void ene_boss_board_riders(BossRecord& b) {
    if (!ene_boss_is_down(b)) {
        // The down is over: the riders step off at the exits in turn (where the boss has
        // them; else they stay where they stand).
        int exit = 0;
        for (int p = 0; p < 24 && b.riders; ++p) {
            if (!((b.riders >> p) & 1u)) continue;
            // Cleared before the player is looked up, so a player who has gone does not stay in
            // the mask.
            b.riders &= ~(1u << p);
            PlayerWork* w = get_player_work(PlayerId(p));
            if (!w) continue;
            let_go(*w, b);
            Vec3 at;
            for (int k = 0; k < 4; ++k) {
                // The search starts after the last exit used and wraps round. If exit 1 is
                // missing, the second rider takes exit 2 and the third starts at 3.
                const int i = (exit + k) % 4;
                if (ene_boss_exit_point(at, b, i) == 0) continue;
                // A player in another state is not warped, though the exit still counts as used.
                if (w->state == 5) player_request_warp(PlayerId(p), &at, nullptr, 0, false);
                exit = i + 1;
                break;
            }
        }
        return;
    }
    float heading = 0.0f;
    Vec3 seat;
    // The seat is read once for the whole loop; without it nobody boards, but riders can still be
    // dropped.
    const bool seat_known = ene_boss_ride_pose(b, heading, seat);
    for (int p = 0; p < 24; ++p) {
        const uint32_t bit = 1u << p;
        PlayerWork* w = boarder(b, p);
        if (b.riders & bit) {
            // A rider downed on the boss comes back elsewhere: it rides no more.
            if (!w) {
                b.riders &= ~bit;
                if (PlayerWork* gone = get_player_work(PlayerId(p))) let_go(*gone, b);
                log_print(LOG_SEV_NOTICE, "enemy: player %d rides the boss no more (downs %d)\n", p,
                          ene_status_block().down_count);
            }
            // Someone already aboard must not go through boarding again, or they would be warped
            // every frame.
            continue;
        }
        if (!w || !seat_known || !ene_boss_can_board(b, w->pos)) continue;
        // The first spot no rider holds: a rider downed on the boss frees its spot, and the
        // count of those aboard would name a spot another rider still holds.
        uint32_t held = 0;
        // The remainder keeps the shift within the 24 spots whatever value is stored.
        for (int q = 0; q < 24; ++q)
            if ((b.riders >> q) & 1u) held |= 1u << (b.rider_spot[q] % 24);
        // The number of low one bits is the first free spot: held 0b1011 gives 2. This player is
        // not aboard yet, so at most 23 spots are held and the result stays below 24.
        const int spot = std::countr_one(held);
        b.rider_spot[p] = uint8_t(spot);
        const Vec3 facing{0.0f, heading, 0.0f};  // the seat's heading; the robot stands upright
        const Vec3 at = ene_boss_rider_place(seat, heading, spot);
        player_request_warp(PlayerId(p), &at, &facing, 0, false);
        w->target_handle = b.handle;
        // Set inside the loop so that the next player to board in this same call sees the spot as
        // taken.
        b.riders |= bit;
        log_print(LOG_SEV_NOTICE, "enemy: player %d boards the boss (downs %d), set at (%.1f, %.1f, %.1f)\n", p,
                  ene_status_block().down_count, double(at.x), double(at.y), double(at.z));
    }
}

// ---- spawn points ----

bool ene_boss_cgen_point(Vec3& rot, const BossRecord& b, Vec3& pos, int index) {
    // The node list ends at its first 0, so only the leading entries count.
    int n = 0;
    while (n < 2 && b.cgen_nodes[n] != 0) ++n;
    if (n == 0) return false;
    // The second remainder brings negative indices into range: with two nodes, -1 gives 1.
    const int i = ((index % n) + n) % n;
    return node_pose(b.model, b.cgen_nodes[i], pos, rot);
}

// Answers 0 until ene_boss_update_gates has filled the table for the first time.
int ene_boss_usable_gate_count(const BossRecord& b) {
    if (!b.gates_valid) return 0;
    int u = 0;
    for (int i = 0; i < 4 && b.gen_nodes[i] != 0; ++i) u += b.gates[i].usable ? 1 : 0;
    return u;
}

// Picks at random among the usable gates, or among all of them when none is usable, so a boss with
// gates still gives a spawn point. It reads the table, not the model, so the pose is that of the
// last update.
bool ene_boss_pick_gate(const BossRecord& b, Vec3& pos, Vec3& rot) {
    if (!b.gates_valid) return false;
    int n = 0;
    while (n < 4 && b.gen_nodes[n] != 0) ++n;
    if (n == 0) return false;
    const int u = ene_boss_usable_gate_count(b);
    int pick = 0;
    if (u > 0) {
        // With a single candidate no random number is drawn.
        int k = u > 1 ? game_rand() % u : 0;
        for (int i = 0; i < n; ++i)
            if (b.gates[i].usable && k-- == 0) {
                pick = i;
                break;
            }
    } else {
        pick = n > 1 ? game_rand() % n : 0;
    }
    pos = b.gates[pick].pos;
    rot = b.gates[pick].rot;
    return true;
}

void ene_boss_update_gates(BossRecord& b) {
    // During a jump the table keeps the gates from before it.
    if (b.state == 9) return;
    b.gates_valid = true;
    // Cleared first, so each early continue below leaves its gate unusable.
    for (BossGate& g : b.gates) g.usable = 0;
    for (int i = 0; i < 4 && b.gen_nodes[i] != 0; ++i) {
        BossGate& g = b.gates[i];
        // On failure the gate keeps its previous position and rotation.
        if (!node_pose(b.model, b.gen_nodes[i], g.pos, g.rot)) continue;
        Vec3 hit;
        // Looks straight down for ground; a gate with none below it is not usable.
        const Vec3 below{g.pos.x, g.pos.y - 9999.0f, g.pos.z};
        if (!fldcol_segment_query_default(g.pos, hit, below)) continue;
        // Must follow the query directly, as it names the most recent hit.
        const uint32_t id = fldcol_last_hit_id();
        const uint32_t attr = fldcol_hit_attr(id, &hit);
        if (attr & 0x40000u) continue;
        // Bit 0x40000 has already ruled the gate out whatever the material. Material 19 overrides
        // the other two bits: with attribute 0x20 it is usable, while material 3 is not.
        g.usable = fldcol_hit_material(id, &hit) == 19 || !(attr & (0x20000u | 0x20u));
    }
}

// ---- muzzles ----

bool ene_boss_node_cb_a(uint32_t instance, int m, Mat4* out) {
    static constexpr int kNodes[8] = {8, 9, 10, 11, 44, 45, 46, 47};
    return muzzle(instance, m, out, kNodes, 8);
}

bool ene_boss_node_cb_b(uint32_t instance, int m, Mat4* out) {
    static constexpr int kNodes[8] = {0, 1, 2, 3, 40, 41, 42, 43};
    return muzzle(instance, m, out, kNodes, 0);
}

bool ene_boss_node_cb_c(uint32_t instance, int m, Mat4* out) { return instance && ene_boss_node_cb_b(instance, m, out); }

bool ene_boss_node_cb_d(uint32_t instance, int m, Mat4* out) {
    (void)m;
    if (!instance || !out) return false;
    // Found by name, so the muzzle number plays no part. An index of 0 or less means the model has
    // no such node.
    const int n = oso_find_node_exact(instance, "MMZL01");
    return n > 0 && node_matrix(instance, n, *out);
}
