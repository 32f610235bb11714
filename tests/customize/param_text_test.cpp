// Weapon parameter texts over a few arms records written for the test.
#include "customize/param_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "arms/armstable.h"
#include "base/bytes.h"

namespace {

// Each test writes only the fields it needs into an in-memory arms table and then installs it. The
// installed table is global, so TearDown clears it for the next test.
class ParamTextTest : public ::testing::Test {
protected:
    ArmsTableImage img;
    void SetUp() override {
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        // The raw bytes of the blank records are zeroed too, so a field no test sets reads as 0.
        // Expected texts such as "0秒" and "毎分0発" rely on that.
        for (auto& r : img.records) std::memset(r.raw, 0, sizeof(r.raw));
        for (auto& r : img.alts) std::memset(r.raw, 0, sizeof(r.raw));
    }
    void TearDown() override { arms_table_clear(); }
    uint8_t* raw(int id) { return img.records[size_t(id)].raw; }
    void i32(int id, size_t off, int32_t v) { bytes::put_u32le(raw(id) + off, uint32_t(v)); }
    void f32(int id, size_t off, float v) { bytes::put_f32le(raw(id) + off, v); }
    // The floats from byte 228 on are addressed by index, so q(10, 1, ...) writes byte 232.
    void q(int id, int k, float v) { f32(id, 228 + 4 * size_t(k), v); }
    void damage(int id, uint16_t a) { bytes::put_u16le(raw(id) + 44, a); }
    void install() { arms_table_install(img); }
    ParamTextRow row(int kind, int id) {
        ParamTextRow r;
        EXPECT_TRUE(param_text_fill(&r, kind, id));
        return r;
    }
};

}  // namespace

TEST_F(ParamTextTest, RowsByKind) {
    // The spare count is in magazines on top of the loaded one: 30 rounds and 4 spare show as
    // 30発×5, with a value of 30 * 5 = 150.
    i32(10, 0, 30);       // rounds
    i32(10, 4, 4);        // spare
    i32(10, 8, 600);      // rounds per minute
    i32(10, 28, 0x2 | 0x4);
    damage(10, 120);
    q(10, 1, 1.0f);
    // A spare count of -1 means unlimited. The text shows ∞, while the value stays at one
    // magazine, 8.
    i32(11, 4, -1);
    i32(11, 0, 8);
    // Bit 0x40000 is what sets this weapon's flags apart from arms 10. It turns the firing mode
    // into 連双射 and doubles the damage: 50×2, value 100.
    i32(11, 28, 0x40000 | 0x2 | 0x4);
    damage(11, 50);
    // A whole number of seconds is shown without decimals, 2秒, while the 2.5 of arms 13 keeps its
    // one.
    f32(12, 188, 2.0f);
    f32(13, 188, 2.5f);
    i32(14, 264, 28);
    q(14, 0, 350.4f);
    install();
    struct Case {
        int kind, id;
        const char* label;
        const char* text;
        float value;
        int compare;
    };
    // Arms 141, 140, 5, 69 and 419 have all-zero records, so the differences between their guard
    // and attack rows come from the id, not from record data. The range row rounds only its text:
    // 350m, with 350.4 kept as the value.
    const Case cases[] = {
        {1, 10, "射撃方式", "連射", 0, 0},
        {1, 11, "射撃方式", "連双射", 0, 0},
        {3, 10, "威力", "120", 120, 0},
        {3, 11, "威力", "50×2", 100, 0},
        {4, 10, "装弾数", "30発×5", 150, 0},
        {4, 11, "装弾数", "8発×∞", 8, 0},
        {5, 10, "所持数", "150", 150, 0},
        {6, 10, "連射速度", "毎分600発", 600, 0},
        {18, 12, "連続使用", "最大2秒", 2.0f, 0},
        {18, 13, "連続使用", "最大2.5秒", 2.5f, 0},
        {19, 13, "発射弾数", "3", 3, 0},
        {20, 14, "射程距離", "350m", 350.4f, 0},
        {23, 141, "防弾範囲", "全方位Lv1", 4, 0},
        {23, 140, "防弾範囲", "前方Lv2", 2, 0},
        {23, 5, "防弾範囲", "Lv1", 1, 0},
        {13, 69, "通常攻撃", "刺突Lv1", 1, 0},
        {13, 5, "通常攻撃", "斬撃Lv1", 1, 0},
        {14, 419, "特殊攻撃", "Lv4", 4, 0},
        {25, 5, "チャージ", "0秒", 0, 1},
        {58, 5, "索敵間隔", "0秒", 0, 1},
    };
    for (const Case& c : cases) {
        const ParamTextRow r = row(c.kind, c.id);
        EXPECT_STREQ(r.label, c.label) << c.kind << "/" << c.id;
        EXPECT_STREQ(r.text, c.text) << c.kind << "/" << c.id;
        EXPECT_FLOAT_EQ(r.value, c.value) << c.kind << "/" << c.id;
        EXPECT_EQ(r.compare, c.compare) << c.kind << "/" << c.id;
    }
    // Ids outside 0..1010 read arms 0.
    for (int id : {1011, -1}) {
        const ParamTextRow r = row(6, id);
        EXPECT_STREQ(r.text, "毎分0発");
    }
    // The row is filled first so that the empty label below proves that entry 0 of the table
    // clears it.
    ParamTextRow cleared = row(4, 10);
    EXPECT_TRUE(param_text_table[0](&cleared, 10));
    EXPECT_STREQ(cleared.label, "");
    EXPECT_EQ(cleared.mark, 2);
    ParamTextRow r;
    EXPECT_FALSE(param_text_fill(&r, 59, 10));
    EXPECT_FALSE(param_text_fill(nullptr, 1, 10));
}

TEST_F(ParamTextTest, GradesLandOnTheRightSideOfThresholds) {
    // Three thresholds make four grades, counted from 1. The value is rounded to two decimals
    // before comparing: 1.994 becomes 1.99 and stays in grade 2.
    const float asc[] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(param_grade(0.99f, asc, 3, false), 1);
    EXPECT_EQ(param_grade(1.0f, asc, 3, false), 2);  // on a threshold: the next grade
    EXPECT_EQ(param_grade(1.994f, asc, 3, false), 2);
    EXPECT_EQ(param_grade(1.996f, asc, 3, false), 3);  // rounded to 2.00 first
    EXPECT_EQ(param_grade(9.0f, asc, 3, false), 4);
    // With descending thresholds a value on a threshold keeps the earlier grade: 50 is grade 1, 45
    // is grade 2, and anything below 20 is grade 5.
    const float desc[] = {50, 40, 30, 20};
    EXPECT_EQ(param_grade(50, desc, 4, true), 1);
    EXPECT_EQ(param_grade(45, desc, 4, true), 2);
    EXPECT_EQ(param_grade(0, desc, 4, true), 5);
    EXPECT_STREQ(param_grade_text(1), "E－");
    EXPECT_STREQ(param_grade_text(24), "極小");
    EXPECT_STREQ(param_grade_text(29), "");
}

TEST_F(ParamTextTest, MagazineLeftShowsTheDifference) {
    i32(10, 0, 30);
    i32(10, 4, 1);
    install();
    ParamTextRow r;
    // One loaded and one spare magazine make 60 rounds. A factor of 1.5 gives 90, so the text
    // shows the gain of 30 while the value holds the new total.
    ASSERT_TRUE(param_text_magazine_left(&r, 10, 1.5f));
    EXPECT_EQ(std::string(r.text), "\x1bI1\x1d\x1b?-1\x1d＋30発\x1b?0\x1d");
    EXPECT_FLOAT_EQ(r.value, 90);
    ASSERT_TRUE(param_text_magazine_left(&r, 10, 1.0f));
    EXPECT_EQ(std::string(r.text), "\x1bI1\x1d\x1b?-1\x1d±0発\x1b?0\x1d");
    EXPECT_EQ(cstm_arms_ammo_scaled(10, 0.5f), 30);
    EXPECT_EQ(cstm_arms_ammo_scaled(2000, 0.5f), 0);
}
