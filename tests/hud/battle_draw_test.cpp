// The wipe, the logos, the touch cursor and the entry-wait panel drawn from the demo art
// into a 320x240 target (the 1280x768 scenes at a quarter of their size) and read back:
// each wipe kind covers from its own side, is full at "point" and uncovers towards the
// other side; each logo shows its own shape at the centre.
// QVD_HUD_CAPTURE=prefix writes every frame as prefix<name>.ppm to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "hud/battle_art.h"
#include "core/frame_clock.h"
#include "hud/logo.h"
#include "hud/wipe.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"

namespace {

class BattleDraw : public testing::Test {
protected:
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_reset_2d();
        SprWriteBank common = spr_demo_bank(2);
        battle_art_add_sprites(common);
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "battleart"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(battle_art_common_bank({})));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[3], aet_write(battle_art_logo_bank({})));
        ASSERT_TRUE(aet_load_bank(2));
        frame_clock_reset();
        task_system_init();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void render(AetObj* o, const std::string& name) {
        spr_queue_reset();
        if (o) aet_obj_draw(o);
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        // Priority lists 5..15 (the logos at 7) and 16..31 (the entry panel at 20, the wipe
        // at 25, the cursor at 27).
        ui2d_begin_2d(rt);
        spr_render_layer(0);
        spr_render_layer(2);
        glFinish();
        capture(name);
    }
    static void quarter(AetObj* o) {
        ASSERT_NE(o, nullptr);
        o->scale[0] = o->scale[1] = 0.25f;
        o->pos[0] = o->pos[1] = 0;
    }
    static void capture(const std::string& name) { ui2d_capture("QVD_HUD_CAPTURE", name); }
    static bool is(int x, int y, uint32_t argb, int tolerance = 12) {
        unsigned char px[4] = {};
        ui2d_pixel(x, 239 - y, px);
        return std::abs(px[0] - int((argb >> 16) & 0xFF)) <= tolerance &&
               std::abs(px[1] - int((argb >> 8) & 0xFF)) <= tolerance &&
               std::abs(px[2] - int(argb & 0xFF)) <= tolerance;
    }
    static void expect(int x, int y, uint32_t argb, const char* what) {
        EXPECT_TRUE(is(x, y, argb)) << what << " at " << x << "," << y;
    }
};

TEST_F(BattleDraw, WipeKindsCoverFromTheirSideAndUncoverTowardsTheOther) {
    REQUIRE_GL_2D();
    wipe_task_open();
    struct Kind {
        int kind;
        uint32_t colour;
        // A pixel covered and one still open at half cover; the same after half the
        // uncovering.
        int cover_in[2], cover_out[2], uncover_in[2], uncover_out[2];
    };
    const Kind kinds[] = {
        {0, BATTLE_ART_WIPE01, {60, 96}, {260, 96}, {260, 96}, {60, 96}},      // left to right
        {1, BATTLE_ART_KIRIKAE, {160, 30}, {160, 170}, {160, 170}, {160, 30}},  // top to bottom
        {2, BATTLE_ART_KIRIKAE_CUST, {160, 96}, {20, 10}, {160, 96}, {20, 10}},  // centre out, then in
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        wipe_start(k.kind);
        WipeWork* w = wipe_work();
        std::string states;
        for (int f = 1; f <= 44; ++f) {
            frame_clock_step();
            task_frame(0);
            if (f == 1) quarter(w->composition);
            states += char('0' + w->state);
            const std::string name = "wipe" + std::to_string(k.kind) + "_" + std::to_string(f);
            if (f == 11) {  // head 10: half covered
                render(w->composition, name);
                expect(k.cover_in[0], k.cover_in[1], k.colour, "covered part");
                expect(k.cover_out[0], k.cover_out[1], 0xFF000000u, "open part");
            } else if (w->state == WIPE_COVERED) {
                render(w->composition, name);
                for (int x : {5, 160, 315})
                    for (int y : {5, 96, 186}) expect(x, y, k.colour, "the whole screen at point");
                expect(160, 220, 0xFF000000u, "below the quarter-size scene");
            } else if (f == 32) {  // half uncovered
                render(w->composition, name);
                expect(k.uncover_in[0], k.uncover_in[1], k.colour, "still covered");
                expect(k.uncover_out[0], k.uncover_out[1], 0xFF000000u, "uncovered");
            }
        }
        EXPECT_NE(states.find('3'), std::string::npos) << states;
        EXPECT_EQ(states.back(), '0') << states;
    }
}

TEST_F(BattleDraw, EachLogoShowsItsShape) {
    REQUIRE_GL_2D();
    logo_start(3);
    struct Shot {
        int frame;
        uint32_t colour;
        const char* name;
        int edge[2];  // a pixel inside this shape's box but outside its shape
    };
    // Centre (160, 96); each logo at 4 x 0.25 = its 64-pixel picture size.
    const Shot shots[] = {
        {45, BATTLE_ART_ZARN, "logo_zarn", {132, 68}},
        {45 + 91, BATTLE_ART_DV9, "logo_dv9", {132, 68}},
        {45 + 182, BATTLE_ART_FONT, "logo_font", {160, 68}},
    };
    int f = 0;
    for (const Shot& s : shots) {
        while (f < s.frame) {
            task_frame(0);
            ++f;
        }
        LogoWork* w = logo_work();
        ASSERT_NE(w, nullptr);
        quarter(w->composition);
        render(w->composition, s.name);
        expect(160, 96, s.colour, s.name);
        expect(s.edge[0], s.edge[1], 0xFF000000u, "outside the shape");
    }
}

TEST_F(BattleDraw, CursorRingAndEntryPanel) {
    REQUIRE_GL_2D();
    AetObj* cursor = nullptr;
    ASSERT_TRUE(aet_obj_ensure(&cursor));
    ASSERT_TRUE(aet_obj_setup_id(&cursor, 0x20017, 27.0f));
    cursor->pos[0] = 100;
    cursor->pos[1] = 100;
    render(cursor, "cursor");
    // The first frame: the ring (radii 11 to 15.5) at half size around (132, 132).
    expect(132 + 6, 132, BATTLE_ART_CURSOR, "the ring");
    expect(132, 132, 0xFF000000u, "the ring's hole");
    aet_obj_release(&cursor);

    AetObj* panel = nullptr;
    ASSERT_TRUE(aet_obj_ensure(&panel));
    ASSERT_TRUE(aet_obj_setup_comp(0x20045, 0, &panel, "ev2_wait_entry", 20.0f));
    quarter(panel);
    render(panel, "wait_entry");
    expect(160, 96, BATTLE_ART_PANEL, "the entry panel");
    ASSERT_NE(aet_node_tree_find(panel->nodes, panel->node_count, "entry_vova_DM"), nullptr);
    ASSERT_NE(aet_node_tree_find(panel->nodes, panel->node_count, "entry_ziv_DM"), nullptr);
    aet_obj_release(&panel);
}
}  // namespace
