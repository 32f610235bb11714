// The intro captions' inputs as the wiring gives them: the player's rank mission with its
// row's tasks, the boost tickets of the mission data (eight at most, values held to their
// fields), the music title of the own side's track in a plain rule battle only, and the
// stage subtitle from the scene table.
#include <gtest/gtest.h>

#include <cstring>

#include "attract/as_caption.h"
#include "attract/as_caption_plan.h"
#include "base/task.h"
#include "card/pdata.h"
#include "core/gameflow.h"
#include "core/wiring.h"
#include "fake_card_services.h"
#include "stage/scene.h"

namespace {

class MissionCard : public FakeCardServices {
public:
    MissionRow row;
    MissionBlock block;
    RankMission pdata_rank_mission() override {
        RankMission m;
        m.number = 7;
        m.timer = 125;
        m.point = 42;
        return m;
    }
    const MissionRow* mission_table_row(int mission) override { return mission == 7 ? &row : nullptr; }
    int pdata_get_mission_block(MissionBlock& out) override {
        out = block;
        return out.boosts.count;
    }
    int pdata_team_music(int team) override { return team == 0 ? 12 : -1; }
    const char* bgm_title(int setting) override { return setting == 12 ? "Track Twelve" : nullptr; }
};

TEST(CaptionInputs, MissionTicketsMusicAndStageFromTheirOwners) {
    task_system_init();
    wiring_install();
    game_flow_reset();
    MissionCard card;
    card.loaded = true;
    card.row.task[0] = {3, 1, 20};
    card.row.task[1] = {300, 2, 70000};  // wider than the caption's fields
    card.row.seconds = 600;
    card.block.boosts.count = 12;
    for (int i = 0; i < 12; ++i) {
        card.block.boosts.e[i].type = int8_t(i == 0 ? 5 : 1);
        card.block.boosts.e[i].value = int16_t(i == 1 ? -4 : 10 + i);
        std::snprintf(card.block.boosts.e[i].name, sizeof card.block.boosts.e[i].name, "T%d", i);
    }
    install_card_services(&card);
    ScnRow stage;
    stage.name = "Demo Field";
    scn_table_set({stage});

    const CaptionLinks& l = caption_links();
    ASSERT_NE(l.inputs, nullptr);
    CaptionInputs in;
    l.inputs(&in);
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

    ASSERT_NE(l.stage_name, nullptr);
    game_flow().stage_id = 0;
    ASSERT_NE(l.stage_name(), nullptr);
    EXPECT_STREQ(l.stage_name(), "Demo Field");

    ASSERT_NE(l.music_title, nullptr);
    game_flow().play_type = 1;
    ASSERT_TRUE(is_plain_rule_battle());
    ASSERT_NE(l.music_title(), nullptr);
    EXPECT_STREQ(l.music_title(), "Track Twelve");
    game_flow().play_type = 7;  // co-operative: no music line
    EXPECT_EQ(l.music_title(), nullptr);

    scn_table_free();
    install_card_services(nullptr);
    close_all_tasks();
}

}  // namespace
