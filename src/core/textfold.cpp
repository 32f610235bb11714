// Folding helper and the built-in word list of the name filter.
#include "core/textfold.h"

#include <cstring>

std::string fold_apply(const FoldTable& table, const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        bool hit = false;
        for (int k = 0; k < table.count; ++k) {
            const char* from = table.pairs[k].from;
            size_t n = std::strlen(from);
            if (n && text.compare(i, n, from) == 0) {
                out += table.pairs[k].to;
                i += n;
                hit = true;
                break;
            }
        }
        if (!hit) out += text[i++];
    }
    return out;
}

const char* const ng_long_vowel_mark = "ー";

// Entries 1..12 are reserved display names; the rest is a stand-in list of
// unsuitable words chosen for this build (see the decisions log).
const char* const builtin_ng_words[] = {
    "【ゲスト】", "【ザーン】", "【ｃｐｕ】", "【ｇｕｅｓｔ】",
    "ガンターレット", "リペアポッド", "レーダー施設", "戦闘兵", "新兵", "自動砲台", "装甲兵", "ｎｏｅｎｔｒｙ",
    "ばか", "あほ", "くそ", "まぬけ", "うんこ", "しね", "きえろ", "ころす", "へんたい", "ぶす",
    "バカ", "アホ", "クソ", "マヌケ", "ウンコ", "シネ", "キエロ", "コロス", "ヘンタイ", "ブス",
    "死ね", "殺す", "変態", "馬鹿", "阿呆", "糞", "消えろ", "詐欺", "泥棒", "犯罪",
    "fuck", "shit", "bitch", "idiot", "stupid",
};
const int builtin_ng_word_count = int(sizeof builtin_ng_words / sizeof builtin_ng_words[0]);
