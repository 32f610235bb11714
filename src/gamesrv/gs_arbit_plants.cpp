// Plants and happenings: their tables, status forms, the holder bookkeeping of
// switch plants and the happening timing; the battle mode's handlers of plant,
// happening, repair-event and coin reports (contested reports: first one wins).
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "core/gamerule.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_server.h"

namespace gsm {

// The pointer goes into the table itself, so do not keep it across plant_get, which may add a row,
// or plant_repair_step, which erases rows. An unknown id gives null.
ServerPlant* plant_find(GsmBattle& b, int32_t id) {
    for (ServerPlant& p : b.plants)
        if (p.id == id) return &p;
    return nullptr;
}

ServerPlant* plant_get(GsmBattle& b, int32_t id) {
    if (ServerPlant* p = plant_find(b, id)) return p;
    // The cap stops new ids only: a plant already in the table was returned one line up, however
    // full the table is.
    if (b.plants.size() >= kFieldTableMax) {
        log_print(11, "game server: plant table full, id %08x refused\n", unsigned(id));
        return nullptr;
    }
    b.plants.emplace_back();
    b.plants.back().id = id;
    // Plants and happenings draw their serials from the same counter, so a serial is not an index
    // into either table.
    b.plants.back().serial = b.next_serial++;
    return &b.plants.back();
}

// Recounts the whole array instead of adding or subtracting one, so a repeated report of the same
// player cannot skew the count. An invalid place changes no holder but still returns the true
// count.
int plant_set_holder(ServerPlant& p, int place, bool held) {
    if (place_valid(place)) p.holders[place] = held;
    p.holder_count = 0;
    for (bool h : p.holders) p.holder_count += h ? 1 : 0;
    return p.holder_count;
}

void plant_release_place(GsmBattle& b, int place) {
    if (!place_valid(place)) return;
    for (ServerPlant& p : b.plants) {
        if (p.type != 1) continue;
        const int before = p.holder_count;
        plant_set_holder(p, place, false);
        // Only the release that takes the last holder away switches the plant off. With holders 2
        // and 5, releasing 2 leaves one and sends nothing; releasing 5 leaves none and emits flag
        // 0. A plant nobody held stays silent.
        if (before >= 1 && p.holder_count == 0) {
            p.flag = 0;
            NetForm_ActivatePlant a;
            a.pltid = p.id;
            a.flag = 0;
            a.action = p.action;
            field_emit(a);
        }
    }
}

void plant_repair_step(GsmBattle& b) {
    for (size_t i = 0; i < b.plants.size();) {
        ServerPlant& p = b.plants[i];
        p.vital = repair_step(b, p.repair, p.vital);
        // Type 4 plants leave the table once their vitality is used up; other types stay in it at
        // zero. The negated comparison also catches a NaN.
        if (p.type == 4 && !(p.vital > 0.0f)) {
            b.plants.erase(b.plants.begin() + std::ptrdiff_t(i));
            // After the erase the next plant sits at index i, so i must not advance or that plant
            // would miss its step.
            continue;
        }
        ++i;
    }
}

int send_plant_status_one(const ServerPlant& p, int d) {
    NetForm_PlantStatus f;
    f.pltid = p.id;
    f.set_time = p.set_time;
    f.vital = p.vital;
    f.team = p.team;
    f.flag = p.flag;
    f.action = p.action;
    field_route(d, f, pid_for(d));
    return 1;
}

void send_plant_status(GsmBattle& b, int d) {
    for (const ServerPlant& p : b.plants) send_plant_status_one(p, d);
}

ServerHappening* happening_find(GsmBattle& b, int8_t id) {
    for (ServerHappening& h : b.happenings)
        if (h.id == id) return &h;
    return nullptr;
}

ServerHappening* happening_get(GsmBattle& b, int8_t id) {
    if (ServerHappening* h = happening_find(b, id)) return h;
    // Ids are one byte: the table can hold every one of them.
    b.happenings.emplace_back();
    b.happenings.back().id = id;
    b.happenings.back().serial = b.next_serial++;
    return &b.happenings.back();
}

// Moves each happening from waiting (0) through running (1) to over (2). Start and length are in
// seconds, the clock in milliseconds: with base 10000, start 30 and time 20, the window runs from
// 40000 up to, but not including, 60000.
void happening_step(GsmBattle& b) {
    const int64_t t = int64_t(field_now());
    const int64_t base = int64_t(gs_get_game_rule().battle_start_time);
    for (ServerHappening& h : b.happenings) {
        if (h.finished) continue;
        // Widened to 64 bits before the multiplication, so large second counts cannot overflow.
        const int64_t S = base + int64_t(h.start) * 1000;
        const int64_t E = S + int64_t(h.time) * 1000;
        if (h.run_state == 0) {
            if (t < S) continue;
            if (t < E) {
                h.run_state = 1;
            } else {
                h.run_state = 2;  // the window was missed
                // Here finished is still false; the next step falls through to the foot of the
                // loop and sets it.
                continue;
            }
        }
        if (h.run_state == 1) {
            if (h.kind == 1) {
                // The parameter is a percentage: 150 gives a factor of 1.5. It is written again on
                // each step while the window is open, and the line below puts it back to 0 on the
                // step that reaches the end.
                if (h.param > 0) b.happening_factor = float(h.param) * 0.01f;
                if (t >= E) b.happening_factor = 0.0f;
            }
            if (t >= E) {
                h.notices.clear();
                h.run_state = 2;
                h.finished = true;
            }
            continue;
        }
        h.finished = true;
    }
}

// Returns the number of forms routed, one for the happening plus one for each notice. A finished
// happening is still announced, but without notices.
int send_happening_one(const ServerHappening& h, int d) {
    NetForm_SetHappening f;
    f.id = h.id;
    f.type = 1;
    f.kind_ = h.kind;
    f.time = h.time;
    f.start = h.start;
    f.param = h.param;
    field_route(d, f, pid_for(d));
    int n = 1;
    if (h.finished) return n;
    for (const HappeningNotice& e : h.notices) {
        NetForm_NotifyHappening nf;
        nf.id = e.id;
        nf.type = 1;
        nf.param = e.param;
        nf.parent = h.id;
        field_route(d, nf, pid_for(d));
        ++n;
    }
    return n;
}

void send_happenings(GsmBattle& b, int d) {
    for (const ServerHappening& h : b.happenings) send_happening_one(h, d);
}

// ---- plant handlers ----

bool GsmBattle::on_SetPlant(NetSource s, NetForm_SetPlant& f) {
    if (!from_room_member(s, f)) return false;
    // Must be read before plant_get, which creates the row and would make every plant look as if
    // it had existed.
    const bool existed = plant_find(*this, f.pltid) != nullptr;
    ServerPlant* p = plant_get(*this, f.pltid);
    if (!p) return false;
    const float vital = std::max(0.0f, finite_or_zero(f.vital));
    p->set_time = f.set_time;
    p->vital = p->max_vital = vital;
    p->team = f.team;
    p->type = f.type;
    if (existed) {
        // Pending repair events of the old set-up go out first.
        p->repair.damage_hold = 0.0f;
        // The flushing call gets a frame length of zero, so it runs as a step in which no time
        // passes. The real length is put back afterwards because the rest of the frame still needs
        // it.
        const float keep = frame_sec;
        frame_sec = 0.0f;
        repair_step(*this, p->repair, vital);
        frame_sec = keep;
    }
    // The 2 is the same kind number under which on_RepairEvent looks up plants.
    repair_configure(p->repair, vital, 0.0f, p->id, 2, float(f.revive_vital_ratio), float(f.revive_charge_time));
    field_relay(f);
    return true;
}

bool GsmBattle::on_DamagePlant(NetSource s, NetForm_DamagePlant& f) {
    if (!from_room_member(s, f)) return false;
    ServerPlant* p = plant_find(*this, f.pltid);
    // A plant already at zero takes no more damage, and the late report is not passed on either.
    if (!p || !(p->vital > 0.0f)) return false;
    // Each accepted hit restarts the full hold time, even one whose damage comes out as zero.
    p->repair.damage_hold = p->repair.damage_hold_time;
    float d = std::max(0.0f, finite_or_zero(f.damage));
    // In coop battles type 3 plants take damage scaled by the boss ratio: 40 damage at a ratio of
    // 0.5 takes off 20.
    if (gs_get_game_rule().battle_kind == kBattleKindCoop && p->type == 3) d *= std::max(0.0f, finite_or_zero(enemy_state.boss.ap_ratio));
    p->vital = std::max(0.0f, p->vital - d);
    NetForm_DamagePlant c = f;
    // Clients receive the server's vitality in place of the reporter's. Only the sent copy is
    // rounded; the stored value keeps its fraction, so rounding does not add up over many hits.
    c.vital = round_vital(p->vital);
    field_relay(c);
    return true;
}

bool GsmBattle::on_UpdatePlant(NetSource s, NetForm_UpdatePlant& f) {
    if (!from_room_member(s, f)) return false;
    ServerPlant* p = plant_find(*this, f.pltid);
    if (!p) return false;
    // The vitality of a state report is not taken: a cabinet knows it only from this server's
    // results, and an unreliable report overtaken by a later damage report would raise it again.
    p->team = f.team;
    p->flag = f.flag;
    p->action = f.action;
    field_relay(f);
    return true;
}

bool GsmBattle::on_ActivatePlant(NetSource s, NetForm_ActivatePlant& f) {
    if (!from_room_member(s, f)) return false;
    ServerPlant* p = plant_find(*this, f.pltid);
    if (!p) return false;
    if (p->type == 1) {
        // A holder is a player: only its own station switches for it.
        if (!from_owner(s, f)) return false;
        const int before = p->holder_count;
        const int after = plant_set_holder(*p, f.pid, f.flag != 0);
        // Only the first holder switches the plant on and only the last one switches it off. A
        // second player stepping on takes the count from 1 to 2, which is recorded but neither
        // relayed nor written to the flag.
        const bool changes = f.flag != 0 ? (before == 0 && after > 0) : (before > 0 && after == 0);
        if (!changes) return true;
    }
    p->flag = f.flag;
    field_relay(f);
    return true;
}

bool GsmBattle::on_RepairEvent(NetSource s, NetForm_RepairEvent& f) {
    if (!from_room_member(s, f)) return true;
    if (f.kind_ == 0) {
        field_relay(f);
        return true;
    }
    // Sequence 0 adds a repairer and 3 removes one; other values are dropped here.
    if (f.sequence != 0 && f.sequence != 3) return true;
    RepairRecord* r = nullptr;
    const int32_t id = int32_t(f.target);
    switch (f.kind_) {
        case 1: if (ServerMachine* m = machine_find(*this, id)) r = &m->repair; break;
        case 2: if (ServerPlant* p = plant_find(*this, id)) r = &p->repair; break;
        case 3: if (ServerItem* i = item_find(*this, id)) r = &i->repair; break;
        case 5: if (ServerMarker* m = marker_find(*this, id)) r = &m->repair; break;
        default: return true;
    }
    // The repairer named must be a slot of the reporting station.
    if (!r || f.pid_ == -1 || !place_valid(f.pid_)) return true;
    GsGame* g = gs_server();
    // The slot must be occupied by the very station that sent the form. Without a server there are
    // no slots to compare, and the check is skipped.
    if (g && (!g->occupied(f.pid_) || g->users.members[f.pid_].spid() != GsGame::sender_spid(s, f))) return true;
    if (f.sequence == 0) {
        repairer_add(*r, f.pid_, f.vital_param, f.repair_param);
    } else {
        repairer_remove(*r, f.pid_);
        // Only the removal is relayed from here; adding a repairer just updates the record.
        field_relay(f);
    }
    return true;
}

// ---- happenings ----

bool GsmBattle::on_SetHappening(NetSource s, NetForm_SetHappening& f) {
    if (!from_room_member(s, f)) return false;
    // The first set-up for an id wins. A repeat is still relayed but leaves the stored times and
    // parameter alone.
    if (!happening_find(*this, f.id)) {
        ServerHappening* h = happening_get(*this, f.id);
        if (!h) return false;
        h->kind = f.kind_;
        h->start = f.start;
        h->time = f.time;
        h->param = f.param;
    }
    field_relay(f);
    return true;
}

bool GsmBattle::on_NotifyHappening(NetSource s, NetForm_NotifyHappening& f) {
    if (!from_room_member(s, f)) return false;
    ServerHappening* h = happening_find(*this, f.parent);
    if (!h || h->finished) return false;
    if (f.type == 0) {
        HappeningNotice* e = nullptr;
        for (HappeningNotice& n : h->notices)
            if (n.id == f.id) e = &n;
        if (!e) {
            if (h->notices.size() >= kNoticeMax) return false;
            // A new notice starts with owner -1, meaning unclaimed.
            h->notices.push_back(HappeningNotice{f.id, 0, -1});
            e = &h->notices.back();
        }
        e->param = f.param;
        // Sending a known notice again opens it for claiming once more, whoever had it before.
        e->owner = -1;
        field_relay(f);
    } else if (f.type == 2) {
        // A claim names the claimant: only its own station claims for it.
        if (!from_owner(s, f)) return true;
        for (HappeningNotice& n : h->notices) {
            if (n.id != f.id) continue;
            // The first claim takes the notice and is the only one relayed; later claims find an
            // owner and are dropped without an answer.
            if (n.owner == -1) {
                n.owner = f.pid;
                field_relay(f);
            }
            break;
        }
    }
    return true;
}

// ---- coins ----

bool GsmBattle::on_AetherCoin(NetSource s, NetForm_AetherCoin& f) {
    if (!is_kind_5_or_6() || !from_room_member(s, f)) return true;
    NetForm_AetherCoin c = f;
    // The client's count is replaced by the server's running number, so coins reported by
    // different stations never share a number through their own counting.
    c.count = coin_serial;
    ++coin_serial;
    field_relay(c);
    return true;
}

bool GsmBattle::on_TouchAetherCoin(NetSource s, NetForm_TouchAetherCoin& f) {
    if (!is_kind_5_or_6() || f.id == -1 || !gs_is_member(f.pid) || !from_owner(s, f)) return true;
    for (const CoinRecord& c : coins)
        if (c.id == f.id) return true;
    if (coins.size() >= kFieldTableMax) {
        log_print(11, "game server: coin list full, coin %08x refused\n", unsigned(f.id));
        return true;
    }
    // Relayed only after the duplicate and table-size checks, so each touch sent out is also
    // recorded below and a second touch of the same coin is recognised.
    field_relay(f);
    // Milliseconds, with five seconds added to the configured lifespan: 20 becomes 25000.
    const uint32_t life = (uint32_t(gs_get_game_option().aether_lifespan) + 5u) * 1000u;
    coins.push_back(CoinRecord{f.id, field_now() + life});
    return true;
}

}  // namespace gsm
