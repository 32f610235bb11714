// Buying in the Shop's parts list over fake title-server answers: the player's game
// points, the item's ownership (item block and customise block) and the purchase's
// bookkeeping agree with each other whatever the server or the card answers.
#include <memory>
#include <vector>

#include "base/task.h"
#include "card/bookkeep.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"

namespace {

// Drives a real parts list through a purchase frame by frame, with the server session replaced by
// callbacks that read three flags. The fixture prepares the player's data, copies it into a
// hand-made task work and opens the list with the cursor on the shop part. A tap on the buy button
// then starts a loop that answers each message window and steps the message and the list together
// until both are idle. The tests compare the player's blocks, the task's own copy, the counters
// and the card writes afterwards.
constexpr uint16_t kShopLeg = 3083;  // leg part, price 200
// Read by the callbacks at each call, so a test can change the server's answer between two frames.
bool g_accept, g_busy, g_success;

// The title server's purchase session as customise sees it.
void shop_imports() {
    cstm_imports().link_level = [] { return 1; };
    cstm_imports().request_purchase = [](const CstmPurchaseRequest&) { return g_accept; };
    cstm_imports().purchase_busy = [] { return g_busy; };
    cstm_imports().purchase_succeeded = [] { return g_success; };
}

class CstmPurchaseTest : public CstmTest {
protected:
    CustomizeTaskWork* w = nullptr;
    cstm::CategoryList list;
    // Message tags in the order they appeared, with a tag that stays up for many frames kept once.
    std::vector<int> tags;
    // The counters outlive a set-up, so the checks use the difference from these values.
    uint32_t counted_before = 0, gp_before = 0;
    // The purchases the operator's bookkeeping counted since the set-up.
    uint32_t counted() const { return backup::bookkeep().bought_parts - counted_before; }

    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        g_accept = g_success = true;
        g_busy = false;
        counted_before = backup::bookkeep().bought_parts;
        gp_before = backup::bookkeep().gp_parts;
        shop_imports();
        part_rows(30);
        player.card_present = true;
        player.pd.game_points = 1000;
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        // Unlocked is not owned: the cases that fail still expect the part to be unowned.
        cstm_item_work_mark_unlocked(&player.pd.items, kShopLeg);
        // Zeroed memory, so no message tag is set at the start; it pairs with std::free in
        // TearDown.
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        msgwin_create(&w->message_window);
        // These copies come after the player's blocks are filled, or the task would start from
        // different data.
        pdata_copy_custom_block(w->item_work);
        pdata_get_custom(w->edited);
        w->saved = w->revert = w->edited;
        list.start(*w, 10);
        list.part_slot = 3;
        list.view = 4;
        list.build(*w);
        list.open_list(*w);
        // Into the group that holds the shop part, with the cursor on it.
        for (size_t g = 0; g < list.groups.size(); ++g)
            for (size_t k = 0; k < list.groups[g].items.size(); ++k)
                if (list.groups[g].items[k] == kShopLeg) {
                    // The outer pager picks the group and the inner one the item. If the part is
                    // in no group, the cursor check in buy() fails.
                    list.pager.cursor = int(g);
                    list.groups[g].pager.cursor = int(k);
                }
        list.in_group = 1;
    }
    // Also called between cases, so it has to leave everything ready for another SetUp. The window
    // goes before the work that holds its pointer.
    void TearDown() override {
        list.end();
        msgwin_release(&w->message_window);
        std::free(w);
        close_all_tasks();
        CstmTest::TearDown();
    }
    bool owned_in_items() const { return cstm_item_work_is_owned(&player.pd.items, kShopLeg); }
    bool owned_in_custom() const { return cstm_item_is_owned(kShopLeg, cd_info(player.pd.custom)); }
    // Taps "t_buy", answers the buy question Yes and every other question No, and runs
    // until the list browses again (or the frame limit).
    void buy(int frames = 3000) {
        // A failed ASSERT here leaves buy() only; the calling test carries on with its own checks.
        list.status(*w);
        ASSERT_EQ(list.cursor_item(), kShopLeg);
        ASSERT_TRUE(list.can_buy);
        list.set_buttons_active(true, false);
        list.buttons[cstm::LB_BUY]->state |= TOUCH_PRESSED;
        list.update(*w, false);
        // The press lasts one update, so it counts as a single tap.
        list.buttons[cstm::LB_BUY]->state = 0;
        for (int f = 0; f < frames; ++f) {
            MsgWindow* m = w->message_window;
            if (w->message_tag && (tags.empty() || tags.back() != w->message_tag)) tags.push_back(w->message_tag);
            // A negative choice means not yet answered. Tag 5 gets Yes; on success tag 7 follows
            // and is not accepted, so the part is bought but not put on.
            if (m->state == MSGWIN_OPEN && m->choice < 0)
                m->choice = w->message_tag == 5 ? MSGWIN_CHOICE_YES
                            : (m->flags & MSGWIN_NO) ? MSGWIN_CHOICE_NO : MSGWIN_CHOICE_OK;
            cstm_msg_step(*w);
            list.update(*w, false);
            if (list.state == 0 && !cstm_msg_is_open(*w)) break;
        }
    }
};

}  // namespace

TEST_F(CstmPurchaseTest, PointsOwnershipAndBookkeepingAgreeByServerAnswer) {
    // In the "busy" row the request itself is turned down; in "refused" it is accepted and then
    // fails. In "timeout" the session never stops being busy, so its success flag must not count.
    const struct {
        const char* name;
        bool accept, busy, success, card;
        bool bought;
        std::vector<int> shown;
    } cases[] = {
        {"success", true, false, true, true, true, {5, 7}},
        {"busy", false, false, true, true, false, {5, 40}},
        {"refused", true, false, false, true, false, {5, 40}},
        {"timeout", true, true, true, true, false, {5, 40}},
        {"card write fails", true, false, true, false, false, {5, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh with 1000 points. The flags are set after SetUp because it
        // resets them, and the tags are cleared here because it does not.
        TearDown();
        SetUp();
        tags.clear();
        player.mark_writes();
        g_accept = c.accept;
        g_busy = c.busy;
        g_success = c.success;
        player.card_present = c.card;
        buy();
        EXPECT_EQ(list.state, 0);
        EXPECT_EQ(tags, c.shown);
        // 1000 points less the price of 200 leaves 800.
        EXPECT_FLOAT_EQ(player.pd.game_points, c.bought ? 800.f : 1000.f);
        EXPECT_EQ(owned_in_items(), c.bought);
        EXPECT_EQ(owned_in_custom(), c.bought);
        EXPECT_EQ(cstm_item_work_is_owned(&w->item_work, kShopLeg), c.bought);
        EXPECT_EQ(counted(), c.bought ? 1u : 0u);
        EXPECT_EQ(backup::bookkeep().gp_parts - gp_before, c.bought ? 200u : 0u);
        EXPECT_EQ(player.card_writes(), c.accept && !c.busy && c.success && c.card ? 1 : 0);
        // A late answer of the server changes nothing once the purchase was given up.
        g_busy = false;
        // For the "timeout" row this is the moment the session finally ends, with success.
        g_success = true;
        player.card_present = true;
        for (int f = 0; f < 5; ++f) list.update(*w, false);
        EXPECT_EQ(owned_in_items(), c.bought);
        EXPECT_EQ(counted(), c.bought ? 1u : 0u);
    }
}

TEST_F(CstmPurchaseTest, YesToEquipNowPutsTheBoughtPartOnAndCommits) {
    player.mark_writes();
    list.status(*w);
    list.set_buttons_active(true, false);
    list.buttons[cstm::LB_BUY]->state |= TOUCH_PRESSED;
    list.update(*w, false);
    list.buttons[cstm::LB_BUY]->state = 0;
    // Unlike buy(), this loop says Yes wherever the window offers it, so the question after the
    // purchase equips the part.
    for (int f = 0; f < 3000 && !(list.state == 0 && !cstm_msg_is_open(*w)); ++f) {
        MsgWindow* m = w->message_window;
        if (m->state == MSGWIN_OPEN && m->choice < 0) m->choice = (m->flags & MSGWIN_YES) ? MSGWIN_CHOICE_YES : 0;
        cstm_msg_step(*w);
        list.update(*w, false);
        player.step();
    }
    // Slot 3 is the one the list was opened for; both the edited copy and the player's block must
    // hold the part.
    EXPECT_EQ(cd_part(w->edited, 3), kShopLeg);
    EXPECT_EQ(cd_part(player.pd.custom, 3), kShopLeg);
    EXPECT_EQ(player.card_writes(), 2);  // the purchase, then the equip
}
