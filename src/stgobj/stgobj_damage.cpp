// Damage and repair of the stage-object set: shock waves, beams, damage zones and repair
// items turned into damage or repair of each object's field object. Only hits whose
// attacker (or repairer) is simulated on this cabinet are applied.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "arms/armsparam.h"
#include "base/geom.h"
#include "effect/shockwave.h"
#include "field/field_services_adapters.h"
#include "field/marker.h"
#include "player/player.h"
#include "objective/plant.h"
#include "stage/stage_imports.h"
#include "stgobj/stgobj_internal.h"
#include "stgobj/stgobj_world.h"

namespace {

// Per beam: the objects it has already hit once (continuous damage from the second frame).
std::unordered_map<uint32_t, std::unordered_set<int32_t>> g_beam_hits;

// Takes three consecutive floats of a shape record as a local point, so callers step through the
// record by offset: s + 1 is a sphere's centre or a quad's first corner.
Vec3 xf(const Mat4& m, const float* p) {
    Vec3 out;
    mat_transform_point(m, Vec3{p[0], p[1], p[2]}, out);
    return out;
}

// The plant takes the damage (against its target class when asked) for the next report.
void apply(int32_t key, float damage, uint32_t attacker, uint32_t flags, bool by_class) {
    // Written as a negated test so that NaN is dropped along with zero and negative damage.
    if (!(damage > 0)) return;
    if (by_class) plant_damage_by_target_class(key, damage, int32_t(attacker), flags);
    else plant_damage(key, damage, int32_t(attacker), flags);
}

// The burning markers as damage zones, on their deployer's account; only a deployer
// simulated here deals the damage, so each burn is applied once in the network.
int burning_markers(StgZone* out, int max) {
    // The buffer holds 64 areas, so max is clamped to that before the query. A null out gives a
    // count of 0 and nothing is written.
    MarkerArmedArea a[64];
    const int n = out ? std::clamp(marker_armed_areas(a, std::clamp(max, 0, 64)), 0, 64) : 0;
    for (int i = 0; i < n; ++i) {
        const int p = a[i].deployer;
        out[i].pos = a[i].pos;
        out[i].radius = a[i].radius;
        out[i].value = a[i].damage;
        out[i].owner = uint32_t(p);
        // The range test comes before the player lookup. A marker with deployer -1 stays
        // non-local, so its wrapped owner value is never charged with damage.
        out[i].local = p >= 0 && p < 24 && is_player_controlled_here(PlayerId(p));
    }
    return n;
}

// Repair strength column of an arms category (the alternate table reads the same columns).
int repair_column(int category) {
    // A category without a column gives -1, which the repair loop turns into strength 0 instead of
    // using it as an index.
    switch (category) {
    case 27: case 51: return 2;
    case 31: case 57: case 74: return 0;
    case 32: case 76: return 3;
    case 59: return 5;
    case 89: return 1;
    default: return -1;
    }
}

}  // namespace

// Builds the pose in a fixed order: translation, then z, x and y rotation. Both the touch test and
// the shock wave test place their shapes with it, so a change of order moves the hit shapes for
// waves, beams and zones alike.
void stgobj_packet_matrix(const StgPollPacket& p, Mat4& m) {
    mat_identity(m);
    mat_translate(m, p.pos.x, p.pos.y, p.pos.z);
    mat_rot_z(m, p.rot.z);
    mat_rot_x(m, p.rot.x);
    mat_rot_y(m, p.rot.y);
}

// Tests a world-space sphere against the packet's shapes and stops at the first hit, so weight
// comes from the first touching shape in the list, not the heaviest. On a miss weight is left as
// it was.
bool stgobj_shapes_touch(const StgPollPacket& p, const float sphere[4], float* weight) {
    if (!p.shapes || p.count <= 0) return false;
    Mat4 m;
    stgobj_packet_matrix(p, m);
    const Vec3 c{sphere[0], sphere[1], sphere[2]};
    for (int i = 0; i < p.count; ++i) {
        const float* s = p.shapes[i].v;
        bool hit;
        if (p.type == 0) {
            // Type 0 records hold weight, centre and radius in s[0] to s[4]. Squared distances
            // avoid a root: radii 1 and 0.5 touch up to a squared distance of 2.25.
            const Vec3 w = xf(m, s + 1);
            const Vec3 d = vec3_sub(w, c);
            const float r = s[4] + sphere[3];
            hit = vec3_dot(d, d) <= r * r;
        } else {
            // Other types hold a quad: the weight in s[0], then four corners of three floats each
            // in s[1] to s[12].
            Vec3 q[4];
            for (int k = 0; k < 4; ++k) q[k] = xf(m, s + 1 + 3 * k);
            hit = sphere_quad_hit(q, Sphere{c.x, c.y, c.z, sphere[3]}, nullptr);
        }
        if (hit) {
            if (weight) *weight = s[0];
            return true;
        }
    }
    return false;
}

// Looks for a shock wave on each shape, keeps the one whose centre lies nearest its contact point,
// and applies at most one wave per call.
void stgobj_poll_damage(const StgPollPacket& p) {
    if (!p.shapes || p.count <= 0 || p.owner_key == -1) return;
    Mat4 m;
    stgobj_packet_matrix(p, m);
    // The wave's target key is a fixed tag plus the low 28 bits of the owner key, so key 5 becomes
    // 0x30000005. The plant calls below take the plain owner key instead.
    const uint32_t target = 0x30000000u + (uint32_t(p.owner_key) & 0x0FFFFFFFu);
    float best = FLT_MAX, strength = 0, weight = 1;
    ShockWave* wave = nullptr;
    for (int i = 0; i < p.count; ++i) {
        const float* s = p.shapes[i].v;
        float contact[3] = {0, 0, 0};
        ShockWave* w;
        if (p.type == 0) {
            const Vec3 c = xf(m, s + 1);
            const float sph[4] = {c.x, c.y, c.z, s[4]};
            w = shockwave_hit_objects(sph, nullptr, target, 0, contact, nullptr);
        } else {
            float quad[12];
            for (int k = 0; k < 4; ++k) {
                const Vec3 c = xf(m, s + 1 + 3 * k);
                quad[3 * k] = c.x;
                quad[3 * k + 1] = c.y;
                quad[3 * k + 2] = c.z;
            }
            w = shockwave_hit_objects(nullptr, quad, target, 0, contact, nullptr);
        }
        if (!w) continue;
        const float st = shockwave_strength_at(contact, w);
        float centre[3];
        shockwave_get_position(w, centre);
        const float dx = centre[0] - contact[0], dy = centre[1] - contact[1], dz = centre[2] - contact[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        // The strength and weight are taken together with the wave, so they belong to the same
        // shape. At equal distance the later shape wins.
        if (st > 0 && d2 <= best) {
            best = d2;
            wave = w;
            strength = st;
            weight = s[0];
        }
    }
    if (!wave) return;
    const bool by_arms = wave->attack[1] == 1;
    if (by_arms) {
        const int cat = get_arms_id_category(wave->attack[2]);
        // These categories leave before the push below, so the wave is not marked with this
        // target.
        if (cat == 20 || cat == 62 || cat == 102) return;
    }
    // Power loses its fraction before strength scales it. For arms this value is just a gate;
    // their damage is computed separately below.
    const float raw = float(int(shockwave_get_power(wave))) * strength;
    if (raw <= 0) return;
    // A shape weighted above 1 marks the hit with flag 1; the small margin keeps a weight of 1
    // with rounding error from counting.
    const bool critical = weight > 1.00001f;
    const uint32_t attacker = uint32_t(wave->attack[0]);
    const float factor = stgobj_attacker_factor(attacker);
    shockwave_list_push(wave, target);
    if (by_arms) {
        // A negative result means no damage is known for these arms, and the wave's own damage is
        // used. With base 100, strength 0.5, factor 1 and weight 1.2 the plant takes 60.
        const float known = stgobj_arms_damage(wave->attack[2], attacker, wave->attack[3], p.owner_key);
        const float base = known >= 0 ? known : shockwave_get_damage(wave);
        apply(p.owner_key, base * strength * factor * weight, attacker, critical ? 1u : 0u, false);
    } else {
        // Truncated a second time after weighting: power 90.7 counts as 90, strength 0.5 makes 45,
        // weight 1.5 makes 67.5, and 67 is applied.
        apply(p.owner_key, float(int(raw * weight)), attacker, critical ? 1u : 0u, true);
    }
}

void stgobj_poll_attacks(const StgPollPacket& p) {
    if (!p.shapes || p.count <= 0 || p.owner_key == -1) return;
    const float step = stgobj_frame_step();
    {
        StgBeam beams[64];
        const int n = std::clamp(stgobj_beams(beams, 64, p.owner_key), 0, 64);
        for (int i = 0; i < n; ++i) {
            const StgBeam& b = beams[i];
            if (!b.local || !b.active) continue;
            if (b.category != 28 && b.category != 65 && b.category != 80) continue;
            const float s[4] = {b.pos.x, b.pos.y, b.pos.z, b.radius};
            float w = 1;
            // This reference stays valid through the iteration because the map is not touched
            // again before the next beam.
            auto& seen = g_beam_hits[b.id];
            if (stgobj_shapes_touch(p, s, &w)) {
                float dmg;
                if (seen.count(p.owner_key)) {
                    // Damage per second is spread over 60 frames and scaled by the frame step: 120
                    // per second at step 1 gives 2 per call, before the attacker factor.
                    dmg = b.damage_per_second / 60.0f * step;  // a frame's share
                } else {
                    seen.insert(p.owner_key);
                    dmg = b.damage;
                }
                apply(p.owner_key, dmg * b.attacker_factor, b.attacker, 2, false);
            } else {
                // Leaving the beam forgets the object, so the next contact with the same beam
                // deals the full first-hit damage again.
                seen.erase(p.owner_key);
            }
        }
    }
    StgZone zones[64];
    const int nz = burning_markers(zones, 64);
    for (int i = 0; i < nz; ++i) {
        const StgZone& z = zones[i];
        if (!z.local || !(z.value > 0)) continue;
        // The zone is tested at the packet's own height, so a marker's y plays no part and its
        // reach is set by x and z around the shape.
        const float s[4] = {z.pos.x, p.pos.y, z.pos.z, z.radius};
        if (stgobj_shapes_touch(p, s)) apply(p.owner_key, z.value * step, z.owner, 2, false);
    }
}

void stgobj_poll_repair(StgObject& o) {
    if (o.owner_key == -1) return;
    StgRepairItem items[64];
    const int n = std::clamp(field_stage_repair_items(items, 64), 0, 64);
    for (int i = 0; i < n; ++i) {
        const StgRepairItem& it = items[i];
        bool counts = false;
        if (it.kind == 21 || it.kind == 5) {
            const float d = o.pos.x - it.pos.x, dy = o.pos.y - it.pos.y, dz = o.pos.z - it.pos.z;
            // Both conditions must hold: the delay, converted from seconds to frames, has passed,
            // and the item lies within 0.75 of the object's position. A delay of 2 seconds needs
            // an age of 120 frames.
            counts = it.age_frames >= it.delay_seconds * 60.0f && d * d + dy * dy + dz * dz <= 0.75f * 0.75f;
        } else if (it.kind == 23) {
            // This kind names its object by key, so neither distance nor age matters.
            counts = it.target_key == o.owner_key;
        }
        // The player range and the side are checked before the plant is called; the locality test
        // keeps a repair from being applied by a cabinet that doesn't simulate the repairer.
        if (!counts || it.player < 0 || it.player > 23 || !it.local || it.side != o.team) continue;
        const int col = repair_column(it.category);
        const float strength = col < 0 ? 0.0f : it.strength[col];
        // The plant takes the frame's share while it is short of its life and not locked;
        // only then is the item used.
        if (plant_repair(o.owner_key, it.player, strength, false)) field_stage_repair_item_used(i);
    }
}

// After this, a beam that is still touching an object counts as a first hit again.
void stgobj_damage_reset() { g_beam_hits.clear(); }
