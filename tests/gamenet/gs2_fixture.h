// A running battle with two member cabinets (A and B, one per team) on the
// virtual clock, for the field-object tests: the stage set-up, reports from a
// member's own slot, and reading what the server sent to the room.
#pragma once
#include <functional>

#include "gamenet/net_sender.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_server.h"
#include "gs_fixture.h"

class GsField : public GsFixture {
protected:
    using Adjust = std::function<void(NetForm_GameRule&, NetForm_GameOption&)>;

    // Three control points: team 0's core (0), team 1's core (1), a neutral point (2);
    // one neutral detector (area 20).
    static NetForm_StageInfo three_points() {
        NetForm_StageInfo si;
        si.nb_controlpoint = 3;
        si.cp_attr[0] = 0x15;
        si.cp_attr[1] = 0x16;
        si.cp_attr[2] = 0x00;
        si.cp_vital = 10000;
        si.cp_shield = 100;
        si.cp_conquer_speed = 0.5f;
        si.cp_conquer_multi_factor = 0.5f;
        si.cp_conquer_multi_max = 2;
        si.enemy_team = 1;
        si.nb_detector = 1;
        return si;
    }

    void start(int kind = 0, const Adjust& adjust = {}, NetForm_StageInfo si = three_points(), int seconds = 300) {
        set_rule(kA, [&](NetForm_GameRule& r, NetForm_GameOption& o) {
            r.battle_kind = int8_t(kind);
            o.normal_time = seconds;
            o.damage_time = 0;
            o.repair_limit = 1000;
            if (kind == 4) o.team = 0;  // kind 4 places by the wish only
            if (adjust) adjust(r, o);
        });
        if (kind == 4) {
            NetForm_GameOption wish;
            wish.team = 1;
            deliver(wish, kB);
        }
        enter(kA);
        enter(kB);
        step();
        ASSERT_EQ(gs->mode_index, 4);
        a = slot_of(kA);
        b = slot_of(kB);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        deliver(si, kA, a);
        for (int i = 0; i < 400 && battle()->battle_phase != 2; ++i) run(20);
        ASSERT_EQ(battle()->battle_phase, 2);
        for (uint32_t st : {kA, kB}) report(st, -1);
        run(40);
        sender.sent.clear();
    }
    gsm::GsmBattle* battle() const { return gsm::gs_battle_mode(); }
    int team_of(int slot) const { return gs->users.members[slot].team; }
    uint32_t station_of(int slot) const { return gs->users.members[slot].spid(); }

    // A player report from the station's own slot, standing in conquest area `area`.
    void report(uint32_t station, int area) {
        NetForm_Player p;
        p.conquest_id = int8_t(area);
        deliver(p, station, slot_of(station));
    }
    // Forms of one kind the room got (bundles flushed first).
    template <class F>
    std::vector<const F*> room() {
        gs->flush_room();
        return sender.of<F>(kNetDestRoomEach);
    }
    template <class F>
    std::vector<const F*> to_slot(int slot) {
        gs->flush_queues();
        return sender.of<F>(slot);
    }

    int a = -1, b = -1;
};
