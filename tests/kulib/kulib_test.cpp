#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/procs.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "platform/paths.h"
#include "fakes/tmp_root.h"

namespace {

struct Ku : ::testing::Test {
    TmpRoot root;
    void SetUp() override { ku_test_reset_all(); }
    void TearDown() override { ku_test_reset_all(); }
};

// The board's files the stand-ins write (event log, first-start marker) are
// never written through a planted link.
TEST_F(Ku, BoardFilesAreNotWrittenThroughLinks) {
    const std::string victim = root.path + "/victim";
    std::ofstream(victim) << "keep";
    ASSERT_TRUE(plat_make_dirs(root.path + "/board"));
    ASSERT_EQ(symlink(victim.c_str(), (root.path + "/board/event.log").c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), (root.path + "/board/master_started").c_str()), 0);
    ASSERT_EQ(kuLogInit(), KU_OK);
    ASSERT_EQ(ku_event_log_params(0, 2, 1, "qvd"), KU_OK);
    EXPECT_EQ(ku_event_log_write("line"), KU_ERR_OPEN);
    ASSERT_EQ(kuMasterInit(), KU_OK);
    int first = -1;
    EXPECT_EQ(kuMasterGetFirstApplicationStart(&first), KU_OK);
    EXPECT_EQ(first, 0) << "the link counts as the marker; nothing is written through it";
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep");
}

// Every device call: not initialised, bad argument, success, already initialised.
TEST_F(Ku, DeviceCallsReturnTheLibraryCodes) {
    int flag = 0;
    uint8_t b = 0;
    KuDate d{};
    bool set = false;
    size_t n = 0;
    uint8_t buf[8] = {};
    struct Row {
        const char* name;
        std::function<int()> call;
        int want;
    };
    const Row before[] = {
        {"kuHmGetCautionFlag", [&] { return kuHmGetCautionFlag(&flag); }, KU_ERR_NOT_INIT},
        {"kuHmUpdate", [&] { return kuHmUpdate(0); }, KU_ERR_NOT_INIT},
        {"kuHmGetCautionFlag null", [&] { return kuHmGetCautionFlag(nullptr); }, KU_ERR_ARG},
        {"ku_dipsw_read_a", [&] { return ku_dipsw_read_a(&b); }, KU_ERR_NOT_INIT},
        {"ku_dipsw_read_b null", [&] { return ku_dipsw_read_b(nullptr); }, KU_ERR_ARG},
        {"ku_eeprom_read", [&] { return ku_eeprom_read(1, buf, sizeof buf, &n); }, KU_ERR_NOT_INIT},
        {"ku_sram_write", [&] { return ku_sram_write(1, buf, sizeof buf); }, KU_ERR_NOT_INIT},
        {"kuRtcGetServerTime", [&] { return int(kuRtcGetServerTime(&d, &set)); }, -1},
        {"kuRtcSetServerTime", [&] { return kuRtcSetServerTime(0, 0, nullptr, 0, 0); }, KU_ERR_NOT_INIT},
        {"ku_event_log_write", [&] { return ku_event_log_write("x"); }, KU_ERR_NOT_INIT},
        {"kuLibSetErrorLog", [&] { return kuLibSetErrorLog(1); }, KU_ERR_NOT_INIT},
        {"ku_sysdata_ready", [&] { return ku_sysdata_ready(); }, KU_ERR_NOT_INIT},
        {"kuCreditGetCostState", [&] { return kuCreditGetCostState(0, 1); }, KU_ERR_NOT_INIT},
        {"kuCreditGetCoinCounter null", [&] { return kuCreditGetCoinCounter(nullptr); }, KU_ERR_ARG},
        {"kuCreditClearCounters", [&] { return kuCreditClearCounters(); }, KU_ERR_NOT_INIT},
        {"kuSysDataGetDotClockTiming null", [&] { return kuSysDataGetDotClockTiming(640, 480, nullptr); }, KU_ERR_ARG},
        {"kuPlatformSetDisplayResolution null", [&] { return kuPlatformSetDisplayResolution(nullptr); }, KU_ERR_ARG},
        {"ku_install_exit", [&] { return ku_install_exit(); }, KU_ERR_NOT_INIT},
        {"ku_fetcher_result", [&] { return ku_fetcher_result(); }, KU_ERR_NOT_INIT},
    };
    for (const Row& r : before) EXPECT_EQ(r.call(), r.want) << r.name;

    const Row inits[] = {
        {"kuHmInit", [] { return kuHmInit(); }, KU_OK},     {"kuRtcInit", [] { return kuRtcInit(); }, KU_OK},
        {"kuEepromInit", [] { return kuEepromInit(); }, KU_OK}, {"kuSramInit", [] { return kuSramInit(); }, KU_OK},
        {"kuDipswInit", [] { return kuDipswInit(); }, KU_OK}, {"kuLogInit", [] { return kuLogInit(); }, KU_OK},
        {"kuMasterInit", [] { return kuMasterInit(); }, KU_OK}, {"kuStorageInit", [] { return kuStorageInit(); }, KU_OK},
        {"kuNetworkInit", [] { return kuNetworkInit(); }, KU_OK}, {"kuInstallInit", [] { return kuInstallInit(); }, KU_OK},
    };
    for (const Row& r : inits) EXPECT_EQ(r.call(), KU_OK) << r.name;
    for (const Row& r : inits) EXPECT_EQ(r.call(), KU_ERR_ALREADY) << r.name << " twice";

    EXPECT_EQ(kuHmGetCautionFlag(&flag), KU_OK);
    EXPECT_EQ(ku_dipsw_read_b(&b), KU_OK);
    EXPECT_EQ(ku_eeprom_read(1, buf, sizeof buf, &n), KU_EMPTY);
    EXPECT_EQ(ku_sysdata_ready(), KU_OK);
    EXPECT_EQ(ku_event_log_params(0, 2, 1, "qvd"), KU_OK);
    EXPECT_EQ(ku_event_log_params(0, 9, 1, "qvd"), KU_ERR_ARG);
    EXPECT_EQ(ku_event_log_write("line one\nwith a break"), KU_OK);
    std::ifstream ev(root.path + "/board/event.log");
    std::string line;
    std::getline(ev, line);
    EXPECT_NE(line.find("cat=2 kind=1 src=qvd line one with a break"), std::string::npos) << line;
    KuSysStatic st;
    ku_sysdata_default_static(&st);
    EXPECT_EQ(kuLibSetupErrorLogInfo(&st, 1, "KTR"), KU_ERR_ARG);
    EXPECT_EQ(kuLibSetupErrorLogInfo(&st, 1, "KTRX"), KU_OK);
    KuErrorTime et{};
    ku_error_time_get(&et);
    EXPECT_FALSE(et.present);
    EXPECT_EQ(kuLibSetErrorLog(6401), KU_OK);
    ku_error_time_get(&et);
    EXPECT_TRUE(et.present);
    EXPECT_EQ(ku_install_exit(), KU_OK);
}

TEST_F(Ku, OpenFailureWhenTheBackupMemoryCannotBeMade) {
    // The storage root is a plain file: no folder can be made under it.
    std::string file = root.path + "/notadir";
    std::ofstream(file) << "x";
    plat_set_storage_root(file);
    EXPECT_EQ(kuEepromInit(), KU_ERR_OPEN);
    EXPECT_EQ(kuSramInit(), KU_ERR_OPEN);
    EXPECT_EQ(kuLogInit(), KU_ERR_OPEN);
    EXPECT_EQ(ku_sysdata_ready(), KU_ERR_NOT_INIT);
    plat_set_storage_root(root.path);
}

TEST_F(Ku, BackupMemoryRecordsReportBrokenAndSize) {
    ASSERT_EQ(kuSramInit(), KU_OK);
    const char payload[] = "backup record bytes";
    EXPECT_EQ(ku_sram_write(42, payload, sizeof payload), KU_OK);
    char out[64] = {};
    size_t n = 0;
    EXPECT_EQ(ku_sram_read(42, out, sizeof out, &n), KU_OK);
    EXPECT_EQ(n, sizeof payload);
    EXPECT_STREQ(out, payload);
    EXPECT_EQ(ku_sram_read(42, out, 4, &n), KU_ERR_SIZE);
    EXPECT_EQ(n, sizeof payload);
    EXPECT_EQ(ku_sram_write(42, nullptr, 4), KU_ERR_ARG);
    // Flip a byte of the stored file: the record reads as broken, the buffer stays.
    std::string path = board_record_path(BoardMem::Sram, 42);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(30);
    f.put('#');
    f.close();
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(ku_sram_read(42, out, sizeof out, &n), KU_ERR_BROKEN);
    EXPECT_EQ(out[0], 'Z');
    EXPECT_EQ(ku_sram_clear(42), KU_OK);
    EXPECT_EQ(ku_sram_read(42, out, sizeof out, &n), KU_EMPTY);
}

TEST_F(Ku, HardwareMonitorCaution) {
    ASSERT_EQ(kuHmInit(), KU_OK);
    board_hm_reset_caution();
    EXPECT_EQ(kuHmUpdate(0), 0) << "disabled until kuHmSetEnable";
    kuHmSetEnable();
    EXPECT_EQ(kuHmUpdate(0), 0);
    board_test_raise_hm_caution(true);
    EXPECT_EQ(kuHmUpdate(0), 4);
    int flag = 0;
    EXPECT_EQ(kuHmGetCautionFlag(&flag), KU_OK);
    EXPECT_EQ(flag, 1);
    board_test_raise_hm_caution(false);
    kuHmResetCautionFlag();
    EXPECT_EQ(kuHmGetCautionFlag(&flag), KU_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(kuHmUpdate(0), 0);
    kuHmExit();
    EXPECT_EQ(kuHmUpdate(0), KU_ERR_NOT_INIT);
}

TEST_F(Ku, ServerTimeRoundTripsThroughTheClock) {
    ASSERT_EQ(kuRtcInit(), KU_OK);
    KuDate d{};
    bool set = true;
    int64_t t0 = kuRtcGetServerTime(&d, &set);
    EXPECT_GT(t0, 0);
    EXPECT_FALSE(set);
    // A server answer in its local time (UTC+9), set as the title session does.
    KuDate server{2027, 3, 14, 15, 9, 26};
    EXPECT_EQ(kuRtcSetServerTime(0, 0, &server, -540, -540), KU_OK);
    int64_t t = kuRtcGetServerTime(&d, &set);
    EXPECT_TRUE(set);
    EXPECT_EQ(d.year, 2027);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 14);
    EXPECT_EQ(d.hour, 15);
    EXPECT_EQ(d.minute, 9);
    EXPECT_NEAR(double(d.second), 26.0, 2.0);
    EXPECT_NEAR(double(t), 1805004566.0, 2.0);   // 2027-03-14 06:09:26 UTC
    // Kept across a restart of the clock.
    kuRtcFinalize();
    ASSERT_EQ(kuRtcInit(), KU_OK);
    kuRtcGetServerTime(&d, &set);
    EXPECT_TRUE(set);
    EXPECT_EQ(d.hour, 15);
    const KuDate bad[] = {{2027, 13, 1, 0, 0, 0}, {2027, 2, 29, 0, 0, 0}, {2027, 1, 1, 24, 0, 0}, {1969, 1, 1, 0, 0, 0}};
    for (const KuDate& b : bad) EXPECT_EQ(kuRtcSetServerTime(0, 0, &b, 0, 0), KU_ERR_ARG);
    KuDate leap{2028, 2, 29, 0, 0, 0};
    EXPECT_EQ(kuRtcSetServerTime(0, 0, &leap, 0, 0), KU_OK);
    // From a 64-bit time when no date is given.
    EXPECT_EQ(kuRtcSetServerTime(1805004566u, 0, nullptr, 0, 0), KU_OK);
    EXPECT_NEAR(double(kuRtcGetServerTime(nullptr, nullptr)), 1805004566.0, 2.0);
    EXPECT_GT(kuRtcGetContinuousTime(&d), 0);
}

TEST_F(Ku, DipSwitchesDisplayAndIdentity) {
    BoardSettings s = board_settings();
    s.dipsw_a = 0x00;
    s.dipsw_b = 0x5A;
    board_set_settings(s);
    board_jvs_clear();
    ASSERT_EQ(kuDipswInit(), KU_OK);
    uint8_t a = 0xFF, b = 0;
    EXPECT_EQ(ku_dipsw_read_a(&a), KU_OK);
    EXPECT_EQ(a, 0);
    board_jvs_set_bits(4, 1, true);   // the TEST push switch shows in bank A bit 0
    EXPECT_EQ(ku_dipsw_read_a(&a), KU_OK);
    EXPECT_EQ(a, 1);
    board_jvs_set_bits(4, 1, false);
    EXPECT_EQ(ku_dipsw_read_b(&b), KU_OK);
    EXPECT_EQ(b, 0x5A);

    KuDotClockTiming t{};
    EXPECT_EQ(kuSysDataGetDotClockTiming(1024, 600, &t), KU_OK);
    EXPECT_EQ(kuPlatformSetDisplayResolution(&t), KU_OK);
    EXPECT_LT(kuSysDataGetDotClockTiming(123, 45, &t), 0);

    char out[17];
    EXPECT_TRUE(id_strip_separator("ABGN-1234567", out));
    EXPECT_STREQ(out, "ABGN1234567");
    const char* bad[] = {"ABGN1234567", "ABGN-123456", "ABGN-12345678", "AB-GN123456", "", "ABGN-12 4567"};
    for (const char* t2 : bad) EXPECT_FALSE(id_strip_separator(t2, out)) << t2;
    EXPECT_FALSE(id_strip_separator(nullptr, out));
    s.main_id = "QWER-0000042";
    board_set_settings(s);
    EXPECT_STREQ(system_main_id(), "QWER-0000042");
    EXPECT_STREQ(board_identity_texts().serial, s.serial.c_str());
}

}  // namespace
