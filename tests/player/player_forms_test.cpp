// The player records driven by received forms, as another cabinet sends them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "arms/arms.h"
#include "arms/armstable.h"
#include "arms/bullet.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/pdata.h"
#include "netform/convert.h"
#include "netform/forms.h"
#include "player/player_system.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_tables.h"

namespace {

constexpr uint32_t kPeerA = 0x0A00007F;  // the station that announced player 3
constexpr uint32_t kPeerB = 0x0B00007F;  // some other station
constexpr int kRemote = 3;
constexpr int kOwn = 1;

struct Cabinet {
    std::unique_ptr<PlayerSystem> p = std::make_unique<PlayerSystem>();

    bool receive(AbstractNetForm& f, uint32_t peer = kPeerA) {
        // Through the wire, as the transport would hand it over.
        auto bytes = net_form_to_bytes(f);
        auto back = net_form_read(bytes.data(), bytes.size());
        EXPECT_TRUE(back);
        if (!back) return false;
        p->net_apply_player_form_from(NetSource{0, peer}, back.get());
        return true;
    }
    PlayerWork& rec(int i) { return p->records()[size_t(i)]; }
};

NetForm_EntryPlayer5 entry_form(int pid, int team, int count, const char* name) {
    NetForm_EntryPlayer5 f;
    f.pid = int8_t(pid);
    f.team = int8_t(team);
    f.count = uint8_t(count);
    std::strncpy(f.name, name, sizeof f.name - 1);
    return f;
}

NetForm_Player player_form(int pid, float x, int stat, float vital) {
    NetForm_Player f;
    netform_player_reset(f);
    f.pid = int8_t(pid);
    f.pos[0] = x;
    f.stat = int8_t(stat);
    f.vital = vital;
    f.lockon = -1;
    f.aiming = -1;
    f.aiming_target = 0xFFFFFFFFu;
    return f;
}

// A cabinet whose pilot is record kOwn (team 0) and that has seen player 3 enter.
Cabinet cabinet_with_remote() {
    Cabinet c;
    c.p->enter_local(kOwn, false, 0, "own");
    auto e = entry_form(kRemote, 1, 7, "REMOTE");
    c.receive(e);
    c.p->update_frame();
    return c;
}

// The replica robot the entry made is put aside, so the record takes each report itself
// rather than a replica's path to it; given back before the record frees it.
struct ReplicaAside {
    PlayerWork& w;
    RobCtrl* ctrl;
    RobModel* model;
    explicit ReplicaAside(PlayerWork& r) : w(r), ctrl(r.robctrl), model(r.robot_model) {
        r.robctrl = nullptr;
        r.robot_model = nullptr;
    }
    ~ReplicaAside() { give_back(); }
    void give_back() {
        if (ctrl || model) w.robctrl = ctrl, w.robot_model = model;
        ctrl = nullptr;
        model = nullptr;
    }
};

TEST(PlayerForms, EntryDownRevivalAndLeave) {
    Cabinet c = cabinet_with_remote();
    PlayerWork& w = c.rec(kRemote);
    ReplicaAside aside(w);
    EXPECT_TRUE(c.p->player_has_entered(kRemote));
    EXPECT_STREQ(w.name, "REMOTE");
    EXPECT_EQ(c.p->get_player_team(kRemote), 1);
    EXPECT_TRUE(c.p->is_other_team(kOwn, kRemote));
    EXPECT_FALSE(c.p->is_player_controlled_here(kRemote));

    // Running: the snapshot moves the record.
    auto run = player_form(kRemote, 12.5f, 5, 800.0f);
    c.receive(run);
    c.p->update_frame();
    EXPECT_EQ(w.pos.x, 12.5f);
    EXPECT_EQ(w.life, 800.0f);
    EXPECT_TRUE(c.p->is_player_in_battle(kRemote));
    EXPECT_FALSE(c.p->is_player_down(kRemote));

    // Down: the owner reports state 6 with no life left.
    auto down = player_form(kRemote, 13.0f, 6, 0.0f);
    down.damaged_parts = 5;
    c.receive(down);
    c.p->update_frame();
    EXPECT_TRUE(c.p->is_player_down(kRemote));
    EXPECT_EQ(w.down_parts, 5);
    EXPECT_EQ(c.p->get_player_life_ratio(kRemote), 0.0f);

    // Revival: active again.
    auto up = player_form(kRemote, 14.0f, 5, 500.0f);
    c.receive(up);
    c.p->update_frame();
    EXPECT_FALSE(c.p->is_player_down(kRemote));
    EXPECT_EQ(w.pos.x, 14.0f);
    aside.give_back();

    // Leave: pending, then the record is empty.
    NetForm_LeavePlayer leave;
    leave.pid = int8_t(kRemote);
    leave.count = 9;
    c.receive(leave);
    EXPECT_TRUE(w.flags & pflag::LEAVE_PENDING);
    c.p->update_frame();
    c.p->update_frame();
    EXPECT_EQ(w.state, 0);
    EXPECT_FALSE(c.p->player_has_entered(kRemote));
}

// The game server's leave carries the count the place entered by; the bot it puts in a lost
// pilot's place often comes in the same frame. The pilot leaves (the entry it came by is no
// pending entry to cancel), and the bot's entry, kept across the emptied record, brings the
// bot in on its own team and count.
TEST(PlayerForms, ThePilotsClassIsThePlayerDatasInItsRecordAndItsEntryForm) {
    // A class-5 card: the cockpit's plate reads the record's class, other cabinets the form's.
    PlayerStats st;
    st.b[pdstats::RANK] = 5;
    pdata_set_stats(st);
    Cabinet c;
    c.p->enter_local(kOwn, false, 0, "own");
    c.p->enter_local(kOwn + 1, true, 0, "BOT02");
    EXPECT_EQ(c.rec(kOwn).rank, 5);
    EXPECT_EQ(c.rec(kOwn + 1).rank, 0) << "a bot is not the card's pilot";
    NetForm_GameIn5 f;
    ASSERT_TRUE(c.p->build_game_in(-1, f));
    EXPECT_EQ(f.rank, 5);
    pdata_set_stats(PlayerStats{});
}

TEST(PlayerForms, ALeaveOfThePlacesOwnCountEndsItAndTheBotComingWithItEntersNext) {
    for (const bool bot_comes : {false, true}) {
        Cabinet c = cabinet_with_remote();  // in by entry 7, team 1
        NetForm_LeavePlayer leave;
        leave.pid = int8_t(kRemote);
        leave.count = 7;
        c.receive(leave);
        EXPECT_TRUE(c.rec(kRemote).flags & pflag::LEAVE_PENDING) << bot_comes;
        auto bot = entry_form(kRemote, 0, 8, "BOT04");
        if (bot_comes) c.receive(bot);
        for (int i = 0; i < 3; ++i) c.p->update_frame();
        EXPECT_EQ(c.p->player_has_entered(kRemote), bot_comes);
        if (!bot_comes) continue;
        EXPECT_STREQ(c.rec(kRemote).name, "BOT04");
        EXPECT_EQ(c.p->get_player_team(kRemote), 0);
        EXPECT_EQ(c.rec(kRemote).entry_count_seen, 8);
    }
}

// The results wait for each remote place's finished report: a running report without the
// flag leaves the place missing, one with it (or the place's leave) settles it.
TEST(PlayerForms, ARemotePlaceIsMissingUntilItsFinishedReportComes) {
    Cabinet c = cabinet_with_remote();
    ReplicaAside aside(c.rec(kRemote));
    EXPECT_EQ(c.p->remote_reports_missing(), 1);
    auto run = player_form(kRemote, 1.0f, 5, 800.0f);
    c.receive(run);
    EXPECT_EQ(c.p->remote_reports_missing(), 1);
    run.flag |= kNetPlayerFinished;
    c.receive(run);
    EXPECT_EQ(c.p->remote_reports_missing(), 0);
    aside.give_back();

    Cabinet gone = cabinet_with_remote();
    NetForm_LeavePlayer leave;
    leave.pid = int8_t(kRemote);
    leave.count = 7;
    gone.receive(leave);
    EXPECT_EQ(gone.p->remote_reports_missing(), 0);
}

TEST(PlayerForms, LeaveWithThePendingEntryCountCancelsTheEntry) {
    Cabinet c;
    auto e = entry_form(kRemote, 1, 7, "REMOTE");
    c.receive(e);
    NetForm_LeavePlayer leave;
    leave.pid = int8_t(kRemote);
    leave.count = 7;
    c.receive(leave);
    EXPECT_EQ(c.rec(kRemote).entry.valid, 0);
    EXPECT_FALSE(c.rec(kRemote).flags & pflag::LEAVE_PENDING);
    c.p->update_frame();
    EXPECT_FALSE(c.p->player_has_entered(kRemote));
}

TEST(PlayerForms, SnapshotsAreIgnoredBeforeEntryAndWhileLeaving) {
    Cabinet c;
    auto run = player_form(kRemote, 3.0f, 5, 100.0f);
    c.receive(run);
    EXPECT_FALSE(c.rec(kRemote).flags & pflag::SNAPSHOT);

    Cabinet d = cabinet_with_remote();
    d.rec(kRemote).flags |= pflag::LEAVE_PENDING;
    d.receive(run);
    EXPECT_FALSE(d.rec(kRemote).flags & pflag::SNAPSHOT);
}

// Which station may speak for player 3, and which hits count.
TEST(PlayerForms, FormsAreTakenOnlyFromTheOwningStation) {
    const struct {
        const char* what;
        uint32_t peer;
        int code;
        bool applied;
    } rows[] = {
        {"owner", kPeerA, 0, true},
        {"other station", kPeerB, 0, false},
        {"game server relay", kPeerB, -3, true},
        {"room relay", kPeerB, -2, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Cabinet c = cabinet_with_remote();
        auto run = player_form(kRemote, 42.0f, 5, 300.0f);
        auto bytes = net_form_to_bytes(run);
        auto back = net_form_read(bytes.data(), bytes.size());
        c.p->net_apply_player_form_from(NetSource{r.code, r.peer}, back.get());
        EXPECT_EQ((c.rec(kRemote).flags & pflag::SNAPSHOT) != 0, r.applied);
    }
}

TEST(PlayerForms, NoStationSpeaksForAPlayerSimulatedHere) {
    Cabinet c = cabinet_with_remote();
    auto fake = player_form(kOwn, 99.0f, 6, 0.0f);
    c.receive(fake, kPeerB);
    auto e = entry_form(kOwn, 1, 3, "IMPOSTOR");
    c.receive(e, kPeerB);
    EXPECT_STREQ(c.rec(kOwn).name, "own");
    EXPECT_EQ(c.rec(kOwn).entry.valid, 0);
    EXPECT_EQ(c.rec(kOwn).life, 1000.0f);
}

TEST(PlayerForms, HitsApplyOnlyWhereTheTargetIsSimulated) {
    const struct {
        const char* what;
        int shooter, target;
        bool target_here;
        bool damaged;
    } rows[] = {
        {"remote shooter hits our pilot", kRemote, kOwn, true, true},
        {"hit on a player another cabinet simulates", kOwn, kRemote, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Cabinet c = cabinet_with_remote();
        auto run = player_form(kRemote, 0.0f, 5, 1000.0f);
        c.receive(run);
        c.p->update_frame();
        NetForm_ShotHit2 hit;
        hit.pid = int8_t(r.shooter);
        hit.target = uint32_t(r.target);  // handle kind 0: a player
        hit.shooter = uint32_t(r.shooter);
        hit.damage = 100.0f;
        hit.arms = 5;
        const float before = c.rec(r.target).life;
        c.receive(hit, r.shooter == kRemote ? kPeerA : 0);
        EXPECT_EQ(c.p->is_player_controlled_here(r.target), r.target_here);
        EXPECT_EQ(c.rec(r.target).life < before, r.damaged);
    }
}

TEST(PlayerForms, ALethalHitDownsThePilotAndAnnouncesIt) {
    Cabinet c = cabinet_with_remote();
    NetForm_ShotHit2 hit;
    hit.pid = int8_t(kRemote);
    hit.target = uint32_t(kOwn);
    hit.shooter = uint32_t(kRemote);
    hit.damage = 5000.0f;
    c.receive(hit);
    EXPECT_TRUE(c.p->is_player_down(kOwn));
    EXPECT_EQ(c.rec(kOwn).last_damage.words[0], kRemote);
    // Repairs worth 3 seconds revive it.
    for (int i = 0; i < 180; ++i) c.p->player_apply_repair(0, kOwn, 1.0f, true);
    EXPECT_FALSE(c.p->is_player_down(kOwn));
    EXPECT_GT(c.rec(kOwn).life, 0.0f);
}

// Indices that forms carry are checked before use: nothing outside the records moves.
TEST(PlayerForms, OutOfRangeIndicesInFormsChangeNothing) {
    Cabinet c = cabinet_with_remote();
    auto run = player_form(kRemote, 1.0f, 5, 100.0f);
    run.lockon = 100;
    run.aiming = -100;
    run.aiming_target = 0x0FFFFFFFu;
    run.multilockon = 0xFFFFFFFFu;  // bits above 23 name nobody
    c.receive(run);
    NetForm_DispatchBot bot;
    bot.pid = 0;
    bot.bot_pid = 1000;
    c.receive(bot);
    NetForm_ShotHit2 hit;
    hit.pid = int8_t(kRemote);
    hit.target = 0x00000FFFu;
    hit.damage = 10.0f;
    c.receive(hit);
    NetForm_DownPlayer2 down;
    down.pid = int8_t(kRemote);
    down.suspect = 120;
    c.receive(down);
    NetForm_LeavePlayer leave;
    leave.pid = -40;  // an enemy-run id whose record would be past the 24
    c.receive(leave);
    EXPECT_EQ(c.rec(kOwn).life, 1000.0f);
    EXPECT_EQ(c.rec(kRemote).lockon_by_mask, 0u);
    for (int i = 0; i < kPlayerCount; ++i) {
        if (i == kRemote) continue;
        EXPECT_EQ(c.rec(i).multilock_by_mask, 1u << kRemote) << i;
    }
}

TEST(PlayerForms, LocksFollowTheSendersReport) {
    Cabinet c = cabinet_with_remote();
    auto run = player_form(kRemote, 0.0f, 5, 100.0f);
    run.lockon = int8_t(kOwn);
    c.receive(run);
    EXPECT_EQ(c.rec(kOwn).lockon_by_mask, 1u << kRemote);
    EXPECT_GT(c.rec(kOwn).detect_timer[0], 0);
    run.lockon = -1;
    c.receive(run);
    EXPECT_EQ(c.rec(kOwn).lockon_by_mask, 0u);
}

// With bit 22 of its report, a sender whose slot-3 weapon is of group 66 marks no lock-on;
// the detection runs either way.
TEST(PlayerForms, ASpecialSlotGroup66LockMarksNoLockOn) {
    const struct {
        bool bit22;
        int slot3_group;
        bool locked;
    } rows[] = {{false, 66, true}, {true, 66, false}, {true, 41, true}, {true, -1, true}};
    Cabinet c = cabinet_with_remote();
    ArmsRecord in_use{}, special{};
    in_use.group = 66;  // the weapon in use never decides
    ArmsUnit unit{};
    unit.slot_count = 4;
    unit.current = &unit.slots[0];
    unit.slots[0].record = &in_use;
    unit.slots[3].record = &special;
    ArmsUnit* const kept = c.rec(kRemote).arms_unit;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bit22 << " " << r.slot3_group);
        special.group = r.slot3_group;
        c.rec(kRemote).arms_unit = r.slot3_group < 0 ? nullptr : &unit;
        c.rec(kOwn).detect_timer[0] = 0;
        auto run = player_form(kRemote, 0.0f, 5, 100.0f);
        run.lockon = int8_t(kOwn);
        if (r.bit22) run.flag |= 0x400000u;
        c.receive(run);
        EXPECT_EQ(c.rec(kOwn).lockon_by_mask, r.locked ? 1u << kRemote : 0u);
        EXPECT_GT(c.rec(kOwn).detect_timer[0], 0);
        run.lockon = -1;
        c.receive(run);
    }
    c.rec(kRemote).arms_unit = kept;
}

TEST(PlayerForms, SnapshotFieldDecoding) {
    const struct {
        int soldier_byte;
        int soldier, soldier_last;
        int ratio;
        float gauge;
    } rows[] = {{0x0F, -1, -1, 0, 0.0f}, {0x03, 3, 3, 255, 50.0f}, {0x1F, -1, -1, 51, 10.0f}};
    for (const auto& r : rows) {
        Cabinet c = cabinet_with_remote();
        c.rec(kRemote).field_gauge_max = 50.0f;
        auto run = player_form(kRemote, 0.0f, 5, 100.0f);
        run.soldier = int8_t(r.soldier_byte);
        run.field_ratio = uint8_t(r.ratio);
        c.receive(run);
        EXPECT_EQ(c.rec(kRemote).soldier, r.soldier) << r.soldier_byte;
        EXPECT_EQ(c.rec(kRemote).soldier_last, r.soldier_last) << r.soldier_byte;
        EXPECT_FLOAT_EQ(c.rec(kRemote).field_gauge, r.gauge) << r.ratio;
    }
}

TEST(PlayerForms, KillsByOurPilotDropPickupsAndMarkTheVictim) {
    Cabinet c = cabinet_with_remote();
    c.rec(kOwn).kill_drop[0] = 1.0f;
    c.rec(kOwn).kill_drop[1] = 1.0f;
    NetForm_DownPlayer2 down;
    down.pid = int8_t(kRemote);
    down.suspect = int8_t(kOwn);
    c.receive(down);
    EXPECT_EQ(c.p->pickups().size(), 2u);
    EXPECT_EQ(c.rec(kOwn).kill_reaction[1], kRemote);
    EXPECT_TRUE(c.rec(kRemote).alert_flags & 0x1000);

    Cabinet d = cabinet_with_remote();
    down.condition = 0x40;  // no killer
    d.rec(kOwn).kill_drop[0] = 1.0f;
    d.receive(down);
    EXPECT_TRUE(d.p->pickups().empty());

    // Our pilot downed by its own shot or blast: no kill, whatever the battle kind.
    for (int kind : {0, int(kBattleKindSolo)}) {
        Cabinet e = cabinet_with_remote();
        e.p->set_battle_kind(kind);
        e.rec(kOwn).kill_drop[0] = e.rec(kOwn).kill_drop[1] = 1.0f;
        NetForm_DownPlayer2 self;
        self.pid = int8_t(kOwn);
        self.suspect = int8_t(kOwn);
        e.receive(self, 0);  // the game server relays our own down back
        EXPECT_TRUE(e.p->pickups().empty()) << kind;
        EXPECT_EQ(e.rec(kOwn).kill_reaction[0], 0) << kind;
        e.p->set_battle_kind(-1);
    }
}

}  // namespace

namespace {

// The arms task and its bullets: a replayed shot becomes a bullet here.
struct Bullets {
    std::unique_ptr<BulletPool> pool = std::make_unique<BulletPool>();
    Bullets() {
        task_system_init();
        bullet_pool_reset(*pool);
        bullet_pool_attach(pool.get());
        EXPECT_NE(arms_task_open(), nullptr);
    }
    ~Bullets() {
        close_all_tasks();
        bullet_pool_reset(*pool);
        bullet_pool_attach(nullptr);
    }
    std::vector<const BulletWork*> live() const {
        std::vector<const BulletWork*> v;
        for (const BulletWork& b : pool->rec)
            if (b.state & bstate::LIVE) v.push_back(&b);
        return v;
    }
    void clear() { bullet_pool_reset(*pool); }
};

TEST(PlayerShots, WhoReplaysAShot) {
    const struct {
        const char* what;
        int pid;
        int arms;
        int shooter_state;
        bool entered;
        bool replayed;
    } rows[] = {
        {"remote shooter", kRemote, 5, 5, true, true},
        {"our own shot", kOwn, 5, 5, true, false},
        {"our own shot of an arms replayed everywhere", kOwn, 111, 5, true, true},
        {"destroyed remote shooter", kRemote, 5, 3, true, false},
        {"shooter not entered", kRemote, 5, 5, false, false},
    };
    Bullets bullets;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Cabinet c = cabinet_with_remote();
        c.rec(kOwn).state = 5;
        c.rec(kRemote).state = r.shooter_state;
        if (!r.entered) c.rec(kRemote).flags &= ~pflag::ENTERED;
        bullets.clear();
        NetForm_Shot2 shot;
        shot.pid = int8_t(r.pid);
        shot.arms = uint16_t(r.arms);
        shot.shooter = uint32_t(r.pid);  // a player handle
        shot.p[1] = 2.5f;
        shot.v[2] = -100.0f;
        c.receive(shot, r.pid == kRemote ? kPeerA : 0);
        const std::vector<const BulletWork*> live = bullets.live();
        ASSERT_EQ(live.size(), r.replayed ? 1u : 0u);
        if (r.replayed) {
            EXPECT_EQ(live[0]->d.arms_id, r.arms);
            EXPECT_EQ(live[0]->d.position.y, 2.5f);
            EXPECT_EQ(live[0]->d.target, 0xFFFFFFFFu);  // no target
        }
    }
}

TEST(PlayerShots, OnlyTheFirstHitOfAShotReplaysIt) {
    Bullets bullets;
    Cabinet c = cabinet_with_remote();
    bullets.clear();
    for (int count : {0, 1, 2}) {
        NetForm_ShotHit2 hit;
        hit.pid = int8_t(kRemote);
        hit.count = int8_t(count);
        hit.target = uint32_t(kOwn);
        hit.shooter = uint32_t(kRemote);
        hit.damage = 1.0f;
        c.receive(hit);
    }
    const std::vector<const BulletWork*> live = bullets.live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->d.target, uint32_t(kOwn));
    EXPECT_EQ(c.rec(kOwn).life, 997.0f);  // every hit counts
}

TEST(PlayerShots, DownFormsFeedTheTeamTallies) {
    Cabinet c = cabinet_with_remote();
    auto run = player_form(kRemote, 0.0f, 5, 100.0f);
    c.receive(run);
    c.p->update_frame();
    // Player 3 (team 1) kills our pilot: aether for team 1 players simulated here (none).
    // The score task tallies the aether its team gains (in a team aether battle).
    ScoreRecord* own = score_record(kOwn);
    ASSERT_NE(own, nullptr);
    const ScoreEnv env = score_env();
    score_env().battle_kind = kBattleKindTeamAether;
    own->active = 1;  // our pilot, simulated by this test's records
    own->disabled = 0;
    own->team_gain_acc = 0.0f;
    NetForm_DownPlayer2 down;
    down.pid = int8_t(kOwn);
    down.suspect = int8_t(kRemote);
    down.devolved_aether = 7;
    c.receive(down, 0);
    EXPECT_EQ(own->team_gain_acc, 0.0f);
    // Our pilot kills the remote bot: aether for us (the bot's enemy kill goes to the score
    // task, tested there).
    c.rec(kRemote).bot_index = 2;
    down.pid = int8_t(kRemote);
    down.suspect = int8_t(kOwn);
    c.receive(down);
    EXPECT_TRUE(own->team_gain_acc > 0.0f || own->team_gain_steps > 0);
    score_env() = env;
}

// The killer's cabinet counts the destruction: the victim's aether and the gained bonus go
// to the killer's record, also for a robot that downed itself; a form without killer and a
// killer simulated elsewhere count nothing here.
TEST(PlayerShots, TheKillersCabinetCountsTheDestructionsAether) {
    const ScoreEnv env = score_env();
    const AetherParams params = aether_params();
    score_env().battle_kind = kBattleKindTeamAether;
    aether_params_mut().aether_max = 1000;
    struct Case {
        int victim, killer, condition, gained;
    } cases[] = {
        {kRemote, kOwn, 0, 10}, {kRemote, kOwn, 1, 10}, {kRemote, kOwn, 0x40, 0},
        {kOwn, kOwn, 0, 10},        {kOwn, kRemote, 0, 0},
    };
    for (const Case& k : cases) {
        Cabinet c = cabinet_with_remote();
        auto run = player_form(kRemote, 0.0f, 5, 100.0f);
        c.receive(run);
        c.p->update_frame();
        score_task_init();
        score_record_setup(kOwn);
        ScoreRecord* own = score_record(kOwn);
        ASSERT_NE(own, nullptr);
        own->active = 1;
        own->disabled = 0;
        own->aether = 50;
        own->aether_rate = 100;
        NetForm_DownPlayer2 down;
        down.pid = int8_t(k.victim);
        down.suspect = int8_t(k.killer);
        down.condition = int8_t(k.condition);
        down.devolved_aether = 7;
        down.gained_aether = 3;
        c.receive(down, k.victim == kOwn ? 0 : kPeerA);
        EXPECT_EQ(own->aether, 50 + k.gained) << k.victim << " by " << k.killer << " condition " << k.condition;
        score_task_exit();
    }
    aether_params_mut() = params;
    score_env() = env;
}

}  // namespace

namespace {

TEST(PlayerShots, HitsOfOneShooterAndWeaponCombine) {
    const struct {
        uint32_t gap;
        int flags2;  // the second hit's flags
        float combo;
    } rows[] = {{799, 4, 20.0f}, {800, 4, 10.0f}, {10, 5, 10.0f}, {10, 0, 0.0f}, {10, 255, 0.0f}};
    for (const auto& r : rows) {
        Cabinet c = cabinet_with_remote();
        for (int n = 0; n < 2; ++n) {
            NetForm_ShotHit2 hit;
            hit.pid = int8_t(kRemote);
            hit.count = 1;
            hit.arms = 7;
            hit.factor = int8_t(n == 0 ? 4 : r.flags2);
            hit.target = uint32_t(kOwn);
            hit.shooter = uint32_t(kRemote);
            hit.damage = 10.0f;
            hit.time_stamp = 1000u + (n == 0 ? 0u : r.gap);
            c.receive(hit);
        }
        const PlayerWork& me = c.rec(kOwn);
        EXPECT_EQ(me.combo_active ? me.combo_damage : 0.0f, r.combo) << r.gap << " " << r.flags2;
    }
}

}  // namespace
