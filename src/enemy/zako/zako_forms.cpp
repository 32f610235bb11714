// Zako forms and damage: the owner sends the unit's state every 12 ticks and at every
// change; the others keep a copy that follows it. Hits are gathered per unit and sent to
// the game server, which holds the hit points and answers every cabinet; nobody lowers
// hit points locally. A kill answer is taken once per unit and scored once in the room.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/log_levels.h"
#include "arms/arms_sound.h"
#include "arms/armsparam.h"
#include "arms/armstable.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "core/gamerule.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_server.h"
#include "player/player.h"
#include "effect/effect.h"
#include "netform/forms.h"
#include "effect/shockwave.h"

namespace {

// The battle server this cabinet hosts takes a unit's state beside its notice.
bool host_notice_here(const NetForm_EneNotify& notice, const NetForm_EneZako& zako) {
    // Only a running server in role 0 takes the pair. Otherwise nothing is handed over, and the
    // false goes straight back through zako_report to its caller.
    if (!game_server_working() || game_server_role() != 0) return false;
    host_notice(notice, zako);
    return true;
}

// The range test comes before the cast because is_own also accepts ids that are no player, such as
// -2.
void player_reaction(int player, bool delayed) {
    if (player >= 0 && player <= 23) start_player_reaction(PlayerId(player), false, delayed);
}

constexpr float kFps = 60.0f;
constexpr float kAngleLimit = 7.0f;   // radians; wider angles are garbage
constexpr float kPosLimit = 1.0e5f;   // no stage is this large

// Decides whether this cabinet answers for an attacker id. With own player 3, id 3 gives true and
// id 7 false. With no own player (a negative id) everything except -4, -5 and -6 counts as own.
bool is_own(int player) {
    if (player == -4 || player == -5 || player == -6) return false;
    if (player == -2) return true;
    const int own = ene_own_player();
    return own < 0 || player == own;
}


// An attacker outside 0 to 23 is on no team here, so the friendly fire test does not hold back
// damage booked under a negative id.
bool same_team(int attacker, int team) {
    if (attacker < 0 || attacker > 23) return false;
    return get_player_team(attacker) == team;
}

// The countdowns here run in whole ticks: an advance of 2.7 counts as 2, and a negative one as 0,
// so a countdown cannot grow.
int ticks() { return std::max(0, int(ene_frame_advance())); }

void refuse(const char* what, EnemyId id) {
    log_print(LOG_SEV_DETAIL, "enemy: zako state form refused (%s) for id 0x%08x\n", what, unsigned(id));
}

// A received state form is taken only with finite values in range and no unknown flag bits.
bool form_sound(const NetForm_EneZako& f) {
    // The finite test is needed beside the limit, because a comparison with NaN is false and would
    // let it through.
    for (float p : f.pos)
        if (!std::isfinite(p) || std::fabs(p) > kPosLimit) return (refuse("position", f.eneid), false);
    for (float r : f.rot)
        if (!std::isfinite(r) || std::fabs(r) > kAngleLimit) return (refuse("angle", f.eneid), false);
    // No range is checked here: zako_apply_form does not copy this value into u.hp, which changes
    // through on_damage_answer.
    if (!std::isfinite(f.vital)) return (refuse("hit points", f.eneid), false);
    // The mask covers bits 0 to 9, the ten that zako_fill_form can set. A new flag bit there needs
    // a wider mask here, or receivers drop the whole form.
    if (f.flag & ~0x3FFu) return (refuse("flags", f.eneid), false);
    return true;
}

// Takes the answer's hit points as the new absolute value, not as a loss to subtract, so a
// repeated answer does no harm to the count. The first answer at or below zero closes the unit to
// further answers until zako_reset_for_respawn clears kill_seen.
void on_damage_answer(ZakoUnit& u, const NetForm_EneDamage& f) {
    // The slack allows for rounding: with hp_max 1000 the highest accepted value is 1001.1.
    // Negative values pass and count as a kill below.
    if (!std::isfinite(f.vital) || f.vital > u.hp_max * 1.0001f + 1.0f) {
        log_print(LOG_SEV_DETAIL, "enemy: zako damage answer refused: hit points %g\n", double(f.vital));
        return;
    }
    if (u.kill_seen) return;   // a duplicate or late answer after the kill changes nothing
    u.hp = std::max(0.0f, f.vital);
    u.last_attacker = f.pid;
    if (f.vital > 0) return;
    u.kill_seen = true;
    // A one-time mark: zako_update_target_info reads it in the unit's next update and clears it.
    u.status |= ZAKO_S_KILLED;
    u.killer = f.pid;
    // Counted on the cabinet that simulates the killer (the enemy master for others), so
    // once in the room, whichever cabinet owns the unit.
    if (ene_obj_counts_kill(f.pid)) ene_report_zako_kill(u.id, f.pid);
    // The shooter word equals the unit's own id when the damage was booked under that word, as
    // zako_take_liquid_damage does.
    if (EnemyId(f.shooter) == u.id) zako_blast(u);
}

}  // namespace

// Friendly fire: bit 0 of the battle rule's flag word.
bool zako_friendly_fire() {
    GameRuleRecord r{};
    get_game_rule(&r);
    return (r.flags & 1u) != 0;
}

// Marks the unit as blasted, then, for a charge weapon with a valid arms id, shows the impact,
// plays its sound and spawns a shock wave at the body.
void zako_blast(ZakoUnit& u) {
    // Set before the weapon test, so it also holds for units that make no wave;
    // zako_set_visual_state turns it into a damage event when the unit goes to visual state 5.
    u.status |= ZAKO_S_BLAST;
    if (!zako_has_charge_weapon(u) || u.arms_id <= 0 || u.arms_id >= ARMS_COUNT) return;
    const Vec3 at = u.body.pos;
    if (efc_available()) {
        EfcImpactArgs a;
        a.arms = u.arms_id;
        a.pos = at;
        efc_spawn_impact(a);
    }
    const ArmsRecord& r = get_arms_record(u.arms_id, false);
    if (r.hit_sound_class > 0) play_arms_sound(r.hit_sound_class, &at, false, 1.0f);
    int32_t attack[10] = {};
    // zako_take_frame_damage reads these three back from the wave: the owner, 1 for a wave made by
    // arms, and the arms id from which it computes the damage.
    attack[0] = u.owner_player;
    attack[1] = 1;
    attack[2] = u.arms_id;
    const float p[3] = {at.x, at.y, at.z};
    // The radius the arms' own shock waves take (a record without one makes no wave).
    const float radius = std::isfinite(r.value_a) && r.value_a > 0 ? std::min(r.value_a, 1000.0f) : 0.0f;
    if (ShockWave* w = shockwave_spawn(p, attack, radius, get_arms_attr_sum(u.arms_id, 0, false), int32_t(u.id), 1.0f,
                                       1.0f))
        // The unit is gone with its blast: the wave does not strike it.
        if (w->hit_count < SKWV_HITS) w->hits[w->hit_count++] = uint32_t(u.id);
}

// Shows a hit on cabinets that hold a copy of the shooter; it books no damage. An own unit returns
// false, as does an unknown shooter or an arms id out of range.
bool zako_shot_hit_effect(EnemyId shooter, int arms_id, const Vec3& pos, const Vec3& dir, float time) {
    (void)time;   // the impact shows at once: the hit has happened on the shooter's cabinet
    const ZakoUnit* u = ene_find_zako(zako_list(), shooter);
    if (!u || (u->flags & ZAKO_F_LOCAL)) return false;
    if (arms_id < 0 || arms_id >= ARMS_COUNT) return false;
    for (float v : {pos.x, pos.y, pos.z, dir.x, dir.y, dir.z})
        if (!std::isfinite(v) || std::fabs(v) > kPosLimit) return false;
    Vec3 d = dir;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A direction of almost no length would divide by zero, so it becomes straight up. Otherwise
    // (0, 0, 2) becomes (0, 0, 1), and the impact normal points back along the shot as (0, 0, -1).
    d = len > 1e-6f ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{0, 1, 0};
    if (efc_available()) {
        EfcImpactArgs a;
        a.arms = arms_id;
        a.pos = pos;
        a.shot_dir = d;
        a.normal = Vec3{-d.x, -d.y, -d.z};
        a.shooter = u->owner_player;
        efc_spawn_impact(a);
    }
    const ArmsRecord& r = get_arms_record(arms_id, false);
    if (r.hit_sound_class > 0) play_arms_sound(r.hit_sound_class, &pos, false, 1.0f);
    return true;
}

// Gathers damage for zako_send_damage and leaves u.hp alone. Only visual state 1 accepts it, so a
// unit still fading in or already fading out cannot be hurt. The negated comparisons also turn NaN
// away.
bool zako_add_damage(int attacker, ZakoUnit& u, float damage, int word, bool delayed) {
    if (!(u.hp > 0) || u.visual_state != 1 || !std::isfinite(damage) || !(damage > 0)) return false;
    const bool own = is_own(attacker);
    if (own) player_reaction(attacker, delayed);
    // One attacker stands for the whole gathered sum, and an own one has priority. With own player
    // 3, hits by 3 then 7 stay with 3, hits by 7 then 3 go to 3, and hits by 7 then 9 go to 9.
    if (own || u.attacker == -1 || !is_own(u.attacker)) {
        u.attacker = attacker;
        u.attacker_word = word;
    }
    if (delayed) {
        u.delayed += damage;
        // The wait is 15 ticks from the first delayed hit. Later ones join the sum without
        // prolonging it, so steady damage still goes out.
        if (u.delay_count <= 0) u.delay_count = int(kFps * 0.25f);
    } else {
        u.damage += damage;
    }
    return true;
}

// Sends at most one damage form per call, merging the immediate and the delayed sum.
void zako_send_damage(ZakoUnit& u) {
    if (u.delay_count > 0) u.delay_count -= ticks();
    // Once the wait is over the delayed sum moves into the immediate one and is zeroed, so the
    // addition below does not count it twice.
    if (u.delayed > 0 && u.delay_count <= 0) {
        if (u.hp > 0) u.damage += u.delayed;
        u.delayed = 0;
    }
    if (u.damage > 0) {
        if (u.hp > 0) {
            NetForm_EneDamage f;
            f.eneid = u.id;
            // Immediate damage takes waiting delayed damage along: 10 now and 4 waiting go out as
            // 14, and the wait ends.
            f.damage = u.damage + u.delayed;
            f.vital = -1.0f;
            f.shooter = uint32_t(u.attacker_word);
            ene_queue_as(f, u.attacker);
        }
        // Cleared even if the unit was already down and nothing was queued, so old damage and its
        // attacker do not carry over to later hits.
        u.damage = u.delayed = 0;
        u.delay_count = 0;
        u.attacker = u.attacker_word = -1;
    }
}

// A nonzero part selects the delayed sum. The value is the word that travels as the form's shooter
// and comes back to on_damage_answer.
bool zako_damage(int shooter, EnemyId id, float damage, int value, int part) {
    ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u) return false;
    if (!zako_friendly_fire() && same_team(shooter, u->team)) return false;
    return zako_add_damage(shooter, *u, damage, value, part != 0);
}

bool zako_item_effect(int player, EnemyId id, int item_kind, int arms_id, int extra) {
    (void)extra;
    ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u || item_kind != 24 || !(u->flags & ZAKO_F_LOCAL) || player < 0 || player > 23) return false;
    if (!zako_friendly_fire() && same_team(player, u->team)) return false;
    if (arms_id <= 0 || arms_id >= ARMS_COUNT) return false;
    const float damage = float(get_arms_param_value(arms_id, player, zako_target_kind(), false));
    if (!(damage > 0) || !std::isfinite(damage)) return false;
    // The result is not looked at, so the true below means that the item applied to this unit, not
    // that damage was booked.
    zako_add_damage(player, *u, damage, int(uint32_t(player) & 0x0FFFFFFFu), false);
    zako_apply_hit_effect(*u, player, arms_id, false, 1.0f);
    return true;
}

void zako_fill_form(const ZakoUnit& u, NetForm_EneZako& f) {
    f.eneid = u.id;
    f.pos[0] = u.body.pos.x, f.pos[1] = u.body.pos.y, f.pos[2] = u.body.pos.z;
    // The two rotation slots serve two purposes: tilt about x and z while knocked, otherwise
    // turret pitch and body heading. Bit 9 tells the receiver which, so both must be written from
    // the same test.
    const bool knock = (u.body.flags & ZAKO_B_KNOCK) != 0;
    f.rot[0] = knock ? u.body.tilt.x : u.body.turret.x;
    f.rot[1] = knock ? u.body.tilt.z : u.body.angles.y;
    f.vital = u.hp;
    uint32_t fl = 0;
    if (u.flags & ZAKO_F_PHASE) fl |= 1u << 0;
    if (u.status & ZAKO_S_FIRING) fl |= 1u << 1;
    // Clear in the waiting state 0 and the final state 5; zako_apply_form then places the copy
    // outright instead of gliding it.
    if (u.state >= 1 && u.state <= 4) fl |= 1u << 2;
    if (u.status & ZAKO_S_STUN) fl |= 1u << 3;
    if (u.status & ZAKO_S_HOLD) fl |= 1u << 4;
    if (u.status & ZAKO_S_SLOW_A) fl |= 1u << 5;
    if (u.status & ZAKO_S_SLOW_B) fl |= 1u << 6;
    if (u.status & ZAKO_S_DASH) fl |= 1u << 7;
    if (u.status & ZAKO_S_JUMP) fl |= 1u << 8;
    if (knock) fl |= 1u << 9;
    f.flag = fl;
    // 255 means none, so 254 is the highest id that travels. An id of 200 is stored as -56, and
    // the receiver's cast to uint8_t makes it 200 again.
    f.conquest_id = int8_t(u.conquest_sent >= 0 && u.conquest_sent < 255 ? u.conquest_sent : 255);
    f.padding[0] = f.padding[1] = f.padding[2] = 0;
    f.pid = int8_t(ene_own_player());
}

void zako_send_form(ZakoUnit& u) {
    if (!(u.flags & ZAKO_F_LOCAL)) return;
    // A caller forces a form by setting the countdown to 0, as appear and the death step in
    // zako_update do. The call that sends also counts its own frame: at one tick per frame, 12
    // becomes 11.
    if (u.send_countdown <= 0) {
        NetForm_EneZako f;
        zako_fill_form(u, f);
        ene_queue(f);
        u.send_countdown = int(kFps * 0.2f);
    }
    if (u.send_countdown >= 0) u.send_countdown -= ticks();
}

// Brings a copy in line with the stored form and returns its phase bit, which zako_update uses to
// notice a new appearance.
int zako_apply_form(ZakoUnit& u) {
    const auto& f = u.form;
    constexpr uint32_t kTaken = ZAKO_S_FIRING | ZAKO_S_STUN | ZAKO_S_HOLD | ZAKO_S_SLOW_A | ZAKO_S_SLOW_B |
                                ZAKO_S_DASH | ZAKO_S_JUMP;
    uint32_t s = 0;
    if (f.flag & 1u << 1) s |= ZAKO_S_FIRING;
    if (f.flag & 1u << 3) s |= ZAKO_S_STUN;
    if (f.flag & 1u << 4) s |= ZAKO_S_HOLD;
    if (f.flag & 1u << 5) s |= ZAKO_S_SLOW_A;
    if (f.flag & 1u << 6) s |= ZAKO_S_SLOW_B;
    if (f.flag & 1u << 7) s |= ZAKO_S_DASH;
    if (f.flag & 1u << 8) s |= ZAKO_S_JUMP;
    // Only the bits a form carries are replaced; local marks such as ZAKO_S_KILLED and the sound
    // edge bits stay.
    u.status = (u.status & ~kTaken) | s;
    const bool knock = (f.flag & 1u << 9) != 0;
    u.body.flags = knock ? u.body.flags | ZAKO_B_KNOCK : u.body.flags & ~ZAKO_B_KNOCK;
    u.factor_a = u.factor_b = 1.0f;
    ZakoBody& b = u.body;
    if (u.state == 0 || u.state == 5 || !(f.flag & 1u << 2)) {
        b.pos = b.prev_pos = f.pos;
        // In a knock the slots hold tilt, so no heading can be read from them.
        b.angles = knock ? Vec3{0, 0, 0} : Vec3{0, f.rot[1], 0};
        b.turret = knock ? Vec3{0, 0, 0} : Vec3{f.rot[0], f.rot[1], 0};
        b.vel = b.command = {0, 0, 0};
        b.blend_frames = 0;
        return int(f.flag & 1u);
    }
    const Vec3 e = vec3_sub(f.pos, b.pos);
    // A gap of more than 15 units is jumped. A gap of (9, 0, 12) is exactly 15 and still glides,
    // with a command of (1.125, 0, 1.5).
    if (e.x * e.x + e.y * e.y + e.z * e.z > 225.0f) {
        b.pos = b.prev_pos = f.pos;
        b.vel = b.command = {0, 0, 0};
    } else {
        b.command = vec3_scale(e, 0.125f);
        if (u.status & (ZAKO_S_DASH | ZAKO_S_JUMP)) b.vel = b.command;
    }
    if (knock)
        b.tilt = {f.rot[0], 0, f.rot[1]};
    else
        zako_body_blend_to(Vec3{0, f.rot[1], 0}, b, Vec3{f.rot[0], f.rot[1], 0});
    return int(f.flag & 1u);
}

// A state form is only checked and stored here; zako_update applies it at its next run, so of
// several arriving in between the last one counts. Damage answers take effect at once, for own
// units and copies alike. Forms of other kinds also return true.
bool zako_receive_form(const AbstractNetForm* form) {
    ZakoList* list = zako_list();
    if (!form || !list) return false;
    if (form->kind() == NetForm_EneZako::KIND) {
        const auto& f = static_cast<const NetForm_EneZako&>(*form);
        ZakoUnit* u = ene_find_zako(list, f.eneid);
        if (!u || (u->flags & ZAKO_F_LOCAL)) return true;   // unknown, or our own unit: ignored
        if (!form_sound(f)) return true;
        u->form.pos = {f.pos[0], f.pos[1], f.pos[2]};
        u->form.rot[0] = f.rot[0], u->form.rot[1] = f.rot[1];
        u->form.vital = f.vital;
        u->form.flag = f.flag;
        u->form.conquest = uint8_t(f.conquest_id) == 255 ? -1 : int(uint8_t(f.conquest_id));
        u->flags |= ZAKO_F_FORM;
        u->sender = f.pid;
        return true;
    }
    if (form->kind() == NetForm_EneDamage::KIND) {
        const auto& f = static_cast<const NetForm_EneDamage&>(*form);
        if (ZakoUnit* u = ene_find_zako(list, f.eneid)) on_damage_answer(*u, f);
        return true;
    }
    return true;
}

// Hands the host a notice with a freshly filled state form, independent of the send countdown.
// False means the unit is not owned here or no server took it.
bool zako_report(EnemyId id) {
    ZakoUnit* u = ene_find_zako(zako_list(), id);
    if (!u || !(u->flags & ZAKO_F_LOCAL)) return false;
    NetForm_EneNotify n;
    const int own = ene_own_player();
    n.pid = int8_t(own < 0 ? 0 : own);
    n.cli_spid = ene_own_spid();
    n.bot_pid = -1;
    n.kind_ = 0;
    n.team = int8_t(u->team);
    n.cp = int8_t(u->conquest_sent >= 0 && u->conquest_sent < 255 ? u->conquest_sent : 255);
    n.count = 0;
    n.eneid = u->id;
    NetForm_EneZako z;
    zako_fill_form(*u, z);
    return host_notice_here(n, z);
}
