// Touch calibration: the conversion, the finishing of a manual calibration, and the
// TOUCH PANEL and MOVE STICK adjustment pages driven through the menu.
#include <gtest/gtest.h>

#include "testmenu/tm_pages.h"
#include "ui2d/tpcalib.h"
#include "support/scoped_imports.h"
#include "testmenu/testmenu_imports.h"
#include "tm_rig.h"

namespace {
struct LiveGuard {
    TPCalibrationData saved;
    LiveGuard() {
        tpc_get_live(&saved);
        tpc_set_screen_size(1024, 600);
        tpc_update_screen_max();
        TPCalibrationData d;
        tpc_default_data(&d);
        tpc_set_live(&d);
    }
    ~LiveGuard() { tpc_set_live(&saved); }
};
}  // namespace

TEST(TouchCalibration, DefaultTableConversions) {
    LiveGuard g;
    struct Case {
        float rx, ry, sx, sy;
    } cases[] = {
        {326, 332, 0, 0},
        {3803, 3641, 1023, 599},
        // Exactly on a point's raw value: strict comparisons pass over it and its
        // neighbours interpolate (the default table is not quite straight).
        {2046, 1987, 507, 298},
        {1174, 1176, 251, 152},
        {0, 0, 0, 0},                  // before the first point: limited to 0
        {4095, 4095, 1023, 599},       // past the last: limited to the maximum
        {760, 754, 130, 75},           // halfway-ish inside the first segment
    };
    for (const Case& c : cases) {
        const float raw[2] = {c.rx, c.ry};
        float out[2] = {-1, -1};
        tpc_raw_to_screen(out, raw);
        EXPECT_NEAR(out[0], c.sx, 1.0f) << c.rx;
        EXPECT_NEAR(out[1], c.sy, 1.0f) << c.ry;
    }
    tpc_raw_to_screen(nullptr, nullptr);   // nothing happens
    // On a straight table a point's own raw value gives its own screen value.
    TPCalibrationData line{};
    for (int i = 0; i < 5; ++i) line.point[i] = {{int16_t(400 + 800 * i), int16_t(250 * i)}, {int16_t(400 + 800 * i), int16_t(100 * i)}};
    tpc_set_live(&line);
    for (int i = 0; i < 5; ++i) {
        const float raw[2] = {float(400 + 800 * i), float(400 + 800 * i)};
        float out[2];
        tpc_raw_to_screen(out, raw);
        EXPECT_EQ(out[0], 250 * i);
        EXPECT_EQ(out[1], 100 * i);
    }
}

TEST(TouchCalibration, FinishSortsAndExtrapolatesWithoutDividingByZero) {
    LiveGuard g;
    // Touched in the target order (centre first); the raw values follow a straight line
    // raw = 300 + 3.5 * screen on X.
    const float fx[5] = {0.5f, 0.25f, 0.75f, 0.95f, 0.05f};
    TPCalibrationData d{};
    for (int i = 0; i < 5; ++i) {
        const int sx = int(fx[i] * 1023), sy = int(fx[i] * 599);
        d.point[i] = {{int16_t(300 + 3.5f * sx), int16_t(sx)}, {int16_t(200 + 7 * sy), int16_t(sy)}};
    }
    tpc_set_live(&d);
    tpc_finish_calibration();
    TPCalibrationData out;
    tpc_get_live(&out);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(out.point[i].x.screen, out.point[i + 1].x.screen);
        EXPECT_LT(out.point[i].y.screen, out.point[i + 1].y.screen);
    }
    EXPECT_EQ(out.point[0].x.screen, 0);
    EXPECT_NEAR(out.point[0].x.raw, 300, 2);
    EXPECT_EQ(out.point[4].x.screen, 1023);
    EXPECT_NEAR(out.point[4].x.raw, 300 + 3.5 * 1023, 2);
    EXPECT_EQ(out.point[4].y.screen, 599);
    EXPECT_EQ(out.point[4].y.raw, 4095) << "limited to the panel's range";

    // Equal screen coordinates (a broken screen size): raw values kept, no division.
    TPCalibrationData flat{};
    for (int i = 0; i < 5; ++i) flat.point[i] = {{int16_t(100 * (i + 1)), 0}, {int16_t(100 * (i + 1)), 0}};
    tpc_set_live(&flat);
    tpc_finish_calibration();
    tpc_get_live(&out);
    EXPECT_EQ(out.point[0].x.raw, 100);
    EXPECT_EQ(out.point[4].x.raw, 400) << "point 3's raw value";
    const float raw[2] = {250, 250};
    float s[2];
    tpc_raw_to_screen(s, raw);   // equal raw ends: the low point's screen value
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 0);
}

namespace {
TestMenuTouch g_touch{};
bool g_touched = false;
bool touch_present() { return true; }
bool touch_state(TestMenuTouch* out) {
    *out = g_touch;
    return g_touched;
}

void open_row(MenuRig& r, int row) {
    TestMenuState* l = test_menu_screen_list();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 20 && l->cursor != row; ++i) r.tap(kService);
    ASSERT_EQ(l->cursor, row);
    r.tap(kTest);
    r.frame();
}
}  // namespace

TEST(TouchAdjustPage, FivePointsThenAbortRestores) {
    LiveGuard g;
    MenuRig r(STARTUP_SATELLITE, false);
    ScopedImports<TestmenuImports> im(testmenu_imports());
    im->touch_present = touch_present;
    im->touch_state = touch_state;
    test_menu_task_open();
    r.frame();
    r.frame();
    r.frame();
    ASSERT_FALSE(test_menu_screen_list()->dimmed[TM_TOUCH_ADJUST]) << "a panel is present";
    open_row(r, TM_TOUCH_ADJUST);
    ASSERT_NE(r.page("TINP"), nullptr);
    EXPECT_TRUE(r.shows("TOUCH PANEL ADJUSTMENT"));
    r.tap(kService);   // EXIT -> MANUAL ADJUSTMENT
    r.tap(kTest);
    r.frame();
    EXPECT_TRUE(r.shows("残り5回"));
    // Touches at the default table's raw values for each target.
    const float fx[5] = {0.5f, 0.25f, 0.75f, 0.95f, 0.05f}, fy[5] = {0.5f, 0.25f, 0.05f, 0.75f, 0.95f};
    for (int i = 0; i < 5; ++i) {
        g_touched = true;
        g_touch = {true, true, 326 + fx[i] * (3803 - 326), 332 + fy[i] * (3641 - 332)};
        r.frame();
        g_touch.began = false;
        r.frame();
    }
    r.frame();
    EXPECT_TRUE(r.shows("完了しました。"));
    TPCalibrationData out;
    tpc_get_live(&out);
    EXPECT_EQ(out.point[0].x.screen, 0);
    EXPECT_NEAR(out.point[0].x.raw, 326, 3);
    EXPECT_NEAR(out.point[4].y.raw, 3641, 3);
    r.tap(kTest);   // back to the page's menu; the new table stays live
    // A second manual run aborted with TEST and SERVICE puts the table back.
    TPCalibrationData before;
    tpc_get_live(&before);
    r.tap(kTest);   // cursor still on MANUAL ADJUSTMENT
    g_touch = {true, true, 100, 100};
    r.frame();
    r.frame(kTest | kService);
    r.frame();
    tpc_get_live(&out);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    g_touched = false;
}

TEST(StickAdjustPage, UntouchedStickGivesQuarterRange) {
    MenuRig r(STARTUP_SATELLITE);
    r.sys.axis[0] = r.sys.axis[1] = 0x8000;
    open_row(r, TM_STICK_ADJUST);
    ASSERT_NE(r.page("TCAA"), nullptr);
    r.tap(kService);   // MANUAL ADJUSTMENT
    r.tap(kTest);
    r.frame();
    EXPECT_TRUE(r.shows("ムーブスティックから手を離してください。"));
    r.tap(kTest);   // centre taken
    r.tap(kTest);   // range done
    const uint16_t* c = operator_settings().stick_cal;
    EXPECT_EQ(c[0], 0x4000);
    EXPECT_EQ(c[1], 0x8000);
    EXPECT_EQ(c[2], 0xC000);
    EXPECT_EQ(c[3], 0x4000);
    EXPECT_EQ(c[5], 0xC000);
    uint8_t img[OP_SETTING_SIZE];
    op_setting_snapshot(img);
    EXPECT_TRUE(op_setting_image_valid(img));
}
