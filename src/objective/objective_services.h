// What the rest of the game asks of the stage objectives and vehicles (control points
// and cores, the stage-information table, the plants, vehicles, the received forms): one
// interface. The null version answers as if the families' tasks were absent; the real
// one (objective_services.cpp) answers the control points, cores, stage information,
// plants and vehicles and keeps the null answers for what is not built yet (field objects,
// camera records, the front line). Tests install FakeObjectiveServices (tests/fakes).
#pragma once
#include <cstdint>

#include "core/neighbour_types.h"

class AbstractNetForm;
struct PlantRecord;
struct Vehicle;
struct ArmsHolder;
struct VehicleSpawn;

struct CtptCamera {
    Vec3 pos{0, 0, 0}, target{0, 0, 0};
};
struct CtptCore {
    int point = -1;
    float value = 0;  // the core's life
};
struct TeamColour {
    float r = 1, g = 1, b = 1, scale = 1;
};
struct SceneIdList {
    int count = 0;
    int ids[8] = {};
};
// An object of the stage-information table as the map shows it.
struct StageInfoObject {
    int entry = -1;  // owner entry 0..31
    Vec3 pos{0, 0, 0}, rot{0, 0, 0};
    float size = 0;
};
// The take-over's seeding steps of the objectives.
enum class ObjectiveSeed { control_points, plants, field_objects };

class ObjectiveServices {
public:
    virtual ~ObjectiveServices() = default;
    // Control points and cores.
    virtual bool ctpt_get_point(int n, Vec3& out) = 0;
    virtual int ctpt_team_base_point(int team) = 0;
    virtual uint32_t ctpt_point_flags_at(int n) = 0;
    virtual int ctpt_get_point_object(int n) = 0;
    virtual bool ctpt_get_camera_record(int n, CtptCamera& out) = 0;
    virtual int ctpt_get_point_owner(int n) = 0;  // -1: the owner of every ordinary point
    virtual int ctpt_get_point_info(int n) = 0;   // the owning team, -1 none
    virtual int ctpt_core_index(int a) = 0;
    virtual bool ctpt_get_core(int team, CtptCore& out) = 0;
    virtual bool ctpt_point_is_open(int n) = 0;
    virtual int ctpt_side_tint_set(int side) = 0;
    virtual void core_get_team_colour(int side, TeamColour& out) = 0;
    virtual int ctpt_point_team_value(int team) = 0;  // -1: the total
    virtual int ctpt_get_point_kind(int n) = 0;
    virtual int ctpt_find_nearest(Vec3 pos) = 0;
    virtual bool ctpt_is_point_valid(int n) = 0;
    virtual int field_side_at(Vec3 pos) = 0;
    virtual bool ctpt_core_damage(int n, float damage, PlayerId attacker, bool held, bool boss) = 0;
    virtual float ctpt_get_core_life(int n) = 0;
    virtual int objective_owner(int id) = 0;   // stage-information entry 0..31, -1 none
    virtual float objective_gauge(int id) = 0;  // 0 for none
    // The map's questions: the front line's attacking side (-1 none), whether a team may
    // attack point n, a core's state word (3 down), and the stage-information objects
    // (count -1 without a live table; false for an object that is gone).
    virtual int ctpt_attacking_side() = 0;
    virtual bool ctpt_team_may_attack(int team, int n) = 0;
    virtual int ctpt_get_core_state(int n) = 0;
    virtual int stage_info_object_count() = 0;
    virtual bool stage_info_object(int n, StageInfoObject& out) = 0;
    // Plants (the field objects' registry).
    virtual int aether_get_key(Handle) = 0;
    virtual bool aether_find(Key, Handle& out) = 0;
    virtual bool aether_get_record(Handle, PlantRecord*& out) = 0;
    virtual int aether_get_team(Handle) = 0;
    virtual void aether_apply_damage(Key, float damage, PlayerId attacker, uint32_t flags, bool by_class) = 0;
    virtual void aether_hit(const HitArgs&) = 0;
    virtual void aether_special_hit(Key, int, int) = 0;
    virtual void objective_hit(const HitArgs&) = 0;
    virtual void aether_player_enter(Key, PlayerId) = 0;
    virtual void aether_player_leave(Key, PlayerId) = 0;
    virtual Key aether_register_plant(int kind, int index, int team, float life, bool announce) = 0;
    virtual void aether_release_riders(Key) = 0;
    virtual void aether_send_repair(Key, PlayerId) = 0;
    virtual void objective_scene_object_ids(int kind, SceneIdList& out) = 0;
    // Vehicles.
    virtual Vehicle* vehicle_find(Key machine) = 0;
    virtual int vehicle_find_seat(const Vehicle*, PlayerId) = 0;
    virtual ArmsHolder* vehicle_seat_arms_holder(const Vehicle*, int seat) = 0;
    virtual bool vehicle_seat_node_position(const Vehicle*, int seat, int node, Vec3& out) = 0;
    virtual bool vehicle_seat_angles(const Vehicle*, int seat, Vec3& out) = 0;
    virtual Vehicle* vehicle_alloc() = 0;
    virtual void vehicle_setup_from_spawn(Vehicle*, const VehicleSpawn&) = 0;
    virtual void vehicle_respawn(Vehicle*) = 0;
    virtual void vehicle_fire_reaction(Vehicle*, int muzzle) = 0;
    virtual int machine_weak_spot(int type, int material) = 0;
    virtual float machine_weak_factor(int type, int index) = 0;
    // Received forms, the take-over's seeding, the stage announcement.
    virtual void on_form(int source, AbstractNetForm& form) = 0;
    virtual void seed(ObjectiveSeed) = 0;
    virtual void cp_state_reset(int stage) = 0;
    virtual bool stage_info_fill(AbstractNetForm& form) = 0;
};

// The answers of absent families.
class NullObjectiveServices : public ObjectiveServices {
public:
    bool ctpt_get_point(int, Vec3&) override { return false; }
    int ctpt_team_base_point(int) override { return -1; }
    uint32_t ctpt_point_flags_at(int) override { return 0; }
    int ctpt_get_point_object(int) override { return -1; }
    bool ctpt_get_camera_record(int, CtptCamera&) override { return false; }
    int ctpt_get_point_owner(int) override { return -1; }
    int ctpt_get_point_info(int) override { return -1; }
    int ctpt_core_index(int) override { return 0; }
    bool ctpt_get_core(int, CtptCore&) override { return false; }
    bool ctpt_point_is_open(int) override { return false; }
    int ctpt_side_tint_set(int) override { return 0; }
    void core_get_team_colour(int, TeamColour& out) override { out = TeamColour{}; }
    int ctpt_point_team_value(int) override { return 0; }
    int ctpt_get_point_kind(int) override { return 0; }
    int ctpt_find_nearest(Vec3) override { return -1; }
    bool ctpt_is_point_valid(int) override { return false; }
    int field_side_at(Vec3) override { return -1; }
    bool ctpt_core_damage(int, float, PlayerId, bool, bool) override { return false; }
    float ctpt_get_core_life(int) override { return 0; }
    int objective_owner(int) override { return -1; }
    float objective_gauge(int) override { return 0; }
    int ctpt_attacking_side() override { return -1; }
    bool ctpt_team_may_attack(int, int) override { return false; }
    int ctpt_get_core_state(int) override { return 0; }
    int stage_info_object_count() override { return -1; }
    bool stage_info_object(int, StageInfoObject&) override { return false; }
    int aether_get_key(Handle) override { return -1; }
    bool aether_find(Key, Handle&) override { return false; }
    bool aether_get_record(Handle, PlantRecord*& out) override {
        out = nullptr;
        return false;
    }
    int aether_get_team(Handle) override { return -1; }
    void aether_apply_damage(Key, float, PlayerId, uint32_t, bool) override {}
    void aether_hit(const HitArgs&) override {}
    void aether_special_hit(Key, int, int) override {}
    void objective_hit(const HitArgs&) override {}
    void aether_player_enter(Key, PlayerId) override {}
    void aether_player_leave(Key, PlayerId) override {}
    Key aether_register_plant(int, int, int, float, bool) override { return -1; }
    void aether_release_riders(Key) override {}
    void aether_send_repair(Key, PlayerId) override {}
    void objective_scene_object_ids(int, SceneIdList& out) override { out = SceneIdList{}; }
    Vehicle* vehicle_find(Key) override { return nullptr; }
    int vehicle_find_seat(const Vehicle*, PlayerId) override { return -1; }
    ArmsHolder* vehicle_seat_arms_holder(const Vehicle*, int) override { return nullptr; }
    bool vehicle_seat_node_position(const Vehicle*, int, int, Vec3&) override { return false; }
    bool vehicle_seat_angles(const Vehicle*, int, Vec3&) override { return false; }
    Vehicle* vehicle_alloc() override { return nullptr; }
    void vehicle_setup_from_spawn(Vehicle*, const VehicleSpawn&) override {}
    void vehicle_respawn(Vehicle*) override {}
    void vehicle_fire_reaction(Vehicle*, int) override {}
    int machine_weak_spot(int, int) override { return 0; }
    float machine_weak_factor(int, int) override { return 1.0f; }
    void on_form(int, AbstractNetForm&) override {}
    void seed(ObjectiveSeed) override {}
    void cp_state_reset(int) override {}
    bool stage_info_fill(AbstractNetForm&) override { return false; }
};

// Never null: the null services until something is installed (null restores them).
ObjectiveServices& objective_services();
void install_objective_services(ObjectiveServices* services);
// The real services over the families built so far.
ObjectiveServices& objective_services_real();
// p05's reading of field_side_at: 1 nearer the first base, 0 else, -1 no ground.
inline int point_nearer_base_team(int side) { return side < 0 ? -1 : side == 0 ? 1 : 0; }
