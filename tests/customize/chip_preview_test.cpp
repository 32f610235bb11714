// The chip model on the scene-object pool with the demo chip models (the file romtool
// writes): one instance per chip shown, of the object its grade and family name, turned on
// every call by the preview's angle, replaced when the chip changes and removed by an index
// outside the table.
#include "customize/chip_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "customize/cstm_records.h"
#include "objective/ctpt_art.h"
#include "support/chip_rows.h"

namespace {

constexpr int kChipFile = 33;  // the common file of the chip models

class ChipPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        oso_pool_init();
        const std::vector<uint8_t> models = chip_demo_models();
        ASSERT_TRUE(oso_install_file(kChipFile, models.data(), models.size()));
        // Chip i: grade i % 7 - 1 (so -1..5), family i / 7 % 4 (3 has no model), cost 12.
        chip_table_use([](int chip, ChipRowSpec& r) {
            r.grade = uint8_t(int8_t(chip % 7 - 1));
            r.family = uint8_t(chip / 7 % 4);
            r.cost = 12;
            return chip <= 300;
        });
    }
    void TearDown() override {
        chip_preview_set(-1, 0);
        chip_table_free();
        oso_pool_exit();
    }
    // The object of the shown instance (0: none).
    static uint32_t shown_object() {
        const OsoInstance* inst = oso_get_instance(chip_preview_handle());
        if (!inst) return 0;
        for (uint32_t d = 0; d < 10; ++d)
            if (inst->desc == oso_description(0x2100000u + (d << 8))) return 0x2100000u + (d << 8);
        return 1;
    }
    // The root node's matrix, which the preview's turn sets on every call.
    static Mat4 root_matrix() {
        OsoInstance* inst = oso_get_instance(chip_preview_handle());
        const OsoNode* n = inst ? oso_get_node(0, inst) : nullptr;
        return n ? n->world : Mat4{};
    }
};

TEST_F(ChipPreviewTest, OneInstancePerChipTurnedEveryCall) {
    chip_preview_set(3, 0.5f);
    const OsoHandle first = chip_preview_handle();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(oso_live_count(), 1);
    const Mat4 half = root_matrix();
    chip_preview_set(3, 0.75f);
    EXPECT_EQ(chip_preview_handle(), first) << "the same chip twice: one instance";
    EXPECT_NE(std::memcmp(half.m, root_matrix().m, sizeof half.m), 0) << "turned on every call";
    chip_preview_set(4, 0);
    EXPECT_NE(chip_preview_handle(), first);
    EXPECT_EQ(oso_live_count(), 1) << "the old model goes when the chip changes";
    EXPECT_EQ(oso_get_instance(first), nullptr);
    EXPECT_EQ(chip_preview_shown(), 4);
    // Outside the table, or a row the table does not have: removed.
    for (int chip : {-1, 319, 305}) {
        chip_preview_set(4, 0);
        ASSERT_EQ(oso_live_count(), 1);
        chip_preview_set(chip, 0);
        EXPECT_EQ(chip_preview_shown(), -1) << chip;
        EXPECT_EQ(chip_preview_handle(), 0u) << chip;
        EXPECT_EQ(oso_live_count(), 0) << chip;
    }
}

TEST_F(ChipPreviewTest, ModelByGradeAndFamily) {
    const struct {
        int grade, family;
        uint32_t object;
    } cases[] = {
        {-1, 0, 0x2100000}, {0, 0, 0x2100000}, {2, 0, 0x2100200}, {5, 0, 0x2100200}, {3, 1, 0x2100900},
        {1, 2, 0x2100700}, {4, 2, 0x2100800}, {0, 3, 0}, {2, 200, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(chip_preview_object(c.grade, c.family), c.object) << c.grade << "/" << c.family;
    const struct {
        int chip;
        uint32_t shown;
    } shown[] = {{0, 0x2100000}, {10, 0x2100500}, {27, 0}};  // grade -1/family 0, 2/1, 5/3 (no model)
    for (const auto& c : shown) {
        chip_preview_set(c.chip, 0);
        EXPECT_EQ(shown_object(), c.shown) << c.chip;
        EXPECT_EQ(chip_preview_shown(), c.chip);
    }
}

}  // namespace
