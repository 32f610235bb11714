// The test drive over a fake session: a sender stack, an in-process server that runs
// while connected, set-up receivers, the scene and the battle's tasks, all counted. The
// drive ended at any state (a mode switch, its time limits, the debug setting off)
// leaves one sender, no server, no receiver, no scene, no battle task and no play, with
// the touch buttons on again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "base/task.h"

#include "customize/cstm_drive.h"
#include "customize/cstm_task.h"
#include "netform/forms.h"

namespace {

struct FakeSession {
    bool allowed = true;
    int senders = 1;
    bool connected = false, server = false, forms = false, pending = false;
    int setups = 0, plays = 0, scenes = 0, loading = 0;
    bool buttons = true;
    bool can_connect = true;
    int players = 0;
    std::vector<int> stages;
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

CstmDriveLinks fake_links() {
    CstmDriveLinks d;
    d.enabled = [] { return g.allowed; };
    d.net_task = [] { return true; };
    // As the network task: a sender stack never changes while connected.
    d.push_local_sender = [] {
        if (g.connected) return false;
        g.senders = 2;
        return true;
    };
    d.pop_senders = [] {
        if (g.connected || g.senders <= 1) return false;
        g.senders = 1;
        return true;
    };
    d.setup_create = []() -> void* {
        ++g.setups;
        return std::malloc(16);
    };
    d.setup_free = [](void* p) {
        --g.setups;
        std::free(p);
    };
    d.setup_complete = [](const void*) { return g.forms; };
    d.begin_play = [] { ++g.plays; };
    d.end_play = [] { --g.plays; };
    d.button_mode = [](bool on) { g.buttons = on; };
    d.connect = [] {
        if (!g.can_connect || g.senders != 2) return false;
        g.connected = g.server = true;
        return true;
    };
    d.connected = [] { return g.connected; };
    d.game_ready = [] { return g.server; };
    d.send_form = [](AbstractNetForm& f) {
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
    d.rule_counts = [](int* players, int* clients) {
        *players = 8;
        *clients = 8;
    };
    d.set_stage = [](int s) { g.stages.push_back(s); };
    d.send_game_in = [] { ++g.players; };
    d.loading_open = [] { ++g.loading; };
    d.loading_close = [] { --g.loading; };
    d.scene_load = [] {
        ++g.scenes;
        return true;
    };
    d.scene_pending = [] { return g.pending; };
    d.scene_free = [] { --g.scenes; };
    d.open_battle_tasks = [] {
        for (int i = 0; i < 16; ++i) open_task(32, 0x7000 + i, 0x7000 + i, 6);
    };
    d.leave_lobby = [] { g.connected = g.server = false; };
    return d;
}

class CstmDriveTest : public ::testing::Test {
protected:
    CustomizeTaskWork* w = nullptr;
    void SetUp() override {
        g = FakeSession{};
        task_system_init();
        TaskInfo* host = open_task(16, 0x6ff0, 0x6ff0, 1);
        host->update = host_update;
        in_host([] { open_task(16, 0x6ff1, 0x6ff1, 1); });
        cstm_set_drive_links(fake_links());
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        w->next_mode_id = -1;
    }
    void TearDown() override {
        cstm_set_drive_links(CstmDriveLinks{});
        close_all_tasks();
        std::free(w);
    }
    void expect_nothing_left(const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(g.senders, 1);
        EXPECT_FALSE(g.connected);
        EXPECT_FALSE(g.server);
        EXPECT_EQ(g.setups, 0);
        EXPECT_EQ(g.scenes, 0);
        EXPECT_EQ(children_of_host(), 1) << "the battle's tasks are gone, the screen's own stays";
        EXPECT_TRUE(task_is_alive(0x6ff1));
        EXPECT_EQ(g.plays, 0);
        EXPECT_EQ(g.loading, 0);
        EXPECT_TRUE(g.buttons);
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
        g.allowed = c.allowed;
        g.can_connect = c.can_connect;
        g.forms = c.forms;
        g.pending = c.pending;
        cstm::CustomizeModeTest m;
        bool done = false;
        in_host([&] {
            m.begin(*w);
            EXPECT_EQ(g.buttons, !c.allowed) << "the touch buttons are off during the drive";
            for (int f = 0; f < c.frames && !done; ++f) done = m.update(*w);
        });
        EXPECT_EQ(m.state, c.want_state);
        EXPECT_EQ(done, c.want_done);
        if (c.want_state == 5) {
            EXPECT_EQ(children_of_host(), 17);
        }
        in_host([&] { m.end(*w); });
        expect_nothing_left(c.name);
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
    EXPECT_EQ(g.rule_players, 8);
    EXPECT_EQ(g.option_time, -1);
    EXPECT_EQ(g.option_close, 80);
    EXPECT_EQ(g.stages, std::vector<int>{1});
    EXPECT_EQ(g.players, 1);
    m.end(*w);
}

TEST_F(CstmDriveTest, RequestedOnlyWhenTheDebugSettingAllows) {
    w->mode_id = 1;
    g.allowed = false;
    EXPECT_FALSE(cstm_test_drive_request(*w));
    EXPECT_EQ(w->next_mode_id, -1);
    g.allowed = true;
    w->next_mode_id = 0;  // another change pending
    EXPECT_FALSE(cstm_test_drive_request(*w));
    w->next_mode_id = -1;
    EXPECT_TRUE(cstm_test_drive_request(*w));
    EXPECT_EQ(w->next_mode_id, 7);
    cstm_set_drive_links(CstmDriveLinks{});  // no links: never
    w->next_mode_id = -1;
    EXPECT_FALSE(cstm_test_drive_request(*w));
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
    EXPECT_EQ(g.plays, 0);
    EXPECT_EQ(g.setups, 0);
    EXPECT_TRUE(g.buttons);
}

}  // namespace
