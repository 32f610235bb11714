// The authentication client: its address and option rules, its calendar, and one
// authentication against the stand-in inside a network namespace of the test's own
// (the client refuses loopback addresses and always connects to port 80).
#include <gtest/gtest.h>
#include "support/test_paths.h"

#include <arpa/inet.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "netservice/standin_child.h"
#include "netservice/ah/ahabex.h"


namespace {

uint32_t ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

AhAbExInitParam param(const char* serial, uint32_t place, uint32_t server) {
    return {"SBXX", "4.50", serial, 4, place, server, 3};
}

AhAbExResult g_last{};
void record_result(const AhAbExResult* r) { g_last = *r; }

}  // namespace

TEST(AhAbExTest, AddressesOptionsAndCalendar) {
    char work[16];
    const char* refused[] = {"127.0.0.1", "0.1.2.3", "240.0.0.1", "255.255.255.255"};
    for (const char* a : refused) {
        AhAbExInitParam p = param("A7250120000", ip("10.0.0.2"), ip(a));
        EXPECT_EQ(ahAbExInit(work, &p), -97) << a;
        p = param("A7250120000", ip(a), ip("10.0.0.2"));
        EXPECT_EQ(ahAbExInit(work, &p), -97) << a;
    }
    AhAbExInitParam p = param("A7250120000", ip("224.0.0.1"), ip("10.0.0.2"));
    EXPECT_EQ(ahAbExInit(nullptr, &p), -98);
    ASSERT_EQ(ahAbExInit(work, &p), 0);
    EXPECT_EQ(ahAbExGetStatus(), AHE_ABEX_STAT_REVALIDATION);
    AhAbExOption o{1000, 90000, 0};
    EXPECT_EQ(ahAbExSetOption(AHE_ABEX_OPT_AUTH_TIMEOUT, &o), 0);
    o = {1, 0, 0};
    EXPECT_EQ(ahAbExSetOption(2, &o), -97);
    EXPECT_EQ(ahAbExSetOption(7, &o), -97);
    EXPECT_EQ(ahAbExSetOption(AHE_ABEX_OPT_AUTH_MODE, &o), 0);
    ahAbExExit();
    EXPECT_EQ(ahAbExGetStatus(), AHE_ABEX_STAT_ERR_NOINIT);

    const AhAbExDate dates[] = {{1970, 1, 1, 0, 0, 0}, {2024, 2, 29, 12, 0, 0}, {2100, 3, 1, 0, 0, 0}};
    for (const AhAbExDate& d : dates) {
        AhAbExDate back{};
        ahAbExSecondsToDate(ahAbExDateToSeconds(d), &back);
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d.year;
    }
    // The service's calendar makes 2100 a leap year.
    EXPECT_EQ(ahAbExDateToSeconds({2100, 3, 1, 0, 0, 0}) - ahAbExDateToSeconds({2100, 2, 28, 0, 0, 0}), 2 * 86400);
}

// Runs itself inside `unshare -Urn` with a private address on the namespace's loopback.
TEST(AhAbExNs, AuthenticatesAgainstStandIn) {
    if (!std::getenv("QVD_IN_NETNS")) {
        if (run_program({"unshare", "-Urn", "true"}) != 0) GTEST_SKIP() << "unshare -Urn is not available here";
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        EXPECT_EQ(run_program({"unshare", "-Urn", self, "--gtest_filter=AhAbExNs.*"}, "QVD_IN_NETNS=1"), 0);
        return;
    }
    if (run_program({"ip", "link", "set", "lo", "up"}) != 0 ||
        run_program({"ip", "addr", "add", "10.77.0.1/32", "dev", "lo"}) != 0)
        GTEST_SKIP() << "the ip tool cannot set up the namespace's loopback";
    // The stand-in, until it listens; stopped however the test ends.
    StandInChild child;
    ASSERT_TRUE(child.spawn("10.77.0.1"));
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    ASSERT_EQ(std::strncmp(line, "listening on", 12), 0) << line;

    char work[16];
    AhAbExInitParam p = param("A7250129999", ip("10.77.0.1"), ip("10.77.0.1"));
    ASSERT_EQ(ahAbExInit(work, &p), 0);
    AhAbExOption cb{0, reinterpret_cast<intptr_t>(&record_result), 0};
    ASSERT_EQ(ahAbExSetOption(AHE_ABEX_OPT_CALLBACK_FUNC, &cb), 0);
    int status = 0;
    std::string seen;
    for (int i = 0; i < 5000 && (status = ahAbExGetStatus()) != AHE_ABEX_STAT_AUTH_OK; ++i) {
        if (status < 0) seen += std::to_string(status) + "/" + std::to_string(ahAbExGetLastError()) + " ";
        if (status == AHE_ABEX_STAT_RETRY_WAIT) break;
        ahAbExProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(status, AHE_ABEX_STAT_AUTH_OK) << seen;
    const char* v = nullptr;
    ASSERT_EQ(ahAbExGetAuthResponse("uri=", &v), 0);
    EXPECT_EQ(std::string(v).rfind("http://127.0.0.1:", 0), 0u) << v;
    ASSERT_EQ(ahAbExGetAuthResponse("place_id=", &v), 0);
    EXPECT_STREQ(v, "0123");
    ASSERT_EQ(ahAbExGetAuthResponse("name=", &v), 0);
    EXPECT_STREQ(v, "Local Test Arcade");
    EXPECT_EQ(g_last.result, 1);
    EXPECT_EQ(g_last.timezone_minutes, 540);

    ASSERT_EQ(ahAbExDlInstrRequest(), 0);
    for (int i = 0; i < 5000 && ahAbExGetDlInstrFileUri(&v) != 0; ++i) {
        ahAbExProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ahAbExGetDlInstrFileUri(&v), 0);
    EXPECT_NE(std::string(v).find("/dlorder"), std::string::npos);
    ahAbExExit();
}

// A stand-in the operator named is trusted alone: its loopback address passes, any other
// loopback address is still refused, and trusting nothing again restores the refusal.
TEST(AhAbExTest, OnlyTheNamedStandInPassesTheLoopbackRefusal) {
    char work[16];
    ahAbExTrustStandIn(ip("127.0.0.1"), 39080);
    AhAbExInitParam p = param("A7250120000", ip("127.0.0.1"), ip("127.0.0.1"));
    EXPECT_EQ(ahAbExInit(work, &p), 0);
    ahAbExExit();
    p = param("A7250120000", ip("127.0.0.1"), ip("127.0.0.2"));
    EXPECT_EQ(ahAbExInit(work, &p), -97);
    ahAbExTrustStandIn(0, 0);
    p = param("A7250120000", ip("127.0.0.1"), ip("127.0.0.1"));
    EXPECT_EQ(ahAbExInit(work, &p), -97);
}

// The trusted stand-in on 127.0.0.1 at its own port: the authentication reaches it there,
// with no namespace and no port 80.
TEST(AhAbExTest, AuthenticatesAgainstATrustedLoopbackStandIn) {
    StandInChild child;
    ASSERT_TRUE(child.spawn_args({"--data", test_source_dir() + "/tools/nsstand/data"}));
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, child.out), nullptr);
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1) << line;
    ahAbExTrustStandIn(ip("127.0.0.1"), uint16_t(port));
    char work[16];
    AhAbExInitParam p = param("A7250129999", ip("127.0.0.1"), ip("127.0.0.1"));
    ASSERT_EQ(ahAbExInit(work, &p), 0);
    int status = 0;
    for (int i = 0; i < 5000 && (status = ahAbExGetStatus()) != AHE_ABEX_STAT_AUTH_OK; ++i) {
        if (status == AHE_ABEX_STAT_RETRY_WAIT) break;
        ahAbExProcess();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(status, AHE_ABEX_STAT_AUTH_OK);
    const char* v = nullptr;
    ASSERT_EQ(ahAbExGetAuthResponse("uri=", &v), 0);
    EXPECT_EQ(std::string(v), "http://127.0.0.1:" + std::to_string(port) + "/title");
    ahAbExExit();
    ahAbExTrustStandIn(0, 0);
}
