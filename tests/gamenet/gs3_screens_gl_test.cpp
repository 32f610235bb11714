// The lobby screen drawn headless over small generated layouts: captured key frames
// show the own panel first, the other member next and the empty-place markers on the
// rest; the start button takes a touch only after its delay and then asks to start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
#include "battle/gs_screen_links.h"
#include "netform/forms.h"
#include "platform/window.h"
#include "player/player.h"
#include "player/player_system.h"
#include "render/gl_api.h"
#include "render/lifecycle.h"
#include "render/screen.h"
#include "render/target.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/touch.h"
#include "support/gl_env_2d.h"
#include "support/layout_art.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GS3_LSAN 1
#endif
#endif

namespace {

constexpr uint32_t kOwn = 0x10000001u;
constexpr uint32_t kGs = 0x10000099u;

struct OwnSender : SenderIF {
    uint32_t own_spid() override { return kOwn; }
    bool is_gs_connected() override { return true; }
    bool send_to_peer(int, AbstractNetForm&) override { return true; }
};

TestTouchPanel g_touch;

bool g_gl = false;

// ---- generated art ----

enum Colour { kGreen, kOrange, kGrey, kWhite, kColours };
const uint32_t kArgb[kColours] = {0xFF00FF00u, 0xFFFF8000u, 0xFF808080u, 0xFFFFFFFFu};
const char* const kSpriteNames[kColours] = {"gs3_green", "gs3_orange", "gs3_grey", "gs3_white"};

SprWriteBank test_sprites() { return colour_cells_bank(kArgb, kSpriteNames, kColours, "gs3_cells"); }
AetWLayer picture(const std::string& name, int item, float x, float y, float scale = 1) {
    return layout_picture(name, item, x, y, scale);
}
AetWLayer comp(const std::string& name, int item, std::vector<AetWMarker> markers = {}) {
    return layout_comp(name, item, std::move(markers));
}

// Place j of the twenty: a 40 x 30 region whose centre is returned.
void place_xy(int j, float* x, float* y) {
    *x = 20.0f + float(j % 5) * 60.0f;
    *y = 20.0f + float(j / 5) * 50.0f;
}

// Team-selection position k (0..9 team 0 on the left, 10..19 team 1 on the right).
void team_xy(int k, float* x, float* y) {
    *x = (k < 10 ? 40.0f : 200.0f) + float(k % 2) * 60.0f;
    *y = 30.0f + float((k % 10) / 2) * 40.0f;
}

std::vector<AetWScene> lobby_scenes() {
    std::vector<AetWScene> scenes(5);
    for (size_t i = 0; i < scenes.size(); ++i) {
        scenes[i].name = "gs3_" + std::to_string(i);
        scenes[i].end = 120;
        scenes[i].width = 320;
        scenes[i].height = 240;
    }
    // Pictures: the four colours (8 x 8 sprites, drawn x3 around the origin) and a region.
    auto pictures = [](AetWScene& s) {
        for (int c = 0; c < kColours; ++c) s.pictures.push_back({8, 8, 1, {kSpriteNames[c]}});
        s.pictures.push_back({40, 30, 1, {}});
    };
    const int kRegion = kColours;
    // Scene 1: the start button, with the start and operator regions.
    {
        AetWScene& s = scenes[1];
        pictures(s);
        const AetWComp button{{picture("btn", kWhite, 280, 200, 2)}};
        const AetWComp region{{picture("t_02", kRegion, 260, 190), picture("t_op", kRegion, 0, 200)}};
        s.comps = {button, region,
                   AetWComp{{comp("btn_start", 0, {{10, "loop_st"}, {30, "loop_end"}, {45, "end"}}), comp("region", 1)}}};
    }
    // Scene 3: member panels, the empty-place marker and the places.
    {
        AetWScene& s = scenes[3];
        pictures(s);
        const AetWComp green{{picture("panel", kGreen, -12, -12, 3), picture("name_green_DM", kWhite, -4, 8)}};
        const AetWComp orange{{picture("panel", kOrange, -12, -12, 3), picture("name_orange_DM", kWhite, -4, 8)}};
        const AetWComp noentry{{picture("marker", kGrey, -8, -8, 2)}};
        AetWComp region;
        for (int j = 0; j < 20; ++j) {
            float x, y;
            place_xy(j, &x, &y);
            char name[24];
            std::snprintf(name, sizeof name, "t_position%02d", j + 1);
            region.layers.push_back(picture(name, kRegion, x - 20, y - 15));
        }
        s.comps = {green, orange, noentry, region,
                   AetWComp{{comp("green", 0), comp("orange", 1), comp("orange_noentry", 2), comp("region", 3)}}};
    }
    // Scene 4: the team-selection board's panels, markers and positions.
    {
        AetWScene& s = scenes[4];
        pictures(s);
        auto panel = [](int colour) { return AetWComp{{picture("panel", colour, -12, -12, 3)}}; };
        AetWComp region;
        for (int k = 0; k < 20; ++k) {
            float x, y;
            team_xy(k, &x, &y);
            char name[32];
            std::snprintf(name, sizeof name, k < 10 ? "t_position_vova%02d" : "t_position_ziv%02d", k % 10 + 1);
            region.layers.push_back(picture(name, kRegion, x - 20, y - 15));
        }
        s.comps = {panel(kGreen), panel(kOrange), panel(kGrey), region,
                   AetWComp{{comp("green_l", 0), comp("purple", 1), comp("no_entry_chara", 2), comp("region", 3)}}};
    }
    return scenes;
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(int x, int y) {
    unsigned char px[4];
    ui2d_pixel(x, 239 - y, px);
    return {px[0], px[1], px[2]};
}

class LobbyScreenGl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#ifdef GS3_LSAN
        // The GL driver keeps allocations in modules it unloads at exit; the lobby
        // screen's own objects are leak-checked by the other lobby tests.
        __lsan_disable();
#endif
        g_gl = ui2d_gl_ready();
    }
    static void TearDownTestSuite() {
#ifdef GS3_LSAN
        __lsan_enable();
#endif
    }
    void SetUp() override {
        if (!g_gl) GTEST_SKIP() << "no GL context";
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        const SprWriteBank art = test_sprites();
        ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(79), spr_write_bank(art));
        DbhdEntries names;
        for (size_t i = 0; i < art.sprites.size(); ++i) names.emplace_back(art.sprites[i].name, int32_t(spr_make_id(79, int(i))));
        ui2d_write_rom("rom/2d/sprdb_gs3.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_gs3.bin"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[21], aet_write(lobby_scenes()));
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
    }
    void TearDown() override {
        if (!g_gl) return;
        close_all_tasks();
        TestTouchPanel::detach();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    static void entry(int pid, uint32_t spid, const char* name) {
        NetForm_EnterLobbyExt e;
        e.pid = int8_t(pid);
        e.cli_spid = spid;
        e.place_id = 0xFFFFFFFFu;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    }
    void frame(gsm::LobbyManager& m) {
        run_tasks();
        m.apply_pending();
        m.screen_update();
    }
    void capture(gsm::LobbyManager& m) {
        spr_queue_clear();
        m.screen_draw();
        render();
    }
    void render() {
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
    }
    static void expect_place(int j, Rgb want, const char* what) {
        float x, y;
        place_xy(j, &x, &y);
        const Rgb got = pixel(int(x), int(y));
        // The sprite path shades the art a little; the colours stay far apart.
        EXPECT_NEAR(got.r, want.r, 48) << what << " at place " << j;
        EXPECT_NEAR(got.g, want.g, 48) << what << " at place " << j;
        EXPECT_NEAR(got.b, want.b, 48) << what << " at place " << j;
    }

    OwnSender* sender = nullptr;
    gsm::LobbyTaskWork work;
};

const Rgb kGreenPx{0, 255, 0}, kOrangePx{255, 128, 0}, kGreyPx{128, 128, 128};

TEST_F(LobbyScreenGl, OwnPanelFirstOthersNextEmptyPlacesMarked) {
    gsm::LobbyManager m(1, &work);
    m.state = 2;
    // Another member arrives first; this cabinet's entry (member 7) still goes first.
    entry(3, 0x10000003u, "\x1b" "c0other");
    entry(7, kOwn, "me");
    frame(m);
    frame(m);
    ASSERT_EQ(m.display_list.size(), 2u);
    EXPECT_EQ(m.display_list[0]->index, 7);
    capture(m);
    expect_place(0, kGreenPx, "own panel");
    expect_place(1, kOrangePx, "other member's panel");
    for (int j : {2, 9, 19}) expect_place(j, kGreyPx, "empty-place marker");

    // The other member leaves: its place shows the marker again.
    NetForm_LeaveLobby l;
    l.pid = 3;
    l.cli_spid = 0x10000003u;
    net_dispatch_form(0, NetSource(-3, kGs), l);
    frame(m);
    capture(m);
    expect_place(0, kGreenPx, "own panel");
    expect_place(1, kGreyPx, "empty-place marker after the leave");
}

TEST_F(LobbyScreenGl, StartButtonWaitsTwoSecondsThenAsksToStart) {
    gsm::LobbyManager m(1, &work);
    m.state = 2;
    entry(0, kOwn, "me");
    frame(m);
    auto press = [&] {
        g_touch.now = TouchDeviceState{};
        g_touch.now.pressed = g_touch.now.held = 1;
        g_touch.now.x = 280;
        g_touch.now.y = 205;
        frame(m);
        g_touch.now = TouchDeviceState{};
    };
    press();  // within the first two seconds: nothing
    for (int i = 0; i < 60; ++i) frame(m);
    EXPECT_EQ(m.elements[14].step, 1);
    for (int i = 0; i < 70; ++i) frame(m);
    EXPECT_LE(m.start_delay, 0.0f);
    press();
    EXPECT_EQ(m.elements[14].step, 3);
    EXPECT_EQ(m.flags & 0x04, 0u);
    for (int i = 0; i < 30 && !(m.flags & 0x04); ++i) frame(m);
    EXPECT_NE(m.flags & 0x04, 0u);
    // Once the lobby is closed the button is spent.
    m.flags |= 0x10;
    frame(m);
    frame(m);
    EXPECT_EQ(m.elements[14].step, 5);
    capture(m);
    // The black cover is hidden once closed; the button itself is drawn white.
    const Rgb b = pixel(288, 208);
    EXPECT_GT(b.r + b.g + b.b, 600);
}

TEST_F(LobbyScreenGl, TeamSelectionBoardPlacesPlayersByTeam) {
    set_local_player(3);
    gmst::GameSettingWork w;
    gmst::game_setting_init(w);
    gmst::GameSettingSelectTeam screen;
    screen.begin(w);
    NetForm_EntryPlayer5 e;
    for (int pid : {3, 4, 6}) {
        e.pid = int8_t(pid);
        std::snprintf(e.name, sizeof e.name, "p%d", pid);
        net_dispatch_form(0, NetSource(-3, kGs), e);
    }
    NetForm_GsmSelectTeamSitu situ;
    for (int8_t& t : situ.team) t = -1;
    situ.team[3] = 0;  // this cabinet: team 0
    situ.team[4] = 1;  // another: team 1; player 6 has no team yet
    situ.frame[0] = 3;
    situ.frame[1] = 3;
    net_dispatch_form(0, NetSource(-3, kGs), situ);
    for (int i = 0; i < 3; ++i) {
        run_tasks();
        screen.update(w);
    }
    spr_queue_clear();
    screen.draw(w);
    render();
    auto expect_at = [](int k, Rgb want, const char* what) {
        float x, y;
        team_xy(k, &x, &y);
        const Rgb got = pixel(int(x), int(y));
        EXPECT_NEAR(got.r, want.r, 48) << what << " at position " << k;
        EXPECT_NEAR(got.g, want.g, 48) << what << " at position " << k;
        EXPECT_NEAR(got.b, want.b, 48) << what << " at position " << k;
    };
    expect_at(0, kGreenPx, "own panel, team 0");
    expect_at(10, kOrangePx, "team 1 panel");
    expect_at(1, kGreyPx, "empty place of team 0");
    expect_at(12, kGreyPx, "empty place of team 1");
    expect_at(5, Rgb{0, 0, 0}, "beyond team 0's places");
    std::vector<const char*> left, right;
    screen.board.unteamed_columns(left, right);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_STREQ(left[0], "p6");
    screen.end(w);
    gmst::game_setting_exit(w);
}

}  // namespace
