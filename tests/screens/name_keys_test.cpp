// The name keyboard's pages and voicing marks.
#include <gtest/gtest.h>

#include <string>

#include "screens/entry/name_keys.h"

namespace {

std::string label(int page, int key, int variant, int index, int* count = nullptr) {
    const char* const* l = name_key_labels(page, key, variant, count);
    return l && l[index] ? l[index] : "(null)";
}

TEST(NameKeys, PagesAndVariants) {
    int n = 0;
    EXPECT_EQ(label(0, 0, 0, 0, &n), "あ");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(label(0, 0, 0, 59), "ー");
    EXPECT_EQ(label(0, 0, 0, 19), "");  // no key in row B, column 8
    EXPECT_EQ(label(1, 0, 0, 0), "ア");
    EXPECT_EQ(label(1, 0, 0, 45), "゛");
    EXPECT_EQ(label(1, 0, 0, 33), "ン");
    EXPECT_EQ(label(2, 0, 0, 10), "");
    EXPECT_EQ(label(2, 0, 0, 0), "あ");
    EXPECT_EQ(label(4, 0, 1, 13, &n), "％");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(label(5, 0, 1, 13), "");  // half-width has no per-cent key
    EXPECT_EQ(label(5, 0, 1, 4), "\\");
    EXPECT_EQ(label(5, 0, 0, 51), "Z");
    EXPECT_EQ(label(6, 0, 3, 11, &n), "я");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(label(6, 0, 3, 12), "");
    // Page 3: the kanji of a reading key; an empty reading key gives one empty variant.
    EXPECT_NE(label(3, 0, 0, 0), "");
    EXPECT_EQ(label(3, 19, 0, 0, &n), "");
    EXPECT_EQ(n, 1);
    // Clamping writes back.
    int page = 9, key = -4, variant = 7;
    int count = 0;
    ASSERT_NE(name_key_labels(page, key, variant, &count), nullptr);
    EXPECT_EQ(page, 6);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(variant, 3);
    page = -1;
    variant = -2;
    name_key_labels(page, key, variant, nullptr);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(variant, 0);
}

TEST(NameKeys, VoicingMarks) {
    struct Case {
        const char* mark;
        const char* ch;
        const char* out;
    };
    const Case cases[] = {
        {"゛", "か", "が"}, {"゛", "ほ", "ぼ"}, {"゛", "ツ", "ヅ"}, {"゛", "ウ", "ヴ"}, {"゛", "う", nullptr},
        {"゜", "は", "ぱ"}, {"゜", "ホ", "ポ"}, {"゜", "か", nullptr}, {"ー", "か", nullptr}, {"゛", "", nullptr},
    };
    for (const Case& c : cases) {
        const char* r = name_combine_mark(c.mark, c.ch);
        if (c.out) {
            EXPECT_STREQ(r, c.out) << c.mark << c.ch;
        } else {
            EXPECT_EQ(r, nullptr) << c.mark << c.ch;
        }
    }
    EXPECT_EQ(name_combine_mark(nullptr, "か"), nullptr);
}

}  // namespace
