// The customise screens drawn over the demo layouts into a small GL target: the Menu
// shows its colour bars, the Robot its band and the sub-monitor's weight gauge without the
// bars, and the Shop's material view adds its window when opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/genparam.h"
#include "support/scoped_imports.h"
#include "customize/customize_imports.h"
#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/gameflow.h"
#include "customize/cstm_demo_layout.h"
#include "customize/cstm_records.h"
#include "score/score_box.h"
#include "score/score_tables.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "support/test_card.h"
#include "hud/map_art.h"
#include "hud/msg_window.h"
#include "hud/overlay_art.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "sound/snd_state.h"
#include "support/gl_env_2d.h"
#include "support/cstm_taps.h"
#include "support/layout_art.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/touch.h"

namespace {

constexpr int kW = 1024, kH = 600;

struct Rgb {
    int r, g, b;
};

class CstmFrames : public ::testing::Test, protected CstmTaps {
protected:
    TestCard player;  // the customise set and item block are the card module's
    ScopedImports<CstmImports> imports{cstm_imports()};  // the title server's answers, put back after
    uint8_t saved_token_limit = gen_param_live()[109];
    ~CstmFrames() override { gen_param_live()[109] = saved_token_limit; }
    void SetUp() override {
        REQUIRE_GL_2D();
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        SprWriteBank art = spr_demo_common();
        cstm_demo_add_labels(art, nullptr);  // the screens' cells (the words stay clear without a font)
        ui2d_write_rom("rom/2d/spr_cstm.bin", spr_write_bank(art));
        ASSERT_TRUE(spr_set_bank_path(2, "rom/2d/spr_cstm.bin"));
        DbhdEntries names;
        for (size_t i = 0; i < art.sprites.size(); ++i)
            if (!art.sprites[i].name.empty()) names.emplace_back(art.sprites[i].name, int32_t(spr_make_id(2, int(i))));
        ui2d_write_rom("rom/2d/sprdb_cstm.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_cstm.bin"));
        ASSERT_TRUE(spr_load_bank(2));
        ui2d_write_rom("rom/2d/aet_common.bin", aet_write(overlay_art_layout_bank(map_art_layout_bank(aet_demo_scenes()))));
        ui2d_write_rom("rom/2d/aet_customize.bin", aet_write(cstm_demo_layout_scenes()));
        ASSERT_TRUE(aet_load_bank(2));
        ASSERT_TRUE(aet_load_bank(9));
        ASSERT_TRUE(spr_programs_create());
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
        score_static_tables_reset(false);  // the material records a test changed
        snd_teardown_core();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    static CustomizeTaskWork* work() { return cstm_task_work(); }
    // Draws the tasks into the screen target, 1024x600 layout space onto 320x240, and
    // keeps a copy of the frame when QVD_FRAME_DIR names a folder.
    void render(const char* name, bool frame_layer = false, const std::function<void()>& draw = draw_tasks) {
        spr_queue_clear();
        draw();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_begin_2d(rt);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kW, kH, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        spr_render_layer(0);
        if (frame_layer) spr_render_layer(2);  // the sub-monitor frame's elements (depth 19 and up)
        glFinish();
        if (const char* dir = std::getenv("QVD_FRAME_DIR")) {
            const std::string path = std::string(dir) + "/" + name + ".ppm";
            if (FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fprintf(f, "P6 320 240 255\n");
                for (int y = 239; y >= 0; --y)
                    for (int x = 0; x < 320; ++x) {
                        unsigned char px[4];
                        ui2d_pixel(x, y, px);
                        std::fwrite(px, 1, 3, f);
                    }
                std::fclose(f);
            }
        }
    }
    static Rgb at(int x, int y) {
        unsigned char px[4];
        ui2d_pixel(x * 320 / kW, 239 - y * 240 / kH, px);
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
            EXPECT_NEAR(got.r, p.want.r, 24) << p.what;
            EXPECT_NEAR(got.g, p.want.g, 24) << p.what;
            EXPECT_NEAR(got.b, p.want.b, 24) << p.what;
        }
    }
};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0};
// The demo art's cells as they land on the black clear colour (the panel is translucent).
constexpr Rgb rgb(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }
constexpr Rgb kHeader = rgb(CSTM_DEMO_HEADER), kPlate = rgb(CSTM_DEMO_PLATE), kAccent = rgb(CSTM_DEMO_ACCENT), kRow = rgb(CSTM_DEMO_ROW);
constexpr Rgb kPanel{uint8_t((CSTM_DEMO_PANEL >> 16 & 0xFF) * (CSTM_DEMO_PANEL >> 24) / 255),
                     uint8_t((CSTM_DEMO_PANEL >> 8 & 0xFF) * (CSTM_DEMO_PANEL >> 24) / 255),
                     uint8_t((CSTM_DEMO_PANEL & 0xFF) * (CSTM_DEMO_PANEL >> 24) / 255)};

}  // namespace

TEST_F(CstmFrames, MenuRobotAndShopFrames) {
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    run_tasks();
    render("menu");
    check({{64, 64, kPanel, "menu: its panel across the top"},
           {704, 64, kPanel, "menu: the panel's right part"},
           {20, 206, kPlate, "menu: the robot button's plate"},
           {512, 400, kBlack, "menu: nothing below the buttons"},
           {512, 540, kBlack, "menu: no robot band"}});

    tap(8, "t_kitai");
    ASSERT_TRUE(until([] { return work()->mode_id == 1; }));
    run_tasks();
    render("robot", true);
    check({{20, 524, kPlate, "robot: the camera button"},
           {120, 245, kRow, "robot: the sub-monitor's weight gauge's trough"},
           {960, 64, kBlack, "robot: no list before a category is chosen"},
           {716, 64, kBlack, "robot: no menu panel"},
           {716, 300, kBlack, "robot: nothing right of the categories before a list opens"}});

    // Back to the Menu without changes, then the Shop with its material view opened.
    tap(3, "t_02");
    ASSERT_TRUE(until([] { return work()->message_window->state == 1; }));
    work()->message_window->choice = 1;
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));
    tap(8, "t_shop");
    ASSERT_TRUE(until([] { return work()->mode_id == 2; }));
    run_tasks();
    render("shop", true);
    check({{20, 524, kPlate, "shop: the camera button"}, {64, 64, kBlack, "shop: view closed"}});
    ASSERT_TRUE(until([] { return !cstm_msg_is_open(*work()); }));  // the back question has closed
    tap(9, "t_open_close");
    run_tasks();
    EXPECT_NE(work()->shared.events[2] & (1u << 14), 0u) << "the view is open";
    render("shop_view", true);
    check({{64, 64, kPanel, "shop: material view window"}, {20, 524, kPlate, "shop: the camera button under it"}});
}

TEST_F(CstmFrames, PaintAvatarAndTokenFrames) {
    // Two owned colours; the visit paints all units with the second and pays the fee.
    for (uint32_t id : {219u, 220u}) cstm_item_work_set_owned(&player.pd.items, id, true);
    for (int u = 0; u < 4; ++u) cd_set_u16(player.pd.custom, cdoff::UNITS + 4 * size_t(u) + 2, 218);
    player.pd.game_points = 250;
    // One exchange entry, so the Menu offers the Token mode.
    static const CstmTradeEntry kTrades[] = {{3, 5, 0}};
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = kTrades;
        return 1;
    };
    gen_param_live()[109] = 31;  // the token limit
    // Counter 5's record (a material record of the scoring tables): one of token 29.
    MaterialDesc& m5 = const_cast<MaterialDesc&>(*material_descriptor(5));
    m5.rank = 29;
    m5.amount = 1;
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    auto answer_yes = [] {
        EXPECT_TRUE(until([] { return work()->message_window->state == 1; }));
        work()->message_window->choice = 1;
    };

    tap(8, "t_color");
    ASSERT_TRUE(until([] { return work()->mode_id == 3; }));
    run_tasks();
    render("paint", true);
    check({{970, 150, kRow, "paint: the colour's text panel"},
           {20, 68, kPlate, "paint: the head's button"},
           {960, 64, kBlack, "paint: no stand-in decide block on the sub-monitor"},
           {600, 30, kBlack, "paint: no menu panel"},
           {8, 380, kBlack, "paint: no avatar block"}});
    tap(5, "t_color_A2");
    EXPECT_EQ(cd_colour(work()->saved, 3), 220);
    tap(3, "t_01");
    EXPECT_EQ(work()->message_tag, 27);
    answer_yes();
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));
    EXPECT_EQ(cd_colour(player.pd.custom, 0), 220);
    EXPECT_FLOAT_EQ(player.pd.game_points, 150);

    tap(8, "t_chara");
    ASSERT_TRUE(until([] { return work()->mode_id == 4; }));
    run_tasks();
    render("avatar", true);
    check({{22, 68, kPlate, "avatar: the skin category's plate"}, {8, 380, kBlack, "avatar: no white block"},
           {995, 150, kBlack, "avatar: no colour panel"}});
    tap(3, "t_02");
    answer_yes();
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));

    tap(8, "t_token");
    ASSERT_TRUE(until([] { return work()->mode_id == 5; }));
    run_tasks();
    render("token", true);
    check({{960, 380, kPanel, "token: the list's panel, no white block"}, {22, 68, kBlack, "token: no avatar plate"}});
    {
        // The exchange button under its cover: the player holds no token to pay with.
        const Rgb b = at(870, 462);
        EXPECT_GT(b.r + b.g + b.b, 120) << "token: the exchange button";
        EXPECT_LT(b.r + b.g + b.b + 120, kPlate.r + kPlate.g + kPlate.b) << "token: the exchange button, covered";
    }
    tap(3, "t_01");  // leaves without a question
    ASSERT_TRUE(until([] { return work()->mode_id == 0; }));
    run_tasks();
    render("menu_again");
    check({{600, 64, kPanel, "menu again: its panel"}, {870, 462, kBlack, "menu again: no exchange button"}});
}

// The sub-monitor frame over the screens: its border (depth 7) under everything, the header
// above the mode's pictures; the Menu's remaining time and its box only in the Menu.
TEST_F(CstmFrames, SubMonitorFrameAroundTheModes) {
    ASSERT_NE(cstm_task_open(), nullptr);
    ASSERT_TRUE(until([] { return work() && work()->mode && work()->mode_id == 0; }));
    run_tasks();
    render("frame_menu", true);
    check({{32, 8, kHeader, "menu: header over the menu's panel"},
           {480, 8, kHeader, "menu: the header's right end"},
           {32, 40, kAccent, "menu: title base under the header"},
           {400, 584, kHeader, "menu: border"},
           {900, 590, kHeader, "menu: the border's right part"},
           {1016, 28, kPanel, "menu: time box"}});
    tap(8, "t_kitai");
    ASSERT_TRUE(until([] { return work()->mode_id == 1; }));
    run_tasks();
    render("frame_robot", true);
    check({{32, 8, kHeader, "robot: header"},
           {700, 16, kBlack, "robot: nothing right of the header"},
           {250, 240, kBlack, "robot: no menu buttons"},
           {716, 300, kBlack, "robot: nothing right of the categories before a list opens"}});
}

// The robot's loading plate of the sub-monitor frame, played as the frame plays it: nothing
// while it is held at its start, shown while it loops, gone once played out from "loop_end"
// (the robot is there).
TEST_F(CstmFrames, TheRobotLoadingPlateLeavesOncePlayedOut) {
    AetObj* obj = nullptr;
    // Held at its start while nothing loads (the menu): nothing there.
    ASSERT_TRUE(aet_obj_setup_comp(0x90003, 0, &obj, "robo_loading", 19.0f));
    aet_obj_pause(&obj);
    for (int i = 0; i < 30; ++i) aet_obj_update(obj);
    render("robo_loading_held", true, [obj] { aet_obj_draw(obj); });
    check({{210, 262, kBlack, "no plate while nothing loads"}});
    aet_obj_release(&obj);
    ASSERT_TRUE(aet_obj_setup_segment_loop(0x90003, AET_OBJ_LOOP, &obj, "robo_loading", nullptr, "loop_st", "loop_st", "loop_end", 19.0f));
    const Rgb window{uint8_t((CSTM_DEMO_WINDOW >> 16 & 0xFF) * (CSTM_DEMO_WINDOW >> 24) / 255),
                     uint8_t((CSTM_DEMO_WINDOW >> 8 & 0xFF) * (CSTM_DEMO_WINDOW >> 24) / 255),
                     uint8_t((CSTM_DEMO_WINDOW & 0xFF) * (CSTM_DEMO_WINDOW >> 24) / 255)};
    for (int i = 0; i < 90; ++i) aet_obj_update(obj);
    render("robo_loading_loop", true, [obj] { aet_obj_draw(obj); });
    check({{210, 262, window, "the plate while the robot loads"}});
    ASSERT_TRUE(aet_obj_play_out(&obj, "loop_end", nullptr));
    for (int i = 0; i < 90; ++i) aet_obj_update(obj);
    EXPECT_TRUE(aet_obj_is_finished(&obj));
    render("robo_loading_out", true, [obj] { aet_obj_draw(obj); });
    check({{210, 262, kBlack, "no plate once the robot is there"}});
    aet_obj_release(&obj);
}
