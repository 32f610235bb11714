// The message table (our own product data, generated once in its fixed shape), the
// chat serial index and the lookups.
#include "hud/msg_db.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "base/numeric.h"
#include "hud/lifecycle.h"

namespace {

// A text id is this base with the text's index in Tables::texts in the low bits, so the order in
// which texts are appended decides every text id.
constexpr uint32_t kTextBase = 0x06000000u;

// The voice number goes into bits 16 to 23 of every id of the set. How filled is read depends on
// the builder: the chat sets switch between three filling patterns on it, the other groups fill
// rows 0 to filled - 1.
struct SetDef {
    const char* name;
    int voice;
    int filled;  // rows with lines (the others are empty)
};

// The position in this array is the set number that msgdb_speaker_chat_set and
// msgdb_enemy_chat_set return, so reordering the entries means changing both switches as well.
const SetDef kChatSets[MSGDB_CHAT_SETS] = {
    {"CHAT_CH01", 1, 346},   {"CHAT_CH02", 2, 346},    {"CHAT_CH03", 3, 346},    {"CHAT_CH04", 4, 346},
    {"CHAT_CH05", 5, 346},   {"CHAT_CH06", 3, 346},    {"CHAT_CH07", 101, 346},  {"CHAT_CH08", 102, 346},
    {"CHAT_CH09", 103, 346}, {"CHAT_CH10", 104, 346},  {"CHAT_CH11", 7, 346},    {"CHAT_CH12", 105, 293},
    {"CHAT_CH13", 8, 293},   {"CHAT_CH14", 106, 293},  {"CHAT_ACE", 204, 90},    {"CHAT_ACE2", 205, 60},
    {"CHAT_ACE2A", 206, 60}, {"CHAT_NAMED", 207, 45},  {"CHAT_NAMED2", 208, 45}, {"CHAT_NAMED3", 209, 45},
    {"CHAT_SBOT", 202, 90},  {"CHAT_SUBACE", 203, 60},
};
const SetDef kOperatorSets[2] = {{"OPE_OPE_A", 1, 222}, {"OPE_OPE_B", 2, 222}};
// System, mechanic and loader sets all use category 'D' and are told apart by voice alone (1 and
// 4, 2 and 3, 5 to 12). A new 'D' set needs an unused voice, or msgdb_find_line would stop at
// whichever group it searches first.
const SetDef kSystemSets[2] = {{"SYS_OPE_SYS", 1, 302}, {"SYS_OPE_SYS2", 4, 302}};
const SetDef kMechanicSets[2] = {{"SYSM_OPE_MECA", 2, 10}, {"SYSM_OPE_MECB", 3, 10}};
const SetDef kLoaderSets[8] = {{"SYSL_OPE_LODA", 5, 5},  {"SYSL_OPE_LODB", 6, 5},  {"SYSL_OPE_LODC", 7, 5},
                               {"SYSL_OPE_LODD", 8, 5},  {"SYSL_OPE_LODE", 9, 5},  {"SYSL_OPE_LODF", 10, 5},
                               {"SYSL_OPE_LODG", 11, 5}, {"SYSL_OPE_LODH", 12, 5}};

// Chat rows with a short notice text and no lines of their own in the full sets.
bool chat_row_empty(int row) { return (row >= 346 && row <= 355) || row == 407 || row == 408; }
// These rows get two records in the notice list; msgdb_get_chat_notice_alt relies on the same test
// to know that a second one exists.
bool chat_row_doubled(int row) {
    return (row >= 218 && row <= 220) || (row >= 239 && row <= 241) || (row >= 254 && row <= 256) ||
           (row >= 287 && row <= 289);
}

// Row id of row k: group letters of 26 rows each (numbers 0, 10, ..., 250).
uint32_t row_id(char category, int voice, int k, char first = 'A') {
    // Chat row 30 of voice 1 with first 'B': 30 / 26 = 1 gives 'C', 30 % 26 = 4 gives 40, so the
    // id reads B001C040. The step of 10 leaves the units digit free for the line number, and the
    // highest number, 250, still fits the low byte with a line added.
    return uint32_t(uint8_t(category)) << 24 | uint32_t(voice & 0xFF) << 16 | uint32_t(first + k / 26) << 8 |
           uint32_t((k % 26) * 10);
}
// Chat: 'B' rows from group letter B (row 0 is B001B000), then the 'C' rows.
uint32_t chat_row_id(int voice, int k) {
    // The numbering restarts at the category change: row 217 is B001J090 and row 218 is C001A000.
    return k < 218 ? row_id('B', voice, k, 'B') : row_id('C', voice, k - 218);
}

// Texts of the chat rows the menus and the demo use; other rows get a numbered line.
const char* chat_row_text(int row) {
    // Null tells the chat text builder to write a line from the set name and row number instead. A
    // text given here is used as it is for the row's first line and with a number appended for the
    // others.
    switch (row) {
    case 2: return "敵発見！";
    case 3: return "敵兵器を発見！";
    case 5: return "敵WLを発見！";
    case 6: return "敵SBを発見！";
    case 7: return "敵エースを発見！";
    case 12: return "気をつけろ！";
    case 24: return "ありがとう！";
    case 25: return "ごめん！";
    case 26: return "了解！";
    case 27: return "NG！";
    case 29: return "NICE！";
    case 30: return "かかってこい！";
    case 31: return "集合しよう！";
    case 32: return "一緒に行こう！";
    case 33: return "別々に行こう！";
    case 35: return "HELP!";
    case 36: return "修理を頼む！";
    case 37: return "弾薬を頼む！";
    case 38: return "援護を頼む！";
    case 39: return "偵察を頼む！";
    case 40: return "砲撃を頼む！";
    case 68: return "ベースを攻撃しよう！";
    case 71: return "一斉攻撃だ！";
    case 74: return "いくぞ！";
    case 75: return "ベースを防衛しよう！";
    case 78: return "ここを防衛する！";
    default: return nullptr;
    }
}

// Owns all rows, lines and texts and is filled once by the constructor. The groups and rows hold
// raw pointers into this object and its blocks, so it must not be copied or moved, and nothing may
// be rebuilt while those pointers are in use.
struct Tables {
    // Storage.
    std::vector<std::unique_ptr<MsgLine[]>> line_blocks;
    std::vector<std::unique_ptr<MsgRow[]>> row_blocks;
    const MsgRow* chat_sets[MSGDB_CHAT_SETS] = {};
    const MsgRow* operator_sets[2] = {};
    const MsgRow* system_sets[2] = {};
    const MsgRow* mechanic_sets[2] = {};
    const MsgRow* loader_sets[8] = {};
    MsgGroup chat{}, op{}, sys{}, mech{}, load{};
    std::vector<ChatNotice> notices;
    std::vector<std::string> texts;

    // One set: rows of `rows` ids, `filled` of them with lines (chosen by `filled_row`).
    template <class IdOf, class CountOf, class TextOf>
    const MsgRow* make_set(int rows, IdOf id_of, CountOf count_of, TextOf text_of, bool with_variant) {
        // The line counts are summed first so that all lines of the set fit one allocation; the
        // rows point into it, and growing it later would leave those pointers dangling. count_of
        // is called again for each row and must give the same answer.
        auto block = std::make_unique<MsgRow[]>(size_t(rows));
        int total = 0;
        for (int k = 0; k < rows; ++k) total += count_of(k);
        auto lines = std::make_unique<MsgLine[]>(size_t(total > 0 ? total : 1));
        int at = 0;
        for (int k = 0; k < rows; ++k) {
            MsgRow& r = block[size_t(k)];
            r.id = id_of(k);
            r.count = count_of(k);
            // An empty row keeps a null line pointer, so readers have to check the count before
            // they index.
            r.lines = r.count > 0 ? &lines[size_t(at)] : nullptr;
            r.variant = with_variant ? int16_t(k % 3) : int16_t(0);
            r.priority = with_variant ? int16_t(k % 6) : int16_t(0);
            for (int i = 0; i < r.count; ++i) {
                MsgLine& l = lines[size_t(at + i)];
                // Lines are numbered from 1 in the units digit: row B001C040 has lines B001C041,
                // B001C042 and so on. A row may therefore have at most 9 lines before its ids run
                // into the next row.
                l.id = r.id + uint32_t(i + 1);
                // The id takes the current size of texts, which is the index the push below will
                // fill, so this must come before the push.
                l.text_id = kTextBase | uint32_t(texts.size());
                l.voice_id = l.id;
                texts.push_back(text_of(k, i));
            }
            at += r.count;
        }
        // Moving the unique_ptr into the storage vector leaves the array where it is, so this
        // pointer stays valid even when the vector grows.
        const MsgRow* out = block.get();
        row_blocks.push_back(std::move(block));
        line_blocks.push_back(std::move(lines));
        return out;
    }

    Tables() {
        // One scratch buffer serves all the text lambdas; each copies it into a std::string before
        // the next call overwrites it.
        char buf[128];
        // Chat: "CHAT_CH06" speaks the very rows of "CHAT_CH03".
        for (int s = 0; s < MSGDB_CHAT_SETS; ++s) {
            const SetDef& d = kChatSets[s];
            // Set 5 shares the pointer of set 2, which must already be built at this point. Its
            // ids are therefore those of set 2, and only the set name differs.
            if (s == 5) {
                chat_sets[s] = chat_sets[2];
                continue;
            }
            const bool full = d.filled >= 346;
            chat_sets[s] = make_set(
                MSGDB_CHAT_ROWS, [&](int k) { return chat_row_id(d.voice, k); },
                [&](int k) {
                    // Filled rows cycle through 1, 2 and 3 lines: row 3 has one, row 4 two, row 5
                    // three.
                    if (full) return chat_row_empty(k) ? 0 : 1 + (k % 3);
                    if (d.filled >= 293) return k < d.filled ? 1 + (k % 2) : 0;
                    // The small sets: every fourth row, then the common acknowledgements.
                    const bool used = (k % 4 == 0 && k / 4 < d.filled - 10) || (k >= 24 && k <= 33);
                    return used ? 1 + (k % 2) : 0;
                },
                [&](int k, int i) {
                    const char* t = chat_row_text(k);
                    if (t && i == 0) return std::string(t);
                    if (t) {
                        std::snprintf(buf, sizeof buf, "%s（%d）", t, i + 1);
                        return std::string(buf);
                    }
                    std::snprintf(buf, sizeof buf, "%s %03d-%d", d.name, k, i + 1);
                    return std::string(buf);
                },
                false);
        }
        // Builds the sets of a group with a single category, where the filled rows come first and
        // the variant and priority fields are set. The tag, not the set name, goes into the texts,
        // so the sets of one group have the same wording.
        auto plain = [&](const SetDef* defs, int n, const MsgRow** out, char cat, int rows, const char* tag) {
            for (int s = 0; s < n; ++s) {
                const SetDef& d = defs[s];
                out[s] = make_set(
                    rows, [&](int k) { return row_id(cat, d.voice, k); },
                    [&](int k) { return k < d.filled ? 1 + (k % 3) : 0; },
                    [&](int k, int i) {
                        std::snprintf(buf, sizeof buf, "%s %03d-%d", tag, k, i + 1);
                        return std::string(buf);
                    },
                    true);
            }
        };
        plain(kOperatorSets, 2, operator_sets, 'A', MSGDB_OPERATOR_ROWS, "オペレーター");
        plain(kSystemSets, 2, system_sets, 'D', MSGDB_SYSTEM_ROWS, "システム");
        plain(kMechanicSets, 2, mechanic_sets, 'D', MSGDB_MECHANIC_ROWS, "メカニック");
        plain(kLoaderSets, 8, loader_sets, 'D', MSGDB_LOADER_ROWS, "ローダー");
        // The groups point at the member arrays above, so the sets must be in place before anyone
        // reads through them.
        chat = {chat_sets, MSGDB_CHAT_SETS, MSGDB_CHAT_ROWS};
        op = {operator_sets, 2, MSGDB_OPERATOR_ROWS};
        sys = {system_sets, 2, MSGDB_SYSTEM_ROWS};
        mech = {mechanic_sets, 2, MSGDB_MECHANIC_ROWS};
        load = {loader_sets, 8, MSGDB_LOADER_ROWS};
        // Chat notices: every 'C' row but the empty ones; the doubled rows add the variant
        // for enemy speakers right after the plain record.
        for (int row = 218; row < MSGDB_CHAT_ROWS; ++row) {
            // A skipped row has no record at all, so the notice lookups return false for it.
            if (chat_row_empty(row)) continue;
            for (int v = 0; v < (chat_row_doubled(row) ? 2 : 1); ++v) {
                ChatNotice n{row, uint32_t(1 + row % 3), kTextBase | uint32_t(texts.size()),
                             uint32_t(1 + row % 9)};
                // The record already carries the index of the text appended just below; keep one
                // text per record and in this order.
                notices.push_back(n);
                std::snprintf(buf, sizeof buf, v ? "通知 %03d（敵）" : "通知 %03d", row);
                texts.emplace_back(buf);
            }
        }
    }
};

// The tables are built on the first call and stay unchanged until the program ends, so the row and
// line pointers handed out by the lookups remain valid without any ownership.
const Tables& tables() {
    static const Tables t;
    return t;
}

// The chat index: ids in table order and the first position of each id.
struct ChatIndex {
    // A serial is MSGDB_SERIAL_BASE plus a position in this list. Adding a row or line in the
    // middle of the tables shifts every serial after it.
    std::vector<uint32_t> ids;
    std::map<uint32_t, int> position;
};
ChatIndex g_index;

uint32_t strip_voice(uint32_t id) { return id & 0xFF00FFFFu; }
// Reduces a row or line id to its row with the voice removed, so the same row matches in any
// voice: B003C042 becomes category B, voice 0, group C, number 40.
uint32_t row_key(uint32_t id) {
    const uint32_t low = id & 0xFFu;
    return strip_voice((id & ~0xFFu) | (low - low % 10));
}

// The line picks draw from the table's own generator, not the game's: which line a cabinet
// voices is its own business, while the game's sequence, which cabinets sharing a seed walk
// alike, must not depend on what each cabinet's HUD says.
uint32_t g_line_state = 1;
// A count of 0 also gives index 0, so callers must rule out empty rows first. The clamp keeps the
// index inside the row whatever the generator returns, and a single line uses up no draw.
int line_pick(int count) { return count > 1 ? std::clamp(rand_range_lcg(0, &g_line_state, count - 1), 0, count - 1) : 0; }

const MsgLine* random_line(const MsgRow* row) {
    if (!row || row->count <= 0 || !row->lines) return nullptr;
    return &row->lines[line_pick(row->count)];
}

}  // namespace

const MsgGroup& msgdb_chat_group() { return tables().chat; }
const MsgGroup& msgdb_operator_group() { return tables().op; }
const MsgGroup& msgdb_system_group() { return tables().sys; }
const MsgGroup& msgdb_mechanic_group() { return tables().mech; }
const MsgGroup& msgdb_loader_group() { return tables().load; }

// The group is recognised by its address, so a copy of a MsgGroup yields the empty string even
// when its contents are equal.
const char* msgdb_set_name(const MsgGroup& g, int set) {
    if (set < 0 || set >= g.set_count) return "";
    const Tables& t = tables();
    if (&g == &t.chat) return kChatSets[set].name;
    if (&g == &t.op) return kOperatorSets[set].name;
    if (&g == &t.sys) return kSystemSets[set].name;
    if (&g == &t.mech) return kMechanicSets[set].name;
    if (&g == &t.load) return kLoaderSets[set].name;
    return "";
}

// Each row id is followed by its line ids. In set 0, row 0 has one line and takes positions 0 and
// 1, row 1 has two and takes 2 to 4, so row 2 starts at position 5. The clear beforehand makes a
// repeated call give the same serials.
void msgdb_build_index() {
    msgdb_clear_index();
    const MsgGroup& g = msgdb_chat_group();
    auto add = [](uint32_t id) {
        g_index.position.emplace(id, int(g_index.ids.size()));  // a repeated id keeps its first position
        g_index.ids.push_back(id);
    };
    for (int s = 0; s < g.set_count; ++s) {
        const MsgRow* rows = g.sets[s];
        for (int k = 0; k < g.row_count; ++k) {
            add(rows[k].id);
            for (int i = 0; i < rows[k].count; ++i) add(rows[k].lines[i].id);
        }
    }
}

void msgdb_clear_index() {
    g_index.ids.clear();
    g_index.position.clear();
}

// Answers -1 for a number below the base, past the end or while the index is empty. No id can be
// mistaken for it, since chat ids begin with 'B' or 'C' and stay positive as int32_t.
int32_t msgdb_serial_to_id(int serial) {
    if (g_index.ids.empty() || serial < MSGDB_SERIAL_BASE) return -1;
    const size_t at = size_t(serial - MSGDB_SERIAL_BASE);
    return at < g_index.ids.size() ? int32_t(g_index.ids[at]) : -1;
}

// For the ids that sets 2 and 5 share, this gives the serial from set 2, so a serial taken from
// set 5 does not come back unchanged.
int32_t msgdb_id_to_serial(uint32_t id) {
    if (g_index.ids.empty()) return -1;
    auto it = g_index.position.find(id);
    return it == g_index.position.end() ? -1 : MSGDB_SERIAL_BASE + it->second;
}

// Numbers below the base pass through unchecked, negative or too large ones included, so the
// caller has to test the range before indexing.
int msgdb_chat_row(int32_t number) {
    if (number < MSGDB_SERIAL_BASE) return number;
    const int32_t id = msgdb_serial_to_id(number);
    if (id == -1) return -1;
    // Set 0 can stand for all sets because the row part of an id is the same in each; C003A010,
    // for example, gives row 219.
    const MsgRow* rows = msgdb_chat_group().sets[0];
    const uint32_t key = row_key(uint32_t(id));
    for (int k = 0; k < MSGDB_CHAT_ROWS; ++k)
        if (strip_voice(rows[k].id) == key) return k;
    return -1;
}

// Takes both kinds of id: one ending in a units digit of 0 names a row and yields one of its lines
// at random, any other names exactly one line. Empty rows and unknown ids give null.
const MsgLine* msgdb_find_chat_line(uint32_t id) {
    const MsgGroup& g = msgdb_chat_group();
    const uint32_t voice = (id >> 16) & 0xFF;
    for (int s = 0; s < g.set_count; ++s) {
        const MsgRow* rows = g.sets[s];
        if (((rows[0].id >> 16) & 0xFF) != voice) continue;
        if (rows[0].count <= 0) return nullptr;
        if ((id & 0xFF) % 10 == 0) {
            for (int k = 0; k < g.row_count; ++k)
                if (rows[k].id == id) {
                    if (rows[k].count <= 0) break;
                    return &rows[k].lines[line_pick(rows[k].count)];
                }
            continue;
        }
        for (int k = 0; k < g.row_count; ++k) {
            if ((rows[k].id & ~0xFFu) != (id & ~0xFFu)) continue;
            for (int i = 0; i < rows[k].count; ++i)
                if (rows[k].lines[i].id == id) return &rows[k].lines[i];
        }
    }
    return nullptr;
}

// A serial makes the set argument irrelevant, because the id behind it already carries the voice.
// A plain row number needs a valid set and draws a random line.
const MsgLine* msgdb_pick_chat_line(int32_t number, int set) {
    if (number >= MSGDB_SERIAL_BASE) {
        const int32_t id = msgdb_serial_to_id(number);
        return id == -1 ? nullptr : msgdb_find_chat_line(uint32_t(id));
    }
    if (set < 0 || set >= MSGDB_CHAT_SETS || number < 0 || number >= MSGDB_CHAT_ROWS) return nullptr;
    return random_line(&msgdb_chat_group().sets[set][number]);
}

// An enemy marker takes precedence over the player's voice, and an unknown player speaks with set
// 0. Voices 14 to 20 are mapped because their order differs from kChatSets, such as voice 15 to
// set 21; the others are set numbers already. The result -1 means the speaker has no chat lines.
int msgdb_speaker_chat_set(const MsgSpeaker& sp) {
    if (sp.enemy_marker != -1) return msgdb_enemy_chat_set(sp.enemy_marker);
    const int v = sp.known ? sp.voice : 0;
    int set;
    switch (v) {
    case 255: return -1;
    case 14: set = 14; break;
    case 15: set = 21; break;
    case 16: set = 20; break;
    case 17: set = 15; break;
    case 18: set = 17; break;
    case 19: set = 18; break;
    case 20: set = 19; break;
    default: set = v; break;
    }
    return set >= 0 && set < MSGDB_CHAT_SETS ? set : -1;
}

const MsgLine* msgdb_pick_speaker_chat_line(const MsgSpeaker& sp, int32_t number) {
    // Serials are handled before the speaker's set is looked up, so even a speaker without a set
    // gets the line.
    if (number >= MSGDB_SERIAL_BASE) return msgdb_pick_chat_line(number, 0);
    const int set = msgdb_speaker_chat_set(sp);
    if (set < 0) return nullptr;
    return msgdb_pick_chat_line(number, set);
}

// Unlike the chat lookups, a number from the base up is taken here as an id itself, not as a
// serial. The voice in it is ignored, so the caller's choice of rows decides who speaks.
const MsgRow* msgdb_find_row(const MsgRow* rows, int32_t number, int count) {
    if (!rows) return nullptr;
    if (number < MSGDB_SERIAL_BASE) return number >= 0 && number < count ? &rows[number] : nullptr;
    const uint32_t key = row_key(uint32_t(number));
    for (int k = 0; k < count; ++k)
        if (strip_voice(rows[k].id) == key) return &rows[k];
    return nullptr;
}

namespace {
const MsgLine* pick_variant(const MsgRow* row, int32_t number) {
    if (!row || row->count <= 0) return nullptr;
    const int d = number >= MSGDB_SERIAL_BASE ? int(uint32_t(number) & 0xFF) % 10 : 0;
    if (d == 0) return random_line(row);
    return &row->lines[d - 1 < row->count ? d - 1 : row->count - 1];
}
}  // namespace

const MsgLine* msgdb_pick_operator_line(int team, int32_t number) {
    if (team != 0 && team != 1) return nullptr;
    const MsgGroup& g = msgdb_operator_group();
    return pick_variant(msgdb_find_row(g.sets[team], number, g.row_count), number);
}

// Always speaks from system set 0; lines of the other set are found by their full id through
// msgdb_find_line.
const MsgLine* msgdb_pick_system_line(int32_t number) {
    const MsgGroup& g = msgdb_system_group();
    return pick_variant(msgdb_find_row(g.sets[0], number, g.row_count), number);
}

const MsgLine* msgdb_find_in_set(const MsgRow* rows, uint32_t id, int count) {
    if (!rows) return nullptr;
    for (int k = 0; k < count; ++k) {
        const MsgRow& r = rows[k];
        // All rows of a set passed here share category and voice, so the first mismatch rules out
        // the whole set. Chat sets change from 'B' to 'C' midway and need msgdb_find_chat_line
        // instead.
        if ((r.id >> 16) != (id >> 16)) return nullptr;
        // Comparing the tens finds the row of a line: 42 and 40 both give 4. A bare row id gets
        // this far but equals no line, so the result is null.
        if ((r.id & ~0xFFu) != (id & ~0xFFu) || (r.id & 0xFF) / 10 != (id & 0xFF) / 10) continue;
        const MsgLine* found = nullptr;
        for (int i = 0; i < r.count; ++i)
            if (r.lines[i].id == id) found = &r.lines[i];
        return found;
    }
    return nullptr;
}

namespace {
const MsgLine* find_in_group(const MsgGroup& g, uint32_t id) {
    for (int s = 0; s < g.set_count; ++s)
        if (const MsgLine* l = msgdb_find_in_set(g.sets[s], id, g.row_count)) return l;
    return nullptr;
}
}  // namespace

const MsgLine* msgdb_find_line(uint32_t id) {
    // Only first letters 'A' to 'D' pass, which leaves 'D' for the default case below.
    if (id < 0x41000000u || id > 0x44FFFFFFu) return nullptr;
    switch (id >> 24) {
    case 'A': return find_in_group(msgdb_operator_group(), id);
    case 'B':
    case 'C':
        if (const MsgLine* l = msgdb_find_chat_line(id)) return l;
        return find_in_group(msgdb_mechanic_group(), id);
    default:
        if (const MsgLine* l = find_in_group(msgdb_loader_group(), id)) return l;
        if (const MsgLine* l = find_in_group(msgdb_system_group(), id)) return l;
        return find_in_group(msgdb_mechanic_group(), id);
    }
}

bool msgdb_get_chat_notice(int row, ChatNotice* out) {
    for (const ChatNotice& n : tables().notices)
        if (n.row == row) {
            if (out) *out = n;
            return true;
        }
    return false;
}

// The enemy wording is the second record with that row number, so the search skips the first. Rows
// with a single record fall back to the plain notice; out is left untouched when nothing is found.
bool msgdb_get_chat_notice_alt(int row, ChatNotice* out) {
    if (!chat_row_doubled(row)) return msgdb_get_chat_notice(row, out);
    bool seen = false;
    for (const ChatNotice& n : tables().notices) {
        if (n.row != row) continue;
        if (seen) {
            if (out) *out = n;
            return true;
        }
        seen = true;
    }
    return false;
}

// Selector 0 or 1 reads that team's operator set, a negative one reads set 0, and 2 or more reads
// system set 0. A row out of range has priority 0.
int msgdb_get_row_priority(int row, int selector) {
    const MsgGroup& g = selector >= 2 ? msgdb_system_group() : msgdb_operator_group();
    const int set = selector >= 2 ? 0 : (selector < 0 ? 0 : selector);
    if (row < 0 || row >= g.row_count) return 0;
    return g.sets[set][row].priority;
}

// Several markers share one set, and an unlisted marker gives -1, which leaves the speaker without
// a line.
int msgdb_enemy_chat_set(int marker) {
    switch (marker) {
    case 0: case 1: case 4: case 5: return 14;
    case 2: case 6: return 15;
    case 3: case 7: return 16;
    case 8: case 9: return 21;
    case 10: case 11: case 12: case 13: case 14: return 20;
    case 15: return 17;
    case 16: return 18;
    case 17: return 19;
    default: return -1;
    }
}

// Writes the id in its readable form, such as B001C041: eight characters and the terminator. out
// is emptied first, so a rejected id leaves an empty string.
bool msgdb_voice_name(uint32_t id, char out[16]) {
    out[0] = 0;
    const unsigned a = id >> 24, b = (id >> 16) & 0xFF, c = (id >> 8) & 0xFF, d = id & 0xFF;
    if (a < 'A' || a > 'Z' || c < 'A' || c > 'Z') return false;
    std::snprintf(out, 16, "%c%03u%c%03u", char(a), b, char(c), d);
    return true;
}

// Returns a copy in text id order, with the chat notices at the end.
std::vector<std::string> msgdb_demo_texts() { return tables().texts; }

// Start-up and teardown entry points.
void msg_db_init() { msgdb_build_index(); }
// Drops only the serial index; the tables remain, so lookups by row number or id still work while
// serials resolve to nothing until the next msg_db_init.
void msg_db_clear() { msgdb_clear_index(); }
