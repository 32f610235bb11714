// The network session's venue start-up check over the venue task's own file service:
// without a service it fails as a venue failure, while the task is not open it waits,
// and as the venue's server on loopback it passes.
#include <gtest/gtest.h>

#include <cstring>

#include "base/task.h"
#include "cabinet.h"
#include "card/opsetting.h"
#include "core/platstart.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/venuecheck.h"
#include "support/scoped_imports.h"
#include "venue/lfs_client.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"
#include "venue_util.h"

namespace {

struct VenueServiceTest : ::testing::Test {
    VenueDir d;
    ScopedImports<GamenetImports> imports{gamenet_imports()};
    const OperatorSetting saved_settings = operator_settings();
    const PlatState saved_plat = plat_state;
    void SetUp() override {
        task_system_init();
        lfs_set_storage_base(d / "cab");
        plat_state.addr_known = true;   // network up
        plat_state.same_subnet = true;
        imports->auth_failed = [] { return true; };  // the authentication gave up: stage 4 follows at once
    }
    void TearDown() override {
        net_startup_checks_release();
        close_all_tasks();
        operator_settings() = saved_settings;
        plat_state = saved_plat;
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
        operator_settings().startup_mode = c.mode;
        VenueTaskConfig off;
        off.enabled = false;
        if (c.open) venue_task_open(off);
        net_startup_checks_setup();
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(startup_check_result(4), c.result);
        EXPECT_EQ(startup_check_flags() & CHECK_FLAG_VENUE_FAILED, c.flags);
        EXPECT_LT(lfs_client_request("req_time", "12345678", 8), 0);
        EXPECT_FALSE(lfs_client_running());
        net_startup_checks_release();
        close_all_tasks();
        task_system_init();
    }
}

TEST_F(VenueServiceTest, TheVenueServerOnLoopbackPasses) {
    bool started = false;
    for (int attempt = 41; attempt < 49 && !started; ++attempt) {
        started = venue_task_try_loopback_server(0x51E1, venue_port_guess(attempt));
        if (!started) {
            close_all_tasks();
            task_system_init();
        }
    }
    ASSERT_TRUE(started);
    operator_settings().startup_mode = 1;
    net_startup_checks_setup();
    ASSERT_TRUE(venue_wait([&] {
        frame();
        const int r = startup_check_result(4);
        return r == CHECK_PASSED || r == CHECK_FAILED;
    }, 20000));
    EXPECT_EQ(startup_check_result(4), CHECK_PASSED);
    EXPECT_TRUE(lfs_client_running());

    // The clock's time request reaches the server and is answered.
    uint8_t payload[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    const int32_t id = lfs_client_request("req_time", payload, sizeof payload);
    ASSERT_GE(id, 0);
    std::string answer;
    int st = 1;
    EXPECT_TRUE(venue_wait([&] {
        run_tasks();
        st = lfs_request_poll(id, &answer);
        return st <= 0;
    }));
    EXPECT_EQ(st, 0);
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_EQ(answer.substr(0, 4), std::string("\x01\x02\x03\x04", 4));  // the send time, echoed
    EXPECT_TRUE(lfs_request_finished(id));
    lfs_request_release(id);
    // The server cabinet has no sync of its own.
    EXPECT_FALSE(binary_sync_start("E:/extend/image0.bin", 2, 0));
    EXPECT_EQ(binary_sync_poll(nullptr, nullptr), 4);
}

}  // namespace
