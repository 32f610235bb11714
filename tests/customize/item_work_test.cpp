// Item work: condition tests by table, chains, the unlock list, recent list and draws.
#include "customize/item_work.h"

#include <functional>
#include <map>

#include "customize/custom_data.h"
#include "cstm_fixture.h"
#include "score/medal.h"

namespace {
// The returned reference is the item's own block in the shared item table, so a write through it
// is seen by each later lookup of that id. The id must name an existing item, since the pointer is
// used without a null check.
CustomCondition& own_block(uint32_t id) { return const_cast<CustomItem*>(cstm_get_item(id))->cond; }
}  // namespace

TEST_F(CstmTest, EachConditionTestByTable) {
    // One condition block is judged twice, so a row carries two flag words and two expected
    // results. `block` fills in the fields the flags refer to, and `stats` puts the player in the
    // state to be judged.
    struct Case {
        const char* name;
        uint32_t unlock, acquire;
        std::function<void(CustomCondition&)> block;
        std::function<void()> stats;
        bool unlock_met, acquire_met;
    };
    auto none = [](CustomCondition&) {};
    auto nostats = [] {};
    auto career = [](CustomCondition& c) {
        c.medals[0][0] = 0x8000 | 0x8;
        c.medals[0][1] = 1;
    };
    // The medal counters are 16-bit values from byte 108 of the stats, so medal m sits at 108 +
    // 2m. The "medals" row below uses the same layout: medal 7 is at 108 + 14.
    auto every_medal_once = [&] {
        for (int m = 0; m < MEDAL_ROWS; ++m) stat_u16(108 + 2 * size_t(m), 1);
    };
    // Flags in one word are alternatives: with 0x6 the total is still 0, but the value at byte 4
    // reaches 5 and that is enough. Class records are 28 bytes apart, so class 2 is read at 868 +
    // 56 and class 3 at 860 + 84. Bit 0x40000 next to 0x400 moves the level test from byte 637 to
    // byte 609, which is why 5 and 4 against level 5 fails. Medal index 500 asks for a count of 0,
    // which any counter would meet, so its failure comes from the index.
    const Case cases[] = {
        {"shop flag alone", 0, 0x800, none, nostats, false, false},
        {"exchange flag alone", 0, 0x1000, none, nostats, false, false},
        {"always", 0x1, 0x1, none, nostats, true, true},
        {"total reached", 0x2, 0x2, [](CustomCondition& c) { c.threshold1 = 100; }, [&] { stat_u32(96, 100); }, true, true},
        {"total short", 0x2, 0x2, [](CustomCondition& c) { c.threshold1 = 100; }, [&] { stat_u32(96, 99); }, false, false},
        {"alternatives: value met", 0x6, 0x6, [](CustomCondition& c) { c.threshold1 = 100; c.threshold2 = 5; }, [&] { stat_u32(4, 5); }, true, true},
        {"class value of class 2", 0x8, 0x8, [](CustomCondition& c) { c.key_value = 2; c.threshold2 = 7; }, [&] { stat_u32(868 + 56, 7); }, true, true},
        {"class value, class out of range", 0x8, 0x8, [](CustomCondition& c) { c.key_value = 9; c.threshold2 = -1; }, nostats, false, false},
        {"class totals test class 3", 0x240, 0x240, [](CustomCondition& c) { c.threshold1 = 50; }, [&] { stat_u32(860 + 84, 50); stat_u32(860, 0); }, true, true},
        {"class totals: class 0 does not count", 0x240, 0x240, [](CustomCondition& c) { c.threshold1 = 50; }, [&] { stat_u32(860, 50); }, false, false},
        {"level A", 0x400, 0x400, [](CustomCondition& c) { c.level = 5; }, [&] { stat_u8(637, 5); }, true, true},
        {"level A' for a pool item", 0, 0x40400, [](CustomCondition& c) { c.level = 5; }, [&] { stat_u8(637, 5); stat_u8(609, 4); }, false, false},
        {"level B", 0x1000000, 0x1000000, [](CustomCondition& c) { c.level = 3; }, [&] { stat_u8(670, 3); }, true, true},
        {"level C", 0x2000000, 0x2000000, [](CustomCondition& c) { c.level = 3; }, [&] { stat_u8(671, 2); }, false, false},
        {"level D", 0x4000000, 0x4000000, [](CustomCondition& c) { c.level = 3; }, [&] { stat_u8(711, 3); }, true, true},
        {"materials", 0, 0x2000, [](CustomCondition& c) { c.materials[0][0] = 4; c.materials[0][1] = 6; c.materials[1][0] = 0xFFFF; }, [&] { counter(4, 6); }, false, true},
        {"materials short", 0, 0x2000, [](CustomCondition& c) { c.materials[0][0] = 4; c.materials[0][1] = 6; }, [&] { counter(4, 5); }, false, false},
        {"medals", 0, 0x4000, [](CustomCondition& c) { c.medals[2][0] = 7; c.medals[2][1] = 2; }, [&] { stat_u16(108 + 14, 2); }, false, true},
        {"medal index out of range", 0, 0x4000, [](CustomCondition& c) { c.medals[0][0] = 500; c.medals[0][1] = 0; }, nostats, false, false},
        // A career condition: the first medal pair is a flag word (0x8000, and the medal filter:
        // bit 3, the graded medals) and the count every such medal needs.
        {"career met", 0, 0x8000, career, every_medal_once, false, true},
        {"career short", 0, 0x8000, career, nostats, false, false},
        {"career without its flag", 0, 0x8000, [](CustomCondition& c) { c.medals[0][0] = 0x8; c.medals[0][1] = 1; },
         every_medal_once, false, false},
        {"markers alone are met", 0, 0x10000, none, nostats, false, true},
        {"merge-carried is never met", 0, 0x400000, none, nostats, false, false},
        {"required owned (acquire)", 0x20, 0x200000, [](CustomCondition& c) { c.required[0] = 122; }, nostats, true, true},
        {"required not owned", 0x20, 0x200000, [](CustomCondition& c) { c.required[0] = 134; }, nostats, false, false},
        {"required-items set", 0x10, 0x10, none, [] { cstm_owned_set(3001, true, battle_setup().rule.required_items); }, true, true},
        {"class key value", 0, 0x800000, [](CustomCondition& c) { c.key_value = 5; }, [&] { stat_u16(652, 5); }, false, true},
        {"unlock ignores shop bits only outside 0..26", 0x800, 0, none, nostats, false, false},
    };
    CustomItemWork w;
    cstm_item_work_clear(&w);
    // Granted once, before the loop, because all rows share this work. The "required owned" row
    // needs 122 to be owned, and "required not owned" needs 134 to stay unowned.
    cstm_owned_set(122, true, iw_set_ptr(w, iwoff::OWNED));
    for (const Case& c : cases) {
        // Without this reset a row would inherit the stats of the one before: "career short" sets
        // none and would pass on the medals left by "career met".
        player.pd.stats = PlayerStats();
        // The rule's set is global as well, and the "required-items set" row puts item 3001 in it.
        std::memset(battle_setup().rule.required_items, 0, sizeof battle_setup().rule.required_items);
        CustomCondition& b = own_block(3001);
        // The block is blanked first, then the flags are set, and `block` comes last, so it only
        // has to name the fields its row needs and could even change the flags.
        b = CustomCondition();
        b.unlock = c.unlock;
        b.acquire = c.acquire;
        c.block(b);
        c.stats();
        EXPECT_EQ(cstm_cond_check_unlock(&w, 3001, nullptr), c.unlock_met) << c.name;
        EXPECT_EQ(cstm_cond_check_acquire(&w, 3001, nullptr), c.acquire_met) << c.name;
    }
}

TEST_F(CstmTest, ChainsPassOnAnyBlockAndUseTheAlternateLevels) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    // 137: level B 4, else level C 6 (row), else level D 7 (row).
    EXPECT_FALSE(cstm_item_acquire_met(&w, 137));
    // The first two blocks still fail here, so the pass comes from the third one alone.
    stat_u8(711, 7);
    EXPECT_TRUE(cstm_item_acquire_met(&w, 137));
    // Level D is cleared again so that the next pass can only come from the level C block.
    player.pd.stats = PlayerStats();
    stat_u8(671, 6);
    EXPECT_TRUE(cstm_item_acquire_met(&w, 137));
    // Use test on the alternate levels.
    CustomCondition& b = own_block(3024);
    // The use test reads byte 609 for flag 0x400, not byte 637 as the plain acquire test does. A 9
    // in byte 637 therefore leaves level 3 unmet until byte 609 holds 3.
    b.use = 0x400;
    b.level = 3;
    stat_u8(637, 9);
    EXPECT_FALSE(cstm_item_simple_met(3024));
    stat_u8(609, 3);
    EXPECT_TRUE(cstm_item_simple_met(3024));
    EXPECT_TRUE(cstm_item_simple_met(21));  // use flags 0
    EXPECT_FALSE(cstm_item_simple_met(0));
}

TEST_F(CstmTest, ObtainabilityAndClassConditions) {
    EXPECT_TRUE(cstm_item_is_obtainable(21));      // always
    EXPECT_FALSE(cstm_item_is_obtainable(3001));   // every block must pass: its own is a bare shop block
    EXPECT_FALSE(cstm_item_is_obtainable(3021));   // exchange only
    EXPECT_TRUE(cstm_item_is_obtainable(36));      // unlock listed
    EXPECT_TRUE(cstm_item_is_obtainable(18173));   // a chip with unlock flags
    // Only the unlock flags change between the two checks of this chip, which shows that they
    // alone made it obtainable.
    own_block(18173).unlock = 0;
    EXPECT_FALSE(cstm_item_is_obtainable(18173));
    EXPECT_TRUE(cstm_item_has_class_cond(3001, 3));
    EXPECT_FALSE(cstm_item_has_class_cond(3001, 4));
    EXPECT_TRUE(cstm_item_has_level_d_cond(137, 7));
}

TEST_F(CstmTest, UnlockListRowsAndVersionGate) {
    const CustomUnlockRow* r25 = cstm_item_unlock_row(25);  // 0x402: total 1000 or level A 5
    ASSERT_NE(r25, nullptr);
    EXPECT_FALSE(cstm_unlock_row_met(r25, false));
    // 0x402 is 0x400 | 0x2, and either half is enough. The level is tried first with a total of 0,
    // then the stats are reset and the total is tried with level 0.
    stat_u8(637, 5);
    EXPECT_TRUE(cstm_unlock_row_met(r25, false));
    player.pd.stats = PlayerStats();
    stat_u32(96, 1000);
    EXPECT_TRUE(cstm_unlock_row_met(r25, false));
    stat_u8(637, 20);
    const CustomUnlockRow* newer = cstm_item_unlock_row(6296);  // version 5.0
    EXPECT_TRUE(cstm_unlock_row_met(newer, false));
    CustomItemWork w;
    cstm_item_work_clear(&w);
    // Both the total of 1000 and level 20 are in place by now, and the pass reports 4. An item it
    // grants is entered in the owned set and in the unlocked set, as 6296 shows.
    EXPECT_EQ(cstm_item_work_eval_unlock_list(&w, false), 4);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 6296));
    EXPECT_TRUE(cstm_item_work_is_unlocked(&w, 6296));
    // The major version is in the top byte. The gate passes when the given version is older than
    // the row's: 0x02000000 is below 3.0 and passes, 0x05000000 is not, and 0 is below 5.0.
    EXPECT_TRUE(cstm_version_gate(0, newer, true));
    EXPECT_FALSE(cstm_version_gate(0x05000000, cstm_item_unlock_row(36), true));  // not older than 3.0
    EXPECT_TRUE(cstm_version_gate(0x02000000, cstm_item_unlock_row(36), true));
}

TEST_F(CstmTest, SetupGrantsAndCollectsRecent) {
    CustomData cd;
    cstm_custom_data_init(&cd);
    // The stats have to be in place before the setup call, which evaluates the conditions against
    // them.
    stat_u8(637, 10);  // level A 10: the class rows 2..4, parts 158.., voice packs
    CustomItemWork w;
    const int recent = cstm_item_work_setup(&w, 7, cd);
    EXPECT_EQ(iw_get(w, iwoff::OWNER), 7);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 158));
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 9564));
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 170));    // level 15
    // Items on the unlock list are left to cstm_item_work_eval_unlock_list, so setup alone does
    // not make them owned.
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 25));     // unlock listed: not granted here
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 3080));   // shop
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 1950 + 10)); // names are not evaluated
    EXPECT_TRUE(cstm_item_work_is_recent(&w, 158));
    EXPECT_GT(recent, 0);
    // The change is measured against a saved copy of the owned set. Setup saves after granting, so
    // even a newly granted item counts as unchanged.
    EXPECT_EQ(cstm_item_work_owned_change(&w, 158), 0);  // saved after setup
}

TEST_F(CstmTest, RecentListKeepsTwentyFour) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    std::vector<uint16_t> ids;
    // Ids may have gaps, so only those with an item are taken. 25 are needed, one more than the
    // list holds, and ids[24] is read below.
    for (uint32_t id = 1; id <= CSTM_ID_MAX && ids.size() < 25; ++id)
        if (cstm_get_item(id)) ids.push_back(uint16_t(id));
    for (uint16_t id : ids) {
        cstm_item_work_mark_unlocked(&w, id);
        EXPECT_TRUE(cstm_item_work_recent_update(&w, id, true));
    }
    // The return value tells whether the list changed: adding an id already in it gives false, and
    // so does removing one that is not there.
    EXPECT_FALSE(cstm_item_work_recent_update(&w, ids[24], true));
    EXPECT_FALSE(cstm_item_work_is_recent(&w, ids[0]));
    EXPECT_TRUE(cstm_item_work_is_recent(&w, ids[1]));
    EXPECT_TRUE(cstm_item_work_is_recent(&w, ids[24]));
    EXPECT_TRUE(cstm_item_work_recent_update(&w, ids[5], false));
    EXPECT_FALSE(cstm_item_work_recent_update(&w, ids[5], false));
    EXPECT_FALSE(cstm_item_work_recent_update(&w, 0, true));
    // Prune drops entries that are no longer unlocked. Each id was marked unlocked before it was
    // added, so taking the mark from ids[6] leaves exactly one to drop.
    cstm_owned_set(ids[6], false, iw_set_ptr(w, iwoff::UNLOCKED));
    EXPECT_EQ(cstm_item_work_recent_prune(&w), 1);
}

TEST_F(CstmTest, SeededPoolDrawsOverThreeItems) {
    // Pool key 1 for character 0: colour 17327 (10), emblem 4600 (30), avatar 310 (20).
    CustomItemWork w;
    cstm_item_work_clear(&w);
    uint16_t list[8];
    int n = 0;
    // The return value is the summed weight, 10 + 30 + 20 = 60, while the number of items comes
    // back through n.
    EXPECT_EQ(cstm_pool_collect(&w, list, 8, &n, 0x40a, 0, 0x100000, 1, true), 60u);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(cstm_pool_count_keyed(1, &w, 0), 3);
    EXPECT_EQ(cstm_pool_count_keyed(1, &w, 1), 3);  // 15003 instead of 310
    EXPECT_EQ(cstm_pool_count_keyed(0, &w, 0), 0);
    std::map<uint16_t, int> seen;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        // The first random number after seeding is taken here to predict the draw. The same seed
        // is set again below so that the draw gets that same number.
        game_srand(seed);
        const int r = game_rand() % 60;
        // A draw grants its item and so takes it out of the pool. Clearing brings all three back,
        // and with them the total weight of 60.
        cstm_item_work_clear(&w);
        game_srand(seed);
        const uint16_t got = cstm_pool_draw(0x100000, &w, 0x40a, 0, 1);
        ASSERT_NE(got, 0);
        EXPECT_TRUE(cstm_item_work_is_owned(&w, got));
        // Walk of the own weights in id order: 310 (20), 4600 (30), 17327 (10).
        const uint16_t expect = r <= 20 ? 310 : r <= 50 ? 4600 : 17327;
        // The bounds are inclusive: r of 0 to 20 gives 310, 21 to 50 gives 4600 and 51 to 59 gives
        // 17327. A roll of exactly 20 still belongs to the first item.
        EXPECT_EQ(got, expect) << seed;
        ++seen[got];
    }
    EXPECT_EQ(seen.size(), 3u);
    // Owned items leave the pool; an empty pool draws nothing.
    cstm_item_work_clear(&w);
    for (int i = 0; i < 3; ++i) EXPECT_NE(cstm_pool_draw(0x100000, &w, 0x40a, 0, 1), 0);
    EXPECT_EQ(cstm_pool_draw(0x100000, &w, 0x40a, 0, 1), 0);
    // All three items are owned at this point, and the kind mask picks which are counted: one
    // colour, then colour and emblem together. The avatar is in neither mask.
    EXPECT_EQ(cstm_pool_count_a(&w, CSTM_KIND_COLOUR, 0), 1);
    EXPECT_EQ(cstm_pool_count_b(&w, CSTM_KIND_COLOUR | CSTM_KIND_EMBLEM, 0), 2);
}

TEST_F(CstmTest, MilestoneDrawsGrantOnCrossing) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    // The stat holds the value after the gain, and the second argument is the gain. Here 39 -> 49
    // stays below 50, so nothing is drawn.
    stat_u32(100, 49);
    EXPECT_EQ(cstm_milestone_draw(&w, 10, CSTM_KIND_AVATAR, 0), 0);
    stat_u32(100, 55);  // 45 -> 55 crosses 50
    EXPECT_EQ(cstm_milestone_draw(&w, 10, CSTM_KIND_AVATAR, 0), 1);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 300));
    EXPECT_EQ(cstm_milestone_draw(&w, 10, CSTM_KIND_AVATAR, 0), 0);  // owned: no more
    stat_u32(96, 210);  // 150 -> 210 crosses 200 (threshold 100, step 100)
    EXPECT_EQ(cstm_milestone_draw(&w, 60, CSTM_KIND_EMBLEM, 0), 1);
    EXPECT_TRUE(cstm_item_work_is_owned(&w, 18163));
    EXPECT_EQ(cstm_milestone_draw(nullptr, 60, CSTM_KIND_EMBLEM, 0), 0);
}

TEST_F(CstmTest, RuleOverridesChangeShopBlocks) {
    EXPECT_FALSE(cstm_apply_rule_overrides());
    // The overrides depend on these rule flags: with none set the call above returns false. Once
    // applied they are written into the item table, so plain lookups see the new price.
    battle_setup().rule.flags = 0x180;
    EXPECT_TRUE(cstm_apply_rule_overrides());
    EXPECT_EQ(cstm_get_item(3001)->cond.price, 10);
    EXPECT_EQ(cstm_item_condition(3001, 0)->price, 10);  // chain block with 0x800
    EXPECT_EQ(cstm_get_item(18322)->cond.acquire, 0x800u);
    EXPECT_EQ(cstm_item_condition(18322, 9)->medals[0][0], 0xFFFF);
    EXPECT_EQ(cstm_get_item(21)->cond.price, 0);  // not a shop block
}

TEST_F(CstmTest, MaterialsOfTheUnlockListAndScrap) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    EXPECT_EQ(cstm_unlock_list_count(0), 4);
    uint16_t out[35] = {};
    // Scrapping needs an owned item and takes it away, which is why the second call at the end
    // fails. The yield is stored by material index: 10 of material 2 and 5 of material 3.
    cstm_owned_set(147, true, iw_set_ptr(w, iwoff::OWNED));
    EXPECT_TRUE(cstm_item_scrap(147, &w, out));
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[3], 5);
    EXPECT_FALSE(cstm_item_work_is_owned(&w, 147));
    EXPECT_FALSE(cstm_item_scrap(147, &w, out));
}
