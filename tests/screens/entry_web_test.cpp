// Registration (mode 7) and re-issue (mode 8) against a fake title server (answers ok,
// refuses, or stays silent) and a fake card writer (ok, fails): success only after the
// server's answer, a silent server ends in the error notice after the limit, a failed
// re-issue write sends the cancellation, and every way ends at the card check with the
// card returned.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/overlay_env.h"
#include "hud/popup.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_web.h"
#include "card/cardsession.h"
#include "netservice/nupl_cardcmds.h"
#include "netservice/nupl_commands.h"
#include "screens/entry_fixture.h"
#include "screens/screens_imports.h"
#include "card/card_imports.h"
#include "card/cardsession.h"
#include "support/scoped_imports.h"

namespace {

enum Answer { OK, REFUSED, SILENT };

int server_answer(Answer a) { return a == OK ? 0 : a == REFUSED ? 3 : -128; }

class EntryWeb : public EntryTest {
protected:
    static inline EntryWeb* current = nullptr;
    ScopedImports<ScreensImports> imports{screens_imports()};
    TestCard& web = card;
    ScopedImports<CardImports> card_server{card_imports()};  // the session's sends
    bool session_ok = true;        // the title server takes the session's save upload
    int ejects_before = 0, writes_before = 0;
    CardEntryWork* w = nullptr;
    ScreenTouch press;
    Answer server = OK, data = OK;
    std::vector<std::string> sent;

    void SetUp() override {
        EntryTest::SetUp();
        hud_set_cue_sink([](int32_t, uint32_t) {});
        popup_task_open();
        web.loaded = true;
        web.card_present = true;
        web.run_with_tasks();
        // The title server answers as the case asks.
        current = this;
        card_server->send_save = [](const uint8_t*, size_t, uint32_t, uint32_t) { return true; };
        card_server->send_unlock = [](const uint8_t*, size_t, uint32_t) { return true; };
        card_server->poll = [] { return current->session_ok ? 0 : -1; };
        imports->send_netentry = [](const NuplNetentry& q) {
            // Whether save slot 0 holds the registration when the answer goes out.
            const uint8_t no_id[32] = {};
            const char* card = card_register_check(no_id, 0) ? ", card registered" : "";
            current->sent.push_back(std::string(q.entry_result ? "netentry yes" : "netentry no") + card);
            return 0;
        };
        imports->recv_netentry = [] { return server_answer(current->server); };
        imports->send_reissued = [](const NuplReissued& q) {
            current->sent.push_back(q.entry_result ? "reissued yes" : "reissued no");
            return 0;
        };
        imports->recv_reissued = [] { return server_answer(current->server); };
        imports->send_carddata = [](const NuplCarddataRequest&) {
            current->sent.push_back("carddata");
            return 0;
        };
        imports->recv_carddata = [](NuplCarddataResult*) { return server_answer(current->data); };
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        current = nullptr;
        card_session_reset();
        popup_task_close();
        hud_set_cue_sink(nullptr);
        EntryTest::TearDown();
    }
    EntryModeWeb* mode() { return static_cast<EntryModeWeb*>(w->mode); }
    // A card put in afresh, the session open (the server answered its information), and
    // the reader's commands counted from here.
    void fresh_card(bool blank = false) {
        web.card_present = false;
        ASSERT_TRUE(blank ? web.put_in(TestCard::blank_card()) : web.put_in());
        card_session_reset();
        card_session_open();
        ejects_before = web.ejects();
        writes_before = web.writes();
    }
    int ejects() {
        web.settle();
        return web.ejects() - ejects_before;
    }
    int writes() {
        web.settle();
        return web.writes() - writes_before;
    }
    void enter(int number) {
        w->pending_mode = number;
        for (int i = 0; i < 5 && w->current_mode != number; ++i) run_tasks();
        ASSERT_EQ(w->current_mode, number);
    }
    // Touch yes or no, then answer the question window (when one opens).
    void choose(bool touch_yes, int window_answer) {
        press = touch_yes ? mode()->yes : mode()->no;
        run_tasks();
        press = nullptr;
        for (int i = 0; i < 3 && !w->popup; ++i) run_tasks();
        if (touch_yes && w->popup) answer(window_answer);
    }
    // Answers the open window and lets it close (the test's windows have no closing
    // animation to wait for).
    void answer(int result) {
        w->popup->result = result;
        w->popup->flags |= POPUP_W_ANSWERED;
        w->popup->state = 4;
    }
};

TEST_F(EntryWeb, RegistrationByServerAnswer) {
    struct Case {
        const char* name;
        bool yes;
        bool session;
        Answer server;
        bool success;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"yes, confirmed", true, true, OK, true, {"netentry yes, card registered"}},
        {"yes, refused", true, true, REFUSED, false, {"netentry yes, card registered"}},
        {"yes, silent", true, true, SILENT, false, {"netentry yes, card registered"}},
        {"yes, save upload failed", true, false, OK, false, {}},
        {"no", false, true, OK, false, {"netentry no"}},
        {"no, refused", false, true, REFUSED, false, {"netentry no"}},
    };
    const uint8_t no_id[32] = {};
    for (const Case& c : cases) {
        card_unregister_orvix();
        server = c.server;
        session_ok = c.session;
        sent.clear();
        fresh_card();
        rec.clear();
        enter(ENTRY_ORVIX_REGIST);
        choose(c.yes, POPUP_ANSWER_YES);
        bool shown_early = false, stored = false;
        for (int i = 0; i < 4000 && w->current_mode == ENTRY_ORVIX_REGIST; ++i) {
            if (mode()->succeeded && server != OK) shown_early = true;
            if (w->popup && w->popup->state <= 1 && mode()->state == 11) answer(POPUP_ANSWER_OK);
            run_tasks();
            stored |= card_register_check(no_id, 0);
        }
        EXPECT_EQ(w->current_mode, ENTRY_CHECK_CARD) << c.name;
        EXPECT_FALSE(shown_early) << c.name;
        EXPECT_EQ(sent, c.sent) << c.name;
        // Save slot 0 held the registration until the card went back (and was put back to
        // its initial record with it).
        EXPECT_EQ(stored, c.yes) << c.name << ": the registration was in save slot 0";
        EXPECT_FALSE(card_register_check(no_id, 0)) << c.name;
        EXPECT_EQ(rec.count(0x100C4) > 0, c.success || (!c.yes && c.server == OK)) << c.name;
        EXPECT_GT(ejects(), 0) << c.name;  // the card goes back
    }
}

TEST_F(EntryWeb, ReissueWaitsForTheServerAndCancelsAFailedWrite) {
    struct Case {
        const char* name;
        bool yes;
        Answer data, server;
        bool write_fails;
        std::vector<std::string> sent;
        int writes;
        bool done_cue;
    };
    const Case cases[] = {
        {"confirmed", true, OK, OK, false, {"carddata", "reissued yes"}, 1, true},
        {"card data refused", true, REFUSED, OK, false, {"carddata"}, 0, false},
        {"card data silent", true, SILENT, OK, false, {"carddata"}, 0, false},
        {"write failed: cancelled", true, OK, OK, true, {"carddata", "reissued no"}, 1, false},
        {"confirmation refused", true, OK, REFUSED, false, {"carddata", "reissued yes"}, 1, false},
        {"confirmation silent", true, OK, SILENT, false, {"carddata", "reissued yes"}, 1, false},
        {"no", false, OK, OK, false, {"reissued no"}, 0, true},
    };
    for (const Case& c : cases) {
        data = c.data;
        server = c.server;
        sent.clear();
        rec.clear();
        fresh_card(true);  // a re-issue goes onto a blank card
        if (c.write_fails) web.fail_next_write();
        enter(ENTRY_REISSUE);
        choose(c.yes, POPUP_ANSWER_YES);
        bool early = false;
        for (int i = 0; i < 5000 && w->current_mode == ENTRY_REISSUE; ++i) {
            if (mode()->succeeded && (c.server != OK || c.write_fails)) early = true;
            if (w->popup && w->popup->state <= 1 && mode()->state == 12) answer(POPUP_ANSWER_OK);
            run_tasks();
        }
        EXPECT_EQ(w->current_mode, ENTRY_CHECK_CARD) << c.name;
        EXPECT_FALSE(early) << c.name;
        EXPECT_EQ(sent, c.sent) << c.name;
        EXPECT_EQ(writes(), c.writes) << c.name;
        EXPECT_EQ(rec.count(0x100C4) > 0, c.done_cue) << c.name;
        EXPECT_GT(ejects(), 0) << c.name;
    }
}

}  // namespace
