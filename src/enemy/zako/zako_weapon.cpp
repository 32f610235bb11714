// Zako steering, turning and the unit's one weapon (guns, charge weapons, area weapons),
// the area weapon's open state and area object, and the turret helpers.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "arms/arms.h"
#include "base/rand.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/quat.h"
#include "enemy/ene_arms.h"
#include "enemy/ene_manager.h"
#include "enemy/zako/zako.h"

namespace {


constexpr float kPi = 3.14159265f;

float frand() { return float(game_rand()) / 32767.0f; }
bool flying(const ZakoUnit& u) { return u.hover_kind > 0; }

void stop(ZakoBody& b) {
    b.command = {0, 0, 0};
    b.ramp = 0;
}

// Wrapping the difference first makes the turn take the short way round. From 3.0 to -3.0 the raw
// difference is -6.0, which wraps to about 0.28, so a rate of 0.03 gives 3.03 and not 2.97.
float turn_by(float from, float to, float rate) {
    const float d = std::clamp(angle_wrap_pi(to - from), -rate, rate);
    return angle_wrap_pi(from + d);
}

void model_matrix(const ZakoUnit& u, Mat4& m) {
    mat_identity(m);
    mat_translate(m, u.body.pos.x, u.body.pos.y, u.body.pos.z);
    mat_rot_zyx(m, u.body.angles.x, u.body.angles.y, u.body.angles.z);
}

const char* open_motion(int state) {
    switch (state) {
    case 1: return "open";
    case 2: return "default1";
    case 3: return "close";
    default: return "default0";
    }
}

// The unit's arms: held by the unit (kinds 0 and 1 carry the unit's id as its attachment),
// its muzzles and root the unit model's preset nodes of tables 0 and 2.
ArmsUnit* make_arms(int owner, uint32_t unit_id, int arms_id, bool attached) {
    ArmsUnit* u = ene_arms_unit_create(owner, unit_id, arms_id, 0);
    if (!u) return u;
    if (attached) {
        HandleList4 list{};
        list.pairs[0] = {unit_id, 0};
        list.count = 1;
        arms_unit_set_exclusions(&u, list);
    }
    // The callbacks carry the unit's id, not a pointer, and look the unit up on each call, so a
    // unit that has left the list yields false. Indices wrap over the model's nodes: with two
    // nodes, index 5 uses node 1.
    MuzzleRef mz;
    mz.user = unit_id;
    mz.count = 8;
    mz.cb[0] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(0, id, k, out); };
    mz.cb[1] = [](uint32_t id, uint8_t k, Mat4* out) { return zako_weapon_node(2, id, k, out); };
    arms_unit_set_muzzle(0, mz, &u);
    return u;
}

int rounds_of(const ArmsUnit* u) { return u && u->current ? int(u->current->rounds) : 0; }
bool reloading(const ArmsUnit* u) { return u && arms_unit_slot_is_reloading(u->current_slot, *u); }
float area_radius(int arms_id) { return get_arms_shot_range(arms_id, false); }
float spread(int arms_id) { return arms_id >= 0 && arms_id < ARMS_COUNT ? get_arms_record(arms_id, false).spread : 0.0f; }

void fire_along(ArmsUnit* u, const Vec3& dir) {
    TargetSet t;
    target_set_init(t);
    arms_unit_fire_at(*u, true, dir, t);
}

}  // namespace

// The arms category is the record's group word (20 and 22 areas, 9 and 75 charges, ...).
int zako_arms_category(const ArmsUnit* u) { return u && u->current ? get_arms_group(u->current->arms_id) : -1; }

ZakoWeapon zako_weapon_of_category(int c) {
    if (c == 0 || c == 2 || c == 11 || c == 35) return ZakoWeapon::Gun;
    if (c == 9 || c == 75) return ZakoWeapon::Charge;
    if (c == 20 || c == 22) return ZakoWeapon::Area;
    return ZakoWeapon::None;
}

ZakoWeapon zako_weapon(const ZakoUnit& u) {
    if (!u.arms) return ZakoWeapon::None;
    return zako_weapon_of_category(zako_arms_category(u.arms));
}
bool zako_has_gun(const ZakoUnit& u) { return zako_weapon(u) == ZakoWeapon::Gun; }
bool zako_has_charge_weapon(const ZakoUnit& u) { return zako_weapon(u) == ZakoWeapon::Charge; }
bool zako_has_area_weapon(const ZakoUnit& u) { return zako_weapon(u) == ZakoWeapon::Area; }

bool zako_gun_ready(const ZakoUnit& u) {
    return zako_has_gun(u) && rounds_of(u.arms) > 0 && !reloading(u.arms);
}

// Does nothing once the unit has arms, so repeated calls are harmless. When creation fails, arms
// stays null and arms_id is left as it was, so a later call tries again. Kinds outside 0 to 3 are
// clamped to the nearest end of the table.
void zako_create_weapon(ZakoUnit& u) {
    if (u.arms || u.owner_player == -10 || u.member.type != 1) return;
    static constexpr int kArms[4] = {459, 461, 462, 463};
    int arms_id = kArms[std::clamp(u.kind, 0, 3)];
    if (u.kind == 0 && u.member.variant != 0) arms_id = 460;
    u.arms = make_arms(u.owner_player, uint32_t(u.id), arms_id, u.kind <= 1);
    if (!u.arms) return;
    u.arms_id = arms_id;
    if (u.kind == 2) u.area_radius = area_radius(arms_id);
}

void zako_drop_weapon(ZakoUnit& u) {
    if (u.area_object) zako_area_destroy(u.area_object);
    u.area_object = 0;
    u.area_started = 0;
    ene_arms_unit_destroy(u.arms);
    u.arms = nullptr;
}

void zako_release_trigger(ZakoUnit& u) {
    if (u.arms) arms_unit_release(*u.arms);
}

// Always fills both outputs: without a usable model node, the eye position and the body's own
// turret angles stand in.
void zako_turret_frame(const ZakoUnit& u, Vec3& pos, Vec3& angles) {
    if (zako_turret_node(u, pos, angles)) return;
    pos = zako_eye(u);
    angles = u.body.turret;
}

void zako_turret_dir(const ZakoUnit& u, Vec3& out) {
    Vec3 pos, a;
    zako_turret_frame(u, pos, a);
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, a.x, a.y, a.z);
    mat_transform_dir(m, {0, 0, 1}, out);
}

void zako_steer(ZakoUnit& u) {
    ZakoBody& b = u.body;
    const ZakoTarget& t = u.mind;
    const Vec3 foot = zako_foot(u);
    const float step = ene_frame_advance();
    if (zako_weapon(u) == ZakoWeapon::Charge && (u.status & ZAKO_S_FIRING) && t.target != OBJ_HANDLE_NONE) {
        // 1. A charge unit rams the last seen position.
        const Vec3 d = vec3_sub(Vec3{t.last_seen.x, t.last_seen.y + 3.0f, t.last_seen.z}, b.pos);
        // Ramming stops within 6 units (36 squared) of a point 3 above the last seen position.
        if (vec3_dot(d, d) > 36.0f) zako_body_set_command(d, b, 0.4f, false);
        else stop(b);
    } else {
        Vec3 next;
        if (!zako_path_next_point(u.path, next) || (u.path.has_goal && zako_path_arrived(u.path, foot))) {
            stop(b);
        } else {
            next.y += u.hover_now;
            Vec3 d = vec3_sub(next, b.pos);
            // A body less than 1.4 above its foot point may not descend further. With the foot at
            // 10 and the body at 11, a downward step is flattened to level.
            if (foot.y + 1.4f > b.pos.y && d.y < 0) d.y = 0;
            const float ramp = zako_body_speed_ramp(b, d, 0.2f * step / 60.0f);
            zako_body_set_command(d, b, 0.22f + 0.13f * ramp, false);
            // A random dash, only when the next point is at least 20 units away.
            if (frand() < 0.01f && vec3_dot(d, d) >= 400.0f) zako_body_dash(b, d);
        }
    }
    // 4. Lift.
    if (flying(u) && foot.y + u.hover_now > b.pos.y) u.lift_timer = float(int(60.0f * 0.2f));
    // Added after the branches above because stop() zeroes the command; placed earlier, the lift
    // would be lost.
    if (u.lift_timer > 0) b.command.y += 0.05f;
    // 5.-6. Un-sticking.
    bool give_up = false;
    // Past 60 stuck frames a walker tries one jump, and the status bit keeps it from jumping again
    // during the same spell. A refused jump leaves the bit clear and is retried next call. Flyers
    // only set the bit. At 181 frames the unit gives up on its path.
    if (b.stuck_frames <= 60) {
        u.status &= ~ZAKO_S_STUCK;
    } else {
        if (!(u.status & ZAKO_S_STUCK) && (flying(u) || zako_body_jump(b, false))) u.status |= ZAKO_S_STUCK;
        give_up = b.stuck_frames >= 181;
    }
    // Dropping the path and the goal together forces a fresh route, and moving the anchor here
    // restarts the stuck count. The dash in a random level direction gets the unit away from the
    // spot first.
    if (give_up || (u.status & ZAKO_S_OVERHEAD)) {
        zako_path_drop(u.path);
        u.path.has_goal = u.path.pending = 0;
        b.stuck_anchor = b.pos;
        b.stuck_frames = 0;
        u.status &= ~ZAKO_S_OVERHEAD;
        const float yaw = frand() * 2.0f * kPi;
        zako_body_dash(b, Vec3{std::sin(yaw), 0, std::cos(yaw)});
    }
}

void zako_turn(ZakoUnit& u) {
    ZakoBody& b = u.body;
    ZakoTarget& t = u.mind;
    const Vec3 foot = zako_foot(u);
    Vec3 look;
    bool turn = false;
    switch (t.move_mode) {
    case 1: {
        look = t.last_seen;
        const Vec3 d = vec3_sub(look, b.pos);
        // Within 1 unit the heading to the target is too unsteady to follow, so the unit keeps its
        // facing.
        turn = vec3_dot(d, d) > 1.0f;
        break;
    }
    case 0:
        if (zako_path_next_point(u.path, look) && !(u.path.has_goal && zako_path_arrived(u.path, foot))) {
            const Vec3 d = vec3_sub(look, b.pos);
            turn = vec3_dot(d, d) > 4.0f;
        }
        break;
    case 2:
        if (t.move_frames == 0 || frand() < 0.01f) {
            // Picks a point 10 units off, at least a quarter turn from the present heading; a draw
            // of 0.5 is straight behind. It is stored in last_seen, so this mode overwrites the
            // remembered target position and keeps turning to the same point between draws.
            const float a = b.angles.y + (90.0f + frand() * 180.0f) * kPi / 180.0f;
            t.last_seen = Vec3{b.pos.x + std::sin(a) * 10.0f, b.pos.y, b.pos.z + std::cos(a) * 10.0f};
        }
        look = t.last_seen;
        turn = true;
        break;
    default:
        break;
    }
    if (!turn) return;
    // Radians for this step; 0.03 is about 1.7 degrees per frame of advance.
    const float rate = ((u.status & ZAKO_S_SLOW_B) ? u.factor_b * 0.015f : 0.03f) * ene_frame_advance();
    b.angles.y = turn_by(b.angles.y, std::atan2(look.x - b.pos.x, look.z - b.pos.z), rate);
    Vec3 tp, ta;
    zako_turret_frame(u, tp, ta);
    const float h = std::sqrt((look.x - tp.x) * (look.x - tp.x) + (look.z - tp.z) * (look.z - tp.z));
    // Negative pitch looks up: a point 3 higher and 4 away wants about -0.64. With the point
    // directly above or below, the division has no meaning and the pitch is kept.
    if (h >= 1e-5f) b.turret.x = turn_by(b.turret.x, -std::atan((look.y - tp.y) / h), rate);
    b.turret.y = b.angles.y;
}

void zako_fire(ZakoUnit& u) {
    switch (zako_weapon(u)) {
    case ZakoWeapon::Gun: {
        if (!(u.status & ZAKO_S_FIRING) || u.mind.target == OBJ_HANDLE_NONE) return;
        // Spread is scaled to twentieths of a degree, then to radians: a spread of 20 allows 1
        // degree either way on each axis.
        const float s = spread(u.arms_id) * 0.05f * kPi / 180.0f;
        const float rx = (frand() * 2.0f - 1.0f) * s, ry = (frand() * 2.0f - 1.0f) * s;
        Vec3 pos, angles;
        zako_turret_frame(u, pos, angles);
        Vec3 dir, out;
        zako_turret_dir(u, dir);
        Mat4 m;
        mat_identity(m);
        mat_rot_y(m, ry);
        mat_rot_x(m, rx);
        mat_transform_dir(m, dir, out);
        fire_along(u.arms, out);
        break;
    }
    case ZakoWeapon::Charge: {
        const float full = float(int(60.0f * 3.0f));
        // Fires only on the step where the charge crosses 180, so 179 to 180 triggers and 180 to
        // 181 does not. The unit deals itself its whole remaining hp, with its own id as the
        // source.
        if ((u.status & ZAKO_S_FIRING) && u.charge >= full && u.charge_prev < full)
            zako_add_damage(u.owner_player, u, u.hp, int(u.id), false);
        break;
    }
    default:
        break;
    }
}

// Cycles 0 closed, 1 opening, 2 open, 3 closing. Opening and closing run to the end of their
// motion: a trigger released during 1 still reaches 2, then closes on the next call. Without a
// model the motions count as done, so the cycle still advances.
void zako_update_open_state(ZakoUnit& u) {
    if (!zako_has_area_weapon(u)) return;
    const bool firing = (u.status & ZAKO_S_FIRING) != 0;
    const bool done = zako_model_motion_done(u);
    int next = u.open_state;
    switch (u.open_state) {
    case 0: if (firing) next = 1; break;
    case 1: if (done) next = 2; break;
    case 2: if (!firing) next = 3; break;
    case 3: if (done) next = 0; break;
    default: next = 0; break;
    }
    // Motions start only on a change of state; otherwise they would restart on every call and
    // never finish.
    if (next == u.open_state) return;
    u.open_state = next;
    zako_model_play(u, open_motion(next));
}

// The object exists only while the unit is drawn and its weapon is fully open; leaving that
// condition destroys it and clears the started flag, so the next opening begins with "start"
// again.
void zako_update_area(ZakoUnit& u) {
    const bool drawn = u.visual_state != 0 && u.visual_state != 5;
    if (!drawn || !zako_has_area_weapon(u) || u.open_state != 2) {
        if (u.area_object) zako_area_destroy(u.area_object);
        u.area_object = 0;
        u.area_started = 0;
        return;
    }
    Mat4 at;
    model_matrix(u, at);
    if (!u.area_object) {
        const int category = zako_arms_category(u.arms);
        // The scale is a fifth of the radius: a radius of 25 gives 5.
        u.area_object = zako_area_create(category == 20 ? 0x300E00u : 0x300F00u, at, u.area_radius * 0.2f);
        if (!u.area_object) return;   // tried again next frame
        zako_area_play(u.area_object, "start");
        u.area_started = 0;
        return;
    }
    // The area stays where it was made while "start" plays. Once that ends, "default" begins and
    // the area follows the unit from the same call on.
    if (!u.area_started && zako_area_motion_done(u.area_object)) {
        zako_area_play(u.area_object, "default");
        u.area_started = 1;
    }
    if (u.area_started) zako_area_place(u.area_object, at);
}
