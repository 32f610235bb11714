// Building and resolving enemy ids against the battle's group table.
#include "enemy/ene_id.h"

#include "core/gamerule.h"
#include "enemy/ene_data.h"

namespace {

// Packs a unit's place in the battle's group table into an enemy id, and answers questions about a
// unit by looking that place up again. The table is borrowed, so it must stay alive while it is
// current. Member questions run through ene_find_member and ene_resolve_group, so without a table,
// or for a boss or object id, they end in false, -1 or the fallback marker code.
const EneGroupTable* g_table = nullptr;
int g_phase_number = 0;

const EneGroupMember* member_of(EnemyId id) { return ene_find_member(id, nullptr); }

bool plain_robot(const EneGroupMember* m) { return m && m->type == 0 && m->state == 0; }

}  // namespace

void ene_set_current_group_table(const EneGroupTable* table) { g_table = table; }
const EneGroupTable* ene_current_group_table() { return g_table; }

// Fields are masked to their width, so a serial of 256 wraps to 0 instead of spilling into the
// event key. Type 1 with event key 3, serial 5, group 2 and member 4 gives 0xB1828221.
EnemyId ene_make_id(int member_type, int member_state, int event_key, int serial, int group, int member) {
    int kind;
    switch (member_type) {
    case 0: kind = member_state != 0 ? 0 : 4; break;
    case 1: kind = 1; break;
    case 2: kind = 2; break;
    case 3: kind = 3; break;
    case 4: kind = 5; break;
    default: return ENEMY_ID_NONE;
    }
    const uint32_t v = 0xB0000000u | (uint32_t(event_key) & 31u) << 23 | (uint32_t(serial) & 255u) << 15 |
                       (uint32_t(group) & 127u) << 8 | (uint32_t(member) & 31u) << 3 | uint32_t(kind);
    return EnemyId(v);
}

// A null table means the current one. Boss and object ids get null even when their group bits
// would fit the table.
const EneGroup* ene_resolve_group(EnemyId id, const EneGroupTable* table) {
    if (!table) table = g_table;
    if (!table || id == ENEMY_ID_NONE) return nullptr;
    const int cat = ene_get_kind_category(id);
    if (cat != 0 && cat != 1) return nullptr;
    const int g = enemy_id_group(id);
    if (g >= table->count()) return nullptr;
    return &table->groups[size_t(g)];
}

const EneGroupMember* ene_find_member(EnemyId id, const EneGroupTable* table) {
    const EneGroup* g = ene_resolve_group(id, table);
    if (!g) return nullptr;
    const int m = enemy_id_member(id);
    if (m >= g->member_count()) return nullptr;
    return &g->members[size_t(m)];
}

bool ene_member_is_ready(EnemyId id) { return plain_robot(member_of(id)); }

bool ene_is_robot_member(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && m->type == 0;
}

bool ene_is_zako_member(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && m->type == 1;
}

bool ene_is_special_robot(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && m->type == 0 && (m->state == 1 || m->state == 7);
}

bool ene_is_mode0_robot(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return plain_robot(m) && (m->variant == 0 || m->variant == 2);
}

bool ene_is_mode1_robot(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return plain_robot(m) && (m->variant == 1 || m->variant == 3);
}

// The fallback tests the group alone, so a zako in a group of event type 1 passes too.
bool ene_is_type1_unit(EnemyId id) {
    if (ene_member_is_ready(id)) return true;
    const EneGroup* g = ene_resolve_group(id, nullptr);
    return g && g->event_type == 1;
}

// The state is clamped to 0..7 (9 reads as 7), whereas ene_member_state returns the stored word
// for any member type.
int ene_get_robot_state(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    if (!m || m->type != 0) return -1;
    return m->state < 0 ? 0 : (m->state > 7 ? 7 : m->state);
}

int ene_member_state(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m ? m->state : -1;
}

bool ene_member_kind_check(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && m->type == 0 && (m->state == 1 || m->state == 7);
}

int ene_member_subtype(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && m->variant >= 0 && m->variant <= 3 ? m->variant : -1;
}

bool ene_member_in_state_1_or_3(EnemyId id) {
    const EneGroupMember* m = member_of(id);
    return m && (m->state == 1 || m->state == 3);
}

// Decided from the id's bits alone, because ene_resolve_group refuses category 4.
bool ene_is_object_id(EnemyId id) {
    return id != ENEMY_ID_NONE && uint32_t(enemy_id_tag(id)) == ENEMY_HANDLE_KIND && ene_get_kind_category(id) == 4;
}

// Slots run 0..7: variant 2 with the flag gives 5. A variant out of range shares slot 0 with
// variant 0.
int ene_plain_robot_slot(bool flag, int variant) {
    if (variant < 0 || variant > 3) return 0;
    return variant * 2 + (flag ? 1 : 0);
}

// Codes 0..7 are plain units, 8 and 9 state 1, 10..14 states 2 to 6, and 15..17 state 7 during
// phases 1 to 3. Without a phase slot, state 7 falls back to 8.
int ene_get_marker_code(EnemyId id, bool flag) {
    const EneGroupMember* m = member_of(id);
    if (!m || (m->type != 0 && m->type != 1)) return 10;
    const int state = m->state < 0 ? 0 : (m->state > 7 ? 7 : m->state);
    static constexpr int kByState[8] = {0, 8, 10, 11, 12, 13, 14, 8};
    switch (state) {
    case 0: return ene_plain_robot_slot(flag, m->variant);
    case 1: return m->variant != 0 ? 9 : 8;
    case 7: {
        const int slot = ene_get_phase_slot();
        return slot >= 0 ? slot : 8;
    }
    default: return kByState[state];
    }
}

// The flag passed here cannot matter, since it changes codes 0..7 only.
bool ene_is_phase_marker(EnemyId id) {
    const int c = ene_get_marker_code(id, false);
    return c >= 15 && c <= 17;
}

void ene_set_battle_phase_number(int phase) { g_phase_number = phase; }

int ene_get_phase() {
    GameRuleRecord rule;
    get_game_rule(&rule);
    // A phase number kept from a co-operative battle has no effect in other battle kinds.
    if (rule.battle_kind != kBattleKindCoop) return 0;
    return g_phase_number >= 0 && g_phase_number <= 3 ? g_phase_number : 0;
}

int ene_get_phase_slot() {
    const int p = ene_get_phase();
    return p >= 1 && p <= 3 ? 14 + p : -1;
}
