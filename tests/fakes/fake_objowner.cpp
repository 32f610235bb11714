/*
 * Answers the core's questions about players, field equipment, objectives, stage objects and
 * enemies from the maps in FakeObjWorld. The constructor saves the import table and overwrites its
 * owner entries; a call then runs from the entry through a Thunk to g_fake and on to the Impl
 * method, which looks in the world. The usual pattern is that a hit copies the entry into out and
 * returns true, while a miss returns false or a default such as -1. Nothing is cached, so a test
 * may change the maps between calls. The destructor puts the saved table back.
 */
#include "fake_objowner.h"

#include "core/core_imports.h"

namespace {

// Gives a pointer into the map, or null when the key is absent. Using find on a const map means
// that a question cannot add an entry, which matters because some answers depend on whether a key
// is present.
template <class M, class K>
const typename M::mapped_type* find_in(const M& m, const K& k) {
    auto it = m.find(k);
    return it == m.end() ? nullptr : &it->second;
}

// On a miss out is not written, so callers that promise a zero value must clear it first.
template <class M, class K>
bool put(const M& m, const K& k, Vec3* out) {
    const Vec3* v = find_in(m, k);
    if (!v) return false;
    *out = *v;
    return true;
}

// The position goes into the last column of the three rows, elements 3, 7 and 11, so (1, 2, 3)
// sets m[3] = 1, m[7] = 2 and m[11] = 3. The identity must be written first, or it would overwrite
// them.
Mat4 translation(const Vec3& v) {
    Mat4 m;
    mat_identity(m);
    m.m[3] = v.x;
    m.m[7] = v.y;
    m.m[11] = v.z;
    return m;
}

}  // namespace

// Holds the world by reference, so what a test writes into the fake's public world is seen by the
// next call. The import table is copied when this is built, which has to happen before any entry
// is replaced.
struct FakeObjOwners::Impl {
    explicit Impl(FakeObjWorld& w) : w(w), saved(core_imports()) {}
    FakeObjWorld& w;
    CoreImports saved;  // every owner answers through the core's imports while the fake lives
    // The map starts a new name at 0, so the first call makes it 1. The names in use are
    // get_player_team, bone0, bone2, aether_part_matrix, stgobj_part_matrix and
    // ene_boss_part_matrix.
    int count(const char* op) { return ++w.calls[op]; }

    // Players.
    int player_team(int id) {
        count("get_player_team");
        const int32_t* t = find_in(w.player_team, id);
        return t ? *t : -1;
    }
    // Reads player_work, not the player_team map, so a test can give a player a team without a
    // record, or different teams in the two.
    bool player_record_team(int32_t id, int32_t* team) {
        const int32_t* t = find_in(w.player_work, id);
        if (t) *team = *t;
        return t != nullptr;
    }
    // The part number is ignored: one matrix per player serves every part.
    bool player_part_matrix(int32_t id, int, Mat4* out) {
        const Mat4* m = find_in(w.player_part, id);
        if (m) *out = *m;
        return m != nullptr;
    }
    bool player_bone0_matrix(int id, Mat4& out) {
        count("bone0");
        const Mat4* m = find_in(w.bone0, id);
        if (m) out = *m;
        return m != nullptr;
    }
    bool player_bone2_matrix(int id, Mat4& out) {
        count("bone2");
        const Mat4* m = find_in(w.bone2, id);
        if (m) out = *m;
        return m != nullptr;
    }

    // Field equipment.
    bool machine_team(uint32_t h, int32_t* team) {
        const int32_t* t = find_in(w.machine_team, h);
        if (t) *team = *t;
        return t != nullptr;
    }
    // A machine with no entry is of class 3.
    int machine_type_class(uint32_t key) {
        const int* c = find_in(w.machine_class, key);
        return c ? *c : 3;
    }
    bool machine_position(uint32_t key, Vec3* out) { return put(w.machine_pos, key, out); }
    // The rotation is zeroed even when the machine is unknown; the position is then left as it
    // was.
    bool machine_pose(uint32_t key, Vec3* pos, Vec3* rot) {
        *rot = {};
        return put(w.machine_pos, key, pos);
    }
    bool machine_turn_rate(uint32_t, Vec3* out) {
        *out = {};
        return false;
    }
    // Being active depends on having an entry in machine_stgobj, not on a position. An entry
    // holding -1 still counts as active.
    bool machine_stage_is_active(uint32_t key) { return w.machine_stgobj.count(key) != 0; }
    int32_t machine_stage_object(uint32_t key) {
        const int32_t* s = find_in(w.machine_stgobj, key);
        return s ? *s : -1;
    }
    bool item_position(uint32_t h, Vec3* out) { return put(w.item_pos, h, out); }
    bool item_pose(uint32_t h, Vec3* pos, Vec3* rot) {
        *rot = {};
        return put(w.item_pos, h, pos);
    }
    // Built from item_pos, so the matrix and item_position agree and there is no separate table to
    // fill.
    bool item_part_matrix(uint32_t h, Mat4* out) {
        const Vec3* v = find_in(w.item_pos, h);
        if (v) *out = translation(*v);
        return v != nullptr;
    }
    bool marker_team(uint32_t h, int32_t* team) {
        const int32_t* t = find_in(w.marker_team, h);
        if (t) *team = *t;
        return t != nullptr;
    }
    bool marker_point(uint32_t key, int, Vec3* out) { return put(w.marker_pos, key, out); }
    bool marker_part_matrix(uint32_t h, int, Mat4* out) {
        const Vec3* v = find_in(w.marker_pos, h);
        if (v) *out = translation(*v);
        return v != nullptr;
    }

    // Objectives.
    int32_t ctpt_get_point_info(int32_t index) {
        const int32_t* t = find_in(w.ctpt_team, index);
        return t ? *t : -1;
    }
    // Reads ctpt_point, while the position, pose, part matrix and active state of the same index
    // come from ctpt_pos. A test that needs both kinds of answer fills both maps.
    bool ctpt_get_point(int32_t index, Vec3* out) { return put(w.ctpt_point, index, out); }
    bool ctpt_team_core_position(int32_t team, Vec3* out) { return put(w.core_pos, team, out); }
    bool ctpt_machine_point(uint32_t key, int, Vec3* out) { return put(w.ctpt_machine_pt, key, out); }
    bool ctpt_machine_part_matrix(uint32_t, int, Mat4*) { return false; }
    bool ctpt_part_matrix(int32_t index, int, Mat4* out) {
        const Vec3* v = find_in(w.ctpt_pos, index);
        if (v) *out = translation(*v);
        return v != nullptr;
    }
    bool ctpt_position(int32_t index, Vec3* out) { return put(w.ctpt_pos, index, out); }
    bool ctpt_pose(int32_t index, Vec3* pos, Vec3* rot) {
        *rot = {};
        return put(w.ctpt_pos, index, pos);
    }
    bool ctpt_turn_rate(int32_t, Vec3* out) {
        *out = {};
        return false;
    }
    bool ctpt_is_active(int32_t index) { return w.ctpt_pos.count(index) != 0; }
    int32_t ctpt_stage_object(int32_t) { return -1; }
    bool vehicle_point(uint32_t key, int, Vec3* out) { return put(w.vehicle_pt, key, out); }
    bool vehicle_part_matrix(uint32_t, int, Mat4*) { return false; }
    // First step of two: the key gives an index, and the stage object, team and point are then
    // looked up by that index. With stage_info_index[0x10] = 3, the team is stage_info_team[3].
    int32_t stage_info_valid_index(uint32_t key) {
        const int32_t* i = find_in(w.stage_info_index, key);
        return i ? *i : -1;
    }
    bool stage_info_stage_object(int32_t index, int32_t* so) {
        const int32_t* s = find_in(w.stage_info_stgobj, index);
        if (s) *so = *s;
        return s != nullptr;
    }
    int32_t stage_info_team(int32_t index) {
        const int32_t* t = find_in(w.stage_info_team, index);
        return t ? *t : -1;
    }
    // Unlike ctpt_position, this clears out before the lookup, so a miss gives false and a zero
    // point.
    bool stage_info_point(int32_t index, Vec3* out) {
        *out = {};
        return put(w.stage_info_pt, index, out);
    }
    bool stage_info_part_matrix(int32_t, int, Mat4*) { return false; }
    bool stage_info_pose(int32_t index, Vec3* pos, Vec3* rot) {
        *rot = {};
        return put(w.stage_info_pt, index, pos);
    }
    bool aether_find(uint32_t key, AetherRecord* out) {
        const AetherRecord* r = find_in(w.aether, key);
        if (r) *out = *r;
        return r != nullptr;
    }
    // Returns true for any key and leaves the caller's matrix as it was; the call shows up in the
    // count.
    bool aether_part_matrix(uint32_t, int, Mat4*) {
        count("aether_part_matrix");
        return true;
    }
    // Searches the lists in ascending list number and each list from its start, so the first entry
    // wins if a handle appears twice.
    bool aether_handle_point(uint32_t handle, Vec3* out) {
        for (const auto& [list, objects] : w.lists)
            for (const auto& [key, point] : objects)
                if (key == handle) {
                    *out = point;
                    return true;
                }
        return false;
    }

    // Stage objects.
    bool stgobj_point_place(int32_t index, Vec3* out) { return put(w.stg_point, index, out); }
    bool stgobj_unit_place(int32_t index, Vec3* out) { return put(w.stg_unit, index, out); }
    bool stgobj_spot_place(uint32_t key, Vec3* out) { return put(w.stg_spot, key, out); }
    // The key is the pair of via and id, so the same id reached by two routes is two separate
    // entries. A miss leaves a zero point in out.
    bool stgobj_position(StgObjVia via, uint32_t id, Vec3* out) {
        *out = {};
        return put(w.stg_pos, std::make_pair(int(via), id), out);
    }
    bool stgobj_pose(StgObjVia via, uint32_t id, Vec3* pos, Vec3* rot) {
        *rot = {};
        return put(w.stg_pos, std::make_pair(int(via), id), pos);
    }
    // The rate is the same for any object and is written even for an unknown one; only the return
    // value tells whether the entry exists.
    bool stgobj_turn_rate(StgObjVia via, uint32_t id, Vec3* out) {
        *out = {0.5f, 0.25f, 0.0f};
        return w.stg_pos.count({int(via), id}) != 0;
    }
    bool stgobj_is_active(StgObjVia via, uint32_t id) { return w.stg_pos.count({int(via), id}) != 0; }
    int32_t stgobj_stage_object(StgObjVia via, uint32_t id) {
        const int32_t* s = find_in(w.stg_index, std::make_pair(int(via), id));
        return s ? *s : -1;
    }
    bool stgobj_part_matrix(StgObjVia via, uint32_t id, int, Mat4* out) {
        // Counted before the lookup, so calls for unknown objects are included.
        count("stgobj_part_matrix");
        const Vec3* v = find_in(w.stg_pos, std::make_pair(int(via), id));
        if (v) *out = translation(*v);
        return v != nullptr;
    }

    // Enemies.
    int enemy_team(int) { return w.enemy_team; }
    bool ene_position(uint32_t h, Vec3* out) { return put(w.zako_pt, h, out); }
    bool ene_part_matrix(uint32_t, int, Mat4*) { return false; }
    // The boss has no absent state: this and the two boss point queries below return true and read
    // main_boss, which is zero until a test sets it.
    bool ene_boss_pose(Vec3* pos, Vec3* rot) {
        *pos = w.main_boss;
        *rot = {};
        return true;
    }
    bool ene_boss_turn_rate(Vec3& out) {
        out = {};
        return true;
    }
    // Shares zako_pt with ene_position, so both give the same point for a handle, whatever the
    // part.
    bool ene_zako_point(uint32_t h, int, Vec3* out) { return put(w.zako_pt, h, out); }
    bool ene_object_point(uint32_t, int, Vec3*) { return false; }
    bool ene_main_boss_point(Vec3* out) {
        *out = w.main_boss;
        return true;
    }
    bool ene_boss_object_point(Vec3* out) {
        *out = w.main_boss;
        return true;
    }
    bool ene_boss_of_object_point(uint32_t key, int, Vec3* out) { return put(w.boss_part_pt, key, out); }
    bool ene_boss_part_matrix(uint32_t, int, Mat4*) {
        count("ene_boss_part_matrix");
        return true;
    }
};

namespace {
// The import entries are plain function pointers with no room for an object, so they reach the
// fake through this global.
FakeObjOwners::Impl* g_fake = nullptr;

// Each owner entry asks the fake that lives.
template <auto Method>
struct Thunk {
    // The argument types are deduced from the import entry being assigned, so a reference such as
    // the Vec3& of ene_boss_turn_rate stays bound to the caller's object. The method's return type
    // has to match the entry's exactly, or the assignment does not compile.
    template <class... A>
    static auto call(A... a) {
        return (g_fake->*Method)(a...);
    }
};
}  // namespace

// world is declared before impl_ and so is already built when Impl takes its reference to it.
FakeObjOwners::FakeObjOwners() : impl_(new Impl(world)) {
    // Set before the first entry is replaced, so that no installed entry can run against a null
    // fake.
    g_fake = impl_;
    // A reference to the live table, not a copy. Entries that are not assigned below keep what
    // they held before.
    CoreImports& t = core_imports();
    t.ctpt_get_point_info = &Thunk<&Impl::ctpt_get_point_info>::call;
    t.ctpt_get_point = &Thunk<&Impl::ctpt_get_point>::call;
    t.ctpt_team_core_position = &Thunk<&Impl::ctpt_team_core_position>::call;
    t.ctpt_machine_point = &Thunk<&Impl::ctpt_machine_point>::call;
    t.ctpt_machine_part_matrix = &Thunk<&Impl::ctpt_machine_part_matrix>::call;
    t.ctpt_part_matrix = &Thunk<&Impl::ctpt_part_matrix>::call;
    t.ctpt_position = &Thunk<&Impl::ctpt_position>::call;
    t.ctpt_pose = &Thunk<&Impl::ctpt_pose>::call;
    t.ctpt_turn_rate = &Thunk<&Impl::ctpt_turn_rate>::call;
    t.ctpt_is_active = &Thunk<&Impl::ctpt_is_active>::call;
    t.ctpt_stage_object = &Thunk<&Impl::ctpt_stage_object>::call;
    t.vehicle_point = &Thunk<&Impl::vehicle_point>::call;
    t.vehicle_part_matrix = &Thunk<&Impl::vehicle_part_matrix>::call;
    t.stage_info_valid_index = &Thunk<&Impl::stage_info_valid_index>::call;
    t.stage_info_stage_object = &Thunk<&Impl::stage_info_stage_object>::call;
    t.stage_info_team = &Thunk<&Impl::stage_info_team>::call;
    t.stage_info_point = &Thunk<&Impl::stage_info_point>::call;
    t.stage_info_part_matrix = &Thunk<&Impl::stage_info_part_matrix>::call;
    t.stage_info_pose = &Thunk<&Impl::stage_info_pose>::call;
    t.aether_find = &Thunk<&Impl::aether_find>::call;
    t.aether_part_matrix = &Thunk<&Impl::aether_part_matrix>::call;
    t.aether_handle_point = &Thunk<&Impl::aether_handle_point>::call;
    t.player_team = &Thunk<&Impl::player_team>::call;
    t.player_record_team = &Thunk<&Impl::player_record_team>::call;
    t.player_part_matrix = &Thunk<&Impl::player_part_matrix>::call;
    t.player_bone0_matrix = &Thunk<&Impl::player_bone0_matrix>::call;
    t.player_bone2_matrix = &Thunk<&Impl::player_bone2_matrix>::call;
    t.machine_team = &Thunk<&Impl::machine_team>::call;
    t.machine_type_class = &Thunk<&Impl::machine_type_class>::call;
    t.machine_position = &Thunk<&Impl::machine_position>::call;
    t.machine_pose = &Thunk<&Impl::machine_pose>::call;
    t.machine_turn_rate = &Thunk<&Impl::machine_turn_rate>::call;
    t.machine_stage_is_active = &Thunk<&Impl::machine_stage_is_active>::call;
    t.machine_stage_object = &Thunk<&Impl::machine_stage_object>::call;
    t.item_position = &Thunk<&Impl::item_position>::call;
    t.item_pose = &Thunk<&Impl::item_pose>::call;
    t.item_part_matrix = &Thunk<&Impl::item_part_matrix>::call;
    t.marker_team = &Thunk<&Impl::marker_team>::call;
    t.marker_point = &Thunk<&Impl::marker_point>::call;
    t.marker_part_matrix = &Thunk<&Impl::marker_part_matrix>::call;
    t.stgobj_point_place = &Thunk<&Impl::stgobj_point_place>::call;
    t.stgobj_unit_place = &Thunk<&Impl::stgobj_unit_place>::call;
    t.stgobj_spot_place = &Thunk<&Impl::stgobj_spot_place>::call;
    t.stgobj_position = &Thunk<&Impl::stgobj_position>::call;
    t.stgobj_pose = &Thunk<&Impl::stgobj_pose>::call;
    t.stgobj_turn_rate = &Thunk<&Impl::stgobj_turn_rate>::call;
    t.stgobj_is_active = &Thunk<&Impl::stgobj_is_active>::call;
    t.stgobj_stage_object = &Thunk<&Impl::stgobj_stage_object>::call;
    t.stgobj_part_matrix = &Thunk<&Impl::stgobj_part_matrix>::call;
    t.enemy_team = &Thunk<&Impl::enemy_team>::call;
    t.ene_position = &Thunk<&Impl::ene_position>::call;
    t.ene_part_matrix = &Thunk<&Impl::ene_part_matrix>::call;
    t.ene_zako_point = &Thunk<&Impl::ene_zako_point>::call;
    t.ene_object_point = &Thunk<&Impl::ene_object_point>::call;
    t.ene_boss_pose = &Thunk<&Impl::ene_boss_pose>::call;
    t.ene_boss_turn_rate = &Thunk<&Impl::ene_boss_turn_rate>::call;
    t.ene_main_boss_point = &Thunk<&Impl::ene_main_boss_point>::call;
    t.ene_boss_object_point = &Thunk<&Impl::ene_boss_object_point>::call;
    t.ene_boss_of_object_point = &Thunk<&Impl::ene_boss_of_object_point>::call;
    t.ene_boss_part_matrix = &Thunk<&Impl::ene_boss_part_matrix>::call;
}

FakeObjOwners::~FakeObjOwners() {
    // The saved table lives inside impl_, so it must be copied back before the delete. Restoring
    // it before g_fake is cleared also means that the entries put in by this fake are gone by the
    // time the pointer is null.
    core_imports() = impl_->saved;
    g_fake = nullptr;
    delete impl_;
}
