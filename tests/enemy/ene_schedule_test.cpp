// The event schedule, the enemy forms and the records on one cabinet: placeholders that
// query and give up, events running and finishing with late forms ignored, the wire
// codes of the event type, notices checked field by field, and the records' life; an
// appearance's announcement and its order as the HUD reads it.
#include "core/battlesetup.h"
#include "ene_battle_fixture.h"

#include "enemy/object/ene_obj.h"
#include "enemy/zako/zako.h"
#include "hud/hud_battle_facts.h"
#include "support/test_points.h"

namespace {

TEST_F(EneBattle, PlaceholderThenRunningThenFinishedIgnoresLateForms) {
    ene_status_block().keys[0] = 5;   // the game server names key 5 before its event arrives
    frame();
    EneEvent* e = ene_find_event(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, ENE_EV_NONE);
    auto queries = wire.of<NetForm_EneTerm>(wire.sent);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0]->term, 5);
    EXPECT_EQ(queries[0]->flag, 4);   // a query
    frame(119);
    EXPECT_EQ(wire.of<NetForm_EneTerm>(wire.sent).size(), 1u);
    frame();
    EXPECT_EQ(wire.of<NetForm_EneTerm>(wire.sent).size(), 2u);   // every two seconds

    // The event arrives: an appearance of a named robot at control point 2.
    NetForm_EneTerm run = term(5, 3, 1, 2, 60, wire.now);
    ASSERT_TRUE(receive(run));
    frame();
    e = ene_find_event(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, ENE_EV_APPEARANCE);
    EXPECT_TRUE(ene_event_is_running(*e, ene_situation_now()));
    EXPECT_EQ(ene_control_point_state(2), 1);
    EXPECT_TRUE(ene_point_has_appearance(2));
    wire.sent.clear();
    frame(240);
    for (const NetForm_EneTerm* t : wire.of<NetForm_EneTerm>(wire.sent))
        EXPECT_NE(t->term, 5);   // a real event stops querying (the director asks for its phases)

    // Finished with success; a later form, even a running one, changes nothing.
    NetForm_EneTerm fin = term(5, 3, 1, 2, 60, run.start, 1 | 8 | 16 | 32);
    fin.finished = wire.now;
    ASSERT_TRUE(receive(fin));
    frame();
    e = ene_find_event(5);
    EXPECT_EQ(e->request_state, 3);
    EXPECT_TRUE(e->flags & ENE_EVF_SUCCESS);
    EXPECT_TRUE(e->flags & ENE_EVF_CHECKED);   // sub-kind 1 passes with the carried bit
    EXPECT_EQ(ene_control_point_state(2), 2);
    NetForm_EneTerm late = term(5, 3, 1, 7, 60, run.start, 1);
    late.obj_downed = 9;
    receive(late);
    frame();
    EXPECT_EQ(e->request_state, 3);
    EXPECT_EQ(e->object_downed, 0);
    EXPECT_EQ(e->control_point, 2);
    EXPECT_EQ(ene_control_point_state(2), 2);
    EXPECT_EQ(ene_appearance_count(), 1);
    EXPECT_EQ(ene_success_count(), 1);
}

TEST_F(EneBattle, PlaceholderStopsQueryingAfterItsBound) {
    ene_status_block().keys[1] = 9;   // never sent by the game server
    frame(120 * (ENE_PLACEHOLDER_QUERY_MAX + 3));
    const auto q = wire.of<NetForm_EneTerm>(wire.sent);
    EXPECT_EQ(int(q.size()), ENE_PLACEHOLDER_QUERY_MAX);
    ASSERT_NE(ene_find_event(9), nullptr);
    // It still takes the real event when it comes.
    NetForm_EneTerm t = term(9, 4, 0, -1, 30, wire.now);
    receive(t);
    EXPECT_EQ(ene_find_event(9)->type, ENE_EV_BOSS);
}

TEST_F(EneBattle, WireKindsAndPhaseEvents) {
    const struct {
        int wire, type;
    } kinds[] = {{0, 0}, {1, 1}, {2, 4}, {3, 2}, {4, 3}, {5, 0}, {200, 0}};
    for (const auto& k : kinds) {
        EXPECT_EQ(ene_type_from_wire(k.wire), k.type) << k.wire;
        if (k.wire <= 4) {
            EXPECT_EQ(ene_type_to_wire(k.type), k.wire);
        }
    }
    // A main phase received finished stays running, and stores its phase info.
    NetForm_EneTerm main = term(3, 2, 0, -1, 300, wire.now, 1 | 8);
    main.finished = wire.now + 5000;
    receive(main);
    EneEvent* e = ene_find_event(3);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, ENE_EV_MAIN);
    EXPECT_EQ(e->state, 2);
    EXPECT_TRUE(ene_phase_info_at(1, nullptr));
    EXPECT_FALSE(ene_phase_info_at(0, nullptr));
    // An opening phase becomes the current phase event; keys never go down.
    NetForm_EneTerm open = term(1, 1, 0, -1, 60, wire.now);
    receive(open);
    EXPECT_EQ(ene_current_phase_event(), ene_find_event(1));
    EXPECT_EQ(ene_highest_key(), 3);
    // Keys outside 1..31 are refused; the list never holds more than 31 events.
    for (int key : {0, 32, 255}) {
        NetForm_EneTerm bad = term(key, 3, 1, 0, 10, wire.now);
        EXPECT_FALSE(receive(bad)) << key;
    }
    for (int key = 1; key <= 31; ++key) {
        NetForm_EneTerm t = term(key, 3, 2, key % 20, 10, wire.now);
        receive(t);
    }
    EXPECT_EQ(ene_event_list()->size(), 31u);
}

TEST_F(EneBattle, EventTimes) {
    EneEvent e;
    const struct {
        uint32_t start;
        int16_t duration;
        uint32_t end;
    } cases[] = {{1000, 0, 1001000}, {1000, -5, 1001000}, {1000, 60, 61000}, {0xFFFFFFFFu - 999u, 1, 1}};
    for (const auto& c : cases) {
        e.start = c.start;
        e.duration = c.duration;
        EXPECT_EQ(ene_event_end_time(e), c.end) << c.start << "+" << c.duration;
    }
}

TEST_F(EneBattle, NoticesAreCheckedAndMakeRecords) {
    const EnemyId zako = ene_make_id(1, 0, 4, 1, 0, 2);
    const EnemyId robot = ene_make_id(0, 0, 4, 1, 1, 0);
    struct Case {
        const char* what;
        EnemyId id;
        int kind, bot_pid, team;
        uint32_t cli;
        bool accepted, created;
    } cases[] = {
        {"local, for another cabinet", zako, 0, 3, 1, 0x99, true, false},
        {"copy", zako, 4, 3, 1, 0x99, true, true},
        {"local robot", robot, 0, 5, 1, 0x10, true, true},
        {"not an enemy handle", EnemyId(0xA0000001u | 4u << 23), 4, 3, 1, 0, false, false},
        {"event key 0", ene_make_id(1, 0, 0, 1, 0, 2), 4, 3, 1, 0, false, false},
        {"group outside the table", ene_make_id(1, 0, 4, 1, 9, 0), 4, 3, 1, 0, false, false},
        {"member outside the group", ene_make_id(1, 0, 4, 1, 0, 20), 4, 3, 1, 0, false, false},
        {"robot in player 30", ene_make_id(0, 0, 4, 2, 1, 0), 4, 30, 1, 0, false, false},
        {"team 5", ene_make_id(1, 0, 4, 3, 0, 1), 4, 3, 5, 0, false, false},
        {"object id", EnemyId(0xB0000005u | 4u << 23 | 1u << 15), 4, 3, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        NetForm_EneNotify n;
        n.eneid = c.id;
        n.kind_ = int8_t(c.kind);
        n.bot_pid = c.bot_pid;
        n.team = int8_t(c.team);
        n.cli_spid = c.cli;
        n.cp = 2;
        EXPECT_EQ(receive(n), c.accepted) << c.what;
        EXPECT_EQ(ene_find_record(c.id) != nullptr, c.created) << c.what;
    }
    const EneRecord* r = ene_find_record(robot);
    EXPECT_EQ(r->flags, ENE_RF_LOCAL | ENE_RF_SPAWN_LOCAL | ENE_RF_LIVE);
    EXPECT_EQ(r->bot_player, 5);
    // Outside co-operative battles every enemy form is ignored.
    game_flow().play_type = 0;
    NetForm_EneNotify n;
    n.eneid = ene_make_id(1, 0, 4, 9, 0, 3);
    n.kind_ = 4;
    EXPECT_FALSE(receive(n));
    EXPECT_EQ(ene_find_record(n.eneid), nullptr);
}

TEST_F(EneBattle, CopyTerminatedBeforeItsSpawnGoesWithoutDespawn) {
    // Zako copies go into the zako list; a unit taken out of play is flagged for removal.
    zako_list_create();
    const EnemyId a = ene_make_id(1, 0, 4, 1, 0, 0), b = ene_make_id(1, 0, 4, 1, 0, 1);
    ene_on_notify_copy(a, 3, 1, 2, 0);
    ene_on_notify_end(a, 7);   // before any frame: the copy never spawned
    ene_on_notify_copy(b, 3, 1, 2, 0);
    frame();
    EXPECT_EQ(ene_find_record(a), nullptr);
    EXPECT_EQ(ene_find_zako(zako_list(), a), nullptr);
    ASSERT_NE(ene_find_record(b), nullptr);
    const ZakoUnit* u = ene_find_zako(zako_list(), b);
    ASSERT_NE(u, nullptr);
    EXPECT_NE(u->state, 5);
    ene_on_notify_end(b, 7);
    frame();
    EXPECT_EQ(ene_find_record(b), nullptr);   // taken out of play: gone in the same frame
    u = ene_find_zako(zako_list(), b);
    EXPECT_TRUE(!u || u->state == 5);
    ene_on_notify_end(EnemyId(0xB0000001u), 1);   // unknown: ignored
    zako_list_destroy();
}

// A zako record's life on one cabinet, as the game server's notices reach it: L create
// local (kind 0), C create copy (kind 4), E end (kind 5), R retire local (kind 1), D the
// zako dies (flagged to leave the list), f a frame, W the end notice's wait of ten seconds.
TEST_F(EneBattle, ZakoRecordTransitions) {
    const struct Case {
        const char* what;
        const char* steps;
        bool record, waits_for_end, zako_here, zako_copy;
        int retired_sent;
    } cases[] = {
        {"own unit in play", "Lff", true, false, true, false, 0},
        {"own unit retired: kept for the server's end notice", "LffRf", true, true, false, false, 1},
        {"own unit retired: the server's late copy of it is not taken up", "LffRfCf", true, true, false, false, 1},
        {"own unit retired, then its end notice", "LffRfCfEf", false, false, false, false, 1},
        {"own unit retired, no end notice: dropped after the wait", "LffRfW", false, false, false, false, 1},
        {"own unit died: retired to the server", "LffDff", true, true, false, false, 1},
        {"own unit ended by the server: no wait", "LffEf", false, false, false, false, 0},
        {"copy in play", "Cf", true, false, false, true, 0},
        {"copy whose unit died", "CfDff", false, false, false, false, 0},
        {"copy ended", "CfEf", false, false, false, false, 0},
        {"copy ended before it was made", "CEf", false, false, false, false, 0},
    };
    int serial = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zako_list_create();
        wire.sent.clear();
        const EnemyId id = ene_make_id(1, 0, 4, serial++, 0, 0);
        auto notice = [&](int kind) {
            NetForm_EneNotify n;
            n.eneid = id;
            n.kind_ = int8_t(kind);
            n.bot_pid = 3;
            n.team = 1;
            n.cp = 2;
            n.cli_spid = 0x10;
            ASSERT_TRUE(receive(n));
        };
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'L': notice(0); break;
            case 'C': notice(4); break;
            case 'E': notice(5); break;
            case 'R': notice(1); break;
            case 'D':
                ASSERT_NE(ene_find_zako(zako_list(), id), nullptr);
                ene_find_zako(zako_list(), id)->state = 5;
                break;
            case 'f': frame(); break;
            case 'W': frame(int(ENE_AWAIT_END_FRAMES) + 1); break;
            }
        }
        const EneRecord* r = ene_find_record(id);
        EXPECT_EQ(r != nullptr, c.record);
        if (r) {
            EXPECT_EQ((r->flags & ENE_RF_AWAIT_END) != 0, c.waits_for_end);
            // A record kept for the end notice is no unit any more: it counts nowhere.
            EXPECT_EQ((r->flags & ENE_RF_LIVE) != 0, !c.waits_for_end);
        }
        const ZakoUnit* u = ene_find_zako(zako_list(), id);
        const bool in_play = u && u->state != 5;
        EXPECT_EQ(in_play && (u->flags & 1u), c.zako_here);
        EXPECT_EQ(in_play && !(u->flags & 1u), c.zako_copy);
        int retired = 0;
        for (const NetForm_EneNotify* n : wire.of<NetForm_EneNotify>(wire.sent)) retired += n->kind_ == 3 && n->eneid == id;
        EXPECT_EQ(retired, c.retired_sent);
        EXPECT_EQ(ene_record_cost_at_point(2), r && !c.waits_for_end ? 1 : 0);
        // The next case starts from an empty list; a kept record ends with its end notice.
        if (r) {
            notice(5);
            frame(2);
        }
        EXPECT_EQ(ene_find_record(id), nullptr);
        zako_list_destroy();
    }
}

// A robot run here, its record's life as the game server's notices reach it (the letters as
// above): its entry into play is reported once with its place, so the server holds the place
// as active until the retired notice; a retired robot's record waits for the server's end
// notice like a zako's, taking no late copy of its own robot.
TEST_F(EneBattle, RobotRunHereReportsItsPlaceFromItsEntryToItsRetirement) {
    const struct Case {
        const char* what;
        const char* steps;
        bool record, waits_for_end;
        int retired_sent;
    } cases[] = {
        {"in play", "Lff", true, false, 0},
        {"retired: kept for the server's end notice, no late copy", "LffRffCf", true, true, 1},
        {"retired, then its end notice", "LffRffCfEf", false, false, 1},
        {"ended by the server: no wait", "LffEff", false, false, 0},
    };
    int serial = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wire.sent.clear();
        const EnemyId id = ene_make_id(0, 0, 4, serial++, 1, 0);
        auto notice = [&](int kind) {
            NetForm_EneNotify n;
            n.eneid = id;
            n.kind_ = int8_t(kind);
            n.bot_pid = 5;
            n.team = 1;
            n.cp = 2;
            n.cli_spid = 0x10;
            ASSERT_TRUE(receive(n));
        };
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'L': notice(0); break;
            case 'C': notice(4); break;
            case 'E': notice(5); break;
            case 'R': notice(1); break;
            case 'f': frame(); break;
            }
        }
        int spawned = 0, retired = 0;
        for (const NetForm_EneNotify* n : wire.of<NetForm_EneNotify>(wire.sent)) {
            if (n->eneid != id) continue;
            EXPECT_EQ(n->bot_pid, 5) << "kind " << int(n->kind_);
            spawned += n->kind_ == 2;
            retired += n->kind_ == 3;
        }
        EXPECT_EQ(spawned, 1);
        EXPECT_EQ(retired, c.retired_sent);
        const EneRecord* r = ene_find_record(id);
        EXPECT_EQ(r != nullptr, c.record);
        if (r) {
            EXPECT_EQ((r->flags & ENE_RF_AWAIT_END) != 0, c.waits_for_end);
            EXPECT_EQ((r->flags & ENE_RF_LIVE) != 0, !c.waits_for_end);
            EXPECT_FALSE(r->flags & ENE_RF_SPAWN_COPY) << "a copy of our own robot";
            notice(5);
            frame(2);
        }
        EXPECT_EQ(ene_find_record(id), nullptr);
    }
}

// The server hosts an id here again while the earlier unit's record waits for its end
// notice: a new local record; and a copy refused by an earlier unit of its id that is still
// leaving the list is made once that unit is gone.
TEST_F(EneBattle, ZakoIdsComingAgain) {
    zako_list_create();
    const EnemyId id = ene_make_id(1, 0, 4, 1, 0, 0);
    ene_on_notify_local(id, 3, 1, 2);
    frame(2);
    NetForm_EneNotify retire;
    retire.eneid = id;
    retire.kind_ = 1;
    retire.team = 1;
    retire.cli_spid = 0x10;
    ASSERT_TRUE(receive(retire));
    frame();
    ASSERT_NE(ene_find_record(id), nullptr);
    ASSERT_TRUE(ene_find_record(id)->flags & ENE_RF_AWAIT_END);
    ene_on_notify_local(id, 3, 1, 5);
    const EneRecord* r = ene_find_record(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, ENE_RF_LOCAL | ENE_RF_SPAWN_LOCAL | ENE_RF_LIVE);
    EXPECT_EQ(r->control_point, 5);
    EXPECT_EQ(r->state, 0);
    zako_list_destroy();

    zako_list_create();
    const EnemyId again = ene_make_id(1, 0, 4, 2, 0, 0);
    ASSERT_TRUE(zako_spawn(zako_list(), again, 1, false));   // an earlier unit, leaving
    ene_find_zako(zako_list(), again)->state = 5;
    ene_on_notify_copy(again, 3, 1, 2, 0);
    frame(2);
    r = ene_find_record(again);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags & ENE_RF_SPAWN_COPY) << "tried again";
    EXPECT_FALSE(r->spawned);
    zako_list_destroy();   // the earlier unit gone
    zako_list_create();
    frame();
    ASSERT_NE(ene_find_zako(zako_list(), again), nullptr);
    EXPECT_TRUE(ene_find_record(again)->spawned);
    EXPECT_FALSE(ene_find_record(again)->flags & ENE_RF_SPAWN_COPY);
    zako_list_destroy();
}

TEST_F(EneBattle, PlainRobotWithTheLargerSerialRetires) {
    set_master_player(0);
    const EnemyId older = ene_make_id(0, 0, 4, 3, 1, 0), newer = ene_make_id(0, 0, 4, 7, 1, 0);
    ene_on_notify_local(older, 4, 1, 2);
    ene_on_notify_local(newer, 5, 1, 2);
    frame(3);  // entered, active, in play
    ASSERT_NE(ene_find_record(older), nullptr);
    EXPECT_EQ(ene_find_record(older)->state, 2);
    const EneRecord* n = ene_find_record(newer);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->state, 3);
    EXPECT_TRUE(n->flags & ENE_RF_RETIRE_LOCAL);
    frame(2);  // let go, gone
    // Retired: no unit any more, its record kept for the server's end notice.
    n = ene_find_record(newer);
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->flags & ENE_RF_LIVE);
    EXPECT_TRUE(n->flags & ENE_RF_AWAIT_END);
    EXPECT_EQ(ene_find_record(older)->state, 2);
    std::vector<const NetForm_EneNotify*> retired;
    for (const NetForm_EneNotify* f : wire.of<NetForm_EneNotify>(wire.sent))
        if (f->kind_ == 3) retired.push_back(f);
    ASSERT_EQ(retired.size(), 1u);
    EXPECT_EQ(retired[0]->eneid, newer);
}

// A robot of an opening-phase group (event type 1) retires while the main phase runs, or
// once its control point belongs to the other team; not while its own team or nobody holds it.
TEST_F(EneBattle, AnOpeningUnitRetiresWhenItsPointGoesToTheOtherTeam) {
    set_master_player(0);
    EneGroup opening_robot;
    opening_robot.event_type = 1;
    opening_robot.weight = 1;
    opening_robot.size = 1;
    opening_robot.members = {{1, 0, 0, 0}};
    table.groups.push_back(opening_robot);
    const struct {
        int owner;
        bool retires;
    } cases[] = {{-1, false}, {1, false}, {0, true}};
    int serial = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        TestPoint owned;
        owned.owner = c.owner;
        test_points_open({{}, {}, owned});
        const EnemyId id = ene_make_id(1, 0, 4, serial++, 3, 0);
        ene_on_notify_local(id, 4, 1, 2);
        frame(2);
        const EneRecord* r = ene_find_record(id);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->state, c.retires ? 3 : 2);
    }
    test_points_close();
}

TEST_F(EneBattle, MainEventByPriorityAndLaterStart) {
    NetForm_EneTerm open = term(1, 1, 0, -1, 60, wire.now);
    receive(open);
    frame();
    EXPECT_EQ(ene_get_main_event(false)->key, 1);
    NetForm_EneTerm main = term(2, 2, 0, -1, 600, wire.now);
    receive(main);
    frame();
    EXPECT_EQ(ene_get_main_event(false)->key, 2);
    NetForm_EneTerm a1 = term(3, 3, 2, 4, 60, wire.now);
    NetForm_EneTerm a2 = term(4, 3, 3, 5, 60, wire.now + 100);
    receive(a1);
    receive(a2);
    frame();
    EXPECT_EQ(ene_get_main_event(false)->key, 3);   // a2 not started yet
    frame(10);
    EXPECT_EQ(ene_get_main_event(false)->key, 4);   // same type, later start
    NetForm_EneTerm future = term(5, 4, 0, -1, 60, wire.now + 60000);
    receive(future);
    frame();
    EXPECT_EQ(ene_get_main_event(false)->key, 4);   // a boss event not yet due
    EXPECT_EQ(ene_get_main_event(true)->key, 5);
}

TEST_F(EneBattle, NamedRobotAppearanceAsksToFinishAtItsPoints) {
    NetForm_EneTerm t = term(6, 3, 1, 3, 120, wire.now);
    receive(t);
    frame();
    wire.sent.clear();
    const EnemyId plain = ene_make_id(0, 0, 6, 1, 1, 0);   // a plain robot: no points
    const EnemyId zako = ene_make_id(1, 0, 6, 1, 0, 0);    // one point each
    ene_on_unit_destroyed(plain);
    EXPECT_EQ(ene_find_event(6)->points, 0);
    for (int i = 0; i < 254; ++i) ene_on_unit_destroyed(zako);
    EXPECT_EQ(ene_find_event(6)->points, 254);
    EXPECT_TRUE(wire.of<NetForm_EneTerm>(wire.sent).empty());
    ene_on_unit_destroyed(zako);
    auto sent = wire.of<NetForm_EneTerm>(wire.sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->flag, 2);   // a finish request
    EXPECT_EQ(sent[0]->term, 6);
    ene_on_unit_destroyed(zako);   // only when the limit is crossed
    EXPECT_EQ(wire.of<NetForm_EneTerm>(wire.sent).size(), 1u);
}

TEST_F(EneBattle, SuccessCheckByLevel) {
    struct Case {
        int sub_kind, seconds, effective, level;
        bool pass;
    } cases[] = {{2, 26, 0, 0, true},  {2, 27, 0, 0, false}, {2, 31, 0, 2, true},  {4, 44, 0, 1, true},
                 {4, 45, 0, 1, false}, {4, 49, 0, 3, true},  {3, 0, 1, 0, true},   {3, 0, 2, 0, false},
                 {3, 0, 2, 1, true},   {5, 0, 0, 0, false}};
    for (const Case& c : cases) {
        battle_setup().rule.difficulty = uint8_t(c.level);
        ene_manager_begin(nullptr);
        EneEvent e;
        e.type = ENE_EV_APPEARANCE;
        e.sub_kind = c.sub_kind;
        e.flags = ENE_EVF_SUCCESS;
        e.start = 1000;
        e.finish = 1000 + uint32_t(c.seconds) * 1000u;
        e.object_effective = c.effective;
        ASSERT_EQ(ene_enemy_level(), c.level);
        EXPECT_EQ(ene_event_success_check(e), c.pass) << c.sub_kind << " " << c.seconds << "s level " << c.level;
        e.flags = 0;
        EXPECT_FALSE(ene_event_success_check(e));
    }
    battle_setup().rule.difficulty = 0;
}

}  // namespace

namespace {
std::vector<int> g_announced;
bool g_hud_busy = false;
}  // namespace

// An appearance is announced by its kind's number once, on the first frame the HUD is free
// (a busy help window makes the event ask again); the running appearance is the HUD's current
// order: its kind, its objects in play and gone against its total, its limit and the time to
// its end; it leaves the HUD when it finishes, and with the event list.
TEST_F(EneBattle, AnAppearanceIsAnnouncedWhenTheHudIsFreeAndIsTheHudsOrderWhileItRuns) {
    g_announced.clear();
    g_hud_busy = true;
    enemy_imports().announce = [](int n) {
        if (g_hud_busy) return false;
        g_announced.push_back(n);
        return true;
    };
    NetForm_EneTerm run = term(7, 3, 2, 4, 60, wire.now);
    run.obj_total = 3;
    ASSERT_TRUE(receive(run));
    frame(3);
    EXPECT_TRUE(g_announced.empty()) << "the HUD is busy";
    g_hud_busy = false;
    frame();
    EXPECT_EQ(g_announced, (std::vector<int>{53})) << "an object appearance of sub-kind 2";
    frame(5);
    EXPECT_EQ(g_announced.size(), 1u) << "once";

    // Three objects of the event, one of them destroyed.
    ene_obj_list_init();
    for (int i = 1; i <= 3; ++i) {
        EneObj o;
        o.id = EnemyId(0xB0000000u | 7u << 23 | uint32_t(i) << 15 | 5u);
        o.state = i == 2 ? 5 : 1;
        ene_obj_list()->objs.push_back(o);
    }
    frame();
    const HudBattleFacts& f = hud_battle_facts();
    ASSERT_TRUE(f.order_valid);
    EXPECT_EQ(f.order.kind, 2);
    EXPECT_EQ(f.order.total, 3);
    EXPECT_EQ(f.order.left, 2);
    EXPECT_EQ(f.order.done, 1);
    EXPECT_EQ(f.order.required, 3);
    EXPECT_FLOAT_EQ(f.order.limit_sec, 60.0f);
    const int32_t to_end = int32_t(run.start + 60000 - ene_situation_now());
    EXPECT_EQ(f.order.remaining_ms, to_end);
    EXPECT_NEAR(f.order.elapsed_sec, 60.0f - float(to_end) * 0.001f, 0.002f);
    ene_obj_list_term();

    NetForm_EneTerm fin = term(7, 3, 2, 4, 60, run.start, 1 | 8 | 16);
    fin.finished = wire.now;
    ASSERT_TRUE(receive(fin));
    frame();
    EXPECT_FALSE(hud_battle_facts().order_valid) << "a finished appearance is no order";
    ene_situation_free();
    EXPECT_FALSE(hud_battle_facts().order_valid);
    hud_battle_facts_reset();
}
