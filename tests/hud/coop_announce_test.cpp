// Co-op operator announcements: the dispatcher's timers, orders, boss, guard records and
// requests by table; posts to every player only for the current player; the hold messages
// over twelve seconds of frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "enemy_phase.h"
#include "hud/announce.h"
#include "hud/battle_hud.h"
#include "core/frame_clock.h"
#include "hud/hud_request.h"
#include "hud/hud_battle_facts.h"
#include "hud/info_panel.h"
#include "hud/hud_imports.h"
#include "hud/overlay_env.h"
#include "enemy/ene_links.h"
#include "enemy/ene_manager.h"
#include "enemy/object/ene_obj.h"
#include "chat_wire.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "support/test_points.h"

namespace {

// Keeps the cases' times in seconds while the timers they set and compare hold frames.
int32_t F(float s) { return seconds_to_frames(s); }

// The enemies' current phase event (their schedule is set from it on every update).
struct EnemyPhase {
    // The default is the running battle; the start notice cases switch to the opening event before
    // their first pass.
    int type = ENE_EV_MAIN;
    uint32_t start_ms = 0;
};
// Shared by the test bodies and update(), which hands it to the enemy side anew each time, so a
// case changes the phase by writing here.
EnemyPhase g_state;
// The say hooks below are lambdas without a capture, so they reach the running fixture's vectors
// through these two pointers. They are valid between SetUp and TearDown.
std::vector<int32_t>* g_said = nullptr;
std::vector<int32_t>* g_team = nullptr;

// Brings the one global work to a quiet running battle with 600 s left. Previous and current
// values are set equal, so a first update sees no time step; a case then changes just what it is
// about.
BattleHudWork& coop_work() {
    BattleHudWork& w = battle_hud_work();
    // Both objects are released before the memset, which would otherwise overwrite the pointers
    // and leave nothing to release them by.
    aet_obj_release(&w.end_obj);
    aet_obj_release(&w.wait_obj);
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.rule.battle_kind = 3;
    w.phase = PHASE_RUNNING;
    w.flags = HUD_RUNNING;
    w.time_limit_frames = F(600);
    w.remain_frames = w.prev_remain_frames = F(600);
    w.event_remain_sec = w.prev_event_remain_sec = 500;
    w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
    // Zero is a team number, so the cleared work would name team 0 as winner without this.
    w.winner_team = -1;
    // Far enough from zero for the cases to set times back: the oldest guard starts at 100000 -
    // 31000 = 69000, with no unsigned wrap.
    w.now_ms = 100000;
    return w;
}

// What one case says about the world. Nothing here is read by the announcer directly: update()
// copies it into the global facts before each call, so it can be changed between two updates.
struct Fake {
    HudCoopOrder order;
    bool have_order = false;
    // A zero maximum stands for no boss: update() then marks it absent and gives a life ratio of
    // 1.
    float boss = 0, boss_max = 0;
    std::vector<HudGuardEntry> guards;
    std::vector<HudPoint3> kind5;
    std::vector<Vec3> pilots;  // this cabinet's pilot stands at the first (far off without one)
    int living = 0;
    bool post_allowed = true;
};

class CoopAnnounce : public ::testing::Test {
protected:
    // Shared state is reset first, then the pilot and points are set, and the hooks come last,
    // after the vectors they write to are published.
    void SetUp() override {
        frame_clock_reset();
        hud_request_reset();
        g_state = EnemyPhase{};
        hud_battle_facts_reset();
        // This cabinet's pilot 0 on team 0; the game flow plays for it unless a case says not.
        players.records[0].id = 0;
        players.records[0].state = 5;
        players.records[0].team = 0;
        players.records[0].flags = pflag::ENTERED | pflag::HERE | pflag::OWN;
        set_local_player(0);
        // The control points: point 0 is the own team's, point 1 the enemies'.
        test_points_open({TestPoint{{0, 0, 0}, 0}, TestPoint{{500, 0, 0}, 1}});
        // What is said: the system's and the operators' lines, as the voice streams hear them.
        g_said = &said;
        g_team = &team;
        imports->say_system = [](int32_t id, int) {
            g_said->push_back(id);
            return true;
        };
        imports->say_operator = [](int32_t id, int) {
            g_team->push_back(id);
            return true;
        };
    }
    // Undoes the globals the cases write, which outlive the fixture and would otherwise carry a
    // guard, a boss or a phase into the next test.
    void TearDown() override {
        test_points_close();
        hud_battle_facts_reset();
        set_enemy_phase(ENE_EV_NONE);
        hud_info_guard_records().clear();
        ene_status_block() = EneBossStatus{};
        game_flow().player_id = 0;
        // The vectors die with the fixture, so the pointers must not outlast them.
        g_said = g_team = nullptr;
    }
    // One update on the enemy side's facts of the case; the guard marks stay with the case.
    void update(BattleHudWork& w) {
        // A reference to the global facts: the assignments below take effect at once, and all of
        // them must come before hud_announce_update.
        HudBattleFacts& facts = hud_battle_facts();
        set_enemy_phase(g_state.type, g_state.start_ms, 600);
        facts.order_valid = f.have_order;
        facts.order = f.order;
        hud_info_guard_records() = f.guards;
        facts.living_kind5 = f.living;
        facts.kind5_enemies = f.kind5;
        // Without a pilot in the case, the record is put 10000 units off, so that no enemy at the
        // origin counts as near it.
        players.records[0].pos = f.pilots.empty() ? Vec3{10000, 0, 0} : f.pilots[0];
        EneBossStatus& boss = ene_status_block();
        boss.present = f.boss_max > 0;
        // The maximum is tested first to avoid dividing by zero. With 10 of 100 the ratio is 0.1,
        // below the 0.2 the boss case is about.
        boss.core_life_ratio = f.boss_max > 0 ? f.boss / f.boss_max : 1.0f;
        // Record 0 has id 0, so 0 makes the local pilot the current player and 7 makes it someone
        // else.
        game_flow().player_id = f.post_allowed ? 0 : 7;
        // The wire's list keeps growing over the updates; remembering its size lets the loop below
        // take just the rows this update added.
        const size_t before = ChatWire::sent().size();
        hud_announce_update(&w);
        // Copied back because the announcer may mark the records. Otherwise the next update would
        // put the unmarked ones back and a guard could be reported again.
        f.guards = hud_info_guard_records();
        for (size_t i = before; i < ChatWire::sent().size(); ++i) posted.push_back(ChatWire::sent()[i].kind);
    }
    // The first pass only marks; it is run before each case.
    void first_pass(BattleHudWork& w) {
        // The logs are emptied after the update, so what a case later finds in them comes from its
        // own change and not from the starting state.
        hud_announce_init(&w);
        update(w);
        said.clear();
        team.clear();
        posted.clear();
    }
    Fake f;
    std::vector<int32_t> said, team, posted;  // posted: the chat rows of the forms sent to all
    TestPlayers players;
    ScopedImports<HudImports> imports{hud_imports()};
    ChatWire wire;
};

// Each row runs on a fresh state: first pass, the row's change, one update compared with the
// wanted lines in order, then a second update to catch repeats.
TEST_F(CoopAnnounce, DispatcherRulesByTable) {
    struct Case {
        const char* name;
        // Runs after the first pass, so its change appears to the announcer as something that
        // happened between two updates.
        std::function<void(HudRequestWork&, Fake&, BattleHudWork&)> set;
        std::vector<int32_t> want;
        // An optional look at the request work after the first update, for effects that are not
        // spoken; null skips it.
        std::function<bool(const HudRequestWork&)> after = nullptr;
    } cases[] = {
        {"timer 2 of kind 3 runs out", [](HudRequestWork& r, Fake&, BattleHudWork&) { r.coop_timer_2 = 1, r.coop_timer_2_kind = 3; }, {84}},
        {"timer 2 of kind 7 runs out silently",
         [](HudRequestWork& r, Fake&, BattleHudWork&) { r.coop_timer_2 = 1, r.coop_timer_2_kind = 7; }, {}},
        {"timers 1, 3 and 6 in their order",
         [](HudRequestWork& r, Fake&, BattleHudWork&) { r.coop_timer_1 = r.coop_timer_3 = r.coop_timer_6 = 1; }, {18, 19, 20}},
        {"timer 4 is held at 5 s while timer 5 runs",
         [](HudRequestWork& r, Fake&, BattleHudWork&) { r.coop_timer_4 = 1, r.coop_timer_5 = F(10); }, {},
         [](const HudRequestWork& r) { return r.coop_timer_4 == F(5); }},
        {"kind-2 order jumps to done: 0.8 and 0.5 marked silently",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             // Done is 10 of 10, so one update passes 0.5 and 0.8 together. Bits 16 and 17 are
             // then both set, yet nothing is said, even with the request raised.
             f.have_order = true, f.order.kind = 2, f.order.done = 10, f.order.required = 10;
             r.coop_flags2 |= 1u << 15;
         },
         {}, [](const HudRequestWork& r) { return (r.coop_flags2 & (3u << 16)) == (3u << 16); }},
        {"kind-2 order at 0.85 with its request",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             // 17 of 20 is 0.85, past 0.8 but not complete, so the request is answered with 90.
             f.have_order = true, f.order.kind = 2, f.order.done = 17, f.order.required = 20;
             r.coop_flags2 |= 1u << 15;
         },
         {90}},
        {"kind-2 order past half its time",
         [](HudRequestWork&, Fake& f, BattleHudWork&) {
             f.have_order = true, f.order.kind = 2, f.order.done = 1, f.order.required = 20;
             // 55 of 100 s is past half the time, while 1 of 20 done stays well under the progress
             // marks, so 12 comes from the time alone.
             f.order.limit_sec = 100, f.order.elapsed_sec = 55;
         },
         {12}},
        {"kind-3 order at half damage with its request",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             // 5 left of 10 is exactly half, so the mark must include equality.
             f.have_order = true, f.order.kind = 3, f.order.total = 10, f.order.left = 5;
             r.coop_flags2 |= 1u << 9;
         },
         {10, 11}},
        {"kind-3 order with zero totals says nothing",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             // Total and left stay zero here: there is no share to work out, and the raised bit
             // must not bring a line either.
             f.have_order = true, f.order.kind = 3;
             r.coop_flags2 |= (1u << 18);
         },
         {}},
        {"kind-4 order counted once",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             f.have_order = true, f.order.kind = 4, f.order.count = 1;
             r.coop_flags2 |= 1u << 21;
         },
         {91}},
        {"boss below 0.2", [](HudRequestWork&, Fake& f, BattleHudWork&) { f.boss = 10, f.boss_max = 100; }, {109, 110}},
        {"boss with a zero maximum counts as whole", [](HudRequestWork&, Fake& f, BattleHudWork&) { f.boss = 0, f.boss_max = 0; }, {}},
        {"requests said while set; 25 raises the order flag",
         [](HudRequestWork& r, Fake&, BattleHudWork&) { r.coop_flags |= (1u << 8) | (1u << 25); }, {116, 112},
         [](const HudRequestWork& r) { return (r.coop_flags & (1u << 28)) && !(r.coop_flags & ((1u << 8) | (1u << 25))); }},
        {"a guard over 30 s at a point not ours",
         [](HudRequestWork&, Fake& f, BattleHudWork& w) { f.guards.push_back({1, w.now_ms - 31000, 0}); }, {98}},
        {"a guard over 30 s at our point",
         [](HudRequestWork&, Fake& f, BattleHudWork& w) { f.guards.push_back({0, w.now_ms - 31000, 0}); }, {}},
        {"a watched guard at 10 s",
         [](HudRequestWork& r, Fake& f, BattleHudWork& w) {
             // The guard is 10.5 s old while the last age below is 10.0.
             f.guards.push_back({-1, w.now_ms - 10500, 4});
             r.guard_last_age = 10.0f;
         },
         {115}},
        {"a kind-5 enemy near a pilot 25 s into the battle",
         [](HudRequestWork&, Fake& f, BattleHudWork& w) {
             g_state.start_ms = w.now_ms - 25000;
             f.kind5 = {{0, 0, 0}};
             // The distance is the root of 150² + 120², about 192 units. Together with the case at
             // 201 it brackets the reach.
             f.pilots = {{150, 0, 120}};
         },
         {117}},
        {"a kind-5 enemy near a pilot 10 s into the battle",
         [](HudRequestWork&, Fake& f, BattleHudWork& w) {
             // Same places as the case before; the shorter time alone keeps it silent.
             g_state.start_ms = w.now_ms - 10000;
             f.kind5 = {{0, 0, 0}};
             f.pilots = {{150, 0, 120}};
         },
         {}},
        {"a kind-5 enemy 201 units away",
         [](HudRequestWork&, Fake& f, BattleHudWork& w) {
             g_state.start_ms = w.now_ms - 25000;
             f.kind5 = {{0, 0, 0}};
             // The time condition is met as in the 25 s case, so the distance is the sole reason
             // for silence.
             f.pilots = {{201, 0, 0}};
         },
         {}},
        {"the boss's sub-core hit and its core struck, as the enemies raise them",
         [](HudRequestWork&, Fake&, BattleHudWork&) { ene_hud_alert(ENE_ALERT_SUBCORE_HIT | ENE_ALERT_CORE_STRUCK); },
         {95, 105},
         [](const HudRequestWork& r) { return !(r.coop_flags & (ENE_ALERT_SUBCORE_HIT | ENE_ALERT_CORE_STRUCK)); }},
        {"a hopper at the players' base, said once",
         [](HudRequestWork&, Fake&, BattleHudWork&) { ene_obj_hud_warning(0x2000u); }, {14}},
        {"the last kind-5 enemy",
         [](HudRequestWork& r, Fake& f, BattleHudWork&) {
             r.coop_flags2 |= 1u << 7;
             f.living = 1;
         },
         {81, 82}},
    };
    // The request work and the fake are reset before the first pass, and the row's change comes
    // after it; a change made earlier would be swallowed by that pass.
    for (const Case& c : cases) {
        hud_request_reset();
        f = Fake{};
        g_state = EnemyPhase{};
        BattleHudWork& w = coop_work();
        first_pass(w);
        c.set(hud_request_work(), f, w);
        update(w);
        EXPECT_EQ(said, c.want) << c.name;
        // These messages belong to the system voice, so a line on the operators' stream fails the
        // row even if its number is right.
        EXPECT_TRUE(team.empty()) << c.name;
        if (c.after) {
            EXPECT_TRUE(c.after(hud_request_work())) << c.name;
        }
        // Once-only messages stay said once.
        said.clear();
        update(w);
        // The facts are left as they were, so a wanted line heard again means its mark was not
        // kept. 82 is exempt from this check.
        for (int32_t id : c.want)
            if (id != 82) {
                EXPECT_EQ(std::count(said.begin(), said.end(), id), 0) << c.name << " " << id;
            }
    }
}

TEST_F(CoopAnnounce, PostsToAllOnlyForTheCurrentPlayer) {
    for (bool allowed : {true, false}) {
        hud_request_reset();
        f = Fake{};
        // Must follow the reset of the fake, which sets it back to true.
        f.post_allowed = allowed;
        BattleHudWork& w = coop_work();
        first_pass(w);
        w.team_gauge[1].gauge = 0.5f;  // the enemies' side
        // Both values are set by hand, so the whole seconds step from 181 to 180 within a single
        // update.
        w.prev_event_remain_sec = 181.5f;
        w.event_remain_sec = 180.9f;
        update(w);
        // The post is the one result that depends on the player; the lines, the notice and the two
        // flags below are expected in both rounds.
        EXPECT_EQ(posted, allowed ? std::vector<int32_t>{394} : std::vector<int32_t>{});
        EXPECT_EQ(said, (std::vector<int32_t>{0, 1})) << "the enemies' gauge notices are said all the same";
        EXPECT_EQ(hud_announce().operator_notice, 1);
        EXPECT_TRUE(hud_request_work().coop_flags & (1u << 29));
        EXPECT_TRUE(hud_request_work().coop_flags & (1u << 30));
    }
}

TEST_F(CoopAnnounce, HoldSaysAtSixAndPostsAtTwelveSeconds) {
    BattleHudWork& w = coop_work();
    first_pass(w);
    hud_request_work().coop_flags |= 1u << 26;
    std::vector<int> said_at, posted_at;
    // Runs a second past the post, so that a repeat right after it would show. Frames count from
    // 1, so F(6) names the update that completes six seconds. The loop leaves now_ms alone: the
    // hold is measured in updates.
    for (int frame = 1; frame <= F(13); ++frame) {
        const size_t s = said.size(), p = posted.size();
        update(w);
        // A growth of the list tells in which frame the line came, which the list itself does not
        // record.
        if (said.size() > s) said_at.push_back(frame);
        if (posted.size() > p) posted_at.push_back(frame);
    }
    EXPECT_EQ(said, (std::vector<int32_t>{93}));
    EXPECT_EQ(said_at, (std::vector<int>{F(6)}));
    EXPECT_EQ(posted, (std::vector<int32_t>{397}));
    EXPECT_EQ(posted_at, (std::vector<int>{F(12)}));
}

TEST_F(CoopAnnounce, StartNoticeWaitsThirtySecondsOfThePreparingState) {
    BattleHudWork& w = coop_work();
    g_state.type = ENE_EV_OPENING;
    // The phase starts at the work's present time, so the steps below are its age: silent at 29 s,
    // said at 30 s, not repeated at 31 s.
    g_state.start_ms = w.now_ms;
    w.rule.flags |= 1u << 18;
    first_pass(w);
    w.now_ms += 29000;
    update(w);
    EXPECT_TRUE(said.empty());
    w.now_ms += 1000;
    update(w);
    EXPECT_EQ(said, (std::vector<int32_t>{76}));
    said.clear();
    w.now_ms += 1000;
    update(w);
    EXPECT_TRUE(said.empty());
}

// The start notice is for a pilot without the selected item it picked, or for every pilot
// under a rule with bit 18; a pilot that holds it under another rule hears nothing.
TEST_F(CoopAnnounce, StartNoticeGoesToAPilotWithoutItsSelectedItemOrUnderBit18) {
    struct Case {
        bool bit18, held;
        bool said;
    };
    // Without bit 18 the held item decides; with it, holding the item makes no difference. One of
    // the four combinations is silent.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, true, true}, {true, false, true}};
    for (const Case& k : cases) {
        said.clear();
        PlayerData& pd = pdata_current();
        pd.selected_item = 13;
        // Held bits are packed eight to a byte: 13 / 8 gives byte 1 and the remainder 5 gives the
        // bit.
        pd.items.b[PDATA_ITEMS_HELD + 1] = k.held ? uint8_t(1u << 5) : 0;  // item 13's held bit
        BattleHudWork& w = coop_work();
        g_state.type = ENE_EV_OPENING;
        g_state.start_ms = w.now_ms;
        if (k.bit18) w.rule.flags |= 1u << 18;
        first_pass(w);
        w.now_ms += 30000;
        update(w);
        // Looks at the last line alone, so other lines before it do not decide the case.
        EXPECT_EQ(!said.empty() && said.back() == 76, k.said) << k.bit18 << k.held;
    }
    // Player data is not part of what TearDown resets. EXPECT does not leave the body, so this is
    // reached after a failed case too.
    pdata_unload();
}

}  // namespace
