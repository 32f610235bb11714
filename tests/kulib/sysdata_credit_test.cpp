/*
 * Tests the system records kept in EEPROM and SRAM, and the coin and credit logic that takes its
 * settings from them. The SysData fixture opens both memories for each test and can damage a
 * stored record behind the API's back. Credit builds on it, because the credit settings must be in
 * the EEPROM before kuCreditInit() runs. From there coins go in on the board side,
 * ku_credit_poll() turns them into credits and counters, and ku_credit_refresh() brings the live
 * state into the caller's backup record, from which the module can be started again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "kulib/credit.h"
#include "kulib/kulib.h"
#include "kulib/sysdata.h"
#include "platform/board.h"
#include "fakes/tmp_root.h"

namespace {

struct SysData : ::testing::Test {
    TmpRoot root;
    void SetUp() override {
        ku_test_reset_all();
        ASSERT_EQ(kuEepromInit(), KU_OK);
        ASSERT_EQ(kuSramInit(), KU_OK);
    }
    void TearDown() override { ku_test_reset_all(); }
    // Flips one bit of the byte at the given offset in the record's file. XOR is sure to change
    // the byte, whereas a fixed value might already be there.
    static void corrupt(BoardMem mem, int kind, size_t at) {
        // The record id is the base plus the kind, so kind 3 is stored under 0xFFFF0103.
        std::string path = board_record_path(mem, 0xFFFF0100u + uint32_t(kind));
        // Opening for both reading and writing keeps the rest of the file; output alone would
        // empty it.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(std::streamoff(at));
        char c = 0;
        f.get(c);
        // The read moved the position on by one, so it is set back. A file stream also needs a
        // seek between reading and writing.
        f.seekp(std::streamoff(at));
        f.put(char(c ^ 0x10));
    }
};

TEST_F(SysData, HandlesAndKinds) {
    KuSysStatic st{};
    ASSERT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_STATIC), &st), KU_OK) << "factory data from the settings";
    EXPECT_EQ(st.region, board_settings().region);
    EXPECT_STREQ(st.serial, board_settings().serial.c_str());
    for (int kind : {0, 1, 2, 3, 4, 7}) {
        EXPECT_GE(ku_sysdata_handle(kind), 0) << kind;
        EXPECT_GT(ku_sysdata_image_size(kind), 0u) << kind;
    }
    // The valid kinds have a gap at 5 and 6. An unknown kind gives the error in place of a handle.
    for (int kind : {-1, 5, 6, 8}) EXPECT_EQ(ku_sysdata_handle(kind), KU_ERR_ARG) << kind;
    KuSysHistory h;
    ku_sysdata_default_history(&h);
    EXPECT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_STATIC), &h), KU_ERR_ARG) << "record type must match the kind";
    EXPECT_EQ(ku_sysdata_read(3, &h), KU_ERR_ARG) << "a small integer is not a handle";
    // The cast picks the overload for history records; a bare nullptr would fit several.
    EXPECT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_HISTORY), static_cast<const KuSysHistory*>(nullptr)),
              KU_ERR_ARG);
}

TEST_F(SysData, EveryKindRoundTripsAndBreaksVisibly) {
    KuSysStatic st;
    ku_sysdata_default_static(&st);
    KuSysCredit cr;
    ku_sysdata_default_credit(&cr);
    KuSysNetwork n0, n1;
    ku_sysdata_default_network0(&n0);
    ku_sysdata_default_network1(&n1);
    KuSysHistory hi;
    ku_sysdata_default_history(&hi);
    KuSysBackup bk;
    ku_sysdata_default_backup(&bk);
    EXPECT_EQ(n0.flags & 1, 1u) << "first interface defaults to DHCP";
    EXPECT_EQ(st.format, 1);
    EXPECT_STREQ(st.main_id, board_settings().main_id.c_str());

    // Never written: positive, not broken.
    EXPECT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_HISTORY), &hi), KU_EMPTY);

    // The values are chosen to show a lost or shifted field: a negative time, the last element of
    // each array, and a counter with its top bit set.
    std::memcpy(hi.game_id, "KTRX", 4);
    hi.board = 7;
    hi.boot_count = 123456;
    hi.first_boot = -5;
    bk.credit.credits = 3;
    bk.counters[7] = 0xDEADBEEF;
    bk.bookkeeping[15] = 9;
    cr.bytes[8] = 0x42;
    n1.dns[3] = 8;
    // read_back_equal returns the read's own error code, 99 if the read worked but the data
    // differ, and 0 if they match. A broken record and a wrong one can thus be told apart.
    struct Kind {
        int kind;
        std::function<int(int)> write, read_back_equal;
    };
    // Reads go into separate records, so the comparison is with what was stored and not with the
    // copy that was written.
    KuSysStatic st2;
    KuSysCredit cr2;
    KuSysNetwork n2;
    KuSysHistory hi2;
    KuSysBackup bk2;
    const Kind kinds[] = {
        {KU_SYSDATA_STATIC, [&](int h) { return ku_sysdata_write(h, &st); },
         [&](int h) { int r = ku_sysdata_read(h, &st2); return r ? r : std::memcmp(&st, &st2, sizeof st) ? 99 : 0; }},
        {KU_SYSDATA_CREDIT, [&](int h) { return ku_sysdata_write(h, &cr); },
         [&](int h) { int r = ku_sysdata_read(h, &cr2); return r ? r : std::memcmp(&cr, &cr2, sizeof cr) ? 99 : 0; }},
        {KU_SYSDATA_NETWORK1, [&](int h) { return ku_sysdata_write(h, &n1); },
         [&](int h) { int r = ku_sysdata_read(h, &n2); return r ? r : std::memcmp(&n1, &n2, sizeof n1) ? 99 : 0; }},
        {KU_SYSDATA_HISTORY, [&](int h) { return ku_sysdata_write(h, &hi); },
         [&](int h) {
             int r = ku_sysdata_read(h, &hi2);
             return r ? r
                      : (std::memcmp(hi2.game_id, "KTRX", 4) || hi2.board != 7 || hi2.boot_count != 123456 ||
                         hi2.first_boot != -5) ? 99 : 0;
         }},
        {KU_SYSDATA_BACKUP, [&](int h) { return ku_sysdata_write(h, &bk); },
         [&](int h) {
             int r = ku_sysdata_read(h, &bk2);
             return r ? r : (bk2.credit.credits != 3 || bk2.counters[7] != 0xDEADBEEF || bk2.bookkeeping[15] != 9) ? 99 : 0;
         }},
    };
    for (const Kind& k : kinds) {
        int h = ku_sysdata_handle(k.kind);
        ASSERT_EQ(k.write(h), KU_OK) << k.kind;
        EXPECT_EQ(k.read_back_equal(h), 0) << k.kind;
        // Only the backup record lives in SRAM; the other kinds listed here are in EEPROM.
        corrupt(k.kind == KU_SYSDATA_BACKUP ? BoardMem::Sram : BoardMem::Eeprom, k.kind, 26);
        // A single flipped bit must be reported as broken, not handed back as slightly wrong data.
        EXPECT_EQ(k.read_back_equal(h), KU_ERR_BROKEN) << k.kind;
        ASSERT_EQ(k.write(h), KU_OK) << "a broken record is replaced by a write, kind " << k.kind;
        EXPECT_EQ(k.read_back_equal(h), 0) << k.kind;
    }
    // A broken record leaves the caller's copy as it was.
    corrupt(BoardMem::Eeprom, KU_SYSDATA_HISTORY, 24);
    // Starts with known contents, so the check below shows whether the failed read touched them.
    KuSysHistory keep = hi;
    EXPECT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_HISTORY), &keep), KU_ERR_BROKEN);
    EXPECT_EQ(keep.boot_count, 123456u);

    char dump[256];
    EXPECT_EQ(ku_sysdata_dump(ku_sysdata_handle(KU_SYSDATA_HISTORY), &hi, dump, sizeof dump), KU_OK);
    // The id is printed as hex bytes, so "KTRX" appears as 4b545258, and board 7 as 07.
    EXPECT_NE(std::string(dump).find("HISTORY game_id=4b545258 board=07"), std::string::npos) << dump;
}

TEST_F(SysData, MemoryClosedReadsNotInitialised) {
    // Closes only the EEPROM. The history record then can't be read, while the backup record in
    // SRAM can still be written.
    kuEepromExit();
    KuSysHistory h;
    EXPECT_EQ(ku_sysdata_read(ku_sysdata_handle(KU_SYSDATA_HISTORY), &h), KU_ERR_NOT_INIT);
    KuSysBackup b;
    ku_sysdata_default_backup(&b);
    EXPECT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_BACKUP), &b), KU_OK) << "the SRAM is still open";
}

struct Credit : SysData {
    KuSysBackup bk{};
    void open_credit(uint8_t coins_per_credit = 1, uint8_t free_play = 0) {
        KuSysCredit cr;
        ku_sysdata_default_credit(&cr);
        // Index 2 is free play and index 3 the coins per credit. Indexes 4 to 8 are the costs of
        // entries 0 to 4, here 1, 2, 3, 5 and 1 credits.
        const uint8_t bytes[9] = {1, 1, free_play, coins_per_credit, 1, 2, 3, 5, 1};
        std::memcpy(cr.bytes, bytes, 9);
        ASSERT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &cr), KU_OK);
        ku_sysdata_default_backup(&bk);
        board_jvs_clear();
        // The 24 is the most credits the module will hold. The record has to be written before
        // this call, as the module takes its settings from it.
        ASSERT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 24, 9, 1), KU_OK);
    }
};

TEST_F(Credit, CoinsBecomeCreditsAndCounters) {
    EXPECT_EQ(kuCreditInit(nullptr, bk.bookkeeping, bk.counters, 24, 9, 1), KU_ERR_ARG);
    open_credit(2);
    // The module runs once at a time; ku_credit_exit() or a full reset must come before another
    // init.
    EXPECT_EQ(kuCreditInit(&bk.credit, bk.bookkeeping, bk.counters, 24, 9, 1), KU_ERR_ALREADY);
    EXPECT_EQ(ku_credit_state_valid(&bk.credit), 0);
    uint8_t cfg[16];
    ASSERT_EQ(kuCreditGetConfig(cfg), KU_OK);
    // The costs sit three places further on in the config than in the stored record: byte 4 shows
    // up as cfg[7], byte 8 as cfg[11].
    EXPECT_EQ(cfg[7], 1);
    EXPECT_EQ(cfg[8], 2);
    EXPECT_EQ(cfg[11], 1);
    // The state is 0 with nothing paid in, 1 with something in but not enough, and 2 when the
    // entry can be paid.
    EXPECT_EQ(kuCreditGetCostState(0, 1), 0);
    board_coin_insert(0);
    EXPECT_EQ(ku_credit_poll(), 1);
    EXPECT_EQ(ku_credit_current(), 0) << "two coins per credit";
    EXPECT_EQ(kuCreditGetCostState(0, 1), 1) << "a coin is in";
    board_coin_insert(0);
    board_coin_insert(1);
    board_coin_insert(1);
    // The poll returns the coins it took in, not the credits. With the earlier coin that makes
    // four, and at two per credit the total is 2.
    EXPECT_EQ(ku_credit_poll(), 3);
    EXPECT_EQ(ku_credit_current(), 2);
    EXPECT_EQ(kuCreditGetCostState(0, 1), 2);
    EXPECT_EQ(kuCreditGetCostState(3, 2), 1) << "entry 2 costs 3";
    // The first argument stops at 3 and the second at 7; one step beyond either is an argument
    // error.
    EXPECT_EQ(kuCreditGetCostState(4, 0), KU_ERR_ARG);
    EXPECT_EQ(kuCreditGetCostState(0, 8), KU_ERR_ARG);
    board_service_credit();
    ku_credit_poll();
    // A service credit adds one without a coin, so it raises counter 6 and the total but not the
    // coin counts.
    EXPECT_EQ(ku_credit_current(), 3);
    uint32_t ctr[8];
    ASSERT_EQ(kuCreditGetCoinCounter(ctr), KU_OK);
    EXPECT_EQ(ctr[0], 4u);   // a one-chute cabinet counts both chutes as chute 1
    EXPECT_EQ(ctr[1], 0u);
    EXPECT_EQ(ctr[4], 4u);   // total coins
    EXPECT_EQ(ctr[5], 2u);   // coin credits
    EXPECT_EQ(ctr[6], 1u);   // service credits
    EXPECT_EQ(ctr[7], 3u);   // total credits
    EXPECT_NE(ku_credit_changed(), 0);
    // Asking clears the flag, so a change is reported once.
    EXPECT_EQ(ku_credit_changed(), 0);
    EXPECT_NE(ku_coin_counter_changed(), 0);
    ku_credit_refresh(&bk.credit);
    EXPECT_EQ(bk.credit.credits, 3);
    // Entry 2 costs 3, which uses up all three credits; the next payment finds none and returns
    // -1.
    EXPECT_EQ(ku_credit_pay(0, 2), KU_OK);
    EXPECT_EQ(ku_credit_current(), 0);
    EXPECT_EQ(ku_credit_pay(0, 1), -1);
    EXPECT_EQ(kuCreditClearCounters(), KU_OK);
    ASSERT_EQ(kuCreditGetCoinCounter(ctr), KU_OK);
    for (uint32_t v : ctr) EXPECT_EQ(v, 0u);
}

TEST_F(Credit, BonusPatternLimitAndFreePlay) {
    open_credit(1);
    uint8_t pattern[24] = {};
    for (int i = 3; i < 24; i += 4) pattern[i] = 2;   // coin setting 7: two bonus credits every fourth coin
    EXPECT_EQ(ku_credit_set_bonus(nullptr), KU_ERR_ARG);
    EXPECT_EQ(ku_credit_set_bonus(pattern), KU_OK);
    for (int i = 0; i < 4; ++i) board_coin_insert(0);
    ku_credit_poll();
    // Four coins give 4 credits, and the fourth adds 2 bonus credits, which makes 6.
    EXPECT_EQ(ku_credit_current(), 6);
    for (int i = 0; i < 40; ++i) board_coin_insert(0);
    ku_credit_poll();
    // Without the limit, 40 more coins would add 40 credits and 20 bonus credits to the 6, for 66.
    EXPECT_EQ(ku_credit_current(), 24) << "credits stop at the limit";
    ku_credit_exit();
    ku_test_reset_all();
    // The full reset closed the EEPROM too, and open_credit() has to write its settings there.
    ASSERT_EQ(kuEepromInit(), KU_OK);
    open_credit(1, 1);
    EXPECT_EQ(kuCreditGetCostState(2, 4), 2) << "free play";
    EXPECT_NE(ku_credit_flag(0), 0);
    // Paying succeeds although no coin has gone in since the restart.
    EXPECT_EQ(ku_credit_pay(0, 4), KU_OK);
}

TEST_F(Credit, SavedStateCarriesOverAndInvalidStateIsRejected) {
    KuCreditState s{};
    // An all-zero state isn't valid, so a record that was never filled in can't be mistaken for a
    // saved one with no credits.
    EXPECT_EQ(ku_credit_state_valid(&s), -1);
    EXPECT_EQ(ku_credit_state_valid(nullptr), KU_ERR_ARG);
    open_credit(1);
    board_coin_insert(0);
    ku_credit_poll();
    ku_credit_refresh(&bk.credit);
    // The refresh covers only the credit state. The counters are fetched by their own call, and
    // both are needed for a full save.
    ASSERT_EQ(kuCreditGetCoinCounter(bk.counters), KU_OK);
    KuSysBackup saved = bk;
    ku_credit_exit();
    // Starts directly from the saved copy; open_credit() would set the backup back to its defaults
    // first.
    ASSERT_EQ(kuCreditInit(&saved.credit, saved.bookkeeping, saved.counters, 24, 9, 1), KU_OK);
    EXPECT_EQ(ku_credit_current(), 1);
    uint32_t ctr[8];
    kuCreditGetCoinCounter(ctr);
    EXPECT_EQ(ctr[4], 1u);
    // A changed credit setting reaches the running module.
    KuSysCredit cr;
    ku_sysdata_default_credit(&cr);
    // Byte 4 is read back as cfg[7]. The module isn't restarted in between, so the write itself
    // must pass the new setting on.
    cr.bytes[4] = 7;
    ASSERT_EQ(ku_sysdata_write(ku_sysdata_handle(KU_SYSDATA_CREDIT), &cr), KU_OK);
    uint8_t cfg[16];
    kuCreditGetConfig(cfg);
    EXPECT_EQ(cfg[7], 7);
}

}  // namespace
