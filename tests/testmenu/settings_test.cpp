// The settings pages: value steps by table, the pages driven through the menu, the
// backup written only when something changed, and the record checked when loaded.
#include <gtest/gtest.h>

#include "card/backup.h"
#include "kulib/kulib.h"
#include "testmenu/tm_pages.h"
#include "testmenu/tm_settings.h"
#include "tm_rig.h"
#include "tmp_root.h"

namespace {
// Counts writes of the operator settings record while count_write is installed as the backup's
// write hook; other record ids are ignored. It is global because the hook is a plain function
// without a context pointer, so a test must zero it before it counts.
int g_opst_writes = 0;
void count_write(uint32_t id) {
    if (id == BACKUP_ID_OP_SETTING) ++g_opst_writes;
}
}  // namespace

TEST(SettingSteps, ByTable) {
    struct Price {
        // Prices run from 10 to 2000 and wrap at both ends; a step from 260 goes to 270. A value
        // outside that range is not stepped from where it stands but lands on one of the ends:
        // 5000 up gives 10, while -40 up gives 2000.
        int from, step, to;
    } prices[] = {{2000, 1, 10}, {10, -1, 2000}, {260, 1, 270}, {5000, 1, 10}, {5, -1, 2000}, {-40, 1, 2000}};
    for (const Price& p : prices) EXPECT_EQ(tm_step_price(p.from, p.step), p.to) << p.from << " " << p.step;

    // The high byte is the hour and the low byte the minute, so 0x1E2D is 30:45; hours run on past
    // 24. A step is 15 minutes and carries into the hour, 0x182D to 0x1900. It does not round to a
    // quarter: 0x1803 is 24:03 and goes to 24:18, 0x1812.
    struct Closing {
        uint16_t from;
        int step;
        uint16_t to;
    } times[] = {
        {0x1E2D, 1, 0xFFFF},   // 30:45 -> ALL TIME
        {0xFFFF, 1, 0x1300},   // ALL TIME -> 19:00
        {0xFFFF, -1, 0x1E2D},  // ALL TIME -> 30:45
        {0x1300, -1, 0xFFFF},  // 19:00 -> ALL TIME
        {0x1800, 1, 0x180F},   {0x182D, 1, 0x1900}, {0x1900, -1, 0x182D},
        {0x0A00, 1, 0xFFFF},   // a time stored before 19:00 comes back as ALL TIME
        {0x1803, 1, 0x1812},
    };
    for (const Closing& c : times) EXPECT_EQ(tm_step_closing(c.from, c.step), c.to) << std::hex << c.from;

    // The default mask (0 means 0x3) offers OFF and option 1 only.
    const uint32_t mask = 0x3;
    // Bit n of the mask offers option n, so 0x3 offers 0 and 1, and a step in either direction
    // goes from one to the other.
    EXPECT_EQ(tm_step_bonus_adder(0, 1, mask), 1);
    EXPECT_EQ(tm_step_bonus_adder(1, 1, mask), 0);
    EXPECT_EQ(tm_step_bonus_adder(0, -1, mask), 1);
    EXPECT_STREQ(tm_bonus_text(7, mask), "OTHER");
    // An option the mask does not offer: the first step either way lands on OFF.
    EXPECT_EQ(tm_step_bonus_adder(7, 1, mask), 0);
    EXPECT_EQ(tm_step_bonus_adder(7, -1, mask), 0);
    EXPECT_EQ(tm_step_bonus_adder(0, 1, 0x1), 0) << "only OFF offered";
    // 0x400 is bit 10, so the step passes over options 1 to 9. With two options on offer, the step
    // down wraps to the same one.
    EXPECT_EQ(tm_step_bonus_adder(0, 1, 0x1 | 0x400), 10) << "options not offered are skipped";
    EXPECT_EQ(tm_step_bonus_adder(0, -1, 0x1 | 0x400), 10);
    // Option 1 gives one extra for five coins: 4 coins make 4 credits, 5 make 6 and 9 make 10,
    // which is why 5 is absent from the list. Option 13 turns 4 coins into 6.
    const int want[9] = {1, 2, 3, 4, 6, 7, 8, 9, 10};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(tm_bonus_credits(1, i), want[i - 1]) << i;
    EXPECT_EQ(tm_bonus_credits(13, 4), 6);
}

namespace {

// The cursor is moved at most 20 times, so an unreachable row ends in a failed assert and not in
// an endless loop. The frame after TEST lets the new page run once before it is looked at.
void open_row(MenuRig& r, int row) {
    TestMenuState* l = test_menu_screen_list();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 20 && l->cursor != row; ++i) r.tap(kService);
    ASSERT_EQ(l->cursor, row);
    r.tap(kTest);
    r.frame();
}

// Fits only pages whose work memory begins with the list state. A page that has closed gives -1,
// which no row equals.
int page_cursor(MenuRig& r, const char (&tag)[5]) {
    TaskInfo* t = r.page(tag);
    return t ? static_cast<TestMenuState*>(t->work)->cursor : -1;
}

// The close-setting and assignment pages start with their list; the startup page
// with its opening word first.
int startup_cursor(MenuRig& r) {
    TaskInfo* t = r.page("TSUP");
    return t ? reinterpret_cast<TestMenuState*>(static_cast<uint8_t*>(t->work) + 8)->cursor : -1;
}

}  // namespace

TEST(SettingsPages, AssignmentsStepAndCommitOnlyWhenChanged) {
    TmpRoot root;
    ku_test_reset_all();
    // The backup has to be open before the page is left, as leaving is what may write the record.
    ASSERT_GE(backup_setup(1), 0);
    MenuRig r(STARTUP_SATELLITE);
    open_row(r, TM_ASSIGNMENTS);
    ASSERT_NE(r.page("TGAS"), nullptr);
    EXPECT_TRUE(r.shows("GAME ASSIGNMENTS"));
    EXPECT_FALSE(r.shows("GAMEPOINT [TRIAL]")) << "the price rows are hidden";
    EXPECT_TRUE(r.shows("5 COINS GIVE 1 EXTRA COIN") || r.shows("OFF"));
    // Cursor to BONUS ADDER (row 14) and step it with TEST: OFF -> option 1 -> OFF.
    for (int i = 0; i < 20 && page_cursor(r, "TGAS") != 14; ++i) r.tap(kService);
    ASSERT_EQ(page_cursor(r, "TGAS"), 14);
    r.tap(kTest);
    // The step reaches the live record at once, not when the page is left.
    EXPECT_EQ(operator_settings().bonus_adder_type, 1);
    EXPECT_TRUE(r.shows("5 COINS GIVE 1 EXTRA COIN"));
    r.tap(kTest);
    EXPECT_EQ(operator_settings().bonus_adder_type, 0);
    // Back to the value it had: leaving writes nothing.
    uint8_t img[OP_SETTING_SIZE];
    // Takes the live record as its stored image, to check that its seal still holds after the two
    // steps.
    op_setting_snapshot(img);
    EXPECT_TRUE(op_setting_image_valid(img)) << "each change reseals the live record";
    // Zeroed before the hook goes in, so that only writes from here on are counted.
    g_opst_writes = 0;
    backup_test_set_between_writes(count_write);
    // Row 17 leaves the page, and that is when the record is compared with its state at opening.
    for (int i = 0; i < 20 && page_cursor(r, "TGAS") != 17; ++i) r.tap(kService);
    r.tap(kTest);
    r.frame();
    EXPECT_EQ(r.page("TGAS"), nullptr);
    EXPECT_EQ(g_opst_writes, 0) << "nothing differs from the opening state";
    // A real change is written when the page is left.
    open_row(r, TM_ASSIGNMENTS);
    // Row 0 switches the advertise sound, which this TEST turns to 0, so the record now differs
    // from its opening state.
    for (int i = 0; i < 20 && page_cursor(r, "TGAS") != 0; ++i) r.tap(kService);
    r.tap(kTest);
    EXPECT_EQ(operator_settings().advertise_sound, 0);
    for (int i = 0; i < 20 && page_cursor(r, "TGAS") != 17; ++i) r.tap(kService);
    r.tap(kTest);
    r.frame();
    EXPECT_EQ(g_opst_writes, 1);
    // Taken out before the shutdown, so that the hook does not stay installed for later tests.
    backup_test_set_between_writes(nullptr);
    backup_shutdown();
    ku_test_reset_all();
}

TEST(SettingsPages, StartupModeCyclesAndCabinetUnlock) {
    MenuRig r(STARTUP_SERVER);
    open_row(r, TM_STARTUP_MODE);
    ASSERT_NE(r.page("TSUP"), nullptr);
    for (int i = 0; i < 10 && startup_cursor(r) != 0; ++i) r.tap(kService);
    ASSERT_EQ(startup_cursor(r), 0);
    std::vector<int> modes;
    // Four steps go round twice, which shows that the cycle holds only these two modes and that
    // STARTUP_LIVE is not reached from the page.
    for (int i = 0; i < 4; ++i) {
        r.tap(kTest);
        modes.push_back(operator_settings().startup_mode);
    }
    EXPECT_EQ(modes, (std::vector<int>{STARTUP_SATELLITE, STARTUP_SERVER, STARTUP_SATELLITE, STARTUP_SERVER}));
    // Cabinet id: holding TEST, SERVICE one time more than the unlock count.
    r.tap(kService);
    ASSERT_EQ(startup_cursor(r), 1);
    EXPECT_TRUE(r.shows("01\n")) << r.text;
    const int n = test_menu_settings().cabinet_unlock;
    r.frame(kTest);
    // Each pass lets SERVICE go for a frame and presses it again while TEST stays down, so n + 1
    // passes give n + 1 separate presses. The "/32" bound appears only after the last of them.
    for (int i = 0; i < n + 1; ++i) r.frame(kTest), r.frame(kTest | kService);
    r.frame();
    EXPECT_TRUE(r.shows("/32")) << r.text;
    // Id 10 stepped up reaches 11 now; below 1 it wraps to the bound.
    for (int i = 0; i < 20 && startup_cursor(r) != 1; ++i) r.tap(kService);
    // Written straight into the live record, which the page steps from, so the test need not tap
    // its way up to 10.
    operator_settings().satellite_id = 10;
    r.tap(kTest);
    EXPECT_EQ(operator_settings().satellite_id, 11);
}

TEST(SettingsPages, CloseScheduleStepsAndRows) {
    MenuRig r(STARTUP_SERVER);
    open_row(r, TM_CLOSE_SETTING);
    ASSERT_NE(r.page("TCLS"), nullptr);
    EXPECT_FALSE(r.shows("(EVERYDAY)"));
    for (int i = 0; i < 10 && page_cursor(r, "TCLS") != 0; ++i) r.tap(kService);
    ASSERT_EQ(page_cursor(r, "TCLS"), 0);
    // SCHEDULE TYPE steps forward on the value-down bit too.
    r.frame(0, kLeft);
    r.frame();
    EXPECT_EQ(operator_settings().schedule_type, 1u);
    EXPECT_TRUE(r.shows("(EVERYDAY)"));
    EXPECT_TRUE(r.shows("24:00"));
    r.tap(kService);
    ASSERT_EQ(page_cursor(r, "TCLS"), 1);
    // 30:45 is the last time before ALL TIME, so two steps show both the wrap and the first time
    // after it, 0x1300 or 19:00.
    operator_settings().close_everyday = 0x1E2D;
    r.tap(kTest);
    EXPECT_EQ(operator_settings().close_everyday, 0xFFFF);
    EXPECT_TRUE(r.shows("ALL TIME"));
    r.tap(kTest);
    EXPECT_EQ(operator_settings().close_everyday, 0x1300);
    EXPECT_TRUE(r.shows("19:00"));
}

TEST(SettingsLoad, OutOfRangeFieldsComeBackAsDefaults) {
    OperatorSetting d{};
    op_setting_init_defaults(&d);
    struct Case {
        const char* name;
        // Each case damages one field and then tests that field alone, against the defaults or a
        // fixed value. The closing time 0x2A77 reads as hour 42, minute 119, and must come back as
        // 24:00. A NaN compares false with every limit, so a check that only looks for too small
        // or too large would let it through.
        void (*spoil)(OperatorSetting&);
        bool (*restored)(const OperatorSetting&, const OperatorSetting&);
    } cases[] = {
        {"price", [](OperatorSetting& r) { r.gp_price[0] = 30000; },
         [](const OperatorSetting& r, const OperatorSetting& d) { return r.gp_price[0] == d.gp_price[0]; }},
        {"bonus count", [](OperatorSetting& r) { r.gp_price[6] = 99; },
         [](const OperatorSetting& r, const OperatorSetting& d) { return r.gp_price[6] == d.gp_price[6]; }},
        {"free play", [](OperatorSetting& r) { r.free_play = 7; },
         [](const OperatorSetting& r, const OperatorSetting&) { return r.free_play == 0; }},
        {"bonus adder", [](OperatorSetting& r) { r.bonus_adder_type = -3; },
         [](const OperatorSetting& r, const OperatorSetting&) { return r.bonus_adder_type == 0; }},
        {"startup mode", [](OperatorSetting& r) { r.startup_mode = 9; },
         [](const OperatorSetting& r, const OperatorSetting& d) { return r.startup_mode == d.startup_mode; }},
        {"cabinet id", [](OperatorSetting& r) { r.satellite_id = 0; },
         [](const OperatorSetting& r, const OperatorSetting&) { return r.satellite_id == 1; }},
        {"closing time", [](OperatorSetting& r) { r.close_weekday[2] = 0x2A77; },
         [](const OperatorSetting& r, const OperatorSetting&) { return r.close_weekday[2] == 0x1800; }},
        {"stick order", [](OperatorSetting& r) { r.stick_cal[0] = 0xF000; },
         [](const OperatorSetting& r, const OperatorSetting& d) { return r.stick_cal[0] == d.stick_cal[0]; }},
        {"touch raw", [](OperatorSetting& r) { r.touch_cal[8] = -5; },
         [](const OperatorSetting& r, const OperatorSetting& d) { return r.touch_cal[8] == d.touch_cal[8]; }},
        {"pointer NaN", [](OperatorSetting& r) { r.pointer_speed_limit = __builtin_nanf(""); },
         [](const OperatorSetting& r, const OperatorSetting&) { return r.pointer_speed_limit == 1.2f; }},
    };
    for (const Case& c : cases) {
        // A fresh copy of the defaults for each case, so exactly one field is bad and the count of
        // repairs must be exactly 1.
        OperatorSetting r = d;
        c.spoil(r);
        EXPECT_EQ(op_setting_check_ranges(&r), 1) << c.name;
        EXPECT_TRUE(c.restored(r, d)) << c.name;
        uint8_t img[OP_SETTING_SIZE];
        op_setting_encode(r, img);
        EXPECT_TRUE(op_setting_image_valid(img)) << c.name << ": resealed";
    }
    // Unusual but valid values: 0xFFFF is ALL TIME, not a broken time. Nothing may be repaired
    // here.
    OperatorSetting keep = d;
    keep.country = 3;   // shown as EXPORT: a choice, not damage
    keep.close_everyday = 0xFFFF;
    EXPECT_EQ(op_setting_check_ranges(&keep), 0);
}

TEST(SettingsLoad, BrokenRecordShowsDefaultsRestored) {
    TmpRoot root;
    ku_test_reset_all();
    ASSERT_GE(backup_setup(1), 0);
    OperatorSetting& op = operator_settings();
    op.gp_price[1] = 20000;   // stored out of range, with a good CRC
    // Sealed again after the change, so the CRC is good and only the range check on loading can
    // find the bad price.
    op_setting_seal(&op);
    ASSERT_EQ(backup_commit(), 0);
    backup_shutdown();
    // Setting up again reads the stored record back, and the price comes back as its default, 640.
    ASSERT_GE(backup_setup(1), 0);
    EXPECT_EQ(operator_settings().gp_price[1], 640);
    EXPECT_GT(op_setting_range_fixes(), 0);
    {
        // The rig puts defaults into the live record, so the notice cannot come from the values
        // there; it has to come from what the load recorded. The rig's destructor brings the
        // mended record back, and that is what the commit below writes.
        MenuRig r(STARTUP_SATELLITE);
        r.frame();
        EXPECT_TRUE(r.shows("SETTINGS RESTORED TO DEFAULTS"));
    }
    // The mended record is written at the next commit; the next start finds it good.
    ASSERT_EQ(backup_commit(), 0);
    backup_shutdown();
    ku_test_reset_all();
    ASSERT_GE(backup_setup(1), 0);
    EXPECT_EQ(operator_settings().gp_price[1], 640);
    {
        MenuRig r(STARTUP_SATELLITE);
        r.frame();
        // The notice is gone, so the mended record was loaded without another repair.
        EXPECT_FALSE(r.shows("SETTINGS RESTORED TO DEFAULTS"));
    }
    backup_shutdown();
    ku_test_reset_all();
}

TEST(SettingsLoad, BadCrcRestoresDefaultsAndSaysSo) {
    TmpRoot root;
    ku_test_reset_all();
    ASSERT_GE(backup_setup(1), 0);
    // Differs from the default, STARTUP_SERVER, so a return to the default can be told from the
    // stored value.
    operator_settings().startup_mode = STARTUP_LIVE;
    op_setting_seal(&operator_settings());
    ASSERT_EQ(backup_commit(), 0);
    // Both copies damaged.
    std::vector<uint8_t> junk(24 + OP_SETTING_SIZE, 0x5A);
    // The record is kept in EEPROM and in SRAM, and both are overwritten, so neither holds a good
    // copy to load from.
    ASSERT_EQ(ku_eeprom_write(BACKUP_ID_OP_SETTING, junk.data(), junk.size()), 0);
    ASSERT_EQ(ku_sram_write(BACKUP_ID_OP_SETTING, junk.data(), junk.size()), 0);
    backup_shutdown();
    ASSERT_GE(backup_setup(1), 0);
    // Here the whole record is replaced by defaults, unlike the range check, which mends single
    // fields and keeps the rest.
    EXPECT_EQ(backup_record_status(BACKUP_ID_OP_SETTING), backup::Status::Defaulted);
    EXPECT_EQ(operator_settings().startup_mode, STARTUP_SERVER) << "the default";
    {
        MenuRig r(STARTUP_SATELLITE);
        r.frame();
        EXPECT_TRUE(r.shows("SETTINGS RESTORED TO DEFAULTS"));
    }
    backup_shutdown();
    ku_test_reset_all();
}
