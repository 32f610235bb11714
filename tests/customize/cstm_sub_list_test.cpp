// The sub-monitor's item selection list and category select over the demo layouts and the
// demo item table: page text, cursor, the buttons that belong to one list level, the busy
// flag of a running press, the detail window of each kind, the requested-arms depth, the
// chip rows' faces and capacity overlay, trend icons, the development button's faces, and
// every event bit fed to every kind with no out-of-range read (AddressSanitizer).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/task.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_list.h"
#include "customize/cstm_sub_mode.h"
#include "customize/cstm_table.h"
#include "customize/cstm_nodes.h"
#include "customize/item_work.h"
#include "customize/shop.h"
#include "customize/custom_data.h"
#include "cstm_art.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"
#include "ui2d/touch.h"

namespace {

// The chip table: cost 5 + chip % 4; the group of chip `g_special` is g_special_group.
int g_special = -1, g_special_group = 1;
// Gives 5 to 8, for example 5 + 6 % 4 = 7 for chip 6. The capacity test adds up its expected sums
// with this same function, so both sides change together.
int cost_of(int chip) { return 5 + chip % 4; }
// The chip table as above: grade and group chip % 3, each chip of its own system.
void chips_by_number() {
    // The group of a row comes from g_special and g_special_group, so a test that changes either
    // of them calls chips_by_number() again to renew the table. A type of 100 + chip differs for
    // every chip, which keeps any two from counting as the same system.
    chip_table_use([](int chip, ChipRowSpec& r) {
        r.cost = cost_of(chip);
        r.grade = uint8_t(chip % 3);
        r.family = uint8_t(chip == g_special ? g_special_group : chip % 3);
        r.type = 100 + chip;
        return true;
    });
}

// Opens a sub-monitor screen for the list and category select to work on. The fixture's `shared`
// is just the starting value given to customize_sub_create(); the tests then change sub->shared in
// place and call the list functions themselves, with no copy between frames. `items` and `stats`
// are members because the shared block points to them for the whole test.
class CstmSubListTest : public CstmTest {
protected:
    CustomizeShared shared{};
    PlayerStats stats;
    CustomizeSubImpl* sub = nullptr;
    uint32_t items[20] = {};
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        task_system_init();
        touch_region_task_open();
        // These two are globals, so a value left by an earlier test would change the chip table
        // built below.
        g_special = -1;
        g_special_group = 1;
        chips_by_number();
        cstm_custom_data_init(&shared.saved);
        // The edited set is copied after the saved one has been filled, so both start out equal.
        shared.edited = shared.saved;
        shared.stats = &stats;
        shared.mode_id = 1;
        for (uint32_t i = 0; i < 20; ++i) items[i] = i + 1;
        // The pager's values are the cursor, the number of entries, the first entry on the page,
        // the rows of a page and the entries: here 10 entries shown from the top, 7 to a page.
        shared.cursor_entry = ItemPager{0, 10, 0, 7, items};
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
    }
    void TearDown() override {
        if (sub) customize_sub_exit(&sub);
        task_system_init();
        CstmTest::TearDown();
    }
    static const char* comp(const AetSlot& s) { return s.obj && s.obj->selected ? s.obj->selected->name : ""; }
    static bool visible(const AetSlot& s) { return s.obj && (s.obj->flags & AET_OBJ_VISIBLE); }
    // The n-th chip item of the demo table (0 when it has fewer), and its chip index.
    static uint32_t chip_item(int n, int* chip = nullptr) {
        // Walks the item ids upwards and counts n down at each chip whose number is at most 318.
        // With n = 1 the first match lowers n to 0 and the second is returned. When there are too
        // few, `chip` keeps its old value.
        for (uint32_t id = 1; id <= 18526; ++id) {
            const CustomItem* it = cstm_get_item(id);
            if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_CHIP || it->kind_value > 318) continue;
            if (n-- == 0) {
                if (chip) *chip = int(it->kind_value);
                return id;
            }
        }
        return 0;
    }
};

}  // namespace

TEST(CstmSubListPage, PageTextReadsPageOfTotal) {
    const struct {
        int count, top, n, page, total;
    } cases[] = {
        {0, 0, 7, 1, 1},    // no entries: (0 - 1) / 7 truncates to 0
        {7, 0, 7, 1, 1},   {8, 7, 7, 2, 2},  {15, 7, 7, 2, 3},
        {12, 0, 12, 1, 1}, {13, 12, 12, 2, 2},
        {4, 0, 4, 1, 1},   {9, 8, 4, 3, 3},
    };
    // The page is packed in the low 16 bits and the total in the high 16. For 15 entries, top 7
    // and 7 rows, the page is 7 / 7 + 1 = 2 and the total is (15 - 1) / 7 + 1 = 3. Using count - 1
    // keeps a full last page from adding an empty one: 7 entries stay at one page.
    for (const auto& c : cases) {
        const uint32_t v = cstm_list_page_value(c.count, c.top, c.n);
        EXPECT_EQ(int(v & 0xFFFF), c.page) << c.count << " " << c.top << " " << c.n;
        EXPECT_EQ(int(v >> 16), c.total) << c.count << " " << c.top << " " << c.n;
    }
    // With no rows to a page there is nothing to divide by; the result is 0, which differs from
    // page 1 of 1.
    EXPECT_EQ(cstm_list_page_value(5, 0, 0), 0u);
    // The table is shifted by one so that kind -1 has a place: kind 2 reads rows[3] = 12 and kind
    // 3 reads rows[4] = 4. Kinds -1 and 7 lie outside the known ones and have 0 rows.
    const int rows[9] = {0, 7, 7, 12, 4, 7, 7, 12, 0};
    for (int k = -1; k <= 7; ++k) EXPECT_EQ(cstm_list_page_rows(k), rows[k + 1]) << "kind " << k;
}

TEST_F(CstmSubListTest, CursorSitsOnItsRowAndHidesOffThePage) {
    CustomizeShared& sh = sub->shared;
    sh.view = 0;
    sh.list_active = 1;
    CustomizeSubWindowItemSelect list;
    cstm_list_begin(&list, sub, nullptr);
    ASSERT_EQ(list.kind, 0);
    // If the regions were missing, the centres would be 0 and the position checks below would
    // prove nothing.
    ASSERT_NE(list.rows[3].centre_x, 0.0f) << "the demo layout has the row regions";
    // The row is cursor - top when that lies from 0 to 6: cursor 9 with top 7 gives row 2. Cursor
    // 7 with top 0 is one past the last row, and cursor 6 with top 7 gives -1, so both are hidden.
    const struct {
        int cursor, top;
        int row;  // -1 hidden
    } cases[] = {{3, 0, 3}, {0, 0, 0}, {6, 0, 6}, {7, 0, -1}, {-1, 0, -1}, {9, 7, 2}, {6, 7, -1}};
    for (const auto& c : cases) {
        sh.cursor_entry.cursor = c.cursor;
        sh.cursor_entry.top = c.top;
        sh.events[1] = 1u << 17;  // the cursor moved
        cstm_list_update(&list, sub, nullptr);
        const AetSlot& cur = list.slots[46];
        if (c.row < 0) {
            EXPECT_FALSE(visible(cur)) << "cursor " << c.cursor << " top " << c.top;
        } else {
            ASSERT_TRUE(visible(cur)) << "cursor " << c.cursor << " top " << c.top;
            EXPECT_EQ(cur.obj->pos[0], list.rows[c.row].centre_x);
            EXPECT_EQ(cur.obj->pos[1], list.rows[c.row].centre_y);
        }
    }
    cstm_list_end(&list, sub, nullptr);
    EXPECT_EQ(list.open, 0);
    EXPECT_EQ(list.window, nullptr);
}

TEST_F(CstmSubListTest, BackShowsInsideACategoryAndTheSecondCloseOnlyAtTheCategoryLevel) {
    CustomizeShared& sh = sub->shared;
    sh.view = 1;
    // The level is set before the list begins: list_active 1 means inside a category, 0 means the
    // list of categories itself. The buttons and the rows' faces both depend on it.
    for (int active : {0, 1}) {
        sh.list_active = active;
        CustomizeSubWindowItemSelect list;
        cstm_list_begin(&list, sub, nullptr);
        cstm_list_update(&list, sub, nullptr);
        EXPECT_EQ(visible(list.slots[14]), active == 1) << "back, list_active " << active;
        EXPECT_EQ(visible(list.slots[23]), active == 0) << "close 2, list_active " << active;
        EXPECT_STREQ(comp(list.rows[0].button), active ? "btn_wep" : "btn_brand_wep");
        cstm_list_end(&list, sub, nullptr);
    }
}

TEST_F(CstmSubListTest, APressAnimationClearsItsBusyFlagUntilItFinishes) {
    const struct {
        const char* what;
        int view, list_active, word, bit, flag;
    } cases[] = {
        {"close", 0, 1, 1, 18, 1},
        {"second close at the category level", 1, 0, 1, 19, 1},
        {"back inside a category", 0, 1, 1, 14, 2},
        {"brand row under the cursor", 0, 0, 0, 0, 2},
        {"chip list close", 2, 1, 1, 18, 1},
        {"requested arms close", 3, 1, 1, 19, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomizeShared& sh = sub->shared;
        // Starts each case from default values, which also drops the pointers set up by the
        // fixture, and then fills in just what this case needs.
        sh = CustomizeShared{};
        sh.mode_id = 1;
        sh.view = c.view;
        sh.list_active = c.list_active;
        sh.cursor_entry = ItemPager{0, 3, 0, 7, items};
        CustomizeSubWindowItemSelect list;
        cstm_list_begin(&list, sub, nullptr);
        // One frame without events first, to show that the flag rests at 1 before the press.
        cstm_list_update(&list, sub, nullptr);
        EXPECT_EQ(sub->list_flags[c.flag], 1);
        sh.events[c.word] = 1u << c.bit;
        cstm_list_update(&list, sub, nullptr);
        // The event lasts for one frame, so the frames counted below belong to an animation that
        // runs on by itself.
        sh.events[c.word] = 0;
        int busy_frames = 0;
        // The comma runs an update first and then reads the flag, so the loop ends on the first
        // frame that leaves it at 1. A press that did not end would reach the limit of 200 and
        // fail the check below.
        for (int f = 0; f < 200 && (cstm_list_update(&list, sub, nullptr), sub->list_flags[c.flag] == 0); ++f) ++busy_frames;
        EXPECT_GT(busy_frames, 5) << "the press runs for a while and clears the flag each frame";
        EXPECT_LT(busy_frames, 200) << "and ends";
        cstm_list_update(&list, sub, nullptr);
        EXPECT_EQ(sub->list_flags[c.flag], 1);
        // Flags 1 and 2 form a pair, and 3 - flag picks the other one: 2 for 1, and 1 for 2.
        EXPECT_EQ(sub->list_flags[3 - c.flag], 1) << "the other flag is not touched";
        cstm_list_end(&list, sub, nullptr);
    }
}

TEST_F(CstmSubListTest, EveryKindGetsItsFrameAndWindowAndOtherKindsNone) {
    CustomizeShared& sh = sub->shared;
    // Goes two past the known kinds 0 to 6 on either side. An unknown kind is still marked open
    // but gets no window and no rows, and update, draw and end must all cope with that.
    for (int kind = -2; kind <= 8; ++kind) {
        sh.view = kind;
        CustomizeSubWindowItemSelect list;
        cstm_list_begin(&list, sub, nullptr);
        const bool known = kind >= 0 && kind <= 6;
        EXPECT_EQ(list.window != nullptr, known) << "kind " << kind;
        EXPECT_EQ(list.open, 1);
        EXPECT_EQ(list.slots[37].obj != nullptr, known) << "page text of kind " << kind;
        // Each kind fills one of three row sets: rows for kinds 0, 1, 4 and 5, chip_rows for 2 and
        // 6, and req_rows for 3. The two that are not used stay without objects.
        EXPECT_EQ(list.rows[0].button.obj != nullptr, kind == 0 || kind == 1 || kind == 4 || kind == 5);
        EXPECT_EQ(list.chip_rows[0].overlay.obj != nullptr, kind == 2 || kind == 6);
        EXPECT_EQ(list.req_rows[0].button.obj != nullptr, kind == 3);
        cstm_list_update(&list, sub, nullptr);
        cstm_list_draw(&list, sub, nullptr);
        cstm_list_end(&list, sub, nullptr);
        EXPECT_EQ(list.window, nullptr);
        EXPECT_EQ(list.open, 0);
        EXPECT_EQ(list.slots[37].obj, nullptr);
    }
}

TEST_F(CstmSubListTest, RowsPastTheEntriesAreHiddenAndTheEquippedPartIsMarked) {
    CustomizeShared& sh = sub->shared;
    sh.view = 0;
    sh.list_active = 1;
    sh.part_slot = 0;
    const uint32_t equipped = cd_part(sh.edited, 0);
    // Puts the equipped part second among the three entries, so row 1 is the one to carry the mark
    // and rows 3 to 6 have no entry to show.
    items[1] = equipped;
    sh.cursor_entry = ItemPager{0, 3, 0, 7, items};
    CustomizeSubWindowItemSelect list;
    cstm_list_begin(&list, sub, nullptr);
    cstm_list_update(&list, sub, nullptr);
    for (int r = 0; r < 7; ++r) EXPECT_EQ(visible(list.rows[r].button), r < 3) << "row " << r;
    EXPECT_TRUE(visible(list.rows[1].state_mark));
    EXPECT_FALSE(visible(list.rows[0].state_mark));
    cstm_list_end(&list, sub, nullptr);
}

TEST_F(CstmSubListTest, TheDevelopmentButtonFollowsTheDevelopmentBits) {
    CustomizeShared& sh = sub->shared;
    sh.view = 6;
    sh.view_flags = 2;
    sh.cursor_entry = ItemPager{0, 3, 0, 12, items};
    CustomizeSubWindowItemSelect list;
    cstm_list_begin(&list, sub, nullptr);
    // `a` is the whole of events[0]. Bit 4 is set in every case because it shows the button; the
    // other bit picks the face, and with bit 4 alone the button offers a reservation. The first
    // case is repeated at the end to show that the face can change back.
    const struct {
        uint32_t a;
        const char* face;
    } cases[] = {
        {(1u << 4) | (1u << 15), "btn_kaihatu"},      {(1u << 4) | (1u << 18), "btn_kaihatu_stop"},
        {(1u << 4) | (1u << 24), "btn_yoyaku_stop"},  {1u << 4, "btn_yoyaku"},
        {(1u << 4) | (1u << 15), "btn_kaihatu"},
    };
    for (const auto& c : cases) {
        sh.events[0] = c.a;
        cstm_list_update(&list, sub, nullptr);
        EXPECT_STREQ(comp(list.slots[17]), c.face) << std::hex << c.a;
        EXPECT_TRUE(visible(list.slots[17]));
    }
    sh.events[0] = 0;  // A bit 4 clear: hidden in development
    cstm_list_update(&list, sub, nullptr);
    EXPECT_FALSE(visible(list.slots[17]));
    cstm_list_end(&list, sub, nullptr);
}

TEST_F(CstmSubListTest, TheRequestedArmsListMovesTheFrameDepthOtherListsDoNot) {
    for (int view : {3, 0, 2}) {
        CustomizeShared& sh = sub->shared;
        sh.view = view;
        sh.events[1] = 0;
        CustomizeSubCategorySelect cs;
        cstm_catsel_begin(&cs, sub);
        // Beginning the category select leaves its list closed. The list opens on an update with
        // bit 21 of events[1] set, and closes on the next update without it.
        EXPECT_EQ(cs.list.open, 0);
        cstm_catsel_update(&cs, sub);
        ASSERT_NE(cs.slots[0].obj, nullptr);
        EXPECT_FLOAT_EQ(cs.slots[0].obj->priority, 19.0f);
        sh.events[1] = 1u << 21;
        cstm_catsel_update(&cs, sub);
        EXPECT_EQ(cs.list_open, 1);
        // The list takes its kind from the view at the moment it opens.
        EXPECT_EQ(cs.list.kind, view);
        EXPECT_FLOAT_EQ(cs.slots[0].obj->priority, view == 3 ? 7.0f : 19.0f) << "view " << view;
        EXPECT_FLOAT_EQ(cs.slots[30].obj->priority, 20.0f) << "slots past 26 keep theirs";
        cstm_catsel_draw(&cs, sub);
        sh.events[1] = 0;
        cstm_catsel_update(&cs, sub);
        EXPECT_EQ(cs.list_open, 0);
        EXPECT_EQ(cs.list.open, 0);
        // Closing the list must put the frame back to 19; otherwise the depth used for the
        // requested arms would remain after their list has gone.
        EXPECT_FLOAT_EQ(cs.slots[0].obj->priority, 19.0f);
        cstm_catsel_end(&cs, sub);
    }
}

TEST_F(CstmSubListTest, ChipRowsKeepTheirFaceAndDarkenPastTheCapacity) {
    int idx[3] = {};
    const uint32_t c[3] = {chip_item(0, &idx[0]), chip_item(1, &idx[1]), chip_item(2, &idx[2])};
    ASSERT_TRUE(c[0] && c[1] && c[2]) << "the demo table has three chips";
    CustomizeShared& sh = sub->shared;
    // Six rows drawn from three chips, with chip 1 first and alone in its group setting. Repeats
    // are intended: the cost is added for each row, whether or not the chip has been seen before.
    const int order[6] = {1, 2, 2, 0, 2, 0};
    for (int i = 0; i < 16; ++i) cd_set_u16(sh.saved, cdoff::CHIPS + 2 * size_t(i), i < 6 ? uint16_t(c[order[i]]) : 0);
    // Chip 1 stands in row 0, so changing g_special_group later changes the face of that row and
    // leaves the others as they are.
    g_special = idx[1];
    g_special_group = 1;
    chips_by_number();
    CustomizeSubCategorySelect cs;
    cstm_catsel_begin(&cs, sub);
    cstm_catsel_update(&cs, sub);
    uint16_t units[8];
    for (int u = 0; u < 4; ++u) units[2 * u] = cd_part(sh.saved, u), units[2 * u + 1] = cd_colour(sh.saved, u);
    // Parts and colours alternate in `units`, as the sum expects them. The capacity in chip cost
    // is a tenth of the summed parameter.
    const int cap10 = cstm_item_param_sum(units, false) / 10;
    int sum = 0;
    bool dark_seen = false, light_seen = false;
    for (int r = 0; r < 6; ++r) {
        // A row is dark once the cost up to and including it exceeds the capacity. With a capacity
        // of 13 and costs 6, 7 and 7, the sums are 6, 13 and 20: the second chip fits exactly and
        // the third is dark. Costs are positive, so every row after the first dark one is dark as
        // well.
        sum += cost_of(idx[order[r]]);
        const bool dark = visible(cs.chip_rows[r].overlay);
        EXPECT_EQ(dark, sum > cap10) << "row " << r << " sum " << sum << " cap " << cap10;
        if (dark_seen) {
            EXPECT_TRUE(dark) << "every later chip is dark too";
        }
        dark_seen = dark_seen || dark;
        light_seen = light_seen || !dark;
        EXPECT_TRUE(visible(cs.chip_rows[r].button));
    }
    EXPECT_TRUE(dark_seen && light_seen) << "the fixture fits some chips and overflows with the rest (cap " << cap10 << ")";
    for (int r = 6; r < 12; ++r) EXPECT_FALSE(visible(cs.chip_rows[r].button)) << "empty chip slot " << r;
    EXPECT_STREQ(comp(cs.chip_rows[0].button), "btn_chip_C_s");
    // The layer pointer is kept, not just the name, so that the check after the refresh compares
    // the very same selection.
    const AetLayer* face = cs.chip_rows[1].button.obj->selected;
    sh.events[0] = 1;  // a refresh with nothing changed keeps the faces
    cstm_catsel_update(&cs, sub);
    EXPECT_EQ(cs.chip_rows[1].button.obj->selected, face);
    EXPECT_STREQ(comp(cs.chip_rows[0].button), "btn_chip_C_s");
    g_special_group = 2;  // the chip's group changes: its face is set up again
    chips_by_number();
    // events[0] still holds 1 from above, so this update is a refresh too, now with a changed
    // group.
    cstm_catsel_update(&cs, sub);
    EXPECT_STREQ(comp(cs.chip_rows[0].button), "btn_chip_B_s");
    EXPECT_EQ(cs.chip_rows[0].value, 2);
    cstm_catsel_end(&cs, sub);
}

TEST_F(CstmSubListTest, TrendIconsComeFromTheSessionBlockOnePerRankingClass) {
    CustomizeShared& sh = sub->shared;
    uint8_t session[CSTM_SESSION_BYTES] = {};
    const uint16_t head = cd_part(sh.edited, 0);
    ASSERT_NE(head, 0);
    // The block holds 12 entries per class, each with three 16-bit item ids in order of rank.
    // Class 2, entry 0, rank 3 is therefore at (2 * 12 + 0) * 6 + 4 = 148.
    bytes::put_u16le(session + (0 * 12 + 0) * 6 + 0, head);  // assault, rank 1
    bytes::put_u16le(session + (2 * 12 + 0) * 6 + 4, head);  // sniper, rank 3
    bytes::put_u16le(session + (3 * 12 + 1) * 6 + 0, head);  // another slot's entry: not counted
    sh.session_block = session;
    // The block is the same both times; bit 16 of events[2] alone decides whether its contents
    // count. Without it no icon may appear, even though the ids match.
    for (bool valid : {false, true}) {
        sh.events[2] = valid ? 1u << 16 : 0;
        CustomizeSubCategorySelect cs;
        cstm_catsel_begin(&cs, sub);
        cstm_catsel_update(&cs, sub);
        const ListRow& row = cs.part_rows[0];
        if (!valid) {
            for (const AetSlot& ic : row.icons) EXPECT_FALSE(ic.obj && aet_obj_is_active(&ic.obj) && visible(ic));
        } else {
            EXPECT_STREQ(comp(row.icons[0]), "info_trend_as1");
            EXPECT_STREQ(comp(row.icons[1]), "info_trend_snp3");
            // Two classes rank this part, so the third icon has nothing selected. The entry
            // written for class 3 belongs to slot 1 and must not show up here.
            EXPECT_EQ(row.icons[2].obj ? row.icons[2].obj->selected : nullptr, nullptr);
            ASSERT_TRUE(row.icons[0].obj && row.icons[1].obj);
            EXPECT_EQ(row.icons[0].obj->pos[0], row.centre_x);
            EXPECT_GE(row.icons[1].obj->pos[0], row.icons[0].obj->pos[0]) << "side by side";
        }
        cstm_catsel_end(&cs, sub);
    }
}

TEST_F(CstmSubListTest, EveryEventBitFedToEveryKindReadsNothingOutOfRange) {
    CustomizeShared& sh = sub->shared;
    uint8_t session[CSTM_SESSION_BYTES];
    // Fills the block with the id 0xFFFF, so each lookup from it meets an id far above those the
    // fixture walks through.
    std::memset(session, 0xFF, sizeof session);
    sh.session_block = session;
    uint8_t nets[4 * CSTM_NET_SET_BYTES] = {};
    sh.net_sets = nets;
    static const CstmBadge badges[16] = {{3, 2, 5, 1, 1}};
    sh.part_badges = sh.chip_badges = sh.req_badge = badges;
    sh.arms_badges = badges;
    const uint16_t fab[12] = {chip_item(0) == 0 ? uint16_t(1) : uint16_t(chip_item(0))};
    sh.chip_slots_saved = fab;
    // chip_item() gives 0 when the table has fewer than four chips, which leaves that chip slot
    // empty.
    for (int i = 0; i < 16; ++i) cd_set_u16(sh.saved, cdoff::CHIPS + 2 * size_t(i), uint16_t(chip_item(i % 4)));
    for (int mode : {1, 2}) {
        sh.mode_id = mode;
        // The views -1 and 7 are outside the known kinds and go through the same frames as the
        // rest.
        for (int view = -1; view <= 7; ++view) {
            sh.view = view;
            sh.view_flags = mode;
            CustomizeSubCategorySelect cs;
            cstm_catsel_begin(&cs, sub);
            // Frames 0 to 127 set each of the 4 * 32 event bits once, one to a frame: frame 40
            // sets bit 8 of word 1. The last 12 frames start again at word 0 and, from frame 121
            // on, run without the bit that keeps the list open, so closing is covered too.
            for (int f = 0; f < 140; ++f) {
                const int b = f % 32, w = (f / 32) % 4;
                for (int i = 0; i < 4; ++i) sh.events[i] = i == w ? 1u << b : 0;
                sh.events[1] |= 1u << 21;  // the list stays open
                if (f > 120) sh.events[1] &= ~(1u << 21);
                // The remaining values repeat with different periods, so the event bits meet many
                // combinations of phase, level and slot. arms_class starts at -1 to include a
                // value below the first class.
                sh.phase = f % 6;
                sh.list_active = (f / 10) % 2;
                sh.arms_class = f % 7 - 1;
                sh.part_slot = f % 5;
                sh.chip_group = f % 5;
                // The cursor runs from -2 to 20 against a count of 0 to 20 and a top of 0, 7 or
                // 14, so cursor and top often fall outside the entries. The count stays within the
                // 20 that `items` holds.
                sh.cursor_entry = ItemPager{f % 23 - 2, f % 21, (f % 3) * 7, 7, items};
                // Odd frames use a chip from the table, or 0 if there is none; even frames use an
                // arbitrary id, up to 138 * 37 = 5106, which need not be an item.
                sh.cursor_item = uint16_t(f % 2 ? chip_item(f % 4) : uint32_t(f * 37));
                cstm_catsel_update(&cs, sub);
                cstm_catsel_draw(&cs, sub);
            }
            cstm_catsel_end(&cs, sub);
        }
    }
}

TEST_F(CstmSubListTest, TheRequestedArmsRowFollowsTheHandOffPhaseAndTheView) {
    const struct {
        int mode, phase, view;
        bool shown;
    } cases[] = {
        {1, 0, 0, true}, {1, 5, 1, true}, {1, 2, 0, false}, {1, 3, 3, true}, {1, 1, 2, false}, {2, 0, 0, false},
    };
    for (const auto& c : cases) {
        CustomizeShared& sh = sub->shared;
        sh.mode_id = c.mode;
        sh.phase = c.phase;
        sh.view = c.view;
        CustomizeSubCategorySelect cs;
        cstm_catsel_begin(&cs, sub);
        cstm_catsel_update(&cs, sub);
        EXPECT_EQ(visible(cs.req_row[0].button), c.shown) << "mode " << c.mode << " phase " << c.phase << " view " << c.view;
        // In the hand-off's first phase the act window has just started towards "point01"
        // (the demo art's window takes 10 frames); otherwise there is none, which counts as
        // finished.
        EXPECT_EQ(sub->list_flags[0], c.phase == 1 ? 0 : 1) << "phase " << c.phase << " view " << c.view;
        cstm_catsel_end(&cs, sub);
    }
}

namespace {
// A named node inside the object's selected composition.
const AetNode* find_below(const AetNode* n, const char* name) {
    // Searches depth first: each node is tried, then everything below it, and after that its next
    // sibling. The first match in that order is returned. An empty child list ends the loop at
    // once and gives null.
    for (; n; n = n->next) {
        if (n->layer && n->layer->name && std::strcmp(n->layer->name, name) == 0) return n;
        if (const AetNode* f = find_below(n->first_child, name)) return f;
    }
    return nullptr;
}
// Looks only below the selected composition, since the search starts at the children of its top
// node. A missing object or a composition without a tree gives null, which the callers check
// before reading the node.
const AetNode* node_of(AetObj* o, const char* name) {
    const AetNode* top = o ? aet_node_tree_for_comp(o->nodes, o->node_count, o->selected) : nullptr;
    return top ? find_below(top->first_child, name) : nullptr;
}
}  // namespace

// Brand rows (the category level of the parts and arms lists) name their brand from the
// brands the main side publishes: the series of a parts brand, the weapon type of an arms
// brand, the web service's and the seed brand by their own name and icon; with no brands,
// or brands that do not match the entries, nothing is drawn.
TEST_F(CstmSubListTest, BrandRowsNameTheirBrandByViewAndKey) {
    static const uint32_t kBrandItems[2] = {7, 8};
    // A null of the callback type, for the rows that expect no brand callback; the check below
    // takes its other branch on it.
    AetNodeDraw none = nullptr;
    const struct {
        const char* what;
        int view;
        uint32_t key;
        bool published, matching;
        AetNodeDraw name, icon;
        const char* text;  // the name text for the two fixed brands
        uintptr_t user;    // the item the callbacks read otherwise
    } cases[] = {
        {"parts brand", 0, 5, true, true, cstm_node_part_series_name, cstm_node_part_series_icon, nullptr, 7},
        {"shop parts brand", 4, 5, true, true, cstm_node_part_series_name, cstm_node_part_series_icon, nullptr, 7},
        {"weapon type", 1, 12, true, true, cstm_node_arms_type_name, cstm_node_arms_type_icon, nullptr, 7},
        {"web service brand", 1, 187, true, true, aet_node_text_callback, cstm_node_web_brand_icon, "Orvix", 0},
        {"seed brand", 5, 188, true, true, aet_node_text_callback, cstm_node_seed_brand_icon, "シード", 0},
        {"no brands published", 0, 5, false, true, none, none, nullptr, 0},
        {"brands of another list", 1, 12, true, false, none, none, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomizeShared& sh = sub->shared;
        sh.view = c.view;
        sh.list_active = 0;
        uint32_t keys[1] = {c.key};
        // When the brands should not match, the published key is one higher than the entry's, for
        // example 13 against 12. The count and the items stay valid, so the key alone makes the
        // difference.
        const CstmBrand brand{int32_t(c.matching ? c.key : c.key + 1), 2, kBrandItems};
        sh.cursor_entry = ItemPager{0, 1, 0, 7, keys};
        sh.brands = c.published ? &brand : nullptr;
        sh.brand_count = c.published ? 1 : 0;
        CustomizeSubWindowItemSelect list;
        cstm_list_begin(&list, sub, nullptr);
        cstm_list_update(&list, sub, nullptr);
        AetObj* o = list.rows[0].button.obj;
        ASSERT_NE(o, nullptr);
        const AetNode* name = node_of(o, "name_DM");
        const AetNode* icon = node_of(o, "icon_DM");
        ASSERT_TRUE(name && icon);
        // Here it is enough that the brand callbacks are absent; the nodes may hold something
        // else.
        if (!c.name) {
            for (AetNodeDraw real : {cstm_node_part_series_name, cstm_node_arms_type_name, aet_node_text_callback})
                EXPECT_NE(name->draw_cb, real);
            EXPECT_NE(icon->draw_cb, cstm_node_part_series_icon);
            EXPECT_NE(icon->draw_cb, cstm_node_arms_type_icon);
        } else {
            EXPECT_EQ(name->draw_cb, c.name);
            EXPECT_EQ(icon->draw_cb, c.icon);
            // For a fixed brand, `user` is the address of the text to draw. For the others it is
            // an item id, the first of the brand's items, 7, from which the callbacks find the
            // series or type.
            if (c.text) {
                EXPECT_STREQ(reinterpret_cast<const char*>(name->user), c.text);
            } else {
                EXPECT_EQ(name->user, c.user);
                EXPECT_EQ(icon->user, c.user);
            }
        }
        cstm_list_end(&list, sub, nullptr);
        // `brand` ends with this pass of the loop, so the shared block must not go on pointing to
        // it.
        sh.brands = nullptr;
        sh.brand_count = 0;
    }
}

// In the shop a brand row darkens unless some item of the brand can be bought; the Robot
// mode lists owned items only and never darkens a brand. Brands past the published count
// read nothing.
TEST_F(CstmSubListTest, ABrandRowDarkensUnlessSomeOfItsItemsCanBeBought) {
    stat_u32(96, 100);  // opens the demo table's first shop item
    CustomItemWork w;
    cstm_item_work_clear(&w);
    uint32_t buyable = 0, not_buyable = 0;
    // Looks for one item of each sort and stops when both are found. Ids without a row are passed
    // over, so `not_buyable` is a real item that cannot be bought and not just an unused number.
    for (uint32_t id = 1; id <= 18526 && (!buyable || !not_buyable); ++id) {
        if (!cstm_get_item(id)) continue;
        (cstm_shop_item_buyable(id, &w, false, false) ? buyable : not_buyable) = id;
    }
    ASSERT_NE(buyable, 0u) << "the demo table has a shop item";
    ASSERT_NE(not_buyable, 0u);
    // The item that cannot be bought comes first in `mixed`, so a check that stopped at the first
    // item would wrongly darken that brand.
    const uint32_t mixed[2] = {not_buyable, buyable}, none[1] = {not_buyable};
    const CstmBrand brands[3] = {{40, 2, mixed}, {41, 1, none}, {42, 0, nullptr}};
    // The first three keys belong to the published brands; the fourth, 43, is an entry for which
    // there is none.
    uint32_t keys[4] = {40, 41, 42, 43};
    for (int view : {4, 5, 0, 1}) {
        SCOPED_TRACE(view);
        CustomizeShared& sh = sub->shared;
        sh.view = view;
        sh.list_active = 0;
        sh.item_work = &w;
        sh.cursor_entry = ItemPager{0, 4, 0, 7, keys};
        sh.brands = brands;
        sh.brand_count = 3;
        CustomizeSubWindowItemSelect list;
        cstm_list_begin(&list, sub, nullptr);
        cstm_list_update(&list, sub, nullptr);
        // Of the four views tried here, 4 and 5 are the shop's, and 0 and 1 list what is owned.
        const bool shop = view >= 4;
        EXPECT_FALSE(visible(list.rows[0].overlay)) << "a brand with a buyable item";
        EXPECT_EQ(visible(list.rows[1].overlay), shop) << "a brand with none";
        EXPECT_EQ(visible(list.rows[2].overlay), shop) << "an empty brand";
        EXPECT_EQ(visible(list.rows[3].overlay), shop) << "an entry past the brands";
        // A row without a brand is still drawn as a row; its entry exists even if nothing can be
        // read for it.
        EXPECT_TRUE(visible(list.rows[3].button));
        for (int r = 0; r < 4; ++r) EXPECT_FALSE(visible(list.rows[r].alert)) << "brands have no shop plate";
        cstm_list_end(&list, sub, nullptr);
        // The brands and the item work are locals of this test, and the screen outlives them until
        // TearDown, so the pointers are cleared here.
        sh.brands = nullptr;
        sh.brand_count = 0;
        sh.item_work = nullptr;
    }
}

// The list rows' popularity icons: an item ranks by its own id, a brand by the best rank
// of any of its items ("cls_"), a chip from the chip entries ("chip_"); one icon per class
// that ranks it, one sprite width apart; none while the session block holds no data.
TEST_F(CstmSubListTest, ListRowTrendIconsForItemsBrandsAndChips) {
    int chip = -1;
    const uint32_t chip_id = chip_item(0, &chip);
    ASSERT_NE(chip_id, 0u);
    uint8_t session[CSTM_SESSION_BYTES] = {};
    // Writes one id into the session block, with ranks counted from 1. put(1, 2, 2, 5) stores id 5
    // at (1 * 12 + 2) * 6 + 2 = 86.
    auto put = [&](int cls, int entry, int rank, uint32_t id) {
        bytes::put_u16le(session + (size_t(cls) * 12 + size_t(entry)) * 6 + 2 * size_t(rank - 1), uint16_t(id));
    };
    put(1, 2, 2, 5);        // heavy, part slot 2, rank 2: item 5
    put(3, 2, 1, 5);        // support, rank 1: item 5
    put(0, 2, 3, 8);        // assault, rank 3: item 8 (of the brand)
    put(0, 2, 1, 9);        // assault, rank 1: item 9 (of the brand, the better rank)
    put(2, 6, 1, 5);        // sniper, arms slot 2: item 5
    put(2, 9, 2, chip_id);  // sniper, a chip entry: the chip
    put(3, 1, 1, chip_id);  // a part slot's entry does not rank a chip
    static const uint32_t kBrandItems[3] = {8, 9, 10};
    // Of this brand's items, 8 has rank 3 and 9 has rank 1 in the same class, while 10 is not
    // ranked. The brand must show a single icon with the better rank, 1.
    const CstmBrand brand{77, 3, kBrandItems};
    uint32_t brand_keys[1] = {77}, item_ids[1] = {5}, chips[1] = {chip_id};
    const struct {
        const char* what;
        int view, list_active, arms_class;
        uint32_t* entries;
        // The icons expected from left to right, in class order; an empty list means that no class
        // ranks the entry.
        std::vector<std::string> icons;
    } cases[] = {
        {"part item", 0, 1, 0, item_ids, {"info_trend_hvy2", "info_trend_sup1"}},
        {"parts brand", 4, 0, 0, brand_keys, {"info_trend_cls_as1"}},
        {"arms item of the sniper class", 1, 1, 2, item_ids, {"info_trend_snp1"}},
        {"arms item of another class", 1, 1, 1, item_ids, {}},
        {"chip", 2, 1, 0, chips, {"info_trend_chip_snp2"}},
    };
    for (const auto& c : cases) {
        for (bool valid : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (valid ? "" : ", no session data"));
            CustomizeShared& sh = sub->shared;
            sh.view = c.view;
            sh.list_active = c.list_active;
            // Both slots are 2 but lead to different entries of the block: 2 for parts and 6 for
            // arms. That is why item 5 gets the heavy and support icons as a part, and the sniper
            // icon as an arm.
            sh.part_slot = 2;
            sh.arms_slot = 2;
            sh.arms_class = c.arms_class;
            sh.session_block = session;
            sh.events[2] = valid ? 1u << 16 : 0;
            sh.cursor_entry = ItemPager{0, 1, 0, 7, c.entries};
            // Brands are published just for the case at the category level; the other cases list
            // items, which rank by their own ids.
            sh.brands = c.list_active ? nullptr : &brand;
            sh.brand_count = c.list_active ? 0 : 1;
            CustomizeSubWindowItemSelect list;
            cstm_list_begin(&list, sub, nullptr);
            cstm_list_update(&list, sub, nullptr);
            const ListRow& row = c.view == 2 ? list.chip_rows[0] : list.rows[0];
            const size_t want = valid ? c.icons.size() : 0;
            // All four icon places are checked, so an icon beyond the expected ones is noticed as
            // well.
            for (size_t i = 0; i < 4; ++i) {
                const AetSlot& ic = row.icons[i];
                const bool shown = ic.obj && aet_obj_is_active(&ic.obj) && visible(ic);
                EXPECT_EQ(shown, i < want) << "icon " << i;
                // `shown` is tested again because the EXPECT above does not stop the test, and a
                // place without an object must not be read.
                if (i < want && shown) {
                    EXPECT_STREQ(comp(ic), c.icons[i].c_str());
                    EXPECT_EQ(ic.obj->pos[1], row.centre_y);
                    if (i == 0) {
                        EXPECT_EQ(ic.obj->pos[0], row.centre_x);
                    } else {
                        // Compares with the icon before it and does not ask for an exact distance,
                        // as that depends on the width of the sprite in the art.
                        EXPECT_GE(ic.obj->pos[0], row.icons[i - 1].obj->pos[0]) << "side by side";
                    }
                }
            }
            cstm_list_end(&list, sub, nullptr);
            sh.brands = nullptr;
            sh.brand_count = 0;
            sh.session_block = nullptr;
            sh.events[2] = 0;
        }
    }
}
