// The card, network, data clear, bookkeeping and input/output pages, each driven
// through the menu with the fake input table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "card/card_services.h"
#include "core/frametiming.h"
#include "core/globals.h"
#include "card/readerproto.h"
#include "fake_card_reader.h"
#include "support/test_card.h"
#include "platform/paths.h"
#include "testmenu/tm_bookkeep.h"
#include "testmenu/tm_pages.h"
#include "support/scoped_imports.h"
#include "testmenu/testmenu_imports.h"
#include "tm_rig.h"
#include "tmp_root.h"
#include "venue/lfs_sync.h"
#include "venue/lifecycle.h"

namespace fs = std::filesystem;

namespace {

// Taps SERVICE until the list cursor stands on the row, at most 20 times, so a row that cannot be
// reached fails the assert on the cursor instead of looping forever. TEST then opens the page, and
// one more frame runs before the caller looks at it. A failed ASSERT returns from this helper
// only, so the callers check for themselves that the page is there.
void open_row(MenuRig& r, int row) {
    TestMenuState* l = test_menu_screen_list();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 20 && l->cursor != row; ++i) r.tap(kService);
    ASSERT_EQ(l->cursor, row);
    r.tap(kTest);
    r.frame();
}

// Reads the cursor out of the page task's work memory, where the list state begins list_offset
// bytes in. The cast checks nothing, so the offset must follow the page's own layout. A page that
// is not open gives -1, which matches no row, so a loop waiting for a row simply runs to its
// limit.
int page_cursor(MenuRig& r, const char (&tag)[5], size_t list_offset = 0) {
    TaskInfo* t = r.page(tag);
    return t ? reinterpret_cast<TestMenuState*>(static_cast<uint8_t*>(t->work) + list_offset)->cursor : -1;
}

}  // namespace

TEST(CardTestPage, WriteBackOnlyToTheCardReadAndOnlyWhenReadBackMatches) {
    // The values index the faults array below, so the two must keep the same order.
    enum Fault { None, ReadBackDiffers, Refused, TakenOut };
    struct Case {
        const char* name;
        bool write_test;
        int blocks;
        Fault fault;
        bool ok;
        // Failed writes count too: each faulty case expects exactly 1, which also shows that the
        // page does not try a second time. The two-block card still expects a single write.
        int writes;
    } cases[] = {
        {"read test", false, 1, None, true, 0},
        {"write test", true, 2, None, true, 1},
        {"read-back differs", true, 1, ReadBackDiffers, false, 1},
        {"card taken out during the write", true, 1, TakenOut, false, 1},
        {"write refused", true, 1, Refused, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCard card;
        FakeCard inserted = fake_card(0x1234, "TESTER");
        if (c.blocks == 2) inserted.blocks.push_back(fake_valid_image(0x1234, "TESTER"));
        ASSERT_TRUE(card.put_in(inserted));
        const ReaderFault faults[] = {ReaderFault::None, ReaderFault::BadCrcStored, ReaderFault::ErrorReply,
                                      ReaderFault::RemovedMidway};
        // The fault is tied to the WRITE command, so the read that comes before it goes through
        // and the failure belongs to the write.
        if (c.fault != None) card.reader().fail_next(cardlink::WRITE, faults[c.fault]);
        {
            MenuRig r(STARTUP_SATELLITE);
            // Must follow the rig, whose constructor starts the task system afresh.
            card.run_with_tasks();
            ASSERT_FALSE(test_menu_screen_list()->dimmed[TM_CARD_TEST]) << "CARD SYSTEM on, reader ready";
            open_row(r, TM_CARD_TEST);
            ASSERT_NE(r.page("TCAD"), nullptr);
            // The first SERVICE reaches the read test, a second one the write test.
            r.tap(kService);
            if (c.write_test) r.tap(kService);
            r.tap(kTest);
            const char* ok = c.write_test ? "正常に書き込みが終了しました。" : "正常に読み込みが終了しました。";
            const char* ng = c.write_test ? "正常に書き込めませんでした。" : "正常に読み込めませんでした。";
            // Stops at whichever result text comes first, or after 300 frames. The two checks
            // below then want exactly one of them, so a test that never ends fails as well.
            for (int i = 0; i < 300 && !r.shows(ok) && !r.shows(ng); ++i) r.frame();
            EXPECT_EQ(r.shows(ok), c.ok) << r.text;
            EXPECT_EQ(r.shows(ng), !c.ok);
            EXPECT_EQ(card.writes(), c.writes);
            // The result can be on screen while the card is still detected, so its release gets a
            // wait of its own.
            for (int i = 0; i < 300 && card_is_detected(0); ++i) r.frame();
            EXPECT_FALSE(card_is_detected(0)) << "the card is given back";
            r.tap(kTest);   // leave the result
            r.frame();
            EXPECT_TRUE(r.shows("CARD READ TEST"));
        }
    }
}

TEST(NetworkTestPage, FailedAuthenticationAndAbort) {
    const float saved_fps = nominal_fps;
    nominal_fps = 1;   // time-outs of 300 and 120 frames
    {
        // The menu is not opened by the rig, so that the replaced imports are in place before its
        // task starts. The two frames that the constructor would have run are run by hand below.
        MenuRig r(STARTUP_SATELLITE, false);
        ScopedImports<TestmenuImports> im(testmenu_imports());
        im->net_start_local_gs_check = [] { return true; };
        // With the start accepted and this state reported, the local game server line is expected
        // to end in OK.
        im->net_local_gs_state = [] { return 2; };
        test_menu_task_open();
        r.frame();
        r.frame();
        open_row(r, TM_NETWORK_TEST);
        ASSERT_NE(r.page("TNET"), nullptr);
        r.tap(kService);
        r.tap(kTest);
        // 320 frames outlast the 300 frame time-out with 20 to spare.
        for (int i = 0; i < 320 && !r.shows("ネットワークの接続テストを終了しました。"); ++i) r.frame();
        // Authentication times out as NG, and the two hub checks that depend on it are not tried
        // and read NA. The local server does not depend on it.
        EXPECT_TRUE(r.shows("ARC.HUB AUTH        \r... NG"));
        EXPECT_TRUE(r.shows("ARC.HUB UPLOAD      \r... NA"));
        EXPECT_TRUE(r.shows("ARC.HUB GAME SERVER \r... NA"));
        EXPECT_TRUE(r.shows("LOCAL GAME SERVER   \r... OK")) << "still tried";
        r.tap(kTest);
        // Again, aborted while authenticating: every check NA.
        r.tap(kTest);
        r.frame();
        r.frame();
        EXPECT_TRUE(r.shows("PRESS TEST AND SERVICE BUTTON TO ABORT"));
        // Both buttons go down in the same frame. The local server line, OK in the first run, must
        // now read NA, so no result of that run is carried over.
        r.frame(kTest | kService);
        r.frame();
        EXPECT_TRUE(r.shows("ARC.HUB AUTH        \r... NA")) << r.text;
        EXPECT_TRUE(r.shows("LOCAL GAME SERVER   \r... NA"));
    }
    // Put back after the inner block, when the rig and its tasks are gone; the value is global and
    // shared with the other tests.
    nominal_fps = saved_fps;
}

namespace {
// Copies the three folders when it is constructed and puts them back when it is destroyed, so it
// has to be declared before a test changes any of them.
struct Roots {
    std::string data = globals::data_root(), ram = globals::ram_folder(), log = globals::log_folder();
    ~Roots() {
        globals::data_root() = data;
        globals::ram_folder() = ram;
        globals::log_folder() = log;
    }
};
void put_file(const fs::path& p) {
    // An ofstream creates no folders, so the parent must exist first. The stream is a temporary
    // and closes the file at the end of its statement.
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}
}  // namespace

TEST(ClearPages, HddClearShowsCompletedOnlyOnSuccess) {
    struct Case {
        const char* name;
        bool all;
        bool bad_ram;   // a RAM folder path leaving the storage root
        bool completed;
    } cases[] = {
        {"YES (CLEAR)", false, false, true},
        {"YES (HDD ALL CLEAR)", true, false, true},
        {"refused folder", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmpRoot root;
        // Declared after the temporary root, so the folders are put back before that root is
        // destroyed.
        Roots saved;
        globals::data_root() = ".";
        globals::ram_folder() = c.bad_ram ? "./../elsewhere/ram" : "./ram";
        globals::log_folder() = "./dbg";
        const fs::path top = root.path;
        put_file(top / "ram" / "a.bin");
        put_file(top / "patch" / "p.bin");
        MenuRig r(STARTUP_SATELLITE);
        // open_row does not serve here, because it releases TEST after opening the page and the
        // unlock needs TEST kept down from the start.
        ASSERT_TRUE([&] {
            TestMenuState* l = test_menu_screen_list();
            for (int i = 0; i < 20 && l->cursor != TM_HDD_CLEAR; ++i) r.tap(kService);
            return l->cursor == TM_HDD_CLEAR;
        }());
        // TEST pressed to open the page and kept held: SERVICE one more than the count.
        r.frame(kTest);
        // TEST counts as pressed only in the frame before: the rig takes the bits held now but not
        // earlier, so 0x4 & ~0 gives 0x4 there and 0x4 & ~0x4 gives 0 here.
        r.frame(kTest);
        ASSERT_NE(r.page("THDC"), nullptr);
        EXPECT_FALSE(r.shows("YES (HDD ALL CLEAR)"));
        const int n = test_menu_settings().hdd_all_unlock;
        // The frame with TEST alone lets SERVICE go, so that the next one is a new press. With a
        // count of 3 this makes four presses in eight frames, and TEST is never released between
        // them.
        for (int i = 0; i < n + 1; ++i) r.frame(kTest), r.frame(kTest | kService);
        r.frame();
        EXPECT_TRUE(r.shows("YES (HDD ALL CLEAR)"));
        // Once unlocked, the full clear is row 0 and the plain clear row 1. The list state of this
        // page starts 16 bytes into its work memory.
        const int want = c.all ? 0 : 1;
        for (int i = 0; i < 8 && page_cursor(r, "THDC", 16) != want; ++i) r.tap(kService);
        ASSERT_EQ(page_cursor(r, "THDC", 16), want);
        r.tap(kTest);
        EXPECT_FALSE(r.shows("COMPLETED")) << "one second first";
        // Outlasts the one second wait; at 60 frames a second 10 frames are left over.
        for (int i = 0; i < 70; ++i) r.frame();
        EXPECT_EQ(r.shows("COMPLETED"), c.completed);
        EXPECT_EQ(r.shows("FAILED"), !c.completed);
        // The patch file separates the two clears: only the full one removes it, and it must
        // survive both the plain clear and the refused one.
        EXPECT_EQ(fs::exists(top / "patch" / "p.bin"), !c.all);
        r.tap(kTest);
        r.frame();
        EXPECT_EQ(r.page("THDC"), nullptr);
    }
}

TEST(ClearPages, BackupClearFailsWithoutBackupMemoryAndCancelChangesNothing) {
    MenuRig r(STARTUP_SATELLITE);
    open_row(r, TM_BACKUP_CLEAR);
    ASSERT_NE(r.page("TBUC"), nullptr);
    EXPECT_TRUE(r.shows("NO  (CANCEL)"));
    // A copy, not a reference, since the live record is what might change. The memcmp below covers
    // every byte of it.
    const OperatorSetting before = operator_settings();
    r.tap(kTest);   // the cursor starts on NO  (CANCEL)
    r.frame();
    EXPECT_EQ(r.page("TBUC"), nullptr);
    EXPECT_EQ(std::memcmp(&before, &operator_settings(), sizeof before), 0);
    // The list cursor has not moved from this row, so TEST alone opens the page again, with its
    // own cursor back on NO.
    r.tap(kTest);   // open again
    r.tap(kService);
    r.tap(kTest);   // YES (CLEAR) with no backup memory open
    for (int i = 0; i < 70; ++i) r.frame();
    EXPECT_TRUE(r.shows("FAILED")) << r.text;
    EXPECT_FALSE(r.shows("COMPLETED"));
}

TEST(Bookkeeping, TextsAndPages) {
    // 5184000 frames at 60 a second are 86400 seconds, exactly one day.
    EXPECT_STREQ(bk_format_duration(5184000, 60), "   1日 0時間 0分 0秒");
    // A counter with all bits set means overflow and is not turned into a time.
    EXPECT_STREQ(bk_format_duration(0xFFFFFFFFu, 1), "OVERFLOW");
    EXPECT_STREQ(bk_format_duration(3661, 1), "   0日 1時間 1分 1秒");
    struct Total {
        // The sum must saturate instead of wrapping: in 32 bits 0x80000000 + 0x80000000 + 1 would
        // come out as 1, where 0xFFFFFFFF is wanted.
        uint32_t a, b, c, sum;
    } totals[] = {
        {1, 2, 3, 6},
        {0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu},   // an overflowed counter overflows the total
        {0, 0xFFFFFFFFu, 5, 0xFFFFFFFFu},
        {0x80000000u, 0x80000000u, 1, 0xFFFFFFFFu},
    };
    for (const Total& t : totals) {
        const uint32_t c[3] = {t.a, t.b, t.c};
        EXPECT_EQ(bk_purchase_total(c, 3), t.sum) << t.a << " " << t.b;
    }
    MenuRig r(STARTUP_SATELLITE);
    open_row(r, TM_BOOKKEEPING);
    EXPECT_TRUE(r.shows("BOOKKEEPING  (1/4)"));
    EXPECT_TRUE(r.shows("PRESS TEST BUTTON TO CONTINUE"));
    r.tap(kService);   // SERVICE pages back: stays on page 1
    EXPECT_TRUE(r.shows("BOOKKEEPING  (1/4)"));
    r.tap(kTest);
    EXPECT_TRUE(r.shows("BOOKKEEPING  (2/4)"));
    r.tap(kTest);
    r.tap(kTest);
    EXPECT_TRUE(r.shows("BOOKKEEPING  (4/4)"));
    EXPECT_TRUE(r.shows("PRESS TEST BUTTON TO EXIT"));
    // On the last page TEST leaves instead of turning the page.
    r.tap(kTest);
    r.frame();
    EXPECT_EQ(r.page("TBKP"), nullptr);
}

TEST(InputOutputPages, LampsAndSwitches) {
    MenuRig r(STARTUP_SATELLITE);
    open_row(r, TM_OUTPUT_TEST);
    ASSERT_NE(r.page("TOUT"), nullptr);
    for (int i = 0; i < 3; ++i) r.tap(kService);   // EXIT -> COIN LOCKOUT -> CARD LOCK -> L GRIP LAMP R
    r.tap(kTest);
    // Bit 0x08 is L GRIP LAMP R. TEST toggles the row under the cursor and leaves the other
    // outputs as they are, so the word passes through 0x08 | 0x20 = 0x28 before R goes off and
    // 0x20 remains.
    EXPECT_EQ(io_output_word(), 0x08u);
    r.tap(kService);
    r.tap(kTest);   // L GRIP LAMP G on
    r.tap(kUp);
    r.tap(kTest);   // L GRIP LAMP R off again
    EXPECT_EQ(io_output_word(), 0x20u);
    // EXIT is row 11, and this page keeps its list 8 bytes into its work memory.
    for (int i = 0; i < 20 && page_cursor(r, "TOUT", 8) != 11; ++i) r.tap(kService);
    r.tap(kTest);
    EXPECT_EQ(io_output_word(), 0u) << "EXIT turns every output off";
    r.frame();
    EXPECT_EQ(r.page("TOUT"), nullptr);

    open_row(r, TM_INPUT_TEST);
    // Every control at rest, as the input layer gives it: each axis at its centre 0x8000.
    for (uint16_t& a : r.sys.axis) a = 0x8000;
    for (uint16_t& a : r.right.axis) a = 0x8000;
    r.right.held = 0x200;
    r.frame();
    // The sticks show the high byte of the axis in hex, so the centre 0x8000 reads 80H. The grip
    // below shows its signed distance from the centre, which is 0 at rest.
    EXPECT_TRUE(r.shows("MOVE STICK X                 \r80H"));
    EXPECT_TRUE(r.shows("MOVE STICK Y                 \r80H"));
    EXPECT_TRUE(r.shows("R GRIP X                     \r 0\n")) << r.text;
    EXPECT_TRUE(r.shows("R GRIP Y                     \r 0\n")) << r.text;
    EXPECT_TRUE(r.shows("B BUTTON                     \r ON"));
    // The grip pushed right and up: its displacement, the Y line negated.
    r.right.axis[6] = 0x8000 + 1200;
    // Axis 7 lies 300 below the centre, a displacement of -300, and the negated line shows 300.
    // The line break in the expected text makes sure that no further digit follows.
    r.right.axis[7] = 0x8000 - 300;
    r.frame();
    EXPECT_TRUE(r.shows("R GRIP X                     \r1200\n")) << r.text;
    EXPECT_TRUE(r.shows("R GRIP Y                     \r300\n")) << r.text;
    r.right.axis[6] = r.right.axis[7] = 0x8000;
    r.tap(kTest);
    EXPECT_NE(r.page("TINP"), nullptr) << "TEST alone does not leave";
    r.frame(kService);
    // TEST is newly pressed while SERVICE is already held, and this pair leaves the page.
    r.frame(kService | kTest);
    r.frame();
    EXPECT_EQ(r.page("TINP"), nullptr);
}

TEST(InfoPages, VersionStatusAndInformationTexts) {
    {
        // GAME VERSION STATUS (SERVER only) before authentication.
        MenuRig r(STARTUP_SERVER);
        open_row(r, TM_VERSION_STATUS);
        ASSERT_NE(r.page("TGVS"), nullptr);
        EXPECT_TRUE(r.shows("AUTHENTICATION STATUS\r -"));
        EXPECT_TRUE(r.shows("CURRENT VERSION\r N/A"));
        EXPECT_TRUE(r.shows("DOWNLOAD STATUS\r N/A"));
        r.tap(kTest);
        r.frame();
        EXPECT_EQ(r.page("TGVS"), nullptr);
    }
    {
        // Authenticated with a download under way.
        MenuRig r(STARTUP_SERVER, false);
        ScopedImports<TestmenuImports> im(testmenu_imports());
        im->auth_state = [] { return 1; };
        im->download_status = [](TestMenuDownload* d) {
            d->valid = d->has_info = true;
            // The major version sits above bit 16 and the minor below it, printed with two digits:
            // 5 and 7 give 5.07.
            d->installed_version = (5 << 16) | 7;
            d->download_version = (5 << 16) | 8;
            d->state = 4;
            // 1 of 3 is 33.3 per cent, shown without the fraction as 33.
            d->done = 1;
            d->total = 3;
            return true;
        };
        test_menu_task_open();
        r.frame();
        r.frame();
        open_row(r, TM_VERSION_STATUS);
        EXPECT_TRUE(r.shows("AUTHENTICATION STATUS\r SUCCESS"));
        EXPECT_TRUE(r.shows("CURRENT VERSION\r 5.07"));
        EXPECT_TRUE(r.shows("NOW DOWNLOAD VERSION\r 5.08"));
        EXPECT_TRUE(r.shows("DOWNLOAD PERCENTAGE\r 33 % (1/3)"));
        EXPECT_TRUE(r.shows("DOWNLOAD STATUS\r DOWNLOAD"));
    }
    {
        // GAME INFORMATION on a SERVER without the extension image; COUNTRY 3.
        MenuRig r(STARTUP_SERVER, false);
        ScopedImports<TestmenuImports> im(testmenu_imports());
        im->extend_image_ready = [] { return false; };
        im->extend_install_state = [](float* p) {
            *p = 0.5f;
            return 2;
        };
        // Set after the rig is built, because its constructor replaces the whole record with
        // defaults; its destructor puts the earlier record back.
        operator_settings().country = 3;
        test_menu_task_open();
        r.frame();
        TestMenuState* m = test_menu_screen_list();
        ASSERT_NE(m, nullptr);
        // Clears the row's hidden flag so that the cursor can stop on it. The list has to exist
        // first, hence the frame before.
        m->hidden[TM_GAME_INFO] = 0;
        open_row(r, TM_GAME_INFO);
        ASSERT_NE(r.page("TGAI"), nullptr);
        EXPECT_TRUE(r.shows("EXTEND IMAGE\r NG")) << "no install progress on a server";
        EXPECT_TRUE(r.shows("COUNTRY\r EXPORT"));
        EXPECT_TRUE(r.shows("PATCH VERSION\r N/A"));
        EXPECT_TRUE(r.shows("GAME ID\r KTRX"));
    }
    {
        // The patch data version the launch found installed; none is announced over the
        // network, so it is shown twice.
        TmpRoot root;
        const std::string patch = plat_map_path("Y:/patch");
        std::filesystem::create_directories(patch);
        // 0x2F is 47, the number in the file name, and the page prints it as eight hex digits.
        ASSERT_TRUE(sync_entry_write({"patch_0047.zip", 1, 0x2F, 1, 0, ""}, patch + "/.info"));
        lfs_set_paths();
        lfs_apply_pending();
        MenuRig r(STARTUP_SERVER, false);
        test_menu_task_open();
        r.frame();
        TestMenuState* m = test_menu_screen_list();
        ASSERT_NE(m, nullptr);
        m->hidden[TM_GAME_INFO] = 0;
        open_row(r, TM_GAME_INFO);
        EXPECT_TRUE(r.shows("PATCH DATA VERSION\r 0000002f (0000002f)")) << r.text;
        // The sync state outlives this block, so the targets are cleared and that is applied, or
        // the version would stay behind for later tests.
        lfs_sync_clear_targets();
        lfs_apply_pending();
    }
}
