// Item work: the 3092-byte item block of a player (unlocked and owned sets with their
// saved copies, the recent list, the pending purchase), the condition tests over an item's
// chain of condition blocks, the evaluations that unlock and grant, the unlock list, and
// the draws. Player values come from the current player's stats block.
#pragma once
#include <cstddef>
#include <cstdint>

struct CustomData;
struct CustomItemWork;
struct CustomCondition;
struct CustomUnlockRow;

// Offsets inside CustomItemWork.
namespace iwoff {
constexpr size_t OWNER = 0;
constexpr size_t UNLOCKED = 4;
constexpr size_t UNLOCKED_SAVED = 760;
constexpr size_t OWNED = 1516;
constexpr size_t OWNED_SAVED = 2272;
constexpr size_t RECENT = 3028;  // 24 x u16
constexpr size_t REQ_STATE = 3076;
constexpr size_t REQ_ITEM = 3080;
constexpr size_t EXCH_INDEX = 3084;
constexpr size_t EXCH_COUNT = 3088;
}  // namespace iwoff
constexpr int CSTM_RECENT_MAX = 24;

int32_t iw_get(const CustomItemWork& w, size_t off);
void iw_set(CustomItemWork& w, size_t off, int32_t v);
uint8_t* iw_set_ptr(CustomItemWork& w, size_t off);
const uint8_t* iw_set_ptr(const CustomItemWork& w, size_t off);

// Work record.
void cstm_item_work_clear(CustomItemWork* w);
int cstm_item_work_setup(CustomItemWork* w, int32_t owner, const CustomData& cd);
void cstm_item_work_save(CustomItemWork* w);
bool cstm_item_work_is_unlocked(const CustomItemWork* w, uint32_t id);
bool cstm_item_work_is_owned(const CustomItemWork* w, uint32_t id);
bool cstm_item_work_mark_unlocked(CustomItemWork* w, uint32_t id);
bool cstm_item_work_set_owned(CustomItemWork* w, uint32_t id, bool value);
bool cstm_item_work_grant(uint32_t id, CustomItemWork* w);
int cstm_item_work_unlock_change(const CustomItemWork* w, uint32_t id);
int cstm_item_work_owned_change(const CustomItemWork* w, uint32_t id);
bool cstm_item_work_owned_usable(const CustomItemWork* w, uint32_t id);

// Evaluation.
int cstm_item_work_eval_unlocks(CustomItemWork* w, uint32_t kind_mask);
int cstm_item_work_eval_grants(CustomItemWork* w, uint32_t kind_mask);
int cstm_item_work_eval_unlock_list(CustomItemWork* w, bool version_gate);
bool cstm_item_unlock_met(const CustomItemWork* w, uint32_t id);
bool cstm_item_acquire_met(const CustomItemWork* w, uint32_t id);
bool cstm_cond_check_unlock(const CustomItemWork* w, uint32_t id, const CustomCondition* block);
bool cstm_cond_check_acquire(const CustomItemWork* w, uint32_t id, const CustomCondition* block);
bool cstm_item_simple_met(uint32_t id);
bool cstm_cond_check_simple(uint32_t id, const CustomCondition* block);
bool cstm_item_is_obtainable(uint32_t id);
bool cstm_unlock_row_met(const CustomUnlockRow* row, bool version_gate);
bool cstm_version_gate(uint32_t reference, const CustomUnlockRow* row, bool strict);
bool cstm_item_has_class_cond(uint32_t id, uint32_t value);
bool cstm_item_has_level_d_cond(uint32_t id, uint32_t value);
bool cstm_apply_rule_overrides();

// Materials.
int cstm_unlock_list_material_sum(uint16_t out[35], const CustomItemWork* w, uint32_t reference);
int cstm_unlock_list_count(uint32_t reference);
bool cstm_item_scrap(uint32_t id, CustomItemWork* w, uint16_t out[35]);

// Draws (the project's rand).
uint32_t cstm_pool_collect(const CustomItemWork* w, uint16_t* list, int capacity, int* count, uint32_t kind_mask,
                           int chara, uint32_t pool_flags, int pool_key, bool exclude_owned);
uint16_t cstm_pool_draw(uint32_t pool_flags, CustomItemWork* w, uint32_t kind_mask, int chara, int pool_key);
int cstm_pool_count_a(const CustomItemWork* w, uint32_t kind_mask, int chara);
int cstm_pool_count_b(const CustomItemWork* w, uint32_t kind_mask, int chara);
int cstm_pool_count_keyed(int pool_key, const CustomItemWork* w, int chara);
int cstm_milestone_draw(CustomItemWork* w, uint32_t amount, uint32_t kind_mask, int chara);

// Recent list.
bool cstm_item_work_recent_update(CustomItemWork* w, uint32_t id, bool add);
bool cstm_item_work_is_recent(const CustomItemWork* w, uint32_t id);
int cstm_item_work_recent_prune(CustomItemWork* w);
int cstm_item_work_collect_recent(CustomItemWork* w);

// The avatar character of an avatar row (bits 11..15 of its ownership index), -1 otherwise.
int cstm_item_avatar_chara(uint32_t id);
