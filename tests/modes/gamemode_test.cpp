// The game task's modes over the real screens, the card task (behind the reader
// emulator), the player data and the bookkeeping.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/heap.h"
#include "base/task.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "card/cardbuild.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/gamecard.h"
#include "card/pdata.h"
#include "attract/event_banner.h"
#include "attract/rank_cache.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "modes/sysmode.h"
#include "fake_card_reader.h"
#include "hud/battle_hud.h"
#include "fakes/default_gen_param.h"
#include "kulib/kulib.h"
#include "platform/serial.h"
#include "ui2d/txt.h"
#include "tmp_root.h"

namespace {

class GameModeTest : public ::testing::Test {
protected:
    TmpRoot root;
    std::unique_ptr<FakeCardReader> reader;

    void SetUp() override {
        load_default_gen_param();
        task_system_init();
        setup_init();
        pdata_unload();
    }
    void TearDown() override {
        close_all_tasks();
        card_task_destroy();
        reader.reset();
        plat_serial_set_mapping("CARDT", "");
        pdata_unload();
        ku_test_reset_all();
    }
    void frame() {
        run_tasks();
        if (reader) {
            card_task_step();
            usleep(200);
            reader->pump();
            usleep(200);
        }
    }
    // Runs frames until the mode is reached (or a frame budget runs out).
    bool run_until(int mode, int frames = 50) {
        for (int i = 0; i < frames; ++i) {
            frame();
            if (game_flow().mode == mode) return true;
        }
        return false;
    }
    // A card in the reader, read by the card task, before the credit starts.
    void card_in(const FakeCard& card) {
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        plat_serial_set_mapping("CARDT", "pty");
        card_task_create("CARDT");
        reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
        ASSERT_TRUE(reader->open());
        reader->insert(card);
        for (int i = 0; i < 400 && !(card_is_in_use(0) && !card_is_busy(0)); ++i) {
            card_task_step();
            usleep(200);
            reader->pump();
            usleep(200);
        }
        ASSERT_TRUE(card_is_usable(0));
    }
    static bool screen_open(const char (&tag)[5]) { return find_task_by_uid(int32_t(make_tag(tag))) != nullptr; }
};

TEST_F(GameModeTest, ChangeModeToCurrentReturnsZero) {
    GameFlowState g{};
    g.mode = SELECT;
    EXPECT_EQ(game::change_mode(SELECT, &g), 0);
    EXPECT_EQ(game::change_mode(LOBBY, &g), 1);
    EXPECT_EQ(g.next_mode, LOBBY);
    EXPECT_EQ(game::change_mode(99, &g), 0);
    EXPECT_STREQ(game_mode_name(GAME_EXIT), "GAME_EXIT");
}

TEST_F(GameModeTest, CreditWithoutCardRunsToGameOverAndCloses) {
    const uint32_t credits_before = backup::bookkeep().credits_closed;
    game_task_open();
    ASSERT_TRUE(run_until(TUTORIAL));  // a rank-0 pilot is offered the tutorial first
    GameFlowState& g = game_flow();
    EXPECT_FALSE(g.flags & (1u << 24));
    EXPECT_TRUE(screen_open("GSQT"));  // the credit's overlay runs for the whole credit
    g.result = 2;
    ASSERT_TRUE(run_until(SELECT));
    EXPECT_TRUE(screen_open("GSMS"));
    g.play_type = 3;  // solo battle
    g.result = 1;
    ASSERT_TRUE(run_until(LOBBY));
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_SETTING));
    EXPECT_TRUE(g.flags & (1u << 22));  // a session is joined
    g.result = 1;
    ASSERT_TRUE(run_until(LOADING));
    ASSERT_TRUE(run_until(GAME_START, 1000));  // loading plus the 9.5 s timer
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_LOOP));
    EXPECT_EQ(battle_setup().active, 1);
    EXPECT_EQ(battle_setup().random_values.size(), 3600u);
    txt_select_layer(2);  // a screen of the credit left a layer tinted and current
    txt_set_color(0xFF0000FFu);
    g.flags |= 1u << 12;  // end of credit requested during the battle
    ASSERT_TRUE(run_until(GAME_EXIT));
    EXPECT_TRUE(battle_setup().random_values.empty());  // GAME_LOOP's leave ran first
    for (int i = 0; i < 10 && game_task_is_running(); ++i) frame();
    EXPECT_FALSE(game_task_is_running());
    EXPECT_FALSE(screen_open("GSQT"));
    EXPECT_EQ(backup::bookkeep().credits_closed, credits_before + 1);  // the credit is booked
    EXPECT_EQ(txt_select_layer(2), 0);  // the text layers are back to layer 0 current ...
    EXPECT_EQ(txt_get_color(), 0xFFFFFFFFu);  // ... and their defaults
    txt_select_layer(0);
}

// A credit shows the downloaded banners of the schedule's events, not the kept list the
// attract pages left loaded.
TEST_F(GameModeTest, ACreditTakesTheScheduledEventsBanners) {
    const uint16_t scheduled = 0x3201, kept = 0x3202;
    EventBanner banners(scheduled, kept);
    spr_event_banks_load(false);  // as the attract leaves them
    ASSERT_NE(spr_event_banner_id(kept), -1);
    game_task_open();
    ASSERT_TRUE(run_until(TUTORIAL));
    EXPECT_NE(spr_event_banner_id(scheduled), -1);
    EXPECT_EQ(spr_event_banner_id(kept), -1);
}

// The battle ends when the battle HUD's clock has run its end sequence (its phase 4):
// GAME_LOOP goes on to RESULT. A finished battle's clock is cleared when the next game
// setting starts, so it cannot end the next battle before that battle's HUD has started.
TEST_F(GameModeTest, TheBattleHudsEndedClockEndsTheBattle) {
    game_task_open();
    ASSERT_TRUE(run_until(TUTORIAL));
    GameFlowState& g = game_flow();
    g.result = 2;
    ASSERT_TRUE(run_until(SELECT));
    g.play_type = 3;
    g.result = 1;
    ASSERT_TRUE(run_until(LOBBY));
    battle_hud_work().phase = PHASE_ENDED;  // the last battle's clock
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_SETTING));
    EXPECT_EQ(battle_hud_work().phase, PHASE_PREPARING);
    g.result = 1;
    ASSERT_TRUE(run_until(LOADING));
    ASSERT_TRUE(run_until(GAME_START, 1000));
    g.result = 1;
    ASSERT_TRUE(run_until(GAME_LOOP));
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(g.mode, GAME_LOOP) << "the battle goes on while its clock runs";
    battle_hud_work().phase = PHASE_ENDED;
    EXPECT_TRUE(run_until(RESULT));
}

// GAME_INIT with a usable card: the player data comes from the card's record, the
// credit's write goes to the card and the record is kept for the credit.
TEST_F(GameModeTest, GameInitLoadsTheCardAndWritesIt) {
    card_in(fake_card(0x4321, "ACE"));
    const size_t writes_before = reader->writes().size();
    game_task_open();
    ASSERT_TRUE(run_until(TUTORIAL, 100) || run_until(SELECT, 100));
    GameFlowState& g = game_flow();
    EXPECT_TRUE(g.flags & (1u << 24));
    char name[32];
    pdata_get_name(name, sizeof name);
    EXPECT_STREQ(name, "ACE");
    EXPECT_EQ(g.player_id, 0x4321);
    for (int i = 0; i < 400 && card_is_busy(0); ++i) frame();
    EXPECT_GT(reader->writes().size(), writes_before);
    EXPECT_TRUE(card_task_second_word() & 0x2u);  // the record is kept
    // After the play the record is kept: GAME_RECORD comes before GAMEOVER.
    next_mode_after_play(&g);
    EXPECT_EQ(g.next_mode, GAME_RECORD);
}

// A card credit's start runs the monthly ranking award against the last period's national
// ranking: a pilot ranked on it earns the ranking medal of its place and the check's month
// becomes the board's; otherwise a month more than three behind catches up to three behind.
// The credit's first write carries both to the card. The one-shot stats flag is taken too.
TEST_F(GameModeTest, ACardCreditsStartAwardsTheRankingMedalOnTheCard) {
    struct Case {
        const char* what;
        bool board;
        uint32_t ranked_id;
        int month, medals;
    };
    const Case cases[] = {
        {"without the board", false, 0, 0, 0},
        {"not on the board", true, 0x1234, 8, 0},   // December: the check's month becomes 11 - 3
        {"first on the board", true, 0x4321, 11, 1},
    };
    auto medals = [](const PlayerData& pd) { return bytes::get_u16le(pd.stats.b + 108 + 2 * 78); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rank_cache_clear();
        if (c.board) {
            RankCacheEntry* e = rank_cache_entry(1);
            e->valid = 1;
            e->answer[4] = 1;    // the ranking holds data
            e->answer[33] = 12;  // its month
            uint8_t* row1 = rank_cache_row(1, 1);
            bytes::put_u16le(row1 + RROW_RANK, 1);
            bytes::put_u32le(row1 + RROW_WORD4, c.ranked_id);
        }
        card_in(fake_card(0x4321, "ACE"));
        const size_t writes_before = reader->writes().size();
        game_task_open();
        ASSERT_TRUE(run_until(TUTORIAL, 100) || run_until(SELECT, 100));
        EXPECT_FALSE(game_flow().flags & cflag::STATS_ONE_SHOT);
        EXPECT_EQ(pdata_current().stats.b[638], c.month);
        EXPECT_EQ(medals(pdata_current()), c.medals);
        for (int i = 0; i < 400 && card_is_busy(0); ++i) frame();
        ASSERT_GT(reader->writes().size(), writes_before);
        // The written card, read again by a fresh card task.
        FakeCard again = fake_card(0x4321, "ACE");
        again.blocks[0] = reader->writes().back().image;
        close_all_tasks();
        card_task_destroy();
        reader.reset();
        pdata_unload();
        rank_cache_clear();
        card_in(again);
        ASSERT_TRUE(game_card_load());
        EXPECT_EQ(pdata_current().stats.b[638], c.month);
        EXPECT_EQ(medals(pdata_current()), c.medals);
        card_task_destroy();
        reader.reset();
        pdata_unload();
    }
}

// With two open events EVENT comes again after each report; with one it comes once.
TEST_F(GameModeTest, EventOfferedAgainWhileSeveralRemain) {
    card_in(fake_card(0x51, "EVT"));
    ASSERT_TRUE(game_card_init());   // the player data from the card
    const uint16_t ids[2] = {0x3101, 0x3102};
    PlayerStats& st = pdata_current().stats;
    for (int k = 0; k < 2; ++k) {
        bytes::put_u16le(gen_param_live() + GP_EVENT_OFS + GP_EVENT_SIZE * size_t(k), ids[k]);
        bytes::put_u16le(st.b + PDATA_STATS_EVENTS + 16 * size_t(k), ids[k]);
    }
    GameFlowState g{};
    g.flags = 1u << 24;
    EXPECT_EQ(next_mode_after_entry(&g), EVENT);
    EXPECT_TRUE(g.multi_event);
    EXPECT_EQ(next_mode_after_entry(&g), EVENT);   // still two: offered again
    std::memset(st.b + PDATA_STATS_EVENTS, 0, 16);  // one reported
    EXPECT_EQ(next_mode_after_entry(&g), EVENT);
    EXPECT_FALSE(g.multi_event);
    EXPECT_NE(next_mode_after_entry(&g), EVENT);    // offered once
    // Without a card no event is offered.
    GameFlowState none{};
    EXPECT_NE(next_mode_after_entry(&none), EVENT);
}

// A credit with a card ends: the card goes back and its player leaves with it, so the
// waiting modes find nobody to start another credit for.
TEST_F(GameModeTest, ACardCreditsEndGivesTheCardBackAndLeavesNoPlayerToStartAgain) {
    card_in(fake_card(0x77, "LEAVE"));
    game_task_open();
    ASSERT_TRUE(run_until(TUTORIAL, 100) || run_until(SELECT, 100));
    ASSERT_TRUE(pdata_is_loaded());
    game_flow().flags |= 1u << 12;  // the credit ends
    ASSERT_TRUE(run_until(GAME_EXIT, 400));
    for (int i = 0; i < 400 && game_task_is_running(); ++i) frame();
    ASSERT_FALSE(game_task_is_running());
    for (int i = 0; i < 400 && reader->has_card(); ++i) frame();
    EXPECT_FALSE(reader->has_card()) << "the card was not given back";
    EXPECT_FALSE(pdata_is_loaded());
    EXPECT_FALSE(can_start_game());
}

// The day's plays a card credit counts: one when a battle loads (not again when the same
// battle loads a second time with the card still held for it), and at the battle's end
// extra ones for a battle the credit stopped; and the played rule after the results.
TEST_F(GameModeTest, DayPlaysAndPlayedRulesAreCountedAtLoadingBattleEndAndResults) {
    card_in(fake_card(0x99, "DAYS"));
    ASSERT_TRUE(game_card_init());
    auto day_plays = [] { return bytes::get_u16le(save_slot_record().b + cardofs::SAVE_DAY_PLAYS); };
    GameFlowState& g = game_flow();
    g.flags = 1u << 24;
    g.flags2 = 1u << 1;
    g.phase = 0;
    const uint16_t start = day_plays();
    game_mode_handler(LOADING)(&g);
    EXPECT_EQ(day_plays(), start + 1);
    EXPECT_TRUE(game_card_in_battle());
    g.phase = 0;   // the game server had decided the battle: it loads again
    game_mode_handler(LOADING)(&g);
    EXPECT_EQ(day_plays(), start + 1) << "the same battle counted twice";
    g.phase = 96;
    game_mode_handler(GAME_LOOP)(&g);
    EXPECT_FALSE(game_card_in_battle());
    EXPECT_EQ(day_plays(), start + 1) << "a battle that ended as it should counts nothing more";

    const uint32_t b14 = 1u << 14, b15 = 1u << 15, b19 = 1u << 19, b20 = 1u << 20, card = 1u << 24;
    const struct {
        const char* name;
        uint32_t flags, flags2;
        int more;
    } cases[] = {
        {"stopped by the credit's overlay", card | b14, 2, 2},
        {"stopped, bit 15 set", card | b14 | b15, 2, 0},
        {"bits 19 and 20", card | b19 | b20, 2, 1},
        {"bit 19 alone", card | b19, 2, 0},
        {"stopped, play not counted", card | b14, 0, 0},
        {"stopped, without a card", b14, 2, 0},
    };
    for (const auto& c : cases) {
        g.flags = c.flags;
        g.flags2 = c.flags2;
        g.phase = 96;
        const uint16_t before = day_plays();
        game_mode_handler(GAME_LOOP)(&g);
        EXPECT_EQ(day_plays() - before, c.more) << c.name;
    }

    // The played rule: a plain-rule battle whose rule does not bar it.
    PlayerData& pd = pdata_current();
    const struct {
        const char* name;
        int play_type;
        uint32_t rule_flags;
        int more;
    } rules[] = {{"solo", 3, 0, 1}, {"rule flag 3", 3, 1u << 3, 0}, {"event play", 6, 0, 0}};
    for (const auto& r : rules) {
        g.play_type = r.play_type;
        battle_setup().rule.battle_kind = 0;
        battle_setup().rule.index = 1;
        battle_setup().rule.flags = r.rule_flags;
        g.phase = 96;
        const int before = pd.rule_plays[1];
        game_mode_handler(RESULT)(&g);
        EXPECT_EQ(pd.rule_plays[1] - before, r.more) << r.name;
    }

    g.flags = 1u << 24;
    g.flags2 = 1u << 1;
    g.phase = 96;
    card_slot_seal(0);
    g.flags |= b14;
    const uint16_t sealed_before = day_plays();
    game_mode_handler(GAME_LOOP)(&g);
    EXPECT_EQ(day_plays(), sealed_before) << "a sealed card counts no more plays";
}

TEST_F(GameModeTest, AfterPlayWithoutAKeptRecordIsGameOver) {
    GameFlowState g{};
    g.mode = SELECT;
    g.flags = 1u << 24;
    next_mode_after_play(&g);   // no card task: nothing is kept
    EXPECT_EQ(g.next_mode, GAMEOVER);
    g.mode = GAMEOVER;
    g.next_mode = 0;
    next_mode_after_play(&g);
    EXPECT_EQ(g.next_mode, 0);
}

}  // namespace
