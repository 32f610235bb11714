// The enemy packet forms: building what this cabinet sends and applying what it
// receives. Received values are untrusted: ids, keys, control points, players and
// teams are checked, and a form that fails is dropped (logged at detail level).
#include "enemy/ene_forms.h"
#include "enemy/ene_hits.h"

#include <algorithm>

#include "base/log.h"
#include "base/log_levels.h"
#include "core/gameflow.h"
#include "enemy/boss/ene_boss.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "netform/forms.h"
#include "player/player.h"

namespace {

// Indexed by event type: an appearance (2) travels as 3 and a main event (4) as 2. The entries
// must stay distinct, because ene_type_from_wire searches this table backwards.
constexpr int kWireOfType[5] = {0, 1, 3, 4, 2};

// Turns an index outside 0..19 into -1, the value an EneEvent holds without a control point. A bad
// control point alone therefore does not drop a notice or an event form.
int clamp_cp(int cp) { return cp >= 0 && cp < ENE_CONTROL_POINTS ? cp : -1; }

void refuse(const char* form, const char* why, int32_t value) {
    log_print(LOG_SEV_DETAIL, "enemy: %s refused: %s %d\n", form, why, int(value));
}

bool is_enemy_handle(EnemyId id) {
    return id != ENEMY_ID_NONE && uint32_t(enemy_id_tag(id)) == ENEMY_HANDLE_KIND && enemy_id_kind(id) <= 5;
}

// A robot or zako id from a notice: its key names an event and its group and member
// resolve in the battle's group table.
bool unit_id_ok(EnemyId id) {
    if (!is_enemy_handle(id) || enemy_id_event_key(id) == 0) return false;
    const int cat = ene_get_kind_category(id);
    if (cat != 0 && cat != 1) return false;
    return ene_find_member(id, nullptr) != nullptr;
}

// Rebuilds the id an object must have: event key in bits 23..27, object number in bits 15..22,
// kind 5 at the bottom. Key 3 with object 2 gives 0xB1810005. ene_queue_object_request packs the
// same layout, so change both together.
EnemyId object_id_of(const NetForm_EneObj& f) {
    return EnemyId(0xB0000000u | (uint32_t(f.term) & 31u) << 23 | uint32_t(f.objcnt) << 15 | 5u);
}

bool on_notify(const NetForm_EneNotify& f) {
    if (!unit_id_ok(f.eneid)) {
        refuse("NetForm_EneNotify", "id", f.eneid);
        return false;
    }
    const int cat = ene_get_kind_category(f.eneid);
    if (cat == 0 && (f.bot_pid < 0 || f.bot_pid > 23)) {
        refuse("NetForm_EneNotify", "player", f.bot_pid);
        return false;
    }
    if (f.team != 0 && f.team != 1) {
        refuse("NetForm_EneNotify", "team", f.team);
        return false;
    }
    const uint32_t own = ene_own_spid();
    const int cp = clamp_cp(f.cp);
    switch (f.kind_) {
    // Kinds 0 and 1 are addressed: only the cabinet named by cli_spid acts, though the others
    // accept the form too. Kinds 4 and 5 act wherever they arrive. Other kinds, including the 2
    // and 3 sent from here, have no effect.
    case 0:
        if (f.cli_spid == own) ene_on_notify_local(f.eneid, f.bot_pid, f.team, cp);
        return true;
    case 1:
        if (f.cli_spid == own) {
            EneRecord* r = ene_find_record(f.eneid);
            if (r && (r->flags & ENE_RF_LOCAL)) r->flags |= ENE_RF_RETIRE_LOCAL;
        }
        return true;
    case 4: ene_on_notify_copy(f.eneid, f.bot_pid, f.team, cp, f.count); return true;
    case 5: ene_on_notify_end(f.eneid, f.count); return true;
    default: return true;
    }
}

bool on_term(const NetForm_EneTerm& f) {
    if (f.term < 1 || f.term > ENE_EVENT_KEY_MAX) {
        refuse("NetForm_EneTerm", "key", f.term);
        return false;
    }
    EneEvent e;
    e.key = f.term;
    e.type = ene_type_from_wire(f.kind_);
    e.start = f.start;
    e.finish = f.start;
    e.conquered = f.conquered;
    e.control_point = clamp_cp(f.cpid);
    e.object_total = f.obj_total;
    e.expression = f.expression;
    e.duration = f.time;
    e.object_downed = f.obj_downed;
    e.object_effective = f.obj_effective;
    e.request_state = 0;
    // A sub-kind above 5 reads as 0 instead of dropping the form. An appearance keeps it in
    // sub_kind, a boss event in flag_word.
    const int sub = f.sub_kind <= 5 ? f.sub_kind : 0;
    if (e.type == ENE_EV_APPEARANCE) e.sub_kind = sub;
    if (e.type == ENE_EV_BOSS) e.flag_word = sub;
    if (f.flag & 0x08) {
        e.state = 3;
        e.finish = f.finished;
        if (f.flag & 0x20) e.flags |= ENE_EVF_CARRIED;
        if (f.flag & 0x10) {
            e.flags |= ENE_EVF_SUCCESS;
            // The check reads the success and carried bits and the finish time, so all of them
            // must be set before this call.
            if (ene_event_success_check(e)) e.flags |= ENE_EVF_CHECKED;
        }
    } else {
        e.state = 2;
    }
    ene_event_apply(e);
    return true;
}

bool on_game_result(const NetForm_GameResult& f) {
    EneEvent* cur = ene_current_phase_event();
    if (!cur || cur->type == ENE_EV_NONE) return true;
    EnePhaseInfo stored;
    // A stored record means the phase has already finished, so a repeated result, or one arriving
    // after the finishing EneTerm, changes nothing.
    if (ene_phase_info_at(cur->type == ENE_EV_OPENING ? 0 : 1, &stored)) return true;
    // The copy keeps the event's key, start and counts and goes through ene_event_apply, the same
    // path a received EneTerm takes. The old success bit is cleared because the winner alone
    // decides it here.
    EneEvent e = *cur;
    e.finish = f.time_stamp;
    e.flags &= ~ENE_EVF_SUCCESS;
    e.request_state = 0;
    e.state = 3;
    if (f.winner != ene_get_enemy_team(-1)) e.flags |= ENE_EVF_SUCCESS;
    ene_event_apply(e);
    return true;
}

bool on_object(AbstractNetForm& form) {
    if (ene_obj_list()) return ene_obj_on_form(form);
    // Without the enemy-object list the object's record is what the event's object
    // confirmation looks for.
    if (form.kind() != NetForm_EneObj::KIND) return true;
    const auto& f = static_cast<const NetForm_EneObj&>(form);
    // The id must equal the one rebuilt from the form's own key and number; otherwise the record
    // would be filed under an id that belongs to another object or to none.
    if (f.term < 1 || f.term > ENE_EVENT_KEY_MAX || f.objcnt == 0 || f.eneid != object_id_of(f)) {
        refuse("NetForm_EneObj", "id", f.eneid);
        return false;
    }
    if (EneRecord* r = ene_record_create(f.eneid)) r->category = 4;
    return true;
}

}  // namespace

int ene_type_to_wire(int type) { return type >= 0 && type <= 4 ? kWireOfType[type] : 0; }

int ene_type_from_wire(int code) {
    for (int t = 0; t <= 4; ++t)
        if (kWireOfType[t] == code) return t;
    return 0;
}

bool ene_send_term(const EneEvent& e) {
    if (!ene_net_task_exists()) return false;
    NetForm_EneTerm f;
    f.cpid = int8_t(clamp_cp(e.control_point));
    f.flag = e.request_state == 1 ? 4 : (e.request_state == 3 ? 2 : 1);
    f.term = e.key;
    f.kind_ = uint8_t(ene_type_to_wire(e.type));
    f.start = e.start;
    f.finished = 0;
    f.time = e.duration;
    f.conquered = 0;
    // Clamped before narrowing: a total of 300 goes out as 255, where a bare cast would send 44.
    f.obj_total = uint8_t(std::clamp(e.object_total, 0, 255));
    f.obj_downed = uint8_t(std::clamp(e.object_downed, 0, 255));
    f.obj_effective = 0;
    f.expression = int8_t(std::clamp(e.expression, -128, 127));
    if (e.type == ENE_EV_APPEARANCE) f.sub_kind = uint8_t(std::clamp(e.sub_kind, 0, 255));
    else if (e.type == ENE_EV_BOSS) f.sub_kind = e.flag_word == 1 ? 1 : 0;
    return ene_send_now(f);
}

bool ene_send_notify_spawned(EnemyId id, int player) {
    NetForm_EneNotify f;
    f.cli_spid = ene_own_spid();
    f.bot_pid = player;
    f.kind_ = 2;
    f.eneid = id;
    return ene_send_now(f);
}

bool ene_send_notify_retired(int player, EnemyId id) {
    NetForm_EneNotify f;
    f.cli_spid = ene_own_spid();
    f.bot_pid = player;
    f.kind_ = 3;
    f.eneid = id;
    return ene_send_now(f);
}

void ene_queue_object_request(int key, int number) {
    NetForm_EneObjNotify f;
    // The id and objcnt both keep the number's low eight bits, so they always agree. The key is
    // cut to five bits here but to eight in term, so it must lie in 1..31 for the two to match.
    f.eneid = EnemyId(0xB0000000u | (uint32_t(key) & 31u) << 23 | (uint32_t(number) & 255u) << 15 | 5u);
    f.objcnt = uint8_t(number);
    f.term = uint8_t(key);
    f.kind_ = 4;
    f.padding = 0;
    ene_queue(f);
}

// Besides the success bit, each sub-kind has its own condition: carried for 1, a time limit for 2
// and 4, a low effective count for 3. Limits are exclusive: sub-kind 2 finished after 29 s passes
// at level 1 (under 30) but not at level 0 (under 27).
bool ene_event_success_check(const EneEvent& e) {
    if (e.type != ENE_EV_APPEARANCE || !(e.flags & ENE_EVF_SUCCESS)) return false;
    const int level = ene_enemy_level();
    // Subtracting as unsigned and reading the result as signed keeps the span right across a clock
    // wrap: start 0xFFFFFF00 and finish 0x100 give 512 ms.
    const float took = float(int32_t(ene_event_finish_time(e) - e.start)) * 0.001f;
    switch (e.sub_kind) {
    case 1: return (e.flags & ENE_EVF_CARRIED) != 0;
    case 2: return took < (level == 0 ? 27.0f : level == 1 ? 30.0f : 32.0f);
    case 4: return took < (level == 0 ? 40.0f : level == 1 ? 45.0f : 50.0f);
    case 3: return e.object_effective < (level == 0 ? 2 : 3);
    default: return false;
    }
}

bool ene_dispatch_form(AbstractNetForm& form) {
    if (!is_coop_battle()) return false;
    const int k = form.kind();
    if (k == NetForm_EneTerm::KIND) return ene_situation_has_list() && on_term(static_cast<NetForm_EneTerm&>(form));
    if (k == NetForm_EneNotify::KIND) return ene_records_exist() && on_notify(static_cast<NetForm_EneNotify&>(form));
    if (k == NetForm_GameResult::KIND) return on_game_result(static_cast<NetForm_GameResult&>(form));
    if (k == NetForm_EneBoss::KIND) {
        if (ene_boss()) return ene_boss_on_form(&form);
        return ene_boss_status_from_form(static_cast<NetForm_EneBoss&>(form));
    }
    if (k == NetForm_EneZako::KIND) return ene_records_exist() && zako_receive_form(&form);
    // Must stand ahead of the object branch, which also takes EneDamage: damage to a zako goes to
    // the zako code and other damage falls through to on_object.
    if (k == NetForm_EneDamage::KIND && ene_get_kind_category(static_cast<NetForm_EneDamage&>(form).eneid) == 1)
        return ene_records_exist() && zako_receive_form(&form);
    if (k == NetForm_EneObj::KIND || k == NetForm_EneObjNotify::KIND || k == NetForm_EneHopper::KIND ||
        k == NetForm_EneDamage::KIND)
        return ene_records_exist() && on_object(form);
    if (k == NetForm_ShotHit2::KIND) return ene_on_shot_hit(static_cast<NetForm_ShotHit2&>(form));
    if (k == NetForm_ShotHitDouble::KIND) return ene_on_shot_hit_double(static_cast<NetForm_ShotHitDouble&>(form));
    // The arise events go to their managers once those exist.
    return false;
}

// Gives a new host this cabinet's view of the battle: the summary, then the listed events, then
// the local units. Returns how many local units were reported, 0 without records.
int ene_server_takeover() {
    if (!ene_records_exist()) return 0;
    NetForm_SituationExt s;
    s.cparam[0] = int32_t(3u << 24 | uint32_t(ene_appearance_count() & 255) << 16);
    s.cparam[1] = 0;
    for (int cp = 0; cp < ENE_CONTROL_POINTS; ++cp) {
        // A point whose event failed sets its bit in both words; a running or succeeded one sets
        // it in word 2 only.
        if (ene_control_point_state(cp) >= 1) s.cparam[2] |= 1 << cp;
        if (ene_control_point_state(cp) == 3) s.cparam[3] |= 1 << cp;
    }
    // Highest key 7 with serial 300 gives 0x072C0000, since only the serial's low eight bits (44)
    // are kept.
    s.cparam[8] = int32_t(uint32_t(ene_highest_key()) << 24 | uint32_t(ene_spawner().serial & 255) << 16);
    ene_queue(s);
    if (const auto* list = ene_event_list())
        for (const EneEvent& e : *list) {
            EneEvent c = e;
            c.object_downed = 0;
            ene_send_term(c);
        }
    int count = 0;
    for (EneRecord* r = ene_record_first(); r; r = ene_record_next(r)) {
        if (r->flags & ENE_RF_LOCAL) {
            // The new host learns the robot's place and the zako's hit points.
            if (r->spawned && r->category == 0 && ene_replay_to_server(r->bot_player)) ++count;
            if (r->spawned && r->category == 1 && zako_report(r->id)) ++count;
        } else if (r->category == 0 || r->category == 1) {
            // Robots and zako without the local flag are marked to end, with their present count
            // saved as the end value; records of other categories stay as they are.
            r->flags |= ENE_RF_TERMINATE;
            r->end_value = r->count;
        }
    }
    return count;
}
