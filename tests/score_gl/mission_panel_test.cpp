// The mission panel drawn from the demo art into a 320x240 target (the 1280x768 scene at a
// quarter of its size) and read back: the panel at task init, a condition's and the
// points' flashes after progress, the last-minutes blink, the lost link and the result.
// QVD_SCORE_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "card/card_services.h"
#include "support/test_card.h"
#include "support/test_players.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "score/score.h"
#include "score/score_tables.h"
#include "score/score_env.h"
#include "score/score_mission_art.h"
#include "score/score_record.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"

namespace {

class MissionPanel : public testing::Test {
protected:
    TestPlayers players;
    TestCard card;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        mission_art_add_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "missionart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(mission_art_layout_bank({})));
        ASSERT_TRUE(aet_load_bank(2));

        set_local_player(0);
        card.loaded = true;
        // A timed mission: row 3 with 1500 s left and no points yet.
        card.pd.stats.b[608] = 3;
        stats_set_u16(card.pd.stats.b, 606, 0);
        stats_set_u16(card.pd.stats.b, 604, 1500);
        score_env() = ScoreEnv();
        score_task_init();
        for (int i = 0; i < 4; ++i) score_record_setup(i);
        score_task_init();  // the panel is built with the own record's mission in place
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        score_task_exit();
        score_env() = ScoreEnv();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    ScoreWork& work() { return *score_work(); }
    ScoreRecord& own() { return *score_record(-2); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) mission_display_update(work());
    }
    void render(const std::string& name) {
        for (AetObj* o : work().mission_objs)
            if (o) {
                o->scale[0] = o->scale[1] = 0.25f;
                o->pos[0] = o->pos[1] = 0;
            }
        spr_queue_reset();
        mission_display_draw(work());
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        spr_render_layer(0);
        spr_render_layer(2);
        glFinish();
        capture(name);
    }
    static void capture(const std::string& name) { ui2d_capture("QVD_SCORE_CAPTURE", name); }
    static bool is(int x, int y, uint32_t argb, int tolerance = 12) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return std::abs(px[0] - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(px[1] - int((argb >> 8) & 0xFF)) <= tolerance &&
               std::abs(px[2] - int(argb & 0xFF)) <= tolerance;
    }
};

// Points of the quarter-size frame: inside the panel away from its nodes, in the first
// condition's row, on the points box, on the clock box.
constexpr int kPanel[2] = {290, 42}, kRow1[2] = {260, 26}, kPoints[2] = {300, 15}, kClock[2] = {270, 15};

TEST_F(MissionPanel, PanelShowsAndProgressFlashesItsRowAndPoints) {
    REQUIRE_GL_2D();
    ASSERT_EQ(own().mission_id, 3);
    ASSERT_NE(work().mission_objs[0], nullptr);
    step();
    render("panel");
    EXPECT_TRUE(is(kPanel[0], kPanel[1], MISSION_ART_PANEL)) << "panel";
    EXPECT_TRUE(is(10, 10, 0xFF000000u)) << "outside the panel";
    EXPECT_TRUE(is(kRow1[0], kRow1[1], MISSION_ART_PANEL)) << "no flash yet";
    // One step of the first condition's kind: its row flashes; the points box too when a
    // reward was earned.
    const int kind = own().missions[0].kind;
    ASSERT_GT(kind, 0);
    const int threshold = own().missions[0].threshold;
    ASSERT_TRUE(mission_progress(&own(), kind, threshold));
    step();
    render("progress");
    EXPECT_TRUE(is(kRow1[0], kRow1[1], MISSION_ART_ITEM, 40)) << "condition flash";
    if (own().mission_points > 0 && own().mission_done == 0) {
        EXPECT_TRUE(is(kPoints[0], kPoints[1], MISSION_ART_GET, 40)) << "points flash";
    }
    step(30);
    render("settled");
    EXPECT_TRUE(is(kRow1[0], kRow1[1], MISSION_ART_PANEL)) << "the flash faded and stopped";
}

TEST_F(MissionPanel, LastMinutesBlinkAndTheResultCoversThePanel) {
    REQUIRE_GL_2D();
    own().mission_time = 100;
    step();
    render("limit");
    EXPECT_TRUE(is(kClock[0], kClock[1], MISSION_ART_LIMIT, 40)) << "the last minutes blink";
    // Running out of time: the failure covers the panel.
    own().sortied = 1;
    own().clock_byte = 1;
    own().mission_time = 0.001f;
    work().frame_usec = 16667;
    step();
    ASSERT_EQ(own().mission_done, -1);
    step(int(kMissionArtPointFrame) + 2);
    render("failure");
    EXPECT_TRUE(is(kPanel[0], kPanel[1], MISSION_ART_FAILURE)) << "failure";
    EXPECT_FALSE(is(kClock[0], kClock[1], MISSION_ART_LIMIT, 40)) << "no blink once ended";
}

TEST_F(MissionPanel, ReachingTheGoalShowsSuccessAndALostLinkShowsLinkdead) {
    REQUIRE_GL_2D();
    own().mission_points = own().mission_cap - 1;
    own().missions[0].threshold = 1;
    own().missions[0].reward = 5;
    ASSERT_TRUE(mission_progress(&own(), own().missions[0].kind, 1));
    ASSERT_EQ(own().mission_done, 1);
    step(int(kMissionArtPointFrame) + 2);
    render("success");
    EXPECT_TRUE(is(kPanel[0], kPanel[1], MISSION_ART_SUCCESS)) << "success";

    score_env().flow_flags |= 1u << 8;
    step(12);
    render("linkdead");
    EXPECT_EQ(own().mission_linkdead, 1);
    EXPECT_TRUE(is(250, 30, MISSION_ART_LINKDEAD)) << "linkdead";
}

}  // namespace
