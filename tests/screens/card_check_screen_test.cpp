// The card check's screen against a fake title server: the server's answer by card status
// decides the card state and where the use-the-card button leads, refusals give their
// notice and the card back, a PIN goes to the card module and never stays clear in the
// entry, and the version-up and previous-play questions lead where their answers say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/version.h"
#include "card/card_services.h"
#include "card/card_imports.h"
#include "card/cardpin.h"
#include "card/pdata.h"
#include "core/genparam.h"
#include "customize/cstm_modes.h"
#include "customize/customize_imports.h"
#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "netservice/nupl_cardcmds.h"
#include "screens/entry/card_check.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/server_card.h"
#include "screens/entry_fixture.h"
#include "screens/screens_imports.h"
#include "support/scoped_imports.h"

namespace {

class CheckScreen : public EntryTest {
protected:
    static inline CheckScreen* current = nullptr;
    ScopedImports<ScreensImports> imports{screens_imports()};
    ScopedImports<CardImports> card_server{card_imports()};  // the title server's save uploads
    int saves_sent = 0;
    TestCard& scard = card;
    bool blank = false;     // the card put in holds no record
    bool old_format = false;  // the card put in holds the record in the old format
    bool damaged = false;     // ... with one byte of its record changed after the seal
    uint32_t card_version = 0;  // the game version of the card's record
    int ejects_before = 0, writes_before = 0;
    CardEntryWork* w = nullptr;
    ScreenTouch press;
    int send_rc = 0;
    uint32_t status = 1, command_flag = 0, pin = 0;
    bool registered = false;
    // The web service's material transfer the answer carries: sequence bit, counters, amounts.
    uint8_t transfer_seq = 0;
    uint16_t transfer_types[4] = {}, transfer_counts[4] = {};
    uint16_t net_sets[4][42] = {};  // the web service's net sets (its customs)
    std::vector<uint32_t> sent_flags;

    void SetUp() override {
        EntryTest::SetUp();
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        card_version = uint32_t(version_to_int(version_game_text()));
        // The title server: answers as the case asks.
        current = this;
        card_server->send_save = [](const uint8_t*, size_t, uint32_t, uint32_t) {
            ++current->saves_sent;
            return true;
        };
        card_server->poll = [] { return 0; };
        imports->title_online = [] { return true; };
        imports->send_cardinfo = [](const NuplCardinfoRequest& q) {
            current->sent_flags.push_back(q.card_flag);
            return current->send_rc;
        };
        imports->recv_cardinfo = [](NuplCardInfo* info) {
            info->card_status = current->status;
            info->command_flag = current->command_flag;
            info->security_code = current->pin;
            info->web_guid = current->registered ? 77u : 0u;  // a registered card's web account
            info->mattrans_flag = current->transfer_seq;
            for (int i = 0; i < 4; ++i) {
                info->mattrans_types[i] = current->transfer_types[i];
                info->mattrans_counts[i] = current->transfer_counts[i];
            }
            std::memcpy(info->web_customs, current->net_sets, sizeof current->net_sets);
            return 0;
        };
    }
    void TearDown() override {
        current = nullptr;
        popup_task_close();
        hud_set_cue_sink(nullptr);
        EntryTest::TearDown();
    }
    EntryModeCheckCard* mode() { return static_cast<EntryModeCheckCard*>(w->mode); }
    void open(bool card_in) {
        // Save slot 0 (the fake card's pilot) registered with the web service or not.
        PlayerSaveRecord& slot = save_slot_record();
        const uint32_t flags = save_rec_u32(slot, cardofs::SAVE_FLAGS) & ~SAVE_FLAG_WEB;
        save_rec_set_u32(slot, cardofs::SAVE_FLAGS, flags | (registered ? SAVE_FLAG_WEB : 0));
        save_record_seal(slot);
        // The card carries the same record, of the test's game version, registered.
        card_record_from_save(slot, scard.record);
        bytes::put_u32le(scard.record.b + cardofs::GAME_VERSION, card_version);
        bytes::put_u32le(scard.record.b + cardofs::CONDITION, 2);
        if (card_in && old_format) {
            CardFile old = TestCard::old_format_card(scard.record);
            if (damaged) {
                // A record that no longer matches its CRC inside an image that does.
                old.blocks[0].b[CARD_IMAGE_RECORD_OFS + cardofs::CARD_NAME] ^= 0x20;
                bytes::put_u32le(old.blocks[0].b + CARD_IMAGE_CRC_OFS, card_image_crc(old.blocks[0]));
            }
            ASSERT_TRUE(scard.put_in(old));
        } else if (card_in) {
            ASSERT_TRUE(blank ? scard.put_in(TestCard::blank_card()) : scard.put_in());
        }
        else scard.card_present = false;
        scard.loaded = true;
        scard.run_with_tasks();
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->server_card, nullptr);
    }
    // Runs until the check has settled in its menu (or a window or halt) after the server.
    void settle() {
        for (int i = 0; i < 200; ++i) {
            run_tasks();
            if (w->current_mode != ENTRY_CHECK_CARD || !mode()) return;
            const int st = mode()->state;
            // A notice still to open, or the card still going back, is not settled yet.
            const bool menu = st == 12 && w->notice_code == -1;
            const bool window_open = st >= 13 && (st - 13) % 3 != 0;  // past its opening state
            if (i > 70 && !card_is_busy(0) && (menu || st == 7 || window_open)) return;
        }
    }
    void touch(int button) {
        press = mode()->buttons[button];
        run_tasks();
        press = nullptr;
    }
    void answer(int result) {
        w->popup->result = result;
        w->popup->flags |= POPUP_W_ANSWERED;
        w->popup->state = 4;
    }
    // The reader's commands since the case began.
    void mark() {
        ejects_before = scard.ejects();
        writes_before = scard.writes();
    }
    int ejects() const { return scard.ejects() - ejects_before; }
    int writes() const { return scard.writes() - writes_before; }
};

TEST_F(CheckScreen, ServerAnswerByCardStatus) {
    struct Case {
        const char* what;
        bool blank, registered;
        uint32_t status;
        int send_rc;
        int32_t card_state;   // after the answer (a card given back is gone: none)
        int32_t state;        // the screen's state after the answer
        bool returned;        // the card was given back
        int32_t notice_shown; // the notice window's code (-1 none)
        int32_t next_mode;    // where the use-the-card button leads (-1 no touch)
    };
    const Case cases[] = {
        {"registered card ready", false, false, 1, 0, CARD_REGISTERED, 12, false, -1, ENTRY_GAME_POINT},
        {"blank card, new pilot", true, false, 0, 0, CARD_BLANK, 12, false, -1, ENTRY_SELECT_CHARA},
        {"server asks the web registration", false, false, 2, 0, CARD_ORVIX, 12, false, -1, ENTRY_ORVIX_REGIST},
        {"re-issue held for a blank card", true, false, 4, 0, CARD_REISSUE, 12, false, -1, ENTRY_REISSUE},
        {"re-issue for a card in use", false, false, 4, 0, CARD_NONE, 20, true, 17, -1},
        {"server halts the card", false, false, 8, 0, CARD_REGISTERED, 7, false, -1, -1},
        {"previous play not ended elsewhere", false, false, 13, 0, CARD_NONE, 20, true, 6, -1},
        {"card refused: sealed and written", false, false, 5, 0, CARD_NONE, 20, true, 3, -1},
        {"server unreachable", false, false, 1, -3, CARD_NONE, 20, true, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blank = c.blank;
        scard.card_present = false;
        mark();
        registered = c.registered;
        status = c.status;
        send_rc = c.send_rc;
        open(true);
        settle();
        ASSERT_EQ(w->current_mode, ENTRY_CHECK_CARD);
        EXPECT_EQ(mode()->card_state, c.card_state);
        EXPECT_EQ(mode()->state, c.state);
        EXPECT_EQ(ejects() > 0, c.returned);
        if (c.notice_shown >= 0) {
            EXPECT_NE(w->popup, nullptr);
            EXPECT_EQ(w->popup ? w->popup->text_value : uintptr_t(-1), uintptr_t(c.notice_shown));
        }
        if (c.status == 5) {
            EXPECT_EQ(writes(), 1) << "the sealed-up record goes onto the card";
            EXPECT_TRUE(scard.reader().card().blocks.empty() ||
                        (card_block_status(scard.reader().card().blocks[0], nullptr) & cardstat::SEALED));
        }
        if (c.next_mode >= 0) {
            touch(0);
            EXPECT_EQ(w->pending_mode, c.next_mode);
            EXPECT_TRUE(w->closing);
        }
        close_all_tasks();
        task_system_init();
        touch_region_task_open();
        popup_task_open();
    }
}

// The material transfer the player asked for on the web service and the net sets registered
// there come with the card information: they are the request customise offers on its first
// Menu and the net sets of its robot screen (its imports' real answers), as the answer gave them.
TEST_F(CheckScreen, TheWebServicesMaterialTransferAndNetSetsAreWhatCustomiseOffers) {
    pdata_current().transfer = PdataTransfer{};
    pdata_current().net_sets_known = false;
    CstmTransferRequest r;
    uint8_t sets[4][84];
    EXPECT_FALSE(cstm_imports_defaults().transfer_request(&r)) << "no answer yet: no request";
    EXPECT_FALSE(cstm_imports_defaults().net_sets(sets)) << "nor net sets";
    net_sets[1][0] = 0x1234;   // set B's head part
    net_sets[1][8] = 0x0456;   // its first arms id (byte 16)
    net_sets[3][40] = 0x0789;  // set D's requested arms (byte 80)
    transfer_seq = 1;
    const uint16_t types[4] = {3, 40, 0, 12}, counts[4] = {5, 1, 0, 2};
    std::copy(types, types + 4, transfer_types);
    std::copy(counts, counts + 4, transfer_counts);
    open(true);
    settle();
    ASSERT_EQ(w->current_mode, ENTRY_CHECK_CARD);
    ASSERT_TRUE(cstm_imports_defaults().transfer_request(&r));
    EXPECT_EQ(r.seq, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.index[i], types[i]) << i;
        EXPECT_EQ(r.amount[i], counts[i]) << i;
    }
    ASSERT_TRUE(cstm_imports_defaults().net_sets(sets));
    EXPECT_EQ(bytes::get_u16le(sets[1] + 0), 0x1234);
    EXPECT_EQ(bytes::get_u16le(sets[1] + 16), 0x0456);
    EXPECT_EQ(bytes::get_u16le(sets[3] + 80), 0x0789);
    EXPECT_EQ(bytes::get_u16le(sets[0] + 0), 0);
    pdata_current().transfer = PdataTransfer{};
    pdata_current().net_sets_known = false;
}

TEST_F(CheckScreen, PinGoesToTheCardModuleAndSendsEveryChoiceThroughThePinEntry) {
    registered = true;
    pin = 4321;
    open(true);
    settle();
    ASSERT_EQ(mode()->state, 12);
    // The PIN is stored in save slot 0 as its digest.
    PlayerSaveRecord& slot = save_slot_record();
    ASSERT_TRUE(card_has_pin(slot));
    int digits[4] = {4, 3, 2, 1};
    EXPECT_EQ(card_check_pin(slot, save_rec_u32(slot, cardofs::CARD_ID), digits), PinResult::Ok);
    EXPECT_EQ(w->card_pin, 1);  // only "has a PIN"
    EXPECT_EQ(w->server_card->info->security_code, 0u);
    touch(0);
    EXPECT_EQ(w->pending_mode, ENTRY_PASSWORD);
    EXPECT_EQ(w->after_pin_mode, ENTRY_GAME_POINT);
    EXPECT_EQ(w->after_pin_check_state, -1);
}

TEST_F(CheckScreen, ButtonRefusedWithoutItsCardAndPlayWithoutCardTakesNoCard) {
    open(false);
    for (int i = 0; i < 5; ++i) run_tasks();
    rec.clear();
    touch(0);  // no card: the use button is refused
    EXPECT_EQ(rec.count(0x100BF), 1);
    EXPECT_FALSE(w->closing);
    touch(1);
    EXPECT_EQ(rec.count(0x100CE), 1);
    EXPECT_EQ(w->pending_mode, ENTRY_GAME_POINT);
}

TEST_F(CheckScreen, VersionUpQuestionYesGoesToTheVersionUpNotToTheEnd) {
    card_version = uint32_t(version_to_int("5.6.0"));
    open(true);
    settle();
    ASSERT_EQ(mode()->card_state, CARD_VERSION_UP);
    touch(0);
    for (int i = 0; i < 3 && !w->popup; ++i) run_tasks();
    ASSERT_NE(w->popup, nullptr);
    EXPECT_EQ(mode()->state, 23);
    answer(POPUP_ANSWER_YES);
    for (int i = 0; i < 10 && w->current_mode == ENTRY_CHECK_CARD; ++i) run_tasks();
    EXPECT_EQ(w->current_mode, ENTRY_VERSION_UP);
}

// A pilot's card of the old record format, written by our own writer, read by the reader:
// the check takes it to the version-up with the pilot converted into this format; a damaged
// old block is refused with its notice, a log line and nothing written.
TEST_F(CheckScreen, OldFormatCardGoesToTheVersionUpConverted) {
    old_format = true;
    card_version = uint32_t(version_to_int("5.0.0"));
    PlayerSaveRecord& slot = save_slot_record();
    save_set_name("ELDER", slot);
    save_set_nick_name("OLDHAND", slot);
    save_rec_set_u32(slot, cardofs::CARD_ID, TestCard::kCardId);
    save_rec_set_u32(slot, cardofs::SAVE_FLAGS, 0);
    mark();
    open(true);
    ASSERT_TRUE(card_is_old_format(0));
    EXPECT_FALSE(card_is_usable(0));
    settle();
    ASSERT_EQ(w->current_mode, ENTRY_CHECK_CARD);
    EXPECT_EQ(mode()->card_state, CARD_VERSION_UP);
    EXPECT_TRUE(mode()->version_up_pending);
    EXPECT_TRUE(w->keep_old_record) << "the old record is kept for the version-up's conversion";
    EXPECT_EQ(sent_flags.size(), 1u) << "the converted record goes on to the server check";
    EXPECT_EQ(ejects(), 0);
    EXPECT_EQ(writes(), 0);
    // The decoded record is this format's, of the same pilot and the card's own version.
    CardRecord dec;
    ASSERT_TRUE(card_decode_current_record(dec));
    EXPECT_EQ(card_record_name(dec), "ELDER");
    EXPECT_EQ(card_rec_u32(dec, cardofs::CARD_ID), TestCard::kCardId);
    EXPECT_EQ(bytes::get_u16le(dec.b + cardofs::SYS_VERSION), CARD_RECORD_VERSION);
    EXPECT_TRUE(card_record_crc_ok(dec));
    EXPECT_EQ(card_rec_u32(dec, cardofs::GAME_VERSION), card_version);
    EXPECT_EQ(card_rec_u32(dec, cardofs::CONDITION), 2u);
    CardRecord cur;
    ASSERT_TRUE(card_get_record(0, cur));
    EXPECT_EQ(std::memcmp(cur.b, dec.b, sizeof cur.b), 0) << "the card's current record is the converted one";
    EXPECT_EQ(save_get_name(slot), "ELDER");
    EXPECT_EQ(save_rec_u32(slot, cardofs::CARD_ID), TestCard::kCardId);
    close_all_tasks();
    task_system_init();
    touch_region_task_open();
    popup_task_open();

    damaged = true;
    scard.card_present = false;
    sent_flags.clear();
    mark();
    testing::internal::CaptureStderr();
    open(true);
    settle();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(card_decode_current_record(dec));
    EXPECT_NE(log.find("old-format block 0 does not convert"), std::string::npos) << log;
    ASSERT_EQ(w->current_mode, ENTRY_CHECK_CARD);
    EXPECT_NE(mode()->card_state, CARD_VERSION_UP);
    EXPECT_FALSE(mode()->version_up_pending);
    EXPECT_NE(w->popup, nullptr);
    EXPECT_EQ(w->popup ? w->popup->text_value : uintptr_t(-1), uintptr_t(7)) << "broken data";
    EXPECT_TRUE(sent_flags.empty());
    EXPECT_GT(ejects(), 0);
    EXPECT_EQ(writes(), 0);
}

TEST_F(CheckScreen, PreviousPlayQuestion) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        status = 12;
        sent_flags.clear();
        mark();
        saves_sent = 0;
        open(true);
        settle();
        for (int i = 0; i < 3 && !w->popup; ++i) run_tasks();
        ASSERT_NE(w->popup, nullptr);
        EXPECT_EQ(mode()->state, 29);
        EXPECT_EQ(saves_sent, 0) << "nothing is sent over an unfinished play";
        status = 1;
        answer(yes ? POPUP_ANSWER_YES : POPUP_ANSWER_NO);
        for (int i = 0; i < 10; ++i) run_tasks();
        if (yes) {
            ASSERT_EQ(sent_flags.size(), 2u);
            EXPECT_EQ(sent_flags[1] & 4u, 4u);  // accept over the unfinished play
            EXPECT_EQ(mode()->card_state, CARD_REGISTERED);
            EXPECT_EQ(ejects(), 0);
        } else {
            EXPECT_EQ(sent_flags.size(), 1u);
            EXPECT_GT(ejects(), 0);
        }
        close_all_tasks();
        task_system_init();
        touch_region_task_open();
        popup_task_open();
    }
}

// The card information's scores become the player's rankings, each ranked where its score
// reaches in the venue's ranking of its kind: the national and store rankings always (no
// score: the no-data form), the event only for an event the general parameters know (its
// provisional rank first), the unit only with a co-operative score.
TEST(CardInfoRankings, ScoresBecomeRankingsRankedByTheVenuesRankings) {
    ScopedImports<ScreensImports> imports{screens_imports()};
    // The venue's rankings: the national (entry 0) places 12,300 points and up 7th, less 9th;
    // the store's (entry 2) lists nobody that low; the co-operative event's is entry 5.
    imports->rank_for_score = [](int32_t entry, int32_t score) -> int32_t {
        if (entry == 0) return score >= 12300 ? 7 : 9;
        if (entry == 5) return score >= 900 ? 3 : 4;
        return entry == 2 ? 0 : -1;
    };
    imports->rank_entry_of_event = [](uint16_t id) -> int32_t { return id == 0x2022 ? 5 : 10; };
    uint8_t* event = gen_param_live() + GP_EVENT_OFS;
    const uint16_t kept = bytes::get_u16le(event);
    bytes::put_u16le(event, 0x0021);  // the one event the parameters know
    NuplCardInfo info{};
    info.ranking_tmp[0] = {12480, 320};
    info.ranking_tmp[1] = {3150, 150};
    info.event_tmp[0] = {0x0099, {5000, 10}};  // an event the parameters do not know
    info.event_tmp[1] = {0x0021, {2400, 400}};
    info.events[2].id = 0x0021;
    info.events[2].tmp_rank = 4;
    info.coop_tmp_id = 0x2022;
    info.coop_tmp = {960, 120};
    entry_rankings_take(info);
    struct Row {
        int kind;
        uint16_t code;
        int32_t rank, previous, points, change;
    };
    const Row rows[] = {{0, 0, 7, 9, 12480, 320},  // 12,160 before today's part
                        {1, 0, -1, -1, 3150, 150},  // below the listed ranks: out of rank
                        {2, 0x0021, 4, 4, 2400, 400},  // the server's rank, no earlier standing
                        {3, 0x2022, 3, 4, 960, 120}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        RankingRecord got;
        ASSERT_TRUE(pdata_get_ranking(r.kind, &got));
        EXPECT_FALSE(got.no_data);
        EXPECT_EQ(got.event_code, r.code);
        EXPECT_EQ(got.rank, r.rank);
        EXPECT_EQ(got.previous, r.previous);
        EXPECT_EQ(got.points, r.points);
        EXPECT_EQ(got.change, r.change);
    }
    // A card without scores: national and store in the no-data form, no event or unit panel.
    entry_rankings_take(NuplCardInfo{});
    RankingRecord got;
    ASSERT_TRUE(pdata_get_ranking(0, &got));
    EXPECT_TRUE(got.no_data);
    ASSERT_TRUE(pdata_get_ranking(1, &got));
    EXPECT_TRUE(got.no_data);
    EXPECT_FALSE(pdata_get_ranking(2, &got));
    EXPECT_FALSE(pdata_get_ranking(3, &got));
    bytes::put_u16le(event, kept);
}

TEST_F(CheckScreen, LeftAloneTheEntryEndsAfterItsTime) {
    open(false);
    for (int i = 0; i < 1900 && w->current_mode == ENTRY_CHECK_CARD; ++i) run_tasks();
    EXPECT_NE(w->current_mode, ENTRY_CHECK_CARD);
}

}  // namespace
