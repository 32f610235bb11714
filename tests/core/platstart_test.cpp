#include "core/platstart.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/syssvc.h"
#include "kulib/credit.h"
#include "kulib/procs.h"
#include "kulib/sysdata.h"
#include "netservice/fcollect.h"
#include "modes/sysmode.h"
#include "platform/board.h"
#include "support/platsvc_env.h"
#include "core/core_imports.h"
#include "support/scoped_imports.h"

namespace fs = std::filesystem;

namespace {

// TearDown takes back the settings that outlive a test (the forced network failure, the trace
// callback and the storage label) before the base class cleans up.
struct PlatStart : PlatSvcEnv {
    // ASSERT_TRUE returns from start() alone, so after a failed start-up the calling test still
    // runs on.
    void start() {
        ASSERT_TRUE(net_startup());
        ASSERT_TRUE(board_startup());
    }
    void TearDown() override {
        platstart_test_fail_net_stack(false);
        platstart_test_set_trace(nullptr);
        unsetenv("QVD_STORAGE_LABEL");
        PlatSvcEnv::TearDown();
    }
};

TEST_F(PlatStart, NoNetworkStackStartsNoDevice) {
    // With the stack failing, board_startup must refuse as well and leave the storage and system
    // data modules uninitialised, which their return codes show.
    platstart_test_fail_net_stack(true);
    EXPECT_FALSE(net_startup());
    EXPECT_FALSE(board_startup());
    EXPECT_FALSE(plat_state.storage_ok);
    EXPECT_EQ(ku_storage_process(), KU_ERR_NOT_INIT);
    EXPECT_EQ(ku_sysdata_ready(), KU_ERR_NOT_INIT);
}

TEST_F(PlatStart, StartUpWithTheStandIn) {
    start();
    const PlatState& s = plat_state;
    EXPECT_TRUE(s.storage_ok && s.log_ok && s.hm_ok && s.eeprom_ok && s.sram_ok);
    EXPECT_TRUE(s.first_start);
    EXPECT_EQ(s.process_count, 1);
    EXPECT_FALSE(s.develop);
    EXPECT_TRUE(s.errlog_on);
    EXPECT_EQ(s.net_state, 0) << "the first interface defaults to DHCP";
    // The credit setting: 1, 1, 0, 1 and 1 followed by 2, 3, 5, 1, stored.
    const uint8_t want[9] = {1, 1, 0, 1, 1, 2, 3, 5, 1};
    EXPECT_EQ(std::memcmp(plat_sysdata.credit.bytes, want, 9), 0);
    // Reading the record back proves that the setting was stored and not just filled in memory.
    KuSysCredit stored{};
    ASSERT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_CREDIT), &stored), KU_OK);
    EXPECT_EQ(std::memcmp(stored.bytes, want, 9), 0);
    // Logging an error raises the count but leaves error_code at 0.
    EXPECT_TRUE(error_log_set(5));
    EXPECT_EQ(s.errlog_count, 1);
    EXPECT_EQ(launch_block.error_code, 0);
}

// A board whose history names another game: the hard-disk data is cleared once,
// the record is re-stamped, and the next start leaves the data alone.
TEST_F(PlatStart, AnotherGamesBoardIsClearedOnceAndRestamped) {
    // The old files are laid down before start(), because the clearing takes place during
    // start-up.
    storage_setup_roots(false);
    touch(host("ram/old"));
    touch(host("dbg/old.log"));
    start();
    EXPECT_FALSE(plat_state.game_id_matched);
    EXPECT_FALSE(exists(host("ram/old")));
    EXPECT_FALSE(exists(host("dbg/old.log")));
    EXPECT_TRUE(fs::is_directory(host("ram/tmp")));
    EXPECT_TRUE(game_id_matches()) << "the start-up stamps the record";
    // Stamping answers false when the record already carries this game's identity.
    EXPECT_FALSE(game_id_stamp()) << "already stamped";
    board_shutdown();

    // The in-memory state is dropped while the stamped record stays on the board. The second start
    // matches on that record, so ram/new survives where ram/old did not.
    ku_test_reset_all();
    touch(host("ram/new"));
    start();
    EXPECT_TRUE(plat_state.game_id_matched);
    EXPECT_TRUE(exists(host("ram/new")));
}

TEST_F(PlatStart, BrokenRecordsAreResetAndWrittenBack) {
    // The first start is needed to write the record that is then broken.
    start();
    board_shutdown();
    ku_test_reset_all();
    // Break the stored network record: a byte flipped in its payload.
    std::string path = board_record_path(BoardMem::Eeprom, 0xFFFF0100u + KU_SYSDATA_NETWORK0);
    ASSERT_TRUE(exists(path)) << path;
    {
        // Opening for both reading and writing keeps the file's contents; writing alone would
        // empty it. The inner block closes the stream, so the changed byte is on disk before the
        // next start reads it.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(26);
        f.put('\x55');
    }
    // Only the second start is captured, since that is the one that must report the broken record.
    testing::internal::CaptureStderr();
    start();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("KU_SYSDATAwH_NETWORK eth0 is broken. (err = -10)"), std::string::npos) << err;
    KuSysNetwork n{};
    EXPECT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_NETWORK0), &n), KU_OK);
}

TEST_F(PlatStart, CreditSaveWritesTheBackupRecord) {
    start();
    board_coin_insert(0);
    // Inserting a coin is not enough: the poll has to pick it up before the save can store it.
    ASSERT_GT(ku_credit_poll(), 0);
    credit_save();
    EXPECT_FALSE(plat_state.credit_save_pending);
    KuSysBackup b{};
    ASSERT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_BACKUP), &b), KU_OK);
    EXPECT_EQ(b.counters[4], 1u) << "total coins";
    EXPECT_EQ(b.credit.credits, plat_sysdata.backup.credit.credits);
    // The shutdown saves as well, and the credit carries over the next start.
    board_coin_insert(0);
    ku_credit_poll();
    board_shutdown();
    ku_test_reset_all();
    start();
    EXPECT_EQ(plat_sysdata.backup.counters[4], 2u);
}

TEST_F(PlatStart, PostFrameStepOrder) {
    start();
    // The callback has no captures and can reach steps only because it is static. A static also
    // keeps its contents between runs, hence the clear.
    static std::vector<std::string> steps;
    steps.clear();
    platstart_test_set_trace([](const char* s) { steps.push_back(s); });
    board_post_frame();
    // The comparison is exact, so a step added, dropped or moved in the frame must be changed here
    // too.
    const std::vector<std::string> all = {"input", "dip", "credit", "net_status", "update_services", "hm",
                                          "storage_scan", "master"};
    EXPECT_EQ(steps, all);
    // The test menu keeps the credit save out.
    steps.clear();
    launch_block.test_mode = 1;
    board_post_frame();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "credit"), steps.end());
    // The launch setting is switched off again so that the next check shows the menu mode keeping
    // the credit step out by itself.
    launch_block.test_mode = 0;
    sysmode_state().mode = SM_TEST_MENU;
    steps.clear();
    board_post_frame();
    EXPECT_EQ(std::find(steps.begin(), steps.end(), "credit"), steps.end());
    sysmode_state().mode = 0;
}

// Start-up, a bounded run of post-frame steps and the shutdown, in the order the
// program makes them.
TEST_F(PlatStart, BoundedRunFromStartToShutdown) {
    storage_setup_roots(false);
    ASSERT_TRUE(net_startup());
    sysservices_init();
    ASSERT_TRUE(board_startup());
    // The run is bounded: 300 frames have to be enough for the address to become known and the
    // catcher to reach state 4.
    for (int i = 0; i < 300; ++i) board_post_frame();
    EXPECT_TRUE(plat_state.addr_known);
    EXPECT_EQ(update_services.catcher.state, 4);
    board_shutdown();
    defrag_stop();
    EXPECT_EQ(board_last_exit_kind(), 1);
    EXPECT_TRUE(fs::is_directory(host("ram/tmp")));
}

TEST_F(PlatStart, HardwareMonitorCautionCodes) {
    // Raised before start(), the caution is met first by start-up, which reports 13; a frame step
    // that meets it reports 14.
    board_test_raise_hm_caution(true);
    start();
    EXPECT_EQ(launch_block.error_code, 13);
    // The code must go back to 0 first, because a code already set is kept, as the 7 below shows.
    launch_block.error_code = 0;
    board_post_frame();
    EXPECT_EQ(launch_block.error_code, 14);
    launch_block.error_code = 7;
    board_post_frame();
    EXPECT_EQ(launch_block.error_code, 7) << "the first failure decides";
}

TEST_F(PlatStart, NetworkStatusReachesTheAddress) {
    setenv("QVD_BOARD_ADDRESS", "10.1.2.3", 1);
    setenv("QVD_BOARD_NETMASK", "255.255.0.0", 1);
    setenv("QVD_BOARD_ROUTER", "10.1.0.1", 1);
    board_reload_settings();   // the board's address is one of its settings
    start();
    for (int i = 0; i < 20 && !plat_state.addr_known; ++i) net_status_step();
    EXPECT_TRUE(plat_state.addr_known);
    EXPECT_STREQ(plat_state.ip_text, "10.1.2.3");
    EXPECT_STREQ(plat_state.bcast_text, "10.1.255.255");
    EXPECT_STREQ(plat_state.mask_text, "255.255.0.0");
    EXPECT_TRUE(net_link_ok());
    unsetenv("QVD_BOARD_ADDRESS");
    unsetenv("QVD_BOARD_NETMASK");
    unsetenv("QVD_BOARD_ROUTER");
    // With the variables gone, the reload drops the address from the board settings, so it does
    // not reach later tests.
    board_reload_settings();
}

// Busy answers wait, a malformed address is asked again, an unbound DHCP status renews.
TEST_F(PlatStart, NetworkStatusBusyMalformedAndRenew) {
    static int dhcp_calls = 0, addr_calls = 0, renews = 0;
    dhcp_calls = addr_calls = renews = 0;
    serve(PcpProcess::Network, [](const PcpMessage& m) -> std::string {
        if (m.command == "get_dhcp_status") {
            ++dhcp_calls;
            if (dhcp_calls == 1) return answer(m.command, "busy");
            return answer(m.command, "success", {{"status", dhcp_calls == 2 ? "0" : "3"}});
        }
        if (m.command == "renew") {
            ++renews;
            return "";
        }
        if (m.command == "get_address") {
            ++addr_calls;
            if (addr_calls == 1) return answer(m.command, "success", {{"address", "300.1.1.1"}, {"netmask", "x"}});
            return answer(m.command, "success", {{"address", "192.168.5.9"}, {"netmask", "255.255.255.0"}});
        }
        return "";
    });
    start();
    // The sleep gives the answering side time between steps, and the limit of 400 keeps a lost
    // answer from hanging the test.
    for (int i = 0; i < 400 && !plat_state.addr_known; ++i) {
        net_status_step();
        usleep(500);
    }
    ASSERT_TRUE(plat_state.addr_known);
    EXPECT_EQ(renews, 1);
    EXPECT_EQ(dhcp_calls, 3);
    EXPECT_EQ(addr_calls, 2);
    EXPECT_GE(plat_state.net_retries, 2);
    EXPECT_STREQ(plat_state.ip_text, "192.168.5.9");
    EXPECT_FALSE(net_link_ok()) << "the reference router is in another subnet";
}

TEST_F(PlatStart, StorageScanOnlyWithTheDipSwitch) {
    setenv("QVD_STORAGE_LABEL", "SHDBG", 1);
    start();
    for (int i = 0; i < 2000; ++i) storage_scan_step();
    EXPECT_EQ(plat_state.mounted_drive, 0) << "bank B bit 1 off";
    EXPECT_EQ(plat_state.scan_state, 0);

    BoardSettings b;
    // Bit 1 of bank B arrives as 0x08 in dip_flags, but only once dip_read has run.
    b.dipsw_b = 0x02;
    board_set_settings(b);
    dip_read();
    EXPECT_EQ(plat_state.dip_flags, 0x08u);
    // The scan is spread over many calls, so the loop allows up to 905 and stops as soon as a
    // drive is mounted.
    for (int i = 0; i < 905 && plat_state.mounted_drive == 0; ++i) storage_scan_step();
    EXPECT_EQ(plat_state.mounted_drive, 'm');
    // The upper four bits of 0x72 are 7, the monitor setting, while bit 1 stays on.
    b.dipsw_b = 0x72;
    board_set_settings(b);
    dip_read();
    EXPECT_EQ(plat_state.monitor_setting, 7);
}

TEST_F(PlatStart, MasterLogAndExitKinds) {
    start();
    std::string folder = "unset";
    // Without a request there is nothing to collect, so the answer is false.
    EXPECT_FALSE(master_log_done(&folder));
    master_log_request();
    for (int i = 0; i < 10; ++i) master_step();
    ASSERT_TRUE(master_log_done(&folder));
    EXPECT_EQ(folder, "Y:/masterlog");
    EXPECT_FALSE(master_log_done(&folder)) << "the request is cleared";
    // The exit kind depends on test mode at shutdown: 3 with it on, 1 with it off.
    launch_block.test_mode = 1;
    board_shutdown();
    EXPECT_EQ(board_last_exit_kind(), 3);
    ku_test_reset_all();
    launch_block.test_mode = 0;
    start();
    board_shutdown();
    EXPECT_EQ(board_last_exit_kind(), 1);
}

TEST_F(PlatStart, MasterErrorFailsARunningLogRequest) {
    serve(PcpProcess::Master, [](const PcpMessage& m) -> std::string {
        if (m.command == "output_log") return answer(m.command, "invalid_request");
        return "";
    });
    start();
    master_log_request();
    // log_request reaches 3 when the request is over, whether it succeeded or failed.
    for (int i = 0; i < 200 && plat_state.log_request < 3; ++i) {
        master_step();
        usleep(500);
    }
    std::string folder = "unset";
    // A failed export still counts as done. The empty folder is what tells it from a success, and
    // starting from "unset" proves that it was written.
    ASSERT_TRUE(master_log_done(&folder));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(plat_state.master_step, 3);
}

// The collected-files upload's log source is the master process's log export: not yet until
// the export has run, then the exported folder; a failed export fails the collection.
TEST_F(PlatStart, LogCollectionTakesTheMasterExport) {
    start();
    fcollect_reset();
    fcollect_set_root(host("ram"));
    fcollect_start(nullptr, nullptr);
    fcollect_order(7, 3, "*.log", 1000, 0);
    // The collection is stepped twice before the master process runs, so it has to wait in state 1
    // without asking for a second export.
    fcollect_step();
    fcollect_step();
    EXPECT_EQ(fcollect_state(), 1) << "the export is still to run";
    EXPECT_EQ(plat_state.log_request, 1) << "one request, not one per step";
    for (int i = 0; i < 10 && plat_state.log_request < 3; ++i) master_step();
    // With the export finished, these steps take over its folder, which sets log_request back to
    // 0, and list the file found there.
    for (int i = 0; i < 3; ++i) fcollect_step();
    EXPECT_EQ(fcollect_state(), 4);
    EXPECT_EQ(fcollect_listed(), std::vector<std::string>{"master.log"});
    EXPECT_EQ(plat_state.log_request, 0) << "the export's folder is taken";
    fcollect_reset();
}

TEST_F(PlatStart, FailedLogExportFailsTheLogCollection) {
    serve(PcpProcess::Master, [](const PcpMessage& m) -> std::string {
        if (m.command == "output_log") return answer(m.command, "invalid_request");
        return "";
    });
    start();
    fcollect_reset();
    fcollect_set_root(host("ram"));
    fcollect_start(nullptr, nullptr);
    fcollect_order(7, 3, "*.log", 1000, 0);
    fcollect_step();
    for (int i = 0; i < 200 && plat_state.log_request < 3; ++i) {
        master_step();
        usleep(500);
    }
    fcollect_step();
    // A refused export ends in state 6 with an empty list, where a good one ends in state 4.
    EXPECT_EQ(fcollect_state(), 6);
    EXPECT_TRUE(fcollect_listed().empty());
    fcollect_reset();
}

TEST_F(PlatStart, DisplayResolutionAndEventLog) {
    start();
    EXPECT_TRUE(set_display_resolution(1024, 600));
    BoardDotClockTiming t{};
    ASSERT_TRUE(board_display_current(&t));
    EXPECT_EQ(t.width, 1024);
    EXPECT_EQ(t.height, 600);
    // An unsupported size is refused without touching the current timing.
    EXPECT_FALSE(set_display_resolution(800, 600));
    ASSERT_TRUE(board_display_current(&t));
    EXPECT_EQ(t.width, 1024) << "left as it was";

    EXPECT_TRUE(log_to_event_log(2, "line two"));
    EXPECT_TRUE(log_to_event_log(6, "line six"));
    EXPECT_FALSE(log_to_event_log(2, nullptr));
    std::string ev = read(root + "/board/event.log");
    // The level decides the category and kind that are written: 2 gives cat=2 kind=1, and 6 gives
    // cat=0 kind=0.
    EXPECT_NE(ev.find("seq=0 cat=2 kind=1 src=qvd line two"), std::string::npos) << ev;
    EXPECT_NE(ev.find("seq=1 cat=0 kind=0 src=qvd line six"), std::string::npos) << ev;
}

TEST_F(PlatStart, ExtendStorageMarkers) {
    storage_setup_roots(false);
    // Both marker files and the folder w are in place before start(), so start-up finds the image
    // present.
    touch(host("KTRX.extend"));
    touch(host("KTRX.extend.complete"));
    fs::create_directories(host("w"));
    start();
    EXPECT_TRUE(extend_image_present());
    fs::remove_all(host("w"));
    // With w gone, the check withdraws the image and deletes both markers.
    extend_storage_check();
    EXPECT_FALSE(extend_image_present());
    EXPECT_FALSE(exists(host("KTRX.extend")));
    EXPECT_FALSE(exists(host("KTRX.extend.complete")));
}

}  // namespace
