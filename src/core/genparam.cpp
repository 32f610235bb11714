// The live general-parameter block and its readers.
#include "core/genparam.h"

#include "core/gamesettings.h"

#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "base/debugflags.h"
#include "core/core_imports.h"
#include "core/gameflow.h"
#include "core/gamesettings.h"

namespace {

uint8_t g_block[GEN_PARAM_SIZE];
bool g_filled = false;

void ensure_filled() {
    if (!g_filled) {
        gen_param_build_defaults(g_block);
        g_filled = true;
    }
}

int clamp_rank(int r) { return r < 0 ? 0 : (r > 45 ? 45 : r); }

void put_i16(uint8_t* b, size_t ofs, int v) { bytes::put_u16le(b + ofs, uint16_t(int16_t(v))); }
void put_f32(uint8_t* b, size_t ofs, float v) { bytes::put_f32le(b + ofs, v); }

// The pilot's team record (its clan entry); false without a clan.
bool ranking_block(int32_t* w) {
    core_imports().team_record(w);
    return w[1] != 0;
}

int rank_entry(size_t table, int rank) { return int8_t(g_block[table + size_t(clamp_rank(rank))]); }

}  // namespace

// Our built-in defaults: the header values every reader expects, rule template 0 a
// playable 10-minute battle for up to 24 players on the demo stage 0, every rank and event
// pointing at template 0, no tuning entries.
void gen_param_build_defaults(uint8_t* b) {
    std::memset(b, 0, GEN_PARAM_SIZE);
    b[0x04] = 1;
    b[0x05] = 19;
    bytes::put_u16le(b + 0x06, 50000);
    put_f32(b, 0x14, 1.0f);
    put_f32(b, 0x18, 0.5f);
    put_f32(b, 0x34, 1.0f);
    put_i16(b, 0x1c, 100);
    put_i16(b, 0x1e, 100);
    put_i16(b, 0x20, 260);
    put_i16(b, 0x22, 260);
    bytes::put_u16le(b + 0x38, 40);
    put_i16(b, 0x3a, 30);
    put_i16(b, 0x3c, 2900);
    put_i16(b, 0x3e, 3100);
    put_i16(b, 0x40, 2600);
    put_i16(b, 0x44, 3100);
    b[0x42] = 1;
    b[0x43] = 10;
    put_i16(b, 0x4e, 1200);
    put_i16(b, 0x50, 2200);
    b[0x52] = 5;
    b[0x55] = 3;
    bytes::put_u16le(b + 0x5e, 3000);
    const uint8_t bytes64[11] = {5, 0, 50, 0, 31, 1, 32, 1, 0, 31, 40};
    std::memcpy(b + 0x64, bytes64, sizeof bytes64);

    uint8_t* r = b + GP_RULE_OFS;  // template 0
    r[4] = 0;                      // default stage
    bytes::put_u16le(r + 8, 600);  // battle time
    r[10] = 24;                    // maximum players
    r[11] = 10;                    // respawn interval
    r[16] = r[17] = r[18] = r[19] = 80;
    r[20] = 4;
    r[21] = 4;
    r[22] = 8;
    r[23] = 0;                     // battle kind
    r[24] = 23;                    // maximum bots: the rest of the 24 beside one pilot
    r[25] = r[26] = r[27] = r[28] = 10;
    r[34] = 10;
    // The happenings (bytes 148..190): every kind once, one to three of them in a battle
    // that is not a mock battle, all starting in the first two minutes so that a short
    // battle sees one. Slot: kind, weight, shortest and longest length, earliest and latest
    // start (10 s units), parameter.
    const uint8_t happenings[5][7] = {
        {1, 3, 2, 3, 0, 6, 0},    // radar failure, 20..30 s
        {2, 3, 3, 4, 0, 9, 200},  // control points taken at twice the speed
        {3, 2, 2, 3, 3, 12, 150}, // core shields fail: core damage x1.5
        {4, 2, 3, 4, 0, 6, 4},    // repair boxes: 3..4 drops
        {5, 1, 3, 4, 3, 12, 3},   // capsules: 1..3 drops
    };
    for (int i = 0; i < 5; ++i) std::memcpy(r + 148 + 8 * i, happenings[i], 7);
    r[188] = 1;    // fewest
    r[189] = 3;    // most
    r[190] = 100;  // chance in percent
}

const uint8_t* gen_param_get(uint8_t* out) {
    ensure_filled();
    if (out) std::memcpy(out, g_block, GEN_PARAM_SIZE);
    return g_block;
}

uint8_t* gen_param_live() {
    ensure_filled();
    return g_block;
}

bool gen_param_load(const uint8_t* image) {
    ensure_filled();
    if (image) std::memcpy(g_block, image, GEN_PARAM_SIZE);
    gen_param_apply_all();
    gen_param_validate();
    return true;
}

const uint8_t* gen_param_rule(int index) {
    ensure_filled();
    if (index < 0 || index >= GP_RULE_COUNT) index = 0;
    return g_block + GP_RULE_OFS + size_t(index) * GP_RULE_SIZE;
}

int gen_param_rule_coop_max_level(int index) { return int(int16_t(bytes::get_u16le(gen_param_rule(index) + 12))); }

const uint8_t* gen_param_rule_enemy_block(uint8_t* out, int index) {
    const uint8_t* p = gen_param_rule(index) + 216;
    if (out) std::memcpy(out, p, 48);
    return p;
}

int gen_param_first_rank_change() {
    ensure_filled();
    for (int i = 2; i <= 45; ++i)
        if (g_block[GP_RANK_RULE_OFS + size_t(i)] != g_block[GP_RANK_RULE_OFS + size_t(i - 1)]) return i;
    return 0;
}

int gen_param_find_event(uint8_t* out, uint16_t id) {
    ensure_filled();
    if (id == 0) return -1;
    for (int s = 0; s < GP_EVENT_COUNT; ++s) {
        const uint8_t* e = g_block + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE;
        if (bytes::get_u16le(e) == id) {
            if (out) std::memcpy(out, e, GP_EVENT_SIZE);
            return s;
        }
    }
    return -1;
}

// One tuning entry to its owner: kind 2 the arms table's attribute weights, 4..6 the score
// tables (the entry's sub-index is the score tuning kind, its id the row), 7 with
// sub-indexes 43..99 the live game settings; the other kinds have no owner.
static bool apply_entry(int kind, int id, int sub_index, float value) {
    if (kind == 4 || kind == 5 || kind == 6) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return core_imports().score_tuning(sub_index, id, bits);
    }
    if (kind == 7) return sub_index >= 43 && sub_index <= 99 && gen_param_set_game_value(sub_index - 43, value);
    return kind == 2 && core_imports().arms_tuning(id, sub_index, value);
}

int gen_param_apply_tuning(int kind) {
    ensure_filled();
    if (kind == 7) game_settings_reset();  // the kind-7 values start from the defaults
    if (kind < 1 || kind > 12) return 0;
    int applied = 0;
    for (int i = 0; i < GP_TUNING_COUNT; ++i) {
        const uint8_t* e = g_block + GP_TUNING_OFS + size_t(i) * 8;
        uint32_t key = bytes::get_u32le(e);
        if (key == 0) continue;
        int k = int(key >> 24);
        if (k != kind) continue;
        if (apply_entry(k, int(key & 0xFFFF), int((key >> 16) & 0xFF), bytes::get_f32le(e + 4))) ++applied;
    }
    return applied;
}

int gen_param_apply_all() {
    // Each step applies one kind; no owner keeps a built-in image to restore its table from.
    static const int kKinds[12][3] = {
        {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 10, 0}, {5, 11, 0}, {6, 12, 0},
        {7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {4, 10, 0}, {5, 11, 0}, {6, 12, 0},
    };
    int steps = 0;
    for (int s = 0; s < 12; ++s) {
        for (int k : kKinds[s])
            if (k) gen_param_apply_tuning(k);
        ++steps;
    }
    return steps;
}

int gen_param_validate() {
    ensure_filled();
    int repaired = 0;
    for (int r = 0; r < GP_RANKS; ++r) {
        int v = int8_t(g_block[GP_RANK_RULE_OFS + size_t(r)]);
        if (v < 0 || v >= GP_RULE_COUNT) {
            log_print(11, "Error! gen_param.rank_rule[%d] = %d\n", r, v);
            g_block[GP_RANK_RULE_OFS + size_t(r)] = 0;
            ++repaired;
        }
    }
    for (int s = 0; s < GP_EVENT_COUNT; ++s) {
        uint8_t* e = g_block + GP_EVENT_OFS + size_t(s) * GP_EVENT_SIZE;
        if (bytes::get_u16le(e) == 0) continue;
        int v = int8_t(e[GP_EVENT_RULE_INDEX_OFS]);
        if (v < 0 || v >= GP_RULE_COUNT) {
            log_print(11, "Error! gen_param.event[%d].rule.rule_index = %d\n", s, v);
            e[GP_EVENT_RULE_INDEX_OFS] = 0;
            ++repaired;
        }
    }
    return repaired;
}

int current_rule_index() {
    ensure_filled();
    const GameFlowState& g = game_flow();
    int rank = core_imports().pilot_rank();
    int index = g.play_type == 2 ? rank_entry(GP_RANK_RULE2_OFS, rank) : rank_entry(GP_RANK_RULE_OFS, rank);
    const int sub = (g.event_code >> 12) & 0xF;
    if ((g.play_type == 6 && g.event_code && sub != 2 && sub != 5) ||
        (g.play_type == 7 && g.event_code && sub == 2)) {
        int slot = gen_param_find_event(nullptr, g.event_code);
        if (slot >= 0) index = int8_t(g_block[GP_EVENT_OFS + size_t(slot) * GP_EVENT_SIZE + GP_EVENT_RULE_INDEX_OFS]);
    }
    if (g.play_type == 5) {
        int32_t w[24] = {};
        if (ranking_block(w) && w[1] != 0) {
            int v = w[10] != 0 ? w[20] : w[19];  // the group's rule when in a group, as the mode select shows
            if (v >= 0 && v < GP_RULE_COUNT) index = v;
        }
    }
    if (app_ctrl_flags & (1u << 9)) {
        for (int i = 0; i < GP_RULE_COUNT; ++i)
            if (bytes::get_u32le(gen_param_rule(i)) & (1u << 4)) { index = i; break; }
    }
    return index;
}

int16_t gen_param_i16(size_t ofs) { ensure_filled(); return ofs + 2 <= GEN_PARAM_SIZE ? int16_t(bytes::get_u16le(g_block + ofs)) : 0; }
uint16_t gen_param_u16(size_t ofs) { ensure_filled(); return ofs + 2 <= GEN_PARAM_SIZE ? bytes::get_u16le(g_block + ofs) : 0; }
uint32_t gen_param_u32(size_t ofs) { ensure_filled(); return ofs + 4 <= GEN_PARAM_SIZE ? bytes::get_u32le(g_block + ofs) : 0; }
