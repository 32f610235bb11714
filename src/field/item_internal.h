// Shared helpers of the item files (not for other subsystems).
#pragma once
#include <list>

#include "field/field_imports.h"
#include "field/item.h"

// An entry of the enemies' target list as the items see it (zako and enemy objects): its
// handle, position, whether its unit lives and is engaged, its category (1 zako, 4 enemy
// object) and its target attribute.
struct FieldEnemyTarget {
    uint32_t handle = 0xFFFFFFFFu;
    Vec3 pos{0, 0, 0};
    bool alive = false;
    bool active = false;
    int type = 0;
    int attr = 0;
};
// Fills at most `max` entries from the enemies' target list; the count filled.
int item_enemy_targets(FieldEnemyTarget* out, int max);

struct ItemList {
    std::list<ItemWork> items;
};


namespace item_detail {
// Parameter n (0..7) of the item's arms record; 0 when absent or not a number.
float param(const ItemWork& item, int n);
bool controlled_here(int player);
int team_of(int player);
bool friendly_fire();
int rule_battle_kind();
float frame_step();
void play_cue(int cue, const Vec3& pos);
void release_sounds(ItemWork& item);
void start_held_cue(ItemWork& item, int cue);
void model_destroy(uint32_t& model);
void model_place(ItemWork& item);
void model_play(uint32_t model, const char* motion);
bool model_busy(uint32_t model);
void model_set_hidden(uint32_t model, bool hidden);
void body_free(ItemWork& item);
void body_place(ItemWork& item);
void mark_dead(ItemWork& item);
void play_deploy_cues(ItemWork& item, bool looping_only);
// The frames elapsed since a battle-clock time, 0 when the time is not earlier.
int frames_since(uint32_t time_ms);
// On the owner's cabinet, keeps the owner's own weapon of the item's arms id triggered (the
// arms code applies its repairs or effects while the item works): the owner's current arms
// unit, when its current weapon is that arms id. False when nothing was triggered.
bool keep_owner_arms(const ItemWork& item);
// The field model some items raise around them (`fx_model`): made once from `object` with
// its motion restarted and "start" playing; settled once "start" is over ("default" then
// plays).
void field_model_start(ItemWork& item, uint32_t object);
bool field_model_settled(ItemWork& item);
}  // namespace item_detail
