// The widgets drawn from the demo art: the frames of a message window as pixels on a
// small target. QVD_HUD_CAPTURE=prefix writes each frame as prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/sysmode.h"
#include "fake_card_services.h"
#include "input/input.h"
#include "hud/closing_notice.h"
#include "hud/hud_imports.h"
#include "hud/cmdmenu.h"
#include "hud/msg_window.h"
#include "hud/overlay_env.h"
#include "hud/overlay_board.h"
#include "hud/overlay_info.h"
#include "hud/popup.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/touch.h"
#include "support/scoped_imports.h"
#include "widget_art.h"

namespace {

class WidgetDraw : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        frame_step_scale = 1;
        hud_set_cue_sink([](int32_t, uint32_t) {});
        mtx_init();
        widget_art_draw_setup();
        task_system_init();
        touch_region_task_open();
    }
    void TearDown() override {
        hud_set_cue_sink(nullptr);
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
    }
    template <class Draw>
    void render(const char* name, Draw draw) {
        spr_queue_reset();
        draw();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);  // priorities 16 and up (popups, menus, notices)
        glFinish();
        capture(name);
    }
    static void capture(const char* name) { ui2d_capture("QVD_HUD_CAPTURE", name); }
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 16) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
};

TEST_F(WidgetDraw, MessageWindowFrameButtonsAndDimmedCover) {
    REQUIRE_GL_2D();
    MsgWindow* win = nullptr;
    msgwin_create(&win);
    ASSERT_TRUE(msgwin_open(&win, MSGWIN_YES | MSGWIN_NO, 12, 1, -1));
    win->disabled = 1u << MSGWIN_CHOICE_NO;
    for (int f = 0; f < 20; ++f) msgwin_update(win);
    render("msgwin", [&] { msgwin_draw(win); });
    // Size 6: a 220-wide frame from x 50, y 60; YES under its left quarter, NO (dimmed)
    // under its right quarter.
    EXPECT_TRUE(near(rgb_at(51, 100), HUD_ART_FRAME)) << std::hex << rgb_at(51, 100);
    EXPECT_TRUE(near(rgb_at(105, 164), HUD_ART_YES)) << std::hex << rgb_at(105, 164);
    EXPECT_TRUE(near(rgb_at(215, 164), HUD_ART_COVER)) << std::hex << rgb_at(215, 164);
    EXPECT_TRUE(near(rgb_at(10, 10), HUD_ART_COVER)) << std::hex << rgb_at(10, 10);  // the background
    msgwin_release(&win);
}

TEST_F(WidgetDraw, TargetMenuAroundTheTouchPoint) {
    REQUIRE_GL_2D();
    ScopedImports<HudImports> imports(hud_imports());
    imports->touch_state = [](TouchDeviceState& t) {
        t = TouchDeviceState{};
        t.held = 1;  // the finger rests on choice 4, lower right
        t.x = 220;
        t.y = 154;
        return true;
    };
    TargetMenu* menu = nullptr;
    tgtmenu_create(&menu);
    tgtmenu_open(2, 160, menu, 120, 0);  // an enemy: the middle three choices dimmed
    for (int f = 0; f < 12; ++f) tgtmenu_update(menu);
    EXPECT_EQ(menu->selection, 4);
    render("tgtmenu", [&] { tgtmenu_draw(menu); });
    EXPECT_TRUE(near(rgb_at(160, 109), HUD_ART_TARGET)) << std::hex << rgb_at(160, 109);   // the target ring, above choice 0
    EXPECT_TRUE(near(rgb_at(120, 80), HUD_ART_COVER)) << std::hex << rgb_at(120, 80);     // choice 1, dimmed
    EXPECT_TRUE(near(rgb_at(238, 160), HUD_ART_CHOICE)) << std::hex << rgb_at(238, 160);  // choice 4
    tgtmenu_release(&menu);
}

TEST_F(WidgetDraw, PopupWithTwoAnswersOverTheDimmedScreen) {
    REQUIRE_GL_2D();
    popup_task_open();
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 1, 0x2206, 0));  // NO and YES, default NO, size 6
    popup_set_text(&w, "テスト");
    for (int f = 0; f < 15; ++f) popup_task_update();
    render("popup", [] { popup_task_draw(); });
    EXPECT_TRUE(near(rgb_at(51, 100), HUD_ART_FRAME)) << std::hex << rgb_at(51, 100);
    EXPECT_TRUE(near(rgb_at(105, 164), HUD_ART_YES)) << std::hex << rgb_at(105, 164);
    EXPECT_TRUE(near(rgb_at(215, 164), HUD_ART_NO)) << std::hex << rgb_at(215, 164);
    EXPECT_TRUE(near(rgb_at(10, 10), HUD_ART_COVER)) << std::hex << rgb_at(10, 10);
    popup_close(&w);
    popup_task_close();
}

TEST_F(WidgetDraw, ClosingNoticeLargeFrame) {
    REQUIRE_GL_2D();
    // Closing in 45 minutes, no other deadline, on an attract screen.
    ScopedImports<HudImports> imports(hud_imports());
    imports->closing_active = [] { return true; };
    imports->seconds_to_close = [] { return 45 * 60; };
    imports->seconds_to_maintenance = [] { return -1; };
    imports->seconds_to_national_end = [] { return -1; };
    imports->seconds_to_data_end = [] { return -1; };
    const int saved_mode = sysmode_state().mode;
    sysmode_state().mode = 3;
    closing_notice_init();
    for (int f = 0; f < 5; ++f) closing_notice_update();
    ASSERT_STREQ(closing_notice_view().frame, "waku_LL");
    render("closing", [] { closing_notice_draw(); });
    EXPECT_TRUE(near(rgb_at(41, 50), HUD_ART_FRAME)) << std::hex << rgb_at(41, 50);
    EXPECT_TRUE(near(rgb_at(160, 50), HUD_ART_PANEL)) << std::hex << rgb_at(160, 50);
    EXPECT_TRUE(near(rgb_at(160, 120), 0xFF000000)) << std::hex << rgb_at(160, 120);  // below the frame
    closing_notice_close();
    sysmode_state().mode = saved_mode;
}

TEST_F(WidgetDraw, CreditPanelInAPlay) {
    REQUIRE_GL_2D();
    // A loaded player with 120 game points, in the game mode's system mode.
    FakeCardServices card;
    card.loaded = true;
    card.pd.game_points = 120;
    install_card_services(&card);
    const int saved_mode = sysmode_state().mode;
    sysmode_state().mode = 8;
    info_overlay_init();
    for (int f = 0; f < 5; ++f) info_overlay_update();
    render("credit", [] { info_overlay_draw(); });
    EXPECT_TRUE(near(rgb_at(205, 230), HUD_ART_PANEL)) << std::hex << rgb_at(205, 230);
    EXPECT_TRUE(near(rgb_at(244, 206), HUD_ART_CHOICE)) << std::hex << rgb_at(244, 206);  // the GP base
    EXPECT_TRUE(near(rgb_at(100, 100), 0xFF000000)) << std::hex << rgb_at(100, 100);
    info_overlay_close();
    sysmode_state().mode = saved_mode;
    install_card_services(nullptr);
    cabinet_output_word() = 0;
}

TEST_F(WidgetDraw, InformationBoardPanelsAndTheirFade) {
    REQUIRE_GL_2D();
    ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
    ASSERT_TRUE(aet_load_bank(8));
    uint32_t grip = 0;
    BoardLinks l;
    l.load_banks = [] { return false; };
    l.stage_boundary = [] { return 10; };
    l.stage_set = [](int, bool, BoardSlot& s) {
        s = BoardSlot{{10, 255, 255, 255}, 0, 0, 1};
        return true;
    };
    l.grip_buttons = [&grip] { return grip; };
    info_board_set_links(l);
    info_board_init();
    for (int f = 0; f < 5; ++f) info_board_update(5, 1, 1.0f / 60);
    ASSERT_STREQ(info_board_slot_comp(0), "map_info_now2");
    render("board", [] { info_board_draw(); });
    // The current battlefields' panel: x 8..208, y 8..68 of the 320 x 240 area.
    EXPECT_TRUE(near(rgb_at(204, 64), HUD_ART_PANEL)) << std::hex << rgb_at(204, 64);
    EXPECT_TRUE(near(rgb_at(260, 40), 0xFF000000)) << std::hex << rgb_at(260, 40);
    grip = 0x200;  // B held: after a second the board fades out within one more
    for (int f = 0; f < 125; ++f) info_board_update(5, 1, 1.0f / 60);
    EXPECT_EQ(info_board_opacity(), 0.0f);
    render("board_faded", [] { info_board_draw(); });
    EXPECT_TRUE(near(rgb_at(204, 64), 0xFF000000)) << std::hex << rgb_at(204, 64);
    info_board_exit();
    info_board_links_reset();
}

}  // namespace
