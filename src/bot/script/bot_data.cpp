// The bot data file: parsing with every offset, count and index checked, the writer, and
// the process-wide tables with one script state and one script action per script.
#include "bot/script/bot_data.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "base/bytes.h"
#include "base/file.h"
#include "base/heap.h"
#include "base/log.h"
#include "base/log_levels.h"
#include "bot/bot_view.h"
#include "bot/script/bot_script.h"

using bytes::get_u32le;
using bytes::put_u32le;

namespace {

// Turns a bot data image into tables and back, and keeps one loaded set in g_loaded. Loading reads
// the file, parses it into a local BotData and installs that, which drops the previous set and
// then builds a state and a script object for each source text. The accessors read g_loaded, so
// what they return lasts only until the next load, install or unload. Reader and writer share the
// entry sizes below and must change together.
constexpr uint32_t kHeader = 56, kScript = 8, kAction = 36, kState = 32, kSet = 8, kProfile = 260;
constexpr char kFile[] = "./rom/bot/bot_data.bin";

// Bounds and error helper over a borrowed image. A null `why` drops the reason but not the
// refusal.
struct Reader {
    const uint8_t* d;
    size_t size;
    std::string* why;
    bool fail(const char* fmt, uint32_t a = 0, uint32_t b = 0) {
        if (why) {
            char buf[160];
            std::snprintf(buf, sizeof buf, fmt, a, b);
            *why = buf;
        }
        // Returning false lets callers refuse and leave in one statement, as in return
        // r.fail(...).
        return false;
    }
    // Makes no bounds check itself: the caller must already know that at + 4 lies within the size.
    uint32_t word(size_t at) const { return get_u32le(d + at); }
    // A table of `count` entries of `entry` bytes at `offset` lies inside the file.
    bool table(const char* what, uint32_t count, uint32_t offset, uint32_t entry, uint32_t limit) {
        // `what` is itself the format string, with one %u for the count and one for the limit.
        if (count > limit) return fail(what, count, limit);
        // The sum is taken in 64 bits, as offset 0xFFFFFFF8 with one 8-byte entry would wrap to 0
        // in 32 bits and pass. An empty table passes with any offset, since nothing is read from
        // it.
        if (count && uint64_t(offset) + uint64_t(count) * entry > size) return fail("a table runs past the file end (offset %u, %u entries)", offset, count);
        return true;
    }
};

// Both fields are signed, so a file word such as 0xFFFFFFFF arrives as -1 and needs the lower
// bound too.
bool cond_ok(const BotCondition& c) { return c.var >= 0 && c.var < BOT_VAR_COUNT && c.op >= 0 && c.op <= 9; }

// A condition takes 12 bytes: variable, value, operator. The caller checks the range with cond_ok.
BotCondition read_cond(const Reader& r, size_t at) {
    BotCondition c;
    c.var = int32_t(r.word(at));
    c.value = r.word(at + 4);
    c.op = int32_t(r.word(at + 8));
    return c;
}

// Appends ids up to the closing 0. Because 0 ends the list, row 0 of the action and state tables
// can never be named by one. An offset straight at a 0 gives an empty list.
bool read_list(Reader& r, uint32_t offset, uint32_t id_count, std::vector<int32_t>* out) {
    if (offset >= r.size) return r.fail("an id list starts outside the file (offset %u)", offset);
    for (uint64_t at = offset;; at += 4) {
        if (at + 4 > r.size) return r.fail("an id list at %u has no closing 0", offset);
        const uint32_t id = r.word(size_t(at));
        if (id == 0) return true;
        if (id >= id_count) return r.fail("an id list holds id %u outside its table of %u", id, id_count);
        // Tested before the push, so exactly BOT_DATA_MAX_LIST ids are accepted and one more is
        // refused.
        if (out->size() >= BOT_DATA_MAX_LIST) return r.fail("an id list at %u is longer than %u ids", offset, BOT_DATA_MAX_LIST);
        out->push_back(int32_t(id));
    }
}

// The loaded tables and the script objects made from them.
struct Loaded {
    BotData data;
    std::vector<BotScriptState*> states;
    std::vector<std::unique_ptr<BotActionScript>> scripts;
};
// The vectors `states` and `scripts` run parallel to data.scripts: index i means the same script
// in all three.
Loaded g_loaded;

// Expects data to be in place and the old states already closed, since assign overwrites the
// handles without closing them.
void make_scripts() {
    Loaded& L = g_loaded;
    const int n = int(L.data.scripts.size());
    L.states.assign(size_t(n), nullptr);
    L.scripts.clear();
    L.scripts.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%d", i);
        BotScriptState* h = bot_script_state_create(name);
        // The source runs in its state before the script object is made on it. Without a state the
        // run is skipped, but the entry is still filled so that later indices do not shift.
        if (h) bot_script_run_chunk(L.data.scripts[size_t(i)].c_str(), L.data.scripts[size_t(i)].size(), h);
        L.states[size_t(i)] = h;
        L.scripts[size_t(i)] = std::make_unique<BotActionScript>(h);
    }
}

}  // namespace

// Clears *out first and fills it only at the very end, so a refused image leaves it empty, never
// half filled. `out` must not be null; `why` may be.
bool bot_data_parse(const uint8_t* d, size_t size, BotData* out, std::string* why) {
    *out = BotData{};
    Reader r{d, size, why};
    // Has to come before the header reads: the last header word sits at 0x34 and ends at byte 56.
    if (!d || size < kHeader) return r.fail("the file is shorter than its %u-byte header", kHeader);
    if (size > BOT_DATA_MAX_FILE) return r.fail("the file is larger than %u bytes", BOT_DATA_MAX_FILE);
    const uint32_t n_script = r.word(0x08), o_script = r.word(0x0C);
    const uint32_t n_action = r.word(0x10), o_action = r.word(0x14);
    const uint32_t n_aset = r.word(0x18), o_aset = r.word(0x1C);
    const uint32_t n_state = r.word(0x20), o_state = r.word(0x24);
    const uint32_t n_sset = r.word(0x28), o_sset = r.word(0x2C);
    const uint32_t n_prof = r.word(0x30), o_prof = r.word(0x34);
    // Checks every table's extent up front, which is what allows the row loops below to call
    // word() without further tests.
    if (!r.table("%u scripts (at most %u)", n_script, o_script, kScript, BOT_DATA_MAX_SCRIPTS) ||
        !r.table("%u actions (at most %u)", n_action, o_action, kAction, BOT_DATA_MAX_ROWS) ||
        !r.table("%u action sets (at most %u)", n_aset, o_aset, kSet, BOT_DATA_MAX_ROWS) ||
        !r.table("%u states (at most %u)", n_state, o_state, kState, BOT_DATA_MAX_ROWS) ||
        !r.table("%u state sets (at most %u)", n_sset, o_sset, kSet, BOT_DATA_MAX_ROWS) ||
        !r.table("%u profiles (at most %u)", n_prof, o_prof, kProfile, BOT_DATA_MAX_ROWS))
        return false;
    BotData data;
    data.word0 = r.word(0);
    data.word1 = r.word(4);
    for (uint32_t i = 0; i < n_script; ++i) {
        const uint32_t src = r.word(size_t(o_script) + i * kScript);
        if (src >= size) return r.fail("script %u's text starts outside the file (offset %u)", i, src);
        const size_t room = size - src;
        // The search stops at the file end or at the source limit, whichever is nearer. The
        // terminator counts towards the limit, so the longest text is 1048575 bytes.
        const void* end = std::memchr(d + src, 0, room < BOT_DATA_MAX_SOURCE ? room : BOT_DATA_MAX_SOURCE);
        if (!end) return r.fail("script %u's text has no terminator within %u bytes", i, BOT_DATA_MAX_SOURCE);
        data.scripts.emplace_back(reinterpret_cast<const char*>(d + src), static_cast<const uint8_t*>(end) - (d + src));
    }
    for (uint32_t i = 0; i < n_action; ++i) {
        const size_t at = size_t(o_action) + size_t(i) * kAction;
        BotDataAction a;
        a.id = int32_t(r.word(at));
        a.script = int32_t(r.word(at + 4));
        a.pre = read_cond(r, at + 8);
        a.effect = read_cond(r, at + 20);
        // The unsigned cast catches negative ids as well: -1 becomes 4294967295 and fails the
        // comparison. The id need not equal the row number.
        if (uint32_t(a.id) >= n_action) return r.fail("action %u has the id %u outside the table", i, uint32_t(a.id));
        if (uint32_t(a.script) >= n_script) return r.fail("action %u names script %u outside the table", i, uint32_t(a.script));
        if (!cond_ok(a.pre) || !cond_ok(a.effect)) return r.fail("action %u has a variable or operator out of range", i);
        data.actions.push_back(a);
    }
    for (uint32_t i = 0; i < n_state; ++i) {
        const size_t at = size_t(o_state) + size_t(i) * kState;
        BotDataState s;
        // The conditions cover bytes 4..15 and 16..27 of the 32-byte row; the words at 0 and 28
        // are not read.
        s.cond = read_cond(r, at + 4);
        s.goal = read_cond(r, at + 16);
        if (!cond_ok(s.cond) || !cond_ok(s.goal)) return r.fail("state %u has a variable or operator out of range", i);
        data.states.push_back(s);
    }
    for (uint32_t i = 0; i < n_aset; ++i) {
        data.action_sets.emplace_back();
        // Only the first word of a set's 8-byte entry is used, as the offset of its list.
        if (!read_list(r, r.word(size_t(o_aset) + i * kSet), n_action, &data.action_sets.back())) return false;
    }
    for (uint32_t i = 0; i < n_sset; ++i) {
        data.state_sets.emplace_back();
        if (!read_list(r, r.word(size_t(o_sset) + i * kSet), n_state, &data.state_sets.back())) return false;
    }
    for (uint32_t i = 0; i < n_prof; ++i) {
        const size_t at = size_t(o_prof) + size_t(i) * kProfile;
        BotDataProfile p{};
        // Word 0 of the row is skipped, so p[k] is file word k + 1. Role 2 at level 3 is k = 2 * 8
        // + 3 = 19 for its state set (word 20) and 32 + 19 = 51 for its action set (word 52). All
        // 64 words must name an existing set, so a file with profiles needs at least one set of
        // each sort.
        for (int k = 0; k < 64; ++k) {
            p[size_t(k)] = int32_t(r.word(at + 4 + size_t(k) * 4));
            const uint32_t limit = k < 32 ? n_sset : n_aset;
            if (uint32_t(p[size_t(k)]) >= limit)
                return r.fail("profile %u names a set outside its table (word %u)", i, uint32_t(k + 1));
        }
        data.profiles.push_back(p);
    }
    *out = std::move(data);
    return true;
}

// Writes the header, then the six tables, then the id lists and the texts they point to. It checks
// nothing: limits and indices are tested only when the image is parsed.
std::vector<uint8_t> bot_data_write(const BotData& data) {
    const uint32_t ns = uint32_t(data.scripts.size()), na = uint32_t(data.actions.size());
    const uint32_t nas = uint32_t(data.action_sets.size()), nst = uint32_t(data.states.size());
    const uint32_t nss = uint32_t(data.state_sets.size()), np = uint32_t(data.profiles.size());
    // Each table starts where the one before ends. With 2 scripts and 3 actions, the scripts start
    // at 56, the actions at 72 and the action sets at 180.
    uint32_t at = kHeader;
    const uint32_t o_script = at; at += ns * kScript;
    const uint32_t o_action = at; at += na * kAction;
    const uint32_t o_aset = at; at += nas * kSet;
    const uint32_t o_state = at; at += nst * kState;
    const uint32_t o_sset = at; at += nss * kSet;
    const uint32_t o_prof = at; at += np * kProfile;
    std::vector<uint8_t> out(at, 0);
    // Fetches out.data() on each call because the appends below may reallocate the vector.
    auto put = [&out](uint32_t pos, uint32_t v) { put_u32le(out.data() + pos, v); };
    auto put_cond = [&put](uint32_t pos, const BotCondition& c) {
        put(pos, uint32_t(c.var)), put(pos + 4, c.value), put(pos + 8, uint32_t(c.op));
    };
    // Adds a list with its closing 0 and returns its offset: {9, 2} takes 12 bytes, an empty list
    // 4. An id of 0 inside a list would end it early when read back.
    auto append_list = [&out](const std::vector<int32_t>& ids) {
        const uint32_t start = uint32_t(out.size());
        out.resize(out.size() + (ids.size() + 1) * 4, 0);
        for (size_t k = 0; k < ids.size(); ++k) put_u32le(out.data() + start + k * 4, uint32_t(ids[k]));
        return start;
    };
    put(0, data.word0), put(4, data.word1);
    put(0x08, ns), put(0x0C, o_script), put(0x10, na), put(0x14, o_action), put(0x18, nas), put(0x1C, o_aset);
    put(0x20, nst), put(0x24, o_state), put(0x28, nss), put(0x2C, o_sset), put(0x30, np), put(0x34, o_prof);
    for (uint32_t i = 0; i < na; ++i) {
        const BotDataAction& a = data.actions[i];
        const uint32_t p = o_action + i * kAction;
        put(p, uint32_t(a.id)), put(p + 4, uint32_t(a.script));
        put_cond(p + 8, a.pre), put_cond(p + 20, a.effect);
    }
    for (uint32_t i = 0; i < nst; ++i) {
        const uint32_t p = o_state + i * kState;
        put_cond(p + 4, data.states[i].cond), put_cond(p + 16, data.states[i].goal);
    }
    for (uint32_t i = 0; i < np; ++i)
        for (int k = 0; k < 64; ++k) put(o_prof + i * kProfile + 4 + uint32_t(k) * 4, uint32_t(data.profiles[i][size_t(k)]));
    for (uint32_t i = 0; i < nas; ++i) put(o_aset + i * kSet, append_list(data.action_sets[i]));
    for (uint32_t i = 0; i < nss; ++i) put(o_sset + i * kSet, append_list(data.state_sets[i]));
    for (uint32_t i = 0; i < ns; ++i) {
        const uint32_t start = uint32_t(out.size());
        out.insert(out.end(), data.scripts[i].begin(), data.scripts[i].end());
        // The reader stops at the first zero byte, so a text holding one would come back cut
        // short. The padding then starts the next text on a multiple of 4: 5 characters and the
        // terminator grow from 6 to 8 bytes.
        out.push_back(0);
        while (out.size() % 4) out.push_back(0);
        put(o_script + i * kScript, start);
    }
    return out;
}

// Unloading must come first: it clears g_loaded.data and closes the old states, so later it would
// wipe the new tables.
void bot_data_install(BotData data) {
    bot_data_unload();
    g_loaded.data = std::move(data);
    make_scripts();
}

void bot_data_load() { bot_data_load_from(kFile); }

void bot_data_load_from(const char* path) {
    // Done before the file is opened, so a failed load leaves empty tables rather than the
    // previous set.
    bot_data_unload();
    uint8_t* img = load_file(path);
    if (!img) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "bot data: %s cannot be read; bots have no actions\n", path);
        return;
    }
    // Read straight after load_file, as the size is kept in shared file-system state that another
    // load could change.
    const size_t size = fs_state()->file_last_size;
    BotData data;
    std::string why;
    const bool ok = bot_data_parse(img, size, &data, &why);
    // Parsing copied the texts and numbers into `data`, so the image can go at once, on success
    // and refusal alike.
    mem_free(img);
    if (!ok) {
        log_print(LOG_STAMP | LOG_SEV_ERROR, "bot data: %s refused (%s); bots have no actions\n", path, why.c_str());
        return;
    }
    bot_data_install(std::move(data));
    log_print(LOG_SEV_NOTICE, "bot data: %d scripts, %d actions, %d states, %d profiles\n",
              int(g_loaded.data.scripts.size()), int(g_loaded.data.actions.size()), int(g_loaded.data.states.size()),
              int(g_loaded.data.profiles.size()));
}

// May be called repeatedly: with nothing loaded the loop has no entries. States are closed only
// while the script registry still exists; otherwise their handles are just dropped.
void bot_data_unload() {
    Loaded& L = g_loaded;
    for (size_t i = 0; i < L.states.size(); ++i) {
        if (bot_script_registry_exists()) bot_script_state_close(L.states[i]);
        L.states[i] = nullptr;
    }
    L.scripts.clear();
    L.states.clear();
    L.data = BotData{};
}

const BotData& bot_data() { return g_loaded.data; }
int bot_script_count() { return int(g_loaded.scripts.size()); }
// The object stays owned by g_loaded; callers must not delete it or keep it across a reload.
BotActionScript* bot_action_script(int i) {
    return i >= 0 && i < int(g_loaded.scripts.size()) ? g_loaded.scripts[size_t(i)].get() : nullptr;
}
// Null also for a valid index whose state could not be created.
BotScriptState* bot_script_state(int i) {
    return i >= 0 && i < int(g_loaded.states.size()) ? g_loaded.states[size_t(i)] : nullptr;
}
