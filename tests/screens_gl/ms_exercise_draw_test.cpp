// A key frame of the exercise settings page with our art: the solo panel on a scramble rule
// without requested weapons (its "off" plate over the caption, toggle 1 shaded, toggle 2 on,
// the CPU setting shown), the in-store panel disabled under its dark overlays, and the shared
// frame with the operator and her balloon. QVD_SCREENS_CAPTURE=prefix writes the frame as
// prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include "base/bytes.h"
#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "support/test_card.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "screens/entry_art.h"
#include "screens/gameseq/gameseq_art.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_exercise.h"
#include "screens/screens_imports.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/scoped_imports.h"
#include "ui2d/aet.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"

namespace {

uint8_t* tpl(int r) { return gen_param_live() + GP_RULE_OFS + size_t(r) * GP_RULE_SIZE; }

class MsExerciseDraw : public ::testing::Test {
protected:
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    TestCard card;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the sub-monitor's 1024 x 600
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        // The menu's sprites (bank 5) and the frame's (bank 64) under one name table.
        SprWriteBank menu = ms_art_sprite_bank();
    SprWriteBank frame = entry_art_sprite_bank();
    entry_art_add_operator(frame);
    ms_art_add_labels(menu, legibility_font);
        ui2d_write_rom("rom/2d/spr_menu.bin", spr_write_bank(menu));
        ui2d_write_rom("rom/2d/spr_frame.bin", spr_write_bank(frame));
        ASSERT_TRUE(spr_set_bank_path(5, "rom/2d/spr_menu.bin"));
        ASSERT_TRUE(spr_set_bank_path(64, "rom/2d/spr_frame.bin"));
        DbhdEntries names;
        for (size_t i = 0; i < menu.sprites.size(); ++i)
            if (!menu.sprites[i].name.empty()) names.emplace_back(menu.sprites[i].name, int32_t(spr_make_id(5, int(i))));
        for (size_t i = 0; i < frame.sprites.size(); ++i)
            if (!frame.sprites[i].name.empty()) names.emplace_back(frame.sprites[i].name, int32_t(spr_make_id(64, int(i))));
        ui2d_write_rom("rom/2d/sprdb_exercise.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_exercise.bin"));
        ASSERT_TRUE(spr_load_bank(5));
        ASSERT_TRUE(spr_load_bank(64));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[4], aet_write(ms_art_layout_bank()));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[18], aet_write(entry_art_sub_layout_bank()));
        ASSERT_TRUE(aet_load_bank(4));
        ASSERT_TRUE(aet_load_bank(18));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        card.loaded = true;
        gen_param_build_defaults(gen_param_live());
        // Rule 1 a union rule, rule 3 a scramble rule without requested weapons but with
        // special orders.
        bytes::put_u32le(tpl(1), 0x10);
        tpl(1)[23] = 3;
        bytes::put_u32le(tpl(3), 0x10 | 0x40 | 0x80);
        tpl(3)[23] = 5;
        screens_imp->local_time = [] {
            std::tm t{};
            t.tm_hour = 12;
            return t;
        };
        screens_imp->net_battle_possible = [] { return false; };  // no in-store battle
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        game_flow_reset();
        gen_param_build_defaults(gen_param_live());
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    // The colour at a screen pixel, and at a point of the art's design (stretched onto the screen).
    static uint32_t rgb_px(float x, float y) {
        unsigned char px[4] = {};
        ui2d_pixel(int(x), ui2d_view_height() - 1 - int(y), px);
        return 0xFF000000u | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
    }
    static uint32_t rgb_at(float x, float y) { return rgb_px(x * MS_ART_SX, y * MS_ART_SY); }
    static bool near(uint32_t a, uint32_t b, int tol = 24) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tol) return false;
        return true;
    }
    static uint32_t at_centre(const MsArtRect& r) { return rgb_at(r.x + r.w / 2, r.y + r.h / 2); }
};

TEST_F(MsExerciseDraw, PanelsByRuleAndAvailability) {
    REQUIRE_GL_2D();
    ModeSelectWork w{};
    w.select_time = 30 * 60;
    w.solo_setting.rule_entry = 1;  // the scramble rule
    ModeSelectExercise page;
    page.begin(&w);
    for (int i = 0; i < 40; ++i) page.update(&w);  // past the intros (an on toggle's runs through its off part)
    spr_queue_reset();
    page.draw(&w);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_draw_layer0(rt);
    spr_render_layer(2);
    glFinish();
    ui2d_capture("QVD_SCREENS_CAPTURE", "exercise");
    const Picture pic = picture_from_gl(1024, 600);
    for (const char* l : {"ms_lbl_start_k", "ms_lbl_menu", "ms_lbl_yaji_KL1", "ms_lbl_yaji_KR1"}) EXPECT_TRUE(label_legible(pic, ms_art_label(l)));  // the words

    EXPECT_TRUE(near(at_centre(ms_art_ex_kind(0)), MS_ART_EX_KIND)) << std::hex << at_centre(ms_art_ex_kind(0));
    EXPECT_TRUE(near(at_centre(ms_art_ex_cpuset(0)), MS_ART_EX_CPUSET)) << std::hex << at_centre(ms_art_ex_cpuset(0));
    EXPECT_TRUE(near(at_centre(ms_art_ex_option(0, 0)), MS_ART_EX_OFF)) << std::hex << at_centre(ms_art_ex_option(0, 0));
    EXPECT_TRUE(near(at_centre(ms_art_ex_option(0, 1)), MS_ART_EX_INFO)) << std::hex << at_centre(ms_art_ex_option(0, 1));
    EXPECT_TRUE(near(at_centre(ms_art_ex_button(0)), MS_ART_EX_START)) << std::hex << at_centre(ms_art_ex_button(0));
    // Toggle 1 dark: its plate shows through the shade, dimmed, with its "off" word; toggle 2
    // on, its plate and its "on" word. Neither is a flat cell.
    const auto shaded = [](uint32_t c) {
        const int a = int(MS_ART_SHADE >> 24);
        uint32_t out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8)
            out |= uint32_t((int((c >> s) & 0xFF) * (255 - a) + int((MS_ART_SHADE >> s) & 0xFF) * a) / 255) << s;
        return out;
    };
    const MsArtRect dark = ms_art_ex_button(5), on = ms_art_ex_button(6);
    EXPECT_TRUE(near(rgb_at(dark.x + 2, dark.y + dark.h / 2), shaded(MS_ART_EX_TOGGLE))) << std::hex << rgb_at(dark.x + 2, dark.y + dark.h / 2);
    EXPECT_TRUE(near(rgb_at(on.x + 2, on.y + on.h / 2), MS_ART_EX_TOGGLE)) << std::hex << rgb_at(on.x + 2, on.y + on.h / 2);
    EXPECT_TRUE(label_legible(pic, ms_art_toggle_word(6, true)));
    EXPECT_FALSE(label_legible(pic, ms_art_toggle_word(6, false))) << "the on toggle's off word";
    // One rule-arrow pair per panel: the solo list has two rules.
    const MsArtRect arrow = ms_art_ex_button(1);  // its plate left of its word
    EXPECT_TRUE(near(rgb_at(arrow.x + 2, arrow.y + arrow.h / 2), MS_ART_EX_ARROW)) << std::hex << rgb_at(arrow.x + 2, arrow.y + arrow.h / 2);
    // The in-store panel: closed, dark over its plates, its buttons shaded over it (their
    // plates dimmed).
    const struct {
        int button;
        uint32_t plate;
    } closed[] = {{7, MS_ART_EX_START}, {8, MS_ART_EX_ARROW}, {10, MS_ART_EX_ARROW}, {13, MS_ART_EX_TOGGLE}};
    for (const auto& c : closed) {
        const MsArtRect r = ms_art_ex_button(c.button);
        EXPECT_TRUE(near(rgb_at(r.x + 1, r.y + 2), shaded(c.plate))) << c.button << ": " << std::hex << rgb_at(r.x + 1, r.y + 2);
    }
    EXPECT_TRUE(near(at_centre(ms_art_ex_kind(1)), MS_ART_BLACK)) << std::hex << at_centre(ms_art_ex_kind(1));
    EXPECT_TRUE(near(at_centre(ms_art_ex_button(14)), MS_ART_EX_MENU)) << std::hex << at_centre(ms_art_ex_button(14));
    // The frame: header, and in the strip below the sub screen the operator (her face and
    // her uniform).
    EXPECT_TRUE(near(rgb_at(160, 10), ENTRY_ART_HEADER)) << std::hex << rgb_at(160, 10);
    for (const auto& [u, v, colour] : {std::tuple{GSLD_ART_FACE_U, GSLD_ART_FACE_V, uint32_t(GSLD_ART_SKIN)},
                                       std::tuple{GSLD_ART_UNIFORM_U, GSLD_ART_UNIFORM_V, uint32_t(GSLD_ART_UNIFORM)}}) {
        const float x = float(entry_art_operator_px_x(u)), y = float(entry_art_operator_px_y(v));
        EXPECT_TRUE(near(rgb_px(x, y), colour)) << u << "," << v << ": " << std::hex << rgb_px(x, y);
    }
    page.end(&w);
}

}  // namespace
