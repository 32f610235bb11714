// The take-over as the program wires it: a cabinet that loses the room's game server mid-battle
// starts its own, and the seeding pass hands it the game setting with the battle clock, then
// this cabinet's players, then runs the server on, so the battle goes on where it was.
#include <gtest/gtest.h>

#include <memory>

#include "base/task.h"
#include "card/opsetting.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "core/launch.h"
#include "app/startup.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "enemy/ene_data.h"
#include "enemy/ene_id.h"
#include "enemy/ene_manager.h"
#include "enemy/ene_record.h"
#include "enemy/zako/zako.h"
#include "gamesrv/gs_battle.h"
#include "gamesrv/gs_field.h"
#include "gamesrv/gs_host.h"
#include "gamesrv/gs_internal.h"
#include "gamesrv/gs_server.h"
#include "player/player_system.h"
#include "player/player_work.h"

namespace {

uint64_t g_us = 1000ull * 1000000ull;
PlayerSystem* g_players = nullptr;
int g_mode = 0;
void virtual_timer(int64_t* s, int32_t* us) {
    *s = int64_t(g_us / 1000000u);
    *us = int32_t(g_us % 1000000u);
}

// The link to the room's game server, which the test then loses.
struct RoomLink : SenderIF {
    bool gs = true;
    bool lost = false;
    bool creator = false;  // this cabinet created the room (and hosts it in emulation mode)
    bool is_gs_connected() override { return gs; }
    bool is_room_creator() override { return creator; }
    bool is_gs_lost() override { return lost; }
    bool join_distributor() override { return true; }
    bool disconnect() override {
        gs = false;
        return true;
    }
    void close_all(int) override { gs = false; }
    uint32_t own_spid() override { return 0x10000007; }
    bool send_to_peer(int, AbstractNetForm&) override { return gs; }
};

class TakeOver : public ::testing::Test {
protected:
    void SetUp() override {
        players.reset_all();
        open_session(0);
    }
    // The session in server mode `mode` (0 normal, 1 emulation), its current sender the room's link.
    void open_session(int mode) {
        g_mode = mode;
        task_system_init();
        net_clock_set_base_timer(virtual_timer);
        startup_install();  // the program's seeding hooks
        // Of the session's upward calls only the game-server task and the seeding run;
        // received forms are dropped unless a case hands them on.
        GamenetImports& t = gamenet_imports();
        const GamenetImports real = t;
        t = gamenet_imports_defaults();
        t.start_game_server_task = real.start_game_server_task;
        t.stop_game_server_task = real.stop_game_server_task;
        t.game_server_working = real.game_server_working;
        t.run_seeding_hooks = real.run_seeding_hooks;
        saved_launch = net_launch_defaults;
        saved_settings = operator_settings();
        net_launch_defaults.server_mode = g_mode;
        operator_settings().startup_mode = 0;
        operator_settings().ifno = 1;
        net_session_task_open();
        task = net_get_task();
        ASSERT_NE(task, nullptr);
        link = new RoomLink();
        task->senders.push_front(link);
        task->time_sync.set_sender(link);
    }
    void TearDown() override {
        close_session();
        players.reset_all();
    }
    void close_session() {
        close_all_tasks();
        gamenet_imports() = gamenet_imports_defaults();
        net_launch_defaults = saved_launch;
        operator_settings() = saved_settings;
        net_clock_set_base_timer(nullptr);
    }
    NetLaunchDefaults saved_launch{};
    OperatorSetting saved_settings{};
    void frame(uint64_t us = 16000) {
        g_us += us;
        task->update();
    }
    NetworkTask* task = nullptr;
    RoomLink* link = nullptr;
    PlayerSystem& players = player_system();  // the program's records, emptied around each test
};

TEST_F(TakeOver, TheNewServerTakesTheSettingThenThePlayersAndRunsTheBattleOn) {
    constexpr int kPilot = 2, kBot = 5, kRemote = 9;
    // The battle the lost server ran: its rule (time and start) came to this cabinet.
    GameRuleRecord& rule = battle_setup().rule;
    rule.time = 150;
    rule.battle_start_time = 40000;
    rule.max_player = 8;
    rule.max_client = 8;
    rule.battle_id = 3;
    game_flow().master_flags = 0x0AB;
    ASSERT_TRUE(players.enter_local(kPilot, false, 1, "PILOT"));
    ASSERT_TRUE(players.enter_local(kBot, true, 0, "BOT"));
    PlayerWork& remote = players.records()[kRemote];  // another cabinet's player
    remote.flags = pflag::REMOTE | pflag::ENTERED;
    remote.state = 5;
    players.update_frame();

    net_set_player_id(kPilot);
    net_set_fallback_allowed(true);
    frame();
    ASSERT_FALSE(game_server_working());
    link->gs = false;
    link->lost = true;
    frame();  // the link is lost: this cabinet's own server starts, seeded
    ASSERT_TRUE(game_server_working());
    gsm::GsGame* gs = gsm::gs_server();
    ASSERT_NE(gs, nullptr);

    // The setting first: the lost server's rule, the master flags, the battle going on.
    EXPECT_TRUE(gs->setting.valid);
    EXPECT_TRUE(gs->seeded);
    EXPECT_EQ(gs->setting.rule.time, 150);
    EXPECT_EQ(gs->setting.rule.battle_start_time, 40000u);
    EXPECT_EQ(gs->master_flags, 0x0ABu);
    // Then the players this cabinet runs; the other cabinet's player, whose cabinet no running
    // report named, is not among them.
    struct Slot {
        int slot;
        bool present, bot;
        int team;
    };
    for (const Slot& s : {Slot{kPilot, true, false, 1}, Slot{kBot, true, true, 0}, Slot{kRemote, false, false, 0}}) {
        SCOPED_TRACE(s.slot);
        const gsm::BattleUser& m = gs->users.members[s.slot];
        EXPECT_EQ(m.present, s.present);
        if (!s.present) continue;
        EXPECT_EQ(m.is_bot, s.bot);
        EXPECT_EQ(m.team, s.team);
        EXPECT_TRUE(m.ready);
        EXPECT_EQ(m.entry.src_spid, net_get_sender()->own_spid());  // the local server's member
    }
    EXPECT_EQ(gs->users.joined_count, 1);
    EXPECT_TRUE(players.records()[kRemote].flags & pflag::LEAVE_PENDING);
    // Then one server step: with setting and players in, the server has left its start-up
    // for the battle itself (no map vote, team selection or entry wait again) before the
    // objects are handed over (only a running battle takes them).
    EXPECT_EQ(gs->mode_index, 4);
}

// The new server fills the battle as the room's server did: the places of the other cabinets'
// pilot and bot, which went with their server, get bots that this cabinet, the one member
// left, is asked to run, once the battle has the stage this cabinet hands over.
TEST_F(TakeOver, TheNewServersBattleAsksThisCabinetForBotsInThePlacesOfTheCabinetsThatWent) {
    constexpr int kRemote = 0, kRemoteBot = 1, kPilot = 2, kBot = 5;
    GameRuleRecord& rule = battle_setup().rule;
    rule.time = 150;
    rule.battle_start_time = 0;
    rule.max_player = 8;
    rule.max_client = 8;
    rule.max_bot = 8;
    rule.battle_id = 3;
    ASSERT_TRUE(players.enter_local(kPilot, false, 1, "PILOT"));
    ASSERT_TRUE(players.enter_local(kBot, true, 0, "BOT"));
    for (int r : {kRemote, kRemoteBot}) {
        PlayerWork& w = players.records()[r];
        w.flags = pflag::REMOTE | pflag::ENTERED | (r == kRemoteBot ? pflag::BOT : 0u);
        w.state = 5;
    }
    players.update_frame();
    net_set_player_id(kPilot);
    net_set_fallback_allowed(true);
    frame();
    link->gs = false;
    link->lost = true;
    frame();
    ASSERT_TRUE(game_server_working());
    gsm::GsGame* gs = gsm::gs_server();
    gsm::GsmBattle* battle = gsm::gs_battle_mode();
    ASSERT_TRUE(gs && battle);
    // The stage's share of the seeding as the stage-information task hands it (this test runs
    // none): the hosting cabinet's own form, which carries no station.
    NetForm_StageInfo info;
    NetForm_Situation situation;
    situation.vital[0] = situation.vital[1] = 10000;  // both teams' gauges full
    host_stage_situation(info, situation);
    EXPECT_TRUE(battle->stage_info_taken);
    for (int f = 0; f < 60 * 5; ++f) {
        g_us += 16667;
        run_tasks();  // the session and the game server
    }
    EXPECT_EQ(battle->battle_phase, 2);
    const gsm::BattleUser& first = gs->users.members[kRemote];
    EXPECT_TRUE(first.present && first.is_bot);
    EXPECT_EQ(first.state, 1);  // asked for, not yet confirmed
    EXPECT_EQ(first.entry.src_spid, net_get_sender()->own_spid());
    EXPECT_EQ(gs->users.members[kPilot].bots_hosted, 1);
    EXPECT_FALSE(gs->users.members[kRemoteBot].present);  // one request at a time
}

// Another cabinet's pilot keeps its place in the new server under its own cabinet (the one its
// last running report named), out of step until that cabinet reports: it is neither master nor
// bot host. A cabinet that comes to the new server plays on there; one that never comes is
// timed out like any silent member, its record here leaves and a bot is asked for the place.
// The other cabinet's bot, whose reports name no host, leaves at once.
TEST_F(TakeOver, AnotherCabinetsPilotKeepsItsPlaceWhileItsCabinetComesElseABotTakesIt) {
    constexpr int kRemote = 0, kPilot = 2, kRemoteBot = 6;
    constexpr uint32_t kOther = 0x20000009;
    struct Case {
        const char* name;
        bool comes;  // the other cabinet's pings reach the new server
    };
    int pilot = kPilot;
    for (const Case& c : {Case{"the other cabinet comes", true}, Case{"the other cabinet never comes", false}}) {
        SCOPED_TRACE(c.name);
        close_session();
        open_session(0);
        g_players = &players;  // the server's forms reach the records
        gamenet_imports().hand_player_form = [](NetSource source, AbstractNetForm& f) {
            g_players->net_apply_player_form_from(source, &f);
        };
        GameRuleRecord& rule = battle_setup().rule;
        rule.time = 150;
        rule.battle_start_time = 0;
        rule.max_player = 8;
        rule.max_client = 8;
        rule.max_bot = 8;
        rule.battle_id = 3;
        ++pilot;
        ASSERT_TRUE(players.enter_local(pilot, false, 1, "PILOT"));
        for (int r : {kRemote, kRemoteBot}) {
            PlayerWork& w = players.records()[r];
            w.flags = pflag::REMOTE | pflag::ENTERED | pflag::SNAPSHOT | (r == kRemoteBot ? pflag::BOT : 0u);
            w.state = 5;
            w.team = 0;
            w.net_snapshot.src_spid = kOther;
        }
        players.update_frame();
        net_set_player_id(pilot);
        net_set_fallback_allowed(true);
        frame();
        link->gs = false;
        link->lost = true;
        frame();
        ASSERT_TRUE(game_server_working());
        gsm::GsGame* gs = gsm::gs_server();
        ASSERT_NE(gs, nullptr);
        const gsm::BattleUser& other = gs->users.members[kRemote];
        ASSERT_TRUE(other.present);
        EXPECT_FALSE(other.is_bot);
        EXPECT_EQ(other.team, 0);
        EXPECT_EQ(other.entry.src_spid, kOther);
        EXPECT_FALSE(other.ready);
        EXPECT_EQ(gs->users.joined_count, 2);
        EXPECT_FALSE(players.records()[kRemote].flags & pflag::LEAVE_PENDING);
        EXPECT_FALSE(gs->users.members[kRemoteBot].present);

        NetForm_StageInfo info;
        NetForm_Situation situation;
        situation.vital[0] = situation.vital[1] = 10000;
        host_stage_situation(info, situation);
        for (int f = 0; f < 60 * 20; ++f) {
            g_us += 16667;
            if (c.comes && f % 60 == 0) {
                NetForm_Ping2 ping;
                ping.pid = kRemote;
                ping.src_spid = kOther;
                gs->on_Ping2(NetSource{}, ping);
            }
            run_tasks();
        }
        ASSERT_GE(gs->master, 0);
        EXPECT_EQ(gs->users.members[gs->master].entry.src_spid, net_get_sender()->own_spid())
            << "the master is a pilot of this cabinet, the one in step";
        const gsm::BattleUser& place = gs->users.members[kRemote];
        ASSERT_TRUE(place.present);
        if (c.comes) {
            EXPECT_FALSE(place.is_bot);
            EXPECT_EQ(place.entry.src_spid, kOther);
            EXPECT_EQ(gs->users.joined_count, 2);
            EXPECT_FALSE(players.records()[kRemote].flags & pflag::LEAVE_PENDING);
        } else {
            EXPECT_TRUE(place.is_bot) << "a bot asked for the place";
            EXPECT_EQ(place.entry.src_spid, net_get_sender()->own_spid());
            EXPECT_EQ(gs->users.joined_count, 1);
            EXPECT_TRUE(players.records()[kRemote].flags & pflag::LEAVE_PENDING) << "the record left";
        }
    }
}

// Who takes over and when: a cabinet whose room's server ran outside (normal mode) and an
// in-shop room's guest (emulation mode, the creator hosted), once its link reports the server
// lost or its pings go unanswered for 15 s; a creator keeps its own.
TEST_F(TakeOver, AGuestTakesOverOnALostServerOrSilentPingsTheCreatorKeepsItsOwn) {
    struct Case {
        const char* name;
        int mode;
        bool creator_hosts;  // this cabinet runs the room's server already
        bool link_reports_lost;  // else the server just stops answering pings
        bool takes_over;
    };
    const Case cases[] = {
        {"normal mode, the link lost", 0, false, true, true},
        {"normal mode, the pings unanswered", 0, false, false, true},
        {"emulation mode guest, the link lost", 1, false, true, true},
        {"emulation mode guest, the pings unanswered", 1, false, false, true},
        {"emulation mode creator, the link lost", 1, true, true, false},
    };
    int pilot = 2;  // each case its own pilot: the player records outlive the session
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++pilot;
        close_session();
        open_session(c.mode);
        battle_setup().rule.time = 120;
        ASSERT_TRUE(players.enter_local(pilot, false, 0, "PILOT"));
        players.update_frame();
        gsm::GsGame* own = nullptr;
        if (c.creator_hosts) {
            start_game_server_task(0, 0, false);
            own = gsm::gs_server();
            ASSERT_NE(own, nullptr);
        }
        net_set_player_id(pilot);
        net_set_fallback_allowed(true);
        link->creator = c.creator_hosts;
        frame();
        ASSERT_EQ(net_get_sender(), link);
        if (c.link_reports_lost) {
            link->gs = false;
            link->lost = true;
            frame();
        } else {
            // No echo ever comes back: one ping a second, the watchdog's 15 s, then the close.
            for (int s = 0; s < 16 && net_get_sender() == link; ++s) frame(1000000);
        }
        EXPECT_EQ(net_get_sender() != link, c.takes_over) << "a local sender in front";
        EXPECT_EQ(net_is_fallback_active() || net_get_sender() != link, c.takes_over);
        ASSERT_TRUE(game_server_working() || !c.takes_over);
        if (c.takes_over) {
            ASSERT_NE(gsm::gs_server(), nullptr);
            EXPECT_TRUE(gsm::gs_server()->seeded) << "the new server seeded with this cabinet's battle";
            EXPECT_EQ(gsm::gs_server()->setting.rule.time, 120);
            EXPECT_TRUE(gsm::gs_server()->users.members[pilot].present);
        } else {
            EXPECT_EQ(gsm::gs_server(), own) << "no new server; a creator's own runs on";
            if (own) {
                EXPECT_FALSE(own->seeded);
            }
        }
    }
}

// A co-operative battle: the zako this cabinet runs go on under the new server with their
// hit points, and a zako another cabinet ran is not claimed by this one.
TEST_F(TakeOver, ACoopBattlesZakoGoOnUnderTheNewServerWithTheirHitPoints) {
    constexpr int kPilot = 1;
    GameRuleRecord& rule = battle_setup().rule;
    rule.time = 200;
    rule.battle_start_time = 5000;
    rule.battle_kind = 3;
    game_flow().play_type = 7;
    ene_param_init();
    EneGroup zako;
    zako.event_type = 2;
    zako.weight = 1;
    zako.size = 3;
    for (int i = 0; i < 3; ++i) zako.members.push_back({5, 1, 0, 0});
    EneGroupTable table;
    table.groups = {zako};
    ene_manager_begin(nullptr);
    ene_set_current_group_table(&table);
    zako_list_create();
    auto zako_id = [](int member) {
        return EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | uint32_t(member) << 3 | 1u);
    };
    ASSERT_TRUE(players.enter_local(kPilot, false, 0, "PILOT"));
    players.update_frame();
    net_set_player_id(kPilot);
    struct Unit {
        int member;
        bool here;
    };
    const Unit units[] = {{0, true}, {1, true}, {2, false}};
    for (const Unit& u : units) {
        EneRecord* r = ene_record_create(zako_id(u.member));
        ASSERT_NE(r, nullptr);
        r->category = 1;
        r->team = 1;
        r->flags = u.here ? ENE_RF_LOCAL : 0;
        r->spawned = u.here;
        ASSERT_TRUE(zako_spawn(zako_list(), r->id, 1, u.here));
    }
    ZakoUnit* hurt = ene_find_zako(zako_list(), zako_id(1));
    ASSERT_NE(hurt, nullptr);
    hurt->hp = hurt->hp_max * 0.5f;

    net_set_fallback_allowed(true);
    frame();
    link->gs = false;
    link->lost = true;
    frame();
    ASSERT_TRUE(game_server_working());
    gsm::GsmBattle* b = gsm::gs_battle_mode();
    ASSERT_NE(b, nullptr) << "the new server runs the battle";
    ASSERT_TRUE(b->enemy_state.active);
    for (const Unit& u : units) {
        SCOPED_TRACE(u.member);
        const ZakoUnit* z = ene_find_zako(zako_list(), zako_id(u.member));
        ASSERT_NE(z, nullptr);
        const gsm::EnemyRequest* req = nullptr;
        for (const gsm::EnemyRequest& q : b->enemy_state.requests)
            if (q.eneid == zako_id(u.member)) req = &q;
        if (!u.here) {
            EXPECT_EQ(req, nullptr) << "another cabinet's zako";
            continue;
        }
        ASSERT_NE(req, nullptr) << "this cabinet's zako lost in the take-over";
        EXPECT_EQ(req->host, kPilot);
        EXPECT_EQ(req->alive, 1);
        EXPECT_FLOAT_EQ(req->vital, z->hp);
    }
    zako_list_destroy();
    ene_manager_end();
    ene_set_current_group_table(nullptr);
    game_flow().play_type = 0;
    rule.battle_kind = 0;
}

// A co-operative battle's enemy robots ride in bot slots: this cabinet's own robot, once
// spawned here, puts its slot under this cabinet's enemy control (the slot stands for the
// enemy), and the new server takes that slot as the enemy side's bot with the robot's id;
// another cabinet's robot copy stands for its enemy in its slot too but is not claimed.
TEST_F(TakeOver, ACoopBattlesEnemyRobotGoesOnUnderTheNewServerInItsBotSlot) {
    constexpr int kPilot = 1, kBot = 6, kCopy = 7, kEnemyTeam = 1;
    GameRuleRecord& rule = battle_setup().rule;
    rule.time = 200;
    rule.battle_start_time = 5000;
    rule.battle_kind = 3;
    game_flow().play_type = 7;
    ene_param_init();
    EneGroup robots;
    robots.event_type = 2;
    robots.weight = 1;
    robots.size = 2;
    for (int i = 0; i < 2; ++i) robots.members.push_back({5, 0, 0, 0});
    EneGroupTable table;
    table.groups = {robots};
    ene_manager_begin(nullptr);
    ene_set_current_group_table(&table);
    auto robot_id = [](int member) { return EnemyId(0xB0000000u | 1u << 23 | 1u << 15 | uint32_t(member) << 3); };
    ASSERT_TRUE(players.enter_local(kPilot, false, 0, "PILOT"));
    ASSERT_TRUE(players.enter_local(kBot, true, 0, "BOT"));
    PlayerWork& copy = players.records()[kCopy];
    copy.flags = pflag::REMOTE | pflag::ENTERED;
    copy.state = 5;
    players.update_frame();
    net_set_player_id(kPilot);
    ene_on_notify_local(robot_id(0), kBot, kEnemyTeam, 2);
    ene_on_notify_copy(robot_id(1), kCopy, kEnemyTeam, 2, 4);
    ene_records_step(1.0f);
    EXPECT_EQ(players.records()[kBot].enemy_id, int32_t(robot_id(0)));
    EXPECT_EQ(players.records()[kBot].team, kEnemyTeam);
    EXPECT_EQ(players.records()[kCopy].enemy_id, int32_t(robot_id(1)));

    net_set_fallback_allowed(true);
    frame();
    link->gs = false;
    link->lost = true;
    frame();
    gsm::GsGame* gs = gsm::gs_server();
    ASSERT_NE(gs, nullptr);
    gsm::GsmBattle* b = gsm::gs_battle_mode();
    ASSERT_NE(b, nullptr) << "the new server runs the battle";
    ASSERT_TRUE(b->enemy_state.active);
    const gsm::BattleUser& bot = gs->users.members[kBot];
    EXPECT_TRUE(bot.present);
    EXPECT_TRUE(bot.is_bot);
    EXPECT_EQ(bot.state, 2);
    EXPECT_EQ(bot.team, gs->kind3_team);
    EXPECT_EQ(b->players[kBot].bot_enemy_id, int32_t(robot_id(0)));
    const gsm::EnemyRequest* own = nullptr;
    for (const gsm::EnemyRequest& q : b->enemy_state.requests) {
        EXPECT_NE(q.eneid, int32_t(robot_id(1))) << "another cabinet's robot claimed";
        if (q.eneid == int32_t(robot_id(0))) own = &q;
    }
    ASSERT_NE(own, nullptr) << "this cabinet's robot lost in the take-over";
    EXPECT_EQ(own->host, kPilot);
    EXPECT_EQ(own->bot, kBot);
    ene_manager_end();
    ene_set_current_group_table(nullptr);
    game_flow().play_type = 0;
    rule.battle_kind = 0;
}

// The battle situation this cabinet last received goes to the new server in the kinds that
// keep one (5 and 6); before any situation came, nothing is handed on.
TEST_F(TakeOver, TheLastBattleSituationGoesToTheNewServer) {
    struct Case {
        int kind;
        bool received;
        size_t values;
    };
    int pilot = 10;
    for (const Case& c : {Case{6, true, 1}, Case{5, true, 1}, Case{6, false, 0}, Case{0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << (c.received ? " received" : ""));
        close_session();
        open_session(0);
        GameRuleRecord& rule = battle_setup().rule;
        rule.time = 100;
        rule.battle_kind = c.kind;
        uint8_t* situation = battle_setup().situation;
        situation[0] = c.received ? 1 : 0;
        situation[1] = 7;
        ASSERT_TRUE(players.enter_local(++pilot, false, 0, "PILOT"));
        players.update_frame();
        net_set_player_id(pilot);
        net_set_fallback_allowed(true);
        frame();
        link->gs = false;
        link->lost = true;
        frame();
        ASSERT_NE(gsm::gs_server(), nullptr);
        const std::vector<uint16_t>& got = gsm::gs_server()->seeded_situation;
        ASSERT_EQ(got.size(), c.values);
        if (c.values) {
            EXPECT_EQ(got[0], 0x0701u);
        }
    }
    battle_setup().rule.battle_kind = 0;
    battle_setup().situation[0] = 0;
}

}  // namespace
