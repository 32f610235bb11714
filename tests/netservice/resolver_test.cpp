// The name resolver: dotted addresses at once, lookups on the worker, failures retried,
// a replaced lookup cancelled. Names come from a table, never from a name server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/frametiming.h"
#include "netservice/ah/resolver.h"

namespace {

std::atomic<int> g_calls{0};
std::atomic<bool> g_fail_first{false};

int table_lookup(const char* name, uint8_t out[4]) {
    const int n = ++g_calls;
    if (g_fail_first && n == 1) return 11002;
    if (std::strcmp(name, "title.test") == 0) {
        const uint8_t a[4] = {10, 1, 2, 3};
        std::memcpy(out, a, 4);
        return 0;
    }
    return 11001;
}

uint32_t addr(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    uint32_t v;
    const uint8_t bytes[4] = {a, b, c, d};
    std::memcpy(&v, bytes, 4);
    return v;
}

// Steps the resolver until the handle leaves "pending" (or the bound runs out).
int32_t settle(ntrslv::DnsReqHandle& h, int frames = 2000) {
    for (int i = 0; i < frames && h.result && h.result->state == ntrslv::LookupResult::kPending; ++i) {
        ntrslv_update(ntrslv_get());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return h.result ? h.result->state : -1;
}

class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = 0;
        g_fail_first = false;
        ntrslv_set_lookup(table_lookup);
    }
    void TearDown() override {
        ntrslv_shutdown();
        ntrslv_set_lookup(nullptr);
    }
};

}  // namespace

TEST_F(ResolverTest, DottedAndNamedHosts) {
    ntrslv::DnsReqHandle dotted, named, unknown;
    ASSERT_TRUE(dotted.resolve("192.168.7.9"));
    ASSERT_TRUE(named.resolve("title.test"));
    ASSERT_TRUE(unknown.resolve("nowhere.test"));
    EXPECT_EQ(settle(dotted), ntrslv::LookupResult::kResolved);
    EXPECT_EQ(dotted.result->address, addr(192, 168, 7, 9));
    EXPECT_EQ(settle(named), ntrslv::LookupResult::kResolved);
    EXPECT_EQ(named.result->address, addr(10, 1, 2, 3));
    EXPECT_EQ(settle(unknown), ntrslv::LookupResult::kFailed);
}

TEST_F(ResolverTest, FailedLookupIsRetried) {
    const float saved = nominal_fps;
    nominal_fps = 1.0f;  // retry after 10 frames
    g_fail_first = true;
    ntrslv::DnsReqHandle h;
    ASSERT_TRUE(h.resolve("title.test"));
    EXPECT_EQ(settle(h), ntrslv::LookupResult::kFailed);
    for (int i = 0; i < 2000 && h.result->state != ntrslv::LookupResult::kResolved; ++i) {
        ntrslv_update(ntrslv_get());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(h.result->state, ntrslv::LookupResult::kResolved);
    EXPECT_GE(g_calls.load(), 2);
    nominal_fps = saved;
}

TEST_F(ResolverTest, NewLookupCancelsTheOld) {
    ntrslv::DnsReqHandle h;
    ASSERT_TRUE(h.resolve("nowhere.test"));
    ASSERT_TRUE(h.resolve("title.test"));  // the first request no longer writes the result
    EXPECT_EQ(settle(h), ntrslv::LookupResult::kResolved);
    for (int i = 0; i < 50; ++i) ntrslv_update(ntrslv_get());
    EXPECT_EQ(h.result->state, ntrslv::LookupResult::kResolved);
    EXPECT_EQ(h.result->address, addr(10, 1, 2, 3));
    // A name too long for the lookup fails rather than being cut.
    ntrslv::DnsReqHandle longname;
    ASSERT_TRUE(longname.resolve(std::string(200, 'a').c_str()));
    EXPECT_EQ(settle(longname), ntrslv::LookupResult::kFailed);
    // No name at all is refused before the worker: the lookup is never asked.
    const int asked = g_calls.load();
    ntrslv::DnsReqHandle empty;
    ASSERT_TRUE(empty.resolve(""));
    EXPECT_EQ(settle(empty), ntrslv::LookupResult::kFailed);
    EXPECT_EQ(g_calls.load(), asked);
}
