// A battle server driven by fake member cabinets on a virtual clock: forms are
// delivered to the game-server receivers as the transport would (the station
// that sent them as the source), and everything the server sends is captured.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamesrv/gs_internal.h"
#include "netform/forms.h"
#include "netform/receiver.h"

// Runs a battle server inside a test without a network or real time. Forms go in through
// deliver(), step() advances the global virtual clock and then calls the server's update(), and
// clones of what the server sends collect in CaptureSender, where of() finds them by destination
// and type. The virtual timer is installed before the server and taken out after it, so the server
// runs on virtual time from start to end.
struct SentForm {
    int destination;
    NetFormRef form;
};

class CaptureSender : public SenderIF {
public:
    bool send_to_peer(int destination, AbstractNetForm& form) override {
        sent.push_back({destination, NetFormRef(net_form_clone(form))});
        return true;
    }
    // Every form sent, bundles opened: each member with the bundle's destination.
    std::vector<SentForm> flat() const {
        std::vector<SentForm> out;
        for (const SentForm& s : sent) {
            // Opens one level only. The bundle itself is left out, so a test that counts bundles
            // reads sent instead.
            if (const NetFormList* l = s.form->form_list()) {
                for (const NetFormRef& f : *l) out.push_back({s.destination, f});
            } else {
                out.push_back(s);
            }
        }
        return out;
    }
    template <class F>
    std::vector<const F*> of(int destination) const {
        std::vector<const F*> out;
        // Holds references to the forms behind the returned raw pointers, which keeps them valid
        // after a later sent.clear(). The next of() call, for whichever type, replaces it.
        cache_ = flat();
        for (const SentForm& s : cache_)
            if (s.destination == destination && s.form->kind() == F::KIND) out.push_back(static_cast<const F*>(s.form.get()));
        return out;
    }
    std::vector<SentForm> sent;

private:
    mutable std::vector<SentForm> cache_;
};

inline uint64_t g_gs_virtual_us = 0;
inline void gs_virtual_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_gs_virtual_us / 1000000u);
    *us = int32_t(g_gs_virtual_us % 1000000u);
}

class GsFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kA = 0x10000001, kB = 0x10000002, kC = 0x10000003;

    void SetUp() override {
        g_gs_virtual_us = 1000ull * 1000000ull;
        net_clock_set_base_timer(gs_virtual_timer);
        gs = gsm::gs_server_install(&sender);
    }
    // Tests also call TearDown() and SetUp() by hand for a fresh server per table row. sender,
    // alive and since_ping_ carry over, so forms sent in earlier rows stay in sender.sent.
    void TearDown() override {
        gsm::gs_server_remove();
        net_clock_set_base_timer(nullptr);
    }

    // A form from a station, as the transport delivers it.
    template <class F>
    void deliver(F& form, uint32_t station, int pid = -1, uint32_t claimed = 0) {
        // A nonzero claimed forges the id inside the form, while NetSource still names the true
        // station.
        form.src_spid = claimed ? claimed : station;
        form.pid = int8_t(pid);
        net_dispatch_form(1, NetSource(0, station), form);
    }
    void step(uint32_t ms = 1) {
        g_gs_virtual_us += uint64_t(ms) * 1000u;
        gs->update();
    }
    // Steps for ms; every member station in `alive` pings once a second.
    void run(uint32_t ms, uint32_t every = 20) {
        // Whole steps only: run(50, 20) advances 60 ms. every must not be 0, or the loop never
        // ends.
        for (uint32_t t = 0; t < ms; t += every) {
            step(every);
            since_ping_ += every;
            if (since_ping_ < 1000) continue;
            // The remainder is dropped, so with steps of 300 ms the pings come every 1200 ms.
            since_ping_ = 0;
            for (uint32_t st : alive) {
                const int s = slot_of(st);
                if (s < 0) continue;
                NetForm_Ping2 p;
                deliver(p, st, s);
            }
        }
    }
    void set_rule(uint32_t station, const std::function<void(NetForm_GameRule&, NetForm_GameOption&)>& adjust = {}) {
        NetForm_GameRule r;
        r.max_player = 8;
        r.max_client = 8;
        r.map_sel_mode = 0;
        r.stage = 3;
        for (uint8_t& s : r.stages) s = 0xFF;
        NetForm_GameOption o;
        o.normal_time = 60;
        o.anteroom_time = 60;
        o.team = -1;
        o.num_cli_diff_end_room = 3;
        o.max_cli_team_diff = 1;
        if (adjust) adjust(r, o);
        deliver(r, station);
        deliver(o, station);
    }
    void enter(uint32_t station, int rank = 0, uint8_t flag = 0) {
        NetForm_GameIn5 in;
        in.rank = int8_t(rank);
        in.flag = flag;
        deliver(in, station);
    }
    int slot_of(uint32_t station) const { return gs->find_member(station); }

    std::vector<uint32_t> alive{kA, kB};
    CaptureSender sender;
    gsm::GsGame* gs = nullptr;

private:
    uint32_t since_ping_ = 0;
};
