// A key frame of the co-operative information page with our art: the event open and the
// pilot able to join, so the three buttons show their words without their dark covers; the
// header and the operator of the frame. QVD_SCREENS_CAPTURE=prefix writes the frame as
// prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "core/gameflow.h"
#include "core/genparam.h"
#include "card/card_services.h"
#include "support/test_card.h"
#include "render/gl_api.h"
#include "card/pdata.h"
#include "sound/snd_state.h"
#include "render/target.h"
#include "screens/modeselect/ms_coop_art.h"
#include "screens/modeselect/ms_indicators.h"
#include "screens/modeselect/ms_info.h"
#include "screens/modeselect/ms_main.h"
#include "screens/event_clock.h"
#include "screens/screens_imports.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "support/scoped_imports.h"
#include "ui2d/aet.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "ui2d/touch.h"

namespace {

// The demo set's outline font of a file, as romtool reads it (null without it).
FitFont* demo_font(int file) {
    static FitFont* cached[64] = {};
    if (file < 0 || file >= 64) return nullptr;
    if (cached[file]) return cached[file];
    const char* name = fit_font_name(file);
    if (!name) return nullptr;
    std::ifstream in(test_binary_dir() + "/rom/fit/" + name + ".fit", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FitFont* f = fit_font_create();
    if (!f || bytes.empty() || !fit_font_load_image(f, file, bytes.data(), bytes.size())) return nullptr;
    return cached[file] = f;
}

class MsCoopInfoDraw : public ::testing::Test {
protected:
    ScopedImports<ScreensImports> screens_imp{screens_imports()};
    TestCard card;
    EventClock clock;  // the second day of the event, at noon: open now
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the sub-monitor's 1024 x 600
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank bank;
        ASSERT_TRUE(ms_coop_art_sprite_bank(bank, demo_font)) << "the demo fonts (rom/fit) print the labels";
        ASSERT_TRUE(ui2d_install_sprite_bank(MS_COOP_SPRITE_BANK, bank, "coop"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[23], aet_write(ms_coop_art_layout_bank({})));
        task_system_init();
        touch_region_task_open();
        game_flow_reset();
        card.loaded = true;
        gen_param_build_defaults(gen_param_live());
        {  // the event in the general parameters' first event slot
            MsInfoRecord rec;
            rec.id = 0x2016;
            rec.start = 1798761600;
            rec.end = rec.start + 6 * 86400;
            rec.open = 0x0700;
            rec.close = 0x063B;
            std::strcpy(rec.title, "COOP");
            uint8_t* slot = gen_param_live() + GP_EVENT_OFS;
            std::memset(slot, 0, GP_EVENT_SIZE);
            ms_info_write(rec, slot, GP_EVENT_SIZE);
        }
        card.pd.stats.b[pdstats::RANK] = 10;
        game_flow().flags |= cflag::HAS_CARD;
        snd_state().flags |= SND_ST_BLOCKED;  // the voices muted
        screens_imp->net_battle_possible = [] { return true; };
        screens_imp->title_link_level = [] { return 1; };
        screens_imp->local_time = [] {
            std::tm t{};
            t.tm_hour = 12;
            return t;
        };
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        snd_state().flags &= ~SND_ST_BLOCKED;
        game_flow_reset();
        gen_param_build_defaults(gen_param_live());
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
};

TEST_F(MsCoopInfoDraw, TheButtonsShowTheirWordsOnTheOpenPage) {
    REQUIRE_GL_2D();
    ModeSelectWork w{};
    w.select_time = 30 * 60;
    w.coop_event = 0x2016;
    ModeSelectInfo page(true);
    page.begin(&w);
    for (int i = 0; i < 40; ++i) page.update(&w);  // past the intros and the back button's lock
    spr_queue_reset();
    page.draw(&w);
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_draw_layer0(rt);
    spr_render_layer(2);
    glFinish();
    ui2d_capture("QVD_SCREENS_CAPTURE", "coop_info");
    const Picture top = picture_from_gl(1024, 600);
    const int size = int(ms_coop_art_button(0).h * MS_ART_SY) * 3 / 5;
    for (int b = 0; b < 3; ++b) {
        const MsArtRect r = ms_art_px(ms_coop_art_button(b));
        EXPECT_TRUE(text_legible(top, {int(r.x), int(r.y), int(r.w), int(r.h)}, ms_coop_art_label(b), {10, float(size)}))
            << ms_coop_art_label(b);
        // Its touch region is the button (a region read from a picture of another size took
        // the touches elsewhere, and the join never answered).
        ASSERT_NE(page.regions[b], nullptr) << b;
        ASSERT_FALSE(page.regions[b]->shapes.empty()) << b;
        const float* q = page.regions[b]->shapes.front().params;
        EXPECT_NEAR(q[0], r.x, 2) << b;
        EXPECT_NEAR(q[1], r.y, 2) << b;
        EXPECT_NEAR(q[2], r.w, 2) << b;
        EXPECT_NEAR(q[3], r.h, 2) << b;
    }
    page.end(&w);
}

}  // namespace
