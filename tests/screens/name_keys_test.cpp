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

namespace {

std::string typed(const NameCells& n) {
    char out[128];
    name_rebuild(out, sizeof out, n);
    return out;
}

TEST(NameCells, TypingMarksDeletingAndTheEleventhCharacter) {
    NameCells n;
    for (const char* c : {"か", "゛", "は", "゜", "う", "゛"}) name_insert_char(n, c);
    EXPECT_EQ(typed(n), "がぱう゛");  // う takes no mark: the mark is typed as it is
    EXPECT_EQ(n.length, 4);
    EXPECT_EQ(n.cursor, 4);
    // A mark right after moving the cursor back onto a character combines with it.
    n.cursor = 2;
    name_insert_char(n, "゛");  // the cursor cell う: no form; inserted
    EXPECT_EQ(typed(n), "がぱ゛う゛");
    // Fill to ten, then an eleventh at the last cell: inserted, the last one lost.
    NameCells full;
    const char* ten[10] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char* c : ten) name_insert_char(full, c);
    EXPECT_EQ(typed(full), "abcdefghij");
    EXPECT_EQ(full.cursor, 9);
    name_insert_char(full, "k");
    EXPECT_EQ(typed(full), "abcdefghik");
    EXPECT_EQ(full.length, 10);
    // Delete at an empty cursor cell steps back first.
    NameCells d;
    name_insert_char(d, "x");
    name_insert_char(d, "y");
    name_delete_char(d);
    EXPECT_EQ(typed(d), "x");
    EXPECT_EQ(d.cursor, 1);
    name_delete_char(d);
    name_delete_char(d);
    EXPECT_EQ(typed(d), "");
    EXPECT_EQ(d.length, 0);
    // An empty label types a space; a cut never splits a character.
    NameCells s;
    name_insert_char(s, "");
    name_insert_char(s, "あ");
    EXPECT_EQ(typed(s), " あ");
    char small[3];
    name_rebuild(small, sizeof small, s);
    EXPECT_STREQ(small, " ");
}

TEST(NameCells, KeyEnablesAndTheDefaultName) {
    NameCells n;
    uint8_t e[14];
    name_key_enables(e, 0, 0, 1, n);
    EXPECT_FALSE(e[0] || e[1] || e[7] || e[8] || e[9] || e[11]);
    EXPECT_TRUE(e[2] && e[10] && e[12] && e[13]);
    n.cursor = 9;
    n.length = 10;
    name_key_enables(e, 4, 1, 2, n);
    EXPECT_TRUE(e[0] && e[1] && e[7] && e[8] && e[11]);
    EXPECT_FALSE(e[9] || e[10]);
    char name[32];
    for (int i = 0; i < 50; ++i) {
        name_default(name, sizeof name);
        const std::string s = name;
        ASSERT_EQ(s.size(), 10u) << s;
        EXPECT_EQ(s.substr(0, 7), "Soldier");
        const int v = std::stoi(s.substr(7));
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 999);
    }
}

}  // namespace
