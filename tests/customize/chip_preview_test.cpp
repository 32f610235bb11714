// The chip model over a counting object layer: one instance per chip shown, drawn on
// every call, replaced when the chip changes and removed by an index outside the table.
#include "customize/chip_preview.h"

#include <gtest/gtest.h>

#include <vector>

#include "customize/cstm_records.h"
#include "support/chip_rows.h"

namespace {

int g_created = 0, g_destroyed = 0, g_draws = 0;
std::vector<uint32_t> g_objects;
float g_angle = 0;

class ChipPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_created = g_destroyed = g_draws = 0;
        g_objects.clear();
        ChipPreviewLayer l;
        l.create = [](const OsoDesc& d) {
            g_objects.push_back(d.id);
            return OsoHandle(++g_created);
        };
        l.destroy = [](OsoHandle*) { ++g_destroyed; };
        l.draw = [](OsoHandle, float a) {
            ++g_draws;
            g_angle = a;
        };
        chip_preview_set_layer(l);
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
        chip_preview_set_layer(ChipPreviewLayer{});
        chip_table_free();
    }
};

TEST_F(ChipPreviewTest, OneInstancePerChipDrawnEveryCall) {
    chip_preview_set(3, 0.5f);
    chip_preview_set(3, 0.75f);
    EXPECT_EQ(g_created, 1) << "the same chip twice: one instance";
    EXPECT_EQ(g_draws, 2);
    EXPECT_FLOAT_EQ(g_angle, 0.75f);
    chip_preview_set(4, 0);
    EXPECT_EQ(g_created, 2);
    EXPECT_EQ(g_destroyed, 1) << "the old model goes when the chip changes";
    EXPECT_EQ(chip_preview_shown(), 4);
    // Outside the table, or a row the table does not have: removed, nothing drawn.
    for (int chip : {-1, 319, 305}) {
        chip_preview_set(4, 0);
        const int draws = g_draws, destroyed = g_destroyed;
        chip_preview_set(chip, 0);
        EXPECT_EQ(chip_preview_shown(), -1) << chip;
        EXPECT_EQ(g_destroyed, destroyed + 1) << chip;
        EXPECT_EQ(g_draws, draws) << chip;
    }
    EXPECT_EQ(g_created, g_destroyed) << "nothing shown: every instance destroyed once";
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
    chip_preview_set(0, 0);   // grade -1, family 0
    chip_preview_set(10, 0);  // grade 2, family 1
    chip_preview_set(27, 0);  // grade 5, family 3: no model
    EXPECT_EQ(g_objects, (std::vector<uint32_t>{0x2100000, 0x2100500, 0}));
}

}  // namespace
