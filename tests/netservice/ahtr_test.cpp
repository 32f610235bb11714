// The route tracer: its argument and state rules, the table the work area gives, and a
// trace to loopback (reached at the first hop). Probes go to 127.0.0.1 only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <time.h>

#include "netservice/ah/ahtr.h"

namespace {

struct Tracer : ::testing::Test {
    alignas(32) unsigned char work[4240];
    void TearDown() override { ahtrExit(); }
};

TEST_F(Tracer, ArgumentsAndStates) {
    EXPECT_EQ(ahtrSetProbes(3), AHTR_ERR_NOINIT);
    EXPECT_EQ(ahtrInit(work, 2291), AHTR_ERR_ARG);
    EXPECT_EQ(ahtrInit(nullptr, 4240), AHTR_ERR_ARG);
    ASSERT_EQ(ahtrInit(work, sizeof work), AHTR_OK);
    EXPECT_EQ(ahtrInit(work, sizeof work), AHTR_ERR_ALREADY);
    EXPECT_EQ(ahtrTableCapacity(), 36);
    const struct {
        int (*fn)(int);
        int value, expect;
    } rows[] = {
        {ahtrSetMaxTimeToLive, 0, AHTR_ERR_ARG},   {ahtrSetMaxTimeToLive, 100, AHTR_ERR_ARG},
        {ahtrSetMaxTimeToLive, 99, AHTR_OK},       {ahtrSetMaxTimeToLive, 10, AHTR_OK},
        {ahtrSetProbes, 0, AHTR_ERR_ARG},          {ahtrSetEachTimeout, 999, AHTR_ERR_ARG},
        {ahtrSetEachTimeout, 10001, AHTR_ERR_ARG}, {ahtrSetEachTimeout, 1000, AHTR_OK},
    };
    for (const auto& r : rows) EXPECT_EQ(r.fn(r.value), r.expect) << r.value;

    sockaddr_in to{};
    to.sin_family = AF_INET6;
    EXPECT_EQ(ahtrStartTraceroute(nullptr), AHTR_ERR_ARG);
    EXPECT_EQ(ahtrStartTraceroute(&to), AHTR_ERR_FAMILY);
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(ahtrSetProbes(12), AHTR_OK);
    EXPECT_EQ(ahtrStartTraceroute(&to), AHTR_ERR_TABLE);  // 120 probes, 36 entries
    ASSERT_EQ(ahtrSetProbes(3), AHTR_OK);
    ASSERT_EQ(ahtrStartTraceroute(&to), AHTR_OK);
    EXPECT_EQ(ahtrSetProbes(2), AHTR_ERR_BUSY);
    EXPECT_EQ(ahtrStartTraceroute(&to), AHTR_ERR_BUSY);
    ahtrStopTraceroute();
    EXPECT_EQ(ahtrProcess(), AHTR_STATE_READY);
}

TEST_F(Tracer, LoopbackIsOneHop) {
    ASSERT_EQ(ahtrInit(work, sizeof work), AHTR_OK);
    ASSERT_EQ(ahtrSetEachTimeout(1000), AHTR_OK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(ahtrStartTraceroute(&to), AHTR_OK);
    int state = AHTR_STATE_RUNNING;
    for (int i = 0; i < 3000 && state == AHTR_STATE_RUNNING; ++i) {
        state = ahtrProcess();
        struct timespec ts{0, 1000000};
        nanosleep(&ts, nullptr);
    }
    ASSERT_EQ(state, AHTR_STATE_FINISHED);
    int hops = -1;
    EXPECT_EQ(ahtrGetHops(&hops), AHTR_STATE_FINISHED);
    EXPECT_EQ(hops, 1);
    EXPECT_EQ(ahtrGetHops(nullptr), 0);
    // A finished trace may start again.
    EXPECT_EQ(ahtrStartTraceroute(&to), AHTR_OK);
}

}  // namespace
