// The weapon display: the information record, the sight table and rows, the limit
// counter's text, the marker choice, and the sight drawn into a GL target where the aim
// and lock markers are read back at their points.
#include <cstring>
#include <string>

#include "arms/arms_disp.h"
#include "arms/arms_fixture.h"
#include "render/gl_api.h"
#include "render/screen.h"
#include "render/target.h"
#include "support/gl_env_2d.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"

namespace {

constexpr int kGun = 20, kScope = 21;

class ArmsDisp : public ArmsFixture {
protected:
    ArmsTaskWork* work = nullptr;
    void SetUp() override {
        ArmsFixture::SetUp();
        install_table({{kGun, weapon(1, 10, 1, 60, 0)}, {kScope, weapon(1, 5, 1, 60, 0)}});
        make_unit({kGun, kScope});
        work = arms_task_work();
        ASSERT_NE(work, nullptr);
        arms_task_set_hud_units(nullptr, &unit);
        arms_task_set_hud_bits(0x7);  // panel, sight and popup
        // The task's sight update places the sight from the sight point (an offset from the
        // screen's centre, y up) every frame.
        work->aim.sight_point[0] = 100 - screen_width() * 0.5f, work->aim.sight_point[1] = screen_height() * 0.5f - 80;
        work->aim.sight_pos[0] = 100, work->aim.sight_pos[1] = 80;
        work->aim.lock_pos[0] = 200, work->aim.lock_pos[1] = 150;
    }
    ArmsDispImpl* disp() { return static_cast<ArmsDispImpl*>(work->disp); }
};

TEST_F(ArmsDisp, InformationRecordFromTheTask) {
    unit->current->rounds = 7;
    ArmsInformation info;
    ASSERT_TRUE(get_arms_information(info, false));
    EXPECT_EQ(info.slot_count, 2);
    EXPECT_EQ(info.slots[0].arms_id, kGun);
    EXPECT_EQ(info.slots[0].rounds, 7);
    EXPECT_EQ(info.slots[0].total, 7 + 10 * info.slots[0].mags + info.slots[0].loose);
    EXPECT_EQ(info.sight_pos[0], 100.0f);
    EXPECT_EQ(info.lock_pos[1], 150.0f);
    EXPECT_TRUE(info.state_word & 0x80);   // the task has a display unit
    EXPECT_TRUE(info.state_word & 0x100);  // hud bit 1: the sight
    EXPECT_TRUE(info.status_word & 4);     // hud bit 0: the panel
    ArmsInformation second;
    ASSERT_TRUE(get_arms_information(second, true));  // without a second unit: the same one
    EXPECT_EQ(second.slots[0].rounds, 7);
    arms_task_set_hud_units(nullptr, nullptr);
    EXPECT_FALSE(get_arms_information(info, false));
}

TEST(ArmsDispParts, LimitCounterText) {
    char t[64];
    panel_limit_text(1234.0f, true, t, sizeof t);
    EXPECT_STREQ(t, "999");
    panel_limit_text(-5.0f, true, t, sizeof t);
    EXPECT_NE(std::strstr(t, "\x1D" "00\x1B?0\x1D" "0"), nullptr);  // below 0 shows 0
    panel_limit_text(7.0f, true, t, sizeof t);
    EXPECT_NE(std::strstr(t, "\x1D" "00\x1B?0\x1D" "7"), nullptr);
    panel_limit_text(42.0f, true, t, sizeof t);
    EXPECT_NE(std::strstr(t, "\x1D" "0\x1B?0\x1D" "42"), nullptr);
    panel_limit_text(42.0f, false, t, sizeof t);  // not counting: 0
    EXPECT_NE(std::strstr(t, "\x1D" "00\x1B?0\x1D" "0"), nullptr);
    EXPECT_EQ(sight_special_name(2), std::string("zodizozedR"));
    EXPECT_EQ(sight_special_name(1), std::string("zodizozed"));
}

TEST_F(ArmsDisp, SightTableRows) {
    struct Case {
        int id;
        SightHandler h;
        uint32_t layout;
    } cases[] = {
        {97, SightHandler::Repair, 0x20038},   {1003, SightHandler::Repair, 0x2006e},
        {133, SightHandler::Area, 0x2001b},    {81, SightHandler::Timer, 0x20039},
        {850, SightHandler::Timer, 0x2006c},   {954, SightHandler::Lock, 0x2008b},
        {703, SightHandler::ExplodeText, 0x2007c}, {kGun, SightHandler::Std, 0x20021},
        {5, SightHandler::None, 0},  // a blank record has no sight
    };
    for (const Case& c : cases) {
        const SightRow r = arms_sight_table_row(c.id);
        EXPECT_EQ(r.handler, c.h) << c.id;
        EXPECT_EQ(r.layout, c.layout) << c.id;
    }
    // The special rows come first: a scoped weapon while zoomed.
    SightBlock b;
    ArmsInformation info;
    ASSERT_TRUE(get_arms_information(info, false));
    info.slots[0].flags |= 0x100;
    info.state_word |= 1;
    EXPECT_EQ(arms_disp_sight_row(b, info).layout, 0x20069u);  // group 1's scope
    info.state_word &= ~3u;
    EXPECT_EQ(arms_disp_sight_row(b, info).layout, 0x20021u);  // not zoomed: its own row
    b.special_now = 1;
    EXPECT_EQ(arms_disp_sight_row(b, info).handler, SightHandler::GaugeText);
}

TEST_F(ArmsDisp, LockMarkerByDistanceFromTheSight) {
    struct Case {
        float lx, ly;
        uint32_t marker;
    } cases[] = {{100.4f, 79.6f, ARMS_SPR_LOCK_ON}, {100.6f, 80.0f, ARMS_SPR_LOCK}, {200, 150, ARMS_SPR_LOCK}};
    // The sight stands where its point says (an offset from the centre, y up).
    frame();
    ASSERT_NE(disp(), nullptr);
    EXPECT_FLOAT_EQ(disp()->info.sight_pos[0], 100.0f);
    EXPECT_FLOAT_EQ(disp()->info.sight_pos[1], 80.0f);
    for (const Case& c : cases) {
        frame();
        // The sight search writes the lock point each frame; the drawing takes this one.
        disp()->info.lock_pos[0] = c.lx, disp()->info.lock_pos[1] = c.ly;
        draw_tasks();
        ASSERT_NE(disp(), nullptr);
        EXPECT_EQ(disp()->sight.aim_marker, ARMS_SPR_AIM);
        EXPECT_EQ(disp()->sight.lock_marker, c.marker) << c.lx;
        spr_frame_swap();
        spr_queue_reset();
    }
    // Not ready: no lock marker.
    frame();
    disp()->info.state_word |= 0x40;
    draw_tasks();
    EXPECT_EQ(disp()->sight.lock_marker, 0u);
    spr_frame_swap();
    spr_queue_reset();
}

// A pixel in sprite space (y down) of the bound target.
void pixel(int x, int y, unsigned char out[4]) { ui2d_pixel(x, 239 - y, out); }

TEST_F(ArmsDisp, SightDrawsItsMarkersAtTheAimPoint) {
    REQUIRE_GL_2D();
    ui2d_use_root();
    spr_banks_reset();
    spr_queue_clear();
    // Bank 2 with the marker sprites: 8 x 8 of the demo art's white square.
    SprWriteBank bank = spr_demo_common();
    bank.sprites.resize(size_t(ARMS_SPR_AIM & 0xFFFF), SprWriteSprite{"", 0, 0, 0, 0, 0});
    for (const char* n : {"aim", "lock", "lock_on"}) bank.sprites.push_back({n, 0, 12, 12, 8, 8});
    ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(2), spr_write_bank(bank));
    ASSERT_TRUE(spr_load_bank(2));
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    frame();
    disp()->info.lock_pos[0] = 200, disp()->info.lock_pos[1] = 150;
    draw_tasks();
    spr_frame_swap();
    spr_queue_reset();
    ui2d_draw_layer0(rt);
    unsigned char px[4];
    struct Probe {
        int x, y;
        bool lit;
    } probes[] = {{100, 80, true}, {103, 83, true}, {97, 77, true}, {106, 80, false}, {200, 150, true},
                  {150, 115, false}, {20, 20, false}};
    for (const Probe& p : probes) {
        pixel(p.x, p.y, px);
        EXPECT_EQ(px[0] > 200, p.lit) << p.x << "," << p.y << " red " << int(px[0]);
    }
    spr_free_bank(2);
}

}  // namespace
