// The enemy id type and its field accessors (header-only, for every caller and fake).
#pragma once
#include <cstdint>

using EnemyId = int32_t;
constexpr EnemyId ENEMY_ID_NONE = -1;
constexpr uint32_t ENEMY_HANDLE_KIND = 11;

inline int enemy_id_kind(EnemyId id) { return int(uint32_t(id) & 7u); }
inline int enemy_id_member(EnemyId id) { return int((uint32_t(id) >> 3) & 31u); }
inline int enemy_id_group(EnemyId id) { return int((uint32_t(id) >> 8) & 127u); }
inline int enemy_id_serial(EnemyId id) { return int((uint32_t(id) >> 15) & 255u); }
inline int enemy_id_event_key(EnemyId id) { return int((uint32_t(id) >> 23) & 31u); }
inline int enemy_id_tag(EnemyId id) { return int((uint32_t(id) >> 28) & 15u); }

// Category of the kind in bits 0..2: {0, 1, 2, 3, 0, 4}; -1 for kinds 6 and 7 and for -1.
inline int ene_get_kind_category(EnemyId id) {
    static constexpr int kCat[6] = {0, 1, 2, 3, 0, 4};
    if (id == ENEMY_ID_NONE) return -1;
    const int k = enemy_id_kind(id);
    return k <= 5 ? kCat[k] : -1;
}
