// Object accessors: each reads the handle's kind (and a composite's sub-kind) and asks
// the module that owns it. A key of -1 or a missing object fails.
#include <cmath>

#include "field/objaccess.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_hits.h"
#include "enemy/ene_queries.h"
#include "enemy/ene_record.h"
#include "field/field_services_adapters.h"
#include "field/machine.h"
#include "objective/objective_objects.h"
#include "player/player.h"
#include "stgobj/stgobj.h"

namespace {

// Every table below has this many rows. obj_handle_aim_point rejects a selector outside 0 to 5
// before any of them is indexed, and the helpers rely on that check.
constexpr int AIM_SELECTORS = 6;
// Y offsets added to the owner's point, by selector.
constexpr float AIM_Y_PLAYER[AIM_SELECTORS] = {0, 0, 0.5f, 0.5f, 1.1f, 0};
constexpr float AIM_Y_CTPT[AIM_SELECTORS] = {0, 6, 6, 6, 6, 6};
constexpr float AIM_Y_STGOBJ[AIM_SELECTORS] = {0, 2, 5, 5, 5, 2};
constexpr float AIM_Y_STAGE_INFO[AIM_SELECTORS] = {0, 5.3f, 7.2f, 7.2f, 7.2f, 5.3f};
// Field objects: upward offset by selector and kind column (kind 0, 1, 2..6, 7); the
// last row is added for destroyed objects.
constexpr float AIM_Y_FIELD[AIM_SELECTORS][4] = {
    {1.5f, 1.5f, 0, 1.5f},   {5.3f, 2.3f, 0, 2.3f}, {15.0f, 5.0f, 0, 5.0f},
    {12.9f, 4.2f, 0, 5.5f},  {13.2f, 4.5f, 0, 4.5f}, {9.5f, 3.5f, 0, 3.5f},
};
// Added to the standing offset when the object has no life left. Selector 3 on a kind 0 object
// gives 12.9 - 1.2 = 11.7; selectors 0, 1, 2 and 5 stay the same.
constexpr float AIM_Y_FIELD_DOWN[AIM_SELECTORS][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-1.2f, -0.7f, 0, -0.7f}, {-1.2f, -0.7f, 0, -0.7f}, {0, 0, 0, 0},
};
// Enemy category from a handle's bits 0..2; -1: none.
constexpr int ENEMY_CATEGORY[8] = {0, 1, 2, 3, 0, 4, -1, -1};
constexpr int ENEMY_CATEGORY_MAIN_BOSS = 2;
constexpr int AETHER_KIND_BOSS_PART = 6;
// This is compared with the record's class_word, while the constant above is compared with its
// kind. The two fields are separate even though both values are 6, so the constants are not
// interchangeable.
constexpr int AETHER_CLASS_BOSS_PART = 6;
constexpr int AETHER_CLASS_FIELD_OBJECT = 7;

// A handle taken apart once, so that each accessor can switch on kind and sub. Some owners are
// asked by key, some by index and some by the whole handle; which one is passed depends on what
// that owner's function takes.
struct Ref {
    uint32_t kind;
    uint32_t sub;    // composite sub-kind, 0xFFFFFFFF for other kinds
    uint32_t key;
    int32_t index;
};

// False when the handle has no key (kinds 10, 13..15, unknown composites).
bool resolve(const ObjHandle& h, Ref& r) {
    r.kind = obj_handle_kind(h);
    r.sub = uint32_t(obj_handle_subkind(h));
    r.key = obj_handle_key(h);
    r.index = obj_handle_index(h);
    // The fields are filled in either case, but the accessors stop on false, so no owner is asked
    // about a handle without a key.
    return r.key != OBJ_HANDLE_NONE;
}

void add_y(Vec3* v, float dy) { v->y += dy; }

// Kinds outside 0 to 7 are clamped to the nearest end before the column is chosen: -3 gives column
// 0, 4 gives column 2 and 9 gives column 3. The result is therefore always a legal column of the
// field tables.
int field_column(int kind) {
    if (kind < 0) kind = 0;
    if (kind > 7) kind = 7;
    return kind == 0 ? 0 : kind == 1 ? 1 : kind == 7 ? 3 : 2;
}

// A field object's aim point is its position plus an offset picked by selector and kind. Boss
// parts are recorded here too but are handed to the boss module with the full handle, since their
// point does not come from this record.
bool field_object_aim(const ObjHandle& h, uint32_t key, int sel, Vec3* out, bool have_out) {
    AetherRecord rec;
    if (!aether_find(key, &rec)) return false;
    if (rec.kind == AETHER_KIND_BOSS_PART) {
        return ene_boss_of_object_point(h, sel, out);
    }
    // Without an output the answer only says that the record exists, and the offset work is
    // skipped.
    if (!have_out) return true;
    const int col = field_column(rec.kind);
    float up = AIM_Y_FIELD[sel][col];
    // The test is written as a negation so that a NaN ratio, as from 0 / 0, also counts as
    // destroyed. A plain "<= 0" would let it pass as standing.
    if (!(rec.life / rec.max_life > 0.0f)) up += AIM_Y_FIELD_DOWN[sel][col];
    // Selectors 0 to 4 raise the point straight up in world space. Selector 5 goes on to turn the
    // offset with the object: for a kind 0 object lying on its side, the 9.5 units point sideways,
    // not up.
    if (sel < 5) {
        *out = {rec.position.x, rec.position.y + up, rec.position.z};
        return true;
    }
    Mat4 m;
    mat_identity(m);
    mat_rot_zyx(m, rec.rotation.x, rec.rotation.y, rec.rotation.z);
    // Elements 3, 7 and 11 hold the translation. They are set after the rotation so that the
    // offset is turned about the object's own origin and then moved to its place.
    m.m[3] = rec.position.x;
    m.m[7] = rec.position.y;
    m.m[11] = rec.position.z;
    mat_transform_point_to(m, Vec3{0.0f, up, 0.0f}, *out);
    return true;
}

// The category of an enemy id's kind (its bits 0..2), -1 for no enemy.
int enemy_category_of_id(int32_t id) { return id == -1 ? -1 : ENEMY_CATEGORY[id & 7]; }

// The category comes from the low three bits of the index. Categories 2 and 3 have a single point
// that ignores the selector, and they fail when the caller gave no output. The other two pass the
// selector on and do not look at have_out. Category 0 and no category fail.
bool enemy_aim(const ObjHandle& h, int32_t index, int sel, Vec3* out, bool have_out) {
    switch (enemy_category_of_id(index)) {
    case 1: return ene_zako_point(h, sel, out);
    case 2: return have_out && ene_main_boss_point(out);
    case 3: return have_out && ene_boss_object_point(out);
    case 4: return ene_object_point(h, sel, out);
    default: return false;
    }
}

// The stage object of a stage-information entry, -1 when there is none.
int32_t stage_info_object(uint32_t key) {
    // Two lookups in a row: the key gives the valid index, and that gives the stage object. Either
    // one failing ends in -1, which callers must test before casting the result to unsigned.
    const int32_t vi = stage_info_valid_index(key);
    int32_t so = -1;
    if (vi == -1 || !stage_info_stage_object(vi, &so)) return -1;
    return so;
}

// Reads only bits 0 to 2 of the handle, so it says nothing about whether the enemy still exists.
int enemy_category_of_handle(const ObjHandle& h) { return ENEMY_CATEGORY[h & 7]; }

}  // namespace


// The result is -1 when the handle has no key, its kind has no team here, or a machine, field
// object or marker lookup fails.
int32_t obj_handle_team(const ObjHandle& h) {
    Ref r;
    if (!resolve(h, r)) return -1;
    int32_t team = -1;
    switch (r.kind) {
    case 0: return get_player_team(int32_t(h));
    case 1: return field_obj_machine_team(h, &team) ? team : -1;
    // An item's team is that of the player whose number sits in bits 22 to 27 of its handle. With
    // 5 in those bits, player 5's team is returned.
    case 2: return get_player_team(int32_t((h >> 22) & 0x3F));
    case 3: {
        AetherRecord rec;
        return aether_find(h, &rec) ? rec.team : -1;
    }
    case 4: return ctpt_get_point_info(r.index);
    case 11: return ene_stage_has_enemies(-1);
    case 12:
        if (r.sub == OBJ_SUB_MARKER)
            return field_obj_marker_team(h, &team) ? team : -1;
        if (r.sub == OBJ_SUB_STAGE_INFO)
            return stage_info_team(stage_info_valid_index(uint32_t(r.index)));
        return -1;
    default: return -1;
    }
}

// Compares the object's team with the one opposing the player. Control points, stage enemies and
// the other kinds without a case answer false whatever their team, so false does not mean
// friendly.
bool obj_handle_is_enemy_of(const ObjHandle& h, int32_t player_id) {
    if (player_id == -1) return false;
    Ref r;
    if (!resolve(h, r)) return false;
    int32_t player_team = 0;
    if (!player_record_team(player_id, &player_team)) return false;
    // Team 0 opposes 1, and any other team opposes 0. An object left at team -1 matches neither,
    // so neutral and unknown objects are not enemies.
    const int32_t wanted = player_team == 0 ? 1 : 0;
    int32_t team = -1;
    switch (r.kind) {
    case 0: team = get_player_team(int32_t(r.key)); break;
    case 1:
        // A machine without a record counts as an enemy, unlike a field object or marker, whose
        // failed lookup leaves the team at -1 and gives false.
        if (!field_obj_machine_team(r.key, &team)) return true;  // no status record
        break;
    case 3: {
        AetherRecord rec;
        if (aether_find(r.key, &rec)) team = rec.team;
        break;
    }
    case 12:
        if (r.sub == OBJ_SUB_MARKER) {
            if (!field_obj_marker_team(r.key, &team)) team = -1;
        } else if (r.sub == OBJ_SUB_STAGE_INFO) {
            team = stage_info_team(stage_info_valid_index(r.key));
        } else {
            return false;
        }
        break;
    default: return false;
    }
    return team == wanted;
}

// Finds where to aim at an object: the owner supplies a base point and, for many kinds, the
// selector adds a height from the tables above. The output may be null when the caller only wants
// to know whether a point exists.
bool obj_handle_aim_point(const ObjHandle& h, int sel, Vec3* out) {
    if (sel < 0 || sel >= AIM_SELECTORS) return false;
    Ref r;
    if (!resolve(h, r)) return false;
    const bool have_out = out != nullptr;
    Vec3 scratch = {};
    // Owners get a real address even when the caller passed null. Because dst is never null,
    // helpers that must behave differently without an output are given have_out as well.
    Vec3* dst = have_out ? out : &scratch;
    switch (r.kind) {
    case 0: {
        Mat4 m;
        // Selectors 2 to 4 start from bone 0 and the others from bone 2, so the player offsets are
        // relative to different bones and cannot be compared across selectors.
        const bool ok = (sel >= 2 && sel <= 4) ? get_player_bone0_matrix(r.index, m) : get_player_bone2_matrix(r.index, m);
        if (!ok) return false;
        *dst = {m.m[3], m.m[7] + AIM_Y_PLAYER[sel], m.m[11]};
        return true;
    }
    case 1:
        // Machines of class 0 belong to the control point module and the rest to the vehicles.
        // obj_handle_part_matrix makes the same split, and the two must agree.
        if (machine_type_class(r.key) == 0) return ctpt_machine_point(r.key, sel, dst);
        return vehicle_point(r.key, sel, dst);
    case 2: return field_obj_item_position(r.key, dst);
    case 3: return field_object_aim(h, r.key, sel, dst, have_out);
    case 4:
        if (!ctpt_get_point(int32_t(r.key), dst)) return false;
        // Runs only after the point was written. Selector 1 on a control point at height 10 gives
        // 16, and selector 0 keeps 10.
        add_y(dst, AIM_Y_CTPT[sel]);
        return true;
    case 5:
        if (!stgobj_point_place(int32_t(r.key), dst)) return false;
        add_y(dst, AIM_Y_STGOBJ[sel]);
        return true;
    case 6:
        if (!stgobj_unit_place(int32_t(r.key), dst)) return false;
        add_y(dst, AIM_Y_STGOBJ[sel]);
        return true;
    case 8:
        // The key is first turned into the team holding that entry, and the point is that team's
        // core. The selector plays no part.
        return ctpt_team_core_position(ctpt_get_point_info(int32_t(r.key)), dst);
    case 11: return enemy_aim(h, r.index, sel, dst, have_out);
    case 12:
        switch (r.sub) {
        case OBJ_SUB_MARKER: return field_obj_marker_point(r.key, sel, dst);
        case OBJ_SUB_FIELD_LIST3:
        case OBJ_SUB_FIELD_LIST2: return aether_handle_point(h, dst);
        case OBJ_SUB_STAGE_INFO: {
            const int32_t vi = stage_info_valid_index(r.key);
            // The index is tested first so that stage_info_point is not asked about an entry that
            // does not exist.
            if (vi == -1 || !stage_info_point(vi, dst)) return false;
            add_y(dst, AIM_Y_STAGE_INFO[sel]);
            return true;
        }
        case OBJ_SUB_STGOBJ_SPOT:
            if (!stgobj_spot_place(r.key, dst)) return false;
            add_y(dst, AIM_Y_STGOBJ[sel]);
            return true;
        default: return false;
        }
    default: return false;
    }
}

// Fetches the matrix of one part of an object. Items are the exception: their owner takes no part
// number, so each part asked for gives the same answer.
bool obj_handle_part_matrix(const ObjHandle& h, int part, Mat4* out) {
    Ref r;
    if (!resolve(h, r)) return false;
    Mat4 scratch;
    Mat4* dst = out ? out : &scratch;
    switch (r.kind) {
    case 0: return player_part_matrix(r.index, part, dst);
    case 1:
        if (machine_type_class(r.key) == 0) return ctpt_machine_part_matrix(h, part, dst);
        return vehicle_part_matrix(r.key, part, dst);
    case 2: return field_obj_item_part_matrix(h, dst);
    case 3: {
        AetherRecord rec;
        // The class of the record picks the owner. A missing record gives -1, which matches
        // neither class below, so it goes to the stage object module like any other class.
        const int32_t cls = aether_find(h, &rec) ? rec.class_word : -1;
        if (cls == AETHER_CLASS_BOSS_PART) return ene_boss_part_matrix(h, part, dst);
        if (cls == AETHER_CLASS_FIELD_OBJECT) return aether_part_matrix(h, part, dst);
        return stgobj_part_matrix(StgObjVia::Object, h, part, dst);
    }
    case 4:
    case 8: return ctpt_part_matrix(r.index, part, dst);
    case 5: return stgobj_part_matrix(StgObjVia::Point, uint32_t(r.index), part, dst);
    case 6: return stgobj_part_matrix(StgObjVia::Unit, uint32_t(r.index), part, dst);
    case 11: return ene_part_matrix(h, part, dst);
    case 12:
        switch (r.sub) {
        case OBJ_SUB_MARKER: return field_obj_marker_part_matrix(h, part, dst);
        case OBJ_SUB_STAGE_INFO: {
            const int32_t vi = stage_info_valid_index(r.key);
            return vi != -1 && stage_info_part_matrix(vi, part, dst);
        }
        case OBJ_SUB_STGOBJ_SPOT:
            return stgobj_part_matrix(StgObjVia::Spot, r.key, part, dst);
        default: return false;
        }
    default: return false;
    }
}

// The plain position, with no aiming offset. Players, kind 8 and markers have no case here and
// fail, although obj_handle_aim_point answers for them; callers that need those must ask there.
bool obj_handle_position(const ObjHandle& h, Vec3* out) {
    Ref r;
    if (!resolve(h, r)) return false;
    Vec3 scratch;
    Vec3* dst = out ? out : &scratch;
    switch (r.kind) {
    case 1: return field_obj_machine_position(h, dst);
    case 2: return field_obj_item_position(h, dst);
    case 3: return stgobj_position(StgObjVia::Object, h, dst);
    case 4: return ctpt_position(r.index, dst);
    case 5: return stgobj_position(StgObjVia::Point, uint32_t(r.index), dst);
    case 6: return stgobj_position(StgObjVia::Unit, uint32_t(r.index), dst);
    case 11: return ene_position(h, dst);
    case 12:
        if (r.sub == OBJ_SUB_STAGE_INFO) {
            *dst = {0.0f, 0.0f, 0.0f};
            // The output is zeroed beforehand, so when the entry has no stage object the caller
            // sees the origin together with false, not leftover data.
            const int32_t so = stage_info_object(r.key);
            return so != -1 && stgobj_position(StgObjVia::Object, uint32_t(so), dst);
        }
        if (r.sub == OBJ_SUB_STGOBJ_SPOT) return stgobj_position(StgObjVia::Spot, r.key, dst);
        return false;
    default: return false;
    }
}

// Position and rotation can be asked for separately: whichever pointer is null is replaced by a
// local, so the owners always fill both.
bool obj_handle_pose(const ObjHandle& h, Vec3* pos, Vec3* rot) {
    Ref r;
    if (!resolve(h, r)) return false;
    Vec3 sp, sr;
    Vec3* p = pos ? pos : &sp;
    Vec3* q = rot ? rot : &sr;
    switch (r.kind) {
    case 1: return field_obj_machine_pose(h, p, q);
    case 2: return field_obj_item_pose(h, p, q);
    case 3: return stgobj_pose(StgObjVia::Object, h, p, q);
    case 4: return ctpt_pose(r.index, p, q);
    case 5: return stgobj_pose(StgObjVia::Point, uint32_t(r.index), p, q);
    case 6: return stgobj_pose(StgObjVia::Unit, uint32_t(r.index), p, q);
    case 11:
        // Only the main boss has a pose here. The category is tested first because ene_boss_pose
        // takes no handle and would otherwise answer for any enemy with the boss's pose.
        return enemy_category_of_handle(h) == ENEMY_CATEGORY_MAIN_BOSS && ene_boss_pose(p, q);
    case 12:
        if (r.sub == OBJ_SUB_STAGE_INFO) {
            // An entry without a stage object fails even though the pose itself is read through
            // the valid index, which keeps this in step with obj_handle_position.
            if (stage_info_object(r.key) == -1) return false;
            return stage_info_pose(stage_info_valid_index(r.key), p, q);
        }
        if (r.sub == OBJ_SUB_STGOBJ_SPOT) return stgobj_pose(StgObjVia::Spot, r.key, p, q);
        return false;
    default: return false;
    }
}

// Follows the same routes as obj_handle_pose, except that items have no turn rate and fail.
bool obj_handle_turn_rate(const ObjHandle& h, Vec3* out) {
    Ref r;
    if (!resolve(h, r)) return false;
    Vec3 scratch;
    Vec3* dst = out ? out : &scratch;
    switch (r.kind) {
    case 1: return field_obj_machine_turn_rate(h, dst);
    case 3: return stgobj_turn_rate(StgObjVia::Object, h, dst);
    case 4: return ctpt_turn_rate(r.index, dst);
    case 5: return stgobj_turn_rate(StgObjVia::Point, uint32_t(r.index), dst);
    case 6: return stgobj_turn_rate(StgObjVia::Unit, uint32_t(r.index), dst);
    case 11:
        // As with the pose, the boss call takes no handle, so the category test must come before
        // it.
        return enemy_category_of_handle(h) == ENEMY_CATEGORY_MAIN_BOSS && ene_boss_turn_rate(*dst);
    case 12:
        if (r.sub == OBJ_SUB_STAGE_INFO) {
            *dst = {0.0f, 0.0f, 0.0f};
            const int32_t so = stage_info_object(r.key);
            return so != -1 && stgobj_turn_rate(StgObjVia::Object, uint32_t(so), dst);
        }
        if (r.sub == OBJ_SUB_STGOBJ_SPOT) return stgobj_turn_rate(StgObjVia::Spot, r.key, dst);
        return false;
    default: return false;
    }
}

// False covers a dead object, a missing one and a kind with no case here, such as players, items
// and markers. A caller cannot read it as proof of destruction without knowing the kind.
bool obj_handle_is_alive(const ObjHandle& h) {
    Ref r;
    if (!resolve(h, r)) return false;
    switch (r.kind) {
    case 1: return machine_link_state(h);
    case 3: return stgobj_is_active(StgObjVia::Object, h);
    case 4: return ctpt_is_active(r.index);
    case 5: return stgobj_is_active(StgObjVia::Point, uint32_t(r.index));
    case 6: return stgobj_is_active(StgObjVia::Unit, uint32_t(r.index));
    case 11:
        // An enemy whose record is gone counts as not alive.
        if (const EneRecord* e = ene_find_record(EnemyId(h))) return ene_target_alive(*e);
        return false;
    case 12:
        if (r.sub == OBJ_SUB_STAGE_INFO) {
            const int32_t so = stage_info_object(r.key);
            return so != -1 && stgobj_is_active(StgObjVia::Object, uint32_t(so));
        }
        if (r.sub == OBJ_SUB_STGOBJ_SPOT) return stgobj_is_active(StgObjVia::Spot, r.key);
        return false;
    default: return false;
    }
}

int32_t* obj_handle_stage_object(const ObjHandle& h, int32_t* out) {
    // A null output comes straight back, so a caller that uses the returned pointer must be ready
    // for null.
    if (!out) return out;
    *out = -1;
    Ref r;
    // The output already holds -1 here, so a handle without a key and every kind with no case
    // below report "no stage object" without further work.
    if (!resolve(h, r)) return out;
    switch (r.kind) {
    case 1: *out = field_obj_machine_stage_object(h); break;
    case 3: *out = stgobj_stage_object(StgObjVia::Object, h); break;
    case 4: *out = ctpt_stage_object(r.index); break;
    case 5: *out = stgobj_stage_object(StgObjVia::Point, uint32_t(r.index)); break;
    case 6: *out = stgobj_stage_object(StgObjVia::Unit, uint32_t(r.index)); break;
    case 12:
        if (r.sub == OBJ_SUB_STAGE_INFO) *out = stage_info_object(r.key);
        else if (r.sub == OBJ_SUB_STGOBJ_SPOT) *out = stgobj_stage_object(StgObjVia::Spot, r.key);
        break;
    default: break;
    }
    return out;
}
