// Key frames of a running solo event's report drawn from our art: the first second with the
// next button dimmed, then the button active; the prize exchange's drawn materials on their
// cells, and the scramble page's rank gauge. QVD_RESULT_CAPTURE=prefix writes each frame as
// prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "modes/gamemode.h"
#include "core/genparam.h"
#include "customize/cstm_table.h"
#include "support/test_card.h"
#include "core/gamerule.h"
#include "core/strtbl.h"
#include "player/player.h"
#include "score/score.h"
#include "score/score_box.h"
#include "score/score_env.h"
#include "score/score_event_report.h"
#include "score/score_record.h"
#include "support/screen_probe.h"
#include "fakes/default_gen_param.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "result/result_imports.h"
#include "result/results/rslt_info.h"
#include "result/event/sevs.h"
#include "result/event/sevs_art.h"
#include "ui2d/text_art.h"
#include "result/event/sevs_frame.h"
#include "ui2d/txt.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"
#include "ui2d/touch.h"
#include "ui2d/txt_fonts_util.h"

namespace {

class SevsDraw : public ::testing::Test {
protected:
    TestCard card;
    std::unique_ptr<SevsWork> w = std::make_unique<SevsWork>();

    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        load_default_gen_param();
        frame_step_scale = 1;
        ui2d_reset_2d();
        ui2d_use_screen(8);  // the sub-monitor's 1024 x 600
        mtx_init();
        install_event_bank();
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[16], aet_write(sevs_art_layout_bank()));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        game_flow().mode = game_flow().next_mode = EVENT;
        card.loaded = true;
        // A running solo event with three battles in the player's first slot.
        uint8_t* e = gen_param_live() + GP_EVENT_OFS;
        std::memset(e, 0, GP_EVENT_SIZE);
        bytes::put_u16le(e, 0x0011);
        std::memcpy(e + 48, "DEMO EVENT", 11);
        for (int k = 0; k < 5; ++k) bytes::put_u32le(e + 864 + 4 * size_t(k), uint32_t(1000 - 200 * k));
        uint8_t* slot = card.pd.stats.b + PDATA_STATS_EVENTS;
        bytes::put_u16le(slot, 0x0011);
        bytes::put_u16le(slot + 2, 3);
        for (int i = 0; i < 3; ++i) bytes::put_u16le(slot + 4 + 2 * size_t(i), uint16_t(200 - 50 * i));
        ResultImports& imp = result_imports();
        imp.sched_eval = [](uint16_t) { return 0x2u; };
        imp.days_left = [](uint16_t) { return 3; };
        imp.voice_play = [](int32_t) { return false; };
        imp.voice_length = [](int32_t) { return 120; };
        sevs_credit_reset();
    }
    // Sprite bank 18 as romtool writes it, its names the layouts' (installed last when a
    // test adds another bank).
    static void install_event_bank() {
        SprWriteBank sprites = sevs_art_sprite_bank();
        sevs_art_add_labels(sprites, legibility_font);  // romtool adds them last, as here
        sevs_art_add_result_words(sprites, legibility_font);
        sevs_art_add_ranking_words(sprites, legibility_font);
        spr_free_bank(18);
        ASSERT_TRUE(ui2d_install_sprite_bank(18, sprites, "sevs"));
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        result_imports() = result_imports_defaults();
        game_flow_reset();
        task_system_init();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    void render(const char* name) {
        spr_queue_reset();
        sevs_task_draw(w.get());
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_RESULT_CAPTURE", name);
    }
    // An embedded screen's frame as the task draws it.
    void render_embed(const SevsEmbed& h, const char* name) {
        spr_queue_reset();
        h.screen->draw(w.get());
        if (h.frame) sevs_frame_draw(h.frame);
        h.screen->draw_late(w.get());
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(1);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_RESULT_CAPTURE", name);
    }
    void embed_frame(SevsEmbed& h) {
        if (w->countdown > 0) --w->countdown;
        sevs_frame_update(h.frame, w.get());
        h.screen->update(w.get());
        w->stats = card.pd.stats;
    }
    // The printer draws the nodes' texts, as start-up sets it.
    bool printer() {
        if (!aet_load_bank(16) || !ui2d_install_demo_fonts()) return false;
        txt_layers_init();
        aet_set_text_draw(spr_draw_node_text);
        return true;
    }
    static uint32_t rgb_at(int x, int y) {
        unsigned char px[4] = {};
        ui2d_pixel(x, ui2d_view_height() - 1 - y, px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    static uint32_t centre(SevsArtRect d) {
        const SevsArtRect r = sevs_art_px(d);
        return rgb_at(int(r.x + r.w / 2), int(r.y + r.h / 2));
    }
    // A design point's pixel.
    static uint32_t design_at(float x, float y) { return rgb_at(int(x * SEVS_ART_SX), int(y * SEVS_ART_SY)); }
};

TEST_F(SevsDraw, ARunningReportDimsItsButtonForTheFirstSecond) {
    if (!ui2d_gl_ready()) GTEST_SKIP() << "no GL context";
    sevs_task_init(w.get());
    for (int f = 0; f < 10; ++f) sevs_task_update(w.get());
    ASSERT_EQ(w->current_screen, SEVS_REPORT);
    render("event_report_dimmed");
    EXPECT_TRUE(near(centre(SEVS_ART_NEXT_RECT), 0xFF606060u)) << std::hex << centre(SEVS_ART_NEXT_RECT);
    EXPECT_TRUE(near(centre(SEVS_ART_PANEL_RECT), SEVS_ART_PANEL | 0xFF000000u)) << std::hex << centre(SEVS_ART_PANEL_RECT);
    EXPECT_TRUE(near(design_at(300, 70), SEVS_ART_OPERATOR)) << "the operator";
    EXPECT_TRUE(near(design_at(8, 30), SEVS_ART_WAKU)) << "the backdrop";
    EXPECT_TRUE(near(rgb_at(1020, 596), SEVS_ART_WAKU)) << "the backdrop fills the screen";
    for (int f = 0; f < 60; ++f) sevs_task_update(w.get());
    render("event_report_active");
    EXPECT_TRUE(near(centre(SEVS_ART_NEXT_RECT), SEVS_ART_NEXT)) << std::hex << centre(SEVS_ART_NEXT_RECT);
    EXPECT_TRUE(label_legible(picture_from_gl(1024, 600), sevs_art_labels().front()));
    // With the art the button's leaving animation must run to its end for the screen to end.
    w->next_requested = 1;
    int f = 0;
    while (f < 300 && !w->wipe_wait) {
        sevs_task_update(w.get());
        ++f;
    }
    EXPECT_TRUE(w->wipe_wait) << "the next button left and the screen ended";
    sevs_task_exit(w.get());
}

// The report's texts through the text printer, as the running program draws them: the
// pilot's name on the plate and the event's line in the information window, each where the
// layout's node puts it.
TEST_F(SevsDraw, TheReportReadsThePilotsNameAndTheEventsLine) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    std::memcpy(card.pd.name, "HARROW 7", 9);
    std::memcpy(gen_param_live() + GP_EVENT_OFS + sevsrec::INFO, "THREE BATTLES LEFT", 19);
    sevs_task_init(w.get());
    for (int f = 0; f < 70; ++f) sevs_task_update(w.get());
    ASSERT_EQ(w->current_screen, SEVS_REPORT);
    render("event_report_texts");
    const Picture pic = picture_from_gl(1024, 600);
    // The plate's name node (74, 198) and the window's node (84, 164), at the printer's size.
    EXPECT_TRUE(text_legible(pic, {int(74 * SEVS_ART_SX) - 2, int(198 * SEVS_ART_SY) - 2, 200, 14}, "HARROW 7", {10, 10}));
    EXPECT_TRUE(text_legible(pic, {int(84 * SEVS_ART_SX) - 2, int(164 * SEVS_ART_SY) - 2, 300, 14}, "THREE BATTLES LEFT",
                             {10, 10}));
    sevs_task_exit(w.get());
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// The steel prize drawn: three cells side by side (652 pixels shared, centred), each with
// its kind's band and word on the plate and the material's name printed on its strip.
TEST_F(SevsDraw, TheDrawnMaterialsShowTheirKindAndNameOnTheirCells) {
    REQUIRE_GL_2D();
    if (!printer()) GTEST_SKIP() << "no demo fonts";
    int before[35] = {};
    for (int m = 1; m <= 34; ++m) before[m] = bytes::get_u16le(card.pd.stats.b + pdstats::MATERIALS + 2 * size_t(m));
    bytes::put_u32le(card.pd.stats.b + pdstats::EVENT_POINT, 5000);
    w->current_screen = SEVS_PRIZE;
    w->stats = card.pd.stats;
    bytes::put_u16le(w->event_record + 760, 120);
    SevsEmbed h;
    sevs_embed_open(&h, w.get());
    ASSERT_NE(h.screen, nullptr);
    for (int f = 0; f < 70; ++f) embed_frame(h);
    ASSERT_EQ(h.screen->state, 1);
    ScreenTouch press;
    const float steel_x = (SEVS_ART_PRIZE_X + 2 * SEVS_ART_PRIZE_PITCH) * SEVS_ART_SX;
    for (TouchRegion* r = touch_front_region(); r; r = r->next)
        if (!r->shapes.empty() && std::abs(r->shapes[0].params[0] - steel_x) < 0.5f) press = r;
    embed_frame(h);
    press = nullptr;
    for (int f = 0; f < 400 && h.screen->state != 4; ++f) embed_frame(h);
    ASSERT_EQ(h.screen->state, 4) << "the materials are shown";
    for (int f = 0; f < 30; ++f) embed_frame(h);  // the three cells revealed, 5 frames apart
    render_embed(h, "event_prize_materials");
    const Picture pic = picture_from_gl(1024, 600);
    std::vector<std::string> names;  // the materials added: the cells show their names
    for (int m = 1; m <= 34; ++m)
        if (bytes::get_u16le(card.pd.stats.b + pdstats::MATERIALS + 2 * size_t(m)) != before[m]) names.push_back(material_name(m));
    ASSERT_FALSE(names.empty());
    const TextArtPlaced kind = sevs_art_cell_labels().back();  // the material's band
    const SevsArtRect band = sevs_art_px(SEVS_ART_PRIZE_KIND_RECT), strip = sevs_art_px(SEVS_ART_PRIZE_NAME_RECT),
                      cell = sevs_art_px(SEVS_ART_PRIZE_CELL_RECT);
    // The steel pick's window behind the cells: its title on its band, its dark ground
    // between the cells.
    EXPECT_TRUE(label_legible(pic, sevs_art_result_words()[2])) << sevs_art_result_words()[2].label.text;
    EXPECT_TRUE(near(rgb_at(int(cell.x + cell.w) + 12, int(cell.y + cell.h / 2)), SEVS_ART_WAKU)) << "the window between the cells";
    for (int dx : {-216, 0, 217}) {
        SCOPED_TRACE(dx);
        TextArtPlaced at = kind;
        at.x += dx;
        EXPECT_TRUE(label_legible(pic, at));
        EXPECT_TRUE(near(rgb_at(int(band.x) + dx + 3, int(band.y + band.h / 2)), SEVS_ART_NEXT)) << "the material's band";
        EXPECT_TRUE(near(rgb_at(int(cell.x) + dx + 1, int(cell.y + cell.h / 2)), SEVS_ART_ARROW)) << "the cell's rim";
        EXPECT_TRUE(near(rgb_at(int(cell.x + cell.w) + dx - 12, int(band.y + band.h) + 12), SEVS_ART_PLATE)) << "the plate";
        bool read = false;
        for (const std::string& n : names)
            read = read || legibility_check(pic, {int(strip.x) + dx, int(strip.y), int(strip.w), int(strip.h)}, n.c_str(), {10, 10}).ok;
        EXPECT_TRUE(read) << "a drawn material's name on the strip";
    }
    sevs_embed_close(&h, w.get());
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// A paint drawn: its pick's result window behind the cell, and the message of what is left
// to draw on its strip left of the buttons.
TEST_F(SevsDraw, APaintPickShowsItsWindowAndItsMessage) {
    REQUIRE_GL_2D();
    if (!printer()) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));  // its paints are the candidates
    std::vector<std::vector<std::string>> names(9);
    names[5].resize(221);
    names[5][220] = "カラー003";  // the demo paint's name (item 221) as romtool writes it
    ui2d_write_rom("rom/string.bin", strtbl_write(names));
    ASSERT_TRUE(strtbl_load_at_startup());
    bytes::put_u32le(card.pd.stats.b + pdstats::EVENT_POINT, 5000);
    w->current_screen = SEVS_PRIZE;
    w->stats = card.pd.stats;
    bytes::put_u16le(w->event_record + 764, 120);  // the paint's price
    SevsEmbed h;
    sevs_embed_open(&h, w.get());
    ASSERT_NE(h.screen, nullptr);
    for (int f = 0; f < 70; ++f) embed_frame(h);
    ASSERT_EQ(h.screen->state, 1);
    ScreenTouch press;
    const float paint_x = (SEVS_ART_PRIZE_X + SEVS_ART_PRIZE_PITCH) * SEVS_ART_SX;
    for (TouchRegion* r = touch_front_region(); r; r = r->next)
        if (!r->shapes.empty() && std::abs(r->shapes[0].params[0] - paint_x) < 0.5f) press = r;
    embed_frame(h);
    press = nullptr;
    ASSERT_NE(h.screen->state, 1) << "the paint was picked";
    for (int f = 0; f < 400 && h.screen->state != 6; ++f) embed_frame(h);
    ASSERT_EQ(h.screen->state, 6) << "the paint is shown, its decision awaited";
    for (int f = 0; f < 30; ++f) embed_frame(h);
    render_embed(h, "event_prize_paint");
    const Picture pic = picture_from_gl(1024, 600);
    EXPECT_TRUE(label_legible(pic, sevs_art_result_words()[1])) << sevs_art_result_words()[1].label.text;
    // The demo table holds one paint: none is left to draw after it.
    EXPECT_TRUE(label_legible(pic, sevs_art_result_words()[7])) << sevs_art_result_words()[7].label.text;
    sevs_embed_close(&h, w.get());
    cstm_table_release();
    strtbl_free();
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// The scramble page's rank gauge over the span -100..+100: filled from its left end to the
// shown points, its marks' words under it, its caption above; the rank change's plate.
TEST_F(SevsDraw, TheScrambleGaugeFillsToTheRankPointsBetweenItsMarks) {
    REQUIRE_GL_2D();
    const struct {
        int32_t points;  // before the battle; no change
        float filled;    // the track's share filled
    } cases[] = {{50, 0.75f}, {-60, 0.2f}, {0, 0.5f}};
    ASSERT_TRUE(aet_load_bank(16));
    set_local_player(0);
    score_env().battle_kind = kBattleKindSolo;
    const SevsArtRect g = sevs_art_px(SEVS_ART_SCRM_GAUGE_RECT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        std::memset(r->result, 0, sizeof r->result);
        bytes::put_u32le(r->result + 68, uint32_t(c.points));
        card.pd.stats.b[pdstats::SCRM_RANK] = 1;
        *w = SevsWork{};
        w->current_screen = SEVS_SCRM_RESULT;
        w->stats = card.pd.stats;
        SevsEmbed h;
        sevs_embed_open(&h, w.get());
        ASSERT_NE(h.screen, nullptr);
        for (int f = 0; f < 400; ++f) embed_frame(h);
        render_embed(h, ("event_scramble_gauge_" + std::to_string(c.points)).c_str());
        const Picture pic = picture_from_gl(1024, 600);
        const int y = int(g.y + g.h / 2);
        const int edge = int(g.x + g.w * c.filled);
        EXPECT_TRUE(near(rgb_at(edge - 6, y), SEVS_ART_ARROW)) << std::hex << rgb_at(edge - 6, y) << " filled to the points";
        EXPECT_TRUE(near(rgb_at(edge + 6, y), SEVS_ART_GAUGE)) << std::hex << rgb_at(edge + 6, y) << " the rest of the track";
        for (const TextArtPlaced& l : sevs_art_scramble_labels()) {
            if (l.label.text == "ランクアップ" || l.label.text == "ランクダウン" || l.label.text == "ダウンなし") continue;
            if (l.label.text == "最高ランク") continue;  // only at the highest rank
            EXPECT_TRUE(label_legible(pic, l)) << l.label.text;
        }
        sevs_embed_close(&h, w.get());
    }
    txt_font_release_all();  // the balloon's words went through the printer's cache
}

// The scramble pages' battle rows, solo and team: every caption of the row reads on it (a
// figure drawn over one would spoil it), and a battle whose rank points do not count shows
// its notice over the blacked-out gauge instead of the points' plate.
TEST_F(SevsDraw, TheScrambleRowsReadAndTheirNoticeStandsOverTheGauge) {
    REQUIRE_GL_2D();
    if (!printer()) GTEST_SKIP() << "no demo fonts";
    set_local_player(0);
    const struct {
        int kind;
        const char* row;
        bool dropped_out;  // the record's first-disconnection flag: the rank points stay
        std::vector<float> figures;  // the nodes of the figures the row shows
    } cases[] = {{kBattleKindSolo, "point_no_rslt_scramble", true,
                  {SEVS_ART_SCRM_SHARE_X, SEVS_ART_SCRM_SHARE_X + SEVS_ART_SCRM_DECIMALS_DX}},
                 {kBattleKindTeamAether, "point_no_rslt_tscramble", false, {SEVS_ART_TSCRM_SCORE_X, SEVS_ART_TSCRM_LEAD_X}}};
    score_env().team_points[0] = 120;  // the pilot's team leads by 25
    score_env().team_points[1] = 95;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        score_env().battle_kind = c.kind;
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        std::memset(r->result, 0, sizeof r->result);
        bytes::put_u32le(r->result + 60, bytes::f32_bits(95.0f));  // 01:35
        bytes::put_u32le(r->result + 140, bytes::f32_bits(0.4567f));  // solo: the aether share
        r->result[88] = c.dropped_out ? 1 : 0;
        card.pd.stats.b[pdstats::SCRM_RANK] = 1;
        *w = SevsWork{};
        w->current_screen = c.kind == kBattleKindSolo ? SEVS_SCRM_RESULT : SEVS_TEAM_SCRM_RESULT;
        w->stats = card.pd.stats;
        SevsEmbed h;
        sevs_embed_open(&h, w.get());
        ASSERT_NE(h.screen, nullptr);
        for (int f = 0; f < 400; ++f) embed_frame(h);
        render_embed(h, (std::string("event_") + c.row).c_str());
        const Picture pic = picture_from_gl(1024, 600);
        const std::vector<TextArtPlaced> captions = sevs_art_comp_labels(c.row);
        EXPECT_EQ(captions.size(), 5u);
        for (const TextArtPlaced& l : captions) EXPECT_TRUE(label_legible(pic, l)) << l.label.text;
        // Each figure's digits at its node (the ones' digit at the node, the others left of it).
        for (float x : c.figures) {
            const SevsArtRect f = sevs_art_px({x - 14, SEVS_ART_BATTLE_ROW_Y, 19, 16});
            int ink = 0;
            for (int y = int(f.y); y < int(f.y + f.h); ++y)
                for (int px = int(f.x); px < int(f.x + f.w); ++px) ink += (rgb_at(px, y) & 0xFF) > 200 ? 1 : 0;
            EXPECT_GT(ink, 20) << "the figure at " << x;
        }
        const std::vector<TextArtPlaced> notice = sevs_art_comp_labels("info_ld");
        ASSERT_EQ(notice.size(), 1u);
        EXPECT_EQ(label_legible(pic, notice[0]), c.dropped_out) << notice[0].label.text;
        sevs_embed_close(&h, w.get());
    }
    score_env().team_points[0] = score_env().team_points[1] = 0;
    txt_font_release_all();
}

// The scramble page's rank points of the battle on their plate right of the track: the
// signed figure in the ink of its size (small, middling, large), each glyph where the centred
// figure puts it, on a rim of gain or loss.
TEST_F(SevsDraw, TheScrambleRankPointsReadOnTheirPlate) {
    REQUIRE_GL_2D();
    SprWriteBank common = spr_demo_bank(2);
    if (!sevs_art_add_rank_digits(common, legibility_font)) GTEST_SKIP() << "no demo fonts";
    ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "common"));  // the figures, drawn by id
    install_event_bank();
    ASSERT_TRUE(aet_load_bank(16));
    set_local_player(0);
    score_env().battle_kind = kBattleKindSolo;
    const struct {
        int32_t change;
        const char* text;  // as drawn: the sign, then the digits
        int tier;
    } cases[] = {{3, "+3", 0}, {7, "+7", 1}, {12, "+12", 2}, {-2, "-2", 0}, {-6, "-6", 1}, {-15, "-15", 2}};
    const SevsArtRect plate = sevs_art_px(SEVS_ART_SCRM_CHANGE_POINTS_RECT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScoreRecord* r = score_record(-2);
        ASSERT_NE(r, nullptr);
        std::memset(r->result, 0, sizeof r->result);
        bytes::put_u32le(r->result + 36, uint32_t(c.change));
        bytes::put_u32le(r->result + 40, uint32_t(c.change));
        card.pd.stats.b[pdstats::SCRM_RANK] = 1;
        *w = SevsWork{};
        w->current_screen = SEVS_SCRM_RESULT;
        w->stats = card.pd.stats;
        SevsEmbed h;
        sevs_embed_open(&h, w.get());
        ASSERT_NE(h.screen, nullptr);
        for (int f = 0; f < 400; ++f) embed_frame(h);
        render_embed(h, (std::string("event_scramble_points_") + (c.change < 0 ? "m" : "p") + std::to_string(std::abs(c.change))).c_str());
        const Picture pic = picture_from_gl(1024, 600);
        const int n = int(std::strlen(c.text));
        const int x0 = int(SEVS_ART_SCRM_CHANGE_POINTS_X * SEVS_ART_SX) - SEVS_ART_RANK_DIGIT_W * n / 2;
        const int y0 = int(SEVS_ART_SCRM_CHANGE_POINTS_Y * SEVS_ART_SY);
        TextLook look{TEXT_ART_LABEL_FONT, float(SEVS_ART_RANK_DIGIT_SIZE)};
        look.colour = sevs_art_rank_digit_ink(c.change >= 0, c.tier);
        for (int k = 0; k < n; ++k) {
            const char glyph[2] = {c.text[k], 0};
            EXPECT_TRUE(text_legible(pic, {x0 + SEVS_ART_RANK_DIGIT_W * k - 2, y0 - 2, SEVS_ART_RANK_DIGIT_W + 4,
                                           SEVS_ART_RANK_DIGIT_H + 4}, glyph, look))
                << "glyph " << k;
        }
        const uint32_t rim = rgb_at(int(plate.x + plate.w / 2), int(plate.y) - 1);
        EXPECT_TRUE(near(rim, c.change >= 0 ? SEVS_ART_NEXT : SEVS_ART_ZIV)) << std::hex << rim << " the plate's rim";
        sevs_embed_close(&h, w.get());
    }
    txt_font_release_all();
}

// A ranking event's final result over its backdrop: the ranking day's date, a row per
// period with its name and time window; where the player took part the score's caption, the
// place's mark (a place within 50) or the tier's word, elsewhere "参加なし".
TEST_F(SevsDraw, TheRankingResultReadsItsPeriodsOverItsBackdrop) {
    REQUIRE_GL_2D();
    if (!printer()) GTEST_SKIP() << "no demo fonts";
    EventReport report;
    report.event_code = 0x5001;
    report.date[2] = 11;  // December
    report.date[3] = 24;
    report.rows[0] = {1, 1234, 4, 29, 3, -1, 0};  // 5th, three seeds of the first kind
    report.rows[1] = {1, 567, 60, 34, 1, -1, 1};  // past 50: tier 1, a seed of the last kind
    report.rows[2] = {};                           // not taken part
    *w = SevsWork{};
    w->current_screen = SEVS_RANKING_END_RESULT;
    event_report_write(report, w->final_result);
    const uint16_t windows[3][2] = {{0x1200, 0x1300}, {0x1500, 0x161E}, {0x1700, 0x0100}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k) bytes::put_u16le(w->event_record + 28 + 4 * size_t(i) + 2 * size_t(k), windows[i][k]);
    w->stats = card.pd.stats;
    SevsEmbed h;
    sevs_embed_open(&h, w.get());
    ASSERT_NE(h.screen, nullptr);
    for (int f = 0; f < 90; ++f) embed_frame(h);
    render_embed(h, "event_ranking_result");
    const Picture pic = picture_from_gl(1024, 600);
    const SevsArtRect back = SEVS_ART_RANKING_BACK_RECT;
    EXPECT_TRUE(near(design_at(back.x + 2, back.y + back.h - 2), SEVS_ART_PANEL)) << "the backdrop";
    for (const TextArtPlaced& l : sevs_art_ranking_words()) {
        if (l.label.sprite.find("score_3rd") != std::string::npos) continue;  // not taken part
        EXPECT_TRUE(label_legible(pic, l)) << l.label.text;
    }
    auto row_y = [](int i) { return SEVS_ART_RANKING_ROW_Y + SEVS_ART_RANKING_ROW_PITCH * float(i); };
    const char* const kTimes[3] = {"18:00〜19:00", "21:00〜22:30", "23:00〜25:00"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(text_legible(pic, {int(44 * SEVS_ART_SX) - 2, int((row_y(i) + 9) * SEVS_ART_SY) - 2, 220, 22}, kTimes[i], {10, 16}))
            << "period " << i;
    EXPECT_TRUE(text_legible(pic, {int(120 * SEVS_ART_SX) - 2, int((row_y(2) + 9) * SEVS_ART_SY) - 2, 120, 22}, "参加なし", {10, 16}));
    // The marks are sprites drawn with their top left at their nodes.
    auto mark_at = [&](int k, float x, int row) {
        TextArtPlaced m = sevs_art_ranking_marks()[size_t(k)];
        m.x = int(x * SEVS_ART_SX), m.y = int((row_y(row) + 5) * SEVS_ART_SY);
        return m;
    };
    EXPECT_TRUE(label_legible(pic, mark_at(0, SEVS_ART_RANKING_PLACE_X, 0))) << "the place's mark";
    EXPECT_TRUE(label_legible(pic, mark_at(2, SEVS_ART_RANKING_TIER_X, 1))) << "tier 1";
    // Each award's seed icon left of its count: a coin of the seed's grade, its seed pale.
    for (int row = 0; row < 2; ++row) {
        const int g = std::clamp(seed_grade(report.rows[row].seed_kind) - 1, 0, 5);
        const int x = int(196 * SEVS_ART_SX), y = int((row_y(row) + 5) * SEVS_ART_SY);
        EXPECT_TRUE(near(rgb_at(x + 24, y + 16), SEVS_ART_SEED_GRADE[g])) << "row " << row << "'s coin";
        EXPECT_TRUE(near(rgb_at(x + 14, y + 17), 0xFFF8F0D0u)) << "row " << row << "'s seed";
    }
    sevs_embed_close(&h, w.get());
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

// A running team event's report: each team's force figure under its end of the team gauge,
// its digits side by side (one run of ink each), clear of the operator, and the gauge clear
// of the solo gauge at its left.
TEST_F(SevsDraw, TheTeamReportsFiguresStandApart) {
    REQUIRE_GL_2D();
    uint8_t* e = gen_param_live() + GP_EVENT_OFS;  // the team event's totals: VOVA 1000, ZIV 800
    bytes::put_u16le(e, 0x1012);
    bytes::put_u16le(card.pd.stats.b + PDATA_STATS_EVENTS, 0x1012);
    sevs_task_init(w.get());
    for (int f = 0; f < 400; ++f) sevs_task_update(w.get());
    ASSERT_EQ(w->current_screen, SEVS_TEAM_REPORT);
    render("event_team_report");
    const SevsArtRect t = sevs_art_px(SEVS_ART_TEAM_RECT);
    const int top = int(t.y + t.h) + int(4 * SEVS_ART_SY), digit = 16;
    // The runs of columns holding ink across the figure's row, from its last digit leftwards.
    auto runs = [&](int last_x, int count) {
        int n = 0;
        bool in = false;
        for (int x = last_x - digit * (count - 1) - 4; x < last_x + digit + 4; ++x) {
            bool ink = false;
            for (int y = top; y < top + 32 && !ink; ++y) ink = (rgb_at(x, y) & 0xFF) > 0xA0 && ((rgb_at(x, y) >> 16) & 0xFF) > 0xA0;
            n += ink && !in;
            in = ink;
        }
        return n;
    };
    EXPECT_EQ(runs(int(t.x) + int(SEVS_ART_TEAM_FIGURE_IN * SEVS_ART_SX), 4), 4) << "VOVA's 1000";
    EXPECT_EQ(runs(int(t.x + t.w) - int(4 * SEVS_ART_SX), 3), 3) << "ZIV's 800";
    const SevsArtRect op = sevs_art_px(SEVS_ART_OPERATOR_RECT);
    for (int y = int(t.y) - 4; y < top + 32; y += 4)
        EXPECT_TRUE(near(rgb_at(int(op.x) + 1, y), SEVS_ART_OPERATOR)) << std::hex << rgb_at(int(op.x) + 1, y) << " the operator at " << std::dec << y;
    const SevsArtRect solo = sevs_art_px(SEVS_ART_GAUGE_RECT);
    EXPECT_TRUE(near(rgb_at(int(solo.x + solo.w) - 2, int(t.y + t.h / 2)), SEVS_ART_GAUGE)) << "the solo gauge's rim";
    sevs_task_exit(w.get());
    txt_font_release_all();  // the balloon's words went through the printer's cache
}

}  // namespace
