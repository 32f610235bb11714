// Entry notices and the player-name check: the notice table's bounds, the server message
// cut to its limit, the name check with the maker's tag, and the masking of NG words
// written in full-width characters.
#include <gtest/gtest.h>

#include "screens/entry_fixture.h"
#include "netservice/ngword.h"
#include "ui2d/txt.h"
#include "screens/entry/entry_notice.h"
#include "render/spr_queue.h"

namespace {

class EntryNotice : public ::testing::Test {
protected:
    void SetUp() override {
        ngword_set_fetched_text("【ザーン】,バカ,アホ");
        rec.install();
        spr_draw_init(&box);
    }
    void TearDown() override {
        ngword_set_fetched_text("");
        entry_server_message_set(0, nullptr);
    }
    EntryRecorder rec;
    SprDraw box;
};

TEST_F(EntryNotice, NoticeCodesOutsideTheTablePrintNothing) {
    EXPECT_STREQ(entry_notice_text(0), "");
    EXPECT_NE(entry_notice_text(20), nullptr);
    EXPECT_EQ(entry_notice_text(21), nullptr);
    EXPECT_EQ(entry_notice_text(-1), nullptr);
    EXPECT_TRUE(entry_txt_notice(&box, 0));
    EXPECT_TRUE(entry_txt_notice(&box, 3));
    EXPECT_FALSE(entry_txt_notice(&box, 21));
    EXPECT_FALSE(entry_txt_notice(&box, 0x7FFFFFFF));
    EXPECT_FALSE(entry_txt_notice(&box, -3));
    EXPECT_FALSE(entry_txt_print(nullptr, &box));
    EXPECT_FALSE(entry_txt_print("x", nullptr));
}

TEST_F(EntryNotice, ServerMessageIsPrintedBounded) {
    // No message: nothing printed, still true.
    entry_server_message_set(0, "unused");
    EXPECT_TRUE(entry_txt_server_message(&box));
    // A message far above the limit (multi-byte characters across the cut).
    std::string text;
    for (int i = 0; i < 400; ++i) text += "あ";
    entry_server_message_set(7, text.c_str());
    EXPECT_TRUE(entry_txt_server_message(&box));
    entry_server_message_set(7, std::string(5000, 'A').c_str());
    EXPECT_TRUE(entry_txt_server_message(&box));
    EXPECT_TRUE(entry_txt_version_up(&box));
}

TEST_F(EntryNotice, NameCheckByTable) {
    struct Case {
        const char* name;
        const char* word;  // the offending word, "" accepted
        bool tag;          // the maker's tag was accepted at the start
        const char* typed; // what the check of a typed name refuses
    } cases[] = {
        {"パイロット", "", false, ""},
        {"バカパイロット", "バカ", false, "バカ"},
        {"【ザーン】パイロット", "", true, "【ザーン】"},
        {"パイロット【ザーン】", "【ザーン】", false, "【ザーン】"},
        {"【ザーン】アホ", "アホ", true, "アホ"},
        {"ﾊﾞｶ", "ﾊﾞｶ", false, "ﾊﾞｶ"},  // half-width is folded
        {"", "", false, ""},
    };
    for (const Case& c : cases) {
        std::string tag = "unset";
        EXPECT_EQ(entry_name_check(&tag, c.name), c.word) << c.name;
        EXPECT_EQ(!tag.empty(), c.tag) << c.name;
        EXPECT_EQ(entry_name_has_ng_word(c.name), c.word[0] != 0) << c.name;
        EXPECT_EQ(entry_name_check_typed(c.name), c.typed) << c.name;
    }
    EXPECT_EQ(entry_name_check(nullptr, nullptr), "");
}

TEST_F(EntryNotice, MaskingCountsCharactersNotBytes) {
    struct Case {
        const char* name;
        const char* masked;
    } cases[] = {
        {"バカ", "＊＊"},
        {"ＡバカＢ", "Ａ＊＊Ｂ"},
        {"ﾊﾞｶ野郎", "＊＊＊野郎"},  // three UTF-16 units: ha, the voicing mark, ka
        {"パイロット", "パイロット"},
    };
    for (const Case& c : cases) EXPECT_EQ(entry_mask_ng_word(c.name), c.masked) << c.name;
    EXPECT_EQ(entry_mask_ng_word(nullptr), "");
}

}  // namespace
