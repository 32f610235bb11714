// Items as other subsystems see them: what the map reads of an item, and the weapon code's
// item requests (place, count, trim, trigger).
#include "arms/arms_kinds.h"
#include "field/field_services_adapters.h"
#include "field_fixture.h"

namespace {

TEST_F(ItemFixture, TheMapReadsAnItemsTeamLifeAndArms) {
    const struct {
        int owner;
        uint32_t team_bit;
    } rows[] = {{0, 1u}, {3, 0u}};  // player 0 plays for team 0, player 3 for team 1
    for (const auto& r : rows) {
        const uint32_t k = item_place(request(r.owner, 1, {1, 2, 3}));
        ASSERT_NE(k, ITEM_KEY_NONE);
        ItemMapState st;
        ASSERT_TRUE(item_map_state(k, st)) << r.owner;
        EXPECT_EQ(st.flags & 1u, r.team_bit) << r.owner;
        EXPECT_EQ(st.kind, item_get_kind(k));
        EXPECT_EQ(st.arms_id, item_get(k)->def->arms_id);
        EXPECT_EQ(st.end_frame, item_get(k)->life_frames);
        frame();
        ASSERT_TRUE(item_map_state(k, st));
        EXPECT_NE(st.flags & 0x80000u, 0u) << "a placed item is shown active";
        ASSERT_TRUE(item_remove(k));
    }
    ItemMapState st;
    EXPECT_FALSE(item_map_state(ITEM_KEY_NONE, st));
}
TEST_F(ItemFixture, TheWeaponCodesItemRequestsPlaceCountAndTrim) {
    ArmsItemCreate c{};
    c.handle = ITEM_KEY_NONE;
    c.owner = 0;
    c.kind = 0;  // ammunition pack, limit 3
    c.direction = {0, 0, 1};
    uint32_t first = ITEM_KEY_NONE;
    for (int i = 0; i < 4; ++i) {
        const uint32_t k = item_place_for_arms(c);
        ASSERT_NE(k, ITEM_KEY_NONE);
        if (i == 0) first = k;
        frame();
        item_enforce_limit(0, 0, item_def_limit(0) + 1);
    }
    frame();
    EXPECT_EQ(item_count_def(0, 0), 3);
    EXPECT_FALSE(item_exists(first));
    // Remote explosives of the owner go off on the trigger arms' call.
    c.kind = 4;
    const uint32_t bomb = item_place_for_arms(c);
    item_get(bomb)->state = 1;
    item_trigger_owner_kinds(0, 0x80000004u);
    frame();
    EXPECT_FALSE(item_exists(bomb));
}

}  // namespace
