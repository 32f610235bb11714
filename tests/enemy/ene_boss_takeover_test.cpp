// A change of enemy master in the middle of a battle over the in-memory network: this
// cabinet follows the old master's boss and events through the battle server, then
// becomes the master while the old master's appearance request is still on its way. It
// keeps its one boss, continues from the echoed state and asks for no second appearance.
#include "ene_boss_fixture.h"
#include "support/test_points.h"
#include "gamenet/gs2_fixture.h"

namespace {

class MasterChange : public GsField {
protected:
    void SetUp() override {
        GsField::SetUp();
        start(3);
        ASSERT_TRUE(battle()->enemy_state.active);
        old_master = gs->master;
        me = old_master == a ? b : a;
        cab.open();
        set_master_player(old_master);
        cab.wire.now = gs_get_server_time();
        set_local_player(me);
        enemy_imports().make_boss_motion = [](int) -> ene::EneBossMotion* { return new ScriptMotion(); };
        BossSetup s;
        s.kind = 0;
        ene_boss_create_and_setup(s);
        test_points_open({{Vec3{0, 0, -50}}, {Vec3{20, 0, -80}}});
        sender.sent.clear();
    }
    void TearDown() override {
        test_points_close();
        ene_boss_task_exit();
        enemy_imports().make_boss_motion = enemy_imports_defaults().make_boss_motion;
        cab.close();
        GsField::TearDown();
    }
    // What the battle server sent to the room or to this cabinet's slot (enemy forms).
    std::vector<NetFormRef> relays() {
        gs->flush_room();
        gs->flush_queues();
        std::vector<NetFormRef> out;
        for (const SentForm& s : sender.flat()) {
            const int k = s.form->kind();
            if (k != NetForm_EneTerm::KIND && k != NetForm_EneBoss::KIND) continue;
            if (s.destination == kNetDestRoomEach || s.destination == kNetDestRoomAll || s.destination == me)
                out.push_back(NetFormRef(net_form_clone(*s.form)));
        }
        sender.sent.clear();
        return out;
    }
    void hand_over(std::vector<NetFormRef>& forms) {
        for (NetFormRef& f : forms) ene_dispatch_form(*f);
        forms.clear();
    }
    // One frame of this cabinet: the enemy task's manager and boss, then what it sent goes
    // to the battle server from its station.
    void frame() {
        cab.wire.now += 16;
        ene_manager_update();
        ene_boss_update(*ene_boss());
        for (std::vector<NetFormRef>* list : {&cab.wire.sent, &cab.wire.queued}) {
            for (NetFormRef& f : *list) {
                if (f->kind() == NetForm_EneTerm::KIND) {
                    const auto& t = static_cast<const NetForm_EneTerm&>(*f);
                    if ((t.flag & 1) && t.kind_ == 3) ++my_appearance_requests;
                }
                f->src_spid = station_of(me);
                f->pid = int8_t(me);
                net_dispatch_form(1, NetSource(0, station_of(me)), *f);
            }
            list->clear();
        }
    }
    // A form from the old master's station.
    template <class F>
    void from_old(F f) {
        deliver(f, station_of(old_master), old_master);
    }
    int server_appearances() const {
        int n = 0;
        for (const auto& t : battle()->enemy_state.terms) n += t.term.kind_ == 3;
        return n;
    }

    EneCabinet cab;
    int old_master = -1, me = -1;
    int my_appearance_requests = 0;
};

TEST_F(MasterChange, OneBossAndOneAppearance) {
    const uint32_t now = gs_get_server_time();
    from_old(ene_term_form(1, 1, 0, -1, 30, now - 60000));
    from_old(ene_term_form(2, 2, 0, -1, 0, now - 20000));
    auto in = relays();
    hand_over(in);
    // The opening phase finished (as the battle server tells it).
    NetForm_EneTerm done = ene_term_form(1, 1, 0, -1, 30, now - 60000, 1 | 8 | 16);
    done.finished = now - 30000;
    ene_dispatch_form(done);
    // The old master's boss: active, a named-robot appearance pending in its director.
    NetForm_EneBoss boss;
    boss.stat = 3;
    boss.vital = 5000.0f;
    boss.progress = 0.1f;
    boss.flag = 1u << 15;
    from_old(boss);
    in = relays();
    ASSERT_FALSE(in.empty());
    hand_over(in);
    for (int i = 0; i < 10; ++i) frame();
    BossRecord* const the_boss = ene_boss();
    ASSERT_EQ(the_boss->state, 3);
    EXPECT_EQ(ene_director().pending_kind, 1);   // copied from the master
    EXPECT_EQ(the_boss->vital, 5000.0f);

    // The old master asks for the appearance; the relay is still on its way when the
    // master changes.
    from_old(ene_term_form(3, 3, 1, 0, 60, gs_get_server_time()));
    std::vector<NetFormRef> late = relays();
    ASSERT_FALSE(late.empty());
    gs->master = me;
    set_master_player(me);
    for (int i = 0; i < 60; ++i) {
        frame();
        in = relays();
        hand_over(in);
    }
    hand_over(late);
    for (int i = 0; i < 240; ++i) {
        frame();
        in = relays();
        hand_over(in);
    }
    EXPECT_EQ(my_appearance_requests, 0);
    EXPECT_EQ(server_appearances(), 1);
    EXPECT_EQ(ene_count_events_by_subkind(1), 1);
    // The same boss, entered once in the records, continuing from the echoed state and vital.
    EXPECT_EQ(ene_boss(), the_boss);
    int boss_records = 0;
    for (EneRecord* r = ene_record_first(); r; r = ene_record_next(r)) boss_records += r->id == int32_t(BOSS_HANDLE);
    EXPECT_EQ(boss_records, 1);
    EXPECT_EQ(the_boss->state, 6);   // attacking with the appearance
    EXPECT_EQ(the_boss->vital, 5000.0f);
    // The new master's boss forms are accepted and relayed by the battle server.
    const NetForm_EneBoss& kept = battle()->enemy_state.boss;
    EXPECT_EQ(kept.stat, 6);
    EXPECT_EQ(kept.vital, 5000.0f);
    EXPECT_EQ(kept.pid, me);
}

}  // namespace
