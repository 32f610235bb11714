/*
 * Drives the card recovery mode's state machine frame by frame against a scripted card task and
 * server, and checks the state, message and screen text it reaches. The mode asks and commands
 * through one hook function, which answers from a shared global; a test sets fields there, runs
 * tasks, and reads back what the hook recorded. The fixture opens the mode anew for each of its
 * tests. Order matters: an answer must be in place before the frame in which the mode polls it.
 * The last two tests call the masking and message functions without opening the mode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/cardrecovery.h"
#include "base/task.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

// A fake card task and title server.
struct Card {
    int entry_bit = 1;
    // Buttons newly pressed and buttons held down. The end menu needs both: JUMP in on while
    // DECIDE arrives in trigger.
    uint32_t trigger = 0, on = 0;
    int reissue_keys = 0;
    int accepted = 0, reading = 0, data = 0, blank = 0;
    int classify = CR_MATCH_OK;
    int two_blocks = 0, status_word = 0;
    uint32_t status_bits = 0x40;
    int reader_result = 0;
    int busy = 0, idle = 1, write_error = 0, write_cannot_start = 0;
    // Both server answers start as pending, which keeps the mode waiting until a test sets
    // CR_RECEIVED.
    int cardinfo = CR_PENDING, cardinfo_status = 0, cardinfo_version = 0;
    int carddata = CR_PENDING;
    // The two -1 defaults mean "not called yet", since 0 is a real argument: a declined reissue
    // reports 0.
    int ejects = 0, reports = 0, report_arg = -1, reissue_version = -1, eject_starts = 0, backup_writes = 0;
    // Keeps the history of values written, so a test can tell the bit cleared on entering the end
    // menu from the one put back on leaving.
    std::vector<int> slot_bits;
};
// Global because the hook is a plain function with no context argument; SetUp and the message
// table reset it before use.
Card g_card;

// CRQ_ queries return a field, while the commands also record that they ran. An op not listed
// gives 0.
int hook(int op, int a, int) {
    Card& c = g_card;
    switch (op) {
    case CRQ_ENTRY_BIT: return c.entry_bit;
    case CR_SLOT_ENTRY_BIT: c.slot_bits.push_back(a); return 0;
    case CRQ_TRIGGER: return int(c.trigger);
    case CRQ_ON: return int(c.on);
    case CRQ_REISSUE_KEYS: return c.reissue_keys;
    case CRQ_CARD_ACCEPTED: return c.accepted;
    case CRQ_CARD_READING: return c.reading;
    case CRQ_CARD_DATA: return c.data;
    case CRQ_CARD_BLANK: return c.blank;
    case CRQ_CLASSIFY: return c.classify;
    case CRQ_TWO_BLOCKS: return c.two_blocks;
    case CRQ_CARD_STATUS_WORD: return c.status_word;
    case CRQ_CARD_STATUS_BITS: return int(c.status_bits);
    case CRQ_READER_RESULT: return c.reader_result;
    case CR_EJECT:
        ++c.ejects;
        // The card is gone after an eject; if accepted stayed set, the mode would take the same
        // card in again once it was back in state 0.
        c.accepted = c.data = 0;
        return 0;
    case CR_WRITE_BACKUP:
        ++c.backup_writes;
        // Zero, the default, lets the write start.
        return c.write_cannot_start;
    case CRQ_CARD_BUSY: return c.busy;
    case CRQ_CARD_IDLE: return c.idle;
    case CRQ_WRITE_ERROR: return c.write_error;
    case CRQ_CARDINFO: return c.cardinfo;
    case CRQ_CARDINFO_STATUS: return c.cardinfo_status;
    case CRQ_CARDINFO_VERSION: return c.cardinfo_version;
    case CRQ_CARDDATA: return c.carddata;
    case CR_WRITE_REISSUE: c.reissue_version = a; return 0;
    case CR_REPORT_REISSUE:
        ++c.reports;
        c.report_arg = a;
        return 0;
    case CR_EJECT_START: ++c.eject_starts; return 0;
    default: return 0;
    }
}

// Twenty digits plus the terminator fill the char[21] buffers exactly, hence the 21-byte copies
// below.
const char kCode[] = "31415926535897932384";

bool backup_entry(int index, char code[21], char* name, int room) {
    // Slot 3 alone holds a backup, so one screen shows both a filled row and empty ones.
    if (index != 3) return false;
    std::memcpy(code, kCode, 21);
    std::snprintf(name, size_t(room), "ACE");
    return true;
}
bool card_entry(char code[21], char* name, int room) {
    std::memcpy(code, kCode, 21);
    std::snprintf(name, size_t(room), "ACE");
    return true;
}

std::string g_log;
bool log_writer(int, const char* text) {
    g_log += text;
    return true;
}

class CardRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        task_system_init();
        g_card = Card{};
        // Static, so the address handed to cardrecovery_set_hook stays valid after SetUp returns.
        static const CardRecoveryData data = {backup_entry, card_entry};
        cardrecovery_set_hook(hook, &data);
        mmcr_open();
        run_tasks();
        ASSERT_NE(mmcr_work(), nullptr);
    }
    void TearDown() override {
        // Tasks close while the hook is still installed, so whatever the mode asks on its way out
        // still reaches the fake.
        close_all_tasks();
        cardrecovery_set_hook(nullptr, nullptr);
    }
    // -1 means the mode has no work block, which keeps a closed mode apart from waiting state 0.
    static int state() { return mmcr_work() ? mmcr_work()->state : -1; }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) run_tasks();
    }
    static void press(uint32_t bits) {
        g_card.trigger = bits;
        run_tasks();
        // The press lasts one frame. Left set, a single DECIDE would also confirm the next
        // question.
        g_card.trigger = 0;
    }
    static std::string text() {
        char buf[4096];
        mmcr_screen_text(buf, sizeof buf);
        return buf;
    }
    // Inserts a card that reads to completion with the given classification.
    static void insert(int classify) {
        g_card.accepted = 1;
        g_card.reading = 1;
        g_card.classify = classify;
        // With reading still set the mode stays in state 1, so the frame in which the read
        // completes is under the test's control.
        frames(2);
        EXPECT_EQ(state(), 1);
        g_card.reading = 0;
        g_card.data = 1;
        run_tasks();
    }
};

TEST_F(CardRecoveryTest, TwoCardsShowMessageTwoAndEject) {
    // Two blocks win over the classification: CR_MATCH_NO_RECORD alone would give message 5, as in
    // the next test.
    g_card.two_blocks = 1;
    insert(CR_MATCH_NO_RECORD);
    EXPECT_EQ(state(), 5);
    frames(2);
    EXPECT_EQ(mmcr_work()->message, 2);
    EXPECT_NE(text().find("カードが２枚挿入されています"), std::string::npos);
    EXPECT_EQ(g_card.ejects, 1);
    // The message stays up for up to 300 frames, then the mode waits for a card again and the
    // message returns to -1.
    frames(300);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(mmcr_work()->message, -1);
}

TEST_F(CardRecoveryTest, BlankCardWithoutKeysHasNoBackup) {
    g_card.blank = 1;
    // Without the reissue keys a blank card ends in a message; with them, the reissue tests below
    // go on to state 6.
    insert(CR_MATCH_NO_RECORD);
    frames(1);
    EXPECT_EQ(state(), 5);
    EXPECT_EQ(mmcr_work()->message, 5);
}

TEST_F(CardRecoveryTest, WriteQuestionTimesOutToNo) {
    insert(CR_MATCH_OK);
    frames(61);
    ASSERT_EQ(state(), 2);
    EXPECT_NE(text().find("STAT:正常なカード"), std::string::npos);
    // 30 * 60 = 1800 frames of countdown, plus two to leave the state. No answer counts as no, so
    // the card comes out unwritten.
    frames(30 * 60 + 2);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(g_card.ejects, 1);
    EXPECT_EQ(g_card.backup_writes, 0);
}

TEST_F(CardRecoveryTest, WriteYesWritesTheBackupAndEjects) {
    insert(CR_MATCH_OK);
    frames(61);
    ASSERT_EQ(state(), 2);
    // The choice starts at 0, which is no; NEXT moves it to yes.
    press(MMCR_BTN_NEXT);
    EXPECT_EQ(mmcr_work()->choice, 1);
    EXPECT_NE(text().find(">はい\n いいえ\n"), std::string::npos);
    // Set before the answer so the write is still running when checked. Otherwise the card would
    // be out at once and the test could not show that the eject waits for the write.
    g_card.busy = 1;
    press(MMCR_BTN_DECIDE);
    EXPECT_EQ(state(), 3);
    frames(3);
    EXPECT_EQ(g_card.backup_writes, 1);
    EXPECT_EQ(g_card.ejects, 0);
    g_card.busy = 0;
    frames(1);
    EXPECT_EQ(g_card.ejects, 1);
    EXPECT_NE(text().find("書き込みに成功しました"), std::string::npos);
    frames(301);
    EXPECT_EQ(state(), 0);
}

TEST_F(CardRecoveryTest, WriteErrorShowsMessageOne) {
    insert(CR_MATCH_OK);
    frames(61);
    press(MMCR_BTN_NEXT);
    // The error is in place before the write starts; as busy is 0, the mode sees it within the
    // three frames.
    g_card.write_error = 1;
    press(MMCR_BTN_DECIDE);
    frames(3);
    EXPECT_EQ(state(), 5);
    EXPECT_EQ(mmcr_work()->message, 1);
}

TEST_F(CardRecoveryTest, ReissueDeclinedStillReportsAndEjects) {
    g_card.blank = 1;
    g_card.reissue_keys = 1;
    insert(CR_MATCH_NO_RECORD);
    EXPECT_EQ(state(), 6);
    frames(3);
    EXPECT_EQ(state(), 7);
    // Until here the server's answer was pending, which held the mode in state 7.
    g_card.cardinfo = CR_RECEIVED;
    g_card.cardinfo_status = 7;
    g_card.cardinfo_version = 12;
    frames(2);
    ASSERT_EQ(state(), 8);
    press(MMCR_BTN_DECIDE);   // choice 0: no
    frames(1);
    EXPECT_EQ(state(), 12);
    EXPECT_NE(text().find("カードの再発行をキャンセルしました"), std::string::npos);
    EXPECT_EQ(g_card.reports, 1);
    // The server hears of a refusal too: argument 0 for declined, 1 for reissued.
    EXPECT_EQ(g_card.report_arg, 0);
    EXPECT_EQ(g_card.ejects, 1);
}

TEST_F(CardRecoveryTest, ReissueAcceptedWritesTheServersData) {
    g_card.blank = 1;
    g_card.reissue_keys = 1;
    // The card information is ready in advance, so state 7 passes without a wait. The card data is
    // left pending, which later stops the mode in state 10.
    g_card.cardinfo = CR_RECEIVED;
    g_card.cardinfo_status = 7;
    g_card.cardinfo_version = 12;
    insert(CR_MATCH_NO_RECORD);
    frames(3);
    ASSERT_EQ(state(), 8);
    press(MMCR_BTN_NEXT);
    press(MMCR_BTN_DECIDE);
    frames(2);
    EXPECT_EQ(state(), 10);
    g_card.carddata = CR_RECEIVED;
    frames(3);
    // The version written to the card is the 12 the server sent with the card information.
    EXPECT_EQ(g_card.reissue_version, 12);
    EXPECT_EQ(state(), 12);
    EXPECT_EQ(mmcr_work()->reissued, 1);
    EXPECT_EQ(g_card.report_arg, 1);
    EXPECT_NE(text().find("カードの再発行に成功しました"), std::string::npos);
}

TEST_F(CardRecoveryTest, ServerErrorsEndInMessages) {
    g_card.blank = 1;
    g_card.reissue_keys = 1;
    g_card.cardinfo = CR_RECEIVED;
    g_card.cardinfo_status = 3;   // not reissuable
    g_card.reader_result = 4;
    g_card.classify = CR_MATCH_OTHER;
    insert(CR_MATCH_OTHER);
    frames(4);
    EXPECT_EQ(state(), 5);
    EXPECT_EQ(mmcr_work()->message, 1);   // picked from the reader result
}

TEST_F(CardRecoveryTest, EndMenuClosesTheModeAndRestoresTheEntryBit) {
    g_card.on = MMCR_BTN_JUMP;
    press(MMCR_BTN_DECIDE);
    g_card.on = 0;
    EXPECT_EQ(state(), 4);
    frames(1);
    // The slot entry bit is cleared while the menu is open and ends at 1, the value entry_bit
    // gave.
    ASSERT_FALSE(g_card.slot_bits.empty());
    EXPECT_EQ(g_card.slot_bits.back(), 0);
    press(MMCR_BTN_NEXT);
    press(MMCR_BTN_DECIDE);
    frames(1);
    EXPECT_FALSE(mmcr_alive());
    EXPECT_EQ(g_card.slot_bits.back(), 1);
    EXPECT_EQ(g_card.eject_starts, 1);
}

TEST_F(CardRecoveryTest, EndMenuNoGoesBackToWaiting) {
    g_card.on = MMCR_BTN_JUMP;
    press(MMCR_BTN_DECIDE);
    g_card.on = 0;
    frames(1);
    // No is the default here as well, so DECIDE alone returns to state 0 and still puts the entry
    // bit back.
    press(MMCR_BTN_DECIDE);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(g_card.slot_bits.back(), 1);
    EXPECT_TRUE(mmcr_alive());
}

TEST_F(CardRecoveryTest, AccessCodesAreMaskedAndNeverLogged) {
    std::string t;
    {
        ScopedImports<BaseImports> imp(base_imports());
        imp->event_log_write = log_writer;
        g_log.clear();
        insert(CR_MATCH_OK);
        frames(61);
        t = text();
        // Closed inside the scope, so log lines written on closing are captured as well.
        close_all_tasks();
    }
    EXPECT_NE(t.find("[03] ID:****************2384 NAME:ACE\n"), std::string::npos) << t;
    EXPECT_NE(t.find("[00] ID:-------------------- NAME:-------------------- \n"), std::string::npos) << t;
    EXPECT_EQ(t.find("3141592653"), std::string::npos);
    EXPECT_EQ(g_log.find("3141592653"), std::string::npos);
    // The log may not hold even the last four digits, which the screen does show.
    EXPECT_EQ(g_log.find("2384"), std::string::npos);
    // Proves the writer was called; with an empty log the two checks above would pass without
    // testing anything.
    EXPECT_NE(g_log.find("card recovery"), std::string::npos);
}

// The last four digits stay and each one before them becomes a star: 123456 has two to hide and
// gives **3456. Null yields an empty string.
TEST(CardRecoveryMask, ShortAndEmptyCodes) {
    char out[21];
    mask_access_code("12345678901234567890", out);
    EXPECT_STREQ(out, "****************7890");
    mask_access_code("1234", out);
    EXPECT_STREQ(out, "1234");
    mask_access_code("123456", out);
    EXPECT_STREQ(out, "**3456");
    mask_access_code(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST(CardRecoveryMessage, PickTable) {
    struct Row {
        int data, status_word, two, classify;
        uint32_t bits;
        int reader;
        int expect;
    };
    // The rows follow the order of precedence: no data or a status word of -1 gives 0, then two
    // blocks, then the classification. CR_MATCH_OTHER leaves the choice to the status bits and,
    // when those are zero, to the reader result, so reader 4 gives message 1.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1, -1, 0, 0, 0, 0, 0},
        {1, 0, 1, CR_MATCH_NO_RECORD, 0, 0, 2},
        {1, 0, 0, CR_MATCH_NO_RECORD, 0, 0, 5},
        {1, 0, 0, CR_MATCH_OTHER_VERSION, 0, 0, 7},
        {1, 0, 0, CR_MATCH_OTHER_CABINET, 0, 0, 8},
        {1, 0, 0, CR_MATCH_OTHER, 0x100000, 0, 9},
        {1, 0, 0, CR_MATCH_OTHER, 0x1000000, 0, 4},
        {1, 0, 0, CR_MATCH_OTHER, 0x400000, 0, 3},
        {1, 0, 0, CR_MATCH_OTHER, 0x2000000, 0, 0},
        {1, 0, 0, CR_MATCH_OTHER, 0, 2, 0},
        {1, 0, 0, CR_MATCH_OTHER, 0, 4, 1},
        {1, 0, 0, CR_MATCH_OTHER, 0, 8, 3},
        {1, 0, 0, CR_MATCH_OTHER, 0, 1, 6},
    };
    cardrecovery_set_hook(hook, nullptr);
    for (const Row& r : rows) {
        g_card = Card{};
        g_card.data = r.data;
        g_card.status_word = r.status_word;
        g_card.two_blocks = r.two;
        g_card.classify = r.classify;
        g_card.status_bits = r.bits;
        g_card.reader_result = r.reader;
        EXPECT_EQ(mmcr_pick_message(), r.expect) << r.expect;
    }
    cardrecovery_set_hook(nullptr, nullptr);
    EXPECT_STREQ(mmcr_message_text(9), "システムデータが壊れています");
    // A number past the last message gives an empty string, not null.
    EXPECT_STREQ(mmcr_message_text(10), "");
}

}  // namespace
