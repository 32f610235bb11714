// The NG-word filter: each folding once on a table of typed texts, the piece returned
// as typed, the choice between several matches, byte ranges, reserved labels, the
// fetched list replacing the built-in one, and the fetch's steps over a scripted link.
#include <gtest/gtest.h>

#include <string>

#include "netservice/ngword.h"
#include "netservice/netservice_imports.h"
#include "support/scoped_imports.h"
#include "netservice/venuelink.h"

namespace {

NgWordList words(std::initializer_list<const char*> list) {
    NgWordList out;
    for (const char* w : list) out.push_back(ngword_utf16(w));
    return out;
}

struct Typed {
    const char* text;
    const char* expect;  // the piece returned
};

}  // namespace

TEST(NgWord, EachFoldingFindsTheWordAndReturnsItAsTyped) {
    ngword_set_fetched_text("");
    const NgWordList list = words({"バカ", "レーダー", "abc", "12"});
    const Typed cases[] = {
        {"xxﾊﾞｶyy", "ﾊﾞｶ"},        // half-width katakana with its voicing mark
        {"ばか", "ばか"},            // hiragana
        {"ハ゛カ", "ハ゛カ"},        // detached voicing mark
        {"ＡＢＣ", "ＡＢＣ"},        // full-width capitals
        {"aBc", "aBc"},              // case
        {"一二", "一二"},            // kanji numerals
        {"壱弐", "壱弐"},            // formal numerals
        {"１２", "１２"},            // full-width digits
        {"レーーダー", "レーーダー"},  // doubled long-vowel mark
        {"レ-ダ—", "レ-ダ—"},        // dashes for the mark
        {"レダ", "レダ"},            // the mark left out
        {"バ・カ", "バ・カ"},        // a symbol inside
        {"バ カ!", "バ カ!"},        // removed symbols after the match come along
        {"", ""},
        {"harmless", ""},
    };
    for (const Typed& c : cases) EXPECT_EQ(ngword_find_in_list(c.text, list), c.expect) << c.text;
}

TEST(NgWord, MarksInsertedIntoAWordWithoutThemStillMatch) {
    EXPECT_EQ(ngword_find_in_list("バーカ", words({"バカ"})), "バーカ");
}

TEST(NgWord, EarliestStartWinsThenListOrder) {
    EXPECT_EQ(ngword_find_in_list("xバカ", words({"カ", "バ"})), "バ");
    EXPECT_EQ(ngword_find_in_list("バカ", words({"バ", "バカ"})), "バ");
    EXPECT_EQ(ngword_find_in_list("バカ", words({"バカ", "バ"})), "バカ");
}

TEST(NgWord, RangeIsInBytesOfTheTypedText) {
    ngword_set_fetched_text("");
    int32_t range[2] = {-1, -1};
    EXPECT_EQ(ngword_find("あ死ね", range), "死ね");
    EXPECT_EQ(range[0], 3);
    EXPECT_EQ(range[1], 9);
}

TEST(NgWord, ReservedLabelsInAnyWidthAndCase) {
    ngword_set_fetched_text("");
    EXPECT_EQ(ngword_find("【GUEST】", nullptr), "【GUEST】");
    EXPECT_EQ(ngword_find("NoEntry", nullptr), "NoEntry");
    EXPECT_EQ(ngword_normalize_text("【ｃｐｕ】"), ngword_normalize_text("【CPU】"));
    EXPECT_EQ(ngword_normalize_text("Ａａ A a"), "aaaa");
}

TEST(NgWord, FetchedListReplacesTheBuiltInOneUnlessEmpty) {
    ngword_set_fetched_text(",zzz,,qqq,");
    NgWordList fetched;
    ngword_fetched_words(&fetched);
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(ngword_find("aqqq", nullptr), "qqq");
    EXPECT_EQ(ngword_find("fuck", nullptr), "");
    ngword_set_fetched_text(",,,");
    EXPECT_EQ(ngword_find("fuck", nullptr), "fuck");
    ngword_set_fetched_text("");
}

TEST(NgWord, BlankTexts) {
    EXPECT_TRUE(ngword_is_blank(""));
    EXPECT_TRUE(ngword_is_blank(" 　 "));
    EXPECT_FALSE(ngword_is_blank(" a"));
}

TEST(NgWord, LongTextsAreMatchedWithoutOverrun) {
    std::string text;
    for (int i = 0; i < 120; ++i) text += "あ";
    text += "バカ";
    EXPECT_EQ(ngword_find_in_list(text.c_str(), words({"バカ"})), "バカ");
}

// ---- fetch over a scripted venue link ----

namespace {

struct Script {
    bool available = false;
    int requests = 0;
    int32_t poll = 1;
    std::string answer;
    bool bit0 = false;
    int64_t now = 1000;
} g_s;

// The venue's server as a script: the file client's imports rows and the clock.
void scripted(NetserviceImports& l) {
    l.venue_available = [] { return g_s.available; };
    l.venue_request = [](const char*) { return int32_t(++g_s.requests); };
    l.venue_take_response = [](int32_t, std::string* a) {
        if (g_s.poll == 0) *a = g_s.answer;
        return g_s.poll;
    };
    l.venue_test_update_bit = [](int bit) { return bit == 0 && g_s.bit0; };
    l.venue_clear_update_bit = [](int bit) {
        if (bit == 0) g_s.bit0 = false;
    };
    l.venue_clock = [] { return g_s.now; };
}

}  // namespace

TEST(NgWordFetch, FirstListThenOnlyOnTheServersNotice) {
    g_s = Script{};
    ScopedImports<NetserviceImports> imp(netservice_imports());
    scripted(*imp);
    ngword_fetch_reset();
    ngword_fetch_now();
    for (int i = 0; i < 5; ++i) ngword_fetch_step();
    EXPECT_EQ(g_s.requests, 0);  // the venue client is not there yet
    g_s.available = true;
    for (int i = 0; i < 4; ++i) ngword_fetch_step();
    EXPECT_EQ(g_s.requests, 1);
    EXPECT_EQ(ngword_fetch_status(), 1);
    g_s.poll = 0;
    g_s.answer = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8) + "zzz" + std::string(1, '\0');
    ngword_fetch_step();
    EXPECT_EQ(ngword_fetch_status(), 3);
    EXPECT_EQ(ngword_find("azzz", nullptr), "zzz");
    g_s.now += 3600;
    for (int i = 0; i < 5; ++i) ngword_fetch_step();
    EXPECT_EQ(g_s.requests, 1);  // received: waits for the notice
    g_s.bit0 = true;
    g_s.answer = "12345678";  // no list: the built-in one again
    for (int i = 0; i < 4; ++i) ngword_fetch_step();
    EXPECT_EQ(g_s.requests, 2);
    EXPECT_FALSE(g_s.bit0);
    EXPECT_EQ(ngword_find("fuck", nullptr), "fuck");
    ngword_fetch_reset();
}
