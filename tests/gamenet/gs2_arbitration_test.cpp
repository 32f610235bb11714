// Arbitration of the shared field objects on the battle server: simultaneous
// requests from the member cabinets (first come wins, ties by the object's rule,
// out-of-range and foreign requests refused), the server-held vitals, and the
// bounded catch-up of a member asking for every object state.
#include <algorithm>

#include "gs2_fixture.h"
#include "netform/packing.h"

using namespace gsm;

namespace {

class GsArbit : public GsField {
protected:
    void set_item(uint32_t station, int32_t id, float vital, int revive_ratio = 0, int charge = 0) {
        NetForm_SetItem s;
        s.id = uint32_t(id);
        s.vital = vital;
        s.revive_vital_ratio = int8_t(revive_ratio);
        s.revive_charge_time = uint8_t(charge);
        s.conquer_pw = 10;
        deliver(s, station, slot_of(station));
    }
    void set_machine(int32_t id, int seats, uint8_t sflag = 0, int cls = 0, uint8_t cooldown = 0, uint16_t max = 0,
                     uint16_t consume = 0, uint16_t rate = 0) {
        NetForm_SetMachine s;
        s.mcid = id;
        s.vital = 100.0f;
        s.nb_seat = int8_t(seats);
        s.team = -1;
        s.sflag = sflag;
        s.cparam[0] = int32_t(uint32_t(cls) | uint32_t(cooldown) << 16);
        s.cparam[1] = int32_t(uint32_t(max) | uint32_t(consume) << 16);
        s.cparam[2] = int32_t(rate);
        deliver(s, kA, a);
    }
    NetForm_EnterMachine enter_machine(uint32_t station, int pid, int32_t id, int seat) {
        NetForm_EnterMachine e;
        e.mcid = id;
        e.seat = int8_t(seat);
        e.seq = 7;
        e.bullet = 255;
        deliver(e, station, pid);
        return e;
    }
};

TEST_F(GsArbit, SimultaneousItemTouchesFirstWinsForeignAndUnknownRefused) {
    start();
    set_item(kA, 0x100, 50.0f);
    set_item(kA, 0x101, 50.0f);
    struct Touch {
        uint32_t station;
        int pid;
        uint32_t id;
        bool granted;
    };
    const Touch table[] = {
        {kB, -2, 0x100, true},      // B touches first (its own slot)
        {kA, -2, 0x100, false},     // A in the same frame: already taken
        {kA, -1, 0x101, false},     // A names B's slot: not its player
        {kA, 30, 0x101, false},     // a slot outside 0..23
        {kA, -2, 0x999, false},     // no such item
        {kA, -2, 0x101, true},
    };
    for (const Touch& t : table) {
        NetForm_TouchItem f;
        f.id = t.id;
        f.mode = 1;
        const int pid = t.pid == -2 ? slot_of(t.station) : (t.pid == -1 ? b : t.pid);
        deliver(f, t.station, pid);
    }
    run(40);
    const auto applied = room<NetForm_ApplyItem>();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0]->id, 0x100u);
    EXPECT_EQ(applied[0]->pid, b);
    EXPECT_EQ(applied[0]->hdr_flag, 0x06);
    EXPECT_EQ(applied[1]->id, 0x101u);
    EXPECT_EQ(applied[1]->pid, a);
    EXPECT_TRUE(battle()->items.empty());
}

TEST_F(GsArbit, DamageAndRepairUseTheServerVital) {
    start();
    struct Case {
        float vital, damage, form_vital, relayed, kept;
    };
    const Case cases[] = {
        {100, 30, 0, 70, 70}, {20, 30, 0, 0, 0}, {0.4f, 0.2f, 0, 1, 0.2f}, {50, 10, -1, 50, 50},
    };
    int32_t id = 0x200;
    for (const Case& c : cases) {
        set_item(kA, id, c.vital);
        NetForm_DamageItem d;
        d.id = uint32_t(id);
        d.damage = c.damage;
        d.vital = c.form_vital;
        deliver(d, kB, b);
        run(40);
        const auto r = room<NetForm_DamageItem>();
        ASSERT_EQ(r.size(), 1u) << c.vital;
        EXPECT_FLOAT_EQ(r[0]->vital, c.relayed);
        EXPECT_FLOAT_EQ(item_find(*battle(), id)->vital, c.kept);
        sender.sent.clear();
        ++id;
    }
    // A destroyed item takes no damage and nothing is relayed.
    NetForm_DamageItem d;
    d.id = 0x201;
    d.damage = 1;
    deliver(d, kB, b);
    run(40);
    EXPECT_TRUE(room<NetForm_DamageItem>().empty());
    // A repair report brings it back: the reporter is told, the relay carries the new vital.
    ServerItem* it = item_find(*battle(), 0x201);
    it->repair.revive_vital = 10.0f;
    it->repair.revive_charge_time = 1.0f;
    it->repair.revive_points_rate = 10.0f;
    NetForm_RepairItem rep;
    rep.id = 0x201;
    rep.duration = 1500;
    rep.vital_param = 6.0f;
    deliver(rep, kA, a);
    run(40);
    const auto rr = room<NetForm_RepairItem>();
    ASSERT_EQ(rr.size(), 1u);
    EXPECT_FLOAT_EQ(rr[0]->vital_param, 12.0f);  // a third of the amount beyond the revival
    EXPECT_FLOAT_EQ(item_find(*battle(), 0x201)->vital, 12.0f);
    const auto ev = room<NetForm_AriseEvent4>();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]->subject, a);
    EXPECT_EQ(ev[0]->param, 0x201);
}

TEST_F(GsArbit, SeatsGoToTheFirstRequestAndPlayersDisplaceBots) {
    start();
    set_machine(0x300, 2);
    // Both ask for seat 0 in the same frame.
    enter_machine(kB, b, 0x300, 0);
    enter_machine(kA, a, 0x300, 0);
    enter_machine(kA, 30, 0x300, 0);  // not a slot: refused without answer
    run(40);
    auto ans = room<NetForm_EnterMachine>();
    ASSERT_EQ(ans.size(), 2u);
    EXPECT_EQ(ans[0]->pid, b);
    EXPECT_EQ(ans[0]->seat, 0);
    EXPECT_EQ(ans[0]->flag, 1);  // first boarding of the machine
    EXPECT_EQ(ans[1]->pid, a);
    EXPECT_EQ(ans[1]->seat, -1);  // taken, A had no seat: refused
    EXPECT_EQ(ans[1]->bullet, 255);
    // Out-of-range seat means "any seat".
    sender.sent.clear();
    const int team_b = team_of(b);
    if (team_of(a) == team_b) {
        enter_machine(kA, a, 0x300, 100);
        run(40);
        ans = room<NetForm_EnterMachine>();
        ASSERT_EQ(ans.size(), 1u);
        EXPECT_EQ(ans[0]->seat, 1);
    }
    // Leaving stores the bullet count with the seat for the next one.
    NetForm_LeaveMachine lv;
    lv.mcid = 0x300;
    lv.bullet = 12;
    deliver(lv, kB, b);
    EXPECT_EQ(battle()->players[b].board_id, -1);
    EXPECT_EQ(machine_find(*battle(), 0x300)->seats[0].param, 12);
    // A bot holding a seat of a machine that allows it is put off by a player.
    set_machine(0x301, 1, 0x01);
    ServerMachine* m = machine_find(*battle(), 0x301);
    gs->users.members[b].is_bot = true;
    ASSERT_EQ(machine_board(*battle(), 0, b, 0x301, -1, nullptr), 0);
    gs->users.members[a].team = team_of(b);
    EXPECT_EQ(machine_board(*battle(), 0, a, 0x301, -1, nullptr), 0);
    EXPECT_EQ(m->seats[0].pid, a);
    EXPECT_EQ(battle()->players[b].board_id, -1);
    gs->users.members[b].is_bot = false;
    // A seat-direction report for a seat the machine lacks is refused.
    NetForm_UpdateMachineSeat us;
    us.mcid = 0x301;
    us.seat = 3;
    deliver(us, kA, a);
    run(40);
    EXPECT_TRUE(room<NetForm_UpdateMachineSeat>().empty());
}

TEST_F(GsArbit, GunnerDownCreditsTheDriver) {
    start();
    gs->users.members[b].team = team_of(a);
    set_machine(0x320, 2);
    enter_machine(kA, a, 0x320, 0);
    enter_machine(kB, b, 0x320, 1);
    ASSERT_EQ(machine_find(*battle(), 0x320)->seats[1].pid, b);
    sender.sent.clear();
    NetForm_DownPlayer2 d;
    d.suspect = int8_t(b);
    d.condition = 0x08;
    deliver(d, kB, 5);  // the victim's slot is not the reporter's: downs are reported by anyone in the room
    run(40);
    int credit = 0;
    for (const NetForm_AriseEvent* e : room<NetForm_AriseEvent>())
        if (e->factor == 18) {
            ++credit;
            EXPECT_EQ(e->subject, a);
            EXPECT_EQ(e->object, b);
        }
    EXPECT_EQ(credit, 1);
    EXPECT_EQ(battle()->teams[team_of(a)].downs, 1u);
}

TEST_F(GsArbit, ChargeMachineCyclesOnTheVirtualClock) {
    start();
    set_machine(0x310, 1, 0, 1, 2, 100, 20, 50);
    ServerMachine* m = machine_find(*battle(), 0x310);
    ASSERT_EQ(m->machine_class, 1);
    EXPECT_FLOAT_EQ(m->charge, 100.0f);
    NetForm_NotifyMachine use;
    net_machine_occupy_request(use, 0x310);
    deliver(use, kA, a);
    EXPECT_EQ(m->in_use, 1u << a);
    run(4980, 20);
    EXPECT_GT(m->charge, 0.0f);
    run(100, 20);
    EXPECT_FLOAT_EQ(m->charge, 0.0f);
    EXPECT_EQ(m->in_use, 0u);
    EXPECT_GT(m->cooldown, 1.8f);
    run(2100, 20);
    EXPECT_FLOAT_EQ(m->charge, 100.0f);
    EXPECT_FLOAT_EQ(m->cooldown, 0.0f);
    const auto notes = room<NetForm_NotifyMachine>();
    ASSERT_FALSE(notes.empty());
    NetMachineState st;
    ASSERT_TRUE(net_machine_read_state(*notes.back(), st));
    EXPECT_EQ(st.amount, 100);
    EXPECT_FALSE(st.occupied);
}

TEST_F(GsArbit, MarkersPlantsHappeningsAndCoinsGoToTheFirstReport) {
    start(6, [](NetForm_GameRule&, NetForm_GameOption& o) { o.aether_lifespan = 5; });
    // Marker: two takes in one frame, a stranger's let-go, a disabled marker.
    NetForm_SetMarker sm;
    sm.id = 0x400;
    sm.vital = 10.0f;
    deliver(sm, kA, a);
    for (uint32_t st : {kB, kA}) {
        NetForm_TouchMarker t;
        t.id = 0x400;
        t.sw = 1;
        deliver(t, st, slot_of(st));
    }
    ServerMarker* mk = marker_find(*battle(), 0x400);
    EXPECT_EQ(mk->carrier, b);
    EXPECT_EQ(battle()->players[b].carried_marker, 0x400);
    NetForm_TouchMarker drop;
    drop.id = 0x400;
    drop.sw = 0;
    deliver(drop, kA, a);  // A does not carry it
    EXPECT_EQ(mk->carrier, b);
    deliver(drop, kB, b);
    EXPECT_EQ(mk->carrier, -1);
    NetForm_TouchMarker dis = drop;
    dis.sw = 3;
    deliver(dis, kB, b);
    NetForm_TouchMarker take = drop;
    take.sw = 1;
    deliver(take, kA, a);
    EXPECT_EQ(mk->carrier, -1);
    run(40);
    EXPECT_EQ(room<NetForm_TouchMarker>().size(), 3u);  // take, let go, disable

    // Switch plant: only the first switch-on and the last switch-off pass.
    NetForm_SetPlant sp;
    sp.pltid = 0x500;
    sp.vital = 10.0f;
    sp.type = 1;
    deliver(sp, kA, a);
    sender.sent.clear();
    const struct {
        uint32_t station;
        int on;
    } switches[] = {{kA, 1}, {kB, 1}, {kA, 0}, {kB, 0}};
    for (const auto& sw : switches) {
        NetForm_ActivatePlant ap;
        ap.pltid = 0x500;
        ap.flag = uint8_t(sw.on);
        deliver(ap, sw.station, slot_of(sw.station));
    }
    run(40);
    const auto plants = room<NetForm_ActivatePlant>();
    ASSERT_EQ(plants.size(), 2u);
    EXPECT_EQ(plants[0]->flag, 1);
    EXPECT_EQ(plants[1]->flag, 0);

    // Happening entry: the first claim owns it.
    NetForm_SetHappening sh;
    sh.id = 3;
    sh.time = 100;
    deliver(sh, kA, a);
    NetForm_NotifyHappening reg;
    reg.parent = 3;
    reg.id = 9;
    reg.type = 0;
    deliver(reg, kA, a);
    gs->flush_room();
    sender.sent.clear();
    for (uint32_t st : {kA, kB}) {
        NetForm_NotifyHappening cl = reg;
        cl.type = 2;
        deliver(cl, st, slot_of(st));
    }
    run(40);
    EXPECT_EQ(room<NetForm_NotifyHappening>().size(), 1u);
    EXPECT_EQ(happening_find(*battle(), 3)->notices[0].owner, a);

    // Coins: serials count up; a coin is picked once until its entry expires.
    sender.sent.clear();
    for (int i = 0; i < 2; ++i) {
        NetForm_AetherCoin c;
        c.count = 77;
        deliver(c, kA, a);
    }
    for (uint32_t st : {kB, kA}) {
        NetForm_TouchAetherCoin t;
        t.id = 42;
        deliver(t, st, slot_of(st));
    }
    NetForm_TouchAetherCoin bad;
    bad.id = 43;
    deliver(bad, kA, 30);  // not a member slot
    run(40);
    const auto coins = room<NetForm_AetherCoin>();
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_EQ(coins[0]->count, 0);
    EXPECT_EQ(coins[1]->count, 1);
    const auto touches = room<NetForm_TouchAetherCoin>();
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0]->pid, b);
    run(9000, 500);
    EXPECT_EQ(battle()->coins.size(), 1u);
    run(1500, 500);
    EXPECT_TRUE(battle()->coins.empty());  // lifespan 5 s + 5 s
}

TEST_F(GsArbit, ObjectTablesAreBounded) {
    start();
    for (size_t i = 0; i < kFieldTableMax + 5; ++i) set_item(kA, int32_t(0x10000 + i), 1.0f);
    EXPECT_EQ(battle()->items.size(), kFieldTableMax);
}

TEST_F(GsArbit, LateJoinerCatchesUpInBoundedStepsPerFrame) {
    start();
    constexpr int kItems = 500;
    for (int i = 0; i < kItems; ++i) set_item(kA, 0x20000 + i, 5.0f);
    sender.sent.clear();
    NetForm_Query q;
    q.request = 0x02 | 0x20;  // items, then plants
    NetForm_SetPlant sp;
    sp.pltid = 0x700;
    sp.vital = 3.0f;
    deliver(sp, kA, a);
    deliver(q, kB, b);
    // The first batch goes out at once, the rest in batches per battle step.
    EXPECT_EQ(to_slot<NetForm_ItemStatus>(b).size(), size_t(kCatchUpPerStep));
    int steps = 0;
    size_t before = to_slot<NetForm_ItemStatus>(b).size();
    while (before < size_t(kItems) && steps < 100) {
        step(16);
        ++steps;
        const size_t now = to_slot<NetForm_ItemStatus>(b).size();
        EXPECT_LE(now - before, size_t(kCatchUpPerStep));
        before = now;
    }
    EXPECT_EQ(steps, (kItems + kCatchUpPerStep - 1) / kCatchUpPerStep - 1);
    const auto all = to_slot<NetForm_ItemStatus>(b);
    ASSERT_EQ(all.size(), size_t(kItems));
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(all[size_t(i)]->id, uint32_t(0x20000 + i));
    EXPECT_EQ(all[0]->pid, b);
    // Plants follow the items.
    EXPECT_TRUE(to_slot<NetForm_PlantStatus>(b).empty() || steps > 0);
    step(16);
    EXPECT_EQ(to_slot<NetForm_PlantStatus>(b).size(), 1u);
    EXPECT_TRUE(battle()->catch_up.empty());
    EXPECT_TRUE(gs->users.members[b].ready);
}

}  // namespace
