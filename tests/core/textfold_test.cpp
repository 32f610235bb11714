/*
 * Checks the text folding tables by running fold_apply over short strings, along with the table
 * sizes and the built-in word list. Each call applies one table, so a full fold is a chain in
 * which the caller passes one result on to the next table.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/textfold.h"

TEST(TextFold, TableSizes) {
    const int want[FOLD_TABLE_COUNT] = {90, 80, 52, 56, 26, 160, 6};
    for (int i = 0; i < FOLD_TABLE_COUNT; ++i) EXPECT_EQ(fold_tables[i].count, want[i]) << i;
}

TEST(TextFold, EdgeCases) {
    // A half-width letter with its voiced mark folds as one entry.
    EXPECT_EQ(fold_apply(fold_tables[FOLD_HALFWIDTH], "ｶﾞｷ"), "ガキ");
    // The mark joins only the letter right before it: after a space it folds alone to the
    // full-width mark, and the space becomes U+3000.
    EXPECT_EQ(fold_apply(fold_tables[FOLD_HALFWIDTH], "ﾊﾟ ﾟ"), "パ\u3000゜");
    // Upper case then digits-and-letters: "Ａ" -> "ａ" -> "a".
    std::string s = fold_apply(fold_tables[FOLD_UPPER], "ＡB");
    // Lower-casing keeps the width, so the full-width letter needs the digits table as well to
    // become ASCII.
    EXPECT_EQ(s, "ａb");
    EXPECT_EQ(fold_apply(fold_tables[FOLD_DIGITS], s), "ab");
    EXPECT_EQ(fold_apply(fold_tables[FOLD_DIGITS], "壱二３"), "123");
    EXPECT_EQ(fold_apply(fold_tables[FOLD_HIRAGANA], "ばかぁ"), "バカァ");
    EXPECT_EQ(fold_apply(fold_tables[FOLD_VOICED], "ウ゛ハ゜カ゛"), "ヴパガ");
    EXPECT_EQ(fold_apply(fold_tables[FOLD_DASHES], "a-b―c"), "aーbーc");
    // Removed characters between letters fold away.
    const FoldTable& rm = fold_tables[FOLD_REMOVED];
    for (int i = 0; i < rm.count; ++i) {
        std::string t = std::string("ア") + rm.pairs[i].from + "イ";
        EXPECT_EQ(fold_apply(rm, t), "アイ") << i;
    }
}

TEST(TextFold, BuiltinWords) {
    ASSERT_GE(builtin_ng_word_count, 12);
    EXPECT_STREQ(builtin_ng_words[0], "【ゲスト】");
    EXPECT_STREQ(builtin_ng_words[11], "ｎｏｅｎｔｒｙ");
    EXPECT_STREQ(ng_long_vowel_mark, "ー");
}
