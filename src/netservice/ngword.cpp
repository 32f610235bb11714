// NG-word filter and the fetch of the venue server's word list.
#include "netservice/ngword.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "core/textfold.h"
#include "netservice/lifecycle.h"
#include "netservice/venuelink.h"

namespace {

// Searches text for listed words after folding both to a common form. The work is done on UTF-16
// units, with a map from each folded unit to its place in the input, so match() can return the
// piece as it was written. The folding tables live in one filter, built on first use. Apart from
// that, ngword_fetch_step() advances a small state machine by one state per call and keeps the
// venue's list in g_fetch. ngword_find() uses that list when it yields words, otherwise the
// built-in one.
constexpr uint16_t kNoPos = 0xFFFF;
// Also keeps every position below 256, so it fits the 16-bit maps and cannot equal kNoPos.
constexpr size_t kMaxUnits = 256;
constexpr size_t kMaxWordUnits = 64;
constexpr size_t kMaxUtf8Bytes = 255;
constexpr char16_t kLongVowel = u'\u30FC';

struct NgPair {
    std::u16string from, to;
};

}  // namespace

struct NgWordFilter {
    NgWordList builtin;
    std::u16string long_vowel;
    std::u16string long_vowel_replacement;
    // The outer order is the order of application: each table works on the output of the one
    // before.
    std::vector<std::vector<NgPair>> tables;
};

std::u16string ngword_utf16(const char* text, size_t max_units) {
    if (!text) return {};
    max_units = std::min(max_units, kMaxUnits);
    std::vector<uint16_t> buf(max_units + 1, 0);
    const int n = mb_to_wide(text, buf.data(), int(max_units), ENC_UTF8, ENC_UCS2);
    // Null, empty and failed conversions all end as an empty string, which match() treats as no
    // hit and ngword_is_blank() as blank.
    if (n <= 0) return {};
    return std::u16string(buf.begin(), buf.begin() + n);
}

std::string ngword_utf8(const std::u16string& text) {
    std::vector<uint16_t> codes(text.begin(), text.end());
    // The converter gets no input length, so the terminating zero marks the end.
    codes.push_back(0);
    char out[kMaxUtf8Bytes + 1];
    const int n = wide_to_mb(int(sizeof out), out, codes.data(), ENC_UCS2, ENC_UTF8);
    if (n <= 0) return {};
    // A full buffer comes back unterminated: keep whole characters of at most 255 bytes.
    size_t len = size_t(n) >= sizeof out ? kMaxUtf8Bytes : strnlen(out, size_t(n));
    while (len > 0 && len == kMaxUtf8Bytes && (uint8_t(out[len]) & 0xC0) == 0x80) --len;
    return std::string(out, len);
}

namespace {

NgWordFilter* g_filter = nullptr;

// Replaces every occurrence of `from`, rescanning where a replacement could have
// formed a new one. The map follows the shrinking text.
void replace_all(std::u16string& text, const std::u16string& from, const std::u16string& to,
                 std::vector<uint16_t>* map) {
    // `to` must not contain `from`, or the rescan below would find it again without end.
    if (from.empty() || from == to) return;
    size_t p = text.find(from);
    while (p != std::u16string::npos) {
        const size_t n = text.size();
        text.replace(p, from.size(), to);
        // An equal-length replacement needs no map change; with a map, `to` must not be longer
        // than `from`. Example: replacing "bc" by "x" in "abcd" turns the map 0,1,2,3 into
        // 0,1,3,kNoPos.
        if (map && to.size() < from.size()) {
            std::vector<uint16_t>& m = *map;
            const uint16_t first = m[p];
            for (size_t k = 0; k < to.size(); ++k) m[p + k] = first;
            for (size_t j = 0; j + p + from.size() < n; ++j) m[p + to.size() + j] = m[p + from.size() + j];
            for (size_t k = text.size(); k < n; ++k) m[k] = kNoPos;
        }
        // A new match can begin up to from.size() - 1 units before the replacement. Removing "ab"
        // from "aabb" at 1 leaves "ab", found only by going back to 0.
        const size_t back = from.size() > 1 ? from.size() - 1 : 0;
        p = text.find(from, p > back ? p - back : 0);
    }
}

void erase_at(std::u16string& text, size_t pos, std::vector<uint16_t>* map) {
    const size_t n = text.size();
    text.erase(pos, 1);
    if (map) {
        std::vector<uint16_t>& m = *map;
        for (size_t k = pos; k + 1 < n; ++k) m[k] = m[k + 1];
        m[n - 1] = kNoPos;
    }
}

std::vector<NgPair> build_table(const FoldTable& t, bool reversed) {
    std::vector<NgPair> out;
    out.reserve(size_t(t.count));
    for (int i = 0; i < t.count; ++i) {
        const FoldPair& p = t.pairs[reversed ? t.count - 1 - i : i];
        out.push_back({ngword_utf16(p.from), ngword_utf16(p.to)});
    }
    return out;
}

// Must not call ngword_normalize(): g_filter is still null here, so that would start another
// build. The built-in words are therefore stored unfolded, and match() folds them on each search.
NgWordFilter* build_filter() {
    auto* f = new NgWordFilter;
    for (int i = 0; i < builtin_ng_word_count; ++i) f->builtin.push_back(ngword_utf16(builtin_ng_words[i]));
    f->long_vowel = ngword_utf16(ng_long_vowel_mark);
    f->long_vowel_replacement = ngword_utf16("");
    // The half-width table is kept with each two-character combination ahead of its
    // letter and the lone marks last, which is what applying it in that order needs.
    static const FoldTableId order[] = {FOLD_HALFWIDTH, FOLD_HIRAGANA, FOLD_UPPER, FOLD_DIGITS,
                                        FOLD_VOICED,    FOLD_DASHES,   FOLD_REMOVED};
    for (FoldTableId id : order) f->tables.push_back(build_table(fold_tables[id], false));
    return f;
}

// The fetched list as the server sent it, and the fetch's steps.
struct NgWordFetch {
    // 0 waits for the venue, 1 waits until a fetch is due, 2 sends the request, 3 polls for the
    // answer.
    int state = 0;
    // Lies so far back that the first check in state 1 finds the 300 s already past.
    int64_t last_request = -2208988800;  // 1900-01-01 00:00
    bool request_flag = false;
    int32_t request_id = 0;
    int32_t last_result = -1;
    // 0 no request sent, 1 request under way, 2 failed, 3 list received.
    int status = 0;
    std::string text;
};
NgWordFetch g_fetch;

std::string match(const char* text, const NgWordList& words) {
    NgWordFilter* f = ngword_filter_get();
    const std::u16string t = ngword_utf16(text);
    if (t.empty()) return {};
    std::vector<uint16_t> m1;
    const std::u16string n1 = ngword_normalize(t, &m1);
    std::vector<uint16_t> m2 = m1;
    std::u16string n2 = n1;
    replace_all(n2, f->long_vowel, f->long_vowel_replacement, &m2);
    bool found = false;
    size_t b = 0, e = std::u16string::npos;
    auto consider = [&](const std::u16string& form, const std::vector<uint16_t>& map, const std::u16string& w) {
        const size_t i = form.find(w);
        if (i == std::u16string::npos) return;
        // The hit starting earliest in the original text wins; on a tie the one found first stays,
        // even if a later word is longer.
        if (found && map[i] >= b) return;
        found = true;
        b = map[i];
        // The end is the original position of the unit after the hit, so units dropped in between
        // belong to the piece. With the map 0,1,3, a two-unit hit at 0 covers 0 to 2. A hit at the
        // end of the form runs to the end of the text.
        e = i + w.size() < form.size() ? map[i + w.size()] : std::u16string::npos;
    };
    for (const std::u16string& word : words) {
        const std::u16string w = ngword_normalize(word, nullptr);
        if (w.empty()) continue;
        // The second form has its marks replaced, so a word containing the mark is first tried
        // against the form that still has them.
        if (w.find(kLongVowel) != std::u16string::npos) consider(n1, m1, w);
        std::u16string w2 = w;
        replace_all(w2, f->long_vowel, f->long_vowel_replacement, nullptr);
        if (!w2.empty()) consider(n2, m2, w2);
    }
    if (!found || b >= t.size()) return {};
    const size_t end = (e == std::u16string::npos || e > t.size()) ? t.size() : e;
    if (end <= b) return {};
    return ngword_utf8(t.substr(b, end - b));
}

}  // namespace

std::u16string ngword_normalize(const std::u16string& text, std::vector<uint16_t>* map) {
    NgWordFilter* f = ngword_filter_get();
    std::u16string out = text.substr(0, kMaxUnits);
    if (map) {
        map->assign(out.size(), kNoPos);
        for (size_t i = 0; i < out.size(); ++i) (*map)[i] = uint16_t(i);
    }
    for (const auto& table : f->tables)
        for (const NgPair& p : table) replace_all(out, p.from, p.to, map);
    // Runs of the long-vowel mark count as one.
    size_t s = 0;
    bool have_last = false;
    size_t last = 0;
    for (;;) {
        const size_t h = out.find(kLongVowel, s);
        if (h == std::u16string::npos) break;
        // `s` stays just behind the kept mark, so the next one of the run moves up to `h` and is
        // erased in turn: three marks become one.
        if (have_last && h == last + 1) {
            erase_at(out, h, map);
            continue;
        }
        have_last = true;
        last = h;
        s = h + 1;
    }
    // Replacements and erasures leave kNoPos entries at the tail; this cuts the map to one entry
    // per remaining unit.
    if (map) map->resize(out.size());
    return out;
}

NgWordFilter* ngword_filter_get() {
    if (!g_filter) g_filter = build_filter();
    return g_filter;
}

// Pointers from ngword_filter_get() are invalid after this; the next call there builds a new
// filter.
void ngword_filter_destroy() {
    delete g_filter;
    g_filter = nullptr;
}

void ngword_init() { ngword_filter_get(); }

void ngword_fetched_words(NgWordList* out) {
    // Appends without clearing `out`, and splits the stored text anew on each call.
    if (!out) return;
    for (const std::string& field : venue_split_words(g_fetch.text, ','))
        out->push_back(ngword_utf16(field.c_str(), kMaxWordUnits));
}

std::string ngword_find_in_list(const char* text, const NgWordList& words) { return match(text, words); }

std::string ngword_find(const char* text, int32_t range[2]) {
    NgWordList fetched;
    ngword_fetched_words(&fetched);
    const std::string hit = match(text, fetched.empty() ? ngword_filter_get()->builtin : fetched);
    // Without a hit the range stays untouched. It counts bytes of the UTF-8 text, end exclusive:
    // "bad" found in "xxbad" gives 2 and 5. A null text never gets this far, as it has no hit.
    if (!hit.empty() && range) {
        // A text with characters the converter cannot carry back may not hold the piece
        // byte for byte: then the range is empty.
        const size_t at = std::string(text).find(hit);
        range[0] = at == std::string::npos ? 0 : int32_t(at);
        range[1] = at == std::string::npos ? 0 : int32_t(at + hit.size());
    }
    return hit;
}

bool ngword_is_blank(const char* text) {
    if (!text) return true;
    std::u16string t = ngword_utf16(text);
    std::erase_if(t, [](char16_t c) { return c == u' ' || c == u'\u3000'; });
    return t.empty();
}

std::string ngword_normalize_text(const char* text) { return ngword_utf8(ngword_normalize(ngword_utf16(text), nullptr)); }

// ---- Fetch ----

void ngword_fetch_now() {
    // The flag alone starts the fetch in state 1, whatever the status. Set during a running
    // request, it waits until that one ends.
    g_fetch.last_request = venue_clock_now() - 300;
    g_fetch.request_flag = true;
}

void ngword_fetch_step() {
    NgWordFetch& f = g_fetch;
    switch (f.state) {
    case 0:
        if (venue_available()) f.state = 1;
        break;
    case 1:
        // The 300 s timer counts only until a request has been sent; after that, even a failed
        // one, the venue's update bit or ngword_fetch_now() starts the next.
        if (f.status == 0) {
            if (venue_clock_now() - f.last_request >= 300) f.request_flag = true;
        } else if (venue_available() && venue_test_update_bit(0)) {
            // Cleared before the request goes out, so a bit set while it runs is still there in
            // state 1 and causes another fetch.
            venue_clear_update_bit(0);
            f.request_flag = true;
        }
        if (f.request_flag) {
            f.request_flag = false;
            f.state = 2;
        }
        break;
    case 2:
        log_print(6, "request ng lfs request start.\n");
        // Set even when the venue turns out to be unavailable, which spaces the attempts by 300 s.
        f.last_request = venue_clock_now();
        if (venue_available()) {
            f.request_id = venue_request("get_ngword");
            f.last_result = 1;
            f.status = 1;
            f.state = 3;
        } else {
            f.status = 0;
            log_print(3, "lfs is not available.\n");
            f.state = 1;
        }
        break;
    case 3: {
        std::string answer;
        const int32_t rc = venue_take_response(f.request_id, &answer);
        f.last_result = rc;
        if (rc > 0) break;
        if (rc < 0) {
            // The text of the last good fetch stays in use.
            f.status = 2;
        } else {
            f.text.clear();
            // The list starts after 8 bytes and ends at the first NUL: a 12-byte answer gives at
            // most 4 bytes of text. An answer of 8 bytes or fewer empties the list.
            if (answer.size() > 8) {
                f.text = answer.substr(8);
                f.text.resize(strnlen(f.text.c_str(), f.text.size()));
            }
            f.status = 3;
        }
        f.state = 1;
        break;
    }
    default:
        f.state = 0;
        break;
    }
}

// Replaces only the text; the fetch's state and status stay as they are.
void ngword_set_fetched_text(const std::string& text) { g_fetch.text = text; }
void ngword_fetch_reset() { g_fetch = NgWordFetch{}; }
int ngword_fetch_state() { return g_fetch.state; }
int ngword_fetch_status() { return g_fetch.status; }
