// The closing-time notice on a virtual clock: the rows reached before closing and
// maintenance, what they allow, the notice text, and the restart after maintenance,
// which reaches the (fake) reboot service only in the modes that allow it.
#include "hud/closing_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numeric.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "modes/sysmode.h"
#include "support/test_card.h"
#include "hud/hud_imports.h"
#include "platform/reboot.h"
#include "support/scoped_imports.h"
#include "widget_art.h"

namespace {

// Runs the closing notice against deadlines held in static fields, so a test moves time by
// assigning seconds and stepping updates. The fixture routes the notice's imports and the restart
// service to those fields, and its reference members let test bodies write them by plain name. A
// test sets the deadlines and the system mode, calls start(), then reads the notice's view and
// accessors, with further updates where frames must pass. The deadlines do not count down by
// themselves: a value stays until the test changes it.
struct ClosingCard : TestCard {
    ClosingCard() { pd.status |= pdstatus::SESSION; }  // the player is in a play
};

// The deadlines and clocks the notice reads, and the platform's restart service, as a test
// sets them.
struct ClosingClock {
    // Seconds left, with -1 for no deadline. 0 is a real value meaning the time has come, which is
    // why closing_active tests for >= 0. The fields are static because the import lambdas capture
    // nothing.
    static inline int to_close = -1, to_maint = -1, to_national = -1, to_data = -1;
    static inline int64_t wall = 0;
    static inline int reboots = 0;
};

class Closing : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        widget_art_load();
        task_system_init();
        ClosingClock::to_close = ClosingClock::to_maint = ClosingClock::to_national = ClosingClock::to_data = -1;
        ClosingClock::reboots = 0;
        // t = 7 (t mod 5 = 2, t mod 50 = 7) and a wall time that draws r = 1: 10 + 15 + 6 = 31 seconds.
        ClosingClock::wall = 0;
        for (int64_t w = 0; w < 100000; ++w) {
            // The 7 must equal what micro_clock returns below; with another value the wall time
            // found here would no longer stand for the draw of 1 that the restart test's delay
            // depends on. The seed is rebuilt on each pass because the draw takes it by address.
            uint32_t seed = uint32_t(w) ^ 7u;
            if (rand_range_lcg(0, &seed, 10) == 1) {
                ClosingClock::wall = w;
                break;
            }
        }
        imports->closing_active = [] { return ClosingClock::to_close >= 0; };
        imports->seconds_to_close = [] { return ClosingClock::to_close; };
        imports->seconds_to_maintenance = [] { return ClosingClock::to_maint; };
        imports->seconds_to_national_end = [] { return ClosingClock::to_national; };
        imports->seconds_to_data_end = [] { return ClosingClock::to_data; };
        imports->micro_clock = [] { return 7u; };
        imports->wall_time = [] { return ClosingClock::wall; };
        plat_reboot_install([] { ++ClosingClock::reboots; });
        plat_reboot_allow(true);
        // mode is a reference into the shared system state, so the old value is kept for TearDown
        // to put back; otherwise later tests would inherit this one's mode.
        saved_mode = mode;
        mode = 3;
    }
    void TearDown() override {
        // Closed while the test's imports are still in place: the ScopedImports member is
        // destroyed only after this body ends.
        closing_notice_close();
        plat_reboot_allow(false);
        plat_reboot_install(nullptr);
        mode = saved_mode;
    }
    // The single update lets the view reflect the deadlines set just before the call. Tests call
    // this repeatedly without closing in between.
    void start() {
        closing_notice_init();
        closing_notice_update();
    }
    ScopedImports<HudImports> imports{hud_imports()};
    ClosingCard fake;
    int& to_close = ClosingClock::to_close;
    int& to_maint = ClosingClock::to_maint;
    int& to_national = ClosingClock::to_national;
    int& to_data = ClosingClock::to_data;
    int& reboots = ClosingClock::reboots;
    int& mode = sysmode_state().mode;
    TestCard::Present& card = fake.card_present;
    int saved_mode = 0;
};

TEST_F(Closing, RowsBeforeClosingAndMaintenance) {
    // A limit of -1 goes with no row reached, and 0 with play refused. A null headline means the
    // notice must be hidden. In the last case both deadlines give 800 on their own, so it checks
    // the joined text but not which limit wins.
    struct Case {
        int close, maint;
        int type_close, type_maint, limit;
        bool play, purchase_stopped;
        const char* headline;
    } cases[] = {
        {45 * 60, -1, 2, 0, 800, true, false, "閉店まで45分"},
        {65 * 60, -1, 2, 0, 1800, true, false, "閉店まで65分"},
        {25 * 60, -1, 3, 0, 0, false, false, "閉店まで25分"},
        {4 * 60, -1, 5, 0, 0, false, true, "閉店まで4分"},
        {0, -1, 6, 0, 0, false, true, "閉店時間です"},
        {-1, 10 * 60, 0, 9, 800, true, false, "メンテナンスまで10分"},
        {-1, 35 * 60, 0, 9, 1800, true, false, "メンテナンスまで35分"},
        {-1, 80 * 60, 0, 0, -1, true, false, nullptr},
        {45 * 60, 10 * 60, 2, 9, 800, true, false, "閉店まで45分/メンテナンスまで10分"},
    };
    for (const Case& c : cases) {
        to_close = c.close;
        to_maint = c.maint;
        start();
        const ClosingView v = closing_notice_view();
        EXPECT_EQ(v.type[0], c.type_close) << c.close;
        EXPECT_EQ(v.type[1], c.type_maint) << c.maint;
        EXPECT_EQ(closing_notice_gp_limit(), c.limit) << c.close << " " << c.maint;
        EXPECT_EQ(closing_notice_allows_play(), c.play) << c.close;
        EXPECT_EQ(v.purchase_stopped, c.purchase_stopped) << c.close;
        EXPECT_EQ(v.visible, c.headline != nullptr);
        if (c.headline) {
            EXPECT_NE(std::string(v.text).find(c.headline), std::string::npos) << v.text;
        }
    }
}

TEST_F(Closing, NoticeTextNamesLimitAndStop) {
    to_close = 45 * 60;
    start();
    const std::string t = closing_notice_view().text;
    EXPECT_NE(t.find("購入限界ＧＰ:800ＧＰ\n"), std::string::npos) << t;
    // 45 minutes to closing less the 15 named here puts the stop at 30 minutes before closing, in
    // line with the 25-minute row above, which refuses play.
    EXPECT_NE(t.find("あと15分で、新規プレイ・ＧＰ購入受付・コンティニューを停止します。"), std::string::npos) << t;
    EXPECT_STREQ(closing_notice_view().frame, "waku_LL");
    // Hidden modes show nothing but still decide play.
    mode = 13;
    to_close = 4 * 60;
    start();
    EXPECT_FALSE(closing_notice_view().visible);
    EXPECT_FALSE(closing_notice_allows_play());
    closing_notice_close();
    EXPECT_TRUE(closing_notice_allows_play());  // no task: play allowed
    EXPECT_TRUE(closing_notice_national_closed(true));
}

TEST_F(Closing, RestartAfterMaintenanceOnlyInModesThatAllowIt) {
    // The 31 seconds arranged in SetUp, as 60 updates each: 1860 updates.
    const int delay = 31 * 60;
    struct Case {
        int mode;
        bool restarts;
    } cases[] = {{3, true}, {1, true}, {14, true}, {8, false}, {7, false}, {13, false}, {0, false}};
    for (const Case& c : cases) {
        reboots = 0;
        mode = c.mode;
        // Each case must start with maintenance still ahead, since a notice started at 0 does not
        // restart, as the end of this test checks.
        to_maint = 60;
        start();
        for (int f = 0; f < 100; ++f) closing_notice_update();
        EXPECT_EQ(reboots, 0);
        to_maint = 0;  // the maintenance time has come
        // 1859 updates stay one short of the delay; the five that follow reach 1864, so the
        // restart must fall in that small window.
        for (int f = 0; f < delay - 1; ++f) closing_notice_update();
        EXPECT_EQ(reboots, 0) << c.mode;
        for (int f = 0; f < 5; ++f) closing_notice_update();
        EXPECT_EQ(reboots, c.restarts ? 1 : 0) << c.mode;  // once, not every frame after
    }
    // A cabinet started after the maintenance time does not restart that day.
    reboots = 0;
    mode = 3;
    to_maint = 0;
    start();
    for (int f = 0; f < 2 * delay; ++f) closing_notice_update();
    EXPECT_EQ(reboots, 0);
}

TEST_F(Closing, DataScheduleCountsOnlyWithACardAndNationalFreezes) {
    to_data = 20 * 60;
    mode = 8;
    start();
    EXPECT_TRUE(closing_notice_allows_play());
    EXPECT_FALSE(closing_notice_view().visible);
    card = true;
    closing_notice_update();
    EXPECT_FALSE(closing_notice_allows_play());
    EXPECT_TRUE(closing_notice_data_stopping());
    to_national = 40 * 60;
    // This update takes in the 40 minutes before the freeze, so the state being held is the one
    // with reception still open.
    closing_notice_update();
    closing_notice_freeze_national();
    to_national = 20 * 60;
    closing_notice_update();
    // With true the answer follows the present 20 minutes despite the freeze; with false it keeps
    // the frozen state until the unfreeze, which shows at once without another update.
    EXPECT_TRUE(closing_notice_national_closed(true));
    EXPECT_FALSE(closing_notice_national_closed(false));  // frozen before reception ended
    closing_notice_unfreeze_national();
    EXPECT_TRUE(closing_notice_national_closed(false));
}

}  // namespace
