// The field families' entries in the HUD's target-info list (kind 8 items, 1 machines,
// 10 markers): added with a team, refreshed from the family's own record, cleared.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct FieldTargetInfo {
    int team = -1;
    float weight = 1.0f;
    uint32_t target_bits = 0;
    float visibility = 0;
    uint32_t icon = 0;  // sprite id, 0 none
    float icon_height = 0;
    Vec3 pos = {0, 0, 0};
};

void field_target_set(int kind, uint32_t key, int team);
void field_target_update(int kind, uint32_t key, const FieldTargetInfo& info);
void field_target_clear(int kind, uint32_t key);
