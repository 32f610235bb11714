// Custom data: ownership layouts, the starting set, avatar characters and the repairs.
#include "customize/custom_data.h"

#include "cstm_fixture.h"
#include "customize/item_work.h"

namespace {
// Walks the ids upwards from 1, so the result is sorted and an expected list must be in ascending
// order to match. Id 0 stands for no item and is left out.
std::vector<uint16_t> owned_ids(const uint8_t* info) {
    std::vector<uint16_t> out;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_is_owned(id, info)) out.push_back(uint16_t(id));
    return out;
}
}  // namespace

TEST_F(CstmTest, OwnershipBitsFollowTheLayout) {
    struct Layout {
        bool (*set)(uint32_t, bool, uint8_t*);
        bool (*test)(uint32_t, const uint8_t*);
        size_t avatar_at;
    };
    // Each setter is paired with the test of the same layout. The avatar bitmap starts at a
    // different byte in each of them, so mixing a pair would read the wrong bits.
    const Layout layouts[] = {{cstm_owned_set, cstm_item_is_owned, 604},
                              {cstm_owned_set_v680, cstm_owned_test_v680, 548},
                              {cstm_owned_set_v616, cstm_owned_test_v616, 484},
                              {cstm_owned_set_v596, cstm_owned_test_v596, 464}};
    for (const Layout& l : layouts) {
        // Zeroed anew for each layout, because the next check compares a whole byte: part 2 alone
        // is bit 2, which is 0x04.
        uint8_t info[756] = {};
        ASSERT_TRUE(l.set(15003, true, info));  // character 1, part 2
        EXPECT_EQ(info[l.avatar_at], 0x04);
        EXPECT_TRUE(l.test(15003, info));
        EXPECT_TRUE(l.test(250, info));  // same part number of another character: the bitmap cannot tell
        const uint16_t general = cstm_get_item(3001)->own_index;
        ASSERT_TRUE(l.set(3001, true, info));
        // The general bitmap starts at the beginning of the block in all four layouts, so one
        // plain bit test with the item's own index serves them all.
        EXPECT_TRUE(cstm_bit_test(general, info));
        // The result tells whether the id was accepted, not the new state, so clearing a bit
        // returns true as well.
        EXPECT_TRUE(l.set(3001, false, info));
        EXPECT_FALSE(l.test(3001, info));
        for (uint32_t bad : {0u, 0xFFFFu, 18527u, 500u}) {
            EXPECT_FALSE(l.set(bad, true, info)) << bad;
            EXPECT_FALSE(l.test(bad, info)) << bad;
        }
        EXPECT_FALSE(l.set(3001, true, nullptr));
    }
    uint8_t info[756] = {};
    EXPECT_FALSE(cstm_owned_set_if_block(nullptr, 3001, true));
    EXPECT_TRUE(cstm_owned_set_if_block(info, 3001, true));
    EXPECT_TRUE(cstm_item_is_owned(3001, info));
}

TEST_F(CstmTest, StartingSetOwnsExactlyItsItems) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        // The starting colour is drawn at random. Seeding makes each run repeatable, and the five
        // seeds check that the owned set does not depend on the draw.
        game_srand(seed);
        CustomData cd;
        ASSERT_TRUE(cstm_custom_data_init(&cd));
        const uint16_t colour = cd_colour(cd, 0);
        // The colour may be any of 218 to 220 but is shared by all four units, and all three
        // colours are owned whichever was drawn.
        EXPECT_TRUE(colour >= 218 && colour <= 220);
        for (int u = 1; u < 4; ++u) EXPECT_EQ(cd_colour(cd, u), colour);
        const std::vector<uint16_t> want = {1,   5,   6,   9,   10,  13,  14,  17,  18,  21,   33,   40,   46,  47,
                                            53,  65,  68,  72,  80,  95,  97,  105, 111, 114,  118,  122,  123, 124,
                                            125, 218, 219, 220, 238, 242, 290, 1950, 2206, 4503, 9712};
        // No avatar data: the avatar fields stay 0, so only the listed rows are owned.
        std::vector<uint16_t> want_no_avatar;
        for (uint16_t id : want)
            if (id != 238 && id != 242 && id != 290) want_no_avatar.push_back(id);
        EXPECT_EQ(owned_ids(cd_info(cd)), want_no_avatar);
        EXPECT_EQ(cd.b[cdoff::MOUSE], 255);
        EXPECT_EQ(cd_chip(cd, 0), 4503);
        EXPECT_EQ(cd_arms(cd, 2, 1), 72);
    }
    EXPECT_FALSE(cstm_custom_data_init(nullptr));
}

TEST_F(CstmTest, AvatarCodesAndCharacters) {
    const uint16_t unknown[6] = {999, 1, 2, 3, 4, 5};
    uint16_t out[6];
    EXPECT_FALSE(cstm_avatar_parts_from_codes(unknown, out));
    const uint16_t fallback[6] = {238, 242, 0, 290, 0, 0};
    // On an unknown code the function returns false but still fills the output with the default
    // parts, so a caller may use it after a failure.
    EXPECT_EQ(0, std::memcmp(out, fallback, sizeof(out)));
    const uint16_t codes[6] = {6, 7, 8, 9, 10, 11};
    EXPECT_TRUE(cstm_avatar_parts_from_codes(codes, out));
    const uint16_t ids[6] = {15001, 15002, 15003, 15004, 15005, 18526};
    EXPECT_EQ(0, std::memcmp(out, ids, sizeof(out)));
    EXPECT_EQ(cstm_avatar_chara_from_parts(ids), 1);
    // 3001 is an arms item, not an avatar part, so no field names a character and the result is 0.
    const uint16_t none[6] = {0, 3001, 0, 0, 0, 0};
    EXPECT_EQ(cstm_avatar_chara_from_parts(none), 0);

    uint16_t em[2][2];
    // A code packs two values: the low 11 bits select the emblem and the upper 5 bits hold the
    // second number. 228 | (5 << 11) is 10468 and unpacks to emblem 4600 with 5.
    const uint16_t ecodes[2] = {uint16_t(228 | (5 << 11)), 0xFFFF};
    cstm_emblem_ids_from_codes(ecodes, em);
    EXPECT_EQ(em[0][0], 4600);
    EXPECT_EQ(em[0][1], 5);
    EXPECT_EQ(em[1][0], 0);
    uint8_t ccodes[16];
    std::memset(ccodes, 255, sizeof(ccodes));
    ccodes[0] = 2;
    ccodes[1] = 77;
    uint16_t chips[16];
    cstm_chip_ids_from_codes(ccodes, chips);
    EXPECT_EQ(chips[0], 4510);
    // A code with no chip behind it, here 77, becomes 0, the empty chip field.
    EXPECT_EQ(chips[1], 0);
}

TEST_F(CstmTest, ChangingCharacterClearsTheAvatarBitmap) {
    CustomData cd;
    cstm_custom_data_init(&cd);
    const uint16_t ids[6] = {238, 242, 0, 290, 0, 0};
    // Without avatar data the starting set leaves these fields at 0, so the default parts are put
    // in and marked as owned by hand.
    for (int i = 0; i < 6; ++i) cd_set_u16(cd, cdoff::AVATAR + 2 * size_t(i), ids[i]);
    for (uint16_t id : ids) cstm_owned_set(id, true, cd_info(cd));
    // 250 and 15003 have the same part number and so share one bit. If the bitmap survived the
    // change of character, the new character would seem to own 15003.
    cstm_owned_set(250, true, cd_info(cd));
    cd.b[cdoff::PITCH] = 3;
    const CustomData before = cd;
    stat_u32(100, 77);
    // Setting the character already in use must be a true no-op, since a reset here would wipe the
    // owned avatar parts. The whole block is compared, not just the avatar fields.
    ASSERT_TRUE(cstm_custom_data_set_chara(0, &cd));  // its own character: nothing changes
    EXPECT_EQ(0, std::memcmp(cd.b, before.b, sizeof(cd.b)));
    ASSERT_TRUE(cstm_custom_data_set_chara(1, &cd));
    EXPECT_EQ(cd_chara(cd), 1);
    // The avatar bits were cleared: part 2 (owned as 250) is free again, and the new
    // character's always-met parts were granted.
    EXPECT_FALSE(cstm_item_is_owned(15003, cd_info(cd)));
    EXPECT_FALSE(cstm_item_is_owned(18526, cd_info(cd)));
    EXPECT_TRUE(cstm_item_is_owned(15001, cd_info(cd)));
    // 3001 - 2980 is 21. Arms are kept in the general bitmap, which a change of character must not
    // touch.
    EXPECT_TRUE(cstm_item_is_owned(3001 - 2980, cd_info(cd)));  // arms 21 stays owned
    EXPECT_EQ(cd.b[cdoff::PITCH], 0);
    // The change also resets a counter in the player's statistics, outside the custom data: the 77
    // stored above is back to 0.
    EXPECT_EQ(bytes::get_u32le(player.pd.stats.b + 100), 0u);
    EXPECT_FALSE(cstm_custom_data_set_chara(0, nullptr));
}

TEST_F(CstmTest, RepairsReplaceWhatIsNotAcceptable) {
    CustomData cd;
    cstm_custom_data_init(&cd);
    const CustomData start = cd;
    cd_set_u16(cd, cdoff::UNITS, 218);           // a colour in a part field
    cd_set_u16(cd, cdoff::ARMS + 2, 4503);       // a chip in an arms field
    cd_set_u16(cd, cdoff::NAME, 2206);           // a second half in the first place
    cd_set_u16(cd, cdoff::EMBLEM, 3001);         // arms as an emblem
    cd.b[cdoff::EMBLEM + 2] = 9;
    const uint16_t chips[3] = {4503, 122, 4459};  // a part among the chips
    for (int i = 0; i < 3; ++i) cd_set_u16(cd, cdoff::CHIPS + 2 * size_t(i), chips[i]);
    // Five repairs: the part, the arms, the name, the emblem and one chip. The emblem's second
    // value is cleared with its emblem and not counted by itself.
    EXPECT_EQ(cstm_custom_data_fix_kinds(&cd), 5);
    // A part or arms field takes its value from the starting set, while a name or emblem, which
    // may be empty, becomes 0.
    EXPECT_EQ(cd_part(cd, 0), cd_part(start, 0));
    EXPECT_EQ(cd_arms(cd, 0, 1), cd_arms(start, 0, 1));
    EXPECT_EQ(cd_u16(cd, cdoff::NAME), 0);
    EXPECT_EQ(cd_emblem(cd, 0), 0);
    EXPECT_EQ(cd.b[cdoff::EMBLEM + 2], 0);
    EXPECT_EQ(cd_chip(cd, 0), 4503);
    // Removing 122 moves 4459 up from the third place to the second, so the chip list has no gap.
    EXPECT_EQ(cd_chip(cd, 1), 4459);
    EXPECT_EQ(cd_chip(cd, 2), 0);

    // Unowned entries go; a chip list 5, 0, 7 style gap is packed.
    CustomData own;
    cstm_custom_data_init(&own);
    cd_set_u16(own, cdoff::ARMS, 3001);  // not owned
    cd_set_u16(own, cdoff::CHIPS, 4459);  // not owned
    cd_set_u16(own, cdoff::CHIPS + 2, 0);
    cd_set_u16(own, cdoff::CHIPS + 4, 4503);
    cd_set_u16(own, cdoff::NAME, 3000);  // owned, but a special-segment name
    cstm_owned_set(3000, true, cd_info(own));
    // The two are the arms and chip 4459. Closing the gap is not counted, and with true the
    // special-segment name stays.
    EXPECT_EQ(cstm_custom_data_drop_unowned(&own, true), 2);
    EXPECT_EQ(cd_arms(own, 0, 0), 21);
    EXPECT_EQ(cd_chip(own, 0), 4503);
    EXPECT_EQ(cd_chip(own, 1), 0);
    EXPECT_EQ(cd_u16(own, cdoff::NAME), 3000);
    // The earlier repairs are already in place, so the count of 1 is the name alone, which false
    // no longer spares although it is owned.
    EXPECT_EQ(cstm_custom_data_drop_unowned(&own, false), 1);
    EXPECT_EQ(cd_u16(own, cdoff::NAME), 0);

    // Blocked entries go.
    cstm_owned_set(33, true, battle_setup().rule.blocked_items);  // the rule blocks item 33
    CustomData b;
    cstm_custom_data_init(&b);
    // The starting set owns 33, so only the block can be the reason for replacing it.
    cd_set_u16(b, cdoff::ARMS, 33);
    EXPECT_TRUE(cstm_item_is_blocked(33));
    // Replacements come from the starting set: its own (blocked) 33 stays where the
    // starting set has it.
    EXPECT_EQ(cstm_custom_data_drop_blocked(&b), 1);
    EXPECT_EQ(cd_arms(b, 0, 0), 21);
}

TEST_F(CstmTest, MergeCarriesOnlyMarkedOwnership) {
    CustomData target, source;
    cstm_custom_data_init(&target);
    cstm_custom_data_init(&source);
    // The target holds this bit before the merge, so the merge with no source at the end shows
    // that carried bits are cleared first and then taken from the source.
    cstm_owned_set(4602, true, cd_info(target));  // merge-carried, to be cleared
    cstm_owned_set(3001, true, cd_info(source));  // not carried
    cstm_owned_set(4602, true, cd_info(source));
    // An emblem entry takes 4 bytes, so offset 8 is emblem 2.
    cd_set_u16(source, cdoff::EMBLEM + 8, 4602);
    ASSERT_TRUE(cstm_custom_data_merge(&target, &source));
    EXPECT_TRUE(cstm_item_is_owned(4602, cd_info(target)));
    EXPECT_FALSE(cstm_item_is_owned(3001, cd_info(target)));
    EXPECT_EQ(cd_emblem(target, 2), 4602);
    cd_set_u16(target, cdoff::EMBLEM + 8, 4602);
    // A null source is accepted and acts as an empty one: the carried ownership and the emblem are
    // both cleared.
    ASSERT_TRUE(cstm_custom_data_merge(&target, nullptr));
    EXPECT_FALSE(cstm_item_is_owned(4602, cd_info(target)));
    EXPECT_EQ(cd_emblem(target, 2), 0);
}

TEST_F(CstmTest, ChipListFilterKeepsOnlyOfferableChips) {
    CustomItemWork w;
    cstm_item_work_clear(&w);
    for (uint16_t id : {4459, 4503, 4510, 18173}) cstm_item_work_mark_unlocked(&w, id);
    // 4459 is unlocked like the others and differs only in being owned already, which is why it is
    // not offered.
    cstm_owned_set(4459, true, iw_set_ptr(w, iwoff::OWNED));
    uint16_t list[12] = {4459, 4503, 3001, 4510, 18173, 0, 4503};
    const uint16_t excluded[3] = {18173, 0, 0};
    // The result matches the entries taken out (4459 as owned, 3001 as no chip, 18173 as
    // excluded), not the two that remain. The 0 ends the list, so the 4503 behind it does not come
    // back as a third chip.
    EXPECT_EQ(cstm_chip_list_filter(list, &w, excluded), 3);
    EXPECT_EQ(list[0], 4503);
    EXPECT_EQ(list[1], 4510);
    EXPECT_EQ(list[2], 0);
}
