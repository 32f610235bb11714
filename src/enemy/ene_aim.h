// Aiming helpers shared by the bosses, enemy objects and zako units: range and cone
// tests, lead and lob, and a stable sort of targets by distance. No state.
#pragma once
#include "base/mat.h"
#include "base/objhandle.h"

struct EneKeyDistance {
    int32_t key;
    float distance;
};

// The object's position behind a handle (false: none). With `aim`, a player's aim
// point replaces its position when the player's robot gives one.
bool ene_get_target_pos(ObjHandle target, Vec3* out, bool aim = false);

// Whether the object behind a handle is a hostile target for `team`: a present,
// targetable player not ignored by enemies, an item or a living field object of the
// other team, and always a kind-8 object; other kinds and handles from 0x90000000 up never.
bool ene_target_is_hostile(ObjHandle target, int team);

// A target as the units hold it: the handle and the aim flag beside it.
struct EneTargetRef {
    ObjHandle handle = OBJ_HANDLE_NONE;
    bool aim = false;
};
// Line of sight from the target (raised by 0.1 with the aim flag) to `point`, ignoring the
// target and the owner; true when nothing blocks it.
bool ene_target_visible(const EneTargetRef& target, ObjHandle owner, const Vec3& point);
// The category mask of that line query: the base bits and the hit-mask bits of the
// kind-12 handle types 1..4.
constexpr uint32_t ENE_SIGHT_CATEGORIES = 0x1E19FAu;

// A handle reference as the forms and the bosses' attack requests carry it.
struct EneOwnerWords {
    int32_t word0 = 0, word1 = 0, word2 = 0;
};
struct EneHandleRef {
    int32_t kind = 0;   // 2 once filled from a handle
    uint8_t has_owner = 0;
    uint8_t value2 = 0;
    int32_t handle = 0;
    int32_t value = 0;
    int32_t owner0 = 0;
    int32_t zero = 0;
    int32_t owner2 = 0;
};
// A zero handle leaves the record cleared apart from the owner's words.
void ene_make_handle_ref(ObjHandle handle, const EneOwnerWords* owner, EneHandleRef* out, int32_t value, uint8_t byte);
// Within the radius of pos (squared distances); with a direction, also within the angle.
bool ene_target_in_range(const Vec3* dir, const Vec3& pos, ObjHandle target, float radius, float angle);
bool ene_point_in_range(const Vec3* dir, const Vec3& pos, const Vec3& target, float radius, float angle);
// Offset to add to the target's position so a shot of the arms meets a target moving by
// `velocity` per frame; zero for an arms without bullet speed.
void ene_lead_offset(int arms_id, const Vec3& target, const Vec3& velocity, const Vec3& shooter, Vec3* out);
// The same for the object behind a handle: a player's velocity per frame, others standing.
void ene_lead_target(int arms_id, ObjHandle target, Vec3* out, const Vec3& shooter);
// Height above the target at which to aim a lobbed shot of the arms.
float ene_ballistic_height(int arms_id, const Vec3& target, const Vec3& shooter);
// The same with the speed per frame and the gravity per frame given.
float ene_ballistic_height_v(float v, float g, const Vec3& target, const Vec3& shooter);
// Ascending by distance; equal distances keep their order.
void ene_sort_by_distance(int count, EneKeyDistance* pairs);
