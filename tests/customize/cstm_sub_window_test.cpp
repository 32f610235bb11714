// The sub-monitor's detail windows over the demo layouts and item table: every window fed
// with every event bit and odd cursors reads nothing out of range (AddressSanitizer), the
// chip alerts by case, and the Arms window's magazine blink timing.
#include "customize/cstm_sub_window.h"

#include <gtest/gtest.h>

#include "base/task.h"
#include "customize/cstm_sub.h"
#include "customize/custom_data.h"
#include "cstm_art.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"
#include "ui2d/touch.h"

namespace {

// Sets up a frame with demo layouts, chip rows and custom data, then lets the tests act as the
// window's caller. Each test works on sub->shared directly, because nothing here copies the
// fixture's block over again after creation. Tests that create a window own it: begin comes first,
// then updates and draws, then end and delete.
class CstmSubWindowTest : public CstmTest {
protected:
    CustomizeShared shared{};
    CustomizeSubImpl* sub = nullptr;
    ParamSheet sheets[2];
    PlayerStats stats;
    uint32_t list[4] = {4459, 4503, 25, 0};
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        // Chips 0..3, of costs 4..7, each of its own system.
        chip_table_use([](int chip, ChipRowSpec& r) {
            r.cost = 4 + chip;
            r.type = chip;
            return chip <= 3;
        });
        // Both blocks start equal, and all of shared is filled in before customize_sub_create
        // receives it.
        cstm_custom_data_init(&shared.saved);
        shared.edited = shared.saved;
        shared.stats = &stats;
        shared.mode_id = 7;  // no sub mode of its own
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
    }
    void TearDown() override {
        customize_sub_exit(&sub);
        task_system_init();
        CstmTest::TearDown();
    }
};

}  // namespace

TEST_F(CstmSubWindowTest, EveryWindowFedEveryEventBitReadsNothingOutOfRange) {
    // Kinds -1 and 7 lie just outside the valid 0 to 6 and must give null.
    for (int kind = -1; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        CustomizeSubWindowBase* w = cstm_detail_window_create(kind);
        if (kind < 0 || kind > 6) {
            EXPECT_EQ(w, nullptr);
            continue;
        }
        ASSERT_NE(w, nullptr);
        w->begin(*sub, sheets);
        // Every word gets bit f % 32, while 0x1000 is added to one of the first three in turn:
        // word 0 for frames 0 to 31, word 1 for 32 to 63, word 2 for 64 to 95. So each bit meets
        // 0x1000 in each of those words.
        for (int f = 0; f < 3 * 32 + 4; ++f) {
            CustomizeShared& sh = sub->shared;
            for (int i = 0; i < 4; ++i) sh.events[i] = 1u << (f % 32);
            sh.events[(f / 32) % 3] |= 0x1000u;
            // The cast wraps the product to 16 bits from frame 83 on: 83 * 811 = 67313 becomes
            // 1777.
            sh.cursor_item = uint16_t(f % 3 == 0 ? 4459 : f % 3 == 1 ? 25 : f * 811);
            // The first value runs from -1 to 4 and the second from 0 to 4. Their cycles of 6 and
            // 5 frames meet in all 30 pairs within the 100 frames, and the second never exceeds
            // the four ids in list.
            sh.cursor_entry = ItemPager{f % 6 - 1, f % 5, 0, 7, list};
            sh.part_slot = f % 6 - 1;
            sh.arms_class = f % 6 - 1;
            sh.arms_slot = f % 6 - 1;
            sh.view = f % 8 - 1;
            w->update(*sub, sheets);
            w->draw(*sub, sheets);
        }
        w->end(*sub, sheets);
        delete w;
    }
}

TEST_F(CstmSubWindowTest, ChipAlertsByCase) {
    const struct {
        const char* name;
        uint16_t fitted[3];
        uint32_t cursor_item;
        CstmChipAlerts want;
    } cases[] = {
        {"nothing fitted", {0, 0, 0}, 4459, {false, false, false}},
        {"already fitted", {4459, 0, 0}, 4459, {false, false, false}},
        {"not a chip", {0, 0, 0}, 25, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomizeShared& sh = sub->shared;
        // All 16 chip slots are written, two bytes apart, so no chip from an earlier case stays
        // fitted.
        for (int i = 0; i < 16; ++i) cd_set_u16(sh.saved, cdoff::CHIPS + 2 * size_t(i), i < 3 ? c.fitted[i] : 0);
        uint32_t entry = c.cursor_item;
        // The pager points at the local entry, so the alerts have to be computed while it is in
        // scope.
        sh.cursor_entry = ItemPager{0, 1, 0, 12, &entry};
        const CstmChipAlerts a = cstm_chip_alerts(sh);
        EXPECT_EQ(a.shortage, c.want.shortage);
        EXPECT_EQ(a.same_action, c.want.same_action);
        EXPECT_EQ(a.same_system, c.want.same_system);
    }
    // The same system fitted: only that alert.
    CustomizeShared& sh = sub->shared;
    cd_set_u16(sh.saved, cdoff::CHIPS, 4459);
    for (int i = 1; i < 16; ++i) cd_set_u16(sh.saved, cdoff::CHIPS + 2 * size_t(i), 0);
    // The fixture's rows give each chip its own type, so these replace them to make the two chips
    // share one. The cost of 1 keeps the shortage alert out of the result.
    chip_table_use([](int chip, ChipRowSpec& r) {  // one system for all
        r.cost = 1;
        r.type = 7;
        return chip <= 3;
    });
    uint32_t entry = 4503;
    sh.cursor_entry = ItemPager{0, 1, 0, 12, &entry};
    const CstmChipAlerts a = cstm_chip_alerts(sh);
    EXPECT_TRUE(a.same_system);
    EXPECT_FALSE(a.shortage);
}

TEST_F(CstmSubWindowTest, TheArmsWindowBlinksOffFor150FramesAndOnFor90) {
    auto* w = static_cast<CstmDetailWindow*>(cstm_detail_window_create(1));
    ASSERT_NE(w, nullptr);
    w->begin(*sub, sheets);
    sub->shared.cursor_item = 25;
    w->update(*sub, sheets);  // the first update refreshes: off, 150 frames
    EXPECT_FALSE(w->blink_on);
    // Starts at 1 to count the update above. That one sets the timer to 150 and the next 150 run
    // it down, so the blink turns on at update 151. The limit of 400 ends the loop if it never
    // does.
    int frames = 1;
    while (!w->blink_on && frames < 400) {
        w->update(*sub, sheets);
        ++frames;
    }
    EXPECT_EQ(frames, 151);
    int on = 0;
    while (w->blink_on && on < 400) {
        w->update(*sub, sheets);
        ++on;
    }
    EXPECT_EQ(on, 90);
    // Another refresh restarts the off phase.
    for (int f = 0; f < 40; ++f) w->update(*sub, sheets);
    // The blink is already off here, so only the timer can show the restart: it has been running
    // down for forty frames and must read 150 again.
    sub->shared.events[0] = 1u;
    w->update(*sub, sheets);
    sub->shared.events[0] = 0;
    EXPECT_FALSE(w->blink_on);
    EXPECT_EQ(w->blink_timer, 150);
    w->end(*sub, sheets);
    delete w;
}
