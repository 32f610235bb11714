// The custom data loader over a counting fake of the resource layer.
#include "customize/custom_loader.h"

#include <map>

#include "customize/custom_data.h"
#include "cstm_fixture.h"

namespace {

uint32_t g_clock = 0;
std::map<int, int> g_loads, g_frees, g_owner;
int g_never_ready = -1;

CstmLoaderResources counting() {
    CstmLoaderResources r;
    r.part_resources = [](uint32_t part, uint32_t colour, CstmLoaderResource out[CSTM_LOADER_RESOURCES]) {
        out[0] = {0, int32_t(part)};
        out[1] = {1, int32_t(1000 + colour)};
        return 2;
    };
    r.arms_objsets = [](int arms, int32_t out[CSTM_LOADER_RESOURCES]) {
        out[0] = 5000 + arms;
        return 1;
    };
    r.load = [](const CstmLoaderResource& x, bool) { ++g_loads[x.id]; };
    r.busy = [](const CstmLoaderResource& x) { return x.id == g_never_ready; };
    r.release = [](const CstmLoaderResource& x) { ++g_frees[x.id]; };
    r.set_owner = [](const CstmLoaderResource& x, int32_t owner) { g_owner[x.id] = owner; };
    r.now_usec = [] { return g_clock; };
    return r;
}

class CstmLoaderTest : public CstmTest {
protected:
    CustomData cd;
    CustomDataLoader l;
    void SetUp() override {
        CstmTest::SetUp();
        g_clock = 0;
        g_loads.clear();
        g_frees.clear();
        g_owner.clear();
        g_never_ready = -1;
        cstm_loader_set_resources(counting());
        cstm_custom_data_init(&cd);
        custom_loader_clear(&l);
    }
    void TearDown() override {
        cstm_loader_set_resources(cstm_loader_default_resources());
        CstmTest::TearDown();
    }
    int steps_until_done() {
        int n = 0;
        while (custom_loader_step(&l, false) && n < 100) {
            ++n;
            g_clock += 16667;
        }
        return n + 1;
    }
};

}  // namespace

TEST_F(CstmLoaderTest, EmptySetUpTakesOneStepPerSlot) {
    CustomData empty;
    custom_loader_begin(&empty, &l);
    EXPECT_EQ(l.state, 1);
    EXPECT_EQ(steps_until_done(), 22);
    EXPECT_EQ(l.state, 3);
    EXPECT_FALSE(custom_loader_is_loading(&l));
    EXPECT_TRUE(g_loads.empty());
}

TEST_F(CstmLoaderTest, LoadsMarksAndReleasesEachResourceOnce) {
    l.owner = 3;
    custom_loader_begin(&cd, &l);
    EXPECT_EQ(g_owner[1 << 13 | 1], 3);  // body part marked before anything loads
    EXPECT_EQ(steps_until_done(), 22);
    EXPECT_EQ(g_loads[5000 + 21], 1);
    EXPECT_EQ(g_loads[5000 + 90], 1);  // the requested arms
    custom_loader_release(&l);
    for (const auto& [id, n] : g_loads) EXPECT_EQ(g_frees[id], n) << id;
    EXPECT_EQ(l.state, 0);
    const auto frees = g_frees;
    custom_loader_release_if_used(&l);  // idle: nothing more
    EXPECT_EQ(g_frees, frees);
}

TEST_F(CstmLoaderTest, SlotThatNeverBecomesReadyIsAbandonedAtTwentySeconds) {
    g_never_ready = 5000 + 46;  // slot 8 (assault special)
    custom_loader_begin(&cd, &l);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(custom_loader_step(&l, false));
    EXPECT_EQ(l.slot, 8);
    EXPECT_TRUE(custom_loader_step(&l, false));  // starts slot 8
    g_clock += 20000000;
    EXPECT_TRUE(custom_loader_step(&l, false));  // exactly 20 s: still waiting
    EXPECT_EQ(l.slot, 8);
    g_clock += 1;
    EXPECT_TRUE(custom_loader_is_loading(&l));  // past the limit: still loading, warned
    EXPECT_FALSE(custom_loader_step(&l, false));  // given up; the load ends
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.failed, 1u << 8);
    EXPECT_EQ(g_frees[5000 + 46], 1);
    EXPECT_EQ(g_loads.count(5000 + 53), 0u);  // later slots never started
    custom_loader_release(&l);
    EXPECT_EQ(g_frees[5000 + 46], 1);  // not freed twice
    for (const auto& [id, n] : g_loads) EXPECT_EQ(g_frees[id], n) << id;
}

TEST_F(CstmLoaderTest, ReleaseInTheMiddleFreesUpToTheStartedSlot) {
    g_never_ready = 5000 + 33;  // slot 6
    custom_loader_begin(&cd, &l);
    for (int i = 0; i < 8; ++i) custom_loader_step(&l, false);
    EXPECT_EQ(l.slot, 6);
    EXPECT_EQ(l.slot_started, 1);
    custom_loader_release(&l);
    EXPECT_EQ(g_frees[5000 + 33], 1);
    EXPECT_EQ(g_frees[5000 + 21], 1);
    EXPECT_EQ(g_frees[1 << 13 | 1], 1);
    EXPECT_EQ(g_frees.count(5000 + 40), 0u);
}

TEST_F(CstmLoaderTest, FinishEndsEvenWithAStuckSlot) {
    g_never_ready = 1 << 13 | 1;
    cstm_loader_set_resources([] {
        CstmLoaderResources r = counting();
        r.now_usec = [] { return g_clock += 1000000; };  // a second per reading
        return r;
    }());
    custom_loader_begin(&cd, &l);
    EXPECT_TRUE(custom_loader_finish(&l));
    EXPECT_EQ(l.state, 3);
    EXPECT_EQ(l.failed, 1u << 2);
}
