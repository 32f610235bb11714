// The intro captions' inputs as their owners give them: the player's rank mission with its
// row's tasks, the boost tickets of the mission data (eight at most, values held to their
// fields), the music title of the own side's track in a plain rule battle only, and the
// stage subtitle from the scene table; the event's name and description from its record,
// the score's seed boxes and ace mode, and the rule's interception count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "attract/as_caption.h"
#include "attract/as_caption_plan.h"
#include "attract/as_result.h"
#include "base/bytes.h"
#include "base/task.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "core/genparam.h"
#include "app/startup.h"
#include "support/test_card.h"
#include "hud/banner.h"
#include "hud/battle_hud.h"
#include "result/event/sevs.h"
#include "score/score.h"
#include "score/score_seedbox.h"
#include "stage/scene.h"
#include "support/test_pilot.h"

namespace {

TEST(CaptionInputs, MissionTicketsMusicAndStageFromTheirOwners) {
    task_system_init();
    game_flow_reset();
    // The player's rank mission 7 with its time and badge counter, twelve boost tickets and
    // side 0's music choice.
    TestPilot pilot;
    PlayerData& pd = pilot.pd;
    pd.stats.b[pdstats::MISSION] = 7;
    bytes::put_u16le(pd.stats.b + pdstats::MISSION_SECONDS, 125);
    bytes::put_u16le(pd.stats.b + pdstats::MISSION_POINTS, 42);
    pd.boosts.count = 12;
    for (int i = 0; i < 12; ++i) {
        pd.boosts.e[i].type = int8_t(i == 0 ? 5 : 1);
        pd.boosts.e[i].value = int16_t(i == 1 ? -4 : 10 + i);
        std::snprintf(pd.boosts.e[i].name, sizeof pd.boosts.e[i].name, "T%d", i);
    }
    pd.team_music[0] = 12;
    cardimpl::mission_table_install(nullptr);
    MissionRow rows[MISSION_COUNT];
    rows[6].task[0] = {3, 1, 20};  // mission 7's
    rows[6].task[1] = {300, 2, 70000};  // wider than the caption's fields
    rows[6].seconds = 600;
    cardimpl::mission_table_install(rows);
    const char* titles[13] = {};
    titles[12] = "Track Twelve";  // the music setting the team's record names
    cardimpl::bgm_title_install(titles, 13);
    ScnRow stage;
    stage.name = "Demo Field";
    scn_table_set({stage});

    CaptionInputs in;
    caption_read_inputs(&in);
    EXPECT_EQ(in.mission_id, 7);
    EXPECT_EQ(in.mission_time, 125);
    EXPECT_EQ(in.badge_counter, 42);
    EXPECT_EQ(in.tasks[0].badges, 3);
    EXPECT_EQ(in.tasks[0].condition, 1);
    EXPECT_EQ(in.tasks[0].param, 20);
    EXPECT_EQ(in.tasks[1].badges, 255);
    EXPECT_EQ(in.tasks[1].param, 0xFFFF);
    EXPECT_EQ(in.tasks[2].condition, 0);  // no task
    EXPECT_EQ(in.tickets, 8);
    EXPECT_EQ(in.ticket[0].type, 5);
    EXPECT_EQ(in.ticket[0].amount, 10);
    EXPECT_EQ(in.ticket[1].amount, 0);  // a negative value is no amount
    EXPECT_STREQ(in.ticket[7].name, "T7");

    game_flow().stage_id = 0;
    ASSERT_NE(caption_stage_name(), nullptr);
    EXPECT_STREQ(caption_stage_name(), "Demo Field");

    game_flow().play_type = 1;
    ASSERT_TRUE(is_plain_rule_battle());
    ASSERT_NE(caption_music_title(), nullptr);
    EXPECT_STREQ(caption_music_title(), "Track Twelve");
    game_flow().play_type = 7;  // co-operative: no music line
    EXPECT_EQ(caption_music_title(), nullptr);
    game_flow().play_type = 0;

    scn_table_free();
    cardimpl::bgm_title_install(nullptr, 0);
    cardimpl::mission_table_install(nullptr);
    close_all_tasks();
}

// The event captions draw the record's own name and information text (the places the
// information pages read), each held to its field; an unknown event draws nothing.
TEST(CaptionInputs, EventNameAndDescriptionFromTheEventRecord) {
    task_system_init();
    std::vector<uint8_t> block(GEN_PARAM_SIZE);
    gen_param_build_defaults(block.data());
    sevs_demo_gen_param(block.data());
    // A sixth event whose name fills its whole field with no end.
    uint8_t* e = block.data() + GP_EVENT_OFS + 5 * GP_EVENT_SIZE;
    std::memset(e, 0, GP_EVENT_SIZE);
    e[0] = 0x16;
    std::memset(e + sevsrec::NAME, 'N', sevsrec::NAME_LEN);
    std::memset(e + sevsrec::INFO, 'I', sevsrec::INFO_LEN);
    ASSERT_TRUE(gen_param_load(block.data()));

    const char* name = caption_event_text(0x0011, false);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "デモ・ソロイベント");
    const char* info = caption_event_text(0x0011, true);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info, "期間中のバトルでイベントポイントを集めよう！");
    EXPECT_EQ(std::string(caption_event_text(0x16, false)), std::string(sevsrec::NAME_LEN, 'N'));
    EXPECT_EQ(std::string(caption_event_text(0x16, true)), std::string(sevsrec::INFO_LEN, 'I'));
    EXPECT_EQ(caption_event_text(0x0099, false), nullptr);
    EXPECT_EQ(caption_event_text(0, true), nullptr);
    EXPECT_EQ(caption_event_text(0x10000, false), nullptr);
    gen_param_build_defaults(block.data());
    gen_param_load(block.data());
}

// The score's seed-box list reaches the intro captions (the whole count for the captions'
// counts, ten boxes written at most) and the battle-end row; its ace-battle mode the ace
// caption. A new battle of the score forgets both.
TEST(CaptionInputs, SeedBoxesAndAceModeFromTheScore) {
    task_system_init();
    game_flow_reset();
    CaptionInputs in;
    caption_read_inputs(&in);
    EXPECT_EQ(in.seed_count, -1);  // no list
    EXPECT_EQ(in.ace_mode, 0);
    SeedBoxEntry out[CAPTION_BOXES];
    EXPECT_EQ(seedbox_read(out, CAPTION_BOXES), -1);

    ScoreSeedBox boxes[12];
    for (int i = 0; i < 12; ++i) boxes[i] = {int8_t(i), int8_t(i + 1), uint8_t(i % 2)};
    score_seedbox_set(boxes, 12);
    score_set_ace_mode(2);
    caption_read_inputs(&in);
    EXPECT_EQ(in.seed_count, 12);
    EXPECT_EQ(in.ace_mode, 2);
    SeedBoxEntry few[3];
    EXPECT_EQ(seedbox_read(few, 3), 12);  // only as many as asked are written
    EXPECT_EQ(few[2].kind, 2);
    EXPECT_EQ(seedbox_read(out, CAPTION_BOXES), 12);
    EXPECT_EQ(out[9].kind, 9);
    EXPECT_EQ(out[9].new_kind, 10);
    EXPECT_EQ(out[9].changes, 1);
    CaptionPlan plan;
    caption_plan(in, &plan);
    EXPECT_EQ(plan.caption[19].comp, "adace_battle2");

    // The battle-end row of a battle with seed boxes shows ten of them.
    GameRuleRecord rule{};
    rule.flags = 0x4000;
    game_flow().rule = &rule;
    AsSeedRow row;
    seedbox_setup(&row);
    EXPECT_EQ(row.active, 1);
    EXPECT_EQ(row.count, SEEDBOX_MAX);
    EXPECT_EQ(row.boxes[4].new_kind, 5);
    seedbox_free(&row);
    game_flow().rule = nullptr;

    score_set_ace_mode(3);  // not a mode
    EXPECT_EQ(score_ace_mode(), 0);
    score_set_ace_mode(1);
    score_task_init();  // a new battle
    caption_read_inputs(&in);
    EXPECT_EQ(in.seed_count, -1);
    EXPECT_EQ(in.ace_mode, 0);
    close_all_tasks();
}

// The interception count after a co-operative interception event is the rule's byte 79,
// not in a practice battle nor in other battles.
TEST(CaptionInputs, TheBannersInterceptionCountIsTheRules) {
    task_system_init();
    startup_install();
    game_flow_reset();
    GameRuleRecord rule{};
    rule.interceptions = 4;
    game_flow().rule = &rule;
    const struct {
        int play_type;
        uint16_t event_code;
        uint32_t rule_flags;
        bool shown;
    } cases[] = {
        {7, 0x2031, 0, true},
        {7, 0x2031, 0x8, false},  // practice
        {7, 0x1031, 0, false},    // another sub-type
        {1, 0x2031, 0, false},
    };
    BattleHudWork w{};
    for (const auto& k : cases) {
        game_flow().play_type = k.play_type;
        game_flow().event_code = k.event_code;
        rule.flags = k.rule_flags;
        HudBannerWork& b = hud_banner_work();
        b.state = 2;
        b.kind = 7;
        b.interception_once = 0;
        hud_banner_update(&w);
        EXPECT_EQ(b.interception_once, k.shown ? 1 : 0) << k.play_type << " " << k.event_code << " " << k.rule_flags;
        hud_banner_exit(&w);
    }
    game_flow().play_type = 0;
    game_flow().event_code = 0;
    game_flow().rule = nullptr;
}

}  // namespace
