// The name keyboard's pages.
#include "screens/entry/name_keys.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "screens/entry/name_keys_data.inc"

namespace {

using Labels = std::vector<const char*>;  // 60 per variant

// Holds the label tables of the keyboard's pages and edits the ten-cell name typed with them. The
// tables are built once, on first use, and never change afterwards, so a label pointer stays valid
// for the life of the program. The cells rely on this: they store label pointers instead of
// copies, and inserting or deleting just shifts pointers. name_rebuild finally joins the cells
// into one UTF-8 string.
const char* const kEmpty = "";

// UTF-8 characters of a string, as separate strings kept for the program's life.
std::vector<std::string> split_chars(const char* s) {
    std::vector<std::string> out;
    for (size_t i = 0; s[i];) {
        size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte alone gives the length, for example 0xE3 means 3 bytes, so the string has
        // to end on a whole character.
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        out.emplace_back(s + i, n);
        i += n;
    }
    return out;
}

// Every Labels holds exactly 60 entries with unused ones pointing at kEmpty, so callers can index
// any key without a null test.
struct Pages {
    std::vector<Labels> variants[NAME_KEY_PAGES];
    std::vector<Labels> kanji[NAME_KEYS];  // page 3 by reading key
    std::vector<std::string> store;        // the kanji as separate strings (never reallocated)

    static Labels from(const char* const* src, int n) {
        // Starts with all keys blank, so a short table leaves the rest empty: 42 labels fill keys
        // 0 to 41 and leave 42 to 59 blank.
        Labels l(NAME_KEYS, kEmpty);
        for (int i = 0; i < n && i < NAME_KEYS; ++i) l[size_t(i)] = src[i];
        return l;
    }
    Pages() {
        variants[0] = {from(namekeys::kHiragana, 60)};
        variants[1] = {from(namekeys::kKatakana, 60)};
        variants[2] = {from(namekeys::kReadings, 60)};
        variants[3] = {Labels(NAME_KEYS, kEmpty)};
        static const char* const kWide0[60] = {
            "ａ", "ｂ", "ｃ", "ｄ", "ｅ", "ｆ", "ｇ", "ｈ", "ｉ", "ｊ", "ｋ", "ｌ", "ｍ", "ｎ", "ｏ", "ｐ", "ｑ", "ｒ", "ｓ", "ｔ",
            "ｕ", "ｖ", "ｗ", "ｘ", "ｙ", "ｚ", "Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ", "Ｇ", "Ｈ", "Ｉ", "Ｊ", "Ｋ", "Ｌ", "Ｍ", "Ｎ",
            "Ｏ", "Ｐ", "Ｑ", "Ｒ", "Ｓ", "Ｔ", "Ｕ", "Ｖ", "Ｗ", "Ｘ", "Ｙ", "Ｚ", "０", "１", "２", "３", "４", "５", "６", "７"};
        static const char* const kWide1[42] = {"８", "９", "！", "＠", "￥", "＄", "＃", "＋", "−", "＊", "／", "＝", "？", "％",
                                               "＆", "，", "．", "：", "；", "・", "“", "”", "‘", "’", "＾", "＜", "＞", "〜",
                                               "。", "゛", "゜", "＿", "、", "ー", "（", "）", "「", "」", "［", "］", "｛", "｝"};
        static const char* const kNarrow0[60] = {
            "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
            "u", "v", "w", "x", "y", "z", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
            "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7"};
        static const char* const kNarrow1[42] = {"8", "9", "!", "@", "\\", "$", "#", "+", "-", "*", "/", "=", "?", "",
                                                 "&", ",", ".", ":", ";", "･", "\"", "\"", "`", "'", "^", "<", ">", "~",
                                                 "｡", "ﾞ", "ﾟ", "_", "､", "ｰ", "(", ")", "｢", "｣", "[", "]", "{", "}"};
        variants[4] = {from(kWide0, 60), from(kWide1, 42)};
        variants[5] = {from(kNarrow0, 60), from(kNarrow1, 42)};
        // Kanji and symbols: split into characters, stored, then pointed at.
        std::vector<std::pair<int, std::vector<std::string>>> kanji_chars;
        for (int k = 0; k < NAME_KEYS; ++k) kanji_chars.emplace_back(k, split_chars(namekeys::kKanji[k]));
        size_t total = 0;
        for (auto& kc : kanji_chars) total += kc.second.size();
        // Reserves the full count before the first push. The labels point into these strings, and
        // a reallocation would move short strings, whose characters can lie inside the string
        // object, and leave the labels dangling.
        store.reserve(total);
        for (auto& kc : kanji_chars) {
            const size_t first = store.size();
            for (const std::string& s : kc.second) store.push_back(s);
            Labels l(NAME_KEYS, kEmpty);
            // `first` is where this key's characters begin in the store. Characters past the 60th
            // are stored but get no key.
            for (size_t i = 0; i < kc.second.size() && i < size_t(NAME_KEYS); ++i) l[i] = store[first + i].c_str();
            kanji[kc.first] = {l};
        }
        for (int v = 0; v < 4; ++v) {
            Labels l(NAME_KEYS, kEmpty);
            // The symbol table holds 3 * 60 + 12 = 192 entries; the last variant reads 180 to 191
            // and leaves its other 48 keys blank.
            const int n = v < 3 ? 60 : 12;
            for (int i = 0; i < n; ++i) l[size_t(i)] = namekeys::kSymbols[v * 60 + i];
            variants[6].push_back(l);
        }
    }
};

const Pages& pages() {
    static const Pages p;
    return p;
}

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

const char* find_pair(const char* ch, const char* const* from, const char* const* to, int n) {
    for (int i = 0; i < n; ++i)
        if (std::strcmp(ch, from[i]) == 0) return to[i];
    return nullptr;
}

}  // namespace

// Page, key and variant are clamped in place, so the caller's values are corrected too. The page
// and key come first because they decide the variant count: page 4 has two variants, so a variant
// of 5 becomes 1. The key picks the labels only on page 3.
const char* const* name_key_labels(int& page, int& key, int& variant, int* count) {
    const Pages& p = pages();
    page = clampi(page, 0, NAME_KEY_PAGES - 1);
    key = clampi(key, 0, NAME_KEYS - 1);
    const std::vector<Labels>& v = page == 3 ? p.kanji[key] : p.variants[page];
    static const Labels kNone(NAME_KEYS, kEmpty);
    const int n = v.empty() ? 1 : int(v.size());
    variant = clampi(variant, 0, n - 1);
    if (count) *count = n;
    return v.empty() ? kNone.data() : v[size_t(variant)].data();
}

// Null means nothing to combine, and the caller then inserts the label as a character of its own.
// Only the full-width marks match; the mark picks the table, so は becomes ば with ゛ and ぱ with ゜.
const char* name_combine_mark(const char* mark, const char* ch) {
    if (!mark || !ch) return nullptr;
    static const char* const kVoicedFrom[41] = {
        "か", "き", "く", "け", "こ", "さ", "し", "す", "せ", "そ", "た", "ち", "つ", "て", "と", "は", "ひ", "ふ", "へ", "ほ",
        "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ハ", "ヒ", "フ", "ヘ", "ホ", "ウ"};
    static const char* const kVoicedTo[41] = {
        "が", "ぎ", "ぐ", "げ", "ご", "ざ", "じ", "ず", "ぜ", "ぞ", "だ", "ぢ", "づ", "で", "ど", "ば", "び", "ぶ", "べ", "ぼ",
        "ガ", "ギ", "グ", "ゲ", "ゴ", "ザ", "ジ", "ズ", "ゼ", "ゾ", "ダ", "ヂ", "ヅ", "デ", "ド", "バ", "ビ", "ブ", "ベ", "ボ", "ヴ"};
    static const char* const kHalfFrom[10] = {"は", "ひ", "ふ", "へ", "ほ", "ハ", "ヒ", "フ", "ヘ", "ホ"};
    static const char* const kHalfTo[10] = {"ぱ", "ぴ", "ぷ", "ぺ", "ぽ", "パ", "ピ", "プ", "ペ", "ポ"};
    if (std::strcmp(mark, "゛") == 0) return find_pair(ch, kVoicedFrom, kVoicedTo, 41);
    if (std::strcmp(mark, "゜") == 0) return find_pair(ch, kHalfFrom, kHalfTo, 10);
    return nullptr;
}

void name_insert_char(NameCells& n, const char* label) {
    n.cursor = clampi(n.cursor, 0, 9);
    n.length = clampi(n.length, 0, 10);
    int at = n.cursor;
    // On an empty or blank cell a mark applies to the character before it. With か in cell 0 and
    // the cursor at 1, typing ゛ turns cell 0 into が and leaves cursor and length alone.
    if ((!n.cells[at] || std::strcmp(n.cells[at], " ") == 0) && at > 0) --at;
    if (label && n.cells[at]) {
        if (const char* combined = name_combine_mark(label, n.cells[at])) {
            n.cells[at] = combined;
            if (at == n.cursor && n.cursor < 9) ++n.cursor;
            return;
        }
    }
    // Shifts from the right end so no cell is overwritten before it is copied. In a full name the
    // character in cell 9 drops out and the length stays at 10.
    for (int i = 9; i > n.cursor; --i) n.cells[i] = n.cells[i - 1];
    n.cells[n.cursor] = label && label[0] ? label : " ";
    if (n.cursor < 9) ++n.cursor;
    if (n.length < 10) ++n.length;
}

void name_delete_char(NameCells& n) {
    n.cursor = clampi(n.cursor, 0, 9);
    // Past the last character this acts as a backspace: with three characters and the cursor at 3,
    // it steps to 2 and removes that one. On a filled cell it removes the character under the
    // cursor.
    if (!n.cells[n.cursor] && n.cursor > 0) --n.cursor;
    for (int i = n.cursor; i < 9; ++i) n.cells[i] = n.cells[i + 1];
    n.cells[9] = nullptr;
    if (n.length > 0) --n.length;
}

void name_rebuild(char* out, int cap, const NameCells& n) {
    if (!out || cap <= 0) return;
    size_t used = 0;
    out[0] = 0;
    const int len = clampi(n.length, 0, 10);
    for (int i = 0; i < len; ++i) {
        const char* c = n.cells[i];
        if (!c || !c[0]) continue;
        const size_t k = std::strlen(c);
        // Stops before a character that would not fit together with the terminator, so none is
        // split. With a cap of 8, two 3-byte characters fit and a third (6 + 3 = 9) does not.
        if (used + k >= size_t(cap)) break;
        std::memcpy(out + used, c, k);
        used += k;
        out[used] = 0;
    }
}

void name_key_enables(uint8_t (&e)[14], int page, int variant, int variant_count, const NameCells& n) {
    for (int i = 0; i < 14; ++i) e[i] = i >= 2;
    e[0] = e[1] = page == 4 || page == 5;
    if (n.length == 0) e[7] = 0;
    if (variant == 0) e[8] = 0;
    // With a single variant both this test and the one for variant 0 hold, so buttons 8 and 9 are
    // both disabled.
    if (variant >= variant_count - 1) e[9] = 0;
    if (n.cursor > 8) e[10] = 0;
    if (n.cursor == 0) e[11] = 0;
}

void name_default(char* out, int cap) {
    if (!out || cap <= 0) return;
    // Zero padding makes 7 into "Soldier007", ten characters, which matches the ten name cells. A
    // smaller cap cuts the name but still terminates it.
    std::snprintf(out, size_t(cap), "Soldier%03d", int(rand_range(999, 1)));
}
