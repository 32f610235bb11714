// The weapon behaviours that are not a plain shot: melee contacts, the repair gun and
// repair field, the beam and wire link arms, equipment toggles, designated strikes, area
// drops, aimed specials, remote-detonated projectiles and area strikes at a point.
// Forms are sent only by the cabinet simulating the owner. Main thread only.
#pragma once
#include <cstdint>

#include "arms/arms.h"
#include "arms/arms_kinds.h"

struct HitRecord;
struct ArmsTaskWork;

// The dispatcher the arms task calls for each behaviour.
bool arms_special_behaviour(ArmsBehaviour which, ArmsUnit& unit);
// What the weapon code calls: the link's behaviour when a test installed one, else the
// module's own.
bool arms_behave(ArmsBehaviour which, ArmsUnit& unit);

// ---- melee, repair, link and equipment ----
bool arms_unit_melee_hit(ArmsUnit* const* holder, const Vec3* point, uint32_t target, int factor, int part,
                         int scale_arg);
bool arms_melee_resolve(ArmsUnit& unit);
void arms_melee_send(const uint32_t* owner_id, int owner, const ArmsSlot& slot, uint32_t target, int factor,
                     int part, const Vec3& point, int scale_arg, bool remote);
int64_t arms_repair_target(HitRecord& hit, ArmsUnit& unit);
bool arms_repair_fire(ArmsUnit& unit);
bool arms_repair_field(ArmsUnit& unit);
bool arms_link_fire(ArmsUnit& unit);
bool arms_toggle_equipment(ArmsUnit& unit);
uint32_t arms_equipment_bit(int group);  // 0 for a group that is not an equipment group

// ---- strike, area and remote ----
bool arms_special_start(ArmsUnit& unit);
bool arms_strike_update(ArmsUnit& unit);
bool arms_remote_update(ArmsUnit& unit);
void arms_special_end(ArmsUnit& unit);
bool arms_strike_fire(ArmsUnit& unit);
bool arms_strike_place_item(ArmsUnit& unit);
bool arms_remote_fire(ArmsUnit& unit);
void arms_strike_bullet(const Vec3* target_point, const Vec3& direction, const Vec3& start, ArmsUnit& unit, int kind);
bool arms_unit_fire_area(ArmsUnit& unit, const Vec3& point);
bool arms_is_strike_group(int arms_id);
bool arms_is_notice_group(int arms_id);
void arms_trajectory_guide(ArmsUnit& unit, ArmsTaskWork& work);
void arms_hud_state_release(ArmsTaskWork& work);  // the display and the guide objects
// The ground below a point (a field line down by 9999 from 100 above); false: none.
bool arms_ground_below(const Vec3& p, float& y);
