// Shared customise routines over chip rows, robot part records and counter records shaped
// for the cases (the chip table, the demo robot parts data and the material records).
#include "customize/cstm_shared.h"

#include <algorithm>
#include <iterator>

#include "customize/custom_data.h"
#include "customize/shop.h"
#include "cstm_fixture.h"
#include "support/chip_rows.h"
#include "core/genparam.h"
#include "render/spr_queue.h"

namespace {

// A part's row of the robot parts data, for the test to shape.
RobPartRow& part_row(uint32_t part) {
    const RobPartRow* r = rob_parts_get(part);
    EXPECT_NE(r, nullptr) << part;
    static RobPartRow none;
    return r ? const_cast<RobPartRow&>(*r) : none;
}

class CstmSharedTest : public CstmTest {
protected:
    uint16_t units[8] = {122, 218, 123, 218, 124, 218, 125, 218};
    void SetUp() override {
        CstmTest::SetUp();
        // Chips by chip number: 0 cost 3 type 8 (set multiplier), 1 cost 2 type 30, 2 cost 1
        // type 41 (dash), 318 cost 2 type 31 with action group 5 (family 2).
        chip_table_use({{.chip = 0, .cost = 3, .effects = {0.5f}, .type = 8},
                        {.chip = 1, .cost = 2, .effects = {0.1f}, .type = 30},
                        {.chip = 2, .cost = 1, .effects = {0.5f}, .type = 41},
                        {.chip = 318, .cost = 2, .family = 2, .effects = {0, 5}, .type = 31}});
        // Parts: no values, chip capacity 20 each (capacity 80 / 10 = 8); model 3 legs carry
        // a dash offset of -0.7 (below the lower limit of -0.65).
        part_rows(20);
        part_row(3u << 13 | 3).params[16] = -0.7f;
        part_row(3u << 13 | 1).params[16] = -0.3f;
        // The counter records: rarity by index, the seeds' family -1, an icon each.
        for (int i = 1; i < 35; ++i) {
            MaterialDesc& m = material(i);
            m.tier = uint8_t(i % 6 + 1);
            m.family = i >= 29 ? uint8_t(kFamSeed) : uint8_t(i % 4);
            m.icon = 0x1000 + i;
        }
    }
};

}  // namespace

TEST_F(CstmSharedTest, ChipCapacityAndInstallRules) {
    uint16_t chips[16] = {4459, 4503};  // costs 3 + 2 of capacity 8
    EXPECT_EQ(cstm_item_param_sum(units, false), 80);
    EXPECT_EQ(cstm_chip_cost_sum(chips), 5);
    EXPECT_FALSE(cstm_chip_exceeds_capacity(18173, chips, units));  // 2 of the 3 left
    chips[2] = 4510;                                                 // cost 1: 2 left
    EXPECT_FALSE(cstm_chip_exceeds_capacity(18173, chips, units));  // exactly fits
    const uint16_t full[16] = {4459, 4503, 4510, 4510};
    EXPECT_TRUE(cstm_chip_exceeds_capacity(18173, full, units));    // one short
    EXPECT_TRUE(cstm_chip_can_install(18173, chips, units));
    uint16_t same_group[16] = {18173};
    EXPECT_EQ(cstm_chip_same_action_in_list(18173, same_group), 318);
    EXPECT_FALSE(cstm_chip_can_install(18173, same_group, units));
    EXPECT_EQ(cstm_chip_insert(18173, same_group), -1);  // already present
    EXPECT_EQ(cstm_chip_insert(4459, same_group), 1);
    EXPECT_EQ(cstm_chip_insert(122, same_group), -1);    // not a chip
    cstm_chip_remove_at(same_group, 0);
    EXPECT_EQ(same_group[0], 4459);
    EXPECT_EQ(same_group[1], 0);

    uint16_t initial[16];
    ASSERT_TRUE(cstm_chips_set_initial(initial));
    EXPECT_TRUE(cstm_chips_are_initial(initial));
    initial[1] = 4459;
    EXPECT_FALSE(cstm_chips_are_initial(initial));
    EXPECT_EQ(cstm_chip_index_in_list(4459, initial), 1);
    EXPECT_EQ(cstm_chip_index_in_list(122, initial), -1);

    uint16_t trimmed[16];
    const uint16_t over[16] = {4459, 4503, 4510, 18173, 4510};
    cstm_item_list_fill(units, trimmed, over);
    EXPECT_EQ(cstm_chip_cost_sum(trimmed), 8);  // the last chip cut: 3 + 2 + 1 + 2
    EXPECT_EQ(trimmed[3], 18173);
    EXPECT_EQ(trimmed[4], 0);
}

TEST_F(CstmSharedTest, OverPerformanceTest) {
    const uint16_t none[16] = {};
    // A leg whose dash offset alone goes past the limit: dash is not flagged for a leg.
    EXPECT_FALSE(cstm_chip_effect_capped(units, 149, none));
    // The same kind of offset pushed past the limit by a dash chip (type 41) is flagged.
    uint16_t legs[8] = {122, 218, 123, 218, 124, 218, 125, 218};
    const_cast<CustomItem*>(cstm_get_item(125))->kind_value = 3u << 13 | 1;  // dash -0.3
    // -0.3 + 0.5 = 0.2 > upper 0 of dash.
    EXPECT_TRUE(cstm_chip_effect_capped(legs, 4510, none));
    // A set-multiplier chip without a set bonus never triggers.
    EXPECT_FALSE(cstm_chip_effect_capped(units, 4459, none));
    // Kind 20 (weight tolerance, slot 17) is never enabled.
    float group[26] = {};
    group[17] = 99999;
    EXPECT_FALSE(cstm_param_over_limit(&rob_param_limits, group, 20));
    group[1] = -0.6f;  // armour below its lower limit, direction 1
    EXPECT_TRUE(cstm_param_over_limit(&rob_param_limits, group, 1));
    EXPECT_FALSE(cstm_chip_effect_capped(units, 3001, none));  // neither part nor chip
}

TEST_F(CstmSharedTest, ChipDevelopmentAndFabSlots) {
    uint8_t rec[16] = {};
    EXPECT_TRUE(cstm_chipdev_idle(rec));
    EXPECT_FALSE(cstm_chipdev_can_reserve(rec));
    bytes::put_u16le(rec + 10, 4459);
    bytes::put_u16le(rec + 12, 4503);
    bytes::put_u16le(rec + 14, 4510);
    EXPECT_TRUE(cstm_chipdev_is_developing(4459, rec));
    EXPECT_EQ(cstm_chipdev_reserve_index(rec, 4510), 1);
    EXPECT_FALSE(cstm_chipdev_can_reserve(rec));
    EXPECT_TRUE(cstm_chipdev_unreserve(4503, rec));
    EXPECT_EQ(bytes::get_u16le(rec + 12), 4510);
    EXPECT_EQ(bytes::get_u16le(rec + 14), 0);
    EXPECT_FALSE(cstm_chipdev_unreserve(4503, rec));
    EXPECT_FALSE(cstm_chipdev_is_developing(0, rec));

    uint16_t slots[12] = {4459, 0, 4503};
    EXPECT_EQ(cstm_fab_slots_free_index(slots, 4503), -1);  // already there, though slot 1 is free
    EXPECT_EQ(cstm_fab_slots_free_index(slots, 4510), 1);
    EXPECT_TRUE(cstm_fab_slots_remove(4459, slots));
    EXPECT_EQ(slots[0], 0);
    EXPECT_EQ(slots[1], 4503);
    EXPECT_FALSE(cstm_fab_slots_remove(4459, slots));
}

TEST_F(CstmSharedTest, ListsComparatorsAndExchangeButtons) {
    CustomData cd;
    std::vector<uint32_t> emblems = {4600, 4587};
    EXPECT_EQ(cstm_emblem_list_index(0, &emblems, &cd), 0);  // no emblem in layer 0
    cd_set_u16(cd, cdoff::EMBLEM, 4587);
    EXPECT_EQ(cstm_emblem_list_index(0, &emblems, &cd), 1);
    EXPECT_EQ(cstm_emblem_list_index(3, &emblems, &cd), -1);
    std::vector<uint32_t> colours = {219, 218};
    EXPECT_EQ(cstm_colour_list_index(0, units, &colours), 1);
    EXPECT_EQ(cstm_colour_list_index(4, units, &colours), -1);

    EXPECT_TRUE(cstm_cmp_counter_rarity(5, 6));   // rarity 6 before rarity 1
    EXPECT_FALSE(cstm_cmp_counter_rarity(6, 5));
    EXPECT_FALSE(cstm_cmp_counter_rarity(0, 5));
    EXPECT_TRUE(cstm_cmp_item_code(4459, 4503));  // chip codes 0 < 1
    EXPECT_FALSE(cstm_cmp_item_code(4459, 500));  // no row counts as 0

    static const CstmTradeEntry trades[] = {{4, 30, 0}, {2, 1, 0}, {4, 5, 0}};
    cstm_imports().trade_list = [](const CstmTradeEntry** out) {
        *out = trades;
        return 3;
    };
    gen_param_live()[109] = 31;  // the token limit
    cstm_exchange_list_build();
    ASSERT_EQ(cstm_exchange_count(), 3);
    EXPECT_STREQ(cstm_exchange_button_comp(0), "btn_wep");  // a seed counter, family -1
    EXPECT_STREQ(cstm_exchange_button_comp(1), "btn_metal");
    EXPECT_STREQ(cstm_exchange_button_comp(2), "btn_ena");
    EXPECT_EQ(cstm_exchange_icon_sprite(1), 0xB044F);
    EXPECT_EQ(cstm_exchange_icon_sprite(2), 0x1000 + 5);
    EXPECT_EQ(cstm_exchange_button_comp(9), nullptr);
    EXPECT_EQ(cstm_exchange_icon_sprite(9), -1);

    EXPECT_EQ(cstm_item_medal_index(148), 5);
    EXPECT_EQ(cstm_item_medal_index(21), -1);
    EXPECT_EQ(cstm_item_medal_index(25), -1);  // unlock listed
    EXPECT_TRUE(cstm_item_has_union_condition(3001));
    EXPECT_FALSE(cstm_item_has_union_condition(137));
    EXPECT_FALSE(spr_draw_swap_centred(nullptr, 1, 0));
}

// A figure's pieces drawn over one node each stand at their own shift along the node's x
// axis (scaled with it), whether the node is placed by its matrix or by its position.
TEST(CstmSharedDraw, SwappedPiecesStandAtTheirShifts) {
    for (const bool matrix : {true, false}) {
        SprDraw node{};
        node.color = 0xFFFFFFFFu;
        node.scale[0] = node.scale[1] = node.scale[2] = 2;
        node.priority = 11;
        node.pos[0] = 100, node.pos[1] = 50;
        if (matrix) {
            node.flags |= SPR_USE_MATRIX;
            node.matrix[0] = node.matrix[5] = 2, node.matrix[10] = node.matrix[15] = 1;
            node.matrix[12] = 100, node.matrix[13] = 50;
        }
        spr_queue_clear();
        for (const float shift : {-20.0f, 0.0f, 15.0f}) ASSERT_TRUE(spr_draw_swap_centred(&node, 0x7FFF0, shift));
        ASSERT_EQ(spr_queue_count(false, 11), 3) << matrix;
        const float want[3] = {60, 100, 130};
        for (int i = 0; i < 3; ++i) {
            int kind = 0;
            const SprDraw* d = spr_queue_node(false, 11, i, &kind);
            EXPECT_FLOAT_EQ(matrix ? d->matrix[12] : d->pos[0], want[i]) << matrix << " piece " << i;
            EXPECT_FLOAT_EQ(matrix ? d->matrix[13] : d->pos[1], 50) << matrix << " piece " << i;
            EXPECT_EQ(d->sprite_id, 0x7FFF0u);
        }
        spr_queue_clear();
    }
}
