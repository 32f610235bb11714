// Helpers the behaviour library's files share (internal to bot/behave).
#pragma once
#include <cmath>
#include <cstdint>

#include "bot/behave/bot_behave.h"
#include "bot/bot_runner.h"
#include "bot/bot_view.h"
#include "bot/bot_work.h"

struct BotTeamBlock;

namespace bbh {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 57.29578f;

inline float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
inline float clamp1(float v) { return v != v ? 0.0f : clampf(v, -1.0f, 1.0f); }
inline float safe_acos(float v) { return std::acos(clamp1(v)); }
inline float dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline float len3(const float a[3]) { return std::sqrt(dot3(a, a)); }
inline float d2(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}
inline float d2xz(const float a[3], const float b[3]) {
    const float x = a[0] - b[0], z = a[2] - b[2];
    return x * x + z * z;
}
inline void copy3(float o[3], const float a[3]) { o[0] = a[0], o[1] = a[1], o[2] = a[2]; }
inline void sub3(float o[3], const float a[3], const float b[3]) { o[0] = a[0] - b[0], o[1] = a[1] - b[1], o[2] = a[2] - b[2]; }
// Normalises in place; false (left as is) below 1e-5.
inline bool norm3(float v[3]) {
    const float l = len3(v);
    if (!(l >= 1e-5f)) return false;
    v[0] /= l, v[1] /= l, v[2] /= l;
    return true;
}
inline bool norm_xz(float& x, float& z) {
    const float l = std::sqrt(x * x + z * z);
    if (!(l >= 1e-6f)) return false;
    x /= l, z /= l;
    return true;
}
// A finite float or 0.
inline float fin(float v) { return std::isfinite(v) ? v : 0.0f; }

// Random numbers of the game generator.
float rand_fraction();                     // 0..1
int rand_pick(int n);                      // 0..n-1 (0 for n < 1)
float rand_between(float a, float b);      // a when within 1e-5
int32_t rand_int_between(int32_t a, int32_t b);

// The bot and the world.
const BotSelfState& self_of(const BotActionContext& c);
BotWork* work_of(const BotActionContext& c);
int team_of(const BotActionContext& c);
bool coop();
int battle_kind();
bool team_coop_flag(int team);          // the team block's co-operative flag
bool boss_side(const BotActionContext& c);
const BotKnowEntry* list_of(const BotActionContext& c, int var, int* count);
int var_value(const BotActionContext& c, int var);
const void* var_entry(const BotActionContext& c, int var);

bool player_position(int player, float out[3]);
bool player_bone(int player, int bone, float out[3]);   // bone 0 or 2; falls back to the position
bool player_facing(int player, float out[3]);
float player_life(int player);
bool player_targetable(int player);
int player_team(int player);
// Players on one side: one team, and in a free-for-all only the player itself.
bool player_same_side(int a, int b);
bool player_is_human(int player);

// Control points through the stage links.
int cp_count();
bool cp_position(int point, float out[3]);
int cp_team(int point);
uint32_t cp_flags(int point);
bool core_position(int team, float out[3]);
bool front_point(float out[3]);

// Logs once per process that a kind outside the tables was handed in.
void refuse_kind(const char* what, int kind);

}  // namespace bbh
