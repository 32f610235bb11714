// The ranking page drawn from our art (layout bank 7, sprite bank 9) on a small target: the
// list while it scrolls and the rank-3 profile's panel with its score digits, on the
// national and the category-2 layouts. QVD_ATTRACT_CAPTURE=prefix writes each frame as
// prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "attract/event_banner.h"
#include "attract/rank_demo.h"
#include "attract/rank_view.h"
#include "attract/rank_view_art.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {

class RankDraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        mtx_init();
        task_system_init();
        frame_step_scale = 1;
        nominal_fps = 60;
        ASSERT_TRUE(ui2d_install_sprite_bank(9, rank_view_art_sprite_bank(), "rank"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[7], aet_write(rank_view_art_layout_bank(1.0f, 0.0f)));
        ASSERT_TRUE(aet_load_bank(7));
        const std::vector<uint8_t> a = rank_demo_answer(0, 50, 1234567, 1000);
        std::memcpy(entry.answer, a.data(), a.size());
        entry.valid = 1;
        entry.vetted = 1;
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        rank_view_close(&view);
        close_all_tasks();
        aet_free_bank(7);
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    void run_until(int phase) {
        for (int n = 0; n < 20000 && view.phase != phase; ++n) rank_view_step(&view);
        ASSERT_EQ(view.phase, phase);
    }
    void render(const char* name) {
        spr_queue_reset();
        rank_view_draw(&view);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_ATTRACT_CAPTURE", name);
    }
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    // White (digit) pixels in a box.
    static int white_in(int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (near(rgb_at(x, y), 0xFFFFFFFFu, 40)) ++n;
        return n;
    }
    RankCacheEntry entry;
    RankView view;
};

TEST_F(RankDraw, ListAndRankThreeProfileKeyFrames) {
    REQUIRE_GL_2D();
    struct Case {
        int entry;
        bool cat2;
        const char* list_name;
        const char* profile_name;
    } cases[] = {{0, false, "rank_national_list", "rank_national_profile3"},
                 {4, true, "rank_cat2_list", "rank_cat2_profile3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list_name);
        rank_view_close(&view);
        rank_view_open(&view, &entry);
        rank_view_select_entry(&view, c.entry, c.cat2, false);
        // A few rows into the list: a strip with its score.
        while (view.rows_scrolled < 3) rank_view_step(&view);
        render(c.list_name);
        EXPECT_TRUE(near(rgb_at(10, int(RANK_ART_STRIP_Y) + 18), RANK_ART_STRIP)) << std::hex << rgb_at(10, 136);
        EXPECT_GT(white_in(170, int(RANK_ART_STRIP_Y) - 2, 100, 20), 20);  // the score's digits
        EXPECT_GT(white_in(5, int(RANK_ART_STRIP_Y) - 2, 40, 20), 10);     // the list position
        run_until(4);
        render(c.profile_name);
        EXPECT_TRUE(near(rgb_at(int(RANK_ART_PANEL_X) + 140, int(RANK_ART_PANEL_Y) + 55), RANK_ART_PANEL))
            << std::hex << rgb_at(int(RANK_ART_PANEL_X) + 140, int(RANK_ART_PANEL_Y) + 55);
        // Rank 3's score (1232567) from the node on.
        EXPECT_GT(white_in(int(RANK_ART_SCORE_X), int(RANK_ART_SCORE_Y) + 4, 110, 16), 40);
        // The strips were hidden before the profiles.
        EXPECT_FALSE(near(rgb_at(10, int(RANK_ART_STRIP_Y) + 18), RANK_ART_STRIP));
    }
}

// The event layouts' title composition: the event's sprite, else its name; the experience
// ranking shows its plain title for an event without the title flag.
TEST_F(RankDraw, EventTitleCompositionByFlagAndSprite) {
    REQUIRE_GL_2D();
    // The event's banner: 0 none, 1 marked in its record but not loaded, 2 loaded.
    struct Case {
        bool cat2;
        int banner;
        const char* comp;
    } cases[] = {{true, 0, "title_default"}, {true, 1, "title"},  {true, 2, "title_change"},
                 {false, 0, "title"},        {false, 1, "title"}, {false, 2, "title_change"}};
    for (const Case& c : cases) {
        std::unique_ptr<EventBanner> banner;
        if (c.banner) banner = std::make_unique<EventBanner>(77, c.banner == 2);
        rank_view_close(&view);
        rank_view_open(&view, &entry);
        rank_view_select_entry(&view, 5, c.cat2, false);
        view.event_id = 77;
        rank_view_step(&view);  // phase 0 sets the titles up
        const AetObj* o = view.obj[3];
        ASSERT_NE(o, nullptr);
        ASSERT_FALSE(o->failed) << c.comp;
        ASSERT_NE(o->selected, nullptr) << c.comp;
        EXPECT_STREQ(o->selected->name, c.comp) << c.cat2 << " " << c.banner;
        rank_view_close(&view);
    }
}

// The event title draws the event's sprite at the node when it has one (here our green "up"
// arrow), and only text otherwise.
TEST_F(RankDraw, EventTitleSpriteAtTheNode) {
    REQUIRE_GL_2D();
    struct Case {
        const char* name;
        uint8_t has_sprite;
        bool green;
    } cases[] = {{"rank_event_title_sprite", 1, true}, {"rank_event_title_text", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventTitleRec t;
        t.has_sprite = c.has_sprite;
        t.sprite = int32_t(0x90116);
        t.text = "EVENT";
        spr_queue_reset();
        SprDraw d;
        spr_draw_init(&d);
        d.pos[0] = 100, d.pos[1] = 80;
        d.priority = 7;
        EXPECT_TRUE(event_title_cb(&d, uintptr_t(&t)));
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_ATTRACT_CAPTURE", c.name);
        int green = 0;
        for (int y = 70; y < 130; ++y)
            for (int x = 90; x < 150; ++x)
                if (near(rgb_at(x, y), 0xFF20FF20u, 40)) ++green;
        if (c.green) EXPECT_GT(green, 100);
        else EXPECT_EQ(green, 0);
    }
}

}  // namespace
