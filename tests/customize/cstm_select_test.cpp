// The category select's decide question by mode and chip load, and the material view's
// exchange: what is taken and given, and the 9999 cap.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "arms/armstable.h"
#include "base/task.h"
#include "card/pdata.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "score/medal.h"
#include "hud/msg_window.h"
#include "ui2d/touch.h"
#include "cstm_art.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"

namespace {

int g_chip_cost = 2;

// Every chip of cost g_chip_cost.
void chips_of_one_cost() {
    chip_table_use([](int, ChipRowSpec& r) {
        r.cost = g_chip_cost;
        return true;
    });
}

class CstmSelectTest : public CstmTest {
protected:
    CustomizeTaskWork* w = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        part_rows(10);  // four parts: capacity 4
        chips_of_one_cost();
        // Materials 1..28 in four families of seven ranks.
        for (int m = 1; m <= 28; ++m) {
            material(m).family = uint8_t((m - 1) / 7);
            material(m).tier = uint8_t((m - 1) % 7);
        }
        player.card_present = true;
        cstm_custom_data_init(&player.pd.custom);
        const uint16_t chips[3] = {4459, 4503, 4510};
        for (int i = 0; i < 3; ++i) cd_set_u16(player.pd.custom, cdoff::CHIPS + 2 * size_t(i), chips[i]);
        w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
        msgwin_create(&w->message_window);
        pdata_get_custom(w->edited);
        pdata_get_stats(w->stats);
    }
    void TearDown() override {
        msgwin_release(&w->message_window);
        std::free(w);
        close_all_tasks();
        CstmTest::TearDown();
    }
    static void tap(TouchRegion* r) {
        ASSERT_NE(r, nullptr);
        r->state |= TOUCH_PRESSED;
    }
};

}  // namespace

TEST_F(CstmSelectTest, DecideAsksByModeAndChipLoad) {
    const struct {
        int mode;
        int cost;      // of each of the three chips; capacity 4
        int tag;       // question asked, 0 none
        bool done_at_once;
    } cases[] = {{1, 2, 24, false}, {1, 1, 23, false}, {2, 2, 25, false}, {2, 1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.cost);
        g_chip_cost = c.cost;
        chips_of_one_cost();
        w->mode_id = c.mode;
        w->message_tag = 0;
        cstm::CustomizeModeBase* mode = create_customize_mode(c.mode);
        ASSERT_NE(mode, nullptr);
        mode->begin(*w);
        mode->update(*w);  // the buttons go live
        auto* select = static_cast<cstm::CustomizeModeRobot*>(mode)->select;
        tap(select->decide_region);
        const bool done = mode->update(*w);
        select->decide_region->state = 0;
        EXPECT_EQ(w->message_tag, c.tag);
        EXPECT_EQ(done, c.done_at_once);
        mode->end(*w);
        destroy_customize_mode(&mode);
        for (int f = 0; f < 400 && cstm_msg_is_open(*w); ++f) {
            w->message_window->choice = MSGWIN_CHOICE_NO;
            cstm_msg_step(*w);
        }
    }
}

TEST_F(CstmSelectTest, YesToTheChipWarningTrimsTheChipsAndCommits) {
    g_chip_cost = 2;
    chips_of_one_cost();
    w->mode_id = 1;
    cstm::CustomizeModeBase* mode = create_customize_mode(1);
    mode->begin(*w);
    mode->update(*w);
    auto* select = static_cast<cstm::CustomizeModeRobot*>(mode)->select;
    tap(select->decide_region);
    mode->update(*w);
    select->decide_region->state = 0;
    ASSERT_EQ(w->message_tag, 24);
    bool done = false;
    for (int f = 0; f < 100 && !done; ++f) {
        if (w->message_window->state == MSGWIN_OPEN) w->message_window->choice = MSGWIN_CHOICE_YES;
        cstm_msg_step(*w);
        done = mode->update(*w);
    }
    EXPECT_TRUE(done);
    // Capacity 4 holds two chips of cost 2; the third is dropped in the committed set-up.
    EXPECT_EQ(cd_chip(player.pd.custom, 0), 4459);
    EXPECT_EQ(cd_chip(player.pd.custom, 1), 4503);
    EXPECT_EQ(cd_chip(player.pd.custom, 2), 0);
    EXPECT_EQ(player.card_writes(), 1);
    mode->end(*w);
    destroy_customize_mode(&mode);
}

TEST_F(CstmSelectTest, ExchangeTakesTheLowerMaterialAndStopsAt9999) {
    const struct {
        int lower_held, held, taps_up;
        int lower_after, held_after;
    } cases[] = {
        {10, 0, 1, 4, 2},          // count 2 x needed 3: six taken, two given
        {100, 9998, 1, 97, 9999},  // "+" is refused: one more would pass 9999
        {2, 0, 0, 2, 0},           // too few to exchange at all
    };
    const int m = 3, lower = 2;  // family 0, ranks 2 and 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        counter(lower, uint16_t(c.lower_held));
        counter(m, uint16_t(c.held));
        pdata_get_stats(w->stats);
        cstm::StockView view;
        view.begin(&w->stats);
        view.open_page(0, m);
        ASSERT_EQ(view.list[size_t(view.cursor)], m);
        view.update(*w);
        // A press is seen for one update.
        auto press = [&](TouchRegion* r) {
            tap(r);
            view.update(*w);
            r->state = 0;
        };
        press(view.buttons[7]);  // "t_koukan"
        for (int f = 0; f < 3; ++f) view.update(*w);
        for (int i = 0; i < c.taps_up; ++i) press(view.dlg_buttons[1]);
        if (view.dlg_active) {
            press(view.dlg_buttons[2]);
            for (int f = 0; f < 10; ++f) view.update(*w);
        }
        EXPECT_EQ(counter(lower), c.lower_after);
        EXPECT_EQ(counter(m), c.held_after);
        view.end();
    }
}

TEST_F(CstmSelectTest, TouchesOnAnEmptyListStayInsideIt) {
    for (int view : {0, 2, 3}) {
        SCOPED_TRACE(view);
        cstm::CategoryList list;
        list.start(*w, view >= 4 ? 10 : 5);
        list.view = view;
        list.part_slot = 3;
        list.build(*w);
        list.open_list(*w);
        list.in_group = 1;
        ASSERT_EQ(list.pager.count, 0);
        // Every row, slot, tab and button pressed in turn, one update each.
        std::vector<TouchRegion*> all;
        for (TouchRegion* r : list.buttons) all.push_back(r);
        for (TouchRegion* r : list.rows) all.push_back(r);
        for (TouchRegion* r : list.chip_rows) all.push_back(r);
        for (TouchRegion* r : list.chip_slots) all.push_back(r);
        for (TouchRegion* r : list.req_rows) all.push_back(r);
        for (TouchRegion* r : list.chip_tabs) all.push_back(r);
        for (TouchRegion* r : all) {
            list.state = 0;
            list.set_buttons_active(true, false);
            tap(r);
            list.update(*w, false);
            r->state = 0;
            const ItemPager p = list.active_pager();
            EXPECT_EQ(p.cursor, -1);
            EXPECT_EQ(p.top, 0);
            EXPECT_EQ(list.cursor_item(), 0u);
            EXPECT_FALSE(list.can_buy || list.can_equip);
        }
        list.end();
    }
}

TEST_F(CstmSelectTest, MaterialAndMedalDetailTexts) {
    const struct {
        int m, lower_held, held;
        const char *group, *value, *held_text, *needed, *lower_text;
        uint32_t colour;
    } cases[] = {
        {3, 2, 12000, "鋼材系", "2", "9999", "3個", "(2)", 0xFF666666u},  // too few: greyed
        {10, 30, 4, "エネルギー系", "2", "4", "3個", "(30)", 0xFFFFFFFFu},
        {1, 0, 5, "鋼材系", "0", "5", "", "", 0xFF666666u},  // rank 0: nothing below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m);
        counter(c.m - 1, uint16_t(c.lower_held));
        counter(c.m, uint16_t(c.held));
        pdata_get_stats(w->stats);
        cstm::StockView view;
        view.begin(&w->stats);
        view.open_page(0, c.m);
        view.update(*w);
        const cstm::StockInfo& i = view.info;
        EXPECT_EQ(i.kind, 0);
        EXPECT_EQ(i.index, c.m);
        EXPECT_STREQ(i.group, c.group);
        EXPECT_STREQ(i.value, c.value);
        EXPECT_STREQ(i.held_text, c.held_text);
        EXPECT_STREQ(i.needed_text, c.needed);
        EXPECT_STREQ(i.lower_held_text, c.lower_text);
        EXPECT_EQ(i.available, c.needed[0] != 0);
        EXPECT_EQ(i.exchange_colour, c.colour);
        view.end();
    }

    // The field's medal table: the first career medal (page 2, special) and a graded one.
    static int career = -1;
    for (int n = 0; n < MEDAL_ROWS && career < 0; ++n)
        if (medal_is_career_row(n) && (medal_row(n)->flags & MEDAL_UNGRADED)) career = n;
    ASSERT_GE(career, 0);
    ASSERT_EQ(career, 57) << "the total kills' medal, 100 kills a medal";
    // The pilot's career count: 130 kills, so 70 more earn the next one.
    PlayerStats before, st;
    pdata_get_stats(before);
    st = before;
    st.b[480] = 130, st.b[481] = st.b[482] = st.b[483] = 0;
    pdata_set_stats(st);
    cstm::StockView view;
    view.begin(&w->stats);
    view.open_page(2, career);
    view.update(*w);
    EXPECT_EQ(view.info.kind, 2);
    EXPECT_EQ(view.info.icon, int32_t(0xB0000 + career));
    EXPECT_STREQ(view.info.group, "特別系");
    EXPECT_EQ(std::string(view.info.value), std::to_string(medal_row(career)->threshold));
    EXPECT_STREQ(view.info.progress, "獲得まであと70");
    EXPECT_STREQ(view.info.detail, "\n\n\x1b" "C#0xffff0000\x1b?-1\x1d獲得まであと70\x1b?0\x1d");
    pdata_set_stats(before);
    EXPECT_FALSE(view.info.available);
    // A page-1 medal has no progress line.
    ASSERT_TRUE(medal_row(0)->flags & MEDAL_GRADED);
    view.open_page(1, 0);
    view.update(*w);
    EXPECT_EQ(view.info.index, 0);
    EXPECT_STREQ(view.info.group, "攻撃系");
    EXPECT_STREQ(view.info.detail, "");
    view.end();
}

// A grouped list publishes one brand per group for the sub-monitor's brand rows: the
// group's key and its item ids, in the order of the top list; a rebuilt or ended list
// publishes none of the old ones.
TEST_F(CstmSelectTest, GroupedListsPublishOneBrandPerGroup) {
    size_t seen = 0;
    for (int view : {0, 1, 4, 5}) {
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(testing::Message() << "view " << view << " slot " << slot);
            cstm::CategoryList list;
            list.start(*w, view >= 4 ? 10 : 5);
            list.view = view;
            list.part_slot = slot;
            list.arms_slot = slot;
            list.build(*w);
            ASSERT_EQ(list.brands.size(), list.groups.size());
            ASSERT_EQ(list.top_items.size(), list.groups.size());
            for (size_t i = 0; i < list.groups.size(); ++i) {
                EXPECT_EQ(uint32_t(list.brands[i].key), list.top_items[i]);
                EXPECT_EQ(list.brands[i].count, int32_t(list.groups[i].items.size()));
                EXPECT_EQ(list.brands[i].items, list.groups[i].items.data());
                // Arms brands: the web service's items, the seed items, else the arms group.
                for (int k = 0; (view == 1 || view == 5) && k < list.brands[i].count; ++k) {
                    const CustomItem* it = cstm_get_item(list.brands[i].items[k]);
                    ASSERT_NE(it, nullptr);
                    const int want = (it->kind_word & 0x400000) ? 187
                                     : (it->arms_flag & 1)      ? 188
                                                                : get_arms_record(int(std::min<uint32_t>(it->kind_value, 1010)), false).group;
                    EXPECT_EQ(list.brands[i].key, want) << "item " << list.brands[i].items[k];
                }
            }
            seen += list.brands.size();
            list.end();
            EXPECT_TRUE(list.brands.empty());
        }
    }
    EXPECT_GT(seen, 0u) << "the demo table gives some grouped list a brand";
    cstm::CategoryList flat;
    flat.start(*w, 5);
    flat.view = 2;
    flat.build(*w);
    EXPECT_TRUE(flat.brands.empty()) << "a chip list has no brands";
    flat.end();
}

// The list's event bits are those of the frame it ran in: once it has closed (its close is
// bit 18 of the second word) the frames after it export none of them, or the sub-monitor's
// preview, which reloads the robot on that bit, reloads it every frame and never shows it.
TEST_F(CstmSelectTest, TheListsCloseIsExportedForOneFrameOnly) {
    w->mode_id = 1;
    cstm::CustomizeModeBase* mode = create_customize_mode(1);
    ASSERT_NE(mode, nullptr);
    mode->begin(*w);
    mode->update(*w);
    auto* select = static_cast<cstm::CustomizeModeRobot*>(mode)->select;
    // The list's last frame: its close pressed, the hand-off back to the buttons next.
    select->list.ev[1] = 1u << 18;
    select->handoff_phase = 4;
    for (int f = 0; f < 3; ++f) {
        mode->update(*w);
        EXPECT_FALSE(w->shared.events[1] & (1u << 18)) << "frame " << f << " after the close";
    }
    mode->end(*w);
    destroy_customize_mode(&mode);
}
