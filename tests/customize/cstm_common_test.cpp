// The functions the customise modes share: chip capacity, comparing and committing a
// customise block, the mode factory and the confirmation's affordability.
#include <cstdlib>
#include <vector>

#include "customize/cstm_modes.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "hud/msg_window.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"

namespace {
// Every chip of one cost.
void chips_of_cost(int cost) {
    chip_table_use([cost](int, ChipRowSpec& r) {
        r.cost = cost;
        return true;
    });
}
}  // namespace

TEST_F(CstmTest, ChipOverflowAtTheChipThatCrossesTheCapacity) {
    const uint16_t chips[16] = {4459, 0, 4503, 0xFFFF, 4510, 18173};
    const struct {
        int cost, capacity;
        uint16_t item;
    } cases[] = {
        {2, 8, 0},       // sums to exactly the capacity
        {2, 7, 18173},   // one point more
        {2, 5, 4510},
        {3, 11, 18173},  // 12 > 11: still walked
        {3, 12, 0},      // 12 or more never overflows
        {9, 40, 0},
    };
    for (const auto& c : cases) {
        chips_of_cost(c.cost);
        EXPECT_EQ(cstm_chip_overflow_item(chips, c.capacity), c.item) << c.cost << "/" << c.capacity;
        CstmChipRow row;
        EXPECT_EQ(cstm_chip_overflow_row(chips, c.capacity, &row), c.item != 0) << c.cost << "/" << c.capacity;
    }
}

TEST_F(CstmTest, CustomEqualComparesTheSetUpOnly) {
    CustomData a;
    cstm_custom_data_init(&a);
    const struct {
        size_t offset;
        bool equal;
    } cases[] = {
        {cdoff::NAME, true},            // name parts
        {cdoff::EMBLEM + 8, true},      // emblem entry 2
        {cdoff::EMBLEM + 3, true},      // last byte of an emblem entry
        {cdoff::REQ_ARMS + 2, true},    // second half of the requested arms
        {cdoff::MOUSE, true},           // settings
        {cdoff::INFO + 10, true},       // ownership
        {cdoff::EMBLEM + 2, false},     // the byte after the emblem id
        {cdoff::PITCH, false},
        {cdoff::CHIPS + 30, false},
        {cdoff::AVATAR, false},
        {cdoff::UNITS + 2, false},      // a colour
    };
    for (const auto& c : cases) {
        CustomData b = a;
        b.b[c.offset] ^= 0x5A;
        EXPECT_EQ(cstm_custom_equal(&a, &b), c.equal) << c.offset;
    }
    EXPECT_FALSE(cstm_custom_equal(&a, nullptr));
    EXPECT_FALSE(cstm_custom_equal(nullptr, nullptr));
}

TEST_F(CstmTest, CommitKeepsNamesAndOwnershipAndAlwaysStoresTheSaveSlot) {
    cstm_custom_data_init(&player.pd.custom);
    CustomData edit = player.pd.custom;
    cd_set_u16(edit, cdoff::UNITS, 123);
    cd_set_u16(edit, cdoff::NAME, 777);
    edit.b[cdoff::INFO] ^= 0xFF;
    const CustomData before = player.pd.custom;
    player.card_present = false;
    EXPECT_FALSE(cstm_commit_custom(&edit));  // no card: the write is refused
    EXPECT_EQ(cd_u16(player.pd.custom, cdoff::UNITS), 123);
    EXPECT_EQ(cd_u16(player.pd.custom, cdoff::NAME), cd_u16(before, cdoff::NAME));
    EXPECT_EQ(player.pd.custom.b[cdoff::INFO], before.b[cdoff::INFO]);
    player.card_present = true;
    player.mark_writes();
    player.pd.custom.b[cdoff::INFO] ^= 0x5A;  // a change the slot does not hold yet
    ASSERT_FALSE(TestCard::slot_holds_player());
    EXPECT_TRUE(cstm_commit_custom(nullptr));
    EXPECT_EQ(player.card_writes(), 1);
    EXPECT_TRUE(TestCard::slot_holds_player()) << "the save slot is stored before the card write";
}

TEST_F(CstmTest, FactoryMakesTheEightModesOnly) {
    for (int id : {8, -1, 100}) EXPECT_EQ(create_customize_mode(id), nullptr) << id;
    for (int id = 0; id <= 7; ++id) {
        cstm::CustomizeModeBase* m = create_customize_mode(id);
        ASSERT_NE(m, nullptr) << id;
        destroy_customize_mode(&m);
        EXPECT_EQ(m, nullptr);
    }
}

TEST_F(CstmTest, PaintConfirmationYesFollowsTheGamePoints) {
    auto* w = static_cast<CustomizeTaskWork*>(std::calloc(1, sizeof(CustomizeTaskWork)));
    msgwin_create(&w->message_window);
    ASSERT_TRUE(cstm_msg_open(*w, 27, "paint", MSGWIN_YES | MSGWIN_NO, -1));
    cstm_msg_step(*w);
    const struct {
        float points;
        bool yes_enabled;
    } cases[] = {{99, false}, {100, true}, {0, false}, {5000, true}};
    for (const auto& c : cases) {
        player.pd.game_points = c.points;
        cstm_check_confirm_funds(w);
        EXPECT_EQ((w->message_window->disabled & 2u) == 0, c.yes_enabled) << c.points;
    }
    // Other tags are left alone.
    w->message_tag = 40;
    w->message_window->disabled = 2;
    player.pd.game_points = 5000;
    cstm_check_confirm_funds(w);
    EXPECT_EQ(w->message_window->disabled, 2u);
    msgwin_release(&w->message_window);
    std::free(w);
}
