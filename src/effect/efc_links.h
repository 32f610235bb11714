// The effect classes behind the hooks of their neighbours' link records (installed by
// the wiring): the bullets' impact, trail and muzzle effects, the melee contact's streak,
// the field items' trail and impact, and the shock wave's particles.
#pragma once
#include <cstdint>

#include "base/mat.h"

enum class BulletEffect;
struct BulletWork;

uint32_t efc_link_bullet_effect(BulletEffect which, const BulletWork& b, bool final_hit);
void efc_link_attack_effect(uint32_t target, int owner, int arms_id, int flag, int part);
void* efc_link_item_trail_start(int arms_id, const Vec3& pos, const Vec3& back_dir, uint32_t key);
void efc_link_item_trail_stop(void* trail);
void efc_link_item_impact(int arms_id, const Vec3& pos, const Vec3& facing, uint32_t hit, int part, bool own);
void efc_link_shockwave(const float position[3], float radius, int32_t arms_id);
bool efc_link_effects_running();
