// Shop purchases and the exchange list over fake session answers.
#include "customize/shop.h"

#include <vector>

#include "card/card_services.h"
#include "card/pdata.h"
#include "base/task.h"
#include "customize/custom_data.h"
#include "customize/customize_imports.h"
#include "customize/item_work.h"
#include "cstm_fixture.h"
#include "score/score_box.h"
#include "netservice/nuct.h"
#include "netservice/nupl.h"
#include "core/genparam.h"

namespace {

std::vector<CstmTradeEntry> g_trades;
std::vector<CstmPurchaseRequest> g_requests;
bool g_accept = true, g_busy = false, g_success = true;
int g_link = 1;
// The title server's session as customise sees it; the counter records are the scoring
// tables' material descriptors (material 5: a token exchange, material 29: the one with a
// game-point price).
void session_imports() {
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = g_trades.data();
        return int(g_trades.size());
    };
    cstm_imports().request_purchase = [](const CstmPurchaseRequest& r) {
        g_requests.push_back(r);
        return g_accept;
    };
    cstm_imports().purchase_busy = [] { return g_busy; };
    cstm_imports().purchase_succeeded = [] { return g_success; };
    cstm_imports().link_level = [] { return g_link; };
    gen_param_live()[109] = 31;  // the token limit
}

class CstmShopTest : public CstmTest {
protected:
    CustomItemWork w;
    void SetUp() override {
        CstmTest::SetUp();
        g_trades.clear();
        g_requests.clear();
        g_accept = true;
        g_busy = false;
        g_success = true;
        g_link = 1;
        session_imports();
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_clear(&w);
        for (int i = 0; i < 35; ++i) player.pd.allowances[i] = -1;
    }
    int build(std::vector<CstmTradeEntry> trades) {
        g_trades = std::move(trades);
        cstm_exchange_list_build();
        return cstm_exchange_count();
    }
};

}  // namespace

TEST_F(CstmShopTest, ShopRequestPollAndApply) {
    stat_u32(96, 100);  // 3001: shop, total 100, price 500
    player.pd.game_points = 400;
    EXPECT_FALSE(cstm_shop_item_buyable(3001, &w, true, true));
    EXPECT_FALSE(cstm_shop_request(&w, 3001));
    EXPECT_EQ(iw_get(w, iwoff::REQ_STATE), -1);
    EXPECT_TRUE(g_requests.empty());
    player.pd.game_points = 600;
    ASSERT_TRUE(cstm_shop_request(&w, 3001));
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0].item, 3001);
    EXPECT_EQ(g_requests[0].counter, 255);
    EXPECT_TRUE(player.pd.status & 0x400);
    g_busy = true;
    EXPECT_EQ(cstm_shop_poll(&w), 0);
    g_busy = false;
    EXPECT_EQ(cstm_shop_poll(&w), 1);
    EXPECT_FLOAT_EQ(player.pd.game_points, 100);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 3001));
    EXPECT_TRUE(cstm_item_is_owned(3001, cd_info(player.pd.custom)));
    EXPECT_FALSE(cstm_shop_item_buyable(3001, &w, false, false));  // owned now
}

TEST_F(CstmShopTest, ConfirmedPurchaseNoLongerValidAppliesNothing) {
    stat_u32(96, 100);
    player.pd.game_points = 600;
    ASSERT_TRUE(cstm_shop_request(&w, 3001));
    player.pd.game_points = 10;  // spent elsewhere meanwhile
    EXPECT_EQ(cstm_shop_poll(&w), -1);
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 3001));
    EXPECT_FLOAT_EQ(player.pd.game_points, 10);
    g_link = 0;  // no link: not requested
    player.pd.game_points = 600;
    EXPECT_FALSE(cstm_shop_request(&w, 3001));
}

TEST_F(CstmShopTest, ShopMaterialsArePaid) {
    counter(1, 2);
    player.pd.game_points = 1000;
    counter(1, 1);
    EXPECT_FALSE(cstm_shop_item_buyable(3082, &w, true, false));  // level 12, or 2 of material 1
    counter(1, 2);
    EXPECT_TRUE(cstm_shop_item_buyable(3082, &w, true, false));   // through its second block
    EXPECT_EQ(cstm_shop_apply(&w, 3082), 200);
    EXPECT_EQ(counter(1), 2);  // its own block has no material flag: nothing taken
    // An own block with materials pays them.
    CustomCondition& c = const_cast<CustomItem*>(cstm_get_item(3080))->cond;
    c.acquire = 0x800 | 0x2000;
    c.materials[0][0] = 1;
    c.materials[0][1] = 2;
    EXPECT_EQ(cstm_shop_apply(&w, 3080), 200);
    EXPECT_EQ(counter(1), 0);
    EXPECT_FLOAT_EQ(player.pd.game_points, 600);
}

TEST_F(CstmShopTest, ListKeepsValidEntriesUpTo128) {
    std::vector<CstmTradeEntry> many;
    for (int i = 0; i < 200; ++i) many.push_back({1, 3021, 0});
    EXPECT_EQ(build(many), 128);
    EXPECT_EQ(build({{1, 3021, 10},   // token 29, 3 each
                     {1, 21, 0},      // no token cost: refused
                     {2, 1, 0},       // box with contents, token 29
                     {2, 48, 0},      // no such box
                     {3, 5, 0},       // counter for tokens
                     {4, 29, 0},      // counter for points
                     {4, 33, 0},      // a token counter above the limit
                     {9, 1, 0}}),
              4);
    EXPECT_EQ(cstm_exchange_item(0), 3021);
    EXPECT_EQ(cstm_exchange_entry(0)->expiry.year, 2015);
    EXPECT_EQ(cstm_exchange_entry(0)->expiry.month, 2);
    EXPECT_EQ(cstm_exchange_entry(0)->expiry.day, 11);
    EXPECT_EQ(cstm_exchange_box(1), 1);
    EXPECT_EQ(cstm_exchange_counter(2), 5);
    EXPECT_EQ(cstm_exchange_counter(0), -1);
    EXPECT_EQ(cstm_exchange_token(0), 29);
    EXPECT_EQ(cstm_exchange_amount(0), 3);
    EXPECT_EQ(cstm_exchange_points_price(3), 100);
    EXPECT_EQ(cstm_exchange_points_price(2), 0);
    EXPECT_EQ(cstm_exchange_box_value(1), 1);
    EXPECT_TRUE(cstm_exchange_index_invalid(5));
    EXPECT_EQ(cstm_exchange_type(-1), 0);
    g_trades.clear();
    cstm_exchange_list_build();
    EXPECT_EQ(cstm_exchange_count(), 0);
}

TEST_F(CstmShopTest, TakeSettlesOnlyWhatCanBeAfforded) {
    build({{1, 3021, 0}, {3, 5, 0}, {2, 1, 0}});
    // Material 5's record: a token exchange of `cost` tokens of its rank's token.
    const MaterialDesc* m5 = material_descriptor(5);
    ASSERT_NE(m5, nullptr);
    const int token = m5->rank, cost = m5->amount;
    ASSERT_GE(token, 29);
    ASSERT_GT(cost, 0);
    counter(token, 2 * cost);  // three units are not affordable
    CstmExchangeResult r;
    EXPECT_EQ(cstm_exchange_take(&w, &r, 1, 3), 0);
    EXPECT_EQ(counter(token), 2 * cost);
    EXPECT_EQ(cstm_exchange_take(&w, &r, 1, 2), 2);
    EXPECT_EQ(counter(token), 0);
    EXPECT_EQ(counter(5), 2);
    EXPECT_EQ(r.counts[5], 2);
    // The play's counter statistics: the tokens as spent, the counter as gained in the shop,
    // which the End reports for the tokens.
    EXPECT_EQ(player.pd.tokens[1][token], uint32_t(2 * cost));
    EXPECT_EQ(player.pd.tokens[2][5], 2u);
    uint32_t gained[6], paid[6], bought[6];
    ASSERT_TRUE(pdata_end_tokens(gained, paid, bought));
    EXPECT_EQ(paid[token - 29], uint32_t(2 * cost));
    counter(29, 3);
    EXPECT_EQ(cstm_exchange_take(&w, &r, 0, 1), 1);  // the item
    EXPECT_EQ(r.items[0], 3021);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 3021));
    EXPECT_EQ(cstm_exchange_stock(&w, 0, false, true), 0);  // owned now
    counter(29, 2);
    EXPECT_EQ(cstm_exchange_take(&w, &r, 2, 1), 1);  // box 1: three counter draws
    EXPECT_EQ(r.counts[1] + r.counts[2] + r.counts[3], 3);
    EXPECT_EQ(counter(29), 0);
    EXPECT_EQ(cstm_exchange_take(&w, &r, 2, 0), 0);
}

TEST_F(CstmShopTest, PoolBoxWithoutCandidatesKeepsTheTokens) {
    build({{2, 2, 0}});  // pool box, key 1, token 30 x 1
    counter(30, 5);
    // Own every candidate: nothing can be drawn.
    for (uint16_t id : {17327, 4600, 310}) cstm_owned_set(id, true, iw_set_ptr(w, iwoff::OWNED));
    CstmExchangeResult r;
    EXPECT_EQ(cstm_exchange_stock(&w, 0, false, true), 0);
    EXPECT_EQ(cstm_exchange_take(&w, &r, 0, 1), 0);
    EXPECT_EQ(counter(30), 5);
    // A candidate that the draw cannot reach still costs nothing: the stock allows the
    // take, the draw finds nothing and the unit is not paid.
    cstm_owned_set(4600, false, iw_set_ptr(w, iwoff::OWNED));
    const_cast<CustomItem*>(cstm_get_item(4600))->cond.weight = 0;
    EXPECT_EQ(cstm_exchange_take(&w, &r, 0, 1), 0);
    EXPECT_EQ(counter(30), 5);
    const_cast<CustomItem*>(cstm_get_item(4600))->cond.weight = 30;
    EXPECT_EQ(cstm_exchange_take(&w, &r, 0, 1), 1);
    EXPECT_EQ(r.items[0], 4600);
    EXPECT_EQ(counter(30), 4);
    uint16_t preview[4];
    cstm_owned_set(310, false, iw_set_ptr(w, iwoff::OWNED));
    EXPECT_EQ(cstm_box_preview(preview, 4, 0, &w, false), 1);  // 17327 and the drawn 4600 are owned
    EXPECT_EQ(preview[0], 310);
    EXPECT_EQ(cstm_box_preview(preview, 4, 0, &w, true), 3);
}

TEST_F(CstmShopTest, PointsExchangeRespectsCapAllowanceAndPoints) {
    build({{4, 29, 0}});  // 100 game points a unit
    player.pd.game_points = 250;
    EXPECT_TRUE(cstm_exchange_available(0, true, true, true));
    EXPECT_EQ(cstm_exchange_max_count(0, true, true, true), 2);
    player.pd.allowances[29] = 1;
    EXPECT_EQ(cstm_exchange_max_count(0, true, true, true), 1);
    EXPECT_FALSE(cstm_exchange_request(&w, 0, 2));
    ASSERT_TRUE(cstm_exchange_request(&w, 0, 1));
    EXPECT_EQ(g_requests.back().counter, 29);
    EXPECT_EQ(g_requests.back().units, 1);
    EXPECT_EQ(cstm_exchange_poll(&w), 1);
    EXPECT_EQ(counter(29), 1);
    EXPECT_FLOAT_EQ(player.pd.game_points, 150);
    EXPECT_EQ(player.pd.allowances[29], 0);
    EXPECT_FALSE(cstm_exchange_available(0, true, true, true));  // allowance used up
    player.pd.allowances[29] = -1;
    counter(29, material_cap(29));  // at its cap
    EXPECT_FALSE(cstm_exchange_available(0, false, false, false));
    EXPECT_FALSE(cstm_exchange_request(&w, 0, 1));
    EXPECT_EQ(iw_get(w, iwoff::REQ_STATE), -1);
}

// The title server's answers to customise: no entry is empty, the real client by default.
TEST(CstmImports, NoEntryIsEmptyAndThePurchaseSlotIsTheControllerTasks) {
    const CstmImports& t = cstm_imports();
    static_assert(sizeof(CstmImports) % sizeof(void (*)()) == 0);
    uintptr_t words[sizeof(CstmImports) / sizeof(void (*)())];
    std::memcpy(words, &t, sizeof t);
    for (uintptr_t w : words) EXPECT_NE(w, 0u);
    EXPECT_EQ(t.link_level, &nupl_get_link_level);
    EXPECT_EQ(t.purchase_busy, &nuct_purchase_busy);
    EXPECT_EQ(t.purchase_succeeded, &nuct_purchase_done);
}

// The session's block customise copies at its start is the title-server session's ranking
// block: there while the session task exists, none without it (so the robot list's trend
// icons stay off).
TEST(CstmImports, TheSessionBlockIsThereOnlyWhileTheTitleServerSessionIs) {
    task_system_init();
    uint8_t block[288];
    EXPECT_FALSE(cstm_imports_defaults().session_block(block));
    nupl_task_open();
    run_tasks();
    std::memset(block, 0xAB, sizeof block);
    ASSERT_TRUE(cstm_imports_defaults().session_block(block));
    int16_t ranking[144];
    ASSERT_TRUE(nupl_get_ranking_block(ranking));
    for (int i = 0; i < 144; ++i) EXPECT_EQ(bytes::get_u16le(block + 2 * i), uint16_t(ranking[i])) << i;
    close_all_tasks();
    run_tasks();
    EXPECT_FALSE(cstm_imports_defaults().session_block(block));
}
