// What other subsystems ask of a zako unit: life, presence, name, aim points, the area
// weapon's cover; and the angle wrap the body's blending uses.
#include <cmath>

#include "enemy/ene_id.h"
#include "enemy/zako/zako.h"

// Answers other subsystems from the unit's stored state without changing it; the pointer queries
// take null and answer false or nullptr, so a failed lookup can be passed straight in. Alive means
// any state but 0 and 5, while present is narrower: 1 or 2.
bool zako_is_alive(const ZakoUnit* u) { return u && u->state != 0 && u->state != 5; }
bool zako_is_present(const ZakoUnit* u) { return u && (u->state == 1 || u->state == 2); }

const char* zako_get_name(const ZakoUnit* u) {
    if (!u || u->id == ENEMY_ID_NONE || enemy_id_kind(u->id) > 5) return nullptr;
    const int cat = ene_get_kind_category(u->id);
    if (cat != 0 && cat != 1) return nullptr;
    const EneGroupMember* m = ene_find_member(u->id, nullptr);
    if (!m || m->type != 1 || m->state < 0 || m->state > 3) return nullptr;
    return "Drone";
}

// A null out turns this into a plain existence test. A part outside 0 to 5 gets the bare body
// position; part 2 of a body at height 10 gives 12.8.
bool zako_get_aim_pos(Vec3* out, int part, const ZakoUnit* u) {
    static constexpr float kRaise[6] = {0.0f, 1.4f, 2.8f, 2.8f, 2.8f, 1.4f};
    if (!u) return false;
    if (out) *out = Vec3{u->body.pos.x, u->body.pos.y + (part >= 0 && part < 6 ? kRaise[part] : 0.0f), u->body.pos.z};
    return true;
}

bool zako_area_covers(const ZakoUnit& u, const Vec3& centre, float radius, int arms_category) {
    if (!(u.status & ZAKO_S_FIRING) || !u.arms) return false;
    if (zako_arms_category(u.arms) != arms_category || !zako_has_area_weapon(u) || u.open_state != 2) return false;
    const Vec3 d = vec3_sub(centre, u.body.pos);
    const float reach = u.area_radius + radius;
    return vec3_dot(d, d) <= reach * reach;
}

namespace {
float wrap_one(float a) {
    constexpr float kPi = 3.14159265358979f, kTwoPi = 6.28318530717959f;
    // Infinity would never leave the loops below, since subtracting a turn leaves it infinite.
    if (!std::isfinite(a)) return 0.0f;
    // Large angles drop their whole turns at once, keeping the loops short.
    if (std::fabs(a) > 20.0f * kPi) a = std::fmod(a, kTwoPi);
    while (a > kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}
}  // namespace

void angles_wrap(Vec3& out, const Vec3& in) { out = Vec3{wrap_one(in.x), wrap_one(in.y), wrap_one(in.z)}; }
