/*
 * Exercises the system services on real files and child processes: storage roots, clear requests,
 * the reboot marker, the defragment tool and the message lines. The fixture gives each test a
 * storage root on the host, and host() turns a name into a path below it. Most storage tests pick
 * a root layout first, then plant files or links, run one service and look at what is left.
 * Several plant links or paths leading out of the root, to check that clears and path mapping stay
 * inside it.
 */
#include "core/syssvc.h"

#include <sys/stat.h>

#include <ctime>

#include "base/localtime.h"
#include "base/msglist.h"
#include "core/frametiming.h"
#include "base/task.h"
#include "support/platsvc_env.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"
#include "core/core_imports.h"

namespace fs = std::filesystem;

namespace {

struct SysSvc : PlatSvcEnv {
    ScopedImports<BaseImports> base_imports_{base_imports()};
    ScopedImports<CoreImports> imports_{core_imports()};
    void SetUp() override {
        PlatSvcEnv::SetUp();
        // Waits inside the services return at once during these tests; TearDown puts the normal
        // sleep back before the base fixture is taken down.
        syssvc_test_set_sleep([](int) {});
    }
    void TearDown() override {
        syssvc_test_set_sleep(nullptr);
        PlatSvcEnv::TearDown();
    }
};

TEST_F(SysSvc, RootsAndScratchFolderLieUnderTheStorageRoot) {
    storage_setup_roots(false);
    EXPECT_EQ(globals::data_root(), ".");
    EXPECT_EQ(globals::extend_root(), "./extend");
    EXPECT_EQ(globals::ram_folder(), "./ram");
    touch(host("ram/tmp/old"));
    storage_reset_tmp();
    EXPECT_TRUE(fs::is_directory(host("ram/tmp")));
    EXPECT_FALSE(exists(host("ram/tmp/old")));

    // In this layout a drive letter becomes a folder below the storage root, so Y:/ram is found on
    // the host as y/ram.
    storage_setup_roots(true);
    EXPECT_EQ(globals::data_root(), "Y:");
    EXPECT_EQ(globals::extend_root(), "W:");
    EXPECT_EQ(globals::ram_folder(), "Y:/ram");
    EXPECT_TRUE(fs::is_directory(host("y/ram/tmp")));
    // A ".." that would climb above the top is dropped. For a plain path the top is the storage
    // root; for Y: it is the drive's own folder, so "Y:/../../x" ends at y/x.
    EXPECT_EQ(syssvc_host_path("../../etc/passwd"), root + "/etc/passwd");
    EXPECT_EQ(syssvc_host_path("Y:/../../x"), root + "/y/x");
}

TEST_F(SysSvc, ScratchFolderIsNotMadeThroughALinkedDriveFolder) {
    const std::string outside = root + "-outside";
    fs::create_directories(outside);
    fs::create_directories(root);
    fs::create_directory_symlink(outside, host("y"));
    storage_setup_roots(true);
    EXPECT_FALSE(exists(outside + "/ram")) << "made outside the storage root";
    std::error_code ec;
    // The link goes first and its target second. The error_code forms keep a failed cleanup from
    // throwing out of the test.
    fs::remove(host("y"), ec);
    fs::remove_all(outside, ec);
}

// A request file holding "2" removes the ram, log and opt folders and keeps patch.
TEST_F(SysSvc, ClearRequestRemovesTheNamedFolders) {
    struct Case {
        const char* content;
        bool patch_kept, opt_kept;
    };
    // The digit is a set of bits: bit 0 removes patch and bit 1 removes opt. "7" has both set and
    // removes both, its third bit changing nothing. "x" and an empty file select neither, yet the
    // request still counts and ram and dbg are cleared.
    const Case cases[] = {{"2", true, false}, {"1", false, true}, {"7", false, false}, {"x", true, true}, {"", true, true}};
    for (const Case& c : cases) {
        storage_setup_roots(false);
        // Each case starts with a reset launch block, otherwise error_count would grow past the 1
        // expected below.
        launch_block_reset();
        for (const char* d : {"ram/keep", "dbg/log.txt", "patch/p", "opt/o"}) touch(host(d));
        touch(host("ram/clear_hdd_req.txt"), c.content);
        ASSERT_TRUE(clear_hdd_check()) << c.content;
        EXPECT_FALSE(exists(host("ram/keep")));
        EXPECT_FALSE(exists(host("ram/clear_hdd_req.txt")));
        EXPECT_TRUE(fs::is_directory(host("ram/tmp")));
        EXPECT_TRUE(fs::is_empty(host("ram/tmp")));
        EXPECT_FALSE(exists(host("dbg")));
        EXPECT_EQ(exists(host("patch/p")), c.patch_kept) << c.content;
        EXPECT_EQ(exists(host("opt/o")), c.opt_kept) << c.content;
        EXPECT_EQ(launch_block.error_word & 8u, 8u);
        EXPECT_EQ(launch_block.error_count, 1);
    }
    EXPECT_FALSE(clear_hdd_check()) << "no request file";
}

TEST_F(SysSvc, UnreadableRequestLeavesEverythingInPlace) {
    storage_setup_roots(false);
    touch(host("ram/keep"));
    // A folder with the request's name exists but cannot be read as a file. The check must return
    // false and clear nothing, rather than treat it like an empty request.
    fs::create_directories(host("ram/clear_hdd_req.txt"));
    EXPECT_FALSE(clear_hdd_check());
    EXPECT_TRUE(exists(host("ram/keep")));
    EXPECT_EQ(launch_block.error_count, 0);
}

// Links that point out of the storage root are removed as links; a linked parent
// folder is refused, so nothing outside the root is ever touched.
TEST_F(SysSvc, ClearsNeverReachOutsideTheStorageRoot) {
    std::string outside = root + "-outside";
    fs::create_directories(outside + "/tmp");
    touch(outside + "/tmp/precious");
    touch(outside + "/opt/precious");
    storage_setup_roots(false);
    fs::remove_all(host("ram"));
    fs::create_directory_symlink(outside, host("ram"));
    fs::create_directory_symlink(outside + "/opt", host("opt"));
    storage_reset_tmp();   // the planted ram link goes as a link; a real folder takes its place
    EXPECT_TRUE(exists(outside + "/tmp/precious"));
    EXPECT_FALSE(fs::is_symlink(host("ram")));
    EXPECT_TRUE(fs::is_directory(host("ram/tmp")));
    // 3 sets both the patch and the opt bit. The opt link itself has to disappear while the file
    // behind it stays.
    clear_hdd_remove(3);
    EXPECT_TRUE(exists(outside + "/tmp/precious"));
    EXPECT_TRUE(exists(outside + "/opt/precious"));
    EXPECT_FALSE(exists(host("opt")));
    // The root does not count as lying under itself, and neither does its parent. The accepted
    // ram2 need not exist, so the answer depends on the path and not on a file being there.
    EXPECT_FALSE(syssvc_under_storage_root(root));
    EXPECT_FALSE(syssvc_under_storage_root(root + "/.."));
    EXPECT_TRUE(syssvc_under_storage_root(root + "/ram2"));
    fs::remove_all(outside);
}

// A root of "/" (or one resolving to it) contains nothing, so no clear could
// touch a system folder. Checked as a refusal only; no clear is run here.
TEST_F(SysSvc, ARootThatIsSlashContainsNothing) {
    const std::string slash_link = root + "/slash";
    fs::create_directory_symlink("/", slash_link);
    // Four spellings of the same folder: plain, doubled slash, a ".." that leads back up, and a
    // link. Comparing the text with "/" would catch only the first.
    for (const std::string& r : {std::string("/"), std::string("//"), std::string("/tmp/.."), slash_link}) {
        plat_set_storage_root(r);
        for (const char* p : {"./opt", "./ram", "Y:/dbg", "./board"})
            EXPECT_FALSE(syssvc_under_storage_root(syssvc_host_path(p))) << r << " " << p;
        EXPECT_FALSE(syssvc_under_storage_root("//opt")) << r;
        EXPECT_FALSE(plat_storage_root_usable(r, nullptr)) << r;
    }
    // The loop leaves the storage root at the last spelling, so it is set back to the fixture's
    // folder before teardown.
    plat_set_storage_root(root);
}

TEST_F(SysSvc, LaunchClearOptionsStayUnderTheStorageRoot) {
    storage_setup_roots(true);
    for (const char* d : {"y/ram/a", "y/dbg/b", "y/patch/c", "y/opt/d", "y/other/e"}) touch(host(d));
    ASSERT_TRUE(board_record_write(BoardMem::Sram, 5, "abc", 3));
    ASSERT_TRUE(board_record_write(BoardMem::Eeprom, 5, "abc", 3));
    // The three bits together clear ram, dbg, patch, opt and the Sram record, and ram/tmp is made
    // anew. The Eeprom record and unrelated folders must survive.
    launch_block.launch_flags = (1u << 1) | (1u << 2) | (1u << 3);
    launch_clear_requests();
    for (const char* d : {"y/ram/a", "y/dbg/b", "y/patch/c", "y/opt/d"}) EXPECT_FALSE(exists(host(d))) << d;
    EXPECT_TRUE(exists(host("y/other/e")));
    EXPECT_TRUE(fs::is_directory(host("y/ram/tmp")));
    EXPECT_FALSE(exists(board_record_path(BoardMem::Sram, 5)));
    EXPECT_TRUE(exists(board_record_path(BoardMem::Eeprom, 5)));
}

TEST_F(SysSvc, RequestWriteHoldsOneDigit) {
    storage_setup_roots(false);
    touch(host("ram/clear_hdd_req.txt"), "old content");
    // Only the two low bits are written: 7 becomes "3" and 4 becomes "0". The old, longer content
    // must be replaced completely, since the file is compared as a whole.
    EXPECT_TRUE(clear_hdd_request_write(7));
    EXPECT_EQ(read(host("ram/clear_hdd_req.txt")), "3");
    EXPECT_TRUE(clear_hdd_request_write(4));
    EXPECT_EQ(read(host("ram/clear_hdd_req.txt")), "0");
}

TEST_F(SysSvc, RebootMarkerLivesUnderTheStorageRoot) {
    storage_setup_roots(false);
    EXPECT_STREQ(reboot_marker_path(), "./dbg/reboot");
    app_reboot();
    struct stat st {};
    ASSERT_EQ(stat(host("dbg/reboot").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    sysservices_init();
    EXPECT_FALSE(exists(host("dbg/reboot")));
    EXPECT_STREQ(err_log_path(), "Y:/err.log");

    // Static, so the lambda can set it without a capture and still be passed as a plain function
    // pointer.
    static int reset_kind = 0;
    board_test_set_reset_hook([](int kind) { reset_kind = kind; });
    storage_setup_roots(true);
    // With this launch bit set and the drive layout in use, a reboot goes to the board's reset
    // with kind 2 and leaves no marker file.
    launch_block.launch_flags |= 1u << 1;
    app_reboot();
    board_test_set_reset_hook(nullptr);
    EXPECT_EQ(reset_kind, 2);
    EXPECT_FALSE(exists(host("y/dbg/reboot")));
}

// The test menu's run marks the storage-defragment tool done at once: it is never started.
TEST_F(SysSvc, TheTestMenusRunMarksTheToolDone) {
    launch_block.test_mode = 1;
    sysservices_init();
    EXPECT_EQ(defrag_state.state, 2);
    EXPECT_EQ(defrag_state.launcher.state, 0) << "nothing started";
}

TEST_F(SysSvc, ChildProcessesAndTheToolStep) {
    ChildProcess p{};
    EXPECT_EQ(child_wait(&p, 0), -1);
    ASSERT_TRUE(child_run(&p, "/bin/false"));
    // One ChildProcess holds one child at a time: a second start is refused until the first has
    // been waited for and reaped. Reaping moves the state to 2, keeps the exit code and works only
    // once.
    EXPECT_FALSE(child_run(&p, "/bin/true")) << "still running";
    EXPECT_EQ(child_wait(&p, 5000), 1);
    EXPECT_TRUE(child_reap(&p));
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.exit_code, 1u);
    EXPECT_FALSE(child_reap(&p));
    ChildProcess q{};
    EXPECT_FALSE(child_run(&q, "/nonexistent/program"));
    EXPECT_EQ(q.state, 0);

    // A launcher that exits with 0 finishes the tool as good.
    defrag_state = DefragState{};
    defrag_state.state = 1;
    defrag_state.running = 1;
    defrag_state.remaining_us = 120000000u;
    ASSERT_TRUE(child_run(&defrag_state.launcher, "/bin/true"));
    ASSERT_EQ(child_wait(&defrag_state.launcher, 5000), 1);
    frame_interval_us = 16667;
    defrag_step();
    EXPECT_EQ(defrag_state.state, 2);
    EXPECT_EQ(defrag_state.result, 1);
    EXPECT_EQ(defrag_state.running, 0);

    // One that outlives its time is stopped and reported as timed out.
    defrag_state = DefragState{};
    defrag_state.state = 1;
    // 10000 microseconds are less than the 16667 of one frame, so a single step uses up the time
    // while the child still sleeps. The remainder must stop at 0 instead of going below it.
    defrag_state.remaining_us = 10000;
    ASSERT_TRUE(child_run(&defrag_state.launcher, "/bin/sleep 0.2"));
    defrag_step();
    EXPECT_EQ(defrag_state.state, 2);
    EXPECT_EQ(defrag_state.result, 3);
    EXPECT_EQ(defrag_state.remaining_us, 0u);
    defrag_stop();
    EXPECT_NE(defrag_state.launcher.state, 1);
}

TEST_F(SysSvc, MessageLineHolder) {
    task_system_init();
    msglines_clear();   // no task yet: nothing happens
    msglines_open();
    TaskInfo* t = find_task(61);
    ASSERT_NE(t, nullptr);
    auto* w = static_cast<MsgLinesWork*>(task_get_work(t));
    for (MessageList* l : w->lists) ASSERT_NE(l, nullptr);
    msglist_add_plain(w->lists[0], "%s", "first");
    const int32_t left = w->lists[0]->lines.back().frames_left;
    EXPECT_EQ(w->pending_shown, -1);
    // The request waits in pending_shown until the next task frame, which applies it and sets the
    // field back to -1. The flag set here survives a frame that shows the lines and is cleared by
    // one that hides them.
    msglines_show(1);
    w->flags[0] = 1;
    task_frame(0);
    EXPECT_EQ(w->shown, 1);
    EXPECT_EQ(w->pending_shown, -1);
    EXPECT_EQ(w->flags[0], 1);
    EXPECT_LT(w->lists[0]->lines.back().frames_left, left);  // aged every frame
    msglines_show(0);
    task_frame(0);
    EXPECT_EQ(w->flags[0], 0);
    for (MessageList* l : w->lists) msglist_add_plain(l, "%s", "line");
    // Unlike msglines_show, clearing takes effect at once, with no frame run before the lists are
    // checked.
    msglines_clear();
    for (MessageList* l : w->lists) EXPECT_TRUE(l->lines.empty());
    close_all_tasks();
}

}  // namespace
