// The network session's venue start-up check over the venue task's own file service:
// without a service it fails as a venue failure, while the task is not open it waits,
// and as the venue's server on loopback it passes.
#include <gtest/gtest.h>

#include <cstring>

#include "base/task.h"
#include "cabinet.h"
#include "gamenet/venue_seam.h"
#include "gamenet/venuecheck.h"
#include "venue/lfs_client.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"
#include "venue_util.h"

namespace {

uint8_t g_mode = 0;  // start-up mode: 0 satellite, 1 venue server

const VenueCheckHost kHost = {
    [] { return true; },
    [] { return 1; },  // network up
    [](char out[16]) { std::strcpy(out, "127.0.0.255"); return true; },
    [] { return true; },  // the authentication gave up: stage 4 follows at once
    nullptr, nullptr, nullptr,
    [](uint8_t out[4]) {
        const uint8_t w[4] = {g_mode, 0, 0, 0};
        std::memcpy(out, w, 4);
    },
    nullptr, nullptr, nullptr,
};

struct VenueServiceTest : ::testing::Test {
    VenueDir d;
    void SetUp() override {
        task_system_init();
        lfs_set_storage_base(d / "cab");
        venuecheck_set_host(kHost);
        net_venue_service_install(venue_task_net_service());
    }
    void TearDown() override {
        net_startup_checks_release();
        close_all_tasks();
        net_venue_service_install(nullptr);
        venuecheck_reset_host();
    }
    // One frame: the venue task, then the session's checks.
    void frame() {
        run_tasks();
        net_startup_checks_step();
    }
};

TEST_F(VenueServiceTest, WithoutAServiceTheVenueCheckFails) {
    struct Case {
        const char* name;
        bool open;     // the venue task is open (with its service off)
        uint8_t mode;
        int result;    // the venue stage after a few frames
        uint32_t flags;
    } cases[] = {
        {"satellite, service off", true, 0, CHECK_FAILED, CHECK_FLAG_VENUE_FAILED},
        {"venue server, service off", true, 1, CHECK_FAILED, CHECK_FLAG_VENUE_FAILED},
        {"task not open yet", false, 0, CHECK_RUNNING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_mode = c.mode;
        if (c.open) venue_task_open(VenueTaskConfig{});
        net_startup_checks_setup();
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(startup_check_result(4), c.result);
        EXPECT_EQ(startup_check_flags() & CHECK_FLAG_VENUE_FAILED, c.flags);
        EXPECT_LT(net_venue_service().request("req_time", "12345678", 8), 0);
        EXPECT_FALSE(net_venue_service().client_running());
        net_startup_checks_release();
        close_all_tasks();
        task_system_init();
    }
}

TEST_F(VenueServiceTest, TheVenueServerOnLoopbackPasses) {
    VenueTaskConfig cfg;
    cfg.enabled = true;
    cfg.server = true;
    cfg.group_id = 0x51E1;
    for (int attempt = 41; attempt < 49 && !venue_task_service_started(); ++attempt) {
        cfg.net = venue_net(0, venue_port_guess(attempt));
        cfg.net.bind_addr[3] = 1;  // its own client looks for it at 127.0.0.1
        venue_task_open(cfg);
        run_tasks();
        if (!venue_task_service_started()) {
            close_all_tasks();
            task_system_init();
        }
    }
    ASSERT_TRUE(venue_task_service_started());
    g_mode = 1;
    net_startup_checks_setup();
    ASSERT_TRUE(venue_wait([&] {
        frame();
        const int r = startup_check_result(4);
        return r == CHECK_PASSED || r == CHECK_FAILED;
    }, 20000));
    EXPECT_EQ(startup_check_result(4), CHECK_PASSED);
    EXPECT_TRUE(net_venue_service().client_running());

    // The clock's time request reaches the server and is answered.
    uint8_t payload[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    const int32_t id = net_venue_service().request("req_time", payload, sizeof payload);
    ASSERT_GE(id, 0);
    std::string answer;
    int st = 1;
    EXPECT_TRUE(venue_wait([&] {
        run_tasks();
        st = net_venue_service().poll(id, &answer);
        return st <= 0;
    }));
    EXPECT_EQ(st, 0);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer.substr(0, 4), std::string("\x01\x02\x03\x04", 4));  // the send time, echoed
    EXPECT_TRUE(net_venue_service().request_finished(id));
    net_venue_service().release(id);
}

}  // namespace
