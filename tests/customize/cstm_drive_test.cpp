// The test drive over a fake session (through customise's imports): a sender stack, an
// in-process server that runs while connected, the scene and the battle's tasks, all
// counted; the set-up receivers, the play, the loading screen and the touch buttons are
// the game's own. The drive ended at any state (a mode switch, its time limits, the debug
// setting off) leaves one sender, no server, no receiver, no scene, no loading screen, no
// battle task and no play, with the touch buttons on again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/task.h"

#include "base/debugflags.h"
#include "core/gameflow.h"
#include "core/gamerule.h"
#include "customize/cstm_drive.h"
#include "customize/customize_imports.h"
#include "customize/gs_loading.h"
#include "support/scoped_imports.h"
#include "ui2d/touch.h"
#include "customize/cstm_task.h"
#include "netform/forms.h"

namespace {

struct FakeSession {
    int senders = 1;
    bool connected = false, server = false, forms = false, pending = false;
    int scenes = 0;
    bool can_connect = true;
    int players = 0;
    int rule_stage = -1, rule_bots = -1, rule_respawn = -1, rule_players = -1, option_time = 0, option_close = 0;
};
FakeSession g;

// The drive runs inside the customise task; a host task stands in for it, so the battle's
// tasks are its children. A screen task the host opened before the drive must outlive it.
std::function<void()> g_in_host;
void host_update(void*) {
    if (g_in_host) g_in_host();
}
void in_host(const std::function<void()>& f) {
    g_in_host = f;
    run_tasks();
    g_in_host = nullptr;
    run_tasks();  // closing tasks go
}
int children_of_host() {
    const TaskInfo* host = find_task(0x6ff0);
    int n = 0;
    for (const TaskInfo* c = host ? host->first_child : nullptr; c; c = c->next_sibling) ++n;
    return n;
}

// The game session, the stage scene and the battle's tasks as the fake counts them; the
// rest of the drive (the debug setting, the set-up receivers, the play, the touch buttons,
// the loading screen, the stage id) is the real game's.
void fake_session(CstmImports& im) {
    im.drive_net_task = [] { return true; };
    // As the network task: a sender stack never changes while connected.
    im.drive_push_local_sender = [] {
        if (g.connected) return false;
        g.senders = 2;
        return true;
    };
    im.drive_pop_senders = [] {
        if (g.connected || g.senders <= 1) return false;
        g.senders = 1;
        return true;
    };
    im.drive_setup_complete = [](const void*) { return g.forms; };
    im.drive_connect = [] {
        if (!g.can_connect || g.senders != 2) return false;
        g.connected = g.server = true;
        return true;
    };
    im.drive_connected = [] { return g.connected; };
    im.drive_game_ready = [] { return g.server; };
    im.drive_send_form = [](AbstractNetForm& f) {
        if (auto* r = dynamic_cast<NetForm_GameRule*>(&f)) {
            g.rule_stage = r->stage;
            g.rule_bots = r->max_bot;
            g.rule_respawn = r->respawn_intvl;
            g.rule_players = r->max_player;
        }
        if (auto* o = dynamic_cast<NetForm_GameOption*>(&f)) {
            g.option_time = o->normal_time;
            g.option_close = o->normal_close_time;
        }
        return true;
    };
    im.drive_send_game_in = [] { ++g.players; };
    im.drive_scene_load = [] {
        ++g.scenes;
        return true;
    };
    im.drive_scene_pending = [] { return g.pending; };
    im.drive_scene_free = [] { --g.scenes; };
    im.drive_open_battle_tasks = [] {
        for (int i = 0; i < 16; ++i) open_task(32, 0x7000 + i, 0x7000 + i, 6);
    };
    im.drive_leave_lobby = [] { g.connected = g.server = false; };
}

void allow_drive(bool on) {
    if (on) debug_flag_set(40);
    else debug_flag_clear(40);
}

class CstmDriveTest : public ::testing::Test {
protected:
    ScopedImports<CstmImports> imports{cstm_imports()};
    CustomizeTaskWork* w = nullptr;
    void SetUp() override {
        g = FakeSession{};
        task_system_init();
        game_flow_reset();
        TaskInfo* host = open_task(16, 0x6ff0, 0x6ff0, 1);
        host->update = host_update;
        in_host([] { open_task(16, 0x6ff1, 0x6ff1, 1); });
        touch_region_task_open();
        run_tasks();
        touch_enable_buttons(true);
        fake_session(cstm_imports());
        allow_drive(true);
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        w->next_mode_id = -1;
    }
    void TearDown() override {
        allow_drive(false);
        close_all_tasks();
        std::free(w);
    }
    void expect_nothing_left(const char* name, const cstm::CustomizeModeTest& m) {
        SCOPED_TRACE(name);
        EXPECT_EQ(g.senders, 1);
        EXPECT_FALSE(g.connected);
        EXPECT_FALSE(g.server);
        EXPECT_EQ(m.setup, nullptr) << "the set-up receiver is freed";
        EXPECT_EQ(g.scenes, 0);
        EXPECT_EQ(children_of_host(), 1) << "the battle's tasks are gone, the screen's own stays";
        EXPECT_TRUE(task_is_alive(0x6ff1));
        EXPECT_FALSE(m.playing);
        EXPECT_EQ(gsld_work(), nullptr) << "the loading screen is closed";
        EXPECT_TRUE(touch_buttons_enabled());
    }
};

TEST_F(CstmDriveTest, EndedAtAnyPointLeavesNothingBehind) {
    const struct {
        const char* name;
        bool allowed, can_connect, forms, pending;
        int frames;       // updates before the mode switch
        int want_state;   // state reached
        bool want_done;   // update reported done (time limit or not allowed)
    } cases[] = {
        {"debug setting off", false, true, true, false, 1, 6, true},
        {"switched away at once", true, true, true, false, 0, 0, false},
        {"switched away while connecting", true, true, false, false, 2, 2, false},
        {"never connects: time limit", true, false, true, false, CSTM_DRIVE_CONNECT_FRAMES + 5, 6, true},
        {"set-up forms never come: time limit", true, true, false, false, CSTM_DRIVE_SETUP_FRAMES + 5, 6, true},
        {"stage never loads: time limit", true, true, true, true, CSTM_DRIVE_LOAD_FRAMES + 5, 6, true},
        {"running, then a mode switch", true, true, true, false, 10, 5, false},
        {"running until the drive's limit", true, true, true, false, CSTM_DRIVE_RUN_FRAMES + 10, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g = FakeSession{};
        allow_drive(c.allowed);
        g.can_connect = c.can_connect;
        g.forms = c.forms;
        g.pending = c.pending;
        cstm::CustomizeModeTest m;
        bool done = false;
        in_host([&] {
            m.begin(*w);
            EXPECT_EQ(touch_buttons_enabled(), !c.allowed) << "the touch buttons are off during the drive";
            for (int f = 0; f < c.frames && !done; ++f) done = m.update(*w);
        });
        EXPECT_EQ(m.state, c.want_state);
        EXPECT_EQ(done, c.want_done);
        if (c.want_state == 5) {
            EXPECT_EQ(children_of_host(), 17);
        }
        in_host([&] { m.end(*w); });
        expect_nothing_left(c.name, m);
    }
}

TEST_F(CstmDriveTest, SetUpFormsNameStageOneWithOneBot) {
    g.forms = true;
    cstm::CustomizeModeTest m;
    m.begin(*w);
    for (int f = 0; f < 10; ++f) m.update(*w);
    ASSERT_EQ(m.state, 5);
    EXPECT_EQ(g.rule_stage, 1);
    EXPECT_EQ(g.rule_bots, 1);
    EXPECT_EQ(g.rule_respawn, 10);
    GameRuleRecord current;
    make_game_rule(-1, &current, nullptr);
    EXPECT_GT(current.max_player, 1);
    EXPECT_EQ(g.rule_players, current.max_player) << "the current rule's player count";
    EXPECT_EQ(g.option_time, -1);
    EXPECT_EQ(g.option_close, 80);
    EXPECT_EQ(game_flow().stage_id, 1);
    EXPECT_EQ(g.players, 1);
    m.end(*w);
}

TEST_F(CstmDriveTest, RequestedOnlyWhenTheDebugSettingAllows) {
    w->mode_id = 1;
    allow_drive(false);
    EXPECT_FALSE(cstm_test_drive_request(*w));
    EXPECT_EQ(w->next_mode_id, -1);
    allow_drive(true);
    w->next_mode_id = 0;  // another change pending
    EXPECT_FALSE(cstm_test_drive_request(*w));
    w->next_mode_id = -1;
    EXPECT_TRUE(cstm_test_drive_request(*w));
    EXPECT_EQ(w->next_mode_id, 7);
}

}  // namespace

namespace {

TEST_F(CstmDriveTest, BusySessionIsNotTouched) {
    g.connected = g.server = true;  // already with a game server: the local sender is refused
    cstm::CustomizeModeTest m;
    m.begin(*w);
    EXPECT_TRUE(m.update(*w));
    m.end(*w);
    EXPECT_TRUE(g.connected) << "the real session is not left";
    EXPECT_FALSE(m.playing);
    EXPECT_EQ(m.setup, nullptr);
    EXPECT_TRUE(touch_buttons_enabled());
}

}  // namespace
