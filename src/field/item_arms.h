// What the weapon code asks of the items: placing a deployed arms' item, counts and
// limits of an owner's items, triggers and recalls by item class, bullet hits on items,
// and whether the item that calls an arms' vehicle stands ready.
#pragma once
#include <cstdint>

#include "arms/arms_kinds.h"

// The new item's key, or the none handle when refused.
uint32_t item_place_for_arms(const ArmsItemCreate& item);
int item_count(int arms_id, int owner);
int item_count_def(int def_index, int owner);
bool item_enforce_limit(int owner, int def_index, int count);
// Triggers or recalls the owner's live items whose kind bit (kinds 0..31) is in the mask.
void item_trigger_owner_kinds(int owner, uint32_t class_mask);
void item_recall_owner_kinds(int owner, uint32_t class_mask);
// Bullet hits on shields (kind 13 but arms 703) and flare shells (kind 19) go to the
// kind's handler, registered by the behaviour code.
bool item_on_bullet_hit(const void* bullet, uint32_t key);
// A live item of the arms' item kind placed by this cabinet's pilot, in states 1..3.
bool item_vehicle_ready(int arms_id);
