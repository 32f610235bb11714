// The Paint and Avatar modes: what confirming a change leaves in the game points, the
// player's customise block, the task's copies and the bookkeeping (together or not at
// all); the colour list, stored emblem pairs, the sample lines and the list pages.
#include <cstdlib>
#include <cstring>

#include "base/task.h"
#include "card/bookkeep.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"

namespace {

// Builds a player with a card, a fresh customise block and a few owned items, then runs one mode
// at a time on a task work of its own. The tests press touch regions or write to w->saved
// directly, and compare that copy with w->edited and the player's block. Some tests call TearDown
// and SetUp themselves for each case, so the pair must bear repeating.
class CstmPaintTest : public CstmTest {
protected:
    CustomizeTaskWork* w = nullptr;
    cstm::CustomizeModeBase* mode = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        player.card_present = true;
        cstm_custom_data_init(&player.pd.custom);
        cstm_item_work_setup(&player.pd.items, 1, player.pd.custom);
        // Three paint colours and one emblem. The colours are given highest first, so the
        // ascending list seen later is the mode's own ordering. The item work has to be set up
        // before this.
        for (uint32_t id : {220u, 219u, 218u, 4587u}) cstm_item_work_set_owned(&player.pd.items, id, true);
        // Zero-filled memory with no constructor run, which is why TearDown gives it back with
        // free and not delete.
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        msgwin_create(&w->message_window);
        // Copies the player's block, so it follows its initialisation above. A test that changes
        // the player's block afterwards must repeat this call before start.
        pdata_get_custom(w->edited);
    }
    void TearDown() override {
        // Null if the test ended before start. The mode goes first because its end still takes the
        // task work, which is freed below.
        if (mode) {
            mode->end(*w);
            destroy_customize_mode(&mode);
        }
        msgwin_release(&w->message_window);
        std::free(w);
        close_all_tasks();
        CstmTest::TearDown();
    }
    void start(int id) {
        w->mode_id = id;
        mode = create_customize_mode(id);
        // Leaves only this helper on failure; the calling test carries on.
        ASSERT_NE(mode, nullptr);
        mode->begin(*w);
    }
    // One update with the region pressed.
    bool press(TouchRegion* r) {
        // An EXPECT with an early return, because the ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_NE(r, nullptr);
        if (!r) return false;
        r->state |= TOUCH_PRESSED;
        const bool done = mode->update(*w);
        // Clears the press, so that one call counts as one touch and the next update does not see
        // it again.
        r->state = 0;
        return done;
    }
    // Runs the mode answering any question with `choice` until it is done or back to
    // choosing; true when done.
    bool answer(int choice, int state_field_zero_check(cstm::CustomizeModeBase*)) {
        // The limit keeps a mode that never finishes from hanging the test. Running out of frames
        // returns false, the same as going back to choosing.
        for (int f = 0; f < 400; ++f) {
            // Answers only an open window that has no choice yet, so a choice already made is not
            // overwritten while the window closes.
            if (w->message_window->state == MSGWIN_OPEN && w->message_window->choice < 0)
                w->message_window->choice = choice;
            cstm_msg_step(*w);
            if (mode->update(*w)) return true;
            if (state_field_zero_check(mode) == 0) return false;
        }
        return false;
    }
};

// The casts are unchecked: this one is for mode 3 and the next for mode 4. Both give the state as
// an int so that either can be passed to answer, where 0 means choosing.
int paint_state(cstm::CustomizeModeBase* m) { return static_cast<cstm::CustomizeModePaint*>(m)->state; }
int avatar_state(cstm::CustomizeModeBase* m) { return int(static_cast<cstm::CustomizeModeAvatar*>(m)->state); }

}  // namespace

TEST_F(CstmPaintTest, ColoursListedByCodeAndAllUnitsPainted) {
    start(3);
    auto* p = static_cast<cstm::CustomizeModePaint*>(mode);
    // 218 has colour number 0 and is not listed.
    ASSERT_EQ(p->colour_view.count, 2);
    EXPECT_EQ(p->colour_view.entries[0], 219u);
    EXPECT_EQ(p->colour_view.entries[1], 220u);
    // The second cell is entry 1, colour 220. With no unit picked, it goes to all four units.
    EXPECT_FALSE(press(p->cells[1]));
    for (int u = 0; u < 4; ++u) EXPECT_EQ(cd_colour(w->saved, u), 220) << u;
    EXPECT_EQ(w->shared.events[0] & 0x1, 1u);
    // One unit: its colour is selected in the list; a pick paints that unit only.
    EXPECT_FALSE(press(p->unit_buttons[2]));
    // Unit 2 was just painted 220, which is entry 1 of the list.
    EXPECT_EQ(p->colour_view.sel, 1);
    EXPECT_FALSE(press(p->cells[0]));
    EXPECT_EQ(cd_colour(w->saved, 2), 219);
    EXPECT_EQ(cd_colour(w->saved, 1), 220);
    // Cells past the list end take nothing.
    EXPECT_FALSE(press(p->cells[5]));
    // Cell 5 has no entry behind it, so the selection stays on the 219 picked before.
    EXPECT_EQ(p->colour_view.sel, 0);
}

TEST_F(CstmPaintTest, StoredPairIsCopiedIntoTheShownLayers) {
    // Pair 3 (layers 6 and 7) holds an owned emblem; pair 1 an unowned one (not listed).
    cd_set_u16(player.pd.custom, cdoff::EMBLEM + 4 * 6, 4587);
    player.pd.custom.b[cdoff::EMBLEM + 4 * 6 + 2] = 5;
    cd_set_u16(player.pd.custom, cdoff::EMBLEM + 4 * 2, 4600);
    // Brings the task's copy up to date with the layers just written, before the mode starts.
    pdata_get_custom(w->edited);
    start(3);
    auto* p = static_cast<cstm::CustomizeModePaint*>(mode);
    ASSERT_EQ(p->emblem_views[2].count, 1);
    // The low half is the pair's number, 3.
    EXPECT_EQ(p->emblem_views[2].entries[0], 0x10003u);
    EXPECT_FALSE(press(p->list_buttons[2]));
    EXPECT_EQ(p->tab, 1);
    EXPECT_FALSE(press(p->cells[0]));
    EXPECT_EQ(cd_emblem(w->saved, 0), 4587);
    // The byte after the emblem number comes along with it. Layer 1 becomes 0 because the pair's
    // second layer, 7, was empty.
    EXPECT_EQ(w->saved.b[cdoff::EMBLEM + 2], 5);
    EXPECT_EQ(cd_emblem(w->saved, 1), 0);
    // Bit 19, which makes the preview replace the emblem without loading or rebuilding the robot.
    EXPECT_EQ(w->shared.events[2] & 0x80000, 0x80000u);
}

TEST_F(CstmPaintTest, FeeConfirmByCase) {
    const struct {
        const char* name;
        int mode;
        bool change;
        float points;
        float points_at_answer;  // the points when the answer comes (-1: unchanged)
        bool card;
        int tag;                  // question asked, 0 none (cannot pay)
        float points_after;
        bool stored;              // the change reached the player's block
        uint32_t fees_counted;
    } cases[] = {
        {"paint, no change", 3, false, 0, -1, true, 28, 0, false, 0},
        {"paint, exact fee", 3, true, 100, -1, true, 27, 0, true, 1},
        {"paint, one point short", 3, true, 99, -1, true, 0, 99, false, 0},
        {"paint, points gone before yes", 3, true, 150, 50, true, 27, 50, false, 0},
        {"paint, card refuses", 3, true, 150, -1, false, 27, 150, false, 0},
        {"avatar, no change", 4, false, 0, -1, true, 31, 0, false, 0},
        {"avatar, exact fee", 4, true, 100, -1, true, 30, 0, true, 1},
        {"avatar, one point short", 4, true, 99, -1, true, 0, 99, false, 0},
        {"avatar, card refuses", 4, true, 300, -1, false, 30, 300, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first clears away the previous
        // state. The last case is left for the framework's own TearDown.
        TearDown();
        SetUp();
        player.card_present = c.card;
        player.pd.game_points = c.points;
        player.mark_writes();
        // The counters are compared by difference, so whatever earlier cases have counted does not
        // matter.
        const uint32_t paint_before = backup::bookkeep().paint_changes, avatar_before = backup::bookkeep().avatar_changes;
        const uint32_t gp_before = backup::bookkeep().gp_paint + backup::bookkeep().gp_avatar;
        start(c.mode);
        const bool paint = c.mode == 3;
        if (c.change) {
            // The colour of unit 0, as cd_colour reads it back below. The write stands in for a
            // press, and only w->saved is touched.
            if (paint) cd_set_u16(w->saved, cdoff::UNITS + 2, 219);
            else w->saved.b[cdoff::PITCH] = 2;
        }
        mode->update(*w);
        TouchRegion* confirm = paint ? static_cast<cstm::CustomizeModePaint*>(mode)->confirm_region
                                     : static_cast<cstm::CustomizeModeAvatar*>(mode)->confirm_region;
        EXPECT_FALSE(press(confirm));
        EXPECT_EQ(w->message_tag, c.tag);
        if (c.tag == 0) {
            EXPECT_EQ(paint ? paint_state(mode) : avatar_state(mode), 0);
        } else {
            // Changes the points between question and answer. In the case of 150 falling to 50,
            // the fee could be paid when asked but not at the yes, so nothing is taken and nothing
            // stored.
            if (c.points_at_answer >= 0) player.pd.game_points = c.points_at_answer;
            const bool done = answer(MSGWIN_CHOICE_YES, paint ? paint_state : avatar_state);
            // Without a change (tags 28 and 31) a yes always ends the mode. At a fee question it
            // does so only if the payment went through; otherwise the mode returns to choosing.
            EXPECT_EQ(done, c.tag != 27 && c.tag != 30 ? true : c.stored);
        }
        EXPECT_FLOAT_EQ(player.pd.game_points, c.points_after);
        const bool stored = paint ? cd_colour(player.pd.custom, 0) == 219 : player.pd.custom.b[cdoff::PITCH] == 2;
        EXPECT_EQ(stored, c.stored);
        // The task's copy must agree with the player's block: both have the change or neither
        // does.
        EXPECT_EQ(paint ? cd_colour(w->edited, 0) == 219 : w->edited.b[cdoff::PITCH] == 2, c.stored);
        const uint32_t counted = paint ? backup::bookkeep().paint_changes - paint_before
                                       : backup::bookkeep().avatar_changes - avatar_before;
        EXPECT_EQ(counted, c.fees_counted);
        // Sums both modes' points, so a fee booked to either one is seen: 100 for a counted
        // change, 0 otherwise.
        EXPECT_EQ(backup::bookkeep().gp_paint + backup::bookkeep().gp_avatar - gp_before, c.fees_counted * 100u);
    }
}

TEST_F(CstmPaintTest, LeavingKeepsTheStoredBlock) {
    for (int id : {3, 4}) {
        SCOPED_TRACE(id);
        TearDown();
        SetUp();
        player.pd.game_points = 1000;
        start(id);
        // Changes only w->saved, so the checks below can tell whether leaving lets it through to
        // the other two copies.
        if (id == 3) cd_set_u16(w->saved, cdoff::UNITS + 2, 219);
        else w->saved.b[cdoff::PITCH] = 3;
        TouchRegion* leave = id == 3 ? static_cast<cstm::CustomizeModePaint*>(mode)->leave_region
                                     : static_cast<cstm::CustomizeModeAvatar*>(mode)->leave_region;
        EXPECT_FALSE(press(leave));
        EXPECT_EQ(w->message_tag, id == 3 ? 29 : 32);
        EXPECT_TRUE(answer(MSGWIN_CHOICE_YES, id == 3 ? paint_state : avatar_state));
        EXPECT_EQ(std::memcmp(player.pd.custom.b, w->edited.b, sizeof w->edited.b), 0);
        EXPECT_EQ(cd_colour(w->edited, 0), cd_colour(player.pd.custom, 0));
        EXPECT_EQ(w->edited.b[cdoff::PITCH], 0);
        EXPECT_FLOAT_EQ(player.pd.game_points, 1000);
        EXPECT_EQ(player.card_writes(), 0);
    }
}

TEST(CstmAvatarVoice, SampleLinesAndPitchByCharacter) {
    // Packs a letter, a number, a letter and a number into one byte each from the top: B, 1, I, 31
    // is 0x4201491F. A result of 0 means there is nothing to play.
    EXPECT_EQ(uint32_t(cstm_sample_voice(0, 0)), uint32_t('B') << 24 | 1u << 16 | uint32_t('I') << 8 | 31u);
    EXPECT_EQ(uint32_t(cstm_sample_voice(4, 13)), uint32_t('B') << 24 | 106u << 16 | uint32_t('B') << 8 | 11u);
    EXPECT_EQ(cstm_sample_voice(5, 0), 0);   // the sixth button has no line
    EXPECT_EQ(cstm_sample_voice(0, 20), 0);  // character 20 has no voice
    const struct {
        int level, chara, cents;
    } cases[] = {{-4, 3, -150}, {4, 3, 140}, {1, 0, 20}, {-1, 12, -25}, {2, 5, 0},
                 {0, 1, 0},     {5, 1, 0},   {-5, 1, 0}, {3, 20, 0},   {3, 21, 0}};
    // The cents are not a fixed step per level: character 3 gets -150 at level -4 but 140 at level
    // 4. Characters 1 and 20 get 0 at each level tried here.
    for (const auto& c : cases) EXPECT_EQ(cstm_voice_pitch(c.level, c.chara), c.cents) << c.level << "/" << c.chara;
}

TEST(CstmListView, PagesOfThirtySixCells) {
    // The two sides of the page limit: 36 entries fill one page, so no turn moves the list, while
    // 37 leave one entry on a second page. The top then jumps by a whole page to 36 instead of
    // stopping at 1.
    for (int n : {36, 37}) {
        cstm::CstmListView v;
        v.set(std::vector<uint32_t>(size_t(n), 1u), 36);
        EXPECT_TRUE(v.at_first());
        EXPECT_EQ(v.at_last(), n == 36);
        EXPECT_EQ(v.turn(3), n == 37);
        EXPECT_EQ(v.top, n == 37 ? 36 : 0);
        EXPECT_FALSE(v.turn(1));
        EXPECT_EQ(v.turn(0), n == 37);
        EXPECT_EQ(v.top, 0);
    }
}
