// The sub-monitor's Robot and Shop modes over the demo layouts and the demo item table:
// the weight gauge's parts, the candidate chart condition, the chip development panel
// without stats or with a requirement of 0, and every event bit fed for a while with no
// out-of-range read (the suite runs under AddressSanitizer).
#include <gtest/gtest.h>

#include "model/scnobj.h"
#include "objective/ctpt_art.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/task.h"
#include "customize/chip_preview.h"
#include "customize/cstm_sub.h"
#include "customize/cstm_sub_mode.h"
#include "customize/custom_data.h"
#include "customize/cstm_table.h"
#include "customize/cstm_window.h"
#include "customize/robot_assembly.h"
#include "model/avatar.h"
#include "model/model_imports.h"
#include "model/avatar_write.h"
#include "cstm_art.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"
#include "ui2d/touch.h"

namespace {

// Shared fields are filled in before open(), which hands them to customize_sub_create. Once the
// sub-monitor is running, the tests change its state through sub->shared instead.
class CstmSubRobotTest : public CstmTest {
protected:
    CustomizeShared shared{};
    PlayerStats stats;
    // Owned by the fixture while a sub-monitor is open and null otherwise. TearDown relies on that
    // to decide whether an exit is still due.
    CustomizeSubImpl* sub = nullptr;
    void SetUp() override {
        CstmTest::SetUp();
        cstm_art_load();
        // The task system is initialised before the touch region task is opened in it. The other
        // way round, the initialisation would come on top of a task already open.
        task_system_init();
        touch_region_task_open();
        // Chips 0..3 of costs 5..8 and grades 0..3; the parts of chip capacity 30.
        chip_table_use([](int chip, ChipRowSpec& r) {
            r.cost = 5 + chip;
            r.grade = uint8_t(chip);
            // The fields are filled for whatever chip is asked for, so this result is what limits
            // the rows to 0..3. Chip 2 gets cost 7 and grade 2, while chip 4 is refused.
            return chip <= 3;
        });
        part_rows(30);
        cstm_custom_data_init(&shared.saved);
        // Edited starts equal to saved, so a test begins with no pending change and differences
        // come only from what it sets itself.
        shared.edited = shared.saved;
        shared.stats = &stats;
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body early with the sub-monitor still open, and this
        // closes it. A test that has already exited must leave the pointer null, or the exit would
        // run twice.
        if (sub) customize_sub_exit(&sub);
        task_system_init();
        CstmTest::TearDown();
    }
    // Creates the sub-monitor for one mode and runs a first update, after which the mode object
    // must exist. The callers cast sub->mode with an unchecked static_cast, so id and type have to
    // agree: 1 robot, 2 shop, 3 paint, 4 avatar, 5 token.
    void open(int mode) {
        shared.mode_id = mode;
        sub = customize_sub_create(shared);
        ASSERT_NE(sub, nullptr);
        customize_sub_update(sub);
        ASSERT_NE(sub->mode, nullptr) << "mode " << mode << " has a sub mode";
    }
};

}  // namespace

TEST_F(CstmSubRobotTest, WeightGaugeParts) {
    // The expected parts fit a scale that starts at 3000 and is 5000 long. A weight of 5500 gives
    // blue (5500 - 3000) / 5000 = 0.5, and 1000 of requested arms adds green 0.2. With capacity
    // 5500 the cap is 0.5, blue stops there, and a weight of 7000 gives yellow (7000 - 5500) /
    // 5000 = 0.3. At 9000 + 2000 the excess would be 1.1, so yellow is held to 1 - 0.5.
    const struct {
        const char* name;
        float weight, extra, capacity;
        CstmWeightGauge want;
    } cases[] = {
        {"light robot: empty", 2500, 0, 2800, {0, 0, 0, 0, 0}},
        {"within capacity", 5500, 0, 8000, {1.0f, 0.5f, 0, 0, 0.5f}},
        {"requested arms within capacity", 5500, 1000, 8000, {1.0f, 0.5f, 0.2f, 0, 0.7f}},
        {"over capacity", 7000, 0, 5500, {0.5f, 0.5f, 0, 0.3f, 0.775f}},
        {"far over: yellow up to 1 - cap", 9000, 2000, 5500, {0.5f, 0.5f, 0, 0.5f, 0.775f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParamSheet s;
        s.weight = c.weight, s.extra_weight = c.extra, s.capacity = c.capacity;
        const CstmWeightGauge g = cstm_weight_gauge(s);
        EXPECT_NEAR(g.cap, c.want.cap, 1e-5f);
        EXPECT_NEAR(g.blue, c.want.blue, 1e-5f);
        EXPECT_NEAR(g.green, c.want.green, 1e-5f);
        EXPECT_NEAR(g.yellow, c.want.yellow, 1e-5f);
        EXPECT_NEAR(g.label, c.want.label, 1e-5f);
    }
}

TEST_F(CstmSubRobotTest, TheCandidateChartShowsWhenTheCursorItemDiffers) {
    open(1);
    auto* robot = static_cast<CustomizeSubModeRobot*>(sub->mode);
    CustomizeShared& sh = sub->shared;
    // The part slot picks which fitted part view 0 compares with, so it must match the index in
    // the cd_part call of the table below.
    sh.part_slot = 1;
    // The view selects what the cursor item is compared with: the part in the slot for 0, a fitted
    // chip for 2, the requested arms for 3. View 5 has no counterpart to compare, so even the
    // unknown item 9999 reports no difference.
    const struct {
        int view;
        uint16_t item;
        bool differs;
    } cases[] = {
        {0, cd_part(sh.edited, 1), false}, {0, 9999, true},
        {2, cd_chip(sh.edited, 0), false}, {2, 9998, true},
        {3, cd_u16(sh.edited, cdoff::REQ_ARMS), false}, {3, 9711, true},
        {5, 9999, false},
    };
    for (const auto& c : cases) {
        sh.view = c.view;
        sh.cursor_item = c.item;
        EXPECT_EQ(robot->candidate_differs(*sub), c.differs) << "view " << c.view << " item " << c.item;
    }
}

TEST_F(CstmSubRobotTest, ShopPanelStaysEmptyWithoutStatsAndShowsTheProgressTowardTheChipsCost) {
    // The null pointer has to be set before open(), since the sub-monitor gets its stats at
    // creation. The updates that follow check that later frames cope without stats too, not only
    // the first one.
    shared.stats = nullptr;
    open(2);
    auto* shop = static_cast<CustomizeSubModeShop*>(sub->mode);
    for (int f = 0; f < 3; ++f) customize_sub_update(sub);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shop->slots[i].r1, 0.0f) << "slot " << i;
    EXPECT_FALSE(shop->plate_content);
    customize_sub_exit(&sub);

    // The developing chip's bar stands at its points over its development cost (the demo
    // chip 4459 costs 20), full at the cost.
    shared.stats = &stats;
    // The u16 at +10 is the id of the chip being developed and the one at +8 its points. The id
    // stays the same for both passes and only the points change.
    bytes::put_u16le(stats.b + CSTM_STATS_CHIPDEV + 10, 4459);
    ASSERT_EQ(cstm_chip_develop_cost(4459), 20);
    for (int points : {5, 20}) {
        SCOPED_TRACE(points);
        bytes::put_u16le(stats.b + CSTM_STATS_CHIPDEV + 8, uint16_t(points));
        open(2);
        shop = static_cast<CustomizeSubModeShop*>(sub->mode);
        EXPECT_EQ(shop->slots[0].r1, 1.0f);
        EXPECT_TRUE(shop->plate_content);
        AetParam p;
        ASSERT_TRUE(aet_obj_get_params(&p, &shop->slots[0].obj));
        // The bar's position is its share of the animation's range: 5 points of 20 put the head a
        // quarter of the way from start to end, and 20 points put it at the end. Half a frame of
        // tolerance absorbs rounding.
        EXPECT_NEAR(p.head, p.start + (p.end - p.start) * float(points) / 20.0f, 0.5f);
        customize_sub_exit(&sub);
    }
}

TEST_F(CstmSubRobotTest, EveryEventBitFedToBothModesReadsNothingOutOfRange) {
    // Twelve fitted chips and more, an odd cursor, the select between hand-off states.
    for (int i = 0; i < 16; ++i) cd_set_u16(shared.saved, cdoff::CHIPS + 2 * size_t(i), i % 2 ? 4503 : 4459);
    // Three developing chips in a row, the last with the largest u16 as its id, so the panel also
    // meets an id at the very end of the range.
    bytes::put_u16le(stats.b + CSTM_STATS_CHIPDEV + 10, 4503);
    bytes::put_u16le(stats.b + CSTM_STATS_CHIPDEV + 12, 4459);
    bytes::put_u16le(stats.b + CSTM_STATS_CHIPDEV + 14, 65535);
    // The lists are static because shared holds only pointers to them. If an ASSERT ends the body
    // early, TearDown still exits the sub-monitor, and a local array would be gone by then. The
    // entry 0x10001 does not fit in 16 bits and would become 1 if cut down to them.
    static const uint32_t kPaint[3] = {219, 0x10001, 0};
    shared.paint.paint_list = kPaint;
    shared.paint.paint_list_count = 3;
    shared.paint.paint_list_page = 36;
    static const uint16_t kChips[2] = {4459, 4503};
    shared.chip.chip_list = kChips;
    shared.chip.chip_list_count = 2;
    static const uint32_t kAvatars[3] = {0, 5, 65535};
    shared.avatar.avatar_list = kAvatars;
    shared.avatar.avatar_list_count = 3;
    shared.avatar.avatar_list_page = 24;
    static const int32_t kTokens[3] = {0, 1, 400};
    shared.token.token_list = kTokens;
    shared.token.token_count = 3;
    shared.token.token_page = 6;
    for (int mode : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(mode);
        open(mode);
        // 136 frames: four passes over the 32 bits and 8 more. In each frame all three words carry
        // the single bit f % 32, then one word is replaced by all ones: word 0 in frames 0..31,
        // word 1 in 32..63, word 2 in 64..95, then word 0 again.
        for (int f = 0; f < 4 * 32 + 8; ++f) {
            CustomizeShared& sh = sub->shared;
            for (int w = 0; w < 3; ++w) sh.events[w] = 1u << (f % 32);
            sh.events[(f / 32) % 3] = 0xFFFFFFFFu;
            // The fields run with different periods, so their combinations keep shifting from
            // frame to frame. Most start at -1 for "none", and several go past the end:
            // paint_list_sel reaches 3 in a list of three, chip_list_sel reaches 2 in a list of
            // two.
            sh.view = f % 9 - 1;
            sh.phase = f % 6;
            sh.part_slot = f % 7 - 1;
            sh.arms_class = f % 6 - 1;
            sh.arms_slot = f % 5;
            sh.chip_group = f % 5;
            // The product wraps at 16 bits, which spreads the ids over the whole range: frame 67
            // gives 65459 and frame 68 gives 66436 - 65536 = 900.
            sh.cursor_item = uint16_t(f * 977);
            sh.paint.paint_tab = f % 3 - 1;
            sh.paint.paint_list_sel = f % 5 - 1;
            sh.paint.paint_list_top = f % 4 - 1;
            sh.paint.paint_part = f % 7 - 1;
            sh.paint.emblem_list = f % 5 - 1;
            sh.chip.chip_list_sel = f % 4 - 1;
            sh.avatar.avatar_voice_tab = f % 3 - 1;
            sh.avatar.avatar_list_sel = f % 5 - 1;
            sh.avatar.avatar_list_top = f % 4 - 1;
            sh.avatar.avatar_category = f % 8 - 1;
            sh.avatar.avatar_sample = f % 7 - 1;
            sh.avatar.avatar_chara = f % 23 - 1;
            sh.token.token_tab = f % 4 - 1;
            sh.token.token_sel = f % 5 - 1;
            sh.token.token_top = f % 3 - 1;
            sh.token.token_rank = f % 8 - 1;
            sh.token.token_rank_count = f % 8;
            sh.token.token_seed_index = f % 4 - 1;
            customize_sub_update(sub);
            customize_sub_draw(sub);
        }
        customize_sub_exit(&sub);
    }
}

TEST_F(CstmSubRobotTest, TheChipModeShowsTheModelOfTheCursorChipAndNoneForAnEmptyList) {
    // The demo chip models in the scene-object pool; the robot's models are not in the file
    // root, so its rebuild has nothing to wait for.
    oso_pool_init();
    const std::vector<uint8_t> models = chip_demo_models();
    ASSERT_TRUE(oso_install_file(33, models.data(), models.size()));
    static const uint16_t kList[2] = {4459, 4503};
    shared.chip.chip_list = kList;
    shared.chip.chip_list_count = 2;
    // The preview reports the index in the list, not the chip's id, so selecting entry 1 (chip
    // 4503) is expected to read back as 1 and no chip as -1.
    shared.chip.chip_list_sel = 1;
    open(6);
    for (int f = 0; f < 40; ++f) customize_sub_update(sub);  // one loader slot a frame; the preview's first rebuild removes it meanwhile
    EXPECT_EQ(sub->robot_state, 0);
    EXPECT_EQ(chip_preview_shown(), 1);
    EXPECT_NE(chip_preview_handle(), 0u) << "the chip's model is in the pool";
    sub->shared.chip.chip_list_count = 0;
    customize_sub_update(sub);
    EXPECT_EQ(chip_preview_shown(), -1);
    EXPECT_EQ(chip_preview_handle(), 0u);
    sub->shared.chip.chip_list_count = 2;
    // The count is restored first, so this checks the upper bound of the selection rather than the
    // empty list again.
    sub->shared.chip.chip_list_sel = 7;  // outside the list
    customize_sub_update(sub);
    EXPECT_EQ(chip_preview_shown(), -1);
    sub->shared.chip.chip_list_sel = 0;
    customize_sub_update(sub);
    EXPECT_EQ(chip_preview_shown(), 0);
    // Several chips have been previewed by now. A count of one shows that the earlier model was
    // destroyed when the selection changed; otherwise the old ones would add up here.
    EXPECT_EQ(oso_live_count(), 1);
    customize_sub_exit(&sub);
    EXPECT_EQ(chip_preview_shown(), -1);
    EXPECT_EQ(oso_live_count(), 0) << "every chip model made was destroyed";
    // The pool goes last: the sub-monitor's exit destroys its model in it, and the live count
    // above is read from it.
    oso_pool_exit();
}

TEST_F(CstmSubRobotTest, PaintPagesShowOnlyTheEntriesOfThePage) {
    static const uint32_t kColours[37] = {219, 220};
    shared.paint.paint_list = kColours;
    shared.paint.paint_list_page = 36;
    shared.paint.paint_list_sel = -1;
    // The buttons shown are the entries left from the top, limited by the page: 37 - 36 = 1 on the
    // second page and 36 of 37 on the first. The emblem tab has its own lower limit of 24.
    const struct {
        const char* name;
        int tab, count, top, shown;
    } cases[] = {
        {"37 colours, second page", 0, 37, 36, 1},
        {"37 colours, first page", 0, 37, 0, 36},
        {"the emblem tab shows 24 of a page", 1, 37, 0, 24},
        {"no entries", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shared.paint.paint_tab = c.tab;
        shared.paint.paint_list_count = c.count;
        shared.paint.paint_list_top = c.top;
        open(3);
        auto* paint = static_cast<CustomizeSubModePaint*>(sub->mode);
        int shown = 0;
        for (const PaintButton& b : paint->colour_buttons) {
            ASSERT_NE(b.slot[0].obj, nullptr);
            if (b.slot[0].obj->flags & AET_OBJ_VISIBLE) ++shown;
        }
        EXPECT_EQ(shown, c.shown);
        customize_sub_exit(&sub);
    }
}

TEST_F(CstmSubRobotTest, AvatarSamplesAndTheCursorFollowTheTabAndThePage) {
    static const uint32_t kItems[30] = {5, 6, 7};
    shared.avatar.avatar_list = kItems;
    shared.avatar.avatar_list_count = 30;
    shared.avatar.avatar_list_page = 24;
    // The cursor shows only when the selection lies on the current page of 24. Entry 26 is off the
    // page that starts at 0 but is the third entry of the page that starts at 24. The samples
    // depend on the voice tab alone.
    const struct {
        const char* name;
        int voice_tab, top, sel;
        int samples;  // sample buttons shown
        bool cursor;
    } cases[] = {
        {"voice tab: five samples", 1, 0, 3, 5, true},
        {"item tab: no samples", 0, 0, 3, 0, true},
        {"cursor on the next page", 0, 0, 26, 0, false},
        {"second page", 0, 24, 26, 0, true},
        {"no cursor", 0, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shared.avatar.avatar_voice_tab = c.voice_tab;
        shared.avatar.avatar_list_top = c.top;
        shared.avatar.avatar_list_sel = c.sel;
        open(4);
        auto* avatar = static_cast<CustomizeSubModeAvatar*>(sub->mode);
        int samples = 0;
        for (const AetSlot& s : avatar->sample_buttons) {
            ASSERT_NE(s.obj, nullptr);
            if (s.obj->flags & AET_OBJ_VISIBLE) ++samples;
        }
        EXPECT_EQ(samples, c.samples);
        EXPECT_FALSE(avatar->sample_buttons[5].obj->flags & AET_OBJ_VISIBLE) << "the sixth never shows";
        ASSERT_NE(avatar->slots[18].obj, nullptr);
        EXPECT_EQ((avatar->slots[18].obj->flags & AET_OBJ_VISIBLE) != 0, c.cursor);
        customize_sub_exit(&sub);
    }
}

TEST_F(CstmSubRobotTest, TokenTabsAndButtonsFollowTheListAndTheRanks) {
    static const int32_t kTokens[2] = {0, 1};
    const struct {
        const char* name;
        int count, rank_count;
        bool empty_text;
    } cases[] = {{"no entries", 0, 6, true}, {"two entries, three ranks", 2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list is passed as a null pointer with a count of 0, so the mode must go by the
        // count before it reads an entry.
        shared.token.token_list = c.count ? kTokens : nullptr;
        shared.token.token_count = c.count;
        shared.token.token_page = 6;
        shared.token.token_rank_count = c.rank_count;
        shared.token.token_sel = -1;
        open(5);
        auto* token = static_cast<CustomizeSubModeToken*>(sub->mode);
        ASSERT_NE(token->slots[1].obj, nullptr);
        EXPECT_EQ((token->slots[1].obj->flags & AET_OBJ_VISIBLE) != 0, c.empty_text);
        // Slots 7..12 are the six rank tabs. Only those from rank_count on are checked, and they
        // must be hidden: tabs 3..5 for three ranks, none for six.
        for (int r = 0; r < 6; ++r) {
            ASSERT_NE(token->slots[7 + r].obj, nullptr);
            if (r >= c.rank_count) {
                EXPECT_FALSE(token->slots[7 + r].obj->flags & AET_OBJ_VISIBLE) << "rank tab " << r;
            }
        }
        // Buttons behind the last entry must be hidden: all six for an empty list, 2..5 for two
        // entries.
        for (int k = c.count; k < 6; ++k) {
            ASSERT_NE(token->shop_buttons[k].band.obj, nullptr);
            EXPECT_FALSE(token->shop_buttons[k].band.obj->flags & AET_OBJ_VISIBLE) << "button " << k;
        }
        customize_sub_exit(&sub);
    }
}

// A character box's featured item gets its avatar (keyed by its featured index) when its part
// is of a kind the window draws (1..5), none for a base part, an unknown part or no item; a
// new refresh or the mode's end lets the holders go.
TEST_F(CstmSubRobotTest, TheCharacterBoxMakesAnAvatarForEachDrawableFeaturedItem) {
    AvatarData d = avatar_demo_data();
    AvatarPart hair = d.parts[1];
    // Copies of part 1 differing only in kind are appended, which gives parts 0..5. Index 6 is
    // left unused so that an item can name a part that does not exist.
    for (int kind = 2; kind <= 5; ++kind) {
        hair.kind = uint8_t(kind);
        d.parts.push_back(hair);  // part kind k at index k (kind 1 is index 1)
    }
    const std::vector<uint8_t> file = avatar_write(d);
    ASSERT_TRUE(avatar_data_load_from(file.data(), file.size(), nullptr));
    avatar_pool_construct();
    avatar_pool_enable();
    // This hook is global state, so the defaults are put back at the end of the test; otherwise
    // later tests would resolve avatar parts through it.
    model_imports().avatar_part = cstm_avatar_part;  // items 9000.. of the table below name parts 0..
    CustomTableImage t = cstm_table_demo();
    for (uint16_t p = 0; p <= 6; ++p) {
        CustomItem it;
        it.id = uint16_t(9000 + p);
        it.kind_word = CSTM_KIND_AVATAR;
        it.kind_value = p;
        t.items.push_back(it);
    }
    // The new items were appended behind the demo's, so the table is put back in id order before
    // it is installed.
    std::sort(t.items.begin(), t.items.end(), [](const CustomItem& a, const CustomItem& b) { return a.id < b.id; });
    ASSERT_TRUE(cstm_table_install(t));

    open(5);
    auto* token = static_cast<CustomizeSubModeToken*>(sub->mode);
    AetSlot win{};
    const struct {
        uint16_t item;
        bool made;
    } cases[] = {{0, false}, {9000, false} /* base part */, {9001, true}, {9003, true}, {9004, true},
                 {9005, true}, {9006, false} /* no such part */, {4459, false} /* not an avatar item */};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        token->bind_box_avatar(win, 1, c.item);
        EXPECT_EQ(token->box_avatars[1] != nullptr, c.made);
        if (c.made && token->box_avatars[1]) {
            EXPECT_EQ(token->box_avatars[1]->key, 1);
        }
        // Each case gives its avatar back, so the next one starts with an empty box and its result
        // cannot come from the case before.
        avatar_release(&token->box_avatars[1]);
    }
    // This avatar is deliberately not released here. Box 0 gives it key 0, so the lookup after the
    // exit shows whether the mode let go of it.
    token->bind_box_avatar(win, 0, 9003);
    ASSERT_NE(token->box_avatars[0], nullptr);
    customize_sub_exit(&sub);
    EXPECT_EQ(avatar_find(0), nullptr) << "the mode's end releases the featured avatars";
    model_imports() = model_imports_defaults();
}

namespace {
// Derives straight from CstmTest, without the chip and part rows that CstmSubRobotTest installs,
// as the weights and capacity checked here must be those of the demo data. No sub-monitor is
// opened either.
class CstmDemoRobotChart : public CstmTest {};
}  // namespace

// The starting robot of the demo data as the robot screen's gauge shows it: its weight (parts
// and arms) and its capacity (the legs' weight tolerance) are the assembly's, it lies inside
// the gauge and under its capacity, so the load reads and no overload shows.
TEST_F(CstmDemoRobotChart, TheDemoRobotsGaugeShowsItsLoadUnderItsCapacity) {
    CustomizeShared sh{};
    cstm_custom_data_init(&sh.saved);
    sh.edited = sh.saved;
    ParamSheet equipped, candidate;
    robot_chart_fill(&equipped, &candidate, sh);
    uint32_t parts[4];
    uint16_t arms[4], chips[16];
    for (int k = 0; k < 4; ++k) parts[k] = cd_part(sh.saved, k), arms[k] = cd_arms(sh.saved, 0, k);
    for (int i = 0; i < 16; ++i) chips[i] = cd_chip(sh.saved, i);
    RobotAssembly a{};
    // The assembly is built directly from the same saved parts, arms and chips, as a second route
    // to the figures. The chart's weight and capacity must equal its parameters 0 and 17 exactly.
    ASSERT_TRUE(robot_assembly_build(&a, parts, arms, chips, 0, false));
    EXPECT_EQ(candidate.weight, a.base.p[0]) << "the weight parameter";
    EXPECT_EQ(candidate.capacity, a.base.p[17]) << "the weight tolerance";
    EXPECT_GT(candidate.weight, 3000.0f);
    EXPECT_GT(candidate.capacity, candidate.weight);
    EXPECT_EQ(candidate.mobility_down, 0);
    const CstmWeightGauge g = cstm_weight_gauge(candidate);
    // On the gauge's scale from 3000 to 8000, blue above 0.1 means a weight over 3500, and a cap
    // below 1 means a capacity under 8000.
    EXPECT_GT(g.blue, 0.1f);
    EXPECT_LT(g.blue, g.cap);
    EXPECT_LT(g.cap, 1.0f);
    EXPECT_EQ(g.yellow, 0.0f);
    // The chart values are shares from 0 to 1, with 0.01 allowed on both sides for rounding.
    for (float c : candidate.chart) {
        EXPECT_GE(c, -0.01f);
        EXPECT_LE(c, 1.01f);
    }
}
