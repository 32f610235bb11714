// The venue task as the program runs it: opened from the task list, stepped per
// frame, closed at exit; off, as the venue's server and as a client cabinet.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/config.h"
#include "base/task.h"
#include "cabinet.h"
#include "netservice/lifecycle.h"
#include "netservice/netservice_imports.h"
#include "netservice/venuelink.h"
#include "card/opsetting.h"
#include "platform/board.h"
#include "platform/cabinet.h"
#include "player/player_system.h"
#include "support/scoped_imports.h"
#include "venue/lfs_syncjobs.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"
#include "kulib/kulib.h"
#include "netservice/short_code.h"
#include "venue_util.h"

namespace {

struct VenueTaskTest : ::testing::Test {
    VenueDir d;
    // The network service's link to the venue task's client, as start-up fills it.
    ScopedImports<NetserviceImports> link{netservice_imports()};
    void SetUp() override {
        netservice_install();
        task_system_init();
        lfs_set_storage_base(d / "cab");
    }
    void TearDown() override {
        close_all_tasks();
    }
    // Runs frames until the predicate holds (or the time runs out).
    bool frames_until(const std::function<bool()>& pred) {
        return venue_wait([&] {
            run_tasks();
            return pred();
        });
    }
};

TEST_F(VenueTaskTest, OffOpensStepsAndClosesWithoutTheNetwork) {
    for (bool server : {false, true}) {
        SCOPED_TRACE(server);
        VenueTaskConfig cfg;
        cfg.enabled = false;
        cfg.server = server;
        venue_task_open(cfg);
        venue_task_open(cfg);  // a second open finds the first
        ASSERT_TRUE(venue_task_is_open());
        for (int i = 0; i < 5; ++i) run_tasks();
        EXPECT_EQ(venue_task_server(), nullptr);
        EXPECT_EQ(venue_task_client(), nullptr);
        EXPECT_FALSE(venue_available());
        EXPECT_LT(venue_request("ls"), 0);
        std::string answer;
        EXPECT_LT(venue_take_response(1, &answer), 0);
        close_all_tasks();
        EXPECT_FALSE(venue_task_is_open());
        task_system_init();
    }
}

// The settings as a cabinet reads them: on unless turned off, or unless the cabinet's
// network is not started (the board wants none, or the operator setting's IFNO byte); a
// bad value is said and ignored (the default stands).
TEST_F(VenueTaskTest, SettingsOnByDefaultBadValuesIgnored) {
    const BoardSettings saved_board = board_settings();
    const OperatorSetting saved_op = operator_settings();
    struct Case {
        const char* text;
        bool enabled;
        uint16_t port;
        const char* said;   // the log line's start, or ""
        uint8_t network = 1, ifno = 0;
    } cases[] = {
        {"VenueServiceEnable = true\n", false, 30000, "venue: off (this cabinet's network is not started)", 0, 0},
        {"", false, 30000, "venue: off (this cabinet's network is not started)", 1, 1},
        {"", true, 30000, ""},
        {"VenueServiceEnable = false\n", false, 30000, ""},
        {"VenueServiceEnable = 0\n", false, 30000, ""},
        {"VenueServiceEnable = true\nVenuePort = 31000\n", true, 31000, ""},
        {"VenueServiceEnable = maybe\n", true, 30000, "venue: VenueServiceEnable \"maybe\" ignored"},
        {"VenuePort = 65534\n", true, 30000, "venue: VenuePort \"65534\" ignored"},
        {"VenuePort = \"30x\"\n", true, 30000, "venue: VenuePort \"30x\" ignored"},
        {"VenueBindAddress = \"10.0.0\"\n", true, 30000, "venue: VenueBindAddress \"10.0.0\" ignored"},
        {"VenueServerAddress = \"10.0.0.1\"\n", true, 30000, "venue: VenueServerAddress \"10.0.0.1\" ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BoardSettings b = saved_board;
        b.network_flags = c.network;
        board_set_settings(b);
        operator_settings().ifno = c.ifno;
        put_file(d / "qvd.conf", c.text);
        config_load((d / "qvd.conf").c_str());
        testing::internal::CaptureStderr();
        const VenueTaskConfig cfg = venue_task_config_from_settings();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cfg.enabled, c.enabled);
        EXPECT_EQ(cfg.net.tcp_port, c.port);
        if (*c.said) {
            EXPECT_NE(log.find(c.said), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("ignored"), std::string::npos) << log;
        }
    }
    board_set_settings(saved_board);
    operator_settings() = saved_op;
    put_file(d / "qvd.conf", "");
    config_load((d / "qvd.conf").c_str());
}

// Several cabinets on one machine: one serves (cabinet 1, or the one the setting names),
// each binds its own address, the others probe the server's; explicit settings still win.
TEST_F(VenueTaskTest, CabinetsOfOneMachineHaveOneServer) {
    struct Case {
        int cabinet;
        const char* text;
        bool server;
        const char* bind;
        const char* probe;
    } cases[] = {
        {0, "", true, "127.0.0.1", "255.255.255.255"},
        {1, "", true, "127.0.0.11", "255.255.255.255"},
        {2, "", false, "127.0.0.12", "127.0.0.11"},
        {3, "", false, "127.0.0.13", "127.0.0.11"},
        {3, "VenueServerCabinet = 3\n", true, "127.0.0.13", "255.255.255.255"},
        {1, "VenueServerCabinet = 3\n", false, "127.0.0.11", "127.0.0.13"},
        {2, "VenueServerCabinet = 0\n", false, "127.0.0.12", "127.0.0.11"},
        {2, "VenueBindAddress = \"10.1.2.3\"\nVenueProbeAddress = \"10.1.2.255\"\n", false, "10.1.2.3", "10.1.2.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cabinet) + " " + c.text);
        put_file(d / "qvd.conf", c.text);
        config_load((d / "qvd.conf").c_str());
        plat_cabinet_set(c.cabinet);
        testing::internal::CaptureStderr();
        const VenueTaskConfig cfg = venue_task_config_from_settings();
        const std::string log = testing::internal::GetCapturedStderr();
        plat_cabinet_set(0);
        EXPECT_EQ(cfg.server, c.server);
        char bind[16];
        std::snprintf(bind, sizeof bind, "%u.%u.%u.%u", cfg.net.bind_addr[0], cfg.net.bind_addr[1], cfg.net.bind_addr[2],
                      cfg.net.bind_addr[3]);
        EXPECT_STREQ(bind, c.bind);
        if (!c.server) {
            EXPECT_EQ(cfg.probe_address, c.probe);
        }
        EXPECT_EQ(log.find("ignored") != std::string::npos, std::string(c.text).find("= 0") != std::string::npos) << log;
    }
    put_file(d / "qvd.conf", "");
    config_load((d / "qvd.conf").c_str());
}

TEST_F(VenueTaskTest, ServerCabinetAnswersAndStopsAtClose) {
    VenueTaskConfig cfg;
    cfg.enabled = true;
    cfg.server = true;
    cfg.group_id = 0x51D3;
    cfg.cabinet = 2;
    uint16_t port = 0;
    for (int attempt = 21; attempt < 29 && !venue_task_service_started(); ++attempt) {
        port = venue_port_guess(attempt);
        cfg.net = venue_net(0, port);
        // Its own client takes answers only from 127.0.0.1 or the expected server.
        cfg.net.bind_addr[3] = 1;
        venue_task_open(cfg);
        run_tasks();
        if (!venue_task_service_started()) {
            close_all_tasks();
            task_system_init();
        }
    }
    ASSERT_TRUE(venue_task_service_started());
    ASSERT_NE(venue_task_server(), nullptr);
    EXPECT_EQ(venue_task_sync(), nullptr);
    // The server cabinet's own client finds its server.
    ASSERT_NE(venue_task_client(), nullptr);
    EXPECT_TRUE(frames_until([] { return venue_available(); }));

    LfsClient c;
    c.set_net(venue_net(1, port));
    c.set_group(cfg.group_id, "127.0.0.1");
    c.set_retry(true, 200000);
    ASSERT_TRUE(c.start(1, 0));
    EXPECT_TRUE(frames_until([&] { return c.is_available(); }));
    // Every client is greeted with the server cabinet's identity word, the venue's LAN id.
    const uint32_t identity = cabinet_identity_word(system_main_id(), 2);
    EXPECT_EQ(c.server_identity(), identity);
    EXPECT_EQ(lfs_lan_id(), identity);
    // The cabinet's announcement of its pilot carries the same LAN id.
    NetForm_GameIn5 in;
    ASSERT_TRUE(PlayerSystem().build_game_in(-1, in));
    EXPECT_EQ(in.lan_id, identity);
    close_all_tasks();
    EXPECT_EQ(lfs_lan_id(), 0u) << "no client, no LAN id";
    EXPECT_EQ(venue_task_server(), nullptr);
    c.stop();
}

TEST_F(VenueTaskTest, ClientCabinetReachesTheServerThroughTheLink) {
    CabinetProcess server;
    uint16_t port = 0;
    const uint32_t group = 0x51D4;
    bool started = false;
    for (int attempt = 31; attempt < 39 && !started; ++attempt) {
        port = venue_port_guess(attempt);
        started = server.start([&] {
            lfs_set_storage_base(d / "srv");
            LfsServerConfig sc;
            sc.net = venue_net(0, port);
            sc.group_id = group;
            return (new LfsServer2())->start(sc);
        });
    }
    ASSERT_TRUE(started);

    // Found by its probe, and named by its address (the server already listening: the
    // client's first connection must be the one it keeps).
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "server address" : "probe");
        VenueTaskConfig cfg;
        cfg.enabled = true;
        cfg.cabinet = 1;
        cfg.group_id = group;
        cfg.net = venue_net(1, port);
        cfg.probe_address = "127.0.0.10";
        if (named) cfg.server_address = "127.0.0.10:" + std::to_string(port);
        venue_task_open(cfg);
        run_tasks();
        ASSERT_NE(venue_task_client(), nullptr);
        ASSERT_NE(venue_task_sync(), nullptr);
        EXPECT_EQ(venue_task_server(), nullptr);
        ASSERT_TRUE(frames_until([] { return venue_available(); }));

        int32_t id = venue_request("get_clients");
        ASSERT_GE(id, 0);
        std::string answer;
        int32_t st = 1;
        EXPECT_TRUE(frames_until([&] { return (st = venue_take_response(id, &answer)) <= 0; }));
        EXPECT_EQ(st, 0);

        close_all_tasks();
        EXPECT_EQ(venue_task_client(), nullptr);
        EXPECT_FALSE(venue_available());
    }
}

}  // namespace
