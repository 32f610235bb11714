// The widgets drawn from the demo art: the frames of a message window as pixels on a
// small target. QVD_HUD_CAPTURE=prefix writes each frame as prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "modes/sysmode.h"
#include "support/test_card.h"
#include "input/input.h"
#include "hud/closing_notice.h"
#include "hud/hud_imports.h"
#include "hud/cmdmenu.h"
#include "hud/msg_window.h"
#include "hud/overlay_env.h"
#include "hud/overlay_board.h"
#include "core/genparam.h"
#include "ui2d/txt.h"
#include "score/event_sched.h"
#include "score/score_imports.h"
#include "stage/scene.h"
#include "support/legibility.h"
#include "ui2d/aet_obj.h"
#include "ui2d/spr_text.h"
#include "ui2d/txt_fonts_util.h"
#include "hud/overlay_info.h"
#include "hud/popup.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/touch.h"
#include "support/scoped_imports.h"
#include "widget_art.h"
#include "fake_camera.h"
#include "hud/cockpit.h"
#include "hud/feed.h"
#include "core/frame_clock.h"
#include "hud/tgif_art.h"
#include "support/test_players.h"
#include "render/spr_bank_parse.h"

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
        ui2d_use_screen(0);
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
        ui2d_pixel(x, ui2d_view_height() - 1 - y, px);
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
    ui2d_use_screen(8);  // drawn on the 1024 x 600 screens
    MsgWindow* win = nullptr;
    msgwin_create(&win);
    ASSERT_TRUE(msgwin_open(&win, MSGWIN_YES | MSGWIN_NO, 12, 1, -1));
    win->disabled = 1u << MSGWIN_CHOICE_NO;
    for (int f = 0; f < 20; ++f) msgwin_update(win);
    render("msgwin", [&] { msgwin_draw(win); });
    // Size 6: a 220-wide frame from x 50, y 60 of the design, (160, 120) on the screen; YES
    // under its left quarter, NO (dimmed) under its right quarter.
    EXPECT_TRUE(near(rgb_at(163, 200), HUD_ART_FRAME)) << std::hex << rgb_at(163, 200);
    EXPECT_TRUE(near(rgb_at(336, 328), HUD_ART_YES)) << std::hex << rgb_at(336, 328);
    EXPECT_TRUE(near(rgb_at(688, 328), HUD_ART_COVER)) << std::hex << rgb_at(688, 328);
    // The dimmed background over the whole screen, the strip below the design too.
    for (const auto& at : {std::pair{32, 20}, std::pair{1000, 590}})
        EXPECT_TRUE(near(rgb_at(at.first, at.second), HUD_ART_COVER)) << std::hex << rgb_at(at.first, at.second);
    msgwin_release(&win);
}

// A window's frame at the screen's stretch: its edge and its dark inside, sharp from the
// window's outer side to its light body (a stretched bordered cell smeared its edge into a
// gradient as wide as the frame). The sized message window and the unsized popup.
TEST_F(WidgetDraw, WindowFramesStaySharpAtTheScreensStretch) {
    REQUIRE_GL_2D();
    ui2d_use_screen(8);
    const struct {
        const char* name;
        bool sized;
        float frame_x, body_x, mid_y;  // design units: the frame's and the body's left sides, a row through both
    } windows[] = {{"msgwin", true, 50, 56, 100}, {"popup", false, POPUP_ART_FRAME.x, POPUP_ART_BODY.x, POPUP_ART_BODY.y + 10}};
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        MsgWindow* win = nullptr;
        PopupWindow* pop = nullptr;
        if (c.sized) {
            msgwin_create(&win);
            ASSERT_TRUE(msgwin_open(&win, MSGWIN_YES | MSGWIN_NO, 12, 1, -1));
            for (int f = 0; f < 20; ++f) msgwin_update(win);
            render(c.name, [&] { msgwin_draw(win); });
        } else {
            popup_task_open();
            ASSERT_TRUE(popup_open(&pop, 2, 0x296, 10.0f));
            for (int f = 0; f < 15; ++f) popup_task_update();
            render(c.name, [] { popup_task_draw(); });
        }
        const int y = int(c.mid_y * POPUP_ART_SY), x0 = int(c.frame_x * POPUP_ART_SX) + 1, x1 = int(c.body_x * POPUP_ART_SX) - 1;
        int edge = 0, inside = 0;
        for (int x = x0; x < x1; ++x) {
            const uint32_t px = rgb_at(x, y);
            if (near(px, HUD_ART_FRAME)) ++edge;
            else if (near(px, HUD_ART_PANEL)) ++inside;
            else ADD_FAILURE() << "x " << x << ": " << std::hex << px << " neither the edge nor the frame's inside";
        }
        EXPECT_GE(edge, 4) << "the edge";
        EXPECT_GE(inside, 4) << "the frame's inside";
        if (win) msgwin_release(&win);
        if (pop) {
            popup_close(&pop);
            popup_task_close();
        }
    }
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
    ui2d_use_screen(8);
    popup_task_open();
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 1, 0x2206, 0));  // NO and YES, default NO, size 6
    popup_set_text(&w, "テスト");
    for (int f = 0; f < 15; ++f) popup_task_update();
    render("popup", [] { popup_task_draw(); });
    EXPECT_TRUE(near(rgb_at(163, 200), HUD_ART_FRAME)) << std::hex << rgb_at(163, 200);
    // The buttons' plates beside their words, and the words.
    EXPECT_TRUE(near(rgb_at(336 - 50, 328), HUD_ART_YES)) << std::hex << rgb_at(336 - 50, 328);
    EXPECT_TRUE(near(rgb_at(688 - 50, 328), HUD_ART_NO)) << std::hex << rgb_at(688 - 50, 328);
    const Picture pic = picture_from_gl(1024, 600);
    for (const char* l : {"hud_lbl_yes_6", "hud_lbl_no_6"}) {
        const TextArtPlaced* p = widget_art_label(l);
        ASSERT_NE(p, nullptr) << l;
        EXPECT_TRUE(label_legible(pic, *p));
    }
    EXPECT_TRUE(near(rgb_at(32, 20), HUD_ART_COVER)) << std::hex << rgb_at(32, 20);
    popup_close(&w);
    popup_task_close();
}

// The end-of-play dialog's window (no size, style 2, card reminder, ten-second count-down):
// the frame holds its lines and its answers; the count-down's bar drains second by second
// along its top; the reminder reads on its strip under the frame.
TEST_F(WidgetDraw, EndDialogFrameFitsItsTextWithItsCountdownAndCardReminder) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    ui2d_use_screen(8);
    popup_task_open();
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 2, 0x296, 10.0f));  // NO and YES, default NO, card reminder, count 10
    const char* lines[2] = {"残りのＧＰは失われます（残量に応じて、素材と交換されます）。",
                            "カスタマイズ中の場合、確定していない変更内容は失われます。"};
    const std::string text = std::string(lines[0]) + "\n" + lines[1];
    popup_set_text(&w, text.c_str());
    for (int f = 0; f < 15; ++f) popup_task_update();
    render("end_dialog", [] { popup_task_draw(); });
    auto px = [](float x, float y) { return std::pair<int, int>(int(x * POPUP_ART_SX), int(y * POPUP_ART_SY)); };
    const HudArtRect body = POPUP_ART_BODY, frame = POPUP_ART_FRAME, bar = POPUP_ART_COUNTDOWN, card = POPUP_ART_CARD;
    const Picture pic = picture_from_gl(1024, 600);
    TextLook ink{10, POPUP_ART_TEXT_CELL};
    ink.colour = 0xFF000000u;
    for (int i = 0; i < 2; ++i) {
        const auto [x, y] = px(body.x + 4, body.y + 3);
        EXPECT_TRUE(text_legible(pic, {x - 4, y - 4 + 20 * i, int(body.w * POPUP_ART_SX), 26}, lines[i], ink)) << i;
    }
    // The body ends a line below the text; the frame's foot holds the answers.
    const auto [bx, by] = px(body.x + body.w - 2, body.y + body.h - 2);
    EXPECT_TRUE(near(rgb_at(bx, by), 0xFFFFFFFFu)) << std::hex << rgb_at(bx, by);
    const auto [fx, fy] = px(frame.x + 2, frame.y + frame.h - 2);
    EXPECT_TRUE(near(rgb_at(fx, fy), HUD_ART_FRAME)) << std::hex << rgb_at(fx, fy);
    const auto [yx, yy] = px(110 - 16, POPUP_ART_BUTTON_Y + 2);
    EXPECT_TRUE(near(rgb_at(yx, yy), HUD_ART_YES)) << std::hex << rgb_at(yx, yy);
    const auto [ox, oy] = px(frame.x + frame.w + 4, frame.y + frame.h / 2);
    EXPECT_FALSE(near(rgb_at(ox, oy), HUD_ART_FRAME)) << "the window ends at its frame";
    TextLook white{10, POPUP_ART_CARD_CELL};
    const auto [cx, cy] = px(card.x + 4, card.y + 2);
    EXPECT_TRUE(text_legible(pic, {cx - 4, cy - 4, int(card.w * POPUP_ART_SX), 24},
                             "ゲーム終了の際はＩＣカードを忘れずにお持ち帰りください", white));
    const auto [kx, ky] = px(card.x + card.w - 2, card.y + card.h - 2);
    EXPECT_TRUE(near(rgb_at(kx, ky), HUD_ART_CARD)) << std::hex << rgb_at(kx, ky);
    // The bar: full near its right end at first; five seconds on, lit only up to its middle.
    const auto [lx, ly] = px(bar.x + bar.w * 0.9f, bar.y + bar.h / 2);
    const auto [mx, my] = px(bar.x + bar.w * 0.4f, bar.y + bar.h / 2);
    EXPECT_TRUE(near(rgb_at(lx, ly), HUD_ART_LAMP)) << std::hex << rgb_at(lx, ly);
    for (int f = 0; f < 300; ++f) popup_task_update();
    render("end_dialog_5s", [] { popup_task_draw(); });
    EXPECT_TRUE(near(rgb_at(lx, ly), HUD_ART_COVER)) << std::hex << rgb_at(lx, ly);
    EXPECT_TRUE(near(rgb_at(mx, my), HUD_ART_LAMP)) << std::hex << rgb_at(mx, my);
    popup_close(&w);
    popup_task_close();
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// The continue notice of a card credit (style 0, game-point button, twenty-second count-down,
// card reminder) before any coin: the coin prompt at its larger size in the text box, the
// dark game-point button with its word in the frame's foot, the reminder on its strip under
// the frame; none of them over another, and no lamp line while the lamp is dark.
TEST_F(WidgetDraw, ContinueNoticeHoldsItsPromptItsWordedButtonAndTheCardReminderApart) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);
    ui2d_use_screen(8);
    popup_task_open();
    PopupWindow* w = nullptr;
    ASSERT_TRUE(popup_open(&w, 0, POPUP_GP | POPUP_COUNT20 | POPUP_CARD, 0));
    for (int f = 0; f < 15; ++f) popup_task_update();
    render("continue", [] { popup_task_draw(); });
    const Picture pic = picture_from_gl(1024, 600);
    auto on_screen = [](const HudArtRect& r) {
        return TextRegion{int(r.x * POPUP_ART_SX), int(r.y * POPUP_ART_SY), int(r.w * POPUP_ART_SX), int(r.h * POPUP_ART_SY)};
    };
    auto apart = [](const TextRegion& a, const TextRegion& b) {
        return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
    };
    const TextRegion body = on_screen(POPUP_ART_BODY), button = on_screen(POPUP_ART_GP_BUTTON),
                     plate = on_screen(POPUP_ART_LAMP_PLATE), card = on_screen(POPUP_ART_CARD);
    const TextRegion regions[4] = {body, button, plate, card};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_TRUE(apart(regions[i], regions[j])) << i << " over " << j;
    TextLook prompt{10, float(POPUP_ART_PROMPT_SIZE)};
    prompt.colour = 0xFF000000u;
    const char* text = hud_gp_purchase_allowed() ? "コインを投入してください" : "現在、ＧＰ追加購入はできません";
    EXPECT_TRUE(text_legible(pic, {body.x + 4, body.y, body.w - 8, body.h}, text, prompt));
    const TextArtPlaced* word = widget_art_label("hud_lbl_gp_button_off");
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(label_legible(pic, *word));
    EXPECT_TRUE(near(rgb_at(button.x + 4, button.y + 4), HUD_ART_COVER)) << "the dark button";
    EXPECT_FALSE(near(rgb_at(plate.x + 4, plate.y + 4), HUD_ART_COVER)) << "no lamp line while dark";
    EXPECT_TRUE(text_legible(pic, {card.x, card.y - 4, card.w, card.h + 8}, "ゲーム終了の際はＩＣカードを忘れずにお持ち帰りください",
                             {10, POPUP_ART_CARD_CELL}));
    popup_close(&w);
    popup_task_close();
    aet_set_text_draw(nullptr);
    txt_font_release_all();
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
    // The notice lies at the bottom of the 1024 x 600 screen (its text is read there by the
    // operator's end-to-end test): nothing of it over the overlay's board and panels in
    // the top left 320 x 240 block.
    render("closing", [] { closing_notice_draw(); });
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4) ASSERT_TRUE(near(rgb_at(x, y), 0xFF000000)) << x << "," << y << std::hex << " " << rgb_at(x, y);
    closing_notice_close();
    sysmode_state().mode = saved_mode;
}

// In a play the status frame lists each deadline with its minutes in a column right of its
// name: both read, neither printed over the other.
TEST_F(WidgetDraw, ClosingStatusInAPlayHasItsValuesInAColumn) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    ScopedImports<HudImports> imports(hud_imports());
    imports->closing_active = [] { return true; };
    imports->seconds_to_close = [] { return 45 * 60; };
    imports->seconds_to_maintenance = [] { return -1; };
    imports->seconds_to_national_end = [] { return -1; };
    imports->seconds_to_data_end = [] { return -1; };
    const int saved_mode = sysmode_state().mode;
    sysmode_state().mode = 8;
    ui2d_use_screen(8);  // drawn on the 1024 x 600 screens
    pdata_set_session_flag(true);
    closing_notice_init();
    for (int f = 0; f < 5; ++f) closing_notice_update();
    render("closing_status", [] { closing_notice_draw(); });
    const Picture pic = picture_from_gl(1024, 600);
    // The frame's text from (844, 156) at 10 pixels; the values 70 pixels in.
    const TextLook look{10, 10};
    EXPECT_TRUE(text_legible(pic, {840, 152, 72, 16}, "閉店時間まで", look));
    EXPECT_TRUE(text_legible(pic, {910, 152, 70, 16}, ":あと45分", look));
    closing_notice_close();
    pdata_set_session_flag(false);
    sysmode_state().mode = saved_mode;
}

TEST_F(WidgetDraw, CreditPanelInAPlay) {
    REQUIRE_GL_2D();
    // A loaded player with 120 game points, in the game mode's system mode.
    TestCard card;
    card.loaded = true;
    card.pd.game_points = 120;
    const int saved_mode = sysmode_state().mode;
    sysmode_state().mode = 8;
    ui2d_use_screen(8);
    info_overlay_init();
    for (int f = 0; f < 5; ++f) info_overlay_update();
    render("credit", [] { info_overlay_draw(); });
    // The panel in the top bar right of the centre, the GP base on it; nothing in the
    // bottom right, where the results' plates stand.
    EXPECT_TRUE(near(rgb_at(585, 40), HUD_ART_PANEL)) << std::hex << rgb_at(585, 40);
    EXPECT_TRUE(near(rgb_at(650, 22), HUD_ART_CHOICE)) << std::hex << rgb_at(650, 22);
    EXPECT_TRUE(near(rgb_at(656, 460), 0xFF000000)) << std::hex << rgb_at(656, 460);
    EXPECT_TRUE(near(rgb_at(320, 200), 0xFF000000)) << std::hex << rgb_at(320, 200);
    // The purchase button beside it, dark with its word dimmed: no purchase in this test.
    const TextArtPlaced* buy = widget_art_label("hud_lbl_gp_buy_off");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(label_legible(picture_from_gl(1024, 600), *buy));
    info_overlay_close();
    sysmode_state().mode = saved_mode;
    cabinet_output_word() = 0;
}

// The news line along the bottom of the attract screens reads as set text in its outline
// font where it has scrolled to.
TEST_F(WidgetDraw, NewsLineReadsInItsOutlineFont) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    ScopedImports<HudImports> hud(hud_imports());
    hud->news_text = [] { return "NEW STAGE OPEN: RIDGE 12"; };
    const int saved_mode = sysmode_state().mode;
    sysmode_state().mode = 3;
    ui2d_use_screen(8);
    info_overlay_init();
    for (int f = 0; f < 2000 && (info_overlay_ticker().empty() || info_overlay_ticker_x() > 100); ++f) info_overlay_update();
    ASSERT_LE(info_overlay_ticker_x(), 100);
    const int x = int(info_overlay_ticker_x());
    render("news", [] { info_overlay_draw(); });
    const Picture pic = picture_from_gl(1024, 600);
    EXPECT_TRUE(text_legible(pic, {x - 4, 600 - INFO_TICKER_FROM_BOTTOM - 4, 420, INFO_TICKER_SIZE + 8},
                             "NEW STAGE OPEN: RIDGE 12", {INFO_TICKER_FONT, float(INFO_TICKER_SIZE)}));
    info_overlay_close();
    sysmode_state().mode = saved_mode;
}

bool board_clock(int64_t* out) {
    *out = 1700000000 + 10 * 3600;  // 2023-11-15 17:13 local: the week's event is open
    return true;
}

// The board through its real owners (the general parameters' stage sets and event record,
// the scene table, the class table, the event schedule): its panels, its texts where the
// layout puts them, and its fade on the B button.
TEST_F(WidgetDraw, InformationBoardTextsPanelsAndTheirFade) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    ui2d_write_rom("rom/2d/aet_advertise.bin", aet_write(overlay_art_advertise_bank()));
    uint8_t saved[GEN_PARAM_SIZE];
    gen_param_get(saved);
    ScopedImports<ScoreImports> score(score_imports());
    score->now_utc = board_clock;
    std::vector<ScnRow> stages(11);
    stages[10].name = "ALPHA", stages[10].subtitle = "RIDGE 12";
    scn_table_set(stages);
    uint8_t* gp = gen_param_live();
    for (size_t p = 0; p < 46; ++p) gp[GP_RANK_RULE_OFS + p] = gp[GP_RANK_RULE2_OFS + p] = 1;
    const uint8_t one_stage[4] = {10, 255, 255, 255};
    std::memcpy(gp + GP_RULE_OFS + GP_RULE_SIZE + 4, one_stage, 4);
    gp[GP_RULE_OFS + GP_RULE_SIZE + 30] = 0;
    std::memset(gp + GP_EVENT_OFS, 0, GP_EVENT_SIZE * GP_EVENT_COUNT);
    EventRecord e;
    e.id = 0x1001;
    e.start = 1700000000;
    e.end = e.start + 6 * 86400;
    e.open_time = 9 << 8, e.close_time = 2 << 8;
    e.min_class = 10;
    event_record_write(e, gp + GP_EVENT_OFS, GP_EVENT_SIZE);
    std::memcpy(gp + GP_EVENT_OFS + GP_EVENT_NAME_OFS, "WIDE OPS 7", 11);

    info_board_init();
    for (int f = 0; f < 5; ++f) info_board_update(5, 1, 1.0f / 60);
    ASSERT_STREQ(info_board_slot_comp(0), "map_info_now");
    ASSERT_STREQ(info_board_slot_comp(2), "eve_info");
    ASSERT_STREQ(info_board_slot_comp(3), "eve_title");
    render("board", [] { info_board_draw(); });
    const Picture pic = picture_from_gl(320, 240);
    // The current battlefield's panel: x 32..208, y 8..48 of the 320 x 240 area; its stage
    // line at (36, 12) in 12-pixel cells.
    EXPECT_TRUE(near(rgb_at(204, 44), HUD_ART_PANEL)) << std::hex << rgb_at(204, 44);
    EXPECT_TRUE(near(rgb_at(260, 40), 0xFF000000)) << std::hex << rgb_at(260, 40);
    EXPECT_TRUE(text_legible(pic, {34, 10, 172, 20}, "ALPHA RIDGE 12", {10, 12}));
    // The event's panel (y 140..190): below its period's two lines, its class line at
    // (36, 173); its title plate below.
    EXPECT_TRUE(text_legible(pic, {34, 171, 172, 17}, "クラスB5以上", {10, 12}));
    EXPECT_TRUE(text_legible(pic, {34, 206, 172, 24}, "WIDE OPS 7", {10, 12}));
    EXPECT_FALSE(text_legible(pic, {34, 206, 172, 24}, "WIDE OPS 8", {10, 12}));

    input_right_pad().held = 0x200;  // B held: after a second the board fades out within one more
    for (int f = 0; f < 125; ++f) info_board_update(5, 1, 1.0f / 60);
    input_right_pad().held = 0;
    EXPECT_EQ(info_board_opacity(), 0.0f);
    render("board_faded", [] { info_board_draw(); });
    EXPECT_TRUE(near(rgb_at(204, 44), 0xFF000000)) << std::hex << rgb_at(204, 44);
    info_board_exit();
    aet_set_text_draw(nullptr);
    txt_font_release_all();
    scn_table_free();
    std::memcpy(gen_param_live(), saved, sizeof saved);
}

}  // namespace

namespace {

// The defeat window from the demo art on the 1024 x 600 screen, while the pilot is down.
class DefeatDraw : public ::testing::Test {
protected:
    TestPlayers players;
    CockpitHud* hud = nullptr;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        frame_step_scale = 1;
        mtx_init();
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        SprWriteBank common = spr_demo_bank(2);
        tgif_art_add_sprites(common);
        overlay_art_add_text_cell(common);
        tgif_art_add_sight_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "defeat"));
        aet_banks_reset();
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(tgif_art_layout_bank(aet_demo_scenes())));
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        frame_clock_reset();
        touch_region_task_open();
        hud_set_cue_sink([](int32_t, uint32_t) {});
        hud_set_overlay_opacity(1.0f);
        for (int i = 0; i < 8; ++i) players.records[i].id = i, players.records[i].team = i < 4 ? 0 : 1;
        set_local_player(0);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        hud_destroy(&hud);
        close_all_tasks();
        hud_set_cue_sink(nullptr);
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    Picture draw(const char* name) {
        spr_queue_reset();
        cockpit_hud_draw(hud);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ui2d_begin_2d(rt);
        for (int layer = 0; layer <= 2; ++layer) spr_render_layer(layer);
        glFinish();
        ui2d_capture("QVD_HUD_CAPTURE", name);
        return picture_from_gl(1024, 600);
    }
};

// Downed by a player's satellite bunker: the window stands in the screen's upper middle
// with the killer's name and the bunker's text legible at their nodes, on the window's
// plate; back on its feet the pilot sees none of it.
TEST_F(DefeatDraw, TheKillersNameAndTheBunkerReadInTheWindow) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);
    ui2d_use_screen(8);
    std::snprintf(players.records[5].entry.name, sizeof players.records[5].entry.name, "RIVAL");
    players.records[5].state = 6;
    CockpitHudInput in;
    cockpit_input_construct(&in);
    in.flags = CKF_OWN | CKF_ENTERED;
    in.armor_max = 1000;
    in.item_target = in.player_target = in.warp_target = -1;
    in.machine_ok = in.machine_ng = in.lift_key = in.catapult_key = in.bunker_ok = in.bunker_ng = -1;
    hud_create(&in, &hud);
    ASSERT_NE(hud, nullptr);
    in.state = 6;
    in.defeat.defeat_kind = 7;
    in.defeat.killer = 5;
    for (int f = 0; f < 40; ++f) {
        frame_clock_step();
        cockpit_input_copy(&hud->input, &in);
        cockpit_hud_update(hud);
    }
    Picture pic = draw("defeat_bunker");
    const TextLook name{TEXT_ART_LABEL_FONT, 22}, weapon{TEXT_ART_LABEL_FONT, 22};
    EXPECT_TRUE(text_legible(pic, {int(kDefeatArtNameX) - 4, int(kDefeatArtNameY) - 4, 200, 32}, "RIVAL", name));
    EXPECT_TRUE(text_legible(pic, {int(kDefeatArtWeaponX) - 4, int(kDefeatArtWeaponY) - 4, 240, 32}, "zodizozed", weapon));
    auto at = [&pic](float x, float y) {
        const unsigned char* p = pic.at(int(x), int(y));
        return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    EXPECT_EQ(at(kDefeatArtX + 6, kDefeatArtY + kDefeatArtH - 6), TGIF_ART_COCKPIT) << std::hex << at(kDefeatArtX + 6, kDefeatArtY + kDefeatArtH - 6);
    EXPECT_EQ(at(kDefeatArtX + kDefeatArtW / 2, kDefeatArtY + 1), TGIF_ART_ENEMY) << "the window's top edge";
    EXPECT_NE(at(kDefeatArtX - 6, kDefeatArtY + 20), TGIF_ART_COCKPIT) << "left of the window";
    in.state = 2;
    frame_clock_step();
    cockpit_input_copy(&hud->input, &in);
    cockpit_hud_update(hud);
    pic = draw("defeat_back");
    EXPECT_NE(at(kDefeatArtX + 6, kDefeatArtY + kDefeatArtH - 6), TGIF_ART_COCKPIT) << "the window stays after the pilot is up";
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// A hit from a player standing to the pilot's left: the damage ring's mark stands left of
// the sight (the ring turned towards the attacker, not left at the top), the left edge's
// flash and the red zone round the screen show.
TEST_F(DefeatDraw, TheDamageRingTurnsTowardsTheAttacker) {
    REQUIRE_GL_2D();
    ui2d_use_screen(8);
    FakeCamera camera;  // the screen the sight's place is measured on
    camera.width = 1024, camera.height = 600;
    players.records[5].pos = Vec3{-20, 0, 0};  // the pilot at the origin looks down -Z
    CockpitHudInput in;
    cockpit_input_construct(&in);
    in.flags = CKF_OWN | CKF_ENTERED;
    in.armor = in.armor_max = in.armor_trail = 1000;
    in.item_target = in.player_target = in.warp_target = -1;
    in.machine_ok = in.machine_ng = in.lift_key = in.catapult_key = in.bunker_ok = in.bunker_ng = -1;
    hud_create(&in, &hud);
    ASSERT_NE(hud, nullptr);
    in.attacker = 5;
    in.hit = 1;
    in.hit_side = 2;
    frame_clock_step();
    cockpit_input_copy(&hud->input, &in);
    cockpit_hud_update(hud);
    EXPECT_EQ(hud->damage_ring_shown, 1) << "the attacker's place found";
    Picture pic = draw("damage_ring");
    auto at = [&pic](float x, float y) {
        const unsigned char* p = pic.at(int(x), int(y));
        return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    const float sx = 512, sy = 300;  // the sight without a weapon: the screen's centre
    EXPECT_EQ(at(sx - kCockpitArtRingR, sy), TGIF_ART_ENEMY) << "the mark towards the attacker: " << std::hex << at(sx - kCockpitArtRingR, sy);
    EXPECT_NE(at(sx, sy - kCockpitArtRingR), TGIF_ART_ENEMY) << "no mark above the sight";
    EXPECT_EQ(at(kCockpitArtRedzone + 4 + kCockpitArtSideW / 2, 300), TGIF_ART_ENEMY) << "the left edge's flash";
    EXPECT_NE(at(1024 - kCockpitArtRedzone - 4 - kCockpitArtSideW / 2, 300), TGIF_ART_ENEMY) << "no flash at the right";
    for (const auto& e : {std::pair<float, float>{2, 300}, {1021, 300}, {300, 2}, {300, 597}})
        EXPECT_EQ(at(e.first, e.second), TGIF_ART_ENEMY) << "the red zone at " << e.first << ", " << e.second;
}

}  // namespace
