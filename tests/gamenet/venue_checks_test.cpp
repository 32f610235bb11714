// Venue start-up checks, the venue clock, extend-image install (confinement of names and
// paths, the install over the venue's binary sync) and the link monitor, on the real
// venue file service: a venue server on 127.0.0.10 in this process and the venue task as
// this cabinet's client on 127.0.0.11. The servers outside (authentication, title server,
// matching), the clock and the interface tables are the session's imports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/task.h"
#include "base/util.h"
#include "card/opsetting.h"
#include "core/platstart.h"
#include "fakes/tmp_root.h"
#include "gamenet/extimage.h"
#include "gamenet/gamenet_imports.h"
#include "gamenet/venuecheck.h"
#include "platform/board.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "support/scoped_imports.h"
#include "venue/cabinet.h"
#include "venue/lfs_wire.h"
#include "venue/venue_service.h"
#include "venue/venue_task.h"
#include "venue/venue_util.h"

using namespace bytes;
namespace fs = std::filesystem;

namespace {

constexpr int kFps = 60;
constexpr uint32_t kGroup = 0x51E5;

// What the servers outside answer, and the session's clock: virtual, or the real clock
// with an offset (the venue server answers with the real one).
struct World {
    bool auth_failed = false;
    bool online = true;
    int title_level = 2;
    bool matching = true;
    uint64_t now = 1000000;
    bool real_clock = false;
    int64_t offset = 0;
};
World g_w;

void outside_world(GamenetImports& t) {
    t.auth_failed = [] { return g_w.auth_failed; };
    t.session_online = [] { return g_w.online; };
    t.title_link_level = [] { return g_w.title_level; };
    t.matching_usable = [] { return g_w.matching; };
    t.clock_usec = [] { return g_w.real_clock ? uint64_t(int64_t(plat_usec()) + g_w.offset) : g_w.now; };
}

// A venue's server on 127.0.0.10 sharing `share` (its closing schedule is the shared
// settings block).
struct VenueServer {
    std::unique_ptr<LfsServer2> server;
    uint16_t port = 0;
    bool start(const std::string& base, uint32_t group, const std::string& share, int attempt0) {
        for (int attempt = attempt0; attempt < attempt0 + 8; ++attempt) {
            lfs_set_storage_base(base);
            LfsServerConfig cfg;
            cfg.net = venue_net(0, venue_port_guess(attempt));
            cfg.group_id = group;
            cfg.share_base = share;
            std::memcpy(cfg.closing_schedule, "shared-settings-20b!", 20);
            server = std::make_unique<LfsServer2>();
            server->set_file_sharing(true);
            if (server->start(cfg)) {
                port = cfg.net.tcp_port;
                return true;
            }
            server->stop();
        }
        return false;
    }
    ~VenueServer() {
        if (server) server->stop();
    }
};

class VenueTest : public ::testing::Test {
protected:
    TmpRoot root;
    VenueDir d;
    ScopedImports<GamenetImports> imports{gamenet_imports()};
    const OperatorSetting saved_settings = operator_settings();
    const PlatState saved_plat = plat_state;

    void SetUp() override {
        g_w = World{};
        outside_world(*imports);
        task_system_init();
        lfs_set_storage_base(d / "cab");
        plat_state.addr_known = true;
        plat_state.same_subnet = true;
        std::strcpy(plat_state.bcast_text, "127.0.0.255");
        set_word(0, 2, 5);
    }
    void TearDown() override {
        net_startup_checks_release();
        net_venue_clock_release();
        net_extend_image_release();
        net_link_monitor_release();
        extimage_reset_part_paths();
        close_all_tasks();
        operator_settings() = saved_settings;
        plat_state = saved_plat;
    }
    // The start-up word: mode, cabinet number, division.
    static void set_word(int mode, int cabinet, int division) {
        operator_settings().startup_mode = uint8_t(mode);
        operator_settings().satellite_id = int8_t(cabinet);
        operator_settings().division_id = uint8_t(division);
    }
    // This cabinet's venue task as a client of the server at 127.0.0.10:port.
    void open_client(uint16_t port, uint32_t group = kGroup, int cabinet = 2) {
        VenueTaskConfig cfg;
        cfg.cabinet = cabinet;
        cfg.group_id = group;
        cfg.net = venue_net(1, port);
        cfg.probe_address = "127.0.0.10";
        cfg.server_address = "127.0.0.10:" + std::to_string(port);
        venue_task_open(cfg);
        run_tasks();
    }
    LfsSocketServer* transport = nullptr;   // a venue transport this test polls, if any
    void frame() {
        g_w.now += 16667;
        if (transport) transport->poll();
        run_tasks();
        net_startup_checks_step();
        net_venue_clock_step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames (about a millisecond of real time each) until the predicate holds.
    bool frames_until(const std::function<bool()>& pred, int ms = 15000) {
        return venue_wait([&] {
            frame();
            return pred();
        }, ms);
    }
    bool venue_done() {
        const int r = venue_sync_result();
        return r == CHECK_PASSED || r == CHECK_FAILED;
    }
};

TEST_F(VenueTest, AllStagesPassAndTheSatelliteTakesTheSharedSettings) {
    VenueServer srv;
    ASSERT_TRUE(srv.start(d / "srv", kGroup, d / "share", 0));
    open_client(srv.port);
    net_startup_checks_setup();
    ASSERT_TRUE(frames_until([] { return startup_check_result(-1) != CHECK_RUNNING; }));
    for (int s = 0; s < 5; ++s) EXPECT_EQ(startup_check_result(s), CHECK_PASSED) << s;
    EXPECT_EQ(startup_check_result(-1), CHECK_PASSED);
    uint8_t block[20];
    op_setting_get_close_schedule(block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 20), "shared-settings-20b!");
}

TEST_F(VenueTest, AuthenticationFailureSkipsTitleAndMatchingStages) {
    g_w.auth_failed = true;
    net_startup_checks_setup();
    frames(10);
    EXPECT_EQ(startup_check_result(0), CHECK_PASSED);
    EXPECT_EQ(startup_check_result(1), CHECK_FAILED);
    EXPECT_EQ(startup_check_result(2), CHECK_NOT_RUN);
    EXPECT_EQ(startup_check_result(3), CHECK_NOT_RUN);
    EXPECT_EQ(startup_check_result(4), CHECK_RUNNING);   // no venue task yet
}

TEST_F(VenueTest, LocalNetworkOutcomes) {
    struct { const char* name; bool known; bool subnet; int frames; uint32_t flag; int stage0; } cases[] = {
        {"down", true, false, 5, CHECK_FLAG_LAN_DOWN, CHECK_FAILED},
        {"no address for 30 s", false, false, 30 * kFps + 2, CHECK_FLAG_LAN_TIMEOUT, CHECK_FAILED},
        {"no address yet", false, false, 30 * kFps - 5, 0, CHECK_RUNNING},
    };
    for (const auto& c : cases) {
        plat_state.addr_known = c.known;
        plat_state.same_subnet = c.subnet;
        net_startup_checks_setup();
        frames(c.frames);
        EXPECT_EQ(startup_check_flags() & 0x601u, c.flag) << c.name;
        EXPECT_EQ(startup_check_result(0), c.stage0) << c.name;
        if (c.flag == CHECK_FLAG_LAN_DOWN) {
            for (int s = -1; s < 5; ++s) EXPECT_EQ(startup_check_result(s), CHECK_FAILED) << c.name << s;
        }
        net_startup_checks_release();
    }
}

// A board whose network settings do not want networking: the checks start settled, disabled,
// every result failed, and stay so however long they run; the extend-image install is
// refused while the board's install flag byte is set.
TEST_F(VenueTest, NetworkNotWantedSettlesDisabled) {
    const BoardSettings kept = board_settings();
    BoardSettings b = kept;
    b.network_flags = 0;
    b.install_flag = 1;
    board_set_settings(b);
    net_startup_checks_setup();
    frames(40 * kFps);
    EXPECT_EQ(startup_check_flags() & CHECK_FLAG_DISABLED, uint32_t(CHECK_FLAG_DISABLED));
    for (int s = -1; s < 5; ++s) EXPECT_EQ(startup_check_result(s), CHECK_FAILED) << s;
    net_extend_image_setup();
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.9:4"));
    net_extend_image_release();
    net_startup_checks_release();
    board_set_settings(kept);
    net_startup_checks_setup();
    frames(5);
    EXPECT_EQ(startup_check_flags() & CHECK_FLAG_DISABLED, 0u);
    EXPECT_EQ(startup_check_result(0), CHECK_PASSED);
}

TEST_F(VenueTest, FailedFirstPassStaysFailedWhileRetriesRun) {
    VenueTaskConfig off;
    off.enabled = false;   // the venue stage fails at once
    venue_task_open(off);
    g_w.title_level = 0;   // the title server never answers
    net_startup_checks_setup();
    frames(30 * kFps + 20);
    EXPECT_EQ(startup_check_result(2), CHECK_FAILED);
    EXPECT_EQ(startup_check_result(4), CHECK_FAILED);
    EXPECT_EQ(startup_check_result(-1), CHECK_FAILED);
    g_w.title_level = 1;
    frames(15 * kFps + 20);       // the retry goes back to stage 2 and passes
    EXPECT_EQ(startup_check_result(2), CHECK_PASSED);
    EXPECT_EQ(startup_check_result(-1), CHECK_FAILED);
}

TEST_F(VenueTest, VenueConnectionKinds) {
    VenueServer srv;
    ASSERT_TRUE(srv.start(d / "srv", kGroup, d / "share", 10));
    struct Case {
        const char* name;
        uint32_t group;         // this cabinet's
        bool index_taken;       // another connection holds this cabinet's index
        bool listening;         // the server's port is the one asked
        int result;
        uint32_t flags;
    } cases[] = {
        {"this venue's server", kGroup, false, true, CHECK_PASSED, 0},
        {"cabinet index shared", kGroup, true, true, CHECK_PASSED, CHECK_FLAG_EXTRA_SERVER},
        {"another venue's server", kGroup + 1, false, true, CHECK_FAILED, CHECK_FLAG_VENUE_REJECTED},
        {"nobody listening", kGroup, false, false, CHECK_FAILED, CHECK_FLAG_VENUE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LfsClient other;
        if (c.index_taken) {
            lfs_set_storage_base(d / "other");
            other.set_net(venue_net(2, srv.port));
            other.set_group(kGroup, "127.0.0.10");
            other.set_server_address("127.0.0.10:" + std::to_string(srv.port));
            ASSERT_TRUE(other.start(2, 0));
            ASSERT_TRUE(venue_wait([&] { return other.is_available(); }));
            lfs_set_storage_base(d / "cab");
        }
        open_client(c.listening ? srv.port : uint16_t(srv.port + 3), c.group);
        net_startup_checks_setup();
        ASSERT_TRUE(frames_until([&] { return venue_done(); }));
        EXPECT_EQ(venue_sync_result(), c.result);
        frames_until([] { return startup_check_result(4) == CHECK_PASSED || startup_check_result(4) == CHECK_FAILED; },
                     2000);
        EXPECT_EQ(startup_check_result(4), c.result);
        EXPECT_EQ(startup_check_flags() & 0x72u, c.flags);
        net_startup_checks_release();
        close_all_tasks();
        other.stop();
    }
}

// ---- venue clock ----
TEST(VenueClockAnswer, CorrectJumpOrHalve) {
    const uint32_t venue = 4294000000u;   // near the wrap, as the counter gets there
    struct { int32_t error; bool accepted; int32_t after; } cases[] = {
        {5000, true, 5000},          // within a frame: taken
        {-16667, true, -16667},
        {50000, false, 25000},       // halved
        {-60000, false, -30000},
        {83335, false, 41667},
        {200000, false, 200000},     // jumped
        {-90000000, false, -90000000},
    };
    for (const auto& c : cases) {
        // The server read its clock half-way through a 30 ms round trip.
        const uint32_t sent = 1234567u, now = sent + 30000u;
        const uint32_t server = venue + uint32_t(c.error) - 15000u;
        bool accepted = !c.accepted;
        const uint32_t out = venue_clock_correct(venue, sent, server, now, &accepted);
        EXPECT_EQ(accepted, c.accepted) << c.error;
        EXPECT_EQ(int32_t(out - venue), c.after) << c.error;
    }
}

TEST(VenueClockAnswer, ConvergesUnderJitter) {
    uint32_t venue = 0, truth = 123456789u, seed = 12345;
    int accepted_count = 0;
    for (int i = 0; i < 30; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t jitter = int32_t((seed >> 8) % 8001) - 4000;   // 4 ms either way
        bool accepted = false;
        venue = venue_clock_correct(venue, 0, truth - 8333 + uint32_t(jitter), 16667, &accepted);
        accepted_count += accepted;
        truth += 16667;
        venue += 16667;
    }
    EXPECT_GT(accepted_count, 20);
    EXPECT_LE(std::abs(int32_t(venue - truth)), 16667 + 4000);
}

TEST_F(VenueTest, TheClockFollowsTheVenueServer) {
    VenueServer srv;
    ASSERT_TRUE(srv.start(d / "srv", kGroup, d / "share", 20));
    g_w.real_clock = true;
    g_w.offset = 10000000;   // this cabinet's counter runs 10 s ahead of the server's
    open_client(srv.port);
    ASSERT_TRUE(frames_until([] { return lfs_client_running(); }));
    net_venue_clock_setup();
    ASSERT_TRUE(frames_until([] { return std::abs(int32_t(venue_clock_time() - time_get_usec())) < 100000; }));
    EXPECT_TRUE(venue_clock_active());
    // Without the service the clock stops being active.
    close_all_tasks();
    frame();
    EXPECT_FALSE(venue_clock_active());
}

// The venue's transport alone relays the announcements and answers no time request, so
// the venue clock runs on this test's virtual clock only.
TEST_F(VenueTest, AnnouncementsArmAndPend) {
    LfsSocketServer relay;
    uint16_t port = 0;
    for (int attempt = 30; attempt < 38 && port == 0; ++attempt)
        if (relay.init(venue_net(0, venue_port_guess(attempt)), kGroup, 0, nullptr)) port = venue_port_guess(attempt);
    ASSERT_NE(port, 0);
    transport = &relay;
    open_client(port);
    LfsClient other;
    lfs_set_storage_base(d / "other");
    other.set_net(venue_net(2, port));
    other.set_group(kGroup, "127.0.0.10");
    other.set_server_address("127.0.0.10:" + std::to_string(port));
    ASSERT_TRUE(other.start(4, 0));
    ASSERT_TRUE(frames_until([&] { return lfs_client_running() && other.is_available(); }));
    net_venue_clock_setup();
    frame();
    EXPECT_FALSE(net_arm_venue_clock_check());

    // Another cabinet's announcement is taken for one step.
    uint8_t ann[8] = {4, 0, 0, 0};
    put_u32le(ann + 4, venue_clock_time() + 500000);
    ASSERT_GE(other.request("sync_client -type 1", ann, 8, 5), 0);
    bool armed = false;
    ASSERT_TRUE(frames_until([&] { return armed = net_arm_venue_clock_check(); }));
    EXPECT_TRUE(armed);
    EXPECT_TRUE(net_venue_sync_pending());
    frames(31);   // about half a second
    EXPECT_FALSE(net_venue_sync_pending());
    frames(31 * kFps);   // more than 30 s past the target
    EXPECT_TRUE(net_venue_sync_pending());

    // Our own announcement reaches the other cabinet as {id, venue time + 1 s}; coming
    // back to us it is ignored.
    net_venue_clock_setup();
    frame();
    ASSERT_TRUE(net_venue_sync_announce());
    const uint32_t target = venue_clock_time() + 1000000u;
    EXPECT_TRUE(net_venue_sync_pending());
    LfsEvent e;
    ASSERT_TRUE(venue_wait([&] {
        relay.poll();
        // Its own announcement came back to it first.
        while (other.peek_event(&e)) {
            if (e.data.size() == 8 && e.data[0] == 2) return true;
            other.pop_event();
        }
        return false;
    }));
    ASSERT_EQ(e.data.size(), 8u);
    const auto* p = reinterpret_cast<const uint8_t*>(e.data.data());
    EXPECT_EQ(get_u32le(p), 2u);
    EXPECT_NEAR(double(get_u32le(p + 4)), double(target), 16667.0 * 2);
    frames(20);
    EXPECT_FALSE(net_arm_venue_clock_check());
    other.stop();
    close_all_tasks();
    frame();
    EXPECT_FALSE(net_venue_sync_announce());
    transport = nullptr;
    relay.close();
}

// ---- extend image ----
TEST(ExtendImageNames, OnlyPlainNamesPass) {
    const std::string too_long(64, 'a');
    struct { const char* name; bool ok; } cases[] = {
        {"127.0.0.5:17", true}, {"image_1-a", true}, {"10.0.0.1:0", true},
        {"../127.0.0.1:5", false}, {"a/../../b", false}, {"/etc/passwd", false}, {"C:/x", false}, {"c:x", false},
        {"a\\b", false}, {"..", false}, {".hidden", false}, {"", false}, {nullptr, false},
        {"a b", false}, {"name\n", false}, {too_long.c_str(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(extimage_name_acceptable(c.name), c.ok) << (c.name ? c.name : "(null)");
}

TEST(ExtendImagePaths, PartsStayUnderTheStorageRoot) {
    TmpRoot root;
    struct { const char* path; bool ok; } cases[] = {
        {"E:/extend/image0.bin", true}, {"W:/a/b.bin", true},
        {"E:/../../etc/passwd", false}, {"E:/extend/../../x", false}, {"/tmp/x.bin", false}, {"extend/x", false},
        {"E:/", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(extimage_path_confined(c.path), c.ok) << c.path;

    // A part path outside the root switches the install off.
    extimage_set_part_paths("E:/../../../tmp/evil.bin", "E:/extend/image1.bin");
    net_extend_image_setup();
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.1:3"));
    net_extend_image_release();
    extimage_reset_part_paths();
}

TEST(ExtendImageOptions, ByPartSizeForcedAndOption) {
    struct { uint64_t size; bool forced; int part; bool option; uint32_t bits; } cases[] = {
        {0x100000, true, 0, false, 1u | 4u},
        {0x100000, true, 1, false, 1u | 4u | 0x20u},
        {0xA00000, false, 0, false, 1u},
        {0xA00001, false, 0, false, 0u},        // above 10 MiB: no CRC pass
        {0x100000000ull, false, 1, true, 0x20u | 8u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extimage_transfer_options(c.size, c.forced, c.part, c.option), c.bits) << c.size << " " << c.part;
}

// The install copies the venue server's two parts into this cabinet's share folder.
class ExtendImage : public VenueTest {
protected:
    VenueServer srv;
    std::string part[2] = {std::string(300000, '\0'), "second part"};
    std::string local(int i) const { return plat_map_path(std::string(kVenueShareFolder) + "/image" + char('0' + i) + ".bin"); }
    void SetUp() override {
        VenueTest::SetUp();
        for (size_t i = 0; i < part[0].size(); ++i) part[0][i] = char((i * 2654435761u) >> 13);
        put_file(d / "share/image0.bin", part[0]);
        put_file(d / "share/image1.bin", part[1]);
        ASSERT_TRUE(srv.start(d / "srv", kGroup, d / "share", 40));
        open_client(srv.port);
        ASSERT_TRUE(frames_until([] { return lfs_client_running(); }));
        net_extend_image_setup();
    }
    bool steps_until(const std::function<bool()>& pred, int ms = 20000) {
        return venue_wait([&] {
            run_tasks();
            net_extend_image_step();
            return pred();
        }, ms);
    }
};

TEST_F(ExtendImage, ForcedInstallCompletesWithoutReboot) {
    extimage_request_forced();
    ASSERT_TRUE(steps_until([] { return extimage_state() == 11 || extimage_state() == 12; }));
    EXPECT_EQ(net_get_extend_image_status(nullptr, nullptr), 3);
    EXPECT_EQ(get_file(local(0)), part[0]);
    EXPECT_EQ(get_file(local(1)), part[1]);
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.1:1"));   // once per run
}

TEST_F(ExtendImage, NamedInstallRebootsFiveSecondsAfterCompletion) {
    ASSERT_TRUE(net_start_extend_image_install("127.0.0.9:4"));
    net_extend_image_step();
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.9:4"));   // under way
    ASSERT_TRUE(steps_until([] { return extimage_state() == 13 || extimage_state() == 12; }));
    ASSERT_EQ(extimage_state(), 13);
    EXPECT_EQ(get_file(local(1)), part[1]);
    for (int i = 0; i < 5 * kFps - 1; ++i) net_extend_image_step();
    EXPECT_EQ(extimage_state(), 13);
    net_extend_image_step();   // the reboot
    EXPECT_EQ(extimage_state(), 11);
}

TEST_F(ExtendImage, ErrorsRetryWhileMeasuringAndFailATransfer) {
    // The size query of a part the server does not have fails; the retry follows at once.
    fs::remove(d / "share/image1.bin");
    extimage_request_forced();
    ASSERT_TRUE(steps_until([] { return extimage_state() == 6; }));
    net_extend_image_step();
    EXPECT_EQ(extimage_state(), 1);
    // Measured, then the parts vanish: the transfer fails with error 35, no retry.
    put_file(d / "share/image1.bin", part[1]);
    ASSERT_TRUE(steps_until([] { return extimage_state() >= 7; }));
    fs::remove(d / "share/image0.bin");
    fs::remove(d / "share/image1.bin");
    ASSERT_TRUE(steps_until([] { return extimage_state() == 11 || extimage_state() == 12; }));
    int err = 0;
    EXPECT_EQ(net_get_extend_image_status(&err, nullptr), 4);
    EXPECT_EQ(err, 35);
}

// The binary sync copies only files of the share folder, into the share folder.
TEST_F(ExtendImage, TheSyncStaysInsideTheShareFolder) {
    put_file(d / "secret.bin", "outside the share");
    EXPECT_FALSE(binary_sync_start("W:/image0.bin", 2, 0));
    EXPECT_EQ(binary_sync_poll(nullptr, nullptr), 4);
    for (const char* path : {"E:/extend/../../secret.bin", "E:/extend/../extend2/image0.bin"}) {
        SCOPED_TRACE(path);
        if (!binary_sync_start(path, 0, 0)) continue;
        int st = 1;
        ASSERT_TRUE(steps_until([&] { return (st = binary_sync_poll(nullptr, nullptr)) >= 3; }));
        EXPECT_EQ(st, 4);
    }
    EXPECT_FALSE(fs::exists(plat_map_path("E:/secret.bin")));
    EXPECT_FALSE(fs::exists(plat_map_path("E:/extend2/image0.bin")));
}

// ---- link monitor ----
uint32_t g_monitor_local = 0;   // a<<24|... of the connection's local address, 0 none
int g_oper_status = 5;

TEST_F(VenueTest, LinkMonitorFindsTheVenueInterface) {
    VenueServer srv;
    ASSERT_TRUE(srv.start(d / "srv", kGroup, d / "share", 50));
    g_w.real_clock = false;
    imports->tcp_local_addr_for_port = [](uint16_t port, uint8_t* out) {
        if (port != 30000 || g_monitor_local == 0) return false;
        put_u32be(out, g_monitor_local);
        return true;
    };
    imports->iface_count = [] { return 2; };
    imports->iface_oper_status = [](int index, int* st) {
        if (index != 1) return false;
        *st = g_oper_status;
        return true;
    };
    imports->iface_index_for_addr = [](const uint8_t* a) { return a[0] == 127 ? 1 : 0; };
    struct { const char* name; uint32_t local; int status; bool down; } cases[] = {
        {"no connection to the venue port", 0, 5, true},   // index 0: no entry
        {"interface operational", 0x7F000001, 5, false},
        {"interface connected", 0x7F000001, 4, false},
        {"interface without carrier", 0x7F000001, 2, true},
    };
    open_client(srv.port);
    ASSERT_TRUE(frames_until([] { return lfs_client_running(); }));
    for (const auto& c : cases) {
        g_monitor_local = c.local;
        g_oper_status = c.status;
        net_link_monitor_setup();
        net_link_monitor_read_table();
        EXPECT_FALSE(link_monitor_is_down()) << c.name;   // not found yet
        net_link_monitor_step();
        EXPECT_TRUE(link_monitor_active()) << c.name;
        g_w.now += 499000;
        net_link_monitor_step();
        EXPECT_TRUE(link_monitor_is_down()) << c.name;    // first read not due yet
        g_w.now += 1000;
        net_link_monitor_step();
        EXPECT_EQ(link_monitor_is_down(), c.down) << c.name;
        net_link_monitor_release();
    }
    // Without the venue's client the monitor does not start.
    close_all_tasks();
    net_link_monitor_setup();
    net_link_monitor_step();
    EXPECT_FALSE(link_monitor_active());
}

}  // namespace
