// The classes' plates and icons from the demo art, drawn by the screens' own look-ups (the
// cockpit's plate by the pilot's class, the results' icon by the class) onto the main
// monitor and read back: each shows its class's name, legible, in its group's colour.
// QVD_SCORE_CAPTURE=dir/ writes the frame as dir/class_art.ppm to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/mtxstack.h"
#include "hud/cockpit.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "score/class_art.h"
#include "score/score_tables.h"
#include "support/gl_env_2d.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "support/test_players.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/text_art.h"

namespace {

class ClassArt : public testing::Test {
protected:
    TestPlayers players;
    void SetUp() override {
        if (!ui2d_gl_ready()) return;
        ui2d_use_screen(8);  // the main monitor's 1024 x 600
        ui2d_reset_2d();
        mtx_init();
        SprWriteBank bank = spr_demo_bank(2);
        ASSERT_TRUE(class_art_add_sprites(bank, legibility_font));
        ASSERT_TRUE(ui2d_install_sprite_bank(2, bank, "classart"));
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        ui2d_use_screen(0);
        rt_set_current(nullptr);
    }
    static SprDraw at(float x, float y) {
        SprDraw d;
        spr_draw_init(&d);
        d.flags = SPR_ALIGN_LT;
        d.pos[0] = x;
        d.pos[1] = y;
        return d;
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
};

TEST_F(ClassArt, EveryClassShowsItsNameOnItsPlateAndIcon) {
    REQUIRE_GL_2D();
    // Every class, eight to a row: its plate (the cockpit's) over its icon (the results').
    constexpr int kCols = 8, kPitchX = 120, kPitchY = 90, kIconDY = 34;
    spr_queue_reset();
    for (int c = 0; c < kClassCount; ++c) {
        const float x = float(20 + (c % kCols) * kPitchX), y = float(20 + (c / kCols) * kPitchY);
        players.records[0].rank = c;
        SprDraw plate = at(x, y);
        ASSERT_TRUE(cockpit_draw_class_icon(&plate, 0));
        SprDraw icon = at(x, y + kIconDY);
        icon.sprite_id = uint32_t(class_emblem_sprite(c));
        spr_draw(&icon);
    }
    spr_frame_swap();
    spr_queue_reset();
    RenderTarget* rt = rt_get(RT_SCREEN_2);
    ASSERT_NE(rt, nullptr);
    ui2d_draw_layer0(rt);
    glFinish();
    ui2d_capture("QVD_SCORE_CAPTURE", "class_art");
    const Picture pic = picture_from_gl(ui2d_view_width(), ui2d_view_height());
    for (int c = 0; c < kClassCount; ++c) {
        const int x = 20 + (c % kCols) * kPitchX, y = 20 + (c / kCols) * kPitchY;
        const char* name = class_row(c).name;
        EXPECT_TRUE(text_legible(pic, {x, y, CLASS_ART_PLATE_W, CLASS_ART_PLATE_H}, name,
                                 {TEXT_ART_LABEL_FONT, float(CLASS_ART_PLATE_CELL)}))
            << "plate " << c << " " << name;
        EXPECT_TRUE(text_legible(pic, {x, y + kIconDY + 12, CLASS_ART_ICON, CLASS_ART_ICON - 12}, name,
                                 {TEXT_ART_LABEL_FONT, float(CLASS_ART_ICON_CELL)}))
            << "icon " << c << " " << name;
        // The group's colour beside the words, the star above them.
        EXPECT_TRUE(near(rgb_at(x + CLASS_ART_PLATE_W / 2, y + 3), class_art_colour(c))) << c;
        // The plate ends inside the cockpit's 30 pixels before the pilot's name.
        EXPECT_TRUE(near(rgb_at(x + 30, y + CLASS_ART_PLATE_H / 2), 0xFF000000u)) << c;
        EXPECT_TRUE(near(rgb_at(x + CLASS_ART_ICON / 2, y + kIconDY + 9), CLASS_ART_STAR)) << c;
        EXPECT_TRUE(near(rgb_at(x + 4, y + kIconDY + 18), class_art_colour(c))) << c;
    }
}

// The art takes only ids nothing else holds, and keeps the sprites it finds.
TEST(ClassArtIds, TakesTheScreensIdsAndMovesNoOtherSprite) {
    SprWriteBank bank = spr_demo_bank(2);
    bank.sprites.resize(0x20118 & 0xFFFF, SprWriteSprite{"", 0, 0, 0, 0, 0});
    bank.sprites.push_back({"someone_else", 0, 0, 0, 8, 8});  // 0x20118 is taken
    const size_t before = bank.sprites.size();
    const std::vector<SprWriteSprite> kept(bank.sprites.begin(), bank.sprites.end());
    ASSERT_TRUE(class_art_add_sprites(bank, legibility_font));
    for (size_t i = 0; i < before; ++i) {
        if (kept[i].name.empty()) continue;
        EXPECT_EQ(bank.sprites[i].name, kept[i].name) << i;
    }
    std::set<uint32_t> ids;
    for (int c = 0; c < kClassCount; ++c) {
        ids.insert(class_art_plate_id(c));
        ids.insert(class_art_icon_id(c));
        const std::string& icon = bank.sprites[size_t(spr_id_index(class_art_icon_id(c)))].name;
        EXPECT_EQ(icon, std::string("class_icon_") + class_row(c).name) << c;
    }
    EXPECT_EQ(ids.size(), 92u);  // no id serves two classes
    EXPECT_EQ(bank.sprites[0x118].name, "someone_else");
    EXPECT_EQ(class_art_plate_id(0), 0x20107u);
    EXPECT_EQ(class_art_plate_id(25), 0x20118u);
    EXPECT_EQ(class_art_plate_id(45), 0x200F7u);
}

}  // namespace
