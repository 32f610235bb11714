// The connection art of layout 4:0 as its screens draw it: the lobby and live watching's join
// screen (backdrop and a message in its titled window, its words legible) and the screens
// that print over the bare backdrop (the matching-server view's tables, the watch screen's
// wait): a rim round the screen and a dark middle, no window. QVD_SCREENS_CAPTURE=prefix
// writes each frame as prefix<name>.ppm. Counted with the screens tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/mtxstack.h"
#include "core/frametiming.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "screens/modeselect/ms_art.h"
#include "screens/modeselect/ms_connect_art.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

namespace {

class MsConnectDraw : public ::testing::Test {
protected:
    std::vector<AetObj*> parts;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // 1024 x 600
        frame_step_scale = 1;
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank menu = ms_art_sprite_bank();
        ms_art_add_labels(menu, legibility_font);
        ASSERT_TRUE(ms_connect_art_add(menu, legibility_font));  // romtool adds them last, as here
        ASSERT_TRUE(ui2d_install_sprite_bank(5, menu, "menu"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[4], aet_write(ms_art_layout_bank()));
        ASSERT_TRUE(aet_load_bank(4));
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        for (AetObj*& o : parts) aet_obj_release(&o);
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
    }
    // The named compositions of 4:0, drawn in order over a black screen.
    Picture render(const std::vector<const char*>& comps, const char* name) {
        for (AetObj*& o : parts) aet_obj_release(&o);
        parts.assign(comps.size(), nullptr);
        spr_queue_reset();
        for (size_t i = 0; i < comps.size(); ++i) {
            EXPECT_TRUE(aet_obj_setup_comp(aet_make_id(4, 0), 0, &parts[i], comps[i], 7.0f)) << comps[i];
            for (int f = 0; f < 12; ++f) aet_obj_update(parts[i]);  // past the intro
            aet_obj_draw(parts[i]);
        }
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        EXPECT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
        spr_render_layer(2);
        glFinish();
        ui2d_capture("QVD_SCREENS_CAPTURE", name);
        return picture_from_gl(1024, 600);
    }
    static int luma(const Picture& p, int x, int y) {
        const unsigned char* c = p.at(x, y);
        return (c[0] * 3 + c[1] * 6 + c[2]) / 10;
    }
};

TEST_F(MsConnectDraw, MessagesComeInTheirWindow) {
    REQUIRE_GL_2D();
    const struct {
        const char* comp;
        const char* lines[2];
    } messages[] = {{"txt_connect", {"msc_lbl_connect", "msc_lbl_connect2"}},
                    {"txt_success01", {"msc_lbl_success", "msc_lbl_success2"}},
                    {"txt_failure_menu", {"msc_lbl_failure", "msc_lbl_failure2"}}};
    for (const auto& m : messages) {
        SCOPED_TRACE(m.comp);
        const Picture pic = render({"bg", "base", m.comp}, (std::string("connect_") + m.comp).c_str());
        for (const char* l : {m.lines[0], m.lines[1], "msc_lbl_title"}) EXPECT_TRUE(label_legible(pic, ms_connect_art_label(l))) << l;
        const MsConnectArtRect& w = MS_CONNECT_ART_WINDOW;
        EXPECT_GT(luma(pic, w.x + 8, w.y + w.h - 8), 200) << "the window's pane";
        // The message's sign left of its lines: the aerial's tip while connecting, a green
        // disc with its tick once connected, a red one with its cross on failing.
        const MsConnectArtRect& ic = MS_CONNECT_ART_ICON;
        const bool connect = std::string(m.comp) == "txt_connect";
        const int sx = connect ? ic.x + ic.w / 2 : ic.x + 12, sy = connect ? ic.y + int(ic.h * 0.72f) : ic.y + ic.h / 2;
        const uint32_t want = connect ? MS_CONNECT_ART_HEAD : m.comp[4] == 's' ? MS_CONNECT_ART_OK : MS_CONNECT_ART_NG;
        const unsigned char* c = pic.at(sx, sy);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], int(want >> (16 - 8 * k) & 0xFF), 24) << "the sign at " << sx << "," << sy;
    }
}

TEST_F(MsConnectDraw, BareBackdropLeavesTheScreenToTheText) {
    REQUIRE_GL_2D();
    const Picture pic = render({"bg", "base"}, "connect_backdrop");
    const MsConnectArtRect& r = MS_CONNECT_ART_RIM;
    // The rim on all four sides, in its colour.
    const int mid_x = r.x + r.w / 2, mid_y = r.y + r.h / 2, t = MS_CONNECT_ART_RIM_T / 2;
    for (const auto& at : {std::pair<int, int>{mid_x, r.y + t}, {mid_x, r.y + r.h - 1 - t}, {r.x + t, mid_y}, {r.x + r.w - 1 - t, mid_y}}) {
        const unsigned char* c = pic.at(at.first, at.second);
        EXPECT_NEAR(c[0], int(MS_CONNECT_ART_RIM_COLOUR >> 16 & 0xFF), 16) << at.first << "," << at.second;
        EXPECT_NEAR(c[2], int(MS_CONNECT_ART_RIM_COLOUR & 0xFF), 16) << at.first << "," << at.second;
    }
    // Where the view prints its white tables and the watch screen its wait: dark, no window.
    for (const auto& at : {std::pair<int, int>{512, 100}, {512, 300}, {300, 400}, {800, 500}, {160, 60}})
        EXPECT_LT(luma(pic, at.first, at.second), 60) << at.first << "," << at.second;
    EXPECT_FALSE(label_legible(pic, ms_connect_art_label("msc_lbl_title"))) << "no lobby title on the bare backdrop";
}

}  // namespace
