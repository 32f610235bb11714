// Static props, spots, the stage's decoration instance and the vehicle-spawn layout
// queries. Ports and marker posts are in stgobj_ports.cpp, the vehicles in
// stgobj_vehicles.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "core/gameflow.h"
#include "model/scnobj.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "objective/ctpt_query.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"
#include "stgobj/stgobj_world.h"
#include "ui2d/layout_file.h"

namespace {

// The index is the type word of a prop record, so the order of the table is the mapping: type 3
// gives 0x602b00. Putting an entry in the middle would change the model of the types after it.
const uint32_t kPropModels[10] = {0x601e00, 0x602600, 0x602700, 0x602b00, 0x602c00,
                                  0x602d00, 0x602800, 0x602900, 0x602a00, 0x602e00};

struct DecorationRow {
    int stage;
    const char* name;
    int layer;
};
// Each stage has at most one row, because the build stops at the first row that matches. Layer 4
// means that the draw layer is left alone.
const DecorationRow kDecorations[] = {{140, "AETHER_WALL_01", 4}, {142, "AETHER_WALL_01", 4}, {143, "AETHER_WALL_01", 4},
                                      {144, "AETHER_WALL_01", 4}, {145, "AETHER_WALL_01", 4}, {176, "AETHER_WALL_01", 4},
                                      {188, "AETHER_WALL_01", 4}, {141, "AETHER_WALL_01", 5}, {166, "AETHER_WALL_01", 5}};

// Hands back the address of the slot, since the colbody calls take the slot and not the body.
// Callers must test both the pointer and what it points to.
ColBody** body_of(OsoHandle h) { return oso_get_collision_slot(h); }

// Copies the team from the spot but reads the flags from its record, so s.team must be up to date
// before the call.
StgTarget spot_data(const StgSpot& s) {
    StgTarget d;
    d.team = s.team;
    d.flags = uint32_t(stg_rec_i32(s.layout, 20));
    return d;
}

}  // namespace

// A type outside 0 to 9 gives 0, which the build reads as "no instance".
uint32_t stgobj_prop_model(int type) { return type >= 0 && type < 10 ? kPropModels[type] : 0; }

// Linked spots look up their parent in the object set, so stgobj_set_build must have filled the
// set first; before that a link resolves to -1.
void stgobj_props_build(StgObjWork& w) {
    const LayoutList props = layout_stage_list(w.stage_id, 32);
    if (props.entry_size >= 36)
        for (uint32_t i = 0; i < props.count; ++i) {
            const uint8_t* r = props.entries + size_t(i) * props.entry_size;
            StgProp p;
            // The record is kept by pointer and read again by the queries below, so the layout
            // data must outlive the prop.
            p.layout = r;
            const int32_t type = stg_rec_i32(r, 24);
            const uint32_t model = stgobj_prop_model(type);
            if (model) {
                const Vec3 pos = stg_rec_vec(r, 0), rot = stg_rec_vec(r, 12);
                p.oso_handle = oso_create(model, &pos, &rot);
                oso_play_motion("default0", p.oso_handle, 0.0f);
                if (ColBody** b = body_of(p.oso_handle))
                    if (*b) colbody_set_owner(b, 0x70000000u);
            }
            // Pushed even without a model, so index n in w.props stays equal to record n of the
            // layout.
            w.props.push_back(p);
        }
    const LayoutList spots = layout_stage_list(w.stage_id, 28);
    if (spots.entry_size >= 28)
        for (uint32_t i = 0; i < spots.count; ++i) {
            const uint8_t* r = spots.entries + size_t(i) * spots.entry_size;
            StgSpot s;
            s.layout = r;
            s.index = int32_t(i);
            s.pos = stg_rec_vec(r, 0);
            // A spot record holds the position at 0, the yaw alone at 12, the control point at 16,
            // the flags at 20 and the link at 24, which is 28 bytes in all.
            s.rot = {0, stg_rec_f32(r, 12), 0};
            const int32_t link = stg_rec_i32(r, 24);
            if (link != 0) {
                s.parent_owner = stgobj_owner_by_link(link);
                Mat4 m;
                // Elements 3, 7 and 11 are the translation of the row-major matrix. Only the
                // position is taken from the parent; s.rot stays the yaw of the record.
                if (stgobj_parent_pose(s.parent_owner, stg_rec_vec(r, 0), s.rot, m)) s.pos = {m.m[3], m.m[7], m.m[11]};
            }
            s.oso_handle = oso_create(0x602200, &s.pos, &s.rot);
            // Bit 0 of the flags squashes the node EF to half its height. A model without that
            // node gives a negative index and is left as it is.
            if (uint32_t(stg_rec_i32(r, 20)) & 1) {
                const int ef = oso_find_node_exact(s.oso_handle, "EF");
                const Vec3 sc{1, 0.5f, 1};
                if (ef >= 0) oso_set_node_transform(ef, s.oso_handle, nullptr, nullptr, &sc);
            }
            oso_play_motion("default0", s.oso_handle, 0.0f);
            // The owner id carries the spot index in its low 23 bits, so a hit can be traced back:
            // spot 5 becomes 0xC2000005. Props all share 0x70000000 and can't be told apart this
            // way.
            if (ColBody** b = body_of(s.oso_handle))
                if (*b) colbody_set_owner(b, 0xC2000000u + (uint32_t(i) & 0x7FFFFFu));
            // The pair (20, index) is the key of this target; the update and the release must use
            // the same pair.
            stgobj_target_set(20, s.index, spot_data(s));
            w.spots.push_back(s);
        }
    // The decoration of the stage, when its row names one.
    for (const DecorationRow& row : kDecorations) {
        if (row.stage != w.stage_id) continue;
        const char* code = oso_stage_file_code(w.stage_id);
        // With a stage code "xyz" the name becomes "osoxyz_aether_wall_01" once lowered; without a
        // code it is "oso_aether_wall_01".
        std::string name = std::string("oso") + (code ? code : "") + "_" + row.name;
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        const OsoObjectId id = oso_object_id_by_name(name.c_str());
        if (!id) break;
        w.decoration = oso_create(id, nullptr, nullptr);
        // Only the rows for stages 141 and 166 get here with another layer, 5.
        if (row.layer != 4 && row.layer >= 0) oso_set_draw_layer(w.decoration, row.layer);
        oso_restart_motion(w.decoration, 0.0f);
        if (ColBody** b = body_of(w.decoration))
            if (*b) {
                colbody_set_owner(b, 0x70000000u);
                // The body starts disabled, and stgobj_decoration_ground switches it on just for
                // its own test.
                colbody_set_flags(b, COL_DISABLED);
            }
        break;
    }
}

void stgobj_props_update(StgObjWork& w) {
    const StageImports& L = stage_imports();
    const bool hide = !game_cutscene_objects_visible();
    // A quiet spot keeps its sound request and still gets its position every frame, but at volume
    // 0, so the sound can come back without a new request.
    const bool quiet = !(w.flags & 4) || L.muted();
    for (StgSpot& s : w.spots) {
        // The pose is worked out afresh from the record's local position. Feeding s.pos back in
        // would apply the parent's transform again on each frame, as s.pos is already in world
        // space.
        if (s.parent_owner >= 0) {
            Mat4 m;
            if (stgobj_parent_pose(s.parent_owner, stg_rec_vec(s.layout, 0), Vec3{0, stg_rec_f32(s.layout, 12), 0}, m)) {
                s.pos = {m.m[3], m.m[7], m.m[11]};
                oso_set_node_pos_rot(0, s.oso_handle, &s.pos, &s.rot);
            }
        }
        // A point number of -1 in the record means the spot belongs to no control point and stays
        // neutral.
        s.team = stg_rec_i32(s.layout, 16) != -1 ? ctpt_get_point_team(stg_rec_i32(s.layout, 16)) : -1;
        const int own = game_own_team();
        // Material set 0 is for the own team, 1 for the other and 2 for neutral: with own team 0,
        // a spot held by team 1 gets set 1.
        oso_set_material_scale(s.oso_handle, s.team == -1 ? 2 : s.team != own ? 1 : 0, 1.0f);
        // Must follow the team assignment above, because spot_data copies s.team.
        stgobj_target_update(20, s.index, spot_data(s));
        if (s.sound) snd_handle_set_position(&s.pos, 80.0f, s.sound, quiet ? 0.0f : 1.0f, 0.0f);
        if (OsoInstance* inst = oso_get_instance(s.oso_handle))
            if (OsoNode* root = oso_get_node(0, inst))
                root->flags = hide ? (root->flags | OSON_HIDDEN) : (root->flags & ~uint32_t(OSON_HIDDEN));
        if (ColBody** b = body_of(s.oso_handle))
            if (*b) {
                // Showing enables any disabled body here, whoever switched it off; spots keep no
                // note like the hid_body of the stage objects.
                if (hide)
                    colbody_set_flags(b, COL_DISABLED);
                else if ((*b)->flags & COL_DISABLED)
                    colbody_clear_flags(COL_DISABLED, b);
            }
    }
}

// Targets are cleared inside the loop, while the spot indices still exist; the vectors are emptied
// only afterwards.
void stgobj_props_free(StgObjWork& w) {
    for (StgProp& p : w.props)
        if (p.oso_handle) oso_destroy(&p.oso_handle);
    for (StgSpot& s : w.spots) {
        if (s.sound) snd_handle_release(&s.sound);
        if (s.oso_handle) oso_destroy(&s.oso_handle);
        stgobj_target_clear(20, s.index);
    }
    w.props.clear();
    w.spots.clear();
    // The instance may be gone while the handle is still set, hence the lookup before the destroy.
    // The handle is zeroed in both cases.
    if (w.decoration && oso_get_instance(w.decoration)) oso_destroy(&w.decoration);
    w.decoration = 0;
}

// The height is written only on a hit, and the body is disabled again whether or not the ground
// was found.
bool stgobj_decoration_ground(const Vec3& p, float* height) {
    StgObjWork* w = stgobj_work();
    ColBody** b = w ? body_of(w->decoration) : nullptr;
    if (!b || !*b) return true;  // no decoration: the ground test passes
    colbody_clear_flags(COL_DISABLED, b);
    float h = 0;
    const bool hit = colquery_body_ground(p, *b, &h) != 0;
    colbody_set_flags(b, COL_DISABLED);
    if (hit && height) *height = h;
    return hit;
}

// Returns the first record of kind 5 or 9 closer than 10 units on the ground plane, not the
// nearest one. Height is ignored, and an offset of (6, 8) gives exactly 100 and fails.
int stgobj_vehicle_spawn_near(const Vec3& pos) {
    const StgObjWork* w = stgobj_work();
    if (!w) return -1;
    const LayoutList l = layout_stage_list(w->stage_id, 4);
    if (l.entry_size < 48) return -1;
    for (uint32_t i = 0; i < l.count; ++i) {
        const uint8_t* r = l.entries + size_t(i) * l.entry_size;
        const int32_t kind = stg_rec_i32(r, 24);
        const float dx = stg_rec_f32(r, 0) - pos.x, dz = stg_rec_f32(r, 8) - pos.z;
        if ((kind == 5 || kind == 9) && dx * dx + dz * dz < 100.0f) return int(i);
    }
    return -1;
}

// Takes the index that stgobj_vehicle_spawn_near returns and gives a pointer into the layout data,
// not a copy.
const uint8_t* stgobj_vehicle_spawn_layout(int n) {
    const StgObjWork* w = stgobj_work();
    if (!w) return nullptr;
    const LayoutList l = layout_stage_list(w->stage_id, 4);
    return n >= 0 && uint32_t(n) < l.count && l.entry_size >= 48 ? l.entries + size_t(n) * l.entry_size : nullptr;
}

int stgobj_prop_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->props.size()) : 0;
}
// The answer for a bad index is 10, one past the last model type, so stgobj_prop_model turns it
// into 0.
int stgobj_prop_model_type(int n) {
    const StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->props.size())) return 10;
    return stg_rec_i32(w->props[size_t(n)].layout, 24);
}
int stgobj_spot_count() {
    const StgObjWork* w = stgobj_work();
    return w ? int(w->spots.size()) : 0;
}
// The position is the live one, which follows a parent, while the rotation is still the yaw from
// the record.
int stgobj_get_spot(int n, Vec3* pos, Vec3* rot) {
    const StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->spots.size()) || !w->spots[size_t(n)].layout) return 0;
    const StgSpot& s = w->spots[size_t(n)];
    if (pos) *pos = s.pos;
    if (rot) *rot = s.rot;
    return 1;
}
uint32_t stgobj_spot_flags(int n) {
    const StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->spots.size()) || !w->spots[size_t(n)].layout) return 0;
    return uint32_t(stg_rec_i32(w->spots[size_t(n)].layout, 20));
}
// Reads the record and not the instance, so it also answers for props whose type has no model.
bool stgobj_prop_place(int n, Vec3* pos, Vec3* rot) {
    const StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->props.size()) || !w->props[size_t(n)].layout) return false;
    const uint8_t* r = w->props[size_t(n)].layout;
    if (pos) *pos = stg_rec_vec(r, 0);
    if (rot) *rot = stg_rec_vec(r, 12);
    return true;
}
// On success the spot owns the request and releases the one it held before, unless it is the same
// one. Passing null just drops the old sound. On false the caller still owns the request.
bool stgobj_spot_set_sound(int n, SoundRequest* sound) {
    StgObjWork* w = stgobj_work();
    if (!w || n < 0 || n >= int(w->spots.size())) return false;
    StgSpot& s = w->spots[size_t(n)];
    if (s.sound && s.sound != sound) snd_handle_release(&s.sound);
    s.sound = sound;
    return true;
}

// q is x, y, z and a radius. The spot's own reach of 10 is added, so radius 2 matches up to 12
// units away on the ground plane, with q's height from 3.5 below to 5 above the spot. The first
// match in index order wins.
int stgobj_spot_near(const float q[4]) {
    const StgObjWork* w = stgobj_work();
    if (!w || !q) return -1;
    for (const StgSpot& s : w->spots) {
        const float dx = s.pos.x - q[0], dz = s.pos.z - q[2];
        const float r = q[3] + 10;
        if (q[1] >= s.pos.y - 3.5f && q[1] <= s.pos.y + 5 && dx * dx + dz * dz <= r * r) return s.index;
    }
    return -1;
}
