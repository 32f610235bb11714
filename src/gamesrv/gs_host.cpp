// The host hooks: the hosting cabinet's own objects written into the battle mode.
#include "core/gamerule.h"
#include "gamesrv/gs_host.h"

#include <algorithm>
#include <cstring>

#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"
#include "netform/packing.h"

using namespace gsm;

namespace {

// The current battle mode when this cabinet hosts it.
GsmBattle* hosted() { return gs_server() ? gs_battle_mode() : nullptr; }

// Runs a battle-mode handler for the hosting cabinet's own form: trusted.
template <class F, class H>
bool as_host(GsmBattle& b, const F& form, H handler) {
    // The handler takes a mutable reference, so it works on a copy and the caller's const form
    // stays as it was.
    F copy = form;
    // host_call is up only for the length of the handler call. Left set, it would mark later
    // handler calls on this battle mode as the host's own too.
    b.host_call = true;
    const bool ok = (b.*handler)(NetSource(0, 0), copy);
    b.host_call = false;
    return ok;
}

void dump_unkept(const AbstractNetForm& form) {
    FormDumpBuffer buf;
    // The dump lands in a local buffer that ends with this call, so no caller gets anything back
    // from it.
    form.dump(buf);
}

void emit_marked(const AbstractNetForm& form) {
    if (GsGame* g = gs_server()) {
        // queue() wants a mutable form while this one is const, so a clone is passed. The
        // unique_ptr frees it at the end of the block, and a failed clone queues nothing.
        std::unique_ptr<AbstractNetForm> copy(net_form_clone(form));
        if (copy) g->queue(kNetDestRoomEach, *copy, 255);
    }
}

}  // namespace

void host_stage_situation(const NetForm_StageInfo& stage_info, const NetForm_Situation& situation) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(stage_info);
    dump_unkept(situation);
    // Runs before the writes below, so the situation's values have the last word over anything the
    // handler sets in the same fields.
    as_host(*b, stage_info, &GsmBattle::on_StageInfo);
    // Team vital arrives as an integer in ten-thousandths: 10000 becomes 1.0 and 2500 becomes
    // 0.25.
    for (int t = 0; t < 2; ++t) b->teams[t].vital = float(situation.vital[t]) * 0.0001f;
    for (int i = 0; i < kAreas; ++i) {
        b->conquest_objects[i].gauge = gsm::gauge_from_byte(situation.conquestobject_ratio[i]);
        // Only 0 and 1 pass as owning teams; any other value, such as 2, is stored as -1.
        const int t = situation.conquestobject_team[i];
        b->conquest_objects[i].team = t == 0 || t == 1 ? t : -1;
    }
    // Bounded by both the mode's list and the form's fixed array, whichever is shorter. Points
    // past that limit keep their values.
    for (size_t i = 0; i < b->control_points.size() && i < size_t(kControlPointMax); ++i) {
        b->control_points[i].vital = finite_or_zero(situation.controlpoint_vital[i]);
        b->control_points[i].shield = finite_or_zero(situation.controlpoint_shield[i]);
    }
    // Comes last so that it works on the gauges, owners and control points just written.
    capture_step(*b);
}

void host_conquest_object(const NetForm_ConquestObject& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    // An id outside 0 to kAreas - 1 is dropped. Only the gauge changes here; the owning team is
    // left to host_stage_situation.
    if (form.conquest_id >= 0 && form.conquest_id < kAreas)
        b->conquest_objects[form.conquest_id].gauge = gsm::gauge_from_byte(form.ratio);
}

void host_control_point(const NetForm_ControlPoint& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    // With three control points, ids 0 to 2 pass; -1 or 3 returns without a write.
    if (form.cpid < 0 || size_t(form.cpid) >= b->control_points.size()) return;
    b->control_points[size_t(form.cpid)].vital = finite_or_zero(form.vital);
    b->control_points[size_t(form.cpid)].shield = finite_or_zero(form.shield);
}

void host_item(const NetForm_ItemStatus& status, const NetForm_SetItem& set) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(status);
    dump_unkept(set);
    // The set form goes through the normal handler first, then the item is looked up by the same
    // id. The handler's result is not tested: if no item is found, the status is dropped.
    as_host(*b, set, &GsmBattle::on_SetItem);
    ServerItem* it = item_find(*b, int32_t(set.id));
    if (!it) return;
    it->vital = finite_or_zero(status.vital);
    for (int i = 0; i < 3; ++i) {
        it->pos[i] = finite_or_zero(status.pos[i]);
        it->dir[i] = finite_or_zero(status.dir[i]);
    }
    it->stat = uint8_t(status.stat);
    it->target = status.target;
    it->target_parts = uint8_t(status.target_parts);
}

void host_marker(const NetForm_SetMarker& set, const NetForm_MarkerStatus& status) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(set);
    dump_unkept(status);
    ServerMarker* m = marker_get(*b, int32_t(set.id));
    if (!m) return;
    // The reset below returns the whole record to its defaults, so the serial is carried across it
    // by hand.
    const uint32_t serial = m->serial;
    *m = ServerMarker();
    m->serial = serial;
    m->id = int32_t(set.id);
    // The set form fixes max_vital, and the status later replaces only the current vital. A set of
    // 100 with a status of 40 ends as 40 out of 100.
    m->vital = m->max_vital = std::max(0.0f, finite_or_zero(set.vital));
    m->time = set.time;
    for (int i = 0; i < 3; ++i) {
        m->pos[i] = finite_or_zero(set.pos[i]);
        m->dir[i] = finite_or_zero(set.dir[i]);
    }
    m->stat = uint8_t(set.stat);
    // Must follow both the reset and the max_vital assignment, since it configures the fresh
    // repair record from that maximum.
    repair_configure(m->repair, m->max_vital, 0.0f, m->id, 5, 0.0f, 0.0f);
    m->vital = finite_or_zero(status.vital);
    m->time = status.time;
    for (int i = 0; i < 3; ++i) {
        m->pos[i] = finite_or_zero(status.pos[i]);
        m->dir[i] = finite_or_zero(status.dir[i]);
    }
    m->stat = uint8_t(status.stat);
    m->team = status.team;
    m->flag = uint8_t(status.flag);
    // A place that is not a current member is stored as -1, here and for the carrier.
    m->locater = status.locater != -1 && gs_is_member(status.locater) ? status.locater : -1;
    m->carrier = status.carrier != -1 && gs_is_member(status.carrier) ? status.carrier : -1;
    // Carrying is recorded on both sides, marker and player. The membership test above decides
    // whether the carrier may be used as an index.
    if (m->carrier != -1) b->players[m->carrier].carried_marker = m->id;
    m->occupied = status.occupied;
    m->parent = status.parent;
    m->parts = uint16_t(status.parts);
}

void host_plant(const NetForm_SetPlant& set, const NetForm_PlantStatus& status) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(set);
    dump_unkept(status);
    ServerPlant* p = plant_get(*b, set.pltid);
    if (p) {
        const float vital = std::max(0.0f, finite_or_zero(set.vital));
        p->set_time = set.set_time;
        p->type = set.type;
        p->max_vital = vital;
        // Held between 0 and the set form's maximum: a status of 80 against a maximum of 50 stores
        // 50, and a negative one stores 0.
        p->vital = std::min(vital, std::max(0.0f, finite_or_zero(status.vital)));
        p->team = status.team;
        p->flag = status.flag;
        p->action = status.action;
        repair_configure(p->repair, vital, 0.0f, p->id, 2, float(set.revive_vital_ratio), float(set.revive_charge_time));
    }
    // Sent even when plant_get found no record; only the local update depends on it.
    emit_marked(status);
}

void host_set_happening(const NetForm_SetHappening& form) {
    if (GsmBattle* b = hosted()) {
        dump_unkept(form);
        as_host(*b, form, &GsmBattle::on_SetHappening);
    }
}

void host_notify_happening(const NetForm_NotifyHappening& form) {
    if (GsmBattle* b = hosted()) {
        dump_unkept(form);
        as_host(*b, form, &GsmBattle::on_NotifyHappening);
    }
}

void host_machine(const NetForm_SetMachine& set, const NetForm_MachineStatus& status) {
    GsmBattle* b = hosted();
    if (!b) return;
    // The machine must be set up first, because the status below is checked against its max_vital
    // and seat_count.
    ServerMachine* m = machine_set(*b, set, false);
    if (m) {
        m->vital = std::min(m->max_vital, std::max(0.0f, finite_or_zero(status.vital)));
        m->team = status.team;
        m->cflag = status.cflag;
        for (int k = 0; k < kSeatMax; ++k) {
            const int pid = status.seat[k];
            // A pid is kept only if it is a valid place and the machine has that seat. With
            // seat_count 2, a pid named for seat index 2 is stored as -1.
            m->seats[k].pid = int8_t(pid >= 0 && pid < kPlaces && k < m->seat_count ? pid : -1);
            // Links the player back to the machine, only for a pid accepted above, so -1 never
            // indexes players.
            if (m->seats[k].pid != -1) b->players[pid].board_id = m->id;
            m->seats[k].rot[0] = finite_or_zero(status.seat_rot[k][0]);
            m->seats[k].rot[1] = finite_or_zero(status.seat_rot[k][1]);
        }
    }
    emit_marked(status);
}

void host_board(const NetForm_BoardMachine& form) {
    if (GsmBattle* b = hosted()) machine_board(*b, form.seat, form.pid, form.mcid, -1, nullptr);
}

void host_situation_ext(const NetForm_SituationExt& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    const int kind = gs_get_game_rule().battle_kind;
    // Byte 0 tells which layout the rest of the form has. It must match the battle kind, otherwise
    // the form is ignored.
    const uint8_t type = net_situation_ext_byte(form, 0);
    if (kind == kBattleKindTeamAether && type == 6) {
        // Capped at 3, so a byte of 7 gives gate 3.
        b->gate_index = int8_t(std::min<int>(3, net_situation_ext_byte(form, 1)));
        b->teams[0].aether_total = int16_t(net_situation_ext_u16(form, 2));
        b->teams[1].aether_total = int16_t(net_situation_ext_u16(form, 4));
        b->teams[0].aether_gate = int16_t(net_situation_ext_u16(form, 6));
        b->teams[1].aether_gate = int16_t(net_situation_ext_u16(form, 8));
    } else if (kind == kBattleKindCoop && type == 3) {
        EnemyBattleState& e = b->enemy_state;
        e.current_term = net_situation_ext_byte(form, 32);
        e.request_seq = net_situation_ext_byte(form, 33);
        // Cleared first because the loop only ORs bits in; old bits would otherwise survive.
        e.kind3_cp_mask = e.mask2 = 0;
        for (int k = 0; k < 4; ++k) {
            // Four bytes, lowest first: 01 02 00 00 at offsets 8 to 11 gives 0x0201. Offsets 12 to
            // 15 build mask2 the same way.
            e.kind3_cp_mask |= uint32_t(net_situation_ext_byte(form, 8 + k)) << (8 * k);
            e.mask2 |= uint32_t(net_situation_ext_byte(form, 12 + k)) << (8 * k);
        }
    }
}

void host_term(const NetForm_EneTerm& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    if (gs_get_game_rule().battle_kind == kBattleKindCoop && b->enemy_state.active) enemy_replay_term(*b, form);
}

void host_boss(const NetForm_EneBoss& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    // Replaces the stored boss form as a whole; nothing is merged from the previous one.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop && b->enemy_state.active) b->enemy_state.boss = form;
}

void host_bot(const NetForm_EneNotify& notice, const NetForm_Player& player) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(notice);
    dump_unkept(player);
    if (gs_get_game_rule().battle_kind != kBattleKindCoop || !b->enemy_state.active || !place_valid(notice.pid)) return;
    // A bad bot place becomes -1 instead of ending the call: the request is still replayed, but no
    // player record is touched.
    const int bot = place_valid(notice.bot_pid) ? notice.bot_pid : -1;
    // The narrowing to 8 bits keeps a negative cp small: -1 goes on as 255, not 4294967295.
    enemy_replay_request(*b, notice.eneid, notice.pid, bot, uint32_t(uint8_t(notice.cp)));
    if (bot >= 0) {
        // Written after the replay, so these two values stand whatever the replay did to the bot's
        // place.
        b->players[bot].bot_enemy_id = notice.eneid;
        b->players[bot].last_player = player;
    }
}

void host_notice(const NetForm_EneNotify& notice, const NetForm_EneZako& zako) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(notice);
    dump_unkept(zako);
    // Needs only the coop battle kind; enemy_state.active is not consulted here.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop) enemy_replay_notice(*b, notice, zako);
}

void host_enemy_object(const NetForm_EneObj& form) {
    GsmBattle* b = hosted();
    if (!b) return;
    dump_unkept(form);
    // The object's term must already be known to the battle mode, so an object that arrives ahead
    // of its term is dropped, not held back.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop && b->enemy_state.active && term_find(*b, form.term))
        enemy_replay_object(*b, form.term, form);
}
