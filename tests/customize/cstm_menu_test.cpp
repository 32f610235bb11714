// The Menu's material transfer over a fake player and save slot: what the player holds
// afterwards, the answer the save record carries, the windows shown, and the one update
// of the save slot and card record that carries both.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "card/card_services.h"
#include "card/cardrec.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_task.h"
#include "hud/msg_window.h"
#include "cstm_art.h"
#include "cstm_fixture.h"

namespace {

CstmTransferRequest g_request;
bool g_has_request = true;
CstmFakePlayer* g_player = nullptr;

// The title server's transfer request; the counter records' names (the material records).
void transfer_imports() {
    cstm_imports().transfer_request = [](CstmTransferRequest* out) {
        if (g_has_request) *out = g_request;
        return g_has_request;
    };
    static const char* const names[] = {"", "鋼材A", "鋼材B", "回路C"};
    for (int i = 1; i < 35; ++i)
        const_cast<MaterialDesc&>(*material_descriptor(i)).name = i <= 3 ? names[i] : "素材";
}

struct WorkDeleter {
    void operator()(CustomizeTaskWork* w) const {
        msgwin_release(&w->message_window);
        std::free(w);
    }
};

class CstmTransferTest : public CstmTest {
protected:
    std::unique_ptr<CustomizeTaskWork, WorkDeleter> work;
    cstm::CustomizeModeBase* menu = nullptr;
    std::vector<int> tags;  // the windows opened, in order

    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        g_player = &player;
        player.card_present = true;
        save_slot_record() = PlayerSaveRecord{};  // save slot 0 of the loaded player
        player.loaded = true;
        player.pd.stats = PlayerStats{};
        player.mark_writes();
        g_has_request = true;
        g_request = CstmTransferRequest{};
        g_request.seq = 1;
        g_request.index[0] = 1;
        g_request.amount[0] = 4;
        g_request.index[1] = 3;
        g_request.amount[1] = 2;
        transfer_imports();
        counter(1, 10);
        counter(3, 5);
        work.reset(static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork))));
        work->first_entry = 1;
        tags.clear();
    }
    void TearDown() override {
        if (menu) {
            menu->end(*work);
            destroy_customize_mode(&menu);
        }
        work.reset();
        g_player = nullptr;
        CstmTest::TearDown();
    }
    void with_window() { msgwin_create(&work->message_window); }
    // Runs the Menu for a frame (the window steps first, as in the task).
    void frame() {
        cstm_msg_step(*work);
        menu->update(*work);
        if (work->message_tag != 0 && (tags.empty() || tags.back() != work->message_tag)) tags.push_back(work->message_tag);
    }
    void start() {
        menu = create_customize_mode(0);
        ASSERT_NE(menu, nullptr);
        menu->begin(*work);
    }
    int menu_state() const { return static_cast<cstm::CustomizeModeMenu*>(menu)->state; }
    // Answers every window with `answers` in turn, then OK, until the Menu is choosing.
    void run(std::vector<int> answers, int frames = 600) {
        size_t next = 0;
        for (int f = 0; f < frames && menu_state() == 3; ++f) {
            MsgWindow* m = work->message_window;
            if (m && m->state == MSGWIN_OPEN && m->choice < 0)
                m->choice = next < answers.size() ? answers[next++] : MSGWIN_CHOICE_OK;
            frame();
        }
    }
    int answer_code() const { return save_slot_record().b[CSTM_SAVE_TRANSFER_BYTE] & 3; }
    int answer_seq() const { return (save_slot_record().b[CSTM_SAVE_TRANSFER_BYTE] >> 2) & 1; }
};

}  // namespace

TEST_F(CstmTransferTest, AnswersAndHeldMaterialsByCase) {
    const struct {
        const char* name;
        bool window;
        int reply;          // the answer to the question (35)
        int stock_first;    // held amount of counter 1 before the question (then 10 at the answer unless -1)
        int shrink_to;      // held amount of counter 1 when the player answers, -1 unchanged
        int code;           // answer recorded
        int held1, held3;   // held afterwards
        std::vector<int> shown;  // the questions and notices, in order
    } cases[] = {
        {"no window", false, 0, 10, -1, 3, 10, 5, {35}},
        {"yes", true, MSGWIN_CHOICE_YES, 10, -1, 1, 6, 3, {35, 36}},
        {"no", true, MSGWIN_CHOICE_NO, 10, -1, 2, 10, 5, {35, 38}},
        {"consume fails", true, MSGWIN_CHOICE_YES, 10, 3, 3, 3, 5, {35, 37}},
        {"cannot send", true, MSGWIN_CHOICE_OK, 3, -1, 3, 3, 5, {39}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        counter(1, uint16_t(c.stock_first));
        if (c.window) with_window();
        start();
        ASSERT_EQ(menu_state(), 3);
        if (c.shrink_to >= 0) {
            frame();  // the question opens
            counter(1, uint16_t(c.shrink_to));
        }
        run({c.reply});
        EXPECT_EQ(menu_state(), 0);
        EXPECT_EQ(answer_code(), c.code);
        EXPECT_EQ(answer_seq(), 1);
        EXPECT_EQ(counter(1), c.held1);
        EXPECT_EQ(counter(3), c.held3);
        EXPECT_EQ(tags, c.shown);
        // The answer and the held counts reach the card together: every path ends with one
        // card write of the record built from save slot 0, which holds the player data.
        EXPECT_EQ(player.card_writes(), 1);
        EXPECT_TRUE(CstmFakePlayer::slot_holds_player());
        CardRecord want = player.record;
        card_record_from_save(save_slot_record(), want);
        EXPECT_EQ(std::memcmp(want.b + CARD_HEADER_SIZE, player.record.b + CARD_HEADER_SIZE,
                              sizeof want.b - CARD_HEADER_SIZE), 0)
            << "the card holds the save slot's record";
    }
}

TEST_F(CstmTransferTest, SentTextListsEachMaterialWithWhatIsLeft) {
    with_window();
    start();
    run({MSGWIN_CHOICE_YES}, 6);  // up to the notice of the sent materials
    for (int f = 0; f < 600 && work->message_tag != 36; ++f) frame();
    ASSERT_EQ(work->message_tag, 36);
    EXPECT_STREQ(work->message_window->text,
                 "送信を完了しました。\n鋼材A 4個 送信完了 （所持数 6個）\n回路C 2個 送信完了 （所持数 3個）");
}

TEST_F(CstmTransferTest, OfferedOnceAndOnlyOnTheFirstMenu) {
    with_window();
    start();
    run({MSGWIN_CHOICE_NO});
    ASSERT_EQ(answer_code(), 2);
    // Back in the Menu later in the visit: no second offer, even for a new request.
    menu->end(*work);
    destroy_customize_mode(&menu);
    g_request.seq = 0;
    start();
    EXPECT_EQ(menu_state(), 0);
    // A later visit with the answered request: nothing pending.
    g_request.seq = 1;
    EXPECT_FALSE(cstm_transfer_pending());
    g_request.seq = 0;
    EXPECT_TRUE(cstm_transfer_pending());
}

TEST_F(CstmTransferTest, RequestWithoutUsedEntriesCannotBeSent) {
    for (int i = 0; i < 4; ++i) g_request.index[i] = 35 + uint16_t(i);
    EXPECT_FALSE(cstm_transfer_can_send());
    EXPECT_FALSE(cstm_transfer_consume());
    g_has_request = false;
    EXPECT_FALSE(cstm_transfer_pending());
    EXPECT_FALSE(cstm_transfer_record_answer(1));
    EXPECT_EQ(cstm_transfer_settle(1), 0);
}
