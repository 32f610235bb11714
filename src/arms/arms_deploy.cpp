// Requested shots and deployed arms: the request that lets the robot's motion play
// first, its confirmation at the motion's action frame, and throwing or placing field
// items with their limits and target checks.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "base/geom_project.h"
#include "field/item_arms.h"
#include "field/item_table.h"
#include "model/robact.h"
#include "netform/forms.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/battle_report.h"

namespace {

// A kind of -1, as for 1005, 1006 and 1011, gives the same answer as having no row.
struct ItemKindRow {
    int arms, kind;
};
// Searched front to back; an arms id without a row has no item kind.
const ItemKindRow kItemKinds[] = {
    {87, 0}, {213, 35}, {60, 1}, {61, 2}, {62, 3}, {63, 4}, {64, 5}, {65, 6}, {1005, -1}, {53, 7}, {54, 8}, {55,
    9}, {311, 60}, {101, 10}, {102, 11}, {103, 12}, {259, 43}, {99, 13}, {100, 14}, {215, 38}, {95, 15}, {96,
    16}, {209, 36}, {84, 17}, {85, 18}, {86, 19}, {212, 37}, {78, 20}, {79, 21}, {80, 22}, {81, 23}, {82, 24},
    {83, 25}, {216, 39}, {262, 44}, {140, 40}, {141, 41}, {219, 42}, {187, 26}, {188, 27}, {189, 28}, {190, 29},
    {191, 30}, {192, 31}, {193, 32}, {194, 33}, {195, 34}, {252, 45}, {253, 46}, {254, 47}, {276, 48}, {277,
    49}, {278, 50}, {291, 51}, {292, 52}, {293, 53}, {297, 54}, {298, 55}, {299, 56}, {303, 57}, {304, 58},
    {305, 59}, {337, 61}, {338, 62}, {339, 63}, {712, 121}, {913, 142}, {914, 143}, {915, 144}, {343, 64}, {348,
    65}, {349, 66}, {350, 67}, {404, 68}, {405, 69}, {406, 70}, {1006, -1}, {416, 71}, {417, 72}, {418, 73},
    {442, 74}, {453, 75}, {456, 76}, {413, 77}, {414, 78}, {415, 79}, {516, 80}, {518, 81}, {519, 82}, {502,
    83}, {503, 84}, {504, 85}, {539, 86}, {540, 87}, {541, 88}, {559, 89}, {561, 90}, {588, 91}, {589, 92},
    {590, 93}, {600, 94}, {601, 95}, {618, 96}, {619, 97}, {624, 98}, {626, 99}, {627, 100}, {629, 101}, {604,
    102}, {633, 103}, {641, 104}, {632, 105}, {607, 106}, {697, 107}, {698, 108}, {699, 109}, {886, 140}, {700,
    110}, {701, 111}, {702, 112}, {887, 141}, {691, 113}, {692, 114}, {693, 115}, {703, 116}, {720, 117}, {723,
    118}, {730, 119}, {731, 120}, {763, 122}, {764, 123}, {765, 124}, {881, 139}, {780, 125}, {793, 127}, {788,
    126}, {801, 128}, {832, 129}, {843, 130}, {845, 131}, {849, 132}, {850, 133}, {851, 134}, {854, 135}, {853,
    136}, {771, 137}, {864, 138}, {910, 145}, {911, 146}, {912, 147}, {932, 148}, {944, 149}, {945, 150}, {946,
    151}, {957, 152}, {958, 153}, {959, 154}, {960, 155}, {961, 156}, {962, 157}, {997, 158}, {999, 159}, {1011,
    -1}
};

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

// These ids launch only at a traced target that arms_deploy_target_ok accepts. Their item kinds
// are the ones arms_place_item also refuses without a target, so an id added here needs its kind
// in one of the two lists there.
bool lock_on_deploy(int id) {
    return in(id, {291, 292, 293, 442, 502, 503, 504, 619, 788, 853, 944, 945, 946, 997, 999});
}

// Queues one form to the owner's side. Type 1 asks for the motion and carries a unit direction in
// v; type 0 reports an item already placed and carries its full velocity. u.current is read
// without a test, so callers check it first.
void send_request(ArmsUnit& u, int type, const Vec3& p, const Vec3& v, uint32_t item, uint32_t target) {
    arms_unit_wake(u);
    const ArmsSlot& s = *u.current;
    NetForm_Shot2 f;
    f.arms = uint16_t(s.arms_id);
    f.type = uint8_t(type);
    // Four bits of the muzzle number travel: muzzle 17 would arrive as 1.
    f.individual = uint8_t(s.muzzle.current & 0xF);
    f.charge = int8_t(s.charge_level);
    f.p[0] = p.x, f.p[1] = p.y, f.p[2] = p.z;
    f.v[0] = v.x, f.v[1] = v.y, f.v[2] = v.z;
    f.item = item;
    f.target = target;
    f.trip = 0.0f;
    f.shooter = u.owner_id;
    arms_queue_form(f, u.owner);
}

// The focal length in screen pixels, used as the forward distance when a spread in pixels becomes
// a direction. The fallback of 1 keeps that forward part from being zero.
float projection_distance() {
    const float f = geom_camera().focal_length();
    return f > 0 ? f : 1.0f;
}

}  // namespace

int arms_item_kind(int arms_id) {
    for (const ItemKindRow& r : kItemKinds)
        if (r.arms == arms_id) return r.kind;
    return -1;
}

// Gives the muzzle position and a unit direction without scatter: the unit's own aim when it is
// valid, otherwise the line from the muzzle to the point the hit search finds. The random spread
// is drawn later, in arms_deploy_fire. Needs a current slot.
void arms_request_aim(ArmsUnit& u, Vec3& p, Vec3& d) {
    arms_unit_wake(u);
    ArmsSlot& s = *u.current;
    Mat4 m;
    muzzle_matrix(s.muzzle, m);
    p = {m.m[3], m.m[7], m.m[11]};
    if (u.flags & aflag::AIM_VALID) {
        d = u.aim_dir;
        vec3_normalize(d);
        return;
    }
    HitRecord h;
    arms_hit_search(h, 0, 0, arms_slot_record(s).range, p, nullptr, u.owner, u.owner_id, u.exclude, s.arms_id,
                    s.charge_level);
    d = vec3_sub(h.point, p);
    vec3_normalize(d);
}

// Starts a deployment. Normally it sets BLOCKED, queues a request and returns true, which means
// only that the request was sent; arms_confirm_deploy places the item later. For the ids that do
// not wait, the result is that of arms_deploy_fire itself.
bool arms_request_deploy(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    // Kept so that the immediate path below can hand the flag back as it found it: a unit already
    // waiting on an earlier request stays blocked.
    const bool was_blocked = u.flags & aflag::BLOCKED;
    u.flags |= aflag::BLOCKED;
    Vec3 p, d;
    arms_request_aim(u, p, d);
    const int g = arms_slot_group(*u.current), id = u.current->arms_id;
    // Most of these tests need group and id together: id 700 in group 25 deploys at once, while
    // the same id in a group not named here would wait for the motion.
    const bool at_once = (g == 17 && in(id, {337, 338, 339, 626, 712, 849, 913, 914, 915})) ||
                         (g == 21 && id == 561) || in(g, {23, 55, 59, 76, 83, 90, 101}) ||
                         (g == 25 && (in(id, {886, 887}) || (id >= 697 && id <= 702))) || (g == 39 && id == 703);
    if (at_once) {
        if (!was_blocked) u.flags &= ~aflag::BLOCKED;
        return arms_deploy_fire(u);
    }
    send_request(u, 1, p, d, 0, OBJ_HANDLE_NONE);
    return true;
}

// The counterpart for shots. Arms id 555 fires without waiting and leaves BLOCKED clear; the
// others stay blocked until arms_confirm_shot.
bool arms_request_shot(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    u.flags |= aflag::BLOCKED;
    Vec3 p, d;
    arms_request_aim(u, p, d);
    if (u.current->arms_id == 555) {
        u.flags &= ~aflag::BLOCKED;
        arms_fire_shot(u);
        return true;
    }
    send_request(u, 1, p, d, 0, OBJ_HANDLE_NONE);
    return true;
}

// Runs at the action frame, on the owner's side only. Both BLOCKED (a request is pending) and
// CONFIRMED must be set; either one alone is refused. Clearing BLOCKED first means a second call
// for the same request does nothing, and a refused target does not leave the unit waiting.
bool arms_confirm_deploy(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!arms_owner_here(u.owner) || (u.flags & (aflag::BLOCKED | aflag::CONFIRMED)) !=
                                         (aflag::BLOCKED | aflag::CONFIRMED))
        return false;
    u.flags &= ~aflag::BLOCKED;
    return arms_deploy_fire(u);
}

// Same gate as arms_confirm_deploy, but the answer is true once the shot routine has been called,
// whatever came of it.
bool arms_confirm_shot(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!arms_owner_here(u.owner) || (u.flags & (aflag::BLOCKED | aflag::CONFIRMED)) !=
                                         (aflag::BLOCKED | aflag::CONFIRMED))
        return false;
    u.flags &= ~aflag::BLOCKED;
    arms_fire_shot(u);
    return true;
}

// Works out a direction, checks the target for lock-on ids, then places one or more items. The
// timer and the ammunition change only after at least one item was placed, so a refused deployment
// costs nothing.
bool arms_deploy_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    const ArmsRecord& rec = arms_slot_level_record(s);
    const float* params = arms_slot_level_params(s);
    const int g = arms_slot_group(s), id = s.arms_id;
    Mat4 m;
    muzzle_matrix(s.muzzle, m);
    const Vec3 P = {m.m[3], m.m[7], m.m[11]};
    // The muzzle's orientation becomes the placed item's angles.
    const float sp = std::clamp(-m.m[8], -1.0f, 1.0f);
    const Vec3 angles{std::asin(sp), std::atan2(m.m[2], m.m[10]), std::atan2(m.m[4], m.m[5])};
    Vec3 start;
    HitRecord block;
    // A blocked muzzle stops only the lock-on ids, at the target test below. The others still
    // place their item at P.
    const bool blocked = arms_muzzle_blocked(s, P, &start, &block, u.exclude, u.owner_id);
    Vec3 D;
    PlayerWork* w = arms_owner_is_player(u.owner) ? get_player_work(u.owner) : nullptr;
    // Three ways to a direction: ids with info flag 0x8 trace a scattered line and aim from the
    // muzzle at what it meets; 703 and 780 use the unit's aim, or the view pitched by a further 10
    // degrees (0.1745 rad); the rest scatter around the view angles.
    if (arms_info_flags(id) & 0x8) {
        const float ax = arms_rand(-u.spread, u.spread), ay = arms_rand(-u.spread, u.spread);
        HitRecord h;
        arms_hit_search(h, ax, ay, rec.range, P, nullptr, u.owner, u.owner_id, u.exclude, id, s.charge_level);
        D = vec3_sub(h.point, P);
        vec3_normalize(D);
    } else if (id == 703 || id == 780) {
        if (u.flags & aflag::AIM_VALID) {
            D = u.aim_dir;
        } else {
            Mat4 r;
            mat_identity(r);
            const Vec3 a = w ? w->view_angles : Vec3{0, 0, 0};
            mat_rot_y(r, a.y);
            mat_rot_x(r, a.x);
            mat_rot_x(r, 0.17453294f);
            mat_transform_dir(r, {0, 0, -1}, D);
        }
    } else {
        // The spread is in pixels at the projection distance. With a spread of 20 and a focal
        // length of 1000, the direction strays at most about 1.1 degrees on each axis.
        Vec3 v = {arms_rand(-u.spread, u.spread), arms_rand(-u.spread, u.spread), -projection_distance()};
        vec3_normalize(v);
        Mat4 r;
        mat_identity(r);
        const Vec3 a = w ? w->view_angles : Vec3{0, 0, 0};
        mat_rot_yxz(r, a.x, a.y, a.z);
        mat_transform_dir(r, v, D);
    }
    uint32_t T = OBJ_HANDLE_NONE;
    // This test comes before the shooting act, the placing and the ammunition, so returning here
    // leaves all three untouched. Handles from 0xF0000000 up name no target, and the owner cannot
    // lock onto himself.
    if (lock_on_deploy(id)) {
        HitRecord h;
        if (!blocked) arms_hit_search(h, 0, 0, rec.range, P, &D, u.owner, u.owner_id, u.exclude, id, s.charge_level);
        const uint32_t t = h.handle;
        if (blocked || t >= 0xF0000000u || obj_handle_key(t) == uint32_t(u.owner) ||
            !arms_deploy_target_ok(id, u, t))
            return false;
        T = t;
    }
    int A = id;
    // In mode 3 these groups act on items already out: 1005 triggers them and 1006 recalls them,
    // inside arms_place_item. Both have kind -1, so no item is placed, the shooting act is left
    // out and this method returns false.
    if (g == 17 && s.mode == 3) A = 1005;
    if (g == 72 && s.mode == 3) A = 1006;
    if (A != 1005 && A != 1006) rob_act_shoot(s.model, s.muzzle.current, true, -1.0f);
    int count = 1;
    float cone = 0;
    if (g == 48) {
        count = std::max(1, int(params[3]));
        // The scatter radius is in pixels on a screen with a 50 degree vertical view (0.436 rad is
        // the half angle). With the default 40 and a height of 768, the distance is 384 / 0.466 =
        // 823, and the cone is about 2.8 degrees.
        const float c = std::fabs(params[4]) < 1e-5f ? 40.0f : params[4];
        float h = geom_camera().screen_height();
        if (h <= 0) h = 768.0f;
        cone = std::atan(c / (0.5f * h / std::tan(0.43633232f)));
    }
    count = std::min(count, 32);
    float dp, dy;
    arms_pitch_yaw(D, dp, dy);
    bool placed = false;
    const int variant = arms_level_variant(s.charge_level);
    for (int i = 0; i < count; ++i) {
        Vec3 dir = D;
        // The first item keeps the exact direction D; the later ones scatter around it.
        if (i > 0) arms_random_cone_dir(dir, dp, dy, cone);
        float speed = rec.bullet_speed;
        if (id != 559 && id != 604 && g != 23 && speed > 0) speed = arms_bullet_speed(1, dir, u.owner, speed);
        const Vec3 vel = vec3_scale(dir, speed);
        ArmsPlaceRequest req;
        req.owner = u.owner;
        req.arms_id = A;
        req.position = &P;
        req.owner_id = u.owner_id;
        req.unit = &u;
        req.target = T;
        req.variant = variant;
        const uint32_t item = arms_place_item(req, vel, &angles);
        // One refused placement does not end the volley.
        if (item == OBJ_HANDLE_NONE) continue;
        placed = true;
        // One report for each placed item, sent only where the owner is controlled, so other
        // machines do not report it again.
        if (arms_owner_here(u.owner)) send_request(u, 0, P, vel, item, lock_on_deploy(id) ? T : OBJ_HANDLE_NONE);
    }
    if (!placed) return false;
    s.shot_timer = s.frames_per_shot;
    if (arms_owner_here(u.owner) && A != 1005 && A != 1006) {
        // Called once for the whole volley, not once for each item. The groups listed here, and
        // group 39 apart from 703, do not spend a round on deployment.
        const bool skip = (g == 39 && id != 703) || in(g, {55, 59, 74, 76});
        if (!skip) arms_slot_consume_round(s, u.owner);
    }
    return true;
}

// Creates one field item and returns its handle, or OBJ_HANDLE_NONE when nothing was placed. The
// trigger and recall ids do their work before the kind test, because they have no kind and would
// otherwise leave too early.
uint32_t arms_place_item(const ArmsPlaceRequest& req, const Vec3& velocity, const Vec3* angles) {
    const int K = arms_item_kind(req.arms_id);
    if (req.arms_id == 1005) item_trigger_owner_kinds(req.owner, 0x80000004u);
    if (req.arms_id == 1006) item_recall_owner_kinds(req.owner, 0x100000u);
    if (K < 0) return OBJ_HANDLE_NONE;
    const int n = item_count_def(K, req.owner);
    const bool has_target = req.target < 0xF0000000u;
    // These kinds need a target and refuse a new item once the owner's count reaches the base
    // magazine size: with a size of 4, the fifth is turned down. The kinds in the next test allow
    // one at a time.
    if (in(K, {51, 52, 53, 74, 97, 126, 149, 150, 151, 159}) &&
        (!has_target || n >= get_arms_record(req.arms_id, false).mag_size))
        return OBJ_HANDLE_NONE;
    if (in(K, {83, 84, 85, 136, 158}) && (!has_target || n != 0)) return OBJ_HANDLE_NONE;
    const bool alt = req.variant != 0 && arms_uses_alternate(req.arms_id, req.variant);
    const ArmsRecord& vr = get_arms_record(req.arms_id, alt);
    const int g = get_arms_record(req.arms_id, false).group;
    ArmsItemCreate c{};
    c.handle = req.handle;
    c.owner = req.owner;
    c.kind = K;
    c.target_key = has_target ? obj_handle_key(req.target) : OBJ_HANDLE_NONE;
    c.position = req.position ? *req.position : Vec3{0, 0, 0};
    // Splits the velocity into a unit direction and a speed; the lines below may replace either.
    c.speed = vec3_normalize_len(velocity, &c.direction);
    c.life = (g == 23 || g == 55) ? 0.0f : vr.params[0];
    c.variant = uint8_t(req.variant);
    c.arms_id = req.arms_id;
    float bonus = 0;
    if (arms_uses_speed_bonus(req.arms_id) && arms_owner_is_player(req.owner))
        if (PlayerWork* w = get_player_work(req.owner)) bonus = w->assembly.bullet_speed_bonus;
    c.speed += bonus;
    // Group 72 drops the launch speed and keeps only the bonus: a speed of 50 with a bonus of 10
    // becomes 60 above, then 10 here.
    if (g == 72) c.speed = std::max(bonus, 0.0f);
    if (in(req.arms_id, {337, 338, 339, 502, 503, 504, 626, 697, 698, 699, 700, 701, 702, 712, 849, 853, 886, 887,
                         913, 914, 915, 997}))
        c.flags |= 0x2;
    // The full velocity moves to motion because direction and speed are then overwritten with
    // straight up and the record's own speed, or 60.
    if (g == 67) {
        c.motion = velocity;
        c.direction = {0, 1, 0};
        c.speed = vr.bullet_speed > 0 ? vr.bullet_speed : 60.0f;
    }
    if (angles) {
        c.flags |= 0x1;
        c.angles = *angles;
    }
    const uint32_t h = item_place_for_arms(c);
    if (h == OBJ_HANDLE_NONE) return OBJ_HANDLE_NONE;
    brep_place(req.owner, arms_family_of(req.arms_id));  // a placed item is a use of its weapon, as a round is
    // The clamp keeps the table read in range; the test on K below keeps the last row's limit from
    // being applied to a larger kind.
    const int limit = item_def_limit(std::clamp(K, 0, ITEM_DEF_COUNT - 1));
    if (limit > 0 && K < ITEM_DEF_COUNT) item_enforce_limit(req.owner, K, limit + 1);
    PlayerWork* w = arms_owner_is_player(req.owner) ? get_player_work(req.owner) : nullptr;
    if (g == 39 && req.unit && w) w->ridden_object = int32_t(h);
    if (arms_in_id_list_c(req.arms_id) && w) w->arms_marks |= 0x200;
    return h;
}

// Judges a lock-on target by weapon group. Groups 59 and 76 accept only players, whose handles
// have zero in the top four bits; other groups accept the target as it is.
bool arms_deploy_target_ok(int arms_id, const ArmsUnit& unit, uint32_t T) {
    const int g = get_arms_record(arms_id, false).group;
    const uint32_t kind = T >> 28;
    const bool ff = arms_friendly_fire();
    const int O = unit.owner;
    if (g == 59) {
        const bool support = in(arms_id, {944, 945, 946, 999});
        if (kind != 0) return false;  // machines, field objects and enemies are their owners' to judge
        const int p = obj_handle_index(T);
        PlayerWork* w = get_player_work(p);
        if (!w || !(w->flags & pflag::ENTERED)) return false;
        // Support ids want a living need: a player in battle, not of another team, with less than
        // full life. State 4 is refused unless flag 0x200000 is set.
        if (support) {
            if (!is_player_in_battle(p) || is_other_team(O, p) || w->life >= w->life_max ||
                (w->flags2 & 0x10000) || player_is_state7(p))
                return false;
            return !(w->state == 4 && !(w->flags & 0x200000));
        }
        // The remaining ids of the group aim at opponents; a teammate qualifies only with friendly
        // fire on.
        return is_player_targetable(p) && (ff || !is_same_team(O, p));
    }
    if (g == 76) {
        if (kind != 0) return false;
        const int p = obj_handle_index(T);
        PlayerWork* w = get_player_work(p);
        return w && (w->flags & pflag::ENTERED) && is_player_in_battle(p) && !player_is_state7(p) &&
               is_same_team(O, p);
    }
    return true;
}
