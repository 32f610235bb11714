// The card task against the reader emulator on a pseudo-terminal, and the
// card-first write order with a fake title server and power losses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/bytes.h"
#include "card/card_services.h"
#include "card/card_imports.h"
#include "card/cardbackup.h"
#include "card/cardbuild.h"
#include "card/cardrec.h"
#include "card/cardrecover.h"
#include "card/cardsession.h"
#include "card/cardtask.h"
#include "card/pdata.h"
#include "card/readerproto.h"
#include "card/savesync.h"
#include "fake_card_reader.h"
#include "kulib/kulib.h"
#include "platform/serial.h"
#include "tmp_root.h"


namespace {

// Runs the card task and the emulated reader side by side on one port. Both are advanced by hand:
// the task by card_task_step() and the reader by pump(), so a test decides frame by frame who gets
// a turn.
struct CardLink : ::testing::Test {
    TmpRoot root;
    std::unique_ptr<FakeCardReader> reader;

    void SetUp() override {
        ku_test_reset_all();
        ASSERT_EQ(kuSramInit(), KU_OK);
        // The port has to be mapped before start(), which creates the task on that port.
        plat_serial_set_mapping("CARDT", "pty");
        start();
    }
    void TearDown() override {
        // The task goes before the reader it talks to. The imports are put back afterwards because
        // FakeServer::install() writes its own functions into that shared table.
        card_task_destroy();
        reader.reset();
        plat_serial_set_mapping("CARDT", "");
        save_sync_reset();
        card_session_reset();
        card_imports() = card_imports_defaults();
        ku_test_reset_all();
    }
    // (Re)starts the task and a reader on its port; the card in the old reader stays.
    void start() {
        FakeCard keep;
        bool had = reader && reader->has_card();
        // The card is copied out before the old reader is replaced below, since the new reader
        // starts empty.
        if (had) keep = reader->card();
        // The task is created before the reader, which then opens the path of the task's port.
        card_task_create("CARDT");
        const CardSlot* s = card_get_slot(0);
        ASSERT_NE(s, nullptr);
        reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
        ASSERT_TRUE(reader->open());
        if (had) reader->insert(keep);
    }
    // One frame is a task step followed by the reader's turn, so a command sent in the step can be
    // answered before the next one. The short sleep gives the pseudo-terminal time to pass the
    // bytes on.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            card_task_step();
            reader->pump(5);
            usleep(200);
        }
    }
    // Runs frames until the condition holds (or a generous bound).
    template <class F>
    bool until(F cond, int bound = 400) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // once more after the last. Conditions may have side effects: several tests step the save
        // sync or the session inside them.
        for (int i = 0; i < bound; ++i) {
            if (cond()) return true;
            frames(1);
        }
        return cond();
    }
    // Waits for the reader to be ready before the card goes in, then until the card is in use and
    // the slot idle, which means that its blocks have been read.
    void ready_with(const FakeCard& c) {
        ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::READY) != 0; }));
        reader->insert(c);
        ASSERT_TRUE(until([] { return card_is_in_use(0) && !card_is_busy(0); }));
    }
};

TEST_F(CardLink, InsertReadsBlocksAndRemovalClears) {
    struct Case {
        const char* name;
        FakeCard card;
        int blocks;
        bool usable, blank, record_sealed = false;
    };
    FakeCard sealed = fake_card(11, "ASTRA");
    // The condition value 2 | 8 gives a record that reads as sealed. Such a card still counts as
    // usable; only card_record_is_sealed() tells it apart.
    sealed.blocks[0] = fake_valid_image(11, "ASTRA", 2 | 8);
    FakeCard two = fake_card(9, "OLD");
    two.blocks.push_back(fake_valid_image(9, "NEW"));
    FakeCard broken = fake_card(10, "X");
    // The flipped bit spoils the image checksum. The block is still counted and the slot status
    // stays 0, because bad data on a card is not a reader error.
    broken.blocks[0].b[300] ^= 1;
    const Case cases[] = {
        {"valid", fake_card(7, "ASTRA"), 1, true, false},
        {"blank", fake_blank_card(8), 1, true, true},
        {"two blocks", two, 2, true, false},
        {"bad crc", broken, 1, false, false},
        {"sealed record", sealed, 1, true, false, true},
    };
    for (const Case& c : cases) {
        ready_with(c.card);
        EXPECT_EQ(card_get_data_count(0), c.blocks) << c.name;
        EXPECT_EQ(card_is_usable(0), c.usable) << c.name;
        EXPECT_EQ(card_is_blank(0), c.blank) << c.name;
        EXPECT_TRUE(card_is_detected(0)) << c.name;
        EXPECT_EQ(card_get_slot_status(0), 0u) << c.name;
        EXPECT_EQ(card_record_is_sealed(0), c.record_sealed) << c.name;
        CardRecord r;
        // A blank card counts as usable although it has no record, so both conditions are needed
        // before reading one.
        if (c.usable && !c.blank) {
            // The slot number -3 is out of range and still reaches the only slot. With two blocks
            // the record comes from the first, hence "OLD".
            ASSERT_TRUE(card_get_record(-3, r));
            EXPECT_EQ(card_record_name(r), c.name == std::string("two blocks") ? "OLD" : "ASTRA") << c.name;
        }
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); })) << c.name;
        // Removal has to clear everything the read left behind: block count, use and block status.
        EXPECT_EQ(card_get_data_count(0), 0) << c.name;
        EXPECT_FALSE(card_is_in_use(0)) << c.name;
        EXPECT_EQ(card_get_block_status(), cardstat::NO_DATA) << c.name;
    }
}

// Each row breaks one READ or WRITE and states which error bit remains. An error of 0 means the
// task recovers by itself: after a garbled read answer the card ends up usable, and an unanswered
// write is sent again.
TEST_F(CardLink, ReaderFaultsSetErrorBits) {
    struct Case {
        const char* name;
        uint8_t cmd;
        ReaderFault fault;
        bool write;
        uint32_t error;
    };
    const Case cases[] = {
        {"removed mid-read", cardlink::READ, ReaderFault::RemovedMidway, false, cardflag::ERR_READ},
        {"read timeout", cardlink::READ, ReaderFault::NoReply, false, cardflag::ERR_READ},
        {"garbled read answer", cardlink::READ, ReaderFault::Garbled, false, 0},
        {"write error", cardlink::WRITE, ReaderFault::ErrorReply, true, cardflag::ERR_WRITE},
        {"write timeout", cardlink::WRITE, ReaderFault::NoReply, true, 0},   // the reader is started again, the write resent
        {"removed mid-write", cardlink::WRITE, ReaderFault::RemovedMidway, true, cardflag::ERR_WRITE},
        {"stored with bad crc", cardlink::WRITE, ReaderFault::BadCrcStored, true, cardflag::ERR_WRITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::READY) != 0; }));
        // Reading starts by itself when the card goes in, so a read fault is armed before the
        // insertion. A write fault is armed later, once the card has been read.
        if (!c.write) reader->fail_next(c.cmd, c.fault);
        reader->insert(fake_card(21, "P"));
        // The rows without an answer last until the reply timeout runs out, so the limit is that
        // timeout plus some frames for the rest.
        ASSERT_TRUE(until([] { return card_is_detected(0) && !card_is_busy(0); }, CARD_REPLY_TIMEOUT + 200));
        if (c.write) {
            ASSERT_TRUE(card_is_usable(0));
            reader->fail_next(c.cmd, c.fault);
            // The callback is a lambda without captures, so it reports through statics. They
            // outlive the row, which is why the call counter is set back to 0 before each request.
            static bool done_ok;
            static int calls;
            calls = 0;
            ASSERT_TRUE(card_request_write(0, [](bool ok, void*) { done_ok = ok; ++calls; }));
            EXPECT_TRUE(card_is_busy(0));
            ASSERT_TRUE(until([] { return !card_is_busy(0); }, CARD_REPLY_TIMEOUT + 200));
            // The callback comes exactly once per request, even when the write itself had to be
            // sent again.
            EXPECT_EQ(calls, 1);
            if (c.error) {
                EXPECT_FALSE(done_ok) << "a write counts only when read back intact";
                EXPECT_TRUE(card_write_failed(0));
                // After a failed write the slot refuses further writes, so a half-written card is
                // not written over.
                EXPECT_FALSE(card_request_write(0)) << "a card that failed a write is sealed";
            } else {
                EXPECT_TRUE(done_ok) << "the write went again once the reader answered";
                EXPECT_EQ(reader->commands(cardlink::WRITE) >= 2, true);
            }
        }
        EXPECT_EQ(card_get_slot_status(0), c.error);
        if (!c.error) {
            EXPECT_TRUE(card_is_usable(0));
        }
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
        frames(2);
    }
}

TEST_F(CardLink, ReaderInitFailedAndEject) {
    // SetUp has already brought up a working pair. It is replaced so that the new reader can be
    // told to fail its start before the first frame runs.
    card_task_destroy();
    reader.reset();
    card_task_create("CARDT");
    reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
    reader->set_init_ok(false);
    ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::FAILED) != 0; }));
    EXPECT_FALSE(card_task_flags() & cardflag::READY);
    // The result is 4 while INIT is unanswered, 2 once the reader is up, and 8 when the start
    // failed or the reader is silent, as the other tests show.
    EXPECT_EQ(card_reader_result(), 8) << "the start-up check's reader error";
    card_task_destroy();
    // With the old reader gone, start() finds no card to carry over and begins with an empty one.
    reader.reset();
    start();
    ready_with(fake_card(3, "E"));
    // Slot number 24 ends up at slot 0, so the second request, for 0, meets an eject already under
    // way and is refused.
    ASSERT_TRUE(card_request_eject(24));
    EXPECT_FALSE(card_request_eject(0)) << "only from idle";
    EXPECT_TRUE(card_is_busy(0));
    ASSERT_TRUE(until([] { return !card_is_busy(0); }));
    EXPECT_FALSE(reader->has_card());
    EXPECT_FALSE(card_is_detected(0)) << "the eject's answer says the card is out";
    // Put back at once, with the entry letting the reader take cards meanwhile: it is read
    // again as a new card.
    ASSERT_TRUE(card_slot_set_flag(0, true));
    EXPECT_FALSE(card_is_detected(0));
    reader->insert(fake_card(3, "E"));
    ASSERT_TRUE(until([] { return card_is_in_use(0) && !card_is_busy(0); }));
    EXPECT_TRUE(card_is_usable(0));
    // Unlike the request calls, card_get_slot() is strict: numbers other than an existing slot
    // give null.
    EXPECT_EQ(card_get_slot(1), nullptr);
    EXPECT_EQ(card_get_slot(-1), nullptr);
}

// The reader takes a card only while it may (a credit stops it taking another); a card
// held for a battle stays in until the hold ends, and with no card in an eject sends
// nothing, so a credit's two ejects return the card once.
TEST_F(CardLink, TakesCardsOnlyWhenLetKeepsAHeldCardAndEjectsOnce) {
    ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::READY) != 0; }));
    ASSERT_TRUE(card_get_slot(0)->flags & cardflag::TAKE_CARDS) << "the cabinet takes cards from its start";
    ASSERT_TRUE(card_slot_set_flag(0, false));
    reader->insert(fake_card(5, "WAIT"));
    // Three status intervals give the task several chances to notice the card, so the missing READ
    // shows that it was held back and not merely late.
    frames(3 * CARD_STATUS_INTERVAL);
    EXPECT_FALSE(card_is_detected(0)) << "a card put in while the reader may not take one";
    EXPECT_EQ(reader->commands(cardlink::READ), 0);
    ASSERT_TRUE(card_slot_set_flag(0, true));
    ASSERT_TRUE(until([] { return card_is_in_use(0) && !card_is_busy(0); }));
    EXPECT_TRUE(card_is_usable(0));

    ASSERT_TRUE(card_slot_set_hold(0, true));
    EXPECT_TRUE(cardimpl::card_slot_is_held(0));
    // The request is accepted but only remembered: the reader gets no EJECT while the hold lasts,
    // and the slot is not reported busy, so nothing waiting for an idle slot gets stuck.
    EXPECT_TRUE(card_request_eject(0)) << "taken, carried out when the hold ends";
    frames(3 * CARD_STATUS_INTERVAL);
    EXPECT_TRUE(reader->has_card()) << "a held card stays in the reader";
    EXPECT_EQ(reader->commands(cardlink::EJECT), 0);
    EXPECT_FALSE(card_is_busy(0)) << "a held eject does not keep the slot busy";
    ASSERT_TRUE(card_slot_set_hold(0, false));
    // Ending the hold is enough to send the remembered eject; no second request is made.
    ASSERT_TRUE(until([&] { return !reader->has_card() && !card_is_busy(0); }));
    EXPECT_EQ(reader->commands(cardlink::EJECT), 1);
    EXPECT_FALSE(card_is_detected(0));
    EXPECT_FALSE(card_request_eject(0)) << "no card in: nothing to give back";
    frames(3 * CARD_STATUS_INTERVAL);
    EXPECT_EQ(reader->commands(cardlink::EJECT), 1) << "the second eject sent nothing";
}

// A reader that answers its start only after five seconds still comes up; the card of one
// that goes silent later is kept, read anew when it answers again and kept when it is the
// same card; another card in its place, or none, takes the kept card away.
TEST_F(CardLink, ReaderLateOrGoneComesBack) {
    // Steps the task without pumping the reader, which to the task looks like a reader that does
    // not answer.
    auto silent = [](int n) {
        for (int i = 0; i < n; ++i) card_task_step();
    };
    card_task_destroy();
    reader.reset();
    card_task_create("CARDT");
    reader = std::make_unique<FakeCardReader>(root.path + "/board/serial/CARDT");
    // 5 * 60 + 10 is 310 steps, a little over five seconds at 60 frames a second.
    silent(5 * 60 + 10);   // five seconds of frames with nobody answering
    EXPECT_EQ(card_reader_result(), 8) << "no answer to the start is a reader error meanwhile";
    reader->insert(fake_card(31, "LATE"));
    ASSERT_TRUE(until([] { return card_is_in_use(0) && !card_is_busy(0); }));
    EXPECT_EQ(card_reader_result(), 2);
    EXPECT_GE(reader->commands(cardlink::INIT), 2) << "INIT was asked again";
    CardRecord r;
    ASSERT_TRUE(card_get_record(0, r));
    EXPECT_EQ(card_record_name(r), "LATE");

    // The interval brings the next status request, the timeout lets its answer fail to come, and
    // five more steps let the task act on that.
    silent(CARD_STATUS_INTERVAL + CARD_REPLY_TIMEOUT + 5);   // the reader goes away
    EXPECT_TRUE(card_is_detected(0)) << "the card is kept while the reader is away";
    EXPECT_EQ(card_reader_result(), 8);
    // Both counters are noted first, so the checks below measure only what happens after the
    // silence.
    const int inits = reader->commands(cardlink::INIT), reads = reader->commands(cardlink::READ);
    // The kept card still counts as present, so its state alone would not prove a recovery. The
    // wait therefore asks for a READ beyond those already counted.
    ASSERT_TRUE(until([&] { return reader->commands(cardlink::READ) > reads && card_is_in_use(0) && !card_is_busy(0); }));
    EXPECT_GT(reader->commands(cardlink::INIT), inits) << "the reader is started again";
    EXPECT_EQ(card_reader_result(), 2);
    ASSERT_TRUE(card_get_record(0, r));
    EXPECT_EQ(card_record_name(r), "LATE");
    EXPECT_TRUE(card_is_usable(0));
    EXPECT_TRUE(card_request_write(0)) << "the kept card takes the credit's write";
    ASSERT_TRUE(until([] { return !card_is_busy(0); }));
    EXPECT_FALSE(card_write_failed(0));

    // Gone again, and another card in the reader when it answers: the kept card is gone.
    silent(CARD_STATUS_INTERVAL + CARD_REPLY_TIMEOUT + 5);
    EXPECT_TRUE(card_is_detected(0));
    // The cards are swapped while the task is not being stepped, so it sees no empty reader in
    // between and can notice the exchange only when the reader answers again.
    reader->remove();
    reader->insert(fake_card(32, "OTHER"));
    ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    EXPECT_FALSE(card_is_in_use(0));
}

// The fake title server: answers pending for a few polls, then a scripted code.
struct FakeServer {
    // Everything is static because the import table takes plain functions with no object. The
    // state is therefore shared by all tests, and each has to call install() before it relies on
    // the counters.
    static int sends, unlocks, polls_left, answer, answers, answers_at_unlock;
    static uint32_t last_count, unlocked_id;
    static bool accept;
    static bool send(const uint8_t*, size_t size, uint32_t, uint32_t count) {
        // Turning accept off makes the call itself fail, as if the message could not be sent at
        // all. That differs from a message that is sent and then refused through the answer code.
        if (!accept || size != SAVE_RECORD_SIZE) return false;
        ++sends;
        last_count = count;
        polls_left = 3;
        return true;
    }
    static bool unlock(const uint8_t* rec, size_t size, uint32_t id) {
        if (!accept || size != CARD_RECORD_SIZE) return false;
        ++unlocks;
        unlocked_id = id;
        // Noting how many answers had been given when the release arrived lets a test prove that
        // it came after a send was answered.
        answers_at_unlock = answers;
        CardRecord r;
        std::memcpy(r.b, rec, size);
        EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), id) << "the record names the card it releases";
        polls_left = 3;
        return true;
    }
    static int poll() {
        // With polls_left at 3, three polls give -128, meaning still pending, and the fourth gives
        // the scripted answer.
        if (polls_left-- > 0) return -128;
        ++answers;
        return answer;
    }
    // Resets the counters and connects the three functions. Calling it again starts a fresh count,
    // which the restart tests use to see only what was sent after the restart.
    static void install(int ans, bool acc = true) {
        sends = unlocks = answers = answers_at_unlock = 0;
        unlocked_id = 0;
        answer = ans;
        accept = acc;
        CardImports& t = card_imports();
        t.send_save = send;
        t.send_unlock = unlock;
        t.poll = poll;
    }
};
int FakeServer::sends = 0, FakeServer::unlocks = 0, FakeServer::polls_left = 0, FakeServer::answer = 0;
int FakeServer::answers = 0, FakeServer::answers_at_unlock = 0;
uint32_t FakeServer::last_count = 0, FakeServer::unlocked_id = 0;
bool FakeServer::accept = true;

// The play's record as the game builds it: from the inserted card, then changed.
PlayerSaveRecord play_record(const char* name) {
    PlayerSaveRecord rec;
    save_record_init(rec);
    CardRecord card;
    // Starting from the card gives the record that card's id and history. Without a readable card
    // it stays a blank record carrying just the name.
    if (card_get_record(0, card)) save_record_from_card(card, rec);
    save_set_name(name, rec);
    return rec;
}

// Decodes the raw image in the reader instead of asking the task, so it shows what is really on
// the card.
uint32_t card_write_count(const FakeCard& c) {
    CardRecord r;
    card_block_status(c.blocks[0], &r);
    return card_rec_u32(r, cardofs::WRITE_COUNT);
}

TEST_F(CardLink, WriteOrderCardFirstThenServer) {
    struct Case {
        const char* name;
        ReaderFault write_fault;
        int server_answer;
        bool written, sent;
    };
    // A play reaches the server only after the card holds it. If the write fails, the server gets
    // no play, just a release of the card; if the server refuses, the card keeps the new record
    // and the upload is repeated later.
    const Case cases[] = {
        {"all good", ReaderFault::None, 0, true, true},
        {"card write fails", ReaderFault::ErrorReply, 0, false, false},
        {"card pulled", ReaderFault::RemovedMidway, 0, false, false},
        {"server refuses", ReaderFault::None, -3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer::install(c.server_answer);
        ready_with(fake_card(50, "BEFORE"));
        uint32_t before = card_write_count(reader->card());
        if (c.write_fault != ReaderFault::None) reader->fail_next(cardlink::WRITE, c.write_fault);
        ASSERT_TRUE(save_sync_begin(play_record("AFTER")));
        EXPECT_FALSE(save_sync_begin(play_record("AGAIN"))) << "one record at a time";
        // Card and upload advance separately: frames() drives the write, and save_sync_step()
        // reacts to its outcome and talks to the server.
        for (int i = 0; i < 300 && !save_sync_result().done; ++i) {
            frames(1);
            save_sync_step();
        }
        SaveSyncResult r = save_sync_result();
        EXPECT_EQ(r.written, c.written);
        // Promotion follows the card write and not the server's answer, so the refused row still
        // counts as promoted.
        EXPECT_EQ(r.promoted, c.written) << "no promotion without the card write";
        EXPECT_EQ(r.sent, c.sent);
        if (!c.written) {
            EXPECT_EQ(FakeServer::sends, 0) << "the server never hears of an unwritten play";
            EXPECT_EQ(save_sync_state(), SaveSyncState::Idle);
            // Its End becomes an Unlock, kept until the server acknowledged it.
            EXPECT_EQ(save_sync_unlocks_pending(), 1);
            // No frames are needed here, since the release concerns only the server. The answer
            // takes four polls, so 20 steps are plenty.
            for (int i = 0; i < 20 && save_sync_unlocks_pending() > 0; ++i) save_sync_step();
            EXPECT_EQ(FakeServer::unlocks, 1);
            EXPECT_EQ(FakeServer::unlocked_id, 50u);
            EXPECT_EQ(save_sync_unlocks_pending(), 0);
            EXPECT_EQ(card_classify(), CARD_CLASS_NO_RECORD) << "an unlock is never written to a card";
        } else {
            FakeCard got = reader->card();
            CardRecord rec;
            ASSERT_TRUE(card_block_status(got.blocks[0], &rec) & cardstat::VALID);
            EXPECT_EQ(card_record_name(rec), "AFTER");
            EXPECT_EQ(card_write_count(got), before + 1);
            EXPECT_GE(FakeServer::sends, 1);
            // Card and server have to agree on the count: both get the old count plus one.
            EXPECT_EQ(FakeServer::last_count, before + 1);
        }
        if (c.written && !c.sent) {
            EXPECT_EQ(save_sync_state(), SaveSyncState::Sending) << "kept for a later upload";
            // The server comes back: the kept record goes out.
            FakeServer::answer = 0;
            // After a refusal the next try waits SAVE_RESEND_FRAMES steps, so the loop runs that
            // long plus a few steps for sending and polling.
            for (int i = 0; i < SAVE_RESEND_FRAMES + 20 && !save_sync_result().sent; ++i) save_sync_step();
            EXPECT_TRUE(save_sync_result().sent);
        }
        EXPECT_EQ(save_sync_state(), SaveSyncState::Idle);
        // In the row where the card is pulled the reader is already empty, so there may be nothing
        // left to remove.
        if (reader->has_card()) reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

TEST_F(CardLink, PowerLossBetweenStepsResumesFromSram) {
    // Loss after the pending record was kept but before the write landed, after
    // the write landed but before the answer, and after the upload was sent.
    enum Cut { BeforeWrite, AfterWrite, AfterSend };
    for (Cut cut : {BeforeWrite, AfterWrite, AfterSend}) {
        SCOPED_TRACE(int(cut));
        FakeServer::install(0);
        ready_with(fake_card(60, "OLDNAME"));
        uint32_t before = card_write_count(reader->card());
        // An unanswered write keeps the sync waiting, so the power can be cut while the record is
        // still on its way to the card.
        if (cut == BeforeWrite) reader->fail_next(cardlink::WRITE, ReaderFault::NoReply);
        ASSERT_TRUE(save_sync_begin(play_record("NEWNAME")));
        if (cut == BeforeWrite) {
            frames(5);   // the WRITE is out, never answered: the power goes
        } else {
            // The condition also steps the sync, so card frames and sync steps alternate until the
            // state says Sending, which it reaches once the card has been written.
            ASSERT_TRUE(until([] { save_sync_step(); return save_sync_state() == SaveSyncState::Sending; }));
            if (cut == AfterSend) {
                save_sync_step();
                ASSERT_EQ(FakeServer::sends, 1);
            }
        }
        // Power loss: the process state is gone, SRAM and the card stay.
        FakeCard card = reader->card();
        card_task_destroy();
        // This drops only the state in memory. The SRAM is deliberately not reset, because the
        // pending record kept there is what the restart has to find.
        save_sync_reset();
        reader.reset();
        start();
        reader->insert(card);
        // The counters start again, so the checks below see only the uploads made after the
        // restart.
        FakeServer::install(0);
        save_sync_resume();
        EXPECT_NE(save_sync_state(), SaveSyncState::Idle) << "the pending record survived";
        ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::READY) && card_is_in_use(0) && !card_is_busy(0); }));
        for (int i = 0; i < 400 && !save_sync_result().done; ++i) {
            frames(1);
            save_sync_step();
        }
        EXPECT_TRUE(save_sync_result().sent);
        EXPECT_EQ(save_sync_state(), SaveSyncState::Idle);
        CardRecord rec;
        ASSERT_TRUE(card_block_status(reader->card().blocks[0], &rec) & cardstat::VALID);
        EXPECT_EQ(card_record_name(rec), "NEWNAME") << "card and server agree";
        // The count rises by one in all three cuts. After AfterWrite the card already holds the
        // new record, so resuming must not count the same play a second time.
        EXPECT_EQ(card_write_count(reader->card()), before + 1);
        EXPECT_EQ(FakeServer::last_count, before + 1);
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

// A failed card write leaves a release in the queue, which has to outlast both a refusal by the
// server and the loss of all state in memory.
TEST_F(CardLink, UnlockSurvivesARefusalAndAPowerLoss) {
    FakeServer::install(-3);
    ready_with(fake_card(70, "HELD"));
    reader->fail_next(cardlink::WRITE, ReaderFault::ErrorReply);
    ASSERT_TRUE(save_sync_begin(play_record("LOST")));
    ASSERT_TRUE(until([] { save_sync_step(); return save_sync_result().done; }));
    // The server refuses the release: it stays queued, nothing else goes out.
    for (int i = 0; i < 10; ++i) save_sync_step();
    // A refused release is not repeated at once: the answer comes on the fourth poll, and the rest
    // of the ten steps send nothing more.
    EXPECT_EQ(FakeServer::unlocks, 1);
    EXPECT_EQ(FakeServer::sends, 0);
    EXPECT_EQ(save_sync_unlocks_pending(), 1);
    // Power loss: the queue is in SRAM; after the restart it goes out and is dropped
    // once acknowledged.
    save_sync_reset();
    FakeServer::install(0);
    save_sync_resume();
    for (int i = 0; i < 20 && save_sync_unlocks_pending() > 0; ++i) save_sync_step();
    // install() set the counter back to 0, so this is the one release sent after the restart, not
    // the refused one from before.
    EXPECT_EQ(FakeServer::unlocks, 1);
    EXPECT_EQ(FakeServer::unlocked_id, 70u);
    EXPECT_EQ(save_sync_unlocks_pending(), 0);
    EXPECT_EQ(FakeServer::sends, 0) << "the unwritten play's End never goes out";
}

TEST_F(CardLink, OperatorWritesReachTheRightBlock) {
    enum Op { Copy, Takeover, RawCopy, Format, Blank, TestWrite };
    FakeCard two = fake_card(80, "SOURCE");
    two.blocks.push_back(CardImage());   // a blank second block
    CardRecord zero_rec;
    CardImage formatted;
    // The image of an untouched record is what formatting should leave on the card, and it is
    // compared byte for byte below.
    card_image_build(zero_rec, formatted);
    struct Case {
        const char* name;
        Op op;
        FakeCard card;
        ReaderFault fault;
        bool accepted;
        int writes;                  // WRITE commands that reach the reader
        const char* name0;           // expected record names (null: the image below)
        const char* name1;
        const CardImage* image0;
    };
    // A takeover needs two writes, the record into the second block and then a blank into the
    // first, so the card ends with the record in block 1 only. Cards without a second block are
    // refused before anything is written.
    const Case cases[] = {
        {"copy", Copy, two, ReaderFault::None, true, 1, "SOURCE", "SOURCE", nullptr},
        {"takeover", Takeover, two, ReaderFault::None, true, 2, nullptr, "SOURCE", &two.blocks[1]},
        {"raw copy", RawCopy, two, ReaderFault::None, true, 1, "SOURCE", "SOURCE", nullptr},
        {"format", Format, fake_card(81, "X"), ReaderFault::None, true, 1, nullptr, nullptr, &formatted},
        {"blank", Blank, fake_card(82, "X"), ReaderFault::None, true, 1, nullptr, nullptr, &two.blocks[1]},
        {"test write", TestWrite, fake_card(83, "SAME"), ReaderFault::None, true, 1, "SAME", nullptr, nullptr},
        {"copy, write fails", Copy, two, ReaderFault::ErrorReply, true, 1, "SOURCE", nullptr, nullptr},
        {"takeover, one block", Takeover, fake_card(84, "ONE"), ReaderFault::None, false, 0, "ONE", nullptr, nullptr},
        {"raw copy, no blank", RawCopy, fake_card(85, "ONE"), ReaderFault::None, false, 0, "ONE", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready_with(c.card);
        // The reader's list of writes grows over all rows, so each row counts from its own
        // starting point.
        const size_t before = reader->writes().size();
        if (c.fault != ReaderFault::None) reader->fail_next(cardlink::WRITE, c.fault);
        bool ok = false;
        switch (c.op) {
        case Copy: ok = card_request_copy(); break;
        case Takeover: ok = card_request_takeover(); break;
        case RawCopy: ok = card_raw_copy(); break;
        case Format: ok = card_format(); break;
        case Blank: ok = card_blank(); break;
        case TestWrite: ok = card_request_test_write(); break;
        }
        EXPECT_EQ(ok, c.accepted);
        ASSERT_TRUE(until([] { return !card_is_busy(0); }));
        EXPECT_EQ(int(reader->writes().size() - before), c.writes);
        const bool failed = c.fault != ReaderFault::None;
        EXPECT_EQ(card_write_failed(0), failed);
        EXPECT_EQ(card_is_sealed(0), failed) << "a failed write seals the card";
        const FakeCard got = reader->card();
        CardRecord r;
        // A row names the record it expects in block 0 or gives an exact image for it, since a
        // blanked block has no name to compare.
        if (c.name0) {
            ASSERT_TRUE(card_block_status(got.blocks[0], &r) & cardstat::VALID);
            EXPECT_EQ(card_record_name(r), c.name0);
        }
        if (c.image0) {
            EXPECT_EQ(std::memcmp(got.blocks[0].b, c.image0->b, CARD_IMAGE_SIZE), 0);
        }
        if (c.name1) {
            ASSERT_EQ(got.blocks.size(), 2u);
            ASSERT_TRUE(card_block_status(got.blocks[1], &r) & cardstat::VALID);
            EXPECT_EQ(card_record_name(r), c.name1);
            // The copy carries the id of the card it is on, so the second block remains valid for
            // this card.
            EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), c.card.card_id);
        } else if (got.blocks.size() == 2 && !c.image0) {
            // Reached by the failed copy: the write was tried, and the second block still has to
            // be the blank it was before.
            EXPECT_EQ(std::memcmp(got.blocks[1].b, two.blocks[1].b, CARD_IMAGE_SIZE), 0) << "untouched";
        }
        if (c.op == TestWrite) {
            // A test write puts the card's own data back, so block 0 must not differ in a single
            // byte.
            EXPECT_EQ(std::memcmp(got.blocks[0].b, c.card.blocks[0].b, CARD_IMAGE_SIZE), 0);
        }
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

// Registration and version-up tell the server first; the card must then catch up, by
// its write or later by card recovery, and the card is released at the end either way.
TEST_F(CardLink, SessionServerFirstThenTheCardCatchesUp) {
    struct Case {
        const char* name;
        int answer;              // the server's answer to the card's record
        ReaderFault write_fault; // the card write after it
        bool success, kept_after_write;
    };
    // The middle row is the one that needs recovery: the server already has the record but the
    // card does not, so the kept copy has to stay. Once the card is written, or the server has
    // refused the record, no copy may remain.
    const Case cases[] = {
        {"server and card", 0, ReaderFault::None, true, false},
        {"card write fails", 0, ReaderFault::ErrorReply, true, true},
        {"server refuses", -3, ReaderFault::None, false, false},
    };
    // The session hands its messages on and the save sync carries queued releases, so both are
    // stepped in each round.
    auto step = [] {
        card_session_step();
        save_sync_step();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer::install(c.answer);
        ready_with(fake_card(90, "NEWPILOT"));
        EXPECT_FALSE(card_session_send_card()) << "not before the session is open";
        card_session_open();
        ASSERT_TRUE(card_session_send_card());
        CardBackupRecord list;
        card_backup_load(list);
        // The backup copy exists as soon as the send is accepted, before the first step. If it
        // were made later, a power cut could leave the server ahead of the card with nothing to
        // restore from.
        EXPECT_GE(card_backup_find(list, 90), 0) << "kept before the server hears of it";
        ASSERT_TRUE(until([&] { step(); return card_session().state == CARD_SESSION_OPEN; }));
        EXPECT_EQ(card_session().success, c.success ? 1 : 0);
        EXPECT_EQ(FakeServer::sends, 1);
        if (c.write_fault != ReaderFault::None) reader->fail_next(cardlink::WRITE, c.write_fault);
        ASSERT_TRUE(card_request_write(0));
        ASSERT_TRUE(until([] { return !card_is_busy(0); }));
        card_backup_load(list);
        // The write's outcome decides: an intact write removes the kept copy, and a failed one
        // leaves it for recovery.
        EXPECT_EQ(card_backup_find(list, 90) >= 0, c.kept_after_write);
        if (c.kept_after_write) {
            EXPECT_EQ(card_classify(), CARD_CLASS_MATCH) << "recovery can write it";
        }
        // The release: queued (or, with a kept record for this card, sent directly).
        FakeServer::answer = 0;
        ASSERT_TRUE(card_session_close());
        // Closing only asks for the release. It is finished when the session says closed and no
        // release is waiting, whichever of the two ways it went.
        ASSERT_TRUE(until([&] {
            step();
            return card_session().state == CARD_SESSION_CLOSED && save_sync_unlocks_pending() == 0;
        }));
        EXPECT_EQ(FakeServer::unlocks, 1);
        EXPECT_FALSE(card_session_close()) << "once";
        // Clean slate for the next row.
        card_backup_clear(list);
        // The kept list outlives the session, so it is emptied and sealed here; otherwise a copy
        // left by one row would be found by the next.
        card_backup_seal(list);
        card_session_reset();
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

// The card pulled while a send of the session is still unanswered: the release goes after
// the answer (a server that took the send after it would hold the card again) and names
// the card even though the save slot was cleared for the next card; a send that never
// went out is dropped and the release goes alone.
TEST_F(CardLink, SessionReleaseAskedForDuringASendFollowsItsAnswer) {
    struct Case {
        const char* name;
        bool send_out;
        int sends, answers_before_unlock;
    };
    const Case cases[] = {
        {"send out", true, 1, 1},
        {"send not out", false, 0, 0},
    };
    auto step = [] {
        card_session_step();
        save_sync_step();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the second row the server takes no calls at first, so the session waits with a
        // record that has not gone out.
        FakeServer::install(0, c.send_out);
        ready_with(fake_card(91, "PULLED"));
        card_session_open();
        ASSERT_TRUE(card_session_send_card());
        step();
        // Both rows are waiting at this point, whether or not the send got through, so the close
        // that follows meets the session in the middle of its work.
        ASSERT_EQ(card_session().state, CARD_SESSION_WAITING);
        ASSERT_TRUE(card_session_close());
        EXPECT_FALSE(card_session_close()) << "once";
        // With the slot blank, the id in the release can only come from what the session kept for
        // itself.
        save_record_init(save_slot_record());
        // From here on the server would take the record again, so a count of 0 sends in the second
        // row shows that it was dropped and not just delayed.
        FakeServer::accept = true;
        ASSERT_TRUE(until([&] {
            step();
            return card_session().state == CARD_SESSION_CLOSED && !card_session_server_busy() &&
                   save_sync_unlocks_pending() == 0;
        }));
        EXPECT_EQ(FakeServer::sends, c.sends);
        EXPECT_EQ(FakeServer::unlocks, 1);
        EXPECT_EQ(FakeServer::unlocked_id, 91u);
        // One answer before the release means that the send was settled first; zero means that
        // there was no send to wait for.
        EXPECT_EQ(FakeServer::answers_at_unlock, c.answers_before_unlock);
        CardBackupRecord list;
        card_backup_load(list);
        card_backup_clear(list);
        card_backup_seal(list);
        card_session_reset();
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

TEST_F(CardLink, RecoveryWritesTheKeptRecordOnce) {
    CardBackupRecord list;
    card_backup_clear(list);
    // Without a change the record is one this cabinet accepts, as id 70 shows. A changed record is
    // sealed again with both flags true, which renews its checksum and leaves the altered place
    // code or game version as it is.
    auto keep = [&](uint32_t id, void (*change)(CardRecord&)) {
        CardRecord r;
        card_rec_set_u32(r, cardofs::CONDITION, 2);
        card_record_set_name(r, "KEPT");
        card_seal(r, false, false);
        if (change) {
            change(r);
            card_seal(r, true, true);
        }
        CardBackupEntry e;
        e.card_id = id;
        ASSERT_GE(card_backup_put(list, e, r), 0);
    };
    keep(70, nullptr);
    // Flipping the lowest bit gives a place code that differs from this cabinet's own, whatever
    // that is.
    keep(72, [](CardRecord& r) { card_rec_set_u32(r, cardofs::PLACE_CODE, card_place_code() ^ 1); });
    keep(73, [](CardRecord& r) { card_rec_set_u32(r, cardofs::GAME_VERSION, card_running_version() + 0x10000); });
    // Sealing completes the list: the later calls read the kept list for themselves and are not
    // given this variable.
    ASSERT_TRUE(card_backup_seal(list));

    ASSERT_TRUE(until([] { return (card_task_flags() & cardflag::READY) != 0; }));
    EXPECT_EQ(card_classify(), CARD_CLASS_NO_CARD);
    // Id 71 has no entry at all, while 72 and 73 have one that belongs to another cabinet or game
    // version. Only for 70 may the kept record be written.
    const struct {
        uint32_t id;
        int want;
    } cases[] = {{71, CARD_CLASS_NO_RECORD}, {72, CARD_CLASS_OTHER_CABINET}, {73, CARD_CLASS_OTHER_GAME}, {70, CARD_CLASS_MATCH}};
    for (const auto& c : cases) {
        FakeCard broken = fake_card(c.id, "LOST");
        broken.blocks[0].b[40] ^= 1;   // the card's own data is damaged
        ready_with(broken);
        EXPECT_EQ(card_classify(), c.want) << c.id;
        // Classification and writing have to agree: in the three cases that do not match, the
        // start is refused and the card stays as it is.
        EXPECT_EQ(card_backup_write_start(), c.want == CARD_CLASS_MATCH) << c.id;
        if (c.want == CARD_CLASS_MATCH) {
            ASSERT_TRUE(until([] { return !card_is_busy(0); }));
            CardRecord got;
            ASSERT_TRUE(card_block_status(reader->card().blocks[0], &got) & cardstat::VALID);
            EXPECT_EQ(card_record_name(got), "KEPT");
            // Once the card has been written the entry is gone, so an old copy cannot later
            // replace newer play data.
            EXPECT_EQ(card_classify(), CARD_CLASS_NO_RECORD) << "the entry is used once";
        }
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    }
}

// A sealed-up card takes exactly one write more, its sealed record: read back, the block
// carries the seal, and the card is refused at its next insertion. A card whose write failed
// takes none.
TEST_F(CardLink, SealUpWritesTheSealedRecordOnceThenNothing) {
    ready_with(fake_card(70, "SEALED"));
    card_slot_seal(0);
    // The slot is already unusable here, yet the next request is accepted: the seal-up write is
    // the one exception to the rule that an unusable card is not written.
    EXPECT_FALSE(card_is_usable(0));
    const size_t before = reader->writes().size();
    ASSERT_TRUE(card_request_write(0, nullptr, false, nullptr));
    ASSERT_TRUE(until([] { return !card_is_busy(0); }));
    ASSERT_EQ(reader->writes().size(), before + 1);
    CardRecord r;
    // Looks at the image sent to the reader, so the seal is proven in the data and not just in the
    // slot's state.
    EXPECT_TRUE(card_block_status(reader->writes().back().image, &r) & cardstat::SEALED);
    EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), 70u);
    EXPECT_FALSE(card_write_failed(0));
    EXPECT_TRUE(card_record_is_sealed(0));
    EXPECT_FALSE(card_request_write(0, nullptr, false, nullptr)) << "sealed: no more writes";

    reader->remove();
    ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    // The reader still has its copy of the card that was taken out, so the same card, with the
    // sealed record on it, goes back in. A new read then has to find the seal.
    reader->insert(reader->card());
    ASSERT_TRUE(until([] { return card_is_in_use(0) && !card_is_busy(0); }));
    EXPECT_TRUE(card_record_is_sealed(0)) << "the seal is on the card";

    // A write that failed seals the slot: the seal-up write is refused then.
    reader->remove();
    ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    ready_with(fake_card(71, "FAILED"));
    reader->fail_next(cardlink::WRITE, ReaderFault::ErrorReply);
    ASSERT_TRUE(card_request_write(0, nullptr, false, nullptr));
    ASSERT_TRUE(until([] { return !card_is_busy(0); }));
    ASSERT_TRUE(card_write_failed(0));
    // The order is what counts: sealing before any failure allows one write, but sealing after a
    // failed write does not bring that write back.
    card_slot_seal(0);
    EXPECT_FALSE(card_request_write(0, nullptr, false, nullptr));
}

TEST(CardLinkFrames, ParserDropsNoiseBadCrcAndOversize) {
    cardlink::Frame f;
    f.cmd = 0x83;
    f.seq = 7;
    f.payload = {1, 2, 3};
    std::vector<uint8_t> good;
    cardlink::frame_encode(f, good);
    std::vector<uint8_t> bad = good;
    bad[6] ^= 1;
    // The bytes after the start byte announce a huge frame. A parser that waited for all of it
    // would swallow the two frames that follow.
    std::vector<uint8_t> huge = {cardlink::STX, 0xFF, 0xFF, 1, 1};
    std::vector<uint8_t> line = {0x11, 0x22};
    // The good frame comes last, so it is found only if the parser picks up again after the noise,
    // the oversized header and the bad checksum.
    line.insert(line.end(), huge.begin(), huge.end());
    line.insert(line.end(), bad.begin(), bad.end());
    line.insert(line.end(), good.begin(), good.end());
    cardlink::FrameParser p;
    // Fed a byte at a time, as a slow line would.
    int frames = 0;
    cardlink::Frame out;
    for (uint8_t b : line) {
        p.feed(&b, 1);
        while (p.next(out)) {
            ++frames;
            EXPECT_EQ(out.seq, 7);
            EXPECT_EQ(out.payload, f.payload);
        }
    }
    // Exactly one: the damaged frame shares the good one's seq, so the count is what shows that it
    // was not handed out.
    EXPECT_EQ(frames, 1);
    EXPECT_GT(p.dropped(), 0);
}

// The card flows that need no entry screen, against the reader: what the card holds,
// what the game does and what reached the card.
TEST_F(CardLink, FlowsWithoutTheEntryScreens) {
    auto settle = [this] { ASSERT_TRUE(until([] { return !card_is_busy(0); })); };
    // Gives the status of the last image sent and fills the record from it, so the checks see what
    // went to the card. With no write so far it answers NO_DATA.
    auto last_write = [this](CardRecord& r) -> uint32_t {
        const auto& w = reader->writes();
        return w.empty() ? cardstat::NO_DATA : card_block_status(w.back().image, &r);
    };
    // Each block takes its card out and waits until the task has noticed, so the next block starts
    // with an empty slot.
    auto take_out = [this] {
        reader->remove();
        ASSERT_TRUE(until([] { return !card_is_detected(0); }));
    };
    EXPECT_EQ(card_reader_result(), 4) << "no answer to INIT yet";
    CardRecord r;
    {
        SCOPED_TRACE("new card: provisional record, registered, one write");
        ready_with(fake_blank_card(60));
        EXPECT_EQ(card_reader_result(), 2);
        EXPECT_FALSE(card_needs_version_up(0)) << "a blank card is not a record";
        ASSERT_TRUE(card_make_new_record());
        // The new record is only provisional until it is marked. Without this step the written
        // block would carry the UNREGISTERED status checked below.
        ASSERT_TRUE(card_record_mark_registered());
        const size_t n = reader->writes().size();
        ASSERT_TRUE(card_request_write(0));
        settle();
        EXPECT_EQ(reader->writes().size(), n + 1);
        const uint32_t st = last_write(r);
        EXPECT_TRUE(st & cardstat::VALID);
        EXPECT_FALSE(st & cardstat::UNREGISTERED);
        EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), 60u);
        EXPECT_EQ(card_record_name(r), "仮登録");
        EXPECT_TRUE(card_is_usable(0));
        EXPECT_FALSE(card_is_blank(0));
        take_out();
    }
    {
        SCOPED_TRACE("new card registered by the entry: the update record rebuilt from the save slot stays registered");
        ready_with(fake_blank_card(61));
        save_record_init(save_slot_record());  // a new card's save slot, as the card check leaves it
        ASSERT_TRUE(card_make_new_record());
        ASSERT_TRUE(card_record_mark_registered());
        // Rebuilds the record from a save slot that knows nothing of the registration, so that
        // condition has to survive from the slot's own record.
        card_build_update_record();
        ASSERT_TRUE(card_request_write(0));
        settle();
        const uint32_t st = last_write(r);
        EXPECT_TRUE(st & cardstat::VALID);
        EXPECT_FALSE(st & cardstat::UNREGISTERED) << std::hex << st;
        EXPECT_EQ(card_rec_u32(r, cardofs::CONDITION) & 0x7u, 2u);
        // The access number of a newly registered card comes out equal to its id.
        EXPECT_EQ(card_rec_u32(r, cardofs::ACCESS_NO), 61u);
        take_out();
    }
    {
        SCOPED_TRACE("existing card: loaded, played, the stats reach the card, then the server");
        FakeServer::install(0);
        ready_with(fake_card(62, "ASTRA"));
        // The data passes through fixed stages: card to save slot, save slot to player data, then
        // after the play back to the save slot and on to the upload. Leaving out a stage would
        // upload the record from before the change.
        ASSERT_TRUE(card_record_to_save_slot());
        ASSERT_TRUE(save_slot_load_pdata());
        char name[32];
        pdata_get_name(name, sizeof name);
        EXPECT_STREQ(name, "ASTRA");
        PlayerStats st;
        pdata_get_stats(st);
        st.b[pdstats::RANK] = 17;
        bytes::put_u16le(st.b + pdstats::MATERIALS + 2 * 3, 321);
        // The stats were fetched into a local copy, so the edits count only once they are set
        // back.
        pdata_set_stats(st);
        save_slot_store_pdata();
        ASSERT_TRUE(save_slot_upload_start());
        EXPECT_EQ(save_upload_state().state, 2);
        EXPECT_FALSE(save_slot_upload_start()) << "one upload at a time";
        // State 2 means the upload is running and 1 that it is over. It needs card frames as well
        // as sync steps, since the card is written before the server is told.
        for (int i = 0; i < 300 && save_upload_state().state == 2; ++i) {
            frames(1);
            save_sync_step();
        }
        EXPECT_EQ(save_upload_state().state, 1);
        EXPECT_EQ(save_upload_state().result, 1);
        EXPECT_EQ(FakeServer::sends, 1);
        ASSERT_TRUE(last_write(r) & cardstat::VALID);
        EXPECT_EQ(card_record_name(r), "ASTRA");
        EXPECT_EQ(r.b[1609], 17) << "the rank on the card";
        EXPECT_EQ(r.b[1637], 17) << "the highest rank follows it";
        // Materials are two bytes each, so material 3 sits 6 bytes into its table, at 1054 on the
        // card.
        EXPECT_EQ(bytes::get_u16le(r.b + 1048 + 2 * 3), 321) << "material 3 on the card";
        pdata_unload();
        take_out();
    }
    {
        SCOPED_TRACE("a credit's writes: each raises the card's write count, with the record rebuilt in between");
        ready_with(fake_card(64, "COUNT"));
        ASSERT_TRUE(card_record_to_save_slot());
        ASSERT_TRUE(save_slot_load_pdata());
        uint32_t counts[2] = {};
        for (uint32_t& c : counts) {
            // The save slot still holds what was loaded before the first write. Rebuilding from it
            // must not bring back the old count, or both writes would carry the same number.
            card_build_update_record();
            ASSERT_TRUE(card_request_write(0));
            settle();
            ASSERT_TRUE(last_write(r) & cardstat::VALID);
            c = card_rec_u32(r, cardofs::WRITE_COUNT);
        }
        EXPECT_EQ(counts[1], counts[0] + 1);
        pdata_unload();
        take_out();
    }
    {
        SCOPED_TRACE("re-issue: the server's record onto a blank card, version kept");
        ready_with(fake_blank_card(63));
        CardRecord server;
        card_record_set_name(server, "REISSUED");
        card_rec_set_u32(server, cardofs::GAME_VERSION, 0x04070000u);
        card_rec_set_u32(server, cardofs::CONDITION, 2);
        ASSERT_TRUE(card_reissue_record(server, 63, 0x04070000));
        // The third argument is true here, unlike in the other writes, so that the record goes out
        // with the version it came with.
        ASSERT_TRUE(card_request_write(0, nullptr, true));
        settle();
        ASSERT_TRUE(last_write(r) & cardstat::VALID);
        EXPECT_EQ(card_rec_u32(r, cardofs::GAME_VERSION), 0x04070000u);
        // The re-issue adds the 0x100 bit by itself, as the server's record was given only 2.
        EXPECT_TRUE(card_rec_u32(r, cardofs::CONDITION) & 0x100);
        EXPECT_EQ(card_rec_u32(r, cardofs::CARD_ID), 63u);
        EXPECT_EQ(card_record_name(r), "REISSUED");
        EXPECT_FALSE(card_write_failed(0));
        card_slot_seal(0);
        EXPECT_FALSE(card_reissue_record(server, 63, 0x04070000)) << "not onto a sealed card";
        take_out();
    }
    {
        SCOPED_TRACE("old format: version-up, written in this format");
        FakeCard old = fake_card(61, "ELDER");
        CardRecord rec;
        card_block_status(old.blocks[0], &rec);
        // The same record is packed again under the old image version, so the format is the only
        // thing that makes this card need the upgrade.
        card_image_build(rec, old.blocks[0], CARD_IMAGE_VERSION_OLD);
        ready_with(old);
        EXPECT_TRUE(card_is_old_format(0));
        EXPECT_TRUE(card_needs_version_up(0));
        EXPECT_FALSE(card_is_usable(0));
        // The record has to be chosen before card_upgrade() writes it in the current format.
        card_select_version_record();
        ASSERT_TRUE(card_upgrade());
        settle();
        ASSERT_TRUE(last_write(r) & cardstat::VALID);
        // The image carries its format version as a 32-bit word at offset 4.
        EXPECT_EQ(bytes::get_u32le(reader->writes().back().image.b + 4), CARD_IMAGE_VERSION);
        EXPECT_EQ(card_record_name(r), "ELDER");
        EXPECT_TRUE(card_is_usable(0));
        EXPECT_FALSE(card_is_old_format(0));
        VersionNotices n;
        // A record of version 0x04070000 raises all three notices and one of 0x05000000 none. The
        // same variable is used for both calls, so the second also shows that old notices are
        // cleared.
        save_record_convert_old(0x04070000, n);
        EXPECT_TRUE(n.renewal && n.chip && n.class_point);
        save_record_convert_old(0x05000000, n);
        EXPECT_FALSE(n.renewal || n.chip || n.class_point);
        take_out();
    }
    {
        SCOPED_TRACE("operator faults: each reaches the card as asked");
        // Each row asks for one fault and names the status bit it must cause; the last row asks
        // for none and must give a valid block.
        const struct {
            uint32_t faults, version, game_id;
            uint32_t want;
        } rows[] = {
            {2, 0, 0, cardstat::RECORD_CRC},
            {1, 0, 0, cardstat::IMAGE_CRC},
            {0, 8000, 0, cardstat::OTHER_VERSION},
            {0, 0, 0x4241, cardstat::UNRECOGNISED},
            {0, 0, 0, cardstat::VALID},
        };
        uint32_t id = 70;
        for (const auto& row : rows) {
            ready_with(fake_card(id++, "FAULTS"));
            ASSERT_TRUE(card_reseal_with_errors(row.faults, row.version, row.game_id, false, 0));
            settle();
            // A fault written on purpose is not a failed write: the reader stored what it was
            // sent, so the slot is not sealed.
            EXPECT_FALSE(card_write_failed(0)) << row.want;
            EXPECT_TRUE(last_write(r) & row.want) << std::hex << row.want;
            take_out();
        }
    }
}

}  // namespace
