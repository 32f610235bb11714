// The notice feed, the status banner, the information panel and a radio window drawn from
// the demo art into a 320x240 target showing the whole 1280x768 screen, and read back.
// QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "support/test_players.h"
#include "core/gameflow.h"
#include "enemy/ene_event.h"
#include "enemy/ene_links.h"
#include "hud/banner.h"
#include "hud/battle_art.h"
#include "hud/battle_hud.h"
#include "hud/feed.h"
#include "hud/feed_art.h"
#include "hud/feed_display.h"
#include "core/frame_clock.h"
#include "hud/hud_battle_facts.h"
#include "hud/info_panel.h"
#include "hud/msg_db.h"
#include "hud/radio.h"
#include "hud/tabs.h"
#include "ui2d/touch.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "netform/forms.h"
#include "support/legibility.h"
#include "ui2d/txt.h"
#include "ui2d/txt_fonts_util.h"

namespace {

class FeedDraw : public testing::Test {
protected:
    TestPlayers players;
    BattleHudWork& w = battle_hud_work();

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        battle_art_add_sprites(common);
        feed_art_add_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "feedart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(feed_art_layout_bank(battle_art_common_bank({}))));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_reset();
        task_system_init();
        for (int i = 0; i < 8; ++i) {
            players.records[i].id = i;
            players.records[i].team = i < 4 ? 0 : 1;
        }
        set_local_player(0);
        w = BattleHudWork{};
        w.flags = HUD_NOT_TUTORIAL;
        w.remain_frames = seconds_to_frames(300);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        notice_feed_release(&w);
        radio_display_release(&w);
        hud_banner_exit(&w);
        hud_info_panel_exit(&w);
        w = BattleHudWork{};
        close_all_tasks();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame_clock_step();
    }
    // Draws whatever `draw` queues, the whole 1280x768 screen into the 320x240 target.
    template <class F>
    void render(F draw, const std::string& name) {
        spr_queue_reset();
        draw();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1280, 768, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        spr_render_layer(0);
        spr_render_layer(2);
        glFinish();
        capture(name);
    }
    static void capture(const std::string& name) { ui2d_capture("QVD_HUD_CAPTURE", name); }
    // The pixel at a point of the 1280x768 screen.
    static bool is(float x, float y, uint32_t argb, int tolerance = 12) {
        unsigned char px[4] = {};
        ui2d_pixel(int(x / 4), 239 - int(y * 240 / 768), px);
        return std::abs(px[0] - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(px[1] - int((argb >> 8) & 0xFF)) <= tolerance &&
               std::abs(px[2] - int(argb & 0xFF)) <= tolerance;
    }
    static void expect(float x, float y, uint32_t argb, const char* what) {
        unsigned char px[4] = {};
        ui2d_pixel(int(x / 4), 239 - int(y * 240 / 768), px);
        EXPECT_TRUE(is(x, y, argb)) << what << " at " << x << "," << y << ": " << int(px[0]) << " " << int(px[1])
                                    << " " << int(px[2]);
    }
};

TEST_F(FeedDraw, NoticeLinesShowTheirPlatesAndEffects) {
    REQUIRE_GL_2D();
    notice_feed_setup(&w);
    hud_post_notice(nullptr, "撃破", 0, 0, 6, 30, 0);       // a value: plate and "+" effect
    hud_post_notice(nullptr, "制圧", 0, 0, 0, 0, 0x800);   // gold medal plate
    step();
    notice_feed_update(&w);
    const HudFeedWork& f = hud_feed_work();
    EXPECT_EQ(f.ring[0].line_index, 0);
    EXPECT_EQ(f.ring[1].line_index, 1);
    render([&] { notice_feed_draw(&w); }, "feed_lines");
    // Line 0 at y 445, line 1 at y 460, both centred on the middle of the screen.
    const float cx = screen_width() * 0.5f;
    expect(cx + 60, 445, FEED_ART_PLATE, "the plain plate");
    expect(cx + 60, 460, FEED_ART_MEDAL_PLATE, "the medal plate");
    expect(cx - 120, 460, FEED_ART_MEDAL_PLATE, "the medal plate's left end");
    expect(604, 445, FEED_ART_EFFECT, "the \"+\" effect of the positive value");
    expect(604, 460, 0xFF000000u, "no effect on the medal line");
    expect(1200, 620, FEED_ART_DECO, "the medal decoration");
    expect(640, 520, 0xFF000000u, "below the lines");
    // An expired line lets its plate fade over a second rather than vanish.
    for (int i = 0; i < int(HUDLOG_LINE_FRAMES); ++i) {
        step();
        notice_feed_update(&w);
    }
    const float a0 = f.ring[0].slots[0].obj->opacity;
    EXPECT_EQ(f.ring[0].line_id, 0);
    EXPECT_GT(a0, 0.9f);
    step(30);
    notice_feed_update(&w);
    EXPECT_LT(f.ring[0].slots[0].obj->opacity, a0);
    EXPECT_GT(f.ring[0].slots[0].obj->opacity, 0.0f);
}

// A revive reported by the game server (the reviver's score event) reaches every cabinet's
// event log as "<reviver>＞再始動＞<revived>", which reads in the battle window at the top
// left of the program's screen, also when the text layer was left in the sheet font 0 (as
// the credit leaves it), which has no kana; the layer gets its font back.
TEST_F(FeedDraw, AReviveReadsInTheEventLog) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    txt_reset(0);
    ui2d_use_screen(8);
    for (int i : {2, 3}) {
        std::snprintf(players.records[size_t(i)].name, sizeof players.records[size_t(i)].name, "BOT%02d", i + 1);
        players.records[size_t(i)].flags |= pflag::ENTERED;
    }
    notice_feed_setup(&w);
    w.flags |= HUD_BATTLE_WINDOW;
    NetForm_AriseEvent4 e;
    e.pid = 2;
    e.factor = 1;
    e.subject = 2;
    e.object = 3;
    EXPECT_TRUE(player_system().apply_net_form_arise_event4(e));
    e.object = 24;  // a revived plant or object: no line
    EXPECT_TRUE(player_system().apply_net_form_arise_event4(e));
    step();
    notice_feed_update(&w);
    ASSERT_EQ(hud_feed_work().logs[FEED_LOG_EVENT].count, 1);
    spr_queue_reset();
    notice_feed_draw(&w);
    EXPECT_EQ(txt_get_font(), 0);
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt_get(RT_SCREEN_2));
    spr_render_layer(2);
    glFinish();
    capture("revive_line");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    TextLook look{10, 10};
    EXPECT_TRUE(text_legible(pic, {4, 62, 300, 24}, "BOT03＞再始動＞BOT04", look));
    ui2d_use_screen(0);
}

TEST_F(FeedDraw, BannerShowsItsBandAndWord) {
    REQUIRE_GL_2D();
    hud_banner_create(&w);
    ASSERT_EQ(hud_show_banner(3, false), 1);
    step();
    hud_banner_update(&w);
    render([&] { hud_banner_draw(&w); }, "banner_restart");
    expect(100, 380, FEED_ART_BANNER, "the band");
    expect(kFeedArtBannerWordX + kFeedArtBannerWordW / 2, kFeedArtBannerWordY + 10, FEED_ART_BANNER_TEXT, "the word's plate");
    expect(640, 200, 0xFF000000u, "above the band");
    // It plays once and goes idle.
    for (int i = 0; i < 70 && hud_banner_work().state != 0; ++i) {
        step();
        hud_banner_update(&w);
    }
    EXPECT_EQ(hud_banner_work().state, 0);
    render([&] { hud_banner_draw(&w); }, "banner_idle");
    expect(100, 380, 0xFF000000u, "nothing after the banner");
}

TEST_F(FeedDraw, InformationPanelAnnouncementAndRadioWindow) {
    REQUIRE_GL_2D();
    hud_info_panel_init(&w);
    radio_display_setup(&w);
    notice_feed_setup(&w);
    hud_info_panel_request_announcement(2);
    int row = -1;
    for (int r = 218; r < 418 && row < 0; ++r)
        if (msgdb_get_chat_notice(r, nullptr)) row = r;
    ASSERT_TRUE(hud_post_radio(row, 1, "前進", 0, -1));
    step();
    hud_info_panel_update(&w);
    radio_display_update(&w);
    EXPECT_EQ(hud_info_panel_work().announce_current, 2);
    render(
        [&] {
            hud_info_panel_draw(&w);
            radio_display_draw(&w);
        },
        "info_radio");
    expect(640, 150, FEED_ART_INFO, "the announcement");
    expect(40, 260, FEED_ART_RADIO, "the friend radio window on the left");
    expect(1100, 260, 0xFF000000u, "nothing on the other side");
    // A core notice with ten seconds left is dropped; the countdown shows whole seconds.
    w.remain_frames = seconds_to_frames(10);
    hud_info_panel_request_announcement(20);
    for (int i = 0; i < 70; ++i) {
        step();
        hud_info_panel_update(&w);
        radio_display_update(&w);
    }
    EXPECT_EQ(hud_info_panel_work().announce_current, -1);
    EXPECT_EQ(hud_feed_work().radio[0].active, 0) << "the window closed with its animation";
    w.remain_frames = seconds_to_frames(30);
    hud_info_panel_request_announcement(7);
    step();
    hud_info_panel_update(&w);
    EXPECT_EQ(hud_info_panel_work().countdown_value, 30);
}

// In a co-op battle the order the enemies run shows its information plate at its place (the
// right edge, under the happenings) while it runs, and plays out once it has ended.
TEST_F(FeedDraw, TheEnemiesRunningOrderShowsItsInformationPlate) {
    REQUIRE_GL_2D();
    game_flow().play_type = 7;
    hud_info_panel_init(&w);
    ene_situation_reset(nullptr);
    ene_situation_set_now(5000);
    EneEvent e;
    e.key = 4;
    e.type = ENE_EV_APPEARANCE;
    e.sub_kind = 3;
    e.state = e.request_state = 2;
    e.start = e.finish = 1000;
    e.duration = 60;
    e.object_total = e.expression = 6;
    ene_event_apply(e);
    auto frame = [&] {
        ene_push_hud_orders();
        step();
        hud_info_panel_update(&w);
    };
    frame();
    EXPECT_EQ(hud_info_panel_work().order_kind, 3);
    for (int i = 0; i < 30; ++i) frame();
    render([&] { hud_info_panel_draw(&w); }, "order_running");
    expect(1200, 340, FEED_ART_INFO, "the order's plate");
    expect(1200, 290, 0xFF000000u, "nothing above it");
    expect(640, 335, FEED_ART_INFO, "the order's running message across the middle");
    // The order ends: the plate plays out.
    ene_find_event(4)->request_state = ene_find_event(4)->state = 3;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(hud_info_panel_work().order_kind, 0);
    render([&] { hud_info_panel_draw(&w); }, "order_ended");
    expect(1200, 340, 0xFF000000u, "the plate gone");
    expect(640, 335, 0xFF000000u, "the running message gone");
    ene_situation_free();
    hud_battle_facts_reset();
    game_flow().play_type = 0;
}

TEST_F(FeedDraw, TabBarShowsTheOpenTab) {
    REQUIRE_GL_2D();
    touch_region_task_open();
    hud_tabs_init(&w);
    hud_tabs().chat_request = 1;  // the chat tab opens
    for (int i = 0; i < 3; ++i) {
        step();
        hud_tabs_update(&w);
    }
    ASSERT_EQ(hud_tabs().chat_open, 1);
    render([&] { hud_tabs_draw(&w); }, "tabs");
    expect(209, 560, FEED_ART_ANNOUNCE, "the open chat tab");
    expect(73, 560, FEED_ART_INFO, "the closed ranking tab");
    expect(415, 525, FEED_ART_LOG, "the bar behind the tabs");
    expect(700, 560, 0xFF000000u, "nothing right of the bar");
    hud_tabs_exit(&w);
}

}  // namespace
