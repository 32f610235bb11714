// The matching-server view drawn headless over small generated layouts: the backdrop
// and the end button show on the status screen, the button's filter covers it once the
// view is leaving, a touch on the button leaves the view, and nothing stays loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/mtxstack.h"
#include "base/task.h"
#include "card/opsetting.h"
#include "testmenu/testmenu_imports.h"
#include "gamenet/lifecycle.h"
#include "gamenet/net_clock.h"
#include "gamenet/net_sender.h"
#include "gamenet/net_session.h"
#include "testmenu/net_view.h"
#include "gamenet/network_task.h"
#include "netform/forms.h"
#include "platform/media.h"
#include "render/gl_api.h"
#include "render/target.h"
#include "sound/movie_task.h"
#include "support/scoped_imports.h"
#include "support/gl_env_2d.h"
#include "support/layout_art.h"
#include "ui2d/aet.h"
#include "ui2d/aet_write.h"
#include "render/spr.h"
#include "render/spr_bank_parse.h"
#include "render/spr_names.h"
#include "render/spr_queue.h"
#include "render/spr_write.h"
#include "ui2d/touch.h"

#if defined(__has_include)
#if __has_include(<sanitizer/lsan_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define NTVW_LSAN 1
#endif
#endif

namespace {

TestTouchPanel g_touch;

enum Colour { kGreen, kOrange, kWhite, kGrey, kColours };
const uint32_t kArgb[kColours] = {0xFF00FF00u, 0xFFFF8000u, 0xFFFFFFFFu, 0xFF808080u};
const char* const kNames[kColours] = {"ntvw_green", "ntvw_orange", "ntvw_white", "ntvw_grey"};

SprWriteBank art() { return colour_cells_bank(kArgb, kNames, kColours, "ntvw_cells"); }
AetWLayer picture(const std::string& name, int item, float x, float y, float scale = 1) {
    return layout_picture(name, item, x, y, scale);
}
AetWLayer comp(const std::string& name, int item, std::vector<AetWMarker> markers = {}) {
    return layout_comp(name, item, std::move(markers));
}
AetWScene scene(const std::string& name) {
    AetWScene s;
    s.name = name;
    s.end = 120;
    s.width = 320;
    s.height = 240;
    for (int c = 0; c < kColours; ++c) s.pictures.push_back({8, 8, 1, {kNames[c]}});
    s.pictures.push_back({40, 30, 1, {}});   // a touch region
    return s;
}
constexpr int kRegion = kColours;

// Layout 4:0, the backdrop: "bg" green at (40, 40), "base" orange at (120, 40).
std::vector<AetWScene> backdrop() {
    AetWScene s = scene("ntvw_bg");
    s.comps = {AetWComp{{picture("p", kGreen, 28, 28, 3)}}, AetWComp{{picture("p", kOrange, 108, 28, 3)}},
               AetWComp{{comp("bg", 0), comp("base", 1, {{20, "loop_st"}})}}};
    return {s};
}

// Layout 2:49, the end button: white at (280, 200), its grey filter over it, region "t_end".
std::vector<AetWScene> end_button() {
    std::vector<AetWScene> scenes;
    for (int i = 0; i < 49; ++i) {
        scenes.push_back(scene("ntvw_empty" + std::to_string(i)));
        scenes.back().comps = {AetWComp{}};
    }
    AetWScene s = scene("ntvw_end");
    s.comps = {AetWComp{{picture("p", kWhite, 268, 188, 3)}}, AetWComp{{picture("p", kGrey, 268, 188, 3)}},
               AetWComp{{picture("t_end", kRegion, 260, 185)}},
               AetWComp{{comp("btn_end", 0, {{10, "loop_st"}, {30, "loop_end"}}), comp("filter_btn_end", 1), comp("region", 2)}}};
    scenes.push_back(s);
    return scenes;
}

struct Session {
    bool ms_connected = true;
    uint64_t now = 1000ull * 1000000ull;
    std::vector<int> matching_requests;
} g_s;

// The matching server as the session's current sender sees it.
struct MatchingServer : SenderIF {
    bool retry_matching(int) override { return true; }
    bool is_ms_connected() override { return g_s.ms_connected; }
    bool send_to_matching_server(AbstractNetForm&) override { return true; }
    bool send_matching_request(bool extended) override {
        g_s.matching_requests.push_back(extended ? 1 : 0);
        return true;
    }
};

void view_timer(int64_t* sec, int32_t* usec) {
    *sec = int64_t(g_s.now / 1000000u);
    *usec = int32_t(g_s.now % 1000000u);
}

class NetViewGl : public ::testing::Test {
protected:
    ScopedImports<TestmenuImports> imports{testmenu_imports()};
    const OperatorSetting saved_settings = operator_settings();
    static void SetUpTestSuite() {
#ifdef NTVW_LSAN
        // The GL driver keeps allocations in modules it unloads at exit; the view's own
        // objects are leak-checked by the other view tests.
        __lsan_disable();
#endif
    }
    static void TearDownTestSuite() {
#ifdef NTVW_LSAN
        __lsan_enable();
#endif
    }
    void SetUp() override {
        REQUIRE_GL_2D();
        ui2d_use_root();
        spr_banks_reset();
        spr_queue_clear();
        aet_banks_reset();
        mtx_init();
        const SprWriteBank a = art();
        ui2d_write_rom(std::string("rom/2d/") + spr_bank_name(64), spr_write_bank(a));
        DbhdEntries names;
        for (size_t i = 0; i < a.sprites.size(); ++i) names.emplace_back(a.sprites[i].name, int32_t(spr_make_id(64, int(i))));
        ui2d_write_rom("rom/2d/sprdb_ntvw.bin", dbhd_write_hashed(names, 2));
        ASSERT_TRUE(spr_db_load("rom/2d/sprdb_ntvw.bin"));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[4], aet_write(backdrop()));
        ui2d_write_rom(std::string("rom/2d/") + kAetBankNames[2], aet_write(end_button()));
        // The looping background movie, a small generated one.
        const std::string movies = ui2d_root() + "/opt/rom/movie/";
        std::filesystem::create_directories(movies);
        ASSERT_TRUE(media_write_demo_movie((movies + movie_name(6) + ".wmv").c_str(), 64, 32, 30, 30, false));
        ASSERT_TRUE(spr_programs_create());
        g_s = Session{};
        task_system_init();
        touch_region_task_open();
        g_touch.attach();
        g_touch.now = TouchDeviceState{};
        net_clock_set_base_timer(view_timer);
        imports->view_input = [](NetViewInput* out) { *out = NetViewInput{}; };   // touches only
        operator_settings().startup_mode = 0;
        operator_settings().ifno = 1;
        net_session_task_open();
        ASSERT_NE(net_get_task(), nullptr);
        net_get_task()->senders.push_front(new MatchingServer);
        net_view_open();
    }
    void TearDown() override {
        if (!ui2d_gl_ready()) return;
        close_all_tasks();
        run_tasks();
        operator_settings() = saved_settings;
        net_clock_set_base_timer(nullptr);
        TestTouchPanel::detach();
        spr_programs_delete();
        aet_banks_reset();
        spr_queue_clear();
        spr_db_unload();
        spr_banks_reset();
        rt_set_current(nullptr);
    }
    void frame() {
        g_s.now += 16667;
        run_tasks();
    }
    void capture() {
        spr_queue_clear();
        draw_tasks();
        spr_frame_swap();
        spr_queue_reset();
        RenderTarget* rt = rt_get(RT_SCREEN_2);
        ASSERT_NE(rt, nullptr);
        ui2d_draw_layer0(rt);
    }
    static void expect_colour(int x, int y, uint32_t argb, const char* what) {
        unsigned char px[4];
        ui2d_pixel(x, 239 - y, px);
        EXPECT_NEAR(px[0], int((argb >> 16) & 0xFF), 48) << what;
        EXPECT_NEAR(px[1], int((argb >> 8) & 0xFF), 48) << what;
        EXPECT_NEAR(px[2], int(argb & 0xFF), 48) << what;
    }
};

TEST_F(NetViewGl, BackdropEndButtonAndLeaving) {
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_EQ(net_view_state().state, 3);   // the menu is up
    ASSERT_NE(movie_work(), nullptr);   // the looping background movie plays
    EXPECT_TRUE(movie_is_playing());
    EXPECT_EQ(movie_work()->current, 6);
    EXPECT_EQ(movie_work()->loop, 1);
    capture();
    expect_colour(40, 40, kArgb[kGreen], "bg");
    expect_colour(120, 40, kArgb[kOrange], "base");
    expect_colour(280, 200, kArgb[kWhite], "end button, usable");

    // A touch on the button asks the matching server to end the session; the filter
    // covers the button while the view waits for that, and the view closes after it.
    g_touch.now.pressed = g_touch.now.held = 1;
    g_touch.now.x = 280;
    g_touch.now.y = 200;
    frame();
    g_touch.now = TouchDeviceState{};
    frame();
    frame();
    EXPECT_TRUE(net_view_state().exit_requested);
    EXPECT_EQ(g_s.matching_requests, std::vector<int>{0});
    frame();
    ASSERT_TRUE(net_view_alive());
    capture();
    expect_colour(280, 200, kArgb[kGrey], "end button, filtered");
    g_s.ms_connected = false;
    for (int i = 0; i < 4 && net_view_alive(); ++i) frame();
    EXPECT_FALSE(net_view_alive());
    run_tasks();   // the movie task closes after the view
    EXPECT_EQ(movie_work(), nullptr);
    EXPECT_EQ(aet_bank_refs(4), 0);
    EXPECT_EQ(aet_bank_refs(2), 0);
    EXPECT_EQ(spr_bank_refs(64), 0);
}

}  // namespace
