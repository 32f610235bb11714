// Battle music by table, operator announcements by table (kind x remaining time x gauges
// -> ids said, each once), the chat send limits and the end-of-battle sequence's order.
#include <gtest/gtest.h>
#include "core/battlesetup.h"
#include "enemy/ene_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/core_imports.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "base/task.h"
#include "field/item.h"
#include "field/item_table.h"
#include "hud/announce.h"
#include "hud/banner.h"
#include "hud/battle_art.h"
#include "hud/battle_clock.h"
#include "hud/battle_hud.h"
#include "hud/bgm.h"
#include "hud/campaign.h"
#include "hud/info_panel.h"
#include "sound/sound.h"
#include "hud/chat_limits.h"
#include "hud/end_sequence.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "hud/hud_request.h"
#include "hud/overlay_env.h"
#include "hud/wave_rank.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "model/model_imports.h"
#include "hud/team_info.h"
#include "render/texset_write.h"
#include "render/spr.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "chat_wire.h"
#include "support/demo_avatar_pool.h"
#include "support/legibility.h"
#include "support/scoped_imports.h"
#include "support/test_players.h"
#include "hud/hud_imports.h"
#include "score/score.h"
#include "score/score_env.h"
#include "score/score_rank.h"
#include "score/score_record.h"

namespace {

int32_t F(float s) { return seconds_to_frames(s); }

BattleHudWork& fresh_work(int kind) {
    BattleHudWork& w = battle_hud_work();
    aet_obj_release(&w.end_obj);
    aet_obj_release(&w.wait_obj);
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.rule.battle_kind = kind;
    w.phase = PHASE_RUNNING;
    w.flags = HUD_RUNNING;
    w.time_limit_frames = F(600);
    w.remain_frames = w.prev_remain_frames = F(600);
    w.event_remain_sec = w.prev_event_remain_sec = 600;
    w.team_gauge[0].gauge = w.team_gauge[1].gauge = 1.0f;
    w.winner_team = -1;
    w.bgm_id = w.bgm_late_id = -1;
    return w;
}

// ---- Music ----

struct MusicCase {
    const char* name;
    int kind;
    bool coop;
    int stage;
    int own;
    float gauge0, gauge1;
    float remain_s;     // of 600
    float elapsed_s;
    uint32_t stage_flags;
    int updates;
    int want_id;
    int want_state;
};

// The sound layer's music streams, as the choice sees them: the last id asked for plays.
struct MusicStreams {
    ScopedImports<HudImports> imports{hud_imports()};
    static inline int played = -1, plays = 0;
    MusicStreams() {
        played = -1;
        plays = 0;
        imports->music_playing = [](int id) { return id == played; };
        imports->music_play = [](int id) {
            played = id;
            ++plays;
        };
    }
};

TEST(BattleMusic, ChoiceByTable) {
    frame_clock_reset();
    const MusicCase cases[] = {
        {"stage music, team 1", 0, false, 4, 1, 1, 1, 600, 0, 0, 3, 19, 2},
        {"control points", 2, false, 4, 0, 1, 1, 600, 0, 0, 3, 51, 2},
        {"co-op start", 0, true, 4, 0, 1, 1, 600, 0, 0, 3, 66, 4},
        {"free-for-all start", 5, false, 4, 0, 1, 1, 600, 0, 0, 3, 97, 7},
        {"point battle", 6, false, 4, 1, 1, 1, 600, 0, 0, 3, 96, 8},
        {"even at 30 % left: lead A middle", 0, false, 4, 0, 0.8f, 0.7f, 180, 420, 0, 3, 13, 11},
        {"own leads, table B", 0, false, 4, 0, 0.9f, 0.2f, 600, 60, 1, 3, 70, 11},
        {"other leads, table C wins over B", 0, false, 4, 1, 0.9f, 0.2f, 600, 60, 5, 3, 126, 11},
        {"control points 300..420 s: middle", 2, false, 4, 0, 0.3f, 1, 500, 350, 0, 3, 13, 11},
        {"free-for-all late, grade A", 5, false, 4, 0, 1, 1, 170, 430, 0, 3, 98, 11},
    };
    MusicStreams streams;
    for (const MusicCase& c : cases) {
        BattleHudWork& w = fresh_work(c.kind);
        w.stage_id = c.stage;
        w.team_gauge[0].gauge = c.gauge0;
        w.team_gauge[1].gauge = c.gauge1;
        w.remain_frames = F(c.remain_s);
        w.elapsed_frames = F(c.elapsed_s);
        BgmInputs in;
        in.own_team = c.own;
        in.coop = c.coop;
        in.stage_flags = c.stage_flags;
        in.point_owner = 0;
        in.grade = 1;
        MusicStreams::played = -1;
        MusicStreams::plays = 0;
        for (int i = 0; i < c.updates; ++i) hud_bgm_step(&w, in);
        EXPECT_EQ(w.bgm_id, c.want_id) << c.name;
        EXPECT_EQ(w.bgm_state, c.want_state) << c.name;
        EXPECT_EQ(MusicStreams::played, c.want_id) << c.name;
        EXPECT_LE(MusicStreams::plays, 2) << c.name;  // a playing id is not asked for again
    }
}

// The inputs as the battle has them: this cabinet's pilot's team, the flow's co-op and
// plain-rule answers, and the pilot's grade; the step on them picks the team's music.
TEST(BattleMusic, TheUpdateReadsTheBattle) {
    frame_clock_reset();
    TestPlayers players;
    MusicStreams streams;
    set_local_player(2);
    players.records[2].team = 1;
    const BgmInputs in = hud_bgm_read(&fresh_work(0));
    EXPECT_EQ(in.own_team, 1);
    EXPECT_EQ(in.coop, is_coop_battle());
    EXPECT_EQ(in.plain_rule, is_plain_rule_battle());
    EXPECT_EQ(in.grade, score_grade_of_player(-2));
    EXPECT_EQ(in.point_owner, -1);
    BattleHudWork& w = fresh_work(6);  // a point battle: the team's own music
    for (int i = 0; i < 3; ++i) hud_bgm_update(&w);
    EXPECT_EQ(w.bgm_id, 96);
    EXPECT_EQ(MusicStreams::played, 96);
}

TEST(BattleMusic, PointBattleSwingsAtEightyAndBackBelowSixty) {
    frame_clock_reset();
    BattleHudWork& w = fresh_work(6);
    w.rule.aetherpoint_qualify = 1000;
    MusicStreams streams;
    const BgmInputs in;
    struct Step {
        int diff;
        int state;
        int id;
    } steps[] = {{0, 8, 95}, {790, 8, 95}, {800, 9, 95}, {800, 9, 98}, {650, 9, 98}, {590, 8, 98}, {590, 8, 95}, {-850, 10, 95}, {-850, 10, 99}};
    for (int i = 0; i < 2; ++i) hud_bgm_step(&w, in);
    for (const Step& s : steps) {
        w.team_gauge[0].points = s.diff > 0 ? s.diff : 0;
        w.team_gauge[1].points = s.diff < 0 ? -s.diff : 0;
        hud_bgm_step(&w, in);
        EXPECT_EQ(w.bgm_state, s.state) << s.diff;
        EXPECT_EQ(w.bgm_id, s.id) << s.diff;
    }
}

TEST(BattleMusic, ItemMusicHoldsTwelveSecondsThenReturns) {
    frame_clock_reset();
    BattleHudWork& w = fresh_work(0);
    MusicStreams streams;
    BgmInputs in;
    in.holds_special_item = true;
    hud_bgm_step(&w, in);
    EXPECT_EQ(MusicStreams::played, 88);
    for (int i = 0; i < 100; ++i) hud_bgm_step(&w, in);
    in.holds_special_item = false;  // let go: the item music runs on to its 12 s
    int frames = 101;  // at least 12 s from the start
    while (MusicStreams::played == 88 && frames < 2000) {
        hud_bgm_step(&w, in);
        ++frames;
    }
    EXPECT_NEAR(frames, 720, 2);
    EXPECT_EQ(MusicStreams::played, w.bgm_id);
}

// ---- Announcements ----

struct Said {
    int32_t id;
    bool event;
};

class Announce : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_reset();
        hud_request_reset();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        // What is said: the operators' and the system's lines, as the voice streams hear them.
        said_sink() = &said;
        imports->say_operator = [](int32_t id, int) {
            said_sink()->push_back({id, false});
            return true;
        };
        imports->say_system = [](int32_t id, int) {
            said_sink()->push_back({id, true});
            return true;
        };
        game_flow().game_result = &outcome;
    }
    void TearDown() override {
        said_sink() = nullptr;
        hud_set_cue_sink(nullptr);
        game_flow().game_result = nullptr;
    }
    // One update with the remaining time moving from `from` to `to` frames.
    void step(BattleHudWork& w, int32_t from, int32_t to) {
        w.prev_remain_frames = from;
        w.remain_frames = to;
        hud_announce_update(&w);
    }
    std::vector<int32_t> ids() const {
        std::vector<int32_t> v;
        for (const Said& s : said) v.push_back(s.id);
        return v;
    }
    static std::vector<Said>*& said_sink() {
        static std::vector<Said>* sink = nullptr;
        return sink;
    }
    std::vector<Said> said;
    std::vector<int32_t> cues;
    GameResultSummary outcome{};
    ScopedImports<HudImports> imports{hud_imports()};
};

TEST_F(Announce, CountdownAndGaugeNoticesByTable) {
    struct Case {
        const char* name;
        int kind;
        float from_s, to_s;       // the remaining time of the tested update
        float gauge_own, gauge_enemy;
        std::vector<int32_t> want;
        int notice;
        float elapsed_s = 0;
    } cases[] = {
        {"301 s", 0, 301.02f, 300.98f, 1, 1, {0x41004D3D}, 0},
        {"a 3-frame jump over 61 s", 0, 61.03f, 60.98f, 1, 1, {0x41004D3F}, 2},
        {"jump over 11 and 10 s: both, last notice stays", 0, 11.02f, 9.99f, 1, 1, {0x41004D44}, 8},
        {"control points: no 11-s voice", 2, 11.02f, 10.99f, 1, 1, {}, 7},
        {"control points: 301 s pre-marked", 2, 301.02f, 300.98f, 1, 1, {}, -1},
        {"enemy gauge drops to 0.45: two notices", 0, 400, 399.9f, 1, 0.45f, {60, 61}, 24},
        {"own gauge 0.2: the low voice waits its 10 s", 0, 400, 399.9f, 0.2f, 1, {52, 53, 54}, 20},
        {"free-for-all countdown from the event table", 5, 61.02f, 60.99f, 1, 1, {0x44004D0B}, 2, 540},
        {"free-for-all: the first 20 % silent", 5, 61.02f, 60.99f, 1, 1, {}, -1, 100},
    };
    for (const Case& c : cases) {
        said.clear();
        cues.clear();
        BattleHudWork& w = fresh_work(c.kind);
        w.elapsed_frames = F(c.elapsed_s);
        hud_announce_init(&w);
        step(w, F(599), F(598));  // the first pass only marks
        w.team_gauge[0].gauge = c.gauge_own;
        w.team_gauge[1].gauge = c.gauge_enemy;
        step(w, F(c.from_s), F(c.to_s));
        EXPECT_EQ(ids(), c.want) << c.name;
        EXPECT_EQ(hud_announce().operator_notice, c.notice) << c.name;
        // Never again in this battle, whatever the next frames do.
        said.clear();
        step(w, F(c.from_s), F(c.to_s));
        EXPECT_TRUE(std::find_if(said.begin(), said.end(), [&](const Said& s) {
                        for (int32_t id : c.want)
                            if (id == s.id && id != 55) return true;
                        return false;
                    }) == said.end())
            << c.name;
    }
}

TEST_F(Announce, FirstPassAndBattleOverMarkWithoutSaying) {
    BattleHudWork& w = fresh_work(0);
    hud_announce_init(&w);
    step(w, F(301.5f), F(300.5f));  // first pass: marked, silent
    EXPECT_TRUE(said.empty());
    step(w, F(300.5f), F(300.4f));
    EXPECT_TRUE(said.empty());      // not said later either
    w.flags |= HUD_BATTLE_OVER;
    step(w, F(181.5f), F(180.5f));
    EXPECT_TRUE(said.empty());
    w.flags &= ~HUD_BATTLE_OVER;
    step(w, F(181.5f), F(180.5f));
    EXPECT_TRUE(said.empty());      // marked while the battle was over
}

TEST_F(Announce, LeadRemindersAndPointBattleRules) {
    struct Case {
        int diff;
        std::vector<int32_t> want;
    } cases[] = {{250, {177}}, {150, {}}, {-80, {178}}, {-150, {}}, {-300, {179}}};
    for (const Case& c : cases) {
        said.clear();
        BattleHudWork& w = fresh_work(6);
        hud_announce_init(&w);
        w.team_gauge[0].points = 1000 + c.diff;
        w.team_gauge[1].points = 1000;
        step(w, F(500), F(499));
        said.clear();
        step(w, F(361.05f), F(360.95f));
        EXPECT_EQ(ids(), c.want) << c.diff;
    }
}

TEST_F(Announce, FinalResultTeamAndCoop) {
    struct Case {
        int kind;
        bool coop;
        int winner;
        int reason;
        bool crushing;
        int32_t want;
        bool event;
    } cases[] = {
        {0, false, 0, 0, false, 131, false}, {0, false, 1, 0, true, 136, false}, {0, false, 0, 1, false, 133, false},
        {3, true, 0, 0, true, 132, true},    {3, true, 0, 0, false, 133, true},  {3, true, 1, 0, true, 135, true},
        {3, true, 1, 0, false, 134, true},
    };
    for (const Case& c : cases) {
        said.clear();
        BattleHudWork& w = fresh_work(c.kind);
        w.winner_team = c.winner;
        outcome = GameResultSummary{};
        outcome.factor = uint8_t(c.reason);
        outcome.flag2 = c.crushing;
        hud_announce_init(&w);
        step(w, F(500), F(499));
        hud_announce_request2(ANN2_FINAL);
        step(w, F(499), F(498));
        ASSERT_FALSE(said.empty()) << c.want;
        EXPECT_EQ(said.front().id, c.want);
        EXPECT_EQ(said.front().event, c.event);
        said.clear();
        hud_announce_request2(ANN2_FINAL);
        step(w, F(498), F(497));
        EXPECT_TRUE(said.empty());  // once
    }
}

TEST_F(Announce, RepeatedAlertFirstReportThenReminders) {
    BattleHudWork& w = fresh_work(0);
    hud_announce_init(&w);
    step(w, F(500), F(499));
    hud_request_work().alert_a |= ANN2_ALERT_A;  // through the request interface
    step(w, F(499), F(498));
    EXPECT_EQ(ids(), (std::vector<int32_t>{59}));
    // Requests every second: the reminder after its 30 s, then every 10 s.
    said.clear();
    int32_t t = F(498);
    for (int s = 0; s < 45; ++s) {
        for (int f = 0; f < 59; ++f, --t) step(w, t, t - 1);
        hud_request_work().alert_a |= ANN2_ALERT_A;
        step(w, t, t - 1);
        --t;
    }
    EXPECT_EQ(ids(), (std::vector<int32_t>{56, 56}));
}

// ---- Chat limits ----

TEST(ChatLimits, BurstsCooldownAndHelpCalls) {
    frame_clock_reset();
    std::vector<int32_t> cues;
    hud_set_cue_sink([&](int32_t cue, uint32_t) { cues.push_back(cue); });
    TestPlayers players;
    ChatWire wire;
    struct Send {
        float after_s;  // since the previous send
        int kind;
        bool want;
    };
    struct Case {
        const char* name;
        std::vector<Send> sends;
    } cases[] = {
        {"inside the 0.5 s cool-down", {{0, 1, true}, {0.4f, 1, false}, {0.2f, 1, true}}},
        {"a fourth within 4 s locks for 10 s", {{0, 1, true}, {1, 1, true}, {1, 1, true}, {1, 1, true}, {1, 1, false}, {9.5f, 1, true}}},
        {"spaced bursts never lock", {{0, 1, true}, {1, 1, true}, {1, 1, true}, {4.1f, 1, true}, {1, 1, true}}},
        {"two help calls within 5 s lock", {{0, 27, true}, {4, 27, true}, {1, 1, false}, {10, 1, true}}},
        {"help calls 6 s apart do not", {{0, 27, true}, {6, 27, true}, {1, 1, true}}},
    };
    for (const Case& c : cases) {
        BattleHudWork& w = fresh_work(0);
        for (const Send& s : c.sends) {
            for (int f = 0; f < F(s.after_s); ++f) hud_chat_limits_step(&w, 1);
            const int before[8] = {w.chat_limits[0], w.chat_limits[1], w.chat_limits[2], w.chat_limits[3],
                                   w.chat_limits[4], w.chat_limits[5], w.chat_limits[6], w.chat_limits[7]};
            cues.clear();
            EXPECT_EQ(hud_chat_send(0, -1, &w, s.kind, -2), s.want) << c.name;
            if (!s.want) {
                EXPECT_EQ(cues, (std::vector<int32_t>{CHAT_REFUSED_CUE})) << c.name;
                EXPECT_EQ(0, std::memcmp(before, w.chat_limits, sizeof before)) << c.name;  // no counter moved
            }
        }
    }
    // The help total: from the seventh call on only a pilot simulated here is heard.
    BattleHudWork& w = fresh_work(0);
    w.chat_limits[CHAT_HELP_TOTAL] = 7;
    ChatWire::sent().clear();
    EXPECT_FALSE(hud_chat_send(0, -1, &w, 27, 3));
    EXPECT_TRUE(ChatWire::sent().empty());
    EXPECT_EQ(w.chat_limits[CHAT_COOLDOWN], F(0.5f));  // counted all the same
    // What passes goes out as the message form: value, addressee and the chat row.
    BattleHudWork& w2 = fresh_work(0);
    ChatWire::sent().clear();
    EXPECT_TRUE(hud_chat_send(4, -1, &w2, 24, 0));
    EXPECT_EQ(ChatWire::sent(), (std::vector<ChatWire::Sent>{{4, -1, 24}}));
    hud_set_cue_sink(nullptr);
}

// ---- End sequence ----

class EndSequence : public ::testing::Test {
protected:
    void SetUp() override {
        frame_clock_reset();
        hud_set_cue_sink([this](int32_t cue, uint32_t) { cues.push_back(cue); });
        // This cabinet's pilot 0 on team 0; the front end and the sound layer as fakes that
        // note what the sequence asks of them.
        set_local_player(0);
        players.records[0].team = 0;
        static EndSequence* self;
        self = this;
        core->cutscene_playing = [] { return self->cutscene_frames > 0 && self->cutscene_frames--; };
        imports->voice_play = [](int32_t v) { self->calls.push_back("voice " + std::to_string(v)); };
        imports->music_volume = [](float) { self->calls.push_back("fade"); };
        imports->sortie_screen_close = [] { self->calls.push_back("sortie"); };
        imports->cutscene_start = [](int32_t id) { self->calls.push_back("scene " + std::to_string(id)); };
        imports->cutscene_battle_ended = [] { self->calls.push_back("hold"); };
        imports->cutscene_finished = [] { return self->cutscene_at_end; };
        imports->music_playing = [](int) { return false; };
        imports->music_play = [](int) {};
        game_flow().game_result = &outcome;
    }
    void TearDown() override {
        hud_set_cue_sink(nullptr);
        game_flow().game_result = nullptr;
        hud_banner_exit(&battle_hud_work());
        aet_obj_release(&battle_hud_work().end_obj);
    }
    // The sequence stepped as the HUD steps it, the banner after it (with banners, by
    // default, that go idle at once: no layouts here).
    int run(BattleHudWork& w, bool banner_updates = true) {
        w.end_obj = aet_obj_create();
        w.end_step = 0;
        int frames = 0;
        banner = -1;
        while (end_sequence_step(&w) && frames < 5000) {
            if (hud_banner_work().state == 1) banner = hud_banner_work().kind;
            if (banner_updates) hud_banner_update(&w);
            ++frames;
        }
        return frames;
    }
    TestPlayers players;
    ScopedImports<HudImports> imports{hud_imports()};
    ScopedImports<CoreImports> core{core_imports()};
    std::vector<std::string> calls;
    std::vector<int32_t> cues;
    int cutscene_frames = 0;
    bool cutscene_at_end = false;
    int banner = -1;  // the banner kind the sequence put up
    GameResultSummary outcome{};
};

TEST_F(EndSequence, EndingsByTable) {
    struct Case {
        const char* name;
        int kind;
        bool coop;
        int winner;
        int reason;
        bool decided, crushing;
        float own_gauge, remain_s;
        const char* message;
        int32_t cue;
        int banner, cutscene;  // -1: none
        std::vector<std::string> calls;
    } cases[] = {
        {"time-over loss", 0, false, 1, 1, false, false, 0.5f, 0, "end_timeover", 65563, 6, 5, {"hold", "fade", "sortie"}},
        {"goal win, crushing", 0, false, 0, 4, true, true, 0.5f, 100, "end_tsc_bigwin", 65562, 7, 0,
         {"hold", "fade", "sortie"}},
        {"core win", 0, false, 0, 0, false, false, 0.9f, 100, "core_success", 65562, 7, 0, {"hold", "fade", "sortie"}},
        {"co-op core victory", 3, true, 0, 0, false, false, 0.5f, 100, "union_success", 65562, 8, 1,
         {"voice 1137465947", "hold", "fade", "sortie"}},
        // The Aether battles close on their win scene (120) or lose scene (119).
        {"aether goal win", 6, false, 0, 4, true, true, 0.5f, 100, "end_tsc_bigwin", 65562, 7, 0,
         {"scene 120", "hold", "fade", "sortie"}},
        {"aether time-over loss", 6, false, 1, 1, false, false, 0.5f, 0, "end_timeover", 65563, 6, 5,
         {"scene 119", "hold", "fade", "sortie"}},
        {"trial end: no voice, no cut-scene", 0, false, 0, 2, false, false, 0.5f, 100, "trial_end", 65563, -1, -1, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        cues.clear();
        game_flow().play_type = c.coop ? 7 : 0;
        hud_banner_work().kind = -1;  // no banner yet
        hud_banner_work().state = 0;
        BattleHudWork& w = fresh_work(c.kind);
        w.phase = PHASE_ENDING;
        w.winner_team = c.winner;
        w.team_gauge[0].gauge = c.own_gauge;
        w.remain_frames = F(c.remain_s);
        outcome = GameResultSummary{};
        outcome.factor = uint8_t(c.reason);
        outcome.valid = c.decided;
        outcome.flag2 = c.crushing;
        const int frames = run(w);
        EXPECT_STREQ(end_sequence_choice().message, c.message) << c.name;
        // The message's cue, then the banner's.
        std::vector<int32_t> want{c.cue};
        if (c.banner >= 0) want.push_back(hud_banner_cue(c.banner));
        EXPECT_EQ(cues, want) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        // The status banner of the ending went up, forced past anything that hides it.
        EXPECT_EQ(banner, c.banner) << c.name;
        if (c.cutscene >= 0) {
            EXPECT_EQ(end_sequence_choice().cutscene, c.cutscene) << c.name;
        }
        EXPECT_GE(frames, F(3) - 1) << c.name;  // the message holds at least 3 s
        EXPECT_LT(frames, F(4)) << c.name;
        aet_obj_release(&w.end_obj);
    }
    // The co-op victory's voice follows the enemy manager's battle-enemy mode: a stage of
    // enemy mode 1 speaks the other line, under the variant rule too (mode 3); a plain stage
    // under the variant rule (mode 2) keeps the first.
    GameRuleRecord& rule = battle_setup().rule;
    const uint32_t saved = rule.flags;
    EneData data;
    EneStageRow row;
    row.stage = game_flow().stage_id;
    data.stages.push_back(row);
    const struct {
        int stage_mode;
        bool variant;
        const char* voice;
    } modes[] = {{1, false, "voice 1137597019"}, {1, true, "voice 1137597019"}, {0, true, "voice 1137465947"}};
    for (const auto& m : modes) {
        data.stages[0].stage_mode = m.stage_mode;
        ene_data_install(&data);  // a copy: installed again for each row
        rule.flags = m.variant ? saved | (1u << 22) : saved & ~(1u << 22);
        calls.clear();
        game_flow().play_type = 7;
        hud_banner_work().kind = -1;
        hud_banner_work().state = 0;
        BattleHudWork& w = fresh_work(3);
        w.phase = PHASE_ENDING;
        w.winner_team = 0;
        w.team_gauge[0].gauge = 0.5f;
        w.remain_frames = F(100);
        outcome = GameResultSummary{};
        run(w);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], m.voice) << m.stage_mode << (m.variant ? " variant" : "");
        aet_obj_release(&w.end_obj);
    }
    // While the sound layer's voices are off (the attract silence), the victory says nothing.
    snd_block_requests(true);
    calls.clear();
    hud_banner_work().kind = -1;
    hud_banner_work().state = 0;
    BattleHudWork& quiet = fresh_work(3);
    quiet.phase = PHASE_ENDING;
    quiet.winner_team = 0;
    quiet.team_gauge[0].gauge = 0.5f;
    quiet.remain_frames = F(100);
    outcome = GameResultSummary{};
    run(quiet);
    snd_block_requests(false);
    for (const std::string& c : calls) EXPECT_NE(c.rfind("voice ", 0), 0u) << c;
    EXPECT_FALSE(calls.empty()) << "the ending still runs";
    aet_obj_release(&quiet.end_obj);
    ene_data_install(nullptr);
    rule.flags = saved;
}

// The result's banner plays out before the battle ends; one that never ends is cut at
// six seconds.
TEST_F(EndSequence, WaitsForTheResultBannerUpToItsBound) {
    BattleHudWork& w = fresh_work(0);
    w.winner_team = 0;
    outcome = GameResultSummary{};
    w.team_gauge[0].gauge = 0.5f;
    outcome.factor = 1;
    hud_banner_work().state = 0;
    const int frames = run(w, false);
    EXPECT_EQ(banner, 8);
    EXPECT_TRUE(hud_banner_showing());
    EXPECT_GE(frames, F(3) + F(6) - 1);
    EXPECT_LE(frames, F(3) + F(6) + 1);
}

// The battle waits while the end cut-scene plays; a scene that holds its last frame (the
// end scenes do) no longer holds the battle.
TEST_F(EndSequence, WaitsForTheCutScene) {
    for (const bool at_end : {false, true}) {
        BattleHudWork& w = fresh_work(0);
        w.winner_team = 0;
        outcome = GameResultSummary{};
        outcome.factor = 1;
        cutscene_frames = 100;
        cutscene_at_end = at_end;
        const int frames = run(w);
        if (at_end)
            EXPECT_LT(frames, F(3) + 10);
        else
            EXPECT_GE(frames, F(3) + 99);
        EXPECT_EQ(w.end_wait_frames, 60);
        aet_obj_release(&w.end_obj);
    }
}

// The battle's end takes every field item with it: placed sentries, mines and bits are
// marked to end before the end cut-scene (the item task drops them on its next update). A
// trial end (no result step) leaves them.
TEST_F(EndSequence, EveryFieldItemEndsWithTheBattle) {
    task_system_init();
    item_table_install(item_table_demo(0));
    item_task_open();
    ItemTaskWork* items = item_task_work();
    ASSERT_NE(items, nullptr);
    auto place = [&] {
        for (int def : {7, 8, 159}) ASSERT_NE(item_create(ITEM_KEY_NONE, *items, 0, def), nullptr);
        ASSERT_EQ(item_live_count(), 3);
    };
    struct Ending {
        const char* name;
        int reason;
        int left;  // items not marked to end
    };
    for (const Ending& e : {Ending{"time over", 1, 0}, Ending{"core destroyed", 0, 0}, Ending{"trial end", 2, 3}}) {
        place();
        BattleHudWork& w = fresh_work(0);
        w.winner_team = 0;
        w.team_gauge[0].gauge = 0.5f;
        outcome = GameResultSummary{};
        outcome.factor = uint8_t(e.reason);
        run(w);
        int going = 0;
        item_for_each(
            [](ItemWork& it, void* n) {
                *static_cast<int*>(n) += (it.flags & IF_DEAD) ? 1 : 0;
                return true;
            },
            &going);
        EXPECT_EQ(3 - going, e.left) << e.name;
        item_remove_all();
        item_task_update(items);
        aet_obj_release(&w.end_obj);
    }
    close_all_tasks();
    item_table_clear();
}

// ---- Campaigns ----

TEST(Campaign, BannerNameByTable) {
    struct Case {
        uint32_t setting, flow;
        bool locked, coop;
        int event_mode;
        const char* name;
        int32_t bits, plain;
    } cases[] = {
        {0x0000, 0, false, false, 0, "in", 0, 0},
        {0x0110 | 0x20, 0, false, false, 0, "in_BC_DC", 3, 1},
        {0x4010, 0, false, false, 0, "in_SB", 16, 0},
        {0x0010 | 8, 0, false, false, 0, "in", 0, 0},             // setting bit 3 suppresses all
        {0x0010, 0x4000, false, false, 0, "in", 0, 0},            // flow bit 14 suppresses break
        {0x0040, 0x4000, false, false, 0, "in_CC", 4, 0},         // ... but not class-up
        {0x0040, 0, true, false, 0, "in", 0, 0},                  // class-up needs an unlocked flow
        {0x0C40, 0, false, true, 0, "in_UC", 8, 8},               // co-op: union, no class-up
        {0x0000, 0, false, false, 2, "in_AD2", 0x40, 0},
    };
    for (const Case& c : cases) {
        int32_t bits = -1, plain = -1;
        EXPECT_EQ(hud_campaign_name(c.setting, c.flow, c.locked, c.coop, c.event_mode, &bits, &plain), c.name) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(plain, c.plain) << c.name;
    }
}

TEST(Campaign, MinuteNoticeOnlyWithACampaign) {
    frame_clock_reset();
    int notices = 0;
    uint32_t& setting = hud_battle_facts().setting_flags;  // the client game setting's flag word
    setting = 0;
    BattleHudWork& w = fresh_work(0);
    for (int f = 0; f < F(130); ++f) notices += hud_minute_notice(&w);
    EXPECT_EQ(notices, 0);
    setting = 0x100;  // double campaign
    for (int f = 0; f < F(130); ++f) notices += hud_minute_notice(&w);
    EXPECT_EQ(notices, 2);
    hud_battle_facts_reset();
}

TEST(Campaign, FreeForAllMilestonesScaleWithTheLimit) {
    frame_clock_reset();
    std::vector<float> at;
    for (float limit : {600.0f, 300.0f}) {
        at.clear();
        BattleHudWork& w = fresh_work(5);
        w.time_limit_frames = F(limit);
        hud_info_panel_work().trigger = 0;
        for (int32_t r = F(limit); r > 0; r -= 3) {  // 3-frame steps
            w.prev_remain_frames = r;
            w.remain_frames = r - 3;
            if (hud_ffa_milestones(&w)) at.push_back(float(w.remain_frames) / 60.0f);
        }
        EXPECT_EQ(hud_info_panel_work().trigger, 1) << "the information panel's byte is set";
        ASSERT_EQ(at.size(), 3u) << limit;
        const float s = limit / 600.0f;
        EXPECT_NEAR(at[0], 340 * s, 0.06f);
        EXPECT_NEAR(at[1], 190 * s, 0.06f);
        EXPECT_NEAR(at[2], 40 * s, 0.06f);
    }
}

// ---- Wave ranking ----

TEST(WaveRank, RowsFollowTheRankingAndTheWaveSoundLoops) {
    frame_clock_reset();
    TestPlayers players;
    std::vector<uint32_t> loop;
    hud_set_cue_sink([&](int32_t cue, uint32_t flags) {
        if (cue == WAVE_RANK_CUE) loop.push_back(flags);
    });
    BattleHudWork& w = fresh_work(5);
    wave_rank_setup(&w);
    // No battle scored: the ranking is empty and no row has a pilot.
    wave_rank_update(&w);
    for (const WaveRow& r : wave_rank().rows) EXPECT_EQ(r.player, -1);
    EXPECT_TRUE(loop.empty());
    WavePilot pilots[3];
    pilots[0] = {3, 0.85f, 0, 0};
    pilots[1] = {5, 0.1f, 0, 1};
    wave_rank_show(&w, pilots);
    EXPECT_EQ(wave_rank().rows[0].player, 3);
    EXPECT_EQ(wave_rank().rows[1].side, 1);
    EXPECT_EQ(wave_rank().rows[2].player, -1);  // only two listed
    EXPECT_EQ(wave_rank().rows[2].side, -1);
    EXPECT_EQ(loop, (std::vector<uint32_t>{HUD_CUE_LOOP}));
    wave_rank_show(&w, pilots);
    EXPECT_EQ(loop.size(), 1u);  // kept, not asked again
    pilots[0].wave = 0.7f;       // off the wave: the sound stops, the pilot stays
    wave_rank_show(&w, pilots);
    EXPECT_EQ(loop.back(), HUD_CUE_STOP);
    EXPECT_EQ(wave_rank().rows[0].side, 0);
    wave_rank_release(&w);
    hud_set_cue_sink(nullptr);
    EXPECT_EQ(wave_rank_np_text(7), "::7");
    EXPECT_EQ(wave_rank_np_text(1234), "999");
    EXPECT_EQ(wave_rank_np_text(45), ":45");
}

// The rows' wave value and momentum are the listed pilots' aether share and rank-change
// streak in their score records.
TEST(WaveRank, RowsReadTheWaveAndMomentumOfTheScoreRecords) {
    TestPlayers players;
    score_env() = ScoreEnv();
    score_task_init();
    for (int i = 0; i < kPlayerCount; ++i) score_record_setup(i);
    // The ranking of this frame, as the score task builds it: 3 first, then 5.
    RankTable& table = const_cast<RankTable&>(score_rank_table());
    table = RankTable{};
    table.lists[2].count = 2;
    table.lists[2].entries[0].player = 3;
    table.lists[2].entries[1].player = 5;
    table.lists[2].entries[1].place = 1;
    score_record(3)->aether_ratio = 0.85f;
    score_record(3)->climb_streak = 2;
    score_record(5)->aether_ratio = 0.4f;
    WavePilot pilots[3];
    wave_rank_read(pilots);
    EXPECT_EQ(pilots[0].player, 3);
    EXPECT_FLOAT_EQ(pilots[0].wave, 0.85f);
    EXPECT_EQ(pilots[0].momentum, 2);
    EXPECT_EQ(pilots[1].player, 5);
    EXPECT_FLOAT_EQ(pilots[1].wave, 0.4f);
    EXPECT_EQ(pilots[1].momentum, 0);
    EXPECT_EQ(pilots[2].player, -1);
    table = RankTable{};
    score_task_exit();
    score_env() = ScoreEnv();
}

// The plates' nodes read the pilot's place, NP and avatar from the scores and the records.
TEST(WaveRank, NodeCallbacksDrawRankNpAndAvatarOfThePilot) {
    spr_queue_clear();
    TestPlayers players;
    SprDraw tmpl{};
    tmpl.color = 0xFFFFFFFFu;
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    tmpl.priority = 11;
    auto drawn = [] {
        std::vector<uint32_t> v;
        for (int i = 0; i < spr_queue_count(false, 11); ++i) {
            int kind = 0;
            v.push_back(spr_queue_node(false, 11, i, &kind)->sprite_id);
        }
        spr_queue_clear();
        return v;
    };
    for (auto [rank, icon] : {std::pair{0, 0x209F5u}, {1, 0x209F6u}, {2, 0x209F7u}, {255, 0x209F7u}, {-4, 0x209F5u}})
        EXPECT_EQ(wave_rank_icon(rank), icon) << rank;
    EXPECT_TRUE(wave_rank_draw_rank(&tmpl, 5));  // no battle: not listed, rank 255, the third icon
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0x209F7}));
    EXPECT_TRUE(wave_rank_draw_np(&tmpl, 3));  // "::0" drawn right to left: the 0, then two ":" glyphs
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0x204D7, 0x204D7 + 10, 0x204D7 + 10}));
    EXPECT_TRUE(wave_rank_draw_np_large(&tmpl, 5));
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0x204E2}));
    EXPECT_FALSE(wave_rank_draw_avatar(&tmpl, 4)) << "the pool holds no avatar";
    EXPECT_FALSE(wave_rank_draw_rank(&tmpl, 24));  // no such player: nothing drawn
    EXPECT_FALSE(wave_rank_draw_name(&tmpl, 30));
    EXPECT_TRUE(drawn().empty());
}

// The digit sets' filler (the glyph ':' draws, padding "::7") is an unlit zero: the zero's
// shape at a faint alpha, where a ':' of the font would read as "::7". Both sets' eleventh
// sprites are cut from it.
TEST(WaveRank, TheDigitSetsFillerIsAFaintZero) {
    SprWriteBank bank;
    ASSERT_TRUE(battle_art_add_digits(bank, legibility_font));
    ASSERT_EQ(bank.textures.size(), 1u);
    const TexsetLevel& lv = bank.textures[0].levels[0];
    auto cell = [&](uint32_t id) {
        const SprWriteSprite& sp = bank.sprites.at(size_t(spr_id_index(id)));
        std::vector<int> alpha;
        for (int y = 0; y < int(sp.height); ++y)
            for (int x = 0; x < int(sp.width); ++x)
                alpha.push_back(lv.data[(size_t(lv.height - 1 - (int(sp.y) + y)) * lv.width + size_t(int(sp.x) + x)) * 4 + 3]);
        return alpha;
    };
    for (uint32_t first : {0x204D7u, 0x204E2u}) {
        const std::vector<int> zero = cell(first), filler = cell(first + 10);
        ASSERT_EQ(filler.size(), zero.size()) << "one zero wide";
        int most = 0;
        for (size_t i = 0; i < zero.size(); ++i) {
            EXPECT_EQ(filler[i], zero[i] * int(kBattleArtFillerAlpha) / 255) << i;
            most = std::max(most, zero[i]);
        }
        EXPECT_GT(most, 200) << "the zero is inked in full";
    }
}

// The pilots' avatars: made under the pilot's key the update after an element asks for one
// (from the pilot's items, a bot's from the default set), never for a record that stands for
// an enemy unit or is empty; an enemy unit's pilot numbered as a player index (21) is not
// taken for that player's; each draw gives its look-up's reference back, a pilot whose items
// changed gets a new one, and the HUD's end leaves the pool empty.
TEST(PilotAvatars, MadeWhenAskedRemadeForNewItemsAndGivenBack) {
    DemoAvatarPool pool;
    ASSERT_TRUE(pool.loaded);
    TestPlayers players;
    players.records[3].entry.valid = 1;
    players.records[3].entry.avatar[0] = 100;
    players.records[3].entry.avatar[1] = 101;
    players.records[5].entry.valid = 1;  // a bot: no items
    players.records[7].entry.valid = 1;
    players.records[7].enemy_id = -40;
    players.records[21].entry.valid = 1;
    AvatarInst* enemy_pilot = avatar_create(21);  // the enemy side's first set-up pilot
    SprDraw tmpl{};
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    for (int p : {3, 5, 7, 9, 21}) EXPECT_FALSE(hud_draw_avatar(&tmpl, hud_pilot_avatar_key(p), 64.0f)) << p;
    hud_pilot_avatars_update();
    for (auto [p, held] : {std::pair{3, true}, {5, true}, {7, false}, {9, false}, {4, false}, {21, true}})
        EXPECT_EQ(hud_pilot_avatar_held(p), held) << p;
    EXPECT_EQ(avatar_pool_used(), 4);
    AvatarInst* pilot21 = avatar_find(hud_pilot_avatar_key(21));
    EXPECT_NE(pilot21, enemy_pilot);
    avatar_release(&pilot21);
    avatar_release(&enemy_pilot);
    AvatarInst* three = avatar_find(hud_pilot_avatar_key(3));
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->group, 0) << "the pilot's items make an avatar of their group";
    EXPECT_EQ(three->refs, 2);
    for (int i = 0; i < 5; ++i) hud_draw_avatar(&tmpl, hud_pilot_avatar_key(3), 64.0f);
    EXPECT_EQ(three->refs, 2) << "every draw gives its look-up's reference back";
    avatar_release(&three);
    // New items for pilot 3: its avatar goes and is made anew once asked for again.
    players.records[3].entry.avatar[1] = 0;
    hud_pilot_avatars_update();
    EXPECT_FALSE(hud_pilot_avatar_held(3));
    EXPECT_EQ(avatar_pool_used(), 2);
    hud_draw_avatar(&tmpl, hud_pilot_avatar_key(3), 64.0f);
    hud_pilot_avatars_update();
    EXPECT_TRUE(hud_pilot_avatar_held(3));
    hud_pilot_avatars_release();
    EXPECT_EQ(avatar_pool_used(), 0);
    avatar_pool_construct();
    avatar_data_reset();
}

// ---- Team information ----

TEST(TeamInfo, RowsOrderLeaversAndDamage) {
    TeamMate mates[24];
    auto mate = [](int member, int state = 2) {
        TeamMate m;
        m.present = m.entered = m.friendly = true;
        m.state = state;
        m.member = member;
        return m;
    };
    GameRuleRecord rule{};
    rule.max_player = 4;
    GameRuleRecord* was = game_flow().rule;
    game_flow().rule = &rule;
    // A team of two in a point battle: one teammate, the last row only.
    BattleHudWork& w = fresh_work(6);
    mates[0] = mate(1);
    mates[0].own = true;
    mates[9] = mate(2);
    team_info_setup(&w);
    EXPECT_EQ(team_info().team_info_mode, 0);
    EXPECT_EQ(team_info().team_info_rows, 1);
    team_info_show(&w, mates);
    EXPECT_EQ(team_info().mate[3], 9);
    EXPECT_EQ(team_info().mate[2], -1);
    // Down: the damage plate; up again: it plays out and goes.
    mates[9].state = 6;
    team_info_show(&w, mates);
    EXPECT_EQ(team_info().row[3].state[2], 1);
    EXPECT_EQ(team_info().row[3].value[2], 1);
    mates[9].state = 2;
    team_info_show(&w, mates);
    EXPECT_EQ(team_info().row[3].state[2], 2);
    team_info_show(&w, mates);
    EXPECT_EQ(team_info().row[3].state[2], 0);
    // Leaving the battle turns the row back into "noentry".
    mates[9].entered = false;
    team_info_show(&w, mates);
    EXPECT_EQ(team_info().row[3].value[0], -1);
    team_info_release(&w);
    // The console variant orders by member number, equal numbers by index.
    BattleHudWork& w6 = fresh_work(6);
    rule.max_player = 10;
    for (int p : {2, 5, 7, 11}) mates[p] = mate(p == 7 ? 1 : p == 11 ? 1 : p == 2 ? 3 : 2);
    team_info_setup(&w6);
    EXPECT_EQ(team_info().team_info_mode, 0);
    EXPECT_EQ(team_info().team_info_rows, 4);
    team_info_show(&w6, mates);
    EXPECT_EQ(team_info().mate[0], 7);
    EXPECT_EQ(team_info().mate[1], 11);
    EXPECT_EQ(team_info().mate[2], 5);
    EXPECT_EQ(team_info().mate[3], 2);
    team_info_release(&w6);
    // Outside point battles the team-format panel needs the rule's team-format byte, which
    // the game setting does not keep: no panel.
    BattleHudWork& w0 = fresh_work(0);
    team_info_setup(&w0);
    EXPECT_EQ(team_info().team_info_mode, -1);
    team_info_release(&w0);
    game_flow().rule = was;
    EXPECT_EQ(team_info_number_icon(0), 0x20514u);
    EXPECT_EQ(team_info_number_icon(9), 0x20518u);
    EXPECT_EQ(team_info_sortie_icon(2, false), 0x204EFu);
    EXPECT_EQ(team_info_sortie_icon(7, false), 0x204EEu);
}

// The rows read the real records: who is a friend, entered, down; this cabinet's own player
// never lists itself.
TEST(TeamInfo, UpdateReadsTheTeammatesFromThePlayerRecords) {
    TestPlayers players;
    GameRuleRecord rule{};
    rule.max_player = 10;
    GameRuleRecord* was = game_flow().rule;
    game_flow().rule = &rule;
    set_local_player(0);
    // 0 is this cabinet's; 1 and 2 friends that entered; 3 a friend not entered; 4 a friend
    // simulated elsewhere and not ready; 5 ready; 12 an enemy.
    for (int p : {0, 1, 2, 3, 4, 5, 12}) {
        PlayerWork& r = players.records[size_t(p)];
        r.team = p == 12 ? 1 : 0;
        r.state = 2;
        r.flags = p == 3 ? 0 : pflag::ENTERED;
        if (p <= 3) r.flags |= pflag::HERE;
        r.flags2 = p == 5 ? 1 : 0;
        r.life = 50.0f;
        r.life_max = 100.0f;
    }
    TeamMate m;
    ASSERT_TRUE(team_info_mate(1, m));
    EXPECT_FLOAT_EQ(m.armour, 0.5f);
    EXPECT_TRUE(m.friendly && m.entered && !m.remote && !m.own);
    ASSERT_TRUE(team_info_mate(0, m));
    EXPECT_TRUE(m.own);
    ASSERT_TRUE(team_info_mate(12, m));
    EXPECT_FALSE(m.friendly);
    EXPECT_EQ(m.member, 1) << "the first of its team";
    // The member number: the place in the team by player index (0..5 are team 0's).
    for (auto [p, member] : {std::pair{0, 1}, {2, 3}, {5, 6}}) {
        ASSERT_TRUE(team_info_mate(p, m));
        EXPECT_EQ(m.member, member) << p;
    }
    EXPECT_FALSE(team_info_mate(24, m));
    EXPECT_FALSE(team_info_mate(-1, m));
    const std::vector<int> want = {1, 2, 5};
    BattleHudWork& w = fresh_work(6);
    team_info_setup(&w);
    team_info_update(&w);
    std::vector<int> shown;
    for (int i = 4 - team_info().team_info_rows; i < 4; ++i)
        if (team_info().mate[i] >= 0) shown.push_back(team_info().mate[i]);
    EXPECT_EQ(shown, want);
    for (int p : shown) EXPECT_NE(p, 0);
    team_info_release(&w);
    game_flow().rule = was;
}

// The team-format panel shows on the squad stages: the rule's first stage id is its format.
TEST(TeamInfo, TeamFormatPanelOnTheSquadStages) {
    TestPlayers players;
    GameRuleRecord rule{};
    rule.max_player = 8;
    GameRuleRecord* was = game_flow().rule;
    game_flow().rule = &rule;
    for (auto [stage, mode] : {std::pair{192, 1}, {204, 1}, {212, 1}, {5, -1}, {195, -1}}) {
        rule.stages[0] = uint8_t(stage);
        BattleHudWork& w = fresh_work(0);
        team_info_setup(&w);
        EXPECT_EQ(team_info().team_info_mode, mode) << stage;
        if (mode == 1) {
            EXPECT_EQ(team_info().team_info_rows, 3) << stage;
        }
        team_info_release(&w);
    }
    game_flow().rule = was;
}

TEST(TeamInfo, NodeIconsFollowTheTeammateRecord) {
    TestPlayers players;
    SprDraw tmpl{};
    tmpl.color = 0xFFFFFFFFu;
    tmpl.scale[0] = tmpl.scale[1] = tmpl.scale[2] = 1;
    tmpl.priority = 11;
    spr_queue_clear();
    EXPECT_TRUE(team_info_draw_number(&tmpl, 4));       // member 0: the first icon
    EXPECT_TRUE(team_info_draw_sortie_type(&tmpl, 4));  // no sortie type
    EXPECT_FALSE(team_info_draw_number(&tmpl, 30));     // outside 0..23
    EXPECT_FALSE(team_info_draw_sortie_type(&tmpl, -1));
    std::vector<uint32_t> v;
    for (int i = 0; i < spr_queue_count(false, 11); ++i) {
        int kind = 0;
        v.push_back(spr_queue_node(false, 11, i, &kind)->sprite_id);
    }
    spr_queue_clear();
    EXPECT_EQ(v, (std::vector<uint32_t>{0x20514, 0x204EE}));
    players.records[4].soldier = 2;  // sortied as a sniper
    EXPECT_TRUE(team_info_draw_sortie_type(&tmpl, 4));
    ASSERT_EQ(spr_queue_count(false, 11), 1);
    int kind = 0;
    EXPECT_EQ(spr_queue_node(false, 11, 0, &kind)->sprite_id, 0x204EFu);
    spr_queue_clear();
    EXPECT_TRUE(team_info_order(30, 4));  // outside 0..23 counts as 0, before member 1
    EXPECT_FALSE(team_info_order(4, 6));  // both the first of their team (nobody else is in)
    players.records[4].state = players.records[6].state = 2;
    EXPECT_TRUE(team_info_order(4, 6));  // 1 before 2
    EXPECT_TRUE(team_info_draw_number(&tmpl, 6));
    ASSERT_EQ(spr_queue_count(false, 11), 1);
    EXPECT_EQ(spr_queue_node(false, 11, 0, &kind)->sprite_id, 0x20515u);
    spr_queue_clear();
}

}  // namespace
