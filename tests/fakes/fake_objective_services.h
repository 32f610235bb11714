// Objective services for callers' tests: the null answers, with writable tables for the
// questions callers ask most (control points: position, owner, flags; cores; plants:
// team and type; the objective owners) and a list of the command calls made. Install with
// install_objective_services(&fake) and uninstall with null.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "objective/objective_services.h"

class FakeObjectiveServices : public NullObjectiveServices {
public:
    struct Point {
        Vec3 pos{0, 0, 0};
        int owner = -1;
        uint32_t flags = 0;
        int object = -1;
    };
    std::map<int, Point> points;           // index -> point
    std::map<int, CtptCore> cores;         // team -> core
    std::map<int, int> objective_owners;   // objective id 0..31 -> owner
    std::map<Key, int> plant_team, plant_type;
    int all_owner = -1;
    std::vector<std::string> calls;

    bool ctpt_get_point(int n, Vec3& out) override;
    uint32_t ctpt_point_flags_at(int n) override;
    int ctpt_get_point_object(int n) override;
    int ctpt_get_point_owner(int n) override;
    int ctpt_get_point_info(int n) override;
    bool ctpt_get_core(int team, CtptCore& out) override;
    bool ctpt_point_is_open(int n) override;
    int ctpt_find_nearest(Vec3 pos) override;
    bool ctpt_is_point_valid(int n) override { return points.count(n) != 0; }
    bool ctpt_core_damage(int n, float damage, PlayerId attacker, bool held, bool boss) override;
    int objective_owner(int id) override;
    int aether_get_key(Handle h) override;
    bool aether_find(Key key, Handle& out) override;
    int aether_get_team(Handle h) override;
    void aether_apply_damage(Key key, float damage, PlayerId attacker, uint32_t flags, bool by_class) override;
    void objective_hit(const HitArgs& h) override;
    Key aether_register_plant(int kind, int index, int team, float life, bool announce) override;
    void on_form(int source, AbstractNetForm& form) override;
    void seed(ObjectiveSeed s) override;
};
