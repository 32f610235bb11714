// An enemy's entry in the battle HUD's target-info list (zako kind 13, enemy objects kind
// 14): made or refreshed with its team, hit-point ratio and display bits, or removed. Nothing
// happens while the list does not run.
#pragma once
#include <cstdint>

#include "base/enemy_id_fields.h"

void ene_tgif_entry(int kind, EnemyId id, int team, float life, uint32_t bits, bool remove);
