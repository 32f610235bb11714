// Firing one shot of a unit's current weapon: projectiles and muzzles, aim, the hits
// the shooting cabinet decides, the bullets, burst, heat, recoil and ammunition, and
// the shot forms for the other cabinets.
#include <algorithm>
#include <cmath>

#include "arms/arms_imports.h"
#include "arms/arms_internal.h"
#include "arms/arms_kinds.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/atob.h"
#include "arms/bullet.h"
#include "base/geom_project.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/frametiming.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "base/enemy_id_fields.h"
#include "field/field_services_adapters.h"
#include "field/machine.h"
#include "model/robact.h"
#include "netform/forms.h"
#include "objective/objective_objects.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/battle_report.h"
#include "sound/sound.h"

namespace {

// Turns one firing step of a unit into bullets, damage records, recoil, ammunition use and network
// forms. arms_fire_shot settles the number of projectiles and muzzles, finds a direction and hit
// for each, starts the bullets and gathers the results in ShotRecord entries, which
// arms_send_shot_forms turns into forms. A burst spreads over several calls, its progress kept in
// the unit's burst_count, burst_dir and CYCLE_OPEN flag, and recoil, sound and ammunition wait for
// the call that closes it. The serial below is one counter shared by the owners that draw
// projectile ids here.
uint16_t g_projectile_serial = 0;

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}

float screen_h() {
    const float h = geom_camera().screen_height();
    return h > 0 ? h : 768.0f;
}

// Half angle of a pellet cone of `px` screen pixels with the 50-degree view.
float cone_angle(float px) { return std::atan(px / ((screen_h() / 2.0f) / std::tan(0.43633232f))); }

Vec3 mat_pos(const Mat4& m) { return {m.m[3], m.m[7], m.m[11]}; }
Vec3 mat_fwd(const Mat4& m) {
    Vec3 f;
    mat_transform_dir(m, {0, 0, 1}, f);
    return f;
}

// Needed where two yaws are subtracted across the seam at pi: 3.1 - (-3.1) = 6.2 comes back as
// about -0.083 instead of nearly a full turn.
float wrap_pi(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

}  // namespace

// Layout: tag 0xA in the top four bits, owner code from bit 22, serial in the low 16 bits. Owner
// code 3 with serial 5 gives 0xA0C00005. The tag is what arms_replay_bullets tests before adopting
// an id. The serial wraps from 65535 to 0, so ids repeat after 65536 draws.
uint32_t arms_next_projectile_id(int owner) {
    const uint32_t id = (10u << 28) | (bullet_owner_code(owner) << 22) | g_projectile_serial;
    ++g_projectile_serial;
    return id;
}

// Deals targets out to the muzzles in turn: with first 2, current 6 and three targets, 4 % 3 picks
// handles[1]. At most six handles are read. With no targets the result is -1, whose top nibble 0xF
// callers take as no target.
int arms_pick_target(const TargetSet& t, const MuzzleRef& m) {
    if (t.count <= 0) return -1;
    const unsigned i = unsigned(int(m.current) - int(m.first)) % unsigned(std::min(t.count, 6));
    return int(t.handles[i]);
}

// Adds the carry velocity to the shot's but returns only the length of the sum; the caller keeps
// its own direction. At speed 300 and 60 frames per second, a carry of 0.5 per frame straight
// ahead gives 330, while the same carry sideways gives about 301.5.
float arms_bullet_speed(int kind, const Vec3& dir, int owner, float speed) {
    if (!bullet_kind_row(kind).inherit_velocity || !arms_owner_is_player(owner)) return speed;
    PlayerWork* w = get_player_work(owner);
    if (!w || !w->robctrl) return speed;
    // The object the robot stands on carries its shots along (metres per frame to per second).
    const Vec3 c = get_player_ctrl_target_alive(owner) ? get_player_ctrl_carry(owner) : Vec3{0, 0, 0};
    const Vec3 v = vec3_add(vec3_scale(dir, speed), vec3_scale(c, float(int(nominal_fps))));
    return std::sqrt(vec3_dot(v, v));
}

// The exclusion list is tested first and wins over class, group and id. The replay uses the same
// test for the start sound, so a change here affects both the shooting and the replaying side.
bool arms_uses_speed_bonus(int id) {
    if (arms_in_id_list_c(id)) return false;
    const ArmsRecord& r = get_arms_record(id, false);
    const int g = get_arms_group(id);
    switch (r.arms_class) {
    case 6: case 9: case 13: return true;
    case 7: return g == 100;
    case 8: return g == 32;
    case 15: return (id >= 63 && id <= 65) || (id >= 404 && id <= 406);
    case 21:
        if (in(g, {21, 30, 57, 73})) return true;
        if (g == 25) return in(id, {84, 85, 86, 212, 519, 588, 589, 590, 851, 960, 961, 962});
        return false;
    default: return false;
    }
}

void arms_shooter_reaction(const ArmsSlot& slot, uint32_t shooter) {
    const uint32_t kind = shooter >> 28;
    if (kind == 1 || kind == 2) return;  // vehicles and items react through their owners
    // Weapon 605 reports muzzle 0 whichever muzzle fired.
    rob_act_shoot(slot.model, slot.arms_id == 605 ? 0 : slot.muzzle.current, true, -1.0f);
}

// Bit 0 of the current rule's flag word.
bool arms_friendly_fire() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}

namespace {

// Whether a hit of the owner's marking weapon marks the target.
bool markable(uint32_t h, int owner) {
    const int team = get_player_team(owner);
    const bool ff = arms_friendly_fire();
    // With friendly fire on, the team no longer matters to the cases that use this. The player
    // case does not use it and leaves the decision to is_same_team.
    auto other_side = [&](int t) { return ff || t != team; };
    switch (h >> 28) {
    case OBJ_KIND_PLAYER: {
        const int target = obj_handle_index(h);
        const PlayerWork* w = target >= 0 && target < 24 ? get_player_work(target) : nullptr;
        return w && !is_player_in_reaction(target) && (w->flags2 & 0x200000u) && !is_same_team(owner, target);
    }
    case OBJ_KIND_MACHINE: {
        static constexpr int kClass[11] = {0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 1};
        // The signed cast turns type bytes from 0x80 up negative, so the range test rejects them
        // before the table is indexed. Type 0 is the only entry outside classes 1 and 2.
        const int type = int8_t((h >> 12) & 0xFFu);
        if (type < 0 || type > 10 || (kClass[type] != 1 && kClass[type] != 2)) return false;
        float life = 0;
        int cls = 0;
        if (!machine_life_state(h, life, cls) || !(life > 0)) return false;
        return other_side(obj_handle_team(h));
    }
    case OBJ_KIND_ITEM: {
        // The placing player is the key's owner code; codes above 23 are not players.
        const int placer = int((h >> 22) & 0x3Fu);
        // Own-side items are refused only when friendly fire is off and the placer is a player of
        // the owner's team.
        return ff || placer > 23 || !is_same_team(owner, placer);
    }
    case OBJ_KIND_FIELD_OBJECT: {
        AetherRecord rec{};
        if (!aether_find(h, &rec)) return false;
        const int st = rec.kind & 0xFF;
        if (st == 4 || st == 5 || st >= 8 || !(rec.life > 0)) return false;
        return other_side(rec.team);
    }
    case OBJ_KIND_CONTROL_POINT_BASE: {
        Vec3 p{};
        const int index = obj_handle_index(h);
        if (!ctpt_get_point(index, &p)) return false;
        return other_side(ctpt_get_point_info(index));
    }
    // Enemies have no team test; only category 2 is refused.
    case OBJ_KIND_ENEMY: return ene_get_kind_category(int32_t(h)) != 2;
    case OBJ_KIND_COMPOSITE: {
        if (obj_handle_subkind(h) != int32_t(OBJ_SUB_MARKER)) return false;
        // A marker not found reads team -1 and no link, as the original's look-up gave.
        int32_t t = -1;
        if (!field_obj_marker_team(h, &t)) t = -1;
        return other_side(t);
    }
    default: return false;
    }
}

}  // namespace

// Counts marks by this shooter on the target for group 95. With params[0] = 3, the first two hits
// find 0 and 1 earlier marks and add one each, leaving charge level 2; the third finds 2, so it
// becomes the charged shot and clears the marks. It must run before the bullet is created, because
// it writes CHARGED and the target into the descriptor, and before the forms are sent, because
// they carry the new charge level.
void arms_mark_hit(ArmsUnit& unit, BulletDesc& desc, const HitRecord& hit) {
    arms_unit_wake(unit);
    if (!unit.current) return;
    ArmsSlot& slot = *unit.current;
    if (arms_slot_group(slot) != 95) return;
    // The parameters of the shot being fired: those of the level it was fired at.
    const int level = arms_level_variant(slot.charge_level);
    const float* params = get_arms_params(slot.arms_id, arms_uses_alternate(slot.arms_id, level));
    // Cleared only after the level was read for the parameters. A miss or a target that cannot be
    // marked leaves it at 0.
    slot.charge_level = 0;
    if (hit.handle == OBJ_HANDLE_NONE || !markable(hit.handle, unit.owner)) return;
    const int32_t shooter = int32_t(unit.owner_id);
    const int32_t target = int32_t(hit.handle);
    const int count = atob_count(1, target, shooter);
    if (params[0] <= float(count + 1)) {
        slot.charge_level = 3;
        desc.flags |= bdesc::CHARGED;
        desc.spare = hit.handle;
        atob_remove(target, shooter, 1);
    } else {
        slot.charge_level = 2;
        atob_add(target, shooter, 1, params[2] * kFrameRate, slot.arms_id, 0, 0, 0);
    }
}

void arms_queue_form(AbstractNetForm& form, int owner) {
    arms_imports().queue_form(form, owner);
}

// ---- damage ----

float arms_calc_damage(int kind, const ArmsRecord& rec, int attacker, int target) {
    // An unknown target kind is treated as kind 0, which keeps the multiplier table index in
    // range.
    if (kind < 0 || kind >= ARMS_TARGET_KINDS) kind = 0;
    float b[4] = {}, r[4] = {};
    // Class 8 weapons skip both the attacker's bonuses and the target's resistances, so their
    // damage depends on the record and target kind alone.
    if (rec.arms_class != 8) {
        RobotAssembly a;
        if (arms_owner_is_player(attacker) && get_player_work(attacker)) {
            robot_assembly_reset(&a);
            if (const RobotAssembly* got = get_player_assembly(attacker, &a))
                for (int i = 0; i < 4; ++i) b[i] = got->attr_bonus[i];
        }
        // Resistances count only for kind 1 with a player target. arms_fire_shot passes kind 0 and
        // target -1, so the damage it records has none taken off.
        if (kind == 1 && arms_owner_is_player(target) && get_player_work(target)) {
            robot_assembly_reset(&a);
            if (const RobotAssembly* got = get_player_assembly(target, &a))
                for (int i = 0; i < 4; ++i) r[i] = got->attr_resist[i];
        }
    }
    float sum = 0;
    // Each of the four attributes is scaled separately and then summed. A weight of 100 with bonus
    // 0.1, resistance 0.2 and multiplier 1 contributes 1.1 * 0.8 * 100 = 88.
    for (int i = 0; i < 4; ++i)
        sum += (1.0f + b[i]) * (1.0f - r[i]) * float(rec.attr_weight[i]) * target_attr_mul[kind][i];
    return sum;
}

// ---- shot forms ----

namespace {

// Packs direction and speed into one vector, which arms_replay_bullets splits again by
// normalising. The direction therefore has to be of unit length, or the receiver reads a wrong
// speed.
void fill_pv(float p[3], float v[3], const ShotRecord& r) {
    p[0] = r.start.x, p[1] = r.start.y, p[2] = r.start.z;
    v[0] = r.dir.x * r.speed, v[1] = r.dir.y * r.speed, v[2] = r.dir.z * r.speed;
}

bool record_hit(const ShotRecord& r) { return r.total_damage > 0 || r.others.count >= 1; }

}  // namespace

// Chooses the forms for one firing step. Two barrels that both missed share one double form; the
// first target struck by both barrels goes out as a double hit; remaining hits are sent one form
// per target; a record without a hit, or of a weapon lacking flag 0x80, is sent as a plain shot.
// The records are changed on the way, so the caller must not use their damage afterwards.
void arms_send_shot_forms(ShotRecord rec[2][2], int sides, int shots, const ArmsRecord& r, const ArmsSlot& slot,
                          const ArmsUnit& unit, uint32_t desc_flags) {
    const bool decides = (r.flags & 0x80) != 0;
    const uint16_t arms = uint16_t(slot.arms_id);
    const int8_t charge = int8_t(slot.charge_level);
    shots = std::clamp(shots, 1, 2);
    bool any = false;
    if (sides == 2 && decides)
        for (int s = 0; s < 2; ++s)
            for (int j = 0; j < shots; ++j) any = any || record_hit(rec[s][j]);
    if (sides == 2 && decides && !any) {
        NetForm_ShotDouble f;
        f.shooter = unit.owner_id;
        f.arms = arms;
        for (int s = 0; s < 2; ++s) {
            // Charge level in the high four bits, muzzle in the low four: level 2 from muzzle 1 is
            // 0x21. The single-shot forms have a separate charge field instead.
            f.individual[s] = uint8_t((uint32_t(slot.charge_level) << 4) | (uint32_t(rec[s][0].muzzle) & 0xF));
            fill_pv(f.p[s], f.v[s], rec[s][0]);
            f.item[s] = rec[s][0].item;
            f.trip[s] = rec[s][0].trip;
        }
        arms_queue_form(f, unit.owner);
        return;
    }
    int sent = 0;
    auto hit_double = [&](uint32_t target, int parts, float damage) {
        NetForm_ShotHitDouble f;
        f.arms = arms;
        f.factor = 0;
        f.parts = int8_t(parts & 0xFF);
        f.target = target;
        for (int s = 0; s < 2; ++s) {
            f.individual[s] = uint8_t((uint32_t(slot.charge_level) << 4) | (uint32_t(rec[s][0].muzzle) & 0xF));
            fill_pv(f.p[s], f.v[s], rec[s][0]);
            f.trip[s] = rec[s][0].trip;
        }
        f.damage = damage;
        f.shooter = unit.owner_id;
        arms_queue_form(f, unit.owner);
    };
    if (sides == 2 && decides) {
        ShotRecord &a = rec[0][0], &b = rec[1][0];
        for (int m = 0; m < 24; ++m) {
            // If both barrels hit players 4 and 7 for 30 each, player 4 gets the double form with
            // 60. For player 7 the second barrel's 30 is moved onto the first, which later sends
            // one single form with 60. Zeroing the moved entries keeps them from being sent twice.
            if (!(a.damage[m] > 0 && b.damage[m] > 0)) continue;
            if (!sent) {
                hit_double(uint32_t(m), a.part[m], a.damage[m] + b.damage[m]);
                a.damage[m] = 0;
                sent = 1;
            } else {
                a.damage[m] += b.damage[m];
            }
            b.damage[m] = 0;
        }
        for (int k = 0; k < a.others.count && k < b.others.count; ++k) {
            OtherHit &x = a.others.e[k], &y = b.others.e[k];
            if (!(x.damage > 0 && y.damage > 0)) continue;
            if (!sent) {
                hit_double(x.handle, x.part, x.damage + y.damage);
                x.pending = 0;
                sent = 1;
            } else {
                x.damage += y.damage;
            }
            y.pending = 0;
        }
    }
    for (int s = 0; s < sides; ++s)
        for (int j = 0; j < shots; ++j) {
            const ShotRecord& R = rec[s][j];
            // total_damage is not reduced by the merging above, so a barrel whose hits were all
            // merged still counts as a hit here and sends nothing, rather than being reported as a
            // plain shot.
            if (decides && record_hit(R)) {
                // Numbering starts at 1 after a double hit form, which takes the place of number
                // 0.
                int count = sent;
                auto hit2 = [&](uint32_t target, int parts, float damage, float trip) {
                    NetForm_ShotHit2 f;
                    f.arms = arms;
                    f.factor = 0;
                    f.count = int8_t(count++);
                    f.target = target;
                    f.parts = int8_t(parts & 0xFF);
                    f.individual = uint8_t(R.muzzle & 0xF);
                    f.charge = charge;
                    f.damage = damage;
                    fill_pv(f.p, f.v, R);
                    f.trip = trip;
                    f.shooter = unit.owner_id;
                    arms_queue_form(f, unit.owner);
                };
                for (int m = 0; m < 24; ++m)
                    if (R.damage[m] != 0) hit2(uint32_t(m), R.part[m], R.damage[m], R.distance[m]);
                for (int k = 0; k < R.others.count; ++k)
                    if (R.others.e[k].pending)
                        hit2(R.others.e[k].handle, R.others.e[k].part, R.others.e[k].damage, R.others.e[k].distance);
            } else {
                NetForm_Shot2 f;
                f.arms = arms;
                // The replay reads type 10 as a shot at a target point and takes the item as the
                // bullet's id.
                f.type = (desc_flags & 0x20000) ? 10 : 0;
                f.individual = uint8_t(R.muzzle & 0xF);
                f.charge = charge;
                fill_pv(f.p, f.v, R);
                f.item = R.item;
                f.target = OBJ_HANDLE_NONE;
                if (slot.arms_class == 7) {
                    const uint32_t t = uint32_t(arms_pick_target(unit.targets, slot.muzzle));
                    if ((t >> 28) != 0xF) f.target = t;
                }
                f.trip = R.trip;
                f.shooter = unit.owner_id;
                arms_queue_form(f, unit.owner);
            }
        }
}

// ---- the shot ----

void arms_fire_shot(ArmsUnit& unit) {
    arms_unit_wake(unit);
    if (!unit.current) return;
    ArmsSlot& slot = *unit.current;
    MuzzleRef& mz = slot.muzzle;
    // Level, record and parameters are fixed here for the whole call, because arms_mark_hit
    // changes slot.charge_level while the projectiles are being fired.
    const int level = arms_level_variant(slot.charge_level);
    const int id = slot.arms_id;
    const bool alt = arms_uses_alternate(id, level);
    const ArmsRecord& rec = get_arms_record_for_level(level, id);
    const float* params = get_arms_params(id, alt);
    const float range = rec.range;
    const int owner = unit.owner;
    const uint32_t shooter = unit.owner_id;
    const int hit_owner = (unit.flags & aflag::FOR_OWNER) ? owner : -1;
    const uint32_t info = arms_info_flags(id);
    brep_shot(owner, arms_family_of(id));
    const float k2 = params[2] > 0 ? 1.0f / params[2] : 0.0f;
    // Projectiles and pellet spread.
    int n = 1;
    float ps = 0;
    if (rec.flags & 0x4000000) {
        if (rec.flags & 0x8000000) {
            n = int(params[3]);
            ps = float(int(params[4] + k2 * (params[5] - params[4]) * float(level)));
        } else {
            n = int(params[0]);
            ps = float(int(params[1]));
        }
    } else if (rec.group == 54) {
        n = int(params[0]);
        ps = float(int(params[1]));
    } else if (rec.group == 73) {
        ps = float(int(unit.spread));
    } else if (rec.group == 78) {
        // One bullet per muzzle at most, starting from the first muzzle; the projectile loop steps
        // through the others.
        n = std::min(int(params[0]), int(std::max<uint8_t>(mz.count, 1)));
        mz.current = mz.first;
    }
    // Even a parameter of 0 fires one projectile, and the loop never exceeds 64.
    n = std::clamp(n, 1, 64);
    bool burst = info & ainfo::BURST;
    if (in(id, {407, 408, 409, 598})) {
        // These weapons burst only when charged. With params[3] = 3, level 0 fires a single shot
        // and level 1 or higher a burst of three; a count of 1 is not handled as a burst.
        const int t = int(params[3]);
        if (level < 1) {
            n = 1;
            burst = false;
            mz.current = mz.first;
        } else {
            n = std::clamp(t, 1, 64);
            if (t == 1) burst = false, mz.current = mz.first;
        }
    }
    int sides = 1;
    if ((rec.flags & 0x40000) && mz.count == 2) {
        sides = 2;
        mz.current = mz.first;
    }
    // Indexed by barrel, then by shot within this call. Pellets do not get records of their own.
    ShotRecord recs[2][2];
    const bool keep_first_part = rec.group == 54 || rec.group == 78;
    const int total = n;
    int shots = 1;
    bool reuse = false;
    if (burst) {
        if (unit.flags & aflag::EDGE) {
            unit.burst_count = 0;
            mz.current = mz.first;
            shots = 1;
        } else {
            reuse = true;
            // The first call of a burst fires one shot and later calls up to two: a burst of 5
            // goes 1, 2, 2 and a burst of 4 goes 1, 2, 1.
            shots = std::min(2, std::max(1, total - unit.burst_count));
            const int span = std::max<int>(mz.count, 1);
            // Points at the muzzle that fired last, because the projectile loop advances before it
            // fires. With burst_count 1 and four muzzles this is the first muzzle, and the next
            // shot leaves the second.
            int c = int(uint8_t(unit.burst_count - 1));
            c = mz.first + (c % span);
            mz.current = uint8_t(c);
        }
        n = shots;
    }
    Mat4 M;
    bool has_m = muzzle_matrix(mz, M);
    Vec3 start = mat_pos(M);
    const Vec3 first_start = start;
    HitRecord block_hit;
    // May move start as well as fill block_hit, so the original muzzle position was saved in
    // first_start beforehand.
    bool blocked = arms_muzzle_blocked(slot, start, &start, &block_hit, unit.exclude, shooter);
    // This offset is drawn once per barrel and shared by its projectiles; each adds its own pellet
    // spread inside the loop.
    float y = arms_rand(-unit.spread, unit.spread);
    float x = arms_rand(-unit.spread, unit.spread);
    Vec3 d0 = unit.aim_dir;
    vec3_normalize(d0);
    Vec3 dir = d0;
    float f = 1.0f;
    // Damage factor growing from 1 at level 0 to params[1] at level params[2]. With params[2] = 4
    // and params[1] = 3, level 2 gives 1 + 0.25 * 2 * 2 = 2.
    if (rec.flags & 0x8000000) f = 1.0f + k2 * (params[1] - 1.0f) * float(level);
    if (in(id, {407, 408, 409, 598}) && level < 2) f = 1.0f;
    if (info & ainfo::ALONG_MUZZLE) {
        // AIM_VALID makes the loop use dir as it stands instead of aiming through a screen search.
        unit.flags |= aflag::AIM_VALID;
        if (has_m) dir = mat_fwd(M);
    }
    // One descriptor serves all projectiles of the call. Position, direction, speed, range and
    // target are written again in the loop; what is set here holds for the whole shot.
    BulletDesc desc;
    bullet_desc_init(desc);
    desc.owner = owner;
    desc.kind = 0;
    desc.position = start;
    desc.arms_id = id;
    desc.max_distance = range;
    desc.hits = unit.exclude;
    desc.source = shooter;
    desc.attachment = &slot.muzzle;
    desc.charge_stage = level;
    if (unit.flags & aflag::ZOOM) desc.flags |= bdesc::OWN_VIEW;
    if (burst) desc.flags |= bdesc::MUZZLE_FLASH;
    if (id >= 738 && id <= 740) desc.flags |= bdesc::PROXIMITY;
    if (rec.group == 78) desc.flags |= bdesc::MUZZLE_FLASH;
    // Class, group and id select the bullet kind here and again in arms_replay_bullets. For the
    // classes both handle, the two choices have to agree, or other cabinets fly a different
    // bullet.
    switch (rec.arms_class) {
    case 0:
        if (rec.group == 71) desc.kind = 10;
        if (rec.group == 91) desc.kind = 12;
        break;
    case 4:
        if (rec.group == 73 && is_local_player(owner)) desc.flags |= bdesc::OWN_VIEW;
        break;
    case 6:
        desc.kind = rec.group == 53 ? 2 : 1;
        if (rec.group == 65) desc.flags |= bdesc::TIMED;
        break;
    case 7:
        desc.kind = 6;
        desc.homing_target = uint32_t(arms_pick_target(unit.targets, mz));
        if (rec.flags & 0x20000) {
            desc.kind = 8;
        } else if (rec.flags & 0x20000000) {
            desc.kind = 8;
            desc.flags |= bdesc::PILOT_GUIDED;
        }
        if (arms_slot_group(slot) == 100) desc.flags |= bdesc::STICK;
        break;
    case 19:
        desc.kind = 3;
        if (in(id, {344, 345, 346, 347, 547, 810, 925})) desc.kind = 4;
        if (id == 778) desc.kind = 5;
        if (in(id, {750, 751, 752, 927, 981})) desc.flags |= bdesc::TIMED;
        break;
    case 23:
        desc.kind = 11;
        break;
    default: break;
    }
    uint32_t projectile = OBJ_HANDLE_NONE;
    bool overflow_logged = false;
    for (int s = 0; s < sides; ++s) {
        // The second barrel gets its own muzzle, block test and spread. Dropping reuse makes it
        // find and store a fresh direction instead of copying the first barrel's.
        if (sides == 2 && s == 1) {
            muzzle_advance(mz);
            has_m = muzzle_matrix(mz, M);
            start = mat_pos(M);
            blocked = arms_muzzle_blocked(slot, start, &start, &block_hit, unit.exclude, shooter);
            y = arms_rand(-unit.spread, unit.spread);
            x = arms_rand(-unit.spread, unit.spread);
            if (info & ainfo::REUSE_DIR) reuse = false;
        }
        if (sides == 2 && alt && (in(id, {906, 907, 908, 909, 987}))) x += s == 0 ? 5.0f : -5.0f;
        for (int j = 0; j < n; ++j) {
            const float ax = x + arms_rand(-ps, ps);
            const float ay = y + arms_rand(-ps, ps);
            HitRecord hit;
            // Once a direction is stored, later projectiles move on to the next muzzle and repeat
            // that direction, unless the new muzzle is blocked; then they aim at the blocking
            // point. Group 54 is left out, so its whole fan leaves one muzzle.
            if (reuse && rec.group != 54 && mz.count > 1) {
                muzzle_advance(mz);
                has_m = muzzle_matrix(mz, M);
                start = mat_pos(M);
                blocked = arms_muzzle_blocked(slot, start, &start, &block_hit, unit.exclude, shooter);
                if (blocked) {
                    hit = block_hit;
                    dir = vec3_sub(block_hit.point, start);
                    vec3_normalize(dir);
                } else {
                    dir = unit.burst_dir;
                }
            }
            desc.position = start;
            bool found = false;
            const bool special = (unit.flags & aflag::AIM_VALID) || reuse;
            if (special) {
                if ((rec.flags & 0x4000000) || rec.group == 73) {
                    float p, w;
                    arms_pitch_yaw(d0, p, w);
                    arms_random_cone_dir(dir, p, w, cone_angle(ps));
                } else if (rec.group == 78) {
                    float p, w;
                    arms_pitch_yaw(dir, p, w);
                    float step = std::atan(0.03f);
                    if (has_m) {
                        // The sign of the cross product along the muzzle's second axis tells on
                        // which side of the first muzzle this one lies, and the turn follows it.
                        // (j + 1) / 2 gives 0, 1, 1, 2, 2, so bullets turn by 0, then about 1.7,
                        // then about 3.4 degrees.
                        Vec3 u = vec3_sub(first_start, start);
                        vec3_normalize(u);
                        const Vec3 c = vec3_cross(u, dir);
                        if (c.x * M.m[1] + c.y * M.m[5] + c.z * M.m[9] < 0) step = -step;
                    }
                    arms_dir_from_angles(dir, p, w + float((j + 1) / 2) * step, 0, 0);
                } else if (rec.group == 54) {
                    const float half = float(n - 1) * 0.5f;
                    float step = params[1];
                    if (half > 0) step /= half;
                    float dp = 0, dy = 0;
                    if (has_m) {
                        const int m = (j - 1) / 2 + 1;
                        const float sign = (j % 2 == 0) ? 1.0f : -1.0f;
                        const float t = std::tan(float(m) * step * 0.017453292f);
                        // A vector whose angle from the muzzle's forward axis has tangent t. A
                        // near-zero t would divide by zero, so a very long forward part stands for
                        // straight ahead.
                        Vec3 fan = {sign, 0, std::fabs(t) < 1e-6f ? 1e6f : 1.0f / t};
                        vec3_normalize(fan);
                        Vec3 wf;
                        mat_transform_dir(M, fan, wf);
                        float p1, y1, p2, y2;
                        arms_pitch_yaw(mat_fwd(M), p1, y1);
                        arms_pitch_yaw(wf, p2, y2);
                        // The fan is measured as an angle difference from the muzzle's forward
                        // direction and then added to burst_dir, so it opens around the aimed shot
                        // rather than around the barrel.
                        dp = wrap_pi(p1 - p2);
                        dy = wrap_pi(y1 - y2);
                    }
                    float p, w;
                    arms_pitch_yaw(unit.burst_dir, p, w);
                    arms_dir_from_angles(dir, p + dp, w + dy, 0, 0);
                }
                if (reuse && blocked) {
                    hit = block_hit;
                    found = true;
                } else if (in(id, {605, 640, 792})) {
                    // Without a target these weapons fly to the locked point, or to the point at
                    // full range ahead. No hit search runs in this branch, so found stays false.
                    if (desc.homing_target == OBJ_HANDLE_NONE) {
                        desc.flags |= bdesc::TARGET_POINT | bdesc::TARGETED;
                        if (!arms_lock_point(unit, range, desc.target_point))
                            desc.target_point = vec3_add(start, vec3_scale(dir, range));
                    }
                } else {
                    found = arms_hit_search(hit, 0, 0, range, start, &dir, hit_owner, shooter, unit.exclude, id,
                                            slot.charge_level);
                }
            } else {
                found = blocked;
                if (blocked)
                    hit = block_hit;
                else
                    found = arms_hit_search(hit, ax, ay, range, start, nullptr, hit_owner, shooter, unit.exclude, id,
                                            slot.charge_level);
                // Here the direction follows from the point the screen search returned, so the
                // bullet leaves the muzzle yet goes where the sight points.
                dir = vec3_sub(hit.point, start);
                vec3_normalize(dir);
                // A point too near the muzzle gives no useful direction, so the shot goes straight
                // out of the barrel and is searched again. AIM_VALID stays set, so the following
                // projectiles skip the screen search too.
                if (arms_hit_near_muzzle(slot, hit.point)) {
                    unit.flags |= aflag::AIM_VALID;
                    dir = has_m ? mat_fwd(M) : Vec3{0, 0, 0};
                    found = arms_hit_search(hit, 0, 0, range, start, &dir, hit_owner, shooter, unit.exclude, id,
                                            slot.charge_level);
                }
            }
            const uint32_t hk = hit.handle >> 28;
            const bool player_hit = found && hk == 0 && obj_handle_index(hit.handle) >= 0 &&
                                    obj_handle_index(hit.handle) < 24;
            const bool other_hit = found && hk == 11;
            // The first shot of a burst opens the cycle and, for REUSE_DIR weapons, stores its
            // direction for the shots of later calls.
            if (burst && !(unit.flags & aflag::CYCLE_OPEN)) {
                unit.flags |= aflag::CYCLE_OPEN;
                if (info & ainfo::REUSE_DIR) unit.burst_dir = dir, reuse = true;
            } else if (!burst && !reuse && (info & ainfo::REUSE_DIR)) {
                unit.burst_dir = dir;
                reuse = true;
            }
            arms_mark_hit(unit, desc, hit);
            float v = arms_bullet_speed(desc.kind, dir, owner, rec.bullet_speed);
            float bonus = 0;
            if (arms_uses_speed_bonus(id) && !arms_owner_is_master(owner))
                if (PlayerWork* w = get_player_work(owner)) bonus = w->assembly.bullet_speed_bonus;
            v += bonus;
            desc.direction = dir;
            desc.speed = v;
            if (j == 0)
                desc.flags |= bdesc::THIRD_PERSON;
            else
                desc.flags &= ~bdesc::THIRD_PERSON;
            // The distance a shot form reports is that of a hit; a miss reports 0.
            float proj_dist = 0;
            // Three outcomes: a miss gets a range of 100000, a see-through hit gets no end at all,
            // and a solid hit ends 0.1 past the surface, so a hit at 50 gives 50.1. Only the last
            // one sets proj_dist.
            if (rec.flags & 0x80) {
                if (!found) {
                    desc.range = 100000.0f;
                    desc.flags |= bdesc::ENDS_AT_RANGE;
                } else if (hit.see_through) {
                    desc.range = 0;
                    desc.flags &= ~bdesc::ENDS_AT_RANGE;
                } else {
                    desc.range = std::sqrt(point_dist_sq(&start, &hit.point)) + 0.1f;
                    desc.flags |= bdesc::ENDS_AT_RANGE;
                    proj_dist = desc.range;
                }
            }
            desc.target = hit.handle;
            desc.target_part = uint8_t(hit.part & 0xFF);
            if (arms_side_vector(desc.size, dir, level, id)) desc.flags |= bdesc::WIDE;
            if (alt) desc.flags |= bdesc::ALT_RECORD;
            if (bonus > 0) desc.flags |= bdesc::START_SOUND;
            // These weapons start no bullet here; they only draw an id for the form to carry.
            if (in(id, {111, 802, 803})) {
                projectile = arms_next_projectile_id(owner);
            } else if (BulletPool* pool = bullet_pool()) {
                if (BulletWork* b = bullet_create(*pool, desc)) {
                    if (b->row->start) b->row->start(*b, *pool);
                    if ((b->d.net_id >> 28) != 0xF) projectile = b->d.net_id;
                }
            }
            // Inside the projectile loop, so heat grows with each projectile and not once per
            // call.
            if (rec.flags & 0x100000) slot.heat += slot.heat_per_shot;
            // Pellets of one shot share record 0, while the second shot of a burst call uses
            // record 1. Eight pellets that strike one player for 10 each therefore add up to 80 in
            // a single entry.
            ShotRecord& r = recs[s][j < shots ? std::min(j, 1) : 0];
            if (player_hit || other_hit) {
                const float dmg = arms_calc_damage(0, rec, owner, -1) * f;
                if (player_hit) {
                    const int p = obj_handle_index(hit.handle);
                    r.damage[p] += dmg;
                    r.total_damage += dmg;
                    // The last pellet normally decides the reported part; groups 54 and 78 keep
                    // the part of the first hit on that player.
                    if (!keep_first_part || r.hits[p] == 0) r.part[p] = hit.part;
                    r.hits[p] += 1;
                    if (std::fabs(proj_dist) >= 1e-5f) r.distance[p] = proj_dist;
                } else if (hit_list_add(r.others, hit.handle, hit.part, dmg,
                                        std::fabs(proj_dist) >= 1e-5f ? proj_dist : 0.0f) < 0 &&
                           !overflow_logged) {
                    overflow_logged = true;
                    log_print(LOG_SEV_DETAIL, "arms: shot of %d hit more than 8 targets; the rest are not sent\n", id);
                }
            }
            // For pellets only j = 0 passes, so the form describes the first pellet and the
            // receiver draws the rest itself.
            if (j < shots) {
                if ((rec.flags & 0x80) && std::fabs(proj_dist) >= 1e-5f) r.trip = proj_dist;
                r.start = start;
                r.dir = dir;
                r.speed = v;
                r.item = projectile;
                r.muzzle = mz.current;
            }
        }
    }
    if (sides == 2) mz.current = mz.first;
    if (burst) {
        unit.burst_count += shots;
        if (unit.burst_count >= total) {
            unit.flags &= ~aflag::CYCLE_OPEN;
            unit.burst_dir = {0, 0, 0};
        }
    } else if (reuse) {
        unit.burst_dir = {0, 0, 0};
    }
    // Reached once per burst, on the call that closes the cycle, so a burst of 5 plays one sound,
    // kicks once and makes one ammunition call.
    if (!(unit.flags & aflag::CYCLE_OPEN)) {
        arms_shooter_reaction(slot, shooter);
        if (rec.fire_sound >= 0) snd_se_play_at(rec.fire_sound, &recs[0][0].start, 80.0f, 1.0f, 0.0f, false);
        if (unit.flags & aflag::FOR_OWNER) {
            float a = 1.0f;
            // Bits 4 and 5 of the unit's flags select the magnification, and recoil is divided by
            // it: at 4 the kick is a quarter. A magnification near zero leaves the kick unscaled.
            const int m = int((unit.flags >> 4) & 3);
            const float mag = m == 1 ? rec.zoom[0] : m == 2 ? rec.zoom[1] : m == 3 ? rec.value_a : 1.0f;
            if (m > 0 && std::fabs(mag) >= 1e-5f) a = 1.0f / mag;
            // Blends from 1 when spread_b is 0 to spread_base when it is 1.
            const float b = 1.0f - (1.0f - unit.spread_base) * unit.spread_b;
            float k = 1.0f;
            if (!arms_owner_is_master(owner))
                if (PlayerWork* w = get_player_work(owner))
                    if ((w->status_bits & 0x8) && w->assembly.recoil_factor > 0) k = 1.0f / w->assembly.recoil_factor;
            const float J = rec.recoil_yaw * k * b * a * unit.kick_scale;
            const float K = rec.recoil_pitch * k * b * a * unit.kick_scale;
            // The pitch kick varies by 10 percent around its value, while the yaw kick may go
            // either way up to the full amount.
            const float pitch_kick = arms_rand(0.9f * K, 1.1f * K);
            const float yaw_kick = arms_rand(-J, J);
            player_add_recoil(owner, yaw_kick, pitch_kick);
        }
        if (arms_owner_here(owner)) {
            if (rec.flags & 0x2000000)
                arms_slot_use_energy(unit, slot, 1.0f, false, true);
            else
                arms_slot_consume_round(slot, owner);
        }
    }
    const bool edge = unit.flags & aflag::EDGE;
    // Added rather than assigned, so time left over from the previous shot is kept.
    slot.shot_timer += (!edge && slot.mode == 1 && unit.pending_shots <= 1) ? slot.frames_per_shot2
                                                                             : slot.frames_per_shot;
    if (edge) {
        // Later rules override earlier ones. With params[5] = 2 and three targets the count is 6;
        // the last rule asks for one more than the rounds left.
        unit.pending_shots = 0;
        if (slot.mode == 1) unit.pending_shots = 3;
        if (id == 105) unit.pending_shots = 9;
        if (rec.flags & 0x10000000) {
            unit.pending_shots = int(params[5]);
            if (unit.targets.count != 0) unit.pending_shots *= unit.targets.count;
        }
        if ((rec.flags & 0x80000000u) && (!in(id, {673, 674, 675, 676, 924}) || level >= 2))
            unit.pending_shots = slot.rounds + 1;
    }
    if (burst) {
        if (edge) {
            // Assignment discards the normal interval, so the calls of a burst follow each other
            // closely and only the last one keeps the full wait.
            slot.shot_timer = 2.0f * arms_dt();
            // Equals the number of calls the burst takes: 3 for a total of 5 (1, 2, 2) and also 3
            // for a total of 4 (1, 2, 1).
            unit.pending_shots = (total - 1 + 1) / 2 + 1;
        } else if (unit.pending_shots >= 2) {
            slot.shot_timer = arms_dt();
        }
    }
    slot.shot_load += rec.shot_load;
    if (arms_owner_here(owner)) {
        // Clears the flag that a too-near aim point may have set, so the next shot of these
        // weapons tries the screen search again.
        if (info & ainfo::NEAR_MUZZLE) unit.flags &= ~aflag::AIM_VALID;
        arms_send_shot_forms(recs, sides, shots, rec, slot, unit, desc.flags);
    }
}
