// The robot preview's loader hand-over under storms of reload requests, on the demo set's
// object sets: every reference taken is given back, and the loader of the robot on screen
// only ever holds a finished load.
#include "customize/preview_loaders.h"

#include <algorithm>
#include <vector>

#include "customize/custom_data.h"
#include "cstm_fixture.h"
#include "cstm_rom.h"

namespace {

uint32_t g_clock = 0;

class PreviewLoadersTest : public CstmTest {
protected:
    CstmDemoRom rom;
    void SetUp() override {
        CstmTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(rom.open());
        g_clock = 0;
        cstm_imports().clock_usec = [] { return g_clock; };
    }
    void TearDown() override {
        CstmDemoRom::close();
        CstmTest::TearDown();
    }
};

}  // namespace

TEST_F(PreviewLoadersTest, ReloadStormFreesEveryModelOnce) {
    const struct {
        const char* name;
        std::vector<int> pending_at;  // frames with a reload request
        std::vector<int> both_at;     // frames with a full reload request
        bool stuck_slot;              // the object sets' background loads stall until frame 60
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
        int most_held = 0;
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
            if (!c.stuck_slot || f >= 60) objset_step();  // at last the stalled load comes
            most_held = std::max(most_held, objset_references(objset_find_set("robot_demo")));
            // Never a half-loaded robot on screen.
            EXPECT_TRUE(p.shown.state == 0 || p.shown.state == 3) << f;
            g_clock += c.stuck_slot ? 1000000 : 16667;
        }
        EXPECT_EQ(p.shown.state == 3 && p.loader_state == 3, c.ends_loaded);
        preview_loaders_release(&p);
        EXPECT_GT(most_held, 0) << "the robot's set was loaded";
        EXPECT_EQ(CstmDemoRom::sets_held(), 0) << "every reference given back";
    }
}
