/*
 * Runs the update services against scripted PCP servers and checks the states, results and log
 * lines they end with. A test first sets the role, the authentication state and the scripted
 * answers, then calls start(), then steps frames until the state it waits for appears. The role,
 * the flags and the authentication live in process-wide objects, so the fixture clears flags and
 * authentication on both sides of a test. The first tests cover the client and server roles, the
 * later ones the install process and the formatting of the application data area.
 */
#include "venue/updsvc.h"

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/debugflags.h"
#include "app/startup.h"
#include "card/opsetting.h"
#include "core/syssvc.h"
#include "netservice/ntau.h"
#include "support/platsvc_env.h"

namespace fs = std::filesystem;

namespace {

// Two lowercase digits per byte, high half first, so a 16-byte record becomes 32 characters and
// 0x1f becomes "1f".
std::string hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// The cabinet's role (the operator setting's start-up mode: 1 and 2 the venue's server) and
// the title server's authentication as the network service holds them.
struct UpdSvc : PlatSvcEnv {
    void SetUp() override {
        PlatSvcEnv::SetUp();
        forget_authentication();
        app_ctrl_flags = 0;
        debug_flags = 0;
    }
    void TearDown() override {
        app_ctrl_flags = 0;
        debug_flags = 0;
        forget_authentication();
        PlatSvcEnv::TearDown();
    }
    // ntau_state() outlives the fixture, so an address or a given-up state from one test would
    // otherwise steer the start-up of the next.
    static void forget_authentication() {
        ntau::AuthState& a = ntau_state();
        a.enabled = a.authenticated = a.dlinstr_ready = false;
        a.glue_state = 0;
        a.dlinstr_uri.clear();
    }
    static void set_role(int role) { operator_settings().startup_mode = uint8_t(role); }
    // Authenticated, with the download instruction's address when one is given.
    static void authenticate(const char* download = nullptr) {
        ntau::AuthState& a = ntau_state();
        a.enabled = a.authenticated = true;
        // The ready flag and the address change together: without an address the flag is false and
        // the text is cleared, so nothing from an earlier call remains.
        a.dlinstr_ready = download != nullptr;
        a.dlinstr_uri = download ? download : "";
    }
    // The authentication client gave up at its start.
    static void authentication_given_up() {
        // The client stays enabled but is never authenticated here; glue_state 6 is what sets this
        // apart from an authentication still under way.
        ntau_state().enabled = true;
        ntau_state().glue_state = 6;
    }
    void start() {
        // A failed ASSERT returns from start() only, and the test body then goes on with its own
        // checks. The board is not started when the network start-up failed.
        ASSERT_TRUE(net_startup());
        ASSERT_TRUE(board_startup());
    }
    // Steps the services for n frames, letting loopback answers arrive.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            update_services_step();
            // The pause is taken only while one of these servers exists. At 300 microseconds a
            // frame, 3000 frames allow at least 0.9 seconds for the answers.
            if (servers[0] || servers[3] || servers[4] || servers[5] || servers[6]) usleep(300);
        }
    }
    // Steps until done() holds or max frames have passed, so a loaded machine's late
    // loopback answers do not decide the outcome.
    template <class Done>
    void frames_until(Done done, int max) {
        // The condition is tested before each frame, so one that already holds costs no step.
        // Running out of frames is not reported here, which is why the callers check the state
        // again afterwards.
        for (int i = 0; i < max && !done(); ++i) frames(1);
    }
};

TEST_F(UpdSvc, StartUpChecksWithTheStandIn) {
    start();
    const InstallRecord& in = update_services.install;
    // The install states are final as soon as start() returns; no frame has been stepped yet.
    EXPECT_EQ(in.state, 7);
    EXPECT_EQ(in.appdata_state, 7);
    EXPECT_EQ(in.format_state, 2);
    EXPECT_EQ(std::memcmp(in.game_id, "KTRX", 4), 0);
    EXPECT_EQ(bytes::get_u32le(in.slot[0]), 2u) << "slot kind 2 without the wide bits";
    EXPECT_EQ(update_services_shutdown(), 0);
    EXPECT_EQ(update_services_shutdown(), -3) << "the install client is closed";
}

// A client cabinet runs only the catcher; a caught update is a quit request.
TEST_F(UpdSvc, ClientNeverTouchesFetcherOrDeliverer) {
    // Static, so that the handler can use the counter without a capture. It is set again below
    // because a static keeps its value when the test is repeated in one process.
    static int is_update_calls = 0;
    is_update_calls = 0;
    serve(PcpProcess::Catcher, [](const PcpMessage& m) -> std::string {
        if (m.command != "is_update") return "";
        uint8_t rec[16] = {};
        // The first question gets sixteen zero bytes, the second a record whose first byte is 1,
        // which is the caught update.
        rec[0] = ++is_update_calls >= 2 ? 1 : 0;
        return answer(m.command, "success", {{"data", hex(rec, sizeof rec)}});
    });
    start();
    frames_until([] { return update_services.catcher.state == 4; }, 4000);
    EXPECT_FALSE(update_services.server);
    EXPECT_TRUE(update_services.catcher.enabled);
    // KU_ERR_NOT_INIT shows that these two libraries were never initialised in the client role,
    // not merely that they were idle.
    EXPECT_EQ(ku_fetcher_result(), KU_ERR_NOT_INIT);
    EXPECT_EQ(ku_deliver_result(), KU_ERR_NOT_INIT);
    EXPECT_EQ(update_services.catcher.state, 4);
    // State 4 alone must not raise the request; it may come only with the second is_update answer,
    // awaited below.
    EXPECT_FALSE(update_quit_requested());
    frames_until([] { return update_quit_requested(); }, 20000);
    // Exactly two: once the update is caught, the question is not sent again.
    EXPECT_EQ(is_update_calls, 2);
    EXPECT_TRUE(update_quit_requested());
    EXPECT_EQ(update_services_shutdown(), 0);
}

// A server whose fetcher reports a finished download with release answer 1.
TEST_F(UpdSvc, ServerReleaseReadyRaisesTheQuitRequest) {
    // The role, the answers and the authentication are all in place before start(), so the
    // start-up already sees a server cabinet with a download address.
    set_role(1);
    serve(PcpProcess::Fetcher, [](const PcpMessage& m) -> std::string {
        if (m.command == "resume") return answer(m.command, "success", {{"value", "1"}});
        if (m.command == "is_release") return answer(m.command, "success", {{"value", "1"}});
        return "";
    });
    authenticate("http://10.0.0.1/a.bin");
    start();
    frames_until([] { return update_quit_requested(); }, 3000);
    EXPECT_TRUE(update_services.server);
    EXPECT_TRUE(update_services.fetcher.enabled);
    EXPECT_TRUE(update_services.deliverer.enabled);
    EXPECT_EQ(update_services.fetcher.state, 4);
    EXPECT_TRUE(update_quit_requested());
    // The address travels from the authentication state into the fetcher's own record.
    EXPECT_STREQ(update_services.fetcher.auth.url, "http://10.0.0.1/a.bin");
    EXPECT_EQ(update_services_shutdown(), 0);
}

// Up to date: status is read, the deliverer's beacon starts once there is a
// download, and the status page is drawn only with debug flag 17.
TEST_F(UpdSvc, ServerUpToDateDeliversAndShowsStatus) {
    set_role(2);
    serve(PcpProcess::Fetcher, [](const PcpMessage& m) -> std::string {
        if (m.command == "resume") return answer(m.command, "success", {{"value", "1"}});
        return "";
    });
    authentication_given_up();
    start();
    // Both machines are awaited together, since the fetcher and the deliverer reach their states
    // in separate steps.
    frames_until([] { return update_services.fetcher.state == 7 && update_services.deliverer.state == 2; }, 3000);
    const FetcherRecord& f = update_services.fetcher;
    EXPECT_EQ(f.state, 7);
    EXPECT_TRUE(f.status_valid);
    EXPECT_FALSE(update_quit_requested());
    EXPECT_EQ(update_services.deliverer.state, 2);
    uint8_t st[kKuFetcherStatusSize];
    ASSERT_TRUE(fetcher_status_copy(st));
    // The status is read as little-endian 32-bit words, so offset 4 is the second word and offset
    // 8 the third.
    EXPECT_EQ(bytes::get_u32le(st + 4), 9u);
    EXPECT_EQ(bytes::get_u32le(st + 8), 1u) << "third word taken from the slot record's version";
    EXPECT_TRUE(fetcher_info_text().empty());
    debug_flag_set(17);
    const std::string drawn = fetcher_info_text();
    // Each label is followed by a carriage return before the colon, and the comparison includes
    // it. The text is searched rather than compared whole, so other lines may stand around these.
    EXPECT_NE(drawn.find("--- GFETCHER INFO ---\nDOWNLOAD SEQ   \r: 7\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("DOWNLOAD STAT  \r: UP TO DATE\n"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("DOWNLOAD RATIO \r: 0.0\n"), std::string::npos) << drawn;

    // The role switch: only with bit 10; away from idle while switched.
    EXPECT_FALSE(update_request_switch(1));
    app_ctrl_flags |= 1u << 10;
    // The request is only accepted here; the frame after it makes the switch active and turns the
    // deliverer off.
    EXPECT_TRUE(update_request_switch(1));
    frames(1);
    EXPECT_TRUE(update_switch_active());
    EXPECT_FALSE(update_services.deliverer.enabled);
    frames(5);
    // An argument of -1 ends the switch, and within three frames the deliverer is enabled again.
    EXPECT_TRUE(update_request_switch(-1));
    frames(3);
    EXPECT_FALSE(update_switch_active());
    EXPECT_TRUE(update_services.deliverer.enabled);
    EXPECT_EQ(update_services_shutdown(), 0);
}

// Malformed fetcher answers count as errors; more than 100 force the status state.
TEST_F(UpdSvc, FetcherErrorsAreCountedAndForceStatus) {
    set_role(1);
    serve(PcpProcess::Fetcher, [](const PcpMessage& m) -> std::string {
        // The answer names the right command but carries a result word outside the known ones, so
        // it counts as a protocol error.
        if (m.command == "set_auth_params") return "response=set_auth_params\r\nresult=what\r\n\r\n";
        if (m.command == "get_status") return answer(m.command, "busy");
        return "";
    });
    authenticate("http://10.0.0.1/b.bin");
    start();
    for (int i = 0; i < 2000 && update_services.fetcher.state != 5; ++i) frames(1);
    EXPECT_EQ(update_services.fetcher.state, 5);
    // The limit has to be passed, not just reached: the earliest count that satisfies this is 101.
    EXPECT_GT(update_services.fetcher.error_count, 100);
    EXPECT_EQ(update_services.fetcher.error_copy, KU_ERR_PROTOCOL);
    EXPECT_EQ(update_services_shutdown(), 0);
}

// Busy answers of the install process send the question again.
TEST_F(UpdSvc, InstallMachineRetriesBusyAnswers) {
    static int app_calls = 0;
    app_calls = 0;
    serve(PcpProcess::Install, [](const PcpMessage& m) -> std::string {
        if (m.command == "get_application_status") {
            // Calls 1 and 2 are answered busy and call 3 with value 4, so the count has to end at
            // exactly 3. The retries all happen inside start().
            if (++app_calls < 3) return answer(m.command, "busy");
            return answer(m.command, "success", {{"value", "4"}});
        }
        return "";
    });
    start();
    EXPECT_EQ(app_calls, 3);
    EXPECT_EQ(update_services.install.state, 7);
    EXPECT_EQ(bytes::get_u32le(update_services.install.slot[0]), 6u) << "bit 0x4 asks slot kind 6";
    EXPECT_EQ(bytes::get_u32le(update_services.install.slot[1]), 3u);
    update_services_shutdown();
}

// Format state 4 on a board whose history names another game formats the area.
TEST_F(UpdSvc, ApplicationDataFormatDecisions) {
    struct Case {
        const char* format;
        bool extend;
        int need;
    };
    // The board's game id is ABCD in each case. Formats 3 and 4 then need formatting, 2 does not,
    // and 5 does not either when the extend files are present.
    const Case cases[] = {{"3", false, 1}, {"4", false, 1}, {"5", true, 0}, {"2", false, 0}};
    int32_t level = log_get_level();
    // The level is global: it is raised so that the storage lines reach stderr, and the saved
    // value is put back after the loop.
    log_set_level(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ku_test_reset_all();
        // The server already in this slot is stopped and the slot cleared before serve() installs
        // the handler of this case.
        pcp_server_stop(servers[int(PcpProcess::Install)]);
        servers[int(PcpProcess::Install)] = nullptr;
        // The handler captures nothing and reads these statics, so they are set anew for each
        // case.
        static std::string fmt;
        static int formats = 0;
        fmt = c.format;
        formats = 0;
        serve(PcpProcess::Install, [](const PcpMessage& m) -> std::string {
            if (m.command == "get_appdata_status")
                return answer(m.command, "success", {{"format", fmt}, {"game_id", "ABCD"}});
            // The call is only counted; the handler then returns an empty string, as for the
            // commands it does not script.
            if (m.command == "format_appdata") ++formats;
            return "";
        });
        storage_setup_roots(false);
        fs::remove_all(host("w"));
        fs::remove_all(host("y"));
        fs::remove_all(root + "/board");  // a board of another game each time (each start-up stamps it)
        if (c.extend) {
            fs::create_directories(host("w"));
            touch(host("KTRX.extend"));
            touch(host("KTRX.extend.complete"));
            touch(host("y/sub/old.bin"));
            touch(host("y/KTRX.extend"));
        }
        // The lines checked below are written during start(), so the capture has to begin before
        // it.
        testing::internal::CaptureStderr();
        start();
        std::string err = testing::internal::GetCapturedStderr();
        char line[128];
        // The id is logged as the hex codes of its letters: A to D are 41 to 44, so ABCD gives
        // 41424344.
        std::snprintf(line, sizeof line, "Storage: format=%s game_id=41424344 need_format=%d", c.format, c.need);
        EXPECT_NE(err.find(line), std::string::npos) << err;
        EXPECT_EQ(formats, c.need);
        EXPECT_EQ(update_services.install.appdata_state, 7);
        if (c.need) {
            EXPECT_NE(err.find("Storage: success formating application data area."), std::string::npos);
        }
        if (c.extend) {
            // Old content under y is deleted, while the marker file beside it has to survive.
            EXPECT_FALSE(exists(host("y/sub")));
            EXPECT_TRUE(exists(host("y/KTRX.extend")));
            EXPECT_NE(err.find("delete directory: "), std::string::npos);
        }
        update_services_shutdown();
        platform_shutdown();
    }
    log_set_level(level);
}

TEST_F(UpdSvc, FailedFormatIsNotReportedAsSuccess) {
    serve(PcpProcess::Install, [](const PcpMessage& m) -> std::string {
        // The id is this game's own, so format 3 alone leads to the format request, which the next
        // line refuses.
        if (m.command == "get_appdata_status") return answer(m.command, "success", {{"format", "3"}, {"game_id", "KTRX"}});
        if (m.command == "format_appdata") return answer(m.command, "invalid_parameter");
        return "";
    });
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    // State 8 is the failed end, against 7 in the cases that succeed.
    EXPECT_EQ(update_services.install.appdata_state, 8);
    EXPECT_EQ(err.find("success formating"), std::string::npos) << err;
    update_services_shutdown();
}

TEST_F(UpdSvc, SilentInstallProcessDoesNotHoldStartUpForEver) {
    serve(PcpProcess::Install, [](const PcpMessage& m) -> std::string {
        if (m.command == "get_slot_status") return answer(m.command, "busy");
        return "";
    });
    update_services_test_set_waits(300, 5000);  // only the busy install is cut short
    start();
    update_services_test_set_waits(0, 0);
    // The application data check still finishes although the slot question is answered busy each
    // time; only the install machine stops short of 7.
    EXPECT_EQ(update_services.install.appdata_state, 7);
    EXPECT_NE(update_services.install.state, 7);
    update_services_shutdown();
}

}  // namespace
