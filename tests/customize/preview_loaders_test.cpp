// The robot preview's loader hand-over under storms of reload requests, over a counting
// fake of the resource layer: every model loaded is released exactly once, and the
// loader of the robot on screen only ever holds a finished load.
#include "customize/preview_loaders.h"

#include <map>
#include <vector>

#include "customize/custom_data.h"
#include "cstm_fixture.h"

namespace {

uint32_t g_clock = 0;
std::map<int, int> g_loads, g_frees;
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
    r.now_usec = [] { return g_clock; };
    return r;
}

class PreviewLoadersTest : public CstmTest {
protected:
    void SetUp() override {
        CstmTest::SetUp();
        g_clock = 0;
        g_loads.clear();
        g_frees.clear();
        g_never_ready = -1;
        cstm_loader_set_resources(counting());
    }
    void TearDown() override {
        cstm_loader_set_resources(cstm_loader_default_resources());
        CstmTest::TearDown();
    }
};

}  // namespace

TEST_F(PreviewLoadersTest, ReloadStormFreesEveryModelOnce) {
    const struct {
        const char* name;
        std::vector<int> pending_at;  // frames with a reload request
        std::vector<int> both_at;     // frames with a full reload request
        bool stuck_slot;              // one resource never becomes ready
        int switch_at;                // frame of a mode switch (all released), -1 none
        bool ends_loaded;             // a finished robot is shown at the end
    } cases[] = {
        {"one load", {}, {}, false, -1, true},
        {"reload mid-load", {5}, {}, false, -1, true},
        {"full reload mid-load", {5}, {5}, false, -1, true},
        {"storm", {2, 4, 6, 8, 10, 30, 31}, {4, 30}, false, -1, true},
        {"reload after done", {60}, {60}, false, -1, true},
        {"a slot failing", {}, {}, true, -1, true},
        {"mode switch mid-load", {3}, {}, false, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_loads.clear();
        g_frees.clear();
        g_never_ready = c.stuck_slot ? 5000 + 0 : -1;
        CustomData cd;
        cstm_custom_data_init(&cd);
        for (int s = 0; s < 16; ++s) cd_set_u16(cd, cdoff::ARMS + 2 * size_t(s), 25);  // arms id of item 25
        CstmPreviewLoaders p;
        p.reload_pending = p.reload_both = 1;  // the first update: a full reload
        for (int f = 0; f < 120; ++f) {
            for (int k : c.pending_at)
                if (k == f) p.reload_pending = 1;
            for (int k : c.both_at)
                if (k == f) p.reload_both = 1;
            if (f == c.switch_at) {
                preview_loaders_release(&p);
                break;
            }
            preview_loader_update(&cd, &p, true);
            // Never a half-loaded robot on screen.
            EXPECT_TRUE(p.shown.state == 0 || p.shown.state == 3) << f;
            g_clock += c.stuck_slot ? 1000000 : 16667;
            if (c.stuck_slot && f == 60) g_never_ready = -1;  // it comes at last
        }
        EXPECT_EQ(p.shown.state == 3 && p.loader_state == 3, c.ends_loaded);
        preview_loaders_release(&p);
        EXPECT_FALSE(g_loads.empty());
        for (const auto& [id, n] : g_loads) EXPECT_EQ(g_frees[id], n) << "resource " << id;
        for (const auto& [id, n] : g_frees) EXPECT_EQ(g_loads[id], n) << "resource " << id;
    }
}
