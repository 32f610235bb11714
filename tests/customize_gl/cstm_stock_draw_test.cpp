// The Shop's material and medal view drawn over the demo layouts at the main monitor's
// 1024 x 600: its button under the list, its window with the title and the three page tabs
// (the chosen one marked), the rows with their held counts (a row held 0 times greyed), the
// cursor item's name in the detail column, the page arrows and the exchange button covered
// while they cannot be used, and the medal page's own detail caption. QVD_SCREENS_CAPTURE=prefix
// writes each frame as prefix<name>.ppm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/gameflow.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_records.h"
#include "customize/cstm_select.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "customize/item_work.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "score/score_tables.h"
#include "sound/snd_state.h"
#include "support/gl_env_2d.h"
#include "support/cstm_taps.h"
#include "support/layout_art.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "support/scoped_imports.h"
#include "support/test_card.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "ui2d/spr_text.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"
#include "ui2d/txt_fonts_util.h"

namespace {

class CstmStockDraw : public ::testing::Test, protected CstmTaps {
protected:
    TestCard player;
    ScopedImports<CstmImports> imports{cstm_imports()};
    void SetUp() override {
        REQUIRE_GL_2D();
        ui2d_use_screen(8);
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank art = spr_demo_common();
        ASSERT_TRUE(cstm_demo_add_labels(art, legibility_font));
        SprWriteBank icons;  // the card entry's bank, as far as the materials' icons (drawn by
        // id: bank 2's names, installed after, are the ones the words are found by)
        ASSERT_TRUE(cstm_demo_add_material_icons(icons));
        ASSERT_TRUE(ui2d_install_sprite_bank(64, icons, "cstm_icons"));
        ASSERT_TRUE(ui2d_install_sprite_bank(2, art, "cstm"));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
        ui2d_write_rom("rom/2d/aet_customize.bin", aet_write(cstm_demo_layout_scenes()));
        ASSERT_TRUE(aet_load_bank(2));
        ASSERT_TRUE(aet_load_bank(9));
        fonts = ui2d_install_demo_fonts();
        txt_layers_init();
        aet_set_text_draw(spr_draw_node_text);  // as start-up does
        snd_setup_core(true);
        ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
        player.loaded = true;
        player.card_present = true;
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        task_system_init();
        touch_region_task_open();
        touch.attach();
        game_flow().flags = 0;
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        TestTouchPanel::detach();
        cstm_table_release();
        score_static_tables_reset(false);
        snd_teardown_core();
        aet_set_text_draw(nullptr);
        txt_font_release_all();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    static CustomizeTaskWork* work() { return cstm_task_work(); }
    static cstm::StockView& view() { return static_cast<cstm::CustomizeModeShop*>(work()->mode)->select->stock_view; }
    Picture render(const char* name) {
        spr_queue_clear();
        draw_tasks();
        spr_frame_swap();
        spr_queue_reset();
        ui2d_draw_layer0(rt_get(RT_SCREEN_2));
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_SCREENS_CAPTURE", name);
        return picture_from_gl(1024, 600);
    }
    static uint32_t rgb(const Picture& p, float x, float y) {
        const unsigned char* c = p.at(int(x), int(y));
        return 0xFF000000u | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    static TextArtPlaced word(const char* name) {
        TextArtPlaced t;
        EXPECT_TRUE(cstm_demo_label(9, name, &t)) << name;
        return t;
    }
    static void held(int m, uint16_t n) { bytes::put_u16le(work()->stats.b + 12 + 2 * size_t(m), n); }
    bool fonts = false;
};

constexpr uint32_t kRowColour = CSTM_DEMO_ROW, kPlateColour = CSTM_DEMO_PLATE, kSelColour = 0xFFFFA020u;
constexpr float kPceHalf = 28;                        // a row plate is 56 pixels square
constexpr float kDetailIconX = 464, kDetailIconY = 108;  // the detail's icon node

TEST_F(CstmStockDraw, TheMaterialViewShowsItsPagesRowsAndDetail) {
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    tap(8, "t_shop");
    ASSERT_TRUE(until([] { return work()->mode_id == 2; }));
    ASSERT_TRUE(until([] { return !cstm_msg_is_open(*work()); }));
    // Ten of material 2 and none of material 3 (its next rank up): 3 can be made from 2.
    held(2, 10);
    held(3, 0);
    Picture pic = render("stock_closed");
    EXPECT_TRUE(label_legible(pic, word("open"))) << "the button that opens the view, under the list";

    tap(9, "t_open_close");
    for (int i = 0; i < 20; ++i) run_tasks();  // the button turns to its closing word
    ASSERT_TRUE(view().open);
    // The cursor on material 3.
    int row2 = -1, row3 = -1;
    for (int i = 0; i < view().count; ++i) {
        if (view().list[size_t(i)] == 2) row2 = i;
        if (view().list[size_t(i)] == 3) row3 = i;
    }
    ASSERT_GE(row2, 0);
    ASSERT_GE(row3, 0);
    view().cursor = row3;
    view().changed = 1;
    run_tasks();
    pic = render("stock_materials");
    for (const char* w : {"souko_title", "btn_sozai", "btn_kunsyo", "btn_kunsyo_b", "sozai_base", "sozai_koukan", "btn_koukan", "close"})
        EXPECT_TRUE(label_legible(pic, word(w))) << w;
    EXPECT_FALSE(label_legible(pic, word("souko_base"))) << "the medal pages' caption";
    EXPECT_FALSE(label_legible(pic, word("no_item")));
    // The chosen tab's bar along its foot; the others have none.
    auto foot = [&](const char* tab) {
        const TextArtPlaced t = word(tab);
        return rgb(pic, float(t.x + t.label.w / 2), float(t.y + t.label.h - 1));
    };
    EXPECT_TRUE(near(foot("btn_sozai"), kSelColour)) << std::hex << foot("btn_sozai");
    EXPECT_TRUE(near(foot("btn_kunsyo"), kPlateColour)) << std::hex << foot("btn_kunsyo");
    // The rows at their regions: material 2's plate plain with its count, material 3's greyed,
    // the cursor's frame around material 3's.
    auto row_region = [](int i, float* x, float* y) {
        const char n[12] = {'t', '_', 's', 'o', 'z', 'a', 'i', '_', char('A' + i / 7), char('1' + i % 7), 0};
        return cstm_demo_region_centre(9, n, x, y);
    };
    float x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    ASSERT_TRUE(row_region(row2, &x2, &y2));
    ASSERT_TRUE(row_region(row3, &x3, &y3));
    EXPECT_TRUE(near(rgb(pic, x2 + 20, y2 - 20), kRowColour)) << std::hex << rgb(pic, x2 + 20, y2 - 20);
    EXPECT_FALSE(near(rgb(pic, x3 + 20, y3 - 20), kRowColour)) << "held 0 times: greyed";
    EXPECT_TRUE(near(rgb(pic, x3, y3 - 29), kSelColour)) << std::hex << rgb(pic, x3, y3 - 29);
    EXPECT_FALSE(near(rgb(pic, x2, y2 - 29), kSelColour)) << "no frame off the cursor";
    // Each material shows its own icon (not a cell of the entry's art): in its row, and in the
    // detail for the cursor's material.
    const float icon_half = CSTM_DEMO_MATERIAL_ICON / 2.0f;
    const float in_row = 4 + icon_half - kPceHalf, row_down = 2 + icon_half - kPceHalf;
    EXPECT_TRUE(near(rgb(pic, x2 + in_row, y2 + row_down), cstm_demo_material_icon_colour(2))) << std::hex << rgb(pic, x2 + in_row, y2 + row_down);
    EXPECT_NE(cstm_demo_material_icon_colour(2), cstm_demo_material_icon_colour(3));
    EXPECT_TRUE(near(rgb(pic, kDetailIconX + icon_half, kDetailIconY + icon_half), cstm_demo_material_icon_colour(3)))
        << std::hex << rgb(pic, kDetailIconX + icon_half, kDetailIconY + icon_half);
    if (fonts) {
        const TextLook count{10, 14};
        EXPECT_TRUE(text_legible(pic, {int(x2) - 28, int(y2) + 6, 40, 22}, "10", count));
        EXPECT_TRUE(text_legible(pic, {int(x3) - 28, int(y3) + 6, 40, 22}, "0", count));
        CstmCounterInfo m3;
        ASSERT_TRUE(cstm_counter_info_of_material(3, &m3));
        EXPECT_TRUE(text_legible(pic, {512, 106, 200, 32}, m3.name, {10, 20}));
    }
    // All 28 materials fit one page: the arrows are covered; material 3 can be made from
    // material 2, so the exchange is not.
    auto centre_of = [&](const char* w) {
        const TextArtPlaced t = word(w);
        return rgb(pic, float(t.x + 3), float(t.y + 3));  // clear of the word
    };
    for (const char* a : {"btn_yaji_L", "btn_yaji_R", "btn_yaji_L2", "btn_yaji_R2"}) EXPECT_FALSE(near(centre_of(a), kPlateColour)) << a;
    EXPECT_TRUE(near(centre_of("btn_koukan"), kPlateColour)) << std::hex << centre_of("btn_koukan");

    // The medal page: its tab chosen, its caption instead of the materials'.
    tap(9, "t_kunsyo");
    run_tasks();
    ASSERT_EQ(view().page, 1);
    pic = render("stock_medals");
    EXPECT_TRUE(label_legible(pic, word("souko_base")));
    EXPECT_FALSE(label_legible(pic, word("sozai_base")));
    EXPECT_FALSE(label_legible(pic, word("sozai_koukan")));
    EXPECT_TRUE(near(foot("btn_kunsyo"), kSelColour)) << std::hex << foot("btn_kunsyo");
    EXPECT_TRUE(near(foot("btn_sozai"), kPlateColour)) << std::hex << foot("btn_sozai");
    EXPECT_FALSE(near(centre_of("btn_koukan"), kPlateColour)) << "no exchange of medals";
}

}  // namespace
