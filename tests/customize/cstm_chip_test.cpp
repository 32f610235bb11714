// The Chip mode: its list of owned chips, and what confirming or dropping a changed chip
// set leaves in the player data, the task's two copies and the card.
#include <cstdlib>

#include "base/task.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"

namespace {

class CstmChipTest : public CstmTest {
protected:
    CustomizeTaskWork* w = nullptr;
    cstm::CustomizeModeChip* chip = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        player.card_present = true;
        cstm_custom_data_init(&player.pd.custom);
        cd_set_u16(player.pd.custom, cdoff::CHIPS, 4459);
        cd_set_u16(player.pd.custom, cdoff::CHIPS + 2, 4503);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        // Owned out of code order; 4510 is not owned.
        for (uint32_t id : {18173u, 4503u, 4459u}) cstm_item_work_set_owned(&player.pd.items, id, true);
        for (uint32_t id : {18173u, 4459u}) cstm_item_work_recent_update(&player.pd.items, id, true);
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        msgwin_create(&w->message_window);
        pdata_get_custom(w->edited);
        w->mode_id = 6;
        chip = static_cast<cstm::CustomizeModeChip*>(create_customize_mode(6));
        ASSERT_NE(chip, nullptr);
    }
    void TearDown() override {
        if (chip) {
            cstm::CustomizeModeBase* m = chip;
            destroy_customize_mode(&m);
        }
        msgwin_release(&w->message_window);
        std::free(w);
        close_all_tasks();
        CstmTest::TearDown();
    }
    static void tap(TouchRegion* r) {
        ASSERT_NE(r, nullptr);
        r->state |= TOUCH_PRESSED;
    }
    // Runs the mode (the window stepping first) answering any question with `choice`
    // until it is done or back to choosing; true when done.
    bool answer(int choice) {
        for (int f = 0; f < 400; ++f) {
            if (w->message_window->state == MSGWIN_OPEN && w->message_window->choice < 0)
                w->message_window->choice = choice;
            cstm_msg_step(*w);
            if (chip->update(*w)) return true;
            if (chip->state == 0) return false;
        }
        return false;
    }
};

}  // namespace

TEST_F(CstmChipTest, ListsOwnedChipsByCodeAndLeavesNoRecentChip) {
    chip->begin(*w);
    ASSERT_EQ(chip->count, 3);
    EXPECT_EQ(chip->entries[0], 4459);
    EXPECT_EQ(chip->entries[1], 4503);
    EXPECT_EQ(chip->entries[2], 18173);
    EXPECT_FALSE(chip->update(*w));
    EXPECT_EQ(w->shared.chip.chip_list_count, 3);
    EXPECT_EQ(w->shared.chip.chip_list, chip->entries);
    EXPECT_EQ(w->shared.events[0] & 0xF, 2u);   // list shown, no question
    EXPECT_EQ(w->shared.events[3] & 0xF, 12u);  // one page: first and last
    chip->end(*w);
    EXPECT_EQ(w->shared.chip.chip_list, nullptr);
    EXPECT_FALSE(cstm_item_work_is_recent(&player.pd.items, 18173));
    EXPECT_FALSE(cstm_item_work_is_recent(&player.pd.items, 4459));
    EXPECT_EQ(w->camera_button_enabled, 1);
}

TEST_F(CstmChipTest, ConfirmOrDropByCase) {
    const struct {
        const char* name;
        bool confirm;  // "t_01", else "t_02"
        int choice;
        bool card;     // the card write succeeds
        bool done;
        uint16_t player0, edited0, saved0;  // first chip afterwards
        int writes;
    } cases[] = {
        {"confirm yes", true, MSGWIN_CHOICE_YES, true, true, 18173, 18173, 18173, 1},
        {"confirm no", true, MSGWIN_CHOICE_NO, true, false, 4459, 4459, 18173, 0},
        {"leave yes", false, MSGWIN_CHOICE_YES, true, true, 4459, 4459, 4459, 0},
        {"leave no", false, MSGWIN_CHOICE_NO, true, false, 4459, 4459, 18173, 0},
        // No card to take the write: nothing is confirmed anywhere, nothing reaches a card.
        {"confirm, card refuses", true, MSGWIN_CHOICE_YES, false, true, 4459, 4459, 4459, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player.card_present = c.card;
        player.mark_writes();
        chip->begin(*w);
        cd_set_u16(w->saved, cdoff::CHIPS, 18173);  // the changed set
        tap(c.confirm ? chip->confirm_region : chip->leave_region);
        EXPECT_FALSE(chip->update(*w));
        EXPECT_EQ(w->message_tag, c.confirm ? 33 : 34);
        EXPECT_EQ(w->shared.events[0] & 0xC, c.confirm ? 4u : 8u);
        (c.confirm ? chip->confirm_region : chip->leave_region)->state = 0;
        EXPECT_EQ(answer(c.choice), c.done);
        EXPECT_EQ(cd_chip(player.pd.custom, 0), c.player0);
        EXPECT_EQ(cd_chip(player.pd.custom, 1), 4503);
        EXPECT_EQ(cd_chip(w->edited, 0), c.edited0);
        EXPECT_EQ(cd_chip(w->saved, 0), c.saved0);
        EXPECT_EQ(player.card_writes(), c.writes);
        chip->end(*w);
    }
}
