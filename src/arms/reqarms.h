// Requested-arms supply objects: one per player that has a requested arms, kept in the
// list of the task tagged "RQAR". The gauge fills over the battle; when it is full the
// player may call the weapon in, which descends to the robot, is used for a limited time
// and is withdrawn. The player code holds a ReqArmsWork* holder per player. Main thread.
#pragma once
#include <cstdint>

#include "base/mat.h"

struct ArmsUnit;

struct ReqArmsWork {
    int32_t state = 0;  // 0 idle, 1 descending, 2 delivered, 3 in use, 4 fading out, 5 reset
    int32_t owner = -1;
    float active_time = 0, active_limit = 20.0f;
    float gauge = 0, gauge_max = 100.0f, gauge_acc = 0, gauge_scale = 1.0f;
    ArmsUnit* unit = nullptr;
    uint32_t flags = 0;
    uint32_t instance = 0, model = 0, effect_instance = 0;
    Vec3 start_pos{}, pos{}, rot{};
    float fade_timer = 0.3f, instance_life = 5.0f;
    int32_t notice_countdown = 0, notice_id = 0;
    int32_t arms_id = 1011;
    ReqArmsWork** holder = nullptr;  // cleared when the object goes
};

namespace rqflag {
constexpr uint32_t ACTIVE = 0x1, FULL = 0x2, FULL_SIGNAL = 0x4, USE_REQ = 0x8, IN_USE = 0x10, DESCENT = 0x20;
constexpr uint32_t FADE_INST = 0x40, WITHDRAW = 0x80, WITH_EFFECT = 0x100, NO_WITHDRAW = 0x200, FOLLOW = 0x400;
constexpr uint32_t GONE = 0x800, EFFECT_TODO = 0x1000, FILL_NOW = 0x2000;
}  // namespace rqflag

bool reqarms_task_open();
bool reqarms_create(ReqArmsWork** holder, int owner);
bool reqarms_setup(ReqArmsWork* obj, int arms_id);
// Marks the holder's object for release (the task deletes it after its update) and
// clears the holder.
bool reqarms_release(ReqArmsWork** holder);
void reqarms_add_gauge(ReqArmsWork* obj, int kind, float value);
void reqarms_on_kill(float share, ReqArmsWork* const* holder);
bool reqarms_request_use(ReqArmsWork* const* holder);
bool reqarms_schedule_notice(ReqArmsWork* const* holder);
bool reqarms_begin_deploy(ReqArmsWork* obj, const Mat4* m);
bool reqarms_begin_withdraw(ReqArmsWork* obj, const Mat4* m, bool with_effect);
bool reqarms_is_deployed(const ReqArmsWork* obj);
bool reqarms_is_withdrawing(const ReqArmsWork* obj);
bool reqarms_use_requested(const ReqArmsWork* obj);
void reqarms_update(ReqArmsWork& obj, float dt);
int reqarms_count();               // live objects of the task (0 without it)
uint32_t reqarms_notice_word();     // bit 4: this cabinet's requested arms is ready
void reqarms_clear_notice_word();
uint32_t reqarms_model_of(int arms_id);
