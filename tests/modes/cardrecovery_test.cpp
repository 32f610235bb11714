// The card recovery mode over the real card task (the reader emulator on a pseudo-
// terminal), the cabinet's card backup and save stores in SRAM, the input bank the
// operator's buttons reach, and the stand-in title server for the reissue.
#include <gtest/gtest.h>
#include "support/test_paths.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "base/log.h"
#include "base/task.h"
#include "card/card_services.h"
#include "card/cardbackup.h"
#include "card/cardpin.h"
#include "card/cardrec.h"
#include "card/cardtask.h"
#include "card/opsetting.h"
#include "card/savestore.h"
#include "modes/cardrecovery.h"
#include "core/inputbanks.h"
#include "fake_card_reader.h"
#include "kulib/kulib.h"
#include "netservice/ah/resolver.h"
#include "netservice/htmg/htmg.h"
#include "netservice/nupl.h"
#include "netservice/standin_child.h"
#include "platform/serial.h"
#include "tmp_root.h"
#include "base/base_imports.h"
#include "support/scoped_imports.h"

namespace {

std::string g_log;
bool log_writer(int, const char* text) {
    g_log += text;
    return true;
}

constexpr uint32_t kKeptId = 3141;

// The session needs the server's clock to run: noon stands in for it.
bool noon(struct tm* out) {
    *out = {};
    out->tm_year = 126;
    out->tm_mday = 1;
    out->tm_hour = 12;
    return true;
}   // the card whose record the backup keeps

class CardRecoveryTest : public ::testing::Test {
protected:
    TmpRoot root;
    std::unique_ptr<FakeCardReader> reader;

    void SetUp() override {
        task_system_init();
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        plat_serial_set_mapping("CARDT", "pty");
        card_task_create("CARDT");
        reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
        ASSERT_TRUE(reader->open());
        keep_record(kKeptId);
        input(0, 0);
        mmcr_open();
        frames(1);
        ASSERT_NE(mmcr_work(), nullptr);
        for (int i = 0; i < 400 && !(card_task_flags() & cardflag::READY); ++i) frames(1);
        ASSERT_TRUE(card_task_flags() & cardflag::READY);
    }
    void TearDown() override {
        close_all_tasks();
        card_task_destroy();
        reader.reset();
        plat_serial_set_mapping("CARDT", "");
        input(0, 0);
        ku_test_reset_all();
    }
    // The backup's kept record of a card, written to SRAM.
    static void keep_record(uint32_t id) {
        CardBackupRecord list;
        card_backup_clear(list);
        CardRecord r;
        card_rec_set_u32(r, cardofs::CONDITION, 2);
        card_record_set_name(r, "KEPT");
        card_seal(r, false, false);
        CardBackupEntry e;
        e.card_id = id;
        ASSERT_GE(card_backup_put(list, e, r), 0);
        ASSERT_TRUE(card_backup_seal(list));
    }
    static void input(uint32_t trigger, uint32_t on) {
        GameInput* g = game_input_bank(0);
        g->trigger = trigger;
        g->on = on;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            run_tasks();
            card_task_step();
            // The reader answers what reached it; on a loaded machine the line takes a moment.
            for (int k = 0; k < 8 && reader->pump() == 0; ++k) usleep(250);
            usleep(200);
        }
    }
    void press(uint32_t bits, uint32_t held = 0) {
        input(bits, held);
        frames(1);
        input(0, 0);
    }
    static int state() { return mmcr_work() ? mmcr_work()->state : -1; }
    static std::string text() {
        char buf[4096];
        mmcr_screen_text(buf, sizeof buf);
        return buf;
    }
    // Frames until the state is reached (or the bound runs out).
    bool until_state(int s, int bound = 600) {
        for (int i = 0; i < bound && state() != s; ++i) frames(1);
        return state() == s;
    }
    // A card into the reader; the mode reads it.
    void insert(const FakeCard& card) {
        reader->insert(card);
        for (int i = 0; i < 400 && state() == 0; ++i) frames(1);
    }
    int ejects() const { return reader->commands(cardlink::EJECT); }
};

TEST_F(CardRecoveryTest, TwoCardsShowMessageTwoAndEject) {
    FakeCard two = fake_card(kKeptId, "LOST");
    two.blocks.push_back(fake_valid_image(kKeptId + 1, "OTHER"));
    insert(two);
    ASSERT_TRUE(until_state(5));
    frames(2);
    EXPECT_EQ(mmcr_work()->message, 2);
    EXPECT_NE(text().find("カードが２枚挿入されています"), std::string::npos);
    EXPECT_EQ(ejects(), 1);
    ASSERT_TRUE(until_state(0, 400));
    EXPECT_EQ(mmcr_work()->message, -1);
}

TEST_F(CardRecoveryTest, BlankCardWithoutKeysHasNoBackup) {
    insert(fake_blank_card(77));
    ASSERT_TRUE(until_state(5));
    frames(1);
    EXPECT_EQ(mmcr_work()->message, 5);
}

TEST_F(CardRecoveryTest, WriteQuestionTimesOutToNo) {
    FakeCard lost = fake_card(kKeptId, "LOST");
    const CardImage before = lost.blocks[0];
    insert(lost);
    ASSERT_TRUE(until_state(2));
    EXPECT_NE(text().find("STAT:"), std::string::npos);
    frames(30 * 60 + 2);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(ejects(), 1);
    EXPECT_TRUE(reader->writes().empty());
    EXPECT_EQ(std::memcmp(reader->card().blocks[0].b, before.b, sizeof before.b), 0);
}

TEST_F(CardRecoveryTest, WriteYesWritesTheBackupAndEjects) {
    insert(fake_card(kKeptId, "LOST"));
    ASSERT_TRUE(until_state(2));
    press(MMCR_BTN_NEXT);
    EXPECT_EQ(mmcr_work()->choice, 1);
    EXPECT_NE(text().find(">はい\n いいえ\n"), std::string::npos);
    press(MMCR_BTN_DECIDE);
    EXPECT_EQ(state(), 3);
    for (int i = 0; i < 400 && ejects() == 0; ++i) frames(1);
    EXPECT_EQ(ejects(), 1);
    ASSERT_EQ(reader->writes().size(), 1u);
    CardRecord got;
    ASSERT_TRUE(card_block_status(reader->writes()[0].image, &got) & cardstat::VALID);
    EXPECT_EQ(card_record_name(got), "KEPT");
    EXPECT_NE(text().find("書き込みに成功しました"), std::string::npos);
    ASSERT_TRUE(until_state(0, 400));
}

TEST_F(CardRecoveryTest, WriteRefusedByTheReaderShowsMessageOne) {
    insert(fake_card(kKeptId, "LOST"));
    ASSERT_TRUE(until_state(2));
    reader->fail_next(cardlink::WRITE, ReaderFault::ErrorReply);
    press(MMCR_BTN_NEXT);
    press(MMCR_BTN_DECIDE);
    ASSERT_TRUE(until_state(5));
    EXPECT_EQ(mmcr_work()->message, 1);
}

TEST_F(CardRecoveryTest, EndMenuClosesTheModeAndRestoresTheEntryBit) {
    close_all_tasks();
    card_task_set_entry(true);   // idle had set it before the mode began
    mmcr_open();
    frames(1);
    press(MMCR_BTN_DECIDE, MMCR_BTN_JUMP);
    EXPECT_EQ(state(), 4);
    frames(1);
    EXPECT_FALSE(card_task_flags() & cardflag::ENTRY) << "no card entry in the end menu";
    press(MMCR_BTN_NEXT);
    press(MMCR_BTN_DECIDE);
    frames(1);
    EXPECT_FALSE(mmcr_alive());
    EXPECT_TRUE(card_task_flags() & cardflag::ENTRY);
}

TEST_F(CardRecoveryTest, EndMenuNoGoesBackToWaiting) {
    press(MMCR_BTN_DECIDE, MMCR_BTN_JUMP);
    frames(1);
    press(MMCR_BTN_DECIDE);
    EXPECT_EQ(state(), 0);
    EXPECT_TRUE(card_task_flags() & cardflag::ENTRY);
    EXPECT_TRUE(mmcr_alive());
}

TEST_F(CardRecoveryTest, AccessCodesAreMaskedAndNeverLogged) {
    PlayerSaveRecord rec;
    save_record_init(rec);
    ASSERT_TRUE(save_set_name("ACE", rec));
    ASSERT_TRUE(save_store_put(3, rec, kKeptId));
    char code[21];
    ASSERT_EQ(card_make_access_code(kKeptId, code), 0);
    std::string t;
    {
        ScopedImports<BaseImports> imp(base_imports());
        imp->event_log_write = log_writer;
        g_log.clear();
        insert(fake_card(kKeptId, "LOST"));
        ASSERT_TRUE(until_state(2));
        t = text();
        close_all_tasks();
    }
    const std::string masked = std::string(16, '*') + std::string(code + 16);
    EXPECT_NE(t.find("[03] ID:" + masked + " NAME:ACE\n"), std::string::npos) << t;
    EXPECT_NE(t.find("[00] ID:-------------------- NAME:-------------------- \n"), std::string::npos) << t;
    EXPECT_EQ(t.find(std::string(code, 10)), std::string::npos);
    EXPECT_EQ(g_log.find(std::string(code, 10)), std::string::npos);
    EXPECT_EQ(g_log.find(std::string(code + 16)), std::string::npos);
    EXPECT_NE(g_log.find("card recovery"), std::string::npos);
}

// Which message the mode shows for a card, from its slot as the card task holds it, its
// kept record in the backup store and the reader's state. The slot is filled by hand: most
// of these block states are ones no card can be brought into through the reader.
TEST_F(CardRecoveryTest, TheMessageFollowsTheCardTheBackupAndTheReader) {
    constexpr uint32_t kOtherVersion = kKeptId + 1, kOtherCabinet = kKeptId + 2, kNotKept = kKeptId + 3;
    {
        CardBackupRecord list;
        ASSERT_TRUE(card_backup_load(list));
        CardBackupEntry e;
        CardRecord r;
        card_rec_set_u32(r, cardofs::CONDITION, 2);
        card_seal(r, false, false);
        bytes::put_u16le(r.b + cardofs::SYS_VERSION, 8000);   // a record of an older format
        e.card_id = kOtherVersion;
        ASSERT_GE(card_backup_put(list, e, r), 0);
        card_seal(r, false, false);
        card_rec_set_u32(r, cardofs::PLACE_CODE, card_place_code() + 1);
        card_seal(r, true, false);
        e.card_id = kOtherCabinet;
        ASSERT_GE(card_backup_put(list, e, r), 0);
        ASSERT_TRUE(card_backup_seal(list));
    }
    close_all_tasks();   // the mode's own reading would refill the slot between rows
    struct Row {
        const char* what;
        int blocks;
        uint32_t card_id, status;
        int expect;
    };
    const Row rows[] = {
        {"no card data", 0, kKeptId, cardstat::VALID, 0},
        {"a block without data", 1, kKeptId, cardstat::NO_DATA, 0},
        {"two cards", 2, kKeptId, cardstat::VALID, 2},
        {"nothing kept", 1, kNotKept, cardstat::VALID, 5},
        {"kept in another format", 1, kOtherVersion, cardstat::VALID, 7},
        {"kept on another cabinet", 1, kOtherCabinet, cardstat::VALID, 8},
        {"broken image", 1, kKeptId, cardstat::IMAGE_CRC, 9},
        {"broken record size", 1, kKeptId, cardstat::RECORD_SIZE, 9},
        {"another version", 1, kKeptId, cardstat::OTHER_VERSION, 4},
        {"old format", 1, kKeptId, 0x00020000u, 4},
        {"unrecognised", 1, kKeptId, cardstat::UNRECOGNISED, 3},
        {"another game", 1, kKeptId, cardstat::RECORD_GAME_ID, 0},
        {"a good card, the reader ready", 1, kKeptId, cardstat::VALID, 0},
    };
    auto fill = [](const Row& r) {
        CardSlot& s = *card_slot_edit(0);
        s.record_count = r.blocks;
        s.current = r.blocks ? 0 : -1;
        s.flags |= cardflag::DETECTED;
        for (int b = 0; b < 2; ++b) {
            s.block[b].status = r.status;
            s.block[b].card_id = r.card_id + uint32_t(b);
        }
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fill(r);
        EXPECT_EQ(mmcr_pick_message(), r.expect);
    }
    // The reader's own state decides for a good card: a reader still starting is an access
    // that failed to write (1), one that failed to open a card it cannot recognise (3).
    const Row good = rows[std::size(rows) - 1];
    card_task_destroy();
    card_task_create("CARDT");
    ASSERT_EQ(card_reader_result(), 4) << "no answer read yet";
    fill(good);
    EXPECT_EQ(mmcr_pick_message(), 1);
    card_task_destroy();
    reader.reset();
    card_task_create("CARDT");
    reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
    ASSERT_TRUE(reader->open());
    reader->set_init_ok(false);
    for (int i = 0; i < 400 && card_reader_result() != 8; ++i) frames(1);
    ASSERT_EQ(card_reader_result(), 8);
    fill(good);
    EXPECT_EQ(mmcr_pick_message(), 3);
}

// The reissue of a blank card (the reissue key held) through the stand-in title server:
// its card information says whether the card may be reissued.
class CardReissueTest : public CardRecoveryTest {
protected:
    StandInChild server;
    int port = 0;
    std::string data;

    void SetUp() override {
        CardRecoveryTest::SetUp();
        op_setting_init_defaults(&operator_settings());
        operator_settings().flags |= 2u;
        // No periodic request of the session's own comes between the card's commands.
        nupl_set_intervals(600000, 600000);
        nupl_task_open();
        frames(1);
    }
    void TearDown() override {
        if (server.pid > 0) {
            kill(server.pid, SIGTERM);
            waitpid(server.pid, nullptr, 0);
            server.pid = -1;
        }
        CardRecoveryTest::TearDown();
        htmg_clear_name_cache();
        ntrslv_shutdown();
        nupl_set_intervals(60000, 30000);
    }
    // The stand-in with the default answers and the card information's status.
    void serve(int card_status) {
        data = root.path + "/ns";
        std::string cmd = "cp -r " + test_source_dir() + "/tools/nsstand/data " + data;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ofstream(data + "/cardinfo_response.txt") << "card_status=" << card_status << "\ncard_version_index=12\n";
        ASSERT_TRUE(server.spawn_args({"--data", data}));
        char line[256];
        ASSERT_TRUE(std::fgets(line, sizeof line, server.out));
        ASSERT_EQ(std::sscanf(line, "listening on 127.0.0.1:%d", &port), 1);
        NetUploadConfig c;
        c.uri = "http://127.0.0.1:" + std::to_string(port) + "/title";
        c.serial = "A7250123456";
        c.chip_serial = "A7250123456";
        c.place_id = "0123";
        c.title_version = "4.50";
        c.get_server_time = noon;
        nupl_start(c);
        // Online and past the session's own first requests (the news answered).
        for (int i = 0; i < 5000 && !(nupl_get_state() == 3 && nupl_get_news_text() && nupl_get_status() != 1); ++i) {
            frames(1);
            usleep(1000);
        }
        ASSERT_EQ(nupl_get_state(), 3) << "the session runs";
    }
    bool until_state_slow(int s) {
        for (int i = 0; i < 5000 && state() != s; ++i) {
            frames(1);
            usleep(1000);
        }
        return state() == s;
    }
};

TEST_F(CardReissueTest, DeclinedStillReportsAndEjects) {
    serve(7);
    input(0, 0x400);   // the reissue key held while the card is read
    reader->insert(fake_blank_card(78));
    ASSERT_TRUE(until_state_slow(8)) << text();
    input(0, 0);
    press(MMCR_BTN_DECIDE);   // choice 0: no
    ASSERT_TRUE(until_state(12));
    EXPECT_NE(text().find("カードの再発行をキャンセルしました"), std::string::npos);
    for (int i = 0; i < 400 && ejects() == 0; ++i) frames(1);
    EXPECT_EQ(ejects(), 1);
    EXPECT_TRUE(reader->writes().empty());
}

TEST_F(CardReissueTest, AcceptedWritesTheServersDataAsAReissuedCard) {
    serve(7);
    input(0, 0x400);
    reader->insert(fake_blank_card(79));
    ASSERT_TRUE(until_state_slow(8)) << text();
    input(0, 0);
    press(MMCR_BTN_NEXT);
    press(MMCR_BTN_DECIDE);
    ASSERT_TRUE(until_state_slow(12)) << text();
    EXPECT_EQ(mmcr_work()->reissued, 1);
    EXPECT_NE(text().find("カードの再発行に成功しました"), std::string::npos);
    ASSERT_FALSE(reader->writes().empty());
    CardRecord got;
    card_block_status(reader->writes().back().image, &got);
    EXPECT_EQ(card_rec_u32(got, cardofs::CARD_ID), 79u);
}

TEST_F(CardReissueTest, ACardTheServerWillNotReissueEndsInAMessage) {
    serve(3);
    input(0, 0x400);
    reader->insert(fake_blank_card(80));
    ASSERT_TRUE(until_state_slow(5)) << text();
    input(0, 0);
    frames(2);
    // The server's refusal leaves the message to the card: a blank card has no kept record.
    EXPECT_EQ(mmcr_work()->message, 5);
    EXPECT_NE(text().find(mmcr_message_text(5)), std::string::npos) << text();
}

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
    EXPECT_STREQ(mmcr_message_text(9), "システムデータが壊れています");
    EXPECT_STREQ(mmcr_message_text(10), "");
}

}  // namespace
