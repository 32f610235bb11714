// The battle HUD task on a virtual battle clock: the phases from preparing to ended with
// the score clock they drive, a clock that wraps, the free-for-all result form repeated each
// second until the decision arrives, the settings loaded and saved, the panels' first
// drawn frame, the control-point extension, the co-op clock and the point snapshot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/task.h"
#include "card/pdata.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "support/test_players.h"
#include "hud/battle_clock.h"
#include "enemy_phase.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "core/core_imports.h"
#include "hud/hud_imports.h"
#include "hud/tgif.h"
#include "netform/forms.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_record.h"
#include "score/score_tables.h"
#include "support/scoped_imports.h"
#include "support/test_pilot.h"

namespace {

struct World {
    uint32_t now = 0;
    int sent = 0;
    bool tutorial = false;
};
World g;

uint32_t clock_ms() { return g.now; }
void send(AbstractNetForm& f, int) {
    if (f.kind() == NetForm_GameResult::KIND) ++g.sent;
}
bool tutorial() { return g.tutorial; }

using Players = TestPlayers;


class BattleHudTask : public testing::Test {
protected:
    Players players;
    TestPilot pilot;  // the player whose HUD settings are loaded and stored
    ScopedImports<HudImports> imports{hud_imports()};
    BattleHudWork& w = battle_hud_work();

    void SetUp() override {
        g = World{};
        frame_clock_set_source(nullptr);
        frame_clock_reset();
        frame_clock_step();
        for (auto& r : players.records) r.id = -1;
        players.records[0].id = 0;
        players.records[0].state = 5;  // in the battle
        players.records[0].flags = pflag::ENTERED | pflag::HERE;
        set_local_player(0);
        imports->battle_clock_ms = clock_ms;
        imports->net_queue_form = send;
        imports->tutorial_running = tutorial;
        hud_battle_facts_reset();
        GameRuleRecord& r = battle_setup().rule;
        r = GameRuleRecord{};
        r.time = 60;
        r.battle_id = 9;
        r.battle_start_time = 5000;
        r.battle_end_time = 65000;
        game_flow().game_result = &battle_setup().game_result;
        battle_setup().game_result = GameResultSummary{};
        game_flow().flags = 0;
        game_flow().play_type = 0;
        game_flow().mode = GAME_LOOP;
        w = BattleHudWork{};
        // The score task whose clock the battle drives and whose records say who reached the goal.
        score_env() = ScoreEnv();
        score_task_init();
        for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    }
    void TearDown() override {
        battle_hud_exit(&w);
        score_task_exit();
        score_env() = ScoreEnv();
        hud_battle_facts_reset();
        set_enemy_phase(ENE_EV_NONE);
        game_flow().game_result = nullptr;
        w = BattleHudWork{};
    }
    void frame(uint32_t ms = 16) {
        g.now += ms;
        battle_hud_update(&w);
    }
    std::string phases(int frames, uint32_t ms = 16) {
        std::string s;
        for (int i = 0; i < frames; ++i) {
            frame(ms);
            s += char('0' + w.phase);
        }
        return s;
    }
};

TEST_F(BattleHudTask, PhasesFollowTheBattleClockAndDriveTheScoreClock) {
    battle_hud_init(&w);
    EXPECT_EQ(w.phase, PHASE_PREPARING);
    EXPECT_EQ(w.winner_team, -1);
    EXPECT_EQ(w.start_guard_frames, 60);
    frame();
    EXPECT_EQ(w.phase, PHASE_WAITING);
    EXPECT_EQ(w.time_limit_frames, 3600);
    EXPECT_EQ(w.remain_frames, 3600);  // capped by the limit before the start
    // Waiting until 5000 ms, then running.
    std::string s = phases(320);
    // 16 ms frames from 32 ms: the clock reaches 5000 ms in the 312th.
    EXPECT_EQ(s.find('2'), size_t(311)) << s;
    EXPECT_FALSE(w.flags & HUD_BEFORE_START);
    EXPECT_TRUE(w.flags & HUD_RUNNING);
    // The score clock started with the start 4 s away (a short start) and follows the battle clock.
    ASSERT_NE(score_work(), nullptr);
    EXPECT_EQ(score_work()->clock_valid, 1);
    EXPECT_EQ(score_work()->short_start, 1);
    // Its seconds count from the battle's start at 5000 ms, not from the wait before it.
    EXPECT_NEAR(score_work()->elapsed_s, float(g.now - 5000) * 0.001f, 0.02f);
    const float elapsed = score_work()->elapsed_s;
    const int remain = w.remain_frames;
    frame(1000);
    EXPECT_NEAR(score_work()->elapsed_s - elapsed, 1.0f, 0.05f);
    EXPECT_EQ(w.remain_frames, remain - 60);
    EXPECT_EQ(w.prev_remain_frames, remain);
    // The end time passes: 3 s of the held condition, then the end sequence, then ended.
    while (g.now < 65000) frame(500);
    EXPECT_EQ(w.remain_frames, 0);
    EXPECT_EQ(w.phase, PHASE_RUNNING);
    // The update that reached the end time held the condition for its first frame; 179
    // more make 3 s.
    s = phases(200);
    EXPECT_EQ(s.find('3'), size_t(178)) << s;
    EXPECT_TRUE(w.flags & HUD_BATTLE_OVER);
    EXPECT_EQ(battle_setup().game_result.factor, 1);
    EXPECT_EQ(score_work()->finished, 1);  // the score clock ended with the decision
    for (int i = 0; i < 5000 && w.phase != PHASE_ENDED; ++i) frame();
    EXPECT_EQ(w.phase, PHASE_ENDED) << "the end sequence runs to its end";
}

TEST_F(BattleHudTask, ClockWrappingDuringTheBattleKeepsCounting) {
    GameRuleRecord& r = battle_setup().rule;
    r.battle_start_time = int32_t(0xFFFFF000u);
    r.battle_end_time = int32_t(0xFFFFF000u + 60000u);
    g.now = 0xFFFFE000u;
    battle_hud_init(&w);
    frame();
    EXPECT_EQ(w.phase, PHASE_WAITING);
    phases(300);
    EXPECT_EQ(w.phase, PHASE_RUNNING);
    const int before = w.remain_frames;
    frame(4000);  // crosses 2^32
    EXPECT_LT(g.now, 0x10000u);
    EXPECT_EQ(w.remain_frames, before - 240);
    EXPECT_GT(w.elapsed_frames, 0);
    EXPECT_FALSE(w.flags & HUD_BATTLE_OVER);
}

TEST_F(BattleHudTask, FreeForAllResultFormIsResentEachSecondUntilDecided) {
    battle_setup().rule.battle_kind = 5;
    battle_hud_init(&w);
    score_env().battle_kind = kBattleKindSolo;
    const AetherParams saved = aether_params();
    aether_params_mut().kind5_limit = 100;
    g.now = 6000;
    frame();
    score_record(0)->aether = aether_params().kind5_limit;  // pilot 0 reaches the goal
    for (int i = 0; i < 60 * 3 + 30; ++i) frame();
    EXPECT_EQ(g.sent, 4);  // at 0, 1, 2 and 3 seconds
    EXPECT_FALSE(w.flags & HUD_BATTLE_OVER);
    GameResultSummary& res = battle_setup().game_result;
    res.valid = 1;
    res.winner = 0;
    res.factor = 4;
    res.battle_id = 9;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(g.sent, 4);
    EXPECT_GE(w.phase, PHASE_ENDING);
    EXPECT_EQ(w.winner_team, 0);
    aether_params_mut() = saved;
}

TEST_F(BattleHudTask, SettingsLoadedAndSavedUnlessInTheTutorial) {
    struct Case {
        uint8_t mouse, volume;
        int want_mouse, want_volume;
    };
    const Case cases[] = {{255, 255, 50, 30}, {0, 12, 1, 12}, {99, 40, 70, 40}, {33, 255, 33, 30}};
    for (const Case& c : cases) {
        battle_hud_exit(&w);  // the panels of the previous case
        uint8_t* s = pilot.pd.custom.b + kCustomSettingOffset;
        s[0] = c.mouse;
        s[1] = c.volume;
        s[2] = 0x02 | 0x10;  // battle window, HUD information
        w = BattleHudWork{};
        battle_hud_init(&w);
        EXPECT_EQ(w.mouse_speed, c.want_mouse);
        EXPECT_EQ(w.volume, c.want_volume);
        EXPECT_EQ(s[0], c.want_mouse);  // written back clamped
        EXPECT_TRUE(w.flags & HUD_BATTLE_WINDOW);
        EXPECT_TRUE(w.flags & HUD_INFO);
        EXPECT_FALSE(w.flags & HUD_CHAT_WINDOW);
    }
    w.flags &= ~HUD_BATTLE_WINDOW;
    w.flags |= HUD_CHAT_WINDOW;
    w.volume = 44;
    battle_hud_exit(&w);
    const uint8_t* s = pilot.pd.custom.b + kCustomSettingOffset;
    EXPECT_EQ(s[1], 44);
    EXPECT_EQ(s[2] & 0x06, 0x04);
    EXPECT_EQ(s[2] & 0x10, 0x10);

    g.tutorial = true;
    game_flow().mode = TUTORIAL;
    const CustomData stored = pilot.pd.custom;
    w = BattleHudWork{};
    battle_hud_init(&w);
    EXPECT_EQ(w.volume, 30) << "the stored 44 is not read";
    w.volume = 12;
    battle_hud_exit(&w);
    EXPECT_TRUE(w.flags & HUD_TUTORIAL);
    EXPECT_FALSE(w.flags & HUD_NOT_TUTORIAL);
    EXPECT_EQ(std::memcmp(pilot.pd.custom.b, stored.b, sizeof stored.b), 0) << "the tutorial stores nothing";
}

TEST_F(BattleHudTask, PanelsAreNotDrawnInTheFirstUpdates) {
    battle_hud_init(&w);
    // The panels draw once the HUD counts as drawn: from the third update on.
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) {
        frame();
        battle_hud_draw(&w);
        drawn.push_back((w.flags & HUD_DRAWN) != 0);
    }
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 1, 1}));
}

// The cockpit's panels, pointers and hint window draw with the HUD's fade level: it goes
// to 0 while the sortie screen covers the battle and back to 1 when it closes, and a level
// someone else set meanwhile (a cut-scene) is left alone. The target markers (their distance
// texts drawn by their own opacity) are told to fade out every frame the screen is up.
TEST_F(BattleHudTask, SortieScreenFadesTheHudOutUntilItCloses) {
    static bool open = false;
    open = false;
    ScopedImports<CoreImports> core(core_imports());
    core->sortie_screen_open = [] { return open; };
    hud_set_overlay_opacity(1.0f);
    battle_hud_init(&w);
    tgif_work().suppress = 0;
    frame();
    EXPECT_EQ(hud_overlay_opacity(), 1.0f) << "in the field";
    EXPECT_EQ(tgif_work().suppress, 0);
    open = true;
    frame();
    EXPECT_EQ(hud_overlay_opacity(), 0.0f) << "the sortie screen is up";
    EXPECT_EQ(tgif_work().suppress, 1);
    hud_set_overlay_opacity(0.25f);  // lowered by another owner while the screen stays up
    tgif_work().suppress = 0;        // the markers' pass clears it every frame
    frame();
    EXPECT_EQ(hud_overlay_opacity(), 0.25f);
    EXPECT_EQ(tgif_work().suppress, 1) << "asked again while the screen stays up";
    open = false;
    tgif_work().suppress = 0;
    frame();
    EXPECT_EQ(hud_overlay_opacity(), 1.0f) << "the robot sortied";
    EXPECT_EQ(tgif_work().suppress, 0);
    open = true;
    frame();
    battle_hud_exit(&w);
    EXPECT_EQ(hud_overlay_opacity(), 1.0f) << "the HUD's end gives the level back";
    battle_hud_init(&w);
}

TEST_F(BattleHudTask, WithoutALimitTheClockShows5959) {
    battle_setup().rule.time = -1;
    battle_hud_init(&w);
    g.now = 6000;
    frame();
    frame();
    EXPECT_EQ(w.phase, PHASE_RUNNING);
    EXPECT_EQ(w.remain_frames, 3599 * 60);
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(w.phase, PHASE_RUNNING);
}

TEST_F(BattleHudTask, CoopClockCountsTheEnemyManagersTime) {
    battle_setup().rule.battle_kind = 3;
    set_enemy_phase(ENE_EV_MAIN, 10000, 60);  // the main phase from 10 s for 60 s
    battle_hud_init(&w);
    g.now = 9000;
    frame();
    EXPECT_FLOAT_EQ(w.event_remain_sec, 60.0f);  // before its start: the whole limit
    EXPECT_EQ(w.coop_clock_state, 3);            // started within 7 s
    g.now = 40000;
    frame();
    EXPECT_NEAR(w.event_remain_sec, 30.0f - 0.016f, 1e-3f);
    EXPECT_EQ(w.coop_clock_state, 4);
    set_enemy_phase(ENE_EV_MAIN, 10000, 0);  // an open-ended phase
    frame();
    EXPECT_FLOAT_EQ(w.event_remain_sec, 3599.0f);
    EXPECT_TRUE(w.flags & HUD_COOP_STARTED);
    // Without the enemies' schedule the query fails and leaves the clock alone.
    set_enemy_phase(ENE_EV_NONE);
    const float before = w.event_remain_sec;
    frame();
    EXPECT_FLOAT_EQ(w.event_remain_sec, before);
}


// When the raid is due the cut-scene task plays the stage's opening (scene 64 for the enemy
// side 0), once; while it shows, the pilot's record notes it has seen the opening.
namespace {
std::vector<int32_t> g_started;
int32_t g_showing = 0;
void start_scene(int32_t scene) { g_started.push_back(scene); }
int32_t scene_showing() { return g_showing; }
}  // namespace

TEST_F(BattleHudTask, CoopClockStartsTheOpeningCutSceneOnce) {
    g_started.clear();
    g_showing = 0;
    imports->cutscene_start = start_scene;
    imports->cutscene_scene = scene_showing;
    battle_setup().rule.battle_kind = 3;
    set_enemy_phase(ENE_EV_MAIN, 10000, 60);
    battle_hud_init(&w);
    g.now = 9000;  // a second before the main phase: the clock takes its last count
    frame();
    EXPECT_EQ(w.coop_clock_state, 3);
    EXPECT_TRUE(g_started.empty());
    frame();
    EXPECT_EQ(g_started, (std::vector<int32_t>{64}));
    EXPECT_FALSE(players.records[0].status_bits & (1u << 3)) << "not shown yet";
    g_showing = 77;  // another scene shows: not the opening
    frame();
    EXPECT_FALSE(players.records[0].status_bits & (1u << 3));
    g_showing = 64;
    frame();
    EXPECT_TRUE(players.records[0].status_bits & (1u << 3));
    g_showing = 0;
    frame();
    EXPECT_EQ(g_started.size(), 1u) << "started once";
}

TEST_F(BattleHudTask, PointSnapshotCountsGainsAndQuietTime) {
    battle_setup().rule.battle_kind = 6;
    battle_hud_init(&w);
    frame();
    EXPECT_EQ(w.snapshot_seen, 1);
    hud_battle_facts().snapshot_valid = true;
    hud_battle_facts().snapshot.points[0] = 5;
    frame();
    EXPECT_EQ(w.gain[0].gained, 5);
    EXPECT_EQ(w.gain[0].gain_frames, 1);
    EXPECT_EQ(w.gain[1].quiet_frames, 2);
    for (int i = 0; i < 10 * 60; ++i) frame();
    EXPECT_EQ(w.gain[0].gain_frames, 601);
    frame();
    EXPECT_EQ(w.gain[0].gain_frames, 0);  // quiet for more than 10 s
}

TEST_F(BattleHudTask, EntryCountByPlayerFlags) {
    struct Rec {
        uint32_t flags, flags2, status;
        int team;
        bool counted;
    };
    const uint32_t E = pflag::ENTERED;
    const Rec recs[] = {
        {E | pflag::OWN, 0, 0, 0, true},                            // own pilot
        {E | pflag::REMOTE, 1, 0, 1, true},                         // remote, second word bit 0
        {E | pflag::REMOTE, 0, 0, 1, false},                        // remote without it
        {pflag::OWN, 0, 0, 0, false},                               // not entered
        {E | pflag::BOT, 0, 0, 1, false},                           // bot, not own
        {E | pflag::BOT | pflag::OWN, 0, 0, 1, true},               // own bot
        {E | pflag::CPU, 0, 0, 0, false},
        {E | pflag::REMOTE, 1, 1u << 9, 0, false},                  // remote with status bit 9
        {E, 0, 0, 1, true},
    };
    for (auto& r : players.records) r.id = -1;
    for (size_t i = 0; i < std::size(recs); ++i) {
        PlayerWork& p = players.records[i];
        p.id = int(i);
        p.state = 5;
        p.flags = recs[i].flags;
        p.flags2 = recs[i].flags2;
        p.status_bits = recs[i].status;
        p.team = recs[i].team;
    }
    w.rule.max_player = 16;
    char text[16];
    const char* want[] = {"04/16", "04/16", "01/08", "03/08", "04/16"};
    for (int kind = 0; kind < 5; ++kind) {
        hud_entry_count_text(kind, text);
        EXPECT_STREQ(text, want[kind]) << kind;
    }
}

TEST(BattleHudOpen, TaskUsesTheStaticRecord) {
    task_system_init();
    TaskInfo* t = battle_hud_open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work, &battle_hud_work());
    EXPECT_EQ(t->priority, 5);
    EXPECT_TRUE(t->flags & TASK_HOLDABLE);
    close_all_tasks();
}
}  // namespace
