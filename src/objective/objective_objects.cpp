// The objectives' answers to the object accessors.
#include "objective/objective_objects.h"

#include "base/objhandle.h"
#include "model/scnobj.h"
#include "objective/aether.h"
#include "objective/ctpt.h"
#include "objective/ctpt_pods.h"
#include "objective/ctpt_query.h"
#include "objective/facility.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"
#include "stgobj/stgobj.h"

namespace {

// The stage object a control point rides on, -1 none.
int32_t point_object_owner(int32_t index) {
    // A failed lookup and a point that rides on nothing both end as -1, so the link search below
    // is not asked about -1.
    int32_t id = -1;
    if (!ctpt_point_object_id(index, id) || id == -1) return -1;
    return stgobj_owner_by_link(id);
}

// Negative indices are turned away here; the upper bound and the live table are left to
// facility_get_record. The accessors below rely on the null result.
const ReconFacility* facility(int32_t index) { return index < 0 ? nullptr : facility_get_record(index); }

}  // namespace

int32_t ctpt_get_point_info(int32_t index) { return ctpt_get_point_team(index); }

bool ctpt_get_point(int32_t index, Vec3* out) { return ctpt_get_point_position(index, *out); }

bool ctpt_team_core_position(int32_t team, Vec3* out) { return ctpt_get_core_position(team, *out); }

// The machine handle is first reduced to its key, since the pod functions search by key and not by
// the composite handle.
bool ctpt_machine_point(uint32_t handle, int selector, Vec3* out) {
    return ctpt_pod_target_point(*out, obj_handle_key(handle), selector);
}

bool ctpt_machine_part_matrix(uint32_t handle, int part, Mat4* out) {
    return ctpt_pod_matrix(*out, obj_handle_key(handle), part);
}

bool ctpt_part_matrix(int32_t index, int part, Mat4* out) { return ctpt_point_node_matrix(index, part, *out); }

bool ctpt_position(int32_t index, Vec3* out) { return ctpt_get_point_position(index, *out); }

// With no such point it returns false and leaves both outputs as they were, unlike
// stage_info_pose, which clears them first.
bool ctpt_pose(int32_t index, Vec3* pos, Vec3* rot) {
    const ControlPointWork* p = ctpt_point(index);
    if (!p) return false;
    *pos = p->pos;
    *rot = {0, 0, 0};
    // Read only when the pose call succeeds; a point that rides on nothing keeps the zero rotation
    // set above.
    Vec3 object_rot;
    // A point riding on a stage object turns with it.
    if (ctpt_point_object_pose(index, *pos, object_rot)) *rot = object_rot;
    return true;
}

// The rate is cleared before the lookup, so a point without a stage object reports false with a
// zero rate.
bool ctpt_turn_rate(int32_t index, Vec3* out) {
    *out = {0, 0, 0};
    const int32_t owner = point_object_owner(index);
    return owner != -1 && stgobj_floor_turn_rate(owner, out) != 0;
}

// A negative state means no answer and counts as inactive, and so does bit 0x80: 0x01 is active,
// 0x81 is not. The sign must be tested as well, so that every negative value fails whatever its
// low bits hold.
bool ctpt_is_active(int32_t index) {
    const int state = ctpt_point_object_state(index);
    return state >= 0 && !(state & 0x80);
}

int32_t ctpt_stage_object(int32_t index) { return point_object_owner(index); }

bool vehicle_point(uint32_t key, int selector, Vec3* out) {
    return vehicle_get_marker_point(vehicle_find(key), selector, *out);
}

bool vehicle_part_matrix(uint32_t key, int part, Mat4* out) {
    return vehicle_get_node_matrix(vehicle_find(key), part, *out);
}

// The unsigned compare comes before the cast, so 0xFFFFFFFF fails as too large instead of becoming
// index -1. Key 3 gives 3 only while facility 3 has a record.
int32_t stage_info_valid_index(uint32_t key) {
    return key < uint32_t(FACILITY_MAX) && facility(int32_t(key)) ? int32_t(key) : -1;
}

// True says the facility exists, not that it rides on something: a fixed one gives true with
// *stgobj at -1.
bool stage_info_stage_object(int32_t index, int32_t* stgobj) {
    const ReconFacility* f = facility(index);
    if (!f) return false;
    *stgobj = f->attach_object == -1 ? -1 : stgobj_owner_by_link(f->attach_object);
    return true;
}

// The owner is read from the stage-information entry, not from the record's shown_owner. Facility
// 2 has objective 22, so entry 22 answers.
int32_t stage_info_team(int32_t index) {
    const ReconFacility* f = facility(index);
    const StageInfoEntry* e = f ? stage_info_entry(f->objective) : nullptr;
    return e ? e->owner : -1;
}

bool stage_info_point(int32_t index, Vec3* out) {
    *out = {0, 0, 0};
    const ReconFacility* f = facility(index);
    if (!f) return false;
    *out = f->pos;
    return true;
}

bool stage_info_part_matrix(int32_t index, int part, Mat4* out) {
    const ReconFacility* f = facility(index);
    // A model handle of 0 means none is loaded, so the node copy is tried only with a nonzero one.
    return f && f->model && oso_copy_node_matrix(out, part, f->model) != 0;
}

bool stage_info_pose(int32_t index, Vec3* pos, Vec3* rot) {
    *pos = {0, 0, 0};
    *rot = {0, 0, 0};
    const ReconFacility* f = facility(index);
    if (!f) return false;
    *pos = f->pos;
    *rot = f->rot;
    return true;
}

bool aether_find(uint32_t key, AetherRecord* out) {
    const PlantRecord* p = plant_find(int32_t(key));
    if (!p) return false;
    // The registry's type is both the record's class (6 boss part, 7 crystal) and the kind
    // its key carries in bits 12..19.
    out->class_word = p->type;
    // A key of 0x3007005 shifts to 0x3007 and masks to kind 7.
    out->kind = int32_t((key >> 12) & 0xFFu);
    out->position = p->pos;
    out->rotation = p->rot;
    out->life = p->vital;
    out->max_life = p->vital_max;
    out->team = p->team;
    return true;
}

bool aether_part_matrix(uint32_t key, int part, Mat4* out) { return aether_crystal_part_matrix(*out, int32_t(key), part); }

bool aether_handle_point(uint32_t handle, Vec3* out) {
    AetherObj* o = nullptr;
    // The position is asked for only after the handle lookup succeeds, so the initial null is not
    // passed on.
    return aether_get_by_handle(int32_t(handle), &o) && aether_get_position(&o, *out);
}
