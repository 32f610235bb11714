// The sub-monitor Robot and Shop modes drawn over the demo layouts into a small GL target: the
// equipped robot's chart in white, the candidate's in yellow only when the cursor item
// would change the robot, no stand-in art, and the detail window beside the list in the
// printer's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "card/custom_fields.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/genparam.h"
#include "core/strtbl.h"
#include "model/emblem.h"
#include "model/model_imports.h"
#include "customize/customize_imports.h"
#include "customize/chip_table.h"
#include "customize/cstm_demo_layout.h"
#include "customize/robot_assembly.h"
#include "customize/cstm_records.h"
#include "model/robparts.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_list.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "hud/map_art.h"
#include "hud/overlay_art.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "ui2d/txt.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/spr_text.h"
#include "ui2d/txt_fonts_util.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"

namespace {

// The demo table's first two chips of the chip list's range (ids into `out`), how many there are.
int demo_chips(uint32_t out[2]) {
    int n = 0;
    for (uint32_t id = 1; id <= 18526 && n < 2; ++id) {
        const CustomItem* it = cstm_get_item(id);
        if (it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_CHIP && it->kind_value <= 318) out[n++] = id;
    }
    return n;
}

struct Rgb {
    int r, g, b;
};

class CstmSubRobotGl : public ::testing::Test {
protected:
    CustomizeSubImpl* sub = nullptr;
    uint32_t chips[2] = {};  // the chip list's entries
    // The sub-monitor on the robot view's chip list of the demo table's first two chips, of
    // chip group `group`, updated once.
    void open_chip_list(int group) {
        ASSERT_EQ(demo_chips(chips), 2) << "the demo table has chips";
        CustomizeShared shared{};
        cstm_custom_data_init(&shared.saved);
        shared.edited = shared.saved;
        shared.mode_id = 1;
        shared.view = 2;
        shared.list_active = 1;
        shared.chip_group = group;
        shared.cursor_entry = ItemPager{0, 2, 0, 12, chips};
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        customize_sub_update(sub);
    }
    virtual FitFont* (*label_font())(int) { return nullptr; }
    void SetUp() override {
        REQUIRE_GL_2D();
        ui2d_reset_2d();
        mtx_init();
        ASSERT_TRUE(ui2d_install_sprite_bank(2, spr_demo_bank(2), "common"));
        SprWriteBank cstm = spr_demo_bank(CSTM_SPRITE_BANK);
        cstm_demo_sub_sprites(cstm);
        cstm_demo_add_box_covers(cstm, label_font());  // at their own ids, before the words
        // The screens' cells, in the bank whose names the dictionary holds last (the words
        // stay clear without a font).
        cstm_demo_add_labels(cstm, label_font());
        ASSERT_TRUE(ui2d_install_sprite_bank(CSTM_SPRITE_BANK, cstm, "customize"));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
        ui2d_write_rom("rom/2d/aet_customize.bin", aet_write(cstm_demo_layout_scenes()));
        ASSERT_TRUE(aet_load_bank(2));
        ASSERT_TRUE(aet_load_bank(9));
        ASSERT_TRUE(spr_programs_create());
        ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
        task_system_init();
        touch_region_task_open();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        if (sub) customize_sub_exit(&sub);
        task_system_init();
        cstm_table_release();
        rob_parts_data_free();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    // Layout x 0..320, y 40..280 drawn 1:1 onto the 320x240 target.
    void render(const char* name) {
        spr_queue_clear();
        customize_sub_draw(sub);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 320, 280, 40, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        for (int layer = 0; layer < 4; ++layer) spr_render_layer(layer);
        glFinish();
        ui2d_capture("QVD_FRAME_PREFIX", name);
    }
    static Rgb at(int x, int y) {
        unsigned char px[4];
        ui2d_pixel(x, 239 - (y - 40), px);
        return {px[0], px[1], px[2]};
    }
    struct Probe {
        int x, y;
        Rgb want;
        const char* what;
    };
    static void check(const std::vector<Probe>& probes) {
        for (const auto& p : probes) {
            const Rgb got = at(p.x, p.y);
            EXPECT_NEAR(got.r, p.want.r, 40) << p.what;
            EXPECT_NEAR(got.g, p.want.g, 40) << p.what;
            EXPECT_NEAR(got.b, p.want.b, 40) << p.what;
        }
    }
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{255, 244, 0};
// A pixel of a list row's plate (the demo art's dark steel).
bool near_row(const Rgb& c) {
    const int r = int(CSTM_DEMO_ROW >> 16 & 0xFF), g = int(CSTM_DEMO_ROW >> 8 & 0xFF), b = int(CSTM_DEMO_ROW & 0xFF);
    return std::abs(c.r - r) < 24 && std::abs(c.g - g) < 24 && std::abs(c.b - b) < 24;
}

// The robot screen's state: the saved robot under edit, its first part under the cursor.
CustomizeShared robot_screen_shared() {
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 1;
    shared.view = 0;
    shared.cursor_item = cd_part(shared.edited, 0);
    return shared;
}

// The shop's state: the saved robot, these badges on the category rows.
CustomizeShared shop_shared(CstmBadge* parts) {
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 2;
    shared.part_badges = parts;
    return shared;
}

}  // namespace

TEST_F(CstmSubRobotGl, ChartsOfTheEquippedRobotAndTheCandidate) {
    CustomizeShared shared = robot_screen_shared();  // the equipped part: no candidate
    shared.part_slot = 0;
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(sub->art[0], nullptr) << "no stand-in art under a sub mode";
    for (float& c : robot->equipped.chart) c = 1.0f;
    for (float& c : robot->candidate.chart) c = 0.0f;
    render("sub_robot_equipped");
    check({{85, 192, kWhite, "bottom edge of the full chart"},
           {56, 100, kWhite, "upper left edge"},
           {85, 141, kBlack, "centre empty"},
           {85, 151, kBlack, "no candidate"}});

    sub->shared.cursor_item = 9999;  // another part under the cursor
    render("sub_robot_candidate");
    check({{85, 192, kWhite, "equipped chart still there"}, {85, 151, kYellow, "candidate's bottom edge"}});
}

// The chart stands on its web: the full and half rings and the spokes show around a chart
// of nothing, whose inner pentagon and centre stay clear of lines. The weight gauge is one
// line under the class tabs: the blue fill as long as the load's share of the gauge, the
// capacity's red mark where the capacity lies, the yellow overload after it with the
// overload plate under the gauge.
TEST_F(CstmSubRobotGl, TheChartStandsOnItsWebAndTheGaugeFillsToTheLoad) {
    CustomizeShared shared = robot_screen_shared();
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    for (float& c : robot->equipped.chart) c = 0.0f;
    // Gauge values: norm(w) = (w - 3000) / 5000 over its 127 pixels from x 60.
    robot->candidate.capacity = 8000;  // the mark at the gauge's end
    robot->candidate.weight = 5540;    // half the gauge
    robot->candidate.extra_weight = 0;
    customize_sub_update(sub);
    render("sub_robot_web_gauge");
    // A line of the web: grey-blue, well above the ground, well below the chart's white.
    auto line = [](const Rgb& c) { return c.r + c.g + c.b > 240 && c.r + c.g + c.b < 600 && c.b >= c.r; };
    EXPECT_TRUE(line(at(85, 192))) << "the full ring at the bottom";
    EXPECT_TRUE(line(at(85, 172))) << "the half ring at the bottom";
    EXPECT_TRUE(line(at(85, 100))) << "the top spoke";
    check({{85, 151, kWhite, "the chart of nothing on the inner ring"}, {85, 146, {10, 17, 28}, "no line inside it"}});
    const Rgb blue{0x30, 0x70, 0xE0}, red{0xE0, 0x40, 0x40}, yellow{0xE0, 0xC0, 0x30};
    const Rgb trough = {int(CSTM_DEMO_ROW >> 16 & 0xFF), int(CSTM_DEMO_ROW >> 8 & 0xFF), int(CSTM_DEMO_ROW & 0xFF)};
    check({{64, 245, blue, "the fill from the gauge's left"},
           {118, 245, blue, "the fill to half the gauge"},
           {130, 245, trough, "the trough past the load"},
           {187, 237, red, "the capacity's mark at the gauge's end"},
           {100, 276, kBlack, "no overload plate"}});

    robot->candidate.capacity = 6000;  // 0.6 of the gauge
    robot->candidate.weight = 9000;    // past its end
    customize_sub_update(sub);
    render("sub_robot_gauge_over");
    check({{100, 245, blue, "the fill up to the capacity"},
           {136, 237, red, "the capacity's mark at 0.6"},
           {160, 245, yellow, "the overload after it"},
           {100, 276, red, "the overload plate under the gauge"}});
}

// The item list opened over the category select: one white row button per entry at its
// row, nothing on the rows past the entries, and the whole layout scaled onto the target.
TEST_F(CstmSubRobotGl, TheItemListShowsOneRowPerEntry) {
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 1;
    shared.view = 0;
    shared.list_active = 1;
    static const uint32_t kItems[3] = {1, 2, 3};
    shared.cursor_entry = ItemPager{1, 3, 0, 7, kItems};
    shared.cursor_item = cd_part(shared.edited, 0);
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    sub->shared.events[1] = (1u << 21) | (1u << 15);  // the list opens
    customize_sub_update(sub);
    ASSERT_EQ(robot->category.list_open, 1);
    const CustomizeSubWindowItemSelect& list = robot->category.list;

    spr_queue_clear();
    customize_sub_draw(sub);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 600, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (int layer = 0; layer < 4; ++layer) spr_render_layer(layer);
    glFinish();
    ui2d_capture("QVD_FRAME_PREFIX", "sub_robot_item_list");
    auto px = [](float x, float y) {
        unsigned char p[4];
        ui2d_pixel(int(x * 320 / 1024), 239 - int(y * 240 / 600), p);
        return Rgb{p[0], p[1], p[2]};
    };
    for (int r = 0; r < 7; ++r) {
        const Rgb got = px(list.rows[r].centre_x - 12, list.rows[r].centre_y);
        if (r < 3) {
            EXPECT_TRUE(near_row(got)) << "row " << r << " shows its entry: " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        } else {
            EXPECT_LT(got.r + got.g + got.b, 60) << "row " << r << " past the entries is empty";
        }
    }
}

// The chip list: a chip button on each row that lists a chip, none past the entries.
TEST_F(CstmSubRobotGl, TheChipListShowsAButtonPerChipEntry) {
    open_chip_list(0);
    if (HasFatalFailure()) return;
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    sub->shared.events[1] = 1u << 21;
    customize_sub_update(sub);
    ASSERT_EQ(robot->category.list.kind, 2);
    const CustomizeSubWindowItemSelect& list = robot->category.list;
    spr_queue_clear();
    customize_sub_draw(sub);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1024, 600, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (int layer = 0; layer < 4; ++layer) spr_render_layer(layer);
    glFinish();
    ui2d_capture("QVD_FRAME_PREFIX", "sub_robot_chip_list");
    auto px = [](float x, float y) {
        unsigned char p[4];
        ui2d_pixel(int(x * 320 / 1024), 239 - int(y * 240 / 600), p);
        return Rgb{p[0], p[1], p[2]};
    };
    for (int r = 0; r < 4; ++r) {
        // The chip button's square lies up and left of the row centre.
        const Rgb got = px(list.chip_rows[r].centre_x - 6, list.chip_rows[r].centre_y - 6);
        if (r < 2) {
            EXPECT_GT(got.r + got.g + got.b, 150) << "chip row " << r;  // its button's plate
        } else {
            EXPECT_LT(got.r + got.g + got.b, 60) << "chip row " << r << " past the entries";
        }
    }
}

// The shop's brand list: every brand row shows its button, and the one with no item that
// can be bought now lies under the dark overlay (the demo art's translucent cover), the other
// stays plain.
TEST_F(CstmSubRobotGl, TheShopBrandListDarkensTheBrandWithNothingToBuy) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    uint32_t buyable = 0, not_buyable = 0;
    for (uint32_t id = 1; id <= 18526 && (!buyable || !not_buyable); ++id) {
        if (!cstm_get_item(id)) continue;
        (cstm_shop_item_buyable(id, &w, false, false) ? buyable : not_buyable) = id;
    }
    ASSERT_NE(buyable, 0u) << "the demo table has an item to buy";
    ASSERT_NE(not_buyable, 0u);
    CustomizeShared shared{};
    PlayerStats stats{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 2;
    shared.view = 4;
    shared.view_flags = 2;
    shared.list_active = 0;
    shared.item_work = &w;
    shared.stats = &stats;
    static uint32_t keys[2] = {3, 4};
    const uint32_t dark_items[1] = {not_buyable};
    const uint32_t open_items[2] = {not_buyable, buyable};
    const CstmBrand brands[2] = {{3, 2, open_items}, {4, 1, dark_items}};
    shared.cursor_entry = ItemPager{0, 2, 0, 7, keys};
    shared.brands = brands;
    shared.brand_count = 2;
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    ASSERT_NE(sub->mode, nullptr);
    sub->shared.events[1] = (1u << 21) | (1u << 15);  // the list opens
    customize_sub_update(sub);
    const CustomizeSubWindowItemSelect* list = nullptr;
    if (auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode)) list = &robot->category.list;
    if (auto* s = dynamic_cast<CustomizeSubModeShop*>(sub->mode)) list = &s->category.list;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->kind, 4);
    const float x0 = list->rows[0].centre_x - 160, y0 = list->rows[0].centre_y - 40;

    spr_queue_clear();
    customize_sub_draw(sub);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_begin_2d(rt);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x0 + 320, y0 + 240, y0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (int layer = 0; layer < 4; ++layer) spr_render_layer(layer);
    glFinish();
    ui2d_capture("QVD_FRAME_PREFIX", "sub_shop_brand_list");
    auto px = [&](float x, float y) {
        unsigned char p[4];
        ui2d_pixel(int(x - x0), 239 - int(y - y0), p);
        return Rgb{p[0], p[1], p[2]};
    };
    const ListRow& open = list->rows[0];
    const ListRow& dark = list->rows[1];
    ASSERT_LT(dark.centre_y - y0, 230.0f) << "both rows inside the target";
    // The cover lies over the whole row: just right of the row centre the plate shows
    // plain on the one and darkened on the other.
    const Rgb a = px(open.centre_x + 3, open.centre_y);
    const Rgb b = px(dark.centre_x + 3, dark.centre_y);
    EXPECT_TRUE(near_row(a)) << "the brand with an item to buy is plain";
    EXPECT_LT(b.r + b.g + b.b + 60, a.r + a.g + a.b) << "the dark brand shows the overlay";
}

namespace {

// The words drawn into the bank with the demo font, read on the program's own 1024 x 600.
class CstmSubWindowGl : public CstmSubRobotGl {
protected:
    FitFont* (*label_font())(int) override { return legibility_font; }
    void SetUp() override {
        CstmSubRobotGl::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (!ui2d_install_demo_fonts()) GTEST_SKIP() << "no demo fonts";
        txt_font_release_all();
        fit_font_reset_failures();
        txt_layers_init();
        aet_set_text_draw(spr_draw_node_text);  // as start-up does
        ui2d_use_screen(8);
    }
    // The shop's category select with these badges on its rows, past its opening.
    void open_shop(CstmBadge* parts) {
        sub = customize_sub_create(shop_shared(parts));
        ASSERT_NE(sub, nullptr);
        for (int i = 0; i < 70; ++i) customize_sub_update(sub);
    }
    void TearDown() override {
        if (ui2d_gl_ready()) {
            aet_set_text_draw(nullptr);
            txt_font_release_all();
            ui2d_use_screen(0);
        }
        CstmSubRobotGl::TearDown();
    }
    Picture frame(const char* name) {
        spr_queue_clear();
        customize_sub_draw(sub);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        EXPECT_NE(rt, nullptr);
        if (!rt) return {};
        ui2d_begin_2d(rt);
        for (int layer = 0; layer < 4; ++layer) spr_render_layer(layer);
        glFinish();
        ui2d_capture("QVD_FRAME_PREFIX", name);
        return picture_from_gl(ui2d_view_width(), ui2d_view_height());
    }
};

// The demo robot parts data, every part item's row shaped: its slot from the part code,
// values growing with the model, chip capacity 30.
void shape_part_rows() {
    const std::vector<uint8_t> file = robot_assembly_demo_parts_file();
    ASSERT_TRUE(rob_parts_data_load_from(file.data(), file.size(), nullptr, nullptr));
    const CustomTables* t = cstm_tables();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < t->item_count; ++i) {
        const CustomItem& it = t->items[i];
        if ((it.kind_word & CSTM_KIND_MASK) != CSTM_KIND_PART) continue;
        const RobPartRow* r = rob_parts_get(it.kind_value);
        if (!r) continue;
        RobPartRow& row = const_cast<RobPartRow&>(*r);
        row.kind = int32_t(it.kind_value >> 13) & 3;
        const float model = float(it.kind_value & 0x1FFF);
        for (float& v : row.params) v = 0.2f * model;
        row.params[0] = 500 + 50 * model;
        row.chip_capacity = 30;
    }
}

}  // namespace

// The parts list's window beside the list: its panel over the lower category column with its
// title, the equipped head beside the candidate, each side's parameter titles in the
// printer's words at their rows and its tag saying which side it is.
TEST_F(CstmSubWindowGl, ThePartsWindowReadsBesideTheList) {
    shape_part_rows();
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 1;
    shared.view = 0;
    shared.part_slot = 0;
    shared.list_active = 1;
    static const uint32_t kItems[2] = {122, 134};  // two heads of the demo table
    shared.cursor_entry = ItemPager{1, 2, 0, 7, kItems};
    shared.cursor_item = 134;
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    sub->shared.events[1] = (1u << 21) | (1u << 15) | (1u << 12);  // the list opens on its rows' page
    customize_sub_update(sub);
    customize_sub_update(sub);
    ASSERT_EQ(robot->category.list_open, 1);
    for (int i = 0; i < 90; ++i) customize_sub_update(sub);  // open past its layers' first 60 frames
    const Picture pic = frame("sub_parts_window");

    const CstmDemoRect win = CSTM_DEMO_WINDOW_RECT;
    // Left of the columns, below their rows.
    const unsigned char* left = pic.at(int(win.x) + 2, int(win.y) + 216);
    const int r = int(CSTM_DEMO_WINDOW >> 16 & 0xFF), g = int(CSTM_DEMO_WINDOW >> 8 & 0xFF), b = int(CSTM_DEMO_WINDOW & 0xFF);
    EXPECT_NEAR(left[0], r, 24);
    EXPECT_NEAR(left[1], g, 24);
    EXPECT_NEAR(left[2], b, 24) << "the window's panel at its left edge";
    for (const char* comp : {"win_soubi_E", "win_soubi_S"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(pic, word)) << comp;
    }
    // The header's title node names the list (頭部, メイン武器, ...): no word of the window's
    // own stands over it.
    {
        float x = 0, y = 0;
        EXPECT_TRUE(cstm_demo_window_node("win_base_parts", "title_DM", &x, &y));
        TextArtPlaced word;
        EXPECT_FALSE(cstm_demo_label(6, "win_base_parts", &word)) << word.label.text << " over the list's name";
    }
    // The category column's lower rows stay under the window (its panel is opaque).
    const unsigned char* under = pic.at(int(win.x) + 20, int(win.y) + 206);
    EXPECT_NEAR(under[0], r, 24);
    EXPECT_NEAR(under[1], g, 24);
    EXPECT_NEAR(under[2], b, 24) << "the panel over the column's lower rows";
    const TextLook look{10, CSTM_DEMO_WINDOW_TEXT_CELL};
    const struct {
        const char* node;
        const char* text;
    } kRows[] = {{"para_tit_01_DM", "装甲"}, {"para_tit_02_DM", "射撃補正"}, {"para_tit_05_DM", "DEF回復"}};
    for (const char* side : {"win_soubi_E_p1", "win_soubi_S_p1"})
        for (const auto& row : kRows) {
            float x = 0, y = 0;
            ASSERT_TRUE(cstm_demo_window_node(side, row.node, &x, &y)) << side << " " << row.node;
            EXPECT_TRUE(text_legible(pic, {int(x) - 4, int(y) - 4, 88, int(CSTM_DEMO_WINDOW_TEXT_CELL) + 8}, row.text, look))
                << side << " " << row.node;
        }
}

// The robot screen's left column reads: the chart's five axes at its corners, the weapon
// class's name above it and the gauge's word at its left.
TEST_F(CstmSubWindowGl, TheChartAndTheGaugeReadTheirNames) {
    CustomizeShared shared = robot_screen_shared();
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    const Picture pic = frame("sub_robot_chart_names");
    int names = 0;
    for (const TextArtPlaced& t : cstm_demo_labels())
        if (t.label.sprite.rfind("cstm_lbl_chart_", 0) == 0 || t.label.sprite == "cstm_lbl_weight") {
            ++names;
            EXPECT_TRUE(label_legible(pic, t)) << t.label.text;
            EXPECT_GE(t.x, 0) << t.label.text << " on the screen";
            EXPECT_LE(t.x + t.label.w, 208) << t.label.text << " in the left column";
        }
    EXPECT_EQ(names, 6) << "five axes and the gauge";
    EXPECT_TRUE(text_legible(pic, {114, 50, 88, 24}, "強襲兵装", TextLook{10, CSTM_DEMO_WINDOW_TEXT_CELL}))
        << "the weapon class above the chart";
}

// The category select as a player sees it: each category row has its word at its left, the
// net-set buttons read on their band with their touch regions under them, and the open
// list's page arrows read at its foot.
TEST_F(CstmSubWindowGl, TheCategorySelectAndTheListReadWhereTheyAreTouched) {
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 1;
    shared.events[2] = 0x10Fu;  // every net set can be chosen and reset: no cover over them
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    customize_sub_update(sub);
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    robot->category.net_set_usable = 1;  // as a card with a valid net set gives
    for (int i = 0; i < 70; ++i) customize_sub_update(sub);
    const Picture pic = frame("sub_category_select");
    for (const char* comp : {"btn_parts_base_head", "btn_parts_base_leg", "btn_wep_base_main", "btn_wep_base_sp", "btn_chip",
                             "1ran_rqwep_base", "1ran_base_txt", "btn_netset_A", "btn_netset_D", "btn_netset_reset"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(pic, word)) << comp;
    }
    const struct {
        const char* region;
        const char* comp;
    } kTouched[] = {{"t_btn_netset_A", "btn_netset_A"}, {"t_btn_netset_reset", "btn_netset_reset"}};
    for (const auto& [region, comp] : kTouched) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(6, region, &x, &y)) << region;
        EXPECT_GT(x, float(word.x));
        EXPECT_LT(x, float(word.x + word.label.w)) << region << ": touched where its word is";
        EXPECT_GT(y, float(word.y));
        EXPECT_LT(y, float(word.y + word.label.h)) << region;
    }

    sub->shared.events[1] = (1u << 21) | (1u << 15) | (1u << 12);  // the parts list opens
    static const uint32_t kItems[2] = {122, 134};
    sub->shared.cursor_entry = ItemPager{1, 2, 0, 7, kItems};
    sub->shared.cursor_item = 134;
    customize_sub_update(sub);
    customize_sub_update(sub);
    ASSERT_EQ(robot->category.list_open, 1);
    for (int i = 0; i < 90; ++i) customize_sub_update(sub);
    const Picture open = frame("sub_list_arrows");
    for (const char* comp : {"btn_yaji_L", "btn_yaji_R", "btn_yaji_L2", "btn_yaji_R2", "btn_page_gaiyo"}) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(open, word)) << comp;
    }
    TextArtPlaced page;  // the window's page switch, touched where it reads
    ASSERT_TRUE(cstm_demo_label(6, "btn_page_gaiyo", &page));
    float px = 0, py = 0;
    ASSERT_TRUE(cstm_demo_region_centre(6, "t_seino", &px, &py));
    EXPECT_TRUE(px > float(page.x) && px < float(page.x + page.label.w) && py > float(page.y) &&
                py < float(page.y + page.label.h));
}

// The paint screen's palette: its title says which tab it shows and its page arrows read
// under it, on the regions a touch finds there.
TEST_F(CstmSubWindowGl, ThePaletteReadsItsTitleAndPageArrows) {
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 3;
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    sub->shared.events[2] = 0x20000u;  // the tab is (re)chosen: the title is set up on its tab
    for (int i = 0; i < 70; ++i) customize_sub_update(sub);
    const Picture pic = frame("sub_paint_palette");
    const struct {
        const char* comp;
        const char* region;
    } kWords[] = {{"em_title_base", nullptr},
                  {"btn_yaji_L", "t_win_page_L"},
                  {"btn_yaji_R", "t_win_page_R"},
                  {"btn_yaji_L2", "t_win_page_L2"},
                  {"btn_yaji_R2", "t_win_page_R2"}};
    for (const auto& [comp, region] : kWords) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(5, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(pic, word)) << comp;
        if (!region) continue;
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(5, region, &x, &y)) << region;
        EXPECT_TRUE(x > float(word.x) && x < float(word.x + word.label.w) && y > float(word.y) &&
                    y < float(word.y + word.label.h))
            << region << ": touched where its arrow is";
    }
    // The page figure between the page arrows (two of the screen's slots draw it there, one
    // over the other: its shape reads, its ink is doubled).
    float lx = 0, ly = 0, rx = 0, ry = 0;
    ASSERT_TRUE(cstm_demo_region_centre(5, "t_win_page_L", &lx, &ly));
    ASSERT_TRUE(cstm_demo_region_centre(5, "t_win_page_R", &rx, &ry));
    const Legibility page = legibility_check(pic, {int(lx) + 26, int(ly) - 18, int(rx - lx) - 52, 36}, "1/1", {10, 15});
    EXPECT_GT(page.line_correlation, 0.95f) << "the palette's page: " << page.why;
}

// The chip list as a player sees it: its four tabs read under the rows where a touch finds
// them, the chosen tab carries its bar and the others do not, and the equip, favourite and
// reset buttons read on their regions.
TEST_F(CstmSubWindowGl, TheChipListReadsItsTabsAndButtonsWhereTheyAreTouched) {
    open_chip_list(1);
    if (HasFatalFailure()) return;
    auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
    ASSERT_NE(robot, nullptr);
    // The list opens on its rows' page; the chip can be fitted, taken off the favourites and
    // every reset pressed: no cover over its buttons.
    sub->shared.events[0] = (1u << 11) | (1u << 27) | (1u << 31);
    sub->shared.events[1] = (1u << 21) | (1u << 15) | (1u << 12) | (1u << 2) | (1u << 5);
    customize_sub_update(sub);
    customize_sub_update(sub);
    ASSERT_EQ(robot->category.list.kind, 2);
    ASSERT_EQ(robot->category.list_open, 1);
    for (int i = 0; i < 90; ++i) customize_sub_update(sub);
    const Picture pic = frame("sub_chip_list_tabs");
    const struct {
        const char* comp;
        const char* region;
    } kWords[] = {{"btn_tab_c_spe", "t_tub_c_spe"},     {"btn_tab_c_str", "t_tub_c_str"},
                  {"btn_tab_c_act", "t_tub_c_act"},     {"btn_tab_c_fab", "t_tub_c_fab"},
                  {"btn_soutyaku", "t_install"},        {"btn_fab_touroku", "t_fab_install"},
                  {"btn_sub_remove", "t_chip_remove"},  {"btn_sub_syokika", "t_chip_syokika"},
                  {"btn_sub_reset", "t_chip_reset"},    {"btn_close_chip", "t_close_chip"}};
    for (const auto& [comp, region] : kWords) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(pic, word)) << comp;
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(6, region, &x, &y)) << region;
        EXPECT_TRUE(x > float(word.x) && x < float(word.x + word.label.w) && y > float(word.y) &&
                    y < float(word.y + word.label.h))
            << region << ": touched where " << comp << " reads";
    }
    // The bar along the chosen tab's foot (chip group 1), none on its neighbour's.
    auto foot = [&](const char* comp) {
        TextArtPlaced word;
        EXPECT_TRUE(cstm_demo_label(6, comp, &word)) << comp;
        const unsigned char* p = pic.at(word.x + word.label.w / 2, word.y + word.label.h - 2);
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb chosen = foot("btn_tab_c_str"), other = foot("btn_tab_c_spe");
    EXPECT_GT(chosen.r, 200);
    EXPECT_LT(chosen.b, 80) << "the chosen tab's orange bar";
    EXPECT_GT(other.b, 150) << "a tab not chosen stays its plain light plate";
}

// The shop's category select: the category whose items the player asked for carries the
// cart tag on its row, in its words; a category without one shows its plain row there.
TEST_F(CstmSubWindowGl, TheShopCategoryWithARequestedItemCarriesItsCart) {
    CstmBadge parts[4] = {};
    parts[1].has_requested = 1;
    open_shop(parts);
    if (HasFatalFailure()) return;
    const Picture pic = frame("sub_shop_category_cart");
    TextArtPlaced tag;
    ASSERT_TRUE(cstm_demo_label(6, "cart_icon_category", &tag));
    struct Row {
        const char* region;
        bool cart;
    };
    for (const Row& r : {Row{"t_parts_body", true}, Row{"t_parts_head", false}}) {
        float cx = 0, cy = 0;
        ASSERT_TRUE(cstm_demo_region_centre(6, r.region, &cx, &cy)) << r.region;
        TextArtPlaced at = tag;  // the tag is drawn around the row's centre
        at.x += int(cx) - 512;
        at.y += int(cy) - 300;
        if (r.cart) {
            EXPECT_TRUE(label_legible(pic, at)) << r.region;
        } else {
            const unsigned char* p = pic.at(at.x + 4, at.y + at.label.h / 2);
            EXPECT_LT(int(p[0]) + p[1] + p[2], 400) << r.region << ": no yellow cart where none was asked for";
        }
    }
}

// A shop category holding something new reads NEW on its row, beside the cart of a category
// the player asked for; a category with neither shows neither.
TEST_F(CstmSubWindowGl, TheShopCategoryWithANewItemReadsNew) {
    CstmBadge parts[4] = {};
    parts[2].has_new = 1;
    parts[2].has_requested = 1;
    open_shop(parts);
    if (HasFatalFailure()) return;
    const Picture pic = frame("sub_shop_category_new");
    for (const char* tag_name : {"info_new01", "cart_icon_category"}) {
        TextArtPlaced tag;
        ASSERT_TRUE(cstm_demo_label(6, tag_name, &tag)) << tag_name;
        for (const char* region : {"t_parts_arm", "t_parts_head"}) {
            float cx = 0, cy = 0;
            ASSERT_TRUE(cstm_demo_region_centre(6, region, &cx, &cy)) << region;
            TextArtPlaced at = tag;  // drawn around the row's centre
            at.x += int(cx) - 512;
            at.y += int(cy) - 300;
            if (std::string(region) == "t_parts_arm") {
                EXPECT_TRUE(label_legible(pic, at)) << tag_name << " on " << region;
            } else {
                const unsigned char* p = pic.at(at.x + 4, at.y + at.label.h / 2);
                EXPECT_LT(int(p[0]) + p[1] + p[2], 400) << tag_name << ": nothing yellow on " << region;
            }
        }
    }
}

// The Token mode as a player sees it: its three tabs and the exchange and page buttons read
// where their regions are (no token is for sale: the purchase button does not show); a rank
// tab for each rank in play; the list shows one row per entry (a dark row at the first cell,
// the panel at the second), right of where the weapon preview stands.
// The Token mode offering one demo weapon paid in tokens of kind 29, its row selected
// (`selected` 0) or not (-1), with these event words, past its opening.
void open_token_screen(CustomizeSubImpl** sub, int selected, uint32_t events1, uint32_t events2) {
    static const CstmTradeEntry kTrades[] = {{1, 3021, 0}};
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = kTrades;
        return 1;
    };
    const uint8_t limit = gen_param_live()[109];
    gen_param_live()[109] = 31;  // the token limit
    cstm_exchange_list_build();
    gen_param_live()[109] = limit;
    ASSERT_EQ(cstm_exchange_count(), 1);
    static const int32_t kList[1] = {0};
    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    shared.edited = shared.saved;
    shared.mode_id = 5;
    shared.token = CstmTokenShared{selected, 1, 0, 1, kList, -1, 0, 0, 4, 0, 0};
    shared.events[1] = events1;
    shared.events[2] = events2;
    *sub = customize_sub_create(shared);
    ASSERT_NE(*sub, nullptr);
    for (int i = 0; i < 70; ++i) customize_sub_update(*sub);
}

TEST_F(CstmSubWindowGl, TheTokenListReadsItsTabsRowsAndButtonsWhereTheyAreTouched) {
    open_token_screen(&sub, -1, 0, 0);
    if (HasFatalFailure()) return;
    const Picture pic = frame("sub_token_list");
    const struct {
        const char* comp;
        const char* region;
    } kWords[] = {{"btn_tab01", "t_btn_tab01"}, {"btn_tab02", "t_btn_tab02"}, {"btn_tab03", "t_btn_tab03"},
                  {"btn_yaji_L", "t_win_page_L"}, {"btn_yaji_R", "t_win_page_R"}, {"btn_koukan", "t_koukan"}};
    for (const auto& [comp, region] : kWords) {
        TextArtPlaced word;
        ASSERT_TRUE(cstm_demo_label(10, comp, &word)) << comp;
        EXPECT_TRUE(label_legible(pic, word)) << comp;
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(10, region, &x, &y)) << region;
        EXPECT_TRUE(x > float(word.x) && x < float(word.x + word.label.w) && y > float(word.y) &&
                    y < float(word.y + word.label.h))
            << region << ": touched where its button is";
    }
    // The rank tabs: a plate at each of the four ranks in play, none at the fifth.
    for (int r = 1; r <= 5; ++r) {
        const std::string region = "t_btn_tab_rare0" + std::to_string(r);
        float x = 0, y = 0;
        ASSERT_TRUE(cstm_demo_region_centre(10, region.c_str(), &x, &y)) << region;
        const unsigned char* c = pic.at(int(x) + 20, int(y) + 8);
        EXPECT_EQ(std::abs(c[0] - int(CSTM_DEMO_ROW >> 16 & 0xFF)) <= 12 && std::abs(c[2] - int(CSTM_DEMO_ROW & 0xFF)) <= 12, r <= 4)
            << region << ": " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    }
    float x = 0, y = 0;
    ASSERT_TRUE(cstm_demo_region_centre(10, "t_btn_01", &x, &y));
    EXPECT_GT(float(x) - 195, 560.0f) << "the rows right of the weapon preview";
    const unsigned char* row = pic.at(int(x) - 40, int(y) + 12);
    float x2 = 0, y2 = 0;
    ASSERT_TRUE(cstm_demo_region_centre(10, "t_btn_02", &x2, &y2));
    const unsigned char* empty = pic.at(int(x2) - 40, int(y2) + 12);
    EXPECT_NE(int(row[0]) << 16 | row[1] << 8 | row[2], int(empty[0]) << 16 | empty[1] << 8 | empty[2])
        << "a row where an entry is, the panel where none is";
    cstm_imports() = cstm_imports_defaults();
    cstm_exchange_list_build();
}

// The other two tabs' windows, shown with no toggle: a box of materials lists its contents
// (rarest first, with the amounts held, a line each) and shows its two rarest in the cells
// at the right; a material shows its name, text, family, rarity and the amount held.
TEST_F(CstmSubWindowGl, TheTokenBoxAndMaterialWindowsReadTheirRows) {
    static const CstmTradeEntry kTrades[] = {{2, 1, 0}, {3, 5, 0}};
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = kTrades;
        return 2;
    };
    const uint8_t limit = gen_param_live()[109];
    gen_param_live()[109] = 31;
    cstm_exchange_list_build();
    gen_param_live()[109] = limit;
    ASSERT_EQ(cstm_exchange_count(), 2);
    static PlayerStats stats{};
    for (const auto& [c, n] : {std::pair{1, 4}, {2, 12}, {3, 7}, {5, 9}}) bytes::put_u16le(stats.b + 12 + 2 * c, uint16_t(n));
    static const int32_t kList[2] = {0, 1};
    struct Line {
        const char* node;
        std::string text;
        int line = 0;  // of a column
    };
    const struct {
        int tab, sel;
        const char* comp;
        CstmDemoRect rect;
        std::vector<Line> lines;
    } kCases[] = {
        {1, 0, "win_gacha_sozai", CSTM_DEMO_TOKEN_BOX_RECT,
         {{"txt02_DM", "レア"}, {"txt03_DM", "素材名称"}, {"txt04_DM", "所持数"},
          {"txt05_DM", "3"}, {"txt05_DM", "2", 1}, {"txt05_DM", "1", 2},
          {"txt06_DM", "チタン鋼"}, {"txt06_DM", "隕鉄塊", 1}, {"txt06_DM", "鉛板", 2},
          {"txt07_DM", "7"}, {"txt07_DM", "12", 1}, {"txt07_DM", "4", 2},
          {"name02_DM", "チタン鋼"}, {"rare02_DM", "レア：3"}, {"name01_DM", "隕鉄塊"}, {"rare01_DM", "レア：2"}}},
        {2, 1, "win_sozai", CSTM_DEMO_TOKEN_WINDOW_RECT,
         {{"name_DM", "超剛性メタル"}, {"txt_DM", "兵装の開発に使う素材。"}, {"A01_DM", "系統"}, {"A02_DM", "鋼材系"},
          {"B01_DM", "レア"}, {"B02_DM", "5"}, {"C01_DM", "所持数"}, {"C02_DM", "9"}}},
    };
    for (const auto& k : kCases) {
        CustomizeShared shared{};
        cstm_custom_data_init(&shared.saved);
        shared.edited = shared.saved;
        shared.mode_id = 5;
        shared.stats = &stats;
        shared.token = CstmTokenShared{k.sel, 2, 0, 2, kList, -1, k.tab, 0, 4, 0, 0};
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        for (int i = 0; i < 70; ++i) customize_sub_update(sub);
        const Picture pic = frame(k.comp);
        TextArtPlaced title;
        ASSERT_TRUE(cstm_demo_label(10, k.comp, &title)) << k.comp;
        EXPECT_TRUE(label_legible(pic, title)) << k.comp;
        EXPECT_TRUE(title.x >= int(k.rect.x) && title.y >= int(k.rect.y) && title.y + title.label.h <= int(k.rect.y + 30))
            << k.comp << ": the title on the window's header";
        for (const Line& l : k.lines) {
            float x = 0, y = 0;
            ASSERT_TRUE(cstm_demo_window_node(10, k.comp, l.node, &x, &y)) << k.comp << " " << l.node;
            EXPECT_TRUE(x >= k.rect.x && x + 60 <= k.rect.x + k.rect.w && y >= k.rect.y + 28 && y + 20 <= k.rect.y + k.rect.h)
                << l.node << ": inside the window, under its header";
            const int top = int(y + CSTM_DEMO_TOKEN_BOX_LINE * float(l.line));
            EXPECT_TRUE(text_legible(pic, {int(x) - 4, top - 4, 240, 26}, l.text.c_str(), {10, CSTM_DEMO_WINDOW_TEXT_CELL}))
                << k.comp << " " << l.node << " line " << l.line;
        }
        customize_sub_exit(&sub);
    }
    cstm_imports() = cstm_imports_defaults();
    cstm_exchange_list_build();
}

// A box of colours, of emblems and of character items: each window names the box, heads its
// table, lists the box's items (rarity, name, the featured ones marked) a line each and shows
// its two featured items in the cells at the right, the one not held yet first and tagged
// PICKUP!, the held one under its cover.
TEST_F(CstmSubWindowGl, TheTokenItemBoxWindowsReadTheirCellsAndRows) {
    static const CstmTradeEntry kTrades[] = {{2, 3, 0}, {2, 4, 0}, {2, 5, 0}};
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = kTrades;
        return 3;
    };
    const uint8_t limit = gen_param_live()[109];
    gen_param_live()[109] = 29;  // the boxes cost seeds of the lowest rank
    cstm_exchange_list_build();
    gen_param_live()[109] = limit;
    ASSERT_EQ(cstm_exchange_count(), 3);
    // The names as romtool writes them: the items' at id - 1, the boxes' where the table puts them.
    std::vector<std::vector<std::string>> names(9);
    names[5].resize(CSTM_ID_MAX);
    for (const auto& [id, name] : {std::pair{18401, "カラー040"}, {18402, "カラー052"}, {18405, "ヘア01"}, {18406, "フェイス01"}})
        names[5][size_t(id - 1)] = name;
    for (int b = 3; b <= 5; ++b) {
        const CstmBox* box = cstm_box_info(b);
        ASSERT_NE(box, nullptr);
        names[5][box->text_id & 0xFFFFFF] = b == 3 ? "カラーボックス" : b == 4 ? "エンブレムボックス" : "アバターボックス";
    }
    ui2d_write_rom("rom/string.bin", strtbl_write(names));
    ASSERT_TRUE(strtbl_load_at_startup());
    // The emblems' names come with the emblem file, as romtool writes it.
    const std::vector<uint8_t> emblems = emblem_write({}, {}, strtbl_write_block(emblem_demo_names()));
    ASSERT_TRUE(emblem_load_from(emblems.data(), emblems.size()));
    SprWriteBank swatches = spr_demo_bank(64);  // the colours' pictures
    cstm_demo_add_swatches(swatches);
    ASSERT_TRUE(ui2d_install_sprite_bank(64, swatches, "swatches"));
    CustomData cd;
    cstm_custom_data_init(&cd);
    static CustomItemWork work;
    cstm_item_work_setup(&work, 1, cd);
    for (uint16_t id : {18402, 18404, 18406}) cstm_item_work_set_owned(&work, id, true);
    static const int32_t kList[3] = {0, 1, 2};
    struct Line {
        const char* node;
        std::string text;
        int line = 0;  // of a column
    };
    const struct {
        int sel;
        const char* comp;
        const char* first;
        const char* second;
        int rarity;  // the first's; the second's is one more
    } kCases[] = {
        {0, "win_color", "カラー040", "カラー052", 1},
        {1, "win_emblem", "エンブレム074", "エンブレム075", 3},
        {2, "win_ava", "ヘア01", "フェイス01", 5},
    };
    const CstmDemoRect rect = CSTM_DEMO_TOKEN_ITEM_BOX_RECT;
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.comp);
        CustomizeShared shared{};
        shared.saved = cd;
        shared.edited = shared.saved;
        shared.mode_id = 5;
        shared.item_work = &work;
        shared.token = CstmTokenShared{k.sel, 3, 0, 3, kList, -1, 1, 0, 4, 0, 0};
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        for (int i = 0; i < 70; ++i) customize_sub_update(sub);
        const Picture pic = frame(k.comp);
        TextArtPlaced title, tag;
        ASSERT_TRUE(cstm_demo_label(10, k.comp, &title));
        EXPECT_TRUE(label_legible(pic, title));
        ASSERT_TRUE(cstm_demo_label(10, "info_pickup01", &tag));
        EXPECT_TRUE(label_legible(pic, tag)) << "the first featured item is not held yet";
        ASSERT_TRUE(cstm_demo_label(10, "info_pickup02", &tag));
        EXPECT_FALSE(label_legible(pic, tag)) << "the second is held";
        const std::string r1 = std::to_string(k.rarity), r2 = std::to_string(k.rarity + 1);
        const std::vector<Line> lines = {
            {"txt01_DM", k.comp == std::string("win_color") ? "カラーボックス" : k.comp == std::string("win_emblem") ? "エンブレムボックス" : "アバターボックス"},
            {"txt02_DM", "レア"}, {"txt03_DM", "アイテム名称"}, {"txt04_DM", r1}, {"txt04_DM", r2, 1},
            {"txt05_DM", k.first}, {"txt05_DM", k.second, 1},
            {"name01_DM", k.first}, {"rare01_DM", "レア：" + r1}, {"name02_DM", k.second}, {"rare02_DM", "レア：" + r2}};
        for (const Line& l : lines) {
            float x = 0, y = 0;
            ASSERT_TRUE(cstm_demo_window_node(10, k.comp, l.node, &x, &y)) << l.node;
            EXPECT_TRUE(x >= rect.x && x + 60 <= rect.x + rect.w && y >= rect.y + 28 && y + 20 <= rect.y + rect.h)
                << l.node << ": inside the window, under its header";
            const int top = int(y + CSTM_DEMO_TOKEN_BOX_LINE * float(l.line));
            const int w = std::min(280, int(rect.x + rect.w) - int(x) + 4);
            EXPECT_TRUE(text_legible(pic, {int(x) - 4, top - 4, w, 26}, l.text.c_str(), {10, CSTM_DEMO_WINDOW_TEXT_CELL}))
                << l.node << " line " << l.line;
        }
        // The held item's picture is under the cover that says so; the other has none.
        TextLook cover_word;
        cover_word.font = TEXT_ART_LABEL_FONT;
        cover_word.size = 14;
        for (int n = 1; n <= 2; ++n) {
            float x = 0, y = 0;
            ASSERT_TRUE(cstm_demo_window_node(10, k.comp, n == 1 ? "image01_black_DM" : "image02_black_DM", &x, &y));
            const TextRegion r{int(x), int(y) + CSTM_DEMO_BOX_COVER_H / 2 - 12, CSTM_DEMO_BOX_COVER_W, 24};
            EXPECT_EQ(bool(text_legible(pic, r, "所持済", cover_word)), n == 2) << "cover " << n;
        }
        customize_sub_exit(&sub);
    }
    emblem_unload_file();
    strtbl_free();
    cstm_imports() = cstm_imports_defaults();
    cstm_exchange_list_build();
}

// The paint screen's emblem page as a player sees it, all in one frame: each cell shows its
// own emblem (a cross, a ring, a block: the main list's three marks), whole inside its cell, the
// cell of "no emblem" none; the panel's preview shows the saved emblem (the ring, not the last
// emblem drawn) clear of the fee notice, and the cursor entry's name reads under the notice.
TEST_F(CstmSubWindowGl, ThePaintEmblemPageShowsEachEmblemInItsOwnCell) {
    ui2d_write_rom("rom/string.bin", strtbl_write({{"title"}}));  // the game's tables under the emblems' names
    ASSERT_TRUE(strtbl_load_at_startup());
    const std::vector<uint8_t> emblems = emblem_write({}, {}, strtbl_write_block(emblem_demo_names()));
    ASSERT_TRUE(emblem_load_from(emblems.data(), emblems.size()));
    model_imports().emblem_definition = cstm_emblem_definition;  // items name definitions, as installed
    // Bank 94: three white 16 x 16 marks by their definitions' sprite names; the dictionary
    // keeps the customise bank's names beside them.
    std::vector<uint32_t> px(48 * 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15, r2 = dx * dx + dy * dy;
            if ((std::abs(dx) < 4 || std::abs(dy) < 4) && std::abs(dx) < 14 && std::abs(dy) < 14) px[size_t(y * 48 + x)] = 0xFFFFFFFFu;
            if (r2 >= 8 * 8 && r2 <= 14 * 14) px[size_t(y * 48 + 16 + x)] = 0xFFFFFFFFu;
            if (std::abs(dx) < 12 && std::abs(dy) < 12) px[size_t(y * 48 + 32 + x)] = 0xFFFFFFFFu;
        }
    SprWriteBank marks;
    marks.texture_names = {"emblem_marks"};
    marks.textures = {TexsetTexture{false, {spr_rgba_level(48, 16, px)}}};
    marks.sprites = {{"EMBLEM_EMBLEM_M_N_0001", 0, 0, 0, 16, 16},
                     {"EMBLEM_EMBLEM_M_N_0074", 0, 16, 0, 16, 16},
                     {"EMBLEM_EMBLEM_M_N_0075", 0, 32, 0, 16, 16}};
    ui2d_write_rom("rom/2d/spr_emblem_marks.bin", spr_write_bank(marks));
    ASSERT_TRUE(spr_set_bank_path(EMBLEM_BANK, "rom/2d/spr_emblem_marks.bin"));
    ASSERT_TRUE(spr_load_bank(EMBLEM_BANK));  // whole, as the customise task holds it
    SprWriteBank cstm = spr_demo_bank(CSTM_SPRITE_BANK);
    cstm_demo_sub_sprites(cstm);
    cstm_demo_add_box_covers(cstm, label_font());
    cstm_demo_add_labels(cstm, label_font());
    DbhdEntries names;
    for (size_t i = 0; i < cstm.sprites.size(); ++i)
        if (!cstm.sprites[i].name.empty()) names.emplace_back(cstm.sprites[i].name, int32_t(spr_make_id(CSTM_SPRITE_BANK, int(i))));
    for (size_t i = 0; i < marks.sprites.size(); ++i) names.emplace_back(marks.sprites[i].name, int32_t(spr_make_id(EMBLEM_BANK, int(i))));
    ui2d_write_rom("rom/2d/sprdb_paint.bin", dbhd_write_hashed(names, 2));
    ASSERT_TRUE(spr_db_load("rom/2d/sprdb_paint.bin"));

    CustomizeShared shared{};
    cstm_custom_data_init(&shared.saved);
    cd_set_u16(shared.saved, cdoff::EMBLEM, 0);
    cd_set_u16(shared.saved, cdoff::EMBLEM + 4, 18403);  // the saved emblem: the ring alone
    shared.edited = shared.saved;
    shared.mode_id = 3;
    static const uint32_t kList[4] = {0, 4587, 18403, 18404};  // none, the cross, the ring, the block
    shared.paint.paint_tab = 1;
    shared.paint.emblem_list = 1;
    shared.paint.paint_part = -1;
    shared.paint.paint_list = kList;
    shared.paint.paint_list_count = 4;
    shared.paint.paint_list_page = 4;
    shared.paint.paint_list_sel = 1;
    sub = customize_sub_create(shared);
    ASSERT_NE(sub, nullptr);
    sub->shared.events[0] = 0x1u;      // the list is (re)made
    sub->shared.events[2] = 0x20000u;  // on its tab
    for (int i = 0; i < 70; ++i) customize_sub_update(sub);
    const Picture pic = frame("sub_paint_emblems");
    auto white = [&](int x, int y) {
        const unsigned char* c = pic.at(x, y);
        return c[0] > 200 && c[1] > 200 && c[2] > 200;
    };
    // Each cell's white, looked for over its cell and the gap around it.
    std::vector<std::vector<bool>> seen;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        float cx = 0, cy = 0;
        ASSERT_TRUE(cstm_demo_region_centre(5, ("t_color_A" + std::to_string(k + 1)).c_str(), &cx, &cy));
        const int x0 = int(cx) - 26, y0 = int(cy) - 24;
        int count = 0, outside = 0;
        std::vector<bool> cell;
        for (int y = y0 - 4; y < y0 + 52; ++y)
            for (int x = x0 - 2; x < x0 + 54; ++x) {
                const bool w = white(x, y);
                const bool in = x >= x0 && x < x0 + 52 && y >= y0 && y < y0 + 48;
                if (in) cell.push_back(w);
                count += w && in;
                outside += w && !in;
            }
        EXPECT_EQ(outside, 0) << "the emblem stays inside its cell";
        if (k == 0) EXPECT_EQ(count, 0) << "no emblem";
        else EXPECT_GE(count, 150) << "an emblem of about 40 pixels";
        seen.push_back(cell);
    }
    for (int a = 1; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) {
            int differ = 0;
            for (size_t i = 0; i < seen[size_t(a)].size(); ++i) differ += seen[size_t(a)][i] != seen[size_t(b)][i];
            EXPECT_GE(differ, 100) << "cells " << a << " and " << b << " show different emblems";
        }
    // The preview: the ring, 64 pixels at the panel's right, right of the notice's lines.
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (int y = 64; y < 160; ++y)
        for (int x = 880; x < 990; ++x)
            if (white(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, x0) << "a preview";
    EXPECT_NEAR(x1 - x0 + 1, 56, 4) << "14 of the mark's 16 pixels, 4 times over";
    EXPECT_NEAR(y1 - y0 + 1, 56, 4);
    EXPECT_FALSE(white((x0 + x1) / 2, (y0 + y1) / 2)) << "the ring's hollow middle (the cross and the block are white there)";
    // The cursor entry's name under the notice.
    EXPECT_TRUE(text_legible(pic, {712, 108, 268, 34}, "エンブレム001", {10, 16}));
    customize_sub_exit(&sub);
    model_imports() = model_imports_defaults();
    emblem_unload_file();
    strtbl_free();
}

// The selected weapon's detail window shows over the weapon, left of the list, while the
// detail toggle is on (its face offers to hide it) and the figures are the page shown (the
// page switch offers the overview); with the toggle off the window is gone and the toggle
// offers to show it.
TEST_F(CstmSubWindowGl, TheTokenDetailWindowShowsWhileItsToggleIsOn) {
    open_token_screen(&sub, 0, 0x1000, 0x1000000);
    if (HasFatalFailure()) return;
    const CstmDemoRect tg = CSTM_DEMO_TOKEN_TOGGLE_RECT;
    const TextRegion toggle{int(tg.x), int(tg.y), int(tg.w), int(tg.h)};
    TextArtPlaced title, page;
    ASSERT_TRUE(cstm_demo_label(10, "win_base_shop", &title));
    ASSERT_TRUE(cstm_demo_label(10, "btn_page_gaiyo", &page));
    const Picture on = frame("sub_token_detail_on");
    EXPECT_TRUE(label_legible(on, title));
    EXPECT_TRUE(label_legible(on, page));
    EXPECT_TRUE(text_legible(on, toggle, "詳細を隠す", {TEXT_ART_LABEL_FONT, 18}));
    EXPECT_FALSE(text_legible(on, toggle, "詳細を表示", {TEXT_ART_LABEL_FONT, 18}));
    float x = 0, y = 0;
    ASSERT_TRUE(cstm_demo_region_centre(10, "t_hyouji", &x, &y));
    EXPECT_TRUE(x > tg.x && x < tg.x + tg.w && y > tg.y && y < tg.y + tg.h) << "the toggle touched where it is";
    sub->shared.events[2] = 0;
    for (int i = 0; i < 70; ++i) customize_sub_update(sub);
    const Picture off = frame("sub_token_detail_off");
    EXPECT_FALSE(label_legible(off, title));
    EXPECT_TRUE(text_legible(off, toggle, "詳細を表示", {TEXT_ART_LABEL_FONT, 18}));
    cstm_imports() = cstm_imports_defaults();
    cstm_exchange_list_build();
}

// Every star count a chip row can hold, none to ten, lies inside its chip slot on the chip
// list, none beside or under the slot (a full row once ran past the slot's right edge); the
// slot is too narrow for rows of legible stars, so it shows one star of the legible size
// (they were 5 pixels) and the count beside it, readable.
TEST_F(CstmSubWindowGl, AChipsStarsStayInsideItsSlotForEveryCount) {
    SprWriteBank bank = spr_demo_bank(CSTM_DEMO_CHIP_BANK);
    ASSERT_TRUE(cstm_demo_add_chip_icons(bank));
    ASSERT_TRUE(ui2d_install_sprite_bank(CSTM_DEMO_CHIP_BANK, bank, "chip"));
    uint32_t ids[2] = {};
    ASSERT_EQ(demo_chips(ids), 2);
    for (int stars : {0, 1, 5, 6, 10}) {
        std::vector<uint8_t> table = chip_table_builtin_image();
        for (uint32_t id : ids) table[cstm_get_item(id)->kind_value * CHIP_TABLE_ROW + 6] = uint8_t(stars);
        ASSERT_TRUE(chip_table_load(table.data(), table.size()));
        if (sub) customize_sub_exit(&sub);
        open_chip_list(0);
        if (HasFatalFailure()) return;
        auto* robot = dynamic_cast<CustomizeSubModeRobot*>(sub->mode);
        ASSERT_NE(robot, nullptr);
        sub->shared.events[1] = 1u << 21;
        customize_sub_update(sub);
        ASSERT_EQ(robot->category.list.kind, 2);
        const std::string name = "sub_chip_stars_" + std::to_string(stars);
        const Picture pic = frame(name.c_str());
        const ListRow& row = robot->category.list.chip_rows[0];
        const int x = int(row.centre_x), y = int(row.centre_y), half = 16;
        auto gold = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int v = y0; v < y1; ++v)
                for (int u = x0; u < x1; ++u) {
                    const unsigned char* c = pic.at(u, v);
                    // The star's yellow, not the cursor's orange bar nor an orange chip icon.
                    n += c[0] > 90 && c[1] * 10 > c[0] * 7 && c[0] > c[1] && c[2] < c[0] / 2;
                }
            return n;
        };
        const int inside = gold(x - half, y - half, x + half, y + half);
        const int around = gold(x + half, y - half, x + half + 60, y + half + 12) + gold(x - half, y + half, x + half, y + half + 12);
        EXPECT_EQ(around, 0) << stars << " stars: gold beside or under the slot";
        if (stars == 0) {
            EXPECT_EQ(inside, 0);
            continue;
        }
        // The star: its yellow's rows under the icon (its dimmer points too) span 8 pixels, as
        // the chip window's stars do (the slot's rows of stars spanned 5).
        int top = y + half, bottom = y;
        for (int v = y; v < y + half; ++v)
            for (int u = x - half; u < x + 1; ++u) {
                const unsigned char* c = pic.at(u, v);
                if (c[0] > 100 && c[1] > 70 && c[2] < c[1] * 3 / 4) top = std::min(top, v), bottom = std::max(bottom, v);
            }
        EXPECT_GE(bottom - top + 1, 8) << stars << " stars: the star's height";
        const std::string count = std::to_string(stars);
        EXPECT_TRUE(text_legible(pic, {x - 6, y, half + 6, half}, count.c_str(), {10, 9.6f, 1, 1, 0, 0.8f})) << stars;
    }
    chip_table_free();
}
