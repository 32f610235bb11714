// The ranking page view: its number rules, the row text checks, a whole page on a virtual
// clock without art (phases, list rows, profiles, cues) and, through the board, the masked
// name written back to the cache once.
#include "attract/rank_view.h"

#include <gtest/gtest.h>

#include "customize/robot_assembly.h"
#include "customize/cstm_rom.h"
#include "model/robparts.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "attract/event_banner.h"
#include "attract/rank_board.h"
#include "attract/rank_demo.h"
#include "base/bytes.h"
#include "base/task.h"
#include "core/frametiming.h"
#include "render/camera/camera.h"
#include "render/render_core.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "model/robmodel.h"

namespace {

uint8_t* row_of(RankCacheEntry& e, int row) { return e.answer + RANK_ROWS_OFS + size_t(row) * RANK_ROW_SIZE; }
std::string name_of(const uint8_t* r) { return std::string(reinterpret_cast<const char*>(r + RROW_NAME)); }
std::string shop_of(const uint8_t* r) { return std::string(reinterpret_cast<const char*>(r + RROW_SHOP)); }
void set_text(uint8_t* at, size_t cap, const char* text) {
    std::memset(at, 0, cap);
    std::memcpy(at, text, std::strlen(text));
}

RankCacheEntry demo_entry(int rows) {
    RankCacheEntry e;
    const std::vector<uint8_t> a = rank_demo_answer(0, rows);
    std::memcpy(e.answer, a.data(), a.size());
    e.valid = 1;
    return e;
}

TEST(RankViewRules, NumbersByTable) {
    struct Case {
        int32_t in, score, level;
    } cases[] = {
        {12345678, 9999999, 999}, {-2000000, -999999, 1}, {9999999, 9999999, 999}, {0, 0, 1}, {1000, 1000, 999}, {997, 997, 998},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rank_clamp_score(c.in), c.score) << c.in;
        EXPECT_EQ(rank_level_shown(c.in), c.level) << c.in;
    }
}

TEST(RankViewRules, RankChangeSpriteByTable) {
    struct Case {
        int32_t rank, previous;
        uint32_t sprite;
    } cases[] = {{3, 0, 0x90116}, {3, 5, 0x90116}, {3, 3, 0x90115}, {3, 2, 0x90114}, {1, -1, 0x90116}};
    for (const Case& c : cases) EXPECT_EQ(rank_change_sprite(c.rank, c.previous), c.sprite) << c.rank << " " << c.previous;
}

TEST(RankViewRules, PanelCompositionsByLayout) {
    struct Case {
        uint32_t layout;
        bool scramble, ribbons;
        int rank;
        const char* comp;
    } cases[] = {
        {RANK_LAYOUT_NATIONAL, false, false, 1, "1st"},         {RANK_LAYOUT_NATIONAL, false, true, 2, "2rd_2"},
        {RANK_LAYOUT_NATIONAL, true, false, 3, "3rd"},          {RANK_LAYOUT_EVENT, true, false, 2, "2nd_scramble"},
        {RANK_LAYOUT_EVENT, false, true, 3, "3rd"},             {RANK_LAYOUT_CAT2, true, true, 1, "1st"},
    };
    for (const Case& c : cases) {
        RankView v;
        v.layout = c.layout;
        v.scramble = c.scramble;
        EXPECT_STREQ(rank_panel_comp(&v, c.rank, c.ribbons), c.comp) << std::hex << c.layout << " " << c.rank;
    }
}

TEST(RankViewRules, RibbonsCountOnlyWhenTheThreeCountsAddUp) {
    uint8_t r[RANK_ROW_SIZE] = {};
    EXPECT_FALSE(rank_row_has_ribbons(r));
    bytes::put_u16le(r + RROW_RIBBONS + 4, 1);
    EXPECT_TRUE(rank_row_has_ribbons(r));
    EXPECT_FALSE(rank_row_has_ribbons(nullptr));
}

TEST(RankViewRules, CapacityLabelShowsTheTenthGreyAndAnOverflowRed) {
    const std::string fits = rank_capacity_label(12, 205);
    EXPECT_NE(fits.find("チップ容量 12/20"), std::string::npos) << fits;
    EXPECT_NE(fits.find("0xff7f7f7f.5"), std::string::npos) << fits;
    EXPECT_EQ(fits.find("0xffff0000"), std::string::npos);
    const std::string over = rank_capacity_label(21, 205);
    EXPECT_NE(over.find("0xffff000021"), std::string::npos) << over;
    EXPECT_NE(rank_capacity_label(0, -5).find("/0"), std::string::npos);
}

TEST(RankViewRules, ChipLayoutWithoutAChipTablePlacesNothing) {
    const uint16_t chips[12] = {1, 2, 3, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0};
    RankChipPlace out[12];
    int32_t used = -1;
    EXPECT_EQ(rank_chip_layout(chips, 100, out, &used), 0);
    EXPECT_EQ(used, 0);
}

class TextChecks : public ::testing::Test {
protected:
    RankCacheEntry e = demo_entry(50);
    RankView v;
    void SetUp() override { v.copy = &e; }
};

TEST_F(TextChecks, NgWordNameBecomesOneFullWidthAsteriskACharacter) {
    set_text(row_of(e, 1) + RROW_NAME, RROW_NAME_LEN, "Abバカx");
    EXPECT_TRUE(rank_row_mask_name(&v, 1));
    EXPECT_EQ(name_of(row_of(e, 1)), "＊＊＊＊＊");
    // Already masked: nothing more to change.
    EXPECT_FALSE(rank_row_mask_name(&v, 1));
}

TEST_F(TextChecks, TheViewsOwnListIsUsedWhenItHasWords) {
    v.ng = {u"pilot"};
    EXPECT_TRUE(rank_row_mask_name(&v, 7));
    EXPECT_EQ(name_of(row_of(e, 7)), "＊＊＊＊＊＊＊");
}

TEST_F(TextChecks, LongNamesKeepAtMost63Bytes) {
    std::string longname(40, 'a');
    longname.replace(0, 6, "バカ");
    set_text(row_of(e, 2) + RROW_NAME, RROW_NAME_LEN, longname.c_str());
    EXPECT_TRUE(rank_row_mask_name(&v, 2));
    const std::string got = name_of(row_of(e, 2));
    EXPECT_EQ(got.size(), 63u);
    EXPECT_EQ(row_of(e, 2)[RROW_NAME + 63], 0);
}

TEST_F(TextChecks, ShopLosesEveryHash) {
    set_text(row_of(e, 3) + RROW_SHOP, RROW_SHOP_LEN, "#DEMO# STORE#");
    EXPECT_TRUE(rank_row_strip_shop(&v, 3));
    EXPECT_EQ(shop_of(row_of(e, 3)), "DEMO STORE");
    EXPECT_FALSE(rank_row_strip_shop(&v, 3));
}

TEST_F(TextChecks, RowsOutside1To50AndEmptyNamesChangeNothing) {
    set_text(row_of(e, 0) + RROW_NAME, RROW_NAME_LEN, "バカ");
    set_text(row_of(e, 0) + RROW_SHOP, RROW_SHOP_LEN, "#");
    EXPECT_FALSE(rank_row_mask_name(&v, 0));
    EXPECT_FALSE(rank_row_strip_shop(&v, 0));
    EXPECT_FALSE(rank_row_mask_name(&v, 51));
    EXPECT_FALSE(rank_row_strip_shop(&v, 51));
    set_text(row_of(e, 4) + RROW_NAME, RROW_NAME_LEN, "");
    EXPECT_FALSE(rank_row_mask_name(&v, 4));
    RankView none;
    EXPECT_FALSE(rank_row_mask_name(&none, 1));
    // An empty row keeps its reset "NO-ENTRY", which the word list reserves.
    RankCacheEntry few = demo_entry(5);
    v.copy = &few;
    EXPECT_FALSE(rank_row_mask_name(&v, 10));
    EXPECT_EQ(name_of(row_of(few, 10)), "NO-ENTRY");
}

class Page : public ::testing::Test {
protected:
    void SetUp() override {
        frame_step_scale = 1;
        nominal_fps = 60;
        task_system_init();
    }
    void TearDown() override { close_all_tasks(); }
    // Steps the view to its end; the phases it went through, in order, once each.
    std::vector<int> run(RankView& v, int* frames) {
        std::vector<int> phases;
        int n = 0;
        while (n < 20000) {
            if (phases.empty() || phases.back() != v.phase) phases.push_back(v.phase);
            if (rank_view_step(&v)) break;
            ++n;
        }
        *frames = n;
        return phases;
    }
};

TEST_F(Page, WholePageWithoutArtGoesThroughEveryPhase) {
    RankCacheEntry e = demo_entry(50);
    set_text(row_of(e, 1) + RROW_NAME, RROW_NAME_LEN, "バカ");
    set_text(row_of(e, 30) + RROW_SHOP, RROW_SHOP_LEN, "#30");
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 0, false, false);
    EXPECT_EQ(v.layout, RANK_LAYOUT_NATIONAL);
    int frames = 0;
    const std::vector<int> phases = run(v, &frames);
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 3, 4, 5, 6, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(v.rows_scrolled, 47);
    EXPECT_EQ(v.profile, 3);
    EXPECT_TRUE(v.seen);
    EXPECT_TRUE(v.modified);
    EXPECT_EQ(name_of(row_of(e, 1)), "＊＊");
    EXPECT_EQ(shop_of(row_of(e, 30)), "30");
    // 47 rows at 34 frames, the hold, three profiles of 170 + 60 + 490 frames at least.
    EXPECT_GE(frames, 47 * 34 + 20 + 180 + 3 * 720);
    EXPECT_LT(frames, 47 * 34 + 20 + 180 + 3 * 800 + 100);
    rank_view_close(&v);
    EXPECT_FALSE(v.active);
    EXPECT_TRUE(rank_view_step(&v));  // a closed view is done at once
}

// Each profile dresses its robot by the menu preview's rule for the row's class (camera eye
// and target, drawn with the showcase camera), turns the sub-view's viewport on and off
// again, and widens the showcase camera to 80 degrees.
TEST_F(Page, EveryProfileShowsItsRobotThroughTheShowcase) {
    RankCacheEntry e = demo_entry(50);
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 0, false, false);
    std::vector<int> viewport;  // 1 on, 0 off
    std::vector<std::vector<float>> eyes;  // the camera's eye as each profile turned the viewport on
    std::set<const RobModel*> showcased;
    float widest = 0;
    bool on = false;
    for (int n = 0; n < 20000 && !rank_view_step(&v); ++n) {
        widest = std::max(widest, camera_table.slots[RANK_SHOWCASE_CAMERA].fov_y);
        const ViewportOverride& o = game_display.subview_viewport;
        if ((o.enabled != 0) != on) {
            on = o.enabled != 0;
            viewport.push_back(on);
            if (on) {
                EXPECT_EQ(o.x, -15);
                EXPECT_EQ(o.y, -30);
                const float* eye = camera_table.slots[RANK_SHOWCASE_CAMERA].eye;
                eyes.push_back({eye[0], eye[1], eye[2]});
            }
        }
        for (const RobModel* m : v.model)
            if (m && m->view_class == 1) showcased.insert(m);
    }
    rank_view_close(&v);
    EXPECT_EQ(game_display.subview_viewport.enabled, 0);
    if (showcased.empty()) GTEST_SKIP() << "no robot model could be made here";
    EXPECT_EQ(showcased.size(), 3u);
    EXPECT_EQ(viewport, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_NEAR(widest, RANK_SHOWCASE_FOV_MAX, 1e-4f);
    // Each eye is the preview's for one of the top three's classes.
    std::vector<std::vector<float>> want;
    for (int rank = 1; rank <= 3; ++rank) {
        const uint8_t* r = row_of(e, rank);
        uint16_t weapons[4];
        for (int i = 0; i < 4; ++i) weapons[i] = bytes::get_u16le(r + RROW_WEAPONS + 2 * size_t(i));
        RankShowcaseView view;
        if (!rank_showcase_setup(int(bytes::get_u32le(r + RROW_CLASS)), weapons, &view)) view = RankShowcaseView{};
        want.push_back({view.eye[0], view.eye[1], view.eye[2]});
    }
    ASSERT_EQ(eyes.size(), 3u);
    for (const std::vector<float>& eye : eyes) EXPECT_NE(std::find(want.begin(), want.end(), eye), want.end());
}

// The showcase's arms: the row's four weapons in its class's place of the 16 ids, none
// elsewhere; a class out of range takes the first place.
TEST(RankShowcase, WeaponsInTheClassPlace) {
    const uint16_t w[4] = {11, 12, 13, 14};
    for (int cls : {0, 2, 3, 7}) {
        uint16_t ids[16];
        rank_showcase_arms(cls, w, ids);
        const int c = cls > 3 ? 0 : cls;
        for (int i = 0; i < 16; ++i) EXPECT_EQ(ids[i], i / 4 == c ? w[i % 4] : 0xFFFF) << cls << " " << i;
    }
}

// Event layouts show the event's downloaded banner when it is loaded, else its name.
TEST_F(Page, EventTitleSpriteOrName) {
    for (const bool loaded : {true, false}) {
        EventBanner banner(77, loaded);
        RankCacheEntry e = demo_entry(10);
        RankView v;
        rank_view_open(&v, &e);
        rank_view_select_entry(&v, 5, false, false);
        v.event_id = 77;
        rank_view_step(&v);  // phase 0 sets the titles up
        EXPECT_EQ(v.event_title.has_sprite, loaded ? 1 : 0);
        EXPECT_EQ(v.event_title.sprite, loaded ? int32_t(spr_make_id(65, 0)) : -1);
        EXPECT_EQ(v.event_title.sprite, banner.sprite());
        rank_view_close(&v);
    }
}

TEST_F(Page, AVettedCopyIsNotCheckedAgain) {
    RankCacheEntry e = demo_entry(50);
    e.vetted = 1;
    set_text(row_of(e, 1) + RROW_NAME, RROW_NAME_LEN, "バカ");
    set_text(row_of(e, 2) + RROW_SHOP, RROW_SHOP_LEN, "#2");
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 4, true, false);
    EXPECT_EQ(v.layout, RANK_LAYOUT_CAT2);
    int frames = 0;
    const std::vector<int> phases = run(v, &frames);
    // Event layouts skip the closing title (phase 7).
    EXPECT_EQ(phases.back(), 9);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), 7), 0);
    EXPECT_TRUE(v.seen);
    EXPECT_FALSE(v.modified);
    EXPECT_EQ(name_of(row_of(e, 1)), "バカ");
    EXPECT_EQ(shop_of(row_of(e, 2)), "#2");
    rank_view_close(&v);
}

TEST_F(Page, AHalfEmptyListStillShowsEveryPhaseAndSeesRankOne) {
    RankCacheEntry e = demo_entry(0);  // every row NO-ENTRY
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 5, false, true);
    EXPECT_EQ(v.layout, RANK_LAYOUT_EVENT);
    EXPECT_TRUE(v.scramble);
    int frames = 0;
    run(v, &frames);
    EXPECT_EQ(v.phase, 9);
    EXPECT_TRUE(v.seen);
    EXPECT_FALSE(v.modified);
    rank_view_close(&v);
}

TEST_F(Page, BoardWritesTheMaskedNameBackOnceAndLaterPagesSkipTheChecks) {
    rank_cache_clear();
    RankCacheEntry* e = rank_cache_entry(0);
    *e = demo_entry(50);
    set_text(row_of(*e, 1) + RROW_NAME, RROW_NAME_LEN, "バカ");
    ASSERT_NE(rank_board_open(0), nullptr);
    int n = 0;
    bool saw_profile_phase = false;
    while (!rank_board_is_gone() && n < 30000) {
        run_tasks();
        const int p = rank_view_of_board()->phase;
        if (rank_view_of_board()->active && p >= 3 && p <= 7) saw_profile_phase = true;
        ++n;
    }
    EXPECT_TRUE(rank_board_is_gone());
    EXPECT_TRUE(saw_profile_phase);
    EXPECT_EQ(e->vetted, 1);
    EXPECT_EQ(name_of(row_of(*e, 1)), "＊＊");
    EXPECT_FALSE(rank_view_of_board()->active);
}

}  // namespace

namespace {

// Reset rows take the default custom data's robot block; rows 1..3 their built-in robots
// with the default weapons of their class.
TEST(RankRowReset, RobotBlocksByRow) {
    CustomData cd;
    ASSERT_TRUE(cstm_custom_data_init(&cd));
    struct Case {
        int index;
        uint16_t part0;
        uint32_t cls;
    } cases[] = {{0, cd_part(cd, 0), 0}, {1, 122, 0}, {2, 134, 1}, {3, 146, 3}, {4, cd_part(cd, 0), 0}, {50, cd_part(cd, 0), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        uint8_t r[RANK_ROW_SIZE];
        std::memset(r, 0x5A, sizeof r);
        rank_row_reset(r, c.index);
        EXPECT_EQ(bytes::get_u16le(r + RROW_RANK), 0);
        EXPECT_EQ(name_of(r), "NO-ENTRY");
        EXPECT_EQ(bytes::get_u16le(r + RROW_PARTS), c.part0);
        EXPECT_EQ(bytes::get_u32le(r + RROW_CLASS), c.cls);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes::get_u16le(r + RROW_WEAPONS + 2 * size_t(i)), cd_arms(cd, int(c.cls), i));
        EXPECT_EQ(bytes::get_u16le(r + RROW_CHIPS), cd_chip(cd, 0) ? cd_chip(cd, 0) : 0xFFFF);
        for (int i = 1; i < 16; ++i) EXPECT_EQ(bytes::get_u16le(r + RROW_CHIPS + 2 * size_t(i)), cd_chip(cd, i) ? cd_chip(cd, i) : 0xFFFF);
        EXPECT_EQ(std::memcmp(r + RROW_EMBLEM, cd.b + cdoff::EMBLEM, 8), 0);
    }
}

// A top-three row's robot block through the customise checks, with our demo item table: a
// clean row is left alone; an item of the wrong kind or unknown to the table becomes the
// starting set's, and nothing else in the block moves.
TEST(RankRowFixCustom, InvalidItemsBecomeTheStartingSets) {
    uint8_t r[RANK_ROW_SIZE];
    rank_row_reset(r, 4);
    bytes::put_u16le(r + RROW_PARTS, 0x4321);
    EXPECT_FALSE(rank_row_fix_custom(r));  // no item table: nothing is judged
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    CustomData cd;
    ASSERT_TRUE(cstm_custom_data_init(&cd));
    rank_row_reset(r, 4);  // the starting set's block
    EXPECT_FALSE(rank_row_fix_custom(r));
    struct Case {
        const char* what;
        size_t off;
        uint16_t bad;
        uint16_t expect;
    } cases[] = {
        {"part unknown to the table", RROW_PARTS, 0x4321, cd_part(cd, 0)},
        {"weapon unknown to the table", RROW_WEAPONS + 2, 0x4321, cd_arms(cd, 0, 1)},
        {"avatar slot holding a robot part", RROW_AVATAR, cd_part(cd, 0), cd_avatar(cd, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rank_row_reset(r, 4);
        uint8_t before[RANK_ROW_SIZE];
        bytes::put_u16le(r + c.off, c.bad);
        std::memcpy(before, r, sizeof r);
        EXPECT_TRUE(rank_row_fix_custom(r));
        EXPECT_EQ(bytes::get_u16le(r + c.off), c.expect);
        before[c.off] = r[c.off], before[c.off + 1] = r[c.off + 1];
        EXPECT_EQ(std::memcmp(before, r, sizeof r), 0);
    }
    EXPECT_FALSE(rank_row_fix_custom(nullptr));
    cstm_table_release();
}

}  // namespace

#include "model/avatar.h"
#include "model/emblem.h"

namespace {

// The top three's avatars and emblems are made on the page's first frame and released by
// the close (the pools hold none afterwards).
TEST(RankViewAssets, TopThreeAvatarsAndEmblemsLiveWithThePage) {
    frame_step_scale = 1;
    task_system_init();
    avatar_pool_construct();
    avatar_pool_enable();
    emblem_pool_construct();
    emblem_pool_init();
    const int avatars = avatar_pool_used(), emblems = emblem_pool_used();
    RankCacheEntry e = demo_entry(50);
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 0, false, false);
    rank_view_step(&v);
    int made = 0;
    for (int i = 0; i < 3; ++i) made += (v.avatar[i] != nullptr) + (v.emblem[i] != nullptr);
    EXPECT_GT(made, 0);
    EXPECT_GE(avatar_pool_used() + emblem_pool_used(), avatars + emblems + made);
    for (int n = 0; n < 100 && v.load_state != 2; ++n) rank_view_step(&v);
    EXPECT_EQ(v.load_state, 2);
    rank_view_close(&v);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.avatar[i], nullptr);
        EXPECT_EQ(v.emblem[i], nullptr);
    }
    EXPECT_EQ(avatar_pool_used(), avatars);
    EXPECT_EQ(emblem_pool_used(), emblems);
}

// The top three's robots load through their custom-data loaders before the profiles show
// (the demo robot's object set, whose background load stalls, holds the page at load state
// 1), and the close gives back every reference the loaders took.
TEST(RankViewAssets, TopThreeRobotsLoadBeforeTheProfilesAndAreFreedOnce) {
    CstmDemoRom rom;
    ASSERT_NO_FATAL_FAILURE(rom.open());
    const std::vector<uint8_t> parts = robot_assembly_demo_parts_file();
    ASSERT_TRUE(rob_parts_data_load_from(parts.data(), parts.size(), nullptr, nullptr));
    const int robot_set = objset_find_set("robot_demo");
    ASSERT_GE(robot_set, 0);
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    frame_step_scale = 1;
    task_system_init();
    RankCacheEntry e = demo_entry(50);
    RankView v;
    rank_view_open(&v, &e);
    rank_view_select_entry(&v, 0, false, false);
    for (int n = 0; n < 20; ++n) rank_view_step(&v);
    EXPECT_EQ(v.load_state, 1);
    EXPECT_TRUE(objset_is_loading(robot_set));
    for (int n = 0; n < 400 && v.load_state != 2; ++n) {
        objset_step();  // the background load goes on
        rank_view_step(&v);
    }
    EXPECT_EQ(v.load_state, 2);
    rank_view_close(&v);
    EXPECT_EQ(CstmDemoRom::sets_held(), 0);
    for (const CustomDataLoader& l : v.loader) EXPECT_EQ(l.state, 0);
    cstm_table_release();
    rob_parts_data_free();
    CstmDemoRom::close();
}

}  // namespace
