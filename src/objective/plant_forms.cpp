// Plant damage, repair, activation and sets, their reports, and the receipt of every
// plant form. Results from the game server are the only way a vitality changes.
#include <algorithm>
#include <cmath>

#include "arms/armsparam.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "core/frametiming.h"
#include "gamenet/net_session.h"
#include "gamesrv/gs_host.h"
#include "core/frame_clock.h"
#include "hud/msg_comm.h"
#include "netform/forms.h"
#include "objective/objective_internal.h"
#include "objective/plant_internal.h"
#include "objective/aether.h"
#include "player/player.h"
#include "score/score_events.h"
#include "stgobj/stgobj.h"

using namespace objective_detail;
using namespace plant_detail;

namespace {

// Gathers the damage and repairs done to plants, sends them out as forms, and applies the forms
// that come back. plant_damage and plant_repair only add to sums in the record; flush_damage,
// report_repair and send_state_report, run from the per-plant update, turn those sums into forms
// and clear them. plant_on_form then writes the resulting vitality, team and action state, and
// calls note_change where the master player's cabinet owes the others a state report. plant_set is
// the exception, as it writes a plant's vitality here at once.
bool valid_player(int id) { return id >= 0 && id < 24; }

// A vitality from a form: finite and not below 0 (a bad value is no value).
bool form_vital(float v, const PlantRecord&, float& out) {
    if (!std::isfinite(v)) return false;
    out = std::max(v, 0.0f);
    return true;
}

// Without a net session there is no shared clock, so sets made then are stamped 0.
int battle_clock() { return net_get_task() ? int32_t(net_get_sync_time()) : 0; }

void fill_set(const PlantRecord& p, NetForm_SetPlant& f) {
    f.pltid = p.key;
    f.set_time = uint32_t(p.set_time);
    // The set form carries the full vitality; the current one travels in the status form that
    // plant_send_status pairs with it.
    f.vital = p.vital_max;
    f.team = int8_t(p.team);
    f.revive_vital_ratio = 50;
    f.revive_charge_time = uint8_t(p.type == 1 || p.type == 6 ? 7 : 20);
    f.revive_auto_intvl = 0;
    f.type = int8_t(p.type == 4 ? 1 : p.type == 6 ? 3 : p.type == 7 ? 4 : 0);
}

void destroyed(PlantRecord& p, int destroyer) {
    // Stored even when no player is to be credited: plant_credited_player checks the id itself,
    // and an older destroyer must not linger.
    p.destroyer = destroyer;
    if (!valid_player(destroyer)) return;  // no player to credit
    // Breaking a plant of one's own team scores nothing. Otherwise each cabinet counts only for
    // the players it controls: the destroyer's own score, and a bonus for team mates who are not
    // bots.
    if (get_player_team(destroyer) != p.team) {
        if (is_player_controlled_here(destroyer)) count_score_dest_plant(destroyer, uint32_t(p.key));
        for (int id = 0; id < 24; ++id)
            if (id != destroyer && is_player_present(id) && is_player_controlled_here(id) &&
                !is_player_bot(id) && is_same_team(id, destroyer))
                count_score_dest_plant_bonus(id, uint32_t(p.key));
    }
    // Lasts for one update: plant_update passes it to the HUD target and then clears it.
    if (is_local_player(destroyer)) p.flags |= PLF_DESTROYED_BY_ME;
    if (p.event_kind != -1) hud_post_event_message(p.event_kind, destroyer, p.key, 0);
    if (p.type == 7) {
        // A broken crystal drops its Aether from the destroyer's cabinet.
        aether_drop_from_crystal(p.rot, p.pos, destroyer);
        // Only type 7 is marked here. The mark keeps the crystal out of plant_send_status until a
        // set or status form clears it; other types at 0 vitality are still sent.
        p.flags |= PLF_DESTROYED;
    }
}

}  // namespace

namespace plant_detail {

void flush_damage(PlantRecord& p) {
    // Splash waits out its delay and then joins the direct damage, so a burst of splash hits
    // leaves as one form. Splash that comes due on a plant already at 0 is dropped.
    if (p.splash_delay >= 1) p.splash_delay -= frames_elapsed();
    if (p.splash > 0.0f && p.splash_delay < 1) {
        if (p.vital > 0.0f) p.damage += p.splash;
        p.splash = 0;
    }
    if (p.damage > 0.0f) {
        if (p.vital > 0.0f) {
            NetForm_DamagePlant f;
            f.pltid = p.key;
            // Splash still waiting goes along with direct damage: 50 direct and 30 waiting splash
            // leave as 80, and both sums are cleared below so that nothing is sent twice.
            f.damage = p.splash + p.damage;
            // The negative vitality marks this as a report; plant_on_form ignores a damage form
            // that carries one.
            f.vital = -1.0f;
            send_form(f, p.last_attacker);
        }
        p.damage = p.splash = 0;
        p.splash_delay = 0;
        p.last_attacker = -1;
    }
    // Runs on every update, damage or not, since this countdown is what lets plant_repair work
    // again after a hit.
    if (p.damage_block >= 1) p.damage_block -= frames_elapsed();
}

void report_repair(PlantRecord& p) {
    NetForm_RepairPlant f;
    f.pltid = p.key;
    // Seconds become whole milliseconds, held to what 16 bits can carry: 0.25 s is sent as 250,
    // and anything above 65.535 s as 65535.
    f.duration = uint16_t(std::clamp(p.repair_time * 1000.0f, 0.0f, 65535.0f));
    f.repair_param = 0;
    f.vital_param = p.repair_amount;
    send_form(f, p.repairer);
    // Clearing the countdown with the sums gives the next repair a full gathering period, also
    // when plant_repair forced this report early.
    p.repair_countdown = 0;
    p.repair_amount = p.repair_time = 0;
    p.repairer = -1;
}

void send_state_report(PlantRecord& p) {
    NetForm_UpdatePlant f;
    f.pltid = p.key;
    f.vital = p.vital;
    f.team = int8_t(p.team);
    f.flag = 0;
    f.action = int16_t(plant_action_encode(p.action));
    const int me = my_player_id();
    send_form(f, me);
    p.last_report = {p.key, p.vital, int8_t(p.team), 0, plant_action_encode(p.action), int8_t(me)};
}

void note_change(PlantRecord& p) {
    // The master player's cabinet reports the plant's state; the others take it.
    if (player_master_here()) ++p.update_requests;
}

}  // namespace plant_detail

uint16_t plant_action_encode(float x) {
    // Written as a negated test so that NaN also gives 0. Values between the ends are truncated:
    // 0.5 becomes 32767, which decodes to slightly less than 0.5, while 0 and 1 survive the round
    // trip exactly.
    if (!(x > 0.0f)) return 0;
    if (x >= 1.0f) return 0xFFFF;
    return uint16_t(x * 65535.0f);
}

float plant_action_decode(uint16_t v) {
    if (v == 0) return 0.0f;
    if (v == 0xFFFF) return 1.0f;
    return float(v) / 65535.0f;
}

// True means the hit was gathered, not that the vitality changed; that waits for the damage
// result. Flag bit 1 selects splash.
bool plant_damage(int32_t key, float amount, int attacker, uint32_t flags) {
    PlantRecord* p = plant_find(key);
    if (!p || (p->flags & PLF_INVULNERABLE) || !(p->vital > 0.0f) || !(amount > 0.0f) || !std::isfinite(amount))
        return false;
    if (!friendly_fire_allowed() && get_player_team(attacker) == p->team) return false;
    // The cap applies before the score is counted, so the score sees the same amount that is
    // reported.
    if (p->type == 6 && p->damage_cap > 0.0f) amount = std::min(amount, p->damage_cap);
    if (p->type == 6 && valid_player(attacker) && is_player_controlled_here(attacker))
        count_score_boss_plant_damage(attacker, uint32_t(key), amount);
    const bool local = valid_player(attacker) && is_local_player(attacker);
    if (local) start_player_reaction(attacker, (flags & 1u) != 0, (flags & 2u) != 0);
    // One form names one attacker for all the damage gathered, so a local player's claim is not
    // overwritten by a player who is not local. Another local player does take it over.
    const bool held_local = valid_player(p->last_attacker) && is_local_player(p->last_attacker);
    if (!held_local || local) p->last_attacker = attacker;
    if (flags & 2u) {
        p->splash += amount;
        // Only the first splash starts the quarter-second wait (15 frames at 60 a second); later
        // ones join it without extending it.
        if (p->splash_delay < 1) p->splash_delay = int(nominal_fps * 0.25f);
    } else {
        p->damage += amount;
    }
    return true;
}

int plant_credited_player(int32_t key) {
    const PlantRecord* p = plant_find(key);
    if (!p) return -1;
    if (valid_player(p->last_attacker)) return p->last_attacker;
    // The vitality test matters because a new set does not clear the destroyer: a plant that
    // stands again must not credit whoever broke it last.
    return p->vital <= 0.0f && valid_player(p->destroyer) ? p->destroyer : -1;
}

bool plant_damage_by_target_class(int32_t key, float amount, int attacker, uint32_t flags) {
    // An unknown key gives type -1 and so the class of the fallback row; plant_damage then finds
    // no plant and returns false.
    const int c = plant_target_class(plant_get_type(key));
    return plant_damage(key, amount * arms_target_factor(c), attacker, flags);
}

bool plant_damage_by_arms(bool alt, int attacker, int32_t key, int arms_id, float factor, uint32_t flags) {
    const PlantRecord* p = plant_find(key);
    if (!p) return false;
    const float v = float(get_arms_param_value(arms_id, attacker, plant_target_class(p->type), alt));
    return plant_damage(key, v * factor, attacker, flags);
}

bool plant_repair(int32_t key, int repairer, float strength, bool absolute) {
    PlantRecord* p = plant_find(key);
    // Refuses a plant at full vitality, and any plant for about a second after a damage result. A
    // plant at 0 is accepted.
    if (!p || !(p->vital < p->vital_max) || p->damage_block >= 1 || !std::isfinite(strength)) return false;
    // A repair form has one sender, so the previous repairer's share must leave before another
    // player's is added.
    if (p->repairer != -1 && p->repairer != repairer) report_repair(*p);
    // By default strength is a rate applied for one frame, 700 vitality a second at strength 1 and
    // normal speed. With absolute it is a whole dose: strength 2 adds 1400 vitality and 2 s at
    // once.
    float amount = strength * (frame_time_factor() * 700.0f / nominal_fps);
    float time = strength * nominal_frame_s * frame_step_scale;
    if (absolute) amount = 700.0f * strength, time = strength;
    p->repair_amount += amount;
    p->repair_time += time;
    p->repairer = repairer;
    return true;
}

int32_t plant_set(int type, int serial, int team, float vital, bool send) {
    const int32_t key = plant_make_key(type, serial);
    PlantRecord* p = get_or_create(key);
    if (!p) return -1;
    p->set_time = battle_clock();
    p->team = team;
    // A vitality that is not above 0 keeps what the record holds, which for a new plant is its
    // type's full value.
    if (vital > 0.0f && std::isfinite(vital)) p->vital_max = p->vital = vital;
    if (send) {
        NetForm_SetPlant f;
        fill_set(*p, f);
        send_form(f, my_player_id());
        p->flags = (p->flags | PLF_SET) & ~PLF_DESTROYED;
    }
    return key;
}

static bool send_activation(int32_t key, int player, bool on) {
    PlantRecord* p = plant_find(key);
    if (!p) return false;
    NetForm_ActivatePlant f;
    f.pltid = key;
    // The two low bits are replaced and the rest kept: 0x07 becomes 0x05 when activating and 0x04
    // when deactivating. The record itself changes only when an activation form is received.
    f.flag = uint8_t((p->action_flag & ~3u) + (on ? 1u : 0u));
    f.action = int16_t(plant_action_encode(p->action));
    send_form(f, player);
    return true;
}
bool plant_send_activate(int32_t key, int player) { return send_activation(key, player, true); }
bool plant_send_deactivate(int32_t key, int player) { return send_activation(key, player, false); }

bool plant_stage_view(int32_t key, StgPlant* out) {
    const PlantRecord* p = plant_find(key);
    // With no output to fill, the call just tells whether the plant exists.
    if (!p || !out) return p != nullptr;
    out->life = p->vital;
    out->max_life = p->vital_max;
    out->flags = p->flags & (PLF_SET | PLF_REPAIRED_PREV | PLF_TYPE_BIT);
    out->door = p->action_flag;
    out->last_repairer = p->repairer;
    return true;
}

// Returns true when the form was applied to a plant, false when it was ignored or refused.
bool plant_on_form(AbstractNetForm& form) {
    const int sender = form.pid;  // sign-extended
    switch (form.kind()) {
    case NetForm_RepairPlant::KIND: {
        auto& f = static_cast<NetForm_RepairPlant&>(form);
        PlantRecord* p = plant_find(f.pltid);
        float v = 0;
        if (!p || !form_vital(f.vital_param, *p, v)) return false;
        // Kept so that the notice reports completion only on the step that reaches full: 900 to
        // 1000 of 1000 does, a repeated 1000 does not.
        const float old = p->vital;
        if (p->vital < v) p->vital = v;
        if (valid_player(sender) && is_player_controlled_here(sender) && std::isfinite(f.repair_param))
            count_score_repair_plant(sender, f.repair_param);
        if (valid_player(sender))
            player_repair_notice(sender, uint32_t(p->key), p->vital > old && p->vital >= p->vital_max);
        p->flags |= PLF_REPAIRED;
        note_change(*p);
        return true;
    }
    case NetForm_SetPlant::KIND: {
        auto& f = static_cast<NetForm_SetPlant&>(form);
        // plant_set has already applied it.
        if (valid_player(sender) && is_player_controlled_here(sender)) return false;  // our own set
        PlantRecord* p = get_or_create(f.pltid);
        if (!p || !std::isfinite(f.vital)) return false;
        p->set_time = int32_t(f.set_time);
        p->team = f.team;
        p->vital = std::max(f.vital, 0.0f);
        // The maximum only grows, so a later, smaller set lowers the vitality but not the maximum.
        p->vital_max = std::max(p->vital_max, p->vital);  // a set above the type's full value is full
        p->flags = (p->flags | PLF_SET) & ~PLF_DESTROYED;
        return true;
    }
    case NetForm_DamagePlant::KIND: {
        auto& f = static_cast<NetForm_DamagePlant&>(form);
        if (f.vital < 0.0f) return false;  // a report, not a result
        PlantRecord* p = plant_find(f.pltid);
        float v = 0;
        if (!p || !form_vital(f.vital, *p, v)) return false;
        // Must be read before the vitality is lowered, or the fall to 0 could not be told from a
        // repeat.
        const bool was_alive = p->vital > 0.0f;
        // A damage result never raises the vitality (as a repair result never lowers it): the
        // results come in the server's order, so a higher one was counted from a stale value
        // the server took from a state report, and taking it would bring a destroyed plant back.
        p->vital = std::min(v, p->vital);
        // Blocks repairs for about a second, starting again with each damage result.
        p->damage_block = int(nominal_fps);
        note_change(*p);
        // Credit once: a result repeated for a plant already at 0 destroys nothing.
        if (v <= 0.0f && was_alive) destroyed(*p, sender);
        return true;
    }
    case NetForm_UpdatePlant::KIND: {
        auto& f = static_cast<NetForm_UpdatePlant&>(form);
        // The master player's cabinet is the source of these reports. The others take only the
        // action state from them, not the vitality or team.
        if (player_master_here()) return false;
        PlantRecord* p = plant_find(f.pltid);
        if (!p) return false;
        p->action_flag = f.flag;
        p->action = plant_action_decode(uint16_t(f.action));
        return true;
    }
    case NetForm_PlantStatus::KIND: {
        auto& f = static_cast<NetForm_PlantStatus&>(form);
        // Creates the plant if this cabinet lacks it, which also gives it the type's full vitality
        // as maximum: a status of 10000 for type 0 shows as 10000 of 40000.
        PlantRecord* p = get_or_create(f.pltid);
        if (!p || !std::isfinite(f.vital)) return false;
        p->set_time = int32_t(f.set_time);
        p->team = f.team;
        p->vital = std::max(f.vital, 0.0f);
        p->vital_max = std::max(p->vital_max, p->vital);
        p->action_flag = f.flag;
        p->action = plant_action_decode(uint16_t(f.action));
        p->flags = (p->flags | PLF_SET) & ~PLF_DESTROYED;
        return true;
    }
    case NetForm_RepairEvent::KIND: {
        auto& f = static_cast<NetForm_RepairEvent&>(form);
        if (f.kind_ != 2 || (f.sequence != 1 && f.sequence != 2)) return false;
        PlantRecord* p = plant_find(int32_t(f.target));
        float v = 0;
        if (!p || !form_vital(f.vital_param, *p, v)) return false;
        // Credit goes to the player named inside the form, not to the form's sender.
        if (valid_player(f.pid_) && is_player_controlled_here(f.pid_) && std::isfinite(f.repair_param))
            count_score_repair_plant(f.pid_, f.repair_param);
        p->flags |= PLF_REPAIRED;
        // Taken as it stands, so unlike the repair result above it can also lower the vitality.
        p->vital = v;
        note_change(*p);
        return true;
    }
    case NetForm_ActivatePlant::KIND: {
        auto& f = static_cast<NetForm_ActivatePlant&>(form);
        PlantRecord* p = plant_find(f.pltid);
        if (!p) return false;
        p->action_flag = f.flag;
        p->action = plant_action_decode(uint16_t(f.action));
        note_change(*p);
        return true;
    }
    default: return false;
    }
}

int plant_send_status() {
    PlantTaskWork* w = work();
    if (!w) return 0;
    for (const PlantRecord& p : *w->list) {
        if (p.flags & PLF_DESTROYED) continue;
        NetForm_SetPlant set;
        fill_set(p, set);
        NetForm_PlantStatus status;
        status.pltid = p.key;
        status.set_time = uint32_t(p.set_time);
        status.vital = p.vital;
        status.team = int8_t(p.team);
        status.flag = 0;
        status.action = 0;
        host_plant(set, status);  // nothing unless this cabinet's server is in battle
    }
    // Counts the whole list, including the plants skipped above.
    return w->count;
}
