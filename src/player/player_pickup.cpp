// Dropped pick-ups: ammo boxes and repair kits that a kill leaves for this cabinet's
// pilot, taken by walking within reach. The model instances and the target markers
// belong to the drawing side; the list here is what the game rules act on.
#include <algorithm>
#include <cmath>

#include "arms/arms.h"
#include "player/player_system.h"

namespace {
constexpr float kPickupSeconds = 20.0f;
constexpr float kFrameRate = 60.0f;
}  // namespace

void PlayerSystem::player_drop_pickup(PlayerId id, const Vec3& pos, float yaw, int kind) {
    if (id == -4 || id == -5 || id == -6 || !is_local_player(id)) return;
    const auto free_slot = std::find(pickup_slots_.begin(), pickup_slots_.end(), uint8_t(0));
    if (free_slot == pickup_slots_.end()) return;  // every slot taken: the drop is ignored
    *free_slot = 1;
    PickupItem it;
    it.pos = pos;
    it.rot = Vec3{0.0f, yaw, 0.0f};
    it.timer = kPickupSeconds * kFrameRate;
    it.slot = int32_t(free_slot - pickup_slots_.begin());
    it.kind = kind;
    pickups_.push_back(it);
}

void PlayerSystem::pickup_list_update(PlayerId id) {
    PlayerWork* w = get_player_work(id);
    if (!w || !is_local_player(id)) return;
    for (size_t n = 0; n < pickups_.size();) {
        PickupItem& it = pickups_[n];
        bool remove = false;
        if (it.phase == 1) {
            if (it.timer <= 0.0f) {
                remove = true;
            } else {
                it.timer -= frame_step_;
                const float dx = w->pos.x - it.pos.x, dy = w->pos.y - it.pos.y, dz = w->pos.z - it.pos.z;
                const bool near = std::sqrt(dx * dx + dy * dy + dz * dz) <= it.radius;
                bool take = false;
                if ((w->flags2 & pflag2::IN_HITS) && near) {
                    if (it.kind == 0)
                        take = w->arms_unit != nullptr && !arms_unit_is_full(&w->arms_unit);
                    else if (it.kind == 1)
                        take = w->life < w->life_max;
                    else
                        take = true;
                }
                if (take) {
                    it.phase = 2;
                    it.timer = 0.0f;
                    player_apply_pickup(it.kind, id);
                } else if (it.timer < kFrameRate) {
                    it.alpha = std::max(0.0f, it.timer / kFrameRate);
                }
            }
        } else if (it.phase == 2 && it.timer <= 0.0f) {
            remove = true;
        }
        if (remove) {
            pickup_slots_[size_t(it.slot)] = 0;
            pickups_.erase(pickups_.begin() + std::ptrdiff_t(n));
        } else {
            ++n;
        }
    }
}

bool PlayerSystem::player_apply_pickup(int kind, PlayerId id) {
    PlayerWork* w = get_player_work(id);
    if (!w) return true;
    if (kind == 0) {
        if (w->arms_unit) {
            arms_unit_refill_magazine(0, *w->arms_unit);
            arms_unit_refill_magazine(1, *w->arms_unit);
        }
    } else if (kind == 1) {
        const float ratio = w->life_max > 0.0f ? 3000.0f / w->life_max : 0.3f;
        player_repair_ratio(id, ratio, 1.0f);
    }
    return true;
}

// An item's effect on a robot run here: an ammunition pack (kind 0) refills like an ammo box;
// the bind item (kind 24) has no robot hold to start yet.
void PlayerSystem::player_apply_item_effect(int, PlayerId, PlayerId player, int kind, bool) {
    if (kind == 0 && is_player_controlled_here(player)) player_apply_pickup(0, player);
}
