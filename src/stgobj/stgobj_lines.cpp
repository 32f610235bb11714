// Launchers (pads that throw a robot along a ballistic path) and line objects (two end
// models joined by a drawn line a robot rides along).
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/mtxstack.h"
#include "core/gameflow.h"
#include "render/objdraw.h"
#include "render/objset.h"
#include "model/scnobj.h"
#include "player/player.h"
#include "model/colworld.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"
#include "stgobj/stgobj_world.h"
#include "ui2d/layout_file.h"

namespace {

// Builds a stage's launchers and lines from its layout lists, poses them, draws the stretch
// between a line's two ends and answers lookups by player, point or index. Both kinds live in
// vectors of the shared StgObjWork: build fills them, update re-poses and hides or shows them,
// free destroys the instances and empties them. A record with a nonzero link hangs on a parent
// object, whose owner is looked up during build alone, so that parent has to be known by then.
// Parented objects are posed afresh from unchanged source data in each update, so movement does
// not accumulate. Angles take local -Z as forward.
constexpr float kPi = 3.14159265358979f;


// Pitch is the rise over the horizontal length, positive upwards. Yaw is 0 for a direction along
// -Z: (0,0,-1) gives 0, and (1,0,0) gives -pi/2. A vector that is near zero on all three axes gets
// 0 for both angles.
void pitch_yaw(const Vec3& d, float* pitch, float* yaw) {
    if (std::fabs(d.x) < 0.00001f && std::fabs(d.y) < 0.00001f && std::fabs(d.z) < 0.00001f) {
        *pitch = *yaw = 0;
        return;
    }
    *pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    *yaw = std::atan2(-d.x, -d.z);
}

bool hidden_all() {
    return !game_cutscene_objects_visible();
}

// ---- launchers ----

void launcher_matrix(const StgLauncher& l, Mat4& m) {
    // The order translate, z, x, y has to match stgobj_parent_pose, and launcher_pose_from_parent
    // relies on it when it reads angles back out of a matrix.
    mat_identity(m);
    mat_translate(m, l.pos.x, l.pos.y, l.pos.z);
    mat_rot_z(m, l.rot.z);
    mat_rot_x(m, l.rot.x);
    mat_rot_y(m, l.rot.y);
}

// Derives the launch point, elevation, speed and aim point from the current pos and rot, so it has
// to run again after each change of pose.
void launch_data(StgLauncher& l) {
    Mat4 m;
    launcher_matrix(l, m);
    // Dropping the translation leaves a pure rotation, so the two directions below turn with the
    // pad without picking up its position.
    m.m[3] = m.m[7] = m.m[11] = 0;
    Vec3 off, facing;
    mat_transform_dir(m, Vec3{0, 0, 2}, off);
    mat_transform_dir(m, Vec3{0, 0, -1}, facing);
    l.launch_pos = vec3_add(l.pos, off);
    float pitch, yaw;
    pitch_yaw(facing, &pitch, &yaw);
    const uint32_t flags = uint32_t(stg_rec_i32(l.layout, 24));
    const bool distance_mode = flags & 2;
    // In distance mode the pad's own pitch is left out here and added inside the sine below;
    // otherwise it is already part of the elevation.
    l.launch_elevation = stg_rec_f32(l.layout, 36) * kPi / 180.0f + (distance_mode ? 0.0f : pitch);
    Vec3 h{facing.x, 0, facing.z};
    vec_normalize(h);
    // The aim point lies 170 units ahead on the level: the facing is flattened first, so a tilted
    // pad does not raise or lower it.
    l.aim_pos = vec3_add(l.launch_pos, vec3_scale(h, 170.0f));
    l.aim_frames = 120;
    if (!distance_mode) {
        l.launch_speed = stg_rec_f32(l.layout, 32);
    } else {
        // Speed comes from the distance at offset 28. With distance 100, a level pad and 45
        // degrees, sqrt(2.724) / 0.7071 gives about 2.33. A sine near zero would blow the division
        // up, so the speed becomes 0 there.
        const float s = std::sin(pitch + l.launch_elevation);
        l.launch_speed = std::fabs(s) >= 0.00001f ? std::sqrt(stg_rec_f32(l.layout, 28) * 0.027240695f) / s : 0.0f;
    }
}

// Reads the record's position and rotation as local to the parent. Without a parent, or when the
// parent has no matrix, the present pose stays.
void launcher_pose_from_parent(StgLauncher& l) {
    if (l.parent_owner < 0) return;
    Mat4 m;
    if (!stgobj_parent_pose(l.parent_owner, stg_rec_vec(l.layout, 0), stg_rec_vec(l.layout, 12), m)) return;
    l.pos = {m.m[3], m.m[7], m.m[11]};
    // The matrix's third row holds x and y angles untouched by z, so both can be read from it and
    // any roll is dropped. The clamp keeps asin from returning NaN when rounding pushes the
    // element just past 1.
    l.rot = {std::asin(std::fmax(-1.0f, std::fmin(1.0f, m.m[9]))), std::atan2(-m.m[8], m.m[10]), 0.0f};
}

void place_launcher(StgLauncher& l) {
    Mat4 m;
    launcher_matrix(l, m);
    if (OsoInstance* inst = oso_get_instance(l.oso_handle)) {
        (void)inst;
        oso_set_node_pos_rot(0, l.oso_handle, &l.pos, &l.rot);
    }
    ColBody** slot = oso_get_collision_slot(l.oso_handle);
    // The collision body is given the pose by its own call, next to the drawn node, so that the
    // two stay together.
    if (slot && *slot) colbody_set_transform(&l.pos, slot, &l.rot, nullptr);
}

// ---- line objects ----

struct LineType {
    // In each pair, index 0 belongs to the line's first end and index 1 to its second.
    uint32_t model[2];
    float yaw_offset[2];
    // Offsets from the end's position in a frame turned by the line's yaw alone; yaw_offset turns
    // the model, not this point.
    Vec3 attach[2];
};
// Indexed by StgLine::type, which build keeps within 0 to 2. The third row joins the first end of
// row 1 to the second end of row 0.
const LineType kLineTypes[3] = {
    {{0x600700, 0x600500}, {0, 0}, {{0, 0.9f, -0.7f}, {0, 5.14834f, 4.5f}}},
    {{0x600600, 0x600400}, {kPi, 0}, {{0, 6.93834f, 1.04f}, {0, 6.94834f, -1.03f}}},
    {{0x600600, 0x600500}, {kPi, 0}, {{0, 6.93834f, 1.04f}, {0, 5.14834f, 4.5f}}},
};

// Measures between the attach points, not the end positions, since their heights differ by type.
// Call it again whenever the attach points move.
void line_angles(StgLine& l) {
    pitch_yaw(vec3_sub(l.end[1].attach, l.end[0].attach), &l.pitch, &l.yaw);
}

void place_line_ends(StgLine& l, bool hide) {
    const LineType& t = kLineTypes[l.type];
    for (int e = 0; e < 2; ++e) {
        // The ends turn about the vertical only, so they stay upright however steep the line is.
        const Vec3 rot{0, l.yaw + t.yaw_offset[e], 0};
        oso_set_node_pos_rot(0, l.end[e].oso, &l.end[e].pos, &rot);
        if (OsoInstance* inst = oso_get_instance(l.end[e].oso))
            if (OsoNode* root = oso_get_node(0, inst))
                root->flags = hide ? (root->flags | OSON_HIDDEN) : (root->flags & ~uint32_t(OSON_HIDDEN));
        ColBody** slot = oso_get_collision_slot(l.end[e].oso);
        if (slot && *slot) colbody_set_transform(&l.end[e].pos, slot, &rot, nullptr);
    }
}

}  // namespace

// Applies a local position and rotation on top of the parent's matrix. Use m only when this
// returns true.
bool stgobj_parent_pose(int32_t parent_owner, const Vec3& lp, const Vec3& lr, Mat4& m) {
    if (parent_owner < 0 || !stgobj_get_object_matrix(parent_owner, &m)) return false;
    mat_translate(m, lp.x, lp.y, lp.z);
    mat_rot_z(m, lr.z);
    mat_rot_x(m, lr.x);
    mat_rot_y(m, lr.y);
    return true;
}

void stgobj_launchers_build(StgObjWork& w) {
    const LayoutList list = layout_stage_list(w.stage_id, 8);
    // The furthest field read is the 4-byte link at offset 40, hence at least 44 bytes per entry.
    if (list.count == 0 || list.entry_size < 44) return;
    w.launchers.resize(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        StgLauncher& l = w.launchers[i];
        // Points into the layout list instead of copying the record; later updates read it again,
        // so the list has to outlive the launchers.
        l.layout = list.entries + size_t(i) * list.entry_size;
        l.index = int32_t(i);
        l.pos = stg_rec_vec(l.layout, 0);
        l.rot = stg_rec_vec(l.layout, 12);
        const int32_t link = stg_rec_i32(l.layout, 40);
        if (link != 0) {
            l.parent_owner = stgobj_owner_by_link(link);
            launcher_pose_from_parent(l);
        }
        const uint32_t flags = uint32_t(stg_rec_i32(l.layout, 24));
        const bool distance_mode = flags & 2;
        OsoDesc d;
        d.id = distance_mode ? 0x602000 : 0x600800;
        d.pos = l.pos;
        d.rot = l.rot;
        l.oso_handle = oso_create_desc(d);
        // The limit sits just under 60 so that a stored 60 passes despite float rounding.
        if (distance_mode && stg_rec_f32(l.layout, 28) >= 59.99999f) l.long_range = 1;
        oso_play_motion("default0", l.oso_handle, 0.0f);
        ColBody** slot = oso_get_collision_slot(l.oso_handle);
        if (slot) {
            if (distance_mode) {
                colbody_add_rect(slot, -1.25f, 0, -1.25f, 2.5f, 1.0f, 2.5f, 2);
            } else {
                // Flag bit 0 leaves out this extra body; the rectangle below is added in either
                // case.
                if (!(flags & 1)) colbody_create(slot, 0, 0.625f, -6.5f, 1.5f, 0x110);
                colbody_add_rect(slot, -3.5f, 0, 3.0f, 7.0f, 0.75f, 4.0f, 2);
            }
            // The top digit marks a launcher and the low 28 bits hold its index: launcher 3 is
            // tagged 0x60000003.
            if (*slot) colbody_set_owner(slot, 0x60000000u + (uint32_t(i) & 0x0FFFFFFFu));
        }
        // Placed only now because the bodies created above need the pose as well.
        place_launcher(l);
        launch_data(l);
        StgTarget td;
        td.flags = flags;
        stgobj_target_set(3, l.index, td);
    }
}

void stgobj_launchers_update(StgObjWork& w) {
    const bool hide = hidden_all();
    for (StgLauncher& l : w.launchers) {
        if (l.oso_handle && !oso_is_motion_playing(l.oso_handle)) oso_play_motion("default0", l.oso_handle, 0.0f);
        // Launchers without a parent keep the pose and launch values from build.
        if (l.parent_owner >= 0) {
            launcher_pose_from_parent(l);
            place_launcher(l);
            launch_data(l);
        }
        if (OsoInstance* inst = oso_get_instance(l.oso_handle))
            if (OsoNode* root = oso_get_node(0, inst))
                root->flags = hide ? (root->flags | OSON_HIDDEN) : (root->flags & ~uint32_t(OSON_HIDDEN));
        ColBody** slot = oso_get_collision_slot(l.oso_handle);
        if (slot && *slot) {
            if (hide)
                colbody_set_flags(slot, COL_DISABLED);
            else if ((*slot)->flags & COL_DISABLED)
                colbody_clear_flags(COL_DISABLED, slot);
        }
    }
}

void stgobj_launchers_free(StgObjWork& w) {
    for (StgLauncher& l : w.launchers) {
        if (l.oso_handle) oso_destroy(&l.oso_handle);
        stgobj_target_clear(3, l.index);
    }
    w.launchers.clear();
}

void stgobj_lines_build(StgObjWork& w) {
    const LayoutList list = layout_stage_list(w.stage_id, 0);
    // Two 24-byte ends, flags at 48 and the link at 52 make 56 bytes the least an entry can have.
    if (list.count == 0 || list.entry_size < 56) return;
    w.lines.resize(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint8_t* r = list.entries + size_t(i) * list.entry_size;
        StgLine& l = w.lines[i];
        l.index = int32_t(i);
        for (int e = 0; e < 2; ++e) {
            l.end[e].pos = stg_rec_vec(r, 24 * uint32_t(e));
            l.end[e].rot = stg_rec_vec(r, 24 * uint32_t(e) + 12);
        }
        float pitch, yaw;
        pitch_yaw(vec3_sub(l.end[1].pos, l.end[0].pos), &pitch, &yaw);
        const uint32_t flags = uint32_t(stg_rec_i32(r, 48));
        // The lowest set bit among these wins: flags 6 gives type 0. With none set, steepness
        // decides: 12 up over 10 across is 0.876 rad, above 45 degrees, so type 0.
        if (flags & 2)
            l.type = 0;
        else if (flags & 4)
            l.type = 1;
        else if (flags & 8)
            l.type = 2;
        else
            l.type = pitch > 0.7853981633974483f ? 0 : 1;
        const LineType& t = kLineTypes[l.type];
        for (int e = 0; e < 2; ++e) {
            Mat4 m;
            mat_identity(m);
            mat_translate(m, l.end[e].pos.x, l.end[e].pos.y, l.end[e].pos.z);
            mat_rot_y(m, yaw);
            mat_transform_point(m, t.attach[e], l.end[e].attach);
        }
        // Has to follow the attach points; the yaw used to place them came from the end positions.
        line_angles(l);
        Vec3 n = vec3_sub(l.end[1].attach, l.end[0].attach);
        vec_normalize(n);
        const float c = std::cos(l.pitch);
        // Turns a horizontal distance into one along the slope. At 60 degrees the factor is 2, so
        // 5.5 becomes 11 along the line, still 5.5 across. A near-vertical line would divide by
        // zero and uses 1.
        const float h = std::fabs(c) < 0.00001f ? 1.0f : 1.0f / c;
        switch (l.type) {
        case 0:
            l.join_pos = vec3_add(l.end[0].attach, vec3_scale(n, 5.5f * h));
            l.leave_pos = l.end[1].attach;
            break;
        case 1:
            l.join_pos = vec3_add(l.end[0].attach, vec3_scale(n, 2.1f * h));
            l.leave_pos = vec3_sub(l.end[1].attach, vec3_scale(n, 1.1f * h));
            break;
        default:
            l.join_pos = vec3_add(l.end[0].attach, vec3_scale(n, 2.1f * h));
            l.leave_pos = l.end[1].attach;
            break;
        }
        for (int e = 0; e < 2; ++e) {
            OsoDesc d;
            d.id = t.model[e];
            d.pos = l.end[e].pos;
            d.rot = {0, l.yaw + t.yaw_offset[e], 0};
            l.end[e].oso = oso_create_desc(d);
            if (ColBody** slot = oso_get_collision_slot(l.end[e].oso))
                if (*slot) colbody_set_owner(slot, 0x50000000u + (uint32_t(i) & 0x0FFFFFFFu));
        }
        const int32_t link = stg_rec_i32(r, 52);
        if (link != 0) l.parent_owner = stgobj_owner_by_link(link);
        stgobj_target_set(2, l.index, StgTarget{});
        // These copies are the base from which each update starts; for a parented line they are
        // taken as local to the parent.
        l.saved[0] = l.end[0];
        l.saved[1] = l.end[1];
        l.saved_pitch = l.pitch;
        l.saved_yaw = l.yaw;
        place_line_ends(l, false);
    }
}

void stgobj_lines_update(StgObjWork& w) {
    const bool hide = hidden_all();
    for (StgLine& l : w.lines) {
        for (int e = 0; e < 2; ++e) {
            const OsoHandle h = l.end[e].oso;
            l.end[e] = l.saved[e];
            // The saved copy overwrites the whole end, so the live instance handle is put back
            // afterwards.
            l.end[e].oso = h;
        }
        l.pitch = l.saved_pitch;
        l.yaw = l.saved_yaw;
        Mat4 m;
        // Without a parent matrix the line simply stays at its saved pose.
        if (l.parent_owner >= 0 && stgobj_get_object_matrix(l.parent_owner, &m)) {
            float parent_yaw = std::atan2(-m.m[8], m.m[10]);
            for (int e = 0; e < 2; ++e) {
                mat_transform_point_to(m, l.end[e].pos, l.end[e].pos);
                mat_transform_point_to(m, l.end[e].attach, l.end[e].attach);
                l.end[e].rot.y += parent_yaw;
            }
            line_angles(l);
        }
        place_line_ends(l, hide);
    }
}

void stgobj_lines_draw(StgObjWork& w) {
    if (hidden_all()) return;
    constexpr int32_t kLineModel = 0x130003;
    for (const StgLine& l : w.lines) {
        const Vec3 d = vec3_sub(l.end[1].attach, l.end[0].attach);
        const float len = std::sqrt(vec3_dot(d, d));
        // A failed push leaves nothing to pop, so drawing stops here.
        if (!mtx_push()) return;
        // Drawn from the second end: forward is -Z, so local +Z runs back towards the first. The
        // model is turned to lie along Z, then stretched by a fifth of the length, so a length of
        // 20 scales by 4.
        mtx_translate_vec(l.end[1].attach);
        mtx_rotate_y(l.yaw);
        mtx_rotate_x(l.pitch);
        mtx_scale_xyz(1, 1, len * 0.2f);
        mtx_rotate_x(kPi / 2);
        Mat4 m;
        mtx_get_current(&m);
        if (objset_get_object(kLineModel)) {
            objdraw_set_matrix(m.m);
            put_obj_immediate(kLineModel);
        } else {
            const char* name = objset_get_object_name(kLineModel);
            dbg_print("put_obj_immediate: invalid object(0x%08x:%s).\n", unsigned(kLineModel), name ? name : "");
        }
        // One pop for the one push (the matrix stack stays balanced frame after frame).
        mtx_pop();
    }
}

void stgobj_lines_free(StgObjWork& w) {
    for (StgLine& l : w.lines) {
        for (StgLineEnd& e : l.end)
            if (e.oso) oso_destroy(&e.oso);
        stgobj_target_clear(2, l.index);
    }
    w.lines.clear();
}

// Returns the first launcher whose body holds the player's position (a sphere of radius 0), or -1.
int stgobj_launcher_touch(int player) {
    StgObjWork* w = stgobj_work();
    Vec3 p;
    if (!w || !get_player_position(PlayerId(player), p)) return -1;
    for (const StgLauncher& l : w->launchers) {
        ColBody** slot = oso_get_collision_slot(l.oso_handle);
        if (!l.layout || !slot || !*slot) continue;
        const Vec3 d = vec3_sub(l.pos, p);
        // Cheap rejection before the body query: 100 is a distance of 10 squared.
        if (vec3_dot(d, d) > 100.0f) continue;
        ColWorld* cw = colworld();
        if (!cw) continue;
        colquery_set_flags(2, cw, 0);
        if (colquery_body_sphere_touch(slot, p, 0.0f)) return l.index;
    }
    return -1;
}

int stgobj_line_near_point(const Vec3& p) {
    StgObjWork* w = stgobj_work();
    if (!w) return -1;
    for (const StgLine& l : w->lines) {
        const float dx = l.saved[0].pos.x - p.x, dz = l.saved[0].pos.z - p.z, dy = l.saved[0].pos.y - p.y;
        // Tests the first end only, within 4 units across and 3 in height. Offsets of 3 and 2 give
        // 13 and pass; 3 and 3 give 18 and fail.
        if (dx * dx + dz * dz <= 16.0f && std::fabs(dy) <= 3.0f) return l.index;
    }
    return -1;
}

int stgobj_line_near(int player) {
    Vec3 p;
    if (!get_player_position(PlayerId(player), p)) return -1;
    return stgobj_line_near_point(p);
}

int stgobj_point_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->lines.size()) : 0;
}
int stgobj_unit_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->launchers.size()) : 0;
}
// The pointer leads into the vector, so it is no longer valid once the lines are freed or rebuilt.
const StgLine* stgobj_line(int n) {
    const StgObjWork* w = stgobj_work();
    return w && n >= 0 && n < int(w->lines.size()) ? &w->lines[size_t(n)] : nullptr;
}
const StgLauncher* stgobj_launcher(int n) {
    const StgObjWork* w = stgobj_work();
    return w && n >= 0 && n < int(w->launchers.size()) ? &w->launchers[size_t(n)] : nullptr;
}
