// A missing enemy object asked for again over the in-memory network: the cabinet's event
// confirms its objects against the records, asks the game server for a missing one
// (NetForm_EneObjNotify kind 4) every three seconds a bounded number of times, and the
// battle server answers from the NetForm_EneObj it stored.
#include "ene_battle_fixture.h"
#include "gamenet/gs2_fixture.h"

namespace {

class EneObjectRequest : public GsField {
protected:
    void SetUp() override {
        GsField::SetUp();
        start(3);
        ASSERT_TRUE(battle()->enemy_state.active);
        master = gs->master;
        other = master == a ? b : a;
        cab.open();
        set_master_player(9);   // this cabinet is `other`, not the master
        // The master's appearance of sub-kind 2 (key 1, one object) and its object.
        NetForm_EneTerm t = ene_term_form(1, 3, 2, 2, 60, gs_get_server_time());
        t.obj_total = 1;
        deliver(t, station_of(master), master);
        NetForm_EneObj o;
        o.eneid = kObject;
        o.objcnt = 1;
        o.term = 1;
        o.vital = 50.0f;
        o.vital_max = 50.0f;
        deliver(o, station_of(master), master);
        sender.sent.clear();   // the relays this cabinet never got
    }
    void TearDown() override {
        cab.close();
        GsField::TearDown();
    }
    // The cabinet's queued forms go to the battle server from its station; what the
    // server sends back to this cabinet's slot is handed to the enemy forms.
    int exchange() {
        for (NetFormRef& f : cab.wire.queued) {
            f->src_spid = station_of(other);
            f->pid = int8_t(other);
            net_dispatch_form(1, NetSource(0, station_of(other)), *f);
        }
        cab.wire.queued.clear();
        int delivered = 0;
        for (const NetForm_EneObj* f : to_slot<NetForm_EneObj>(other)) {
            NetForm_EneObj copy = *f;
            delivered += ene_dispatch_form(copy);
        }
        sender.sent.clear();
        return delivered;
    }
    int object_requests() const {
        int n = 0;
        for (const NetFormRef& f : cab.wire.queued) {
            if (f->kind() != NetForm_EneObjNotify::KIND) continue;
            const auto& r = static_cast<const NetForm_EneObjNotify&>(*f);
            EXPECT_EQ(r.kind_, 4);
            EXPECT_EQ(r.eneid, kObject);
            EXPECT_EQ(r.objcnt, 1);
            EXPECT_EQ(r.term, 1);
            ++n;
        }
        return n;
    }
    // The cabinet learns of the event and of its object count as the relays carry them.
    void learn_event() {
        NetForm_EneTerm t = ene_term_form(1, 3, 2, 2, 60, cab.wire.now);
        t.obj_total = 1;
        ASSERT_TRUE(ene_dispatch_form(t));
        NetForm_EneBoss boss;
        boss.active_term[0] = 1;
        boss.latest_objcnt[0] = 1;
        ene_dispatch_form(boss);
    }

    static constexpr EnemyId kObject = EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | 5u);
    EneCabinet cab;
    int master = -1, other = -1;
};

TEST_F(EneObjectRequest, MissingObjectIsAskedForAndDelivered) {
    learn_event();
    cab.frame();
    const EneEvent* e = ene_find_event(1);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->flags & ENE_EVF_CONFIRMED);
    ASSERT_EQ(object_requests(), 1);
    EXPECT_EQ(exchange(), 1);
    const EneRecord* r = ene_find_record(kObject);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->category, 4);
    cab.frame();
    EXPECT_TRUE(ene_find_event(1)->flags & ENE_EVF_CONFIRMED);
    cab.frame(400);
    EXPECT_EQ(object_requests(), 0);
}

TEST_F(EneObjectRequest, RequestsAreSpacedAndBounded) {
    learn_event();
    // The answers are lost: the cabinet asks every three seconds, then stops.
    int asked = 0;
    for (int i = 0; i < 180 * (ENE_OBJECT_REREQUEST_MAX + 4); ++i) {
        cab.frame();
        const int n = object_requests();
        if (n) {
            EXPECT_EQ((i % 180), 0) << i;
            asked += n;
        }
        cab.wire.queued.clear();
    }
    EXPECT_EQ(asked, ENE_OBJECT_REREQUEST_MAX);
    EXPECT_EQ(ene_find_record(kObject), nullptr);
}

TEST_F(EneObjectRequest, ServerAnswersOnlyTheMembersAndBoundsItsAnswers) {
    NetForm_EneObjNotify ask;
    ask.eneid = kObject;
    ask.objcnt = 1;
    ask.term = 1;
    ask.kind_ = 4;
    deliver(ask, kC, 5);   // not a member of the room
    EXPECT_TRUE(to_slot<NetForm_EneObj>(5).empty());
    int answers = 0;
    for (int i = 0; i < gsm::kEnemyObjectRerequestMax + 10; ++i) {
        deliver(ask, station_of(other), other);
        answers += int(to_slot<NetForm_EneObj>(other).size());
        sender.sent.clear();
    }
    EXPECT_EQ(answers, gsm::kEnemyObjectRerequestMax);
    ask.eneid = kObject + (1 << 15);   // an object the server does not have
    ask.objcnt = 2;
    deliver(ask, station_of(other), other);
    EXPECT_TRUE(to_slot<NetForm_EneObj>(other).empty());
}

}  // namespace
