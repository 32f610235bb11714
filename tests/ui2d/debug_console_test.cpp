// The debug console: its records carry text layer 1's attributes, a full arena drops text,
// a wide font homes the cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/debugflags.h"
#include "ui2d/debug_console.h"

namespace {

// Each test starts with index 0 and a fresh console, so text lands in buffer 1 and buffer 0 stays
// empty.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        debug_flag_set(1);  // the console prints
        con_set_index(0);
        con_init();
    }
    void TearDown() override {
        con_free();
        // The flag outlives the fixture, so it is cleared here even though one test has already
        // cleared it itself.
        debug_flag_clear(1);
    }
    // Walks the buffer that the current index does not name: with index 0, (0 + 1) % 2 = 1. The
    // position starts at 0 and is carried from call to call until no record is left.
    std::vector<ConRecordView> records() {
        std::vector<ConRecordView> v;
        uint32_t pos = 0;
        ConRecordView r;
        while (con_next_record((con_get_index() + 1) % 2, &pos, &r)) v.push_back(r);
        return v;
    }
};

TEST_F(Console, RecordsCarryLayerOneAttributesAndSize) {
    con_set_color(0xFF00FF00u);
    con_locate_cell(2, 3);
    EXPECT_EQ(con_puts("0123456789"), 0);
    auto v = records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].bytes, 56u);
    EXPECT_STREQ(v[0].text, "0123456789");
    EXPECT_EQ(v[0].color, 0xFF00FF00u);
    // Positions are cells times cell size, so ten characters from column 2 leave the cursor at
    // column 12.
    EXPECT_FLOAT_EQ(v[0].x, 2 * v[0].char_w);
    EXPECT_FLOAT_EQ(v[0].y, 3 * v[0].char_h);
    EXPECT_FLOAT_EQ(con_get_x(), v[0].x + 10 * v[0].char_w) << "layer 1's cursor moves past the text";
    // The drawn buffer is untouched.
    EXPECT_EQ(con_bytes_used(con_get_index()), 0u);
}

TEST_F(Console, PrintfCutsAt255AndOffPrintsNothing) {
    std::string longtext(300, 'z');
    EXPECT_EQ(con_printf("%s", longtext.c_str()), 0);
    auto v = records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(std::strlen(v[0].text), 255u);

    debug_flag_clear(1);
    EXPECT_EQ(con_printf("%s", "hidden"), 1);
    // The one record is the earlier cut text; the hidden call added none.
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(Console, FullArenaDropsTextSilently) {
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) {
        // Growth of the buffer, not the return value, tells whether a text was taken.
        uint32_t before = con_bytes_used(1);
        con_puts("some debug text of moderate length");
        if (con_bytes_used(1) > before) ++accepted;
    }
    EXPECT_GT(accepted, 100);
    // Fewer than 2000 proves that the arena did fill up during the loop.
    EXPECT_LT(accepted, 2000);
    EXPECT_LT(con_bytes_used(1), uint32_t(CON_ARENA_BYTES));
    EXPECT_EQ(records().size(), size_t(accepted));
    con_reset_buffer(1);
    EXPECT_TRUE(records().empty());
}

TEST_F(Console, WideFontHomesTheCursorAndKeepsColour) {
    con_set_color(0x80123456u);
    // A start away from the origin, so that the zeros below can only come from the font change.
    con_locate_cell(4, 4);
    con_set_font(7);
    con_puts("x");
    auto v = records();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].font, 7);
    EXPECT_EQ(v[0].color, 0x80123456u);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);  // home: the layer's origin
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
}

}  // namespace
