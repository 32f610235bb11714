// A co-operative battle for the enemy manager: this cabinet (player 0, station 0x10)
// is the master unless a test says otherwise, the battle clock and the frame advance
// are the test's, and every form the manager sends or queues is kept for the test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/gameflow.h"
#include "enemy/ene_data.h"
#include "enemy/ene_event.h"
#include "enemy/ene_forms.h"
#include "enemy/ene_id.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/enemy_imports.h"
#include "enemy/ene_record.h"
#include "support/test_players.h"
#include "netform/forms.h"

struct EneWire {
    std::vector<NetFormRef> sent;     // sent at once
    std::vector<NetFormRef> queued;   // into the frame's bundle
    uint32_t now = 100000;
    template <class F>
    std::vector<const F*> of(const std::vector<NetFormRef>& list) const {
        std::vector<const F*> out;
        for (const NetFormRef& f : list)
            if (f->kind() == F::KIND) out.push_back(static_cast<const F*>(f.get()));
        return out;
    }
};
inline EneWire* g_ene_wire = nullptr;

// This cabinet's side: links, player services, a three-group table, the manager begun.
class EneCabinet {
public:
    void open() {
        ene_param_init();
        g_ene_wire = &wire;
        game_flow().play_type = 7;
        set_local_player(0);
        set_master_player(0);
        EnemyImports& net = enemy_imports();
        net.send_now = [](AbstractNetForm& f) {
            g_ene_wire->sent.emplace_back(net_form_clone(f));
            return true;
        };
        // Queued forms are stamped as the session does: this cabinet's player id, or the
        // one asked for.
        net.queue = [](AbstractNetForm& f) { queue_stamped(f, ene_own_player()); };
        net.queue_as = [](AbstractNetForm& f, int player) { queue_stamped(f, player); };
        net.net_task_exists = [] { return true; };
        net.battle_clock_ms = [] { return g_ene_wire->now; };
        net.own_spid = [] { return 0x10u; };
        ene_set_frame_advance_override(1.0f);
        // Group 0: nine zako for appearances (cost 9); group 1: a plain robot for the
        // main phase; group 2: two zako for the opening phase.
        EneGroup zako;
        zako.event_type = 2;
        zako.weight = 1;
        zako.size = 9;
        for (int i = 0; i < 9; ++i) zako.members.push_back({5, 1, 0, 0});
        EneGroup plain;
        plain.event_type = 4;
        plain.weight = 1;
        plain.size = 3;
        plain.flags = 1;
        plain.members = {{1, 0, 0, 0}};
        EneGroup opening;
        opening.event_type = 1;
        opening.weight = 1;
        opening.size = 2;
        opening.members = {{5, 1, 0, 0}, {5, 1, 0, 0}};
        table.groups = {zako, plain, opening};
        ene_manager_begin(nullptr);
        ene_set_current_group_table(&table);
    }
    static void queue_stamped(const AbstractNetForm& f, int player) {
        NetFormRef c(net_form_clone(f));
        if (player >= -128 && player <= 127) c->pid = int8_t(player);
        g_ene_wire->queued.push_back(std::move(c));
    }
    void close() {
        ene_manager_end();
        ene_set_current_group_table(nullptr);
        enemy_imports() = enemy_imports_defaults();
        ene_set_frame_advance_override(0);
        game_flow().play_type = 0;
        g_ene_wire = nullptr;
    }
    // One frame: the clock moves on by a frame's worth of milliseconds.
    // The enemy robots' bot places move on as the player update moves them first: a robot
    // entered here is active the frame after its entry, one let go is gone the frame after.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            wire.now += 16;
            for (PlayerWork& w : players.records) {
                if ((w.flags & pflag::LEAVE_PENDING) && (w.flags & pflag::HERE)) w.flags &= ~(pflag::ENTERED | pflag::LEAVE_PENDING), w.state = 0;
                else if ((w.flags & pflag::HERE) && w.state == 1) w.state = 5;
            }
            ene_manager_update();
        }
    }
    EneWire wire;
    TestPlayers players;
    EneGroupTable table;
};

// A NetForm_EneTerm as the game server sends it.
inline NetForm_EneTerm ene_term_form(int key, int wire_kind, int sub_kind, int cp, int16_t seconds, uint32_t start,
                                     uint8_t flag = 1) {
    NetForm_EneTerm t;
    t.term = uint8_t(key);
    t.kind_ = uint8_t(wire_kind);
    t.sub_kind = uint8_t(sub_kind);
    t.cpid = int8_t(cp);
    t.time = seconds;
    t.start = start;
    t.flag = flag;
    return t;
}

class EneBattle : public ::testing::Test {
protected:
    void SetUp() override { cab.open(); }
    void TearDown() override { cab.close(); }
    void frame(int n = 1) { cab.frame(n); }
    static NetForm_EneTerm term(int key, int wire_kind, int sub_kind, int cp, int16_t seconds, uint32_t start,
                                uint8_t flag = 1) {
        return ene_term_form(key, wire_kind, sub_kind, cp, seconds, start, flag);
    }
    bool receive(AbstractNetForm& f) { return ene_dispatch_form(f); }
    // The game server's echo of a spawn serial (through the boss form's relay).
    void acknowledge_serial(int serial) {
        NetForm_EneBoss b;
        b.latest_count = uint8_t(serial);
        receive(b);
    }

    EneCabinet cab;
    EneWire& wire = cab.wire;
    TestPlayers& players = cab.players;
    EneGroupTable& table = cab.table;
};
