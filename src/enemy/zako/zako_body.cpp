// The zako movement body (velocity, gravity or hover, drift, speed limit, separation,
// field collision, ground probe, tilt) and the path follower over the bots' navigation
// mesh.
#include <algorithm>
#include <cmath>

#include "base/rand.h"
#include "bot/navi/navi_set.h"
#include "enemy/zako/zako.h"
#include "model/fldcol.h"


namespace {

// Moves a unit's body once per tick and steers it along a route of navigation cells.
// zako_body_set_command, zako_body_dash and zako_body_jump only leave commands and timers on the
// body; zako_body_move turns them into velocity and position, and zako_body_step then blends the
// angles and probes the field below and above. The flags and surfaces found by that probe are what
// the next move reads, so the two alternate. The path half works apart from the body:
// zako_path_set_goal marks a search as pending, zako_path_step runs it and later advances through
// the cells, and zako_path_next_point answers the point to head for.
constexpr float kG = 0.0027240694f;
constexpr float kPi = 3.14159265f;

float len3(const Vec3& v) { return std::sqrt(vec3_dot(v, v)); }

// Brings an angle into -pi..pi by whole turns: 3.5 becomes about -2.783. Applied to a difference
// of two angles, it gives the shorter way round.
float wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

float frand(float lo, float hi) { return lo + (hi - lo) * float(game_rand()) / 32767.0f; }

// The body against the field: the sphere pushed out of the field meshes.
// The body against the field: the sphere pushed out of the field meshes; the ground a
// ray, then a sphere, down onto the field meshes.
bool sphere_push(const Vec3& centre, float radius, Vec3& push, Vec3& normal) {
    // The normal is read from the same query object that the sphere test has just filled, so the
    // two calls stay in this order. Without a finite normal the caller's value is left alone; a
    // push that is not finite counts as no hit.
    FldColQuery& q = fldcol_default_query();
    Vec3 moved;
    if (!fldcol_sphere_query(centre, q, moved, radius, 0)) return false;
    push = vec3_sub(moved, centre);
    Vec3 n{0, 1, 0};
    if (fldcol_hit_normal(n, q) && std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) normal = n;
    return std::isfinite(push.x) && std::isfinite(push.y) && std::isfinite(push.z);
}

}  // namespace

// Puts the body at the origin, so a position has to be set afterwards. Owner, walking, sphere,
// dash counts and command survive. The old ground point stays too, but with the flags cleared
// zako_body_move does not use it.
void zako_body_reset(ZakoBody& b) {
    b.flags = 0;
    b.dash_timer = b.jump_timer = b.refill_timer = b.tilt_timer = 0;
    b.vspeed = 0;
    b.vel = b.tilt = b.drift = b.angles = b.turret = {0, 0, 0};
    b.pos = b.prev_pos = {0, 0, 0};
    b.blend_frames = 0;
    b.blend_angles = b.blend_turret = {0, 0, 0};
    mat_identity(b.tilt_matrix);
}

void zako_body_init(ZakoBody& b, EnemyId owner, bool walking) {
    b.dashes_left = b.dashes_max = 5;
    b.sphere_offset = {0, 1.4f, 0};
    b.sphere_radius = 1.2f;
    b.walking = walking ? 1 : 0;
    b.owner = owner;
    zako_body_reset(b);
}

// Pushes the predicted centre sideways until it lies 2.7 (7.29 squared) from each body that
// counts, measured level. Travelling along +x and predicted at x 1, z 0.5 from the other body, j
// is 1, the circle's half chord there is sqrt(6.29) = 2.508, and the push is 2.008 along +z.
// Standing still, j is 0 and the push points straight away. Pushes from several bodies add up, and
// the height never changes.
Vec3 zako_body_separate(const ZakoBody& b, const Vec3& disp, float step, bool local) {
    Vec3 sum{0, 0, 0};
    const float dt = step > 0 ? step : 1.0f;
    const Vec3 centre{b.pos.x + disp.x * step, b.pos.y + disp.y * step + 1.4f, b.pos.z + disp.z * step};
    ZakoNearBody found[ZAKO_NEAR_MAX];
    const int n = std::clamp(zako_bodies_near(centre, 1.8f, 1.4f, uint32_t(b.owner), found, ZAKO_NEAR_MAX), 0, ZAKO_NEAR_MAX);
    const float tl = std::sqrt(disp.x * disp.x + disp.z * disp.z);
    const bool moving = tl > 1e-6f;
    const float ux = moving ? disp.x / tl : 0.0f, uz = moving ? disp.z / tl : 0.0f;
    for (int i = 0; i < n; ++i) {
        const ZakoNearBody& o = found[i];
        if (!std::isfinite(o.centre.x) || !std::isfinite(o.centre.z) || o.owner == uint32_t(b.owner)) continue;
        if (o.category == 0) {
            // Between two units the one with the larger id yields, on its owner only.
            if (!local || (b.flags & ZAKO_B_DEAD)) continue;
            const ZakoUnit* other = ene_find_zako(zako_list(), EnemyId(o.owner));
            // With ids 3 and 7 overlapping, unit 7 is moved by 3 while 3 ignores 7, so the pair
            // does not push twice. Units in state 0 or 5 push nobody.
            if (!other || other->state == 0 || other->state == 5 || o.owner > uint32_t(b.owner)) continue;
        }
        const float ox = centre.x - o.centre.x, oz = centre.z - o.centre.z;
        const float d2 = ox * ox + oz * oz;
        const float j = moving ? ox * ux + oz * uz : 0.0f;
        // The other body is 2.7 or more ahead or behind along the travel, so no sideways push is
        // needed.
        if (j * j >= 7.29f) continue;
        const float len = std::max(0.0f, std::sqrt(7.29f - j * j) - std::sqrt(std::max(0.0f, d2 - j * j)));
        if (!(len > 0)) continue;
        // From the other body towards the line of travel; on one spot, square to the travel
        // (or to the other body's facing, or along -z).
        float px = ox - j * ux, pz = oz - j * uz;
        float pl = std::sqrt(px * px + pz * pz);
        if (pl < 1e-4f) {
            const float fl = std::sqrt(o.facing.x * o.facing.x + o.facing.z * o.facing.z);
            if (moving) px = uz, pz = -ux;
            else if (fl > 1e-6f) px = o.facing.z / fl, pz = -o.facing.x / fl;
            else px = 0, pz = -1;
            // The replacement direction already has length 1, so the division below must leave it
            // as it is.
            pl = 1.0f;
        }
        sum.x += px / pl * len / dt;
        sum.z += pz / pl * len / dt;
    }
    return sum;
}

// Order matters here: velocity, speed limit, separation, tilt, field push, ground clamp, then the
// timers. Ground, slope and liquid data come from the latest zako_body_step. A remote body skips
// gravity, dash, jump and drift but still separates and collides with the field.
void zako_body_move(ZakoBody& b, bool local, float step) {
    b.prev_pos = b.pos;
    // Kept for zako_body_speed_ramp, which compares a new direction with the command of the last
    // move.
    b.prev_command = b.command;
    Vec3 disp;
    if (local) {
        const bool forced = (b.flags & (ZAKO_B_KNOCK | ZAKO_B_SLOW_A)) != 0;
        float g = 0;
        if ((b.upper_material & 0x20020u) && !forced) g = kG;   // under a liquid: floats up
        else if (b.walking || forced) g = -kG;
        if (b.flags & ZAKO_B_SLOW_A) g -= 0.005448139f * b.speed_b;
        b.vspeed += step * g;
        // On walkable ground the fall speed is dropped; otherwise gravity would pile up while
        // standing and come out at the first ledge.
        if (b.vspeed < 0 && (b.flags & ZAKO_B_WALKABLE) && (b.flags & ZAKO_B_GROUND)) b.vspeed = 0;
        // A hovering body loses 99% of its vertical speed per unit of step, so it does not keep
        // rising or sinking.
        if (!b.walking && !forced) b.vspeed *= std::pow(0.01f, step);
        if (b.flags & ZAKO_B_KNOCK) {
            const float l = len3(b.vel);
            const float shrink = step * ((b.flags & ZAKO_B_GROUND) ? 0.005f : 0.001f);
            if (l > 1e-6f) b.vel = vec3_scale(b.vel, std::max(0.0f, l - shrink) / l);
            // The contact was found at the end of the previous move. It is set only on the first
            // tick of a touch, so a knocked body bounces once at half speed instead of flipping
            // its velocity while it rests on the wall.
            if (b.flags & ZAKO_B_CONTACT_NEW) {
                Vec3 r;
                vec_reflect(b.contact_normal, b.vel, &r);
                b.vel = vec3_scale(r, 0.5f);
            }
            if (b.flags & ZAKO_B_GROUND) b.tilt = vec3_scale(b.tilt, 0.2f);
        } else {
            Vec3 want = b.dash_timer > 0 ? b.dash_dir : b.command;
            if (b.walking && (b.flags & ZAKO_B_WALKABLE) && std::fabs(b.ground_normal.y) >= 1e-5f)
                want.y = -(b.ground_normal.z * want.z + b.ground_normal.x * want.x) / b.ground_normal.y;
            // A tenth of the way to the wanted velocity per unit of step: from rest towards 0.1
            // the speed runs 0.01, 0.019 and so on.
            b.vel = vec3_add(vec3_scale(b.vel, 1.0f - 0.1f * step), vec3_scale(want, 0.1f * step));
            if (b.jump_timer > 0) b.vel.y += 0.03f * step;
        }
        // Applied on each tick to the kept velocity, so it compounds: at step 1 and speed_a 1 the
        // steady speed is about 0.09 of the command, not half.
        if (b.flags & ZAKO_B_SLOW_B) b.vel = vec3_scale(b.vel, 0.5f * b.speed_a);
        // Speeds under 0.0005 become exactly zero, which lets the idle drift below begin.
        if (vec3_dot(b.vel, b.vel) < 2.5e-7f) b.vel = {0, 0, 0};
        const bool moving = vec3_dot(b.vel, b.vel) > 0 || len3(b.command) > 1e-5f;
        if (!b.walking && !(b.flags & (ZAKO_B_KNOCK | ZAKO_B_DISABLED)) && !moving) {
            // One random drift is picked and kept until the body moves again; picking anew each
            // tick would make it jitter.
            if (b.drift.x == 0 && b.drift.y == 0 && b.drift.z == 0)
                b.drift = {frand(-0.002f, 0.002f), frand(-0.002f, -0.001f), frand(-0.002f, 0.002f)};
        } else {
            b.drift = {0, 0, 0};
        }
        disp = vec3_add(b.vel, b.drift);
        disp.y += b.vspeed;
        if (b.refill_timer <= 0) b.dashes_left = b.dashes_max;
    } else {
        // A remote body takes 70% of its command at once, whatever the step.
        b.vel = vec3_add(vec3_scale(b.vel, 0.3f), vec3_scale(b.command, 0.7f));
        disp = b.vel;
    }
    // Caps travel in one tick at 1.2, the default sphere radius. A displacement of 2 at step 1
    // becomes 1.188; at step 2 the limit is 0.6 a unit and the result is again 1.188 in all. The
    // separation push is added after this cap.
    const float limit = step > 0 ? 1.2f / step : 1.2f;
    b.flags &= ~ZAKO_B_LIMITED;
    const float dl = len3(disp);
    if (dl > limit) {
        disp = vec3_scale(disp, 0.99f * limit / dl);
        b.flags |= ZAKO_B_LIMITED;
    }
    const Vec3 sep = zako_body_separate(b, disp, step, local);
    // The push was divided by the step, so multiplying it back gives the full distance in this
    // tick. A dead body stays put here but is still pushed out of the field below.
    if (!(b.flags & ZAKO_B_DEAD)) b.pos = vec3_add(b.pos, vec3_add(vec3_scale(disp, step), vec3_scale(sep, step > 0 ? step : 1.0f)));
    const float tilt_len = len3(b.tilt);
    if ((b.flags & ZAKO_B_KNOCK) && tilt_len >= 1e-5f && std::isfinite(tilt_len)) {
        // Turned by |tilt| degrees about the level axis across the tilt.
        Vec3 axis{b.tilt.z, 0, -b.tilt.x};
        if (len3(axis) > 1e-6f) {
            // The turn by phi and back lets a plain x rotation act about the tilt axis. The result
            // is multiplied into the matrix, so the tumble accumulates: a tilt of 5 adds 5 degrees
            // per call, regardless of step.
            const float phi = std::atan2(-axis.z, axis.x);
            Mat4 r;
            mat_identity(r);
            mat_rot_y(r, phi);
            mat_rot_x(r, std::min(tilt_len, 360.0f) * kPi / 180.0f);
            mat_rot_y(r, -phi);
            mat_mul(r, b.tilt_matrix, b.tilt_matrix);
        }
        b.tilt_timer = 180.0f;
    } else if (b.tilt_timer > 0 && !(b.flags & ZAKO_B_KNOCK)) {
        // After a knock the matrix eases back to upright: the share is 0 at 180 left, 0.5 at 90
        // and near 1 at the end. It works on the already blended matrix, so it settles faster than
        // a straight line.
        const float f = 1.0f - b.tilt_timer / 180.0f;
        Mat4 id;
        mat_identity(id);
        for (int i = 0; i < 16; ++i) b.tilt_matrix.m[i] += (id.m[i] - b.tilt_matrix.m[i]) * f;
    } else if (!(b.flags & ZAKO_B_KNOCK)) {
        mat_identity(b.tilt_matrix);
    }
    if (local) {
        // Counts calls in which a commanded body stays within 6 units, measured level, of its
        // anchor. Leaving that circle or having no command moves the anchor and restarts the
        // count.
        ++b.stuck_frames;
        const float hx = b.pos.x - b.stuck_anchor.x, hz = b.pos.z - b.stuck_anchor.z;
        if (hx * hx + hz * hz > 36.0f || len3(b.command) < 1e-5f) {
            b.stuck_anchor = b.pos;
            b.stuck_frames = 0;
        }
    }
    // Remembered before the flags are cleared, to tell a new touch from a continuing one.
    const bool had = (b.flags & ZAKO_B_CONTACT) != 0;
    b.flags &= ~(ZAKO_B_CONTACT | ZAKO_B_CONTACT_NEW);
    {
        Vec3 centre = vec3_add(b.pos, b.sphere_offset), p{0, 0, 0}, n{0, 1, 0};
        if (sphere_push(centre, b.sphere_radius, p, n) && len3(p) > 0) {
            b.pos = vec3_add(b.pos, p);
            b.flags |= ZAKO_B_CONTACT;
            if (!had) b.flags |= ZAKO_B_CONTACT_NEW;
            b.contact_normal = n;
        }
    }
    // Uses the ground found by the last probe, so a fast fall cannot end below it even when the
    // sphere test misses.
    if ((b.flags & ZAKO_B_FOUND) && b.pos.y < b.ground_point.y) b.pos.y = b.ground_point.y;
    b.dash_timer -= step, b.jump_timer -= step, b.refill_timer -= step, b.tilt_timer = std::max(0.0f, b.tilt_timer - step);
}

void zako_body_step(ZakoBody& b) {
    if (b.blend_frames > 0) {
        // Dividing by the frames left gives equal steps to a fixed target: 1/12 of the gap, then
        // 1/11 of the rest, and the last frame lands on it. Wrapping the difference turns the
        // short way, so 3.0 to -3.0 goes forward by 0.283.
        const float f = 1.0f / float(b.blend_frames);
        b.angles.x = wrap(b.angles.x + wrap(b.blend_angles.x - b.angles.x) * f);
        b.angles.y = wrap(b.angles.y + wrap(b.blend_angles.y - b.angles.y) * f);
        b.angles.z = wrap(b.angles.z + wrap(b.blend_angles.z - b.angles.z) * f);
        b.turret.x = wrap(b.turret.x + wrap(b.blend_turret.x - b.turret.x) * f);
        b.turret.y = wrap(b.turret.y + wrap(b.blend_turret.y - b.turret.y) * f);
        b.turret.z = wrap(b.turret.z + wrap(b.blend_turret.z - b.turret.z) * f);
        --b.blend_frames;
    }
    b.flags &= ~(ZAKO_B_GROUND | ZAKO_B_FOUND | ZAKO_B_WALKABLE);
    b.ground_normal = {0, 1, 0};
    b.ground_point = b.pos;
    b.ground_surface = 0;
    {
        Vec3 p, n;
        int32_t surface = 0;
        // Probing from 1.4 above the feet still finds the floor when the body has sunk a little
        // into it.
        if (zako_ground({b.pos.x, b.pos.y + 1.4f, b.pos.z}, 1000.0f, p, n, surface)) {
            b.flags |= ZAKO_B_FOUND;
            b.ground_normal = n;
            b.ground_point = p;
            // Walkable means a slope of less than 60 degrees. This is independent of standing on
            // it: a hovering body can have the found and walkable flags without the ground flag,
            // which needs the feet less than 0.1 above the hit.
            if (n.y > 0.5f) b.flags |= ZAKO_B_WALKABLE;
            if (b.pos.y - p.y < 0.1f) {
                b.flags |= ZAKO_B_GROUND;
                b.ground_surface = surface;
            }
        }
    }
    // The surface above, from just over the unit's top.
    b.upper_surface = 0;
    // Cleared first, because a stale liquid material would keep zako_body_move floating the body
    // upwards in open air.
    b.upper_material = 0;
    b.upper_kind = 0;
    b.upper_height = 0;
    {
        int32_t id = 0, kind = 0;
        uint32_t material = 0;
        float h = 0;
        if (zako_surface_above({b.pos.x, b.pos.y + 1.41f, b.pos.z}, id, material, kind, h) && id != 0 &&
            std::isfinite(h)) {
            b.upper_surface = id;
            b.upper_material = material;
            b.upper_kind = kind;
            b.upper_height = h;
        }
    }
}

// Only the direction of dir counts; speed sets the length. A near-zero direction gives a zero
// command, or leaves the present one as it was when adding.
void zako_body_set_command(const Vec3& dir, ZakoBody& b, float speed, bool add) {
    Vec3 d = dir;
    if (b.walking) d.y = 0;
    Vec3 n;
    if (vec3_normalize_len(d, &n) < 1e-5f) n = {0, 0, 0};
    const Vec3 c = vec3_scale(n, speed);
    b.command = add ? vec3_add(b.command, c) : c;
}

// Refused while a dash runs, when none are left, or without a usable direction, and then nothing
// is changed or spent. Old velocity is dropped so the dash starts clean; zako_body_move then
// steers towards 0.6 in place of the command and reaches about 0.527 after 20 ticks of step 1.
bool zako_body_dash(ZakoBody& b, const Vec3& dir) {
    if (b.dash_timer > 0 || b.dashes_left <= 0) return false;
    Vec3 d = dir;
    if (b.walking) d.y = 0;
    Vec3 n;
    if (vec3_normalize_len(d, &n) < 1e-5f) return false;
    b.dash_dir = vec3_scale(n, 0.6f);
    b.dash_timer = 20;
    b.vel = {0, 0, 0};
    --b.dashes_left;
    b.refill_timer += 180;
    b.ramp = 0;
    return true;
}

// Needs a walking body on walkable ground. The timer is the jump: while it runs, zako_body_move
// adds 0.03 a tick to the upward velocity, which tends to 0.3 while gravity builds up separately,
// so 50 against 20 gives the higher jump.
bool zako_body_jump(ZakoBody& b, bool short_jump) {
    if (!b.walking || (b.flags & (ZAKO_B_GROUND | ZAKO_B_WALKABLE)) != (ZAKO_B_GROUND | ZAKO_B_WALKABLE) ||
        b.jump_timer > 0)
        return false;
    b.jump_timer = short_jump ? 20.0f : 50.0f;
    b.ramp = 0;
    return true;
}

// Grows by step up to 1 while the wanted direction stays within 60 degrees of the last command; a
// sharper turn or either one being zero restarts it at 0. Dashes and jumps restart it too.
float zako_body_speed_ramp(ZakoBody& b, const Vec3& wanted, float step) {
    Vec3 a, p;
    const bool ok = vec3_normalize_len(wanted, &a) > 1e-5f && vec3_normalize_len(b.prev_command, &p) > 1e-5f;
    if (ok && vec3_dot(a, p) > 0.5f) b.ramp = std::min(1.0f, b.ramp + step);
    else b.ramp = 0;
    return b.ramp;
}

void zako_body_blend_to(const Vec3& angles, ZakoBody& b, const Vec3& turret) {
    b.blend_angles = angles;
    b.blend_turret = turret;
    b.blend_frames = 12;
}

Vec3 zako_body_facing(const ZakoBody& b) {
    Mat4 m;
    mat_identity(m);
    mat_rot_yxz(m, b.angles.x, b.angles.y, b.angles.z);
    Vec3 out;
    mat_transform_dir(m, {0, 0, 1}, out);
    return out;
}

// ---- path following ----

void zako_path_drop(ZakoPath& p) {
    p.route = BotNaviRoute();
    p.headroom.clear();
    p.measured = 0;
    p.index = 0;
    p.height_offset = 0;
}

// Does no search itself. Until zako_path_step has run, zako_path_next_point answers false.
void zako_path_set_goal(ZakoPath& p, const Vec3& point, bool request) {
    zako_path_drop(p);
    p.goal = point;
    p.goal_radius = 7.0f;
    p.pending = 1;
    p.has_goal = 1;
    p.request = request ? 1 : 0;
}

// The distance includes height: a point directly 8 above the goal has not arrived at radius 7.
bool zako_path_arrived(const ZakoPath& p, const Vec3& point) {
    const Vec3 d = vec3_sub(point, p.goal);
    return vec3_dot(d, d) <= p.goal_radius * p.goal_radius;
}

namespace {

bool cell_centre(const ZakoPath& p, int32_t cell, Vec3& out) {
    if (!p.navi) return false;
    BotNaviCellData copy;
    const BotNaviCellData* c = p.navi->cell_data(cell, &copy);
    if (!c) return false;
    out = {c->centre[0], c->centre[1], c->centre[2]};
    return true;
}

// Inside a cell: x and z inside its three edges, the height within 4 of its centre.
bool inside_cell(const ZakoPath& p, int32_t cell, const Vec3& q) {
    BotNaviCellData copy;
    const BotNaviCellData* c = p.navi ? p.navi->cell_data(cell, &copy) : nullptr;
    if (!c) return false;
    if (std::fabs(q.y - (c->centre[1] + p.height_offset)) > 4.0f) return false;
    float sign = 0;
    for (int k = 0; k < 3; ++k) {
        const float* a = c->vertex[k];
        const float* b = c->vertex[(k + 1) % 3];
        // The sign tells which side of the edge the point is on. Equal signs for the three edges
        // mean inside, whichever way the cell is wound; a value near zero lies on the edge and is
        // not counted against it.
        const float cr = (b[0] - a[0]) * (q.z - a[2]) - (b[2] - a[2]) * (q.x - a[0]);
        if (std::fabs(cr) < 1e-6f) continue;
        if (sign == 0) sign = cr;
        else if ((cr > 0) != (sign > 0)) return false;
    }
    return true;
}

// A point dropped onto the field below it (probed from 1.4 above); the point itself when
// nothing is below.
Vec3 dropped(const Vec3& q) {
    Vec3 at, n;
    int32_t surface = 0;
    if (zako_ground({q.x, q.y + 1.4f, q.z}, 1000.0f, at, n, surface) && std::isfinite(at.x) && std::isfinite(at.y) &&
        std::isfinite(at.z))
        return at;
    return q;
}

// Up to three more cells of the route get their headroom: the ceiling over 1.4 above the
// centre, less that height and the 2.8 a unit needs.
void measure_headroom(ZakoPath& p) {
    // Three cells a call spread the ceiling probes over several ticks; cells not yet probed keep
    // ZAKO_NO_HEADROOM. A centre at height 2 under a ceiling at 10 gives 10 - 3.4 - 2.8 = 3.8, and
    // a negative value means the unit does not fit.
    if (p.headroom.size() != size_t(p.route.count())) return;
    for (int k = 0; k < 3 && p.measured < p.route.count(); ++k, ++p.measured) {
        Vec3 c;
        if (!cell_centre(p, p.route.cells[size_t(p.measured)], c)) continue;
        float h = 0;
        if (zako_mind_ceiling({c.x, c.y + 1.4f, c.z}, h) && std::isfinite(h))
            p.headroom[size_t(p.measured)] = h - (c.y + 1.4f) - 2.8f;
    }
}

// A cell flagged 0x200 (under a liquid): its centre is the cell point and the unit keeps to
// the height of the liquid surface above it.
void liquid_cell_offset(ZakoPath& p) {
    if (!p.navi || p.index < 0 || p.index >= p.route.count()) return;
    BotNaviCellData copy;
    const BotNaviCellData* c = p.navi->cell_data(p.route.cells[size_t(p.index)], &copy);
    if (!c || !(c->flags & 0x200u)) return;
    p.cell_point = {c->centre[0], c->centre[1], c->centre[2]};
    int32_t id = 0, kind = 0;
    uint32_t material = 0;
    float h = 0;
    // With the centre at 5 and the surface at 12 the offset is 7. Both zako_path_next_point and
    // inside_cell add it, so a unit floating at the surface is still recognised as in the cell.
    if (zako_surface_above(p.cell_point, id, material, kind, h) && id != 0 && (material & 0x20u) && std::isfinite(h) &&
        h >= p.cell_point.y)
        p.height_offset = std::min(h - p.cell_point.y, 1000.0f);
}

}  // namespace

bool zako_path_next_point(const ZakoPath& p, Vec3& out) {
    if (!p.has_goal || p.pending) return false;
    if (p.index >= 0 && p.index < p.route.count()) {
        if (!cell_centre(p, p.route.cells[size_t(p.index)], out)) return false;
        out.y += p.height_offset;
        return true;
    }
    out = p.goal;
    return true;
}

void zako_path_step(const Vec3& point, ZakoPath& p, const Vec3& aim) {
    if (!p.has_goal) return;
    if (p.pending) {
        zako_path_drop(p);
        if (!p.navi) p.navi = zako_take_navi();
        // Cleared before the search can fail, so a failed one is not repeated each tick; a new
        // goal starts the next.
        p.pending = 0;
        if (!p.navi) return;
        // The navigation object comes from the list rather than the path, so the crossing flag is
        // set to this path's wish before its search.
        p.navi->flags = (p.navi->flags & ~NAVI_ANY_CROSSING) | (p.request ? NAVI_ANY_CROSSING : 0u);
        int32_t from = -1, to = -1;
        const Vec3 at = dropped(point), goal = dropped(p.goal);
        const float a[3] = {at.x, at.y, at.z}, g[3] = {goal.x, goal.y, goal.z};
        p.navi->locate(a, 0, &from);
        p.navi->locate(g, 0, &to);
        // An end off the mesh, no route or one that is too long leaves an empty route, which means
        // heading straight for the goal.
        if (from < 0 || to < 0 || !p.navi->route(&p.route, from, to) || p.route.count() > NAVI_ROUTE_MAX_CELLS)
            p.route = BotNaviRoute();
        p.index = 0;
        p.measured = 0;
        p.headroom.assign(size_t(p.route.count()), ZAKO_NO_HEADROOM);
        return;
    }
    if (p.route.count() == 0) return;
    if (zako_path_arrived(p, point)) {
        zako_path_drop(p);
        return;
    }
    if (p.index >= p.route.count()) return;
    const int32_t cell = p.route.cells[size_t(p.index)];
    if (inside_cell(p, cell, point)) {
        if (p.index >= p.route.count() - 1) {
            zako_path_drop(p);   // inside the last cell: steer at the goal itself
            p.index = 0;
            return;
        }
        const float q[3] = {point.x, point.y, point.z}, t[3] = {aim.x, aim.y, aim.z};
        const int32_t next = p.navi ? p.navi->smooth(p.route, q, p.index, t) : p.index + 1;
        // Moves on by at least one cell even if smoothing answers the current or an earlier one,
        // and never past the last: at index 3 an answer of 2 gives 4, an answer of 7 gives 7.
        p.index = std::clamp(std::max(next, p.index + 1), 0, p.route.count() - 1);
        // The offset belonged to the cell just left; liquid_cell_offset below sets it again if the
        // new one is under a liquid.
        p.height_offset = 0;
    }
    measure_headroom(p);
    liquid_cell_offset(p);
}

void zako_mark_danger(ZakoPath& p, const Vec3& point) {
    if (!p.navi) return;
    int32_t cell = -1;
    const float a[3] = {point.x, point.y, point.z};
    if (!p.navi->locate(a, 0, &cell) || cell < 0) return;
    // Repeated marks add 50 each up to a ceiling of 500, so 480 becomes 500.
    p.navi->set_cell_weight(cell, std::min(500.0f, p.navi->get_cell_weight(cell) + 50.0f));
}

// The answer is the bare cell centre, without the path's height offset, and out is untouched on
// false.
bool zako_navi_point(ZakoPath& p, const Vec3& point, Vec3& out) {
    // The roaming goal is looked up before the unit's first route search: the block takes the
    // list's navigation object here too, or a unit that has never searched could never find
    // a goal to search for.
    if (!p.navi) p.navi = zako_take_navi();
    if (!p.navi) return false;
    int32_t cell = -1;
    const Vec3 at = dropped(point);
    const float a[3] = {at.x, at.y, at.z};
    if (!p.navi->locate(a, 0, &cell) || cell < 0) return false;
    return cell_centre(p, cell, out);
}
