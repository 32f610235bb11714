// Key frames of the sortie screen's point page (no choice yet: the black sortie button;
// an own point chosen: the active one) and its type page (locks over the types the pilot
// may not take), and of the loading screen (operator, tips, ranking column in region
// order), drawn from our own art. QVD_SCREENS_CAPTURE=prefix writes each frame as
// prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/battlesetup.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "hud/map_art.h"
#include "hud/map_hud.h"
#include "support/test_card.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "screens/gameseq/gameseq_art.h"
#include "customize/gs_loading.h"
#include "screens/gameseq/sortie.h"
#include "objective/ctpt_query.h"
#include "stage/scene.h"
#include "stage/scene_demo.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/screen_probe.h"
#include "support/test_players.h"
#include "support/test_points.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/spr_text.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"
#include "ui2d/txt_fonts_util.h"
#include "ui2d/txt.h"

namespace {

class GameSeqDraw : public ::testing::Test {
protected:
    TestCard card;
    ScreenTouch press;
    TestPlayers players;
    const GameRuleRecord saved_rule = battle_setup().rule;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the main monitor's 1024 x 600
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank bank;
        map_art_add_icons(bank);  // first, as romtool adds them: the point page's map draws them
        gameseq_art_add_sprites(bank);
        gameseq_art_add_panel_sprites(bank, legibility_font);
        sortie_art_add_labels(bank, legibility_font);  // romtool adds them last, as here
        ASSERT_TRUE(sortie_art_add_id_sprites(bank, legibility_font));
        gameseq_art_add_operator(bank);
        gameseq_art_add_backdrop(bank);
        gsld_art_add_labels(bank, legibility_font);  // the ranking column's title
        ASSERT_TRUE(ui2d_install_sprite_bank(2, bank, "gameseq"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(sortie_art_layout_bank(map_art_layout_bank({}))));
        ui2d_write_rom("rom/2d/spr_map_stage.bin", spr_write_bank(map_art_stage_bank()));  // the map's picture, by id
        ASSERT_TRUE(spr_set_bank_path(kMapArtStageBank, "rom/2d/spr_map_stage.bin"));
        ASSERT_TRUE(spr_load_bank(kMapArtStageBank));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[32], aet_write(gsld_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(2));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        // The pilot (player 0 of team 0) and two control points, one of each team.
        set_local_player(0);
        players.records[0].team = 0;
        players.records[0].flags |= pflag::HERE;
        players.records[0].entry.req_arms = SORTIE_NO_ARMS;
        test_points_open({{{0, 0, 0}, 0, false, -1, 0, 2}, {{100, 0, 0}, 1, false, -1, 0, 2}});
        battle_setup().rule.flags = 0;
        card.loaded = true;  // the rankings are the loaded player's
        for (RankingRecord& r : card.pd.rankings) r = RankingRecord{};
        card.pd.rankings[0].valid = 1;
        card.pd.rankings[0].rank = 7;
        card.pd.rankings[0].previous = 9;
        // The tip's draw is 0: the first eligible row.
        unsigned seed = 1;
        for (; seed < 100000; ++seed) {
            std::srand(seed);
            if (std::abs(std::rand()) % GSLD_TIPS == 0) break;
        }
        std::srand(seed);
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        test_points_close();
        battle_setup().rule = saved_rule;
        game_flow_reset();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    void render(void (*draw)(void*), void* work, const char* name) {
        spr_queue_reset();
        draw(work);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_SCREENS_CAPTURE", name);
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
    static uint32_t centre(const GameSeqArtRect& r) { return rgb_at(int(r.x + r.w / 2), int(r.y + r.h / 2)); }
    static GameSeqArtRect type_button(int t) {
        GameSeqArtRect r = SORTIE_ART_TYPE_RECT;
        r.x += 50.0f * float(t);
        return r;
    }
};

TEST_F(GameSeqDraw, SortiePointPage) {
    REQUIRE_GL_2D();
    sortie_screen_open(1);
    SortieWork* w = sortie_work();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) run_tasks();
    ASSERT_EQ(w->page, 2);
    render(sortie_draw, w, "sortie_point");
    const Picture pic = picture_from_gl(1024, 600);
    for (const char* l : {"stsl_lbl_sortie_off", "stsl_lbl_back", "stsl_lbl_title_map"}) EXPECT_TRUE(label_legible(pic, sortie_art_label(l))) << l;
    // The point's panel right of the map, clear of the buttons: the pilot's team's shield
    // (team 0: the first navigator's colour), inside its white rim.
    const GameSeqArtRect ip = sortie_art_px(SORTIE_ART_INFO_RECT);
    const int icon_x = int(ip.x + 2 * SORTIE_ART_SX) + SORTIE_ART_TEAM_ICON / 2, icon_y = int(ip.y + 3 * SORTIE_ART_SY);
    EXPECT_TRUE(near(rgb_at(icon_x, icon_y + SORTIE_ART_TEAM_ICON * 3 / 4), SORTIE_ART_NAVI_A)) << std::hex << rgb_at(icon_x, icon_y + 18);
    EXPECT_TRUE(near(rgb_at(icon_x, icon_y + 1), 0xFFF0F0F0u)) << std::hex << rgb_at(icon_x, icon_y + 1);
    EXPECT_TRUE(near(rgb_at(int(ip.x + ip.w) - 4, int(ip.y + ip.h) - 4), SORTIE_ART_BASE)) << std::hex << rgb_at(int(ip.x + ip.w) - 4, int(ip.y + ip.h) - 4);
    // The map rectangle keeps its rim and leaves its inside to the map window: the stage's
    // map picture, each point's mark at its place on it in its team's colour.
    const GameSeqArtRect m = sortie_art_px(SORTIE_ART_MAP_RECT);
    const int rim_x = int(m.x) - 2, rim_y = int(m.y + m.h / 2);
    EXPECT_TRUE(near(rgb_at(rim_x, rim_y), SORTIE_ART_MAP)) << std::hex << rgb_at(rim_x, rim_y);
    EXPECT_FALSE(near(centre(m), SORTIE_ART_MAP)) << std::hex << centre(m);
    const int gx = int(m.x + m.w / 2) - 40, gy = int(m.y + m.h / 2) + 40;  // clear of both points
    EXPECT_TRUE(near(rgb_at(gx, gy), MAP_ART_GROUND, 12)) << std::hex << rgb_at(gx, gy);
    for (int i = 0; i < 2; ++i) {
        float at[2];
        ASSERT_TRUE(sortie_point_on_map(w, i, at)) << i;
        EXPECT_TRUE(at[0] > m.x && at[0] < m.x + m.w && at[1] > m.y && at[1] < m.y + m.h) << i << " " << at[0] << "," << at[1];
        const uint32_t want = i == 0 ? MAP_ART_POINT_OWN : MAP_ART_POINT_OTHER;
        EXPECT_TRUE(near(rgb_at(int(at[0]), int(at[1])), want)) << i << " " << std::hex << rgb_at(int(at[0]), int(at[1]));
    }
    EXPECT_TRUE(near(centre(sortie_art_px(SORTIE_ART_NEXT_RECT)), SORTIE_ART_BLACK)) << std::hex << centre(sortie_art_px(SORTIE_ART_NEXT_RECT));
    EXPECT_TRUE(near(centre(sortie_art_px(SORTIE_ART_BACK_RECT)), SORTIE_ART_BACK)) << std::hex << centre(sortie_art_px(SORTIE_ART_BACK_RECT));
    // The navigator: her picture (the face in the plate's middle) on navigator A's plate.
    const GameSeqArtRect n = sortie_art_px(SORTIE_ART_NAVI_RECT);
    EXPECT_TRUE(near(rgb_at(int(n.x) + 6, int(n.y + n.h / 2)), SORTIE_ART_NAVI_A)) << std::hex << rgb_at(int(n.x) + 6, int(n.y + n.h / 2));
    const int face_y = int(n.y + GSLD_ART_FACE_V * n.h / 190);
    EXPECT_TRUE(near(rgb_at(int(n.x + n.w / 2), face_y), GSLD_ART_SKIN)) << std::hex << rgb_at(int(n.x + n.w / 2), face_y);
    EXPECT_TRUE(near(rgb_at(12, 240), SORTIE_ART_COVER)) << std::hex << rgb_at(12, 240);
    // The type page's plates are gone.
    EXPECT_FALSE(near(centre(sortie_art_px(SORTIE_ART_WEAPON_RECT)), SORTIE_ART_WEAPON));

    press = w->point_regions[0];
    run_tasks();
    press = nullptr;
    run_tasks();
    ASSERT_EQ(w->chosen_point, 0);
    render(sortie_draw, w, "sortie_point_chosen");
    EXPECT_TRUE(near(centre(sortie_art_px(SORTIE_ART_NEXT_RECT)), SORTIE_ART_TOACT)) << std::hex << centre(sortie_art_px(SORTIE_ART_NEXT_RECT));
    EXPECT_TRUE(label_legible(picture_from_gl(1024, 600), sortie_art_label("stsl_lbl_sortie"))) << "the active button keeps its word";
}

// The demo set's map of the demo stage on the point page: the arena's buildings stand on it
// where the field stands them, roofs lighter than the paving around them, and open ground
// between them shows the paving (the deck west of point A is a building too).
TEST_F(GameSeqDraw, SortiePointPageShowsTheArenaOnItsMap) {
    REQUIRE_GL_2D();
    std::ifstream in(test_binary_dir() + "/rom/2d/" + kSprBankNames[kMapArtStageBank], std::ios::binary);
    const std::vector<uint8_t> built{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(built.empty()) << "no demo set in the build folder";
    spr_free_bank(kMapArtStageBank);
    ui2d_write_rom("rom/2d/spr_map_stage.bin", built);
    ASSERT_TRUE(spr_load_bank(kMapArtStageBank));
    sortie_screen_open(1);
    SortieWork* w = sortie_work();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) run_tasks();
    ASSERT_EQ(w->page, 2);
    render(sortie_draw, w, "sortie_point_arena");
    auto luma = [](uint32_t c) { return int((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10; };
    const int ground = luma(MAP_ART_GROUND);
    const struct {
        float x, z;
        bool built;
    } places[] = {{-80, -70, true}, {80, 70, true}, {-86, 30, true}, {86, -30, true},
                  {-47.5f, -25, true}, {-50, 30, false}, {50, 30, false}, {50, -30, false}};
    for (const auto& p : places) {
        const float world[3] = {p.x, 0, p.z};
        float at[3];
        map_world_to_screen(world, w->map, at);
        const uint32_t c = rgb_at(int(at[0]), int(at[1]));
        SCOPED_TRACE(testing::Message() << p.x << "," << p.z << " at " << at[0] << "," << at[1] << " " << std::hex << c);
        if (p.built) EXPECT_GT(luma(c), ground + 60);
        else EXPECT_TRUE(near(c, MAP_ART_GROUND, 12));
    }
    // The frame hugs the square map: just inside its rim, all round, lies the map's picture,
    // never the page's ground beside it.
    const GameSeqArtRect m = sortie_art_px(SORTIE_ART_MAP_RECT);
    EXPECT_NEAR(m.w, m.h, 1.0f);
    for (float f : {0.2f, 0.5f, 0.8f}) {
        const int xs[4] = {int(m.x) + 2, int(m.x + m.w) - 3, int(m.x + m.w * f), int(m.x + m.w * f)};
        const int ys[4] = {int(m.y + m.h * f), int(m.y + m.h * f), int(m.y) + 2, int(m.y + m.h) - 3};
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(near(rgb_at(xs[k], ys[k]), SORTIE_ART_MAP_BG, 4)) << xs[k] << "," << ys[k] << " " << std::hex << rgb_at(xs[k], ys[k]);
    }
}

// The point page's panel names the stage (its name and subtitle) from the start, and the
// chosen point once one is touched: nothing before, the point's own name after.
TEST_F(GameSeqDraw, SortiePointPageNamesTheStageAndTheChosenPoint) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    scn_table_set(scn_demo_rows());
    sortie_screen_open(1);
    SortieWork* w = sortie_work();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) run_tasks();
    ASSERT_EQ(w->page, 2);
    const GameSeqArtRect ip = sortie_art_px(SORTIE_ART_INFO_RECT);
    const TextLook look{10, 10};
    // The name's line beside the team icon, the stage's line under it.
    const TextRegion name_line{int(ip.x + 12 * SORTIE_ART_SX) - 2, int(ip.y + 5 * SORTIE_ART_SY) - 2, int(ip.w), 16};
    const TextRegion stage_line{int(ip.x + 2 * SORTIE_ART_SX) - 2, int(ip.y + 20 * SORTIE_ART_SY) - 2, int(ip.w) + 40, 16};
    const ScnRow& row = scn_row(0);
    const std::string stage = row.name + " " + row.subtitle;
    const std::string point = ctpt_get_point_name(0);
    render(sortie_draw, w, "sortie_point_names");
    Picture pic = picture_from_gl(1024, 600);
    EXPECT_TRUE(text_legible(pic, stage_line, stage.c_str(), look));
    EXPECT_FALSE(text_legible(pic, name_line, point.c_str(), look)) << "no point chosen yet";

    press = w->point_regions[0];
    run_tasks();
    press = nullptr;
    run_tasks();
    ASSERT_EQ(w->chosen_point, 0);
    render(sortie_draw, w, "sortie_point_names_chosen");
    pic = picture_from_gl(1024, 600);
    EXPECT_TRUE(text_legible(pic, name_line, point.c_str(), look));
    EXPECT_FALSE(text_legible(pic, name_line, ctpt_get_point_name(1), look)) << "the other team's point";
    EXPECT_TRUE(text_legible(pic, stage_line, stage.c_str(), look));
    aet_set_text_draw(nullptr);
    txt_font_release_all();
    scn_table_free();
}

TEST_F(GameSeqDraw, SortieTypePageLocks) {
    REQUIRE_GL_2D();
    battle_setup().rule.flags = 0xAu << 23;  // the rule locks heavy and support
    sortie_screen_open(0);
    SortieWork* w = sortie_work();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) run_tasks();
    ASSERT_EQ(w->page, 1);
    render(sortie_draw, w, "sortie_type");
    EXPECT_TRUE(near(centre(sortie_art_px(SORTIE_ART_WEAPON_RECT)), SORTIE_ART_WEAPON)) << std::hex << centre(sortie_art_px(SORTIE_ART_WEAPON_RECT));
    auto type_at = [](int t) {
        GameSeqArtRect r = SORTIE_ART_TYPE_RECT;
        r.x += 50.0f * float(t);
        const GameSeqArtRect px = sortie_art_px(r);
        return rgb_at(int(px.x) + 3, int(px.y + px.h / 2));  // clear of the type's name
    };
    EXPECT_TRUE(near(type_at(0), SORTIE_ART_TYPE_BUTTON)) << std::hex << type_at(0);
    EXPECT_TRUE(near(type_at(1), SORTIE_ART_LOCK2)) << std::hex << type_at(1);
    EXPECT_TRUE(near(type_at(2), SORTIE_ART_TYPE_BUTTON)) << std::hex << type_at(2);
    EXPECT_TRUE(near(type_at(3), SORTIE_ART_LOCK2)) << std::hex << type_at(3);
    // The open types' names on their plates (the locked ones lie under their locks).
    const Picture pic = picture_from_gl(1024, 600);
    for (const char* l : {"stsl_lbl_type_main", "stsl_lbl_type_snipe", "stsl_lbl_title_type", "stsl_lbl_lock2_heavy",
                          "stsl_lbl_lock2_sup"})
        EXPECT_TRUE(label_legible(pic, sortie_art_label(l))) << l;
    // The chosen type's name on the type plate, and the mates' counts (none out) left of the
    // open types' names: bright on the chosen button, plain on the other.
    EXPECT_TRUE(text_legible(pic, {int(SORTIE_ART_TYPE_TEXT_X * SORTIE_ART_SX) - 4, 72, 200, SORTIE_ART_TYPE_NAME_CELL + 16}, "強襲兵装",
                             {TEXT_ART_LABEL_FONT, float(SORTIE_ART_TYPE_NAME_CELL)}));
    // The robot's window is open (the 3D view shows through: here nothing under the page),
    // its rim round it, the panel beside it.
    const GameSeqArtRect rw = sortie_art_px(SORTIE_ART_ROBOT_RECT);
    for (const uint32_t page : {SORTIE_ART_TYPE_BG, SORTIE_ART_COVER})
        EXPECT_FALSE(near(centre(rw), page, 8)) << std::hex << centre(rw);
    EXPECT_TRUE(near(rgb_at(int(rw.x + rw.w / 2), int(rw.y)), SORTIE_ART_BASE)) << std::hex << rgb_at(int(rw.x + rw.w / 2), int(rw.y));
    EXPECT_TRUE(near(rgb_at(int(rw.x + rw.w) + 8, int(rw.y + rw.h) - 8), SORTIE_ART_TYPE_BG))
        << std::hex << rgb_at(int(rw.x + rw.w) + 8, int(rw.y + rw.h) - 8);
    auto count_ink = [&](int t, uint32_t ink) {
        const GameSeqArtRect b = sortie_art_px(type_button(t));
        int n = 0;
        for (int y = int(b.y) + 2; y < int(b.y + b.h) - 2; ++y)
            for (int x = int(b.x) + 4; x < int(b.x) + 24; ++x) n += near(rgb_at(x, y), ink, 40) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count_ink(0, SORTIE_ART_COUNT_ACTIVE), 20);
    EXPECT_EQ(count_ink(2, SORTIE_ART_COUNT_ACTIVE), 0);
    EXPECT_GT(count_ink(2, SORTIE_ART_COUNT_INK), 20);
    // The chosen button's rim along its top.
    const GameSeqArtRect chosen = sortie_art_px(type_button(0));
    EXPECT_TRUE(near(rgb_at(int(chosen.x + chosen.w / 2), int(chosen.y) + 1), SORTIE_ART_COUNT)) << std::hex << rgb_at(int(chosen.x + chosen.w / 2), int(chosen.y) + 1);
    EXPECT_TRUE(near(centre(sortie_art_px(SORTIE_ART_NEXT_RECT)), SORTIE_ART_NEXT)) << std::hex << centre(sortie_art_px(SORTIE_ART_NEXT_RECT));
    EXPECT_FALSE(near(centre(sortie_art_px(SORTIE_ART_MAP_RECT)), SORTIE_ART_MAP));
}

TEST_F(GameSeqDraw, LoadingScreen) {
    REQUIRE_GL_2D();
    if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
    txt_layers_init();
    aet_set_text_draw(spr_draw_node_text);  // as start-up does
    ASSERT_NE(gsld_open(0, false), nullptr);
    GsldWork* w = gsld_work();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->op_has_on);
    for (int i = 0; i < 3; ++i) run_tasks();
    render(gsld_draw, w, "loading");
    // The loading art's design points on the screen.
    const auto at = [](float x, float y) { return rgb_at(int(x * GSLD_ART_SX), int(y * GSLD_ART_SY)); };
    const auto mid = [&](GameSeqArtRect r) { return at(r.x + r.w / 2, r.y + r.h / 2); };
    // The operator's picture: her face, her hair above it, her uniform, the ground in a corner.
    const GameSeqArtRect op = GSLD_ART_OPERATOR_RECT;
    const auto in_op = [&](float u, float v) { return at(op.x + u * op.w / 100, op.y + v * op.h / 190); };
    EXPECT_TRUE(near(in_op(GSLD_ART_FACE_U, GSLD_ART_FACE_V), GSLD_ART_SKIN)) << std::hex << in_op(GSLD_ART_FACE_U, GSLD_ART_FACE_V);
    EXPECT_TRUE(near(in_op(GSLD_ART_FACE_U, GSLD_ART_HAIR_V), GSLD_ART_HAIR)) << std::hex << in_op(GSLD_ART_FACE_U, GSLD_ART_HAIR_V);
    EXPECT_TRUE(near(in_op(GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V), GSLD_ART_UNIFORM))
        << std::hex << in_op(GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V);
    EXPECT_TRUE(near(in_op(8, 8), GSLD_ART_OPERATOR)) << std::hex << in_op(8, 8);
    // Her lips where the mouth moves.
    const GameSeqArtRect lips = GSLD_ART_MOUTH_RECT;
    EXPECT_TRUE(near(mid(lips), GSLD_ART_MOUTH)) << std::hex << mid(lips);
    const GameSeqArtRect tips = GSLD_ART_TIPS_RECT, body = GSLD_ART_TIPS_BODY_RECT;
    EXPECT_TRUE(near(at(tips.x + tips.w - 3, tips.y + 3), GSLD_ART_TIPS)) << std::hex << at(tips.x + tips.w - 3, tips.y + 3);
    EXPECT_TRUE(near(at(body.x + body.w - 3, body.y + body.h - 3), GSLD_ART_BG)) << "the tip's dark inset";
    // The operator's caption (two lines of 16 with 8 between) on the box's light foot under the
    // inset, inside the box; the foot is the box's colour.
    EXPECT_GE(GSLD_ART_CAPTION_Y, body.y + body.h);
    EXPECT_LE(GSLD_ART_CAPTION_Y * GSLD_ART_SY + 2 * 16 + 8, (tips.y + tips.h) * GSLD_ART_SY);
    EXPECT_TRUE(near(at(tips.x + tips.w - 3, tips.y + tips.h - 3), GSLD_ART_TIPS)) << std::hex << at(tips.x + tips.w - 3, tips.y + tips.h - 3);
    EXPECT_FALSE(near(at(tips.x + tips.w / 2, tips.y + tips.h + 3), GSLD_ART_TIPS)) << "the box ends under its caption";
    // The tip (row 0, the random source gives 0): its title centred on the box's light top,
    // its body's lines on the inset, all inside the box.
    ASSERT_EQ(w->tip, 0);
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    const auto px = [](GameSeqArtRect r) {
        return TextRegion{int(r.x * GSLD_ART_SX), int(r.y * GSLD_ART_SY), int(r.w * GSLD_ART_SX), int(r.h * GSLD_ART_SY)};
    };
    const TextRegion box = px(tips), inset = px(body);
    EXPECT_TRUE(text_legible(pic, {box.x, box.y, box.w, inset.y - box.y}, "スキルは関係なし！ＧＰがあればプレイ可能！", {10, 16}));
    EXPECT_FALSE(text_legible(pic, {box.x, box.y, box.w, inset.y - box.y}, "スキルは関係あり！ＧＰがあればプレイ可能！", {10, 16}));
    // The second line's white start, up to its marked phrase (17 cells of 12 from x 128).
    EXPECT_TRUE(text_legible(pic, {inset.x, inset.y + 30, 12 * 17 + 14 + int(4 * GSLD_ART_SX), 24}, "右されないので、ＧＰがなくなるまで", {10, 12}));
    // The backdrop fills the screen: deep blue, dark enough for words over it.
    const auto backdrop = [](uint32_t c) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        return b > r && b >= g && b < 140 && r < 80;
    };
    EXPECT_TRUE(backdrop(at(316, 4))) << std::hex << at(316, 4);
    EXPECT_TRUE(backdrop(rgb_at(1020, 596))) << "the background fills the screen";
    // Title, national, store (no data): the title at region 3, the store panel at region 1.
    auto region = [&](int k) {
        // The panel's right end, clear of its words and numbers.
        return at(GSLD_ART_RANK_X + GSLD_ART_RANK_W - 4, GSLD_ART_RANK_Y0 - 18.0f * float(k) + GSLD_ART_RANK_H / 2);
    };
    EXPECT_TRUE(near(region(3), GSLD_ART_RANK_TITLE)) << std::hex << region(3);
    EXPECT_TRUE(near(region(2), GSLD_ART_PANEL)) << std::hex << region(2);
    EXPECT_TRUE(near(region(1), GSLD_ART_PANEL_STORE)) << std::hex << region(1);
    EXPECT_TRUE(backdrop(region(4))) << std::hex << region(4);
    // The column's frame along its left edge runs from the title's top to under the last row,
    // through the gaps between rows, and no higher (it once stood five rows above the title).
    {
        const float x = GSLD_ART_RANK_X - 1, title_top = GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH * 3;
        for (float y : {title_top + 1, title_top + GSLD_ART_RANK_H + 2, GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH + 7, GSLD_ART_RANK_Y0 - 2})
            EXPECT_TRUE(near(at(x, y), GSLD_ART_RANK_TITLE)) << "the frame at " << y << ": " << std::hex << at(x, y);
        for (float y : {title_top - 3, title_top - GSLD_ART_RANK_PITCH, title_top - 4 * GSLD_ART_RANK_PITCH})
            EXPECT_TRUE(backdrop(at(x, y))) << "above the title at " << y << ": " << std::hex << at(x, y);
    }
    // The title's word on its plate at region 3 (the panel drawn about the region's centre).
    {
        AetWScene ld = gsld_art_layout_bank()[0];
        TextArtPlaced title = gsld_art_ranking_title();
        ASSERT_TRUE(text_art_label_plate(ld, "ranking_title", &title));
        title.x += int((GSLD_ART_RANK_X + GSLD_ART_RANK_W / 2) * GSLD_ART_SX);
        title.y += int((GSLD_ART_RANK_Y0 - 18.0f * 3 + GSLD_ART_RANK_H / 2) * GSLD_ART_SY);
        EXPECT_TRUE(label_legible(pic, title));
    }
    // The store panel without data says so in its words, drawn from the panel sprites
    // (not the common bank's sprite sheet: no white square or colour bar in the row).
    const int top = int((GSLD_ART_RANK_Y0 - 18.0f) * GSLD_ART_SY), bottom = int((GSLD_ART_RANK_Y0 - 18.0f + GSLD_ART_RANK_H) * GSLD_ART_SY);
    int words = 0, white = 0;
    for (int y = top; y < bottom && y < ui2d_view_height(); ++y)
        for (int x = int(GSLD_ART_RANK_X * GSLD_ART_SX); x < ui2d_view_width(); ++x) {
            words += near(rgb_at(x, y), GSLD_ART_WORD_DIM) ? 1 : 0;
            white += near(rgb_at(x, y), 0xFFFFFFFFu) ? 1 : 0;
        }
    EXPECT_GT(words, 40) << "the store panel's no-data words";
    EXPECT_EQ(white, 0);
    // They read on the panel's middle line, well lighter than its ground.
    const int wy = int((GSLD_ART_RANK_Y0 - 18.0f + GSLD_ART_RANK_WORD_DY) * GSLD_ART_SY);
    EXPECT_TRUE(text_legible(pic, {int((GSLD_ART_RANK_X + GSLD_ART_RANK_FIGURES_X) * GSLD_ART_SX) - 4, wy - 4, 120, 22}, "NO DATA",
                             {TEXT_ART_LABEL_FONT, 14}));
    // Each panel names its ranking at its left, before its words: national (region 2), store (1).
    for (const auto& [comp, caption] : gsld_art_panel_captions()) {
        const int k = comp == "ranking_zenkoku" ? 2 : comp == "ranking_tenpo" ? 1 : 0;
        if (k == 0) continue;
        TextArtPlaced at = caption;
        at.x += int((GSLD_ART_RANK_X + GSLD_ART_RANK_W / 2) * GSLD_ART_SX);
        at.y += int((GSLD_ART_RANK_Y0 - GSLD_ART_RANK_PITCH * float(k) + GSLD_ART_RANK_H / 2) * GSLD_ART_SY);
        EXPECT_TRUE(label_legible(pic, at)) << comp;
        EXPECT_LE(at.x + at.label.w, int((GSLD_ART_RANK_X + GSLD_ART_RANK_FIGURES_X) * GSLD_ART_SX)) << comp << ": before its words";
    }
    {
        auto luma = [](uint32_t c) { return (299 * int(c >> 16 & 0xFF) + 587 * int(c >> 8 & 0xFF) + 114 * int(c & 0xFF)) / 1000; };
        int brightest = 0;
        for (int y = top; y < bottom && y < ui2d_view_height(); ++y)
            for (int x = int(GSLD_ART_RANK_X * GSLD_ART_SX); x < int((GSLD_ART_RANK_X + 40) * GSLD_ART_SX); ++x)
                brightest = std::max(brightest, luma(rgb_at(x, y)));
        EXPECT_GE(brightest - luma(region(1)), 70) << "the words against the panel";
    }
    aet_set_text_draw(nullptr);
    txt_font_release_all();
}

}  // namespace
