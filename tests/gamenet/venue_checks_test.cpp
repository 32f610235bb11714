// Venue start-up checks, the venue clock (virtual clock), extend-image install
// (confinement of names and paths, the install sequence) and the link monitor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <tuple>
#include <map>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "fakes/tmp_root.h"
#include "gamenet/extimage.h"
#include "gamenet/venue_seam.h"
#include "gamenet/venuecheck.h"

using namespace bytes;

namespace {

constexpr int kFps = 60;

// ---- a scripted venue file service on a virtual clock ----
struct FakeVenue : NetVenueService {
    bool running = false;
    bool connected = false;
    int kind = 0;
    int peer = 0;
    bool is_busy = false;
    int srv_state = 2;
    std::string shared_conf;               // answer of "shared_conf" (empty: refused)
    int32_t next_id = 1;
    struct Req {
        std::string cmd;
        std::string payload;
        int status = 1;                    // 1 pending
        std::string answer;
    };
    std::map<int32_t, Req> reqs;
    std::vector<int32_t> released;
    std::deque<std::string> pushed;
    std::vector<std::pair<bool, uint32_t>> link_checks;
    std::vector<std::string> image_names;
    // binary sync
    std::vector<std::tuple<int, int, uint32_t>> sync_starts;
    std::deque<int> sync_script;           // statuses handed out by sync_poll
    uint64_t sync_size = 0;
    float sync_fraction = 0.5f;

    int32_t request(const char* command, const void* payload, size_t size) override {
        Req r;
        r.cmd = command;
        r.payload.assign(static_cast<const char*>(payload ? payload : ""), payload ? size : 0);
        if (r.cmd == "shared_conf") {
            if (shared_conf.empty()) return -1;
            r.status = 0;
            r.answer = shared_conf;
        }
        reqs[next_id] = r;
        return next_id++;
    }
    int poll(int32_t id, std::string* data) override {
        auto it = reqs.find(id);
        if (it == reqs.end()) return -1;
        if (it->second.status == 0 && data) *data = it->second.answer;
        return it->second.status;
    }
    void release(int32_t id) override {
        released.push_back(id);
        reqs.erase(id);
    }
    bool take_pushed(std::string* data) override {
        if (pushed.empty()) return false;
        *data = pushed.front();
        pushed.pop_front();
        return true;
    }
    int server_state() override { return srv_state; }
    bool client_running() override { return running; }
    bool client_connected() override { return connected; }
    bool busy() override { return is_busy; }
    int connection_kind() override { return kind; }
    int peer_state() override { return peer; }
    void set_link_check(bool on, uint32_t usec) override { link_checks.emplace_back(on, usec); }
    void set_extend_image_name(const char* name) override { image_names.push_back(name); }
    bool sync_start(int part, int k, uint32_t options) override {
        sync_starts.emplace_back(part, k, options);
        return true;
    }
    int sync_poll(float* fraction, uint64_t* size) override {
        int st = sync_script.empty() ? 2 : sync_script.front();
        if (!sync_script.empty()) sync_script.pop_front();
        *fraction = sync_fraction;
        *size = sync_size;
        return st;
    }
    // The last outstanding request of a command, or 0.
    int32_t last(const std::string& cmd) const {
        int32_t id = 0;
        for (const auto& [k, r] : reqs)
            if (r.cmd == cmd) id = k;
        return id;
    }
};

struct World {
    int link = 1;              // -1 no address, 1 up, 0 down
    bool wanted = true;
    bool auth_failed = false;
    bool online = false;
    int title_level = 0;
    bool matching = false;
    uint8_t word[4] = {0, 2, 5, 0};
    uint32_t now = 1000000;
    int applied = 0;
};
World g_w;

const VenueCheckHost kHost = {
    [] { return g_w.wanted; },
    [] { return g_w.link; },
    [](char out[16]) { std::strcpy(out, "127.0.0.255"); return true; },
    [] { return g_w.auth_failed; },
    [] { return g_w.online; },
    [] { return g_w.title_level; },
    [] { return g_w.matching; },
    [](uint8_t out[4]) { std::memcpy(out, g_w.word, 4); },
    nullptr,
    [](const uint8_t*) { ++g_w.applied; return true; },
    [] { return g_w.now; },
};

class VenueTest : public ::testing::Test {
protected:
    FakeVenue svc;
    void SetUp() override {
        g_w = World{};
        venuecheck_set_host(kHost);
        net_venue_service_install(&svc);
    }
    void TearDown() override {
        net_startup_checks_release();
        net_venue_clock_release();
        net_venue_service_install(nullptr);
        venuecheck_reset_host();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_w.now += 16667;
            net_startup_checks_step();
            net_venue_clock_step();
        }
    }
};

TEST_F(VenueTest, AllStagesPassAndTheSatelliteTakesTheSharedSettings) {
    svc.running = true;
    svc.shared_conf = std::string(20, '\x01');
    g_w.online = true;
    g_w.title_level = 2;
    g_w.matching = true;
    net_startup_checks_setup();
    frames(40);
    for (int s = 0; s < 5; ++s) EXPECT_EQ(startup_check_result(s), CHECK_PASSED) << s;
    EXPECT_EQ(startup_check_result(-1), CHECK_PASSED);
    EXPECT_EQ(venue_sync_result(), CHECK_PASSED);
    EXPECT_EQ(g_w.applied, 1);
    EXPECT_EQ(svc.last("shared_conf"), 0);   // released
    // The link check: on at 5 s while searching, off, then on at 30 s after the pass.
    ASSERT_GE(svc.link_checks.size(), 3u);
    EXPECT_EQ(svc.link_checks[0], std::make_pair(true, 5000000u));
    EXPECT_EQ(svc.link_checks[2], std::make_pair(true, 30000000u));
}

TEST_F(VenueTest, AuthenticationFailureSkipsTitleAndMatchingStages) {
    g_w.auth_failed = true;
    net_startup_checks_setup();
    frames(10);
    EXPECT_EQ(startup_check_result(0), CHECK_PASSED);
    EXPECT_EQ(startup_check_result(1), CHECK_FAILED);
    EXPECT_EQ(startup_check_result(2), CHECK_NOT_RUN);
    EXPECT_EQ(startup_check_result(3), CHECK_NOT_RUN);
    EXPECT_EQ(startup_check_result(4), CHECK_RUNNING);
}

TEST_F(VenueTest, LocalNetworkOutcomes) {
    struct { const char* name; bool wanted; int link; int frames; uint32_t flag; int stage0; } cases[] = {
        {"not wanted", false, 1, 5, CHECK_FLAG_DISABLED, CHECK_FAILED},
        {"down", true, 0, 5, CHECK_FLAG_LAN_DOWN, CHECK_FAILED},
        {"no address for 30 s", true, -1, 30 * kFps + 2, CHECK_FLAG_LAN_TIMEOUT, CHECK_FAILED},
        {"no address yet", true, -1, 30 * kFps - 5, 0, CHECK_RUNNING},
    };
    for (const auto& c : cases) {
        g_w = World{};
        g_w.wanted = c.wanted;
        g_w.link = c.link;
        net_startup_checks_setup();
        frames(c.frames);
        EXPECT_EQ(startup_check_flags() & 0x601u, c.flag) << c.name;
        EXPECT_EQ(startup_check_result(0), c.stage0) << c.name;
        if (c.flag == CHECK_FLAG_DISABLED || c.flag == CHECK_FLAG_LAN_DOWN) {
            for (int s = -1; s < 5; ++s) EXPECT_EQ(startup_check_result(s), CHECK_FAILED) << c.name << s;
        }
        net_startup_checks_release();
    }
}

TEST_F(VenueTest, FailedFirstPassStaysFailedWhileRetriesRun) {
    svc.running = true;
    svc.shared_conf = std::string(20, '\0');
    g_w.online = true;
    g_w.matching = true;
    net_startup_checks_setup();   // title server never answers
    frames(30 * kFps + 20);
    EXPECT_EQ(startup_check_result(2), CHECK_FAILED);
    EXPECT_EQ(startup_check_result(-1), CHECK_FAILED);
    g_w.title_level = 1;
    frames(15 * kFps + 20);       // the retry goes back to stage 2 and passes
    EXPECT_EQ(startup_check_result(2), CHECK_PASSED);
    EXPECT_EQ(startup_check_result(-1), CHECK_FAILED);
}

TEST_F(VenueTest, VenueConnectionKinds) {
    struct { int kind; int result; uint32_t flags; } cases[] = {
        {0, CHECK_PASSED, 0}, {6, CHECK_PASSED, CHECK_FLAG_EXTRA_SERVER}, {2, CHECK_RUNNING, CHECK_FLAG_VENUE_SEARCHING},
        {3, CHECK_FAILED, CHECK_FLAG_VENUE_REJECTED}, {5, CHECK_FAILED, CHECK_FLAG_VENUE_FAILED},
    };
    for (const auto& c : cases) {
        FakeVenue fresh;
        fresh.running = true;
        fresh.kind = c.kind;
        fresh.shared_conf = std::string(20, '\0');
        net_venue_service_install(&fresh);
        g_w.word[0] = 1;   // the venue server: no shared settings to fetch
        net_startup_checks_setup();
        frames(10);
        EXPECT_EQ(venue_sync_result(), c.result) << c.kind;
        net_startup_checks_release();
        net_venue_service_install(&svc);
    }
    // A shared_conf answer of the wrong size fails the venue stage.
    g_w.word[0] = 0;
    svc.running = true;
    svc.shared_conf = std::string(19, '\0');
    net_startup_checks_setup();
    frames(10);
    EXPECT_EQ(venue_sync_result(), CHECK_FAILED);
    EXPECT_EQ(g_w.applied, 0);
}

// ---- venue clock ----
TEST_F(VenueTest, TimeAnswersCorrectJumpOrHalve) {
    svc.running = true;
    net_venue_clock_setup();
    frames(1);
    struct { int32_t offset; bool requery; int32_t after_max; } cases[] = {
        {5000, false, 1},                  // within a frame: taken
        {50000, true, 25000 + 2},          // halved, asked again at once
        {200000, true, 1},                 // jumped
    };
    for (const auto& c : cases) {
        int32_t id = svc.last("req_time");
        if (id == 0) {
            // Re-queried only every 900 s: force a fresh query through a new set-up.
            net_venue_clock_setup();
            frames(1);
            id = svc.last("req_time");
        }
        ASSERT_NE(id, 0);
        const uint32_t echoed = get_u32le(reinterpret_cast<const uint8_t*>(svc.reqs[id].payload.data()));
        // The answer is read at the next step; the server's time then is our venue
        // time then plus the offset, and half the round trip has passed since it spoke.
        const uint32_t before = venue_clock_time();
        const uint32_t next_now = g_w.now + 16667;
        const uint32_t truth = before + 16667 + uint32_t(c.offset);
        const uint32_t server = truth - (next_now - echoed) / 2;
        uint8_t ans[8];
        put_u32le(ans, echoed);
        put_u32le(ans + 4, server);
        svc.reqs[id].status = 0;
        svc.reqs[id].answer.assign(reinterpret_cast<char*>(ans), 8);
        g_w.now = next_now;
        net_venue_clock_step();
        const int32_t residual = int32_t(truth - venue_clock_time());
        EXPECT_LE(std::abs(residual), c.after_max) << c.offset;
        EXPECT_EQ(svc.last("req_time") != 0, c.requery) << c.offset;
        if (c.requery) {
            // Drop the new query so the next case starts clean.
            svc.release(svc.last("req_time"));
            net_venue_clock_setup();
            frames(1);
        }
    }
}

TEST_F(VenueTest, ClockConvergesUnderJitter) {
    svc.running = true;
    net_venue_clock_setup();
    const uint32_t server_base = 123456789u;   // server clock = host clock + base
    uint32_t seed = 12345;
    int answered = 0;
    for (int f = 0; f < 600 && answered < 30; ++f) {
        g_w.now += 16667;
        net_venue_clock_step();
        int32_t id = svc.last("req_time");
        if (id == 0 || svc.reqs[id].status == 0) continue;
        const uint32_t echoed = get_u32le(reinterpret_cast<const uint8_t*>(svc.reqs[id].payload.data()));
        seed = seed * 1103515245u + 12345u;
        // The server speaks half-way through the round trip, give or take 4 ms of jitter.
        const int32_t jitter = int32_t((seed >> 8) % 8001) - 4000;
        const uint32_t server_now = g_w.now + 8333 + server_base + uint32_t(jitter);
        uint8_t ans[8];
        put_u32le(ans, echoed);
        put_u32le(ans + 4, server_now);
        svc.reqs[id].status = 0;
        svc.reqs[id].answer.assign(reinterpret_cast<char*>(ans), 8);
        ++answered;
    }
    g_w.now += 16667;
    net_venue_clock_step();
    const int32_t error = int32_t(venue_clock_time() - (g_w.now + server_base));
    EXPECT_LE(std::abs(error), 16667 + 4000) << error;
}

TEST_F(VenueTest, AnnouncementsArmAndPend) {
    g_w.word[1] = 2;
    svc.running = true;
    net_venue_clock_setup();
    frames(1);
    EXPECT_FALSE(net_arm_venue_clock_check());
    // Our own announcement is ignored; another cabinet's is taken for one step.
    uint8_t own[8] = {2, 0, 0, 0};
    put_u32le(own + 4, venue_clock_time() + 500000);
    svc.pushed.emplace_back(reinterpret_cast<char*>(own), 8);
    frames(1);
    EXPECT_FALSE(net_arm_venue_clock_check());
    uint8_t other[8] = {4, 0, 0, 0};
    put_u32le(other + 4, venue_clock_time() + 500000);
    svc.pushed.emplace_back(reinterpret_cast<char*>(other), 8);
    frames(1);
    ASSERT_TRUE(net_arm_venue_clock_check());
    EXPECT_TRUE(net_venue_sync_pending());
    frames(31);   // about half a second
    EXPECT_FALSE(net_venue_sync_pending());
    frames(31 * kFps);   // more than 30 s past the target
    EXPECT_TRUE(net_venue_sync_pending());

    // Our own announcement: posted with {id, venue time + 1 s}.
    net_venue_clock_setup();
    frames(1);
    ASSERT_TRUE(net_venue_sync_announce());
    const int32_t id = svc.last("sync_client -type 1");
    ASSERT_NE(id, 0);
    const auto* p = reinterpret_cast<const uint8_t*>(svc.reqs[id].payload.data());
    EXPECT_EQ(get_u32le(p), 2u);
    EXPECT_EQ(get_u32le(p + 4), venue_clock_time() + 1000000u);
    EXPECT_TRUE(net_venue_sync_pending());
    svc.running = false;
    frames(1);
    EXPECT_FALSE(net_venue_sync_announce());
}

// ---- extend image ----
struct ImageWorld {
    bool enabled = true;
    int mode = 1;
    int reboots = 0;
    bool download_option = false;
};
ImageWorld g_img;

ExtImageHost image_host() {
    ExtImageHost h = extimage_host();
    h.enabled = [] { return g_img.enabled; };
    h.startup_mode = [] { return g_img.mode; };
    h.reboot = [] { ++g_img.reboots; };
    h.download_option = [] { return g_img.download_option; };
    return h;
}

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
    FakeVenue svc;
    net_venue_service_install(&svc);
    g_img = ImageWorld{};
    extimage_set_host(image_host());
    extimage_set_part_paths("E:/../../../tmp/evil.bin", "E:/extend/image1.bin");
    net_extend_image_setup();
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.1:3"));
    net_extend_image_release();
    extimage_reset_host();
    net_venue_service_install(nullptr);
}

class ExtendImage : public ::testing::Test {
protected:
    TmpRoot root;
    FakeVenue svc;
    void SetUp() override {
        g_img = ImageWorld{};
        extimage_set_host(image_host());
        net_venue_service_install(&svc);
        svc.connected = true;
        net_extend_image_setup();
    }
    void TearDown() override {
        net_extend_image_release();
        net_venue_service_install(nullptr);
        extimage_reset_host();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) net_extend_image_step();
    }
};

TEST_F(ExtendImage, ForcedInstallCompletesWithoutReboot) {
    svc.sync_size = 0x100000;
    svc.sync_script = {3, 3, 2, 3, 2, 3};   // two size queries, two transfers
    extimage_request_forced();
    steps(40);
    EXPECT_EQ(extimage_state(), 11);
    EXPECT_EQ(g_img.reboots, 0);
    int err = 0;
    float prog = 0;
    EXPECT_EQ(net_get_extend_image_status(&err, &prog), 3);
    ASSERT_EQ(svc.sync_starts.size(), 4u);
    EXPECT_EQ(std::get<1>(svc.sync_starts[0]), 2);
    EXPECT_EQ(std::get<2>(svc.sync_starts[2]), 1u | 4u);
    EXPECT_EQ(std::get<2>(svc.sync_starts[3]), 1u | 4u | 0x20u);
    EXPECT_TRUE(svc.image_names.empty());
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.1:1"));   // once per run
}

TEST_F(ExtendImage, NamedInstallRebootsFiveSecondsAfterCompletion) {
    svc.sync_size = 0xA00001;   // above 10 MiB: no option bit 1
    svc.sync_script = {3, 3, 2, 3, 3};
    ASSERT_TRUE(net_start_extend_image_install("127.0.0.9:4"));
    steps(1);
    EXPECT_FALSE(net_start_extend_image_install("127.0.0.9:4"));   // under way
    steps(14);
    EXPECT_EQ(extimage_state(), 13);
    EXPECT_EQ(svc.image_names, std::vector<std::string>{"127.0.0.9:4"});
    EXPECT_EQ(std::get<2>(svc.sync_starts[2]), 0u);
    steps(5 * kFps - 1);
    EXPECT_EQ(g_img.reboots, 0);
    steps(1);
    EXPECT_EQ(g_img.reboots, 1);
    EXPECT_EQ(extimage_state(), 11);
}

TEST_F(ExtendImage, ErrorsRetryWhileMeasuringAndFailATransfer) {
    svc.sync_size = 10;
    svc.sync_script = {4};                  // the first size query fails
    extimage_request_forced();
    steps(5);
    EXPECT_EQ(extimage_state(), 6);
    steps(1);
    EXPECT_EQ(extimage_state(), 1);         // retried at once
    svc.sync_script = {2, 3, 3, 2, 4};      // then the first transfer fails
    steps(20);
    int err = 0;
    EXPECT_EQ(net_get_extend_image_status(&err, nullptr), 4);
    EXPECT_EQ(err, 35);
    EXPECT_EQ(extimage_state(), 12);
}

TEST(LinkMonitor, NoVenueConnectionReadsAsDown) {
    FakeVenue svc;
    svc.running = true;
    net_venue_service_install(&svc);
    static uint32_t now = 0;
    ExtImageHost h = extimage_host();
    h.tcp_local_addr_for_port = [](uint16_t, uint8_t*) { return false; };
    h.iface_count = [] { return 2; };
    h.iface_oper_status = [](int index, int* st) {
        if (index != 1) return false;
        *st = 5;
        return true;
    };
    h.iface_index_for_addr = [](const uint8_t*) { return 1; };
    h.now_ms = [] { return now; };
    extimage_set_host(h);
    net_link_monitor_setup();
    net_link_monitor_read_table();
    EXPECT_FALSE(link_monitor_is_down());   // not running yet
    net_link_monitor_step();
    EXPECT_TRUE(link_monitor_active());
    now += 600;
    net_link_monitor_step();
    EXPECT_TRUE(link_monitor_is_down());    // index 0: no entry

    // With a connection on interface 1 and the interface running, the link is up.
    h.tcp_local_addr_for_port = [](uint16_t port, uint8_t* out) {
        if (port != 30000) return false;
        out[0] = 127, out[1] = 0, out[2] = 0, out[3] = 1;
        return true;
    };
    extimage_set_host(h);
    net_link_monitor_setup();
    net_link_monitor_read_table();
    net_link_monitor_step();
    now += 499;
    net_link_monitor_step();
    EXPECT_TRUE(link_monitor_is_down());    // first read not due yet
    now += 1;
    net_link_monitor_step();
    EXPECT_FALSE(link_monitor_is_down());
    net_link_monitor_release();
    extimage_reset_host();
    net_venue_service_install(nullptr);
}

}  // namespace
