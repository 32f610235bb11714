// The lobby and the team selection drawn headless over the demo art at the sub-monitor's
// 1024 x 600, as a player sees them: the screen's title, the members' names on their
// panels at their places, the buttons' words. QVD_GSET_CAPTURE=<prefix> writes the frames.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/dbhd.h"
#include "base/file.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "core/battlesetup.h"
#include "core/gameflow.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "gamenet/network_task.h"
#include "battle/gs_client_setting_internal.h"
#include "battle/gs_lobby_client_internal.h"
#include "battle/gs_setting_art.h"
#include "netform/forms.h"
#include "player/player.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/target.h"
#include "screens/gameseq/gameseq_art.h"
#include "support/gl_env_2d.h"
#include "support/layout_art.h"
#include "support/legibility.h"
#include "support/picture.h"
#include "ui2d/aet.h"
#include "ui2d/aet_obj.h"
#include "render/spr_bank_parse.h"
#include "ui2d/aet_write.h"
#include "ui2d/txt.h"
#include "ui2d/fonts/fit_cache.h"
#include "ui2d/fonts/fit_font.h"
#include "render/spr.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "score/class_art.h"
#include "score/score_tables.h"
#include "ui2d/text_art.h"
#include "ui2d/touch.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GSART_LSAN 1
#endif
#endif

namespace {

constexpr uint32_t kOwn = 0x10000001u, kGs = 0x10000099u;

struct OwnSender : SenderIF {
    uint32_t own_spid() override { return kOwn; }
    bool is_gs_connected() override { return true; }
    bool send_to_peer(int, AbstractNetForm&) override { return true; }
};

TestTouchPanel g_touch;

// The frame as drawn, top row first.
Picture frame_picture() {
    const int w = ui2d_view_width(), h = ui2d_view_height();
    Picture p;
    p.w = w;
    p.h = h;
    p.rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char px[4];
            ui2d_pixel(x, h - 1 - y, px);
            std::memcpy(&p.rgb[(size_t(y) * size_t(w) + size_t(x)) * 3], px, 3);
        }
    return p;
}

testing::AssertionResult word_shown(const Picture& pic, const char* sprite) {
    return label_legible(pic, text_art_find_placed(gset_art_labels(), sprite));
}

class SettingArtGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef GSART_LSAN
        __lsan_disable();  // the GL driver's allocations in modules it unloads at exit
#endif
    }
    static void TearDownTestSuite() {
#ifdef GSART_LSAN
        __lsan_enable();
#endif
    }
    void SetUp() override {
        REQUIRE_GL_2D();
        ui2d_use_root();
        ui2d_use_screen(8);
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        // The class plates the panels show are the common bank's (bank 2), drawn by id: its
        // names give way to bank 79's, which the layouts look their pictures up by.
        SprWriteBank common;
        ASSERT_TRUE(class_art_add_sprites(common, legibility_font));
        ASSERT_TRUE(ui2d_install_sprite_bank(2, common, "common"));
        bool words = false;
        SprWriteBank art = gset_art_sprite_bank(legibility_font, &words);
        ASSERT_TRUE(words);
        gameseq_art_add_operator(art);
        ASSERT_EQ(art.sprites.back().width, float(GSET_ART_OPERATOR_W));
        ASSERT_EQ(art.sprites.back().height, float(GSET_ART_OPERATOR_H));
        art.sprites.back().name = GSET_ART_OPERATOR_SPRITE;
        ASSERT_TRUE(ui2d_install_sprite_bank(79, art, "gset"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[21], aet_write(gset_art_layout_bank()));
        // The members' names are printed as the game prints them, from the demo outline fonts.
        for (int i = 0; i < kFitFontNames; ++i) {
            const std::string name = std::string("rom/fit/") + fit_font_name(i) + ".fit";
            std::ifstream in(test_binary_dir() + "/" + name, std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!bytes.empty()) ui2d_write_rom(name, bytes);
        }
        // An earlier test may have opened fonts where none were: open them again from here.
        txt_font_release_all();
        fit_font_reset_failures();
        ASSERT_TRUE(spr_programs_create());
        task_system_init();
        touch_region_task_open();
        g_touch.attach();
        g_touch.now = TouchDeviceState{};
        gamenet_imports() = gamenet_imports_defaults();
        net_session_task_open();
        ASSERT_NE(net_get_task(), nullptr);
        sender = new OwnSender;
        net_get_task()->senders.push_front(sender);
        game_flow().play_type = 1;
        game_flow().flags = 0;
        battle_setup().rule.battle_kind = 0;
        std::memset(static_cast<void*>(&work), 0, sizeof work);
        ready = true;
    }
    void TearDown() override {
        if (!ready) return;
        close_all_tasks();
        TestTouchPanel::detach();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
        ui2d_use_screen(0);
    }
    Picture render(const char* name) {
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ui2d_draw_layer0(rt);
        ui2d_capture("QVD_GSET_CAPTURE", name);
        return frame_picture();
    }

    bool ready = false;
    OwnSender* sender = nullptr;
    gsm::LobbyTaskWork work;
};

// The lobby as its pilots see it: its title, the start button's word, the countdown in the
// timer plate's digits, and each member's panel at its place (own first) with its name and its
// class's plate in the rank's place.
TEST_F(SettingArtGl, TheLobbyShowsItsTitleItsMembersByNameAndTheStartButtonsWord) {
    gsm::LobbyManager m(0, &work);
    m.state = 2;
    auto enter = [](int pid, uint32_t spid, const char* name, int rank) {
        NetForm_EnterLobbyExt e;
        e.pid = int8_t(pid);
        e.cli_spid = spid;
        e.place_id = 0xFFFFFFFFu;
        e.rank = int8_t(rank);
        std::snprintf(e.name, sizeof e.name, "%s", name);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    };
    enter(3, 0x10000003u, "PILOT 91", 12);
    enter(7, kOwn, "PILOT 92", 0);
    enter(5, 0x10000005u, "【CPU】BOT12", 60);  // a longer name, the bots' kind; a rank past the last class
    // Past the start button's two seconds: its word in white.
    for (int i = 0; i < 130; ++i) {
        run_tasks();
        m.apply_pending();
        m.screen_update();
    }
    spr_queue_clear();
    m.screen_draw();
    const Picture pic = render("lobby");
    EXPECT_TRUE(label_legible(pic, gset_art_title(18)));
    EXPECT_TRUE(word_shown(pic, "gset_lbl_start"));
    // The seconds left, two digits from the timer plate's node, as large as the printer's 32.
    char seconds[8];
    std::snprintf(seconds, sizeof seconds, "%02u", std::min(m.remaining_ms() / 1000u, 999u));
    EXPECT_TRUE(text_legible(pic, {int(GSET_ART_COUNT_X * GSET_ART_SX) - 4, int(GSET_ART_COUNT_Y * GSET_ART_SY) - 4, 120,
                                   GSET_ART_DIGIT_SIZE + 8},
                             seconds, {10, float(GSET_ART_DIGIT_SIZE)}));
    // Own panel first (green), the others next (orange), each with its name centred in the
    // panel's space between the rank and the second line; the other places hold the dim
    // empty marker and no name.
    const struct {
        int place;
        int r, g, b;
        const char* name;
        const char* rank;  // the class plate's name
    } places[] = {{0, 0x1E, 0x64, 0x30, "PILOT 92", "D5"},
                  {1, 0xD0, 0x70, 0x20, "PILOT 91", class_row(12).name},
                  {2, 0xD0, 0x70, 0x20, "【CPU】BOT12", class_row(45).name},
                  {3, 0x48, 0x50, 0x58, nullptr, nullptr},
                  {19, 0x48, 0x50, 0x58, nullptr, nullptr}};
    for (const auto& c : places) {
        int32_t centre[2];
        char region[24];
        std::snprintf(region, sizeof region, "t_position%02d", c.place + 1);
        ASSERT_TRUE(aet_get_region(centre, aet_make_id(21, 3), region, AET_OBJ_ANCHOR_CENTRE));
        const unsigned char* plate = pic.at(centre[0] + 100, centre[1] + 6);
        EXPECT_NEAR(plate[0], c.r, 40) << "place " << c.place;
        EXPECT_NEAR(plate[1], c.g, 40) << "place " << c.place;
        EXPECT_NEAR(plate[2], c.b, 40) << "place " << c.place;
        const int left = centre[0] + int(GSET_ART_NAME_LEFT * GSET_ART_SX);
        const TextRegion space{left, centre[1] - 14, int((GSET_ART_NAME_RIGHT - GSET_ART_NAME_LEFT) * GSET_ART_SX), 16};
        if (c.name) {
            EXPECT_TRUE(text_legible(pic, space, c.name, {10, 10})) << "place " << c.place;
            // Centred: as much plate left of the name's ink as right of it, within a few
            // pixels (the full-width brackets' ink lies inside their advance).
            const Legibility l = legibility_check(pic, space, c.name, {10, 10});
            ASSERT_FALSE(l.glyphs.empty());
            const int before = l.glyphs.front().x - space.x;
            const int after = space.x + space.w - (l.glyphs.back().x + l.glyphs.back().w);
            EXPECT_NEAR(before, after, 10) << "place " << c.place;
            // The class plate from the rank's node, its name centred on it.
            const int rx = centre[0] + int(GSET_ART_RANK_X * GSET_ART_SX), ry = centre[1] - int(GSET_ART_PANEL_HALF * GSET_ART_SY);
            EXPECT_TRUE(text_legible(pic, {rx - 2, ry - 2, CLASS_ART_PLATE_W + 4, CLASS_ART_PLATE_H + 4}, c.rank, {10, float(CLASS_ART_PLATE_CELL)}))
                << "place " << c.place;
        } else {
            int ink = 0;
            for (int y = space.y; y < space.y + space.h; ++y)
                for (int x = space.x; x < space.x + space.w; ++x) {
                    const unsigned char* px = pic.at(x, y);
                    ink += px[0] > 200 && px[1] > 200 && px[2] > 200;
                }
            EXPECT_EQ(ink, 0) << "place " << c.place;
        }
    }
}

TEST_F(SettingArtGl, TheTeamSelectionShowsItsTitleTheTeamsButtonsWordsAndEachPilotOnItsSide) {
    set_local_player(3);
    gmst::GameSettingWork w;
    gmst::game_setting_init(w);
    gmst::GameSettingSelectTeam screen;
    screen.begin(w);
    NetForm_EntryPlayer5 e;
    for (int pid : {3, 4}) {
        e.pid = int8_t(pid);
        std::snprintf(e.name, sizeof e.name, "PILOT %d", pid);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    }
    NetForm_GsmSelectTeamSitu situ;
    for (int8_t& t : situ.team) t = -1;
    situ.team[3] = 0;  // this cabinet on VOVA's side
    situ.team[4] = 1;
    situ.frame[0] = situ.frame[1] = 4;
    net_dispatch_form(0, NetSource(-3, kGs), situ);
    for (int i = 0; i < 3; ++i) {
        run_tasks();
        screen.update(w);
    }
    spr_queue_clear();
    screen.draw(w);
    const Picture pic = render("team_select");
    EXPECT_TRUE(label_legible(pic, gset_art_title(19)));
    // Both teams open to this cabinet's choice but its own; reset usable, decide usable.
    for (const char* word : {"gset_lbl_ziv", "gset_lbl_vova_off", "gset_lbl_reset", "gset_lbl_decide"})
        EXPECT_TRUE(word_shown(pic, word)) << word;
    // Each pilot's panel on its team's side, first row; the team's other places its dim marker.
    const struct {
        const char* region;
        int r, g, b;
    } rows[] = {{"t_position_vova01", 0x1E, 0x64, 0x30}, {"t_position_ziv01", 0x80, 0x40, 0xB0}, {"t_position_vova02", 0x58, 0x50, 0x20}};
    for (const auto& c : rows) {
        int32_t centre[2];
        ASSERT_TRUE(aet_get_region(centre, aet_make_id(21, 4), c.region, AET_OBJ_ANCHOR_CENTRE));
        const unsigned char* plate = pic.at(centre[0] + 100, centre[1] + 4);
        EXPECT_NEAR(plate[0], c.r, 40) << c.region;
        EXPECT_NEAR(plate[1], c.g, 40) << c.region;
        EXPECT_NEAR(plate[2], c.b, 40) << c.region;
    }
    screen.end(w);
    gmst::game_setting_exit(w);
}

}  // namespace
