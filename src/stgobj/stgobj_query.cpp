// Queries of the stage-object set: read-only answers for movement, bots, the HUD and the
// objects themselves; "nothing" when the task or the object does not exist.
#include <cmath>
#include <cstring>

#include "core/frametiming.h"
#include "model/scnobj.h"
#include "model/colworld.h"
#include "model/robmodel.h"
#include "movectrl/robmove.h"
#include "player/player.h"
#include "stgobj/stgobj_internal.h"

namespace {

// The floor of an object: itself when it is a moving floor, else its parent when that is one.
const StgObject* floor_of(int32_t key) {
    // Looks just one level up: an object that rides on an object that rides on a floor gets no
    // floor.
    const StgObject* o = stgobj_find_object(key);
    if (!o) return nullptr;
    if (o->kind == 5) return o;
    const StgObject* p = o->parent_owner >= 0 ? stgobj_find_object(o->parent_owner) : nullptr;
    return p && p->kind == 5 ? p : nullptr;
}

// Holds only for a matrix of rotation and translation; with any scale the transpose is not the
// inverse.
bool invert_rigid(const Mat4& m, Mat4& out) {
    // Rotation transposed, translation brought back through it.
    mat_identity(out);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[4 * r + c] = m.m[4 * c + r];
    // Uses the rotation already written to out, so this loop must run second. With no rotation and
    // a translation of (5, 0, 0) the result is (-5, 0, 0).
    for (int r = 0; r < 3; ++r)
        out.m[4 * r + 3] = -(out.m[4 * r] * m.m[3] + out.m[4 * r + 1] * m.m[7] + out.m[4 * r + 2] * m.m[11]);
    return true;
}

}  // namespace

int stgobj_object_info(StgObjectInfo* out, int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || !out) return 0;
    *out = {o->pos, o->rot, o->life_ratio, o->team, o->owner_key};
    return 1;
}

// Only moving floors carry a matrix that riders follow.
int stgobj_get_object_matrix(int32_t key, Mat4* out) {
    // follow_parent relies on the 0 returned here: an object linked to a parent that is not a
    // moving floor keeps its own pose.
    const StgObject* o = stgobj_find_object(key);
    if (!o || !out || o->kind != 5) return 0;
    *out = o->floor_matrix;
    return 1;
}

// Three answers: -1 for no such object, 0 for shown and 1 for hidden. Callers that test for
// "hidden" must compare with 1 or with more than 0, or a missing object would count.
int stgobj_get_object_state(int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o) return -1;
    return (o->flags & STGO_HIDDEN) ? 1 : 0;
}

// True while the team still has an object of kind 0 with life left. The intruder step depends on
// this: its reveals end when the last of them is destroyed.
bool stgobj_list_contains(int team) {
    if (team != 0 && team != 1) return false;
    const StgObjWork* w = stgobj_work();
    if (!w) return false;
    for (const StgObject& o : w->objects)
        if (o.kind == 0 && o.team == team && o.life_ratio > 0) return true;
    return false;
}

// The key may name the floor itself or an object riding directly on it.
int stgobj_get_floor_velocity(int32_t key, Vec3* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    *out = f->floor_velocity;
    return 1;
}

// Gives the speed of one world point carried by the floor, so a turning floor gives different
// values at its centre and its rim, unlike stgobj_get_floor_velocity.
int stgobj_get_floor_point_velocity(int32_t key, const Vec3& p, Vec3* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    Mat4 inv, step;
    invert_rigid(f->floor_prev_matrix, inv);
    // Now times the inverse of before: the result takes a world point from where the floor had it
    // last frame to where it has it now.
    mat_mul(f->floor_matrix, inv, step);
    Vec3 moved;
    mat_transform_point(step, p, moved);
    Vec3 v = vec3_sub(moved, p);
    const float fs = frame_time_factor();
    // Turns the move of this frame into a rate: a lift that rose 0.2 with a time factor of 0.5
    // gives 0.4. With a factor near zero the plain move is returned, which avoids dividing by
    // zero.
    if (fs >= 0.00001f) v = vec3_scale(v, 1.0f / fs);
    *out = v;
    return 1;
}

int stgobj_get_floor_matrix(int32_t key, Mat4* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    *out = f->floor_matrix;
    return 1;
}

// The flag stays until it is cleared by another call. stgobj_set_mode3_flag writes the same bit
// for the objects of mode 3.
int stgobj_set_floor_held(int32_t key, bool held) {
    StgObject* o = stgobj_find_object(key);
    if (!o || o->kind != 5) return 0;
    o->flags = held ? (o->flags | STGO_FLOOR_HELD) : (o->flags & ~STGO_FLOOR_HELD);
    return 1;
}

// Mode 0 also accepts an object riding on a floor; any other mode needs the floor itself. The
// output is zeroed first, so a caller that ignores a false result reads no motion.
bool stgobj_lift_motion(int mode, int32_t key, Vec3* out) {
    if (out) *out = Vec3{0, 0, 0};
    const StgObject* o = stgobj_find_object(key);
    const StgObject* f = !o ? nullptr : o->kind == 5 ? o : mode == 0 ? floor_of(key) : nullptr;
    if (!f || !out) return false;
    *out = f->floor_velocity;
    return true;
}

// Takes the place from the floor's matrix and not from its pos field.
bool stgobj_lift_platform(int32_t key, Vec3* out) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || o->kind != 5 || !out) return false;
    *out = Vec3{o->floor_matrix.m[3], o->floor_matrix.m[7], o->floor_matrix.m[11]};
    return true;
}

// The upper 16 bits of a hit id are compared with mesh handles, so 0x00120003 looks for handle
// 0x12; 0 there means there is no body to look for.
int32_t stgobj_lift_of_ground(uint32_t hit_id) {
    const StgObjWork* w = stgobj_work();
    const uint32_t body = hit_id >> 16;
    if (!w || body == 0) return -1;
    for (const StgObject& o : w->objects) {
        if (o.kind != 5) continue;
        ColBody** slot = oso_get_collision_slot(o.oso_handle);
        if (!slot || !*slot) continue;
        // Handles are compared only for mesh shapes, so a shape of another kind with an equal
        // number can't match.
        for (const ColShape& s : (*slot)->shapes)
            if (s.kind == COL_MESH && s.handle == body) return o.owner_key;
    }
    return -1;
}

int stgobj_object_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->objects.size()) : 0;
}

namespace {

// Brings an angle difference into -pi to pi. A yaw going from 3.1 to -3.1 differs by -6.2, which
// becomes about 0.08, the short way round.
float wrap_turn(float a) {
    const float pi = 3.14159265358979f;
    while (a > pi) a -= 2 * pi;
    while (a < -pi) a += 2 * pi;
    return a;
}

// Forward is -z, so an unturned matrix gives pitch 0 and yaw 0.
void forward_angles(const Mat4& m, float* pitch, float* yaw) {
    Vec3 f;
    mat_transform_dir(m, Vec3{0, 0, -1}, f);
    *pitch = std::atan2(f.y, std::sqrt(f.x * f.x + f.z * f.z));
    *yaw = std::atan2(-f.x, -f.z);
}

const StgLine* line_at(int n) { return stgobj_line(n); }

}  // namespace

// Compares the forward direction of two frames, so a roll about that direction is not seen and z
// is 0.
int stgobj_floor_turn_rate(int32_t key, Vec3* out) {
    const StgObject* f = floor_of(key);
    if (!f || !out) return 0;
    float p0, y0, p1, y1;
    forward_angles(f->floor_prev_matrix, &p0, &y0);
    forward_angles(f->floor_matrix, &p1, &y1);
    Vec3 r{wrap_turn(p1 - p0), wrap_turn(y1 - y0), 0};
    const float fs = frame_time_factor();
    // Same guard as in stgobj_get_floor_point_velocity: without a usable time factor the turn of
    // the frame is returned unscaled.
    if (fs >= 0.00001f) r = vec3_scale(r, 1.0f / fs);
    r.z = 0;
    *out = r;
    return 1;
}

// -1 stands both for an object without a parent and for an unknown key.
int32_t stgobj_object_parent(int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    return o ? o->parent_owner : -1;
}

int stgobj_floor_step_offset(Vec3* out, int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || !out || o->kind != 5) return 0;
    *out = vec3_sub(o->step_pos, o->step_home_pos);
    return 1;
}

// The record holds the raw index, and the game rule is applied to it here once more, as in the
// build. 0 is also a real variant, so a caller must know that the key names a turret.
int stgobj_object_turret_template(int32_t key) {
    const StgObject* o = stgobj_find_object(key);
    if (!o || o->kind != 1 || !o->layout) return 0;
    int32_t t;
    std::memcpy(&t, o->layout + 32, 4);
    return stgobj_turret_variant(t);
}

void stgobj_set_mode3_flag(bool on) {
    StgObjWork* w = stgobj_work();
    if (!w) return;
    // Mode 3 comes from kFloorNames, which is searched only for kind 5, so this holds or frees the
    // floors listed there with mode 3.
    for (StgObject& o : w->objects)
        if (o.name_entry && o.name_entry->mode == 3) o.flags = on ? (o.flags | STGO_FLOOR_HELD) : (o.flags & ~STGO_FLOOR_HELD);
}

// Sets the hold flag first, for all objects of mode 3, then shows or hides two nodes. An object
// without an instance still gets the flag, and a model that lacks a node is skipped for that node.
void stgobj_set_base_nodes(bool on) {
    stgobj_set_mode3_flag(on);
    StgObjWork* w = stgobj_work();
    if (!w) return;
    for (StgObject& o : w->objects) {
        if (!o.name_entry || o.name_entry->mode != 3) continue;
        OsoInstance* inst = oso_get_instance(o.oso_handle);
        if (!inst) continue;
        for (const char* name : {"NEWBASE_AUTH", "IFF_TOWER"}) {
            const int n = oso_find_node_exact(o.oso_handle, name);
            if (n >= 0) oso_show_node(inst, n, on);
        }
    }
}

int stgobj_get_point(int n, Vec3* end0, Vec3* end1) {
    const StgLine* l = line_at(n);
    if (!l) return 0;
    if (end0) *end0 = l->end[0].attach;
    if (end1) *end1 = l->end[1].attach;
    return 1;
}

int stgobj_line_angles(int n, Vec3* out) {
    const StgLine* l = line_at(n);
    if (!l || !out) return 0;
    *out = {l->pitch, l->yaw, 0};
    return 1;
}

int32_t stgobj_line_parent(int n) {
    const StgLine* l = line_at(n);
    return l ? l->parent_owner : -1;
}

// The output is zeroed before the line is checked, so a line without a parent reads as standing
// still although 0 is returned.
int stgobj_line_floor_velocity(Vec3* out, int n) {
    const StgLine* l = line_at(n);
    if (!out) return 0;
    *out = {0, 0, 0};
    return l && l->parent_owner >= 0 ? stgobj_get_floor_velocity(l->parent_owner, out) : 0;
}

int stgobj_line_point_velocity(Vec3* out, int n, const Vec3& p) {
    const StgLine* l = line_at(n);
    if (!out) return 0;
    *out = {0, 0, 0};
    return l && l->parent_owner >= 0 ? stgobj_get_floor_point_velocity(l->parent_owner, p, out) : 0;
}

// Moves a rider along a line. The low 16 bits of key are the line, bit 16 reverses the direction,
// and param is the share of the path already travelled, from 0 to 1, which the caller keeps
// between calls.
int stgobj_line_ride(uint32_t key, float step, float* param, Vec3* pos, Vec3* angles) {
    const StgLine* l = line_at(int(key & 0xFFFF));
    if (!l || !param) return 0;
    struct Pt {
        Vec3 p;
        float pitch, yaw, run;
    };
    Pt pts[4];
    int n = 0;
    pts[n++] = {l->end[0].attach, l->pitch, l->yaw, 0};
    pts[n++] = {l->end[1].attach, l->pitch, l->yaw, 0};
    // Lines of type 0 and 2 go on past their second end: 1.7 up and 1.5 forward, then down again
    // to a point 3 forward of that end.
    if (l->type == 0 || l->type == 2) {
        Mat4 m;
        mat_identity(m);
        mat_translate(m, l->end[1].attach.x, l->end[1].attach.y, l->end[1].attach.z);
        mat_rot_y(m, l->yaw);
        // Both offsets are measured from the second end, not from each other.
        for (const Vec3& extra : {Vec3{0, 1.7f, -1.5f}, Vec3{0, 0, -3}}) {
            Pt q{{0, 0, 0}, pts[n - 1].pitch, pts[n - 1].yaw, 0};
            mat_transform_point(m, extra, q.p);
            const Vec3 d = vec3_sub(q.p, pts[n - 1].p);
            // Two points in the same place have no direction, so the new one keeps the angles of
            // the point before it.
            if (std::fabs(d.x) >= 0.00001f || std::fabs(d.y) >= 0.00001f || std::fabs(d.z) >= 0.00001f) {
                q.pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
                q.yaw = std::atan2(-d.x, -d.z);
            }
            pts[n++] = q;
        }
    }
    // Running length up to each point. If the ends are 10 apart, the two extra pieces add about
    // 2.27 each and the total is about 14.53.
    for (int i = 1; i < n; ++i) {
        const Vec3 d = vec3_sub(pts[i].p, pts[i - 1].p);
        pts[i].run = pts[i - 1].run + std::sqrt(vec3_dot(d, d));
    }
    const float total = pts[n - 1].run;
    // step is a length and is turned into a share of the whole path: 1 unit of 14.53 adds about
    // 0.069. A step of 0 only reads the pose and leaves param alone.
    if (step != 0) *param = std::fmin(1.0f, std::fmax(0.0f, *param + (total < 0.00001f ? 0.0f : step / total)));
    // A reversed rider also counts param from 0 to 1; only the place on the path is mirrored.
    const float t = (key & 0x10000) ? 1.0f - *param : *param;
    // Finds the piece that holds t. With the lengths above, the first piece ends at 0.688 and the
    // second at 0.844, so t = 0.8 lies in the second, about 0.72 of the way along it.
    int seg = 1;
    while (seg < n - 1 && (total < 0.00001f ? 0.0f : pts[seg].run / total) < t) ++seg;
    const float a = total < 0.00001f ? 0.0f : pts[seg - 1].run / total;
    const float b = total < 0.00001f ? 1.0f : pts[seg].run / total;
    const float u = b - a < 0.00001f ? 0.0f : (t - a) / (b - a);
    if (pos) *pos = vec3_add(pts[seg - 1].p, vec3_scale(vec3_sub(pts[seg].p, pts[seg - 1].p), u));
    // The pitch changes from piece to piece, but the yaw is the line's throughout, also on a
    // reversed ride.
    if (angles) *angles = {pts[seg].pitch, l->yaw, 0};
    return 1;
}

int stgobj_get_unit(int n, Vec3* pos, Vec3* rot, float* elevation, float* speed) {
    const StgLauncher* l = stgobj_launcher(n);
    if (!l || !l->layout) return 0;
    if (pos) *pos = l->pos;
    if (rot) *rot = l->rot;
    if (elevation) *elevation = l->launch_elevation;
    if (speed) *speed = l->launch_speed;
    return 1;
}

int stgobj_launcher_aim(int n, Vec3* aim, int* frames) {
    const StgLauncher* l = stgobj_launcher(n);
    if (!l) return 0;
    if (aim) *aim = l->aim_pos;
    if (frames) *frames = l->aim_frames;
    return 1;
}

// Bit 1 of the flag word at offset 24 of the launcher's record.
bool stgobj_launcher_distance_mode(int n) {
    const StgLauncher* l = stgobj_launcher(n);
    if (!l || !l->layout) return false;
    uint32_t f;
    std::memcpy(&f, l->layout + 24, 4);
    return f & 2;
}

bool stgobj_launcher_long_range(int n) {
    const StgLauncher* l = stgobj_launcher(n);
    return l && stgobj_launcher_distance_mode(n) && l->long_range != 0;
}

int stgobj_launcher_used(int n) {
    const StgLauncher* l = stgobj_launcher(n);
    return l ? l->used : 0;
}

// Compares with exactly 1, so a parent that no longer exists (-1) does not count as hidden.
bool stgobj_launcher_parent_hidden(int n) {
    const StgLauncher* l = stgobj_launcher(n);
    return l && l->parent_owner >= 0 && stgobj_get_object_state(l->parent_owner) == 1;
}

// Must come before a fresh count. Without it stgobj_count_launchers_reaching leaves out the
// launchers it has marked earlier.
void stgobj_clear_launcher_marks() {
    StgObjWork* w = stgobj_work();
    if (!w) return;
    for (StgLauncher& l : w->launchers) l.used = 0;
}

// Flies a throw from each unmarked launcher and counts those that enter one of the spheres. A
// launcher that does is marked, so several calls with different spheres count it once.
int stgobj_count_launchers_reaching(int count, const Sphere* spheres) {
    StgObjWork* w = stgobj_work();
    if (!w || w->launchers.empty() || count <= 0 || !spheres) return 0;
    // The throw of this cabinet's robot type 3 differs (the movement's flag).
    const RobModel* own = has_local_player() ? get_player_robot(PlayerId(get_local_player_index())) : nullptr;
    const bool flag = own && own->kind == 3;
    // The flight is cut off at three seconds of nominal frames. The loop starts at 5, so it runs
    // five steps fewer than that.
    const int steps = int(3.0f * nominal_fps);
    int reached = 0;
    for (StgLauncher& l : w->launchers) {
        if (l.used) continue;
        Mat4 m;
        mat_identity(m);
        // Turns by the launcher's rotation first and by the elevation after it, so the elevation
        // tilts about the launcher's own side axis.
        mat_rot_yxz(m, l.rot.x, l.rot.y, l.rot.z);
        mat_rot_x(m, l.launch_elevation);
        Vec3 vel;
        mat_transform_dir(m, Vec3{0, 0, -l.launch_speed}, vel);
        // The throw starts 1 above the launcher and is given up once it is 5 below that start,
        // which is 4 below the launcher.
        Vec3 pos{l.pos.x, l.pos.y + 1.0f, l.pos.z};
        const float floor_y = pos.y - 5.0f;
        for (int k = 5; k < steps; ++k) {
            const Vec3 from = pos;
            robmove_throw_step(&pos, &vel, flag);
            colquery_set_masks(0x9FA);
            // Tests the whole stretch of this step, not just its end, so a thin wall can't be
            // jumped. It comes before the spheres, so a blocked step can't count as a hit.
            if (colquery_line_any({from, 0.0f, pos})) break;
            bool inside = false;
            for (int i = 0; i < count && !inside; ++i) {
                const Sphere& s = spheres[i];
                const float dx = pos.x - s.x, dy = pos.y - s.y, dz = pos.z - s.z;
                inside = dx * dx + dy * dy + dz * dz <= s.r * s.r;
            }
            if (inside) {
                ++reached;
                l.used = 1;
                break;
            }
            if (pos.y < floor_y) break;
        }
    }
    return reached;
}

// The object accessors' questions (field/objaccess.h). Points, launcher units and spots
// answer for the stage object they are linked to; a missing link or object fails.
bool stgobj_point_place(int32_t index, Vec3* out) { return stgobj_get_point(index, out, nullptr) == 1; }
bool stgobj_unit_place(int32_t index, Vec3* out) { return stgobj_get_unit(index, out, nullptr, nullptr, nullptr) == 1; }
// A key with the top bit set would turn negative as an int, so it is refused before the cast.
bool stgobj_spot_place(uint32_t key, Vec3* out) {
    return key <= 0x7FFFFFFFu && stgobj_get_spot(int(key), out, nullptr) == 1;
}

namespace {
// For an object the id is the key itself. For the others the answer is the parent of the thing, or
// -1 when the thing or its link does not exist.
int32_t linked_key(StgObjVia via, uint32_t id) {
    switch (via) {
    case StgObjVia::Object: return int32_t(id);
    case StgObjVia::Point: return id <= 0x7FFFFFFFu ? stgobj_line_parent(int(id)) : -1;
    case StgObjVia::Unit: {
        const StgLauncher* l = id <= 0x7FFFFFFFu ? stgobj_launcher(int(id)) : nullptr;
        return l ? l->parent_owner : -1;
    }
    case StgObjVia::Spot: {
        const StgObjWork* w = stgobj_work();
        return w && id < w->spots.size() ? w->spots[id].parent_owner : -1;
    }
    }
    return -1;
}
const StgObject* linked_object(StgObjVia via, uint32_t id, int32_t* key = nullptr) {
    const int32_t k = linked_key(via, id);
    if (key) *key = k;
    // A negative key means "no link" for points, units and spots. A key given directly as an
    // object is looked up whatever its sign, and only -1 is refused by the lookup.
    return via == StgObjVia::Object || k >= 0 ? stgobj_find_object(k) : nullptr;
}
}  // namespace

bool stgobj_position(StgObjVia via, uint32_t id, Vec3* out) {
    const StgObject* o = linked_object(via, id);
    if (!o || !out) return false;
    *out = o->pos;
    return true;
}
bool stgobj_pose(StgObjVia via, uint32_t id, Vec3* pos, Vec3* rot) {
    const StgObject* o = linked_object(via, id);
    if (!o) return false;
    if (pos) *pos = o->pos;
    if (rot) *rot = o->rot;
    return true;
}
// Only moving floors keep a rate of turn (their floor's).
bool stgobj_turn_rate(StgObjVia via, uint32_t id, Vec3* out) {
    int32_t key = -1;
    // linked_object must stand first, since it fills key for the call after it. An object riding
    // on a floor passes too, because the rate comes through floor_of.
    return linked_object(via, id, &key) && out && stgobj_floor_turn_rate(key, out) == 1;
}
// Asks only whether the object exists and is not hidden. A destroyed one still counts, as its life
// is not looked at.
bool stgobj_is_active(StgObjVia via, uint32_t id) {
    const StgObject* o = linked_object(via, id);
    return o && !(o->flags & STGO_HIDDEN);
}
// Gives the key only if an object with that key exists, so the result can be used for further
// queries.
int32_t stgobj_stage_object(StgObjVia via, uint32_t id) {
    int32_t key = -1;
    return linked_object(via, id, &key) ? key : -1;
}
// Only moving floors carry a matrix of their own.
bool stgobj_part_matrix(StgObjVia via, uint32_t id, int, Mat4* out) {
    int32_t key = -1;
    // Unlike the turn rate this does not step up to a parent: the linked object must be a moving
    // floor itself.
    return linked_object(via, id, &key) && out && stgobj_get_object_matrix(key, out) == 1;
}
