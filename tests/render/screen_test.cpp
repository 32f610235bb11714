// Screen modes, viewport rows and where the present pass places each row.
#include <gtest/gtest.h>

#include "render/screen.h"

namespace {
// Sets screen modes by number and checks where each present row lands, the sizes reported for the
// current row and for the output, and the limits of the row stack. The mode, the row stack and the
// output size are global state shared by the tests, so teardown goes back to mode 0 after each
// one.
class ScreenTest : public ::testing::Test {
protected:
    void TearDown() override { screen_init(0); }
};
}  // namespace

TEST_F(ScreenTest, PresentPlacementPerOutputMode) {
    // In mode 33 the 600 lines are scaled by 1.875 to 1125, and the 75 left of 1200 are split
    // evenly, which puts the row at y = 37.5.
    struct Case {
        int mode;
        int count;
        PresentPlacement p[2];
    } cases[] = {
        {18, 2, {{0, 0, 1, 1, 0}, {640, 0, 1, 1, 0}}},
        {21, 2, {{0, 1024, 1, 1, -1.5707964f}, {768, 1024, 1, 1, -1.5707964f}}},
        {33, 1, {{0, (1200 - 600 * 1.875f) / 2, 1.875f, 1.875f, 0}, {}}},
        {17, 1, {{0, 0, 1280.f / 1024.f, 768.f / 600.f, 0}, {}}},
        {1, 1, {{0, 0, 1, 1, 0}, {}}},
    };
    for (const Case& c : cases) {
        screen_init(c.mode);
        const ScreenBlock& b = screen_block();
        ASSERT_EQ(b.present_count, c.count) << c.mode;
        float off = 0;
        for (int i = 0; i < c.count; ++i) {
            const PresentPlacement p = screen_present_placement(b, i, &off);
            EXPECT_FLOAT_EQ(p.x, c.p[i].x) << c.mode << "/" << i;
            EXPECT_FLOAT_EQ(p.y, c.p[i].y) << c.mode << "/" << i;
            EXPECT_FLOAT_EQ(p.scale_x, c.p[i].scale_x) << c.mode;
            EXPECT_FLOAT_EQ(p.scale_y, c.p[i].scale_y) << c.mode;
            EXPECT_FLOAT_EQ(p.rotation, c.p[i].rotation) << c.mode;
        }
    }
}

TEST_F(ScreenTest, RowsSizesStackAndCamera) {
    screen_init(18);
    EXPECT_EQ(screen_current_row(), 1);
    EXPECT_EQ(screen_width(), 640.f);
    EXPECT_EQ(screen_output_width(), 1280.f);
    EXPECT_EQ(screen_row_camera(), 1);  // -1 reads as 1
    screen_init(99);                    // clamped to the last mode
    EXPECT_EQ(screen_output_width(), 1280.f);
    EXPECT_EQ(screen_width(), 1024.f);
    // Sixteen pushes fill the stack and end on row 15 % 3 = 0. The next push is refused, and
    // sixteen pops lead back to row 1.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(screen_push_row(i % 3));
    const int row = screen_current_row();
    EXPECT_FALSE(screen_push_row(0));
    EXPECT_EQ(screen_current_row(), row);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(screen_pop_row());
    EXPECT_FALSE(screen_pop_row());
    EXPECT_EQ(screen_current_row(), 1);
    screen_set_output_size(800, 600);
    float s[2];
    screen_get_scale(s);
    EXPECT_EQ(screen_output_width(), 800.f);
}
