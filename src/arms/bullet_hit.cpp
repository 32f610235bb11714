// What a bullet's touch does: direct damage to objects that are not robots or enemies,
// the shock wave, the designated-target hit, the impact effect and the hit, fly-by and
// end sounds; the reach tests other subsystems run against bullets.
#include <algorithm>
#include <cmath>

#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/atob.h"
#include "arms/bullet.h"
#include "arms/arms_imports.h"
#include "base/mat.h"
#include "base/objhandle.h"
#include "effect/efc_links.h"
#include "field/field_services_adapters.h"
#include "field/item_arms.h"
#include "field/machine.h"
#include "field/marker.h"
#include "model/robbody.h"
#include "model/robdata.h"
#include "model/robmodel.h"
#include "objective/ctpt.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "effect/shockwave.h"
#include "sound/sound.h"

namespace {

// Turns the hit recorded in a BulletWork into its consequences. bullet_apply_damage builds a
// BulletObjectHit from the hit, the arms tables and the shooter's assembly, and hit_object passes
// it to the subsystem that owns the object; explosive arms leave there early and act through
// bullet_blast instead. The functions share the bullet's state bits: SHOCK records that a wave was
// started and DESIGNATED_HIT that the locked target was tried, so later calls can tell.
// bullet_in_reach and bullet_test_hit work the other way round, letting a caller ask whether a
// target lies inside a bullet's current radius.
constexpr uint32_t B(int n) { return 1u << n; }
bool alt_of(const BulletWork& b) { return (b.d.flags & bdesc::ALT_RECORD) != 0; }
const float* bparams(const BulletWork& b) { return get_arms_params(b.d.arms_id, alt_of(b)); }
int group_of(const BulletWork& b) { return get_arms_group(b.d.arms_id); }

// Picks the parameter slot that holds the fixed multiplier of an arms group. bullet_apply_damage
// puts this value in place of the usual A * L when arms_alt_hit_rule holds, so a group added to
// that rule needs a case here too, or its multiplier becomes 0.
float group_value(const BulletWork& b) {
    const float* p = bparams(b);
    switch (group_of(b)) {
    case 27: case 31: case 57: case 74: return p[0];
    case 32: case 51: case 76: return p[3];
    case 59: case 89: return p[1];
    default: return 0.0f;
    }
}

// A negative cue means no sound, so table entries of -1 and unset record cues can be passed in
// unchecked.
void play(int cue, const Vec3& at, float volume) {
    if (cue >= 0) snd_se_play_at(cue, &at, 80.0f, volume, 0.0f, false);
}

}  // namespace

// Group 63 homes its hit on the designated target at any time, group 95 only when the shot was
// charged.
bool bullet_uses_target_lock(const BulletWork& b) {
    const int g = group_of(b);
    return g == 63 || (g == 95 && (b.d.flags & bdesc::CHARGED));
}

// Groups 51 and 57 follow this rule as a whole, groups 27 and 59 only for the listed ids: 773 in
// group 27 qualifies, 775 does not. A true result swaps the multiplier for group_value, limits the
// damage to the shooter's own side and rules out lasting effects.
bool arms_alt_hit_rule(const BulletWork& b) {
    const int g = group_of(b), id = b.d.arms_id;
    return (g == 27 && ((id >= 772 && id <= 774) || id == 939)) ||
           (g == 59 && ((id >= 941 && id <= 943) || id == 998)) || g == 51 || g == 57;
}

// The table radius grows by the shooter's assembly bonus, scaled by the arms' own ratio. The bonus
// needs a player as owner, a source handle whose top four bits are not 1, and a live player work;
// otherwise the plain table value is returned. bullet_in_reach uses the same radius, so a change
// here also moves the reach tests.
float bullet_shockwave_radius(const BulletWork& b) {
    float r = get_arms_value_a(b.d.arms_id, alt_of(b));
    if (arms_owner_is_player(b.d.owner) && (b.d.source >> 28) != 1)
        if (PlayerWork* w = get_player_work(b.d.owner))
            r += get_arms_attr_ratio(b.d.arms_id, 1, alt_of(b)) * w->assembly.shock_radius_bonus;
    return r;
}

// Spawns one of three shapes: a sphere without a second point, a capsule from the bullet to that
// point when segment is set, or a cone aimed at it otherwise. Returns null for an INERT bullet,
// and whatever the spawn call gave in the other cases, so callers must expect null.
void* bullet_start_shockwave(BulletWork& b, const Vec3* second, bool segment, uint32_t exclude) {
    if (b.d.flags & bdesc::INERT) return nullptr;
    float L = get_arms_level_scale(b.d.arms_id, b.d.charge_stage, alt_of(b));
    float R = bullet_shockwave_radius(b);
    // Group 71 spends its level scale on size: with L = 1.5 and R = 4 the wave gets radius 6 and
    // level 1, so the scale is not counted twice.
    if (group_of(b) == 71) R *= L, L = 1.0f;
    float falloff = 1.0f;
    // Full strength up to 150 travelled, then a linear drop: 200 gives 1 - 50 * 0.01 = 0.5. The
    // clamp below puts a floor under it, so 240 (0.1) and anything beyond 250 (0) both end at 0.2.
    if (b.travelled > 250.0f)
        falloff = 0.0f;
    else if (b.travelled > 150.0f)
        falloff = 1.0f - (b.travelled - 150.0f) * 0.01f;
    falloff = std::clamp(falloff, 0.2f, 1.0f);
    // The array is positional. The alternate-record choice goes in twice, as slot 3 and as bit
    // 0x100 of slot 8, and the two must agree; bit 0 of slot 8 says the owner has gone.
    const int32_t attack[10] = {b.d.owner, 1, b.d.arms_id, alt_of(b) ? 1 : 0, 0, 0, -1, 0,
                                int32_t(((b.state & bstate::OWNER_GONE) ? 1 : 0) | (alt_of(b) ? 0x100 : 0)), 0};
    const float c[3] = {b.pos.x, b.pos.y, b.pos.z};
    const int damage = get_arms_attr_sum(b.d.arms_id, 0, alt_of(b));
    ShockWave* w;
    if (!second) {
        w = shockwave_spawn(c, attack, R, damage, int(b.d.source), L, falloff);
    } else if (segment) {
        const float off[3] = {second->x - b.pos.x, second->y - b.pos.y, second->z - b.pos.z};
        w = shockwave_spawn_capsule(damage, off, c, attack, R, int(b.d.source), true, false, falloff);
    } else {
        Vec3 ax = vec3_sub(*second, b.pos);
        // The cone takes a direction, so the vector to the second point is reduced to unit length,
        // whereas the capsule above needs the full offset. The angle passed is a quarter turn in
        // radians.
        vec_normalize(ax);
        const float axis[3] = {ax.x, ax.y, ax.z};
        w = shockwave_spawn_cone(damage, axis, c, 1.5707964f, attack, R, int(b.d.source), falloff);
    }
    // Entering the handle in the wave's hit list beforehand makes it count as already hit. This is
    // done only for handles with top bits 0, and the count is checked against SKWV_HITS so the
    // list is not overrun.
    if (w && exclude != OBJ_HANDLE_NONE && (exclude >> 28) == 0 && w->hit_count < SKWV_HITS)
        w->hits[w->hit_count++] = exclude;
    // Set even when no wave could be spawned. straight_end reads the bit to avoid a second blast,
    // and the crawler clears it after each of its periodic blasts.
    b.state |= bstate::SHOCK;
    return w;
}

// The full explosion at the bullet's current position, so callers must move b.pos to the wanted
// spot first. An INERT bullet gets neither effect nor wave here, but its end sound still goes
// through bullet_end_sound.
void bullet_blast(BulletWork& b, uint32_t exclude) {
    bullet_spawn_impact(b, false);
    bullet_start_shockwave(b, nullptr, false, exclude);
    bullet_end_sound(b);
}

namespace {

// A direct hit handed to the owner of the object: machines, items, plants, cores, and of
// the composites only markers (sub-kind 0), which take the arms value for target kind 0
// times the multiplier, whole.
void hit_object(const BulletObjectHit& h) {
    // A NaN or infinite multiplier is dropped before it can reach any object's damage sum.
    if (!std::isfinite(h.multiplier)) return;
    switch (h.kind) {
    case 1: {
        MachineHit m;
        m.key = h.key;
        m.arms = h.arms_id;
        m.shooter = h.owner;
        machine_damage_by_arms(h.owner, m, h.alt, h.multiplier);
        return;
    }
    case 2: {
        HitArgs a;
        a.alt = h.alt;
        a.owner = h.owner;
        a.key = Key(h.key);
        a.arms_id = h.arms_id;
        a.multiplier = h.multiplier;
        a.source = h.source;
        a.flags = h.flags;
        field_item_hit(a);
        return;
    }
    case 3: plant_damage_by_arms(h.alt, h.owner, int32_t(h.key), h.arms_id, h.multiplier, h.flags); return;
    case 8:
        // A core's body (kind 8) or its point (kind 4).
        if ((h.key >> 28) == 8 || (h.key >> 28) == 4)
            ctpt_core_damage_by_arms(h.alt, h.owner, int(h.key & 0xFF), h.arms_id, h.multiplier);
        return;
    case 12:
        if (obj_handle_subkind(h.key) != int32_t(OBJ_SUB_MARKER)) return;
        // The product is cut toward zero, not rounded: a value of 55 at multiplier 0.5 gives 27.5
        // and is applied as 27.
        marker_apply_damage(h.key, float(int(float(get_arms_param_value(h.arms_id, h.owner, 0, h.alt)) * h.multiplier)),
                            h.owner, h.source, false, false);
        return;
    default: return;
    }
}

}  // namespace

// Returns at once when nothing was hit (top bits 0xF) or when the arms are explosive. Robots, kind
// 0, fall to the default case and get nothing here. Which factors count depends on the object
// kind, and lasting effects are added only after the direct damage.
void bullet_apply_damage(BulletWork& b) {
    const uint32_t kind = b.hit.handle >> 28;
    if (kind == 0xF || bullet_arms_explosive(b)) return;
    const bool alt = alt_of(b);
    float L = get_arms_level_scale(b.d.arms_id, b.d.charge_stage, alt);
    if (group_of(b) == 95 && (b.d.flags & bdesc::CHARGED)) {
        const float base = arms_calc_damage(0, get_arms_record(b.d.arms_id, alt), b.d.owner, -1);
        // Turns a flat charge bonus into a factor on the base damage: base 100 with parameter 50
        // gives 150 / 100 = 1.5. A base of zero or less would make the division meaningless, so a
        // fixed 5 is used.
        L *= base > 0 ? (bparams(b)[1] + base) / base : 5.0f;
    }
    float A = 1.0f;
    const uint32_t sk = b.d.source >> 28;
    if ((sk == 0 || sk == 2) && !arms_owner_is_master(b.d.owner))
        if (PlayerWork* w = get_player_work(b.d.owner))
            if (w->assembly.damage_factor > 0) A = w->assembly.damage_factor;
    const bool here = arms_owner_here(b.d.owner);
    const bool special = arms_alt_hit_rule(b);
    // Called before the switch, so the item learns of the touch even when the rules below give it
    // no damage, for instance when the shooter is not on this side.
    if (kind == 2) item_on_bullet_hit(&b, b.hit.key);
    // Filled by position, so this list must keep the field order of BulletObjectHit. The
    // multiplier starts as A * L; the cases below replace it where a kind has its own rule.
    BulletObjectHit h{int(kind), special, false, !here, b.d.owner, b.hit.key, b.d.arms_id, A * L, b.d.source, 0, alt};
    bool lasting = kind == 1 || kind == 2 || kind == 3 || kind == 8 || kind == 12;
    switch (kind) {
    case 1:
        if (special) {
            // Fixed-multiplier hits are applied only where the shooter is local, so the other
            // sides do not count them again.
            if (!here) return;
            h.multiplier = group_value(b);
            lasting = false;
        } else {
            h.flags = (here ? 0 : 4) | ((b.state & bstate::OWNER_GONE) ? 0x80 : 0) | ((b.state & bstate::CRITICAL) ? 1 : 0);
            h.part_hit = b.hit_result == 2;
            // A hit with result 2 does its direct damage but leaves no timed effect on the
            // machine.
            if (h.part_hit) lasting = false;
        }
        break;
    case 2: case 8: case 12:
        if (!here || special) return;
        // Items, cores and markers take the level scale alone; the shooter's damage factor A is
        // left out on purpose of this assignment, which replaces the A * L set above.
        h.multiplier = L;
        break;
    case 3:
        if (special) {
            if (!here) return;
            h.multiplier = group_value(b);
        } else {
            // Hit result 1 multiplies by 2.5: with A = 1.2 and L = 1 the multiplier becomes 3.
            h.multiplier = (b.hit_result == 1 ? 2.5f : 1.0f) * A * L;
            h.remote = !here;  // the enemy side's record is passed on by every cabinet
        }
        break;
    default:
        return;
    }
    hit_object(h);
    // A fixed-multiplier hit on kind 3 also arrives here, and bullet_apply_lasting then turns it
    // away by the same arms_alt_hit_rule.
    if (lasting) bullet_apply_lasting(b);
}

// Lasting effects are timed links of the link task ("ATOB").
void bullet_apply_lasting(BulletWork& b) {
    if (arms_alt_hit_rule(b)) return;
    float v = 0, d = 0;
    if (!get_arms_pair_params(b.d.arms_id, &v, &d, alt_of(b))) return;
    const int id = b.d.arms_id;
    const bool once = (id >= 767 && id <= 770) || id == 936;
    // These ids do not stack: while a link from the same source still runs on the object, a
    // further hit adds nothing. Other arms add a new link on every hit.
    if (once && atob_count(0, int32_t(b.hit.handle), int32_t(b.d.source)) > 0) return;
    // The table gives the duration in seconds and the link wants frames, hence the kFrameRate
    // factor; the effect value is cut to a whole number.
    atob_add(int32_t(b.hit.handle), int32_t(b.d.source), 0, d * kFrameRate, id, int(v), b.hit_result,
             uint8_t(alt_of(b) ? 1 : 0));
}

// Makes a bullet strike its locked robot even though the sweep did not touch it, by rewriting
// b.hit as if it had. Returns true only when the hit was replaced; on false b.hit is unchanged and
// the caller goes on with the real one.
bool bullet_force_target_hit(BulletWork& b) {
    if (b.state & bstate::DESIGNATED_HIT) return false;
    // Marked before the other checks, so a bullet gets one attempt, successful or not. That lets
    // straight_end call this again after straight_update without a double hit.
    b.state |= bstate::DESIGNATED_HIT;
    if (!bullet_uses_target_lock(b)) return false;
    const uint32_t t = b.d.target;
    // The target must be a robot, and if the sweep already hit that very handle the real hit is
    // kept.
    if ((t >> 28) != 0 || t == b.hit.handle) return false;
    const int p = obj_handle_index(t);
    const RobModel* m = get_player_robot(p);
    const int part = b.d.target_part;
    const Mat4* pm = (m && part < ROB_BONES) ? rob_body_world_matrix(m->body, part) : nullptr;
    if (!pm) return false;
    Vec3 at;
    mat_transform_point(*pm, {0, 0, 0}, at);
    // From half a metre in front of the part, against the flight direction, toward it.
    const Vec3 from = vec3_sub(at, vec3_scale(b.dir, 0.5f));
    Vec3 point, normal;
    int hit_part = -1;
    // Even a designated hit needs the segment to meet the robot's shape; a miss leaves the bullet
    // as it was.
    if (!robmodel_part_hit_segment(m, from, at, &point, &normal, &hit_part)) return false;
    bullet_hit_clear(b.hit);
    b.hit.handle = t;
    b.hit.point = point;
    b.hit.part = hit_part;
    b.hit.normal = vec3_scale(b.dir, -1.0f);
    b.hit.hit_kind = 2;
    b.hit.key = obj_handle_key(t);
    b.pos_sweep = from;
    b.hit_kinds |= 1u;
    b.hit_surface |= 0x80;
    if (weak_part_test(hit_part)) b.state |= bstate::CRITICAL;
    if (get_player_life_ratio(p) > 1e-5f) b.state |= bstate::HIT_ALIVE;
    return true;
}

void bullet_spawn_impact(BulletWork& b, bool final_hit) {
    if (b.d.flags & bdesc::INERT) return;
    // A kind 7 bullet that has already passed a shield shows no further impact on objects of kind
    // 7.
    if ((b.hit.handle >> 28) == 7 && (b.state & bstate::PASSED_SHIELD) && b.d.kind == 7) return;
    efc_link_bullet_effect(BulletEffect::Impact, b, final_hit);
}

// Chooses one cue from the struck object, the arms' sound class and the surface, then decides
// whether it plays at a place or directly. Call it after the hit is final: HIT_ALIVE, CRITICAL and
// b.hit are all read here.
void bullet_hit_sound(BulletWork& b) {
    const ArmsRecord& r = get_arms_record(b.d.arms_id, alt_of(b));
    // Both cue tables have nine rows, so the clamp keeps a bad class in the record from reading
    // past them.
    const int c = std::clamp(r.hit_sound_class, 0, 8);
    const uint32_t kind = b.hit.handle >> 28;
    int cue = -1;
    float vol = 1.0f;
    bool robot_table = false;
    if (kind == 0) {
        // The columns are normal and critical for a robot without HIT_ALIVE, then normal and
        // critical for one with it.
        static const int cues[9][4] = {{-1, 65787, -1, 67123},      {65788, 65789, 67124, 67125},
                                       {65790, -1, 65790, -1},      {65545, -1, 65545, -1},
                                       {-1, 65787, -1, 67123},      {-1, -1, -1, -1},
                                       {66090, 66095, 67126, 67127}, {66155, -1, 66155, -1},
                                       {66997, -1, 67128, -1}};
        robot_table = true;
        const bool alive = (b.state & bstate::HIT_ALIVE) != 0;
        const bool crit = (b.state & bstate::CRITICAL) != 0;
        const int* row = cues[c];
        // A critical cue of -1 falls back to the normal one: class 1, alive and critical, gives
        // 67125, while class 2 has -1 there and gives 65790.
        cue = crit && row[alive ? 3 : 1] >= 0 ? row[alive ? 3 : 1] : row[alive ? 2 : 0];
        if ((c == 0 || c == 4) && !crit) {
            static const int pick[2][3] = {{65784, 65785, 65786}, {67122, 67120, 67121}};
            // The upper limit stays below 3 so that the cut to int gives 0, 1 or 2 and never an
            // index past the row.
            cue = pick[alive ? 1 : 0][int(arms_rand(0.0f, 2.999f))];
        }
        if (c == 7 && group_of(b) == 57) cue = 66792;
        const int p = obj_handle_index(b.hit.handle);
        if (is_same_team(b.d.owner, p) || is_player_down(p)) vol = 0.3f;
    } else if (b.hit.attribute & B(6)) {
        cue = (kind == 2 && b.hit_result == 13) ? 66317 : 65904;
    } else {
        static const int surface[9][5] = {
            {65855, 65853, 65856, 66263, 65854}, {65859, 65857, 65860, 66264, 65858},
            {65848, 65861, 65862, 66265, 65847}, {65851, 65849, 65852, 66262, 65850},
            {65848, 65861, 65862, 66265, 65847}, {65794, 65794, 65794, 65794, 65794},
            {66092, 66093, 66094, 66266, 66091}, {66122, 66120, 66123, 66267, 66121},
            {67084, 67081, 67085, 67083, 67082}};
        // The first matching bit wins, so a surface with both 0x80 and 0x20 uses column 0; column
        // 4 serves everything unmarked.
        const int sc = (b.hit_surface & 0x80) ? 0 : (b.hit_surface & 0x400) ? 1 : (b.hit_surface & 0x20) ? 2
                       : (b.hit_surface & 0x20000) ? 3 : 4;
        cue = surface[c][sc];
    }
    if (cue >= 0) {
        // A pilot's own hits on robots are requested without a position, so their loudness does
        // not depend on where the bullet landed. Bit 30 of the record's flags opts out of this.
        if (robot_table && arms_owner_is_pilot(b.d.owner) && !(r.flags & B(30)))
            snd_se_request(cue, vol, 2, 0.0f, 0.0f);
        else
            play(cue, b.pos, vol);
    }
    if ((b.d.arms_id >= 666 && b.d.arms_id <= 668) || b.d.arms_id == 920)
        if (b.d.flags & bdesc::CHARGED) play(r.bullet_sound, b.pos, 1.0f);
}

void bullet_end_sound(BulletWork& b) {
    // Group 13 sounds its end only while hit_kinds is exactly 0x8000; any other bit added by a
    // touch silences it.
    if (group_of(b) == 13 && b.hit_kinds != 0x8000) return;
    play(get_arms_record(b.d.arms_id, alt_of(b)).end_sound, b.pos, 1.0f);
}

// Tells whether a target of radius r lies within the bullet's present effect. Kinds without a case
// have no reach, and apart from the proximity trigger a bullet must be in KEEP and younger than
// max_age.
bool bullet_in_reach(const Vec3& point, const BulletWork& b, const Vec3& target, float r, uint32_t) {
    const float d = std::sqrt(point_dist_sq(&point, &target));
    const float* p = bparams(b);
    const bool young = b.age < b.max_age;
    switch (b.d.kind) {
    case 1:
        // A resting proximity grenade uses its trigger radius, not the blast radius, and does so
        // without KEEP because it has not gone off yet.
        if ((b.d.flags & bdesc::PROXIMITY) && (b.state & bstate::RESTING)) return d <= p[4] + r;
        return young && (b.state & bstate::KEEP) && d <= bullet_shockwave_radius(b) + r;
    case 3: case 7:
        return young && (b.state & bstate::KEEP) && d <= bullet_shockwave_radius(b) + r;
    case 13: {
        if (!(b.state & bstate::KEEP) || (b.state & bstate::RESTING) || b.age > p[7] * kFrameRate || !young)
            return false;
        const float H = p[4], R = bullet_shockwave_radius(b);
        const int span = int(kFrameRate * p[7]);
        const float k = (p[7] > 0 && span > 0) ? b.age / float(span) : 1.0f;
        // The radius moves evenly from H to R during p[7] seconds: with H = 2, R = 10 and half the
        // time gone, it is 2 + 8 * 0.5 = 6, plus the target's own r.
        return d <= H + (R - H) * k + r;
    }
    default:
        return false;
    }
}

// Returns the reach on every call, but sets *out to 1 only the first time a key is reached, so
// damage can be given once per target. *out is never cleared here, so the caller must zero it.
// With a null out nothing is recorded and the test can be repeated freely. Team -1 skips the team
// check.
bool bullet_test_hit(int team, const Vec3& target, float radius, BulletWork& b, uint32_t key, uint8_t* out) {
    if (team != -1) {
        const int bteam = (b.d.flags & bdesc::TEAM0) ? 0 : 1;
        if (bteam == team && !arms_friendly_fire()) return false;
    }
    const bool reach = bullet_in_reach(b.pos, b, target, radius, key);
    if (reach && out && !bullet_hitset_has(b, key)) {
        bullet_hitset_add(b, key);
        *out = 1;
    }
    return reach;
}
