// Special arms: melee contacts, the repair gun and field, the beam and wire link arms,
// equipment toggles, designated strikes, area drops, aimed specials, remote projectiles
// and area strikes ordered at a point.
#include "arms/arms_special.h"

#include <algorithm>
#include <cmath>

#include "arms/arms_disp.h"
#include "arms/arms_internal.h"
#include "arms/arms_shot.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/geom_project.h"
#include "bot/bot_manager.h"
#include "core/gamerule.h"
#include "field/objaccess.h"
#include "effect/efc_links.h"
#include "field/item_arms.h"
#include "field/item_table.h"
#include "field/machine.h"
#include "hud/console.h"
#include "hud/hud_services.h"
#include "hud/msg_comm.h"
#include "model/robact.h"
#include "model/scnobj.h"
#include "netform/forms.h"
#include "objective/objective_objects.h"
#include "objective/plant.h"
#include "player/player.h"
#include "player/player_work.h"
#include "score/battle_report.h"
#include "sound/sound.h"
#include "model/colworld.h"
#include "model/fldcol.h"
#include "stage/light_efc.h"

namespace {

constexpr uint32_t B(int n) { return 1u << n; }

bool in(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v) return true;
    return false;
}
// The melee damage scale of the striker: its controller's factor for the contact's scale
// argument, or for a remote body's contact its level factor. Neither the controller nor the
// player record keeps those factor tables, so every contact counts at its full damage.
float owner_ctrl_factor(int /*owner*/, int /*scale_arg*/) { return 1.0f; }
float owner_level_factor(int /*owner*/) { return 1.0f; }
// The strike point the bot driving the owner chose.
int bot_strike_point_of(int owner, Vec3& out) {
    // The bot's choice counts only for a player owner driven by a bot; otherwise -1 is passed as
    // the owner. The result goes back untouched to arms_strike_update, which reads 1 as a chosen
    // point and -1 or 2 as the end.
    const PlayerWork* w = arms_owner_is_player(owner) ? get_player_work(owner) : nullptr;
    return bot_strike_point(w && w->bot_index != -1 ? owner : -1, out);
}

void fire_sound(const ArmsSlot& s, const Vec3& at) {
    const int cue = arms_slot_record(s).fire_sound;
    if (cue >= 0) snd_se_play_at(cue, &at, 80.0f, 1.0f, 0.0f, false);
}
void part_shoot(const ArmsSlot& s) { rob_act_shoot(s.model, s.muzzle.current, true, -1.0f); }
Vec3 muzzle_of(const ArmsSlot& s) {
    Vec3 m{};
    arms_slot_muzzle_pos(m, s);
    return m;
}
int8_t charge_of(const ArmsSlot& s) { return int8_t(s.charge_level); }

// Fills what the Shot2 forms share and leaves position and vector to the caller. Type 0 goes out
// for a shot or swing, 2 for an ordered strike, 3 for its end and 6 for a link that missed. The
// muzzle index keeps its low four bits, so muzzle 17 is sent as 1.
NetForm_Shot2 shot2(const ArmsUnit& u, const ArmsSlot& s, uint8_t type) {
    NetForm_Shot2 f;
    f.arms = uint16_t(s.arms_id);
    f.type = type;
    f.individual = uint8_t(s.muzzle.current & 0xF);
    f.charge = charge_of(s);
    f.target = OBJ_HANDLE_NONE;
    f.item = OBJ_HANDLE_NONE;
    f.trip = 0;
    f.shooter = u.owner_id;
    return f;
}
void put3(float* d, const Vec3& v) { d[0] = v.x, d[1] = v.y, d[2] = v.z; }

bool full_life(int player) { return get_player_life_ratio(player) >= 1.0f; }

}  // namespace

// ---- dispatch ----

bool arms_special_behaviour(ArmsBehaviour which, ArmsUnit& u) {
    // The display, guide and end cases give true even when there was no task to work on, so true
    // does not mean that something was drawn. False from the default means that the behaviour is
    // not handled here.
    arms_unit_wake(u);
    switch (which) {
    case ArmsBehaviour::MeleeResolve: return arms_melee_resolve(u);
    case ArmsBehaviour::StrikeUpdate: return arms_strike_update(u);
    case ArmsBehaviour::RemoteUpdate: return arms_remote_update(u);
    case ArmsBehaviour::RepairField: return arms_repair_field(u);
    case ArmsBehaviour::LinkFire: return arms_link_fire(u);
    case ArmsBehaviour::RepairFire: return arms_repair_fire(u);
    case ArmsBehaviour::ToggleEquipment: return arms_toggle_equipment(u);
    case ArmsBehaviour::SpecialEnd: arms_special_end(u); return true;
    case ArmsBehaviour::SightUpdate:
        if (ArmsTaskWork* w = arms_task_work()) {
            auto** holder = reinterpret_cast<ArmsDispImpl**>(&w->disp);
            if (!*holder) arms_disp_create(holder);
            ArmsInformation info;
            if (get_arms_information(info, false)) arms_disp_update(holder, &info);
        }
        return true;
    case ArmsBehaviour::DisplayDraw:
        if (ArmsTaskWork* w = arms_task_work())
            if (w->disp) arms_disp_draw(*static_cast<ArmsDispImpl*>(w->disp));
        return true;
    case ArmsBehaviour::HudInfoUpdate:
        if (ArmsTaskWork* w = arms_task_work()) arms_trajectory_guide(u, *w);
        return true;
    default: return false;
    }
}

bool arms_behave(ArmsBehaviour which, ArmsUnit& u) { return arms_special_behaviour(which, u); }

// ---- melee ----

bool arms_unit_melee_hit(ArmsUnit* const* h, const Vec3* point, uint32_t target, int factor, int part,
                         int scale_arg) {
    arms_unit_wake(h);
    if (!h || !*h || !point || !(*h)->current) return false;
    ArmsUnit& u = **h;
    const int owner_bits = int(u.owner_id & 0x0FFFFFFFu);
    // A contact whose factor has any of the bits 0x70 belongs to a remote body and is sent at once
    // with the slot from remote_slots. Any other contact is stored in the melee fields and goes
    // out later through arms_melee_resolve.
    if (factor & 0x70) {
        ArmsTaskWork* w = arms_task_work();
        if (!w) return false;
        // The remote body's slot: both indices come from the unit and are checked.
        if (u.link_unit < 0 || u.link_unit >= ARMS_REMOTE_ROWS || u.link_slot < 0 || u.link_slot >= ARMS_REMOTE_COLS)
            return false;
        const ArmsSlot& rs = w->remote_slots[u.link_unit][u.link_slot];
        arms_melee_send(&u.owner_id, u.owner, rs, target, factor, part, *point, scale_arg, true);
        efc_link_attack_effect(target, u.owner, rs.arms_id, 1, part);
        player_hud_mark_attacker(PlayerId(target), uint32_t(owner_bits), rs.arms_id);
        return true;
    }
    // The flags and the melee fields must be complete before arms_unit_mode_fire, which is handed
    // nothing but the unit. 0x4e raises 0x40, 0x8, 0x4 and 0x2; after the call 0x8 and 0x2 are
    // taken down again together with 0x800.
    u.flags = (u.flags & ~aflag::AIM_VALID) | 0x4eu;
    u.melee_target = int32_t(target);
    u.melee_part = part;
    u.melee_factor = factor;
    u.melee_point = *point;
    u.melee_scale_arg = scale_arg;
    arms_unit_mode_fire(u);
    u.flags &= ~(0x800u | 0x8u | 0x2u);
    efc_link_attack_effect(target, u.owner, u.current->arms_id, (factor >> 1) & 1, part);
    player_hud_mark_attacker(PlayerId(target), uint32_t(owner_bits), u.current->arms_id);
    return true;
}

bool arms_melee_resolve(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    if (!(u.flags & aflag::MELEE_WAIT)) {
        u.current->shot_timer = u.current->frames_per_shot;
        return false;
    }
    arms_melee_send(&u.owner_id, u.owner, *u.current, uint32_t(u.melee_target), u.melee_factor, u.melee_part,
                    u.melee_point, u.melee_scale_arg, false);
    // -1 read as a handle is 0xFFFFFFFF, kind 0xF, which arms_melee_send treats as no target. A
    // later resolve without a new contact therefore sends a plain swing and not the old hit again.
    u.melee_target = -1;
    return true;
}

// Returns at once unless arms_owner_here accepts the owner. No target sends a Shot2; a player
// (kind 0) or kind 11 sends a ShotHit2 with its damage; other kinds send nothing. For group 94 it
// also raises a count in the slot, so it must run once per contact.
void arms_melee_send(const uint32_t* owner_id, int owner, const ArmsSlot& slot_c, uint32_t target, int factor,
                     int part, const Vec3& point, int scale_arg, bool remote) {
    if (!owner_id || !arms_owner_here(owner)) return;
    // The slot passed in must be a writable object in spite of the const: charge_count and
    // charge_level change below for group 94. Both callers pass a slot that belongs to a unit or
    // to the task.
    ArmsSlot& slot = const_cast<ArmsSlot&>(slot_c);
    ArmsUnit fake;
    fake.owner_id = *owner_id;
    const uint32_t kind = target >> 28;
    if (kind == 0xF) {
        NetForm_Shot2 f = shot2(fake, slot, 0);
        arms_queue_form(f, owner);
        return;
    }
    int index;
    if (kind == 0) {
        index = obj_handle_index(target);
        if (index < 0 || index >= kPlayerCount) return;  // a handle naming no player record
    } else if (kind == 11) {
        index = -1;
    } else {
        return;
    }
    // The vector runs from the player's position to the contact point and has length 1: a contact
    // 3 across and 4 deep from the player gives (0.6, 0, 0.8). It stays zero for kind 11, for an
    // unknown position and for a contact exactly on the position.
    Vec3 v = {0, 0, 0};
    if (index >= 0) {
        Vec3 tp;
        if (get_player_position(index, tp)) {
            v = vec3_sub(point, tp);
            const float l = std::sqrt(vec3_dot(v, v));
            if (l > 0) v = vec3_scale(v, 1.0f / l);
        }
    }
    float damage = arms_calc_damage(0, arms_slot_record(slot), owner, index);
    if (damage <= 0) return;
    damage *= remote ? owner_level_factor(owner) : owner_ctrl_factor(owner, scale_arg);
    damage *= arms_slot_level_scale(slot);
    const ArmsRecord& lr = arms_slot_level_record(slot);
    if (lr.group == 94 && index >= 0) {
        const PlayerWork* tw = get_player_work(index);
        const bool guarded = tw && (tw->state == 6 || tw->state == 7);
        if (!is_same_team(owner, index) && !guarded) {
            // M is the top multiplier, D the number of steps to it and E the hits per step; the
            // fallbacks also keep D and E from being zero as divisors. With the fallbacks 3, 2 and
            // 3, hits 1 to 3 do the plain damage, hits 4 to 6 do twice that and hit 7 onwards
            // three times.
            const float* p = lr.params;
            const int D = p[1] < 1 ? 2 : int(p[1]);
            const int E = p[2] < 1 ? 3 : int(p[2]);
            const float M = p[0] <= 1.0f ? 3.0f : p[0];
            const int q = slot.charge_count / E;
            damage *= float(q) / float(D) * (M - 1.0f) + 1.0f;
            // The count rises after the damage is worked out, so the hit that completes a step
            // still does the old damage, and it stops at D * E, which holds the top multiplier.
            if (slot.charge_count < D * E) ++slot.charge_count;
            const int q2 = slot.charge_count / E;
            // The stage describes the count after this hit: with D = 2 and E = 3 the third hit
            // gives stage 1 and charge level 2, the sixth gives stage 2 and level 3. The new level
            // also goes out in the form below, as charge_of reads it afterwards.
            const int stage = std::clamp(int(float(q2) * 2.0f / float(D)), 0, 2);
            if (stage == 1) slot.charge_level = 2;
            if (stage == 2) slot.charge_level = 3;
            rob_act_set_level(stage, slot.model);
        }
    }
    NetForm_ShotHit2 f;
    f.arms = uint16_t(slot.arms_id);
    f.factor = int8_t(factor);
    f.count = 0;
    f.target = index >= 0 ? uint32_t(index) : target;
    f.parts = int8_t(part);
    f.individual = uint8_t(slot.muzzle.current & 0xF);
    f.charge = charge_of(slot);
    f.damage = damage;
    put3(f.p, point);
    put3(f.v, v);
    f.trip = 0;
    f.shooter = *owner_id;
    arms_queue_form(f, owner);
}

// ---- repair ----

int64_t arms_repair_target(HitRecord& hit, ArmsUnit& u) {
    // The key is returned in 64 bits so that -1 can stand for no target without clashing with a
    // 32-bit key. hit is filled in as well, and arms_repair_fire goes on to read its kind, part
    // and point.
    arms_unit_wake(u);
    if (!arms_owner_here(u.owner)) return -1;
    arms_find_target_on_sight(u, hit);
    if ((hit.handle >> 28) == 0xF) return -1;
    const uint32_t key = obj_handle_key(hit.handle);
    return key == OBJ_HANDLE_NONE ? -1 : int64_t(key);
}

bool arms_repair_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    HitRecord hit;
    const int64_t key = arms_repair_target(hit, u);
    if (key < 0) return false;
    ArmsSlot& s = *u.current;
    // From here on true means that a target is in the sight, not that a repair was sent: another
    // group or a running event_timer also gives true.
    if (arms_slot_group(s) != 107 || s.event_timer > 0) return true;
    const uint32_t kind = hit.handle >> 28;
    if (kind == 1) {
        NetForm_RepairMachine f;
        f.mcid = int32_t(key);
        f.duration = uint16_t(std::clamp(s.frames_per_shot, 0.0f, 65535.0f));
        arms_queue_form(f, u.owner);
    } else if (kind != 0) {
        NetForm_Shot2 f = shot2(u, s, 0);
        arms_queue_form(f, u.owner);
    } else {
        const int index = obj_handle_index(hit.handle);
        if (index < 0 || index >= kPlayerCount) return true;
        NetForm_ShotHit2 f;
        f.arms = uint16_t(s.arms_id);
        f.factor = 0;
        f.count = 0;
        f.target = uint32_t(key);
        f.parts = int8_t(hit.part & 0xFF);
        f.individual = uint8_t(s.muzzle.current & 0xF);
        f.charge = charge_of(s);
        // For a team mate the damage field carries the shot interval in frames; for an opponent it
        // is damage worked out from the record. With a 30-frame interval a team mate's form holds
        // 30.
        f.damage = is_same_team(u.owner, index) ? s.frames_per_shot
                                                      : arms_calc_damage(1, arms_slot_record(s), u.owner, index);
        put3(f.p, hit.point);
        f.shooter = u.owner_id;
        arms_queue_form(f, u.owner);
    }
    s.event_timer = int32_t(s.frames_per_shot);
    brep_shot(u.owner, arms_family_of(s.arms_id));  // a repair shot is a use of its weapon, as a round is
    return true;
}

bool arms_repair_field(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current || (u.flags & aflag::FIRE_REQ)) return true;
    if (!arms_owner_is_player(u.owner)) return true;
    PlayerWork* w = get_player_work(u.owner);
    // The life is read before the repair because energy is spent only when it has risen: an owner
    // whose life does not rise pays nothing.
    const float before = w ? w->life : 0.0f;
    player_apply_repair(u.owner, u.owner, 1.0f, false);
    if (w && w->life > before) arms_slot_use_energy(u, *u.current, 1.0f, false, false);
    return true;
}

// ---- link arms ----

namespace {

// Accepts a player, a machine or a field object below full life. The ratios have no start value,
// so the state call has to come first in its && chain and stop it on failure.
bool beam_target_needs(uint32_t t) {
    const uint32_t kind = t >> 28;
    if (kind == 0) {
        const int p = obj_handle_index(t);
        return p >= 0 && p < kPlayerCount && !full_life(p) && !player_is_state7(p);
    }
    if (kind == 1) {
        float r;
        int cls;
        return machine_life_state(t, r, cls) && r < 1.0f;
    }
    if (kind == 3) {
        float r;
        int st;
        uint32_t fw;
        return arms_field_object_state(t, r, st, fw) && r < 1.0f && !(fw & B(5));
    }
    return false;
}

// The rule turns on the side: one's own and neutral objects (team -1) must be damaged, the enemy's
// must still have life. At a ratio of 1.0 an enemy passes and a team mate does not; at 0 it is the
// other way round, within the state tests of each kind.
bool wire_target_ok(uint32_t t, int owner) {
    const uint32_t kind = t >> 28;
    const int team = get_player_team(owner);
    if (kind == 0) {
        const int p = obj_handle_index(t);
        if (p < 0 || p >= kPlayerCount || player_is_state7(p)) return false;
        const float r = get_player_life_ratio(p);
        return is_same_team(owner, p) ? r < 1.0f : r > 0.0f;
    }
    if (kind == 1) {
        float r;
        int cls;
        if (!machine_life_state(t, r, cls)) return false;
        if (!(cls == 1 || (cls == 2 && r > 0))) return false;
        const int mt = obj_handle_team(t);
        return (mt == -1 || mt == team) ? r < 1.0f : r > 0.0f;
    }
    if (kind == 3) {
        float r;
        int st;
        uint32_t fw;
        if (!arms_field_object_state(t, r, st, fw)) return false;
        if (!in(st, {0, 1, 6}) || (fw & B(5))) return false;
        const int ot = obj_handle_team(t);
        return (ot == -1 || ot == team) ? r < 1.0f : r > 0.0f;
    }
    return false;
}

}  // namespace

// After the hit search the two kinds part. Group 31 gives up with false unless it hit something
// that is not see-through and, if that names an object, one in range that lacks life. Other groups
// go on without a fitting target as long as arms_part_link_back succeeds. The shot timer is set
// only past these exits.
bool arms_link_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    if (s.gauge <= 0) return false;
    const uint32_t shooter = (u.flags & aflag::FOR_OWNER) ? u.owner_id : OBJ_HANDLE_NONE;
    const Vec3 M = muzzle_of(s);
    HitRecord hit;
    bool found = false;
    Vec3 clear_start;
    if (!arms_muzzle_blocked(s, M, &clear_start, &hit, u.exclude, shooter)) {
        const ArmsRecord& r = arms_slot_level_record(s);
        found = arms_hit_search(hit, 0, 0, r.range, M, nullptr, u.owner, shooter, u.exclude, s.arms_id,
                                s.charge_level);
    }
    const uint32_t T = found ? hit.handle : OBJ_HANDLE_NONE;
    const int g = arms_slot_group(s);
    const float range = arms_slot_level_record(s).range;
    bool pass;
    if (g == 31) {
        if (!found || hit.see_through) return false;
        if ((T >> 28) != 0xF) {
            Vec3 tp;
            if (!obj_handle_position(T, &tp)) return false;
            if (std::sqrt(point_dist_sq(&tp, &M)) > range || !beam_target_needs(T)) return false;
        }
        pass = true;
    } else {
        pass = found && (T >> 28) != 0xF && wire_target_ok(T, u.owner);
    }
    if (pass) {
        part_shoot(s);
        // On a pass, energy is taken here only for group 89; on a miss it is taken for whatever
        // group got this far.
        if (g == 89) arms_slot_use_energy(u, s, 1.0f, false, true);
    } else {
        if (!arms_part_link_back(s.model, u.owner)) return false;
        part_shoot(s);
        arms_slot_use_energy(u, s, 1.0f, false, true);
    }
    s.shot_timer = s.frames_per_shot;
    if (arms_owner_here(u.owner)) {
        if (!pass) {
            NetForm_Shot2 f = shot2(u, s, 6);
            arms_queue_form(f, u.owner);
        } else {
            // The pass tests above have already checked a kind 0 index against kPlayerCount, so it
            // can be used here without another test. For other kinds tw is null, and hit.point and
            // hit.part describe the link's end.
            PlayerWork* tw = (T >> 28) == 0 ? get_player_work(obj_handle_index(T)) : nullptr;
            // A beam never links to a friend of its owner; a wire links to whoever passed.
            const bool friend_of = g == 31 && tw && is_same_team(u.owner, tw->id);
            if (!friend_of) player_start_link(u.owner, tw, hit.point, hit.part);
        }
    }
    return found;
}

// ---- equipment ----

uint32_t arms_equipment_bit(int group) {
    switch (group) {
    case 29: return 0x2;
    case 26: return 0x4;
    case 39: return 0x8;
    case 55: return 0x10;
    case 66: return 0x20;
    case 74: return 0x80;
    case 27: return 0x100;
    default: return 0;
    }
}

bool arms_toggle_equipment(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    s.state_on = s.state_on ? 0 : 1;
    const int g = arms_slot_group(s);
    if (!arms_equipment_bit(g)) return false;
    if (arms_owner_is_player(u.owner)) player_set_equip_state(u.owner, g, s.state_on != 0);
    // The zoom is dropped on switching off as well as on. The deploy shot for groups 39 and 74
    // comes only when switching on.
    if (g == 66) u.flags &= ~aflag::ZOOM;
    if ((g == 39 || g == 74) && s.state_on) arms_deploy_fire(u);
    fire_sound(s, muzzle_of(s));
    return true;
}

// ---- strike, area and remote ----

bool arms_is_strike_group(int id) {
    // Groups 28 and 67 are the ones fired at a chosen map point. arms_is_notice_group picks out 28
    // alone, whose strike is also announced with a type 2 form and closed with a type 3 form.
    const int g = get_arms_group(id);
    return in(g, {28, 67});
}
bool arms_is_notice_group(int id) { return get_arms_group(id) == 28; }

// The field under a point, from 100 m above it to 1000 m below. The field collision refuses
// long walks on a gridded mesh: a ray of 9999 m found no ground anywhere and put every shell
// 100 m under the thrower.
bool arms_ground_below(const Vec3& p, float& y) {
    const Vec3 from = {p.x, p.y + 100.0f, p.z};
    const Vec3 to = {p.x, p.y - 1000.0f, p.z};
    Vec3 hit;
    // y is left alone on failure, so callers have to supply their own height. For a point at
    // height 20 the ray runs from 120 to -980.
    if (fldcol_segment_query_default(from, hit, to) <= 0) return false;
    y = hit.y;
    return true;
}

namespace {

bool own_pilot(int owner) { return arms_owner_is_pilot(owner); }

bool suspended() { return arms_battle_suspended(); }

int variant_of(const ArmsSlot& s) { return arms_level_variant(s.charge_level); }

void send_strike_form(ArmsUnit& u, uint8_t type, const Vec3* p) {
    arms_unit_wake(u);
    NetForm_Shot2 f = shot2(u, *u.current, type);
    if (p) put3(f.p, *p);
    arms_queue_form(f, u.owner);
}

Vec3 owner_position(int owner) {
    Vec3 p{};
    if (arms_owner_is_player(owner)) get_player_position(owner, p);
    return p;
}

// The aim of a group-41 or group-80 shot for an owner other than this cabinet's pilot.
Vec3 view_aim(int owner, float spread) {
    Vec3 a{};
    if (PlayerWork* w = arms_owner_is_player(owner) ? get_player_work(owner) : nullptr) a = w->view_angles;
    // spread is the full width of the scatter 1000 units ahead: 20 gives up to 10 either way,
    // about 0.57 degrees on each axis.
    Vec3 v = {arms_rand(-0.5f * spread, 0.5f * spread), arms_rand(-0.5f * spread, 0.5f * spread), -1000.0f};
    vec_normalize(v);
    // Pitch about X, then yaw about Y.
    const float cp = std::cos(a.x), sp = std::sin(a.x), cy = std::cos(a.y), sy = std::sin(a.y);
    // With no pitch and a yaw of 90 degrees the forward vector (0, 0, -1) becomes (-1, 0, 0).
    // Turning by the yaw first would tilt the aim about the wrong axis.
    const Vec3 r1 = {v.x, v.y * cp - v.z * sp, v.y * sp + v.z * cp};
    return {r1.x * cy + r1.z * sy, r1.y, -r1.x * sy + r1.z * cy};
}

}  // namespace

bool arms_special_start(ArmsUnit& u) {
    arms_unit_wake(u);
    // Success only raises the STRIKE flag; arms_strike_update or arms_remote_update sees it in
    // state 0 and takes over. Refusing while the flag is up keeps a running strike from being
    // started again.
    if (!u.current || !arms_owner_here(u.owner) || u.current->gauge <= 0 || (u.flags & aflag::STRIKE)) return false;
    const ArmsSlot& s = *u.current;
    // The pilot chooses the point on the HUD's minimap, zoomed to the weapon's reach.
    if (arms_is_strike_group(s.arms_id) && own_pilot(u.owner))
        hud_console_request_touch_zoom(get_arms_group_param_c(s.arms_id, variant_of(s) != 0), s.arms_id);
    u.flags |= aflag::STRIKE;
    return true;
}

// State 0 waits for STRIKE, 1 for the point or the trigger, 2 announces, 3 fires and 4 ends. The
// tests stand in that order as separate ifs, so a point chosen in state 1 can be announced and
// fired within the same call. State 0 returns early, so state 1 begins on the next call.
bool arms_strike_update(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current || !arms_owner_here(u.owner) || suspended()) return false;
    ArmsSlot& s = *u.current;
    const int g = arms_slot_group(s);
    if (u.strike_state != 0 && !(u.flags & aflag::STRIKE)) u.strike_state = 4;
    if (u.strike_state == 0) {
        if (u.flags & aflag::STRIKE) u.strike_state = 1;
        return true;
    }
    if (u.strike_state == 1) {
        int r;
        if (arms_is_strike_group(s.arms_id)) {
            Vec3 p{};
            if (own_pilot(u.owner))
                r = hud_strike_point(p);
            else
                r = bot_strike_point_of(u.owner, p);
            if (r == 1) u.strike_point = {p.x, u.strike_point.y, p.z};
        } else {
            r = (u.flags & aflag::EDGE) ? 1 : 0;
            u.strike_point = {0, 0, 0};
        }
        if (r == 1)
            u.strike_state = 2;
        else if (r == -1 || r == 2)
            u.strike_state = 4;
        else
            return true;
    }
    if (u.strike_state == 2) {
        if (arms_is_strike_group(s.arms_id)) {
            if (player_battle_kind() != kBattleKindSolo) comm_post_message(0, COMM_TO_TEAM, g == 67 ? 17 : 9, u.owner);
            if (arms_is_notice_group(s.arms_id)) {
                hud_shot_notice_add(variant_of(s), s.arms_id, u.owner, int(u.owner_id), u.strike_point);
                send_strike_form(u, 2, &u.strike_point);
            }
        }
        u.flags |= aflag::FIRED;
        u.pending_shots = 1;
        u.strike_state = 3;
    }
    if (u.strike_state == 3) {
        // Being refused leaves state 3 and the pending shot as they are, so the strike fires on
        // the first later call that is allowed to. An empty gauge cancels what is pending.
        if (arms_unit_can_fire(u)) {
            if (g == 67)
                arms_strike_place_item(u);
            else
                arms_strike_fire(u);
            if (u.current->gauge <= 0) u.pending_shots = 0;
            if (u.pending_shots < 1) u.strike_state = 4;
        }
    }
    if (u.strike_state == 4) arms_special_end(u);
    return true;
}

void arms_special_end(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return;
    ArmsSlot& s = *u.current;
    // This part runs only while STRIKE is up and takes it down first, so calling twice sends just
    // one type 3 form. The group 80 part below does not depend on the flag.
    if (u.flags & aflag::STRIKE) {
        u.flags &= ~aflag::STRIKE;
        u.strike_state = 0;
        u.pending_shots = 0;
        if (arms_is_strike_group(s.arms_id)) {
            if (own_pilot(u.owner)) {
                hud_strike_designation().done = 1;
                if (arms_is_notice_group(s.arms_id))
                    hud_shot_notice_time(u.owner, s.arms_id, variant_of(s));
            }
            if (arms_is_notice_group(s.arms_id) && arms_owner_here(u.owner)) send_strike_form(u, 3, nullptr);
        }
    }
    if (arms_slot_group(s) == 80) {
        arms_part_pair(s.model, 0, 0);
        u.flags2 &= ~1u;
        // The remote shots are in list 11, the kind that arms_remote_fire spawns. They are marked
        // to end and not unlinked here, so walking on through b->next stays valid.
        BulletPool* pool = bullet_pool();
        if (pool)
            for (BulletWork* b = pool->head[11]; b; b = b->next)
                if (b->d.owner == u.owner) b->state |= bstate::END;
    }
}

bool arms_strike_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    Mat4 m;
    muzzle_matrix(s.muzzle, m);
    Vec3 M = {m.m[3], m.m[7], m.m[11]};
    Vec3 fwd = {m.m[2], m.m[6], m.m[10]};
    Vec3 start = M;
    HitRecord block;
    arms_muzzle_blocked(s, M, &start, &block, u.exclude, u.owner_id);
    const ArmsRecord& r = arms_slot_record(s);
    const int g = arms_slot_group(s);
    if (g == 28) {
        // params[1] is the scatter: with 5, the impact lies up to 5 either way in x and in z, a
        // square and not a circle. The scattered point is then set on the ground, or 100 below the
        // owner if none is found.
        const float off = r.params[1];
        Vec3 impact = {u.strike_point.x + arms_rand(-off, off), u.strike_point.y,
                       u.strike_point.z + arms_rand(-off, off)};
        float y;
        if (arms_ground_below(impact, y))
            impact.y = y;
        else
            impact.y = owner_position(u.owner).y - 100.0f;
        arms_strike_bullet(&impact, fwd, start, u, s.arms_id == 809 ? 13 : 7);
    } else {
        Vec3 dir;
        const GeomCamera& cam = geom_camera();
        if (own_pilot(u.owner) && cam.focal_length() > 0) {
            float sp[2] = {0, 0};
            arms_set_sight(sp, false);
            Vec3 w;
            calc_view_position_scaled({sp[0], sp[1], -500.0f}, w);
            Vec3 d0 = vec3_sub(w, M);
            vec_normalize(d0);
            float pitch, yaw;
            arms_pitch_yaw(d0, pitch, yaw);
            const float p = cam.focal_length();
            // The scatter angle comes from a screen offset over the focal length: a spread of 2 at
            // a focal length of 1000 gives a = 1 and so at most about 0.001 radian in pitch and in
            // yaw.
            const float a = 500.0f * u.spread / p;
            arms_dir_from_angles(dir, pitch, yaw, std::atan2(arms_rand(-a, a), p), std::atan2(arms_rand(-a, a), p));
        } else {
            dir = view_aim(u.owner, u.spread);
        }
        arms_strike_bullet(nullptr, dir, start, u, 9);
    }
    brep_shot(u.owner, arms_family_of(s.arms_id));  // a shell of a strike is a use of its weapon, as a round is
    arms_slot_use_energy(u, s, 1.0f, false, true);
    return true;
}

bool arms_strike_place_item(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    ArmsSlot& s = *u.current;
    const Vec3 M = muzzle_of(s);
    Vec3 G = u.strike_point;
    float y;
    if (arms_ground_below(G, y))
        G.y = y;
    else
        G = owner_position(u.owner);
    const int K = arms_item_kind(s.arms_id);
    if (K < 0) return false;
    const ArmsRecord& r = arms_slot_record(s);
    ArmsItemCreate c{};
    c.handle = OBJ_HANDLE_NONE;
    c.owner = u.owner;
    c.kind = K;
    c.target_key = OBJ_HANDLE_NONE;
    c.variant = uint8_t(variant_of(s));
    c.life = in(r.group, {23, 55}) ? 0.0f : r.params[0];
    c.position = M;
    c.motion = G;
    c.direction = {0, 1, 0};
    c.speed = r.bullet_speed > 0 ? r.bullet_speed : 60.0f;
    c.arms_id = s.arms_id;
    const uint32_t item = item_place_for_arms(c);
    if (item != OBJ_HANDLE_NONE) brep_shot(u.owner, arms_family_of(s.arms_id));
    fire_sound(s, G);
    const int limit = item_def_limit(std::clamp(K, 0, ITEM_DEF_COUNT - 1));
    if (limit > 0 && K < ITEM_DEF_COUNT) item_enforce_limit(u.owner, K, limit + 1);
    part_shoot(s);
    fire_sound(s, M);
    if (item != OBJ_HANDLE_NONE && arms_owner_here(u.owner)) {
        NetForm_Shot2 f = shot2(u, s, 0);
        put3(f.p, M);
        put3(f.v, G);
        f.item = item;
        arms_queue_form(f, u.owner);
    }
    arms_slot_consume_round(s, u.owner);
    s.shot_timer = s.frames_per_shot;
    return true;
}

namespace {

// Describes strike shells and remote shots alike and needs a current slot. With a target the
// bullet gets that point; without one it gets the weapon's range as its distance. attachment
// points into the slot, so it is valid only as long as the slot is.
BulletDesc strike_desc(const Vec3* target, const Vec3& dir, const Vec3& start, ArmsUnit& u, int kind) {
    arms_unit_wake(u);
    ArmsSlot& s = *u.current;
    const ArmsRecord& r = arms_slot_record(s);
    BulletDesc d;
    bullet_desc_init(d);
    d.kind = kind;
    d.owner = u.owner;
    d.position = start;
    d.direction = dir;
    d.arms_id = s.arms_id;
    d.speed = arms_bullet_speed(kind, dir, u.owner, r.bullet_speed > 0 ? r.bullet_speed : 60.0f);
    if (target) {
        d.target_point = *target;
    } else {
        d.target_point = {0, 0, 0};
        d.max_distance = r.range;
    }
    d.attachment = &s.muzzle;
    d.hits = u.exclude;
    d.source = u.owner_id;
    d.charge_stage = variant_of(s);
    if (s.arms_id == 563) d.flags |= bdesc::NO_SWEEP;
    if (arms_uses_alternate(s.arms_id, d.charge_stage)) d.flags |= bdesc::ALT_RECORD;
    if (in(s.arms_id, {466, 467, 551, 806, 807, 808, 814, 815})) d.flags |= bdesc::TIMED;
    return d;
}

uint32_t start_bullet(const BulletDesc& d) {
    BulletWork* b = bullet_spawn(d);
    return b ? b->d.net_id : OBJ_HANDLE_NONE;
}

}  // namespace

void arms_strike_bullet(const Vec3* target, const Vec3& dir, const Vec3& start, ArmsUnit& u, int kind) {
    arms_unit_wake(u);
    if (!u.current) return;
    ArmsSlot& s = *u.current;
    const BulletDesc d = strike_desc(target, dir, start, u, kind);
    const uint32_t handle = start_bullet(d);
    part_shoot(s);
    fire_sound(s, start);
    if (arms_owner_here(u.owner)) {
        NetForm_Shot2 f = shot2(u, s, 0);
        put3(f.p, start);
        // v has two meanings: the target point when there is one, otherwise direction times speed.
        // Direction (0, 0, -1) at speed 60 sends (0, 0, -60).
        put3(f.v, target ? *target : vec3_scale(dir, d.speed));
        f.item = handle;
        arms_queue_form(f, u.owner);
    }
    s.shot_timer = s.frames_per_shot;
}

bool arms_unit_fire_area(ArmsUnit& u, const Vec3& point) {
    arms_unit_wake(u);
    if (!u.current) return false;
    u.flags |= aflag::HELD;
    if (!arms_unit_can_fire(u)) return false;
    ArmsSlot& s = *u.current;
    Mat4 m;
    muzzle_matrix(s.muzzle, m);
    u.flags = (u.flags & ~(0x2u | 0x8u | 0x40u | aflag::AIM_VALID)) | 0x8u | 0x2u;
    const float off = arms_slot_record(s).params[1];
    Vec3 impact = {point.x + arms_rand(-off, off), point.y, point.z + arms_rand(-off, off)};
    float y;
    impact.y = arms_ground_below(impact, y) ? y : point.y - 100.0f;
    // The scattered impact is stored so that the warning, the form and the shell all use one
    // point. Scattering again later would put the shell away from its warning.
    u.strike_point = impact;
    Vec3 M = {m.m[3], m.m[7], m.m[11]};
    Vec3 start = M;
    HitRecord block;
    arms_muzzle_blocked(s, M, &start, &block, u.exclude, u.owner_id);
    const bool alt = variant_of(s) != 0;
    if (get_arms_group_param_sum(s.arms_id, alt) > 0) {
        hud_strike_warning_add(u.owner, int(u.owner_id), u.strike_point, s.arms_id, variant_of(s));
        if (arms_owner_here(u.owner)) send_strike_form(u, 2, &u.strike_point);
    }
    const Vec3 fwd = {m.m[2], m.m[6], m.m[10]};
    arms_strike_bullet(&u.strike_point, fwd, start, u, s.arms_id == 809 ? 13 : 7);
    return true;
}

// State 1 waits for the trigger and fires, 2 marks the shot, 3 keeps it running and 4 ends it.
// Unlike in arms_strike_update, the test for 4 comes first, so an ending found at the bottom is
// carried out on the next call.
bool arms_remote_update(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current || !arms_owner_here(u.owner)) return false;
    ArmsSlot& s = *u.current;
    if (u.strike_state != 0 && !(u.flags & aflag::STRIKE)) u.strike_state = 4;
    if (u.strike_state == 0) {
        if (u.flags & aflag::STRIKE) u.strike_state = 1;
        return true;
    }
    if (u.strike_state == 4) {
        arms_special_end(u);
        return true;
    }
    if (u.strike_state == 1) {
        u.flags2 &= ~1u;
        // A bullet pool without room makes arms_remote_fire fail, and state 1 then tries again on
        // the next call with the trigger down.
        if (!((u.flags & (aflag::HELD | aflag::EDGE)) && arms_remote_fire(u))) return true;
        s.remote_timer = arms_slot_record(s).params[2] * kFrameRate;
        u.strike_state = 2;
    }
    if (u.strike_state == 2) {
        u.flags |= aflag::FIRED;
        u.strike_state = 3;
    }
    if (arms_unit_can_fire(u)) {
        s.remote_timer -= arms_dt();
        if (s.remote_timer <= 0) u.flags2 |= 1u;
        // Two things must hold before the shots are ended: the timer has run out, which sets bit 0
        // of flags2, and HELD and FIRED are both clear. Let go early and the shots fly on until
        // the timer is done. State 1 then allows another pair without a new start.
        if (!(u.flags & (aflag::HELD | aflag::FIRED)) && (u.flags2 & 1u)) {
            u.flags2 &= ~1u;
            u.strike_state = 1;
            if (BulletPool* pool = bullet_pool())
                for (BulletWork* b = pool->head[11]; b; b = b->next)
                    if (b->d.owner == u.owner) b->state |= bstate::END;
        }
        arms_slot_use_energy(u, s, 1.0f, false, false);
    }
    const bool up4 = arms_owner_is_player(u.owner) && player_upper_action_is4(u.owner);
    if (up4 || s.gauge <= 0) u.strike_state = 4;
    return true;
}

bool arms_remote_fire(ArmsUnit& u) {
    arms_unit_wake(u);
    if (!u.current) return false;
    BulletPool* pool = bullet_pool();
    // Room for both bullets is asked for first, so the pair is not cut to one by a full pool.
    if (!pool || BULLET_POOL_SIZE - pool->live < 2) return false;
    ArmsSlot& s = *u.current;
    Vec3 dir;
    const GeomCamera& cam = geom_camera();
    if (own_pilot(u.owner) && cam.focal_length() > 0) {
        float sp[2] = {0, 0};
        arms_set_sight(sp, false);
        const float a = 500.0f * u.spread / cam.focal_length();
        Vec3 w;
        calc_view_position_scaled({sp[0] + arms_rand(-a, a), sp[1] + arms_rand(-a, a), -500.0f}, w);
        Vec3 from{};
        Mat4 wm;
        if (arms_owner_is_player(u.owner) && player_held_weapon_matrix(u.owner, wm))
            from = {wm.m[3], wm.m[7], wm.m[11]};
        dir = vec3_sub(w, from);
        vec_normalize(dir);
    } else {
        dir = view_aim(u.owner, u.spread);
    }
    for (int i = 0; i < 2; ++i) {
        const Vec3 M = muzzle_of(s);
        Vec3 start = M;
    HitRecord block;
        if (!arms_muzzle_blocked(s, M, &start, &block, u.exclude, u.owner_id)) {
            BulletDesc d = strike_desc(nullptr, dir, M, u, 11);
            // Takes back the range and the TIMED flag set by strike_desc: these bullets are ended
            // by the END mark from arms_remote_update or arms_special_end.
            d.max_distance = 0;
            d.target_point = {0, 0, 0};
            d.flags |= bdesc::NO_MUZZLE_FLASH;
            d.flags &= ~bdesc::TIMED;
            const uint32_t id = start_bullet(d);
            if (arms_owner_here(u.owner)) {
                NetForm_Shot2 f = shot2(u, s, 0);
                put3(f.p, M);
                put3(f.v, vec3_scale(dir, d.speed));
                f.item = id;
                arms_queue_form(f, u.owner);
            }
        }
        if (s.muzzle.count >= 2) muzzle_advance(s.muzzle);
    }
    part_shoot(s);
    s.shot_timer = s.frames_per_shot;
    return true;
}

namespace {

// The guide's two scene objects, the line (description 0x301F00) and the dots (0x302000),
// their handles in the guide's second and third words; each carries the thirty points' nodes
// from node 3 on.
constexpr OsoObjectId kGuideLine = 0x301F00u, kGuideDots = 0x302000u;
constexpr int kGuideFirstNode = 3;

void guide_objects_free(ArmsTaskWork& w) {
    for (int k = 1; k <= 2; ++k) {
        // oso_destroy gets a copy of the handle, so the word itself is zeroed by hand; a zero word
        // is what makes guide_objects_place create the object again.
        OsoHandle h = OsoHandle(w.guide_words[k]);
        if (h) oso_destroy(&h);
        w.guide_words[k] = 0;
    }
}

// The guide's fields back to 0, its objects destroyed.
void guide_off(ArmsTaskWork& w) {
    guide_objects_free(w);
    w.guide_floats[0] = w.guide_floats[1] = 0;
    for (int32_t& x : w.guide_words) x = 0;
    w.guide_float = 0;
}

// A node matrix at `at` whose Z axis runs along `dir` (any unit direction), scaled by
// (across, across, along).
Mat4 along(const Vec3& at, Vec3 dir, float across, float along_z) {
    if (vec_normalize(dir) < 0.00001f) dir = {0, 0, -1};
    // With a nearly vertical direction the usual up vector would be parallel to it and the cross
    // product close to zero, so X takes its place.
    Vec3 up = std::fabs(dir.y) > 0.999f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 x = vec3_cross(up, dir);
    vec_normalize(x);
    const Vec3 y = vec3_cross(dir, x);
    Mat4 m;
    mat_identity(m);
    const Vec3 axes[3] = {vec3_scale(x, across), vec3_scale(y, across), vec3_scale(dir, along_z)};
    for (int c = 0; c < 3; ++c) m.m[c] = axes[c].x, m.m[4 + c] = axes[c].y, m.m[8 + c] = axes[c].z;
    m.m[3] = at.x, m.m[7] = at.y, m.m[11] = at.z;
    return m;
}

// A factor that keeps a size of `units` at least `pixels` wide on screen at a point seen
// `k` pixels a unit; a size that shows as nothing (off the view) is the factor itself.
float min_size_factor(float k, float units, float pixels) {
    // A dot of 0.246 units at 30 pixels a unit is 7.38 pixels wide; to reach 15 it is scaled by
    // about 2.03. At 100 pixels a unit it is 24.6 and the factor is 1.
    const float px = units * k;
    if (std::fabs(px) < 0.00001f) return px;
    return px >= pixels ? 1.0f : pixels / px;
}

// The guide's objects over the flight from the muzzle M through the thirty points: each dot
// at its point, turned along its segment; each line node from the point before, turned and
// stretched along the segment; the line's texture scrolled; both at the brightness.
void guide_objects_place(ArmsTaskWork& w, const Vec3& M, const Vec3 (&pts)[30], float scroll, float bright) {
    if (!w.guide_words[1]) w.guide_words[1] = int32_t(oso_create(kGuideLine, nullptr, nullptr));
    if (!w.guide_words[2]) w.guide_words[2] = int32_t(oso_create(kGuideDots, nullptr, nullptr));
    const OsoHandle line = OsoHandle(w.guide_words[1]), dots = OsoHandle(w.guide_words[2]);
    for (int i = 0; i < 30; ++i) {
        const Vec3 from = i == 0 ? M : pts[i - 1];
        const Vec3 seg = vec3_sub(pts[i], from);
        Vec3 screen;
        const float k = calc_screen_position(pts[i], screen);
        const int n = kGuideFirstNode + i;
        if (dots) {
            const float f = min_size_factor(k, 0.246f, 15.0f);
            oso_set_node_matrix(dots, n, along(pts[i], seg, f, f));
            oso_show_node(oso_get_instance(dots), n, true);
        }
        if (line) {
            oso_set_node_matrix(line, n, along(from, seg, min_size_factor(k, 0.088f, 2.0f), std::sqrt(vec3_dot(seg, seg))));
            oso_show_node(oso_get_instance(line), n, true);
        }
    }
    // scroll runs from 0 to 40, and 40 * 0.025 is one whole texture length, so on a repeating
    // texture the jump back to 0 does not show.
    const float uv[2] = {0, -0.025f * scroll};
    if (line) oso_set_material_uv(line, 0, uv, "progline");
    for (OsoHandle h : {line, dots})
        if (h) oso_set_alpha(h, bright);
}

}  // namespace

// The task's display and guide objects go with the task: the display is destroyed and a
// guide still shown is taken down.
void arms_hud_state_release(ArmsTaskWork& w) {
    arms_disp_destroy(reinterpret_cast<ArmsDispImpl**>(&w.disp));
    guide_off(w);
}

namespace {

// The guide's impact scan: at most two segments of the flight are tested a frame, walking
// on from the last one; a hit marks the spot with an impact light and holds the scan for 30
// frames. Scan index: the guide's fourth word; marker timer: its spare float.
void guide_impact_scan(const ArmsUnit& u, ArmsTaskWork& w, const Vec3& M, const Vec3 (&pts)[30]) {
    int32_t& scan = w.guide_words[3];
    float& marker = w.guide_float;
    int tested = 0;
    for (int i = 0; i < 30 && colworld(); ++i) {
        // Raising scan inside the loop lets the next i match too: starting at 6, segments 6 and 7
        // are tested and 8 is next. Thirty segments without a hit therefore take 15 frames.
        if (i != scan || tested >= 2 || marker >= 0.00001f) continue;
        ++scan;
        ++tested;
        ColIgnoreList skip;
        skip.count = 1;
        skip.items[0] = {u.owner_id, 0};
        colquery_set_ignore_list(&skip);
        Vec3 hit{};
        if (colquery_line({i == 0 ? M : pts[i - 1], 0.0f, pts[i]}, &hit) > 0) {
            scan = 0;
            marker = 30.0f;
            LightEfcRequest q{};
            q.flags = 1u << 14;
            q.def_id = -1;
            q.weapon_kind = u.current ? u.current->arms_id : -1;
            q.variant = 2;  // an impact light
            q.position[0] = hit.x, q.position[1] = hit.y, q.position[2] = hit.z;
            q.direction[2] = 1.0f;
            q.intensity = 1.0f;
            light_efc_start(q, nullptr, 0);
            break;
        }
    }
    if (scan > 29) scan = 0;
    if (marker > 0.00001f) marker = std::max(0.0f, marker - arms_dt());
}

}  // namespace

// The guide of a group-41 shot: thirty points of the predicted flight, handed to the
// model code that draws the line and dots.
void arms_trajectory_guide(ArmsUnit& u, ArmsTaskWork& w) {
    arms_unit_wake(u);
    const bool on = u.current && (u.flags & aflag::STRIKE) && arms_slot_group(*u.current) == 41 &&
                    own_pilot(u.owner) && !player_upper_action_is4(u.owner);
    if (!on) {
        // Runs on every call without a guide; with zero handles it just clears fields. Clearing
        // guide_floats also makes the next guide fade in from dark.
        guide_off(w);
        return;
    }
    const float dt = arms_dt();
    w.guide_words[0] = 1;  // guide objects live
    w.guide_floats[0] = std::min(20.0f, w.guide_floats[0] + dt);
    w.guide_floats[1] += dt;
    if (w.guide_floats[1] > 40.0f) w.guide_floats[1] = 0;
    const ArmsSlot& s = *u.current;
    const Vec3 M = muzzle_of(s);
    Vec3 D = {0, 0, -1};
    if (geom_camera().focal_length() > 0) {
        float sp[2] = {0, 0};
        arms_set_sight(sp, false);
        Vec3 t;
        calc_view_position_scaled({sp[0], sp[1], -500.0f}, t);
        D = vec3_sub(t, M);
        vec_normalize(D);
    }
    const ArmsRecord& r = arms_slot_level_record(s);
    const float v = (r.bullet_speed > 0 ? r.bullet_speed : 60.0f) / kFrameRate;
    // The flight's frames are shared over thirty points: a range of 300 at 2 units a frame is 150
    // frames, so step is 5. A speed near zero also uses 5 and avoids the division.
    const float step = v >= 0.00001f ? r.range / v / 30.0f : 5.0f;
    const Vec3 accel = {0, r.params[0] * BULLET_GRAVITY, 0};
    Vec3 pts[30];
    // Point 0 is taken at time 0, the muzzle itself, so the first segment has no length and
    // along() falls back to -Z for it. The last point is at 29 steps.
    for (int i = 0; i < 30; ++i) ballistic_position(accel, vec3_scale(D, v), M, float(i) * step, &pts[i], nullptr);
    guide_impact_scan(u, w, M, pts);
    // The brightness swings between a half and full every 20 frames: at f = 0 it is 0.5, at f = 10
    // it is 1. guide_floats[0] * 0.05 is the fade-in and reaches 1 after 20 frames.
    const float f = std::fmod(w.guide_floats[1], 20.0f);
    const float bright = (std::sin(f * 0.05f * 3.14159265f) + 1.0f) * 0.5f * w.guide_floats[0] * 0.05f;
    guide_objects_place(w, M, pts, w.guide_floats[1], bright);
}

bool arms_field_object_state(uint32_t handle, float& life_ratio, int& status, uint32_t& flag_word) {
    AetherRecord rec{};
    // On an unknown handle the three outputs are not written, so callers must test the result
    // before reading them.
    if (!aether_find(handle, &rec)) return false;
    // An object with no maximum life counts as ratio 0, which avoids a division by zero. flag_word
    // is 0 for an object that has no plant record.
    life_ratio = rec.max_life > 0.0f ? rec.life / rec.max_life : 0.0f;
    status = rec.kind & 0xFF;
    const PlantRecord* p = plant_find(int32_t(handle));
    flag_word = p ? p->flags : 0u;
    return true;
}
