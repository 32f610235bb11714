// The enemies' weapons over the arms units: a unit for an enemy owner (boss -5/-6, zako and
// enemy-object owners), not held by a player, loaded with an arms and, when given, its
// alternate; and the enemy objects' use of it.
#pragma once
#include <cstdint>

#include "base/enemy_id_fields.h"

struct ArmsUnit;
struct Vec3;

ArmsUnit* ene_arms_unit_create(int owner, uint32_t owner_object, int arms_id, int alt_id);
void ene_arms_unit_destroy(ArmsUnit* u);
// Loaded and not reloading.
bool ene_arms_unit_ready(const ArmsUnit* u);
// Fired at the point 100 ahead of `from` along `dir`, with no target.
void ene_arms_unit_fire_along(ArmsUnit* u, const Vec3& from, const Vec3& dir);
