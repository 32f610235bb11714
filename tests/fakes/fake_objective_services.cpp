/*
 * Answers control point, core, plant and objective queries from maps the test fills, with -1, 0 or
 * false for an unknown id. Commands append a line of text to calls, with the name first and then
 * chosen arguments, separated by spaces. Only aether_register_plant also changes the tables, so a
 * plant it adds can be found by the aether queries afterwards.
 */
#include "fake_objective_services.h"

#include "netform/form.h"

bool FakeObjectiveServices::ctpt_get_point(int n, Vec3& out) {
    auto i = points.find(n);
    if (i == points.end()) return false;
    out = i->second.pos;
    return true;
}

uint32_t FakeObjectiveServices::ctpt_point_flags_at(int n) {
    auto i = points.find(n);
    return i == points.end() ? 0 : i->second.flags;
}

int FakeObjectiveServices::ctpt_get_point_object(int n) {
    auto i = points.find(n);
    return i == points.end() ? -1 : i->second.object;
}

int FakeObjectiveServices::ctpt_get_point_owner(int n) {
    // Index -1 asks for all_owner here, but ctpt_get_point_info answers -1 for it whatever
    // all_owner holds.
    if (n == -1) return all_owner;
    auto i = points.find(n);
    return i == points.end() ? -1 : i->second.owner;
}

int FakeObjectiveServices::ctpt_get_point_info(int n) { return n == -1 ? -1 : ctpt_get_point_owner(n); }

bool FakeObjectiveServices::ctpt_get_core(int team, CtptCore& out) {
    auto i = cores.find(team);
    if (i == cores.end()) return false;
    out = i->second;
    return true;
}

bool FakeObjectiveServices::ctpt_point_is_open(int n) {
    auto i = points.find(n);
    // A point is open when it exists and the bit of value 4 is clear: flags 3 is open, flags 5 is
    // not. An unknown point is not open, even though ctpt_point_flags_at gives 0 for it.
    return i != points.end() && !(i->second.flags & 4u);
}

int FakeObjectiveServices::ctpt_find_nearest(Vec3 pos) {
    int best = -1;
    float best_d = 0;
    for (const auto& [n, p] : points) {
        const float dx = p.pos.x - pos.x, dy = p.pos.y - pos.y, dz = p.pos.z - pos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // Squared distances are enough for comparing. The strict test keeps the lower index on a
        // tie, since the map runs in ascending order.
        if (best < 0 || d < best_d) best = n, best_d = d;
    }
    return best;
}

bool FakeObjectiveServices::ctpt_core_damage(int n, float damage, PlayerId attacker, bool, bool) {
    // Damage is cut to a whole number in the text only: 0.5 is logged as 0 but still returns true
    // for a known point.
    calls.push_back("ctpt_core_damage " + std::to_string(n) + " " + std::to_string(int(damage)) + " " +
                    std::to_string(attacker));
    return points.count(n) != 0 && damage > 0;
}

int FakeObjectiveServices::objective_owner(int id) {
    auto i = objective_owners.find(id);
    return i == objective_owners.end() ? -1 : i->second;
}

int FakeObjectiveServices::aether_get_key(Handle h) {
    auto i = plant_type.find(h.key);
    return i == plant_type.end() ? -1 : i->second;
}

bool FakeObjectiveServices::aether_find(Key key, Handle& out) {
    // plant_team alone decides whether a plant exists; one without a plant_type entry is found,
    // and aether_get_key gives -1 for it.
    if (!plant_team.count(key)) return false;
    out = {key, nullptr};
    return true;
}

int FakeObjectiveServices::aether_get_team(Handle h) {
    auto i = plant_team.find(h.key);
    return i == plant_team.end() ? -1 : i->second;
}

void FakeObjectiveServices::aether_apply_damage(Key key, float damage, PlayerId attacker, uint32_t, bool by_class) {
    calls.push_back("aether_apply_damage " + std::to_string(key) + " " + std::to_string(int(damage)) + " " +
                    std::to_string(attacker) + (by_class ? " class" : ""));
}

void FakeObjectiveServices::objective_hit(const HitArgs& h) {
    calls.push_back("objective_hit " + std::to_string(h.key) + " " + std::to_string(h.owner));
}

Key FakeObjectiveServices::aether_register_plant(int kind, int index, int team, float, bool announce) {
    calls.push_back("aether_register_plant " + std::to_string(kind) + " " + std::to_string(index) +
                    (announce ? " announce" : ""));
    // The low 12 bits hold the index and the next 8 the kind, so kind 2 with index 5 gives
    // 0x3FF02005. Registering the same pair again replaces the stored team.
    const Key key = Key(0x3FF00000u | (uint32_t(kind & 0xFF) << 12) | (uint32_t(index) & 0xFFFu));
    plant_team[key] = team;
    plant_type[key] = kind;
    return key;
}

void FakeObjectiveServices::on_form(int source, AbstractNetForm& form) {
    calls.push_back("on_form " + std::to_string(source) + " " + std::to_string(form.kind()));
}

void FakeObjectiveServices::seed(ObjectiveSeed s) { calls.push_back("seed " + std::to_string(int(s))); }
