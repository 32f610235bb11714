// The debug card file. The key table is the field map of the two records: each field
// is written at its byte offset, little-endian, in its own width.
#include "testmenu/cardconf.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <set>

#include "base/config.h"
#include "base/log.h"
#include "card/card_services.h"
#include "card/cardpin.h"
#include "card/pdata.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "score/score_tables.h"

#ifndef QVD_DEBUG_SCREENS
// Off by default. The flag decides whether the access-code check and the file-driven entry points
// at the end are built; cardconf_apply_store itself is compiled either way.
#define QVD_DEBUG_SCREENS 0
#endif

#if QVD_DEBUG_SCREENS
#include "card/cardrec.h"
#include "testmenu/dbg_text.h"
#endif

namespace {

// Stands in the offset tables for a key that has no field in that record kind. The key still
// counts as known, so it is not reported, but nothing is written for it.
constexpr int NONE = -1;

// State shared by the field writers during one pass over a store. It owns neither the store nor
// the record bytes; `save` picks which of each pair of offsets and room limits applies.
struct Ctx {
    ConfigStore* st;
    uint8_t* rec;
    size_t size;
    bool save;
    std::vector<std::string>* problems;
    std::set<std::string> known;
    int count = 0;

    // Counts the problem even when the caller passed no list, so the returned total does not
    // depend on `problems`.
    void report(const std::string& line) {
        ++count;
        if (problems) problems->push_back(line);
    }
    // Looks up a key and marks it as known, present or not. The unknown-key sweep at the end of
    // cardconf_apply_store relies on this, so a new key must be read through here or be added to
    // `known` by hand.
    const std::vector<std::string>* values(const std::string& key) {
        known.insert(key);
        auto it = st->entries.find(key);
        return it == st->entries.end() ? nullptr : &it->second;
    }
    // Inner list i of a list of lists (null when that element is not a list).
    const std::vector<std::string>* inner(const std::string& key, int i) {
        // Nested lists are stored under derived names: element 2 of Stats.soldier is the entry
        // "Stats.soldier{2}". These names are not added to `known`; the final sweep skips names
        // containing '{' instead.
        auto it = st->entries.find(key + "{" + std::to_string(i) + "}");
        return it == st->entries.end() ? nullptr : &it->second;
    }
    // Gives 0 for a missing key as well as for an empty list, so callers can loop without a null
    // check.
    int outer_count(const std::string& key) {
        const auto* v = values(key);
        return v ? int(v->size()) : 0;
    }
    // May return NONE; callers whose tables contain NONE must test for it before doing arithmetic
    // on the result.
    int ofs(int card, int save_ofs) const { return save ? save_ofs : card; }
    // Assembles a field from its low byte up: bytes 34 12 (hex) read at width 16 give 0x1234.
    // There is no bounds check here, so it relies on the minimum record size tested at the start
    // of cardconf_apply_store.
    uint32_t get(int at, int width) const {
        uint32_t v = 0;
        for (int i = 0; i < width / 8; ++i) v |= uint32_t(rec[at + i]) << (8 * i);
        return v;
    }
    // Stores the low `width` bits, low byte first; higher bits are dropped, so range checks belong
    // to the caller. A 16-bit -1 becomes FF FF.
    void put(int at, int width, uint32_t v) {
        // A negative offset, NONE included, or a field that would run past the record is ignored
        // without a report. The sign test comes first because casting a negative offset to size_t
        // would give a huge value.
        if (at < 0 || size_t(at) + size_t(width / 8) > size) return;
        for (int i = 0; i < width / 8; ++i) rec[at + i] = uint8_t(v >> (8 * i));
    }
};

// The store's integer forms (signs, "0x", "0b", leading-"0" octal, decimal), strictly:
// any other character makes the value bad.
bool parse_int(const std::string& text, int64_t& out) {
    // Only leading blanks are skipped. A trailing blank reaches the digit loop and makes the value
    // bad.
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    // Signs may repeat and each '-' flips the result: "--5" is 5 and "+-5" is -5.
    bool neg = false;
    while (i < n && (text[i] == '+' || text[i] == '-')) neg ^= text[i++] == '-';
    int base = 10;
    // The prefix tests need a character after the '0', so a lone "0" stays decimal and parses as
    // zero. "010" is octal 8, and "08" fails because 8 is not an octal digit.
    if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) base = 16, i += 2;
    else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'b' || text[i + 1] == 'B')) base = 2, i += 2;
    else if (i + 1 < n && text[i] == '0') base = 8, i += 1;
    // Nothing left to read: empty text, a bare sign, or a prefix without digits such as "0x".
    if (i >= n) return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        // 99 is above every base used here, so a character that is no digit fails the same test as
        // a digit too large for the base.
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
        if (d >= base) return false;
        v = v * base + d;
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit accumulator cannot wrap however long the text is.
        if (v > 0xffffffffull) return false;
    }
    // The limit applies to the magnitude, so results run from -0xffffffff to 0xffffffff. That is
    // wider than a 32-bit field, and write_int narrows it with fits().
    out = neg ? -int64_t(v) : int64_t(v);
    return true;
}

// Accepts both the signed and the unsigned reading of a field: 8 bits take -128..255, 16 bits take
// -32768..65535. The shifts are done in 64 bits because `1 << 32` would not fit an int.
bool fits(int64_t v, int width) {
    return v >= -(int64_t(1) << (width - 1)) && v <= (int64_t(1) << width) - 1;
}

// One integer into a field; false (and reported) when bad or too wide for it.
bool write_int(Ctx& c, const std::string& key, const std::string& text, int at, int width) {
    // Set only when parse_int succeeds, so it must not be read on the failure path.
    int64_t v;
    if (!parse_int(text, v)) {
        c.report(key + ": bad integer \"" + text + "\"");
        return false;
    }
    if (!fits(v, width)) {
        c.report(key + ": " + text + " out of range for " + std::to_string(width) + " bits");
        return false;
    }
    // The conversion wraps negatives to two's complement, and put() then keeps the low bytes: -2
    // at width 8 is stored as FE.
    c.put(at, width, uint32_t(v));
    return true;
}

// When a key holds several values the last one is used. The lookup comes before the NONE test so
// that a key meant for the other record kind is still marked as known.
void scalar(Ctx& c, const char* key, int card, int save, int width) {
    const auto* v = c.values(key);
    const int at = c.ofs(card, save);
    if (!v || v->empty() || at == NONE) return;
    write_int(c, key, v->back(), at, width);
}

// A flat list of integers: element j at base + step * j; "@" (when allowed) and, for
// `skip_negative`, negative values leave the element; entries beyond `room` are reported.
void int_list(Ctx& c, const char* key, int card, int save, int step, int width, int room_card, int room_save,
              bool skip_negative = false) {
    const auto* v = c.values(key);
    const int base = c.ofs(card, save);
    // Leaves before the room check, so a list with no field in this record is not reported as too
    // long.
    if (!v || base == NONE) return;
    const int room = c.save ? room_save : room_card;
    for (size_t j = 0; j < v->size(); ++j) {
        const std::string& t = (*v)[j];
        // Entries that fit have already been written when this triggers; the overflow is reported
        // once for the list, not once per extra entry.
        if (int(j) >= room) {
            c.report(std::string(key) + ": " + std::to_string(v->size()) + " entries, room for " +
                     std::to_string(room));
            return;
        }
        if (t == "@") continue;
        int64_t n;
        // Only a well-formed negative is skipped. Malformed text falls through to write_int, which
        // reports it.
        if (skip_negative && parse_int(t, n) && n < 0) continue;
        write_int(c, key, t, base + step * int(j), width);
    }
}

void bit_list(Ctx& c, const char* key, int card, int save, bool set) {
    const auto* v = c.values(key);
    if (!v) return;
    const int at = c.ofs(card, save);
    // Read, modify, write: bits not named in the list keep their current state.
    uint32_t w = c.get(at, 32);
    for (const std::string& t : *v) {
        int64_t b;
        // A bad bit number is reported and passed over while the rest of the list still applies.
        // The 0..31 limit also keeps the shift below defined.
        if (!parse_int(t, b) || b < 0 || b > 31) {
            c.report(std::string(key) + ": bit \"" + t + "\" is not 0..31");
            continue;
        }
        w = set ? w | (1u << b) : w & ~(1u << b);
    }
    c.put(at, 32, w);
}

void text_field(Ctx& c, const char* key, int card, int save, size_t max_chars) {
    const auto* v = c.values(key);
    if (!v || v->empty()) return;
    const std::string& t = v->back();
    const int at = c.ofs(card, save);
    // At most 43 bytes, never ending inside a UTF-8 character, then at most `max_chars`
    // characters.
    size_t end = std::min<size_t>(t.size(), 43);
    while (end > 0 && end < t.size() && (uint8_t(t[end]) & 0xC0) == 0x80) --end;
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters.
    // With max_chars 10, the cut lands on the first byte of the eleventh character.
    size_t chars = 0;
    for (size_t i = 0; i < end; ++i)
        if ((uint8_t(t[i]) & 0xC0) != 0x80 && ++chars > max_chars) {
            // Shrinking `end` moves the cut to a character boundary, so the text kept is whole
            // characters.
            end = i;
            break;
        }
    if (end < t.size()) c.report(std::string(key) + ": cut to \"" + t.substr(0, end) + "\"");
    // The field is 44 bytes and at most 43 are copied, so at least one zero byte always ends the
    // text. Clearing first also removes the tail of a longer old value.
    std::memset(c.rec + at, 0, 44);
    std::memcpy(c.rec + at, t.data(), end);
}

// Unlike scalar(), an out-of-range rank is pulled into 0..45 without a report: 99 is stored as 45
// and -3 as 0. Only malformed text is reported.
void clamped_rank(Ctx& c, const char* key, int card, int save) {
    const auto* v = c.values(key);
    if (!v || v->empty()) return;
    int64_t r;
    if (!parse_int(v->back(), r)) {
        c.report(std::string(key) + ": bad integer \"" + v->back() + "\"");
        return;
    }
    r = r < 0 ? 0 : r > 45 ? 45 : r;
    c.put(c.ofs(card, save), 8, uint32_t(r));
    // In the save record, Rank also adjusts the byte at 1914, the one AdvancedAceRound writes.
    // Ranks up to 35 force it to 0; above 35 a zero becomes 1 and a nonzero value is kept.
    // RankHighest shares this function but must not touch that byte, hence the name test.
    if (c.save && std::strcmp(key, "Rank") == 0) {
        if (r <= 35) c.put(1914, 8, 0);
        else if (c.get(1914, 8) == 0) c.put(1914, 8, 1);
    }
}

// Soldier and event-record lists of lists: the record's room is bounded; entries beyond
// it are reported and not written.
void soldiers(Ctx& c) {
    const char* key = "Stats.soldier";
    const int outer = c.outer_count(key);
    for (int i = 0; i < outer; ++i) {
        if (i >= 4) {
            c.report(std::string(key) + ": " + std::to_string(outer) + " soldiers, room for 4");
            break;
        }
        const auto* in = c.inner(key, i);
        if (!in) continue;
        // The save record keeps seven values per soldier in 28-byte steps, the card record only
        // three in 24-byte steps.
        const int room = c.save ? 7 : 3;
        for (size_t k = 0; k < in->size(); ++k) {
            const std::string& t = (*in)[k];
            if (int(k) >= room) {
                c.report(std::string(key) + ": soldier " + std::to_string(i) + " has " + std::to_string(in->size()) +
                         " values, room for " + std::to_string(room));
                break;
            }
            // "@" leaves a value alone only in the save record. For the card record it goes on to
            // write_int and is reported as a bad integer.
            if (c.save && t == "@") continue;
            // The first six values are 32-bit words and the seventh is a single byte after them.
            // Save soldier 1, value 6 goes to 2064 + 28 + 24 = 2116; card soldier 1, value 2 goes
            // to 1780 + 24 + 8 = 1812.
            const int at = c.save ? 2064 + 28 * i + (k < 6 ? 4 * int(k) : 24) : 1780 + 24 * i + 4 * int(k);
            write_int(c, key, t, at, c.save && k == 6 ? 8 : 32);
        }
    }
}

void event_records(Ctx& c) {
    const char* key = "Stats.event.record";
    const int outer = c.outer_count(key), room = c.save ? 6 : 3;
    // Values 6 and 7 share bytes with earlier ones: value 6 rewrites the low byte of value 1 at
    // offset 4, and value 7 rewrites value 2 at offset 6. Values are written in list order, so the
    // later one wins; "@" in its place keeps the earlier one.
    static const int at_of[8] = {0, 4, 6, 8, 10, 12, 4, 6};
    static const int width_of[8] = {16, 16, 16, 16, 16, 16, 8, 16};
    for (int i = 0; i < outer; ++i) {
        if (i >= room) {
            c.report(std::string(key) + ": " + std::to_string(outer) + " records, room for " + std::to_string(room));
            break;
        }
        const auto* in = c.inner(key, i);
        if (!in) continue;
        // Records are 16 bytes apart. In the card, value 3 of record 1 lands at 1724 + 16 + 8 =
        // 1748.
        const int base = c.ofs(1724, 1960) + 16 * i;
        for (size_t k = 0; k < in->size(); ++k) {
            if (k >= 8) {
                c.report(std::string(key) + ": record " + std::to_string(i) + " has " + std::to_string(in->size()) +
                         " values, room for 8");
                break;
            }
            if ((*in)[k] == "@") continue;
            write_int(c, key, (*in)[k], base + at_of[k], width_of[k]);
        }
    }
}

void honor(Ctx& c) {
    const char* key = "Stats.honor";
    // The limit is where the table ends: 1128 + 2 * 170 = 1468 in the card and 1312 + 2 * 180 =
    // 1672 in the save, which are the offsets of Round. A larger index would overwrite it.
    const int outer = c.outer_count(key), limit = c.save ? 180 : 170;
    for (int i = 0; i < outer; ++i) {
        const auto* in = c.inner(key, i);
        int64_t idx, val;
        // Entries are sparse (index, value) pairs, not positions, so indices that are not named
        // keep their stored value. A bad pair is reported and the following ones are still
        // handled.
        if (!in || in->size() != 2 || !parse_int((*in)[0], idx) || !parse_int((*in)[1], val)) {
            c.report(std::string(key) + ": entry " + std::to_string(i) + " is not a pair of integers");
            continue;
        }
        if (idx < 0 || idx >= limit || val < 0) {
            c.report(std::string(key) + ": pair " + (*in)[0] + ", " + (*in)[1] + " out of range");
            continue;
        }
        // Negative values were refused above, so this accepts 0..65535 and reports anything
        // larger.
        write_int(c, key, (*in)[1], c.ofs(1128, 1312) + 2 * int(idx), 16);
    }
}

// "yyyy-mm-ddThh:mm:ss" packed as the card time word; 0 when it does not parse.
void bonus_start(Ctx& c) {
    const char* key = "Stats.material_bonus_start";
    const auto* v = c.values(key);
    if (!v || v->empty()) return;
    int y, mo, d, h, mi, s;
    // Catches trailing text: sscanf returns 7 when a character follows the seconds, so requiring
    // exactly 6 rejects "2020-03-15T12:30:45Z".
    char tail;
    uint32_t w = 0;
    // From the top bit down the word holds year - 2000 (6 bits), month - 1 (4), day (5), hour (5),
    // minute (6) and second (6). 2020-03-15T12:30:45 packs 20, 2, 15, 12, 30, 45. The year wraps
    // after 2063, and the day is checked against 31 whatever the month.
    if (std::sscanf(v->back().c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6 &&
        y >= 2000 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 &&
        s < 60)
        w = uint32_t((y - 2000) % 64) << 26 | uint32_t(mo - 1) << 22 | uint32_t(d) << 17 | uint32_t(h) << 12 |
            uint32_t(mi) << 6 | uint32_t(s);
    else
        c.report(std::string(key) + ": bad date \"" + v->back() + "\"");
    // Written on the failure path too, so a bad date replaces the stored time with 0 instead of
    // leaving it.
    c.put(c.ofs(1672, 1876), 32, w);
}

// A run of equally wide fields lying next to each other in both records. Position in `names` fixes
// the offset, so inserting or reordering a name shifts every field after it.
struct Group {
    std::vector<const char*> names;
    int card, save, width;
};

// Field i sits i * width / 8 bytes after the group's start. Stats.total_kill is index 2 of a
// 32-bit group, so it goes to 1472 + 8 = 1480 in the card and 1684 in the save. NONE is passed
// through unchanged, because adding to it would produce a real-looking offset.
void counters(Ctx& c, const Group& g) {
    for (size_t i = 0; i < g.names.size(); ++i)
        scalar(c, g.names[i], g.card == NONE ? NONE : g.card + int(i) * g.width / 8,
               g.save == NONE ? NONE : g.save + int(i) * g.width / 8, g.width);
}


// ---- item codes: a text naming a customise row; the field receives the row number ----

// The row an item code names, 0 when none.
uint16_t item_of(const std::string& code) { return cstm_find_item_by_name(code.c_str()); }

// One item code into a 16-bit field. keep_unknown: a code naming no row leaves the field
// (robot units, their colours, the chip-development items); otherwise it stores 0.
void write_item(Ctx& c, const char* key, const std::string& code, int at, bool keep_unknown) {
    const uint16_t id = item_of(code);
    // Row number 0 means "no such item", so an unknown code is reported in both modes;
    // keep_unknown only decides whether the field keeps its value or is set to that 0.
    if (id == 0) {
        c.report(std::string(key) + ": \"" + code + "\" names no item");
        if (keep_unknown) return;
    }
    c.put(at, 16, id);
}

// A flat list of item codes: element j at base + step * j, at most `room`.
void item_list(Ctx& c, const char* key, int card, int save, int step, int room, bool keep_unknown) {
    const auto* v = c.values(key);
    if (!v) return;
    for (size_t j = 0; j < v->size(); ++j) {
        if (int(j) >= room) {
            c.report(std::string(key) + ": " + std::to_string(v->size()) + " entries, room for " +
                     std::to_string(room));
            return;
        }
        // `step` may be wider than the 16-bit field. Robot units and colours use step 4 with
        // starts 2 bytes apart, so the two lists interleave.
        write_item(c, key, (*v)[j], c.ofs(card, save) + step * int(j), keep_unknown);
    }
}

// The avatar's six parts: the codes given, 0 for the parts without one.
void avatar_parts(Ctx& c) {
    const char* key = "CustomAvatar";
    const auto* v = c.values(key);
    if (!v) return;
    // Too many entries is only reported; the first six are still stored.
    if (v->size() > 6) c.report(std::string(key) + ": " + std::to_string(v->size()) + " entries, room for 6");
    // Runs over the six fields, not over the list, so a short list clears the remaining parts and
    // a present but empty one clears them all.
    for (size_t j = 0; j < 6; ++j) {
        const int at = c.ofs(284, 292) + 2 * int(j);
        if (j < v->size()) write_item(c, key, (*v)[j], at, false);
        else c.put(at, 16, 0);
    }
}

// Save record only: the item-info block (604 bytes and the 148 after it) cleared, then
// every named item owned; the switch list sets items owned or not by pairs.
constexpr int kItemInfoAt = 448, kItemInfoBytes = 604 + 148;
void item_info(Ctx& c) {
    // Read before testing `save`, so the key is known for card records too although it has no
    // effect there.
    const auto* v = c.values("CustomItemInfo");
    if (v && c.save) {
        // The list replaces ownership as a whole: a present but empty list leaves nothing owned.
        // Without the key the block is left as it was, and the switch list below edits it in
        // place.
        std::memset(c.rec + kItemInfoAt, 0, kItemInfoBytes);
        for (const std::string& code : *v) {
            const uint16_t id = item_of(code);
            if (id == 0) c.report("CustomItemInfo: \"" + code + "\" names no item");
            else cstm_owned_set(id, true, c.rec + kItemInfoAt);
        }
    }
    const char* key = "CustomItemInfoSwitch";
    const int outer = c.outer_count(key);
    // Runs after the list above, so a switch pair can take away an item that the list has just
    // granted.
    for (int i = 0; c.save && i < outer; ++i) {
        const auto* in = c.inner(key, i);
        int64_t on;
        if (!in || in->size() != 2 || !parse_int((*in)[1], on)) {
            c.report(std::string(key) + ": entry " + std::to_string(i) + " is not a pair (item, integer)");
            continue;
        }
        const uint16_t id = item_of((*in)[0]);
        // A negative number means leave the item as it is; zero removes it and a positive number
        // grants it. An unknown item name is passed over without a report here.
        if (id == 0 || on < 0) continue;
        cstm_owned_set(id, on != 0, c.rec + kItemInfoAt);
    }
}

// The avatar character: a negative value takes the character of the record's avatar parts.
void avatar_chara(Ctx& c) {
    const char* key = "CustomItemInfo.avatar";
    const auto* v = c.values(key);
    if (!v || v->empty()) return;
    int64_t n;
    if (!parse_int(v->back(), n)) {
        c.report(std::string(key) + ": bad integer \"" + v->back() + "\"");
        return;
    }
    // Reads the parts back from the record, so avatar_parts must have run first. Without
    // CustomAvatar in the store, the parts already in the record are used.
    if (n < 0) {
        uint16_t parts[6];
        for (int j = 0; j < 6; ++j) parts[j] = uint16_t(c.get(c.ofs(284, 292) + 2 * j, 16));
        n = cstm_avatar_chara_from_parts(parts);
    }
    // Both the given and the derived number are limited to 0..20, so a negative result from the
    // lookup is stored as 0.
    c.put(c.ofs(1032, 1200), 8, uint32_t(n < 0 ? 0 : n > 20 ? 20 : n));
}

// Weapons of the four soldiers: "@" leaves one, a code naming no row stores 0.
void arms(Ctx& c) {
    const char* key = "CustomArms";
    const int outer = c.outer_count(key);
    for (int j = 0; j < outer; ++j) {
        if (j >= 4) {
            c.report(std::string(key) + ": " + std::to_string(outer) + " soldiers, room for 4");
            break;
        }
        const auto* in = c.inner(key, j);
        // A soldier whose entry is not a list has a null `in`, and the loop simply does not run.
        for (size_t k = 0; in && k < in->size(); ++k) {
            if (k >= 4) {
                c.report(std::string(key) + ": soldier " + std::to_string(j) + " has " + std::to_string(in->size()) +
                         " weapons, room for 4");
                break;
            }
            if ((*in)[k] == "@") continue;
            // Four 16-bit weapons make 8 bytes per soldier. In the card, soldier 2, weapon 1 goes
            // to 296 + 16 + 2 = 314.
            write_item(c, key, (*in)[k], c.ofs(296, 304) + 8 * j + 2 * int(k), false);
        }
    }
}

// Emblem units of two parts, each exactly (item code, colour); other parts are skipped.
void emblems(Ctx& c) {
    const char* key = "CustomEmblem";
    const int outer = c.outer_count(key);
    for (int i = 0; i < outer; ++i) {
        // Eight units of 8 bytes fill 360..423 in the card, right up to CustomName at 424, so a
        // ninth would overwrite that field.
        if (i >= 8) {
            c.report(std::string(key) + ": " + std::to_string(outer) + " units, room for 8");
            break;
        }
        const auto* unit = c.inner(key, i);
        for (int j = 0; unit && j < int(unit->size()) && j < 2; ++j) {
            // Parts are lists nested one level deeper, stored under names such as
            // "CustomEmblem{3}{1}". Ctx::inner handles only one index, so the name is built here.
            auto it = c.st->entries.find(std::string(key) + "{" + std::to_string(i) + "}{" + std::to_string(j) + "}");
            if (it == c.st->entries.end() || it->second.size() != 2) {
                c.report(std::string(key) + ": unit " + std::to_string(i) + " part " + std::to_string(j) +
                         " is not (item, colour)");
                continue;
            }
            // Each part takes 4 bytes: a 16-bit item, then the colour in the next byte. In the
            // card, unit 3, part 1 has its item at 360 + 24 + 4 = 388 and its colour at 390.
            const int at = c.ofs(360, 368) + 8 * i + 4 * j;
            write_item(c, key, it->second[0], at, false);
            write_int(c, key, it->second[1], at + 2, 8);
        }
    }
}

// Rank points inside the range of the record's (already written) rank.
void rank_point(Ctx& c) {
    const auto* v = c.values("RankPoint");
    if (!v || v->empty()) return;
    int64_t p;
    if (!parse_int(v->back(), p)) {
        c.report("RankPoint: bad integer \"" + v->back() + "\"");
        return;
    }
    // Reads the rank back from the record, so clamped_rank must have handled "Rank" before this.
    // Without a Rank key, the rank already stored decides the range.
    const int rank = int(c.get(c.ofs(1609, 1813), 8));
    // A rank already in the record may exceed 45, the highest rank the row lookup is used for; the
    // points are then set to 0.
    if (rank > 45) {
        p = 0;
    } else {
        const ClassRow& row = class_row(rank);
        // Points outside the row are pulled to its nearest limit without a report. This happens
        // only when RankPoint is present: changing Rank alone leaves the stored points as they
        // are.
        p = std::max<int64_t>(p, row.min_points);
        p = std::min<int64_t>(p, row.max_points);
    }
    c.put(c.ofs(1044, 1212), 32, uint32_t(int32_t(p)));
}

// The current player data's rank mission: 0 clears it, otherwise 1..118 is set; the
// record then takes the player data's number, timer and point.
void rank_mission(Ctx& c) {
    const auto* v = c.values("Stats.rank_mission");
    if (!v || v->empty()) return;
    int64_t m;
    if (!parse_int(v->back(), m)) {
        c.report("Stats.rank_mission: bad integer \"" + v->back() + "\"");
        return;
    }
    // Changes the current player data as well as the record, a side effect the other field writers
    // do not have. Nonzero values are clamped, so -5 becomes 1 and 500 becomes 118.
    pdata_set_rank_mission(m == 0 ? 0 : int(std::clamp<int64_t>(m, 1, 118)));
    // Read back after the set so that the record gets the number, timer and point the player data
    // now holds, not the raw input.
    const RankMission r = pdata_rank_mission();
    c.put(c.ofs(1608, 1812), 8, r.number);
    c.put(c.ofs(1604, 1808), 16, r.timer);
    c.put(c.ofs(1606, 1810), 16, r.point);
}

}  // namespace

// Applies the store's keys to the record in a fixed order and returns the number of problems. A
// bad entry does not stop the pass. The order of calls matters: several keys share bytes or read
// what earlier ones wrote, whatever their order in the text.
int cardconf_apply_store(ConfigStore* store, uint8_t* rec, size_t size, bool save_record,
                         std::vector<std::string>* problems) {
    // Several helpers read, clear or copy at fixed offsets without their own bounds check, so this
    // minimum size must stay above the largest offset they use. A refused call also returns 0, the
    // same as a pass without problems.
    if (!store || !rec || size < (save_record ? 2260u : 1920u)) return 0;
    // Positional initialisation: the values must follow the order of the members in Ctx.
    Ctx c{store, rec, size, save_record, problems, {}, 0};

    // Identity and state. The card id keys: the last one present wins.
    scalar(c, "CardSerialNumber", 60, 60, 32);
    if (const auto* v = c.values("CardAccessCode"); v && !v->empty()) {
#if QVD_DEBUG_SCREENS
        uint32_t id = 0;
        // The id is stored only when the check returns 0. It goes to offset 60, the same word that
        // CardSerialNumber and CardUserId write.
        if (card_access_code_check(v->back().c_str(), id) == 0) c.put(60, 32, id);
        else c.report("CardAccessCode: the code does not check");
#else
        c.report("CardAccessCode: not in this build");
#endif
    }
    scalar(c, "CardUserId", 60, 60, 32);
    // Sets or clears bit 14 of the condition word and keeps the others. SetCondFlag and
    // ClrCondFlag work on the same word afterwards and can override it.
    if (const auto* v = c.values("Dv9StaffFlag"); v && !v->empty()) {
        const uint32_t w = c.get(56, 32);
        c.put(56, 32, config_parse_bool(v->back().c_str()) ? w | 0x4000u : w & ~0x4000u);
    }
    // Set runs before clear, so a bit named in both lists ends up cleared.
    bit_list(c, "SetCondFlag", 56, 56, true);
    bit_list(c, "ClrCondFlag", 56, 56, false);
    text_field(c, "Name", 116, 124, 10);
    text_field(c, "NickName", 160, 168, 43);
    scalar(c, "SecurityCode", 248, 256, 16);
    scalar(c, "Available", 48, 48, 16);
    scalar(c, "ReissueCount", 76, 76, 16);
    scalar(c, "QuitCount", 78, 78, 8);
    scalar(c, "OrvixParam", 79, 79, 8);
    scalar(c, "Point", 1040, 1208, 32);
    // Must come before rank_point, which takes its limits from the rank byte, and before
    // AdvancedAceRound, whose explicit value replaces the one derived from Rank.
    clamped_rank(c, "Rank", 1609, 1813);
    clamped_rank(c, "RankHighest", 1637, 1841);
    rank_point(c);
    scalar(c, "AdvancedAceRound", NONE, 1914, 8);
    scalar(c, "AdvancedAceRoundHighest", NONE, 1915, 8);
    scalar(c, "PlayTime", 1112, 1296, 32);
    scalar(c, "BattleTime", 1116, 1300, 32);
    scalar(c, "BattleTimeAvatar", 1120, 1304, 32);
    scalar(c, "GlobalMatchUpTime", 1124, 1308, 32);
    scalar(c, "Round", 1468, 1672, 32);
    // The whole word first, then the single-bit edits; the other way round this would wipe them
    // out.
    scalar(c, "CareerStatsFlag", 1036, 1204, 32);
    bit_list(c, "SetCareerStatsFlag", 1036, 1204, true);
    bit_list(c, "ClrCareerStatsFlag", 1036, 1204, false);

    // Customise keys.
    item_list(c, "CustomRobot.unit", 268, 276, 4, 4, true);
    item_list(c, "CustomRobot.color", 270, 278, 4, 4, true);
    avatar_parts(c);
    item_info(c);
    avatar_chara(c);
    arms(c);
    item_list(c, "CustomChipSlot", 328, 336, 2, 16, false);
    emblems(c);
    item_list(c, "CustomName", 424, 432, 2, 2, false);
    // Takes the first value of the list, whereas scalar() takes the last.
    if (const auto* v = c.values("CustomReqArms"); v && !v->empty())
        write_item(c, "CustomReqArms", v->front(), c.ofs(428, 436), false);
    scalar(c, "CustomSetting.mouse_speed", 432, 440, 8);
    scalar(c, "CustomSetting.volume", 433, 441, 8);
    scalar(c, "CustomSetting.flag", 434, 442, 16);
    scalar(c, "CustomSetting.voice_pitch", 436, 444, 8);

    // Statistics.
    rank_mission(c);
    // Follows rank_mission so that an explicit timer replaces the one copied from the player data.
    scalar(c, "Stats.rank_mission_timer", 1604, 1808, 16);
    // Negative entries leave their slot. The rooms fill the space up to PlayTime exactly: 1048 + 2
    // * 32 = 1112 in the card, 1216 + 2 * 40 = 1296 in the save.
    int_list(c, "Stats.materials", 1048, 1216, 2, 16, 32, 40, true);
    honor(c);
    soldiers(c);
    // Each entry gives the names, the card start, the save start and the width in bits. In the
    // last group Stats.rank_highest is index 27, which is 1637 in the card and 1841 in the save:
    // the same byte as RankHighest. Being applied later it wins, and it is not clamped to 45.
    static const Group plain[] = {
        {{"Stats.total_win", "Stats.total_lose", "Stats.total_kill", "Stats.total_downed", "Stats.total_destroyed",
          "Stats.total_conquer"}, 1472, 1676, 32},
        {{"Stats.clan_battle_point", "Stats.clan_battle_time", "Stats.clan_battle_round", "Stats.clan_battle_win",
          "Stats.clan_battle_lose", "Stats.clan_battle_kill", "Stats.clan_battle_downed",
          "Stats.clan_battle_destroyed", "Stats.clan_battle_conquer"}, 1496, 1700, 32},
        {{"Stats.evnt_battle_point", "Stats.evnt_battle_time", "Stats.evnt_battle_round", "Stats.evnt_battle_win",
          "Stats.evnt_battle_lose", "Stats.evnt_battle_kill", "Stats.evnt_battle_downed",
          "Stats.evnt_battle_destroyed", "Stats.evnt_battle_conquer"}, 1532, 1736, 32},
        {{"Stats.team_battle_point", "Stats.team_battle_time", "Stats.team_battle_round", "Stats.team_battle_win",
          "Stats.team_battle_lose", "Stats.team_battle_kill", "Stats.team_battle_downed",
          "Stats.team_battle_destroyed", "Stats.team_battle_conquer"}, 1568, 1772, 32},
        {{"Stats.kill_close", "Stats.kill_knife", "Stats.kill_headshot", "Stats.kill_machine", "Stats.kill_vehicle",
          "Stats.kill_item", "Stats.kill_bombard", "Stats.kill_boarding", "Stats.dest_machine", "Stats.dest_plant",
          "Stats.dest_item", "Stats.count_assist", "Stats.count_support", "Stats.count_defense",
          "Stats.count_revive", "Stats.count_conquer_exclusive", "Stats.count_conquer_thwarted",
          "Stats.count_driver_bonus", "Stats.count_backattack", "Stats.count_backattack_thwarted",
          "Stats.count_landfall", "Stats.count_deadbeat", "Stats.count_win_continuous",
          "Stats.count_ranking_leader", "Stats.count_battle_leader", "Stats.count_conquer_leader",
          "Stats.count_support_leader", "Stats.rank_highest"}, 1610, 1814, 8},
    };
    for (const Group& g : plain) counters(c, g);
    int_list(c, "Stats.prize", 1638, 1842, 1, 8, 2, 2);
    static const Group plain2[] = {
        {{"Stats.count_core_attack_leader", "Stats.kill_zako", "Stats.kill_emy_bot", "Stats.kill_ace_bot",
          "Stats.count_marker_boss_attack", "Stats.count_coop_win", "Stats.count_coop_landfall",
          "Stats.material_bonus_count"}, 1640, 1844, 8},
        {{"Stats.experience"}, 1648, 1852, 32},
        {{"Stats.level"}, 1652, 1856, 16},
        {{"Stats.stamp"}, 1654, 1858, 8},
    };
    for (const Group& g : plain2) counters(c, g);
    int_list(c, "Stats.eval_point_history", 1655, 1859, 1, 8, 5, 5);
    int_list(c, "Stats.rank_battle_count", 1660, 1864, 2, 16, 5, 5);
    bonus_start(c);
    // Some runs exist in one record kind only and have NONE for the other. Their names are still
    // looked up, so a text shared by both kinds gives no unknown-key reports for them.
    static const Group scrm[] = {
        {{"Stats.count_scrm_kill", "Stats.count_scrm_kill_lv2", "Stats.count_scrm_ranking_leader",
          "Stats.count_scrm_ranking_leader_lv2", "Stats.count_scrm_qualified", "Stats.count_scrm_qualified_lv2",
          "Stats.scrm_rank", "Stats.scrm_rankpoint"}, 1676, 1880, 8},
        {{"Stats.scrm_battle_round", "Stats.scrm_battle_destroyed"}, 1684, 1888, 32},
        {{"Stats.team_scrm_rank", "Stats.team_scrm_rankpoint"}, 1692, 1896, 8},
        {{"Stats.count_team_scrm_kill", "Stats.count_team_scrm_kill_lv2", "Stats.count_team_scrm_win",
          "Stats.count_team_scrm_win_lv2", "Stats.count_team_scrm_qualified", "Stats.count_team_scrm_qualified_lv2"},
         1694, NONE, 8},
        {{"Stats.team_scrm_battle_round", "Stats.team_scrm_battle_destroyed"}, 1700, NONE, 32},
        {{"Stats.count_coop_win_lv2", "Stats.count_coop_landfall_lv2"}, 1708, 1898, 8},
        {{"Stats.count_ev_result_c", "Stats.count_ev_result_b", "Stats.count_ev_result_a", "Stats.count_ev_result_s",
          "Stats.count_coop_win_subsp", "Stats.count_coop_landfall_subsp", "Stats.count_mvp_attack_core",
          "Stats.count_mvp_destroy_enemy", "Stats.count_mvp_support_advance", "Stats.count_mvp_scouting",
          "Stats.count_mvp_defense", "Stats.count_mvp_special_arms", "Stats.first_win_daily",
          "Stats.first_win_weekly"}, NONE, 1900, 8},
        {{"Stats.count_rnkbtl_result", "Stats.count_rnkbtl_result_bronze", "Stats.count_rnkbtl_result_silver",
          "Stats.count_rnkbtl_result_gold"}, NONE, 1916, 8},
    };
    for (const Group& g : scrm) counters(c, g);
    // Only the save record has this list; its three 16-bit slots end at 1926, where
    // Stats.condition begins.
    int_list(c, "Stats.ribbon", NONE, 1920, 2, 16, 0, 3);
    scalar(c, "Stats.condition", NONE, 1926, 8);
    scalar(c, "Stats.event.entry", 1772, 2056, 16);
    scalar(c, "Stats.event.eventpoint", 1776, 2060, 32);
    event_records(c);
    // Chip development: three integers, then the chip and two reserve items (a code naming
    // no row leaves its item).
    if (const auto* v = c.values("Stats.chipdev")) {
        // The fields have mixed widths, so their offsets are listed one by one: two 32-bit words,
        // then four 16-bit values.
        static const int card_at[6] = {1876, 1880, 1884, 1886, 1888, 1890};
        static const int save_at[6] = {2176, 2180, 2184, 2186, 2188, 2190};
        static const int w[3] = {32, 32, 16};
        // Stops at six so the offset tables are not read past their end; a longer list is reported
        // after its first six entries have been applied.
        for (size_t k = 0; k < v->size() && k < 6; ++k) {
            if ((*v)[k] == "@") continue;
            const int at = c.save ? save_at[k] : card_at[k];
            if (k < 3) write_int(c, "Stats.chipdev", (*v)[k], at, w[k]);
            else write_item(c, "Stats.chipdev", (*v)[k], at, true);
        }
        if (v->size() > 6) c.report("Stats.chipdev: " + std::to_string(v->size()) + " entries, room for 6");
    }

    // The fault keys (read by ERROR only), and everything else: reported by name.
    for (const char* k : {"ErrorBroken", "ErrorVersion", "ErrorGameId", "ErrorTimeStampDisable", "ErrorGaemVersion"})
        c.known.insert(k);
    // Has to come last, because `known` is filled by the lookups above; a key read after this loop
    // would be reported as unknown.
    for (const auto& [name, vals] : store->entries) {
        // Names with these first characters, and the derived names of nested lists, are not
        // treated as settings and are passed over.
        if (name.empty() || name[0] == '#' || name[0] == '?' || name[0] == '$' || name.find('{') != std::string::npos)
            continue;
        if (!c.known.count(name)) c.report(name + ": unknown key");
    }
    return c.count;
}

#if QVD_DEBUG_SCREENS

namespace {

// Reads "card.conf" from the debug folder into `st`; false when missing or unparsable.
bool load_card_conf(ConfigStore* st) {
    // Entering the debug folder is paired with dbg_dir_leave below, which is reached whether or
    // not the file opened. Keep early returns out of the stretch between them.
    dbg_dir_enter();
    FILE* f = dbg_dir_fopen("card.conf", "r");
    std::string text;
    bool ok = false;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20)) text.append(buf, n);
        // Reading stops once 1 MiB has been collected, and such a file is refused rather than
        // parsed cut short. A read error also discards what was read.
        ok = !std::ferror(f) && text.size() < (1u << 20);
        std::fclose(f);
    }
    dbg_dir_leave();
    if (!ok) {
        dbg_print("card.conf: not read\n");
        return false;
    }
    return config_parse_text(text.data(), st, text.size());
}

// Records were read and the current block is a blank card's: the customise area starts
// from the starting set.
bool blank_card_current() {
    // The count is tested first, so the block status is asked for only when records were read.
    return card_get_data_count() > 0 && (card_get_block_status(-1) & cardstat::BLANK) != 0;
}

void print_problems(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) dbg_print("card.conf: %s\n", p.c_str());
}

}  // namespace

bool cardconf_available() { return true; }

// Works on a local copy and hands it back at the end. A missing or unparsable card.conf does not
// stop that: the record, with the starting set if the card is blank, is still made current and
// true is returned.
bool cardconf_apply_to_card() {
    CardRecord rec;
    // The one failure reported to the caller; it leaves before the store is created, so there is
    // nothing to release.
    if (!card_get_record(0, rec)) return false;
    // Must precede the store's keys so that they override the starting set. Offset 268 is where
    // the card's customise fields begin, with CustomRobot.unit.
    if (blank_card_current()) cstm_custom_data_init_as_old(rec.b + 268);
    ConfigStore* st = nullptr;
    config_store_reset(&st);
    if (load_card_conf(st)) {
        std::vector<std::string> problems;
        cardconf_apply_store(st, rec.b, sizeof rec.b, false, &problems);
        print_problems(problems);
    }
    // Reached whether or not the file was read, so the store created by the reset is always
    // released.
    config_store_destroy(&st);
    card_set_current_record(rec, 0, false, false);
    card_record_mark_registered();
    return true;
}

// The save-record counterpart of cardconf_apply_to_card: same order of steps, but `save_record` is
// true, which selects the second offset of each pair.
bool cardconf_apply_to_save() {
    PlayerSaveRecord rec = save_slot_record();
    if (blank_card_current()) {
        CustomData cd;
        cstm_custom_data_init(&cd);
        // The customise area starts 8 bytes later than in the card record, at 276. As there, it is
        // filled before the store is applied so that the keys win.
        std::memcpy(rec.b + 276, cd.b, sizeof cd.b);
    }
    ConfigStore* st = nullptr;
    config_store_reset(&st);
    if (load_card_conf(st)) {
        std::vector<std::string> problems;
        cardconf_apply_store(st, rec.b, sizeof rec.b, true, &problems);
        print_problems(problems);
    }
    config_store_destroy(&st);
    save_slot_to_card_record(&rec, 0);
    return true;
}

bool cardconf_apply_errors() {
    ConfigStore* st = nullptr;
    config_store_reset(&st);
    // These zeros are what gets passed on when a key is missing or malformed, or when the file
    // cannot be read: the reseal call below is made in any case.
    uint32_t broken = 0, version = 0, game_id = 0, game_version = 0;
    bool keep_stamp = false;
    if (load_card_conf(st)) {
        // Null for a missing key as well as for an empty list; otherwise the last value, as in
        // scalar().
        auto last = [&](const char* key) -> const std::string* {
            auto it = st->entries.find(key);
            return it == st->entries.end() || it->second.empty() ? nullptr : &it->second.back();
        };
        int64_t v;
        // Malformed text leaves the zero and is not reported here. No fits() check is needed,
        // since parse_int limits the magnitude to 32 bits; -1 becomes 0xffffffff.
        if (const auto* t = last("ErrorBroken"); t && parse_int(*t, v)) broken = uint32_t(v);
        if (const auto* t = last("ErrorVersion"); t && parse_int(*t, v)) version = uint32_t(v);
        if (const auto* t = last("ErrorGaemVersion"); t && parse_int(*t, v)) game_version = uint32_t(v);
        if (const auto* t = last("ErrorTimeStampDisable")) keep_stamp = config_parse_bool(t->c_str());
        // Taken as characters, not as a number: up to four bytes, the first in the low byte, so
        // "ABCD" gives 0x44434241. Shorter text leaves the high bytes 0, and longer text is cut
        // without a report.
        if (const auto* t = last("ErrorGameId"))
            for (size_t i = 0; i < 4 && i < t->size(); ++i) game_id |= uint32_t(uint8_t((*t)[i])) << (8 * i);
    }
    config_store_destroy(&st);
    card_reseal_with_errors(broken, version, game_id, keep_stamp, game_version);
    return true;
}

#else

// Without the debug screens the entry points still exist and report failure, so callers need no
// conditional code of their own.
bool cardconf_available() { return false; }
bool cardconf_apply_to_card() { return false; }
bool cardconf_apply_to_save() { return false; }
bool cardconf_apply_errors() { return false; }

#endif
