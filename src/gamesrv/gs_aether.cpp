// Team aether of battle kind 6 (gates closing on the remaining time, the gate
// bonus, the team totals), coin expiry, and the two event senders the battle
// server rewards players with.
#include <algorithm>
#include <cstdlib>

#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"
#include "netform/packing.h"

namespace gsm {
namespace {

// Takes 64 bits so that callers can add before the limit applies: 9990 + 50 gives 9999, and a
// negative sum gives 0. The upper limit also keeps totals within the int16 fields of the forms.
int32_t clamp_aether(int64_t v) { return int32_t(std::min<int64_t>(9999, std::max<int64_t>(0, v))); }

}  // namespace

void send_arise_event(int factor, int subject, int object, int param) {
    NetForm_AriseEvent ev;
    ev.factor = int8_t(factor);
    ev.subject = int8_t(subject);
    ev.object = int8_t(object);
    ev.param = int8_t(param);
    // A subject outside the int8 range is not passed on as the second argument; 255 goes in its
    // place.
    field_emit(ev, subject >= -128 && subject <= 127 ? subject : 255);
}

void send_arise_event4(int subject, int32_t id) {
    NetForm_AriseEvent4 ev;
    ev.factor = 1;
    ev.subject = int8_t(subject);
    ev.object = -1;
    ev.optparam = 0;
    // The id travels uncut in param, whereas send_arise_event narrows its param to eight bits.
    // That is why ids need this second sender.
    ev.param = id;
    field_emit(ev, subject);
}

void send_team_aether_totals(GsmBattle& b) {
    NetForm_TeamAether ta;
    // Kind 1 carries the running totals. aether_step sends kind 2 with the amounts of the open
    // gate, and gate_step sends kind 3 when a gate closes.
    ta.kind_ = 1;
    ta.current_gate = 0;
    ta.gate_bonus = 0;
    ta.point[0] = int16_t(b.teams[0].aether_total);
    ta.point[1] = int16_t(b.teams[1].aether_total);
    field_emit(ta);
}

void gate_step(GsmBattle& b) {
    if (gs_get_game_rule().battle_kind != kBattleKindTeamAether) return;
    const NetForm_GameOption& o = gs_get_game_option();
    // Close times are in seconds and remaining_ms in milliseconds: a close time of 60 fires once
    // remaining_ms is 60000 or less. One call closes at most one gate; a further gate that is due
    // waits for the next call.
    if (b.gate_index >= 0 && b.gate_index < 3 && int64_t(b.remaining_ms) <= int64_t(o.gate_close_time[b.gate_index]) * 1000) {
        ++b.gate_index;
        NetForm_TeamAether ta;
        ta.kind_ = 3;
        // Read after the increment, so the form carries 1 to 3, the number of gates closed so far.
        ta.current_gate = b.gate_index;
        ta.gate_bonus = int16_t(o.gate_bonus);
        ta.point[0] = int16_t(b.teams[0].aether_gate);
        ta.point[1] = int16_t(b.teams[1].aether_gate);
        field_emit(ta);
        // Both teams bank their gate amount, then the higher one also gets the bonus. With gates
        // 30 and 20 and a bonus of 50, the totals rise by 80 and 20; equal gates earn no bonus.
        // The amounts may be zeroed only after the form, the totals and this comparison have used
        // them.
        for (BattleTeam& t : b.teams) t.aether_total = clamp_aether(int64_t(t.aether_total) + t.aether_gate);
        b.aether_changed = true;
        const int g0 = b.teams[0].aether_gate, g1 = b.teams[1].aether_gate;
        if (g0 != g1) {
            BattleTeam& w = b.teams[g0 > g1 ? 0 : 1];
            w.aether_total = clamp_aether(int64_t(w.aether_total) + o.gate_bonus);
        }
        b.teams[0].aether_gate = b.teams[1].aether_gate = 0;
    }
    // True for the ten seconds that follow the scheduled close of the latest gate: with a close
    // time of 60 it holds while remaining_ms is above 50000.
    b.gate_just_closed = b.gate_index >= 1 && b.gate_index <= 3 &&
                         int64_t(b.remaining_ms) > (int64_t(o.gate_close_time[b.gate_index - 1]) - 10) * 1000;
}

void aether_step(GsmBattle& b) {
    if (gs_get_game_rule().battle_kind != kBattleKindTeamAether) return;
    // Splits field time into steps of 200, so changed gate amounts go out at most once per step,
    // however often aether_dirty is set in between.
    const uint32_t tick = field_now() / 200u;
    if (tick != b.aether_tick) {
        if (b.aether_dirty) {
            NetForm_TeamAether ta;
            ta.kind_ = 2;
            ta.current_gate = b.gate_index;
            ta.gate_bonus = 0;
            ta.point[0] = int16_t(b.teams[0].aether_gate);
            ta.point[1] = int16_t(b.teams[1].aether_gate);
            field_emit(ta);
            b.aether_dirty = false;
        }
        b.aether_tick = tick;
    }
    // Runs before the aether_changed test, so the totals of a gate that closes now follow its kind
    // 3 form within the same call.
    gate_step(b);
    if (b.aether_changed) {
        send_team_aether_totals(b);
        b.aether_changed = false;
    }
}

void send_aether_situation(GsmBattle& b, int destination) {
    NetForm_SituationExt s;
    // Byte 0 is the battle kind and byte 1 the gate index. Four 16-bit values follow at offsets 2,
    // 4, 6 and 8: both totals, then both gate amounts.
    net_situation_ext_set_byte(s, 0, 6);
    net_situation_ext_set_byte(s, 1, uint8_t(b.gate_index));
    net_situation_ext_set_u16(s, 2, uint16_t(int16_t(b.teams[0].aether_total)));
    net_situation_ext_set_u16(s, 4, uint16_t(int16_t(b.teams[1].aether_total)));
    net_situation_ext_set_u16(s, 6, uint16_t(int16_t(b.teams[0].aether_gate)));
    net_situation_ext_set_u16(s, 8, uint16_t(int16_t(b.teams[1].aether_gate)));
    field_route(destination, s, 255);
}

void coin_expiry_step(GsmBattle& b) {
    if (!is_kind_5_or_6()) return;
    // Read once, so all coins are judged against the same moment.
    const uint32_t now = field_now();
    b.coins.erase(std::remove_if(b.coins.begin(), b.coins.end(),
                                 [now](const CoinRecord& c) { return time_reached(now, c.expiry); }),
                  b.coins.end());
}

bool is_kind_5_or_6() {
    const int k = gs_get_game_rule().battle_kind;
    return is_aether_battle_kind(k);
}

}  // namespace gsm
