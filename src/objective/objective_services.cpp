// The objectives' services: the null and real ObjectiveServices. The real one answers
// from the control points, cores, the stage-information table, the plants and the
// vehicles; field objects, camera records and the front line keep the null answers.
#include "objective/objective_services.h"

#include <cmath>

#include "netform/forms.h"
#include "model/scnobj.h"
#include "objective/aether.h"
#include "objective/objective.h"
#include "objective/ctpt.h"
#include "objective/ctpt_model.h"
#include "objective/ctpt_query.h"
#include "objective/plant.h"
#include "objective/stage_info.h"
#include "objective/vehicle.h"

namespace {

NullObjectiveServices g_null;
// Starts at the null services, so a caller may ask before anything is installed.
ObjectiveServices* g_current = &g_null;

// Keeps no state of its own: each answer is looked up again in the families' live records, so it
// follows tasks that open and close. The leading :: on calls matters where a method shares its
// name with a free function; without it the method would find itself instead.
class RealObjectiveServices final : public NullObjectiveServices {
public:
    bool ctpt_get_point(int n, Vec3& out) override {
        const ControlPointWork* p = ::ctpt_point(n);
        if (!p) return false;
        out = p->pos;
        return true;
    }
    // The range test guards the two-element use of bases, and a side without a base gives -1 like
    // a missing task.
    int ctpt_team_base_point(int team) override {
        ControlPointTaskWork* w = ctpt_work();
        if (!w || team < 0 || team > 1 || !w->bases[team]) return -1;
        return w->bases[team]->index;
    }
    // 0 stands both for a missing point and for one with no flags set; ctpt_is_point_valid tells
    // them apart.
    uint32_t ctpt_point_flags_at(int n) override {
        const ControlPointWork* p = ::ctpt_point(n);
        return p ? p->flags : 0;
    }
    // A definition stores 0 for no object, which is turned into the interface's -1 here.
    int ctpt_get_point_object(int n) override {
        const ControlPointWork* p = ::ctpt_point(n);
        return p && p->def && p->def->object != 0 ? p->def->object : -1;
    }
    // Index -1 is a question about all the points together and is answered from the task, so it
    // must be caught before the point lookup.
    int ctpt_get_point_owner(int n) override {
        if (n == -1) {
            ControlPointTaskWork* w = ctpt_work();
            return w ? w->all_owner : -1;
        }
        const ControlPointWork* p = ::ctpt_point(n);
        return p ? ctpt_entry_owner(*p) : -1;
    }
    void core_get_team_colour(int side, TeamColour& out) override {
        OsoColourAnim rec;
        ::core_get_team_colour(rec, side);
        out = {rec.a[0], rec.a[1], rec.a[2], rec.speed};
    }
    int ctpt_get_point_info(int n) override {
        const ControlPointWork* p = ::ctpt_point(n);
        return p ? ctpt_entry_owner(*p) : -1;
    }
    bool ctpt_get_core(int team, CtptCore& out) override {
        ControlPointTaskWork* w = ctpt_work();
        if (!w || team < 0 || team > 1 || !w->cores[team]) return false;
        out = {w->cores[team]->index, w->cores[team]->life};
        return true;
    }
    // A missing point counts as not open, so the null test comes before the flag.
    bool ctpt_point_is_open(int n) override {
        const ControlPointWork* p = ::ctpt_point(n);
        return p && !(p->flags & CPF_CLOSED);
    }
    // Team -1 asks for the total number of points, 0 and 1 for those each team owns; other values
    // give 0, as does a missing task.
    int ctpt_point_team_value(int team) override {
        ControlPointTaskWork* w = ctpt_work();
        if (!w) return 0;
        if (team == -1) return w->point_count;
        return team == 0 ? w->owned0 : team == 1 ? w->owned1 : 0;
    }
    int ctpt_find_nearest(Vec3 pos) override { return ::ctpt_find_nearest(pos); }
    bool ctpt_is_point_valid(int n) override { return ::ctpt_point(n) != nullptr; }
    bool ctpt_core_damage(int n, float damage, PlayerId attacker, bool held, bool boss) override {
        return ::ctpt_core_damage(n, damage, attacker, held, boss);
    }
    float ctpt_get_core_life(int n) override { return ::ctpt_get_core_life(n); }
    int objective_owner(int id) override { return ::objective_owner(&id); }
    float objective_gauge(int id) override {
        const StageInfoEntry* e = stage_info_entry(id);
        return e ? e->gauge : 0.0f;
    }
    // The map: the side whose front line it shows, the points a team may go for (not its
    // own, and open to it by the capture rules), a point's state word.
    int ctpt_attacking_side() override { return ::ctpt_get_attacker_team(-1); }
    // Teams other than 0 and 1 are refused first, so -1 cannot be compared with an unowned point's
    // team. The capture rules are then asked only about points the team does not already own.
    bool ctpt_team_may_attack(int team, int n) override {
        if (team != 0 && team != 1) return false;
        return ::ctpt_get_point_team(n) != team && ::ctpt_point_capturable(team, n);
    }
    int ctpt_get_core_state(int n) override { return ::ctpt_get_state(n); }
    // The stage-information objects beside the points are the recon facilities, which no
    // stage of ours places yet: a live table has none.
    int stage_info_object_count() override { return stage_info_work() ? 0 : -1; }
    bool stage_info_object(int, StageInfoObject&) override { return false; }

    int aether_get_key(Handle h) override { return plant_get_type(h.key); }
    // The handle carries both key and record, yet the key, team and record queries here use only
    // the key and search again. A handle kept after its plant is gone thus gets a failed lookup
    // from aether_get_record, not the old pointer.
    bool aether_find(Key key, Handle& out) override {
        PlantRecord* p = plant_find(key);
        if (!p) return false;
        out = {key, p};
        return true;
    }
    bool aether_get_record(Handle h, PlantRecord*& out) override {
        out = plant_find(h.key);
        return out != nullptr;
    }
    int aether_get_team(Handle h) override { return plant_get_team(h.key); }
    // by_class chooses how the key is read: as a target class or as one plant's key. The amount,
    // attacker and flags pass through unchanged in both cases.
    void aether_apply_damage(Key key, float damage, PlayerId attacker, uint32_t flags, bool by_class) override {
        if (by_class)
            plant_damage_by_target_class(key, damage, attacker, flags);
        else
            plant_damage(key, damage, attacker, flags);
    }
    // Here the damage is not given but worked out from the arms id and multiplier, in contrast to
    // aether_apply_damage.
    void aether_hit(const HitArgs& h) override {
        plant_damage_by_arms(h.alt, h.owner, h.key, h.arms_id, h.multiplier, h.flags);
    }
    void objective_hit(const HitArgs& h) override {
        // A core's body (kind 8) or its point (kind 4): damage by the arms against cores.
        const uint32_t k = uint32_t(h.key);
        // The top four bits give the kind and the low eight the point: 0x80000005 is kind 8, point
        // 5. The unsigned copy matters, because shifting a negative key would smear the sign and
        // miss 8. Other kinds are ignored.
        if ((k >> 28) == 8 || (k >> 28) == 4)
            ::ctpt_core_damage_by_arms(h.alt, h.owner, int(k & 0xFF), h.arms_id, h.multiplier);
    }
    Key aether_register_plant(int kind, int index, int team, float life, bool announce) override {
        return plant_set(kind, index, team, life, announce);
    }

    // Kinds outside 0..10 clear the list, so a caller that reuses one does not read the ids of an
    // earlier query.
    void objective_scene_object_ids(int kind, SceneIdList& out) override {
        if (kind < 0 || kind > 10) {
            out = SceneIdList{};
            return;
        }
        vehicle_models_list(out, kind);
    }
    Vehicle* vehicle_find(Key machine) override { return ::vehicle_find(uint32_t(machine)); }
    int vehicle_find_seat(const Vehicle* v, PlayerId p) override { return ::vehicle_find_seat(v, p); }
    ArmsHolder* vehicle_seat_arms_holder(const Vehicle* v, int seat) override {
        // The seat's weapon-unit slot, as the arms code's holder.
        return reinterpret_cast<ArmsHolder*>(const_cast<ArmsUnit**>(vehicle_get_seat_weapon(v, seat)));
    }
    // The pose call yields angles too; they are dropped, and stage code that wants the view angles
    // uses vehicle_seat_angles.
    bool vehicle_seat_node_position(const Vehicle* v, int seat, int node, Vec3& out) override {
        Vec3 angles;
        return vehicle_seat_node_pose(seat, node, v, out, angles);
    }
    bool vehicle_seat_angles(const Vehicle* v, int seat, Vec3& out) override {
        return vehicle_seat_view_angles(out, v, seat);
    }
    Vehicle* vehicle_alloc() override { return vehicle_create(vehicle_manager()); }
    void vehicle_fire_reaction(Vehicle* v, int muzzle) override { vehicle_type_action(v, muzzle); }
    int machine_weak_spot(int type, int material) override { return vehicle_hit_zone_of(type, material); }
    float machine_weak_factor(int type, int index) override { return vehicle_hit_zone_multiplier(type, index); }

    void on_form(int, AbstractNetForm& form) override { objective_on_form(form); }
    // The control points take three sends in the same order as
    // objective_hand_control_points_to_server; a change to one sequence belongs in the other as
    // well.
    void seed(ObjectiveSeed s) override {
        switch (s) {
        case ObjectiveSeed::control_points:
            stage_info_send_situation();
            stage_info_send_conquest();
            ctpt_send_control_points();
            return;
        case ObjectiveSeed::plants: plant_send_status(); return;
        case ObjectiveSeed::field_objects: aether_send_situation(); return;
        }
    }
    // Walks the whole table, not just the stage's points, so entries past the last point are reset
    // to no owner instead of keeping the previous stage's. With 5 points, entries 0..4 take their
    // flags' owner and the rest get -1.
    void cp_state_reset(int stage) override {
        // The table goes back to the stage's initial owners.
        const CtptStageData& data = ctpt_stage_data(stage);
        for (int id = 0; id < STAGE_INFO_ENTRIES; ++id) {
            int owner = -1;
            if (id < int(data.points.size())) {
                const uint32_t f = data.points[size_t(id)].flags;
                // Team 0 is tested first and wins if both flags are set; a point with neither
                // starts neutral at -1.
                owner = (f & CPF_TEAM0) ? 0 : (f & CPF_TEAM1) ? 1 : -1;
            }
            stage_info_init_entry(owner, &id);
        }
    }
    bool stage_info_fill(AbstractNetForm& form) override { return stage_info_fill_form(form); }
};

RealObjectiveServices g_real;

}  // namespace

ObjectiveServices& objective_services() { return *g_current; }
// Only the pointer is kept, so the installed object must outlive its use or be replaced first;
// passing null goes back to the null services.
void install_objective_services(ObjectiveServices* s) { g_current = s ? s : &g_null; }
ObjectiveServices& objective_services_real() { return g_real; }
