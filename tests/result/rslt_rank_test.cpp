// The class points page: the gauge's borders, the class change it writes (class byte, ace
// level, points, exemption, mission) and that it writes once per battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "hud/popup.h"
#include "result/results/rslt_art.h"
#include "result/results/rslt_frame.h"
#include "rslt_fixture.h"

namespace {

class RankPage : public ResultsFixture {
protected:
    std::unique_ptr<RsltWork> work = std::make_unique<RsltWork>();
    int32_t battle = 1;

    void SetUp() override {
        ResultsFixture::SetUp();
        *work = RsltWork{};
        work->mode = 1;
        outcome.valid = 1;
        outcome.factor = 0;
    }
    // The battle's record: the total change, the class-points start, the class flags.
    void record(int cls, int points_now, int start, int total, bool up, bool set, int new_class) {
        stats().b[rsltstats::CLASS] = uint8_t(cls);
        players.records[0].rank = cls;  // the pilot's record carries the class it entered with
        put32(stats().b, rsltstats::CLASS_POINTS, points_now);
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        put32(r->result, 36, total);
        put32(r->result, 68, start);
        r->result[44] = up;
        r->result[45] = set;
        put32(r->result, 48, new_class);
        outcome.battle_id = battle++;
        card.mark();
    }
    // Drives the page as the task does until it reports done.
    int run(RsltModeRank& page, int max_frames = 3000) {
        int f = 0;
        for (; f < max_frames; ++f) {
            if (work->limit_frames > 0) --work->limit_frames;
            if (work->lock_frames > 0) --work->lock_frames;
            const bool done = page.update(work.get());
            rslt_button_update(&work->frame.next, work.get());
            sound.take();  // the sound layer's step of the frame
            if (done) break;
        }
        return f;
    }
};

TEST_F(RankPage, ClassChangeByTable) {
    const int cap = int(int8_t(gen_param_get(nullptr)[5]));
    struct Case {
        const char* name;
        int cls, now, start, total;
        bool up, set;
        int new_class;
        int stores;          // stats blocks written
        int cls_after;
        int points_after;    // -1: not checked
        int exempt;          // -1: not checked
    };
    const Case cases[] = {
        {"at the cap no rise", cap, 0, 0, 10, true, false, 0, 0, cap, -1, -1},
        {"drop from 35 sets the exemption", 35, 0, 0, -10, false, true, 34, 1, 34, class_row(34).max_points / 2, 1},
        {"drop from 36 does not", 36, 0, 0, -10, false, true, 35, 1, 35, class_row(35).max_points / 2, 0},
        {"rise restarts at 0", 5, 10, 0, 10, true, false, 0, 1, 6, 0, 0},
        {"drop gives half the new class's border", 10, 0, 0, -5, false, true, 9, 1, 9,
         class_row(9).max_points / 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record(c.cls, c.now, c.start, c.total, c.up, c.set, c.new_class);
        card.pd.stats.b[pdstats::MISSION] = uint8_t(class_row(c.cls).mission_row);  // the promotion mission is the player's
        card.mark();  // what the page stores from here
        RsltModeRank page;
        page.begin(work.get());
        run(page);
        EXPECT_EQ(page.sub_page, 7);
        page.end(work.get());
        EXPECT_EQ(card.stats_changed(), c.stores > 0);
        EXPECT_EQ(stats().b[rsltstats::CLASS], c.cls_after);
        if (c.points_after >= 0) {
            EXPECT_EQ(get32(stats().b, rsltstats::CLASS_POINTS), c.points_after);
        }
        if (c.exempt >= 0) {
            EXPECT_EQ((stats().b[rsltstats::FLAGS] & 0x80) != 0, c.exempt == 1);
        }
    }
}

TEST_F(RankPage, GainPastTheUpperBorderStopsAtIt) {
    const int upper = class_row(5).max_points;
    record(5, upper + 20, upper - 10, 30, false, false, 0);
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    EXPECT_EQ(page.target_points, upper);
    EXPECT_EQ(page.gain, 10);
    EXPECT_FLOAT_EQ(page.target_ratio, 1.0f);
    run(page);
    EXPECT_EQ(page.shown_points, upper);
    EXPECT_FALSE(card.stats_changed());
    page.end(work.get());
}

TEST_F(RankPage, VoidBattleWritesNothingAndHalvesNoPenalty) {
    game_flow().flags |= 0x100;  // void
    record(8, 0, 0, -6, false, false, 0);
    score_record(-2)->result[96] = 3;  // a halved penalty would be shown
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    EXPECT_EQ(page.half_penalty, 0);
    run(page);
    page.end(work.get());
    EXPECT_FALSE(card.stats_changed());
    EXPECT_EQ(stats().b[rsltstats::CLASS], 8);
}

TEST_F(RankPage, ClassChangeIsStoredOnceEvenWhenTheTaskEndsEarly) {
    record(12, 0, 0, -8, false, true, 11);
    {
        card.mark();  // what the page stores from here
        RsltModeRank page;
        page.begin(work.get());
        page.end(work.get());  // the results closed before the change was shown
    }
    EXPECT_TRUE(card.stats_changed());
    EXPECT_EQ(stats().b[rsltstats::CLASS], 11);
    // A second page for the same battle (the results opened again) only shows.
    stats().b[rsltstats::CLASS] = 12;
    card.mark();
    RsltModeRank again;
    again.begin(work.get());
    run(again);
    again.end(work.get());
    EXPECT_FALSE(card.stats_changed());
    // Skipping through the page (time out) stores it once for a new battle.
    record(12, 0, 0, -8, false, true, 11);
    RsltModeRank skipped;
    skipped.begin(work.get());
    work->limit_frames = 0;
    run(skipped);
    skipped.end(work.get());
    EXPECT_TRUE(card.stats_changed());
}

TEST_F(RankPage, StampSoundsAreScheduledAndStoppedWhenSkipped) {
    using P = std::pair<int, int>;
    set_winner(0);  // this cabinet's side won decisively
    record(8, 0, 0, 0, false, false, 0);
    ScoreRecord* r = score_record(-2);
    const float r1 = 0.8f, r2 = 0.1f;
    std::memcpy(r->result + 80, &r1, 4);
    std::memcpy(r->result + 84, &r2, 4);
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    page.update(work.get());
    EXPECT_EQ(delayed(), (std::vector<P>{{0x10064, 60}, {0x10064, 90}, {0x10064, 120}, {0x10067, 80},
                                         {0x10067, 110}, {0x10065, 140}, {0x10063, 200}}));
    work->limit_frames = 0;  // the time runs out: skipped
    page.update(work.get());
    EXPECT_TRUE(delayed().empty()) << "every scheduled stamp sound stopped";
    page.end(work.get());

    // A void battle shows neither the outcome stamp nor the first ratio's.
    clear_delayed();
    game_flow().flags |= 0x100;
    RsltModeRank void_page;
    void_page.begin(work.get());
    void_page.update(work.get());
    EXPECT_EQ(delayed(), (std::vector<P>{{0x10064, 60}, {0x10064, 90}, {0x10064, 120}, {0x10065, 140}, {0x10063, 200}}));
    void_page.end(work.get());

    // A rated win with a negative base and a halved penalty: the breakdown's row 6 or 7 and the
    // win plate's sound after 390 frames.
    clear_delayed();
    game_flow().flags &= ~0x100u;
    battle_setup().rule.flags = 0x40;
    record(8, 0, 0, -4, false, false, 0);
    score_record(-2)->result[96] = 3;
    RsltModeRank win;
    win.begin(work.get());
    EXPECT_EQ(win.rated_win, 1);
    EXPECT_EQ(win.half_penalty, 1);
    win.update(work.get());
    const std::vector<P> win_cues = delayed();
    ASSERT_GE(win_cues.size(), 3u);
    EXPECT_EQ(win_cues[win_cues.size() - 3], P(0x10060, 200));
    EXPECT_EQ(win_cues[win_cues.size() - 2], P(0x10060, 560));
    EXPECT_EQ(win_cues.back(), P(0x10290, 390));
    win.end(work.get());
}

TEST_F(RankPage, BonusPlatesShareOneCue) {
    using P = std::pair<int, int>;
    struct Case {
        const char* name;
        int revenge, five_wins;
        uint32_t rule_flags;
        int penalty;
        int cues, delay;
    } cases[] = {
        {"revenge and five wins: one shared cue", 2, 1, 0, 0, 1, 400},
        {"halved penalty with a rated win: the later cue", 1, 0, 0x40, 3, 1, 510},
        {"no bonus: no plate cue", 0, 0, 0, 0, 0, 0},
    };
    set_winner(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clear_delayed();
        battle_setup().rule.flags = k.rule_flags;
        record(8, 0, 0, k.penalty ? -4 : 6, false, false, 0);
        ScoreRecord* r = score_record(-2);
        put32(r->result, 116, k.revenge);
        put32(r->result, 120, k.five_wins);
        put32(r->result, 96, k.penalty);
        card.mark();  // what the page stores from here
        RsltModeRank page;
        page.begin(work.get());
        page.update(work.get());
        const std::vector<P> d = delayed();
        const auto n = std::count_if(d.begin(), d.end(), [](const P& p) { return p.first == 0x1050A; });
        EXPECT_EQ(n, k.cues);
        if (k.cues) {
            EXPECT_NE(std::find(d.begin(), d.end(), P(0x1050A, k.delay)), d.end());
        }
        page.end(work.get());
        put32(r->result, 116, 0);
        put32(r->result, 120, 0);
        put32(r->result, 96, 0);
    }
    battle_setup().rule.flags = 0;
}

TEST_F(RankPage, ClassBandsAndPanelValues) {
    const int bands[][2] = {{0, 0}, {14, 0}, {19, 0}, {20, 1}, {29, 2}, {34, 3}, {35, 4}, {45, 4}, {60, 0}};
    for (const auto& b : bands) EXPECT_EQ(rslt_class_band(b[0]), b[1]) << b[0];
    EXPECT_EQ(token_bonus_of_kind(4), 35);
    EXPECT_EQ(token_bonus_of_kind(5), 0);
    int tier = -1;
    EXPECT_FLOAT_EQ(coop_difficulty_gauge(-1, &tier), 0.0f);
    EXPECT_EQ(tier, 0);
    EXPECT_NEAR(coop_difficulty_gauge(18.5f, &tier), (0.5f + 1) * 0.33333334f, 1e-6);
    EXPECT_EQ(tier, 1);
    EXPECT_FLOAT_EQ(coop_difficulty_gauge(50, &tier), 1.0f);
    EXPECT_EQ(tier, 2);
}

}  // namespace

// A class drop tests the equipped set against the new class: a weapon the lower class may not
// use sends the set back to the starting set with the weapon-change note; a rise never tests.
TEST_F(RankPage, ClassDropResetsACustomiseSetTheNewClassMayNotUse) {
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    CustomCondition& c = const_cast<CustomItem*>(cstm_get_item(3024))->cond;
    c.use = 0x400;  // usable from class 3
    c.level = 3;
    struct Case {
        const char* name;
        int cls, new_class;
        bool up;
        int sets;  // the stored set changes
        bool weapon_change;
    };
    const Case cases[] = {
        {"drop below the weapon's class", 10, 2, false, 1, true},
        {"drop still at the weapon's class", 10, 5, false, 0, false},
        {"rise is not tested", 1, 0, true, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        record(k.cls, 0, 0, k.up ? 10 : -10, k.up, !k.up, k.new_class);
        card.custom = CustomData{};
        cd_set_u16(card.custom, cdoff::ARMS, 3024);
        card.mark();  // what the page stores from here
        RsltModeRank page;
        page.begin(work.get());
        run(page);
        page.end(work.get());
        EXPECT_TRUE(card.stats_changed());
        EXPECT_EQ(cd_arms(card.custom, 0, 0) != 3024, k.sets != 0) << "the weapon replaced in the stored set";
        EXPECT_EQ(page.weapon_change != 0, k.weapon_change);
    }
    cstm_table_release();
}

namespace {

TEST(RankPageFigures, OutcomeIconByTable) {
    struct Case {
        bool is_void, no_points, won;
        int factor;
        uint32_t sprite;
    } cases[] = {
        {true, false, true, 0, 0xC029A},  {false, true, true, 0, 0xC029A}, {false, false, true, 0, 0xC0278},
        {false, false, true, 2, 0xC0293}, {false, false, false, 1, 0xC0294}, {false, false, false, 0, 0xC02A3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rslt_outcome_icon_sprite(c.is_void, c.no_points, c.won, c.factor), c.sprite)
            << c.is_void << c.no_points << c.won << c.factor;
    // Every figure the page can pick has its word in the results' art.
    for (const Case& c : cases)
        EXPECT_NE(std::find(std::begin(RSLT_ART_OUTCOME_SPRITES), std::end(RSLT_ART_OUTCOME_SPRITES), c.sprite),
                  std::end(RSLT_ART_OUTCOME_SPRITES))
            << std::hex << c.sprite;
}

}  // namespace

namespace {

TEST(RankPageFigures, ClassBadgeSpritesByTable) {
    // Letter by class group, the band's mark (none below band 0's classes), the place in the group.
    struct Case {
        int cls;
        int count;
        uint32_t want[3];
    } cases[] = {
        {0, 2, {0xC0260, 0xC0270, 0}},          {14, 2, {0xC0262, 0xC0274, 0}},
        {15, 3, {0xC0263, 0xC0268, 0xC0270}},   {34, 3, {0xC0266, 0xC026B, 0xC0274}},
        {35, 3, {0xC0267, 0xC026C, 0xC0270}},   {45, 3, {0xC0267, 0xC026C, 0xC027A}},
        {-3, 2, {0xC0260, 0xC0270, 0}},         {99, 3, {0xC0267, 0xC026C, 0xC027A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        uint32_t out[3] = {};
        ASSERT_EQ(rslt_class_badge_sprites(c.cls, out), c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(out[i], c.want[i]) << i;
    }
    EXPECT_EQ(rslt_large_class_icon(60), rslt_large_class_icon(45));
    EXPECT_EQ(rslt_class_icon2_sprite(-1), rslt_class_icon2_sprite(0));
}

TEST(RankPageFigures, AceBonusPlateByTable) {
    struct Case {
        int kind;
        bool plus, two;
        const char* comp;
        int32_t cue;
    } cases[] = {
        {1, true, false, "adace_CP_bonus_plus", 0x10290},  {1, false, false, "adace_CP_bonus_minus", 0x1028F},
        {1, false, true, "adace_CP_bonus_minus2", 0x1028F}, {2, true, true, "adace2_CP_bonus_plus2", 0x10290},
        {2, false, false, "", 0},                           {0, true, false, "", 0},
    };
    for (const Case& c : cases) {
        int32_t cue = 0;
        EXPECT_STREQ(rslt_ace_bonus_comp(c.kind, c.plus, c.two, &cue), c.comp) << c.kind << c.plus << c.two;
        EXPECT_EQ(cue, c.cue) << c.kind << c.plus << c.two;
    }
}

}  // namespace

// The gauge's looping sound is held while it moves and released by id when it stops.
TEST_F(RankPage, GaugeSoundIsHeldWhileTheGaugeMoves) {
    record(8, 30, 10, 20, false, false, 0);
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    run(page);
    page.end(work.get());
    const auto held = std::find(sound.cues().begin(), sound.cues().end(), 0x10062);
    ASSERT_NE(held, sound.cues().end());
    EXPECT_NE(std::find(held, sound.cues().end(), 0x10061), sound.cues().end()) << "the stop sound after the held one";
    EXPECT_FALSE(sounding(0x10062)) << "the held sound stopped by its id";
    EXPECT_EQ(page.held_cue, 0);
}

// The class-check mission's progress page: the badges appear one by one, then the mission's
// state chooses the next sub-page; a failure stores the follow-up mission once, also when the
// task ends on the progress page.
TEST_F(RankPage, MissionProgressByResult) {
    struct Case {
        const char* name;
        int done;          // the record's mission state
        bool exit_early;   // the task ends on the progress page
        int last_page;
        int stores;
        bool follow_up;    // the class row's second follow-up mission was set
    };
    const Case cases[] = {
        {"running: straight to the wipe", 0, false, 7, 0, false},
        {"failed: the failure page stores once", -1, false, 7, 1, true},
        {"failed, task ends early: still stored once", -1, true, 5, 1, true},
        {"succeeded: the class rises", 1, false, 7, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        record(8, 0, 0, 0, false, false, 0);
        card.pd.stats.b[pdstats::MISSION] = 7;
        MissionRow row;
        row.seconds = 300;
        install_mission_row(7, row);
        ScoreRecord* r = score_record(-2);
        r->mission_done = k.done;
        r->mission_id = 7;
        for (int i = 0; i < 3; ++i) r->missions[i] = MissionCondition{};
        r->missions[0] = {1, 5, 2, 1, 5};
        r->missions[2] = {3, 5, 1, 1, 9};
        card.mark();  // what the page stores from here
        RsltModeRank page;
        page.begin(work.get());
        ASSERT_EQ(page.sub_page, 5);
        EXPECT_EQ(page.rec.mission_badges, 3);
        if (k.exit_early) {
            for (int f = 0; f < 5; ++f) page.update(work.get());
            page.end(work.get());
            EXPECT_EQ(page.sub_page, k.last_page);
        } else {
            int badge_frames[3] = {-1, -1, -1};
            for (int f = 0; f < 3000 && page.sub_page != 7; ++f) {
                if (work->limit_frames > 0) --work->limit_frames;
                if (work->lock_frames > 0) --work->lock_frames;
                page.update(work.get());
                rslt_button_update(&work->frame.next, work.get());
                for (int b = 0; b < 3; ++b)
                    if (badge_frames[b] < 0 && page.badges_shown > b) badge_frames[b] = f;
                if (page.sub_page == 6 && f % 50 == 0) work->limit_frames = 0;  // the failure page times out
            }
            page.end(work.get());
            EXPECT_EQ(page.sub_page, 7);
            EXPECT_EQ(badge_frames[1] - badge_frames[0], 20) << "a badge every third of a second";
            EXPECT_EQ(page.badges_shown, 3);
        }
        EXPECT_EQ(card.stats_changed(), k.stores > 0);
        const int follow = class_row(8).id_b;
        if (follow > 0) {
            EXPECT_EQ(pdata_rank_mission().number == follow, k.follow_up) << "the follow-up mission is the player's";
        }
        if (!k.exit_early) {
            EXPECT_EQ(sound.count(0x1006A), 3);
        }
        sound.clear();
        r->mission_done = 0;
        r->mission_id = 0;
    }
}

// The mission notice (sub-page 1) opens a window that closes by itself after its five seconds;
// the class change follows.
TEST_F(RankPage, MissionNoticeClosesByItselfBeforeTheClassChange) {
    popup_task_open();
    record(8, 0, 0, 0, false, false, 0);
    ScoreRecord* r = score_record(-2);
    r->mission_done = 1;
    r->mission_untimed = 1;
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    ASSERT_EQ(page.choose_next(), 1);
    work->limit_frames = 0;
    int opened_at = -1;
    for (int f = 0; f < 2000 && page.sub_page != 7 && page.sub_page != 2; ++f) {
        page.update(work.get());
        popup_task_update();
        if (page.sub_page == 1 && page.notice && opened_at < 0) opened_at = f;
    }
    EXPECT_GE(opened_at, 0) << "the notice opened";
    EXPECT_EQ(page.sub_page, 2);
    EXPECT_EQ(page.notice, nullptr);
    EXPECT_TRUE(card.stats_changed());
    EXPECT_EQ(stats().b[rsltstats::CLASS], 9);
    page.end(work.get());
    EXPECT_TRUE(card.stats_changed());
    r->mission_done = 0;
    r->mission_untimed = 0;
    popup_task_close();
}

// The ace bonus plate: kind 1 with or without its plus flag, kind 2 only with it; the
// scoring keeps no ace bonus in its record yet, so a real battle shows none and schedules
// neither of its sounds.
TEST_F(RankPage, AceBonusPlateByKindAndNoneWithoutTheScoresBonus) {
    struct Case {
        int32_t kind;
        bool plus, plate;
    } cases[] = {{1, true, true}, {1, false, true}, {2, true, true}, {2, false, false}, {0, true, false}, {7, true, false}};
    for (const Case& k : cases) EXPECT_EQ(rslt_ace_bonus_shown(k.kind, k.plus), k.plate) << k.kind << k.plus;
    clear_delayed();
    record(8, 0, 0, 6, false, false, 0);
    card.mark();  // what the page stores from here
    RsltModeRank page;
    page.begin(work.get());
    EXPECT_EQ(page.ace_bonus, 0);
    page.update(work.get());
    EXPECT_FALSE(sounding(0x10290) || sounding(0x1028F));
    page.end(work.get());
}
