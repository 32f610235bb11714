// The Token mode and its exchange window: what an exchange takes and gives by entry kind
// (item, counter, boxes, a pool box that draws nothing, a counter at its cap, token
// purchases by allowance), the quantity bounds, the result display, and the rank tabs.
#include <cstdlib>
#include <vector>

#include "base/task.h"
#include "customize/cstm_task.h"
#include "customize/cstm_token.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"
#include "core/genparam.h"

namespace {

std::vector<CstmTradeEntry> g_trades;
void token_imports() {
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = g_trades.data();
        return int(g_trades.size());
    };
    cstm_imports().request_purchase = [](const CstmPurchaseRequest&) { return true; };
    cstm_imports().purchase_busy = [] { return false; };
    cstm_imports().purchase_succeeded = [] { return true; };
    cstm_imports().link_level = [] { return 1; };
    gen_param_live()[109] = 31;  // the token limit
}

class CstmTokenTest : public CstmTest {
protected:
    CustomizeTaskWork* w = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        token_imports();
        // The counter records: every counter costs four of token 29 or 100 game points; the
        // families by index, the tokens 29..34 of ranks 1..6, the other counters of rank 1.
        for (int i = 1; i < 35; ++i) {
            MaterialDesc& m = material(i);
            m.rank = 29;
            m.amount = 4;
            m.value = 100;
            m.family = uint8_t(i % 4);
            m.tier = uint8_t(i >= 29 ? i - 28 : 1);
        }
        player.card_present = true;
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        for (int i = 0; i < 35; ++i) player.pd.allowances[i] = -1;
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        msgwin_create(&w->message_window);
        pdata_get_custom(w->edited);
        pdata_copy_custom_block(w->item_work);
    }
    void TearDown() override {
        msgwin_release(&w->message_window);
        std::free(w);
        close_all_tasks();
        CstmTest::TearDown();
    }
    void build(std::vector<CstmTradeEntry> trades) {
        g_trades = std::move(trades);
        cstm_exchange_list_build();
    }
    static void tap(TouchRegion* r) {
        ASSERT_NE(r, nullptr);
        r->state |= TOUCH_PRESSED;
    }
    void step(CstmExchangeWindow& win, TouchRegion* pressed = nullptr) {
        if (pressed) tap(pressed);
        cstm_exwin_update(&win, *w);
        if (pressed) pressed->state = 0;
    }
    // Runs the window to its end, acknowledging messages and the result display.
    void finish(CstmExchangeWindow& win) {
        for (int f = 0; f < 2000 && win.open; ++f) {
            if (w->message_window->state == MSGWIN_OPEN && w->message_window->choice < 0)
                w->message_window->choice = MSGWIN_CHOICE_OK;
            cstm_msg_step(*w);
            step(win, win.result_view.state == 1 && f % 7 == 0 ? win.result_view.ok_region : nullptr);
        }
    }
};

}  // namespace

TEST_F(CstmTokenTest, ExchangeByEntryKind) {
    const struct {
        const char* name;
        CstmTradeEntry trade;
        int tokens;       // held of the cost token (29 for most, 30 for the pool box)
        int plus_presses; // "+1" presses before exchanging
        bool opens;       // the window can be opened (something to take)
        int tokens_after;
        int gained_counter, gained;  // counter and count gained
        uint16_t owned_item;
        int shown;        // entries of the result display
        bool nothing;     // told that nothing was drawn
    } cases[] = {
        {"item", {1, 3021, 0}, 5, 3, true, -1, 0, 0, 3021, 1, false},           // one unit, no quantity
        {"counter x3", {3, 5, 0}, 13, 2, true, 1, 5, 3, 0, 1, false},
        {"counter, too few tokens", {3, 5, 0}, 3, 0, false, 3, 5, 0, 0, 0, false},
        {"box with contents", {2, 1, 0}, 4, 0, true, 2, 0, 0, 0, 3, false},    // three counter draws
        {"counter at its cap", {3, 7, 0}, 8, 0, false, 8, 7, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build({c.trade});
        counter(29, uint16_t(c.tokens));
        counter(7, 9999);
        counter(5, 0);
        pdata_get_stats(w->stats);
        pdata_copy_custom_block(w->item_work);
        CstmExchangeWindow win;
        cstm_exwin_begin(&win);
        const int max = std::min(cstm_exchange_stock(&w->item_work, 0, false, true), cstm_exchange_affordable(0));
        EXPECT_EQ(max > 0, c.opens);
        if (c.opens) {
            cstm_exwin_open(&win, *w, 0);
            step(win);  // buttons live
            for (int i = 0; i < c.plus_presses; ++i) step(win, win.buttons[0].region);
            EXPECT_LE(win.quantity, win.max_quantity);
            step(win, win.buttons[4].region);
            step(win);  // settled
            EXPECT_EQ(win.nothing_drawn, c.nothing);
            step(win);  // the result display opens
            EXPECT_EQ(win.result_view.shown, c.shown);
            finish(win);
        }
        EXPECT_FALSE(win.open);
        if (c.tokens_after >= 0) {
            EXPECT_EQ(counter(29), c.tokens_after);
        }
        if (c.gained_counter) {
            EXPECT_EQ(counter(c.gained_counter), c.gained_counter == 7 ? 9999 : c.gained);
        }
        if (c.owned_item) {
            EXPECT_TRUE(cstm_item_work_is_owned(&player.pd.items, c.owned_item));
        }
        cstm_exwin_end(&win);
        player.pd.items = CustomItemWork{};
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
    }
}

TEST_F(CstmTokenTest, PoolBoxThatDrawsNothingCostsNothingAndSaysSo) {
    build({{2, 2, 0}});  // pool box, token 30 x 1
    counter(30, 5);
    for (uint16_t id : {17327, 310}) cstm_item_work_set_owned(&player.pd.items, id, true);
    const_cast<CustomItem*>(cstm_get_item(4600))->cond.weight = 0;  // listed, never drawn
    pdata_copy_custom_block(w->item_work);
    CstmExchangeWindow win;
    cstm_exwin_begin(&win);
    cstm_exwin_open(&win, *w, 0);
    ASSERT_GE(win.max_quantity, 1);
    step(win);
    step(win, win.buttons[4].region);
    step(win);
    EXPECT_TRUE(win.nothing_drawn);
    EXPECT_EQ(w->message_tag, 41);
    finish(win);
    EXPECT_EQ(counter(30), 5);
    EXPECT_EQ(win.result_view.shown, 0);
    EXPECT_EQ(player.card_writes(), 0);
    const_cast<CustomItem*>(cstm_get_item(4600))->cond.weight = 30;
    cstm_exwin_end(&win);
}

TEST_F(CstmTokenTest, TokenPurchaseByAllowance) {
    const struct {
        int allowance;
        bool can_buy;
        int bought;
    } cases[] = {{-1, true, 2}, {0, false, 0}, {1, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowance);
        build({{4, 30, 0}});
        counter(30, 0);
        player.pd.game_points = 1000;
        player.pd.allowances[30] = c.allowance;
        pdata_get_stats(w->stats);
        CstmExchangeWindow win;
        cstm_exwin_begin(&win);
        EXPECT_EQ(cstm_exchange_available(0, false, true, true), c.can_buy);
        if (c.can_buy) {
            cstm_exwin_open(&win, *w, 0);
            step(win);
            step(win, win.buttons[0].region);  // +1: two wanted, the allowance may cap it
            step(win, win.buttons[4].region);
            finish(win);
        }
        EXPECT_EQ(counter(30), c.bought);
        EXPECT_FLOAT_EQ(player.pd.game_points, 1000.0f - 100.0f * float(c.bought));
        EXPECT_EQ(player.pd.status & 0x400, 0);
        cstm_exwin_end(&win);
    }
}

TEST_F(CstmTokenTest, QuantityStaysWithinOneAndTheMaximum) {
    build({{3, 5, 0}});
    counter(29, 4 * 95);
    pdata_get_stats(w->stats);
    CstmExchangeWindow win;
    cstm_exwin_begin(&win);
    cstm_exwin_open(&win, *w, 0);
    EXPECT_EQ(win.max_quantity, 95);
    step(win);
    step(win, win.buttons[3].region);  // -10 at 1: disabled
    EXPECT_EQ(win.quantity, 1);
    for (int i = 0; i < 12; ++i) step(win, win.buttons[1].region);
    EXPECT_EQ(win.quantity, 95);
    EXPECT_TRUE(win.buttons[0].disabled && win.buttons[1].disabled);
    step(win, win.buttons[2].region);
    EXPECT_EQ(win.quantity, 94);
    step(win, win.buttons[5].region);  // cancel: nothing taken
    finish(win);
    EXPECT_EQ(counter(29), 4 * 95);
    cstm_exwin_end(&win);
}

TEST_F(CstmTokenTest, RankTabsAndFirstTab) {
    const struct {
        int rank32;  // rank byte of tokens 32..34
        std::vector<CstmTradeEntry> trades;
        int rank_count, tab, rank;
    } cases[] = {
        {5, {}, 4, 0, 3},                    // tokens 32..34 beyond the limit: four ranks; nothing listed
        {2, {{3, 5, 0}}, 4, 2, 0},           // the only entry costs token 29 (rank 0), tab 2
    };
    for (const auto& c : cases) {
        for (int t = 32; t <= 34; ++t) material(t).tier = uint8_t(c.rank32);
        build(c.trades);
        cstm::CustomizeModeBase* m = create_customize_mode(5);
        ASSERT_NE(m, nullptr);
        auto* token = static_cast<cstm::CustomizeModeToken*>(m);
        m->begin(*w);
        EXPECT_EQ(token->rank_count, c.rank_count);
        EXPECT_EQ(token->tab, c.tab);
        EXPECT_EQ(token->rank, c.rank);
        EXPECT_EQ(token->ranks[4] == nullptr, c.rank_count == 4);
        EXPECT_FALSE(m->update(*w));
        tap(token->leave_region);
        EXPECT_FALSE(m->update(*w));
        token->leave_region->state = 0;
        EXPECT_TRUE(m->update(*w));  // the frame after "t_01"
        m->end(*w);
        destroy_customize_mode(&m);
    }
}
