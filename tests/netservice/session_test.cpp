// The title-server session and its command adapters against the local stand-in title
// server (tools/nsstand) on the loopback: Init to running, a rejected Attend retried,
// a dropped connection, commands polled to their answers, the attend answer's trade list.
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "card/opsetting.h"
#include "gamenet/gn_endpoints.h"
#include "base/task.h"
#include "netservice/ah/resolver.h"
#include "netservice/htmg/htmg.h"
#include "netservice/nupl.h"
#include "netservice/nupl_commands.h"

#include "netservice/standin_child.h"

namespace {

// The stand-in as a child process; its output lines are collected.
class StandIn {
public:
    explicit StandIn(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data", test_source_dir() + "/tools/nsstand/data"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!child_.spawn_args(args)) return;
        char line[256];
        if (std::fgets(line, sizeof line, child_.out)) std::sscanf(line, "listening on 127.0.0.1:%d", &port);
        reader_ = std::thread([this] {
            char l[256];
            while (std::fgets(l, sizeof l, child_.out)) {
                std::lock_guard<std::mutex> g(m_);
                lines_.emplace_back(l);
            }
        });
    }
    ~StandIn() {
        // The reader ends when the stopped child's output closes.
        if (child_.pid > 0) {
            kill(child_.pid, SIGTERM);
            waitpid(child_.pid, nullptr, 0);
            child_.pid = -1;
        }
        if (reader_.joinable()) reader_.join();
    }
    int count(const std::string& command) {
        std::lock_guard<std::mutex> g(m_);
        int n = 0;
        for (const auto& l : lines_)
            if (l.find("nsstand: " + command + " ") == 0) ++n;
        return n;
    }
    std::string log() {
        std::lock_guard<std::mutex> g(m_);
        std::string all;
        for (const auto& l : lines_) all += l;
        return all;
    }
    int port = 0;

private:
    StandInChild child_;
    std::thread reader_;
    std::mutex m_;
    std::vector<std::string> lines_;
};

uint8_t g_block[NUPL_PARAM_BLOCK_BYTES];
uint32_t g_stamps[3];
int g_stores = 0;
int g_server_hour = 12;

bool server_time(struct tm* out) {
    *out = {};
    out->tm_year = 126;
    out->tm_mon = 0;
    out->tm_mday = 1;
    out->tm_hour = g_server_hour;
    return true;
}
bool load_params(uint8_t* b, uint32_t* a, uint32_t* bb, uint32_t* c) {
    std::memcpy(b, g_block, sizeof g_block);
    *a = g_stamps[0];
    *bb = g_stamps[1];
    *c = g_stamps[2];
    return true;
}
bool store_params(const uint8_t* b, uint32_t a, uint32_t bb, uint32_t c) {
    std::memcpy(g_block, b, sizeof g_block);
    g_stamps[0] = a;
    g_stamps[1] = bb;
    g_stamps[2] = c;
    ++g_stores;
    return true;
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        op_setting_init_defaults(&operator_settings());
        operator_settings().flags |= 2u;
        nupl_set_intervals(300, 3000);
        std::memset(g_block, 0, sizeof g_block);
        std::memset(g_stamps, 0, sizeof g_stamps);
        g_stores = 0;
        g_server_hour = 12;
        nupl_task_open();
        run_tasks();
    }
    void TearDown() override {
        close_all_tasks();
        htmg_clear_name_cache();
        ntrslv_shutdown();
        nupl_set_intervals(60000, 30000);
    }
    NetUploadConfig config(int port) {
        NetUploadConfig c;
        c.uri = "http://127.0.0.1:" + std::to_string(port) + "/title";
        c.serial = "A7250123456";
        c.chip_serial = "A7250123456";
        c.place_id = "0123";
        c.title_version = "4.50";
        c.get_server_time = server_time;
        c.load_parameters = load_params;
        c.store_parameters = store_params;
        return c;
    }
    // Runs frames until `done` holds or the bound runs out.
    bool frames_until(const std::function<bool()>& done, int max_ms = 15000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
        while (std::chrono::steady_clock::now() < end) {
            run_tasks();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

}  // namespace

TEST_F(SessionTest, InitToRunningThenCommands) {
    StandIn srv({});
    ASSERT_GT(srv.port, 0);
    EXPECT_EQ(nupl_send_ngword(), NUPL_ERROR);  // not running yet
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([] { return nupl_get_state() == 3; }));
    uint8_t window[4];
    nupl_get_db_window(window);
    EXPECT_EQ(window[0], 4);  // the stand-in's database pauses 04:00 to 04:01
    EXPECT_EQ(window[1], 0);
    EXPECT_EQ(window[2], 4);
    EXPECT_EQ(window[3], 1);
    EXPECT_GE(g_stores, 1);
    ASSERT_TRUE(frames_until([] { return nupl_get_news_text() != nullptr && nupl_get_status() != 1; }));
    EXPECT_STREQ(nupl_get_news_text(), "Local stand-in title server");
    EXPECT_EQ(nupl_get_link_level(), 3);
    const NuplAddress* ms = nupl_get_ms_address();
    ASSERT_NE(ms, nullptr);
    EXPECT_STREQ(ms->host, "127.0.0.1");
    EXPECT_EQ(ms->port, 30100);

    ASSERT_EQ(nupl_send_ngword(), 0);
    std::string words;
    int rc = NUPL_PENDING;
    ASSERT_TRUE(frames_until([&] { return (rc = nupl_recv_ngword(&words)) != NUPL_PENDING; }));
    EXPECT_EQ(rc, 0) << srv.log();
    EXPECT_EQ(words, "badword,worseword");

    ASSERT_EQ(nupl_send_modein({1234, 2, 0, 0}), 0);
    ASSERT_TRUE(frames_until([] { return nupl_get_status() != 1; }));
    EXPECT_EQ(nupl_get_status(), 0);
    EXPECT_EQ(srv.count("modein_request"), 1);
}

// With no matching server in the settings, the network client's matching server is the one
// the title server's Attend answer names (address, matching port, ping port), on offer once
// the session holds it; before the session runs there is none.
TEST_F(SessionTest, TheAttendAnswersMatchingServerIsTheNetworkClientsWhenNoneIsConfigured) {
    gn_endpoints_reset();
    ASSERT_FALSE(gn_endpoints_configured()) << "the settings name no matching server";
    char address[32] = "x";
    int mport = 0, pport = 0;
    EXPECT_FALSE(gn_matching_server_available());
    EXPECT_FALSE(gn_matching_server_info(address, int(sizeof address), &mport, &pport));
    StandIn srv({});
    ASSERT_GT(srv.port, 0);
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([] { return gn_matching_server_available(); }));
    ASSERT_TRUE(gn_matching_server_info(address, int(sizeof address), &mport, &pport));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(mport, 30100);
    EXPECT_EQ(pport, 30);
    EXPECT_FALSE(gn_matching_server_info(address, 0, &mport, &pport)) << "no room";
}

// The serving cabinet's delivery instruction: the stand-in answers with instruction 1, its
// dates taken from Japan time to UTC, its pacing, part size, report interval and work list.
TEST_F(SessionTest, DeliveryInstructionIsAnswered) {
    StandIn srv({});
    ASSERT_GT(srv.port, 0);
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([] { return nupl_get_state() == 3 && nupl_get_status() != 1; }));
    ASSERT_TRUE(frames_until([] { return nupl_send_delivinst() == 0; }));
    DelivInstResult a{};
    int rc = NUPL_PENDING;
    ASSERT_TRUE(frames_until([&] { return (rc = nupl_recv_delivinst(&a)) != NUPL_PENDING; }));
    ASSERT_EQ(rc, 0) << srv.log();
    EXPECT_EQ(a.id, 1u);
    EXPECT_EQ(a.order_time, 1766188800);    // 2025-12-20 00:00:00 UTC
    EXPECT_EQ(a.release_time, 1767193200);  // 2025-12-31 15:00:00 UTC
    EXPECT_EQ(a.interval[0], 10u);
    EXPECT_EQ(a.interval[3], 60u);
    for (uint8_t level : a.cloud) EXPECT_EQ(level, 0);
    EXPECT_EQ(a.part_size, 32768u);
    EXPECT_EQ(a.report_interval, 60u);
    EXPECT_EQ(a.flag, 0u);
    // The work list names the stand-in's own download server.
    const std::string self = "http://127.0.0.1:" + std::to_string(srv.port) + "/delivery/";
    EXPECT_EQ(a.partition, self + "extend_image.bin,1\n" + self + "stage_pack.bin,3");
    EXPECT_EQ(srv.count("delivinst_request"), 1);
}

// One HTTP request to the stand-in on the loopback; the whole answer (the stand-in closes).
std::string http_exchange(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
        send(fd, request.data(), request.size(), 0) == ssize_t(request.size())) {
        char buf[4096];
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, size_t(n));
    }
    close(fd);
    return answer;
}

// The pieces the work list names are fetched from the stand-in whether or not it serves a
// --delivery folder: without one each is answered "not found" and said so, never taken for
// an unreadable title-server request (a cabinet asks again every few seconds).
TEST_F(SessionTest, APieceTheWorkListNamesIsAnsweredWithoutADeliveryFolder) {
    StandIn srv({});
    ASSERT_GT(srv.port, 0);
    for (const char* name : {"extend_image.bin.info", "stage_pack.bin"}) {
        const std::string answer = http_exchange(
            srv.port, std::string("GET /delivery/") + name +
                          " HTTP/1.1\r\nUser-Agent: test\r\nContent-Type: text/plain\r\nConnection: Close\r\n"
                          "Pragma: DFI\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_EQ(answer.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << name << ": " << answer;
    }
    ASSERT_TRUE(frames_until([&] { return srv.count("delivery") == 2; })) << srv.log();
    EXPECT_NE(srv.log().find("nsstand: delivery extend_image.bin not served (no --delivery folder)"), std::string::npos)
        << srv.log();
}

// The attend answer's trade list (customise's exchange offers) is kept by the session in
// its order, type, value and day count; a caller's room bounds the copy.
TEST_F(SessionTest, TheAttendAnswersTradeListIsKept) {
    StandIn srv({"--trade", "1:3021", "--trade", "4:30:120", "--trade", "2:7"});
    ASSERT_GT(srv.port, 0);
    NuplTrade got[4];
    EXPECT_EQ(nupl_get_trades(got, 4), 0);  // no session answer yet
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([] { return nupl_get_state() == 3 && nupl_get_status() != 1; }));
    ASSERT_EQ(nupl_get_trades(got, 4), 3) << srv.log();
    const NuplTrade want[3] = {{1, 3021, 0}, {4, 30, 120}, {2, 7, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].days, want[i].days) << i;
    }
    EXPECT_EQ(nupl_get_trades(got, 2), 2);
    EXPECT_EQ(got[1].id, 30);
}

TEST_F(SessionTest, RejectedAttendIsRetried) {
    StandIn srv({"--reject", "attend:1"});
    ASSERT_GT(srv.port, 0);
    nupl_start(config(srv.port));
    // The stand-in's log lines arrive through a pipe: wait for them too.
    ASSERT_TRUE(frames_until([&] { return nupl_get_state() == 3 && srv.count("attend_request") >= 2; }));
    // The rejected Attend is sent again on its own: the session does not restart from
    // Init (a loaded machine may repeat a slow Init before, which is not this case).
    const std::string log = srv.log();
    const size_t first = log.find("nsstand: attend_request ");
    ASSERT_NE(first, std::string::npos);
    const size_t next = log.find("nsstand: ", first + 1);
    ASSERT_NE(next, std::string::npos) << log;
    EXPECT_EQ(log.compare(next, 24, "nsstand: attend_request "), 0) << log;
}

TEST_F(SessionTest, DroppedConnectionLowersTheLinkAndRecovers) {
    StandIn srv({"--drop", "ping:1"});
    ASSERT_GT(srv.port, 0);
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([&] { return srv.count("ping_request") == 1 && nupl_get_status() == -1; }));
    EXPECT_EQ(nupl_get_link_level(), 0);
    EXPECT_EQ(nupl_get_state(), 3);
    nupl_request_ping();
    ASSERT_TRUE(frames_until([&] { return srv.count("ping_request") == 2 && nupl_get_status() == 0; }));
    EXPECT_EQ(nupl_get_link_level(), 3);
}

TEST_F(SessionTest, ClosedWindowAndDisabledService) {
    StandIn srv({});
    ASSERT_GT(srv.port, 0);
    g_server_hour = 4;  // 04:00, inside the window 04:00..04:01: the title server takes nothing
    nupl_start(config(srv.port));
    ASSERT_TRUE(frames_until([] { return nupl_get_state() == 2; }));
    frames_until([] { return false; }, 700);
    EXPECT_EQ(srv.count("attend_request"), 0);
    EXPECT_FALSE(nupl_is_online());

    operator_settings().flags &= ~2u;
    nupl_start(config(srv.port));
    EXPECT_EQ(nupl_get_state(), 4);
    EXPECT_EQ(nupl_send_ngword(), NUPL_ERROR);
}
